// Canvas: what the scene graph draws onto. Backends implement it (engine_sdl: the SDL renderer, in a
// window or off screen for screenshots; the browser build: WebGL). All coordinates are in points of the
// running scene; the canvas maps them to its pixels with the view's scale and origin. Colours are
// straight alpha; the canvas blends "source over" unless a draw asks for another blend.
//
// A canvas uploads each texture it draws once and keeps the upload on the texture as a device texture of
// its own kind (device_texture.h); the Director never owns a canvas, and a canvas that goes away must be
// detached from the Director first (or detach itself).
#pragma once

#include <cstdint>

#include "platform/core/types.h"

namespace engine {

class Texture;

struct Vertex {
    Vec2 position;  // points
    Vec2 uv;        // 0..1 over the texture
    Color4 color;
};

enum class BlendMode { kAlpha, kAdditive };

class Canvas {
  public:
    virtual ~Canvas() = default;
    virtual void beginFrame() = 0;
    // A textured quad: corners in points, bottom-left, bottom-right, top-right, top-left of the texture.
    virtual void drawQuad(const Texture& texture, const Vec2 corners[4], Color4 tint) = 0;
    // A batch of textured triangles (particles); texture may be null for plain colour.
    virtual void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount, BlendMode blend) = 0;
    // Fills the whole view (the transition's black cover).
    virtual void fill(Color4 color) = 0;
    virtual void endFrame() = 0;
    // The visible rectangle in points; nodes entirely outside it are not drawn.
    virtual Rect visibleRect() const = 0;
};

// What every canvas checks of a triangle batch before drawing it: vertices, whole triangles, and indices
// (if any) that name vertices of the batch. A batch that fails is not drawn; an index out of range also
// writes one log line.
bool isDrawableBatch(const Vertex* vertices, int vertexCount, const int* indices, int indexCount);

}  // namespace engine
