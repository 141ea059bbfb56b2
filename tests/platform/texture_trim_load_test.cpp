// Trimming at load: the texture keeps only the part of a picture that shows something (plus a transparent
// pixel around it where there is room), while its size, and so every sprite's content size, bounding box
// and hit test, stay those of the whole picture. The same whatever path loads the file: get() on the
// calling thread, preload(), or a background batch - and a background batch still reports a corrupt file
// once, in order, and never leaves a texture without pixels.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "platform/core/png_write.h"
#include "platform/core/resources.h"
#include "platform/core/session_record.h"
#include "platform/core/sprite.h"
#include "platform/core/texture_loader.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;
using Box = Texture::Box;

// A picture of w x h clear pixels with an opaque rectangle (x, y, rw, rh) of colours that differ by pixel.
std::vector<std::uint8_t> picture(int w, int h, Box opaque, std::uint8_t alpha = 255) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4, 0);
    for (int y = opaque.y; y < opaque.y + opaque.height; ++y) {
        for (int x = opaque.x; x < opaque.x + opaque.width; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x * 7);
            p[1] = std::uint8_t(y * 13);
            p[2] = std::uint8_t(x + y);
            p[3] = alpha;
        }
    }
    return px;
}

struct TrimCase {
    const char* name;
    int w, h;
    Box opaque;  // width 0: nothing opaque
    std::uint8_t alpha;
    Box kept;
};

const TrimCase kCases[] = {
    // The box grows by one clear pixel on every side.
    {"middle", 40, 30, {10, 5, 8, 6}, 255, {9, 4, 10, 8}},
    // Faint pixels count: only alpha 0 is trimmed.
    {"faint", 40, 30, {10, 5, 8, 6}, 1, {9, 4, 10, 8}},
    // Touching the edges: no room for the clear pixel there.
    {"corner", 40, 30, {0, 0, 5, 4}, 255, {0, 0, 6, 5}},
    {"far_corner", 40, 30, {35, 26, 5, 4}, 255, {34, 25, 6, 5}},
    {"single_pixel", 40, 30, {20, 15, 1, 1}, 255, {19, 14, 3, 3}},
    // Nothing to trim.
    {"full", 12, 9, {0, 0, 12, 9}, 255, {0, 0, 12, 9}},
    {"one_by_one", 1, 1, {0, 0, 1, 1}, 255, {0, 0, 1, 1}},
    // Fully transparent: the top-left pixel stays, so there is always something to upload.
    {"clear", 64, 48, {0, 0, 0, 0}, 255, {0, 0, 1, 1}},
    {"clear_one_by_one", 1, 1, {0, 0, 0, 0}, 255, {0, 0, 1, 1}},
};

std::vector<std::uint8_t> cropped(const std::vector<std::uint8_t>& px, int w, Box b) {
    std::vector<std::uint8_t> out;
    for (int y = b.y; y < b.y + b.height; ++y) {
        const auto* row = &px[(std::size_t(y) * w + b.x) * 4];
        out.insert(out.end(), row, row + std::size_t(b.width) * 4);
    }
    return out;
}

