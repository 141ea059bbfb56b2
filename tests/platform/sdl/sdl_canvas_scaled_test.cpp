// Pictures at rest on a software canvas whose output is larger than the view: after two frames at the
// same size the canvas draws them 1:1 from a copy made at that size. Each case draws the same scene on a
// canvas that has settled and on a fresh one (which draws it scaled, as on its first frame) and compares
// every pixel: equal when only scale and colour are in play, within a rounding step per channel when the
// picture fades (the fade is applied after scaling instead of before). Mirrored pictures are left to SDL
// and draw as before. A picture whose scale
// changes on every frame never settles and draws exactly as a fresh canvas draws it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/sprite.h"
#include "platform/core/texture.h"
#include "platform/core/view.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_canvas.h"

namespace {

using namespace engine;

constexpr int kW = 160, kH = 120;          // the view, in points
constexpr int kOutW = 240, kOutH = 180;    // the canvas: 1.5 pixels a point

// w x h pixels whose colour changes from every pixel to the next, with a soft edge and a clear corner.
std::vector<std::uint8_t> picture(int w, int h, bool opaque) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(40 + 5 * x);
            p[1] = std::uint8_t(20 + 7 * y);
            p[2] = std::uint8_t(3 * (x + y));
            p[3] = opaque ? 255 : std::uint8_t(x < 4 ? 60 * x : (x + y < 8 ? 0 : 255));
        }
    }
    return px;
}

struct Case {
    const char* name;
    float scaleX, scaleY;
    int opacity;
    Color3 color;
    int tolerance;
    int copies;  // made in the first three frames: the backdrop's and, unless mirrored, the sprite's
};

const Case kAtRest[] = {
    {"output_scale_only", 1, 1, 255, Color3{255, 255, 255}, 0, 2},
    {"scaled", 1.3f, 0.8f, 255, Color3{255, 255, 255}, 0, 2},
    {"shrunk", 0.6f, 0.7f, 255, Color3{255, 255, 255}, 0, 2},
    {"tinted", 1.2f, 1.2f, 255, Color3{255, 120, 40}, 0, 2},
    {"faded", 1.2f, 1.1f, 140, Color3{255, 255, 255}, 3, 2},
    {"faded_and_tinted", 1.2f, 1.1f, 90, Color3{90, 200, 255}, 3, 2},
    {"mirrored", -1.3f, 0.8f, 255, Color3{255, 255, 255}, 0, 1},
    {"upside_down_faded", 0.6f, -0.7f, 140, Color3{255, 120, 40}, 0, 1},
};

class SdlCanvasScaledTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setEcho(false);
        Director::instance().reset();
        GLView::setDefaultFrameSize(kW, kH);
        auto view = GLView::create("scaled copies");
        view->setFrameSize(kW, kH);
        view->setDesignResolutionSize(float(kW), float(kH), ResolutionPolicy::kExactFit);
        Director::instance().setView(view);
        Ptr<Scene> scene = Scene::create();
        Ptr<Sprite> back = Sprite::createWithTexture(Texture::fromPixels("back", kW, kH, picture(kW, kH, true)));
        back->setPosition(Vec2(kW / 2.0f, kH / 2.0f));
        scene->addChild(back);
        sprite_ = Sprite::createWithTexture(Texture::fromPixels("pic", 50, 40, picture(50, 40, false)));
        sprite_->setPosition(Vec2(80.37f, 59.81f));
        scene->addChild(sprite_);
        Director::instance().runWithScene(scene);
        Director::instance().mainLoop(0.0f);
    }
    void TearDown() override {
        sprite_ = nullptr;
        Director::instance().reset();
        log::setEcho(true);
    }

    // The scene as a canvas that never drew it before draws it.
    static std::vector<std::uint8_t> fresh() {
        OffscreenCanvas off(kOutW, kOutH);
        EXPECT_TRUE(off.render());
        return off.pixels();
    }

    Ptr<Sprite> sprite_;
};

// Pixels that differ by more than `tolerance` in some channel.
int differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int tolerance) {
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        for (int c = 0; c < 4; ++c) {
            if (std::abs(int(a[i + c]) - int(b[i + c])) > tolerance) {
                ++n;
                break;
            }
        }
    }
    return n;
}

TEST_F(SdlCanvasScaledTest, APictureAtRestDrawsFromItsCopyAsItDrewScaled) {
    for (const Case& c : kAtRest) {
        SCOPED_TRACE(c.name);
        sprite_->setScale(c.scaleX, c.scaleY);
        sprite_->setColor(c.color);
        sprite_->setOpacity(c.opacity);
        OffscreenCanvas settled(kOutW, kOutH);
        int copies = 0;
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(settled.render());
            copies += settled.canvas()->stats().scaledCopies;
        }
        EXPECT_EQ(copies, c.copies);
        EXPECT_EQ(differing(settled.pixels(), fresh(), c.tolerance), 0);
        if (c.opacity < 255) {
            // Fading at rest: the copy stays, the fade follows.
            for (int opacity : {c.opacity - 30, c.opacity - 60}) {
                sprite_->setOpacity(opacity);
                ASSERT_TRUE(settled.render());
                EXPECT_EQ(settled.canvas()->stats().scaledCopies, 0);
                EXPECT_EQ(differing(settled.pixels(), fresh(), c.tolerance), 0) << "opacity " << opacity;
            }
        }
    }
}

TEST_F(SdlCanvasScaledTest, APictureWhoseScaleChangesEveryFrameIsDrawnScaled) {
    OffscreenCanvas canvas(kOutW, kOutH);
    int copies = 0;
    for (int frame = 0; frame < 6; ++frame) {
        sprite_->setScale(1.0f + 0.1f * float(frame));
        ASSERT_TRUE(canvas.render());
        copies += canvas.canvas()->stats().scaledCopies;
        EXPECT_EQ(differing(canvas.pixels(), fresh(), 0), 0) << "frame " << frame;
    }
    EXPECT_EQ(copies, 1) << "only the backdrop settles";
    // Once it stops, it settles too.
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_TRUE(canvas.render());
        copies += canvas.canvas()->stats().scaledCopies;
    }
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(differing(canvas.pixels(), fresh(), 0), 0);
}

}  // namespace
