// Drawing the scene graph off screen with SDL's software renderer and reading the pixels back: sprite
// transforms, draw order, straight-alpha blending, tint, the fade cover, additive particles, the
// point-to-pixel mapping of the view, culling, texture lifetime and the PNG screenshot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/canvas.h"
#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/sprite.h"
#include "platform/core/texture.h"
#include "platform/core/view.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_canvas.h"

namespace {

using engine::Color4;
using engine::Vec2;

struct Rgb {
    int r, g, b;
};

engine::Ptr<engine::Texture> solid(const char* name, int w, int h, Color4 c) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    return engine::Texture::fromPixels(name, w, h, std::move(px));
}

engine::Ptr<engine::Sprite> sprite(const char* name, int w, int h, Color4 c, Vec2 at) {
    auto s = engine::Sprite::createWithTexture(solid(name, w, h, c));
    s->setPosition(at);
    return s;
}

class RenderTest : public ::testing::Test {
  protected:
    static constexpr int kW = 120, kH = 80;

    void SetUp() override {
        engine::log::setEcho(false);
        engine::Director::instance().reset();
        useView(kW, kH, float(kW), float(kH), engine::ResolutionPolicy::kExactFit);
        scene_ = engine::Scene::create();
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::log::setEcho(true);
    }

    void useView(int frameW, int frameH, float designW, float designH, engine::ResolutionPolicy policy) {
        engine::GLView::setDefaultFrameSize(frameW, frameH);
        auto view = engine::GLView::create("render test");
        view->setFrameSize(frameW, frameH);
        view->setDesignResolutionSize(designW, designH, policy);
        engine::Director::instance().setView(view);
    }

    // Runs the scene and draws it into an off-screen canvas of the frame size.
    std::vector<std::uint8_t> render(engine::OffscreenCanvas& off) {
        auto& director = engine::Director::instance();
        if (director.runningScene() != scene_.get()) {
            director.runWithScene(scene_);
            director.mainLoop(0.0f);
        }
        EXPECT_TRUE(off.render());
        return off.pixels();
    }
    std::vector<std::uint8_t> render() {
        offscreen_ = std::make_unique<engine::OffscreenCanvas>(kW, kH);
        return render(*offscreen_);
    }

