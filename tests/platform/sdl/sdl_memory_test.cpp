// SDL's memory functions with the huge-page allocator in front: its own blocks (placed, zeroed, kept
// across realloc, unmapped on free), the pointers it did not make (back to the functions beneath it),
// threads at once, and SDL's own surfaces and textures on top of it.
#include "platform/sdl/sdl_memory.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using engine::kSdlHugePage;
using engine::kSdlMemoryThreshold;
using engine::sdlMemoryOwns;
using engine::sdlMemoryStats;

constexpr std::size_t kMiB = std::size_t(1) << 20;

// A layer beneath the allocator, over SDL's own functions, that notes the blocks made through it before
// the allocator went in front and what reaches it for them afterwards.
struct Beneath {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
};
Beneath sdlOwn;

// Taken before the install: a small block, blocks of the sizes the allocator would map, one to realloc.
enum Foreign { kSmall, kLarge, kLargeZeroed, kToRealloc, kForeignCount };
std::atomic<void*> foreign[kForeignCount];
std::atomic<int> foreignFrees{0}, foreignReallocs{0};

bool isForeign(const void* p) {
    return p && std::any_of(std::begin(foreign), std::end(foreign), [p](const auto& f) { return f.load() == p; });
}

void* SDLCALL beneathMalloc(std::size_t n) {
    return sdlOwn.malloc(n);
}
void* SDLCALL beneathCalloc(std::size_t n, std::size_t s) {
    return sdlOwn.calloc(n, s);
}
void* SDLCALL beneathRealloc(void* p, std::size_t n) {
    if (isForeign(p)) ++foreignReallocs;
    return sdlOwn.realloc(p, n);
}
void SDLCALL beneathFree(void* p) {
    if (isForeign(p)) ++foreignFrees;
    sdlOwn.free(p);
}

// As the test program starts, before any test could install the allocator (the hosts do that when they
// make their first SDL object): the counting layer first, the foreign blocks through it, then the
// allocator in front of it.
const bool installedOverTheLayer = [] {
    SDL_GetMemoryFunctions(&sdlOwn.malloc, &sdlOwn.calloc, &sdlOwn.realloc, &sdlOwn.free);
    SDL_SetMemoryFunctions(beneathMalloc, beneathCalloc, beneathRealloc, beneathFree);
    foreign[kSmall] = SDL_malloc(64);
    foreign[kLarge] = SDL_malloc(3 * kMiB);
    foreign[kLargeZeroed] = SDL_calloc(1, 2 * kMiB);
    foreign[kToRealloc] = SDL_malloc(kMiB + 72);
    return engine::installSdlMemory();
}();

// The kernel's flags of the mapping that holds p ("" when none does).
std::string vmFlagsAt(const void* p) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool found = false;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    while (std::getline(smaps, line)) {
        unsigned long start = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2) found = start <= at && at < end;
        if (found && line.rfind("VmFlags:", 0) == 0) return line.substr(8) + " ";
    }
    return "";
}

bool hugePagesConfigured() {
    return std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled");
}

bool mapped(const void* p) {
    unsigned char resident = 0;
    void* page = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(sysconf(_SC_PAGESIZE) - 1));
    return mincore(page, 1, &resident) == 0 || errno != ENOMEM;
}

// Bytes that differ from block to block and along a block.
void fill(void* p, std::size_t n, unsigned seed) {
    auto* b = static_cast<unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>((i * 131 + seed * 7 + (i >> 12)) & 0xff);
}
bool filled(const void* p, std::size_t n, unsigned seed) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        if (b[i] != static_cast<unsigned char>((i * 131 + seed * 7 + (i >> 12)) & 0xff)) return false;
    }
    return true;
}

#define SKIP_WHERE_NOT_INSTALLED() \
    if (!installedOverTheLayer) GTEST_SKIP() << "nothing is installed here (not Linux, or AddressSanitizer)"

TEST(SdlMemory, InstallsOnceInFrontOfWhatSdlHad) {
    SKIP_WHERE_NOT_INSTALLED();
    SDL_malloc_func m = nullptr;
    SDL_calloc_func c = nullptr;
    SDL_realloc_func r = nullptr;
    SDL_free_func f = nullptr;
    SDL_GetMemoryFunctions(&m, &c, &r, &f);
    EXPECT_NE(f, beneathFree);
    EXPECT_NE(m, beneathMalloc);
    EXPECT_TRUE(engine::installSdlMemory());
    SDL_malloc_func m2 = nullptr;
    SDL_calloc_func c2 = nullptr;
    SDL_realloc_func r2 = nullptr;
    SDL_free_func f2 = nullptr;
    SDL_GetMemoryFunctions(&m2, &c2, &r2, &f2);
    EXPECT_TRUE(m == m2 && c == c2 && r == r2 && f == f2);
}

