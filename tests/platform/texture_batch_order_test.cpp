// The entry's decoding, as fast as it goes: palette rows trimmed in a buffer each thread keeps (repeated
// rows taken as the row above, indices below 8 bits unpacked), and a batch that decodes its largest
// picture first. None of it may change a pixel, a kept box or which picture a texture shows.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "platform/core/session_record.h"
#include "platform/core/texture_decode.h"
#include "platform/core/texture_loader.h"
#include "tests/fuzz/spng_reference.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void put32(Bytes* out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(std::uint8_t(v >> shift));
}

void chunk(Bytes* png, const char* type, const Bytes& body) {
    put32(png, std::uint32_t(body.size()));
    const std::size_t start = png->size();
    png->insert(png->end(), type, type + 4);
    png->insert(png->end(), body.begin(), body.end());
    put32(png, std::uint32_t(crc32(0, png->data() + start, uInt(png->size() - start))));
}

// A palette picture of `depth` bits from its rows of indices (a byte each, `w` a row), every row behind
// filter 0. The entries named clear are fully transparent (by default entry 0), the others opaque colours
// of their own.
Bytes palettePng(int w, int depth, const std::vector<Bytes>& rows, int entries = 16,
                 const std::vector<int>& clear = {0}) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    put32(&ihdr, std::uint32_t(w));
    put32(&ihdr, std::uint32_t(rows.size()));
    ihdr.insert(ihdr.end(), {std::uint8_t(depth), 3, 0, 0, 0});
    chunk(&png, "IHDR", ihdr);
    Bytes plte, trns;
    for (int i = 0; i < entries; ++i) plte.insert(plte.end(), {std::uint8_t(i * 40), std::uint8_t(255 - i), 7});
    for (int i : clear) {
        if (trns.size() <= std::size_t(i)) trns.resize(std::size_t(i) + 1, 255);
        trns[std::size_t(i)] = 0;
    }
    chunk(&png, "PLTE", plte);
    if (!trns.empty()) chunk(&png, "tRNS", trns);
    Bytes raw;
    for (const Bytes& row : rows) {
        raw.push_back(0);
        std::uint32_t acc = 0;
        int bits = 0;
        for (std::uint8_t v : row) {
            acc = (acc << depth) | v;
            bits += depth;
            if (bits == 8) {
                raw.push_back(std::uint8_t(acc));
                acc = 0;
                bits = 0;
            }
        }
        if (bits > 0) raw.push_back(std::uint8_t(acc << (8 - bits)));
    }
    uLongf size = compressBound(uLong(raw.size()));
    Bytes z(size);
    EXPECT_EQ(compress2(z.data(), &size, raw.data(), uLong(raw.size()), 9), Z_OK);
    z.resize(size);
    chunk(&png, "IDAT", z);
    chunk(&png, "IEND", {});
    return png;
}

// The trimmed decode against libspng's whole picture, cropped to its kept box.
void expectTrimmedAsLibspng(const Bytes& png) {
    int w = 0, h = 0;
    Bytes whole;
    ASSERT_TRUE(spngPixels(png.data(), png.size(), &w, &h, &whole));
    DecodedPicture d;
    decodePicture(png.data(), png.size(), true, &d);
    ASSERT_TRUE(d.decoded) << d.error;
    EXPECT_EQ(d.box, keptBox(w, h, whole));
    EXPECT_TRUE(d.rgba == cropPixels(w, whole, d.box));
}