    // The pixel under a point of the scene (origin bottom left, one point one pixel).
    static Rgb at(const std::vector<std::uint8_t>& px, int width, int height, float x, float y) {
        const int col = int(x), row = height - 1 - int(y);
        const std::size_t i = (std::size_t(row) * width + col) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    Rgb at(const std::vector<std::uint8_t>& px, float x, float y) const { return at(px, kW, kH, x, y); }

    engine::Ptr<engine::Scene> scene_;
    std::unique_ptr<engine::OffscreenCanvas> offscreen_;
};

#define EXPECT_RGB(actual, R, G, B)                       \
    do {                                                  \
        const Rgb a_ = (actual);                          \
        EXPECT_NEAR(a_.r, (R), 3) << "red of " #actual;   \
        EXPECT_NEAR(a_.g, (G), 3) << "green of " #actual; \
        EXPECT_NEAR(a_.b, (B), 3) << "blue of " #actual;  \
    } while (0)

TEST_F(RenderTest, ScaledRotatedTransparentAndOrderedSprites) {
    scene_->addChild(sprite("bg", kW, kH, {0, 0, 255, 255}, {kW / 2.0f, kH / 2.0f}), -10);

    // 20 x 10 scaled by (2, 3) around its centre at (30, 25): covers x 10..50, y 10..40.
    auto red = sprite("red", 20, 10, {255, 0, 0, 255}, {30, 25});
    red->setScale(2.0f, 3.0f);
    scene_->addChild(red, 0);

    // Half transparent white over the right part of the red one.
    auto veil = sprite("veil", 10, 10, {255, 255, 255, 255}, {45, 25});
    veil->setOpacity(128);
    scene_->addChild(veil, 1);

    // Added later but with a lower z-order: stays under the red one.
    auto under = sprite("under", 10, 10, {255, 255, 0, 255}, {15, 25});
    scene_->addChild(under, -1);
    // Same z-order as the red one and added after it: drawn above it.
    auto over = sprite("over", 6, 6, {0, 255, 0, 255}, {30, 35});
    scene_->addChild(over, 0);

    // A 20 x 20 square turned 45 degrees at (90, 55): a diamond reaching 14.1 from its centre.
    auto diamond = sprite("diamond", 20, 20, {255, 255, 255, 255}, {90, 55});
    diamond->setRotation(45.0f);
    scene_->addChild(diamond, 0);

    const auto px = render();
    EXPECT_RGB(at(px, 3, 3), 0, 0, 255);         // background
    EXPECT_RGB(at(px, 12, 12), 255, 0, 0);       // red, stretched to its lower left corner
    EXPECT_RGB(at(px, 48, 38), 255, 0, 0);       // and its upper right (outside the veil)
    EXPECT_RGB(at(px, 55, 25), 0, 0, 255);       // right of the red one
    EXPECT_RGB(at(px, 30, 44), 0, 0, 255);       // above it
    EXPECT_RGB(at(px, 15, 25), 255, 0, 0);       // the yellow one is under the red one
    EXPECT_RGB(at(px, 30, 35), 0, 255, 0);       // the green one is over it
    EXPECT_RGB(at(px, 45, 25), 255, 128, 128);   // white at half opacity over red
    EXPECT_RGB(at(px, 90, 55), 255, 255, 255);   // diamond centre
    EXPECT_RGB(at(px, 102, 55), 255, 255, 255);  // its right tip is beyond the unturned square
    EXPECT_RGB(at(px, 98, 63), 0, 0, 255);       // a corner of the unturned square is not covered
}

TEST_F(RenderTest, RotationTurnsClockwiseOnScreen) {
    // A bar anchored at its left end pointing right; turned +90 it must point down (to lower y).
    auto bar = sprite("bar", 30, 6, {255, 255, 255, 255}, {60, 40});
    bar->setAnchorPoint({0.0f, 0.5f});
    bar->setRotation(90.0f);
    scene_->addChild(bar);
    const auto px = render();
    EXPECT_RGB(at(px, 60, 20), 255, 255, 255);
    EXPECT_RGB(at(px, 60, 60), 0, 0, 0);
    EXPECT_RGB(at(px, 80, 40), 0, 0, 0);
}

TEST_F(RenderTest, PicturesKeepTheirOrientation) {
    // Rows come top first: a picture red on its top row band, blue below, green in its left column band.
    const int w = 20, h = 20;
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = y < 10 ? 255 : 0;
            p[1] = x < 5 ? 255 : 0;
            p[2] = y < 10 ? 0 : 255;
        }
    }
    auto upright = engine::Sprite::createWithTexture(engine::Texture::fromPixels("flag", w, h, px));
    upright->setPosition(30, 40);
    scene_->addChild(upright);
    auto mirrored = engine::Sprite::createWithTexture(upright->texture());
    mirrored->setPosition(90, 40);
    mirrored->setScale(-1.0f, 1.0f);
    scene_->addChild(mirrored);
    auto upsideDown = engine::Sprite::createWithTexture(upright->texture());
    upsideDown->setPosition(60, 15);
    upsideDown->setScale(1.0f, -1.0f);
    scene_->addChild(upsideDown);
    auto turned = engine::Sprite::createWithTexture(upright->texture());
    turned->setPosition(60, 65);
    turned->setRotation(180.0f);
    scene_->addChild(turned);
    const auto out = render();
    EXPECT_RGB(at(out, 65, 20), 0, 0, 255);  // upside down: blue on top
    EXPECT_RGB(at(out, 65, 10), 255, 0, 0);
    EXPECT_RGB(at(out, 52, 20), 0, 255, 255);  // green band still on the left
    EXPECT_RGB(at(out, 60, 70), 0, 0, 255);    // half a turn: blue on top, green on the right
    EXPECT_RGB(at(out, 68, 60), 255, 255, 0);
    EXPECT_RGB(at(out, 52, 60), 255, 0, 0);
    EXPECT_RGB(at(out, 35, 45), 255, 0, 0);    // upper right: red
    EXPECT_RGB(at(out, 35, 35), 0, 0, 255);    // lower right: blue
    EXPECT_RGB(at(out, 22, 45), 255, 255, 0);  // upper left: red and green
    EXPECT_RGB(at(out, 98, 45), 255, 255, 0);  // mirrored: the green band is on the right
    EXPECT_RGB(at(out, 85, 35), 0, 0, 255);
}

