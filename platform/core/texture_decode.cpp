#include "platform/core/texture_decode.h"

#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace engine {
namespace {

// Pictures of the game are at most a couple of thousand pixels across; a header claiming more is
// corrupt, and believing it would make a few bytes cost a gigabyte of memory before any pixel is read.
constexpr std::uint32_t kMaxSide = 4096;

// Two pixels at a time: most rows of the game's pictures are clear from end to end.
bool rowIsClear(const std::uint8_t* row, int width) {
    int x = 0;
    std::uint64_t alphas = 0;
    for (; x + 1 < width; x += 2) {
        std::uint64_t two;
        std::memcpy(&two, row + std::size_t(x) * 4, sizeof two);
        alphas |= two;
    }
    // Bytes 3 and 7 of the word are the two alphas, whatever the machine's byte order.
    const std::uint8_t* a = reinterpret_cast<const std::uint8_t*>(&alphas);
    if (a[3] != 0 || a[7] != 0) return false;
    return x == width || row[std::size_t(x) * 4 + 3] == 0;
}

// The first and last pixel of a row that are not fully transparent; false for a clear row.
bool rowExtent(const std::uint8_t* row, int width, int* first, int* last) {
    if (rowIsClear(row, width)) return false;
    int l = 0, r = width - 1;
    while (row[std::size_t(l) * 4 + 3] == 0) ++l;
    while (row[std::size_t(r) * 4 + 3] == 0) --r;
    *first = l;
    *last = r;
    return true;
}

// A PNG in memory opened for decoding with the limits every load uses: its header read and the size of
// its RGBA8 decode known.
struct PngReader {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx{nullptr, spng_ctx_free};
    spng_ihdr ihdr{};
    std::size_t outSize = 0;

    // Null on success, else why the file cannot be read.
    const char* open(const std::uint8_t* data, std::size_t size) {
        if (!data || size == 0) return "empty file";
        ctx.reset(spng_ctx_new(0));
        if (!ctx) return "out of memory";
        spng_set_image_limits(ctx.get(), kMaxSide, kMaxSide);
        spng_set_chunk_limits(ctx.get(), 64u << 20, 64u << 20);
        // CRCs cost time on every load; zlib still checks the image data itself.
        spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
        int rc = spng_set_png_buffer(ctx.get(), data, size);
        if (rc == 0) rc = spng_get_ihdr(ctx.get(), &ihdr);
        if (rc == 0) rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &outSize);
        return rc == 0 ? nullptr : spng_strerror(rc);
    }
};

// Rows as the decoder gives them straight: RGBA8.
struct RgbaRows {
    static constexpr std::size_t kBytes = 4;
    bool extent(const std::uint8_t* row, int width, int* first, int* last) const {
        return rowExtent(row, width, first, last);
    }
    void expand(const std::uint8_t* in, int count, std::uint8_t* out) const {
        std::memcpy(out, in, std::size_t(count) * 4);
    }
    bool valid(const std::uint8_t*, int) const { return true; }
};

// Rows of 8-bit palette indices, as the file holds them: a quarter of the bytes to inflate into, scan and
// keep, and only the kept box is ever expanded to RGBA8 - by the palette and its transparency table, as
// the decoder itself expands them (no gamma).
struct IndexedRows {
    static constexpr std::size_t kBytes = 1;
    std::uint8_t rgba[256][4] = {};
    std::uint32_t entries = 0;

    // Every index of the row names an entry of the palette.
    bool valid(const std::uint8_t* row, int width) const {
        std::uint8_t top = 0;
        for (int x = 0; x < width; ++x) top = std::max(top, row[x]);
        return top < entries;
    }
    bool extent(const std::uint8_t* row, int width, int* first, int* last) const {
        int l = 0;
        while (l < width && rgba[row[l]][3] == 0) ++l;
        if (l == width) return false;
        int r = width - 1;
        while (rgba[row[r]][3] == 0) --r;
        *first = l;
        *last = r;
        return true;
    }
    void expand(const std::uint8_t* in, int count, std::uint8_t* out) const {
        for (int i = 0; i < count; ++i) std::memcpy(out + std::size_t(i) * 4, rgba[in[i]], 4);
    }
};

// The rows a row-by-row decode keeps: from the one above the first row that shows something (the clear
// margin) down to the last row, with the columns that show something noted on the way.
template <class Format>
struct KeptRows {
    KeptRows(int width, int height, const Format& format)
        : format(format),
          w(width),
          h(height),
          rowBytes(std::size_t(width) * Format::kBytes),
          row(rowBytes),
          above(rowBytes),
          left(width) {}

