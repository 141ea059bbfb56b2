#include "platform/core/texture.h"

#include <spng.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace engine {

namespace detail {

// Whatever one file gave: the picture (trimmed or whole) or the reason it gave none.
struct DecodedPicture {
    bool found = false, decoded = false;
    int w = 0, h = 0;
    Texture::Box box;
    std::vector<std::uint8_t> rgba;
    std::string error;
};

}  // namespace detail

namespace {

using detail::DecodedPicture;

// Pictures of the game are at most a couple of thousand pixels across; a header claiming more is
// corrupt, and believing it would make a few bytes cost a gigabyte of memory before any pixel is read.
constexpr std::uint32_t kMaxSide = 4096;

// The magenta and white checker of a missing picture, in cells of 8 pixels.
std::vector<std::uint8_t> checker(int width, int height) {
    constexpr int kCell = 8;
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            const bool magenta = ((x / kCell) + (y / kCell)) % 2 == 0;
            p[0] = 255;
            p[1] = magenta ? 0 : 255;
            p[2] = 255;
            p[3] = 255;
        }
    }
    return rgba;
}

// Two pixels at a time: most rows of the game's pictures are clear from end to end.
bool rowIsClear(const std::uint8_t* row, int width) {
    int x = 0;
    std::uint64_t alphas = 0;
    for (; x + 1 < width; x += 2) {
        std::uint64_t two;
        std::memcpy(&two, row + std::size_t(x) * 4, sizeof two);
        alphas |= two;
    }
    // Bytes 3 and 7 of the word are the two alphas, whatever the machine's byte order.
    const std::uint8_t* a = reinterpret_cast<const std::uint8_t*>(&alphas);
    if (a[3] != 0 || a[7] != 0) return false;
    return x == width || row[std::size_t(x) * 4 + 3] == 0;
}

// The rows of `rgba` inside `box`, as a picture of their own.
std::vector<std::uint8_t> crop(int width, const std::vector<std::uint8_t>& rgba, const Texture::Box& box) {
    std::vector<std::uint8_t> out(std::size_t(box.width) * std::size_t(box.height) * 4);
    const std::size_t rowBytes = std::size_t(box.width) * 4;
    for (int y = 0; y < box.height; ++y) {
        std::memcpy(&out[std::size_t(y) * rowBytes],
                    &rgba[(std::size_t(box.y + y) * std::size_t(width) + std::size_t(box.x)) * 4], rowBytes);
    }
    return out;
}

// The first and last pixel of a row that are not fully transparent; false for a clear row.
bool rowExtent(const std::uint8_t* row, int width, int* first, int* last) {
    if (rowIsClear(row, width)) return false;
    int l = 0, r = width - 1;
    while (row[std::size_t(l) * 4 + 3] == 0) ++l;
    while (row[std::size_t(r) * 4 + 3] == 0) --r;
    *first = l;
    *last = r;
    return true;
}

// A PNG in memory opened for decoding with the limits every load uses: its header read and the size of
// its RGBA8 decode known.
struct PngReader {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx{nullptr, spng_ctx_free};
    spng_ihdr ihdr{};
    std::size_t outSize = 0;

    // Null on success, else why the file cannot be read.
    const char* open(const std::uint8_t* data, std::size_t size) {
        if (!data || size == 0) return "empty file";
        ctx.reset(spng_ctx_new(0));
        if (!ctx) return "out of memory";
        spng_set_image_limits(ctx.get(), kMaxSide, kMaxSide);
        spng_set_chunk_limits(ctx.get(), 64u << 20, 64u << 20);
        // CRCs cost time on every load; zlib still checks the image data itself.
        spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
        int rc = spng_set_png_buffer(ctx.get(), data, size);
        if (rc == 0) rc = spng_get_ihdr(ctx.get(), &ihdr);
        if (rc == 0) rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &outSize);
        return rc == 0 ? nullptr : spng_strerror(rc);
    }
};

