// Upload pixels: the edge bleed and opacity a canvas uploads, made in place, and made by the loader's
// workers when the cache prepares uploads. Whoever makes them, they are exactly what a plain look at every
// clear pixel's neighbours gives, while pixels() keeps handing out the decoded picture untouched, and a
// texture prepared for upload holds no second copy of its picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "platform/core/png_write.h"
#include "platform/core/resources.h"
#include "platform/core/sprite.h"
#include "platform/core/texture_loader.h"
#include "platform/core/upload_pixels.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// The bleed as first written: every clear pixel read against an untouched copy of the picture.
UploadPixels plainBleed(int w, int h, const std::vector<std::uint8_t>& in) {
    UploadPixels out{toPixelBytes(in), true};
    for (std::size_t i = 3; i < in.size(); i += 4) out.opaque = out.opaque && in[i] == 255;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = (std::size_t(y) * w + x) * 4;
            if (in[i + 3] != 0) continue;
            int r = 0, g = 0, b = 0, n = 0;
            for (int ny = y - 1; ny <= y + 1; ++ny) {
                for (int nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const std::size_t j = (std::size_t(ny) * w + nx) * 4;
                    if (in[j + 3] == 0) continue;
                    r += in[j], g += in[j + 1], b += in[j + 2], ++n;
                }
            }
            if (n == 0) continue;
            out.rgba[i] = std::uint8_t(r / n), out.rgba[i + 1] = std::uint8_t(g / n);
            out.rgba[i + 2] = std::uint8_t(b / n);
        }
    }
    return out;
}

// w x h pixels: alpha 0 where `clear` says, 255 or faint elsewhere; colours (clear ones too) from `seed`.
std::vector<std::uint8_t> noise(int w, int h, unsigned seed, int clearPercent) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        for (int c = 0; c < 3; ++c) px[i + c] = std::uint8_t(rng());
        const int roll = int(rng() % 100);
        px[i + 3] = roll < clearPercent ? 0 : roll % 5 == 0 ? std::uint8_t(1 + rng() % 254) : 255;
    }
    return px;
}

TEST(UploadPixels, BleedInPlaceIsTheBleedOfAnUntouchedCopy) {
    struct Case {
        const char* name;
        int w, h;
        unsigned seed;
        int clearPercent;
    };
    const Case cases[] = {
        {"opaque", 17, 9, 1, 0},      {"clear", 13, 11, 2, 100},         {"sparse", 31, 23, 3, 90},
        {"half", 29, 19, 4, 50},      {"dense", 24, 24, 5, 10},          {"one_row", 40, 1, 6, 60},
        {"one_column", 1, 37, 7, 60}, {"one_pixel_clear", 1, 1, 8, 100}, {"one_pixel", 1, 1, 9, 0},
        {"wide", 300, 3, 10, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> in = noise(c.w, c.h, c.seed, c.clearPercent);
        const UploadPixels expected = plainBleed(c.w, c.h, in);
        std::vector<std::uint8_t> px = in;
        EXPECT_EQ(bleedTransparentEdges(c.w, c.h, px), expected.opaque);
        EXPECT_EQ(px, expected.rgba);
    }
    // Sizes that do not match the bytes leave them alone.
    std::vector<std::uint8_t> odd = noise(3, 3, 11, 50), before = odd;
    odd.pop_back();
    before.pop_back();
    EXPECT_FALSE(bleedTransparentEdges(3, 3, odd));
    EXPECT_FALSE(bleedTransparentEdges(0, 3, odd));
    EXPECT_EQ(odd, before);
}

class TextureUploadTest : public coretest::CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        dir = fs::path(::testing::TempDir()) / ("texture_upload_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        resources::setSearchPaths({SALON_ASSET_DIR, dir.string()});
        log::clear();
    }
    void TearDown() override {
        director().textureCache().setPreparingUploads(false);
        resources::setSearchPaths({"."});
        fs::remove_all(dir);
        CoreTest::TearDown();
    }
    // A third of the game's pictures (palette files mostly, opaque backgrounds, trimmed figures) and a few
    // of our own.
    std::vector<std::string> pictures() {
        std::vector<std::string> all, names;
        for (const auto& entry : fs::directory_iterator(SALON_ASSET_DIR)) {
            if (entry.path().extension() == ".png") all.push_back(entry.path().filename().string());
        }
        std::sort(all.begin(), all.end());
        for (std::size_t i = 0; i < all.size(); i += 3) names.push_back(all[i]);
        for (const auto& [name, clear] : {std::pair{"noise_sparse.png", 90}, {"noise_opaque.png", 0}}) {
            EXPECT_TRUE(writePng((dir / name).string(), 37, 29, noise(37, 29, unsigned(clear), clear)));
            names.push_back(name);
        }
        return names;
    }
    fs::path dir;
};

