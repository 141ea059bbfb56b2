#include "platform/core/pixel_memory.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SALON_PIXELS_ON_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(__linux__) || defined(__EMSCRIPTEN__)
#define SALON_PIXELS_ON_HEAP 1
#endif

#ifndef SALON_PIXELS_ON_HEAP
#include <sys/mman.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace engine {
namespace pixel_memory {
namespace {

constexpr std::size_t kChunkedFrom = 64u << 10;
constexpr std::size_t kChunkBytes = 2u << 20;  // a huge page
constexpr std::size_t kAlign = 64;  // a cache line: rows of neighbouring pictures never share one

std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

struct Chunk {
    std::uint8_t* base = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;  // pictures are placed one after another from the base up to here
    std::size_t live = 0;  // bytes of the pictures still in it
    bool tailReturned = false;  // the pages past `used` went back when a picture did not fit there
    bool smallPages = false;  // pages went back: the chunk is kept out of huge pages from then on
};

// The chunks, under one lock. Never destroyed, so a picture held by a static object can still go at exit.
struct Arena {
    std::mutex mutex;
    std::vector<Chunk> chunks;
    bool refuse = false;
};

std::atomic<int> g_fill{-1};

Arena& arena() {
    static Arena* a = new Arena;
    return *a;
}

#ifndef SALON_PIXELS_ON_HEAP
constexpr bool kChunked = true;
constexpr std::size_t kPage = 4096;

// `size` bytes (a multiple of kChunkBytes) aligned to kChunkBytes, marked for huge pages; null if refused.
std::uint8_t* mapChunk(std::size_t size) {
    const std::size_t span = size + kChunkBytes;
    void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    auto* raw = static_cast<std::uint8_t*>(p);
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(raw) + kChunkBytes - 1) & ~(kChunkBytes - 1);
    auto* base = reinterpret_cast<std::uint8_t*>(at);
    if (base > raw) ::munmap(raw, std::size_t(base - raw));
    const std::size_t after = std::size_t(raw + span - (base + size));
    if (after > 0) ::munmap(base + size, after);
    // Refused (no huge pages in this kernel): the chunk works the same in small pages.
    ::madvise(base, size, MADV_HUGEPAGE);
    return base;
}

void unmapChunk(const Chunk& c) { ::munmap(c.base, c.size); }

std::size_t residentBytes(const Chunk& c) {
    std::vector<unsigned char> pages(c.size / kPage);
    if (::mincore(c.base, c.size, pages.data()) != 0) return 0;
    std::size_t n = 0;
    for (unsigned char v : pages) n += v & 1u;
    return n * kPage;
}

// The whole pages of a freed picture's bytes (or of a passed-over end) go back to the system; its
// neighbours keep theirs. The chunk leaves huge pages first: the kernel's collapser would otherwise fold
// its small pages back into a whole huge page, holes refilled with zeros, and the memory would come back.
void giveBackPages(Chunk& c, std::uint8_t* p, std::size_t bytes) {
    const std::uintptr_t from = roundUp(reinterpret_cast<std::uintptr_t>(p), kPage);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + bytes) / kPage * kPage;
    if (to <= from) return;
    if (!c.smallPages) ::madvise(c.base, c.size, MADV_NOHUGEPAGE);
    c.smallPages = true;
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}
#else
constexpr bool kChunked = false;
std::uint8_t* mapChunk(std::size_t) { return nullptr; }
void unmapChunk(const Chunk&) {}
std::size_t residentBytes(const Chunk&) { return 0; }
void giveBackPages(Chunk&, std::uint8_t*, std::size_t) {}
#endif

// Room for `bytes` (rounded) in a chunk, mapping a new one if none has it; null if the system refuses. A
// chunk passed over keeps its unused end only as address space: its pages go back (the first write to the
// chunk faulted in a whole huge page) and come again one by one if a smaller picture lands there later.
void* placeInChunk(Arena& a, std::size_t bytes) {
    for (Chunk& c : a.chunks) {
        if (c.size - c.used < bytes) {
            if (!c.tailReturned) giveBackPages(c, c.base + c.used, c.size - c.used);
            c.tailReturned = true;
            continue;
        }
        std::uint8_t* p = c.base + c.used;
        c.used += bytes;
        c.live += bytes;
        return p;
    }
    if (a.refuse) return nullptr;
    const std::size_t size = roundUp(bytes, kChunkBytes);
    std::uint8_t* base = mapChunk(size);
    if (!base) return nullptr;
    a.chunks.push_back(Chunk{base, size, bytes, bytes, false, false});
    return base;
}

// Takes a picture out of the chunk holding it; false if no chunk does (it came from the heap).
bool takeFromChunk(Arena& a, std::uint8_t* p, std::size_t bytes) {
    for (std::size_t i = 0; i < a.chunks.size(); ++i) {
        Chunk& c = a.chunks[i];
        if (p < c.base || p >= c.base + c.size) continue;
        c.live -= bytes;
        if (c.live == 0) {
            unmapChunk(c);
            a.chunks[i] = a.chunks.back();
            a.chunks.pop_back();
            return true;
        }
        giveBackPages(c, p, bytes);
        // The last picture of the used part makes room for the next one.
        if (p + bytes == c.base + c.used) c.used -= bytes;
        return true;
    }
    return false;
}

void* place(std::size_t bytes) {
    if (kChunked && bytes >= kChunkedFrom) {
        Arena& a = arena();
        std::lock_guard<std::mutex> lock(a.mutex);
        if (void* p = placeInChunk(a, roundUp(bytes, kAlign))) return p;
    }
    return ::operator new(bytes);
}

}  // namespace

void* allocate(std::size_t bytes) {
    void* p = place(bytes);
    const int fill = g_fill.load(std::memory_order_relaxed);
    if (fill >= 0) std::memset(p, fill, bytes);
    return p;
}

void release(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (kChunked && bytes >= kChunkedFrom) {
        Arena& a = arena();
        std::lock_guard<std::mutex> lock(a.mutex);
        if (takeFromChunk(a, static_cast<std::uint8_t*>(p), roundUp(bytes, kAlign))) return;
    }
    ::operator delete(p);
}

Stats stats() {
    Arena& a = arena();
    std::lock_guard<std::mutex> lock(a.mutex);
    Stats s;
    for (const Chunk& c : a.chunks) {
        ++s.chunks;
        s.mappedBytes += c.size;
        s.liveBytes += c.live;
        s.tailBytes += c.tailReturned ? 0 : c.size - c.used;
        s.residentBytes += residentBytes(c);
    }
    return s;
}

bool chunksAvailable() { return kChunked; }

void fillForTesting(int byte) { g_fill.store(byte < 0 || byte > 255 ? -1 : byte); }

void refuseChunksForTesting(bool refuse) {
    Arena& a = arena();
    std::lock_guard<std::mutex> lock(a.mutex);
    a.refuse = refuse;
}

}  // namespace pixel_memory

bool operator==(const PixelBytes& a, const std::vector<std::uint8_t>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

PixelBytes toPixelBytes(const std::vector<std::uint8_t>& bytes) { return PixelBytes(bytes.begin(), bytes.end()); }

std::vector<std::uint8_t> toByteVector(const PixelBytes& bytes) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace engine
