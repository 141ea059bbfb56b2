// The fade's cover laid by the canvas itself: the blend against SDL's own fill for every alpha and the
// pixel formats a window may have, and frame sequences under a cover of changing alpha over changing
// content, off screen and on a window's layer, compared byte for byte after every frame with a twin
// canvas that retains nothing and has SDL draw every call as it comes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/canvas.h"
#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/sprite.h"
#include "platform/core/texture.h"
#include "platform/core/view.h"
#include "platform/sdl/retained_frame.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_canvas.h"

namespace {

using engine::Color4;
using engine::Ptr;
using engine::Sprite;
using engine::Vec2;

constexpr int kW = 90, kH = 70;

std::vector<std::uint8_t> noise(std::size_t bytes, std::uint32_t seed) {
    std::vector<std::uint8_t> px(bytes);
    std::uint64_t state = seed;
    for (std::uint8_t& b : px) {
        state = (state * 1103515245u + 12345u) & 0xffffffffu;
        b = std::uint8_t(state >> 16);
    }
    return px;
}

Ptr<engine::Texture> noisy(const char* name, int w, int h, std::uint32_t seed, bool opaque = false) {
    std::vector<std::uint8_t> px = noise(std::size_t(w) * h * 4, seed);
    if (opaque) {
        for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    }
    return engine::Texture::fromPixels(name, w, h, std::move(px));
}

TEST(CoverBlendTest, GivesSdlsBlendedFillForEveryAlphaAndFormat) {
    // A 32-bit format with no alpha keeps its fourth byte as the copy into it left it; only the channels
    // are compared there.
    const struct {
        Uint32 format;
        bool alpha;
    } formats[] = {{SDL_PIXELFORMAT_RGBA32, true},   {SDL_PIXELFORMAT_ARGB8888, true},
                   {SDL_PIXELFORMAT_BGRA8888, true}, {SDL_PIXELFORMAT_ABGR8888, true},
                   {SDL_PIXELFORMAT_RGB888, false},  {SDL_PIXELFORMAT_BGR888, false}};
    const Color4 colours[] = {{0, 0, 0, 0}, {20, 0, 40, 0}, {255, 255, 255, 0}, {201, 77, 3, 0}};
    constexpr int kSide = 64;  // 4096 pixels: every byte value many times over
    const std::vector<std::uint8_t> start = noise(std::size_t(kSide) * kSide * 4, 9);
    for (const auto& f : formats) {
        SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, f.format);
        ASSERT_NE(sdl, nullptr);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(sdl);
        ASSERT_NE(renderer, nullptr);
        Uint32 channels = 0;
        {
            int bpp = 0;
            Uint32 r = 0, g = 0, b = 0, a = 0;
            SDL_PixelFormatEnumToMasks(f.format, &bpp, &r, &g, &b, &a);
            channels = r | g | b | a;
        }
        for (const Color4& c : colours) {
            for (int alpha = 0; alpha < 256; ++alpha) {
                SCOPED_TRACE(std::string(SDL_GetPixelFormatName(f.format)) + " colour " + std::to_string(c.r) +
                             "," + std::to_string(c.g) + "," + std::to_string(c.b) + " alpha " +
                             std::to_string(alpha));
                engine::DrawCall cover;
                cover.kind = engine::DrawCall::kFill;
                cover.blend = SDL_BLENDMODE_BLEND;
                cover.r = c.r, cover.g = c.g, cover.b = c.b, cover.a = std::uint8_t(alpha);
                engine::CoverBlend blend;
                ASSERT_TRUE(blend.setUp(cover, f.format));
                // Most pixels from one buffer into another, in runs that start and end off the 4-pixel
                // step of the wide path; the last few in place.
                std::vector<std::uint8_t> ours = start;
                const std::size_t runs[] = {0, 5, 1000, 1003, std::size_t(kSide) * kSide - 3};
                std::vector<std::uint8_t> fresh(start.size());
                for (std::size_t r = 0; r + 1 < std::size(runs); ++r) {
                    const std::size_t at = runs[r] * 4;
                    blend.apply(start.data() + at, fresh.data() + at, runs[r + 1] - runs[r]);
                    std::memcpy(ours.data() + at, fresh.data() + at, (runs[r + 1] - runs[r]) * 4);
                }
                const std::size_t last = runs[std::size(runs) - 1] * 4;
                blend.apply(ours.data() + last, ours.data() + last, std::size_t(kSide) * kSide - last / 4);

                std::memcpy(sdl->pixels, start.data(), start.size());  // pitch is kSide * 4
                engine::RetainedFrame::drawCall(renderer, cover, nullptr, nullptr, kSide, kSide, false, false);
                SDL_RenderFlush(renderer);
                const std::uint8_t* theirs = static_cast<const std::uint8_t*>(sdl->pixels);
                for (std::size_t p = 0; p < ours.size(); p += 4) {
                    Uint32 a = 0, b = 0;
                    std::memcpy(&a, &ours[p], 4);
                    std::memcpy(&b, &theirs[p], 4);
                    if (!f.alpha) a &= channels, b &= channels;
                    ASSERT_EQ(a, b) << "pixel " << p / 4 << " was " << unsigned(start[p]) << ","
                                    << unsigned(start[p + 1]) << "," << unsigned(start[p + 2]) << ","
                                    << unsigned(start[p + 3]);
                }
            }
        }
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(sdl);
    }
}