    // Takes in `row`, the picture's row y, just decoded.
    void take(int y) {
        if (y == 0) format.expand(row.data(), 1, topLeft);
        int l = 0, r = 0;
        const bool shows = format.extent(row.data(), w, &l, &r);
        if (first < 0) {
            if (!shows) {
                row.swap(above);
                return;
            }
            first = y;
            keptFrom = y > 0 ? y - 1 : 0;
            rows.reserve(rowBytes * std::size_t(h - keptFrom));
            if (y > 0) rows.insert(rows.end(), above.begin(), above.end());
        }
        rows.insert(rows.end(), row.begin(), row.end());
        if (shows) {
            last = y;
            left = std::min(left, l);
            right = std::max(right, r);
        }
    }

    // The kept box and its pixels, once every row is in.
    void finish(DecodedPicture* d) {
        d->w = w;
        d->h = h;
        d->decoded = true;
        if (first < 0) {
            d->box = PixelBox{0, 0, 1, 1};
            d->rgba.assign(topLeft, topLeft + 4);
            return;
        }
        const int top = keptFrom, bottom = std::min(last + 1, h - 1);
        left = std::max(left - 1, 0);
        right = std::min(right + 1, w - 1);
        d->box = PixelBox{left, top, right - left + 1, bottom - top + 1};
        if (Format::kBytes == 4 && d->box == (PixelBox{0, 0, w, h})) {
            d->rgba = std::move(rows);
            return;
        }
        d->rgba.resize(std::size_t(d->box.width) * std::size_t(d->box.height) * 4);
        const std::size_t keptRow = std::size_t(d->box.width) * 4;
        for (int y = 0; y < d->box.height; ++y) {
            format.expand(&rows[std::size_t(y) * rowBytes + std::size_t(left) * Format::kBytes], d->box.width,
                          &d->rgba[std::size_t(y) * keptRow]);
        }
    }

    const Format& format;
    const int w, h;
    const std::size_t rowBytes;
    std::vector<std::uint8_t> rows;
    std::vector<std::uint8_t> row, above;
    std::uint8_t topLeft[4] = {0, 0, 0, 0};
    int first = -1, last = -1, left, right = -1, keptFrom = 0;
};

// Every row of an open file in `fmt`, through KeptRows; null on success, else why not.
template <class Format>
const char* decodeRows(PngReader& png, int fmt, int flags, const Format& format, DecodedPicture* d) {
    spng_ctx* ctx = png.ctx.get();
    const int w = int(png.ihdr.width), h = int(png.ihdr.height);
    int rc = spng_decode_image(ctx, nullptr, 0, fmt, flags | SPNG_DECODE_PROGRESSIVE);
    if (rc != 0) return spng_strerror(rc);
    KeptRows<Format> kept(w, h, format);
    for (int y = 0; y < h; ++y) {
        rc = spng_decode_row(ctx, kept.row.data(), kept.row.size());
        if (rc != 0 && !(rc == SPNG_EOI && y == h - 1)) return spng_strerror(rc);
        if (!format.valid(kept.row.data(), w)) return "palette index out of range";
        kept.take(y);
    }
    kept.finish(d);
    return nullptr;
}

// The RGBA8 each index of an 8-bit palette file stands for; null on success (or for other files, which
// need no palette), else why not. A row with an index past the palette makes the file corrupt.
const char* readPalette(PngReader& png, IndexedRows* out) {
    if (png.ihdr.color_type != SPNG_COLOR_TYPE_INDEXED || png.ihdr.bit_depth != 8) return nullptr;
    spng_plte plte{};
    int rc = spng_get_plte(png.ctx.get(), &plte);
    if (rc != 0) return spng_strerror(rc);
    spng_trns trns{};
    rc = spng_get_trns(png.ctx.get(), &trns);
    if (rc != 0 && rc != SPNG_ECHUNKAVAIL) return spng_strerror(rc);
    if (rc != 0) trns.n_type3_entries = 0;
    for (std::uint32_t i = 0; i < plte.n_entries && i < 256; ++i) {
        const spng_plte_entry& e = plte.entries[i];
        const std::uint8_t a = i < trns.n_type3_entries ? trns.type3_alpha[i] : 255;
        const std::uint8_t px[4] = {e.red, e.green, e.blue, a};
        std::memcpy(out->rgba[i], px, 4);
    }
    out->entries = std::min<std::uint32_t>(plte.n_entries, 256);
    return nullptr;
}

