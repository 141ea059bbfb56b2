// The decoder the game uses (stb_image, for the files it reads as libspng does) against libspng itself:
// the same pixels, sizes and kept boxes for every picture of the pack and for every colour type, bit
// depth, transparency and interlacing a PNG may have, and every other file left to libspng's verdict.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/core/texture_decode.h"
#include "tests/fuzz/spng_reference.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// libspng's whole RGBA8 decode with tRNS applied: what the game decoded with before.
bool spngDecode(const Bytes& file, int* w, int* h, Bytes* rgba) {
    return spngPixels(file.data(), file.size(), w, h, rgba);
}

// Every way the game decodes a file gives libspng's pixels: whole, and trimmed to the kept box of them.
void expectAsLibspng(const Bytes& file) {
    int w = 0, h = 0;
    Bytes want;
    const bool decodes = spngDecode(file, &w, &h, &want);
    int gw = 0, gh = 0;
    Bytes got;
    std::string error;
    ASSERT_EQ(decodePng(file.data(), file.size(), &gw, &gh, &got, &error), decodes) << error;
    DecodedPicture whole, trimmed;
    decodePicture(file.data(), file.size(), false, &whole);
    decodePicture(file.data(), file.size(), true, &trimmed);
    EXPECT_EQ(whole.decoded, decodes);
    EXPECT_EQ(trimmed.decoded, decodes);
    if (!decodes) {
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(trimmed.error.empty());
        return;
    }
    EXPECT_EQ(gw, w);
    EXPECT_EQ(gh, h);
    EXPECT_TRUE(got == want);
    EXPECT_EQ(whole.box, (PixelBox{0, 0, w, h}));
    EXPECT_TRUE(whole.rgba == want);
    const PixelBox box = keptBox(w, h, want);
    EXPECT_EQ(trimmed.w, w);
    EXPECT_EQ(trimmed.h, h);
    EXPECT_EQ(trimmed.box, box);
    EXPECT_TRUE(trimmed.rgba == cropPixels(w, want, box));
}

Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), {}};
}

TEST(TextureDecode, EveryPictureOfThePackDecodesAsLibspngDecodesIt) {
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(SALON_ASSET_DIR)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().string());
        const Bytes file = readFile(entry.path());
        EXPECT_TRUE(decodesWithStb(file.data(), file.size())) << "the pack's pictures take the fast path";
        expectAsLibspng(file);
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// --- PNG files written by hand, so every colour type, depth and layout can be had ---

void put32(Bytes* out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out->push_back(std::uint8_t(v >> s));
}

void chunk(Bytes* png, const char* type, const Bytes& data) {
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    put32(png, std::uint32_t(data.size()));
    png->insert(png->end(), body.begin(), body.end());
    put32(png, std::uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

Bytes zlibOf(const Bytes& raw) {
    Bytes out(compressBound(uLong(raw.size())));
    uLongf n = uLongf(out.size());
    compress(out.data(), &n, raw.data(), uLong(raw.size()));
    out.resize(n);
    return out;
}

struct Format {
    const char* name;
    std::uint8_t colour, depth;
    bool adam7;
    int paletteEntries;  // palette files: entries in PLTE; the indices stay below it
    Bytes trns;          // the tRNS chunk's body; empty: none
};

int samplesOf(std::uint8_t colour) {
    static const int kSamples[7] = {1, 0, 3, 1, 2, 0, 4};
    return kSamples[colour];
}

// The rows of a picture of `format`, w x h: random samples below the depth's top (below the palette's
// size for indices), with clear rows at the top and bottom for the formats with alpha, so trimming has
// something to find; the tRNS colour appears too.
std::vector<Bytes> samplesFor(const Format& f, int w, int h, std::mt19937* rng) {
    const int n = samplesOf(f.colour);
    const std::uint32_t top = f.colour == 3 ? std::uint32_t(f.paletteEntries) : (1u << f.depth);
    std::vector<Bytes> rows(static_cast<std::size_t>(h));  // a byte a sample, two at 16 bits
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < w * n; ++i) {
            std::uint32_t v = (*rng)() % top;
            const bool clearRow = y < 2 || y >= h - 1;
            if (clearRow && (f.colour == 4 || f.colour == 6) && i % n == n - 1) v = 0;
            if (clearRow && f.colour == 3) v = 0;  // entry 0 is the clear one when there is a tRNS
            if (f.depth == 16) rows[y].push_back(std::uint8_t(v >> 8));
            rows[y].push_back(std::uint8_t(v));
        }
    }
    if (f.trns.size() == 2 && f.colour == 0 && h > 2) {  // one pixel of the clear grey
        if (f.depth == 16) rows[2][0] = f.trns[0];
        rows[2][f.depth == 16 ? 1 : 0] = f.trns[1];
    }
    return rows;
}