TEST(CoverBlendTest, RefusesWhatItCannotLay) {
    engine::DrawCall cover;
    cover.kind = engine::DrawCall::kFill;
    cover.blend = SDL_BLENDMODE_BLEND;
    engine::CoverBlend blend;
    EXPECT_FALSE(blend.setUp(cover, SDL_PIXELFORMAT_RGB565));
    EXPECT_FALSE(blend.setUp(cover, SDL_PIXELFORMAT_ARGB2101010));
    cover.blend = SDL_BLENDMODE_ADD;
    EXPECT_FALSE(blend.setUp(cover, SDL_PIXELFORMAT_RGBA32));
}

// A full-view fill at a set colour and alpha, as the fade draws its cover.
class Cover : public engine::Node {
  public:
    Color4 colour{0, 0, 0, 0};
    void draw(engine::Canvas& canvas, const engine::Affine&) const override { canvas.fill(colour); }
};

// Plain-colour triangles that move with the frame number, as particles under a cover.
class Flecks : public engine::Node {
  public:
    int frame = 0;
    void draw(engine::Canvas& canvas, const engine::Affine& toWorld) const override {
        std::vector<engine::Vertex> v;
        for (int i = 0; i < 4; ++i) {
            const float x = 10.0f + float(i * 19 + frame * 3 % 17), y = 12.0f + float(i * 11);
            for (Vec2 p : {Vec2(x, y), Vec2(x + 9, y + 2), Vec2(x + 3, y + 8)})
                v.push_back({toWorld.apply(p), {0, 0}, {250, std::uint8_t(40 * i), 90, 170}});
        }
        canvas.drawTriangles(nullptr, v.data(), int(v.size()), nullptr, 0, engine::BlendMode::kAlpha);
    }
};

// Swaps a drawn sprite's picture while the frame is open (the canvas then draws the frame whole up to
// there), with the same pixels each time so the twin draws the same.
class Swapper : public engine::Node {
  public:
    Sprite* target = nullptr;
    mutable int swaps = 0;
    void draw(engine::Canvas&, const engine::Affine&) const override {
        if (swaps <= 0 || !target) return;
        --swaps;
        target->setTexture(noisy("swapped", 21, 13, 31));
    }
};

struct World {
    Ptr<engine::Scene> scene = engine::Scene::create();
    Ptr<Sprite> backdrop = Sprite::createWithTexture(noisy("backdrop", kW, kH, 1, true));
    Ptr<Sprite> a = Sprite::createWithTexture(noisy("swapped", 21, 13, 31));  // the Swapper's pixels
    Ptr<Sprite> b = Sprite::createWithTexture(noisy("b", 15, 19, 3));
    Ptr<Flecks> flecks = engine::make<Flecks>();
    Ptr<Swapper> swapper = engine::make<Swapper>();
    Ptr<Cover> cover = engine::make<Cover>();

