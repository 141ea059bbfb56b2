// The retained canvas against full redraws: sequences of frames, each drawn by an off-screen canvas that
// keeps its frame (and redraws only what changed) and by a twin that retains nothing and draws every
// call as it comes, compared byte for byte after every frame. The twin has the same upload history, so
// both make the same pictures (tinted, scaled) and differ only in how they draw.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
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

using engine::Color3;
using engine::Color4;
using engine::Ptr;
using engine::Sprite;
using engine::Vec2;

constexpr int kW = 96, kH = 72;

// Noisy pixels with every kind of alpha, so that any pixel drawn differently shows.
Ptr<engine::Texture> noisy(const char* name, int w, int h, std::uint32_t seed, bool opaque = false) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    std::uint64_t state = seed;  // 32 bits of it, worked in 64 so nothing wraps
    for (std::size_t i = 0; i < px.size(); ++i) {
        state = (state * 1103515245u + 12345u) & 0xffffffffu;
        px[i] = std::uint8_t(state >> 16);
        if (i % 4 == 3 && opaque) px[i] = 255;
    }
    return engine::Texture::fromPixels(name, w, h, std::move(px));
}

Ptr<Sprite> sprite(const char* name, int w, int h, std::uint32_t seed, Vec2 at) {
    auto s = Sprite::createWithTexture(noisy(name, w, h, seed));
    s->setPosition(at);
    return s;
}

// A few particles: textured quads, upright and turned, moving with the frame number.
class Sparks : public engine::Node {
  public:
    explicit Sparks(Ptr<engine::Texture> texture) : texture_(std::move(texture)) {}
    int frame = 0;
    bool plain = false;  // plain colour, no texture
    bool additive = false;
    float size = 1.0f;
    bool strewn = false;  // in the four corners of the output, most of their box left alone

    void draw(engine::Canvas& canvas, const engine::Affine& toWorld) const override {
        std::vector<engine::Vertex> v;
        std::vector<int> indices;
        for (int i = 0; i < 7; ++i) {
            float cx = 12.0f + float(i * 11) + float(frame) * (i % 2 ? 1.5f : 0.0f);
            float cy = 20.0f + float((i * 17) % 40) + float(frame % 3);
            if (strewn) {
                cx = (i % 2 ? float(kW) - 9.0f : 9.0f) + float(i / 4 * 5) + 0.7f * float(frame);
                cy = (i / 2 % 2 ? float(kH) - 9.0f : 9.0f) - float(i / 4 * 4) + float(frame % 3);
            }
            const float half = size * (3.0f + float(i % 4)),
                        turn = i % 3 == 0 ? 0.0f : 0.3f * float(i + frame);
            const float c = std::cos(turn), s = std::sin(turn);
            // Clockwise from the top left, as SDL takes an upright quad for a scaled copy.
            const float lx[4] = {-half, half, half, -half}, ly[4] = {half, half, -half, -half};
            const float u[4] = {0, 1, 1, 0}, t[4] = {0, 0, 1, 1};
            const int base = int(v.size());
            for (int k = 0; k < 4; ++k) {
                const Vec2 p = toWorld.apply(Vec2(cx + lx[k] * c - ly[k] * s, cy + lx[k] * s + ly[k] * c));
                v.push_back(
                    {p, {u[k], t[k]}, {255, std::uint8_t(120 + 20 * i), 200, std::uint8_t(160 + 10 * i)}});
            }
            for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
        }
        canvas.drawTriangles(plain ? nullptr : texture_.get(), v.data(), int(v.size()), indices.data(),
                             int(indices.size()),
                             additive ? engine::BlendMode::kAdditive : engine::BlendMode::kAlpha);
    }

  private:
    Ptr<engine::Texture> texture_;
};

// A full-view fill, as the fade transition draws it.
class Veil : public engine::Node {
  public:
    int alpha = 0;
    void draw(engine::Canvas& canvas, const engine::Affine&) const override {
        canvas.fill(Color4{20, 0, 40, std::uint8_t(alpha)});
    }
};

