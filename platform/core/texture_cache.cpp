#include "platform/core/texture_cache.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <optional>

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

TextureCache::~TextureCache() {
    // Workers must not outlive the cache whose textures they fill.
    finishBackgroundLoading();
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
        const std::optional<std::string> path = resources::fullPath(file);
        if (path) {
            if (Ptr<Texture> t = awaitPicture(file, *path)) return t;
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
Ptr<Texture> TextureCache::awaitPicture(const std::string& file, const std::string& path) {
    constexpr std::size_t kHeaderBytes = 1024;
    std::vector<std::uint8_t> head;
    int w = 0, h = 0;
    if (!detail::readFileBytes(path, kHeaderBytes, &head) || !readPngSize(head, &w, &h)) return nullptr;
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
