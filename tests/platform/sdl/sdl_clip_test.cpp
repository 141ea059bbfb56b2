// Which of SDL's software drawing calls give, inside a clip rectangle, the very pixels they give without
// one. The retained canvas redraws damaged rectangles clipped; a kind of call that does not hold up here
// is redrawn over its whole bounds instead (SdlCanvas's clip-safe calls).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kW = 96, kH = 80;

// A software renderer on a surface of its own, with a noisy picture to draw and a noisy start.
// `opaque`: the start is opaque, as a frame is after its clear.
struct Target {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    SDL_Texture* picture = nullptr;

    explicit Target(Uint32 format = SDL_PIXELFORMAT_RGBA32, bool opaque = false)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, format)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {
        std::uint64_t seed = 12345;  // 32 bits of it, worked in 64 so nothing wraps
        auto next = [&seed] { return (seed = (seed * 1103515245u + 12345u) & 0xffffffffu) >> 16; };
        std::vector<std::uint8_t> px(23 * 17 * 4);
        for (std::uint8_t& b : px) b = std::uint8_t(next());
        picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 23, 17);
        SDL_UpdateTexture(picture, nullptr, px.data(), 23 * 4);
        SDL_SetTextureScaleMode(picture, SDL_ScaleModeLinear);
        auto* start = static_cast<std::uint8_t*>(surface->pixels);
        for (int i = 0; i < surface->pitch * kH; ++i) start[i] = std::uint8_t(next());
        if (opaque) {
            auto* words = static_cast<std::uint32_t*>(surface->pixels);
            for (int i = 0; i < surface->pitch / 4 * kH; ++i) words[i] |= surface->format->Amask;
        }
    }
    ~Target() {
        SDL_DestroyTexture(picture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    std::uint32_t at(int x, int y) const {
        return static_cast<const std::uint32_t*>(surface->pixels)[y * (surface->pitch / 4) + x];
    }
};

using Draw = std::function<void(SDL_Renderer*, SDL_Texture*)>;

void copy(SDL_Renderer* r, SDL_Texture* t, SDL_FRect dst, SDL_BlendMode blend, int flip = SDL_FLIP_NONE) {
    SDL_SetTextureBlendMode(t, blend);
    SDL_SetTextureColorMod(t, 200, 230, 255);
    SDL_SetTextureAlphaMod(t, 190);
    if (flip == SDL_FLIP_NONE) {
        SDL_RenderCopyF(r, t, nullptr, &dst);
    } else {
        SDL_RenderCopyExF(r, t, nullptr, &dst, 0.0, nullptr, SDL_RendererFlip(flip));
    }
}

// Four corners (clockwise from top left) with the picture's corners on them, as two triangles.
void quad(SDL_Renderer* r, SDL_Texture* t, const float xs[4], const float ys[4], SDL_BlendMode blend,
          bool oneColour) {
    static constexpr float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = SDL_Vertex{
            {xs[i], ys[i]}, {255, std::uint8_t(oneColour ? 180 : 180 + i * 20), 200, 210}, {kU[i], kV[i]}};
    }
    if (t) {
        SDL_SetTextureBlendMode(t, blend);
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
    } else {
        SDL_SetRenderDrawBlendMode(r, blend);
    }
    SDL_RenderGeometry(r, t, v, 4, kIndices, 6);
}

// A quad turned by `degrees` about (cx, cy), half sizes hw x hh.
void turned(SDL_Renderer* r, SDL_Texture* t, float cx, float cy, float hw, float hh, float degrees,
            SDL_BlendMode blend, bool oneColour = false) {
    const float c = std::cos(degrees * 3.14159265f / 180.0f), s = std::sin(degrees * 3.14159265f / 180.0f);
    const float lx[4] = {-hw, hw, hw, -hw}, ly[4] = {-hh, -hh, hh, hh};
    float xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        xs[i] = cx + lx[i] * c - ly[i] * s;
        ys[i] = cy + lx[i] * s + ly[i] * c;
    }
    quad(r, t, xs, ys, blend, oneColour);
}

