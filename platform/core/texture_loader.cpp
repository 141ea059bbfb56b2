#include "platform/core/texture_loader.h"

#if defined(__linux__)
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace engine::detail {
namespace {

bool smallerPicture(const std::shared_ptr<TextureJob>& a, const std::shared_ptr<TextureJob>& b) {
    return a->pixels < b->pixels;
}

// Worker side: no log lines and no engine state, only the file and the decoder.
void loadPending(PendingPicture& p, bool trim) {
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(p.path, 0, &bytes)) return;
    decodePicture(bytes.data(), bytes.size(), trim, &p.picture);
    if (p.picture.decoded) p.bytes = std::move(bytes);
}

// The CPUs this process may run on: its affinity mask where the system has one, else all of them.
[[maybe_unused]] unsigned usableCpus() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return unsigned(n);
    }
#endif
    return std::thread::hardware_concurrency();
}

}  // namespace

// The first bytes of a file straight from the system: the main thread reads a header this way for every
// picture of a batch, where a stdio stream would allocate and fill a buffer of its own each time.
[[maybe_unused]] bool readHead(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* bytes) {
#if defined(__linux__)
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bytes->resize(limit);
    std::size_t got = 0;
    bool read = true;
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes->data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            read = n == 0;
            break;
        }
        got += std::size_t(n);
    }
    ::close(fd);
    bytes->resize(got);
    return read;
#else
    return false;
#endif
}

bool readFileBytes(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* bytes) {
#if defined(__linux__)
    if (limit > 0) return readHead(path, limit, bytes);
#endif
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    if (limit > 0) {
        bytes->resize(limit);
        bytes->resize(std::fread(bytes->data(), 1, limit, f));
    } else if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            bytes->resize(std::size_t(size));
            bytes->resize(std::fread(bytes->data(), 1, bytes->size(), f));
        }
    }
    const bool read = std::ferror(f) == 0;
    std::fclose(f);
    return read;
}

bool TextureJob::claim() {
    int expected = kQueued;
    return state_.compare_exchange_strong(expected, kRunning);
}

void TextureJob::run() {
    if (path.empty() || readFileBytes(path, 0, &bytes)) {
        decodePicture(bytes.data(), bytes.size(), trim, &result);
    } else {
        result.error = "the file could not be read";
    }
    // A texture that cannot decode its file lets the bytes go; one that can keeps them (texture.h).
    if (!result.decoded) std::vector<std::uint8_t>().swap(bytes);
    if (result.decoded && prepare) {
        upload.rgba = std::move(result.rgba);
        upload.opaque = bleedTransparentEdges(result.box.width, result.box.height, upload.rgba);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = kDone;
    done_ = true;
    doneSignal_.notify_all();
}

void TextureJob::wait() {
    if (claim()) {
        run();
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    doneSignal_.wait(lock, [this] { return done_; });
}

TextureLoader::TextureLoader(std::size_t threads, bool held) : workers_(threads) {
    if (!held) start();
}

void TextureLoader::start() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closing_) return;
    }
    threads_.reserve(workers_);
    while (threads_.size() < workers_) threads_.emplace_back([this] { work(); });
}

TextureLoader::~TextureLoader() {
    finish();
}

void TextureLoader::submit(std::shared_ptr<TextureJob> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
        std::push_heap(queue_.begin(), queue_.end(), smallerPicture);
    }
    wake_.notify_one();
}

void TextureLoader::finish() {
    start();
    for (;;) {
        std::shared_ptr<TextureJob> job = next(false);
        if (!job) break;
        job->run();
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

// The next job nobody has claimed; a worker waits for one until the batch closes.
std::shared_ptr<TextureJob> TextureLoader::next(bool waitForMore) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        while (!queue_.empty()) {
            std::pop_heap(queue_.begin(), queue_.end(), smallerPicture);
            std::shared_ptr<TextureJob> job = std::move(queue_.back());
            queue_.pop_back();
            if (job->claim()) return job;
        }
        if (!waitForMore || closing_) return nullptr;
        wake_.wait(lock);
    }
}

void TextureLoader::work() {
    while (std::shared_ptr<TextureJob> job = next(true)) job->run();
}

void loadInParallel(std::vector<PendingPicture>& pending, bool trim, std::size_t threads) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < pending.size();) {
            if (!pending[i].path.empty()) loadPending(pending[i], trim);
        }
    };
    if (threads <= 1) {
        work();
        return;
    }
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
    work();
    for (auto& t : helpers) t.join();
}

std::size_t loaderThreadCount(int requested, std::size_t jobs) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without threads decodes on the calling thread.
    (void)requested;
    (void)jobs;
    return 0;
#else
    std::size_t n;
    if (requested >= 0) {
        n = std::size_t(requested);
    } else {
        const unsigned cpus = std::max(2u, usableCpus());
        n = std::min<std::size_t>(cpus - 1, 8);
    }
    return std::min(n, jobs);
#endif
}

}  // namespace engine::detail
