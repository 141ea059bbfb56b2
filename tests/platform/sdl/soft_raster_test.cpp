// Our own software drawing (soft_raster.h) against SDL's software renderer: many random triangle batches
// and copies, each drawn by both onto the same noisy start, must leave every byte the same. Batches SDL
// draws another way are refused by ours; the test counts them so that refusing everything cannot pass.
#include "platform/sdl/soft_raster.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using engine::soft::Pixels;

constexpr int kW = 160, kH = 120;

// A software renderer on a surface of its own (SDL's side) and a second buffer of the same start (ours).
struct Pair {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    std::vector<std::uint8_t> ours;

    Pair() = default;
    ~Pair() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    void start(std::mt19937& rng, bool opaque) {
        auto* px = static_cast<std::uint8_t*>(surface->pixels);
        for (int i = 0; i < surface->pitch * kH; ++i) px[i] = std::uint8_t(rng());
        if (opaque) {
            for (int i = 3; i < surface->pitch * kH; i += 4) px[i] = 255;
        }
        ours.assign(px, px + surface->pitch * kH);
    }
    Pixels target() { return Pixels{ours.data(), surface->pitch, kW, kH}; }
    bool same() const { return std::memcmp(surface->pixels, ours.data(), ours.size()) == 0; }
    // The first differing byte, for the failure message.
    std::string firstDifference() const {
        const auto* px = static_cast<const std::uint8_t*>(surface->pixels);
        for (std::size_t i = 0; i < ours.size(); ++i) {
            if (px[i] != ours[i]) {
                const int pixel = int(i / 4);
                return "pixel (" + std::to_string(pixel % (surface->pitch / 4)) + ", " +
                       std::to_string(pixel / (surface->pitch / 4)) + ") channel " + std::to_string(i % 4) +
                       ": SDL " + std::to_string(px[i]) + ", ours " + std::to_string(ours[i]);
            }
        }
        return "none";
    }
};

// A picture with transparent, opaque and in-between texels, as a streaming texture and as its pixels.
struct Picture {
    SDL_Texture* texture = nullptr;
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;

    Picture(SDL_Renderer* r, std::mt19937& rng, int width, int height) : w(width), h(height) {
        pixels.resize(std::size_t(w) * h * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            for (int c = 0; c < 3; ++c) pixels[i + c] = std::uint8_t(rng());
            const unsigned pick = rng() % 4;
            pixels[i + 3] = pick == 0 ? 0 : pick == 1 ? 255 : std::uint8_t(rng());
        }
        texture = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), w * 4);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }
    ~Picture() { SDL_DestroyTexture(texture); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    Pixels view() { return Pixels{pixels.data(), w * 4, w, h}; }
};

float uniform(std::mt19937& rng, float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// A texture coordinate: often an exact edge, as particle quads have them.
float coordinate(std::mt19937& rng) {
    const unsigned pick = rng() % 4;
    return pick == 0 ? 0.0f : pick == 1 ? 1.0f : uniform(rng, 0.0f, 1.0f);
}

SDL_Color colour(std::mt19937& rng) {
    if (rng() % 3 == 0) return SDL_Color{255, 255, 255, 255};
    return SDL_Color{std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()),
                     std::uint8_t(rng() % 2 ? 255 : rng())};
}

