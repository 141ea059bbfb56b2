// Pictures: decoding, the texture cache and its purge, placeholders for missing or corrupt files, and
// the resource search path's refusal of names that leave it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core_fixture.h"
#include "platform/core/png_write.h"
#include "platform/core/resources.h"
#include "platform/core/session_record.h"
#include "platform/core/sprite.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Every test gets its own directory with two good pictures and a broken one, set as the only
// search path, and an empty log to count lines in. Pictures are then asked for through the texture
// cache, a sprite or the resource functions, and compared with the bytes they were written from. A
// texture is shared by pointer, so equal pointers show that nothing was loaded again, and a
// sprite's hold keeps its picture through a purge. Failed loads still give a usable placeholder,
// which leaves the log as the place to tell what went wrong.
class TextureTest : public coretest::CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The process id keeps test processes running side by side out of each other's files.
        dir = fs::path(::testing::TempDir()) / ("core_textures_" + std::to_string(::getpid()));
        fs::create_directories(dir / "sub");
        // 3 x 2 pixels, one of them half transparent.
        pixels = {255, 0,  0,  255, 0, 255, 0, 255, 0,   0,   255, 255,
                  10,  20, 30, 128, 0, 0,   0, 0,   255, 255, 255, 255};
        // A fatal failure in SetUp skips the test body, so no test runs without its pictures.
        ASSERT_TRUE(writePng((dir / "cat.png").string(), 3, 2, pixels));
        ASSERT_TRUE(writePng((dir / "sub" / "ear.png").string(), 3, 2, pixels));
        // The temporary stream closes at the end of the statement, so the file is complete before
        // anything reads it.
        std::ofstream((dir / "broken.png").string()) << "not a png at all";
        resources::setSearchPaths({dir.string()});
        // Cleared last, so that lines written during the setup do not count.
        log::clear();
    }
    void TearDown() override {
        // The path is put back before the directory it points to is deleted.
        resources::setSearchPaths({"."});
        fs::remove_all(dir);
        CoreTest::TearDown();
    }
    fs::path dir;
    std::vector<std::uint8_t> pixels;
};

TEST_F(TextureTest, DecodesStraightAlphaRgba) {
    Ptr<Texture> t = director().textureCache().get("cat.png");
    ASSERT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->height(), 2);
    EXPECT_EQ(t->size(), Size(3, 2));
    // The half transparent pixel is the telling one: with colour multiplied by alpha, 10, 20, 30
    // at 128 would come back as about 5, 10, 15.
    EXPECT_EQ(t->pixels(), pixels);
    EXPECT_EQ(t->name(), "cat.png");
    EXPECT_EQ(engineLines(""), 0);
}

TEST_F(TextureTest, SpriteTakesThePictureSizeAndFollowsANewTexture) {
    Ptr<Sprite> s = Sprite::create("cat.png");
    EXPECT_EQ(s->contentSize(), Size(3, 2));
    EXPECT_EQ(s->textureName(), "cat.png");
    // 10 x 1 pixels at 4 bytes each need exactly 40 bytes; another count would give a placeholder.
    director().textureCache().add("wide", Texture::fromPixels("wide", 10, 1, std::vector<std::uint8_t>(40)));
    s->setTexture(director().textureCache().find("wide"));
    EXPECT_EQ(s->contentSize(), Size(10, 1));
    s->setTexture("sub/ear.png");
    EXPECT_EQ(s->contentSize(), Size(3, 2));
    EXPECT_EQ(s->textureName(), "sub/ear.png");
}

