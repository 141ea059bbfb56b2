// Checks on the generated art, particle definitions and sounds: that every file the game names is
// there and readable, that picture sizes and placements keep the game playable (bounding boxes are the
// hit areas of the touch code), that every drawing ends inside its picture, that the pack's smaller
// pictures look like the pictures as drawn, and that the sound effects play at one loudness.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/core/texture.h"
#include "platform/core/texture_cache.h"

namespace fs = std::filesystem;

namespace {

// These paths come from build definitions. The art, definitions and sounds are read from kAssets,
// while kRenders is read in one test, the comparison of the pack with the pictures as drawn. The
// fixture's SetUp looks for kAssets alone, so a missing render shows up as a failure, not as a
// skip.
const fs::path kAssets = SALON_ASSET_DIR;
const fs::path kRenders = SALON_ASSET_RENDER_DIR;
const fs::path kNameList = fs::path(SALON_SOURCE_DIR) / "assets" / "names.txt";
// The screen in design units. The helpers below take one picture pixel as one design unit, so
// these numbers serve both as screen limits and as the expected pixel size of full-screen
// pictures.
constexpr int kDesignW = 768;
constexpr int kDesignH = 1024;

// Nothing comes back when the file cannot be opened. A file that opens but holds no bytes gives an
// empty vector instead, so callers that index into the bytes must check the size themselves.
std::optional<std::vector<std::uint8_t>> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A decoded picture: four bytes a pixel, rows from the top down without padding. The default is a
// picture of no size, which picture() hands out for files that failed to decode.
struct Image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::uint8_t alpha(int x, int y) const {
        // Points outside the picture count as clear, which lets alphaAt and the overlap checks
        // probe anywhere on the screen without clipping first. For a picture of no size this
        // answers for every point and the empty pixel vector is not touched.
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return rgba[(std::size_t(y) * w + x) * 4 + 3];
    }
};

// Decodes with libspng directly, so that a picture the engine might tolerate but a strict decoder
// refuses still fails here. A palette's transparency chunk gives the alpha, as in the engine.
std::optional<Image> decode(const fs::path& p, std::string* error) {
    auto bytes = readBytes(p);
    if (!bytes) {
        *error = "unreadable";
        return std::nullopt;
    }
    // The deleter frees the decoder on each way out of the function, including the error return
    // below.
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
    int rc = spng_set_png_buffer(ctx.get(), bytes->data(), bytes->size());
    spng_ihdr ihdr{};
    // Each step runs only while rc is still 0, so the first failure skips the rest and its code is
    // the one turned into the error text. The pixel buffer is sized from the decoder's own answer
    // before decoding into it.
    if (rc == 0) rc = spng_get_ihdr(ctx.get(), &ihdr);
    std::size_t size = 0;
    if (rc == 0) rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size);
    Image img;
    if (rc == 0) {
        img.w = int(ihdr.width);
        img.h = int(ihdr.height);
        img.rgba.resize(size);
        rc = spng_decode_image(ctx.get(), img.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    if (rc != 0) {
        *error = spng_strerror(rc);
        return std::nullopt;
    }
    return img;
}

// Pictures are decoded once and shared by all tests.
const Image& picture(const std::string& name) {
    // A std::map keeps its elements in place as others are added, so the references handed out
    // stay valid. Tests rely on this when they hold one picture while asking for a second.
    static std::map<std::string, Image> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::string error;
    auto img = decode(kAssets / name, &error);
    if (!img) ADD_FAILURE() << name << ": " << error;
    // A failed decode is cached too, as an empty picture. The failure is therefore reported once,
    // in whichever test asks for the name first. Later callers get a picture of no size and fail,
    // or not, on their own checks.
    return cache.emplace(name, img ? *img : Image{}).first->second;
}

// A sprite's bounding box in design units (origin bottom left), the picture centred on its position.
struct Box {
    double x0, y0, x1, y1;
    // The comparison is strict, so boxes that merely share an edge do not intersect: 0..10 and
    // 10..20 are apart. contains includes the edges, so x = 10 lies in both of them.
    bool intersects(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    Box unite(const Box& o) const {
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.x0 << ".." << b.x1 << " x " << b.y0 << ".." << b.y1 << "]";
}

// The box covers the whole picture, clear margins included; opaqueBox is the one that looks at the
// pixels. A picture 100 wide at x = 235 spans 185 to 285, and an odd width gives edges at halves.
Box boxAt(const std::string& name, double x, double y) {
    const Image& img = picture(name);
    return {x - img.w / 2.0, y - img.h / 2.0, x + img.w / 2.0, y + img.h / 2.0};
}

// Opacity of a sprite's picture at a design point, the sprite being placed at (x, y).
std::uint8_t alphaAt(const std::string& name, double x, double y, double px, double py) {
    const Image& img = picture(name);
    // Design y grows upwards and picture rows grow downwards, hence the top edge minus py. For a
    // 768 by 1024 layer at (384, 530) the left edge is 0 and the top edge 1042, so the design
    // point (390, 485) reads column 390, row 557.
    int ix = int(px - (x - img.w / 2.0));
    int iy = int((y + img.h / 2.0) - py);
    return img.alpha(ix, iy);
}

// Bounding box of the visibly opaque pixels, in design units.
std::optional<Box> opaqueBox(const std::string& name, double x, double y, std::uint8_t threshold = 32) {
    const Image& img = picture(name);
    // The minima start past the last pixel and the maxima before the first, so the first opaque
    // pixel sets all four. A maxx still at -1 means that no pixel passed the threshold, and the
    // result is empty.
    int minx = img.w, miny = img.h, maxx = -1, maxy = -1;
    for (int j = 0; j < img.h; ++j)
        for (int i = 0; i < img.w; ++i)
            if (img.alpha(i, j) > threshold) {
                minx = std::min(minx, i), maxx = std::max(maxx, i);
                miny = std::min(miny, j), maxy = std::max(maxy, j);
            }
    if (maxx < 0) return std::nullopt;
    double left = x - img.w / 2.0, top = y + img.h / 2.0;
    // A pixel covers a full unit, which is why one is added at the right and taken off at the
    // bottom. With the left edge at 0 and the top at 1042, a single opaque pixel in column 50, row
    // 100 gives 50..51 by 941..942.
    return Box{left + minx, top - maxy - 1, left + maxx + 1, top - miny};
}

// Whether two sprites' opaque pixels meet anywhere.
bool opaqueOverlap(const std::string& a, double ax, double ay, const Box& region, const std::string& b,
                   double bx, double by) {
    // Samples the region one unit at a time and stops at the first point where both pictures
    // exceed 32, the default threshold of opaqueBox. Overlaps outside the region go unseen, so the
    // caller passes a region that holds at least one of the two sprites whole.
    for (double y = region.y0; y < region.y1; y += 1)
        for (double x = region.x0; x < region.x1; x += 1)
            if (alphaAt(a, ax, ay, x, y) > 32 && alphaAt(b, bx, by, x, y) > 32) return true;
    return false;
}

// The pattern is a printf format that must take exactly one int, since nothing here checks it.
// With 7, "%d" gives 7 and "%02d" gives 07, so the pattern has to match how the family's files are
// numbered. A result of 128 characters or more would be cut.
std::string numbered(const std::string& pattern, int k) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern.c_str(), k);
    return buf;
}

// Base of the tests that need the generated assets. A skip in SetUp keeps the test body from
// running, so a build without assets reports skips rather than a flood of missing files. Tests of
// the helpers themselves use plain TEST and run without the folder.
class AssetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!fs::is_directory(kAssets)) GTEST_SKIP() << "no generated assets in " << kAssets;
    }
};