// Turned quads as a particle system makes them (one colour each), and loose triangles of any shape:
// tiny, huge, thin, off the target, turned either way, with a colour per corner.
void randomBatch(std::mt19937& rng, std::vector<SDL_Vertex>* v, std::vector<int>* idx) {
    v->clear();
    idx->clear();
    const int quads = 1 + int(rng() % 12);
    for (int q = 0; q < quads; ++q) {
        const int base = int(v->size());
        const unsigned kind = rng() % 6;
        if (kind < 4) {
            const float cx = uniform(rng, -30.0f, kW + 30.0f), cy = uniform(rng, -30.0f, kH + 30.0f);
            // Upright quads (SDL copies those) now and then, at whole and fractional positions.
            const bool upright = kind == 0;
            const float half = upright && rng() % 2 ? float(rng() % 40) : uniform(rng, 0.0f, 60.0f);
            const float turn = upright ? 0.0f : uniform(rng, 0.01f, 6.2f);
            const float ux = half * std::cos(turn), uy = half * std::sin(turn);
            const SDL_Color c = colour(rng);
            const float corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // unmirrored when upright
            for (int k = 0; k < 4; ++k) {
                const float dx = corner[k][0], dy = corner[k][1];
                v->push_back(SDL_Vertex{SDL_FPoint{cx + dx * ux - dy * uy, cy + dx * uy + dy * ux}, c,
                                        SDL_FPoint{uv[k][0], uv[k][1]}});
            }
            for (int k : {0, 1, 2, 0, 2, 3}) idx->push_back(base + k);
        } else {
            const float reach = rng() % 4 == 0 ? 400.0f : 40.0f;
            const float ox = uniform(rng, -40.0f, kW + 40.0f), oy = uniform(rng, -40.0f, kH + 40.0f);
            for (int k = 0; k < 3; ++k) {
                v->push_back(SDL_Vertex{SDL_FPoint{ox + uniform(rng, -reach, reach), oy + uniform(rng, -reach, reach)},
                                        colour(rng), SDL_FPoint{coordinate(rng), coordinate(rng)}});
                idx->push_back(base + k);
            }
            if (rng() % 5 == 0) (*v)[std::size_t(base + 2)].position = (*v)[std::size_t(base + 1)].position;
        }
    }
}

SDL_Rect randomClip(std::mt19937& rng) {
    if (rng() % 3 == 0) return SDL_Rect{0, 0, kW, kH};
    const int x = int(rng() % kW), y = int(rng() % kH);
    return SDL_Rect{x, y, 1 + int(rng() % unsigned(kW - x)), 1 + int(rng() % unsigned(kH - y))};
}

class SoftRasterTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(pair.renderer, nullptr) << SDL_GetError(); }
    // Draws the batch with ours and, when ours takes it, with SDL's; false when ours refused it.
    bool drawBoth(Picture& picture, const std::vector<SDL_Vertex>& v, const std::vector<int>& idx,
                  const SDL_Rect& clip, SDL_BlendMode blend) {
        if (!engine::soft::drawBatch(picture.view(), pair.target(), clip, v.data(), int(v.size()), idx.data(),
                                     int(idx.size()), blend)) {
            return false;
        }
        SDL_SetTextureBlendMode(picture.texture, blend);
        SDL_SetTextureColorMod(picture.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(picture.texture, 255);
        SDL_RenderSetClipRect(pair.renderer, &clip);
        SDL_RenderGeometry(pair.renderer, picture.texture, v.data(), int(v.size()), idx.data(), int(idx.size()));
        SDL_RenderFlush(pair.renderer);
        return true;
    }
    Pair pair;
    std::mt19937 rng{20261224};
};

// Batches as particle systems make them, of upright quads only, many whole-pixel, some on the edges of the
// target and of the clip: SDL draws each as a copy, stretched where the sizes differ.
void uprightBatch(std::mt19937& rng, int pictureW, int pictureH, std::vector<SDL_Vertex>* v, std::vector<int>* idx) {
    v->clear();
    idx->clear();
    for (int q = 0, n = 1 + int(rng() % 8); q < n; ++q) {
        const int base = int(v->size());
        const bool whole = rng() % 2;
        const float x = whole ? float(int(rng() % (kW + 40)) - 20) : uniform(rng, -20.0f, kW + 20.0f);
        const float y = whole ? float(int(rng() % (kH + 40)) - 20) : uniform(rng, -20.0f, kH + 20.0f);
        const float w = rng() % 3 == 0 ? float(pictureW) : uniform(rng, 0.5f, 70.0f);
        const float h = rng() % 3 == 0 ? float(pictureH) : uniform(rng, 0.5f, 70.0f);
        const SDL_Color c = colour(rng);
        const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) v->push_back(SDL_Vertex{SDL_FPoint{xs[k], ys[k]}, c, SDL_FPoint{us[k], vs[k]}});
        for (int k : {0, 1, 2, 0, 2, 3}) idx->push_back(base + k);
    }
}

