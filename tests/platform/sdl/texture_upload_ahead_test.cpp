// Uploads ahead of the first draw: while a fade still shows the screen before, the canvas hears of the
// next screen's pictures and uploads them as their workers finish, so the first frame that shows the new
// screen uploads nothing - and draws exactly what a canvas that did all of it on the spot draws, for
// opaque, trimmed and triangle-batch (whole picture) uploads alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/canvas.h"
#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/png_write.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/session_record.h"
#include "platform/core/sprite.h"
#include "platform/core/texture.h"
#include "platform/core/view.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_canvas.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr int kW = 160, kH = 120;

// w x h clear pixels with a blob of changing colour (soft on its left edge), so the edge bleed shows.
std::vector<std::uint8_t> blob(int w, int h, int x0, int y0, int bw, int bh) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4, 0);
    for (int y = y0; y < y0 + bh; ++y) {
        for (int x = x0; x < x0 + bw; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(60 + 5 * x), p[1] = std::uint8_t(20 + 7 * y),
            p[2] = std::uint8_t(3 * (x + y));
            p[3] = x == x0 ? 90 : 255;
        }
    }
    return px;
}

std::vector<std::uint8_t> opaque(int w, int h) {
    std::vector<std::uint8_t> px = blob(w, h, 0, 0, w, h);
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    return px;
}

// Draws its picture as one quad of two triangles over the whole picture, as a particle does.
class Batch : public Node {
  public:
    explicit Batch(Ptr<Texture> texture) : texture_(std::move(texture)) {}
    void draw(Canvas& canvas, const Affine& /*toWorld*/) const override {
        const Color4 tint{230, 255, 200, 220};
        const Vertex v[4] = {{{20, 15}, {0, 1}, tint},
                             {{130, 25}, {1, 1}, tint},
                             {{120, 100}, {1, 0}, tint},
                             {{15, 95}, {0, 0}, tint}};
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        canvas.drawTriangles(texture_.get(), v, 4, idx, 6, BlendMode::kAlpha);
    }

  private:
    Ptr<Texture> texture_;
};

class TextureUploadAheadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setEcho(false);
        Director::instance().reset();
        log::clear();
        GLView::setDefaultFrameSize(kW, kH);
        auto view = GLView::create("upload ahead test");
        view->setFrameSize(kW, kH);
        view->setDesignResolutionSize(float(kW), float(kH), ResolutionPolicy::kExactFit);
        Director::instance().setView(view);
        dir_ = fs::temp_directory_path() / ("salon_upload_ahead_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        ASSERT_TRUE(writePng((dir_ / "back.png").string(), kW, kH, opaque(kW, kH)));
        ASSERT_TRUE(writePng((dir_ / "cat.png").string(), 50, 40, blob(50, 40, 13, 9, 21, 18)));
        ASSERT_TRUE(writePng((dir_ / "spark.png").string(), 30, 30, blob(30, 30, 8, 5, 12, 17)));
        ASSERT_TRUE(writePng((dir_ / "parked.png").string(), 20, 20, opaque(20, 20)));
        ASSERT_TRUE(writePng((dir_ / "edge.png").string(), 20, 20, opaque(20, 20)));
        resources::setSearchPaths({dir_.string()});
    }
    void TearDown() override {
        Director::instance().setCanvas(nullptr);
        Director::instance().reset();
        resources::setSearchPaths({"."});
        fs::remove_all(dir_);
        log::setEcho(true);
    }

    // The next screen, built as a screen builds itself: after a purge, its pictures left to the workers.
    Ptr<Scene> nextScreen() {
        TextureCache& cache = Director::instance().textureCache();
        cache.removeAllTextures();
        cache.setLoaderThreads(2);
        cache.beginBackgroundLoading();
        Ptr<Scene> scene = Scene::create();
        Ptr<Sprite> back = Sprite::create("back.png");
        back->setPosition(Vec2(kW / 2.0f, kH / 2.0f));
        scene->addChild(back);
        Ptr<Sprite> cat = Sprite::create("cat.png");
        cat->setPosition(Vec2(70.5f, 60.25f));
        // Mirrored and scaled: filtered from its upload on every frame, so the colour given to its clear
        // pixels shows at its edges.
        cat->setScale(-1.7f, 1.3f);
        scene->addChild(cat);
        parked_ = Sprite::create("parked.png");
        parked_->setPosition(Vec2(5000, 5000));
        scene->addChild(parked_);
        // Parked just above the screen, its lower edge on the screen's upper one: it shows nothing.
        edge_ = Sprite::create("edge.png");
        edge_->setPosition(Vec2(80, kH + 10));
        scene->addChild(edge_);
        scene->addChild(make<Batch>(cache.get("spark.png")));
        return scene;
    }

    fs::path dir_;
    Ptr<Sprite> parked_, edge_;
};

TEST_F(TextureUploadAheadTest, AFadeUploadsTheNextScreenBeforeItShowsAndItDrawsTheSame) {
    Director& d = Director::instance();
    OffscreenCanvas window(kW, kH);
    d.setCanvas(window.canvas());
    Ptr<Scene> before = Scene::create();
    Ptr<Sprite> title = Sprite::createWithTexture(Texture::fromPixels("title", kW, kH, opaque(kW, kH)));
    title->setPosition(Vec2(kW / 2.0f, kH / 2.0f));
    before->addChild(title);
    d.runWithScene(before);
    d.mainLoop(0.0f);

    TextureCache& cache = d.textureCache();
    Ptr<Scene> next = nextScreen();
    ASSERT_TRUE(cache.preparingUploads()) << "the SDL canvas takes the workers' upload pixels";
    // The workers are left to finish on their own, as they would while the fade runs.
    for (int i = 0; i < 5000 && cache.picturesStillDecoding() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(cache.picturesStillDecoding(), 0u);
    d.replaceScene(TransitionFade::create(0.5f, next));

    d.mainLoop(1.0f / 60.0f);
    EXPECT_EQ(window.canvas()->stats().uploads, 0) << "the frame that begins the fade gets nothing more";
    int frames = 1;
    for (; frames < 60; ++frames) {
        d.mainLoop(1.0f / 60.0f);
        auto* fade = dynamic_cast<TransitionFade*>(d.runningScene());
        if (fade && fade->progress() >= 0.5f) break;
    }
    ASSERT_LT(frames, 60);
    EXPECT_EQ(window.canvas()->stats().uploads, 0) << "every picture the new screen shows is up already";
    EXPECT_GT(window.canvas()->stats().quads, 1);
    EXPECT_EQ(window.canvas()->stats().batches, 1);
    EXPECT_EQ(parked_->texture()->deviceBytes(), 0u) << "a picture parked off screen waits for its draw";
    EXPECT_EQ(edge_->texture()->deviceBytes(), 0u);
    cache.finishBackgroundLoading();

    // Once the fade is over, a canvas of its own, which makes every upload on the spot from the decoded
    // pictures, draws the same.
    for (int i = 0; i < 60 && d.isInTransition(); ++i) d.mainLoop(1.0f / 60.0f);
    d.mainLoop(1.0f / 60.0f);
    ASSERT_EQ(d.runningScene(), next.get());
    const std::vector<std::uint8_t> shown = window.pixels();
    ASSERT_FALSE(shown == std::vector<std::uint8_t>(shown.size(), 0));
    OffscreenCanvas fresh(kW, kH);
    ASSERT_TRUE(fresh.render());
    EXPECT_GT(fresh.canvas()->stats().uploads, 2);
    EXPECT_TRUE(fresh.pixels() == shown);
    EXPECT_EQ(sessionRecord().logLines().size(), 0u);
}

}  // namespace
