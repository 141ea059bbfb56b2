// Texture: one decoded picture (straight-alpha RGBA8) with its size in points (one pixel of the picture
// is one point), held in pixel memory (pixel_memory.h). Textures are reference counted (Ptr<Texture>):
// the texture cache (texture_cache.h) holds one reference to every texture it loaded, sprites and
// particle systems hold their own.
//
// Trimming. A texture may keep only the part of its picture that shows something (see the kept box in
// texture_decode.h). It still has the size of the whole picture - width(), height() and size(), and so
// every sprite's content size, anchor, bounding box and hit test, are those of the file - while pixels()
// holds only the kept part, storedBox() says where that part lies in the picture, and canvases draw it
// there.
//
// Pixels still to come. A texture of a background batch (TextureCache::beginBackgroundLoading) knows its
// size at once while a worker decodes its pixels; the first look at them (pixels(), storedBox(),
// isPlaceholder(), isTrimmed()) waits for the worker or decodes right there. A file that turns out to be
// corrupt then shows the checker at the size its header gave, with one log line.
//
// Device copies. Each canvas that draws a texture hangs its own upload on it (device_texture.h); the
// texture owns them and frees them when it goes.
//
// Pixels let go. A texture read from a file keeps the file's bytes (a small fraction of its pixels). Once
// a canvas has uploaded it, the canvas calls releasePixels(), and the texture drops its decoded pixels;
// the next look at them (a second canvas, a screenshot, a test) decodes them again from those bytes, the
// same pixels in the same box. Textures made in memory and placeholders keep their pixels.
//
// Upload pixels (upload_pixels.h). When its cache prepares uploads, a texture of a background batch gets
// its upload pixels from the worker instead of its pixels: it holds one copy either way. uploadPixels()
// hands them to the first canvas that asks; pixels() still gives the decoded picture, untouched (decoded
// again from the file's bytes, as after releasePixels()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/texture_decode.h"
#include "platform/core/types.h"
#include "platform/core/upload_pixels.h"

namespace engine {

class DeviceTexture;
class DeviceTextureSet;
class TextureCache;

namespace detail {
struct TextureJob;
}

class Texture : public Object {
  public:
    // A part of the picture in pixels, from its top-left corner.
    using Box = PixelBox;

    // Builds a texture from decoded straight-alpha RGBA8 pixels (width * height * 4 bytes), kept whole.
    // Pixels that do not match the size give the placeholder and one log line.
    static Ptr<Texture> fromPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba);
    // The same picture with its transparent borders dropped (see Trimming above).
    static Ptr<Texture> fromPixelsTrimmed(std::string name, int width, int height,
                                          std::vector<std::uint8_t> rgba);
    // The visible checker of a picture that cannot be had: 64 x 64 points.
    static Ptr<Texture> placeholder(std::string name);

    ~Texture() override;

    const std::string& name() const { return name_; }
    // The whole picture.
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(float(width_), float(height_)); }
    bool isPlaceholder() const;
    // The kept part: storedBox().width * storedBox().height * 4 bytes, top row first.
    const PixelBytes& pixels() const;
    const Box& storedBox() const;
    bool isTrimmed() const;

    // See Upload pixels above: the ones a worker prepared (handed out once), else made here from pixels().
    UploadPixels uploadPixels() const;
    // Whether a look at the pixels answers without waiting for a worker (always, outside a batch).
    bool pixelsAtHand() const;

    // See Pixels let go above: the canvas that calls it has what it needs of pixels().
    void releasePixels() const;
    // The bytes this texture holds on the CPU: its pixels, while it has them, and its file's bytes.
    std::size_t heldBytes() const;
    // The bytes every canvas holds for it (DeviceTexture::bytes).
    std::size_t deviceBytes() const;

  private:
    friend class TextureCache;
    friend class DeviceTextureSet;

    Texture() = default;
    // What the cache makes of a decoded file; `file` is what it was decoded from, kept for decoding again.
    static Ptr<Texture> fromDecoded(std::string name, DecodedPicture&& picture, std::vector<std::uint8_t> file,
                                    bool trim);
    // A texture of `width` x `height` whose pixels `job` is decoding.
    static Ptr<Texture> awaiting(std::string name, int width, int height,
                                 std::shared_ptr<detail::TextureJob> job);
    // Hands the memory of released pictures back to the system once enough has gone (main thread).
    static void returnReleasedMemory();

    // Takes in the pixels a worker decoded, if they are still to come.
    void settle() const {
        if (job_) adoptJob();
    }
    void adoptJob() const;
    // Decodes the pixels again from the file's bytes after releasePixels().
    void redecode() const;
    // Frees one of its device copies (its canvas is going).
    void dropDevice(const DeviceTexture* device) const;

    std::string name_;
    int width_ = 0, height_ = 0;
    mutable bool placeholder_ = false;
    mutable Box box_;
    mutable PixelBytes rgba_;
    mutable UploadPixels prepared_;  // from the worker; empty once handed out or without one
    // The file the pixels came from (empty: made in memory, or a placeholder) and how it was decoded.
    mutable std::vector<std::uint8_t> file_;
    mutable bool trim_ = true;
    mutable std::shared_ptr<detail::TextureJob> job_;
    mutable std::vector<std::unique_ptr<DeviceTexture>> devices_;
};

}  // namespace engine