// Particles: many small quads, upright and turned, at whole and fractional pixels, some off the edge.
void burst(SDL_Renderer* r, SDL_Texture* t) {
    for (int i = 0; i < 60; ++i) {
        const float half = float(2 + i % 9) + (i % 3 == 0 ? 0.0f : 0.37f * float(i % 5));
        const float x = float((i * 37) % 110) - 7.0f + (i % 2 ? 0.5f : 0.0f), y = float((i * 53) % 95) - 7.0f;
        turned(r, t, x, y, half, half * 0.8f, i % 4 == 0 ? 0.0f : float(i * 13), SDL_BLENDMODE_ADD,
               i % 2 == 0);
    }
}

struct Case {
    const char* name;
    Draw draw;
    // What SDL does. The canvas counts every scaled copy and every textured batch as losing them (a
    // superset of the rows that do), and redraws those over their whole bounds.
    bool keepsPixels;
};

// True when drawing under `clip` leaves outside it the start and inside it the unclipped pixels.
bool sameInsideClip(const Draw& draw, SDL_Rect clip, std::string* where) {
    Target whole, clipped;
    draw(whole.renderer, whole.picture);
    SDL_RenderFlush(whole.renderer);
    const Target start;
    SDL_RenderSetClipRect(clipped.renderer, &clip);
    draw(clipped.renderer, clipped.picture);
    SDL_RenderFlush(clipped.renderer);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const SDL_Point p{x, y};
            const bool inside = SDL_PointInRect(&p, &clip);
            if (clipped.at(x, y) != (inside ? whole.at(x, y) : start.at(x, y))) {
                *where = std::to_string(x) + "," + std::to_string(y) + (inside ? " inside" : " outside");
                return false;
            }
        }
    }
    return true;
}

std::vector<Case> cases() {
    return {
        {"1:1 copy at whole pixels",
         [](SDL_Renderer* r, SDL_Texture* t) {
             copy(r, t, {20, 11, 23, 17}, SDL_BLENDMODE_BLEND);
         },
         true},
        {"1:1 copy off the edge",
         [](SDL_Renderer* r, SDL_Texture* t) {
             copy(r, t, {-7, 70, 23, 17}, SDL_BLENDMODE_BLEND);
         },
         true},
        {"1:1 copy at a fraction",
         [](SDL_Renderer* r, SDL_Texture* t) {
             copy(r, t, {20.6f, 11.4f, 23, 17}, SDL_BLENDMODE_BLEND);
         },
         true},
        {"1:1 copy, no blending",
         [](SDL_Renderer* r, SDL_Texture* t) {
             copy(r, t, {20, 11, 23, 17}, SDL_BLENDMODE_NONE);
         },
         true},
        {"1:1 copy, additive",
         [](SDL_Renderer* r, SDL_Texture* t) {
             copy(r, t, {20, 11, 23, 17}, SDL_BLENDMODE_ADD);
         },
         true},
        {"scaled-up copy",
         [](SDL_Renderer* r, SDL_Texture* t) {
             copy(r, t, {9, 5, 61, 47}, SDL_BLENDMODE_BLEND);
         },
         false},
        {"scaled-down copy",
         [](SDL_Renderer* r, SDL_Texture* t) {
             copy(r, t, {30, 30, 15, 11}, SDL_BLENDMODE_BLEND);
         },
         false},
        {"mirrored 1:1 copy",
         [](SDL_Renderer* r, SDL_Texture* t) {
             copy(r, t, {20, 11, 23, 17}, SDL_BLENDMODE_BLEND, SDL_FLIP_HORIZONTAL);
         },
         true},
        {"mirrored scaled copy",
         [](SDL_Renderer* r, SDL_Texture* t) {
             copy(r, t, {9, 5, 61, 47}, SDL_BLENDMODE_BLEND, SDL_FLIP_VERTICAL);
         },
         true},
        {"turned quad",
         [](SDL_Renderer* r, SDL_Texture* t) { turned(r, t, 45, 38, 30, 21, 27, SDL_BLENDMODE_BLEND); },
         true},
        {"turned additive quad",
         [](SDL_Renderer* r, SDL_Texture* t) { turned(r, t, 45, 38, 30, 21, -61, SDL_BLENDMODE_ADD); }, true},
        {"upright quad of one colour",
         [](SDL_Renderer* r, SDL_Texture* t) { turned(r, t, 45, 38, 30, 21, 0, SDL_BLENDMODE_BLEND, true); },
         false},
        {"upright quad of one colour at a fraction",
         [](SDL_Renderer* r, SDL_Texture* t) {
             turned(r, t, 45.3f, 38.6f, 30.5f, 21.2f, 0, SDL_BLENDMODE_ADD, true);
         },
         false},
        {"upright plain quad of one colour",
         [](SDL_Renderer* r, SDL_Texture*) {
             turned(r, nullptr, 45.3f, 38.6f, 30.5f, 21.2f, 0, SDL_BLENDMODE_BLEND, true);
         },
         true},
        {"upright quad of triangles",
         [](SDL_Renderer* r, SDL_Texture* t) {
             turned(r, t, 45.3f, 38.6f, 30.5f, 21.2f, 0, SDL_BLENDMODE_ADD);
         },
         true},
        {"upright quad of triangles at whole pixels",
         [](SDL_Renderer* r, SDL_Texture* t) { turned(r, t, 45, 38, 30, 21, 0, SDL_BLENDMODE_BLEND); }, true},
        {"upright plain quad at whole pixels",
         [](SDL_Renderer* r, SDL_Texture*) { turned(r, nullptr, 45, 38, 30, 21, 0, SDL_BLENDMODE_BLEND); },
         true},
        {"a burst of small quads", [](SDL_Renderer* r, SDL_Texture* t) { burst(r, t); }, false},
        {"plain-colour triangles",
         [](SDL_Renderer* r, SDL_Texture*) { turned(r, nullptr, 45, 38, 30, 21, 33, SDL_BLENDMODE_BLEND); },
         true},
        {"fill",
         [](SDL_Renderer* r, SDL_Texture*) {
             SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
             SDL_SetRenderDrawColor(r, 10, 200, 30, 120);
             SDL_RenderFillRect(r, nullptr);
         },
         true},
    };
}

