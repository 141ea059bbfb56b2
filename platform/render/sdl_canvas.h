// SdlCanvas: the scene graph's canvas over an SDL_Renderer, used by the desktop window (a GPU or software
// renderer of a window) and by headless screenshots (a software renderer drawing into a surface).
//
//   SDL_Renderer* r = ...;            // the canvas never owns or destroys it
//   engine::SdlCanvas canvas(r);
//   engine::Director::instance().setCanvas(&canvas);
//   ... Director::mainLoop(dt) draws through it; the host presents the renderer afterwards ...
//   engine::Director::instance().setCanvas(nullptr);   // before the canvas goes away
//
// Mapping. Points (origin bottom left) become renderer pixels (origin top left) through the Director's
// view (GLView::pointsToPixels), stretched to the renderer's output when that is not the view's frame
// size. Without a view, one point is one pixel with y flipped.
//
// Textures. Each engine::Texture is uploaded once per renderer, on its first draw, and the upload hangs
// on the texture (Texture::setBackendHandle). A texture may outlive the canvas or be drawn by two canvases
// (the window and an off-screen screenshot): the upload keeps one SDL_Texture per live canvas, and a
// canvas that goes away destroys its own SDL_Textures first, so a texture released later never touches a
// dead renderer. Pixels are uploaded as straight alpha; fully transparent pixels take the colour of
// their visible neighbours in the upload, so linear filtering never pulls a dark fringe into edges.
//
// Blending. kAlpha is straight-alpha "source over" (SDL_BLENDMODE_BLEND); kAdditive adds the colour
// weighted by alpha (SDL_BLENDMODE_ADD). Vertex and tint colours modulate the texture, tint alpha is the
// node's opacity. Texture coordinates: (0, 0) is the first (top) row of the picture, (0, 1) its last.
//
// Culling. A quad or batch whose pixel box misses the output entirely is dropped before anything is
// uploaded or queued (nodes parked far off screen cost nothing).
#pragma once

#include <cstdint>
#include <unordered_set>

#include "platform/core/canvas.h"
#include "platform/core/types.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SdlCanvas : public Canvas {
  public:
    // What one frame cost; reset by beginFrame.
    struct Stats {
        int quads = 0;    // quads drawn
        int batches = 0;  // triangle batches drawn (particle systems)
        int fills = 0;    // full-view fills
        int culled = 0;   // quads and batches dropped because they were off the output
        int uploads = 0;  // textures uploaded this frame
        long frames = 0;  // beginFrame calls since the canvas was made (not reset)
    };

    explicit SdlCanvas(SDL_Renderer* renderer);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    // Clears to opaque black and takes the mapping of this frame from the view.
    void beginFrame() override;
    void drawQuad(const Texture& texture, const Vec2 corners[4], Color4 tint) override;
    void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, BlendMode blend) override;
    void fill(Color4 color) override;
    // Does not present: the window host presents, an off-screen canvas reads its surface instead.
    void endFrame() override;
    Rect visibleRect() const override;

    SDL_Renderer* renderer() const { return renderer_; }
    const Stats& stats() const { return stats_; }
    // Points to renderer pixels with the mapping of the current frame.
    Vec2 toPixels(Vec2 points) const;

    // Used by the texture uploads; not for callers.
    std::uint64_t generation() const { return generation_; }
    void forgetTexture(SDL_Texture* texture);

  private:
    void updateMapping();
    SDL_Texture* textureFor(const Texture& texture);
    bool offOutput(const float* xs, const float* ys, int count) const;

    SDL_Renderer* renderer_;
    std::uint64_t generation_;
    std::unordered_set<SDL_Texture*> owned_;
    Affine toPixels_;
    int outputW_ = 0, outputH_ = 0;
    Stats stats_;
};

}  // namespace engine