// Gives a sprite drawn earlier in the frame a new picture while the frame is open, so its old picture
// (and the canvas's textures of it) goes before the frame is drawn. The new one has the same pixels, so
// the canvas drawing next draws what this one did.
class Swapper : public engine::Node {
  public:
    Sprite* target = nullptr;
    mutable int swaps = 0;  // still wanted
    static Ptr<engine::Texture> picture() { return noisy("swapped", 20, 14, 70); }
    void draw(engine::Canvas&, const engine::Affine&) const override {
        if (swaps <= 0 || !target) return;
        --swaps;
        target->setTexture(picture());
    }
};

// The scene every sequence starts from: an opaque backdrop, overlapping sprites, a turned and a
// mirrored one. The sequences move things about in it.
struct World {
    Ptr<engine::Scene> scene = engine::Scene::create();
    Ptr<Sprite> backdrop = Sprite::createWithTexture(noisy("backdrop", kW, kH, 1, true));
    Ptr<Sprite> a = sprite("a", 20, 14, 2, {30, 30});
    Ptr<Sprite> b = sprite("b", 17, 23, 3, {45, 38});
    Ptr<Sprite> turned = sprite("turned", 15, 9, 4, {70, 20});
    Ptr<Sprite> mirrored = sprite("mirrored", 13, 11, 5, {75, 55});
    Ptr<Sparks> sparks = engine::make<Sparks>(noisy("spark", 13, 11, 6));
    Ptr<Veil> veil = engine::make<Veil>();
    Ptr<Sprite> twin;
    Ptr<Sprite> big, hidden;
    Ptr<Swapper> swapper = engine::make<Swapper>();

    World() {
        backdrop->setPosition(kW / 2.0f, kH / 2.0f);
        scene->addChild(backdrop, -10);
        scene->addChild(a, 0);
        scene->addChild(b, 1);
        turned->setRotation(30.0f);
        scene->addChild(turned, 2);
        mirrored->setScale(-1.0f, 1.0f);
        scene->addChild(mirrored, 3);
    }
};

struct Sequence {
    const char* name;
    std::function<void(World&, int frame, engine::OffscreenCanvas& kept)> step;
    bool retainsSome;  // some frame after the first redraws less than the whole output
};