// ---- presence and decoding -------------------------------------------------------------------------

TEST_F(AssetTest, EveryNameOfTheListExists) {
    std::ifstream in(kNameList);
    // Stops here if the list cannot be opened, because the loop below would then run zero times
    // and leave just a wrong count to go by.
    ASSERT_TRUE(in) << "the list of asset names is not at " << kNameList;
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        ++count;
        EXPECT_TRUE(fs::is_regular_file(kAssets / line)) << "missing: \"" << line << "\"";
    }
    // The count is exact: adding or removing a name in the list means changing this number as
    // well, so a name cannot drop out of the list unnoticed. Comment lines and blank lines are not
    // counted.
    EXPECT_EQ(count, 388);
}

TEST_F(AssetTest, EveryPictureDecodes) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(kAssets)) {
        if (entry.path().extension() != ".png") continue;
        ++count;
        const Image& img = picture(entry.path().filename().string());
        EXPECT_GT(img.w, 0) << entry.path();
        EXPECT_LE(img.w, 2048) << entry.path();
        EXPECT_LE(img.h, 2048) << entry.path();
        // Four bytes for each pixel is what Image::alpha and the tests that walk rgba directly
        // assume when they compute an index.
        EXPECT_EQ(img.rgba.size(), std::size_t(img.w) * img.h * 4) << entry.path();
    }
    // A lower bound, unlike the exact count of the name list, so further pictures may be added
    // freely. It keeps the test from passing on a folder that holds few pictures or none.
    EXPECT_GE(count, 369);
}

TEST(AssetDecoding, CorruptPictureIsRefused) {
    // The decoder the checks rely on must not take a damaged file for a picture.
    fs::path bad = fs::temp_directory_path() / "salon_assets_test_bad.png";
    {
        // The stream lives in its own block so that it is closed, and its bytes are written out,
        // before decode opens the same file.
        std::ofstream out(bad, std::ios::binary);
        // The first eight bytes are a valid PNG signature. The refusal must therefore come from
        // what follows it, which a check of the signature alone would let through.
        const char junk[] = "\x89PNG\r\n\x1a\nthis is not a picture";
        out.write(junk, sizeof junk);
    }
    std::string error;
    EXPECT_FALSE(decode(bad, &error));
    EXPECT_FALSE(error.empty());
    fs::remove(bad);
}

// ---- the pack against the pictures as drawn ---------------------------------------------------------

// How far a picture of the pack strays from its render, over the pixels either of them shows: the mean
// difference of the premultiplied channels (a colour counts as much as it is opaque), out of 255, and the
// share of those pixels that some channel puts off by more than 48.
struct LookDifference {
    double mean = 0, offShare = 0;
};

// Both pictures must have the same size: the loop runs over the length of a and reads b at the
// same offsets. The test on the pack asserts equal width and height before it calls this.
LookDifference lookDifference(const Image& a, const Image& b) {
    // Adding 127 before dividing by 255 rounds to the nearest value: 200 under alpha 51 gives
    // (10200 + 127) / 255 = 40. Alpha itself is channel 3 and is compared as it is.
    auto premultiplied = [](const std::uint8_t* p, int c) {
        return c == 3 ? p[3] : (p[c] * p[3] + 127) / 255;
    };
    double sum = 0;
    std::size_t shown = 0, off = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        const std::uint8_t *pa = &a.rgba[i], *pb = &b.rgba[i];
        // A pixel clear in both pictures may hold different colours that nobody can see. Counting
        // it would also let a large clear margin hide a bad drawing by pulling the mean down.
        if (pa[3] == 0 && pb[3] == 0) continue;
        ++shown;
        int worst = 0, total = 0;
        for (int c = 0; c < 4; ++c) {
            const int d = std::abs(premultiplied(pa, c) - premultiplied(pb, c));
            worst = std::max(worst, d);
            total += d;
        }
        sum += total / 4.0;
        // One channel is enough to make a pixel far off, so the worst channel decides here, while
        // the mean takes the average of all four. A strong change confined to one channel would be
        // softened in that average.
        off += worst > 48;
    }
    // With no visible pixel in either picture the divisions below would be 0 by 0. Two fully clear
    // pictures count as equal.
    if (shown == 0) return {};
    return {sum / double(shown), double(off) / double(shown)};
}

std::vector<std::string> packPictures() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kAssets))
        if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes the pictures come up, and fail, in the same
    // order on each run.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(AssetTest, PackPicturesLookLikeTheirRenders) {
    std::size_t packBytes = 0, renderBytes = 0;
    for (const std::string& name : packPictures()) {
        SCOPED_TRACE(name);
        std::string error;
        auto drawn = decode(kRenders / name, &error);
        // A missing or unreadable render ends the test, since its size and pixels are read just
        // below. The size checks assert for the same reason: lookDifference needs buffers of equal
        // length.
        ASSERT_TRUE(drawn) << "no render: " << error;
        const Image& packed = picture(name);
        ASSERT_EQ(packed.w, drawn->w);
        ASSERT_EQ(packed.h, drawn->h);
        const LookDifference d = lookDifference(*drawn, packed);
        // The mean may stray by one step of 255. The share of far pixels is the finer net for
        // local damage: in a fully visible 768 by 1024 picture, 0.001 allows 786 pixels out of
        // 786432.
        EXPECT_LE(d.mean, 1.0);
        EXPECT_LE(d.offShare, 0.001);
        packBytes += fs::file_size(kAssets / name);
        renderBytes += fs::file_size(kRenders / name);
    }
    // The download is what the pictures cost most of.
    EXPECT_LE(double(packBytes), 0.4 * double(renderBytes)) << packBytes << " bytes of " << renderBytes;
}

