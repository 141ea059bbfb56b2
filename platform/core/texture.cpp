#include "platform/core/texture.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <utility>

#include "platform/core/device_texture.h"
#include "platform/core/log.h"
#include "platform/core/texture_loader.h"

namespace engine {
namespace {

// Bytes of pictures released since the allocator last gave free memory back to the system (main thread).
std::size_t g_releasedBytes = 0;
constexpr std::size_t kTrimAfterBytes = 8u << 20;

}  // namespace

Texture::~Texture() {
    g_releasedBytes += heldBytes();
}

// A screen going away frees its pictures and nodes in one burst; the allocator would keep most of those
// pages for later, so resident memory would creep up from one screen to the next. The end of the frame
// (Director::mainLoop) or the first lookup after such a burst hands the free pages back, once, which
// costs a millisecond or two.
void Texture::returnReleasedMemory() {
    if (g_releasedBytes < kTrimAfterBytes) return;
    g_releasedBytes = 0;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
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
    t->rgba_ = toPixelBytes(rgba);
    return t;
}

Ptr<Texture> Texture::fromPixelsTrimmed(std::string name, int width, int height,
                                        std::vector<std::uint8_t> rgba) {
    Ptr<Texture> t = fromPixels(std::move(name), width, height, std::move(rgba));
    if (t->placeholder_) return t;
    const Box kept = keptBox(width, height, t->rgba_.data(), t->rgba_.size());
    if (kept == t->box_) return t;
    t->rgba_ = cropPixels(width, t->rgba_, kept);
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
    t->rgba_ = checkerPixels(kSize, kSize);
    return t;
}

Ptr<Texture> Texture::fromDecoded(std::string name, DecodedPicture&& picture, std::vector<std::uint8_t> file,
                                  bool trim) {
    Ptr<Texture> t(new Texture());
    t->name_ = std::move(name);
    t->width_ = picture.w;
    t->height_ = picture.h;
    t->box_ = picture.box;
    t->rgba_ = std::move(picture.rgba);
    t->file_ = std::move(file);
    t->trim_ = trim;
    return t;
}

Ptr<Texture> Texture::awaiting(std::string name, int width, int height,
                               std::shared_ptr<detail::TextureJob> job) {
    Ptr<Texture> t(new Texture());
    t->name_ = std::move(name);
    t->width_ = width;
    t->height_ = height;
    t->job_ = std::move(job);
    return t;
}

bool Texture::isPlaceholder() const {
    settle();
    return placeholder_;
}

const PixelBytes& Texture::pixels() const {
    settle();
    if (rgba_.empty() && !file_.empty()) redecode();
    return rgba_;
}

UploadPixels Texture::uploadPixels() const {
    settle();
    if (!prepared_.rgba.empty()) return std::exchange(prepared_, UploadPixels{});
    UploadPixels out;
    out.rgba = pixels();
    out.opaque = bleedTransparentEdges(box_.width, box_.height, out.rgba);
    return out;
}

bool Texture::pixelsAtHand() const {
    return !job_ || job_->isDone();
}

void Texture::releasePixels() const {
    settle();
    if (file_.empty() || placeholder_) return;
    g_releasedBytes += rgba_.capacity() + prepared_.rgba.capacity();
    PixelBytes().swap(rgba_);
    prepared_ = UploadPixels{};
}

void Texture::redecode() const {
    DecodedPicture d;
    decodePicture(file_.data(), file_.size(), trim_, &d);
    if (d.decoded && d.w == width_ && d.h == height_ && d.box == box_) {
        rgba_ = std::move(d.rgba);
        return;
    }
    // The same bytes decoded once already; should the decoder ever disagree, show the checker in the
    // box the canvases were given rather than pixels of another shape, and stop trying.
    file_.clear();
    rgba_ = checkerPixels(box_.width, box_.height);
}

std::size_t Texture::heldBytes() const {
    return rgba_.capacity() + prepared_.rgba.capacity() + file_.capacity();
}

std::size_t Texture::deviceBytes() const {
    std::size_t total = 0;
    for (const std::unique_ptr<DeviceTexture>& device : devices_) total += device->bytes();
    return total;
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
        prepared_ = std::move(job->upload);
        file_ = std::move(job->bytes);
        trim_ = job->trim;
        return;
    }
    // The header read, the picture did not: the checker keeps the size the sprites already took.
    log::warn("texture \"%s\" could not be decoded (%s); showing a placeholder", name_.c_str(),
              d.decoded ? "its size changed while decoding" : d.error.c_str());
    placeholder_ = true;
    box_ = Box{0, 0, width_, height_};
    rgba_ = checkerPixels(width_, height_);
}

void Texture::dropDevice(const DeviceTexture* device) const {
    auto it = std::find_if(devices_.begin(), devices_.end(),
                           [device](const std::unique_ptr<DeviceTexture>& d) { return d.get() == device; });
    if (it == devices_.end()) return;
    // Taken out first: the copy's destructor must find the texture's list consistent.
    std::unique_ptr<DeviceTexture> gone = std::move(*it);
    devices_.erase(it);
}

}  // namespace engine