TEST_F(RenderTest, StraightAlphaPixelsAndTintAndOpacity) {
    scene_->addChild(sprite("bg", kW, kH, {255, 0, 0, 255}, {kW / 2.0f, kH / 2.0f}), -10);
    struct Case {
        Color4 texel;
        engine::Color3 tint;
        int opacity;
        float x;
        Rgb expected;
    };
    const Case cases[] = {
        {{0, 0, 255, 128}, {255, 255, 255}, 255, 10, {127, 0, 128}},  // straight alpha, not premultiplied
        {{0, 0, 255, 128}, {255, 255, 255}, 128, 30, {191, 0, 64}},   // opacity multiplies texel alpha
        {{255, 255, 255, 255}, {0, 255, 0}, 255, 50, {0, 255, 0}},    // tint modulates the colour
        {{255, 255, 255, 255}, {0, 0, 255}, 64, 70, {191, 0, 64}},    // tint and opacity together
        {{0, 255, 0, 0}, {255, 255, 255}, 255, 90, {255, 0, 0}},      // fully transparent texel
        {{0, 255, 0, 255}, {255, 255, 255}, 0, 110, {255, 0, 0}},     // opacity 0
    };
    int i = 0;
    for (const Case& c : cases) {
        auto s = sprite(("case" + std::to_string(i++)).c_str(), 12, 12, c.texel, {c.x, 40});
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        scene_->addChild(s);
    }
    const auto px = render();
    for (const Case& c : cases) {
        SCOPED_TRACE("sprite at x " + std::to_string(int(c.x)));
        EXPECT_RGB(at(px, c.x, 40), c.expected.r, c.expected.g, c.expected.b);
    }
}

TEST_F(RenderTest, HiddenAndParkedNodesCostNoDrawing) {
    scene_->addChild(sprite("shown", 10, 10, {255, 255, 255, 255}, {20, 20}));
    auto hidden = sprite("hidden", 10, 10, {255, 0, 0, 255}, {40, 20});
    hidden->setVisible(false);
    scene_->addChild(hidden);
    auto faded = sprite("faded", 10, 10, {255, 0, 0, 255}, {60, 20});
    faded->setOpacity(0);
    scene_->addChild(faded);
    scene_->addChild(sprite("parked", 10, 10, {255, 0, 0, 255}, {5000, 5000}));
    scene_->addChild(sprite("waiting", 10, 10, {255, 0, 0, 255}, {2000, 2000}));
    auto child = sprite("child of hidden", 10, 10, {255, 0, 0, 255}, {0, 0});
    hidden->addChild(child);

    const auto px = render();
    const auto& stats = offscreen_->canvas()->stats();
    EXPECT_EQ(stats.quads, 1);
    EXPECT_EQ(stats.uploads, 1) << "only the shown picture is uploaded";
    EXPECT_RGB(at(px, 40, 20), 0, 0, 0);
    EXPECT_RGB(at(px, 60, 20), 0, 0, 0);
}

TEST_F(RenderTest, TexturesAreUploadedOncePerCanvas) {
    auto pic = solid("shared", 8, 8, {0, 255, 0, 255});
    for (int i = 0; i < 4; ++i) {
        auto s = engine::Sprite::createWithTexture(pic);
        s->setPosition(10.0f + 20 * i, 40);
        scene_->addChild(s);
    }
    render();
    EXPECT_EQ(offscreen_->canvas()->stats().uploads, 1);
    EXPECT_EQ(offscreen_->canvas()->stats().quads, 4);
    render(*offscreen_);
    EXPECT_EQ(offscreen_->canvas()->stats().uploads, 0) << "the second frame reuses the upload";
}