// Clear canvases repeat their rows; a row that differs from the one above in its last pixel only, or a
// block of equal rows that shows something, must still count.
TEST(TextureDecodeRows, RepeatedRowsAndEveryDepthTrimAsLibspng) {
    struct Layout {
        const char* name;
        int w, h;
        std::vector<std::pair<int, int>> marks;  // (row, column) of the last entry on a clear canvas
        int blockFrom, blockTo;                  // rows all showing entry 1 from column 2 to 4
    };
    const Layout layouts[] = {
        {"clear", 21, 40, {}, -1, -1},
        {"last pixel of a repeated row", 21, 40, {{17, 20}}, -1, -1},
        {"first pixel of the last row", 21, 40, {{39, 0}}, -1, -1},
        {"a block of equal rows", 19, 33, {}, 10, 20},
        {"marks around a block", 37, 30, {{2, 36}, {29, 1}}, 5, 25},
    };
    for (int depth : {1, 2, 4, 8}) {
        for (const Layout& l : layouts) {
            SCOPED_TRACE(std::string(l.name) + ", depth " + std::to_string(depth));
            const int entries = std::min(16, 1 << depth);
            const std::uint8_t mark = std::uint8_t(entries - 1), block = 1;
            std::vector<Bytes> rows(std::size_t(l.h), Bytes(std::size_t(l.w), 0));
            for (auto [y, x] : l.marks) rows[std::size_t(y)][std::size_t(x)] = mark;
            for (int y = l.blockFrom; y >= 0 && y < l.blockTo; ++y) {
                for (int x = 2; x <= 4; ++x) rows[std::size_t(y)][std::size_t(x)] = block;
            }
            expectTrimmedAsLibspng(palettePng(l.w, depth, rows, entries));
        }
    }
}

// Which entries are clear decides how a row's extent is found: none, one that is not the first, several.
TEST(TextureDecodeRows, AnyClearEntriesTrimAsLibspng) {
    const std::vector<std::vector<int>> clears = {{}, {0}, {6}, {2, 6}, {0, 1, 2, 3}};
    for (const std::vector<int>& clear : clears) {
        SCOPED_TRACE("clear entries: " + std::to_string(clear.size()));
        std::vector<Bytes> rows(30, Bytes(41, 6));
        for (std::size_t y = 8; y < 20; ++y) {
            for (std::size_t x = 0; x < 41; ++x) rows[y][x] = std::uint8_t((x * 3 + y) % 8);
        }
        rows[25][40] = 9;
        expectTrimmedAsLibspng(palettePng(41, 8, rows, 16, clear));
    }
}

// Each thread keeps its row buffer from one picture to the next: a small picture after a large one, and a
// large one after it, see nothing of the one before.
TEST(TextureDecodeRows, TheKeptBufferCarriesNothingOver) {
    auto withMark = [](int w, int h, int y, int x, std::uint8_t v) {
        std::vector<Bytes> rows(std::size_t(h), Bytes(std::size_t(w), 0));
        rows[std::size_t(y)][std::size_t(x)] = v;
        return rows;
    };
    const Bytes large = palettePng(300, 8, withMark(300, 200, 150, 250, 9));
    const Bytes small = palettePng(7, 8, withMark(7, 5, 0, 0, 0));  // all clear
    const Bytes other = palettePng(300, 8, withMark(300, 200, 10, 20, 4));
    for (const Bytes* png : {&large, &small, &other, &small, &large}) expectTrimmedAsLibspng(*png);
}

// An index past a short palette is refused at every depth by the trimmed decode, which leaves the file
// to libspng; what comes out is libspng's picture or its verdict, never stb's unset table.
TEST(TextureDecodeRows, AnIndexPastThePaletteInARepeatedRowGetsLibspngsVerdict) {
    for (int depth : {2, 4, 8}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        std::vector<Bytes> rows(12, Bytes(9, 1));
        for (std::size_t y = 6; y < 12; ++y) rows[y][4] = 3;  // six equal rows past a 3-entry palette
        const Bytes png = palettePng(9, depth, rows, 3);
        int w = 0, h = 0;
        Bytes whole;
        const bool libspng = spngPixels(png.data(), png.size(), &w, &h, &whole);
        DecodedPicture d;
        decodePicture(png.data(), png.size(), true, &d);
        if (!d.decoded) continue;  // refused, as libspng's row-by-row decode refuses it
        ASSERT_TRUE(libspng);
        EXPECT_EQ(d.box, keptBox(w, h, whole));
        EXPECT_TRUE(d.rgba == cropPixels(w, whole, d.box));
    }
}

class TextureBatchOrderTest : public coretest::CoreFileTest {
  protected:
    TextureBatchOrderTest() : CoreFileTest("texture_order") {}

