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

    // Whether this canvas uploads the pixels the loader's workers prepare (Texture::uploadPixels) and
    // wants to hear of the pictures of a screen about to show (prepareAhead).
    virtual bool preparesUploads() const { return false; }
    // A picture the coming frames will draw (the screen a fade brings in, looked over while the fade still
    // shows the one before): the canvas may upload it now, a little each frame, so that its first draw
    // does not pay for it. `whole`: for triangle batches (drawTriangles), else for quads. Draws nothing.
    virtual void prepareAhead(const Texture& /*texture*/, bool /*whole*/) {}
    // True for a LookAheadCanvas: nodes that act on their first real draw leave such a look alone.
    virtual bool isLookAhead() const { return false; }
};

// What a scene would draw now, told to `target` without drawing: every picture drawn on this canvas is
// handed to target.prepareAhead, and nodes are culled by the target's visible rectangle. A quad that only
// touches its edge (a picture parked just outside) shows nothing and is not handed on.
class LookAheadCanvas : public Canvas {
  public:
    explicit LookAheadCanvas(Canvas& target) : target_(target) {}
    void beginFrame() override {}
    void drawQuad(const Texture& texture, const Vec2 corners[4], Color4 tint) override;
    void drawTriangles(const Texture* texture, const Vertex* /*vertices*/, int /*vertexCount*/,
                       const int* /*indices*/, int /*indexCount*/, BlendMode /*blend*/) override {
        if (texture) target_.prepareAhead(*texture, true);
    }
    void fill(Color4 /*color*/) override {}
    void endFrame() override {}
    Rect visibleRect() const override { return target_.visibleRect(); }
    bool isLookAhead() const override { return true; }

  private:
    Canvas& target_;
};

// What every canvas checks of a triangle batch before drawing it: vertices, whole triangles, and indices
// (if any) that name vertices of the batch. A batch that fails is not drawn; an index out of range also
// writes one log line.
bool isDrawableBatch(const Vertex* vertices, int vertexCount, const int* indices, int indexCount);

}  // namespace engine
