// Pixel memory: pictures placed in shared 2 MB chunks, memory handed back as pictures go, the heap when
// the system refuses a chunk, and - as growing a PixelBytes writes nothing - every byte of every decoded
// picture written by the decoder whatever the memory held before.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25  // Linux 6.1's synchronous collapse; older kernels answer EINVAL
#endif
#endif
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/pixel_memory.h"
#include "platform/core/png_write.h"
#include "platform/core/texture_decode.h"
#include "platform/core/upload_pixels.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kKB = 1024, kMB = 1024 * 1024, kChunk = 2 * kMB;

std::uintptr_t at(const PixelBytes& p) { return reinterpret_cast<std::uintptr_t>(p.data()); }

// The arena is shared by the whole process; these tests want it to themselves (ctest runs each test in a
// process of its own).
#define REQUIRE_QUIET_ARENA()                                                                  \
    do {                                                                                       \
        if (!pixel_memory::chunksAvailable()) GTEST_SKIP() << "pictures live on the heap here"; \
        if (pixel_memory::stats().chunks != 0) GTEST_SKIP() << "chunks in use by an earlier test"; \
    } while (0)

TEST(PixelMemory, PicturesFollowEachOtherInAChunkAndAChunkGoesWithItsLastPicture) {
    REQUIRE_QUIET_ARENA();
    auto a = std::make_unique<PixelBytes>(600 * kKB);
    PixelBytes b(600 * kKB), c(600 * kKB);
    EXPECT_EQ(at(*a) % kChunk, 0u) << "a chunk starts on a huge page";
    EXPECT_EQ(at(b), at(*a) + 600 * kKB);
    EXPECT_EQ(at(c), at(b) + 600 * kKB);
    PixelBytes d(1536 * kKB);  // past the chunk's end: a chunk of its own
    EXPECT_EQ(at(d) % kChunk, 0u);
    pixel_memory::Stats s = pixel_memory::stats();
    const std::size_t live = 3 * 600 * kKB + 1536 * kKB;
    EXPECT_EQ(s.chunks, 2u);
    EXPECT_EQ(s.mappedBytes, 2 * kChunk);
    EXPECT_EQ(s.liveBytes, live);
    EXPECT_EQ(s.tailBytes, kChunk - 1536 * kKB) << "only the newest chunk keeps its unused end";
    // Small pictures stay on the heap.
    PixelBytes small(16 * kKB);
    EXPECT_EQ(pixel_memory::stats().liveBytes, live);
    // The last picture of a chunk's used part going lets the next one take its place.
    const std::uintptr_t cAt = at(c);
    PixelBytes().swap(c);
    PixelBytes again(500 * kKB);
    EXPECT_EQ(at(again), cAt);
    // A picture larger than a chunk gets a mapping of whole chunks, whose tail takes the next picture.
    PixelBytes large(3 * kMB);
    EXPECT_EQ(at(large) % kChunk, 0u);
    PixelBytes after(800 * kKB);  // too large for the other two chunks' tails
    EXPECT_EQ(at(after), at(large) + 3 * kMB);
    EXPECT_EQ(pixel_memory::stats().chunks, 3u);
    // Every chunk goes back once its pictures have.
    a.reset();
    for (PixelBytes* p : {&b, &again, &d, &large, &after}) PixelBytes().swap(*p);
    s = pixel_memory::stats();
    EXPECT_EQ(s.chunks, 0u);
    EXPECT_EQ(s.mappedBytes, 0u);
    EXPECT_EQ(s.liveBytes, 0u);
}

#if defined(__linux__)
// How many of the pages from `p` for `bytes` are resident; -1 once the range is not mapped at all.
int residentPages(std::uintptr_t p, std::size_t bytes) {
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (::mincore(reinterpret_cast<void*>(p), bytes, in.data()) != 0) return -1;
    return int(std::count_if(in.begin(), in.end(), [](unsigned char v) { return (v & 1) != 0; }));
}