// Packs one row of samples (one byte each, two for 16-bit) at the file's depth, behind filter byte 0.
Bytes packRow(const Format& f, const Bytes& samples, int from, int step, int count) {
    const int n = samplesOf(f.colour), bytesPer = f.depth == 16 ? 2 : 1;
    Bytes out = {0};
    int acc = 0, bits = 0;
    for (int x = from; count > 0; x += step, --count) {
        for (int s = 0; s < n * bytesPer; ++s) {
            const std::uint8_t v = samples[std::size_t((x * n) * bytesPer + s)];
            if (f.depth >= 8) {
                out.push_back(v);
                continue;
            }
            acc = (acc << f.depth) | v;
            bits += f.depth;
            if (bits == 8) {
                out.push_back(std::uint8_t(acc));
                acc = bits = 0;
            }
        }
    }
    if (bits > 0) out.push_back(std::uint8_t(acc << (8 - bits)));
    return out;
}

int paethOf(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Filters a packed row (filter byte first) with filter `type` against the unfiltered row above (empty
// for a pass's first row), as an encoder does; every filter appears, row by row.
Bytes filtered(const Format& f, const Bytes& row, const Bytes& above, int type) {
    const int bpp = std::max(1, samplesOf(f.colour) * f.depth / 8);
    Bytes out = {std::uint8_t(type)};
    for (std::size_t i = 1; i < row.size(); ++i) {
        const int a = i > std::size_t(bpp) ? row[i - bpp] : 0, b = above.empty() ? 0 : above[i];
        const int c = i > std::size_t(bpp) && !above.empty() ? above[i - bpp] : 0;
        const int predictions[5] = {0, a, b, (a + b) >> 1, paethOf(a, b, c)};
        out.push_back(std::uint8_t(row[i] - predictions[type]));
    }
    return out;
}

// The filtered rows of the image data, in rows or in Adam7's seven passes.
Bytes rawImage(const Format& f, const std::vector<Bytes>& rows, int w, int h) {
    Bytes raw;
    if (!f.adam7) {
        Bytes above;
        for (int y = 0; y < h; ++y) {
            Bytes r = packRow(f, rows[y], 0, 1, w);
            Bytes coded = filtered(f, r, above, y % 5);
            raw.insert(raw.end(), coded.begin(), coded.end());
            above = r;
        }
        return raw;
    }
    static const int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};  // x0, y0, dx, dy
    for (const auto& p : kPass) {
        const int count = w > p[0] ? (w - p[0] + p[2] - 1) / p[2] : 0;
        if (count == 0) continue;
        Bytes above;
        for (int y = p[1]; y < h; y += p[3]) {
            Bytes r = packRow(f, rows[y], p[0], p[2], count);
            Bytes coded = filtered(f, r, above, y % 5);
            raw.insert(raw.end(), coded.begin(), coded.end());
            above = r;
        }
    }
    return raw;
}

Bytes header(int w, int h, std::uint8_t colour, std::uint8_t depth, bool adam7) {
    Bytes ihdr;
    put32(&ihdr, std::uint32_t(w));
    put32(&ihdr, std::uint32_t(h));
    ihdr.insert(ihdr.end(), {depth, colour, 0, 0, std::uint8_t(adam7 ? 1 : 0)});
    return ihdr;
}

// A whole file of `format`; `extra` chunks (type, body) go where `at` says: 0 after IHDR, 1 before IDAT,
// 2 after IDAT.
struct Extra {
    const char* type;
    Bytes body;
    int at;
};

Bytes pngOf(const Format& f, int w, int h, const std::vector<Extra>& extras = {}, bool iend = true,
            std::size_t pieces = 1) {
    std::mt19937 rng(std::uint32_t(f.colour * 100 + f.depth + (f.adam7 ? 7 : 0)));
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    chunk(&png, "IHDR", header(w, h, f.colour, f.depth, f.adam7));
    auto extrasAt = [&](int at) {
        for (const Extra& e : extras)
            if (e.at == at) chunk(&png, e.type, e.body);
    };
    extrasAt(0);
    if (f.paletteEntries > 0) {
        Bytes plte;
        for (int i = 0; i < f.paletteEntries * 3; ++i) plte.push_back(std::uint8_t(rng()));
        chunk(&png, "PLTE", plte);
    }
    if (!f.trns.empty()) chunk(&png, "tRNS", f.trns);
    extrasAt(1);
    const Bytes z = zlibOf(rawImage(f, samplesFor(f, w, h, &rng), w, h));
    for (std::size_t i = 0; i < pieces; ++i) {  // the image data in `pieces` IDAT chunks
        chunk(&png, "IDAT", Bytes(z.begin() + long(z.size() * i / pieces),
                                   z.begin() + long(z.size() * (i + 1) / pieces)));
    }
    extrasAt(2);
    if (iend) chunk(&png, "IEND", {});
    return png;
}

const Format kFormats[] = {
    {"grey1", 0, 1, false, 0, {}},
    {"grey2", 0, 2, false, 0, {}},
    {"grey4_trns", 0, 4, false, 0, {0, 5}},
    {"grey8_trns", 0, 8, false, 0, {0, 77}},
    {"grey16", 0, 16, false, 0, {}},
    {"grey16_trns", 0, 16, false, 0, {0x12, 0x34}},
    {"rgb8", 2, 8, false, 0, {}},
    {"rgb8_trns", 2, 8, false, 0, {0, 1, 0, 2, 0, 3}},
    {"rgb16_trns", 2, 16, false, 0, {1, 2, 3, 4, 5, 6}},
    {"palette1", 3, 1, false, 2, {}},
    {"palette2_short", 3, 2, false, 3, {0}},
    {"palette4_trns", 3, 4, false, 16, {0, 128, 255}},
    {"palette8_short_trns", 3, 8, false, 40, {0, 10, 20, 30}},
    {"palette8_full", 3, 8, false, 256, {0}},
    {"grey_alpha8", 4, 8, false, 0, {}},
    {"grey_alpha16", 4, 16, false, 0, {}},
    {"rgba8", 6, 8, false, 0, {}},
    {"rgba16", 6, 16, false, 0, {}},
    {"rgba8_adam7", 6, 8, true, 0, {}},
    {"rgba16_adam7", 6, 16, true, 0, {}},
    {"palette8_adam7", 3, 8, true, 40, {0}},
    {"palette2_adam7", 3, 2, true, 4, {0, 99}},
    {"grey16_adam7_trns", 0, 16, true, 0, {0x12, 0x34}},
};

TEST(TextureDecode, EveryColourTypeDepthAndLayoutDecodesAsLibspngDecodesIt) {
    for (const Format& f : kFormats) {
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{13, 9}, std::pair{37, 21}}) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(w) + "x" + std::to_string(h));
            for (std::size_t pieces : {1, 3}) {
                const Bytes png = pngOf(f, w, h, {}, true, pieces);
                EXPECT_TRUE(decodesWithStb(png.data(), png.size()));
                expectAsLibspng(png);
            }
        }
    }
}

