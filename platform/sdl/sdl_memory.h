// SDL's large blocks on huge pages. SDL takes a software texture's pixels (and every surface's) from
// SDL_malloc and zeroes them at once. A freed picture's memory goes back to the system (the texture cache
// keeps glibc's mmap threshold low), so a large block is a fresh mapping every time, and that zeroing
// takes a page fault every 4 KB: some 770 faults, 2-3 ms, for a 768 x 1024 picture, all in the frame
// that uploads it. Laid on 2 MB pages, the same block costs two faults. (In a virtual machine that hands
// free 2 MB blocks back to its host, a huge page taken a few seconds after the last one was freed comes
// back cold, and filling it can cost as much as the small faults did.)
//
//   engine::installSdlMemory();   // once, before SDL makes anything (hosts do it; again is a no-op)
//
// What it installs (SDL_SetMemoryFunctions): blocks of kSdlMemoryThreshold bytes or more are anonymous
// mappings of their own, starting on a 2 MB boundary, advised for huge pages and populated in one call.
// Each is laid out in whole 2 MB pages; the last one is taken whole when the block fills at least half
// of it, otherwise the block ends on a 4 KB page. So a block wastes at most 1 MB, and never more than
// its own size (a 1 MB block takes one 2 MB page). Freeing one unmaps it: resident memory falls
// at once. A block's realloc is a new block, a copy and a free; calloc needs no zeroing (fresh
// mappings are zero).
//
// Who owns what. Everything else (smaller blocks, a mapping that failed) goes to the functions SDL had
// when this was installed, and so does every pointer these functions did not hand out: free and realloc
// know their own blocks from a registry under a lock (SDL calls from its audio thread too), never by
// reading memory near a pointer. Blocks SDL took before the install stay with the old functions.
// Installing swaps SDL's four function pointers one by one, so it belongs before SDL starts a thread:
// the first thing a host does with SDL. On other systems than Linux nothing is installed, nor under
// AddressSanitizer (whose own heap then checks every write of ours into SDL's pixels).
#pragma once

#include <cstddef>

namespace engine {

// Blocks from this size on are mapped (smaller ones would waste most of a huge page).
constexpr std::size_t kSdlMemoryThreshold = std::size_t(1) << 20;
constexpr std::size_t kSdlHugePage = std::size_t(2) << 20;

// Puts the allocator in front of SDL's memory functions, once a process. True when it is in place
// (false where it cannot be: not Linux, AddressSanitizer, or SDL refused).
bool installSdlMemory();

// What the allocator holds now.
struct SdlMemoryStats {
    std::size_t blocks = 0;         // own blocks not yet freed
    std::size_t mappedBytes = 0;    // what they map
    const void* spareAt = nullptr;  // where the spare starts (null: none)
    std::size_t spareBytes = 0;     // what it maps
    std::size_t spareCold = 0;      // of which not yet brought in
};
SdlMemoryStats sdlMemoryStats();

// Whether p is the start of one of the allocator's own blocks.
bool sdlMemoryOwns(const void* p);

// The spare: one block mapped ahead for a large allocation the caller knows is coming (the pixels of a
// texture it is about to make), brought in a slice at a time over the frames before, so the frame that
// makes the texture finds its memory in. Its pages are small (a huge page comes in whole, in one fault
// that a virtual machine can make long). The next allocation of `bytes` up to bytes + kSdlSpareSlack
// (SDL pads its pixels for alignment) takes it, cold rest brought in then; any other size is mapped as
// above. One spare at a time, dropped when another size is prepared.
constexpr std::size_t kSdlSpareSlack = 4096;
// True when a spare for `bytes` is in place (made now or kept from before); false for sizes under the
// threshold, when the allocator is not installed, or when the mapping failed.
bool sdlMemoryPrepare(std::size_t bytes);
// Brings in up to `most` more bytes of the spare (whole small pages); returns what is still cold (0
// when there is no spare).
std::size_t sdlMemoryWarm(std::size_t most);
// Unmaps the spare, if there is one.
void sdlMemoryDropSpare();

}  // namespace engine