TEST(PixelMemory, FreedPicturesAndPassedOverEndsHandTheirPagesBack) {
    REQUIRE_QUIET_ARENA();
    PixelBytes a(512 * kKB, 1), b(512 * kKB, 2), c(512 * kKB, 3);
    const std::uintptr_t bAt = at(b), chunk = at(a);
    ASSERT_EQ(residentPages(bAt, 512 * kKB), 128);
    PixelBytes().swap(b);  // a hole between two live pictures
    EXPECT_EQ(residentPages(bAt, 512 * kKB), 0);
    // The kernel's collapser (asked here at once, otherwise in its own time) leaves the chunk in small
    // pages: folding it into a huge page again would fill the hole.
    ::madvise(reinterpret_cast<void*>(chunk), kChunk, MADV_COLLAPSE);
    EXPECT_EQ(residentPages(bAt, 512 * kKB), 0);
    EXPECT_EQ(a[512 * kKB - 1], 1);
    EXPECT_EQ(c[0], 3);
    // A picture too large for the rest of the chunk passes it over, and the rest goes back.
    const std::uintptr_t rest = at(c) + 512 * kKB;
    const int restBefore = residentPages(rest, chunk + kChunk - rest);
    PixelBytes large(1 * kMB, 4);
    EXPECT_NE(at(large) / kChunk, chunk / kChunk);
    EXPECT_EQ(residentPages(rest, chunk + kChunk - rest), 0) << "of " << restBefore;
    // A smaller one still lands there, its pages faulted in afresh.
    PixelBytes small(256 * kKB, 5);
    EXPECT_EQ(at(small), rest);
    EXPECT_EQ(small[256 * kKB - 1], 5);
    PixelBytes().swap(a);
    PixelBytes().swap(c);
    PixelBytes().swap(small);
    EXPECT_EQ(residentPages(chunk, kChunk), -1) << "the chunk itself is gone";
}
#endif

TEST(PixelMemory, ARefusedChunkLeavesThePictureOnTheHeap) {
    if (!pixel_memory::chunksAvailable()) GTEST_SKIP() << "pictures live on the heap here";
    const pixel_memory::Stats before = pixel_memory::stats();
    pixel_memory::refuseChunksForTesting(true);
    PixelBytes p(3 * kMB + 5, 7);
    pixel_memory::refuseChunksForTesting(false);
    EXPECT_EQ(pixel_memory::stats().chunks, before.chunks);
    EXPECT_EQ(pixel_memory::stats().liveBytes, before.liveBytes);
    EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](std::uint8_t v) { return v == 7; }));
    p.resize(5 * kMB);  // grown into a chunk now the system says yes, and back to the heap's free
    EXPECT_EQ(p[3 * kMB + 4], 7);
    PixelBytes().swap(p);
    EXPECT_EQ(pixel_memory::stats().liveBytes, before.liveBytes);
}

TEST(PixelMemory, PixelsCompareWithByteVectorsByTheirBytes) {
    const Bytes plain = {1, 2, 3};
    EXPECT_TRUE(toPixelBytes(plain) == plain);
    EXPECT_TRUE(plain == toPixelBytes(plain));
    EXPECT_FALSE(toPixelBytes({1, 2}) == plain);
    EXPECT_FALSE(toPixelBytes({1, 2, 4}) == plain);
    EXPECT_EQ(toByteVector(toPixelBytes(plain)), plain);
}

// --- every byte written ---------------------------------------------------------------------------------

Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), {}};
}

// The file with a tEXt chunk after its header, which makes it libspng's (row by row when trimmed).
Bytes withText(const Bytes& png) {
    Bytes chunk = {0, 0, 0, 4, 't', 'E', 'X', 't', 'a', 0, 'b', 'c'};
    const std::uint32_t crc = std::uint32_t(::crc32(0, chunk.data() + 4, 8));
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(std::uint8_t(crc >> s));
    // Sized once and copied into: GCC 12 takes the inserts into a 33-byte vector for overflows.
    Bytes out(png.size() + chunk.size());
    std::copy(png.begin(), png.begin() + 33, out.begin());
    std::copy(chunk.begin(), chunk.end(), out.begin() + 33);
    std::copy(png.begin() + 33, png.end(), out.begin() + 33 + std::ptrdiff_t(chunk.size()));
    return out;
}