TEST(LookDifferenceMeasure, WeighsColourByOpacityAndCountsFarPixels) {
    auto image = [](std::vector<std::uint8_t> px) {
        Image img;
        img.w = int(px.size() / 4);
        img.h = 1;
        img.rgba = std::move(px);
        return img;
    };
    // A colour change of 200 under alpha 51 is 40 premultiplied: not far, and a quarter of it on average.
    LookDifference faint = lookDifference(image({0, 0, 0, 51}), image({200, 0, 0, 51}));
    EXPECT_NEAR(faint.mean, 10.0, 0.5);
    EXPECT_EQ(faint.offShare, 0.0);
    // Clear pixels do not dilute the mean; an opaque one turned clear is far off.
    LookDifference gone = lookDifference(image({9, 9, 9, 255, 0, 0, 0, 0}), image({9, 9, 9, 0, 5, 5, 5, 0}));
    // The first pixel loses 255 of alpha and 9 in each of three colours, (255 + 27) / 4 = 70.5.
    // The second is clear in both and is skipped; if it counted, the mean would be halved to 35.25
    // and the far share to 0.5.
    EXPECT_NEAR(gone.mean, (255 + 3 * 9) / 4.0, 0.5);
    EXPECT_EQ(gone.offShare, 1.0);
}

// Palette pictures, with their transparency chunk, load through the engine as they decode here: whole,
// and trimmed to the part that shows, with the size of the whole picture.
TEST_F(AssetTest, EngineLoadsPalettePicturesWholeAndTrimmed) {
    // The search paths belong to the engine's resource code, not to the cache made here, so the
    // test clears them again at its end.
    engine::resources::setSearchPaths({kAssets.string()});
    engine::TextureCache cache;
    // The texture is examined as soon as get returns, so the loading is not to be left to
    // background threads.
    cache.setLoaderThreads(0);
    cache.setTrimming(true);
    int palettes = 0;
    for (const std::string& name : packPictures()) {
        auto bytes = readBytes(kAssets / name);
        ASSERT_TRUE(bytes && bytes->size() > 25) << name;
        // In a PNG the signature takes 8 bytes, the header chunk's length and type 8, width and
        // height 8 and the bit depth 1, which puts the colour type at offset 25. The size check
        // above makes this index valid.
        if ((*bytes)[25] != 3) continue;  // the colour type in the header: 3 is a palette
        ++palettes;
        SCOPED_TRACE(name);
        const Image& expected = picture(name);
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        std::string error;
        ASSERT_TRUE(engine::decodePng(bytes->data(), bytes->size(), &w, &h, &rgba, &error)) << error;
        // The engine's decoder must agree with libspng byte for byte, including the colours of
        // clear pixels. The row comparison further down can then use the engine's result as the
        // whole picture.
        EXPECT_EQ(rgba, expected.rgba);
        engine::Ptr<engine::Texture> t = cache.get(name);
        ASSERT_FALSE(t->isPlaceholder());
        // A trimmed texture still reports the size of the whole picture. Sprites are centred and
        // hit-tested by that size, so reporting the stored part instead would move them and shrink
        // their touch areas.
        ASSERT_EQ(t->width(), expected.w);
        ASSERT_EQ(t->height(), expected.h);
        const engine::Texture::Box& box = t->storedBox();
        EXPECT_EQ(box, engine::keptBox(w, h, rgba));
        for (int y = 0; y < box.height; ++y) {
            // The stored rows are box.width pixels long, those of the whole picture w, so each
            // side needs its own offset. With a box at (10, 5), 20 wide, in a picture 100 wide,
            // stored row 2 starts at byte 2 * 20 * 4 = 160 and matches byte (7 * 100 + 10) * 4 =
            // 2840 of the whole.
            const std::uint8_t* kept = &t->pixels()[std::size_t(y) * box.width * 4];
            const std::uint8_t* whole = &rgba[(std::size_t(box.y + y) * w + box.x) * 4];
            ASSERT_TRUE(std::equal(kept, kept + std::size_t(box.width) * 4, whole)) << "row " << y;
        }
    }
    // Pictures without a palette are passed over in the loop, so without this bound the test would
    // succeed having checked nothing if the pack stopped using palettes.
    EXPECT_GE(palettes, 200);
    engine::resources::setSearchPaths({});
}

// Anything but a picture that fills the screen shows all of itself: a drawing that reaches its picture's
// edge is cut off flat there. The tray's board runs off the bottom and both sides of the screen.
TEST_F(AssetTest, PicturesEndInsideTheirEdges) {
    for (const std::string& name : packPictures()) {
        const Image& img = picture(name);
        if ((img.w == kDesignW && img.h == kDesignH) || name == "Panal.png") continue;
        // Each edge is a starting pixel, a step and a number of steps, so one loop can walk all
        // four. The corner pixels belong to two edges, and a drawing that reaches a corner is
        // reported for both.
        const struct {
            const char* side;
            int x0, y0, dx, dy, n;
        } edges[] = {{"top", 0, 0, 1, 0, img.w},
                     {"bottom", 0, img.h - 1, 1, 0, img.w},
                     {"left", 0, 0, 0, 1, img.h},
                     {"right", img.w - 1, 0, 0, 1, img.h}};
        for (const auto& e : edges) {
            int shown = 0;
            // Here even the faintest pixel counts, not just those above 32 as in the placement
            // checks: a soft shadow that is cut off shows a straight line too.
            for (int i = 0; i < e.n; ++i) shown += img.alpha(e.x0 + i * e.dx, e.y0 + i * e.dy) > 0;
            EXPECT_EQ(shown, 0) << name << " is cut at its " << e.side << " edge";
        }
    }
}

// The layers stacked at (384, 530) must be drawn on one canvas to line up.
std::vector<std::string> catCanvasLayers() {
    // The names are built from the naming scheme, not read from the folder, so a layer that is
    // missing fails when it is looked up. Each side adds 6 single layers and 8 shades of 7
    // pictures, 62 names, which makes 134 with the 10 listed here. A new layer or hair style has
    // to be added by hand.
    std::vector<std::string> names = {"white_eye.png",   "tail.png",      "L1_body.png",  "left_paw.png",
                                      "right_paw.png",   "cat_beard.png", "mustache.png", "face_exp_01.png",
                                      "face_exp_03.png", "L1_eye_5.png"};
    for (std::string side : {"left", "right"}) {
        for (std::string layer : {"_ear_back", "_ear_up", "_dust", "_soap_mask", "_shower_mask", "_hair"})
            names.push_back(side + layer + ".png");
        for (int n = 1; n <= 8; ++n) {
            names.push_back(numbered(side + "_ear_colour_%02d.png", n));
            for (std::string style : {"cut", "big_cut", "big", "short_curly", "curly", "big_curly"})
                names.push_back(numbered(side + "_" + style + "_hair_%02d.png", n));
        }
    }
    return names;
}

// Sprites are centred on their position, so a layer on a smaller canvas would shift against the
// others. One cropped to 700 wide would have its left edge at 384 - 350 = 34 instead of 0.
TEST_F(AssetTest, CatLayersShareOneCanvas) {
    for (const std::string& name : catCanvasLayers()) {
        const Image& img = picture(name);
        EXPECT_EQ(img.w, kDesignW) << name;
        EXPECT_EQ(img.h, kDesignH) << name;
    }
}