TEST_F(TextureTest, CacheLoadsOnceAndPurgeKeepsSpritesPictures) {
    TextureCache& cache = director().textureCache();
    Ptr<Sprite> s = Sprite::create("cat.png");
    Texture* first = s->texture();
    EXPECT_EQ(cache.get("cat.png").get(), first);
    EXPECT_EQ(cache.count(), 1u);
    // Observers stay for the life of the process: count in a static.
    static int purges = 0;
    static bool observing = false;
    // The static flag keeps a repeated run in the same process from adding a second observer,
    // which would count each purge twice.
    if (!observing) cache.addPurgeObserver([] { ++purges; });
    observing = true;
    // The count carries over between runs, so only the difference is checked.
    const int before = purges;
    cache.removeAllTextures();
    EXPECT_EQ(purges, before + 1);
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.find("cat.png"), nullptr);
    // The sprite still shows its picture, and the next lookup reads the file again.
    ASSERT_EQ(s->texture(), first);
    EXPECT_EQ(s->texture()->pixels(), pixels);
    // The sprite keeps the first texture alive, so its address cannot be reused and a different
    // pointer really means a new load.
    EXPECT_NE(cache.get("cat.png").get(), first);
}

TEST_F(TextureTest, MissingPictureGivesAPlaceholderAndOneLogLinePerPurge) {
    TextureCache& cache = director().textureCache();
    Ptr<Sprite> s = Sprite::create("no_such_cat.png");
    ASSERT_NE(s->texture(), nullptr);
    EXPECT_TRUE(s->texture()->isPlaceholder());
    EXPECT_EQ(s->contentSize(), Size(64, 64));
    EXPECT_EQ(s->texture()->pixels().size(), 64u * 64u * 4u);
    EXPECT_EQ(engineLines("no_such_cat.png"), 1);
    Sprite::create("no_such_cat.png");
    cache.get("no_such_cat.png");
    // The placeholder is cached under the missing name, so the second sprite and the direct lookup
    // find it and log nothing. After a purge the file is tried again, which adds the second line.
    EXPECT_EQ(engineLines("no_such_cat.png"), 1);
    cache.removeAllTextures();
    cache.get("no_such_cat.png");
    EXPECT_EQ(engineLines("no_such_cat.png"), 2);
}

TEST_F(TextureTest, CorruptPictureGivesAPlaceholderAndSaysWhy) {
    Ptr<Texture> t = director().textureCache().get("broken.png");
    EXPECT_TRUE(t->isPlaceholder());
    EXPECT_EQ(engineLines("broken.png\" could not be decoded"), 1);
}

TEST_F(TextureTest, DecodePngRejectsGarbageAndLeavesOutputsAlone) {
    // The first four bytes are those of a real PNG signature and the rest are not, so checking the
    // start alone would not be enough.
    const std::uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    int w = -1, h = -1;
    std::vector<std::uint8_t> out{1, 2};
    std::string error;
    EXPECT_FALSE(decodePng(junk, sizeof junk, &w, &h, &out, &error));
    // The outputs keep the values set above, so a caller's own defaults survive a failed decode.
    EXPECT_EQ(w, -1);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(decodePng(nullptr, 0, &w, &h, &out, &error));
    // A truncated real file.
    auto bytes = resources::readFile("cat.png");
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(decodePng(bytes->data(), bytes->size() / 2, &w, &h, &out, &error));
    EXPECT_TRUE(decodePng(bytes->data(), bytes->size(), &w, &h, &out, &error));
    // out still held its two old bytes, so a successful decode replaces the contents and does not
    // append.
    EXPECT_EQ(out, pixels);
}

TEST_F(TextureTest, FromPixelsWithTheWrongByteCountGivesAPlaceholder) {
    // 4 x 4 pixels need 64 bytes and only 10 are given.
    Ptr<Texture> t = Texture::fromPixels("odd", 4, 4, std::vector<std::uint8_t>(10));
    EXPECT_TRUE(t->isPlaceholder());
    EXPECT_EQ(engineLines("odd"), 1);
}

TEST_F(TextureTest, NamesThatLeaveTheSearchPathAreRefused) {
    // "sub/../../cat.png" starts inside but climbs one level too far, and the last name does the
    // same with backslashes. An absolute path and an empty name are refused too.
    const char* refused[] = {"../cat.png", "/etc/passwd", "sub/../../cat.png", "..", "", "sub\\..\\..\\x"};
    for (const char* name : refused) {
        log::clear();
        EXPECT_FALSE(resources::fullPath(name)) << name;
        EXPECT_FALSE(resources::readFile(name)) << name;
        // Both lookups above may log their own refusal, so at least one line is asked for, not
        // exactly one.
        EXPECT_GE(engineLines("refused"), 1) << name;
    }
    // Names that only look alike are fine.
    EXPECT_TRUE(resources::fullPath("sub/ear.png"));
    EXPECT_FALSE(resources::fullPath("..cat.png"));  // allowed name, just missing
    log::clear();
    Ptr<Sprite> s = Sprite::create("../cat.png");
    EXPECT_TRUE(s->texture()->isPlaceholder());
}

