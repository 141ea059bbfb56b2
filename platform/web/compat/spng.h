// The part of libspng's decoding interface the engine uses, for the web build: PNG decoding by the
// decoder that ships with the toolchain (stb_image's), always to straight-alpha RGBA8.
#pragma once

#include <cstddef>
#include <cstdint>

struct spng_ctx;

struct spng_ihdr {
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t bit_depth;
    std::uint8_t color_type;
    std::uint8_t compression_method;
    std::uint8_t filter_method;
    std::uint8_t interlace_method;
};

enum spng_format { SPNG_FMT_RGBA8 = 1 };
enum spng_decode_flags { SPNG_DECODE_TRNS = 1, SPNG_DECODE_PROGRESSIVE = 256 };
enum spng_interlace_method { SPNG_INTERLACE_NONE = 0, SPNG_INTERLACE_ADAM7 = 1 };
// Returned by spng_decode_row with the last row.
enum spng_errno_eoi { SPNG_EOI = 75 };
enum spng_crc_action { SPNG_CRC_ERROR = 0, SPNG_CRC_DISCARD = 1, SPNG_CRC_USE = 2 };

spng_ctx* spng_ctx_new(int flags);
void spng_ctx_free(spng_ctx* ctx);
int spng_set_image_limits(spng_ctx* ctx, std::uint32_t width, std::uint32_t height);
int spng_set_chunk_limits(spng_ctx* ctx, std::size_t chunkSize, std::size_t cacheSize);
int spng_set_crc_action(spng_ctx* ctx, int critical, int ancillary);
int spng_set_png_buffer(spng_ctx* ctx, const void* buf, std::size_t size);
int spng_get_ihdr(spng_ctx* ctx, spng_ihdr* ihdr);
int spng_decoded_image_size(spng_ctx* ctx, int fmt, std::size_t* len);
// With SPNG_DECODE_PROGRESSIVE (and out null) the picture is decoded whole into the context, and
// spng_decode_row then hands it out one row at a time, as libspng's row-by-row decoding does.
int spng_decode_image(spng_ctx* ctx, void* out, std::size_t len, int fmt, int flags);
int spng_decode_row(spng_ctx* ctx, void* out, std::size_t len);
const char* spng_strerror(int err);