// Each size asked for, and the mapping it should get: whole huge pages, the last one whole when the
// block fills at least half of it, else a small-page tail.
TEST(SdlMemory, OwnBlocksAreHugePagesZeroedAndUnmappedOnFree) {
    SKIP_WHERE_NOT_INSTALLED();
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const struct {
        std::size_t asked, mapped;
    } cases[] = {
        {kSdlMemoryThreshold, kSdlHugePage},
        {3 * kMiB / 2, kSdlHugePage},
        {kSdlHugePage, kSdlHugePage},
        {3 * kMiB + 72, 4 * kMiB},        // a 768 x 1024 picture as SDL asks for it
        {4 * kMiB + 72, 4 * kMiB + page},  // 1024 x 1024
        {5 * kMiB, 6 * kMiB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        const engine::SdlMemoryStats before = sdlMemoryStats();
        auto* p = static_cast<unsigned char*>(SDL_calloc(1, c.asked));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(sdlMemoryOwns(p));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % kSdlHugePage, 0u);
        EXPECT_EQ(sdlMemoryStats().blocks, before.blocks + 1);
        EXPECT_EQ(sdlMemoryStats().mappedBytes, before.mappedBytes + c.mapped);
        EXPECT_TRUE(std::all_of(p, p + c.asked, [](unsigned char b) { return b == 0; }));
        if (hugePagesConfigured()) {
            EXPECT_NE(vmFlagsAt(p).find(" hg "), std::string::npos) << vmFlagsAt(p);
        }
        fill(p, c.asked, 1);
        SDL_free(p);
        EXPECT_FALSE(mapped(p));
        EXPECT_FALSE(mapped(p + c.mapped - 1));
        EXPECT_EQ(sdlMemoryStats().blocks, before.blocks);
        EXPECT_EQ(sdlMemoryStats().mappedBytes, before.mappedBytes);
    }
    for (std::size_t small : {std::size_t(1), std::size_t(64), kSdlMemoryThreshold - 1}) {
        void* p = SDL_malloc(small);
        EXPECT_FALSE(sdlMemoryOwns(p)) << small;
        SDL_free(p);
    }
}

TEST(SdlMemory, ReallocKeepsTheBytesAcrossEverySize) {
    SKIP_WHERE_NOT_INSTALLED();
    const struct {
        std::size_t from, to;
        bool ownAfter;
    } cases[] = {
        {3 * kMiB / 2, 5 * kMiB, true},  // own, grown
        {5 * kMiB, 5 * kMiB / 4, true},  // own, shrunk
        {3 * kMiB, 4096, false},         // own, shrunk below the threshold
        {5 * kMiB, 5 * kMiB + 1, true},  // own, into the same length
        {64 * 1024, 3 * kMiB, false},    // not its own: grows where it was made
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        const std::size_t blocks = sdlMemoryStats().blocks;
        void* p = SDL_malloc(c.from);
        ASSERT_NE(p, nullptr);
        fill(p, c.from, 3);
        void* q = SDL_realloc(p, c.to);
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(filled(q, std::min(c.from, c.to), 3));
        EXPECT_EQ(sdlMemoryOwns(q), c.ownAfter);
        fill(q, c.to, 4);  // all of the new size is writable
        SDL_free(q);
        EXPECT_EQ(sdlMemoryStats().blocks, blocks);
    }
}

TEST(SdlMemory, BlocksMadeBeforeTheInstallGoBackBeneathIt) {
    for (const auto& f : foreign) {
        ASSERT_NE(f.load(), nullptr);
        EXPECT_FALSE(sdlMemoryOwns(f.load()));
    }
    void* grown = SDL_realloc(foreign[kToRealloc].load(), 5 * kMiB);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(foreignReallocs.load(), 1);
    EXPECT_FALSE(sdlMemoryOwns(grown));
    foreign[kToRealloc] = grown;
    for (auto& f : foreign) {
        SDL_free(f.load());
        f = nullptr;
    }
    EXPECT_EQ(foreignFrees.load(), int(kForeignCount));
}