TEST_F(SoftRasterTest, UprightQuadBatchesWriteSdlsBytes) {
    int drawn = 0, refused = 0;
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    for (int round = 0; round < 400; ++round) {
        Picture picture(pair.renderer, rng, 1 + int(rng() % 40), 1 + int(rng() % 40));
        const SDL_BlendMode blend = round % 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        pair.start(rng, round % 3 == 0);
        uprightBatch(rng, picture.w, picture.h, &v, &idx);
        // The canvas redraws a batch under a clip that holds all of it, but for the target's edges.
        const SDL_Rect clip = round % 2 ? SDL_Rect{0, 0, kW, kH} : randomClip(rng);
        if (!drawBoth(picture, v, idx, clip, blend)) {
            ++refused;
            continue;
        }
        ++drawn;
        ASSERT_TRUE(pair.same()) << "round " << round << " blend " << blend << ": " << pair.firstDifference();
    }
    EXPECT_GT(drawn, 200) << refused << " refused";
}

TEST_F(SoftRasterTest, TriangleBatchesWriteSdlsBytes) {
    const int sizes[][2] = {{64, 64}, {32, 48}, {1, 1}, {7, 3}, {150, 90}};
    int drawn = 0, refused = 0;
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    for (int round = 0; round < 600; ++round) {
        const int* size = sizes[round % 5];
        Picture picture(pair.renderer, rng, size[0], size[1]);
        const SDL_BlendMode blend = round % 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        pair.start(rng, round % 3 == 0);
        randomBatch(rng, &v, &idx);
        if (!drawBoth(picture, v, idx, randomClip(rng), blend)) {
            ++refused;
            continue;
        }
        ++drawn;
        ASSERT_TRUE(pair.same()) << "round " << round << " blend " << blend << ": " << pair.firstDifference();
    }
    EXPECT_GT(drawn, 400) << refused << " refused";
}

// A quad of one colour centred on c, its half-diagonal (hx, hy), as a particle system adds it.
void addQuad(SDL_FPoint c, float hx, float hy, SDL_Color colour, std::vector<SDL_Vertex>* v, std::vector<int>* idx) {
    const int base = int(v->size());
    const float xs[4] = {-hx, hy, hx, -hy}, ys[4] = {-hy, -hx, hy, hx};  // turned unless hy is 0
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        const SDL_FPoint at = hy == 0.0f ? SDL_FPoint{c.x + (k == 1 || k == 2 ? hx : -hx), c.y + (k >= 2 ? hx : -hx)}
                                         : SDL_FPoint{c.x + xs[k], c.y + ys[k]};
        v->push_back(SDL_Vertex{at, colour, SDL_FPoint{us[k], vs[k]}});
    }
    for (int k : {0, 1, 2, 0, 2, 3}) idx->push_back(base + k);
}