class TextureTrimLoadTest : public coretest::CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        dir = fs::path(::testing::TempDir()) / ("texture_trim_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        for (const TrimCase& c : kCases) {
            ASSERT_TRUE(writePng((dir / (std::string(c.name) + ".png")).string(), c.w, c.h,
                                 picture(c.w, c.h, c.opaque, c.alpha)));
        }
        resources::setSearchPaths({dir.string()});
        log::clear();
    }
    void TearDown() override {
        resources::setSearchPaths({"."});
        fs::remove_all(dir);
        CoreTest::TearDown();
    }

    // Every case as the cache loaded it, checked against the table.
    void expectTrimmedAsTheTableSays(const char* how) {
        TextureCache& cache = director().textureCache();
        for (const TrimCase& c : kCases) {
            SCOPED_TRACE(std::string(how) + ": " + c.name);
            Ptr<Texture> t = cache.find(std::string(c.name) + ".png");
            ASSERT_TRUE(t);
            EXPECT_FALSE(t->isPlaceholder());
            EXPECT_EQ(t->size(), Size(float(c.w), float(c.h)));
            EXPECT_EQ(t->storedBox(), c.kept);
            EXPECT_EQ(t->isTrimmed(), !(c.kept == Box{0, 0, c.w, c.h}));
            const std::vector<std::uint8_t> expected = cropped(picture(c.w, c.h, c.opaque, c.alpha), c.w, c.kept);
            EXPECT_EQ(t->pixels(), expected);
            // Let go after an upload, the pixels come back the same from the file's bytes.
            const std::size_t held = t->heldBytes(), pixelBytes = t->pixels().capacity();
            t->releasePixels();
            EXPECT_EQ(t->heldBytes(), held - pixelBytes);
            EXPECT_EQ(t->pixels(), expected);
            EXPECT_EQ(t->storedBox(), c.kept);
        }
        EXPECT_EQ(engine::sessionRecord().logLines().size(), 0u);
    }

    std::vector<std::string> allNames() const {
        std::vector<std::string> names;
        for (const TrimCase& c : kCases) names.push_back(std::string(c.name) + ".png");
        return names;
    }

    fs::path dir;
};

TEST_F(TextureTrimLoadTest, EveryLoadingPathKeepsTheSameBoxAndPixels) {
    TextureCache& cache = director().textureCache();
    for (const std::string& n : allNames()) cache.get(n);
    expectTrimmedAsTheTableSays("get");

    cache.removeAllTextures();
    cache.preload(allNames());
    expectTrimmedAsTheTableSays("preload");

    for (int threads : {-1, 1, 0}) {
        cache.removeAllTextures();
        cache.setLoaderThreads(threads);
        cache.beginBackgroundLoading();
        for (const std::string& n : allNames()) cache.get(n);
        cache.finishBackgroundLoading();
        expectTrimmedAsTheTableSays(("background, threads " + std::to_string(threads)).c_str());
    }
}

// Pictures that cannot be decoded again keep their pixels when a canvas lets them go.
TEST_F(TextureTrimLoadTest, TexturesMadeInMemoryAndPlaceholdersKeepTheirPixels) {
    Ptr<Texture> missing = director().textureCache().get("no_such_file.png");
    log::clear();
    for (const Ptr<Texture>& t : {Texture::fromPixels("made", 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}),
                                  Texture::fromPixelsTrimmed("trimmed", 40, 30, picture(40, 30, {3, 4, 5, 6})),
                                  Texture::placeholder("checker"), missing}) {
        SCOPED_TRACE(t->name());
        const std::vector<std::uint8_t> before = toByteVector(t->pixels());
        const std::size_t held = t->heldBytes();
        t->releasePixels();
        EXPECT_EQ(t->heldBytes(), held);
        EXPECT_EQ(t->pixels(), before);
    }
}

TEST_F(TextureTrimLoadTest, SpritesOfTrimmedPicturesMeasureAndHitLikeTheWholePicture) {
    for (const TrimCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Ptr<Sprite> trimmed = Sprite::create(std::string(c.name) + ".png");
        Ptr<Sprite> whole = Sprite::createWithTexture(
            Texture::fromPixels("whole", c.w, c.h, picture(c.w, c.h, c.opaque, c.alpha)));
        ASSERT_TRUE(trimmed->texture()->isTrimmed() || c.kept == (Box{0, 0, c.w, c.h}));
        for (Ptr<Sprite> s : {trimmed, whole}) {
            s->setPosition(Vec2(300.5f, 200.25f));
            s->setScale(1.5f, 0.75f);
            s->setAnchorPoint(Vec2(0.25f, 0.8f));
        }
        EXPECT_EQ(trimmed->contentSize(), whole->contentSize());
        const Rect a = trimmed->boundingBox(), b = whole->boundingBox();
        EXPECT_FLOAT_EQ(a.origin.x, b.origin.x);
        EXPECT_FLOAT_EQ(a.origin.y, b.origin.y);
        EXPECT_FLOAT_EQ(a.size.width, b.size.width);
        EXPECT_FLOAT_EQ(a.size.height, b.size.height);
        // A point in the clear border is inside both, as it was before trimming.
        EXPECT_TRUE(a.containsPoint(Vec2(b.origin.x + 0.5f, b.origin.y + 0.5f)));
    }
}

