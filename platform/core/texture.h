// Textures and the texture cache.
//
// A Texture is one decoded picture (straight-alpha RGBA8) with its size in points (one pixel of the
// picture is one point). The cache owns one reference to every texture it has loaded; sprites hold
// their own references, so emptying the cache (removeAllTextures) never takes a picture away from a
// sprite that shows it - it only makes the next lookup read the file again.
//
// A missing or undecodable file gives a placeholder texture (a visible checker of 64 x 64 points) and
// one log line naming the file; the caller always gets a usable texture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/types.h"

namespace engine {

class Texture : public Object {
  public:
    // Builds a texture from decoded straight-alpha RGBA8 pixels (width * height * 4 bytes).
    static Ptr<Texture> fromPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba);
    static Ptr<Texture> placeholder(std::string name);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(float(width_), float(height_)); }
    bool isPlaceholder() const { return placeholder_; }
    const std::vector<std::uint8_t>& pixels() const { return rgba_; }

    // The drawing backend keeps its own upload of the pixels here (e.g. an SDL_Texture); it is
    // destroyed with the texture through the deleter the backend installs.
    void* backendHandle() const { return handle_.get(); }
    void setBackendHandle(void* h, void (*deleter)(void*)) const { handle_ = Handle(h, deleter); }

  private:
    using Handle = std::unique_ptr<void, void (*)(void*)>;
    std::string name_;
    int width_ = 0, height_ = 0;
    bool placeholder_ = false;
    std::vector<std::uint8_t> rgba_;
    mutable Handle handle_{nullptr, [](void*) {}};
};

// Decodes a PNG held in memory into straight-alpha RGBA8. Returns false (and leaves the outputs alone)
// on any error, with the reason in *error.
bool decodePng(const std::uint8_t* data, std::size_t size, int* width, int* height,
               std::vector<std::uint8_t>* rgba, std::string* error);

class TextureCache {
  public:
    // The texture for a file name of the resource search path, loaded on first use.
    Ptr<Texture> get(const std::string& file);
    // Loads every named file that is not cached yet, reading and decoding them on several threads; the
    // result (textures, placeholders, one log line per missing or corrupt file, in the order named) is what
    // get() on each would give; lines for names the search path refuses come first.
    // For screens that show many pictures at once, right after a purge.
    void preload(const std::vector<std::string>& files);
    // Registers a texture made in memory (an image embedded in a particle definition) under a key.
    void add(const std::string& key, Ptr<Texture> texture);
    Ptr<Texture> find(const std::string& key) const;
    void removeAllTextures();
    std::size_t count() const { return textures_.size(); }

    // Called after every removeAllTextures, so caches built on textures (particle definitions) empty too.
    void addPurgeObserver(std::function<void()> observer) { observers_.push_back(std::move(observer)); }

  private:
    Ptr<Texture> store(const std::string& file, bool found, bool decoded, int w, int h,
                       std::vector<std::uint8_t> rgba, const std::string& error);
    std::unordered_map<std::string, Ptr<Texture>> textures_;
    std::vector<std::function<void()>> observers_;
};

}  // namespace engine