TEST_F(TextureTest, SearchPathsAreTriedInOrder) {
    fs::path other = dir / "other";
    fs::create_directories(other);
    std::vector<std::uint8_t> one{9, 9, 9, 255};
    ASSERT_TRUE(writePng((other / "cat.png").string(), 1, 1, one));
    resources::setSearchPaths({other.string(), dir.string()});
    EXPECT_EQ(resources::fullPath("cat.png"), (other / "cat.png").string());
    // A width of 1 tells the picture in the first directory from the 3 pixel wide one of the same
    // name.
    EXPECT_EQ(director().textureCache().get("cat.png")->width(), 1);
    // The first directory has no such file, so the search goes on to the second.
    EXPECT_EQ(resources::fullPath("sub/ear.png"), (dir / "sub" / "ear.png").string());
    EXPECT_FALSE(resources::fullPath("sub"));  // a directory is not a file
}

TEST_F(TextureTest, PreloadGivesWhatGetWouldInTheSameOrder) {
    TextureCache& cache = director().textureCache();
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        std::string n = "many" + std::to_string(i) + ".png";
        // Width and fill byte both depend on i, so a swapped result shows: many3.png is 4 pixels
        // wide and holds 16 bytes of value 3.
        std::vector<std::uint8_t> px(std::size_t(4 * (i + 1)), std::uint8_t(i));
        ASSERT_TRUE(writePng((dir / n).string(), i + 1, 1, px));
        names.push_back(n);
    }
    names.push_back("missing_a.png");
    names.push_back("broken.png");
    names.push_back("../outside.png");
    names.push_back("many3.png");  // twice
    names.push_back("missing_b.png");
    Ptr<Texture> before = cache.get("cat.png");
    names.push_back("cat.png");  // already cached: kept as it is
    log::clear();
    cache.preload(names);
    // 12 numbered pictures, cat.png, and 4 placeholders for the two missing names, the broken file
    // and the refused name make 17. The repeated many3.png adds nothing.
    EXPECT_EQ(cache.count(), 12u + 1 + 4);
    for (int i = 0; i < 12; ++i) {
        Ptr<Texture> t = cache.find(names[std::size_t(i)]);
        ASSERT_TRUE(t);
        EXPECT_FALSE(t->isPlaceholder());
        EXPECT_EQ(t->width(), i + 1);
        EXPECT_EQ(t->pixels()[0], i);
    }
    // The same pointer as before the preload, so the cached picture was not read again.
    EXPECT_EQ(cache.find("cat.png"), before);
    EXPECT_TRUE(cache.find("missing_a.png")->isPlaceholder());
    EXPECT_TRUE(cache.find("broken.png")->isPlaceholder());
    std::vector<std::string> said;
    // Each line is cut at the first space from position 9 on, which lies past the space after
    // "resource" or "texture" and so keeps the second word, the quoted name.
    for (const auto& l : engine::sessionRecord().logLines())
        said.push_back(l.text.substr(0, l.text.find(' ', 9)));
    // The refusal of the outside name comes first, ahead of all texture lines; those then follow
    // the order of the names, whatever the reason for each failure.
    EXPECT_EQ(said, (std::vector<std::string>{"resource name", "texture \"missing_a.png\"",
                                              "texture \"broken.png\"", "texture \"../outside.png\"",
                                              "texture \"missing_b.png\""}));
    // Nothing more is read or logged by the lookups that follow.
    cache.get("missing_a.png");
    EXPECT_EQ(engine::sessionRecord().logLines().size(), said.size());
}

}  // namespace