TEST_F(TextureTrimLoadTest, TrimmingCanBeTurnedOffAndMemoryTexturesStayWhole) {
    TextureCache& cache = director().textureCache();
    cache.setTrimming(false);
    Ptr<Texture> t = cache.get("middle.png");
    EXPECT_FALSE(t->isTrimmed());
    EXPECT_EQ(t->pixels().size(), 40u * 30u * 4u);
    cache.setTrimming(true);

    Ptr<Texture> mem = Texture::fromPixels("mem", 40, 30, picture(40, 30, {10, 5, 8, 6}));
    EXPECT_FALSE(mem->isTrimmed());
    Ptr<Texture> memTrimmed = Texture::fromPixelsTrimmed("mem", 40, 30, picture(40, 30, {10, 5, 8, 6}));
    EXPECT_EQ(memTrimmed->storedBox(), (Box{9, 4, 10, 8}));
    EXPECT_EQ(memTrimmed->size(), Size(40, 30));
    // Wrong byte counts still give the placeholder, trimmed or not.
    EXPECT_TRUE(Texture::fromPixelsTrimmed("bad", 4, 4, std::vector<std::uint8_t>(10))->isPlaceholder());
}

TEST_F(TextureTrimLoadTest, KeptBoxOfOddInputsIsTheWholePicture) {
    EXPECT_EQ(keptBox(0, 0, {}), (Box{0, 0, 0, 0}));
    EXPECT_EQ(keptBox(3, 2, std::vector<std::uint8_t>(5)), (Box{0, 0, 3, 2}));  // too few bytes: untouched
    EXPECT_EQ(keptBox(-2, 4, {}), (Box{0, 0, 0, 4}));
}