// Particles left behind where their system was parked, far off the target, in one batch with particles on
// it: SDL draws nothing of them, so neither do we, and the rest of the batch is still ours. A quad that
// reaches from far away into the target is left to SDL with its batch, and nothing is drawn.
TEST_F(SoftRasterTest, FarQuadsThatDrawNothingLeaveTheirBatchOurs) {
    struct Case {
        const char* what;
        SDL_FPoint centre;
        float hx, hy;  // hy 0: upright (SDL copies it)
        bool ours;
    };
    const Case cases[] = {
        {"turned, parked far right and below", {12500.3f, 12500.7f}, 21.0f, 9.0f, true},
        {"turned, far left on the target's rows", {-9000.0f, 60.0f}, 30.0f, 12.0f, true},
        {"turned, far above in the target's columns", {80.0f, -20000.5f}, 18.0f, 25.0f, true},
        {"upright, far below", {70.0f, 9000.0f}, 20.0f, 0.0f, true},
        {"turned, reaching into the target from far away", {-4000.0f, 60.0f}, 4100.0f, 3.0f, false},
        {"upright, reaching into the target from far away", {-4900.0f, 50.0f}, 4950.0f, 0.0f, false},
    };
    Picture picture(pair.renderer, rng, 64, 64);
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    for (const Case& c : cases) {
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(::testing::Message() << c.what << ", round " << round);
            v.clear();
            idx.clear();
            for (int q = 0; q < 5; ++q) {
                if (q == 2) addQuad(c.centre, c.hx, c.hy, colour(rng), &v, &idx);
                addQuad(SDL_FPoint{uniform(rng, 0.0f, kW), uniform(rng, 0.0f, kH)}, uniform(rng, 2.0f, 30.0f),
                        uniform(rng, 1.0f, 20.0f), colour(rng), &v, &idx);
            }
            const SDL_BlendMode blend = round % 2 ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
            // (A random clip may miss the quad that reaches in, and then SDL draws nothing of it either.)
            const SDL_Rect clip = round < 4 || !c.ours ? SDL_Rect{0, 0, kW, kH} : randomClip(rng);
            pair.start(rng, round % 3 == 0);
            const std::vector<std::uint8_t> before = pair.ours;
            ASSERT_EQ(drawBoth(picture, v, idx, clip, blend), c.ours);
            if (c.ours) {
                ASSERT_TRUE(pair.same()) << pair.firstDifference();
            } else {
                EXPECT_EQ(pair.ours, before);
            }
        }
    }
}

