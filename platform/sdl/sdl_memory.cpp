#include "platform/sdl/sdl_memory.h"

#include <SDL.h>

// Under AddressSanitizer SDL keeps the sanitizer's heap, which checks our own writes into SDL's pixels.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SALON_SDL_KEEPS_ITS_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(__linux__)
#define SALON_SDL_KEEPS_ITS_HEAP 1
#endif

#if !defined(SALON_SDL_KEEPS_ITS_HEAP)
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#endif

namespace engine {

#if !defined(SALON_SDL_KEEPS_ITS_HEAP)
namespace {

// What SDL used before: set once, before the install makes them reachable, and only read after.
struct Previous {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
};
Previous previous;
std::atomic<bool> active{false};  // the functions are SDL's now

struct Block {
    std::size_t mapped = 0;  // the mapping's length, from the block's start
    std::size_t asked = 0;   // what the caller asked for (what a realloc copies)
};

// A block mapped ahead for one allocation of `bytes` (to bytes + kSdlSpareSlack), in small pages so it
// can come in a slice at a time: its first `warm` bytes are in.
struct Spare {
    std::uintptr_t start = 0;
    std::size_t mapped = 0;
    std::size_t bytes = 0;
    std::size_t warm = 0;
};

// Heap-made and never destroyed: SDL frees what it holds as the process exits, after static destructors.
struct Registry {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, Block> blocks;
    std::size_t mappedBytes = 0;
    Spare spare;
};
Registry& registry() {
    static Registry* const r = new Registry;
    return *r;
}

std::size_t smallPage() {
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    return page;
}

std::uintptr_t address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// Whole huge pages, the last one taken whole when the block fills at least half of it; otherwise the
// block ends on a small page. Zero for sizes too large to lay out.
std::size_t mappedLength(std::size_t asked) {
    if (asked > SIZE_MAX / 2) return 0;
    const std::size_t page = smallPage();
    const std::size_t whole = asked / kSdlHugePage * kSdlHugePage, tail = asked - whole;
    if (tail >= kSdlHugePage / 2) return whole + kSdlHugePage;
    return whole + (tail + page - 1) / page * page;
}

bool enter(std::uintptr_t start, Block block) {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    try {
        r.blocks.emplace(start, block);
    } catch (const std::bad_alloc&) {
        return false;
    }
    r.mappedBytes += block.mapped;
    return true;
}

// Own blocks start on a huge page: any other pointer is known foreign without the lock.
bool find(const void* p, Block* block, bool remove) {
    if (!p || address(p) % kSdlHugePage != 0) return false;
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const auto it = r.blocks.find(address(p));
    if (it == r.blocks.end()) return false;
    *block = it->second;
    if (remove) {
        r.mappedBytes -= it->second.mapped;
        r.blocks.erase(it);
    }
    return true;
}

// A fresh mapping starting on a huge page, aligned by over-mapping one and trimming both ends.
void* mapAligned(std::size_t length) {
    const std::size_t span = length + kSdlHugePage;
    void* map = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    const std::uintptr_t base = address(map), start = (base + kSdlHugePage - 1) & ~(kSdlHugePage - 1);
    if (start > base) munmap(map, start - base);
    if (base + span > start + length)
        munmap(reinterpret_cast<void*>(start + length), base + span - start - length);
    return reinterpret_cast<void*>(start);
}

// In one call rather than a fault a page; false where the kernel refuses it (older kernels: the faults
// then come on first touch).
bool populate(void* from, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
    return madvise(from, length, MADV_POPULATE_WRITE) == 0;
#else
    (void)from, (void)length;
    return false;
#endif
}

// Unmaps the spare, if there is one. Under the lock.
void dropSpare(Registry& r) {
    if (r.spare.start) munmap(reinterpret_cast<void*>(r.spare.start), r.spare.mapped);
    r.spare = Spare{};
}

// The spare, when it was made for an allocation of this size: it becomes the block, its cold rest
// brought in as a fresh block's would be. Under the lock.
void* takeSpare(Registry& r, std::size_t asked) {
    Spare& spare = r.spare;
    if (!spare.start || asked < spare.bytes || asked > spare.bytes + kSdlSpareSlack) return nullptr;
    try {
        r.blocks.emplace(spare.start, Block{spare.mapped, asked});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    void* block = reinterpret_cast<void*>(spare.start);
    populate(static_cast<char*>(block) + spare.warm, spare.mapped - spare.warm);
    r.mappedBytes += spare.mapped;
    spare = Spare{};
    return block;
}

void* mapBlock(std::size_t asked) {
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> hold(r.lock);
        if (void* block = takeSpare(r, asked)) return block;
    }
    const std::size_t length = mappedLength(asked);
    if (length == 0) return nullptr;
    void* block = mapAligned(length);
    if (!block) return nullptr;
    const std::uintptr_t start = address(block);
    // Only the whole huge pages are advised: a small tail stays small even if a neighbour joins it.
    madvise(block, length / kSdlHugePage * kSdlHugePage, MADV_HUGEPAGE);
    populate(block, length);
    if (!enter(start, Block{length, asked})) {
        munmap(block, length);
        return nullptr;
    }
    return block;
}

void* SDLCALL hugeMalloc(std::size_t size) {
    if (size >= kSdlMemoryThreshold) {
        if (void* p = mapBlock(size)) return p;
    }
    return previous.malloc(size);
}

void* SDLCALL hugeCalloc(std::size_t count, std::size_t size) {
    std::size_t bytes = 0;
    if (!__builtin_mul_overflow(count, size, &bytes) && bytes >= kSdlMemoryThreshold) {
        if (void* p = mapBlock(bytes)) return p;  // fresh mappings are zero
    }
    return previous.calloc(count, size);
}

void SDLCALL hugeFree(void* p) {
    Block block;
    if (find(p, &block, true)) {
        munmap(p, block.mapped);
        return;
    }
    previous.free(p);
}

void* SDLCALL hugeRealloc(void* p, std::size_t size) {
    if (!p) return hugeMalloc(size);
    Block block;
    if (!find(p, &block, false)) return previous.realloc(p, size);
    void* moved = hugeMalloc(size);
    if (!moved) return nullptr;  // the old block stays as it was
    std::memcpy(moved, p, std::min(block.asked, size));
    hugeFree(p);
    return moved;
}

}  // namespace

bool installSdlMemory() {
    static const bool installed = [] {
        SDL_GetMemoryFunctions(&previous.malloc, &previous.calloc, &previous.realloc, &previous.free);
        active = SDL_SetMemoryFunctions(hugeMalloc, hugeCalloc, hugeRealloc, hugeFree) == 0;
        return active.load();
    }();
    return installed;
}

SdlMemoryStats sdlMemoryStats() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    return SdlMemoryStats{r.blocks.size(), r.mappedBytes, reinterpret_cast<const void*>(r.spare.start),
                          r.spare.mapped, r.spare.mapped - r.spare.warm};
}

