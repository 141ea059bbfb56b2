// Textures and the texture cache.
//
// A Texture is one decoded picture (straight-alpha RGBA8) with its size in points (one pixel of the
// picture is one point). The cache owns one reference to every texture it has loaded; sprites hold
// their own references, so emptying the cache (removeAllTextures) never takes a picture away from a
// sprite that shows it - it only makes the next lookup read the file again.
//
// Trimming. Most of the game's pictures are drawn on a large common canvas that is mostly transparent,
// so the cache keeps only the part of each file that shows something: the box around the pixels that are
// not fully transparent, with one transparent pixel around it where the picture has room (so a filtered
// edge blends towards transparency exactly as in the whole picture). The texture still has the size of
// the whole picture - width(), height() and size(), and so every sprite's content size, anchor, bounding
// box and hit test, are those of the file - while pixels() holds only the kept part, storedBox() says
// where that part lies in the picture, and backends draw it there. A fully transparent picture keeps
// its top-left pixel, so every texture has at least one pixel.
//
// A missing or undecodable file gives a placeholder texture (a visible checker of 64 x 64 points) and
// one log line naming the file; the caller always gets a usable texture.
//
// Background loading. Between beginBackgroundLoading() and finishBackgroundLoading() (a screen building
// itself right after a purge), get() reads each new file and its header on the calling thread, and
// returns at once a texture of the right size whose pixels are decoded and trimmed by worker threads.
// Everything a caller can see stays on the calling thread: the first look at a texture's pixels waits for
// them (or decodes them right there if no worker has started on them), and finishing the batch waits for
// the rest and writes the log lines of files that turned out to be corrupt, in the order they were asked
// for. Such a file shows the checker at the size its header gives.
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

namespace detail {
struct DecodedPicture;
struct TextureJob;
class TextureLoader;
}  // namespace detail

class Texture : public Object {
  public:
    // A part of the picture in pixels, from its top-left corner.
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Box&) const = default;
    };

    // Builds a texture from decoded straight-alpha RGBA8 pixels (width * height * 4 bytes), kept whole.
    static Ptr<Texture> fromPixels(std::string name, int width, int height, std::vector<std::uint8_t> rgba);
    // The same picture with its transparent borders dropped (see Trimming above).
    static Ptr<Texture> fromPixelsTrimmed(std::string name, int width, int height,
                                          std::vector<std::uint8_t> rgba);
    static Ptr<Texture> placeholder(std::string name);

    ~Texture() override;

    const std::string& name() const { return name_; }
    // The whole picture.
    int width() const { return width_; }
    int height() const { return height_; }
    Size size() const { return Size(float(width_), float(height_)); }
    bool isPlaceholder() const;
    // The kept part: storedBox().width * storedBox().height * 4 bytes, top row first.
    const std::vector<std::uint8_t>& pixels() const;
    const Box& storedBox() const;
    bool isTrimmed() const;

    // The drawing backend keeps its own upload of the pixels here (e.g. an SDL_Texture); it is
    // destroyed with the texture through the deleter the backend installs.
    void* backendHandle() const { return handle_.get(); }
    void setBackendHandle(void* h, void (*deleter)(void*)) const { handle_ = Handle(h, deleter); }

  private:
    friend class TextureCache;
    friend class detail::TextureLoader;
    using Handle = std::unique_ptr<void, void (*)(void*)>;
    // Takes in the pixels a worker decoded, if they are still to come.
    void settle() const {
        if (job_) adoptJob();
    }
    void adoptJob() const;

    std::string name_;
    int width_ = 0, height_ = 0;
    mutable bool placeholder_ = false;
    mutable Box box_;
    mutable std::vector<std::uint8_t> rgba_;
    mutable std::shared_ptr<detail::TextureJob> job_;
    mutable Handle handle_{nullptr, [](void*) {}};
};

// Decodes a PNG held in memory into straight-alpha RGBA8. Returns false (and leaves the outputs alone)
// on any error, with the reason in *error.
bool decodePng(const std::uint8_t* data, std::size_t size, int* width, int* height,
               std::vector<std::uint8_t>* rgba, std::string* error);

// The box of a picture's pixels that are not fully transparent, grown by one pixel on every side that has
// room; a fully transparent picture gives its top-left pixel.
Texture::Box keptBox(int width, int height, const std::vector<std::uint8_t>& rgba);

class TextureCache {
  public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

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
    // Finishes a background batch first.
    void removeAllTextures();
    std::size_t count() const { return textures_.size(); }
    // The keys of every cached texture, sorted (file names and the keys of textures made in memory).
    std::vector<std::string> names() const;

    // See Background loading above. Calls do not nest: a second begin while a batch runs does nothing.
    void beginBackgroundLoading();
    void finishBackgroundLoading();
    bool isLoadingInBackground() const { return loader_ != nullptr; }
    // Worker threads of a batch and of preload: 0 decodes everything on the calling thread, a negative
    // count (the default) takes one fewer than the machine's cores, at most 8 (none in a browser build
    // without threads).
    void setLoaderThreads(int threads) { loaderThreads_ = threads; }
    // Whether files are trimmed as they load (on by default).
    void setTrimming(bool on) { trim_ = on; }
    bool trimming() const { return trim_; }

    // Called after every removeAllTextures, so caches built on textures (particle definitions) empty too.
    void addPurgeObserver(std::function<void()> observer) { observers_.push_back(std::move(observer)); }

  private:
    Ptr<Texture> store(const std::string& file, detail::DecodedPicture&& picture);
    std::size_t workerCount(std::size_t jobs) const;
    std::unordered_map<std::string, Ptr<Texture>> textures_;
    std::vector<std::function<void()>> observers_;
    std::unique_ptr<detail::TextureLoader> loader_;
    int loaderThreads_ = -1;
    bool trim_ = true;
};

}  // namespace engine
