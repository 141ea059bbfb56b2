// Large pictures uploaded ahead a band of rows at a time: spread over the frames of a fade they draw what
// a one-shot upload draws; one needed before its bands are all in is finished at once, so no part-filled
// picture is ever drawn; one that goes mid-upload takes its texture and rows with it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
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
#include "platform/sdl/sdl_memory.h"

namespace {

using namespace engine;

constexpr int kW = 200, kH = 300;
// 300 x 900 pixels, about 1 MB: four or five bands of some 256 KB.
constexpr int kBigW = 300, kBigH = 900;

Ptr<Texture> big(const char* name, std::uint32_t seed, bool opaque) {
    std::vector<std::uint8_t> px(std::size_t(kBigW) * kBigH * 4);
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < px.size(); ++i) {
        state = (state * 1103515245u + 12345u) & 0xffffffffu;
        px[i] = std::uint8_t(state >> 16);
        if (opaque && i % 4 == 3) px[i] = 255;
    }
    return Texture::fromPixels(name, kBigW, kBigH, std::move(px));
}

// Draws its picture as two triangles over most of the view, as a particle draws (the whole picture).
class Batch : public Node {
  public:
    explicit Batch(Ptr<Texture> texture) : texture_(std::move(texture)) {}
    void draw(Canvas& canvas, const Affine&) const override {
        const Color4 tint{255, 230, 240, 200};
        const Vertex v[4] = {{{10, 20}, {0, 1}, tint},
                             {{190, 10}, {1, 1}, tint},
                             {{180, 280}, {1, 0}, tint},
                             {{20, 270}, {0, 0}, tint}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        canvas.drawTriangles(texture_.get(), v, 4, idx, 6, BlendMode::kAlpha);
    }

  private:
    Ptr<Texture> texture_;
};

class BandedUploadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setEcho(false);
        Director::instance().reset();
        GLView::setDefaultFrameSize(kW, kH);
        auto view = GLView::create("banded upload test");
        view->setFrameSize(kW, kH);
        view->setDesignResolutionSize(float(kW), float(kH), ResolutionPolicy::kExactFit);
        Director::instance().setView(view);
    }
    void TearDown() override {
        Director::instance().setCanvas(nullptr);
        Director::instance().reset();
        log::setEcho(true);
    }
    // A scene of one small opaque picture, the screen a fade leaves.
    static Ptr<Scene> before() {
        Ptr<Scene> scene = Scene::create();
        std::vector<std::uint8_t> px(std::size_t(kW) * kH * 4, 90);
        Ptr<Sprite> back = Sprite::createWithTexture(Texture::fromPixels("before", kW, kH, px));
        back->setPosition(Vec2(kW / 2.0f, kH / 2.0f));
        scene->addChild(back);
        return scene;
    }
    // The next screen: a large opaque backdrop scaled into the view and a large picture in a batch.
    static Ptr<Scene> next(Ptr<Sprite>* backdrop) {
        Ptr<Scene> scene = Scene::create();
        *backdrop = Sprite::createWithTexture(big("backdrop", 5, true));
        (*backdrop)->setPosition(Vec2(kW / 2.0f, kH / 2.0f));
        (*backdrop)->setScale(float(kW) / float(kBigW), float(kH) / float(kBigH));
        scene->addChild(*backdrop);
        scene->addChild(make<Batch>(big("sparkle", 6, false)));
        return scene;
    }
    // Frames of the look-ahead alone until the picture's texture is made (a large picture's memory comes
    // in first, a slice a frame at a budget of 0); how many it took, 0 if it never was.
    static int aheadUntilMade(SdlCanvas& canvas, const Texture& texture) {
        for (int frame = 1; frame <= 100; ++frame) {
            canvas.beginFrame();
            canvas.prepareAhead(texture, false);
            canvas.endFrame();
            if (canvas.stats().uploads > 0) return frame;
        }
        return 0;
    }
};