// Decodes row by row, finding the kept box on the way, so the whole picture is never held at once: clear
// rows above what the picture shows are not kept at all. Interlaced files (their rows come in seven
// passes) are decoded whole and trimmed after.
bool decodeTrimmed(const std::uint8_t* data, std::size_t size, DecodedPicture* d) {
    auto fail = [&](const char* why) {
        d->error = why;
        return false;
    };
    PngReader png;
    if (const char* why = png.open(data, size)) return fail(why);
    spng_ctx* ctx = png.ctx.get();
    const spng_ihdr& ihdr = png.ihdr;
    const std::size_t outSize = png.outSize;
    int rc = 0;
    const int w = int(ihdr.width), h = int(ihdr.height);
    const std::size_t rowBytes = std::size_t(w) * 4;
    if (outSize != rowBytes * std::size_t(h)) return fail("unexpected decoded size");
    if (ihdr.interlace_method != SPNG_INTERLACE_NONE) {
        d->decoded = decodePng(data, size, &d->w, &d->h, &d->rgba, &d->error);
        if (!d->decoded) return false;
        d->box = keptBox(d->w, d->h, d->rgba);
        if (!(d->box == Texture::Box{0, 0, w, h})) d->rgba = crop(w, d->rgba, d->box);
        return true;
    }
    rc = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
    if (rc != 0) return fail(spng_strerror(rc));

    // Rows from the one above the first that shows something (the clear margin) down to the last row.
    std::vector<std::uint8_t> rows;
    std::vector<std::uint8_t> row(rowBytes), above(rowBytes);
    std::uint8_t topLeft[4] = {0, 0, 0, 0};
    int first = -1, last = -1, left = w, right = -1, keptFrom = 0;
    for (int y = 0; y < h; ++y) {
        rc = spng_decode_row(ctx, row.data(), row.size());
        if (rc != 0 && !(rc == SPNG_EOI && y == h - 1)) return fail(spng_strerror(rc));
        if (y == 0) std::memcpy(topLeft, row.data(), 4);
        int l = 0, r = 0;
        const bool shows = rowExtent(row.data(), w, &l, &r);
        if (first < 0) {
            if (!shows) {
                row.swap(above);
                continue;
            }
            first = y;
            keptFrom = y > 0 ? y - 1 : 0;
            rows.reserve(rowBytes * std::size_t(h - keptFrom));
            if (y > 0) rows.insert(rows.end(), above.begin(), above.end());
        }
        rows.insert(rows.end(), row.begin(), row.end());
        if (shows) {
            last = y;
            left = std::min(left, l);
            right = std::max(right, r);
        }
    }
    d->w = w;
    d->h = h;
    d->decoded = true;
    if (first < 0) {
        d->box = Texture::Box{0, 0, 1, 1};
        d->rgba.assign(topLeft, topLeft + 4);
        return true;
    }
    const int top = keptFrom, bottom = std::min(last + 1, h - 1);
    left = std::max(left - 1, 0);
    right = std::min(right + 1, w - 1);
    d->box = Texture::Box{left, top, right - left + 1, bottom - top + 1};
    if (d->box == (Texture::Box{0, 0, w, h})) {
        d->rgba = std::move(rows);
        return true;
    }
    d->rgba.resize(std::size_t(d->box.width) * std::size_t(d->box.height) * 4);
    const std::size_t keptRow = std::size_t(d->box.width) * 4;
    for (int y = 0; y < d->box.height; ++y) {
        std::memcpy(&d->rgba[std::size_t(y) * keptRow],
                    &rows[std::size_t(y) * rowBytes + std::size_t(left) * 4], keptRow);
    }
    return true;
}

// Decoding and trimming only: no log lines and no engine state, so workers may run it.
void decodeInto(const std::uint8_t* data, std::size_t size, bool trim, DecodedPicture* d) {
    d->found = true;
    if (trim) {
        if (!decodeTrimmed(data, size, d)) {
            d->decoded = false;
            d->rgba.clear();
        }
        return;
    }
    d->decoded = decodePng(data, size, &d->w, &d->h, &d->rgba, &d->error);
    if (d->decoded) d->box = Texture::Box{0, 0, d->w, d->h};
}

// The size a PNG's header gives, checked the way the decoder checks it; false for anything it refuses.
bool readHeader(const std::vector<std::uint8_t>& bytes, int* width, int* height) {
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) return false;
    spng_set_image_limits(ctx, kMaxSide, kMaxSide);
    spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
    spng_ihdr ihdr{};
    const bool ok =
        spng_set_png_buffer(ctx, bytes.data(), bytes.size()) == 0 && spng_get_ihdr(ctx, &ihdr) == 0;
    spng_ctx_free(ctx);
    if (!ok || ihdr.width == 0 || ihdr.height == 0) return false;
    *width = int(ihdr.width);
    *height = int(ihdr.height);
    return true;
}

}  // namespace