// As SDL's audio thread and the main thread would, only many more at once: each thread checks its own
// bytes, so a block handed out twice or unmapped under its owner shows.
TEST(SdlMemory, ThreadsAllocatingAtOnceKeepTheirOwnBlocks) {
    const std::size_t blocks = sdlMemoryStats().blocks;
    std::atomic<int> bad{0};
    const std::size_t sizes[] = {48, 200 * 1024, kSdlMemoryThreshold, 3 * kMiB / 2, 3 * kMiB + 72};
    auto work = [&](unsigned seed) {
        struct Held {
            void* p;
            std::size_t n;
            unsigned seed;
        };
        std::vector<Held> held;
        for (unsigned i = 0; i < 60; ++i) {
            const std::size_t n = sizes[(i + seed) % std::size(sizes)];
            void* p = i % 3 == 0 ? SDL_calloc(1, n) : SDL_malloc(n);
            if (i % 5 == 0 && p) p = SDL_realloc(p, n + kMiB);
            if (!p) {
                ++bad;
                continue;
            }
            // Its first two small pages (all of a small block) are written now and checked when freed.
            const Held h{p, std::min(n, std::size_t(8192)), seed + i};
            fill(h.p, h.n, h.seed);
            held.push_back(h);
            if (held.size() > 3) {
                if (!filled(held.front().p, held.front().n, held.front().seed)) ++bad;
                SDL_free(held.front().p);
                held.erase(held.begin());
            }
        }
        for (const Held& h : held) {
            if (!filled(h.p, h.n, h.seed)) ++bad;
            SDL_free(h.p);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 6; ++t) threads.emplace_back(work, t * 101);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(sdlMemoryStats().blocks, blocks);
}

// How many of the small pages from p on are resident.
std::size_t residentPages(const void* p, std::size_t pages) {
    std::vector<unsigned char> in(pages);
    if (mincore(const_cast<void*>(p), pages * std::size_t(sysconf(_SC_PAGESIZE)), in.data()) != 0) return 0;
    return std::size_t(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
}

// The spare comes in a slice at a time, is taken by the allocation of its size (SDL's padding included)
// and by nothing else, gives way to a spare of another size and goes when dropped.
TEST(SdlMemory, TheSpareComesInBySlicesAndOnlyItsOwnSizeTakesIt) {
    SKIP_WHERE_NOT_INSTALLED();
    using engine::kSdlSpareSlack;
    using engine::sdlMemoryPrepare;
    using engine::sdlMemoryWarm;
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE)), bytes = 768 * 1024 * 4;
    EXPECT_FALSE(sdlMemoryPrepare(kSdlMemoryThreshold - 1));
    EXPECT_EQ(sdlMemoryWarm(kMiB), 0u) << "nothing to warm without a spare";
    ASSERT_TRUE(sdlMemoryPrepare(bytes));
    const engine::SdlMemoryStats made = sdlMemoryStats();
    ASSERT_NE(made.spareAt, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(made.spareAt) % kSdlHugePage, 0u);
    EXPECT_GE(made.spareBytes, bytes + kSdlSpareSlack);
    EXPECT_EQ(made.spareCold, made.spareBytes);
    const std::size_t pages = made.spareBytes / page;
    EXPECT_EQ(residentPages(made.spareAt, pages), 0u);
    EXPECT_EQ(sdlMemoryWarm(128 * 1024), made.spareBytes - 128 * 1024);
    EXPECT_EQ(residentPages(made.spareAt, pages), 128 * 1024 / page) << "the slice, and no more";
    EXPECT_EQ(vmFlagsAt(made.spareAt).find(" hg "), std::string::npos) << "never advised for huge pages";
    ASSERT_TRUE(sdlMemoryPrepare(bytes));
    EXPECT_EQ(sdlMemoryStats().spareCold, made.spareBytes - 128 * 1024) << "the same spare, kept";

    // Sizes around it get blocks of their own and leave it.
    for (std::size_t other : {bytes - 1, bytes + kSdlSpareSlack + 1, 2 * bytes}) {
        void* p = SDL_malloc(other);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p, made.spareAt) << other;
        EXPECT_TRUE(sdlMemoryOwns(p)) << other;
        SDL_free(p);
        EXPECT_EQ(sdlMemoryStats().spareAt, made.spareAt) << other;
    }

    // SDL's own ask for a 768 x 1024 RGBA picture: its size plus alignment padding.
    const std::size_t blocks = sdlMemoryStats().blocks, mappedBytes = sdlMemoryStats().mappedBytes;
    void* pixels = SDL_malloc(bytes + 72);
    EXPECT_EQ(pixels, made.spareAt);
    EXPECT_TRUE(sdlMemoryOwns(pixels));
    EXPECT_EQ(residentPages(pixels, pages), pages) << "the cold rest comes in with the block";
    EXPECT_EQ(sdlMemoryStats().spareAt, nullptr);
    EXPECT_EQ(sdlMemoryStats().spareBytes, 0u);
    EXPECT_EQ(sdlMemoryStats().blocks, blocks + 1);
    EXPECT_EQ(sdlMemoryStats().mappedBytes, mappedBytes + made.spareBytes);
    fill(pixels, bytes + 72, 3);
    EXPECT_TRUE(filled(pixels, bytes + 72, 3));
    SDL_free(pixels);
    EXPECT_FALSE(mapped(pixels));
    EXPECT_EQ(sdlMemoryStats().blocks, blocks);

    // A spare of another size replaces the first; calloc takes one zeroed; a dropped one is unmapped.
    ASSERT_TRUE(sdlMemoryPrepare(bytes));
    const void* first = sdlMemoryStats().spareAt;
    sdlMemoryWarm(bytes);
    ASSERT_TRUE(sdlMemoryPrepare(2 * bytes));
    EXPECT_EQ(sdlMemoryStats().spareCold, sdlMemoryStats().spareBytes);
    EXPECT_GE(sdlMemoryStats().spareBytes, 2 * bytes);
    EXPECT_EQ(residentPages(first, bytes / page), 0u) << "the first one's pages went with it";
    EXPECT_EQ(sdlMemoryWarm(SIZE_MAX / 4), 0u) << "all of it in";
    auto* zeroed = static_cast<unsigned char*>(SDL_calloc(2, bytes));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(sdlMemoryStats().spareAt, nullptr) << "taken by the calloc of its size";
    EXPECT_TRUE(std::all_of(zeroed, zeroed + 2 * bytes, [](unsigned char c) { return c == 0; }));
    SDL_free(zeroed);
    ASSERT_TRUE(sdlMemoryPrepare(bytes));
    const void* dropped = sdlMemoryStats().spareAt;
    engine::sdlMemoryDropSpare();
    EXPECT_EQ(sdlMemoryStats().spareAt, nullptr);
    EXPECT_EQ(sdlMemoryStats().spareBytes, 0u);
    EXPECT_FALSE(mapped(dropped));
    engine::sdlMemoryDropSpare();  // none: nothing happens
}

