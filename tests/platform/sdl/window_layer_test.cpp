// The window's software canvas draws into a layer of its own and puts it into the window 1:1. Here a real
// window host on SDL's dummy driver plays frames of moving, turning, fading and scaled pictures, textured
// particle batches and a cover of changing alpha, through resizes between framed and full windows and
// photos, and after every frame the window must show what SDL's own drawing gives: the frame as a canvas
// that retains nothing and has SDL draw every call draws it, and the backdrop's strips beside it.
#include <SDL.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/backdrop.h"
#include "platform/core/canvas.h"
#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/sprite.h"
#include "platform/core/texture.h"
#include "platform/core/texture_decode.h"
#include "platform/core/view.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_window_host.h"

namespace {

using engine::Color4;
using engine::Ptr;
using engine::Sprite;
using engine::Vec2;

Ptr<engine::Texture> noisy(const char* name, int w, int h, std::uint32_t seed, bool opaque) {
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < px.size(); ++i) {
        state = (state * 1103515245u + 12345u) & 0xffffffffu;
        px[i] = (opaque && i % 4 == 3) ? 255 : std::uint8_t(state >> 16);
    }
    return engine::Texture::fromPixels(name, w, h, std::move(px));
}

// Textured, indexed quads added over what is there, as a particle system draws its batch.
class Sparks : public engine::Node {
  public:
    Ptr<engine::Texture> picture = noisy("spark", 8, 8, 7, false);
    int frame = 0;
    void draw(engine::Canvas& canvas, const engine::Affine& toWorld) const override {
        std::vector<engine::Vertex> v;
        std::vector<int> indices;
        for (int i = 0; i < 5; ++i) {
            const float x = 40.0f + float(i * 37 + frame * 5 % 23), y = 60.0f + float(i * 29);
            const Vec2 corners[4] = {{x, y}, {x + 14, y}, {x + 14, y + 14}, {x, y + 14}};
            const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            const int first = int(v.size());
            for (int k = 0; k < 4; ++k)
                v.push_back({toWorld.apply(corners[k]), uv[k], {255, std::uint8_t(60 * i), 120, 200}});
            for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(first + k);
        }
        canvas.drawTriangles(picture.get(), v.data(), int(v.size()), indices.data(), int(indices.size()),
                             engine::BlendMode::kAdditive);
    }
};

// A blended fill of the whole view, as the fade lays its cover.
class Cover : public engine::Node {
  public:
    Color4 colour{0, 0, 0, 0};
    void draw(engine::Canvas& canvas, const engine::Affine&) const override { canvas.fill(colour); }
};

// 300 x 400 points stretched over whatever frame the window gives the game.
class LayerApp : public engine::Application {
  public:
    void initContextAttributes() override { engine::GLView::setContextAttributes(engine::ContextAttributes{}); }
    bool launch() override {
        auto& director = engine::Director::instance();
        if (!director.view()) director.setView(engine::GLView::create("layer"));
        director.view()->setDesignResolutionSize(300, 400, engine::ResolutionPolicy::kExactFit);
        backdrop->setPosition(150, 200);
        scene->addChild(backdrop, -10);
        scene->addChild(moving, 0);
        turned->setPosition(200, 250);
        turned->setRotation(25.0f);
        scene->addChild(turned, 1);
        scene->addChild(sparks, 2);
        scene->addChild(cover, 10);
        step(0);
        director.runWithScene(scene);
        return true;
    }
    void enterBackground() override {}
    void enterForeground() override {}
    // What frame f + 1 shows.
    void step(int f) {
        static const int kAlphas[] = {0, 0, 90, 200, 255, 128, 40, 1, 0, 0, 0, 70, 70, 0};
        moving->setPosition(60.0f + 4.3f * float(f), 90.0f + 1.7f * float(f % 5));
        turned->setOpacity(std::uint8_t(f % 6 == 3 ? 140 : 255));
        sparks->frame = f;
        const int a = kAlphas[f % 14];
        cover->colour = Color4{10, 0, 30, std::uint8_t(a)};
    }

    Ptr<engine::Scene> scene = engine::Scene::create();
    Ptr<Sprite> backdrop = Sprite::createWithTexture(noisy("ground", 300, 400, 1, true));
    Ptr<Sprite> moving = Sprite::createWithTexture(noisy("moving", 31, 23, 3, false));
    Ptr<Sprite> turned = Sprite::createWithTexture(noisy("turned", 25, 19, 5, false));
    Ptr<Sparks> sparks = engine::make<Sparks>();
    Ptr<Cover> cover = engine::make<Cover>();
};

class WindowLayerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void SetUp() override {
        engine::log::setEcho(false);
        engine::Director::instance().reset();
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::log::setEcho(true);
    }
};

// The backdrop the host paints for an output of w x h, as it makes it.
std::vector<std::uint8_t> expectedBackdrop(int w, int h) {
    int pw = 0, ph = 0;
    std::vector<std::uint8_t> picture;
    if (const auto bytes = engine::resources::readFile(engine::kBackdropPicture)) {
        std::string error;
        if (!engine::decodePng(bytes->data(), bytes->size(), &pw, &ph, &picture, &error)) picture.clear();
    }
    return engine::makeBackdrop(pw, ph, picture, w, h);
}