bool sdlMemoryPrepare(std::size_t bytes) {
    if (!active || bytes < kSdlMemoryThreshold || bytes > SIZE_MAX / 2) return false;
    const std::size_t page = smallPage();
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.spare.start && r.spare.bytes == bytes) return true;
    dropSpare(r);
    const std::size_t length = (bytes + kSdlSpareSlack + page - 1) / page * page;
    void* block = mapAligned(length);
    if (!block) return false;
    // Never advised for huge pages: one of those comes in whole, in one long fault.
    r.spare = Spare{address(block), length, bytes, 0};
    return true;
}

std::size_t sdlMemoryWarm(std::size_t most) {
    const std::size_t page = smallPage();
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    Spare& spare = r.spare;
    const std::size_t rest = spare.mapped - spare.warm;
    const std::size_t slice = most >= rest ? rest : std::min(rest, (most + page - 1) / page * page);
    char* from = reinterpret_cast<char*>(spare.start) + spare.warm;
    // Where the kernel cannot, a write a page: the spare is no one else's until taken, under this lock.
    if (slice > 0 && !populate(from, slice)) {
        for (std::size_t at = 0; at < slice; at += page) static_cast<volatile char*>(from)[at] = 0;
    }
    spare.warm += slice;
    return rest - slice;
}

void sdlMemoryDropSpare() {
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    dropSpare(r);
}

bool sdlMemoryOwns(const void* p) {
    Block block;
    return find(p, &block, false);
}

#else

bool installSdlMemory() {
    return false;
}

SdlMemoryStats sdlMemoryStats() {
    return {};
}

bool sdlMemoryOwns(const void*) {
    return false;
}

bool sdlMemoryPrepare(std::size_t) {
    return false;
}

std::size_t sdlMemoryWarm(std::size_t) {
    return 0;
}

void sdlMemoryDropSpare() {}

#endif

}  // namespace engine
