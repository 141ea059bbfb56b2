#include "platform/core/texture.h"

#include <spng.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/resources.h"

namespace engine {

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
    t->rgba_ = std::move(rgba);
    return t;
}

Ptr<Texture> Texture::placeholder(std::string name) {
    constexpr int kSize = 64, kCell = 8;
    std::vector<std::uint8_t> rgba(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            std::uint8_t* p = &rgba[std::size_t(y * kSize + x) * 4];
            bool magenta = ((x / kCell) + (y / kCell)) % 2 == 0;
            p[0] = 255;
            p[1] = magenta ? 0 : 255;
            p[2] = 255;
            p[3] = 255;
        }
    }
    Ptr<Texture> t(new Texture());
    t->name_ = std::move(name);
    t->width_ = kSize;
    t->height_ = kSize;
    t->placeholder_ = true;
    t->rgba_ = std::move(rgba);
    return t;
}

bool decodePng(const std::uint8_t* data, std::size_t size, int* width, int* height,
               std::vector<std::uint8_t>* rgba, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (!data || size == 0) return fail("empty file");
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) return fail("out of memory");
    struct Guard {
        spng_ctx* c;
        ~Guard() { spng_ctx_free(c); }
    } guard{ctx};
    // Pictures of the game are at most a few thousand pixels across; a header claiming more is corrupt.
    spng_set_image_limits(ctx, 16384, 16384);
    spng_set_chunk_limits(ctx, 64u << 20, 64u << 20);
    // CRCs cost time on every load; zlib still checks the image data itself.
    spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
    int rc = spng_set_png_buffer(ctx, data, size);
    spng_ihdr ihdr{};
    if (rc == 0) rc = spng_get_ihdr(ctx, &ihdr);
    std::size_t outSize = 0;
    if (rc == 0) rc = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &outSize);
    if (rc != 0) return fail(spng_strerror(rc));
    if (outSize != std::size_t(ihdr.width) * ihdr.height * 4) return fail("unexpected decoded size");
    std::vector<std::uint8_t> out(outSize);
    rc = spng_decode_image(ctx, out.data(), out.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (rc != 0) return fail(spng_strerror(rc));
    *width = int(ihdr.width);
    *height = int(ihdr.height);
    *rgba = std::move(out);
    return true;
}

Ptr<Texture> TextureCache::store(const std::string& file, bool found, bool decoded, int w, int h,
                                 std::vector<std::uint8_t> rgba, const std::string& error) {
    Ptr<Texture> texture;
    if (!found) {
        log::warn("texture \"%s\" not found in the resource search path; showing a placeholder",
                  file.c_str());
        texture = Texture::placeholder(file);
    } else if (!decoded) {
        log::warn("texture \"%s\" could not be decoded (%s); showing a placeholder", file.c_str(),
                  error.c_str());
        texture = Texture::placeholder(file);
    } else {
        texture = Texture::fromPixels(file, w, h, std::move(rgba));
    }
    // The placeholder is cached too, so a missing file is reported once until the next purge.
    textures_[file] = texture;
    return texture;
}

Ptr<Texture> TextureCache::get(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    std::optional<std::vector<std::uint8_t>> bytes = resources::readFile(file);
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    bool decoded = bytes && decodePng(bytes->data(), bytes->size(), &w, &h, &rgba, &error);
    return store(file, bytes.has_value(), decoded, w, h, std::move(rgba), error);
}

namespace {

struct Pending {
    std::string file, path;
    bool found = false, decoded = false;
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
};

// Worker side: no log lines and no engine state, only the file and the decoder.
void loadPending(Pending& p) {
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
    p.found = std::ferror(f) == 0;
    std::fclose(f);
    if (p.found) p.decoded = decodePng(bytes.data(), bytes.size(), &p.w, &p.h, &p.rgba, &p.error);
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
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t workers = std::min<std::size_t>({std::size_t(hw), 8, pending.size()});
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < pending.size();) {
            if (!pending[i].path.empty()) loadPending(pending[i]);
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
    for (Pending& p : pending) store(p.file, p.found, p.decoded, p.w, p.h, std::move(p.rgba), p.error);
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

void TextureCache::removeAllTextures() {
    textures_.clear();
    // Observers may look textures up again; iterate by index in case one registers another.
    for (std::size_t i = 0; i < observers_.size(); ++i) observers_[i]();
}

}  // namespace engine