namespace detail {

// One file a worker decodes for a texture that already exists.
struct TextureJob {
    enum State { kQueued, kRunning, kDone };

    std::vector<std::uint8_t> bytes;
    bool trim = true;
    std::atomic<int> state{kQueued};
    DecodedPicture result;
    std::mutex mutex;
    std::condition_variable doneSignal;
    bool done = false;  // under mutex

    // Whoever claims the job first runs it: a worker, or the main thread that needs it now.
    bool claim() {
        int expected = kQueued;
        return state.compare_exchange_strong(expected, kRunning);
    }
    void run() {
        decodeInto(bytes.data(), bytes.size(), trim, &result);
        std::vector<std::uint8_t>().swap(bytes);
        std::lock_guard<std::mutex> lock(mutex);
        state = kDone;
        done = true;
        doneSignal.notify_all();
    }
    void wait() {
        if (claim()) {
            run();
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        doneSignal.wait(lock, [this] { return done; });
    }
};

// The worker threads of one background batch and the textures it made, in the order they were asked for.
class TextureLoader {
  public:
    explicit TextureLoader(std::size_t threads) {
        threads_.reserve(threads);
        for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
    }
    ~TextureLoader() { finish(); }

    bool hasWorkers() const { return !threads_.empty(); }

    void submit(const std::shared_ptr<TextureJob>& job, Ptr<Texture> texture) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(job);
        }
        wake_.notify_one();
        textures_.push_back(std::move(texture));
    }

    // Helps with what is left, lets the workers go and settles every texture in order (which writes the
    // log lines of corrupt files).
    void finish() {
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
        for (const Ptr<Texture>& t : textures_) t->settle();
        textures_.clear();
    }

  private:
    // The next job nobody has claimed; a worker waits for one until the batch closes.
    std::shared_ptr<TextureJob> next(bool waitForMore) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            while (head_ < queue_.size()) {
                std::shared_ptr<TextureJob> job = std::move(queue_[head_++]);
                if (job->claim()) return job;
            }
            if (!waitForMore || closing_) return nullptr;
            wake_.wait(lock);
        }
    }
    void work() {
        while (std::shared_ptr<TextureJob> job = next(true)) job->run();
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<TextureJob>> queue_;  // under mutex_
    std::size_t head_ = 0;                            // under mutex_
    bool closing_ = false;                            // under mutex_
    std::vector<Ptr<Texture>> textures_;              // main thread only
};

}  // namespace detail

namespace {

// Bytes of pictures released since the allocator last gave free memory back to the system (main thread).
std::size_t g_releasedBytes = 0;
constexpr std::size_t kTrimAfterBytes = 8u << 20;

// A screen going away frees its pictures and nodes in one burst; the allocator would keep most of those
// pages for later, so resident memory would creep up from one screen to the next. The first lookup after
// such a burst hands the free pages back, once, which costs about a millisecond.
void trimAfterReleases() {
    if (g_releasedBytes < kTrimAfterBytes) return;
    g_releasedBytes = 0;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace

Texture::~Texture() {
    g_releasedBytes += rgba_.capacity();
}

Ptr<Texture> Texture::fromPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) {
        log::warn("texture \"%s\": %d x %d pixels do not match %zu bytes; showing a placeholder",
                  name.c_str(), width, height, rgba.size());
        return placeholder(std::move(name));
    }
    Ptr<Texture> t(new Texture());
    t->name_ = std::move(name);
    t->width_ = width;
    t->height_ = height;
    t->box_ = Box{0, 0, width, height};
    t->rgba_ = std::move(rgba);
    return t;
}

Ptr<Texture> Texture::fromPixelsTrimmed(std::string name, int width, int height,
                                        std::vector<std::uint8_t> rgba) {
    Ptr<Texture> t = fromPixels(std::move(name), width, height, std::move(rgba));
    if (t->placeholder_) return t;
    const Box kept = keptBox(width, height, t->rgba_);
    if (kept == t->box_) return t;
    t->rgba_ = crop(width, t->rgba_, kept);
    t->box_ = kept;
    return t;
}

Ptr<Texture> Texture::placeholder(std::string name) {
    constexpr int kSize = 64;
    Ptr<Texture> t(new Texture());
    t->name_ = std::move(name);
    t->width_ = kSize;
    t->height_ = kSize;
    t->placeholder_ = true;
    t->box_ = Box{0, 0, kSize, kSize};
    t->rgba_ = checker(kSize, kSize);
    return t;
}

