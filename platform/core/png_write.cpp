/*
 * Encodes the whole PNG in memory with libspng before opening the target, so a failed encode
 * leaves any file already at that path untouched.
 */
#include "platform/core/png_write.h"

#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"

namespace engine {

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    // Widened to size_t before multiplying: 30000 x 20000 pixels need 2400000000 bytes, past a
    // 32-bit int. A longer buffer passes and its excess is ignored.
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * height * 4) {
        log::warn("png %s not written: %d x %d pixels with %zu bytes", path.c_str(), width, height,
                  rgba.size());
        return false;
    }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx) {
        log::warn("png %s not written: out of memory", path.c_str());
        return false;
    }
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = std::uint32_t(width);
    ihdr.height = std::uint32_t(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx, &ihdr);
    int err = spng_encode_image(ctx, rgba.data(), std::size_t(width) * height * 4, SPNG_FMT_PNG,
                                SPNG_ENCODE_FINALIZE);
    std::size_t length = 0;
    // The caller owns this buffer, so it outlives the context and needs the std::free below.
    void* png = err == 0 ? spng_get_png_buffer(ctx, &length, &err) : nullptr;
    spng_ctx_free(ctx);
    if (!png) {
        log::warn("png %s not encoded: %s", path.c_str(), spng_strerror(err));
        return false;
    }

    const std::filesystem::path target(path);
    if (target.has_parent_path()) {
        std::error_code ec;
        // The error goes unread: if the folder is still missing, fopen fails and the last warning
        // reports it.
        std::filesystem::create_directories(target.parent_path(), ec);
    }
    bool ok = false;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        ok = std::fwrite(png, 1, length, f) == length;
        // fclose stands first so that it runs even after a short write; its final flush can fail
        // too.
        ok = (std::fclose(f) == 0) && ok;
    }
    std::free(png);
    if (!ok) log::warn("png %s could not be written", path.c_str());
    return ok;
}

}  // namespace engine
