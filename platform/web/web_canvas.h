// WebCanvas: the scene graph's canvas on a WebGL context of the page's <canvas>, drawn through the
// GLES2 calls the toolchain maps onto WebGL.
//
//   engine::WebCanvas canvas("#canvas");      // makes and keeps the WebGL context of that element
//   if (!canvas.ok()) ...                     // no WebGL: nothing is drawn, the game still runs
//   engine::Director::instance().setCanvas(&canvas);
//
// Mapping, as on the desktop: points (origin bottom left) become the view's pixels (origin top left)
// through GLView::pointsToPixels, and the view's frame (the page's CSS pixels) is stretched onto the
// drawing buffer (CSS pixels times the device pixel ratio).
//
// Textures are uploaded once, on first draw, with colour premultiplied by alpha, so linear filtering at
// a transparent edge never pulls in the colour hidden under alpha 0. The upload is a device texture of
// this canvas (device_texture.h) hanging on the texture: deleted with the texture while the canvas lives,
// and with the canvas, before its context goes, otherwise. A trimmed texture uploads its kept part and is
// drawn at that part's place in the whole picture.
//
// Blending: kAlpha is "source over" of straight-alpha colours (tint and vertex colours modulate the
// texture, tint alpha is the node's opacity); kAdditive adds colour weighted by alpha and leaves the
// destination alpha alone. The buffer is opaque: every frame starts black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/canvas.h"
#include "platform/core/device_texture.h"
#include "platform/core/types.h"

namespace engine {

class WebCanvas : public Canvas {
  public:
    struct Stats {
        int quads = 0, batches = 0, fills = 0, culled = 0, uploads = 0;
        long frames = 0;
    };

    explicit WebCanvas(const std::string& selector);
    ~WebCanvas() override;
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    bool ok() const { return context_ != 0; }
    // Sets the drawing buffer's size in device pixels (the host calls it on every resize).
    void setBufferSize(int widthPixels, int heightPixels);
    int bufferWidth() const { return bufferW_; }
    int bufferHeight() const { return bufferH_; }

    void beginFrame() override;
    void drawQuad(const Texture& texture, const Vec2 corners[4], Color4 tint) override;
    void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, BlendMode blend) override;
    void fill(Color4 color) override;
    void endFrame() override;
    Rect visibleRect() const override;

    const Stats& stats() const { return stats_; }
    Vec2 toPixels(Vec2 points) const { return toPixels_.apply(points); }

  private:
    struct Upload;
    struct GpuVertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    // The context's shader program, vertex buffer and plain white texture; false if there is no program.
    bool buildProgram();
    void makeBuffers();
    void updateMapping();
    // The texture's upload in this canvas's context (0: it cannot be uploaded, reported once).
    unsigned textureFor(const Texture& texture);
    unsigned upload(const Texture& texture);
    bool offOutput(float minX, float maxX, float minY, float maxY) const;
    void setBlend(BlendMode mode);
    void submit(unsigned texture, const GpuVertex* vertices, int vertexCount);

    int context_ = 0;
    unsigned program_ = 0, buffer_ = 0, white_ = 0;
    int uViewport_ = -1, uSampler_ = -1;
    int bufferW_ = 0, bufferH_ = 0;
    Affine toPixels_;
    int blend_ = -1;
    std::vector<GpuVertex> scratch_;
    Stats stats_;
    DeviceTextures<Upload> uploads_;
};

}  // namespace engine