// Files stb would read otherwise than libspng, or not at all, are libspng's: same verdict, same pixels.
TEST(TextureDecode, FilesStbReadsOtherwiseAreLeftToLibspng) {
    const Format rgba = {"rgba8", 6, 8, false, 0, {}};
    const Format grey = {"grey8", 0, 8, false, 0, {}};
    struct Case {
        const char* name;
        Bytes png;
    };
    const Case cases[] = {
        {"an Apple CgBI chunk", pngOf(rgba, 9, 7, {{"CgBI", {0, 0, 0, 0}, 0}})},
        {"an unknown critical chunk", pngOf(rgba, 9, 7, {{"XxXX", {1, 2}, 1}})},
        {"a reserved chunk type", pngOf(rgba, 9, 7, {{"xxxx", {1, 2}, 1}})},
        {"a chunk type that is no word", pngOf(rgba, 9, 7, {{"a1b2", {1, 2}, 1}})},
        {"a gamma chunk", pngOf(rgba, 9, 7, {{"gAMA", {0, 0, 0xb1, 0x8f}, 1}})},
        {"a bad gamma chunk", pngOf(rgba, 9, 7, {{"gAMA", {0, 0}, 1}})},
        {"image data split by another chunk", pngOf(rgba, 9, 7, {{"teSt", {}, 2}, {"IDAT", {}, 2}})},
        {"tRNS with alpha", pngOf(rgba, 9, 7, {{"tRNS", {0, 1}, 1}})},
        {"tRNS after the image data", pngOf(grey, 9, 7, {{"tRNS", {0, 1}, 2}})},
        {"a tRNS grey past the depth", pngOf(grey, 9, 7, {{"tRNS", {1, 0}, 1}})},
        {"a palette in a grey file", pngOf(grey, 9, 7, {{"PLTE", {1, 2, 3}, 1}})},
        {"no IEND", pngOf(rgba, 9, 7, {}, false)},
        {"a bKGD of the wrong size", pngOf(rgba, 9, 7, {{"bKGD", {1}, 1}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(decodesWithStb(c.png.data(), c.png.size()));
        expectAsLibspng(c.png);
    }
    // Ancillary chunks neither decoder knows, and a well-formed bKGD, keep the fast path.
    const Bytes known = pngOf(rgba, 9, 7, {{"prVt", {1, 2, 3}, 1}, {"bKGD", {0, 1, 0, 2, 0, 3}, 1}});
    EXPECT_TRUE(decodesWithStb(known.data(), known.size()));
    expectAsLibspng(known);
}

// An index past a short palette reads a padded entry in stb, never an unset one, and such a file is left
// to libspng: its pixels whole, and trimmed either the same pixels or (8-bit rows, which the trimmed
// decode reads as indices) refused - wherever in the picture the index is.
TEST(TextureDecode, AnIndexPastAShortPaletteGetsLibspngsVerdict) {
    for (std::uint8_t depth : {2, 8}) {
        for (bool adam7 : {false, true}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + (adam7 ? " adam7" : ""));
            const Format f = {"palette", 3, depth, adam7, 3, {0, 0, 0}};  // all three entries clear
            const Bytes png = pngOf(f, 11, 6);
            // Written again with one index of 3 in a clear picture, so the kept box is that pixel's.
            std::vector<Bytes> rows(6, Bytes(11, 0));
            rows[4][7] = 3;
            Bytes again(png.begin(), png.begin() + 8 + 25 + 12 + 9 + 12 + 3);
            chunk(&again, "IDAT", zlibOf(rawImage(f, rows, 11, 6)));
            chunk(&again, "IEND", {});
            ASSERT_TRUE(decodesWithStb(again.data(), again.size()));
            int w = 0, h = 0;
            Bytes want;
            ASSERT_TRUE(spngDecode(again, &w, &h, &want));
            Bytes rgba;
            std::string error;
            ASSERT_TRUE(decodePng(again.data(), again.size(), &w, &h, &rgba, &error)) << error;
            EXPECT_TRUE(rgba == want);
            DecodedPicture d;
            decodePicture(again.data(), again.size(), true, &d);
            if (depth == 8 && !adam7) {
                EXPECT_FALSE(d.decoded);
                EXPECT_TRUE(d.rgba.empty());
            } else {
                ASSERT_TRUE(d.decoded) << d.error;
                EXPECT_EQ(d.box, keptBox(w, h, want));
                EXPECT_TRUE(d.rgba == cropPixels(w, want, d.box));
            }
        }
    }
}

}  // namespace