// An RGBA picture written by our own writer: a clear border round a gradient.
Bytes rgbaFile(const fs::path& dir, int w, int h) {
    Bytes px(std::size_t(w) * h * 4, 0);
    for (int y = h / 4; y < h * 3 / 4; ++y) {
        for (int x = w / 5; x < w * 4 / 5; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x), p[1] = std::uint8_t(y), p[2] = std::uint8_t(x ^ y), p[3] = std::uint8_t(40 + x);
        }
    }
    const fs::path file = dir / ("rgba_" + std::to_string(w) + ".png");
    EXPECT_TRUE(writePng(file.string(), w, h, px));
    return readFile(file);
}

// Files down every path of the decoder: the pack's (palette files trimmed on their indices, RGBA files
// through stb), libspng's (a chunk stb does not take), and files that do not decode.
std::vector<Bytes> filesOfEveryPath() {
    std::vector<Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(SALON_ASSET_DIR)) {
        if (entry.path().extension() == ".png") files.push_back(readFile(entry.path()));
    }
    std::sort(files.begin(), files.end(), [](const Bytes& a, const Bytes& b) { return a.size() > b.size(); });
    files.resize(std::min<std::size_t>(files.size(), 60));
    const fs::path dir = fs::temp_directory_path() / ("pixel_memory_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (int w : {300, 700}) files.push_back(rgbaFile(dir, w, w / 2));
    fs::remove_all(dir);
    const std::size_t plain = files.size();
    for (std::size_t i = 0; i < plain; i += 7) files.push_back(withText(files[i]));
    files.push_back(Bytes(files[0].begin(), files[0].begin() + long(files[0].size() / 2)));  // cut short
    return files;
}

struct Decoded {
    bool decoded = false;
    PixelBox box;
    Bytes rgba, upload;
};

// Each file decoded trimmed and whole, with its upload pixels, on a thread of its own (so even the
// decoder's scratch memory is fresh), with every allocation filled with `fill`; in the order given, so a
// buffer kept from one picture to the next holds another picture's bytes than in the other order.
std::vector<Decoded> decodeAll(const std::vector<Bytes>& files, int fill, bool backwards) {
    std::vector<Decoded> out(files.size() * 2);
    std::thread worker([&] {
        pixel_memory::fillForTesting(fill);
        for (std::size_t k = 0; k < files.size(); ++k) {
            const std::size_t i = backwards ? files.size() - 1 - k : k;
            for (int trim = 0; trim < 2; ++trim) {
                DecodedPicture d;
                decodePicture(files[i].data(), files[i].size(), trim == 1, &d);
                Decoded& r = out[i * 2 + std::size_t(trim)];
                r.decoded = d.decoded;
                r.box = d.box;
                r.rgba = toByteVector(d.rgba);
                bleedTransparentEdges(d.box.width, d.box.height, d.rgba);
                r.upload = toByteVector(d.rgba);
            }
        }
        pixel_memory::fillForTesting(-1);
    });
    worker.join();
    return out;
}

TEST(PixelMemory, EveryByteOfADecodedPictureIsTheDecodersWhateverTheMemoryHeld) {
    const std::vector<Bytes> files = filesOfEveryPath();
    ASSERT_GT(files.size(), 20u);
    const std::vector<Decoded> zeros = decodeAll(files, 0x00, false), ones = decodeAll(files, 0xff, true);
    int decoded = 0, refused = 0;
    for (std::size_t i = 0; i < zeros.size(); ++i) {
        SCOPED_TRACE("file " + std::to_string(i / 2) + (i % 2 ? " trimmed" : " whole"));
        ASSERT_EQ(zeros[i].decoded, ones[i].decoded);
        (zeros[i].decoded ? decoded : refused) += 1;
        EXPECT_EQ(zeros[i].box, ones[i].box);
        EXPECT_EQ(zeros[i].rgba.size(), std::size_t(zeros[i].box.width) * zeros[i].box.height * 4 * zeros[i].decoded);
        EXPECT_TRUE(zeros[i].rgba == ones[i].rgba);
        EXPECT_TRUE(zeros[i].upload == ones[i].upload);
    }
    EXPECT_GT(decoded, 40);
    EXPECT_EQ(refused, 2);
}

}  // namespace