TEST_F(RenderTest, ATextureOutlivesItsCanvasAndServesTwoCanvases) {
    auto pic = solid("lasting", 8, 8, {0, 255, 0, 255});
    auto s = engine::Sprite::createWithTexture(pic);
    s->setPosition(60, 40);
    scene_->addChild(s);
    {
        engine::OffscreenCanvas first(kW, kH);
        engine::OffscreenCanvas second(kW, kH);
        EXPECT_RGB(at(render(first), 60, 40), 0, 255, 0);
        EXPECT_RGB(at(render(second), 60, 40), 0, 255, 0);
        EXPECT_RGB(at(render(first), 60, 40), 0, 255, 0);
    }
    // Both renderers are gone; a third canvas uploads again and releasing the texture later is safe.
    engine::OffscreenCanvas third(kW, kH);
    EXPECT_RGB(at(render(third), 60, 40), 0, 255, 0);
    scene_->removeAllChildren();
    s = nullptr;
    pic = nullptr;
    render(third);
}

TEST_F(RenderTest, FadeCoverAndAdditiveParticles) {
    engine::OffscreenCanvas off(kW, kH);
    engine::SdlCanvas& canvas = *off.canvas();
    auto white = solid("white", 4, 4, {255, 255, 255, 255});
    canvas.beginFrame();
    const Vec2 full[4] = {{0, 0}, {kW, 0}, {kW, kH}, {0, kH}};
    canvas.drawQuad(*white, full, {255, 0, 0, 255});
    // Plain-colour triangles added over red on the left half, alpha blended on the right half.
    const engine::Vertex tri[6] = {
        {{0, 0}, {0, 0}, {0, 255, 0, 255}},   {{60, 0}, {0, 0}, {0, 255, 0, 255}},
        {{0, 80}, {0, 0}, {0, 255, 0, 255}},  {{60, 0}, {0, 0}, {0, 255, 0, 128}},
        {{120, 0}, {0, 0}, {0, 255, 0, 128}}, {{120, 80}, {0, 0}, {0, 255, 0, 128}},
    };
    canvas.drawTriangles(nullptr, tri, 3, nullptr, 0, engine::BlendMode::kAdditive);
    const int idx[3] = {0, 1, 2};
    canvas.drawTriangles(nullptr, tri + 3, 3, idx, 3, engine::BlendMode::kAlpha);
    // A textured additive batch with half alpha over the green-on-red corner.
    const engine::Vertex quad[4] = {
        {{2, 2}, {0, 1}, {0, 0, 255, 128}},
        {{12, 2}, {1, 1}, {0, 0, 255, 128}},
        {{12, 10}, {1, 0}, {0, 0, 255, 128}},
        {{2, 10}, {0, 0}, {0, 0, 255, 128}},
    };
    const int quadIdx[6] = {0, 1, 2, 0, 2, 3};
    canvas.drawTriangles(white.get(), quad, 4, quadIdx, 6, engine::BlendMode::kAdditive);
    canvas.endFrame();
    auto px = off.pixels();
    EXPECT_RGB(at(px, 10, 10), 255, 255, 0);   // additive green over red
    EXPECT_RGB(at(px, 110, 10), 127, 128, 0);  // half green over red
    EXPECT_RGB(at(px, 7, 6), 255, 255, 128);   // additive half blue over yellow
    EXPECT_EQ(canvas.stats().batches, 3);

    canvas.fill({0, 0, 0, 128});
    px = off.pixels();
    EXPECT_RGB(at(px, 10, 10), 127, 127, 0);
    EXPECT_EQ(canvas.stats().fills, 1);
}

