// Pixel memory: where decoded pictures live (PixelBytes), from the worker that decodes them to the canvas
// that uploads them.
//
// Why. A screen built from an empty texture cache decodes and keeps tens of megabytes of pictures, on
// several threads at once. Fresh memory from the system comes in 4 KB pages, each faulted in, charged and
// cleared by the kernel on its first write, while the threads queue on the same address space; at that
// size the faults cost about as much as the decoding. So pictures of 64 KB and more are carved out of
// chunks of 2 MB (or a multiple, for a larger picture) aligned to 2 MB and marked for transparent huge
// pages: a chunk is faulted in a huge page at a time where the system offers them, in 4 KB pages where it
// does not. Smaller pictures come from the ordinary heap, which reuses its memory well enough.
//
// No zero fill. Growing a PixelBytes leaves its new bytes as they are: whoever sizes one writes every
// byte of it (the decoders and croppers do; every path that sizes one says so where it does). Bytes given
// as values (assign, insert, a PixelBytes(n, value)) are set as with any vector.
//
// Memory given back. A chunk goes back to the system as soon as its last picture goes. A picture freed
// while others still live in its chunk gives back its whole pages at once (the partial pages at its two
// ends stay with its neighbours), and one freed at the end of the chunk's used part also lets the next
// picture take its place. The first write to a chunk faults in a whole huge page, unused end included;
// once a picture does not fit in that end and goes elsewhere, the end's pages go back too (a smaller
// picture may still land there later, in fresh pages). So beyond the live pictures' bytes the chunks hold
// at most the unused end of the newest chunk (under 2 MB) and two partial pages a live picture; stats()
// tells. Nothing is kept in reserve once freed. A chunk that has given pages back stays in small pages
// from then on: the kernel's background collapser would otherwise make it one huge page again, its
// holes refilled.
//
// Where it cannot be had. In the browser (no madvise), under AddressSanitizer (which checks only memory
// it hands out itself), and whenever the system refuses a mapping, every picture comes from the ordinary
// heap; nothing else changes. Safe on any thread: the chunks are shared under one lock, taken once a
// picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace engine {

namespace pixel_memory {

// Memory for `bytes` of pixels (aligned for any scalar); never null (the heap's failure throws as new).
void* allocate(std::size_t bytes);
// Gives back what allocate(bytes) returned, with the same `bytes`.
void release(void* p, std::size_t bytes) noexcept;

// What the chunks hold now.
struct Stats {
    std::size_t chunks = 0;       // mappings of 2 MB multiples
    std::size_t mappedBytes = 0;  // their sizes together
    std::size_t liveBytes = 0;    // the pictures in them
    std::size_t tailBytes = 0;    // the unused ends of chunks not yet handed back (see above)
    std::size_t residentBytes = 0;  // what of the chunks is in memory, as the system counts it
};
Stats stats();

// Whether pictures of 64 KB and more go to chunks in this build and process (see above).
bool chunksAvailable();
// For tests: every mapping of a new chunk fails while set, as if the system refused it.
void refuseChunksForTesting(bool refuse);
// For tests: every allocation comes filled with `byte` (0 to 255; -1, the default, leaves it as it is), so
// a byte nobody wrote shows as a difference between two fills.
void fillForTesting(int byte);

}  // namespace pixel_memory

// A vector's allocator over pixel memory, whose construct() leaves a new byte unwritten (see No zero
// fill above).
template <class T>
struct PixelAllocator {
    using value_type = T;

    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(pixel_memory::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { pixel_memory::release(p, n * sizeof(T)); }

    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }

    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept {
        return true;
    }
};

// Decoded pixels: straight-alpha RGBA8 rows, top row first, unless said otherwise.
using PixelBytes = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

// Pixels compare with plain byte vectors by their bytes (either way round).
bool operator==(const PixelBytes& a, const std::vector<std::uint8_t>& b);

// The same bytes in the other kind of vector.
PixelBytes toPixelBytes(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> toByteVector(const PixelBytes& bytes);

}  // namespace engine