// Compares each pair of the 8 shades of a layer, 28 pairs, which catches a shade that was written
// out twice under different numbers. The comparison is exact, so shades that differ in a single
// byte pass.
TEST_F(AssetTest, RecolouredLayersDifferFromEachOther) {
    for (std::string side : {"left_", "right_"}) {
        for (std::string layer : {"ear_colour", "cut_hair", "big_cut_hair", "big_hair", "short_curly_hair",
                                  "curly_hair", "big_curly_hair"}) {
            for (int a = 1; a <= 8; ++a)
                for (int b = a + 1; b <= 8; ++b) {
                    std::string na = numbered(side + layer + "_%02d.png", a);
                    std::string nb = numbered(side + layer + "_%02d.png", b);
                    EXPECT_NE(picture(na).rgba, picture(nb).rgba) << na << " looks like " << nb;
                }
        }
    }
}

TEST_F(AssetTest, ItemsOfAFamilyAllDiffer) {
    // The number beside each pattern is how many items the family has, numbered from 1 without
    // gaps. A family that grows must be raised here, or its new items are not compared. Items and
    // their thumbnails are separate families, as the two are different pictures.
    const std::vector<std::pair<std::string, int>> families = {{"hair_band_%d.png", 15},
                                                               {"hair_band_thumb_%d.png", 15},
                                                               {"belt_%d.png", 12},
                                                               {"belt_thumb_%d.png", 12},
                                                               {"Locket_%d.png", 15},
                                                               {"Locket_thumb_%d.png", 15},
                                                               {"eye_%d.png", 15},
                                                               {"eye_thumb_%d.png", 15},
                                                               {"food_%d.png", 15},
                                                               {"food_thumb_%d.png", 15},
                                                               {"hair_colour_thumb_%02d.png", 8}};
    for (const auto& [pattern, n] : families)
        for (int a = 1; a <= n; ++a)
            for (int b = a + 1; b <= n; ++b)
                EXPECT_NE(picture(numbered(pattern, a)).rgba, picture(numbered(pattern, b)).rgba)
                    << numbered(pattern, a) << " looks like " << numbered(pattern, b);
}

// ---- hit areas -------------------------------------------------------------------------------------

TEST_F(AssetTest, SideZonesCoverEachSideWithoutOverlapping) {
    Box left = boxAt("back_hair.png", 235, 560);
    Box right = boxAt("back_hair.png", 535, 560);
    // Both zones use the same picture, so this bounds its width: with centres at 235 and 535 it
    // may be at most 300 wide.
    EXPECT_FALSE(left.intersects(right)) << left << " " << right;
    // Each zone holds its side's hair tuft, whatever its length.
    for (std::string style : {"cut", "big_cut", "short_curly", "curly"}) {
        auto l = opaqueBox("left_" + style + "_hair_01.png", 384, 530);
        auto r = opaqueBox("right_" + style + "_hair_01.png", 384, 530);
        ASSERT_TRUE(l && r) << style;
        // The middle of the visible hair has to lie in the zone, not the whole tuft, so long
        // styles may hang out of it.
        EXPECT_TRUE(left.contains((l->x0 + l->x1) / 2, (l->y0 + l->y1) / 2))
            << style << " " << *l << " " << left;
        EXPECT_TRUE(right.contains((r->x0 + r->x1) / 2, (r->y0 + r->y1) / 2))
            << style << " " << *r << " " << right;
    }
    // The cleaning overlays of a side lie on that side.
    for (std::string layer : {"dust", "soap_mask", "shower_mask", "hair"}) {
        auto l = opaqueBox("left_" + layer + ".png", 384, 530);
        auto r = opaqueBox("right_" + layer + ".png", 384, 530);
        ASSERT_TRUE(l && r) << layer;
        EXPECT_TRUE(left.intersects(*l)) << layer;
        EXPECT_TRUE(right.intersects(*r)) << layer;
        // A wide overlay could touch both zones, so intersecting its own side's zone does not
        // prove that left and right were not swapped. Comparing the middles does.
        EXPECT_LT((l->x0 + l->x1) / 2, (r->x0 + r->x1) / 2) << layer;
    }
}

TEST_F(AssetTest, ColourZonesMeetTheirTargets) {
    // A zone takes its size from eye_thumb_1.png, so a change to that thumbnail's dimensions
    // changes the areas tested here. target is the cat layer whose visible part the zone must
    // reach.
    struct Zone {
        double x, y;
        std::string target;
    };
    const std::vector<std::pair<Zone, Zone>> pairs = {
        {{250, 725, "left_cut_hair_01.png"}, {550, 725, "right_cut_hair_01.png"}},
        {{240, 775, "left_ear_back.png"}, {550, 775, "right_ear_back.png"}}};
    for (const auto& [l, r] : pairs) {
        Box lb = boxAt("eye_thumb_1.png", l.x, l.y);
        Box rb = boxAt("eye_thumb_1.png", r.x, r.y);
        EXPECT_FALSE(lb.intersects(rb)) << lb << " " << rb;
        for (const Zone* z : {&l, &r}) {
            Box zb = boxAt("eye_thumb_1.png", z->x, z->y);
            auto t = opaqueBox(z->target, 384, 530);
            ASSERT_TRUE(t) << z->target;
            EXPECT_TRUE(zb.intersects(*t)) << z->target << " " << *t << " zone " << zb;
        }
    }
}

TEST_F(AssetTest, ContactDotIsSmall) {
    const Image& dot = picture("hide_dott.png");
    EXPECT_GT(dot.w, 0);
    EXPECT_LE(dot.w, 16);
    EXPECT_LE(dot.h, 16);
}

TEST_F(AssetTest, ThumbnailsFitTheirSlots) {
    struct Family {
        std::string pattern;
        int count;
        std::vector<double> slots;
    };
    // The slots are 110 units apart with five to a page and 145 with four. That spacing is the
    // widest a thumbnail may be before it runs into its neighbour.
    const std::vector<double> five = {164, 274, 384, 494, 604}, four = {165, 310, 455, 600};
    const std::vector<Family> families = {
        {"hair_band_thumb_%d.png", 15, five}, {"Locket_thumb_%d.png", 15, five},
        {"eye_thumb_%d.png", 15, five},       {"food_thumb_%d.png", 15, five},
        {"belt_thumb_%d.png", 12, four},      {"hair_colour_thumb_%02d.png", 8, four}};
    Box frame = boxAt("thum_pnl.png", 384, 230);
    Box prev = boxAt("thum_prev.png", 50, 230);
    Box next = boxAt("thum_next.png", 718, 230);
    Box close = boxAt("thumb_close.png", 665, 310);
    for (const Family& f : families) {
        for (int k = 1; k <= f.count; ++k) {
            std::string name = numbered(f.pattern, k);
            // Thumbnails fill the slots page by page: number 7 of a five-slot family gets (7 - 1)
            // % 5 = 1, the second slot, at x = 274.
            std::size_t slot = (k - 1) % f.slots.size();
            Box b = boxAt(name, f.slots[slot], 230);
            SCOPED_TRACE(name);
            // The last slot has no neighbour on its right. Elsewhere the same picture is placed in
            // the next slot to stand for the neighbour, which holds each thumbnail to the slot
            // spacing by its own width.
            if (slot + 1 < f.slots.size()) {
                EXPECT_FALSE(b.intersects(boxAt(name, f.slots[slot + 1], 230))) << b;
            }
            EXPECT_FALSE(b.intersects(prev)) << b << " prev " << prev;
            EXPECT_FALSE(b.intersects(next)) << b << " next " << next;
            EXPECT_FALSE(b.intersects(close)) << b << " close " << close;
            EXPECT_GE(b.y0, frame.y0);
            EXPECT_LE(b.y1, frame.y1);
        }
    }
    EXPECT_GE(frame.x0, 0);
    EXPECT_LE(frame.x1, kDesignW);
}