TEST_F(BandedUploadTest, AFadeSpreadsLargeUploadsOverItsFramesAndDrawsWhatAOneShotUploadDraws) {
    Director& d = Director::instance();
    OffscreenCanvas window(kW, kH);
    window.canvas()->setAheadBudget(0.0);  // one step a frame, however fast the machine
    d.setCanvas(window.canvas());
    d.runWithScene(before());
    d.mainLoop(0.0f);
    Ptr<Sprite> backdrop;
    Ptr<Scene> scene = next(&backdrop);
    d.replaceScene(TransitionFade::create(2.0f, scene));
    d.mainLoop(1.0f / 60.0f);
    int framesWithBands = 0, framesWithUploads = 0;
    for (int i = 0; i < 200; ++i) {
        d.mainLoop(1.0f / 60.0f);
        auto* fade = dynamic_cast<TransitionFade*>(d.runningScene());
        ASSERT_NE(fade, nullptr);
        if (fade->progress() >= 0.5f) break;
        const SdlCanvas::Stats& s = window.canvas()->stats();
        EXPECT_LE(s.uploads + s.bands, 1) << "one step a frame, frame " << i;
        framesWithBands += s.bands > 0;
        framesWithUploads += s.uploads > 0;
    }
    EXPECT_EQ(framesWithUploads, 2);
    EXPECT_GE(framesWithBands, 6) << "each picture goes in over several frames";
    EXPECT_EQ(window.canvas()->stats().uploads + window.canvas()->stats().bands, 0)
        << "the first frame that shows them only draws";
    for (int i = 0; i < 200 && d.isInTransition(); ++i) d.mainLoop(1.0f / 60.0f);
    d.mainLoop(1.0f / 60.0f);
    ASSERT_EQ(d.runningScene(), scene.get());

    const std::vector<std::uint8_t> shown = window.pixels();
    OffscreenCanvas fresh(kW, kH);
    ASSERT_TRUE(fresh.render());
    EXPECT_EQ(fresh.canvas()->stats().uploads, 2);
    EXPECT_TRUE(fresh.pixels() == shown);
}

// The look-ahead is told of the pictures by hand here, so the test decides when they are needed.
TEST_F(BandedUploadTest, APictureNeededMidUploadIsCompleteWhenDrawn) {
    Director& d = Director::instance();
    Ptr<Sprite> backdrop;
    Ptr<Scene> scene = next(&backdrop);
    backdrop->setVisible(false);
    d.runWithScene(scene);
    OffscreenCanvas kept(kW, kH);
    kept.canvas()->setAheadBudget(0.0);
    // Made, then one band of several.
    ASSERT_GT(aheadUntilMade(*kept.canvas(), *backdrop->texture()), 0);
    kept.canvas()->beginFrame();
    kept.canvas()->prepareAhead(*backdrop->texture(), false);
    kept.canvas()->endFrame();
    EXPECT_EQ(kept.canvas()->stats().bands, 1);
    backdrop->setVisible(true);
    ASSERT_TRUE(kept.render());
    EXPECT_GT(kept.canvas()->stats().bands, 1) << "the rest went in before the draw";
    OffscreenCanvas fresh(kW, kH);
    ASSERT_TRUE(fresh.render());
    EXPECT_TRUE(fresh.pixels() == kept.pixels());
}

