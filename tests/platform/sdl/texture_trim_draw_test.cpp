// Drawing trimmed textures: a sprite whose texture keeps only the part of its picture that shows
// something must put that part exactly where the whole picture put it. Each case renders the same sprite
// twice with SDL's software renderer, once from the whole picture and once trimmed, and compares every
// pixel: equal wherever the picture is drawn pixel for pixel (any position, fractions and partly off
// screen included, mirrored, faded and tinted), and equal but for a seam of resampling differences
// along the edges when it is scaled or turned. Particle batches and frame animations use the same
// pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/actions.h"
#include "platform/core/canvas.h"
#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/png_write.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/sprite.h"
#include "platform/core/texture.h"
#include "platform/core/view.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_canvas.h"

namespace {

using namespace engine;

constexpr int kW = 160, kH = 120;

// 50 x 40, mostly clear, with an opaque blob whose colour changes from every pixel to the next (so a
// shift of one pixel shows), a soft edge and a lone faint pixel away from it, so the kept part is well
// inside the picture and not symmetric.
std::vector<std::uint8_t> cat(int w = 50, int h = 40) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4, 0);
    auto put = [&](int x, int y, int r, int g, int b, int a) {
        std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
        p[0] = std::uint8_t(r);
        p[1] = std::uint8_t(g);
        p[2] = std::uint8_t(b);
        p[3] = std::uint8_t(a);
    };
    for (int y = 9; y < 27; ++y) {
        for (int x = 13; x < 34; ++x) put(x, y, 60 + 5 * x, 20 + 7 * y, 3 * (x + y), x == 13 ? 90 : 255);
    }
    put(40, 31, 250, 250, 10, 40);
    return px;
}

std::vector<std::uint8_t> backdrop() {
    std::vector<std::uint8_t> px(std::size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * kW + x) * 4];
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y * 2);
            p[2] = 90;
            p[3] = 255;
        }
    }
    return px;
}

struct Pose {
    const char* name;
    Vec2 position;
    float scaleX = 1, scaleY = 1, rotation = 0;
    int opacity = 255;
    Color3 color{255, 255, 255};
    bool exact = true;
};

const Pose kPoses[] = {
    {"whole_points", {80, 60}},
    {"fractions", {80.37f, 59.81f}},
    {"half_points", {80.5f, 60.5f}},
    {"partly_off_left_and_bottom", {3.3f, 2.6f}},
    {"partly_off_right_and_top", {151.7f, 113.2f}},
    {"mirrored", {70.25f, 50}, -1, 1},
    {"upside_down", {70, 50.75f}, 1, -1},
    {"both_mirrored_off_left", {-4.6f, 50}, -1, -1},
    {"faded_and_tinted", {80.5f, 60.25f}, 1, 1, 0, 140, Color3{255, 120, 40}},
    {"scaled_up", {80.3f, 60.1f}, 2.0f, 1.5f, 0, 255, Color3{255, 255, 255}, false},
    {"scaled_down", {80.3f, 60.1f}, 0.5f, 0.7f, 0, 255, Color3{255, 255, 255}, false},
    {"turned", {80, 60}, 1, 1, 30, 255, Color3{255, 255, 255}, false},
};

class TextureTrimDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setEcho(false);
        Director::instance().reset();
        GLView::setDefaultFrameSize(kW, kH);
        auto view = GLView::create("trim test");
        view->setFrameSize(kW, kH);
        view->setDesignResolutionSize(float(kW), float(kH), ResolutionPolicy::kExactFit);
        Director::instance().setView(view);
        back_ = Texture::fromPixels("back", kW, kH, backdrop());
    }
    void TearDown() override {
        Director::instance().reset();
        log::setEcho(true);
    }

    // The backdrop and one sprite of `texture` in `pose`, drawn on a canvas of its own.
    std::vector<std::uint8_t> render(const Ptr<Texture>& texture, const Pose& pose) {
        Ptr<Scene> scene = Scene::create();
        Ptr<Sprite> b = Sprite::createWithTexture(back_);
        b->setPosition(Vec2(kW / 2.0f, kH / 2.0f));
        scene->addChild(b);
        Ptr<Sprite> s = Sprite::createWithTexture(texture);
        s->setPosition(pose.position);
        s->setScale(pose.scaleX, pose.scaleY);
        s->setRotation(pose.rotation);
        s->setOpacity(pose.opacity);
        s->setColor(pose.color);
        scene->addChild(s);
        Director& d = Director::instance();
        if (d.runningScene()) {
            d.replaceScene(scene);
        } else {
            d.runWithScene(scene);
        }
        d.mainLoop(0.0f);
        OffscreenCanvas off(kW, kH);
        EXPECT_TRUE(off.render());
        return off.pixels();
    }

    Ptr<Texture> back_;
};