// Where each tray tool lies while its group is shown; the eye tool is three sprites that move as one.
struct TrayTool {
    // pictures and at run in parallel: the sprite named at index i lies at position i, so both
    // must have the same length, and at least one entry, as the test reads index 0
    // unconditionally.
    std::vector<std::string> pictures;
    std::vector<std::array<double, 2>> at;
};

TEST_F(AssetTest, TrayToolsOfAGroupDoNotOverlap) {
    const std::vector<std::vector<TrayTool>> groups = {
        {{{"shampoo_btl_desk.png"}, {{130, 100}}},
         {{"dryer_desk.png"}, {{270, 75}}},
         {{"hair_comb_desk.png"}, {{440, 55}}},
         {{"scissor_desk.png"}, {{610, 70}}}},
        {{{"grow_spray_desk.png"}, {{140, 100}}},
         {{"ju_comb.png"}, {{290, 60}}},
         {{"curly-hair_desk.png"}, {{470, 50}}},
         {{"strating_hair_desk.png"}, {{625, 70}}}},
        {{{"hair_dye_box.png"}, {{200, 100}}},
         {{"hair_dye_brush.png"}, {{270, 120}}},
         {{"ear_color_btl.png"}, {{580, 95}}},
         {{"ear_color_brush_desk.png"}, {{550, 50}}}},
        {{{"nail_cutter_desk.png"}, {{180, 80}}},
         {{"hair_band.png"}, {{400, 60}}},
         {{"belt_desk.png"}, {{600, 70}}}},
        {{{"Locket.png"}, {{180, 80}}},
         {{"eye_box.png", "eye_lid.png", "eye_desk.png"}, {{400, 60}, {300, 35}, {360, 60}}},
         {{"food_tray_desk.png"}, {{600, 70}}}},
    };
    Box prevBtn = boxAt("prev_btn.png", 39.565323, 83.703491);
    Box nextBtn = boxAt("next_btn.png", 729.43219, 83.703491);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<Box> boxes;
        for (const TrayTool& t : groups[g]) {
            // The box of a tool made of several sprites grows to span them all, including the gaps
            // between them, so a neighbouring tool may not sit in such a gap either.
            Box b = boxAt(t.pictures[0], t.at[0][0], t.at[0][1]);
            for (std::size_t i = 1; i < t.pictures.size(); ++i)
                b = b.unite(boxAt(t.pictures[i], t.at[i][0], t.at[i][1]));
            boxes.push_back(b);
            // The tray buttons are hit-tested even while transparent, so no tool may lie under them.
            EXPECT_FALSE(b.intersects(prevBtn)) << t.pictures[0] << " " << b;
            EXPECT_FALSE(b.intersects(nextBtn)) << t.pictures[0] << " " << b;
            EXPECT_GE(b.y0, 0) << t.pictures[0];
        }
        // Tools are compared within their group alone; positions are reused between groups, such
        // as (400, 60), where two groups place something. boxes follows the order of groups[g], so
        // an index names the same tool in both.
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j]))
                    << "group " << g + 1 << ": " << groups[g][i].pictures[0] << " " << boxes[i] << " and "
                    << groups[g][j].pictures[0] << " " << boxes[j];
    }
}

// ---- placement on the cat --------------------------------------------------------------------------

TEST_F(AssetTest, EyesShowThroughTheHolesOfTheBody) {
    for (int n = 1; n <= 15; ++n) {
        std::string eye = numbered("eye_%d.png", n);
        Box b = boxAt(eye, 397, 593);
        int outside = 0;
        // Adding 0.5 samples the middle of a pixel rather than its border. A point counts when the
        // eye is visible and the body is more than half opaque there, and fewer than 40 such
        // points are tolerated along the rim.
        for (double y = b.y0 + 0.5; y < b.y1; y += 1)
            for (double x = b.x0 + 0.5; x < b.x1; x += 1)
                if (alphaAt(eye, 397, 593, x, y) > 32 && alphaAt("L1_body.png", 384, 530, x, y) > 128)
                    ++outside;
        EXPECT_LT(outside, 40) << eye << " draws " << outside << " pixels over the fur";
    }
    // Whatever the body leaves open around the eyes, the white of the eyes fills.
    Box eyes = boxAt("eye_13.png", 397, 593);
    int gaps = 0;
    // The picture of eye_13 gives the area to search, not the pixels. A point is a gap when
    // neither the body nor the white reaches an opacity of 200, so two half-clear layers over each
    // other still count as a gap.
    for (double y = eyes.y0 + 0.5; y < eyes.y1; y += 1)
        for (double x = eyes.x0 + 0.5; x < eyes.x1; x += 1)
            if (alphaAt("L1_body.png", 384, 530, x, y) < 200 &&
                alphaAt("white_eye.png", 384, 530, x, y) < 200)
                ++gaps;
    EXPECT_LT(gaps, 40);
}

TEST_F(AssetTest, WornThingsSitOnTheCat) {
    struct Spot {
        const char* what;
        double x, y;
    };
    // These are the centres at which the worn things and lice are placed. Each must fall on a
    // pixel of the body more than half opaque, so moving one, or redrawing the body, needs this
    // table checked.
    for (const Spot& s : {Spot{"mouth", 390, 485}, Spot{"food dot", 400, 495}, Spot{"hair band", 407, 757},
                          Spot{"collar", 400, 383}, Spot{"locket", 405, 342}, Spot{"louse 1", 375, 750},
                          Spot{"louse 2", 435, 765}, Spot{"louse 3", 390, 800}})
        EXPECT_GT(alphaAt("L1_body.png", 384, 530, s.x, s.y), 128) << s.what << " is not on the cat";
    // The little nails peek out of the front paws.
    for (auto [paw, x] : {std::pair{"left_paw.png", 340.0}, std::pair{"right_paw.png", 468.0}}) {
        // The nail's own box is enough as the search region, since no overlap can lie outside it.
        // Opaque pixels must meet here; touching boxes would prove little, because the paw layers
        // are as large as the whole canvas.
        Box nail = boxAt("nail.png", x, 107);
        EXPECT_TRUE(opaqueOverlap("nail.png", x, 107, nail, paw, 384, 530)) << paw;
    }
    // Worn pictures overlap what the dragged tool is tested against.
    EXPECT_TRUE(boxAt("hair_band_1.png", 407, 757).intersects(*opaqueBox("L1_body.png", 384, 530)));
    EXPECT_FALSE(boxAt("belt_1.png", 400, 383).intersects(boxAt("eye_13.png", 397, 593)));
    // The shower head hangs from the top edge.
    Box shower = boxAt("shower.png", 400, 933);
    // With the centre at y = 933 the picture may be 184 high: half of that, 92, reaches 1025, the
    // one unit allowed above the screen.
    EXPECT_LE(shower.y1, kDesignH + 1);
    EXPECT_GT(shower.y0, 800);
}