bool Texture::isPlaceholder() const {
    settle();
    return placeholder_;
}

const std::vector<std::uint8_t>& Texture::pixels() const {
    settle();
    return rgba_;
}

const Texture::Box& Texture::storedBox() const {
    settle();
    return box_;
}

bool Texture::isTrimmed() const {
    return !(storedBox() == Box{0, 0, width_, height_});
}

void Texture::adoptJob() const {
    std::shared_ptr<detail::TextureJob> job = std::move(job_);
    job->wait();
    DecodedPicture& d = job->result;
    if (d.decoded && d.w == width_ && d.h == height_) {
        box_ = d.box;
        rgba_ = std::move(d.rgba);
        return;
    }
    // The header read, the picture did not: the checker keeps the size the sprites already took.
    log::warn("texture \"%s\" could not be decoded (%s); showing a placeholder", name_.c_str(),
              d.decoded ? "its size changed while decoding" : d.error.c_str());
    placeholder_ = true;
    box_ = Box{0, 0, width_, height_};
    rgba_ = checker(width_, height_);
}

Texture::Box keptBox(int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4) {
        return Texture::Box{0, 0, std::max(width, 0), std::max(height, 0)};
    }
    const std::size_t stride = std::size_t(width) * 4;
    int top = 0, bottom = height - 1;
    while (top < height && rowIsClear(&rgba[std::size_t(top) * stride], width)) ++top;
    if (top == height) return Texture::Box{0, 0, 1, 1};
    while (rowIsClear(&rgba[std::size_t(bottom) * stride], width)) --bottom;
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* row = &rgba[std::size_t(y) * stride];
        // Only the columns not yet known to hold something need looking at.
        for (int x = 0; x < left; ++x) {
            if (row[std::size_t(x) * 4 + 3] != 0) {
                left = x;
                break;
            }
        }
        for (int x = width - 1; x > right; --x) {
            if (row[std::size_t(x) * 4 + 3] != 0) {
                right = x;
                break;
            }
        }
    }
    left = std::max(left - 1, 0);
    top = std::max(top - 1, 0);
    right = std::min(right + 1, width - 1);
    bottom = std::min(bottom + 1, height - 1);
    return Texture::Box{left, top, right - left + 1, bottom - top + 1};
}

bool decodePng(const std::uint8_t* data, std::size_t size, int* width, int* height,
               std::vector<std::uint8_t>* rgba, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    PngReader png;
    if (const char* why = png.open(data, size)) return fail(why);
    spng_ctx* ctx = png.ctx.get();
    const spng_ihdr& ihdr = png.ihdr;
    const std::size_t outSize = png.outSize;
    if (outSize != std::size_t(ihdr.width) * ihdr.height * 4) return fail("unexpected decoded size");
    std::vector<std::uint8_t> out(outSize);
    const int rc = spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (rc != 0) return fail(spng_strerror(rc));
    *width = int(ihdr.width);
    *height = int(ihdr.height);
    *rgba = std::move(out);
    return true;
}

TextureCache::TextureCache() {
#ifdef __GLIBC__
    // Pictures come and go by the megabyte with every screen, decoded on several threads. Left to itself
    // the allocator raises its threshold for handing big blocks straight to the system after the first
    // one is freed and then keeps the freed pictures in per-thread heaps, so resident memory wanders with
    // every salon; a fixed threshold returns each released picture to the system at once.
    static const bool fixed = mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1;
    (void)fixed;
#endif
}

TextureCache::~TextureCache() {
    // Workers must not outlive the cache whose textures they fill.
    loader_.reset();
}

std::size_t TextureCache::workerCount(std::size_t jobs) const {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser build without threads decodes on the calling thread.
    (void)jobs;
    return 0;
#else
    std::size_t n;
    if (loaderThreads_ >= 0) {
        n = std::size_t(loaderThreads_);
    } else {
        const unsigned hw = std::max(2u, std::thread::hardware_concurrency());
        n = std::min<std::size_t>(hw - 1, 8);
    }
    return std::min(n, jobs);
#endif
}