// SDL's software textures (surfaces underneath) on either side of the threshold and of a half-filled
// last huge page: the bytes written are the bytes drawn and read back.
TEST(SdlMemory, SoftwareTexturesAroundTheThresholdDrawAndReadBack) {
    constexpr int kSide = 1024;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide + 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(target, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    const struct {
        int w, h;
        bool own;
    } cases[] = {{511, 512, false}, {512, 512, true}, {724, 724, true}, {768, 1024, true}, {1024, 1024, true},
                 {kSide, kSide + 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const std::size_t blocks = sdlMemoryStats().blocks;
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, c.w, c.h);
        ASSERT_NE(t, nullptr) << SDL_GetError();
        EXPECT_EQ(sdlMemoryStats().blocks, blocks + (c.own && installedOverTheLayer ? 1 : 0));
        std::vector<unsigned char> px(std::size_t(c.w) * c.h * 4), back(px.size());
        fill(px.data(), px.size(), unsigned(c.w));
        ASSERT_EQ(SDL_UpdateTexture(t, nullptr, px.data(), c.w * 4), 0) << SDL_GetError();
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        const SDL_Rect at{0, 0, c.w, c.h};
        ASSERT_EQ(SDL_RenderCopy(renderer, t, nullptr, &at), 0) << SDL_GetError();
        ASSERT_EQ(SDL_RenderReadPixels(renderer, &at, SDL_PIXELFORMAT_RGBA32, back.data(), c.w * 4), 0);
        EXPECT_TRUE(back == px);
        SDL_DestroyTexture(t);
        EXPECT_EQ(sdlMemoryStats().blocks, blocks);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

}  // namespace