TEST_F(BandedUploadTest, APictureThatGoesMidUploadTakesItsTextureAndRowsWithIt) {
    Director& d = Director::instance();
    d.runWithScene(BandedUploadTest::before());
    OffscreenCanvas kept(kW, kH);
    kept.canvas()->setAheadBudget(0.0);
    ASSERT_TRUE(kept.render());
    const std::size_t before = kept.canvas()->textureBytes();
    {
        Ptr<Texture> going = big("going", 7, true);
        ASSERT_GT(aheadUntilMade(*kept.canvas(), *going), 0);
        kept.canvas()->beginFrame();
        kept.canvas()->prepareAhead(*going, false);
        kept.canvas()->endFrame();
        // The texture and the rows still to go in.
        EXPECT_GE(kept.canvas()->textureBytes(), before + std::size_t(kBigW) * kBigH * 4 * 2 - (256u << 10));
    }
    EXPECT_EQ(kept.canvas()->textureBytes(), before);
    // Drawing goes on; a picture dropped between the frame that made it and its next band too.
    ASSERT_TRUE(kept.render());
    Ptr<Texture> another = big("another", 8, true);
    for (int frame = 0; another && frame < 100; ++frame) {
        kept.canvas()->beginFrame();
        kept.canvas()->prepareAhead(*another, false);
        if (kept.canvas()->stats().uploads > 0) another = nullptr;
        kept.canvas()->endFrame();
    }
    EXPECT_EQ(another, nullptr);
    ASSERT_TRUE(kept.render());
    EXPECT_EQ(kept.canvas()->textureBytes(), before);
}

// On a software renderer a large picture's memory comes in over the frames before its texture is made,
// a slice a step, and the texture takes it; memory warmed for a picture no longer announced goes.
TEST_F(BandedUploadTest, ALargePicturesMemoryComesInBeforeItsTextureIsMade) {
    if (!installSdlMemory()) GTEST_SKIP() << "SDL keeps its own heap here";
    Director& d = Director::instance();
    d.runWithScene(BandedUploadTest::before());
    OffscreenCanvas kept(kW, kH);
    kept.canvas()->setAheadBudget(0.0);
    ASSERT_TRUE(kept.render());
    Ptr<Texture> backdrop = big("backdrop", 5, true);
    std::size_t cold = SIZE_MAX;
    int warming = 0;
    for (; warming < 100; ++warming) {
        kept.canvas()->beginFrame();
        kept.canvas()->prepareAhead(*backdrop, false);
        kept.canvas()->endFrame();
        if (kept.canvas()->stats().uploads > 0) break;
        EXPECT_EQ(kept.canvas()->stats().bands, 0) << "frame " << warming;
        const SdlMemoryStats now = sdlMemoryStats();
        ASSERT_NE(now.spareAt, nullptr) << "frame " << warming;
        EXPECT_LT(now.spareCold, cold) << "a slice every frame, frame " << warming;
        cold = now.spareCold;
    }
    EXPECT_GE(warming, 2) << "the memory came in over several frames";
    EXPECT_EQ(cold, 0u) << "all of it before the texture was made";
    EXPECT_EQ(sdlMemoryStats().spareAt, nullptr) << "the texture took it";
    for (int frame = 0; frame < 20 && kept.canvas()->stats().uploads + kept.canvas()->stats().bands > 0;
         ++frame) {
        kept.canvas()->beginFrame();
        kept.canvas()->prepareAhead(*backdrop, false);
        kept.canvas()->endFrame();
    }
    Ptr<Sprite> shown = Sprite::createWithTexture(backdrop);
    shown->setPosition(Vec2(kW / 2.0f, kH / 2.0f));
    d.runningScene()->addChild(shown);
    ASSERT_TRUE(kept.render());
    EXPECT_EQ(kept.canvas()->stats().uploads + kept.canvas()->stats().bands, 0);
    OffscreenCanvas fresh(kW, kH);
    ASSERT_TRUE(fresh.render());
    EXPECT_TRUE(fresh.pixels() == kept.pixels());

    Ptr<Texture> later = big("later", 9, true);
    for (int frame = 0; frame < 2; ++frame) {
        kept.canvas()->beginFrame();
        kept.canvas()->prepareAhead(*later, false);
        kept.canvas()->endFrame();
    }
    EXPECT_NE(sdlMemoryStats().spareAt, nullptr);
    ASSERT_TRUE(kept.render());  // not announced: its spare goes with the next frame
    ASSERT_TRUE(kept.render());
    EXPECT_EQ(sdlMemoryStats().spareAt, nullptr);
}

}  // namespace