std::vector<Sequence> sequences() {
    return {
        {"nothing changes", [](World&, int, engine::OffscreenCanvas&) {}, true},
        {"a sprite moves by fractions of a pixel",
         [](World& w, int f, engine::OffscreenCanvas&) {
             w.a->setPosition(30.0f + 1.37f * float(f), 30.0f - 0.6f * float(f));
         },
         true},
        {"a sprite appears and disappears",
         [](World& w, int f, engine::OffscreenCanvas&) {
             if (f == 2) w.scene->addChild(sprite("new", 11, 9, 7, {20, 50}), 1);
             if (f == 5) w.b->removeFromParent();
             if (f == 7) w.scene->addChild(w.b, 1);
         },
         true},
        {"shown and hidden",
         [](World& w, int f, engine::OffscreenCanvas&) { w.turned->setVisible(f % 3 != 1); }, true},
        {"tint and opacity change (the tinted picture rewritten in place)",
         [](World& w, int f, engine::OffscreenCanvas&) {
             w.a->setColor(Color3{255, std::uint8_t(250 - 20 * (f % 4)), 200});
             w.b->setOpacity(255 - 25 * (f % 5));
         },
         true},
        {"a scaled sprite settles, then fades at rest (its scaled copy re-faded)",
         [](World& w, int f, engine::OffscreenCanvas&) {
             w.b->setScale(1.6f, 1.3f);
             if (f > 3) w.b->setOpacity(250 - 30 * (f - 3));
         },
         true},
        {"a sprite keeps changing its scale over another that moves",
         [](World& w, int f, engine::OffscreenCanvas&) {
             w.b->setScale(1.0f + 0.13f * float(f));
             w.a->setPosition(30.0f + float(f), 30.0f);
         },
         true},
        {"the same picture twice in a frame with two tints",
         [](World& w, int f, engine::OffscreenCanvas&) {
             if (f == 1) {
                 w.twin = Sprite::createWithTexture(Ptr<engine::Texture>(w.a->texture()));
                 w.twin->setPosition(60, 45);
                 w.twin->setColor(Color3{90, 255, 255});
                 w.scene->addChild(w.twin, 5);
             }
             if (f == 5) w.twin->removeFromParent();
             w.a->setColor(Color3{255, 255, std::uint8_t(f % 2 ? 120 : 255)});
         },
         true},
        {"a turned sprite turns",
         [](World& w, int f, engine::OffscreenCanvas&) { w.turned->setRotation(30.0f + 7.0f * float(f)); },
         true},
        {"particles move",
         [](World& w, int f, engine::OffscreenCanvas&) {
             if (f == 0) w.scene->addChild(w.sparks, 4);
             w.sparks->frame = f < 6 ? f : 6;
             w.sparks->additive = f > 3;
         },
         true},
        {"a sprite moves across particles at rest (each quad it touches is redrawn whole)",
         [](World& w, int f, engine::OffscreenCanvas&) {
             if (f == 0) w.scene->addChild(w.sparks, 0);
             w.sparks->size = 2.37f;
             w.a->setPosition(14.0f + 4.3f * float(f), 22.0f + 1.1f * float(f));
         },
         true},
        {"particles strewn over the corners move, scaled and turned",
         [](World& w, int f, engine::OffscreenCanvas&) {
             if (f == 0) w.scene->addChild(w.sparks, 4);
             w.sparks->strewn = true;
             w.sparks->size = 1.6f;
             w.sparks->frame = f;
             w.sparks->additive = f > 4;
         },
         true},
        {"a sprite moves across strewn particles at rest",
         [](World& w, int f, engine::OffscreenCanvas&) {
             if (f == 0) w.scene->addChild(w.sparks, 0);
             w.sparks->strewn = true;
             w.sparks->size = 2.1f;
             w.a->setPosition(4.0f + 9.0f * float(f), 6.0f + 7.0f * float(f));
         },
         true},
        {"plain-colour particles move",
         [](World& w, int f, engine::OffscreenCanvas&) {
             if (f == 0) w.scene->addChild(w.sparks, 4);
             w.sparks->plain = true;
             w.sparks->frame = f / 2;
         },
         true},
        {"a fade over everything comes and goes",
         [](World& w, int f, engine::OffscreenCanvas&) {
             if (f == 0) w.scene->addChild(w.veil, 9);
             w.veil->alpha = f < 4 ? 60 * f : 0;
             w.a->setPosition(30.0f + float(f), 30.0f);
         },
         true},
        {"the output rect changes",
         [](World& w, int f, engine::OffscreenCanvas& kept) {
             if (f == 3) kept.canvas()->setOutputRect(6, 4, kW - 12, kH - 8);
             if (f == 5) kept.canvas()->setOutputRect(9, 2, kW - 12, kH - 8);  // moved, the same size
             if (f == 6) kept.canvas()->setOutputRect(0, 0, 0, 0);
             w.a->setPosition(30.0f + float(f), 30.0f);
         },
         true},
        {"a screenshot in between",
         [](World& w, int f, engine::OffscreenCanvas&) {
             if (f == 3) {
                 const std::string path =
                     (std::filesystem::temp_directory_path() / "retained_between.png").string();
                 EXPECT_TRUE(engine::saveScreenshot(path));
                 std::filesystem::remove(path);
             }
             w.a->setPosition(30.0f + float(f), 30.0f);
         },
         true},
        {"a picture goes while the frame that drew it is open",
         [](World& w, int f, engine::OffscreenCanvas&) {
             if (f == 0) {
                 w.a->setTexture(Swapper::picture());
                 w.swapper->target = w.a.get();
                 w.scene->addChild(w.swapper, 8);
             }
             if (f == 2 || f == 5) w.swapper->swaps = 2;  // in both canvases' drawing of the frame
         },
         true},
        {"a large picture fades over still ones, something moves under the backdrop, then a still one moves",
         [](World& w, int f, engine::OffscreenCanvas&) {
             if (f == 0) {
                 w.big = sprite("big", 70, 50, 9, {48, 36});
                 w.scene->addChild(w.big, 6);
                 w.hidden = sprite("hidden", 10, 10, 11, {20, 20});
                 w.scene->addChild(w.hidden, -20);
             }
             w.big->setOpacity(std::uint8_t(250 - 20 * f));
             w.hidden->setPosition(20.0f + float(f), 20.0f);
             if (f == 5) w.a->setPosition(33.0f, 31.0f);
         },
         true},
        {"a picture goes and another takes its place",
         [](World& w, int f, engine::OffscreenCanvas&) {
             if (f == 2 || f == 4) w.a->setTexture(noisy("again", 20, 14, 40u + unsigned(f)));
         },
         true},
    };
}