TEST_F(TextureUploadTest, PreparedUploadsAreWhatTheDrawingThreadWouldMake) {
    TextureCache& cache = director().textureCache();
    const std::vector<std::string> names = pictures();
    ASSERT_GT(names.size(), 40u);
    struct Expected {
        std::vector<std::uint8_t> pixels;
        UploadPixels upload;
        std::size_t held;
    };
    std::vector<Expected> expected;
    for (const std::string& n : names) {
        Ptr<Texture> t = cache.get(n);
        const Texture::Box& b = t->storedBox();
        const std::vector<std::uint8_t> px = toByteVector(t->pixels());
        expected.push_back({px, plainBleed(b.width, b.height, px), t->heldBytes()});
    }
    cache.removeAllTextures();

    cache.setPreparingUploads(true);
    cache.setLoaderThreads(2);
    cache.beginBackgroundLoading();
    std::vector<Ptr<Texture>> got;
    for (const std::string& n : names) got.push_back(cache.get(n));
    cache.finishBackgroundLoading();
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const Texture& t = *got[i];
        ASSERT_FALSE(t.isPlaceholder());
        ASSERT_TRUE(t.pixelsAtHand());
        EXPECT_LE(t.heldBytes(), expected[i].held) << "one copy of the picture, not two";
        const UploadPixels prepared = t.uploadPixels();
        EXPECT_EQ(prepared.opaque, expected[i].upload.opaque);
        ASSERT_TRUE(prepared.rgba == expected[i].upload.rgba);
        EXPECT_TRUE(t.pixels() == expected[i].pixels) << "pixels() is the decoded picture, unbled";
        // Handed out once; after that they are made on the spot, the same.
        const UploadPixels again = t.uploadPixels();
        EXPECT_TRUE(again.rgba == expected[i].upload.rgba);
        EXPECT_EQ(again.opaque, expected[i].upload.opaque);
        t.releasePixels();
        EXPECT_TRUE(t.pixels() == expected[i].pixels);
    }
    EXPECT_EQ(sessionRecord().logLines().size(), 0u);
}

// Textures dropped while a worker prepares them, a purge in the middle of a batch, a cache that goes away
// with its batch running: nothing is left waiting and nothing touches a texture that is gone (the suite's
// sanitizer build checks the second).
TEST_F(TextureUploadTest, TexturesDroppedOrPurgedWhileTheirUploadIsPreparedAreSafe) {
    const std::vector<std::string> names = pictures();
    TextureCache& cache = director().textureCache();
    cache.setPreparingUploads(true);
    cache.setLoaderThreads(2);
    for (int round = 0; round < 3; ++round) {
        cache.beginBackgroundLoading();
        Ptr<Sprite> kept;
        for (const std::string& n : names) {
            Ptr<Texture> t = cache.get(n);
            if (n == names[names.size() / 2]) kept = Sprite::createWithTexture(t);
        }
        if (round == 0) cache.removeAllTextures();  // the batch is finished first
        if (round == 1) cache.finishBackgroundLoading();
        ASSERT_TRUE(kept);
        EXPECT_FALSE(kept->texture()->isPlaceholder());
        EXPECT_FALSE(kept->texture()->uploadPixels().rgba.empty());
        cache.removeAllTextures();
    }
    {
        TextureCache own;
        own.setPreparingUploads(true);
        own.setLoaderThreads(2);
        own.beginBackgroundLoading();
        for (const std::string& n : names) own.get(n);
    }
    EXPECT_EQ(sessionRecord().logLines().size(), 0u);
}

// The header is read on the calling thread, the rest of the file by the job: a file gone in between shows
// the checker at the header's size, with one line naming it when the batch ends.
TEST_F(TextureUploadTest, AFileGoneBeforeItsWorkerReadsItShowsTheCheckerAtItsSize) {
    detail::TextureJob job;
    job.path = (dir / "gone.png").string();
    job.prepare = true;
    job.run();
    EXPECT_FALSE(job.result.decoded);
    EXPECT_FALSE(job.result.error.empty());
    EXPECT_TRUE(job.upload.rgba.empty());

    TextureCache& cache = director().textureCache();
    ASSERT_TRUE(writePng((dir / "soon_gone.png").string(), 37, 29, noise(37, 29, 3, 50)));
    cache.setLoaderThreads(1);
    cache.beginBackgroundLoading();
    // Keep the one worker busy with the game's pictures, so the file is gone before its turn comes.
    std::vector<Ptr<Texture>> busy;
    for (const std::string& n : pictures()) busy.push_back(cache.get(n));
    Ptr<Texture> t = cache.get("soon_gone.png");
    const bool removed = fs::remove(dir / "soon_gone.png");
    ASSERT_TRUE(removed);
    EXPECT_EQ(t->size(), Size(37, 29));
    cache.finishBackgroundLoading();
    ASSERT_TRUE(t->isPlaceholder());
    EXPECT_EQ(t->storedBox(), (Texture::Box{0, 0, 37, 29}));
    ASSERT_EQ(sessionRecord().logLines().size(), 1u);
    EXPECT_NE(sessionRecord().logLines()[0].text.find("soon_gone.png"), std::string::npos);
}

}  // namespace