// Where the window's pixels first differ in colour from what they should be ("" when they do not): the
// frame's from `frame` (its own w x h pixels) and the rest from `backdrop` (the whole output's).
std::string firstDifference(const std::vector<std::uint8_t>& window, int outW, int outH, const engine::ViewFrame& place,
                            const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>& backdrop) {
    for (int y = 0; y < outH; ++y) {
        for (int x = 0; x < outW; ++x) {
            const bool inFrame =
                x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
            const std::uint8_t* want =
                inFrame ? &frame[(std::size_t(y - place.y) * std::size_t(place.width) + std::size_t(x - place.x)) * 4]
                        : &backdrop[(std::size_t(y) * std::size_t(outW) + std::size_t(x)) * 4];
            const std::uint8_t* got = &window[(std::size_t(y) * std::size_t(outW) + std::size_t(x)) * 4];
            for (int c = 0; c < 3; ++c) {
                if (got[c] != want[c])
                    return std::string(inFrame ? "frame" : "backdrop") + " at " + std::to_string(x) + "," +
                           std::to_string(y);
            }
        }
    }
    return "";
}

std::vector<std::uint8_t> photoPixels(const std::string& path, int* w, int* h) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::uint8_t> rgba;
    std::string error;
    if (bytes.empty() || !engine::decodePng(bytes.data(), bytes.size(), w, h, &rgba, &error)) rgba.clear();
    return rgba;
}

TEST_F(WindowLayerTest, EveryFrameShowsWhatSdlsOwnDrawingGivesThroughResizesCoversAndPhotos) {
    const auto dir = std::filesystem::temp_directory_path() / ("salon_layer_photos_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    LayerApp app;
    engine::WindowOptions options;
    options.width = 800;  // framed: 300 x 400 in the middle
    options.height = 400;
    options.softwareRenderer = true;
    options.fixedStep = true;
    options.photoDirectory = dir.string();
    engine::SdlWindowHost host(options);
    // After loop n (1 = the first frame): the window's new size, or a photo of the next frame.
    struct Resize {
        long loop;
        int w, h;
    };
    const Resize resizes[] = {{8, 300, 400}, {14, 640, 400}, {20, 480, 320}, {25, 800, 400}};
    const long photoLoops[] = {5, 12, 17, 22};
    constexpr long kLoops = 30;

    std::vector<std::string> photos;
    host.setPhotoObserver([&](const std::string& path) { photos.push_back(path); });
    std::unique_ptr<engine::OffscreenCanvas> sdlOwn;  // the frame by SDL's own drawing, every call as it comes
    std::vector<std::uint8_t> backdrop;
    int backdropW = 0, backdropH = 0;
    long loop = 0, cheap = 0, checkedPhotos = 0;
    std::string failure;
    host.setFrameObserver([&](long) {
        ++loop;
        const engine::ViewFrame place = host.frame();
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(host.renderer(), &outW, &outH);
        if (!sdlOwn || sdlOwn->width() != place.width || sdlOwn->height() != place.height) {
            sdlOwn = std::make_unique<engine::OffscreenCanvas>(place.width, place.height);
            sdlOwn->canvas()->setRetaining(false);
            sdlOwn->canvas()->setSurface(nullptr);
        }
        if (backdropW != outW || backdropH != outH) {
            backdrop = expectedBackdrop(outW, outH);
            backdropW = outW;
            backdropH = outH;
        }
        std::vector<std::uint8_t> shown(std::size_t(outW) * std::size_t(outH) * 4);
        SDL_RenderSetViewport(host.renderer(), nullptr);
        SDL_RenderReadPixels(host.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, shown.data(), outW * 4);
        auto* canvas = dynamic_cast<engine::SdlCanvas*>(engine::Director::instance().canvas());
        sdlOwn->render();
        const std::vector<std::uint8_t> want = sdlOwn->pixels();
        const std::string at = firstDifference(shown, outW, outH, place, want, backdrop);
        if (failure.empty() && !at.empty()) failure = "loop " + std::to_string(loop) + ": " + at;
        if (failure.empty() && (!canvas || !canvas->retains() ||
                                canvas->layerBytes() != std::size_t(place.width) * std::size_t(place.height) * 4))
            failure = "loop " + std::to_string(loop) + ": no layer of the frame's size";
        if (canvas && canvas->stats().redrawn < 1.0) ++cheap;
        if (std::size_t(checkedPhotos) < photos.size()) {
            int w = 0, h = 0;
            std::vector<std::uint8_t> photo = photoPixels(photos[std::size_t(checkedPhotos++)], &w, &h);
            std::vector<std::uint8_t> opaque = want;
            for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
            if (failure.empty() && (w != place.width || h != place.height || photo != opaque))
                failure = "loop " + std::to_string(loop) + ": the photo is not the frame";
        }

        app.step(int(loop));
        for (const Resize& r : resizes)
            if (r.loop == loop) SDL_SetWindowSize(host.window(), r.w, r.h);
        for (long p : photoLoops) {
            if (p != loop) continue;
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_p;
            SDL_PushEvent(&e);
        }
        if (loop >= kLoops) host.quit();
    });
    ASSERT_EQ(host.run(app), 0);
    EXPECT_EQ(loop, kLoops);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(checkedPhotos, 4);
    EXPECT_GT(cheap, kLoops / 3) << "most frames redraw only what changed";
    std::filesystem::remove_all(dir);
}

}  // namespace