// Where two pictures first differ ("" when they are the same), as "x,y".
std::string firstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return "sizes";
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return std::to_string(i / 4 % kW) + "," + std::to_string(i / 4 / kW);
    }
    return "";
}

void drawBoth(engine::OffscreenCanvas& kept, engine::OffscreenCanvas& whole) {
    ASSERT_TRUE(kept.render());
    ASSERT_TRUE(whole.render());
}

class RetainedFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::setEcho(false);
        engine::Director::instance().reset();
        engine::GLView::setDefaultFrameSize(kW, kH);
        auto view = engine::GLView::create("retained test");
        view->setFrameSize(kW, kH);
        view->setDesignResolutionSize(float(kW), float(kH), engine::ResolutionPolicy::kExactFit);
        engine::Director::instance().setView(view);
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::log::setEcho(true);
    }
};

// Run with the damage drawn in bands of the fewest rows too (the output here is too small for a band to
// cut anything otherwise), so their edges cross particles, scaled copies and sprites.
class RetainedFrameBandsTest : public RetainedFrameTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        RetainedFrameTest::SetUp();
        engine::RetainedFrame::setBandBytes(GetParam());
    }
    void TearDown() override {
        engine::RetainedFrame::setBandBytes(0);
        RetainedFrameTest::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(Bands, RetainedFrameBandsTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("Default") : std::string("Narrowest");
                         });

TEST_P(RetainedFrameBandsTest, EveryFrameIsByteForByteAFullRedraw) {
    for (const Sequence& seq : sequences()) {
        SCOPED_TRACE(seq.name);
        World world;
        engine::Director& director = engine::Director::instance();
        director.runWithScene(world.scene);
        director.mainLoop(0.0f);
        engine::OffscreenCanvas kept(kW, kH), whole(kW, kH);
        whole.canvas()->setRetaining(false);
        whole.canvas()->setSurface(nullptr);  // SDL's own drawing, every call of every frame
        ASSERT_TRUE(kept.canvas()->retains());
        ASSERT_FALSE(whole.canvas()->retains());
        bool retained = false;
        for (int f = 0; f < 9; ++f) {
            seq.step(world, f, kept);
            // The twin follows the output rect of the kept one.
            const bool framed = f >= 3 && f < 6 && std::string(seq.name) == "the output rect changes";
            if (framed) {
                whole.canvas()->setOutputRect(f == 5 ? 9 : 6, f == 5 ? 2 : 4, kW - 12, kH - 8);
            } else {
                whole.canvas()->setOutputRect(0, 0, 0, 0);
            }
            drawBoth(kept, whole);
            ASSERT_EQ(firstDifference(kept.pixels(), whole.pixels()), "") << "frame " << f;
            if (f > 0 && kept.canvas()->stats().redrawn < 1.0) retained = true;
            EXPECT_EQ(whole.canvas()->stats().redrawn, 1.0);
        }
        EXPECT_EQ(retained, seq.retainsSome);
        director.reset();
        engine::GLView::setDefaultFrameSize(kW, kH);
        auto view = engine::GLView::create("retained test");
        view->setFrameSize(kW, kH);
        view->setDesignResolutionSize(float(kW), float(kH), engine::ResolutionPolicy::kExactFit);
        director.setView(view);
    }
}