// A file whose header reads but whose picture data is cut short: the batch hands out a texture of the
// header's size at once, and finishing the batch says the file is bad, in the order asked for, once.
TEST_F(TextureTrimLoadTest, BackgroundBatchReportsCorruptFilesInOrderAndKeepsTheirSize) {
    std::vector<std::uint8_t> whole;
    {
        std::ifstream in(dir / "middle.png", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 60u);
    {
        std::ofstream out(dir / "cut.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(whole.data()), std::streamsize(whole.size() - 20));
    }
    std::ofstream(dir / "garbage.png") << "not a png at all";

    TextureCache& cache = director().textureCache();
    cache.setLoaderThreads(2);
    cache.beginBackgroundLoading();
    EXPECT_TRUE(cache.isLoadingInBackground());
    Ptr<Texture> cut = cache.get("cut.png");
    Ptr<Texture> fine = cache.get("corner.png");
    Ptr<Texture> garbage = cache.get("garbage.png");  // refused by its header: reported right away
    Ptr<Texture> missing = cache.get("missing.png");
    Ptr<Texture> cut2 = cache.get("cut.png");
    EXPECT_EQ(cut, cut2);
    EXPECT_EQ(cut->size(), Size(40, 30));
    ASSERT_EQ(engine::sessionRecord().logLines().size(), 2u);
    cache.finishBackgroundLoading();
    EXPECT_FALSE(cache.isLoadingInBackground());

    std::vector<std::string> said;
    for (const auto& l : engine::sessionRecord().logLines())
        said.push_back(l.text.substr(0, l.text.find(' ', 9)));
    EXPECT_EQ(said, (std::vector<std::string>{"texture \"garbage.png\"", "texture \"missing.png\"",
                                              "texture \"cut.png\""}));
    EXPECT_TRUE(cut->isPlaceholder());
    EXPECT_EQ(cut->size(), Size(40, 30));
    EXPECT_EQ(cut->storedBox(), (Box{0, 0, 40, 30}));
    EXPECT_EQ(cut->pixels().size(), 40u * 30u * 4u);
    EXPECT_FALSE(fine->isPlaceholder());
    EXPECT_EQ(fine->storedBox(), (Box{0, 0, 6, 5}));
    EXPECT_TRUE(garbage->isPlaceholder());
    EXPECT_TRUE(missing->isPlaceholder());
    // Looking again reads and logs nothing more.
    cache.get("cut.png");
    EXPECT_EQ(engine::sessionRecord().logLines().size(), 3u);
}

// A texture looked at while its batch runs is ready then; a purge in the middle finishes the batch; a
// batch nobody finishes is finished by the cache going away.
TEST_F(TextureTrimLoadTest, BatchesEndCleanlyWhateverHappensInTheMiddle) {
    TextureCache& cache = director().textureCache();
    cache.setLoaderThreads(3);
    cache.beginBackgroundLoading();
    cache.beginBackgroundLoading();  // does not nest
    Ptr<Texture> early = cache.get("middle.png");
    EXPECT_EQ(early->storedBox(), (Box{9, 4, 10, 8}));  // waits for, or decodes, just this one
    Ptr<Sprite> s = Sprite::create("far_corner.png");
    EXPECT_EQ(s->contentSize(), Size(40, 30));
    cache.removeAllTextures();
    EXPECT_FALSE(cache.isLoadingInBackground());
    EXPECT_EQ(s->texture()->storedBox(), (Box{34, 25, 6, 5}));
    EXPECT_EQ(cache.count(), 0u);

    {
        TextureCache own;
        own.setLoaderThreads(2);
        own.beginBackgroundLoading();
        for (const std::string& n : allNames()) own.get(n);
        s = Sprite::createWithTexture(own.get("single_pixel.png"));
    }
    EXPECT_EQ(s->texture()->storedBox(), (Box{19, 14, 3, 3}));
    EXPECT_EQ(engine::sessionRecord().logLines().size(), 0u);
}

// Row-by-row decoding meets damaged files too: every cut and every flipped byte of a small picture gives a
// texture whose pixels fill its kept box - the picture, or the checker with one log line - on the calling
// thread and in a background batch alike.
TEST_F(TextureTrimLoadTest, DamagedFilesNeverLeaveATextureWithoutItsPixels) {
    std::vector<std::uint8_t> good;
    {
        std::ifstream in(dir / "middle.png", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::vector<std::uint8_t>> damaged;
    for (std::size_t n = 1; n < good.size(); n += 3)
        damaged.emplace_back(good.begin(), good.begin() + long(n));
    for (std::size_t i = 8; i < good.size(); i += 2) {
        damaged.push_back(good);
        damaged.back()[i] ^= 0x5a;
    }
    TextureCache& cache = director().textureCache();
    for (bool background : {false, true}) {
        cache.removeAllTextures();
        cache.setLoaderThreads(2);
        if (background) cache.beginBackgroundLoading();
        std::vector<Ptr<Texture>> got;
        for (std::size_t k = 0; k < damaged.size(); ++k) {
            const std::string name = "damaged_" + std::to_string(k) + ".png";
            std::ofstream out(dir / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(damaged[k].data()), std::streamsize(damaged[k].size()));
            out.close();
            got.push_back(cache.get(name));
        }
        cache.finishBackgroundLoading();
        int placeholders = 0;
        for (const Ptr<Texture>& t : got) {
            const Box& b = t->storedBox();
            ASSERT_EQ(t->pixels().size(), std::size_t(b.width) * std::size_t(b.height) * 4) << t->name();
            ASSERT_LE(b.x + b.width, t->width()) << t->name();
            ASSERT_LE(b.y + b.height, t->height()) << t->name();
            placeholders += t->isPlaceholder();
        }
        EXPECT_GT(placeholders, 0);
        EXPECT_EQ(std::size_t(placeholders), engine::sessionRecord().logLines().size());
        log::clear();
    }
}

// The loader sizes itself from the CPUs the process may use, not from the machine's: a process held to
// two CPUs gets one worker beside its main thread, whatever the machine has.
TEST(TextureLoaderThreads, FollowTheAffinityMaskAndTheAskedCount) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const std::size_t held = detail::loaderThreadCount(-1, 100);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(held, 1u);

    EXPECT_EQ(detail::loaderThreadCount(0, 100), 0u);
    EXPECT_EQ(detail::loaderThreadCount(3, 100), 3u);
    EXPECT_EQ(detail::loaderThreadCount(3, 2), 2u) << "never more workers than pictures";
    const std::size_t free = detail::loaderThreadCount(-1, 100);
    EXPECT_GE(free, 1u);
    EXPECT_LE(free, 8u);
}

}  // namespace

namespace {

// The game's own pictures are palette files, which the trimmed decode reads as indices and expands itself:
// for each of them the kept box and its pixels are exactly those of the whole RGBA decode, trimmed after.
TEST(TextureTrimPalette, EveryGamePictureDecodesAsTheWholeDecodeTrimmed) {
    int checked = 0, indexed = 0;
    for (const auto& entry : fs::recursive_directory_iterator(SALON_ASSET_DIR)) {
        if (entry.path().extension() != ".png") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        SCOPED_TRACE(entry.path().string());
        int w = 0, h = 0;
        std::vector<std::uint8_t> whole;
        std::string error;
        ASSERT_TRUE(decodePng(bytes.data(), bytes.size(), &w, &h, &whole, &error)) << error;
        DecodedPicture trimmed;
        decodePicture(bytes.data(), bytes.size(), true, &trimmed);
        ASSERT_TRUE(trimmed.decoded) << trimmed.error;
        const Box box = keptBox(w, h, whole);
        EXPECT_EQ(trimmed.box, box);
        EXPECT_TRUE(trimmed.rgba == cropped(whole, w, box));
        indexed += bytes.size() > 25 && bytes[25] == 3;  // the header's colour type
        ++checked;
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(indexed, checked / 2);
}

// A palette index past the palette's end makes the file corrupt: a clear reason, never pixels of nothing.
TEST(TextureTrimPalette, AnIndexPastThePaletteIsRefused) {
    // A 2 x 1 picture with a one-entry palette whose second pixel names entry 1.
    std::vector<std::uint8_t> raw = {0, 0, 1};  // filter byte, then the indices
    std::vector<std::uint8_t> idat(compressBound(raw.size()));
    uLongf n = idat.size();
    ASSERT_EQ(compress(idat.data(), &n, raw.data(), raw.size()), Z_OK);
    idat.resize(n);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        const std::uint32_t len = std::uint32_t(data.size());
        for (int s = 24; s >= 0; s -= 8) png.push_back(std::uint8_t(len >> s));
        std::vector<std::uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        const std::uint32_t c = std::uint32_t(crc32(0, body.data(), uInt(body.size())));
        for (int s = 24; s >= 0; s -= 8) png.push_back(std::uint8_t(c >> s));
    };
    chunk("IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 8, 3, 0, 0, 0});
    chunk("PLTE", {10, 20, 30});
    chunk("IDAT", idat);
    chunk("IEND", {});
    DecodedPicture d;
    decodePicture(png.data(), png.size(), true, &d);
    EXPECT_FALSE(d.decoded);
    EXPECT_FALSE(d.error.empty());
    EXPECT_TRUE(d.rgba.empty());
}

}  // namespace