Ptr<Texture> TextureCache::store(const std::string& file, detail::DecodedPicture&& d) {
    Ptr<Texture> texture;
    if (!d.found) {
        log::warn("texture \"%s\" not found in the resource search path; showing a placeholder",
                  file.c_str());
        texture = Texture::placeholder(file);
    } else if (!d.decoded) {
        log::warn("texture \"%s\" could not be decoded (%s); showing a placeholder", file.c_str(),
                  d.error.c_str());
        texture = Texture::placeholder(file);
    } else {
        texture = Ptr<Texture>(new Texture());
        texture->name_ = file;
        texture->width_ = d.w;
        texture->height_ = d.h;
        texture->box_ = d.box;
        texture->rgba_ = std::move(d.rgba);
    }
    // The placeholder is cached too, so a missing file is reported once until the next purge.
    textures_[file] = texture;
    return texture;
}

Ptr<Texture> TextureCache::get(const std::string& file) {
    trimAfterReleases();
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    std::optional<std::vector<std::uint8_t>> bytes = resources::readFile(file);
    int w = 0, h = 0;
    if (bytes && loader_ && loader_->hasWorkers() && readHeader(*bytes, &w, &h)) {
        Ptr<Texture> t(new Texture());
        t->name_ = file;
        t->width_ = w;
        t->height_ = h;
        auto job = std::make_shared<detail::TextureJob>();
        job->bytes = std::move(*bytes);
        job->trim = trim_;
        t->job_ = job;
        loader_->submit(job, t);
        textures_[file] = t;
        return t;
    }
    DecodedPicture d;
    if (bytes) decodeInto(bytes->data(), bytes->size(), trim_, &d);
    return store(file, std::move(d));
}

namespace {

struct Pending {
    std::string file, path;
    DecodedPicture picture;
};

// Worker side: no log lines and no engine state, only the file and the decoder.
void loadPending(Pending& p, bool trim) {
    std::FILE* f = std::fopen(p.path.c_str(), "rb");
    if (!f) return;
    std::vector<std::uint8_t> bytes;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            bytes.resize(std::size_t(size));
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
        }
    }
    const bool found = std::ferror(f) == 0;
    std::fclose(f);
    if (found) decodeInto(bytes.data(), bytes.size(), trim, &p.picture);
}

}  // namespace

void TextureCache::preload(const std::vector<std::string>& files) {
    std::vector<Pending> pending;
    for (const std::string& file : files) {
        if (textures_.count(file)) continue;
        bool dup = false;
        for (const Pending& p : pending) dup = dup || p.file == file;
        if (dup) continue;
        Pending p;
        p.file = file;
        // Looked up here, so refusals are logged on this thread and in order.
        if (std::optional<std::string> path = resources::fullPath(file)) p.path = *path;
        pending.push_back(std::move(p));
    }
    const std::size_t workers = std::max<std::size_t>(1, workerCount(pending.size()) + 1);
    std::atomic<std::size_t> next{0};
    const bool trim = trim_;
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < pending.size();) {
            if (!pending[i].path.empty()) loadPending(pending[i], trim);
        }
    };
    if (workers <= 1) {
        work();
    } else {
        std::vector<std::thread> threads;
        threads.reserve(workers - 1);
        for (std::size_t i = 1; i < workers; ++i) threads.emplace_back(work);
        work();
        for (auto& t : threads) t.join();
    }
    for (Pending& p : pending) store(p.file, std::move(p.picture));
}

void TextureCache::beginBackgroundLoading() {
    if (loader_) return;
    loader_ = std::make_unique<detail::TextureLoader>(workerCount(~std::size_t(0)));
}

void TextureCache::finishBackgroundLoading() {
    if (!loader_) return;
    // Settling textures may log; the batch is gone before anything else can start one.
    std::unique_ptr<detail::TextureLoader> loader = std::move(loader_);
    loader->finish();
}

void TextureCache::add(const std::string& key, Ptr<Texture> texture) {
    if (!texture) {
        log::warn("texture cache: null texture for \"%s\" ignored", key.c_str());
        return;
    }
    textures_[key] = std::move(texture);
}

Ptr<Texture> TextureCache::find(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? Ptr<Texture>() : it->second;
}

std::vector<std::string> TextureCache::names() const {
    std::vector<std::string> out;
    out.reserve(textures_.size());
    for (const auto& [key, texture] : textures_) out.push_back(key);
    std::sort(out.begin(), out.end());
    return out;
}

void TextureCache::removeAllTextures() {
    finishBackgroundLoading();
    textures_.clear();
    // Observers may look textures up again; iterate by index in case one registers another.
    for (std::size_t i = 0; i < observers_.size(); ++i) observers_[i]();
}

}  // namespace engine
