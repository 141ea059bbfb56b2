// SoftRaster: the few drawing operations a busy salon frame is made of, done straight into RGBA32 pixels
// the canvas can reach, to the very bytes SDL's software renderer (SDL 2.26) writes for the same request.
// SDL draws them one pixel at a time through general code (textured triangles test every pixel of their
// box and divide twice per pixel; blended copies go through its per-pixel alpha blitter); here each
// case the game uses has a loop of its own.
//
//   soft::Pixels target{surface->pixels, surface->pitch, surface->w, surface->h};
//   soft::Pixels picture = ...;                        // a locked streaming texture, RGBA32
//   if (!soft::drawBatch(picture, target, clip, vertices, n, indices, m, SDL_BLENDMODE_ADD)) {
//       ... SDL_RenderGeometry(...);                   // a case SDL draws another way: leave it to SDL
//   }
//
// What is covered, and drawn the way SDL draws it:
//   - drawBatch: an indexed batch of textured triangles, vertex colours modulating, BLEND or ADD, nearest
//     texels (the software renderer never filters triangles). SDL turns two triangles that make an upright
//     rectangle of one colour into a copy, stretched where the sizes differ: drawn so here too, but for a
//     stretched one inside the target that the clip cuts (SDL cuts it in fractions of a texel; one the clip
//     misses it draws nothing of), which refuses the batch whole (false, nothing drawn), as does a batch
//     SDL would reject or whose arithmetic could overflow.
//   - copy: a picture 1:1 at whole pixels, unmodulated, NONE (the rows copied) or BLEND (SDL's per-pixel
//     alpha blitter on x86, which rounds its own way: (s * a >> 8) + (d * (255 - a) >> 8); elsewhere BLEND
//     is refused). copyTinted copies the picture tint() would make of it, tinting each row on its way, so
//     a picture faded anew on every frame need not be written out whole first.
//   - fill: a rectangle of one opaque colour (a clear).
//   - tint: pixels multiplied by a colour, as SDL modulates a texel (the canvas's tinted and faded
//     pictures are made with it once, instead of SDL modulating them on every draw); scaleChannels, the
//     same with a factor and an addend per channel, lays the fade's cover.
// Every operation keeps to `clip` (target pixels) and to the target. Nothing here owns pixels.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::soft {

// RGBA32 pixels (bytes R, G, B, A), rows `pitch` bytes apart.
struct Pixels {
    std::uint8_t* data = nullptr;
    int pitch = 0;
    int w = 0, h = 0;
};

// Draws triangles of `vertices` (pixel positions, texture coordinates over `picture`) taken by `indices`
// in threes into `target`; false, having drawn nothing, where SDL would draw any of it otherwise.
bool drawBatch(const Pixels& picture, const Pixels& target, const SDL_Rect& clip, const SDL_Vertex* vertices,
               int vertexCount, const int* indices, int indexCount, SDL_BlendMode blend);

// The rectangles (whole pixels, a pixel to spare) of the stretched copies SDL makes of a batch's upright
// quads over a pictureW x pictureH picture: what a clip may not cut without changing SDL's pixels (it
// cuts a stretched copy in fractions of a texel; triangles and 1:1 copies come out the same under any
// clip). False, with none, for a batch SDL would reject.
bool stretchedCopies(int pictureW, int pictureH, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                     int indexCount, std::vector<SDL_Rect>* out);

// Copies `picture` with its top left at (x, y) of `target`; only NONE and BLEND (false otherwise).
bool copy(const Pixels& picture, const Pixels& target, const SDL_Rect& clip, int x, int y, SDL_BlendMode blend);

// copy() of the picture tint(r, g, b, a) makes of `picture`, without making it.
bool copyTinted(const Pixels& picture, const Pixels& target, const SDL_Rect& clip, int x, int y,
                SDL_BlendMode blend, SDL_Color tint);

// Sets every pixel of `rect` (within clip and target) to r, g, b, a.
void fill(const Pixels& target, const SDL_Rect& clip, const SDL_Rect& rect, std::uint8_t r, std::uint8_t g,
          std::uint8_t b, std::uint8_t a);

// Byte c of every one of `count` pixels of `from` times times[c] (at most 255), over 255 cut to an
// integer, plus plus[c], into `to` (may be the same pixels): c * t / 255 + p. The caller keeps each sum
// within a byte (a blended fill laid over pixels: times 255 - alpha, plus the colour's weighted share).
void scaleChannels(const std::uint8_t* from, std::uint8_t* to, std::size_t count, const std::uint16_t times[4],
                   const std::uint8_t plus[4]);

// Every channel of `count` pixels of `from` times the tint's, over 255 cut to an integer (c * t / 255),
// into `to` (may be the same pixels). A channel of 255 keeps its pixels' channel as it is.
void tint(const std::uint8_t* from, std::uint8_t* to, std::size_t count, std::uint8_t r, std::uint8_t g,
          std::uint8_t b, std::uint8_t a);

}  // namespace engine::soft