TEST(SdlClip, EachKindOfCallKeepsOrLosesItsPixelsUnderAClipAsTheCanvasExpects) {
    const SDL_Rect clips[] = {{31, 19, 17, 23}, {0, 0, 40, 80}, {44, 30, 52, 9}, {12, 40, 70, 40}};
    for (const Case& c : cases()) {
        bool all = true;
        std::string where;
        for (const SDL_Rect& clip : clips) all = all && sameInsideClip(c.draw, clip, &where);
        EXPECT_EQ(all, c.keepsPixels) << c.name << (all ? "" : " differs at " + where);
    }
}

// The window's software canvas draws into an RGBA32 layer and copies it unblended into the window, whose
// surface is XRGB8888 (X11, the dummy driver). SDL blends into the two formats with different blitters:
// each kind of call, drawn through the layer, gives the window the very pixels drawn straight into it.
TEST(SdlClip, EachKindOfCallDrawnThroughAnRgbaLayerGivesTheWindowThePixelsDrawnStraightIntoIt) {
    for (const Case& c : cases()) {
        Target layer(SDL_PIXELFORMAT_RGBA32, true), window(SDL_PIXELFORMAT_XRGB8888, true),
            straight(SDL_PIXELFORMAT_XRGB8888, true);
        // The layer starts as the window's pixels, as a frame layer holds the frame the window shows.
        SDL_BlitSurface(window.surface, nullptr, layer.surface, nullptr);
        c.draw(layer.renderer, layer.picture);
        SDL_RenderFlush(layer.renderer);
        SDL_SetSurfaceBlendMode(layer.surface, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(layer.surface, nullptr, window.surface, nullptr);
        c.draw(straight.renderer, straight.picture);
        SDL_RenderFlush(straight.renderer);
        int differ = 0, most = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const std::uint32_t a = window.at(x, y) & 0xffffff, b = straight.at(x, y) & 0xffffff;
                if (a == b) continue;
                ++differ;
                for (int shift = 0; shift < 24; shift += 8)
                    most = std::max(most, std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
            }
        }
        EXPECT_EQ(differ, 0) << c.name << ": pixels apart by up to " << most;
    }
}

}  // namespace