// ---- close-ups and shades --------------------------------------------------------------------------

TEST_F(AssetTest, ShadeIsAFullScreenTranslucentDark) {
    const Image& shade = picture("tranceperant.png");
    ASSERT_EQ(shade.w, kDesignW);
    ASSERT_EQ(shade.h, kDesignH);
    // Looks at one pixel in 997, about 789 of the 786432. As 997 shares no factor with the width
    // of 768, the samples move through the columns from row to row instead of running down the
    // same few.
    for (std::size_t i = 0; i < shade.rgba.size(); i += 4 * 997) {
        EXPECT_GE(shade.rgba[i + 3], 100);
        EXPECT_LE(shade.rgba[i + 3], 230);
        // The limit is on the sum of the three channels, an average of 64, so a tint in one of
        // them is allowed if the others are darker.
        EXPECT_LE(shade.rgba[i] + shade.rgba[i + 1] + shade.rgba[i + 2], 3 * 64);
    }
}

TEST_F(AssetTest, CloseUpsFillTheScreen) {
    for (const char* name : {"paw_left_bg.png", "paw_right_bg.png", "ju_hair_bg.png"}) {
        const Image& img = picture(name);
        ASSERT_EQ(img.w, kDesignW) << name;
        ASSERT_EQ(img.h, kDesignH) << name;
        // The four corners stand for the whole picture, being the places a drawing with rounded or
        // soft borders leaves clear first. A clear corner would let the scene behind the close-up
        // show through.
        for (auto [x, y] :
             {std::pair{0, 0}, {kDesignW - 1, 0}, {0, kDesignH - 1}, {kDesignW - 1, kDesignH - 1}})
            EXPECT_EQ(img.alpha(x, y), 255) << name << " corner " << x << "," << y;
    }
    const Image& fur = picture("ju_hair.png");
    EXPECT_EQ(fur.w, kDesignW);
    EXPECT_EQ(fur.h, kDesignH);
}

TEST_F(AssetTest, NailPiecesSitOnTheToesApartFromEachOther) {
    struct Nail {
        const char* tip;
        const char* rest;
        double x, y;
    };
    const std::vector<Nail> nails = {{"left_cut_nail_02.png", "left_cut_nail_01.png", 247, 310},
                                     {"left_cut_nail_01_02.png", "left_cut_nail_01_01.png", 335, 271},
                                     {"right_cut_nail_02.png", "right_cut_nail_01.png", 453, 268},
                                     {"right_cut_nail_01_02.png", "right_cut_nail_01_01.png", 542, 310}};
    std::vector<Box> boxes;
    for (const Nail& n : nails) {
        auto tip = opaqueBox(n.tip, n.x, n.y);
        auto rest = opaqueBox(n.rest, n.x, n.y);
        ASSERT_TRUE(tip && rest) << n.tip;
        // The tip is cut first, so it hangs below the rest of the nail.
        EXPECT_LT(tip->y0, rest->y0) << n.tip;
        // Tip and rest share one position and are joined here, whole pictures with their clear
        // margins. The pairs compared below are therefore the touch areas of complete nails, not
        // just their visible parts.
        boxes.push_back(boxAt(n.tip, n.x, n.y).unite(boxAt(n.rest, n.x, n.y)));
        // The root of the nail is hidden in a toe of the paw picture.
        for (const char* paw : {"paw_left_bg.png", "paw_right_bg.png"})
            EXPECT_GT(alphaAt(paw, 384, 512, (rest->x0 + rest->x1) / 2, rest->y1 - 2), 200) << paw;
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << nails[i].tip << " and " << nails[j].tip;
    Box cutter = boxAt("nail_cutter_1.png", 640, 250);
    // The cutter may stick out 20 units past the right edge. From x = 640 that allows a width of
    // 296.
    EXPECT_LE(cutter.x1, kDesignW + 20);
    EXPECT_EQ(picture("nail_cutter_1.png").w, picture("nail_cutter_2.png").w);
}

TEST_F(AssetTest, BigLiceStayOnScreenWhileCrawling) {
    for (auto [x, y] : {std::pair{195.0, 300.0},
                        {260.0, 640.0},
                        {585.0, 670.0},
                        {285.0, 680.0},
                        {577.0, 272.0},
                        {358.0, 282.0}}) {
        // The whole picture must stay on the screen at each of these positions. The tightest are x
        // = 585, which leaves 183 units to the right edge and so a width of at most 366, and y =
        // 272, which allows a height of 544.
        Box b = boxAt("big_ju_01.png", x, y);
        EXPECT_GE(b.x0, 0);
        EXPECT_LE(b.x1, kDesignW);
        EXPECT_GE(b.y0, 0);
        EXPECT_LE(b.y1, kDesignH);
    }
    EXPECT_EQ(picture("small_ju_01.png").w, picture("small_ju_02.png").w);
    EXPECT_LE(picture("small_ju_01.png").w, 60);
}

// ---- particle definitions --------------------------------------------------------------------------

// The key-value pairs of a property list's top dictionary, values as their text.
std::optional<std::map<std::string, std::string>> readPlist(const fs::path& p, std::string* error) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_file(p.c_str());
    if (!r) {
        *error = r.description();
        return std::nullopt;
    }
    // pugixml answers a missing child with an empty node, so the chain is valid on a document
    // without a plist element, and one check afterwards covers both levels.
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) {
        *error = "no <plist><dict>";
        return std::nullopt;
    }
    std::map<std::string, std::string> out;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        // The element right after a key is its value. pugixml drops text that is nothing but white
        // space by default, so the line breaks between the elements do not get in the way. A
        // second key in that place means the first has no value.
        pugi::xml_node value = key.next_sibling();
        if (!value || std::string(value.name()) == "key") {
            *error = std::string("key without a value: ") + key.text().get();
            return std::nullopt;
        }
        // Values are kept as text and converted where needed. If a key occurs twice, the later
        // value replaces the earlier one.
        out[key.text().get()] = value.text().get();
    }
    return out;
}