TEST_F(RenderTest, BadTriangleBatchesAreDroppedNotDrawn) {
    engine::OffscreenCanvas off(kW, kH);
    engine::SdlCanvas& canvas = *off.canvas();
    canvas.beginFrame();
    const engine::Vertex tri[3] = {
        {{0, 0}, {0, 0}, {255, 255, 255, 255}},
        {{60, 0}, {0, 0}, {255, 255, 255, 255}},
        {{0, 80}, {0, 0}, {255, 255, 255, 255}},
    };
    const int outOfRange[3] = {0, 1, 7};
    canvas.drawTriangles(nullptr, tri, 3, outOfRange, 3, engine::BlendMode::kAlpha);
    const int negative[3] = {0, -1, 2};
    canvas.drawTriangles(nullptr, tri, 3, negative, 3, engine::BlendMode::kAlpha);
    canvas.drawTriangles(nullptr, tri, 2, nullptr, 0, engine::BlendMode::kAlpha);
    canvas.drawTriangles(nullptr, nullptr, 3, nullptr, 0, engine::BlendMode::kAlpha);
    EXPECT_EQ(canvas.stats().batches, 0);
    EXPECT_RGB(at(off.pixels(), 5, 5), 0, 0, 0);
}

TEST_F(RenderTest, FixedHeightViewMapsDesignPointsToPixels) {
    // A 60 x 80 frame showing a design 1024 units high: one unit is 80/1024 pixels both ways.
    engine::Director::instance().reset();
    useView(60, 80, 768, 1024, engine::ResolutionPolicy::kFixedHeight);
    const engine::Size visible = engine::Director::instance().visibleSize();
    EXPECT_FLOAT_EQ(visible.height, 1024.0f);
    EXPECT_FLOAT_EQ(visible.width, 768.0f);

    scene_ = engine::Scene::create();
    // A 256 x 256 square in the top right corner of the design: pixels 40..60 wide, 0..20 from the top.
    scene_->addChild(sprite("corner", 256, 256, {255, 255, 255, 255}, {640, 896}));
    engine::OffscreenCanvas off(60, 80);
    const auto px = render(off);
    auto pixel = [&](int col, int row) {
        const std::size_t i = (std::size_t(row) * 60 + col) * 4;
        return Rgb{px[i], px[i + 1], px[i + 2]};
    };
    EXPECT_RGB(pixel(50, 10), 255, 255, 255);
    EXPECT_RGB(pixel(42, 2), 255, 255, 255);
    EXPECT_RGB(pixel(37, 10), 0, 0, 0);
    EXPECT_RGB(pixel(50, 23), 0, 0, 0);
    const Vec2 p = off.canvas()->toPixels({768, 0});
    EXPECT_NEAR(p.x, 60.0f, 0.01f);
    EXPECT_NEAR(p.y, 80.0f, 0.01f);
}

TEST_F(RenderTest, AnOutputOfAnotherSizeShowsTheWholeFrame) {
    // The view's frame is 120 x 80; a canvas of half that size shows the same picture at half size.
    scene_->addChild(sprite("right half", 60, 80, {255, 255, 255, 255}, {90, 40}));
    engine::OffscreenCanvas half(60, 40);
    const auto px = render(half);
    EXPECT_RGB(at(px, 60, 40, 50, 20), 255, 255, 255);
    EXPECT_RGB(at(px, 60, 40, 25, 20), 0, 0, 0);
    EXPECT_RGB(at(px, 60, 40, 32, 38), 255, 255, 255);
}

TEST_F(RenderTest, ScreenshotIsAPngOfTheRunningScene) {
    scene_->addChild(sprite("bg", kW, kH, {10, 200, 30, 255}, {kW / 2.0f, kH / 2.0f}));
    scene_->addChild(sprite("dot", 10, 10, {250, 250, 250, 255}, {100, 70}));
    auto& director = engine::Director::instance();
    director.runWithScene(scene_);
    director.mainLoop(0.0f);

    const auto path = std::filesystem::temp_directory_path() / "salon_render_test" / "shot.png";
    std::filesystem::remove(path);
    ASSERT_TRUE(engine::saveScreenshot(path.string()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    ASSERT_TRUE(engine::decodePng(bytes.data(), bytes.size(), &w, &h, &rgba, &error)) << error;
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    EXPECT_RGB(at(rgba, 5, 5), 10, 200, 30);
    EXPECT_RGB(at(rgba, 100, 70), 250, 250, 250);
    EXPECT_EQ(rgba[3], 255);

    EXPECT_FALSE(engine::saveScreenshot("/proc/no/such/dir/shot.png"));
    EXPECT_FALSE(engine::writePng((path.parent_path() / "empty.png").string(), 4, 4, {}));
}

}  // namespace
