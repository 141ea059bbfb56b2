#include "platform/core/texture_decode.h"

#include <spng.h>
#include <stb_image.h>
#ifdef SALON_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace engine {
namespace {

// Pictures of the game are at most a couple of thousand pixels across; a header claiming more is
// corrupt, and believing it would make a few bytes cost a gigabyte of memory before any pixel is read.
constexpr std::uint32_t kMaxSide = 4096;

// Eight pixels at a time, into four words: most rows of the game's pictures are clear from end to end.
bool rowIsClear(const std::uint8_t* row, int width) {
    const std::size_t bytes = std::size_t(width) * 4;
    std::uint64_t acc[4] = {0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        for (int k = 0; k < 4; ++k) {
            std::uint64_t two;
            std::memcpy(&two, row + i + std::size_t(k) * 8, sizeof two);
            acc[k] |= two;
        }
    }
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t two;
        std::memcpy(&two, row + i, sizeof two);
        acc[0] |= two;
    }
    const std::uint64_t alphas = acc[0] | acc[1] | acc[2] | acc[3];
    // Bytes 3 and 7 of the word are the two alphas, whatever the machine's byte order.
    const std::uint8_t* a = reinterpret_cast<const std::uint8_t*>(&alphas);
    if (a[3] != 0 || a[7] != 0) return false;
    return i == bytes || row[i + 3] == 0;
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

// Every byte of the result is copied in (it is sized unwritten).
template <class Bytes = PixelBytes>
Bytes cropFrom(int width, const std::uint8_t* rgba, const PixelBox& box) {
    Bytes out(std::size_t(box.width) * std::size_t(box.height) * 4);
    const std::size_t rowBytes = std::size_t(box.width) * 4;
    for (int y = 0; y < box.height; ++y) {
        std::memcpy(&out[std::size_t(y) * rowBytes],
                    &rgba[(std::size_t(box.y + y) * std::size_t(width) + std::size_t(box.x)) * 4], rowBytes);
    }
    return out;
}

// The kept box of a picture of width x height pixels at rgba.
PixelBox boxOf(int width, int height, const std::uint8_t* rgba) {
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
        // Sized unwritten: every row of the box is expanded into it.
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
    PixelBytes rows;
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

// The whole picture through libspng, which writes every byte of it or fails.
template <class Bytes>
bool spngWhole(const std::uint8_t* data, std::size_t size, int* width, int* height, Bytes* rgba,
               std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    PngReader png;
    if (const char* why = png.open(data, size)) return fail(why);
    const spng_ihdr& ihdr = png.ihdr;
    if (png.outSize != std::size_t(ihdr.width) * ihdr.height * 4) return fail("unexpected decoded size");
    Bytes out(png.outSize);
    const int rc = spng_decode_image(png.ctx.get(), out.data(), out.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (rc != 0) return fail(spng_strerror(rc));
    *width = int(ihdr.width);
    *height = int(ihdr.height);
    *rgba = std::move(out);
    return true;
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
        d->decoded = spngWhole(data, size, &d->w, &d->h, &d->rgba, &d->error);
        if (!d->decoded) return false;
        d->box = keptBox(d->w, d->h, d->rgba.data(), d->rgba.size());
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

// --- stb_image, for the files it reads exactly as libspng does ---------------------------------------
//
// stb_image decodes a whole PNG in one go, several times faster than libspng over zlib on the game's
// mostly clear palette pictures, but it is the more lenient of the two: it ignores what it does not use,
// reads a palette index past the palette's end from an unset table, and grows its inflate buffer as far
// as the stream asks. So it is only handed files that the walk below finds plain - a sound header within
// the size caps, each known chunk well formed and where it belongs - and whose densest possible image data
// stays under a cap; the palette is padded to 256 entries so every index reads a set entry, and a pixel of
// a padded entry makes the file go to libspng. Every other file, and every file stb refuses, goes to
// libspng as before, whose verdict and reason stand: stb's own reason is never read (it is thread-local in
// this version, but the one for an unknown chunk is a shared buffer), and its global switches (flip on
// load, the iPhone conversion) are never touched. Neither decoder checks a checksum: stb has none, and
// libspng, told to use chunks whatever their CRC, skips the image data's checksum along with them.

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Deflate's best case turns a byte into at most 1032 (258-byte copies of two bits each).
constexpr std::size_t kDeflateMaxRatio = 1032;
constexpr std::size_t kStbInflateCap = 256u << 20;

std::uint32_t be16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool isType(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// The bit depths each colour type allows (bit d set for depth d), by colour type.
constexpr std::uint32_t kDepthsOf[7] = {
    1u << 1 | 1u << 2 | 1u << 4 | 1u << 8 | 1u << 16,  // grey
    0,
    1u << 8 | 1u << 16,                       // RGB
    1u << 1 | 1u << 2 | 1u << 4 | 1u << 8,    // palette
    1u << 8 | 1u << 16,                       // grey and alpha
    0,
    1u << 8 | 1u << 16};                      // RGBA

// The ancillary chunks libspng reads and checks before it decodes; stb skips them all, so a file with one
// goes to libspng (tRNS and bKGD, the ones the game's files have, are checked here instead).
constexpr const char* kCheckedAncillary[] = {"cHRM", "gAMA", "iCCP", "sBIT", "sRGB", "hIST", "pHYs", "sPLT",
                                             "tIME", "tEXt", "zTXt", "iTXt", "oFFs", "pCAL", "sCAL", "eXIf"};

// What the walk found of a plain file.
struct PlainPng {
    std::uint32_t width = 0, height = 0;
    std::uint8_t depth = 0, colour = 0, interlace = 0;
    std::size_t plteAt = 0, plteEnd = 0;  // the PLTE chunk, from its length to the end of its CRC
    std::uint32_t entries = 0;
    std::size_t trnsAt = 0, dataAt = 0;   // the tRNS chunk and the first IDAT chunk, at their length
    bool seenData = false, dataDone = false, seenTrns = false, seenBkgd = false;
    std::size_t dataBytes = 0;
};

// The header chunk, right after the signature: sides within the cap, a depth its colour type allows, the
// only compression and filter methods there are, rows in order or in Adam7's passes.
bool plainHeader(const std::uint8_t* chunk, PlainPng* png) {
    if (be32(chunk) != 13 || !isType(chunk + 4, "IHDR")) return false;
    const std::uint8_t* f = chunk + 8;
    png->width = be32(f);
    png->height = be32(f + 4);
    png->depth = f[8];
    png->colour = f[9];
    if (png->width == 0 || png->height == 0 || png->width > kMaxSide || png->height > kMaxSide) return false;
    if (png->colour > 6 || png->depth > 16 || !(kDepthsOf[png->colour] >> png->depth & 1u)) return false;
    png->interlace = f[12];
    return f[10] == 0 && f[11] == 0 && f[12] <= 1;
}

// A transparency sample stb compares as libspng does: within the bit depth (stb drops the high byte).
bool sampleFits(const std::uint8_t* p, std::uint8_t depth) { return be16(p) < (1u << depth); }

bool plainTrns(const std::uint8_t* body, std::uint32_t len, PlainPng* png) {
    if (png->seenTrns || png->seenData) return false;
    png->seenTrns = true;
    switch (png->colour) {
        case 3: return png->entries > 0 && len > 0 && len <= png->entries;
        case 0: return len == 2 && sampleFits(body, png->depth);
        case 2:
            return len == 6 && sampleFits(body, png->depth) && sampleFits(body + 2, png->depth) &&
                   sampleFits(body + 4, png->depth);
        default: return false;
    }
}

bool plainBkgd(const std::uint8_t* body, std::uint32_t len, PlainPng* png) {
    if (png->seenBkgd || png->seenData) return false;
    png->seenBkgd = true;
    if (png->colour == 3) return png->entries > 0 && len == 1 && body[0] < png->entries;
    return len == ((png->colour & 2) ? 6u : 2u);
}

// The zlib header of the image data as zlib takes it (stb reads no window size): deflate, a window of at
// most 32 KiB, no preset dictionary, its check bits right.
bool zlibHeaderFits(const std::uint8_t* body, std::uint32_t len) {
    if (len < 2) return false;
    const unsigned cmf = body[0], flg = body[1];
    return (cmf & 15) == 8 && (cmf >> 4) <= 7 && !(flg & 32) && (cmf * 256 + flg) % 31 == 0;
}

// One chunk after the header; false when it makes the file not plain.
bool plainChunk(const std::uint8_t* data, std::size_t at, std::size_t end, PlainPng* png) {
    const std::uint32_t len = be32(data + at);
    const std::uint8_t* type = data + at + 4;
    const std::uint8_t* body = data + at + 8;
    for (int i = 0; i < 4; ++i) {
        const int letter = type[i] | 0x20;
        if (letter < 'a' || letter > 'z') return false;
    }
    if (isType(type, "IDAT")) {
        if (png->dataDone) return false;
        if (!png->seenData) {
            png->dataAt = at;
            if (!zlibHeaderFits(body, len)) return false;
        }
        png->seenData = true;
        png->dataBytes += len;
        return true;
    }
    png->dataDone = png->seenData;
    if (isType(type, "PLTE")) {
        if (png->colour != 3 || png->entries || png->seenData) return false;
        if (len == 0 || len % 3 || len > 768) return false;
        png->entries = len / 3;
        png->plteAt = at;
        png->plteEnd = end;
        return true;
    }
    if (isType(type, "tRNS")) {
        png->trnsAt = at;
        return plainTrns(body, len, png);
    }
    if (isType(type, "bKGD")) return plainBkgd(body, len, png);
    if (!(type[0] & 0x20) || (type[2] & 0x20)) return false;  // an unknown critical chunk, or a reserved type
    for (const char* name : kCheckedAncillary) {
        if (isType(type, name)) return false;
    }
    return true;
}

// Walks the chunks up to IEND; true for a plain file (see above), with what it found in *png.
bool walkPlain(const std::uint8_t* data, std::size_t size, PlainPng* png) {
    constexpr std::size_t kHeaderEnd = 8 + 25;
    // stb takes the size as an int, the padded palette included.
    if (!data || size < kHeaderEnd || size > std::size_t(INT_MAX) - 1024) return false;
    if (std::memcmp(data, kSignature, 8) != 0 || !plainHeader(data + 8, png)) return false;
    for (std::size_t at = kHeaderEnd; size - at >= 12;) {
        const std::uint32_t len = be32(data + at);
        if (len > size - at - 12) return false;
        const std::size_t end = at + 12 + len;
        if (isType(data + at + 4, "IEND")) {
            const bool palette = png->colour == 3;
            return len == 0 && png->seenData && (!palette || png->entries > 0) &&
                   png->dataBytes <= kStbInflateCap / kDeflateMaxRatio;
        }
        if (!plainChunk(data, at, end, png)) return false;
        at = end;
    }
    return false;
}

// The file as stb is handed it. A palette smaller than its bit depth can index is padded to 256 entries
// of one colour none of the file's entries has (opaque, as tRNS covers only the file's entries), so an
// index past the file's palette shows as that colour instead of stb's unset table.
struct StbInput {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::vector<std::uint8_t> padded;
    bool mayStray = false;
    std::uint8_t stray[4] = {0, 0x5a, 0xa5, 255};
};

void padPalette(const std::uint8_t* data, std::size_t size, const PlainPng& png, StbInput* in) {
    in->data = data;
    in->size = size;
    if (png.colour != 3 || png.entries >= (1u << png.depth)) return;
    const std::uint8_t* entries = data + png.plteAt + 8;
    // Of the 256 reds beside this green and blue, the file's entries take at most 255.
    bool taken[256] = {};
    for (std::uint32_t i = 0; i < png.entries; ++i) {
        const std::uint8_t* e = entries + std::size_t(i) * 3;
        if (e[1] == in->stray[1] && e[2] == in->stray[2]) taken[e[0]] = true;
    }
    int red = 0;
    while (taken[red]) ++red;
    in->stray[0] = std::uint8_t(red);
    std::vector<std::uint8_t>& out = in->padded;
    out.reserve(size + 768);
    out.insert(out.end(), data, data + png.plteAt);
    const std::uint8_t head[8] = {0, 0, 768 >> 8, 768 & 0xff, 'P', 'L', 'T', 'E'};
    out.insert(out.end(), head, head + 8);
    out.insert(out.end(), entries, entries + std::size_t(png.entries) * 3);
    for (std::uint32_t i = png.entries; i < 256; ++i) out.insert(out.end(), in->stray, in->stray + 3);
    out.insert(out.end(), 4, 0);  // the CRC, which stb does not read
    out.insert(out.end(), data + png.plteEnd, data + size);
    in->data = out.data();
    in->size = out.size();
    in->mayStray = true;
}

// A picture stb decoded, in stb's own buffer.
struct StbPicture {
    std::unique_ptr<stbi_uc, void (*)(void*)> px{nullptr, stbi_image_free};
    int w = 0, h = 0;
    bool mayStray = false;
    std::uint32_t stray = 0;

    // Whether any of `count` pixels from p is of a padded palette entry.
    bool strays(const std::uint8_t* p, std::size_t count) const {
        if (!mayStray) return false;
        bool found = false;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t v;
            std::memcpy(&v, p + i * 4, sizeof v);
            found |= v == stray;
        }
        return found;
    }
};

// Decodes a plain file with stb into *pic; false for a file that is not plain or that stb refuses.
bool stbDecode(const std::uint8_t* data, std::size_t size, const PlainPng& png, StbPicture* pic) {
    StbInput in;
    padPalette(data, size, png, &in);
    int w = 0, h = 0, channels = 0;
    pic->px.reset(stbi_load_from_memory(in.data, int(in.size), &w, &h, &channels, 4));
    if (!pic->px || w != int(png.width) || h != int(png.height)) return false;
    pic->w = w;
    pic->h = h;
    pic->mayStray = in.mayStray;
    std::memcpy(&pic->stray, in.stray, sizeof pic->stray);
    return true;
}

// Fills *d with a picture stb decoded, trimmed to its kept box or whole; false (and *d left alone) when a
// pixel names no entry of the file's palette.
bool takeStbPicture(const StbPicture& pic, bool trim, DecodedPicture* d) {
    const PixelBox box = trim ? boxOf(pic.w, pic.h, pic.px.get()) : PixelBox{0, 0, pic.w, pic.h};
    PixelBytes kept = cropFrom(pic.w, pic.px.get(), box);
    if (pic.strays(kept.data(), kept.size() / 4)) return false;
    d->w = pic.w;
    d->h = pic.h;
    d->box = box;
    d->rgba = std::move(kept);
    d->decoded = true;
    return true;
}

// --- palette files, trimmed: the rows inflated in one go and trimmed on their indices -------------------
//
// stb's whole decode writes six bytes a pixel of the whole canvas (inflated rows, unfiltered indices, RGBA),
// which costs more than the decode itself once several workers share the memory. The game's pictures are
// mostly palette files on a large clear canvas, so those, when trimmed, are inflated (by libdeflate where
// the build has it, else by stb's zlib decoder) in one go into a buffer of exactly the rows' size (a stream
// that would go past it is refused), unfiltered in place and trimmed on their indices (unpacked to a byte
// each below 8 bits); only the kept box is ever expanded to RGBA. The box is the one KeptRows finds of
// libspng's rows.

// The image data in one piece: the IDAT chunk itself when there is one, else the chunks copied together.
void imageData(const std::uint8_t* data, const PlainPng& png, std::vector<std::uint8_t>* joined,
               const std::uint8_t** z, std::size_t* size) {
    *z = data + png.dataAt + 8;
    *size = png.dataBytes;
    if (be32(data + png.dataAt) == png.dataBytes) return;
    joined->reserve(png.dataBytes);
    for (std::size_t at = png.dataAt; joined->size() < png.dataBytes;) {
        const std::uint32_t len = be32(data + at);
        joined->insert(joined->end(), data + at + 8, data + at + 8 + len);
        at += 12 + std::size_t(len);
    }
    *z = joined->data();
}

std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes a row's filter in place, one byte a pixel; `prior` is the row above, unfiltered, or null for
// the first row (whose row above counts as zeros).
bool unfilterRow(int filter, std::uint8_t* cur, const std::uint8_t* prior, std::size_t width) {
    static const std::uint8_t kZeros[kMaxSide] = {};
    const std::uint8_t* up = prior ? prior : kZeros;
    switch (filter) {
        case 0: return true;
        case 1:
            for (std::size_t i = 1; i < width; ++i) cur[i] = std::uint8_t(cur[i] + cur[i - 1]);
            return true;
        case 2:
            for (std::size_t i = 0; i < width; ++i) cur[i] = std::uint8_t(cur[i] + up[i]);
            return true;
        case 3:
            cur[0] = std::uint8_t(cur[0] + (up[0] >> 1));
            for (std::size_t i = 1; i < width; ++i) {
                cur[i] = std::uint8_t(cur[i] + ((cur[i - 1] + up[i]) >> 1));
            }
            return true;
        case 4:
            cur[0] = std::uint8_t(cur[0] + up[0]);
            for (std::size_t i = 1; i < width; ++i) {
                cur[i] = std::uint8_t(cur[i] + paeth(cur[i - 1], up[i], up[i - 1]));
            }
            return true;
        default: return false;
    }
}

// The RGBA8 each index stands for, from the file's PLTE and tRNS chunks.
void paletteOf(const std::uint8_t* data, const PlainPng& png, IndexedRows* out) {
    const std::uint8_t* plte = data + png.plteAt + 8;
    const std::uint32_t alphas = png.trnsAt ? be32(data + png.trnsAt) : 0;
    for (std::uint32_t i = 0; i < png.entries; ++i) {
        const std::uint8_t a = i < alphas ? data[png.trnsAt + 8 + i] : 255;
        const std::uint8_t px[4] = {plte[i * 3], plte[i * 3 + 1], plte[i * 3 + 2], a};
        std::memcpy(out->rgba[i], px, 4);
    }
    out->entries = png.entries;
}

// A buffer each decoding thread keeps from one picture to the next, so the inflated rows of every picture
// land in memory already mapped instead of fresh pages the kernel must fault in and clear (which several
// workers at once wait on each other for). Pictures too large to be typical get a buffer of their own.
class Scratch {
  public:
    // Left unwritten: the inflate and the unpacking write every byte before it is read.
    std::uint8_t* get(std::size_t bytes) {
        if (bytes > kKeepBytes) {
            own_ = PixelBytes(bytes);
            return own_.data();
        }
        PixelBytes().swap(own_);
        if (kept_.size() < bytes) kept_.resize(bytes);
        return kept_.data();
    }

  private:
    static constexpr std::size_t kKeepBytes = 4u << 20;
    PixelBytes kept_;
    PixelBytes own_;
};

// Where a row of indices shows something: its first and last pixels that are not fully transparent, and
// its largest index.
struct RowScan {
    bool shows = false;
    int first = 0, last = 0;
    std::uint8_t top = 0;
};

// The one palette entry that is fully transparent, or -1 when there are none or several. With just one,
// a pixel shows something exactly when its index is another, which eight indices at a time can tell.
int onlyClearEntry(const IndexedRows& palette) {
    int clear = -1;
    for (std::uint32_t i = 0; i < palette.entries; ++i) {
        if (palette.rgba[i][3] != 0) continue;
        if (clear >= 0) return -1;
        clear = int(i);
    }
    return clear;
}

// The first pixel of a row that is not `clear`, or `width` when there is none.
int firstNot(const std::uint8_t* row, int width, std::uint8_t clear) {
    const std::uint64_t all = 0x0101010101010101ull * clear;
    int x = 0;
    for (std::uint64_t v; x + 8 <= width; x += 8) {
        std::memcpy(&v, row + x, sizeof v);
        if (v != all) break;
    }
    while (x < width && row[x] == clear) ++x;
    return x;
}

// The last pixel of a row that is not `clear`, for a row that has one.
int lastNot(const std::uint8_t* row, int width, std::uint8_t clear) {
    const std::uint64_t all = 0x0101010101010101ull * clear;
    int end = width;
    for (std::uint64_t v; end >= 8; end -= 8) {
        std::memcpy(&v, row + end - 8, sizeof v);
        if (v != all) break;
    }
    while (row[end - 1] == clear) --end;
    return end - 1;
}

RowScan scanRow(const std::uint8_t* row, int width, const IndexedRows& palette, int clear) {
    RowScan s;
    for (int x = 0; x < width; ++x) s.top = std::max(s.top, row[x]);
    // An index past the palette makes the file libspng's whatever the extent says.
    if (clear < 0 || s.top >= palette.entries) {
        s.shows = palette.extent(row, width, &s.first, &s.last);
        return s;
    }
    s.first = firstNot(row, width, std::uint8_t(clear));
    s.shows = s.first < width;
    if (s.shows) s.last = lastNot(row, width, std::uint8_t(clear));
    return s;
}

// The indices a byte of a row packed below 8 bits holds, most significant bits first, for each depth.
struct Unpacking {
    std::uint8_t indices[256][8];
    explicit Unpacking(int depth) {
        const int perByte = 8 / depth;
        const unsigned mask = (1u << depth) - 1;
        for (unsigned b = 0; b < 256; ++b) {
            for (int i = 0; i < perByte; ++i) indices[b][i] = std::uint8_t((b >> (8 - depth * (i + 1))) & mask);
        }
    }
};

// The indices of a row packed below 8 bits, a byte each.
void unpackRow(const std::uint8_t* packed, int depth, int width, std::uint8_t* out) {
    static const Unpacking kOne(1), kTwo(2), kFour(4);
    const Unpacking& table = depth == 1 ? kOne : depth == 2 ? kTwo : kFour;
    const int perByte = 8 / depth, whole = width / perByte;
    for (int i = 0; i < whole; ++i) std::memcpy(out + i * perByte, table.indices[packed[i]], std::size_t(perByte));
    const int rest = width - whole * perByte;
    if (rest > 0) std::memcpy(out + whole * perByte, table.indices[packed[whole]], std::size_t(rest));
}

// The inflated, unfiltered rows of a plain palette file at a byte an index, and where to find row y;
// false when stb's inflate refuses the data or a row's filter is unknown.
struct IndexRows {
    const std::uint8_t* base = nullptr;
    std::size_t stride = 0;
    const std::uint8_t* row(std::size_t y) const { return base + y * stride; }
};

// Inflates a zlib stream into exactly `size` bytes at `out`; false for a stream that is not sound or that
// makes more or fewer bytes. libdeflate also checks the stream's checksum, which stb does not: a file that
// fails it goes to libspng, whose verdict on it stands as for any other file stb would refuse.
bool inflateExactly(const std::uint8_t* z, std::size_t zSize, std::uint8_t* out, std::size_t size) {
#ifdef SALON_HAVE_LIBDEFLATE
    thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> inflater{
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor};
    std::size_t got = 0;
    if (inflater) {
        return libdeflate_zlib_decompress(inflater.get(), z, zSize, out, size, &got) == LIBDEFLATE_SUCCESS &&
               got == size;
    }
#endif
    return size <= std::size_t(INT_MAX) &&
           stbi_zlib_decode_buffer(reinterpret_cast<char*>(out), int(size), reinterpret_cast<const char*>(z),
                                   int(zSize)) == int(size);
}

bool inflateIndices(const std::uint8_t* data, const PlainPng& png, Scratch* scratch, IndexRows* out) {
    const std::size_t w = png.width, h = png.height, depth = png.depth;
    const std::size_t packed = (w * depth + 7) / 8, stride = packed + 1;
    std::vector<std::uint8_t> joined;
    const std::uint8_t* z = nullptr;
    std::size_t zSize = 0;
    imageData(data, png, &joined, &z, &zSize);
    const std::size_t unpacked = depth == 8 ? 0 : w * h;
    std::uint8_t* raw = scratch->get(stride * h + unpacked);
    if (!inflateExactly(z, zSize, raw, stride * h)) return false;
    const std::uint8_t* prior = nullptr;
    for (std::size_t y = 0; y < h; ++y) {
        std::uint8_t* row = raw + y * stride;
        if (!unfilterRow(row[0], row + 1, prior, packed)) return false;
        if (depth != 8) unpackRow(row + 1, int(depth), int(w), raw + stride * h + y * w);
        prior = row + 1;
    }
    *out = depth == 8 ? IndexRows{raw + 1, stride} : IndexRows{raw + stride * h, w};
    return true;
}

// The trimmed decode of a plain palette file; false, with *d untouched, when stb's inflate refuses the
// data, a row's filter is unknown or an index names no entry: libspng then decides.
bool indexedTrimmed(const std::uint8_t* data, const PlainPng& png, DecodedPicture* d) {
    thread_local Scratch scratch;
    IndexRows rows;
    if (!inflateIndices(data, png, &scratch, &rows)) return false;
    IndexedRows palette;
    paletteOf(data, png, &palette);
    const int clear = onlyClearEntry(palette);
    const int w = int(png.width), h = int(png.height);
    int top = -1, bottom = -1, left = w, right = -1;
    RowScan scan;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = rows.row(std::size_t(y));
        // Clear canvases repeat the same row many times over; a repeat shows what the row above showed.
        if (y == 0 || std::memcmp(row, rows.row(std::size_t(y) - 1), std::size_t(w)) != 0) {
            scan = scanRow(row, w, palette, clear);
        }
        if (scan.top >= palette.entries) return false;
        if (!scan.shows) continue;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, scan.first);
        right = std::max(right, scan.last);
    }
    d->w = w;
    d->h = h;
    d->decoded = true;
    if (top < 0) {
        d->box = PixelBox{0, 0, 1, 1};
        d->rgba.assign(4, 0);
        palette.expand(rows.row(0), 1, d->rgba.data());
        return true;
    }
    top = std::max(top - 1, 0);
    bottom = std::min(bottom + 1, h - 1);
    left = std::max(left - 1, 0);
    right = std::min(right + 1, w - 1);
    d->box = PixelBox{left, top, right - left + 1, bottom - top + 1};
    // Sized unwritten: every row of the box is expanded into it.
    d->rgba.resize(std::size_t(d->box.width) * std::size_t(d->box.height) * 4);
    const std::size_t keptRow = std::size_t(d->box.width) * 4;
    for (int y = 0; y < d->box.height; ++y) {
        palette.expand(rows.row(std::size_t(top + y)) + left, d->box.width, &d->rgba[std::size_t(y) * keptRow]);
    }
    return true;
}

}  // namespace

PixelBytes checkerPixels(int width, int height) {
    constexpr int kCell = 8;
    PixelBytes rgba(std::size_t(width) * std::size_t(height) * 4);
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
    return cropFrom<std::vector<std::uint8_t>>(width, rgba.data(), box);
}

PixelBytes cropPixels(int width, const PixelBytes& rgba, const PixelBox& box) {
    return cropFrom(width, rgba.data(), box);
}

PixelBox keptBox(int width, int height, const std::vector<std::uint8_t>& rgba) {
    return keptBox(width, height, rgba.data(), rgba.size());
}

PixelBox keptBox(int width, int height, const std::uint8_t* rgba, std::size_t bytes) {
    if (width <= 0 || height <= 0 || bytes < std::size_t(width) * std::size_t(height) * 4) {
        return PixelBox{0, 0, std::max(width, 0), std::max(height, 0)};
    }
    return boxOf(width, height, rgba);
}

bool decodePng(const std::uint8_t* data, std::size_t size, int* width, int* height,
               std::vector<std::uint8_t>* rgba, std::string* error) {
    PlainPng png;
    StbPicture pic;
    if (walkPlain(data, size, &png) && stbDecode(data, size, png, &pic)) {
        const std::size_t pixels = std::size_t(pic.w) * std::size_t(pic.h);
        if (!pic.strays(pic.px.get(), pixels)) {
            rgba->assign(pic.px.get(), pic.px.get() + pixels * 4);
            *width = pic.w;
            *height = pic.h;
            return true;
        }
    }
    return spngWhole(data, size, width, height, rgba, error);
}

void decodePicture(const std::uint8_t* data, std::size_t size, bool trim, DecodedPicture* d) {
    d->found = true;
    PlainPng png;
    if (walkPlain(data, size, &png)) {
        const bool indexed = trim && png.colour == 3 && png.interlace == 0;
        if (indexed && indexedTrimmed(data, png, d)) return;
        StbPicture pic;
        if (!indexed && stbDecode(data, size, png, &pic) && takeStbPicture(pic, trim, d)) return;
    }
    if (trim) {
        if (!decodeTrimmed(data, size, d)) {
            d->decoded = false;
            d->rgba.clear();
        }
        return;
    }
    d->decoded = spngWhole(data, size, &d->w, &d->h, &d->rgba, &d->error);
    if (d->decoded) d->box = PixelBox{0, 0, d->w, d->h};
}

bool decodesWithStb(const std::uint8_t* data, std::size_t size) {
    PlainPng png;
    return walkPlain(data, size, &png);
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
