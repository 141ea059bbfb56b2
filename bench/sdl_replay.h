// The bare loop of the frame benchmarks: SDL calls the canvas recorded (SdlCanvas::recordCalls), made
// again straight to SDL with the same textures and nothing else around them.
#pragma once

#include <SDL.h>

#include <cmath>
#include <vector>

#include "platform/sdl/sdl_canvas.h"

namespace bench {

// Makes the calls in their recorded order, setting the blend, colour and alpha each one needs just
// before it, since SDL keeps that state on the renderer and on the texture from one call to the
// next. The textures are borrowed from whoever recorded the calls, so they must still exist and
// belong to r.
inline void replay(SDL_Renderer* r, const std::vector<engine::SdlCanvas::Call>& calls) {
    using Call = engine::SdlCanvas::Call;
    for (const Call& c : calls) {
        switch (c.kind) {
            case Call::kClear:
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
                SDL_RenderClear(r);
                break;
            case Call::kCopy: {
                SDL_SetTextureBlendMode(c.texture, SDL_BlendMode(c.blend));
                SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
                SDL_SetTextureAlphaMod(c.texture, c.a);
                const SDL_FRect dst{c.x, c.y, c.w, c.h};
                // The extended copy is needed only for a flip; its angle of 0 and null centre add
                // no rotation.
                if (c.flip == SDL_FLIP_NONE) {
                    SDL_RenderCopyF(r, c.texture, nullptr, &dst);
                } else {
                    SDL_RenderCopyExF(r, c.texture, nullptr, &dst, 0.0, nullptr, SDL_RendererFlip(c.flip));
                }
                break;
            }
            case Call::kGeometry:
                // Geometry takes its colours from the vertices, so a texture's tint is put back to
                // opaque white: a kCopy of the same texture may have left another one. Without a
                // texture the blend mode comes from the renderer instead.
                if (c.texture) {
                    SDL_SetTextureBlendMode(c.texture, SDL_BlendMode(c.blend));
                    SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(c.texture, 255);
                } else {
                    SDL_SetRenderDrawBlendMode(r, SDL_BlendMode(c.blend));
                }
                // The cast holds only while the recorded vertices have the memory layout of
                // SDL_Vertex. With a null index list SDL takes the vertices in order, three to a
                // triangle.
                SDL_RenderGeometry(r, c.texture, reinterpret_cast<const SDL_Vertex*>(c.vertices.data()),
                                   int(c.vertices.size()), c.indices.empty() ? nullptr : c.indices.data(),
                                   int(c.indices.size()));
                break;
            case Call::kLock: {
                void* pixels = nullptr;
                int pitch = 0;
                // Nothing is written to the pixels, so only the lock and unlock themselves are
                // repeated. A failed lock must not be unlocked.
                if (SDL_LockTexture(c.texture, nullptr, &pixels, &pitch) == 0) SDL_UnlockTexture(c.texture);
                break;
            }
            case Call::kFill:
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
                // A null rectangle fills the whole render target.
                SDL_RenderFillRect(r, nullptr);
                break;
        }
    }
    // SDL may queue draw calls; the flush makes it process them before the function returns.
    SDL_RenderFlush(r);
}

// What the calls ask SDL to cover, in pixels: the same drawing covers the same area, whatever the machine.
inline double coveredPixels(const std::vector<engine::SdlCanvas::Call>& calls, int width, int height) {
    using Call = engine::SdlCanvas::Call;
    double area = 0;
    for (const Call& c : calls) {
        switch (c.kind) {
            case Call::kClear:
            case Call::kFill:
                // Widened before multiplying, so the product cannot overflow an int.
                area += double(width) * height;
                break;
            case Call::kLock:
                // A lock changes a texture and draws nothing.
                break;
            case Call::kCopy:
                area += double(c.w) * c.h;
                break;
            case Call::kGeometry: {
                auto tri = [&](int a, int b, int d) {
                    const auto &p = c.vertices[std::size_t(a)], &q = c.vertices[std::size_t(b)],
                               &r = c.vertices[std::size_t(d)];
                    // Half the cross product of two edges: (0,0), (10,0), (0,4) gives 0.5 * |10*4
                    // - 0*0| = 20. The absolute value makes the winding irrelevant, and
                    // overlapping triangles each count in full.
                    area += 0.5 * std::abs(double(q.x - p.x) * (r.y - p.y) - double(r.x - p.x) * (q.y - p.y));
                };
                if (c.indices.empty()) {
                    // Adding 2 to i, rather than subtracting from the size, keeps an empty list
                    // from wrapping round. An incomplete last triangle is dropped: 7 vertices give
                    // i = 0 and 3.
                    for (std::size_t i = 0; i + 2 < c.vertices.size(); i += 3)
                        tri(int(i), int(i + 1), int(i + 2));
                } else {
                    for (std::size_t i = 0; i + 2 < c.indices.size(); i += 3)
                        tri(c.indices[i], c.indices[i + 1], c.indices[i + 2]);
                }
                break;
            }
        }
    }
    return area;
}

}  // namespace bench