std::vector<std::uint8_t> base64(const std::string& text) {
    std::vector<std::uint8_t> out;
    unsigned acc = 0;
    int bits = 0;
    for (char ch : text) {
        int v = ch >= 'A' && ch <= 'Z'   ? ch - 'A'
                : ch >= 'a' && ch <= 'z' ? ch - 'a' + 26
                : ch >= '0' && ch <= '9' ? ch - '0' + 52
                : ch == '+'              ? 62
                : ch == '/'              ? 63
                                         : -1;
        // Characters outside the alphabet are skipped, which covers the line breaks of wrapped
        // data and the padding at the end.
        if (v < 0) continue;
        acc = acc << 6 | unsigned(v);
        bits += 6;
        // Six bits come in at a time and a byte goes out once eight are waiting. For "TW" the
        // values 19 and 22 make 1238 in 12 bits; shifting out the 4 spare bits leaves 77, the
        // letter M. Older bits fall off the top of acc and the cast drops the rest; fewer than
        // eight bits left at the end are discarded.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(std::uint8_t(acc >> bits));
        }
    }
    return out;
}

std::vector<std::uint8_t> gunzip(const std::vector<std::uint8_t>& in) {
    z_stream z{};
    std::vector<std::uint8_t> out;
    // Adding 16 to the window bits tells zlib to expect a gzip header and trailer instead of its
    // own format.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return out;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    std::uint8_t buf[16384];
    int rc = Z_OK;
    // Each pass fills the buffer afresh and appends what was written. The loop ends at the end of
    // the stream or on an error, and input that stops early ends it too, as inflate then reports
    // that it can make no progress.
    while (rc == Z_OK) {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    }
    inflateEnd(&z);
    // Partly unpacked data is thrown away, so an empty result stands for a failure and the caller
    // needs to check nothing but the size.
    if (rc != Z_STREAM_END) out.clear();
    return out;
}

TEST_F(AssetTest, ParticleDefinitionsAreCompleteAndNameTheirTextures) {
    // The flag tells a short burst (true) from an emitter that runs until it is stopped (false);
    // the two kinds are held to different durations below.
    const std::vector<std::pair<std::string, bool>> defs = {
        {"Back_Stars.plist", false},     {"drayer_part.plist", false},    {"main_drayer_part.plist", false},
        {"BG_Shower.plist", false},      {"shampooBubbles.plist", false}, {"sprey_part_2.plist", false},
        {"smoke1.plist", false},         {"cleaningSpray.plist", true},   {"hairCuttingPlist.plist", true},
        {"Clean_Stars_part.plist", true}};
    const char* required[] = {"maxParticles",
                              "duration",
                              "emitterType",
                              "particleLifespan",
                              "angle",
                              "angleVariance",
                              "speed",
                              "gravityx",
                              "gravityy",
                              "sourcePositionVariancex",
                              "startParticleSize",
                              "finishParticleSize",
                              "startColorRed",
                              "startColorAlpha",
                              "finishColorAlpha",
                              "blendFuncSource",
                              "blendFuncDestination",
                              "textureFileName"};
    int embedded = 0;
    std::vector<std::string> looks;
    for (const auto& [name, burst] : defs) {
        SCOPED_TRACE(name);
        std::string error;
        auto d = readPlist(kAssets / name, &error);
        ASSERT_TRUE(d) << error;
        for (const char* key : required) EXPECT_TRUE(d->count(key)) << "no " << key;
        // A key that is absent reads as 0, which fails the checks for a positive value.
        // particleLifespanVariance is not among the required keys, and for it 0 is a fitting
        // default.
        auto num = [&](const char* key) { return d->count(key) ? std::stod(d->at(key)) : 0.0; };
        EXPECT_GT(num("maxParticles"), 0);
        EXPECT_GT(num("particleLifespan"), 0);
        EXPECT_TRUE(fs::is_regular_file(kAssets / (*d)["textureFileName"])) << (*d)["textureFileName"];
        // The editors' rate: maxParticles spread over one lifespan.
        double rate = num("maxParticles") / num("particleLifespan");
        if (burst) {
            EXPECT_GT(num("duration"), 0);
            // The last particle appears at the end of the duration and may outlive the mean
            // lifespan by the variance, so this sum is the time until the burst has vanished.
            EXPECT_LE(num("duration") + num("particleLifespan") + num("particleLifespanVariance"), 1.2);
            // For example, 30 particles with a lifespan of 0.5 are emitted at 60 a second, and a
            // duration of 0.1 then gives 6 of them, above the limit of 4.
            EXPECT_GE(rate * num("duration"), 4.0) << "a burst of almost nothing";
        } else {
            // In this format a duration of -1 marks an emitter without an end.
            EXPECT_EQ(num("duration"), -1.0);
        }
        if (d->count("textureImageData")) {
            ++embedded;
            std::vector<std::uint8_t> png = gunzip(base64((*d)["textureImageData"]));
            ASSERT_GE(png.size(), 8u);
            EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
        }
        // The texts are joined into one key for the look. Definitions that agree in texture, red,
        // angle and speed count as the same even if other values differ. Sorting afterwards puts
        // equal keys side by side, where adjacent_find sees them.
        looks.push_back((*d)["textureFileName"] + (*d)["startColorRed"] + (*d)["angle"] + (*d)["speed"]);
    }
    EXPECT_GE(embedded, 1);
    std::sort(looks.begin(), looks.end());
    EXPECT_EQ(std::adjacent_find(looks.begin(), looks.end()), looks.end()) << "two definitions look the same";
}

// ---- sounds ----------------------------------------------------------------------------------------

struct Mp3Info {
    int frames = 0;
    int sampleRate = 0;
    double seconds = 0;
    std::string error;
};

