#include "platform/core/texture_cache.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/texture_loader.h"

namespace engine {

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

namespace {

// What a picture's size is read from: its first bytes (a header that does not fit leaves the file to
// the plain way).
constexpr std::size_t kHeaderBytes = 1024;
// A file younger than this may be rewritten within one tick of the clock that stamps it.
constexpr std::int64_t kSettledNs = 3'000'000'000;
// More sizes than this (pictures come from the game's own folder) and the known ones are dropped.
constexpr std::size_t kMaxKnownSizes = 8192;

bool endsWithPng(const char* name) {
    const std::size_t n = std::strlen(name);
    return n > 4 && std::strcmp(name + n - 4, ".png") == 0;
}

}  // namespace

// The thread of learnPictureSizesAhead: it touches only the directories it was given and its own map.
struct TextureCache::SizeReader {
    std::thread thread;
    std::atomic<bool> done{false};
    KnownSizes found;

    explicit SizeReader(std::vector<std::string> dirs) {
        thread = std::thread([this, dirs = std::move(dirs)] {
            for (const std::string& dir : dirs) readDirectory(dir);
            done = true;
        });
    }
    ~SizeReader() {
        if (thread.joinable()) thread.join();
    }
    void readDirectory(const std::string& dir) {
        DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
        if (!d) return;
        while (const dirent* e = ::readdir(d)) {
            if (!endsWithPng(e->d_name)) continue;
            const std::string path = resources::inDirectory(dir, e->d_name);
            resources::FileStamp stamp;
            std::vector<std::uint8_t> head;
            int w = 0, h = 0;
            if (resources::stampOf(path, &stamp) && detail::readFileBytes(path, kHeaderBytes, &head) &&
                readPngSize(head, &w, &h)) {
                rememberSize(found, path, stamp, w, h);
            }
        }
        ::closedir(d);
    }
};

TextureCache::~TextureCache() {
    // Workers must not outlive the cache whose textures they fill.
    finishBackgroundLoading();
    sizeReader_.reset();
}

void TextureCache::learnPictureSizesAhead() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return;
#else
    adoptLearnedSizes();
    if (sizeReader_) return;
    sizeReader_ = std::make_unique<SizeReader>(resources::searchPaths());
#endif
}

std::size_t TextureCache::knownPictureSizes() {
    adoptLearnedSizes();
    return sizes_.size();
}

void TextureCache::adoptLearnedSizes() {
    if (!sizeReader_ || !sizeReader_->done) return;
    sizeReader_->thread.join();
    // What a batch read meanwhile is as new as what the thread read.
    for (auto& [path, known] : sizeReader_->found) sizes_.try_emplace(path, known);
    sizeReader_.reset();
}

void TextureCache::rememberSize(KnownSizes& sizes, const std::string& path, const resources::FileStamp& stamp,
                                int width, int height) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    if (now - stamp.modifiedNs < kSettledNs || now - stamp.changedNs < kSettledNs) return;
    if (sizes.size() >= kMaxKnownSizes) sizes.clear();
    sizes[path] = KnownSize{stamp, width, height};
}

bool TextureCache::knownSize(const std::string& path, const resources::FileStamp& stamp, int* width,
                             int* height) {
    adoptLearnedSizes();
    auto it = sizes_.find(path);
    if (it == sizes_.end() || !(it->second.stamp == stamp)) return false;
    *width = it->second.width;
    *height = it->second.height;
    return true;
}

Ptr<Texture> TextureCache::store(const std::string& file, DecodedPicture&& d, std::vector<std::uint8_t> bytes) {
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
        texture = Texture::fromDecoded(file, std::move(d), std::move(bytes), trim_);
    }
    // The placeholder is cached too, so a missing file is reported once until the next purge.
    textures_[file] = texture;
    return texture;
}

void TextureCache::returnReleasedMemory() {
    Texture::returnReleasedMemory();
}

Ptr<Texture> TextureCache::get(const std::string& file) {
    Texture::returnReleasedMemory();
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    std::vector<std::uint8_t> bytes;
    bool read = false;
    if (loader_ && loader_->hasWorkers()) {
        resources::FileStamp stamp;
        const std::optional<std::string> path = resources::fullPath(file, &stamp);
        if (path) {
            if (Ptr<Texture> t = awaitPicture(file, *path, stamp)) return t;
            read = detail::readFileBytes(*path, 0, &bytes);
        }
    } else if (std::optional<std::vector<std::uint8_t>> whole = resources::readFile(file)) {
        bytes = std::move(*whole);
        read = true;
    }
    DecodedPicture d;
    if (!read) return store(file, std::move(d), {});
    decodePicture(bytes.data(), bytes.size(), trim_, &d);
    return store(file, std::move(d), std::move(bytes));
}

// The main thread of a batch reads no more of a file than its header: opening a file costs about as much
// as reading a small one, but the rest (and the memory it fills) is the worker's. A header that does not
// fit the first bytes (large chunks before the size) leaves the file to the plain way.
Ptr<Texture> TextureCache::awaitPicture(const std::string& file, const std::string& path,
                                        const resources::FileStamp& stamp) {
    int w = 0, h = 0;
    if (!knownSize(path, stamp, &w, &h)) {
        std::vector<std::uint8_t> head;
        if (!detail::readFileBytes(path, kHeaderBytes, &head) || !readPngSize(head, &w, &h)) return nullptr;
        rememberSize(sizes_, path, stamp, w, h);
    }
    auto job = std::make_shared<detail::TextureJob>();
    job->path = path;
    job->trim = trim_;
    job->prepare = prepareUploads_;
    job->pixels = std::size_t(w) * std::size_t(h);
    Ptr<Texture> t = Texture::awaiting(file, w, h, job);
    loader_->submit(std::move(job));
    batch_.push_back(t);
    textures_[file] = t;
    return t;
}

void TextureCache::preload(const std::vector<std::string>& files) {
    std::vector<detail::PendingPicture> pending;
    for (const std::string& file : files) {
        if (textures_.count(file)) continue;
        bool dup = false;
        for (const detail::PendingPicture& p : pending) dup = dup || p.file == file;
        if (dup) continue;
        detail::PendingPicture p;
        p.file = file;
        // Looked up here, so refusals are logged on this thread and in order.
        if (std::optional<std::string> path = resources::fullPath(file)) p.path = *path;
        pending.push_back(std::move(p));
    }
    const std::size_t threads =
        std::max<std::size_t>(1, detail::loaderThreadCount(loaderThreads_, pending.size()) + 1);
    detail::loadInParallel(pending, trim_, threads);
    for (detail::PendingPicture& p : pending) store(p.file, std::move(p.picture), std::move(p.bytes));
}

void TextureCache::beginBackgroundLoading(Workers start) {
    if (loader_) return;
    loader_ = std::make_unique<detail::TextureLoader>(detail::loaderThreadCount(loaderThreads_, ~std::size_t(0)),
                                                      start == Workers::afterFrame);
}

void TextureCache::startBackgroundWorkers() {
    if (loader_) loader_->start();
}

void TextureCache::finishBackgroundLoading() {
    if (!loader_) return;
    // Settling textures may log; the batch is gone before anything else can start one.
    std::unique_ptr<detail::TextureLoader> loader = std::move(loader_);
    std::vector<Ptr<Texture>> batch = std::move(batch_);
    batch_.clear();
    loader->finish();
    for (const Ptr<Texture>& t : batch) t->settle();
}

std::size_t TextureCache::picturesStillDecoding() const {
    std::size_t n = 0;
    for (const Ptr<Texture>& t : batch_) n += t->job_ && !t->job_->isDone();
    return n;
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
