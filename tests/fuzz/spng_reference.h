// libspng as the reference decoder of tests and fuzz targets: what the game decoded with before, which
// the game's own decoder must match pixel for pixel wherever libspng takes the file.
#pragma once

#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// libspng's whole RGBA8 decode, as the loader asks for it; false where libspng refuses the file.
inline bool spngPixels(const std::uint8_t* data, std::size_t size, int* w, int* h,
                       std::vector<std::uint8_t>* rgba) {
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) return false;
    spng_set_image_limits(ctx, 4096, 4096);
    spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
    spng_ihdr ihdr{};
    std::size_t bytes = 0;
    bool ok = spng_set_png_buffer(ctx, data, size) == 0 && spng_get_ihdr(ctx, &ihdr) == 0 &&
              spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &bytes) == 0;
    if (ok) {
        rgba->resize(bytes);
        ok = spng_decode_image(ctx, rgba->data(), bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0;
    }
    spng_ctx_free(ctx);
    *w = int(ihdr.width);
    *h = int(ihdr.height);
    return ok;
}
