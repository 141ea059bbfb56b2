// The texture cache's loader: the worker threads that decode pictures while the main thread goes on.
// Internal to the cache (texture_cache.h), which is the only caller.
//
// Two ways in, one per kind of cache call:
// - A background batch (TextureCache::beginBackgroundLoading): the cache finds a file and reads its header
//   on the main thread, makes the texture at once and hands the file's path over as a TextureJob, which
//   reads the rest of the file, decodes it and, when asked, prepares its upload pixels (upload_pixels.h).
//   The job is shared between the pool (which runs it on a worker) and the texture (which waits for it, or
//   runs it itself if no worker has started on it, the first time someone looks at its pixels); whoever
//   claims it first runs it, exactly once. The pool keeps no texture and writes no log line.
// - preload: every file of a list is read and decoded by a few threads at once, and the call returns when
//   all are done (loadInParallel).
//
// Worker threads touch nothing but the file (by the path the main thread found) and the result of their
// own job: no log lines, no resource search path, no engine state.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/texture_decode.h"
#include "platform/core/upload_pixels.h"

namespace engine::detail {

// One file decoded for a texture that already exists.
struct TextureJob {
    std::string path;                 // read by run() into `bytes`
    std::vector<std::uint8_t> bytes;  // the file; freed once decoded unless it decoded (texture.h)
    bool trim = true;
    bool prepare = false;   // make `upload` of the decoded picture, which keeps no pixels of its own then
    std::size_t pixels = 0;  // the picture's size by its header, which is what its decoding mostly costs
    DecodedPicture result;  // complete once wait() returns
    UploadPixels upload;

    // Takes the job for the calling thread if nobody has; false if somebody has already.
    bool claim();
    // Decodes; only by the thread that claimed the job.
    void run();
    // Returns once the result is there, running the job here if nobody has claimed it.
    void wait();
    // Whether the result is there (a glance: it may be there a moment later).
    bool isDone() const { return state_.load() == kDone; }

  private:
    enum State { kQueued, kRunning, kDone };
    std::atomic<int> state_{kQueued};
    std::mutex mutex_;
    std::condition_variable doneSignal_;
    bool done_ = false;  // under mutex_
};

// The worker threads of one background batch. Made by the cache when a batch begins, finished and
// destroyed when it ends; the jobs it queues are shared with their textures. The largest picture waiting
// is taken first, so the longest decodes start as soon as a thread is free and the batch does not end on
// one of them started last; which picture a texture gets never depends on that order.
class TextureLoader {
  public:
    // No threads: every job waits for its texture to need it. Held: the threads are made by start() (or
    // finish()), and until then every job waits.
    explicit TextureLoader(std::size_t threads, bool held = false);
    // Finishes.
    ~TextureLoader();
    TextureLoader(const TextureLoader&) = delete;
    TextureLoader& operator=(const TextureLoader&) = delete;

    bool hasWorkers() const { return workers_ > 0; }
    // Makes the threads of a held loader; nothing otherwise.
    void start();
    void submit(std::shared_ptr<TextureJob> job);
    // Starts the threads if held, runs what nobody has claimed yet on the calling thread too, then lets
    // the workers go; every job submitted is done when it returns.
    void finish();

  private:
    std::shared_ptr<TextureJob> next(bool waitForMore);
    void work();

    std::size_t workers_ = 0;  // threads to run, started or not
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<TextureJob>> queue_;  // under mutex_, a heap by `pixels`
    bool closing_ = false;                            // under mutex_
};

// One file of a preload: its name, where the search path found it (empty: nowhere), and what it gave.
struct PendingPicture {
    std::string file, path;
    DecodedPicture picture;
    std::vector<std::uint8_t> bytes;  // the file's bytes, when they decoded
};

// The first `limit` bytes of a file (fewer if it is shorter), or all of it when `limit` is 0; false if it
// cannot be opened or read.
bool readFileBytes(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* bytes);

// Reads and decodes every pending file that has a path, on `threads` threads counting the calling one
// (at least one); returns when all are done.
void loadInParallel(std::vector<PendingPicture>& pending, bool trim, std::size_t threads);

// The worker threads to use for `jobs` pictures: `requested` when it is 0 or more, else one fewer than
// the CPUs this process may run on (its affinity mask), at least one and at most 8; never more than the
// jobs. Always 0 in a browser build without threads.
std::size_t loaderThreadCount(int requested, std::size_t jobs);

}  // namespace engine::detail