// Decodes row by row, finding the kept box on the way, so the whole picture is never held at once.
// Interlaced files (their rows come in seven passes) are decoded whole and trimmed after.
bool decodeTrimmed(const std::uint8_t* data, std::size_t size, DecodedPicture* d) {
    auto fail = [&](const char* why) {
        d->error = why;
        return false;
    };
    PngReader png;
    if (const char* why = png.open(data, size)) return fail(why);
    const int w = int(png.ihdr.width), h = int(png.ihdr.height);
    if (png.outSize != std::size_t(w) * 4 * std::size_t(h)) return fail("unexpected decoded size");
    if (png.ihdr.interlace_method != SPNG_INTERLACE_NONE) {
        d->decoded = decodePng(data, size, &d->w, &d->h, &d->rgba, &d->error);
        if (!d->decoded) return false;
        d->box = keptBox(d->w, d->h, d->rgba);
        if (!(d->box == PixelBox{0, 0, w, h})) d->rgba = cropPixels(w, d->rgba, d->box);
        return true;
    }
    IndexedRows palette;
    if (const char* why = readPalette(png, &palette)) return fail(why);
    const char* why = png.ihdr.color_type == SPNG_COLOR_TYPE_INDEXED && png.ihdr.bit_depth == 8
                          ? decodeRows(png, SPNG_FMT_PNG, 0, palette, d)
                          : decodeRows(png, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS, RgbaRows{}, d);
    return why ? fail(why) : true;
}

}  // namespace

std::vector<std::uint8_t> checkerPixels(int width, int height) {
    constexpr int kCell = 8;
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
            const bool magenta = ((x / kCell) + (y / kCell)) % 2 == 0;
            p[0] = 255;
            p[1] = magenta ? 0 : 255;
            p[2] = 255;
            p[3] = 255;
        }
    }
    return rgba;
}

std::vector<std::uint8_t> cropPixels(int width, const std::vector<std::uint8_t>& rgba, const PixelBox& box) {
    std::vector<std::uint8_t> out(std::size_t(box.width) * std::size_t(box.height) * 4);
    const std::size_t rowBytes = std::size_t(box.width) * 4;
    for (int y = 0; y < box.height; ++y) {
        std::memcpy(&out[std::size_t(y) * rowBytes],
                    &rgba[(std::size_t(box.y + y) * std::size_t(width) + std::size_t(box.x)) * 4], rowBytes);
    }
    return out;
}

PixelBox keptBox(int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < std::size_t(width) * std::size_t(height) * 4) {
        return PixelBox{0, 0, std::max(width, 0), std::max(height, 0)};
    }
    const std::size_t stride = std::size_t(width) * 4;
    int top = 0, bottom = height - 1;
    while (top < height && rowIsClear(&rgba[std::size_t(top) * stride], width)) ++top;
    if (top == height) return PixelBox{0, 0, 1, 1};
    while (rowIsClear(&rgba[std::size_t(bottom) * stride], width)) --bottom;
    int left = width, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* row = &rgba[std::size_t(y) * stride];
        // Only the columns not yet known to hold something need looking at.
        for (int x = 0; x < left; ++x) {
            if (row[std::size_t(x) * 4 + 3] != 0) {
                left = x;
                break;
            }
        }
        for (int x = width - 1; x > right; --x) {
            if (row[std::size_t(x) * 4 + 3] != 0) {
                right = x;
                break;
            }
        }
    }
    left = std::max(left - 1, 0);
    top = std::max(top - 1, 0);
    right = std::min(right + 1, width - 1);
    bottom = std::min(bottom + 1, height - 1);
    return PixelBox{left, top, right - left + 1, bottom - top + 1};
}

bool decodePng(const std::uint8_t* data, std::size_t size, int* width, int* height,
               std::vector<std::uint8_t>* rgba, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    PngReader png;
    if (const char* why = png.open(data, size)) return fail(why);
    const spng_ihdr& ihdr = png.ihdr;
    if (png.outSize != std::size_t(ihdr.width) * ihdr.height * 4) return fail("unexpected decoded size");
    std::vector<std::uint8_t> out(png.outSize);
    const int rc = spng_decode_image(png.ctx.get(), out.data(), out.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (rc != 0) return fail(spng_strerror(rc));
    *width = int(ihdr.width);
    *height = int(ihdr.height);
    *rgba = std::move(out);
    return true;
}

void decodePicture(const std::uint8_t* data, std::size_t size, bool trim, DecodedPicture* d) {
    d->found = true;
    if (trim) {
        if (!decodeTrimmed(data, size, d)) {
            d->decoded = false;
            d->rgba.clear();
        }
        return;
    }
    d->decoded = decodePng(data, size, &d->w, &d->h, &d->rgba, &d->error);
    if (d->decoded) d->box = PixelBox{0, 0, d->w, d->h};
}

bool readPngSize(const std::vector<std::uint8_t>& bytes, int* width, int* height) {
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) return false;
    spng_set_image_limits(ctx, kMaxSide, kMaxSide);
    spng_set_crc_action(ctx, SPNG_CRC_USE, SPNG_CRC_USE);
    spng_ihdr ihdr{};
    const bool ok =
        spng_set_png_buffer(ctx, bytes.data(), bytes.size()) == 0 && spng_get_ihdr(ctx, &ihdr) == 0;
    spng_ctx_free(ctx);
    if (!ok || ihdr.width == 0 || ihdr.height == 0) return false;
    *width = int(ihdr.width);
    *height = int(ihdr.height);
    return true;
}

}  // namespace engine