    World() {
        backdrop->setPosition(kW / 2.0f, kH / 2.0f);
        scene->addChild(backdrop, -10);
        a->setPosition(30, 30);
        scene->addChild(a, 0);
        b->setPosition(60, 40);
        b->setRotation(20.0f);
        scene->addChild(b, 1);
        scene->addChild(flecks, 2);
        swapper->target = a.get();
        scene->addChild(swapper, 3);
        scene->addChild(cover, 10);
    }
};

// The alpha of frame f of a fade in and out over 24 frames, through the ends and the middle.
int fadeAlpha(int f) {
    static const int kAlphas[] = {0,   1,   2,   3,   40,  126, 127, 128, 129, 200, 254, 255,
                                  255, 254, 201, 128, 127, 77,  3,   2,   1,   0,   0,   90};
    return kAlphas[f % 24];
}

struct Sequence {
    const char* name;
    std::function<void(World&, int frame, engine::SdlCanvas& kept)> step;
};

std::vector<Sequence> sequences() {
    return {
        {"a black cover over a still screen",
         [](World& w, int f, engine::SdlCanvas&) { w.cover->colour = Color4{0, 0, 0, std::uint8_t(fadeAlpha(f))}; }},
        {"a coloured cover over moving sprites and particles",
         [](World& w, int f, engine::SdlCanvas&) {
             w.cover->colour = Color4{20, 0, 40, std::uint8_t(fadeAlpha(f))};
             w.a->setPosition(30.0f + 1.3f * float(f), 30.0f - 0.4f * float(f));
             w.flecks->frame = f;
             if (f % 5 == 2) w.b->setOpacity(std::uint8_t(255 - 20 * (f % 7)));
         }},
        {"the same cover on frames running, then the screen changes under it",
         [](World& w, int f, engine::SdlCanvas&) {
             w.cover->colour = Color4{0, 0, 0, std::uint8_t(f < 12 ? 100 : 180)};
             if (f > 5) w.a->setPosition(30.0f + float(f), 30.0f);
         }},
        {"a picture swapped mid-frame under the cover",
         [](World& w, int f, engine::SdlCanvas&) {
             w.cover->colour = Color4{0, 0, 0, std::uint8_t(fadeAlpha(f))};
             if (f == 5 || f == 9) w.swapper->swaps = 2;  // both canvases' drawing of the frame
         }},
        {"a full redraw asked for under the cover",
         [](World& w, int f, engine::SdlCanvas& kept) {
             w.cover->colour = Color4{0, 0, 0, std::uint8_t(fadeAlpha(f))};
             w.flecks->frame = f / 3;
             if (f == 6 || f == 7 || f == 15) kept.redrawWhole();
         }},
        {"a framed output under the cover",
         [](World& w, int f, engine::SdlCanvas& kept) {
             w.cover->colour = Color4{0, 0, 0, std::uint8_t(fadeAlpha(f))};
             w.flecks->frame = f / 3;
             if (f == 9) kept.setOutputRect(4, 3, kW - 8, kH - 6);
             if (f == 12) kept.setOutputRect(0, 0, 0, 0);
         }},
    };
}

constexpr int kFrames = 26;

class FadeCoverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::setEcho(false);
        resetView();
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::log::setEcho(true);
    }
    static void resetView() {
        engine::Director::instance().reset();
        engine::GLView::setDefaultFrameSize(kW, kH);
        auto view = engine::GLView::create("cover test");
        view->setFrameSize(kW, kH);
        view->setDesignResolutionSize(float(kW), float(kH), engine::ResolutionPolicy::kExactFit);
        engine::Director::instance().setView(view);
    }
    // The twin follows the kept canvas's output rect.
    // Returns the frame's place (on a window, what is outside it is the host's).
    static SDL_Rect followFraming(const Sequence& seq, int f, engine::SdlCanvas& twin) {
        const bool framed = std::string(seq.name).find("framed") != std::string::npos && f >= 9 && f < 12;
        const SDL_Rect place = framed ? SDL_Rect{4, 3, kW - 8, kH - 6} : SDL_Rect{0, 0, kW, kH};
        twin.setOutputRect(place.x, place.y, framed ? place.w : 0, framed ? place.h : 0);
        return place;
    }
};

// Where two pictures first differ within `inside` ("" when they do not), as "x,y".
std::string firstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                            bool colourOnly, SDL_Rect inside = SDL_Rect{0, 0, kW, kH}) {
    if (a.size() != b.size()) return "sizes";
    for (int y = inside.y; y < inside.y + inside.h; ++y) {
        for (int x = inside.x; x < inside.x + inside.w; ++x) {
            for (int c = 0; c < (colourOnly ? 3 : 4); ++c) {
                const std::size_t i = (std::size_t(y) * kW + std::size_t(x)) * 4 + std::size_t(c);
                if (a[i] != b[i]) return std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return "";
}

void renderOn(engine::SdlCanvas* canvas) {
    engine::Director& director = engine::Director::instance();
    director.setCanvas(canvas);
    director.drawScene();
    director.setCanvas(nullptr);
}

TEST_F(FadeCoverTest, OffScreenEveryCoveredFrameIsAFullRedrawAndRedrawsOnlyItsDamage) {
    for (const Sequence& seq : sequences()) {
        SCOPED_TRACE(seq.name);
        World world;
        engine::Director::instance().runWithScene(world.scene);
        engine::Director::instance().mainLoop(0.0f);
        engine::OffscreenCanvas kept(kW, kH), whole(kW, kH);
        whole.canvas()->setRetaining(false);
        int cheap = 0;  // covered frames after the first that redrew less than the whole output
        for (int f = 0; f < kFrames; ++f) {
            seq.step(world, f, *kept.canvas());
            followFraming(seq, f, *whole.canvas());
            renderOn(kept.canvas());
            renderOn(whole.canvas());
            ASSERT_EQ(firstDifference(kept.pixels(), whole.pixels(), false), "") << "frame " << f;
            if (f > 0 && fadeAlpha(f) > 0 && kept.canvas()->stats().redrawn < 1.0) ++cheap;
        }
        EXPECT_GT(cheap, kFrames / 3) << "frames under the cover redraw only what changed beneath it";
        resetView();
    }
}

// The window's software canvas keeps the frame beneath in its layer and lays the cover over the window's
// own surface (the dummy driver's, without alpha: colour is compared).
TEST_F(FadeCoverTest, OnAWindowEveryCoveredFrameIsAFullRedraw) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("cover", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    for (const Sequence& seq : sequences()) {
        // A window's framed layer is placed by the host and rounds its own way even with no cover.
        if (std::string(seq.name).find("framed") != std::string::npos) continue;
        SCOPED_TRACE(seq.name);
        World world;
        engine::Director::instance().runWithScene(world.scene);
        engine::Director::instance().mainLoop(0.0f);
        {
            engine::SdlCanvas onWindow(renderer);
            ASSERT_TRUE(onWindow.retains());
            engine::OffscreenCanvas whole(kW, kH);
            whole.canvas()->setRetaining(false);
            for (int f = 0; f < kFrames; ++f) {
                seq.step(world, f, onWindow);
                const SDL_Rect place = followFraming(seq, f, *whole.canvas());
                renderOn(&onWindow);
                renderOn(whole.canvas());
                std::vector<std::uint8_t> shown(std::size_t(kW) * kH * 4);
                ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shown.data(), kW * 4), 0);
                ASSERT_EQ(firstDifference(shown, whole.pixels(), true, place), "") << "frame " << f;
                SDL_RenderPresent(renderer);
            }
        }
        resetView();
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