// Pixels that differ by more than a rounding step in some channel.
int differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(a[i + c]) - int(b[i + c])) > tolerance) {
                ++n;
                break;
            }
        }
    }
    return n;
}

TEST_F(TextureTrimDrawTest, TrimmedSpritesDrawWhereTheWholePictureDid) {
    Ptr<Texture> whole = Texture::fromPixels("whole", 50, 40, cat());
    Ptr<Texture> trimmed = Texture::fromPixelsTrimmed("trimmed", 50, 40, cat());
    ASSERT_TRUE(trimmed->isTrimmed());
    ASSERT_EQ(trimmed->storedBox(), (Texture::Box{12, 8, 30, 25}));
    for (const Pose& pose : kPoses) {
        SCOPED_TRACE(pose.name);
        const std::vector<std::uint8_t> a = render(whole, pose), b = render(trimmed, pose);
        ASSERT_EQ(a.size(), b.size());
        // Something of the sprite shows, or the comparison would prove nothing.
        ASSERT_GT(differing(a, render(whole, Pose{"away", {5000, 5000}}), 4), 50);
        if (pose.exact) {
            EXPECT_EQ(differing(a, b, 0), 0);
        } else {
            // A resampled picture may move its edges by a pixel: at most the seam around the blob.
            const float sx = std::fabs(pose.scaleX), sy = std::fabs(pose.scaleY);
            const int seam = int(2 * (30 * sx + 25 * sy)) + 8;
            EXPECT_LE(differing(a, b, 48), seam / 4);
            EXPECT_LE(differing(a, b, 16), seam / 2);
            EXPECT_LE(differing(a, b, 4), 2 * seam);
        }
    }
}

// A picture read from a file lets its decoded pixels go once the canvas has uploaded it, and drawing it
// does not decode the file a second time behind the upload's back.
TEST_F(TextureTrimDrawTest, AnUploadedFilePictureKeepsOnlyItsFileBytes) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "salon_trim_draw_upload";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(writePng((dir / "cat.png").string(), 50, 40, cat()));
    resources::setSearchPaths({dir.string()});
    Ptr<Texture> t = Director::instance().textureCache().get("cat.png");
    const std::size_t pixelBytes = std::size_t(t->storedBox().width) * t->storedBox().height * 4;
    const std::size_t before = t->heldBytes();
    ASSERT_GE(before, pixelBytes);
    for (const Pose& pose : {kPoses[0], kPoses[1]}) render(t, pose);
    EXPECT_LE(t->heldBytes(), before - pixelBytes);
    std::filesystem::remove_all(dir);
}