// Walks the MPEG audio frames of a file from its first to its last byte; any gap or foreign data is
// an error, so a WAV renamed to .mp3 or a truncated file is caught.
Mp3Info scanMp3(const std::vector<std::uint8_t>& b) {
    // Layer III bit rates in kbit/s by the header's four-bit index, the first row for MPEG-1 and
    // the second for MPEG-2 and 2.5. The zeros at both ends are indexes that give no usable rate;
    // the header check rejects them before the table is read.
    static const int kBitrates[2][16] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
    static const int kRates[3] = {44100, 48000, 32000};
    Mp3Info info;
    std::size_t pos = 0;
    // A leading ID3v2 tag is jumped over. Its size is stored in four bytes of seven bits each and
    // leaves out the 10-byte header: size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the first
    // frame is expected at byte 267.
    if (b.size() >= 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3')
        pos = 10 + ((b[6] & 0x7f) << 21 | (b[7] & 0x7f) << 14 | (b[8] & 0x7f) << 7 | (b[9] & 0x7f));
    double samples = 0;
    while (pos + 4 <= b.size()) {
        // An ID3v1 tag is exactly the last 128 bytes of a file. The same three letters elsewhere
        // fall through to the header check and are refused as foreign data.
        if (b[pos] == 'T' && b[pos + 1] == 'A' && b[pos + 2] == 'G' && b.size() - pos == 128) break;
        unsigned h =
            unsigned(b[pos]) << 24 | unsigned(b[pos + 1]) << 16 | unsigned(b[pos + 2]) << 8 | b[pos + 3];
        int version = (h >> 19) & 3, layer = (h >> 17) & 3, br = (h >> 12) & 15, sr = (h >> 10) & 3;
        int padding = (h >> 9) & 1;
        // A header starts with eleven set bits. Version 1 and sample rate index 3 are reserved,
        // and layer value 1 means Layer III. Rejecting the reserved values here also keeps the
        // index into kRates in range.
        if ((h & 0xffe00000u) != 0xffe00000u || version == 1 || layer != 1 || br == 0 || br == 15 ||
            sr == 3) {
            info.error = "no frame header at byte " + std::to_string(pos);
            return info;
        }
        bool mpeg1 = version == 3;
        // The table holds the MPEG-1 rates; MPEG-2 halves them and MPEG-2.5 quarters them, so
        // 48000 becomes 24000 or 12000.
        int rate = kRates[sr] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
        int bitrate = kBitrates[mpeg1 ? 0 : 1][br] * 1000;
        // The length in bytes, header included, leads to the next frame. The header ff fb 90 00
        // means MPEG-1, 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 = 417 after rounding down,
        // plus one byte if the padding bit is set.
        std::size_t len = (mpeg1 ? 144 : 72) * bitrate / rate + padding;
        if (info.sampleRate && rate != info.sampleRate) {
            info.error = "sample rate changes";
            return info;
        }
        info.sampleRate = rate;
        ++info.frames;
        samples += mpeg1 ? 1152 : 576;
        pos += len;
    }
    // pos moves ahead by the length a header promises, so it ends past the data when the last
    // frame is incomplete.
    if (pos > b.size()) info.error = "last frame cut short";
    if (info.frames < 2) info.error = "no audio frames";
    // The first frame of an encoder's gapless header carries no audio.
    if (info.sampleRate) info.seconds = (samples - 1152) / info.sampleRate;
    return info;
}

TEST(Mp3Scan, RefusesWhatIsNotMpegAudio) {
    std::vector<std::uint8_t> wav = {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E'};
    EXPECT_FALSE(scanMp3(wav).error.empty());
    // One valid 128 kbit/s frame header followed by too few bytes: truncated.
    std::vector<std::uint8_t> cut = {0xff, 0xfb, 0x90, 0x00, 0, 0, 0, 0};
    EXPECT_FALSE(scanMp3(cut).error.empty());
}

TEST_F(AssetTest, SoundsAreMp3OfTheRightLength) {
    struct Sound {
        const char* name;
        double minSeconds, maxSeconds;
    };
    for (const Sound& s :
         {Sound{"BG.mp3", 20, 120}, Sound{"Button.mp3", 0.05, 1.5}, Sound{"Complete.mp3", 0.3, 1.5},
          Sound{"Mask.mp3", 0.1, 1.5}, Sound{"Pimple Burst.mp3", 0.3, 1.5}, Sound{"Shower.mp3", 0.5, 1.5},
          Sound{"Slide.mp3", 0.1, 1.5}, Sound{"Tap_Sound.mp3", 0.02, 1.5}, Sound{"Twizzer.mp3", 0.2, 1.5}}) {
        auto bytes = readBytes(kAssets / s.name);
        ASSERT_TRUE(bytes) << s.name;
        Mp3Info info = scanMp3(*bytes);
        // scanMp3 leaves seconds at 0 when it stops at a bad header, so such a file fails the
        // minimum length as well; this message names the actual cause.
        EXPECT_TRUE(info.error.empty()) << s.name << ": " << info.error;
        EXPECT_GE(info.seconds, s.minSeconds) << s.name;
        EXPECT_LT(info.seconds, s.maxSeconds) << s.name;
    }
}

// The level of a sound as the game hears it: the whole file decoded by the mixer, as RMS in dB of full
// scale. Empty when the mixer cannot decode it.
std::optional<double> rmsDb(const fs::path& file) {
    // Despite its name the call also reads MP3, and it converts the sound to the format of the
    // open device. The mixer must therefore be open already, and the cast below holds because
    // SoundLevelTest opens it with 16-bit samples.
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) return std::nullopt;
    const auto* samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    const std::size_t n = chunk->alen / sizeof(std::int16_t);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += double(samples[i]) * samples[i];
    // The samples are no longer needed once summed. Freeing here, ahead of the check for an empty
    // sound, covers both returns.
    Mix_FreeChunk(chunk);
    if (n == 0) return std::nullopt;
    // Full scale gives 0 dB, and a constant level of half that about -6. The small addend keeps
    // the logarithm finite: pure silence comes out as -120.
    return 10 * std::log10(sum / double(n) / (32768.0 * 32768.0) + 1e-12);
}

// Opens the mixer at 16-bit mono for the tests of one suite and closes it after.
class SoundLevelTest : public AssetTest {
  protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        // The steps depend on one another and stop at the first that fails. Passing 0 as the last
        // argument allows no change of format, so the samples are 16-bit mono whatever the device
        // uses. A failure is just recorded here, and the test asserts opened_ before loading a
        // sound.
        opened_ = SDL_Init(SDL_INIT_AUDIO) == 0 && (Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) != 0 &&
                  Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 1, 1024, nullptr, 0) == 0;
    }
    static void TearDownTestSuite() {
        if (opened_) Mix_CloseAudio();
        Mix_Quit();
        SDL_Quit();
    }
    static bool opened_;
};
bool SoundLevelTest::opened_ = false;

TEST_F(SoundLevelTest, EveryEffectIsAsLoudAsTheOthers) {
    ASSERT_TRUE(opened_) << "the mixer did not open: " << Mix_GetError();
    std::map<std::string, double> levels;
    for (const auto& entry : fs::directory_iterator(kAssets)) {
        const std::string name = entry.path().filename().string();
        // The music lies under everything and has a level of its own.
        if (entry.path().extension() != ".mp3" || name == "BG.mp3") continue;
        auto db = rmsDb(entry.path());
        ASSERT_TRUE(db) << name << ": " << Mix_GetError();
        levels[name] = *db;
    }
    // Guards the comparison below, which takes a median of the other sounds and would read an
    // empty list if there were just one.
    ASSERT_GE(levels.size(), 8u);
    for (const auto& [name, db] : levels) {
        std::vector<double> others;
        for (const auto& [other, odb] : levels)
            if (other != name) others.push_back(odb);
        // The median lets one odd sound stand out without shifting the yardstick for the rest as a
        // mean would. With an even number it is the middle of two: levels of -18, -17, -16 and -15
        // give -16.5, so -19.5 to -13.5 is accepted.
        std::sort(others.begin(), others.end());
        const std::size_t k = others.size();
        const double median = k % 2 ? others[k / 2] : (others[k / 2 - 1] + others[k / 2]) / 2;
        EXPECT_NEAR(db, median, 3.0) << name << " is " << db << " dBFS RMS, the others' median " << median;
        // If all effects were equally faint, each would still match the others' median, so a fixed
        // floor is needed as well.
        EXPECT_GT(db, -30.0) << name << " is nearly silent";
    }
}

}  // namespace