    // Picture k: its own size, larger and smaller ones mixed, and one mark of its own.
    std::string write(int k) {
        const int w = 8 + (k * 37) % 150, h = 6 + (k * 53) % 120;
        std::vector<Bytes> rows(std::size_t(h), Bytes(std::size_t(w), 0));
        rows[std::size_t(k % h)][std::size_t((k * 5) % w)] = std::uint8_t(1 + k % 15);
        const std::string name = "order_" + std::to_string(k) + ".png";
        const Bytes png = palettePng(w, 8, rows);
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                          std::streamsize(png.size()));
        return name;
    }
};

// However the workers order the batch, every texture gets its own file's picture: the same as the same
// file loaded on the calling thread.
TEST_F(TextureBatchOrderTest, LargestFirstNeverChangesWhichPictureATextureGets) {
    std::vector<std::string> names;
    for (int k = 0; k < 40; ++k) names.push_back(write(k));
    TextureCache plain;
    plain.setLoaderThreads(0);
    TextureCache& cache = director().textureCache();
    for (int threads : {1, 3}) {
        SCOPED_TRACE(std::to_string(threads) + " workers");
        cache.removeAllTextures();
        cache.setLoaderThreads(threads);
        cache.beginBackgroundLoading();
        std::vector<Ptr<Texture>> got;
        for (const std::string& n : names) got.push_back(cache.get(n));
        cache.finishBackgroundLoading();
        for (std::size_t k = 0; k < names.size(); ++k) {
            const Ptr<Texture> want = plain.get(names[k]);
            ASSERT_EQ(got[k]->size(), want->size()) << names[k];
            EXPECT_EQ(got[k]->storedBox(), want->storedBox()) << names[k];
            EXPECT_EQ(got[k]->pixels(), want->pixels()) << names[k];
        }
    }
    EXPECT_TRUE(engine::sessionRecord().logLines().empty());
}

// Jobs the loader alone still holds (their textures gone), and sizes that tell it nothing true about the
// files, are decoded all the same and let go with the batch.
TEST_F(TextureBatchOrderTest, JobsWhoseTexturesAreGoneAreFinishedSafely) {
    std::vector<std::string> paths;
    for (int k = 0; k < 24; ++k) paths.push_back((dir / write(k)).string());
    std::vector<std::weak_ptr<detail::TextureJob>> watched;
    {
        detail::TextureLoader loader(3);
        for (std::size_t k = 0; k < paths.size(); ++k) {
            auto job = std::make_shared<detail::TextureJob>();
            job->path = paths[k];
            job->pixels = (k * 7919) % 1000;  // an order that has nothing to do with the files
            watched.push_back(job);
            loader.submit(std::move(job));
        }
        loader.finish();
    }
    for (const auto& job : watched) EXPECT_TRUE(job.expired());
}

// A batch reads each file's header on the main thread and the whole file on a worker: the first bytes
// asked for (fewer of a shorter file), all of it, or false for what cannot be read.
TEST_F(TextureBatchOrderTest, FileReadsGiveTheBytesAskedFor) {
    const Bytes content = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::ofstream(dir / "nine.bin", std::ios::binary).write(reinterpret_cast<const char*>(content.data()), 9);
    std::ofstream(dir / "empty.bin", std::ios::binary).close();
    fs::create_directories(dir / "folder");
    struct Case {
        const char* file;
        std::size_t limit;
        bool read;
        Bytes bytes;
    };
    const Case cases[] = {
        {"nine.bin", 4, true, {1, 2, 3, 4}},
        {"nine.bin", 1024, true, content},
        {"nine.bin", 0, true, content},
        {"empty.bin", 1024, true, {}},
        {"empty.bin", 0, true, {}},
        {"missing.bin", 1024, false, {}},
        {"missing.bin", 0, false, {}},
        {"folder", 1024, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " limit " + std::to_string(c.limit));
        Bytes got = {42};
        EXPECT_EQ(detail::readFileBytes((dir / c.file).string(), c.limit, &got), c.read);
        if (c.read) {
            EXPECT_EQ(got, c.bytes);
        }
    }
}

}  // namespace