// A particle batch addresses the whole picture with its texture coordinates: the trimmed texture gives
// the same pixels as the whole one, so particles drawn from a trimmed file look as they did.
TEST_F(TextureTrimDrawTest, TriangleBatchesSeeTheWholePicture) {
    Ptr<Texture> whole = Texture::fromPixels("whole", 50, 40, cat());
    Ptr<Texture> trimmed = Texture::fromPixelsTrimmed("trimmed", 50, 40, cat());
    auto draw = [&](const Ptr<Texture>& t, BlendMode blend) {
        OffscreenCanvas off(kW, kH);
        SdlCanvas& c = *off.canvas();
        c.beginFrame();
        const Color4 white{255, 255, 255, 255}, half{200, 255, 255, 160};
        const Vertex v[8] = {{{10, 10}, {0, 1}, white},  {{110, 10}, {1, 1}, white},
                             {{110, 90}, {1, 0}, white}, {{10, 90}, {0, 0}, white},
                             {{60, 20}, {0, 1}, half},   {{150, 30}, {1, 1}, half},
                             {{140, 110}, {1, 0}, half}, {{50, 100}, {0, 0}, half}};
        const int idx[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        c.drawTriangles(t.get(), v, 8, idx, 12, blend);
        c.endFrame();
        EXPECT_EQ(c.stats().batches, 1);
        return off.pixels();
    };
    for (BlendMode blend : {BlendMode::kAlpha, BlendMode::kAdditive}) {
        const std::vector<std::uint8_t> a = draw(whole, blend), b = draw(trimmed, blend);
        EXPECT_EQ(differing(a, b, 0), 0);
        EXPECT_GT(differing(a, std::vector<std::uint8_t>(a.size(), 0), 4), 500);
    }
    // The same texture still draws as a sprite afterwards (its own upload for quads).
    const std::vector<std::uint8_t> a = render(whole, kPoses[1]), b = render(trimmed, kPoses[1]);
    EXPECT_EQ(differing(a, b, 0), 0);
}

// A frame animation of pictures trimmed differently keeps the sprite at the whole picture's size, and
// each frame draws where its whole picture would.
TEST_F(TextureTrimDrawTest, FrameAnimationsOfTrimmedPicturesKeepTheirPlace) {
    TextureCache& cache = Director::instance().textureCache();
    std::vector<std::uint8_t> second(50 * 40 * 4, 0);
    for (int y = 30; y < 38; ++y) {
        for (int x = 2; x < 9; ++x) {
            std::uint8_t* p = &second[(std::size_t(y) * 50 + x) * 4];
            p[0] = 255;
            p[3] = 255;
        }
    }
    cache.add("f1.png", Texture::fromPixelsTrimmed("f1.png", 50, 40, cat()));
    cache.add("f2.png", Texture::fromPixelsTrimmed("f2.png", 50, 40, second));
    ASSERT_FALSE(cache.find("f1.png")->storedBox() == cache.find("f2.png")->storedBox());

    Ptr<Scene> scene = Scene::create();
    Ptr<Sprite> s = Sprite::create("f1.png");
    s->setPosition(Vec2(80.5f, 60));
    scene->addChild(s);
    Director::instance().runWithScene(scene);
    Animation anim;
    anim.frames = {"f1.png", "f2.png"};
    anim.delayPerFrame = 0.1f;
    s->runAction(Animate::create(anim));
    Director::instance().mainLoop(0.0f);
    Director::instance().mainLoop(0.15f);
    EXPECT_EQ(s->textureName(), "f2.png");
    EXPECT_EQ(s->contentSize(), Size(50, 40));

    OffscreenCanvas off(kW, kH);
    ASSERT_TRUE(off.render());
    const std::vector<std::uint8_t> px = off.pixels();
    // The red patch is at picture pixels x 2..8, y 30..37 (from the top): with the picture's top-left
    // corner at (55.5, 80) in points, that is columns 57..63 and rows 70..77 of the canvas.
    auto red = [&](int x, int row) { return px[(std::size_t(row) * kW + x) * 4]; };
    EXPECT_EQ(red(57, 70), 255);
    EXPECT_EQ(red(63, 77), 255);
    EXPECT_EQ(red(56, 72), 0);
    EXPECT_EQ(red(64, 72), 0);
    EXPECT_EQ(red(60, 69), 0);
    EXPECT_EQ(red(60, 78), 0);
}

// One canvas kept across frames, as the window keeps it: the tinted pixels made for one opacity must not
// be shown for another, and each frame must blend the tinted picture source over the backdrop.
TEST_F(TextureTrimDrawTest, FadedAndTintedSpritesBlendRightFromFrameToFrame) {
    Ptr<Texture> picture = Texture::fromPixelsTrimmed("cat", 50, 40, cat());
    Ptr<Scene> scene = Scene::create();
    Ptr<Sprite> b = Sprite::createWithTexture(back_);
    b->setPosition(Vec2(kW / 2.0f, kH / 2.0f));
    scene->addChild(b);
    Ptr<Sprite> s = Sprite::createWithTexture(picture);
    s->setPosition(Vec2(80, 60));
    scene->addChild(s);
    Director::instance().runWithScene(scene);
    Director::instance().mainLoop(0.0f);
    OffscreenCanvas kept(kW, kH);

    const Color4 steps[] = {{255, 255, 255, 100},
                            {255, 255, 255, 200},
                            {255, 120, 40, 200},
                            {255, 255, 255, 255},
                            {255, 255, 255, 100}};
    for (const Color4& tint : steps) {
        SCOPED_TRACE(int(tint.a));
        s->setOpacity(tint.a);
        s->setColor(Color3{tint.r, tint.g, tint.b});
        ASSERT_TRUE(kept.render());
        const std::vector<std::uint8_t> again = kept.pixels();
        // The same frame on a canvas that never saw another opacity.
        OffscreenCanvas fresh(kW, kH);
        ASSERT_TRUE(fresh.render());
        EXPECT_EQ(differing(again, fresh.pixels(), 0), 0);
        // Source over, worked out by hand, inside the opaque blob: picture pixel (px, py) is canvas column
        // 55 + px, row 40 + py.
        for (const auto& [px, py] : {std::pair{20, 15}, std::pair{30, 24}, std::pair{16, 10}}) {
            const std::vector<std::uint8_t> pic = cat();
            const std::uint8_t* p = &pic[(std::size_t(py) * 50 + px) * 4];
            const int col = 55 + px, row = 40 + py;
            const int under[3] = {col, row * 2, 90};
            const int tints[3] = {tint.r, tint.g, tint.b};
            for (int c = 0; c < 3; ++c) {
                const int src = p[c] * tints[c] / 255;
                const int want = (src * tint.a + under[c] * (255 - tint.a)) / 255;
                EXPECT_NEAR(again[(std::size_t(row) * kW + col) * 4 + c], want, 2)
                    << px << "," << py << " ch " << c;
            }
        }
    }
}

}  // namespace
