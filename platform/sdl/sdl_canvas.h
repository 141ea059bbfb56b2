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
// Textures. Each engine::Texture is uploaded once per canvas, on its first draw, and the upload is a
// device texture of this canvas (device_texture.h) that hangs on the texture. A texture may outlive the
// canvas or be drawn by two canvases (the window and an off-screen screenshot): each canvas keeps its own
// upload, a texture released while the canvas lives frees its SDL_Textures there and then, and a canvas
// that goes away frees all of its own first, so nothing ever touches a dead renderer. Pixels are
// uploaded as straight alpha; fully transparent pixels take the colour of their visible neighbours in
// the upload, so linear filtering never pulls a dark fringe into edges (upload_pixels.h: the loader's
// workers make those, so an upload costs the drawing thread a texture and one copy). A picture announced
// ahead of its first draw (prepareAhead: the screen a fade brings in) is uploaded during the frames
// before, within a share of each frame: its texture is made in one frame and filled a band of rows at a
// time in the next ones, so the first frame that shows it only draws. On a software renderer the memory
// of a large one (sdl_memory.h, the spare) comes in a slice at a time in the frames before it is made:
// faulted in whole, 3 MB took the frame that made it 3 ms and more. A picture drawn before its bands
// are all in gets the rest there and then; no part-filled texture is ever drawn.
//
// Blending. kAlpha is straight-alpha "source over" (SDL_BLENDMODE_BLEND); kAdditive adds the colour
// weighted by alpha (SDL_BLENDMODE_ADD). Vertex and tint colours modulate the texture, tint alpha is the
// node's opacity. Texture coordinates: (0, 0) is the first (top) row of the picture, (0, 1) its last.
//
// Culling. A quad or batch whose pixel box misses the output entirely is dropped before anything is
// uploaded or queued (nodes parked far off screen cost nothing).
//
// Retained frame. A software renderer that draws into a surface of its own (no window: the off-screen
// canvas of screenshots, tests and benchmarks) keeps its pixels from frame to frame, and blending them
// is most of what a frame costs. There the canvas defers the frame's SDL calls to endFrame and redraws
// only where they differ from the last frame's, always to the pixels a full redraw would give
// (retained_frame.h: what is compared, when the whole frame is drawn instead). Each SDL texture carries
// a content version, bumped by every write to its pixels; a texture about to be rewritten or destroyed
// while a deferred call still uses it has the frame drawn whole up to there first. redrawWhole() drops
// the retained frame where the target's pixels were replaced by someone else.
//
// Frame layer. SDL promises nothing of a window's pixels after a present, so a window's software
// renderer has the canvas draw the frame into a surface of its own (the layer: the frame's back buffer,
// output size, RGBA32 like every upload so SDL blends them on its same-format path) through a software
// renderer of its own made for that surface. Every upload and every draw of the canvas then goes to that
// renderer, and the canvas draws into the layer's pixels itself as it does into a surface it is handed
// (setSurface). endFrame copies the layer 1:1, unblended, to its place in the window's surface, once what
// the host queued on the window's renderer (its backdrop strips) is drawn; the host then reads photos
// from the window and presents. The layer and its renderer are made again, and the frame drawn
// whole, when the output's size changes; the uploads made with the old renderer go with it and are made
// again on their next draw. GPU renderers draw every frame whole, straight into the window.
//
// The fade's cover. A frame closing with a blended fill of the whole output (retained_frame.h, Cover) has
// the fill laid by the canvas over the pixels it shows, in one pass of its own, so the retained frame
// beneath it redraws only its damage: on a window the layer keeps the frame beneath and the cover is laid
// over the window's surface after the copy; off screen (setSurface) the canvas keeps the pixels beneath in
// a buffer of its own while frames are covered and lays the cover from there into the surface. Either way
// the bytes are those SDL's fill would give.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/canvas.h"
#include "platform/core/device_texture.h"
#include "platform/core/pixel_memory.h"
#include "platform/core/types.h"

struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace engine {

struct DrawCall;
class PixelBuffer;
class RetainedFrame;

class SdlCanvas : public Canvas {
  public:
    // What one frame cost; reset by beginFrame.
    struct Stats {
        int quads = 0;    // quads drawn
        int batches = 0;  // triangle batches drawn (particle systems)
        int fills = 0;    // full-view fills
        int culled = 0;   // quads and batches dropped because they were off the output
        int uploads = 0;  // textures uploaded this frame
        int bands = 0;    // row bands copied into new textures (a picture uploaded ahead takes several frames)
        int scaledCopies = 0;  // pictures made at the size they are drawn at (software renderers)
        double redrawn = 1.0;  // the share of the output drawn by endFrame (retained frames; else 1)
        long frames = 0;  // beginFrame calls since the canvas was made (not reset)
    };

    // One request the canvas made of SDL, kept for replaying the same drawing without the scene graph
    // (the frame benchmark's bare loop compares against it). Vertices are laid out as SDL_Vertex.
    struct Call {
        enum Kind { kClear, kCopy, kGeometry, kFill, kLock };  // kLock: a streaming texture written
        struct Vertex {
            float x, y;
            std::uint8_t r, g, b, a;
            float u, v;
        };
        Kind kind = kClear;
        SDL_Texture* texture = nullptr;
        float x = 0, y = 0, w = 0, h = 0;  // kCopy: the destination rectangle
        int flip = 0;                      // kCopy: SDL_RendererFlip
        int blend = 0;                     // SDL_BlendMode of the texture (or of the fill and plain batches)
        std::uint8_t r = 255, g = 255, b = 255, a = 255;  // colour and alpha modulation, or fill colour
        std::vector<Vertex> vertices;                     // kGeometry
        std::vector<int> indices;                         // kGeometry; empty: vertices taken in threes
    };

    explicit SdlCanvas(SDL_Renderer* renderer);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    // Takes the mapping of this frame from the view and clears to opaque black (on the first draw, and not
    // at all when that draw is an opaque picture covering the whole output: it would cover the black).
    void beginFrame() override;
    void drawQuad(const Texture& texture, const Vec2 corners[4], Color4 tint) override;
    void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount, BlendMode blend) override;
    void fill(Color4 color) override;
    // Does not present: the window host presents, an off-screen canvas reads its surface instead.
    void endFrame() override;
    Rect visibleRect() const override;
    // Takes the upload pixels the loader prepares, and uploads pictures announced ahead of their first
    // draw within a small share of each frame (see the header of texture uploads above).
    bool preparesUploads() const override { return true; }
    void prepareAhead(const Texture& texture, bool whole) override;
    // The time each frame may spend on pictures announced ahead (0.5 ms unless set): bringing a large
    // one's memory in, making a texture, then filling it a band of rows at a time. The first step of a frame always goes, so 0 is one step a frame.
    void setAheadBudget(double ms) { aheadBudgetMs_ = ms > 0 ? ms : 0.0; }

    // The renderer the canvas was made with (on a window's software renderer it draws with the layer's
    // own, see Frame layer).
    SDL_Renderer* renderer() const { return host_; }
    // The surface the renderer draws into, when it is a software renderer made for one
    // (SDL_CreateSoftwareRenderer): the canvas makes passes of its own over those pixels (see The fade's
    // cover), draws the calls it has its own code for (soft_raster.h: triangle batches, 1:1 copies,
    // clears) straight into them, to the bytes SDL writes, and keeps a copy of what the calls that stand
    // still leave there (retained_frame.h: Kept pixels). The caller keeps it alive as long as the
    // renderer; without it all of that is left to SDL.
    void setSurface(SDL_Surface* surface) { surface_ = surface; }
    // Draws into this rectangle of the renderer's output only (renderer pixels, origin top left), as if
    // it were the whole output: the view's frame in a wide window, whose host paints the rest. A width or
    // height of 0 or less (the default) is the whole output. Taken at the next beginFrame.
    void setOutputRect(int x, int y, int width, int height);
    const Stats& stats() const { return stats_; }
    // Whether frames are retained (see Retained frame above).
    bool retains() const { return retained_ != nullptr; }
    // The next frame is drawn whole: the target's pixels are no longer this canvas's last frame.
    void redrawWhole();
    // Off: every call is drawn as it comes, as on a window (the full redraw retained frames are held to).
    // On takes effect only where frames can be retained; either takes effect at the next beginFrame.
    void setRetaining(bool on);
    // Every byte this canvas holds for the pictures it drew (DeviceTexture::bytes).
    std::size_t textureBytes() const { return uploads_.bytes(); }
    // The frame layer's pixel bytes (see Frame layer above): a back buffer, not a picture; 0 without one.
    std::size_t layerBytes() const { return std::size_t(layerW_) * std::size_t(layerH_) * 4; }
    // Appends every SDL request from now on to *calls (null stops). Costs a copy per draw; for benchmarks.
    void recordCalls(std::vector<Call>* calls) { calls_ = calls; }
    // Points to renderer pixels with the mapping of the current frame.
    Vec2 toPixels(Vec2 points) const;

  private:
    struct Upload;
    struct UploadSlot;

    void updateMapping();
    // Draws with the frame layer's renderer, the layer made at the output's size first if need be; false
    // (and frames are no longer retained) if SDL cannot make one.
    bool targetLayer();
    // Copies the finished frame from the layer to its place in the window, and lays the cover over it.
    void showLayer();
    // The layer by SDL's own copy, where the window's surface cannot be had; false if that fails too.
    bool showLayerThroughSdl(const SDL_Rect& place);
    // Frees the layer and its renderer, with every upload made with it; the canvas draws with host_ again.
    void dropLayer();
    // Draws with `renderer` from now on; the uploads and retained pixels of the last one go.
    void drawWith(SDL_Renderer* renderer);
    // Whether the output is a part of the renderer drawn with (a framed window drawn without a layer).
    bool framedTarget() const { return rectW_ > 0 && renderer_ == host_; }
    // endFrame's retained draw into the renderer's own surface, the cover kept apart where it can be.
    void drawDirect();
    // beneath_ with room for the output (kept once made, for the next fade); false if there is none.
    bool roomBeneath();
    // Copies rectangles between the surface and beneath_ (`save`: into beneath_).
    void copyBeneath(const std::vector<SDL_Rect>& rects, bool save);
    // The window's surface; null if there is none.
    SDL_Surface* windowSurface() const;
    // Lays `cover` over w x h pixels at (x, y) of `surface`, from `from` (w x h pixels, 4 a pixel) or,
    // when null, over the surface's own; false if the surface's pixel format is not one it knows.
    static bool layCover(const DrawCall& cover, SDL_Surface* surface, int x, int y, int w, int h,
                         const std::uint8_t* from);
    // The frame's clear, if it has not been made or made needless yet.
    void clearNow();
    // This canvas's upload of a texture, made on first use.
    Upload& uploadOf(const Texture& texture);
    // The upload of the kept part of a picture, or of the whole picture (triangle batches); null if the
    // picture cannot be uploaded (reported once).
    SDL_Texture* textureFor(const Texture& texture, bool whole);
    // A slot's one try at its texture, made whether or not it works (makeSdlTexture).
    void makeSlotTexture(UploadSlot& slot, const Texture& texture, bool whole);
    // Makes the SDL texture and hands its pixels to *pixels, to be filled in (fillRows); null if the
    // picture cannot be uploaded.
    SDL_Texture* makeSdlTexture(const Texture& texture, bool whole, PixelBytes* pixels);
    // Fills a slot's texture from its pending rows, a band at a time, until `budgetMs` is spent (at least
    // one band) or, below 0, to the end.
    void fillRows(UploadSlot& slot, double budgetMs);
    // Whether a picture announced ahead may have its texture made now; else this frame's step went on
    // bringing its memory in. `start`: when the step began (a performance counter).
    bool memoryReadyFor(const void* slot, std::size_t bytes, std::uint64_t start);
    // The picture's upload with `tint` applied to its pixels (software renderers); null if there is none.
    SDL_Texture* tintedTextureFor(const Texture& texture, Color4 tint);
    // The picture's kept part made at w x h pixels with `tint` applied, once it is drawn at that size and
    // colour on two frames running (software renderers); null until then.
    SDL_Texture* scaledTextureFor(const Texture& texture, int w, int h, Color4 tint);
    bool makeScaled(Upload& upload, const Texture& texture, int w, int h, Color4 tint);
    // What a streaming texture is to hold: w x h `pixels` coloured by `tint`.
    struct PendingTint {
        const std::vector<std::uint8_t>* pixels = nullptr;
        int w = 0, h = 0;
        Color4 tint{255, 255, 255, 255};
    };
    // Gives a streaming texture `pixels` coloured by `tint`: written now, or (while our own drawing draws
    // the frame) left pending, for drawSoft to tint on the way as it copies them.
    bool rewrite(SDL_Texture* streaming, const std::vector<std::uint8_t>& pixels, int w, int h, Color4 tint);
    // Writes a texture's pending tint into it; false if it could not be locked.
    bool writePending(SDL_Texture* texture);
    bool offOutput(const float* xs, const float* ys, int count) const;
    // The two ways a quad is drawn: a plain copy to `dst` (neither turned nor sheared) or two triangles.
    void copyUpright(const Texture& texture, SDL_Texture* sdl, const SDL_FRect& dst, int flip, Color4 tint);
    void drawTurned(SDL_Texture* sdl, const float xs[4], const float ys[4], Color4 tint);
    void record(SDL_Texture* texture, int blend, const SDL_Vertex* vertices, int vertexCount,
                const int* indices, int indexCount);
    // Hands a call to SDL: to the retained frame, or straight away.
    void emit(DrawCall call, const SDL_Vertex* vertices = nullptr, int vertexCount = 0,
              const int* indices = nullptr, int indexCount = 0);
    // Draws a call into surface_ with our own code; false leaves it to SDL. `clip`: the damage being redrawn.
    bool drawSoft(const DrawCall& call, const SDL_Vertex* vertices, const int* indices, const SDL_Rect* clip);
    static bool drawSoftly(void* canvas, const DrawCall& call, const SDL_Vertex* vertices, const int* indices,
                           const SDL_Rect* clip) {
        return static_cast<SdlCanvas*>(canvas)->drawSoft(call, vertices, indices, clip);
    }
    // Whether surface_ is where this frame is drawn (all of it, the renderer's own target).
    bool drawsOwnPixels() const;
    // The retained frame's keeper: copies the pixels of r aside (kept_) or back.
    bool keepPixels(const SDL_Rect& r, bool restore);
    static bool keepPixelsOf(void* canvas, const SDL_Rect& r, bool restore) {
        return static_cast<SdlCanvas*>(canvas)->keepPixels(r, restore);
    }
    bool usedThisFrame(SDL_Texture* texture) const;
    std::uint64_t versionOf(SDL_Texture* texture);
    // Before a texture's pixels change or it goes: the deferred calls that use it are drawn first.
    void beforeTextureChange(SDL_Texture* texture, bool destroyed);

    SDL_Renderer* const host_;  // as given; never owned
    SDL_Renderer* renderer_;     // what the canvas draws with: host_, or the layer's renderer
    // The surface as the retained frame's calls that stand still leave it (keptBytes_ of it are made).
    std::unique_ptr<PixelBuffer> kept_;
    std::size_t keptBytes_ = 0;
    bool software_ = false;
    bool clearPending_ = false;
    Affine toPixels_;
    int outputW_ = 0, outputH_ = 0;
    int rectX_ = 0, rectY_ = 0, rectW_ = 0, rectH_ = 0;  // setOutputRect; rectW_ 0: the whole output
    Stats stats_;
    std::vector<Call>* calls_ = nullptr;
    std::unique_ptr<RetainedFrame> retained_;  // null: every call is drawn as it comes
    bool layered_ = false;                     // retained_ draws into the layer (a window's software renderer)
    SDL_Surface* layer_ = nullptr;             // owned, with layerRenderer_ made for it
    SDL_Renderer* layerRenderer_ = nullptr;
    int layerW_ = 0, layerH_ = 0;
    bool warnedNoWindowSurface_ = false;
    bool frameOpen_ = false;                   // between beginFrame and endFrame
    SDL_Surface* surface_ = nullptr;           // setSurface, or the layer while there is one
    // While frames are covered off screen: the surface shows them covered, beneath_ holds the pixels
    // under the cover (the retained frame's): outputW_ x outputH_, in the surface's pixel format.
    // Made with the first frames drawn by hand and kept for the next fade.
    bool covered_ = false;
    std::unique_ptr<PixelBuffer> beneath_;
    struct Stamp {
        std::uint64_t version = 0;  // unique per canvas: a texture made where a dead one was differs
        long frame = -1;            // the last frame with a call that uses it
    };
    std::unordered_map<SDL_Texture*, Stamp> stamps_;
    // Streaming textures whose pixels are still to be written (rewrite): what they are to hold. The source
    // pixels are the upload's own (its kept or scaled pixels), which live as long as the texture.
    std::unordered_map<SDL_Texture*, PendingTint> pendingTints_;
    std::uint64_t versions_ = 0;
    // What this frame has spent on pictures announced ahead, and how much it may.
    // Half a millisecond: with 1 ms, the fade's frames that took uploads cost up to twice a title frame
    // on two cores; with 0.4 ms, some uploads were left to the first frame that shows the salon.
    double aheadBudgetMs_ = 0.5;
    double aheadSpentMs_ = 0;
    bool aheadStepped_ = false;  // this frame has taken its first step
    double makeMsPerByte_ = 1.0 / (1 << 20);  // what making a texture ahead has cost, on average
    // The upload slot whose pixels the SDL allocator's spare is being warmed for, and whether this frame
    // asked for it again.
    const void* warmingFor_ = nullptr;
    bool warmingAsked_ = false;
    static constexpr std::size_t kWarmSlice = 128 << 10;
    DeviceTextures<Upload> uploads_;  // last: its textures go first, and tell stamps_
};

}  // namespace engine