// Particles in the four corners of the output: a batch's box is nearly all of it, but each frame redraws
// about where its quads were and are, and still as a full redraw would draw it.
TEST_F(RetainedFrameTest, StrewnParticlesRedrawWhereTheirQuadsAre) {
    World world;
    engine::Director& director = engine::Director::instance();
    director.runWithScene(world.scene);
    world.sparks->strewn = true;
    world.sparks->size = 1.6f;
    world.scene->addChild(world.sparks, 4);
    director.mainLoop(0.0f);
    engine::OffscreenCanvas kept(kW, kH), whole(kW, kH);
    whole.canvas()->setRetaining(false);
    whole.canvas()->setSurface(nullptr);
    for (int f = 0; f < 6; ++f) {
        world.sparks->frame = f;
        drawBoth(kept, whole);
        ASSERT_EQ(firstDifference(kept.pixels(), whole.pixels()), "") << "frame " << f;
        // The first two frames are drawn whole (the second keeps the pixels beneath the particles).
        if (f < 2) continue;
        EXPECT_GT(kept.canvas()->stats().redrawn, 0.0) << "frame " << f;
        EXPECT_LT(kept.canvas()->stats().redrawn, 0.45) << "frame " << f;
    }
}

// Which redraws set every pixel of a rectangle themselves (so what the target held there before may be
// wrong): those from the clear or from an unblended, unmodulated 1:1 copy over all of it.
TEST(RetainedFrameRedraw, SetsEveryPixelOnlyFromTheClearOrAnOpaqueCopyOverAllOfIt) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 40, 30);
    ASSERT_NE(picture, nullptr) << SDL_GetError();
    auto copy = [&](float x, float y, SDL_BlendMode blend) {
        engine::DrawCall c;
        c.kind = engine::DrawCall::kCopy;
        c.texture = picture;
        c.blend = std::uint8_t(blend);
        c.dst = SDL_FRect{x, y, 40, 30};
        return c;
    };
    engine::DrawCall clear;
    engine::DrawCall faded = copy(10, 10, SDL_BLENDMODE_NONE), flipped = faded, stretched = faded;
    faded.a = 200;
    flipped.flip = SDL_FLIP_HORIZONTAL;
    stretched.dst.w = 44;
    const SDL_Rect r{12, 14, 20, 16};  // inside a copy at (10, 10), not inside one at (30, 10)
    struct Case {
        const char* what;
        std::vector<engine::DrawCall> calls;
        bool setsAll;
    };
    const std::vector<Case> cases = {
        {"a blended copy alone", {copy(10, 10, SDL_BLENDMODE_BLEND)}, false},
        {"the clear, then a blended copy", {clear, copy(10, 10, SDL_BLENDMODE_BLEND)}, true},
        {"an opaque copy over all of it, then a blended one",
         {copy(10, 10, SDL_BLENDMODE_NONE), copy(10, 10, SDL_BLENDMODE_BLEND)},
         true},
        {"an opaque copy over part of it", {copy(30, 10, SDL_BLENDMODE_NONE)}, false},
        {"an opaque copy faded", {faded}, false},
        {"an opaque copy flipped", {flipped}, false},
        {"an opaque copy stretched", {stretched}, false},
    };
    for (const Case& c : cases) {
        engine::RetainedFrame frame;
        frame.begin(0, 0, kW, kH, false);
        for (const engine::DrawCall& call : c.calls) frame.add(call);
        EXPECT_EQ(frame.redrawSetsAll(r), c.setsAll) << c.what;
    }
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

}  // namespace