// A mirrored upright quad is a turned copy to SDL (its own rotation code): refused, nothing drawn.
TEST_F(SoftRasterTest, MirroredQuadsAndWhatSdlRejectsAreLeftToSdl) {
    Picture picture(pair.renderer, rng, 16, 16);
    pair.start(rng, true);
    const std::vector<std::uint8_t> before = pair.ours;
    const SDL_Color c{200, 100, 50, 128};
    const SDL_Vertex v[4] = {{{10, 10}, c, {1, 0}}, {{40, 10}, c, {0, 0}}, {{40, 30}, c, {0, 1}}, {{10, 30}, c, {1, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_FALSE(engine::soft::drawBatch(picture.view(), pair.target(), SDL_Rect{0, 0, kW, kH}, v, 4, idx, 6,
                                         SDL_BLENDMODE_BLEND));
    EXPECT_EQ(pair.ours, before);
    // Out-of-range texture coordinates and indices SDL rejects are refused too.
    SDL_Vertex bad[4];
    std::memcpy(bad, v, sizeof bad);
    bad[1].position.y = 11;  // no longer upright
    bad[2].tex_coord.x = 1.5f;
    EXPECT_FALSE(engine::soft::drawBatch(picture.view(), pair.target(), SDL_Rect{0, 0, kW, kH}, bad, 4, idx, 6,
                                         SDL_BLENDMODE_ADD));
    bad[2].tex_coord.x = 1.0f;
    const int wrong[6] = {0, 1, 2, 0, 2, 4};
    EXPECT_FALSE(engine::soft::drawBatch(picture.view(), pair.target(), SDL_Rect{0, 0, kW, kH}, bad, 4, wrong, 6,
                                         SDL_BLENDMODE_ADD));
    EXPECT_EQ(pair.ours, before);
}

// Two stretched quads inside the target, as a particle batch has them, under the clips a retained frame
// redraws with: one that holds the first and misses the second draws the batch (nothing of the second,
// as SDL), one that cuts a stretched quad leaves the batch to SDL.
TEST_F(SoftRasterTest, StretchedQuadsAreDrawnUnderAClipThatHoldsOrMissesEach) {
    Picture picture(pair.renderer, rng, 13, 11);
    const SDL_Color c{230, 180, 90, 200};
    std::vector<SDL_Vertex> v;
    for (const float at : {8.3f, 90.6f}) {
        const float xs[4] = {at, at + 21.5f, at + 21.5f, at}, ys[4] = {at / 2, at / 2, at / 2 + 17.2f, at / 2 + 17.2f};
        const float us[4] = {0, 1, 1, 0}, ts[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) v.push_back(SDL_Vertex{SDL_FPoint{xs[k], ys[k]}, c, SDL_FPoint{us[k], ts[k]}});
    }
    const std::vector<int> idx = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (const SDL_BlendMode blend : {SDL_BLENDMODE_BLEND, SDL_BLENDMODE_ADD}) {
        pair.start(rng, false);
        ASSERT_TRUE(drawBoth(picture, v, idx, SDL_Rect{2, 1, 40, 30}, blend));  // the first held, the second missed
        EXPECT_TRUE(pair.same()) << pair.firstDifference();
        ASSERT_TRUE(drawBoth(picture, v, idx, SDL_Rect{70, 20, 50, 60}, blend));  // the first missed, the second held
        EXPECT_TRUE(pair.same()) << pair.firstDifference();
        const std::vector<std::uint8_t> before = pair.ours;
        EXPECT_FALSE(drawBoth(picture, v, idx, SDL_Rect{2, 1, 20, 30}, blend));  // the first cut
        EXPECT_EQ(pair.ours, before);
    }
}

// Plain copies, and tinted ones against SDL copying the picture tint() makes (as the canvas has SDL do).
TEST_F(SoftRasterTest, CopiesWriteSdlsBytes) {
    for (int round = 0; round < 400; ++round) {
        Picture picture(pair.renderer, rng, 1 + int(rng() % 90), 1 + int(rng() % 70));
        const SDL_BlendMode blend = round % 2 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        const bool tinted = round % 4 >= 2;
        const SDL_Color tint = colour(rng);
        if (tinted) {
            std::vector<std::uint8_t> made(picture.pixels.size());
            engine::soft::tint(picture.pixels.data(), made.data(), made.size() / 4, tint.r, tint.g, tint.b, tint.a);
            SDL_UpdateTexture(picture.texture, nullptr, made.data(), picture.w * 4);
        }
        pair.start(rng, round % 3 == 0);
        // Whole-pixel sizes with fractions on the corner, off every edge now and then.
        const SDL_FRect dst{uniform(rng, -100.0f, kW + 10.0f), uniform(rng, -80.0f, kH + 10.0f),
                            float(picture.w) + uniform(rng, 0.0f, 0.99f), float(picture.h) + uniform(rng, 0.0f, 0.99f)};
        const SDL_Rect clip = randomClip(rng);
        const bool meets = dst.x < float(kW) && dst.x + dst.w > 0.0f && dst.y < float(kH) && dst.y + dst.h > 0.0f;
        if (meets && tinted) {
            ASSERT_TRUE(engine::soft::copyTinted(picture.view(), pair.target(), clip, int(dst.x), int(dst.y), blend, tint));
        } else if (meets) {
            ASSERT_TRUE(engine::soft::copy(picture.view(), pair.target(), clip, int(dst.x), int(dst.y), blend));
        }
        SDL_SetTextureBlendMode(picture.texture, blend);
        SDL_RenderSetClipRect(pair.renderer, &clip);
        SDL_RenderCopyF(pair.renderer, picture.texture, nullptr, &dst);
        SDL_RenderFlush(pair.renderer);
        ASSERT_TRUE(pair.same()) << "round " << round << " blend " << blend << (tinted ? " tinted" : "") << ": "
                                 << pair.firstDifference();
    }
}

TEST_F(SoftRasterTest, FillsKeepToClipAndTarget) {
    pair.start(rng, false);
    const SDL_Rect clip{10, 20, 30, 40};
    engine::soft::fill(pair.target(), clip, SDL_Rect{-5, -5, kW + 10, kH + 10}, 0, 0, 0, 255);
    SDL_RenderSetClipRect(pair.renderer, &clip);
    SDL_SetRenderDrawBlendMode(pair.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(pair.renderer, 0, 0, 0, 255);
    const SDL_Rect inside{0, 0, kW, kH};
    SDL_RenderFillRect(pair.renderer, &inside);
    SDL_RenderFlush(pair.renderer);
    EXPECT_TRUE(pair.same()) << pair.firstDifference();
}

}  // namespace
