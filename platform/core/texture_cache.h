// The texture cache: every picture file the game shows, loaded once and kept by name (one cache, the
// Director's: Director::instance().textureCache()).
//
// Ownership. The cache owns one reference to every texture it has loaded or been given; sprites hold
// their own, so emptying the cache (removeAllTextures) never takes a picture away from a sprite that
// shows it - it only makes the next lookup read the file again. Files are trimmed as they load (see
// texture.h).
//
// A missing or undecodable file gives a placeholder texture (a visible checker of 64 x 64 points) and
// one log line naming the file; the caller always gets a usable texture. The placeholder is cached too,
// so each file is reported once until the next purge.
//
// Background loading. Between beginBackgroundLoading() and finishBackgroundLoading() (a screen building
// itself right after a purge), get() reads each new file and its header on the calling thread, and
// returns at once a texture of the right size whose pixels are decoded and trimmed by worker threads
// (texture_loader.h). Everything a caller can see stays on the calling thread: the first look at a
// texture's pixels waits for them (or decodes them right there if no worker has started on them), and
// finishing the batch waits for the rest and writes the log lines of files that turned out to be corrupt,
// in the order they were asked for. Such a file shows the checker at the size its header gives. While a
// batch runs, the calling thread reads only the header of each file; a worker reads the rest.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/resources.h"
#include "platform/core/texture.h"

namespace engine {

namespace detail {
class TextureLoader;
}

class TextureCache {
  public:
    TextureCache();
    // Finishes a background batch first.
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
    // When the workers start: at once, or once the frame that began the batch is over (the Director's
    // end of frame, startBackgroundWorkers), so that a screen built in a tap's frame has the CPUs to itself
    // while it is built and the frame is drawn. A picture needed before then is decoded where it is
    // needed, as always; finishing the batch starts them too.
    enum class Workers { now, afterFrame };
    void beginBackgroundLoading(Workers start = Workers::now);
    void startBackgroundWorkers();
    void finishBackgroundLoading();
    bool isLoadingInBackground() const { return loader_ != nullptr; }
    // Pictures of the running batch whose decoding has not ended yet (0 without a batch).
    std::size_t picturesStillDecoding() const;
    // Worker threads of a batch and of preload: 0 decodes everything on the calling thread, a negative
    // count (the default) takes one fewer than the CPUs the process may use, at most 8 (none in a browser
    // build without threads).
    void setLoaderThreads(int threads) { loaderThreads_ = threads; }
    // Whether the workers of a batch also prepare each picture's upload pixels (upload_pixels.h), for a
    // canvas that uploads those (Canvas::preparesUploads; the Director sets it with its canvas).
    void setPreparingUploads(bool on) { prepareUploads_ = on; }
    bool preparingUploads() const { return prepareUploads_; }
    // Picture sizes known ahead. A batch's get() needs each new picture's size at once, and reading it
    // costs the calling thread an open and a read per file. learnPictureSizesAhead() reads, on a thread of
    // its own, the header of every picture file (*.png) at the top of each search directory; a batch then
    // takes a size from there while the file's stamp (resources.h) is the one read, and reads the header
    // itself otherwise. A file written in the last few seconds is never taken from there, because its
    // stamp may not yet tell a quick rewrite. Sizes read by a batch are kept the same way. None of this
    // changes what any texture is. Nothing in a build without threads; a call while the thread still
    // reads does nothing.
    void learnPictureSizesAhead();
    // How many picture sizes are known (the thread's, once it has ended).
    std::size_t knownPictureSizes();

    // Whether files are trimmed as they load (on by default).
    void setTrimming(bool on) { trim_ = on; }
    bool trimming() const { return trim_; }

    // Hands the memory of released pictures back to the system once enough has gone; every lookup does
    // too. The Director calls it between frames.
    void returnReleasedMemory();

    // Called after every removeAllTextures, so caches built on textures (particle definitions) empty too.
    void addPurgeObserver(std::function<void()> observer) { observers_.push_back(std::move(observer)); }

  private:
    struct KnownSize {
        resources::FileStamp stamp;
        int width = 0, height = 0;
    };
    using KnownSizes = std::unordered_map<std::string, KnownSize>;
    struct SizeReader;
    bool knownSize(const std::string& path, const resources::FileStamp& stamp, int* width, int* height);
    static void rememberSize(KnownSizes& sizes, const std::string& path, const resources::FileStamp& stamp,
                             int width, int height);
    // Takes in what the size reader found, once it has ended.
    void adoptLearnedSizes();

    Ptr<Texture> store(const std::string& file, DecodedPicture&& picture, std::vector<std::uint8_t> bytes);
    // The texture of a batch for a found file, its pixels left to a worker; null if its header says no.
    Ptr<Texture> awaitPicture(const std::string& file, const std::string& path,
                              const resources::FileStamp& stamp);
    std::unordered_map<std::string, Ptr<Texture>> textures_;
    std::vector<std::function<void()>> observers_;
    // The running background batch (null: none) and its textures, in the order they were asked for.
    std::unique_ptr<detail::TextureLoader> loader_;
    std::vector<Ptr<Texture>> batch_;
    KnownSizes sizes_;
    std::unique_ptr<SizeReader> sizeReader_;
    int loaderThreads_ = -1;
    bool trim_ = true;
    bool prepareUploads_ = false;
};

}  // namespace engine
