#include "platform/sdl/sdl_canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/texture.h"
#include "platform/core/upload_pixels.h"
#include "platform/core/view.h"
#include "platform/sdl/retained_frame.h"
#include "platform/sdl/sdl_memory.h"
#include "platform/sdl/soft_raster.h"

namespace engine {

// What this canvas keeps of one texture. An upload that failed is remembered (tried, no texture), so a
// picture too big for the renderer logs once, not per frame. A trimmed picture is uploaded as its kept
// part for quads; particle batches address the whole picture with their texture coordinates, so they get
// a second upload with the transparent borders put back.
//
// On a software renderer a faded or tinted copy costs SDL several times a plain one, so such a picture
// also gets a tinted upload: its pixels with the tint already applied, redone only when the tint changes,
// and drawn as a plain copy. Where our own drawing draws the frame, the upload is not written when the
// tint changes: its copies are drawn from the pixels, tinted a row at a time on the way (a picture fading
// at rest changes its tint on every frame), and it is written only if SDL comes to draw it.
//
// A software renderer also pays for every scaled copy on every frame, more than the pixels it covers, so
// an upright, unmirrored picture drawn at the same scale and colour on two frames running gets a copy made
// once at that size, which is then drawn 1:1. It is made the way SDL scales a copy (a linear stretch), so
// it draws the very same pixels; its opacity is applied to the copy when it changes (fading at rest), so
// the fade comes after the stretch instead of before (a rounding step apart). A picture whose scale
// changes from frame to frame (a scale action) never settles and is drawn scaled as before.
//
// One upload of a picture (its kept part or the whole picture). An upload ahead is filled over several
// frames: `pending` holds the rows still to go in (from filledRows on); it is never drawn before it is
// complete.
struct SdlCanvas::UploadSlot {
    bool tried = false;
    SDL_Texture* texture = nullptr;
    PixelBytes pending;
    int filledRows = 0;
};

struct SdlCanvas::Upload : DeviceTexture {
    using Slot = UploadSlot;
    // A size and tint a picture is drawn with on the software renderer.
    struct Look {
        int w = 0, h = 0;
        Color4 tint{255, 255, 255, 255};
        bool operator==(const Look& o) const {
            return w == o.w && h == o.h && tint.r == o.tint.r && tint.g == o.tint.g &&
                   tint.b == o.tint.b && tint.a == o.tint.a;
        }
    };
    Slot kept, whole;
    bool opaque = false;              // every pixel of the kept part has alpha 255
    SDL_Texture* tinted = nullptr;    // streaming, the size of kept.texture
    Color4 tint{255, 255, 255, 255};  // what `tinted` holds
    bool tintedValid = false;
    std::vector<std::uint8_t> bled;  // the kept upload's pixels, kept for tinting again
    SDL_Texture* scaled = nullptr;   // streaming: the kept part made at `scaledLook`, faded to scaledAlpha
    Look scaledLook;
    std::vector<std::uint8_t> scaledPixels;  // what `scaled` holds before the fade
    int scaledAlpha = -1;
    Look lastLook;                   // the look of the last scaled draw, and its frame
    long lastLookFrame = -2;
    SdlCanvas* canvas = nullptr;     // told before each texture goes

    ~Upload() override {
        for (SDL_Texture* t : {kept.texture, whole.texture, tinted, scaled}) {
            if (!t) continue;
            if (canvas) canvas->beforeTextureChange(t, true);
            SDL_DestroyTexture(t);
        }
    }
    std::size_t bytes() const override {
        std::size_t total = bled.capacity() + kept.pending.capacity() + whole.pending.capacity();
        for (SDL_Texture* t : {kept.texture, whole.texture, tinted, scaled}) {
            Uint32 format = 0;
            int w = 0, h = 0;
            if (t && SDL_QueryTexture(t, &format, nullptr, &w, &h) == 0)
                total += std::size_t(w) * std::size_t(h) * SDL_BYTESPERPIXEL(format);
        }
        return total + scaledPixels.capacity();
    }
};

namespace {

double msSince(Uint64 start) {
    return double(SDL_GetPerformanceCounter() - start) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

SDL_Color toSdl(Color4 c) {
    return SDL_Color{c.r, c.g, c.b, c.a};
}

// Reused between draws; everything runs on the main thread.
std::vector<SDL_Vertex>& vertexScratch() {
    static std::vector<SDL_Vertex> scratch;
    return scratch;
}

// The kept part of a picture put back into a transparent picture of the whole size.
PixelBytes wholePicture(const Texture& texture, const PixelBytes& kept) {
    const Texture::Box& box = texture.storedBox();
    const int w = texture.width(), h = texture.height();
    PixelBytes full(std::size_t(w) * h * 4, 0);
    const std::size_t row = std::size_t(box.width) * 4;
    for (int y = 0; y < box.height; ++y) {
        std::copy_n(&kept[std::size_t(y) * row], row, &full[(std::size_t(box.y + y) * w + box.x) * 4]);
    }
    return full;
}

// Writes `bled` (w x h pixels) with `tint` applied into a locked texture: the same products SDL forms
// for a modulated copy, once here instead of on every draw. A picture fading at rest is rewritten on
// every frame, a good part of a busy frame at the largest outputs: soft::tint does it four pixels at once.
void writeTinted(const std::vector<std::uint8_t>& bled, int w, int h, Color4 tint, void* out, int pitch) {
    if (w <= 0) return;
    const std::size_t rowBytes = std::size_t(w) * 4;
    for (int y = 0; y < h; ++y) {
        soft::tint(&bled[std::size_t(y) * rowBytes], static_cast<std::uint8_t*>(out) + std::ptrdiff_t(y) * pitch,
                   std::size_t(w), tint.r, tint.g, tint.b, tint.a);
    }
}

// `pixels` (w x h) stretched to outW x outH as SDL's software renderer stretches a scaled copy (linear);
// empty if SDL cannot.
std::vector<std::uint8_t> stretched(std::vector<std::uint8_t>& pixels, int w, int h, int outW, int outH) {
    std::vector<std::uint8_t> out(std::size_t(outW) * std::size_t(outH) * 4);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(out.data(), outW, outH, 32, outW * 4, SDL_PIXELFORMAT_RGBA32);
    const bool ok = from && to && SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0;
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    if (!ok) return {};
    return out;
}

// A recorded copy or fill, blended "source over" with its colour (a copy's modulation, a fill's colour).
SdlCanvas::Call blendingCall(SdlCanvas::Call::Kind kind, SDL_Texture* texture, Color4 c) {
    SdlCanvas::Call call;
    call.kind = kind;
    call.texture = texture;
    call.blend = SDL_BLENDMODE_BLEND;
    call.r = c.r;
    call.g = c.g;
    call.b = c.b;
    call.a = c.a;
    return call;
}

// A deferred call with its blend mode and its colour and alpha modulation (a fill's colour).
DrawCall modulated(DrawCall::Kind kind, SDL_Texture* texture, int blend, Color4 c) {
    DrawCall call;
    call.kind = kind;
    call.texture = texture;
    call.blend = std::uint8_t(blend);
    call.r = c.r;
    call.g = c.g;
    call.b = c.b;
    call.a = c.a;
    return call;
}

bool isWhite(Color4 c) {
    return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

constexpr float kEps = 0.01f;

// Whether a quad's pixel corners (bottom-left, bottom-right, top-right, top-left) are neither turned
// nor sheared.
bool isUpright(const float xs[4], const float ys[4]) {
    return std::fabs(ys[0] - ys[1]) < kEps && std::fabs(ys[3] - ys[2]) < kEps &&
           std::fabs(xs[0] - xs[3]) < kEps && std::fabs(xs[1] - xs[2]) < kEps;
}

// The rectangle an upright quad covers and how the picture is flipped in it.
SDL_FRect uprightDestination(const float xs[4], const float ys[4], const Texture& texture, int* flip) {
    *flip = SDL_FLIP_NONE;
    if (xs[1] < xs[0]) *flip |= SDL_FLIP_HORIZONTAL;
    if (ys[3] > ys[0]) *flip |= SDL_FLIP_VERTICAL;  // the picture's top is drawn below its bottom
    SDL_FRect dst{std::min(xs[0], xs[1]), std::min(ys[0], ys[3]), std::fabs(xs[1] - xs[0]),
                  std::fabs(ys[0] - ys[3])};
    // A picture drawn pixel for pixel stays so: a width of 49.99998 would be cut to 49 and stretched.
    if (std::fabs(dst.w - float(texture.width())) < kEps) dst.w = float(texture.width());
    if (std::fabs(dst.h - float(texture.height())) < kEps) dst.h = float(texture.height());
    return dst;
}

// Shrinks the whole picture's upright rectangle to the kept part's place in it.
void placeUprightKeptPart(const Texture& texture, int flip, bool software, SDL_FRect* dst) {
    const Texture::Box& box = texture.storedBox();
    const int pictureW = texture.width(), pictureH = texture.height();
    const int left = (flip & SDL_FLIP_HORIZONTAL) ? pictureW - box.x - box.width : box.x;
    const int top = (flip & SDL_FLIP_VERTICAL) ? pictureH - box.y - box.height : box.y;
    if (software) {
        // The software renderer works in whole pixels and drops the fractions of the whole picture's
        // rectangle; the kept part goes to the whole pixels of that same rectangle its place in the
        // picture gives, so it lands pixel for pixel where the whole picture went (within a pixel when
        // scaled).
        const float wholeX = std::trunc(dst->x), wholeY = std::trunc(dst->y);
        const float kx = std::trunc(dst->w) / float(pictureW), ky = std::trunc(dst->h) / float(pictureH);
        const float x0 = std::round(float(left) * kx), x1 = std::round(float(left + box.width) * kx);
        const float y0 = std::round(float(top) * ky), y1 = std::round(float(top + box.height) * ky);
        *dst = SDL_FRect{wholeX + x0, wholeY + y0, x1 - x0, y1 - y0};
    } else {
        const float kx = dst->w / float(pictureW), ky = dst->h / float(pictureH);
        *dst = SDL_FRect{dst->x + float(left) * kx, dst->y + float(top) * ky, float(box.width) * kx,
                         float(box.height) * ky};
    }
}

// Moves a turned quad's corners to the kept part's corners, at its place between the whole picture's
// (the mapping is affine).
void placeTurnedKeptPart(const Texture& texture, float xs[4], float ys[4]) {
    const Texture::Box& box = texture.storedBox();
    const float pictureW = float(texture.width()), pictureH = float(texture.height());
    const float u0 = float(box.x), u1 = float(box.x + box.width), v0 = float(box.y),
                v1 = float(box.y + box.height);
    const float ux = xs[2] - xs[3], uy = ys[2] - ys[3];  // along the top edge, the whole width
    const float vx = xs[0] - xs[3], vy = ys[0] - ys[3];  // down the left edge, the whole height
    const float ox = xs[3], oy = ys[3];
    auto at = [&](float u, float v, int i) {
        xs[i] = ox + ux * u / pictureW + vx * v / pictureH;
        ys[i] = oy + uy * u / pictureW + vy * v / pictureH;
    };
    at(u0, v1, 0);
    at(u1, v1, 1);
    at(u1, v0, 2);
    at(u0, v0, 3);
}

}  // namespace

SdlCanvas::SdlCanvas(SDL_Renderer* renderer) : host_(renderer), renderer_(renderer) {
    SDL_RendererInfo info{};
    software_ = host_ && SDL_GetRendererInfo(host_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    setRetaining(true);
    updateMapping();
}

SdlCanvas::~SdlCanvas() {
    frameOpen_ = false;  // an unfinished frame is not drawn now
    // Every SDL_Texture of this canvas goes now, while its renderer is still there.
    uploads_.clear();
    if (warmingFor_) sdlMemoryDropSpare();
    dropLayer();
    if (Director::instance().canvas() == this) Director::instance().setCanvas(nullptr);
}

void SdlCanvas::updateMapping() {
    // The window's output, also while the canvas draws into a layer of its own.
    if (!host_ || SDL_GetRendererOutputSize(host_, &outputW_, &outputH_) != 0) {
        outputW_ = outputH_ = 0;
    }
    if (rectW_ > 0) {
        outputW_ = rectW_;
        outputH_ = rectH_;
    }
    toPixels_ = GLView::pointsToOutput(Director::instance().view(), outputW_, outputH_);
}

Vec2 SdlCanvas::toPixels(Vec2 points) const {
    return toPixels_.apply(points);
}

void SdlCanvas::beginFrame() {
    const long frames = stats_.frames + 1;
    stats_ = Stats{};
    stats_.frames = frames;
    aheadSpentMs_ = 0;
    aheadStepped_ = false;
    // A spare warmed for a picture no longer announced (its fade is over) is not kept.
    if (warmingFor_ && !warmingAsked_) {
        sdlMemoryDropSpare();
        warmingFor_ = nullptr;
    }
    warmingAsked_ = false;
    frameOpen_ = false;
    updateMapping();
    if (!renderer_) return;
    // The clear waits for the first draw: an opaque picture over the whole output makes it needless.
    clearPending_ = true;
    if (layered_ && targetLayer()) {
        // The layer is the whole output: nothing of the window's framing reaches it.
        retained_->begin(0, 0, outputW_, outputH_, false);
        frameOpen_ = true;
        return;
    }
    if (rectW_ > 0) {
        const SDL_Rect frame{rectX_, rectY_, rectW_, rectH_};
        SDL_RenderSetViewport(renderer_, &frame);
    } else {
        SDL_RenderSetViewport(renderer_, nullptr);
    }
    // A frame begun and never ended drew nothing: the target still holds the last one ended.
    if (retained_) retained_->begin(rectX_, rectY_, outputW_, outputH_, framedTarget());
    frameOpen_ = true;
}

bool SdlCanvas::targetLayer() {
    if (layer_ && layerW_ == outputW_ && layerH_ == outputH_) return true;
    dropLayer();
    if (outputW_ > 0 && outputH_ > 0)
        layer_ = SDL_CreateRGBSurfaceWithFormat(0, outputW_, outputH_, 32, SDL_PIXELFORMAT_RGBA32);
    if (layer_) layerRenderer_ = SDL_CreateSoftwareRenderer(layer_);
    if (!layerRenderer_) {
        // Without a layer the window's pixels are all there is, and they are not kept.
        log::warn("canvas: no frame layer (%d x %d), frames drawn whole: %s", outputW_, outputH_, SDL_GetError());
        setRetaining(false);
        return false;
    }
    layerW_ = outputW_;
    layerH_ = outputH_;
    drawWith(layerRenderer_);
    surface_ = layer_;
    return true;
}

void SdlCanvas::showLayer() {
    SDL_RenderFlush(renderer_);  // the layer's pixels, all of them
    SDL_RenderFlush(host_);      // the host's strips land before the frame, never after it
    const SDL_Rect place{rectX_, rectY_, layerW_, layerH_};
    SDL_Surface* window = windowSurface();
    bool shown = false;
    if (window) {
        SDL_Rect clip, to = place;
        SDL_GetClipRect(window, &clip);
        SDL_SetClipRect(window, nullptr);
        SDL_SetSurfaceBlendMode(layer_, SDL_BLENDMODE_NONE);
        shown = SDL_BlitSurface(layer_, nullptr, window, &to) == 0;
        SDL_SetClipRect(window, &clip);
    }
    if (!shown && !showLayerThroughSdl(place)) return;
    const DrawCall* cover = retained_->cover();
    if (!cover) return;
    bool laid = false;
    if (shown && (!SDL_MUSTLOCK(window) || SDL_LockSurface(window) == 0)) {
        laid = layCover(*cover, window, rectX_, rectY_, layerW_, layerH_, nullptr);
        if (SDL_MUSTLOCK(window)) SDL_UnlockSurface(window);
    }
    if (laid) return;
    // SDL's own fill, in the frame's place only: the same bytes, at SDL's pace.
    SDL_RenderSetViewport(host_, &place);
    RetainedFrame::drawCall(host_, *cover, nullptr, nullptr, layerW_, layerH_, true, false);
    SDL_RenderSetViewport(host_, nullptr);
}

bool SdlCanvas::showLayerThroughSdl(const SDL_Rect& place) {
    if (!warnedNoWindowSurface_) {
        log::warn("canvas: the window's pixels cannot be reached (%s); frames go through SDL", SDL_GetError());
        warnedNoWindowSurface_ = true;
    }
    SDL_Texture* copy = SDL_CreateTextureFromSurface(host_, layer_);
    if (!copy) return false;
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
    SDL_RenderSetViewport(host_, nullptr);
    const bool ok = SDL_RenderCopy(host_, copy, nullptr, &place) == 0;
    SDL_DestroyTexture(copy);
    return ok;
}

void SdlCanvas::dropLayer() {
    if (!layer_ && !layerRenderer_) return;
    drawWith(host_);
    if (layerRenderer_) SDL_DestroyRenderer(layerRenderer_);
    if (surface_ == layer_) surface_ = nullptr;
    SDL_FreeSurface(layer_);
    layerRenderer_ = nullptr;
    layer_ = nullptr;
    layerW_ = layerH_ = 0;
}

// Every SDL_Texture belongs to the renderer that made it, and the retained frame's pixels to its target.
void SdlCanvas::drawWith(SDL_Renderer* renderer) {
    if (renderer == renderer_) return;
    frameOpen_ = false;
    uploads_.clear();
    stamps_.clear();
    pendingTints_.clear();
    kept_.reset();
    keptBytes_ = 0;
    covered_ = false;
    beneath_.reset();
    if (retained_) retained_->clear();
    renderer_ = renderer;
}

void SdlCanvas::clearNow() {
    if (!clearPending_) return;
    clearPending_ = false;
    // A framed output is cleared as a fill of the frame (clearing ignores the viewport): the host's
    // backdrop stays.
    emit(DrawCall{});
    if (calls_) calls_->push_back(Call{});
}

void SdlCanvas::setOutputRect(int x, int y, int width, int height) {
    const bool whole = width <= 0 || height <= 0;
    rectX_ = whole ? 0 : x;
    rectY_ = whole ? 0 : y;
    rectW_ = whole ? 0 : width;
    rectH_ = whole ? 0 : height;
}

void SdlCanvas::endFrame() {
    if (!renderer_) return;
    clearNow();
    if (retained_ && frameOpen_) {
        if (layered_) {
            retained_->setCoverApart(true);
            retained_->draw(renderer_);
            showLayer();
        } else {
            drawDirect();
        }
        stats_.redrawn = retained_->damagedShare();
    }
    frameOpen_ = false;
}

void SdlCanvas::drawDirect() {
    SDL_Surface* const out = surface_;
    const bool byHand = out && !framedTarget() && out->w == outputW_ && out->h == outputH_ &&
                        out->format->BytesPerPixel == 4 && !SDL_MUSTLOCK(out);
    retained_->setCoverApart(byHand);
    retained_->plan();
    const DrawCall* cover = retained_->cover();
    const bool whole = retained_->plansWhole() || retained_->drawnWhole();
    const std::vector<SDL_Rect> all{SDL_Rect{0, 0, outputW_, outputH_}};
    const bool wasCovered = covered_;
    if (wasCovered && !whole) {
        // What is redrawn blends over the pixels beneath the last cover, not over the cover: they are put
        // back wherever the redraw does not set every pixel itself (and everywhere once the cover is gone).
        SDL_RenderFlush(renderer_);
        if (!cover) {
            copyBeneath(all, false);
        } else {
            for (const SDL_Rect& r : retained_->plannedRects()) {
                if (!retained_->redrawSetsAll(r)) copyBeneath({r}, false);
            }
        }
    }
    retained_->draw(renderer_);
    if (!cover) {
        covered_ = false;
        // The room for the frame beneath a cover is made with the first frames, not in the one a fade
        // begins: making it there cost that frame up to several milliseconds of page faults.
        if (byHand) roomBeneath();
        return;
    }
    SDL_RenderFlush(renderer_);
    covered_ = roomBeneath();
    if (covered_ && (whole || !wasCovered)) {
        // All of it kept, then covered, a band of rows at a time while the band is in the cache.
        const int band = 32;
        for (int y = 0; covered_ && y < outputH_; y += band) {
            const int rows = std::min(band, outputH_ - y);
            copyBeneath({SDL_Rect{0, y, outputW_, rows}}, true);
            covered_ = layCover(*cover, out, 0, y, outputW_, rows,
                                beneath_->data() + std::size_t(y) * std::size_t(outputW_) * 4);
        }
    } else if (covered_) {
        copyBeneath(retained_->plannedRects(), true);
        covered_ = layCover(*cover, out, 0, 0, outputW_, outputH_, beneath_->data());
    }
    if (!covered_) {
        // No room or not a format the cover knows: the surface holds the frame beneath, so SDL covers
        // it (and the next frame is drawn whole, the cover being in the surface's pixels).
        RetainedFrame::drawCall(renderer_, *cover, nullptr, nullptr, outputW_, outputH_, false, false);
        retained_->forget();
    }
}

bool SdlCanvas::roomBeneath() {
    if (!beneath_) beneath_ = std::make_unique<PixelBuffer>();
    if (beneath_->reserve(std::size_t(outputW_) * std::size_t(outputH_) * 4)) return true;
    beneath_.reset();
    return false;
}

void SdlCanvas::copyBeneath(const std::vector<SDL_Rect>& rects, bool save) {
    const SDL_Rect output{0, 0, outputW_, outputH_};
    const std::size_t row = std::size_t(outputW_) * 4;
    for (const SDL_Rect& r : rects) {
        SDL_Rect cut;
        if (!SDL_IntersectRect(&r, &output, &cut)) continue;
        for (int y = cut.y; y < cut.y + cut.h; ++y) {
            std::uint8_t* kept = beneath_->data() + std::size_t(y) * row + std::size_t(cut.x) * 4;
            std::uint8_t* shown =
                static_cast<std::uint8_t*>(surface_->pixels) + std::ptrdiff_t(y) * surface_->pitch + cut.x * 4;
            if (save) {
                std::memcpy(kept, shown, std::size_t(cut.w) * 4);
            } else {
                std::memcpy(shown, kept, std::size_t(cut.w) * 4);
            }
        }
    }
}

SDL_Surface* SdlCanvas::windowSurface() const {
    SDL_Window* window = host_ ? SDL_RenderGetWindow(host_) : nullptr;
    return window ? SDL_GetWindowSurface(window) : nullptr;
}

bool SdlCanvas::layCover(const DrawCall& cover, SDL_Surface* surface, int x, int y, int w, int h,
                         const std::uint8_t* from) {
    CoverBlend blend;
    if (!blend.setUp(cover, surface->format->format)) return false;
    const SDL_Rect place{x, y, w, h}, all{0, 0, surface->w, surface->h};
    SDL_Rect cut;
    if (!SDL_IntersectRect(&place, &all, &cut)) return true;
    for (int row = cut.y; row < cut.y + cut.h; ++row) {
        std::uint8_t* to =
            static_cast<std::uint8_t*>(surface->pixels) + std::ptrdiff_t(row) * surface->pitch + cut.x * 4;
        const std::uint8_t* src =
            from ? from + (std::size_t(row - y) * std::size_t(w) + std::size_t(cut.x - x)) * 4 : to;
        blend.apply(src, to, std::size_t(cut.w));
    }
    return true;
}

void SdlCanvas::redrawWhole() {
    if (retained_) retained_->forget();
}

void SdlCanvas::setRetaining(bool on) {
    if (frameOpen_) return;
    // Only a surface of its own keeps its pixels for sure: SDL promises nothing of a window's after a
    // present, so a window's frames are retained in the layer.
    if (on && software_) {
        if (!retained_) retained_ = std::make_unique<RetainedFrame>();
        retained_->setDrawer(&SdlCanvas::drawSoftly, this);
        retained_->setKeeper(&SdlCanvas::keepPixelsOf, this);
        layered_ = SDL_RenderGetWindow(host_) != nullptr;
    } else {
        retained_.reset();
        kept_.reset();
        keptBytes_ = 0;
        stamps_.clear();
        layered_ = false;
        dropLayer();
    }
    covered_ = false;
    beneath_.reset();
}

void SdlCanvas::emit(DrawCall call, const SDL_Vertex* vertices, int vertexCount, const int* indices,
                     int indexCount) {
    if (!retained_ || !frameOpen_) {
        // Outside a frame the target's pixels change behind the retained one's back.
        if (retained_) retained_->forget();
        call.vertexCount = vertexCount;
        call.indexCount = indices ? indexCount : 0;
        if (drawSoft(call, vertices, indices, nullptr)) return;
        RetainedFrame::drawCall(renderer_, call, vertices, indices, outputW_, outputH_, framedTarget(), false);
        return;
    }
    if (call.texture) {
        call.version = versionOf(call.texture);
        stamps_[call.texture].frame = stats_.frames;
    }
    const std::size_t index = call.kind == DrawCall::kGeometry
                                  ? retained_->addGeometry(call, vertices, vertexCount, indices, indexCount)
                                  : retained_->add(call);
    if (retained_->drawnWhole()) retained_->drawNow(renderer_, index);
}

namespace {

// A streaming RGBA32 texture's pixels, read where SDL keeps them (a software renderer's texture is a
// surface, and locking it hands out that surface's rows).
bool picturePixels(SDL_Texture* texture, soft::Pixels* out) {
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    if (!texture || SDL_QueryTexture(texture, &format, &access, &w, &h) != 0) return false;
    if (format != SDL_PIXELFORMAT_RGBA32 || access != SDL_TEXTUREACCESS_STREAMING) return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    SDL_UnlockTexture(texture);
    *out = soft::Pixels{static_cast<std::uint8_t*>(pixels), pitch, w, h};
    return true;
}

bool unmodulated(const DrawCall& c) {
    return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

// A copy we make of a w x h picture: 1:1 at whole pixels, unflipped, unmodulated, within reach.
bool oneToOne(const DrawCall& c, int w, int h) {
    const SDL_FRect& d = c.dst;
    return c.kind == DrawCall::kCopy && c.flip == SDL_FLIP_NONE && unmodulated(c) && int(d.w) == w &&
           int(d.h) == h && std::fabs(d.x) < 1e6f && std::fabs(d.y) < 1e6f;
}

}  // namespace

// Only the whole surface, as the renderer's own target: a framed output or a render target is SDL's.
bool SdlCanvas::drawsOwnPixels() const {
    return surface_ && !framedTarget() && surface_->w == outputW_ && surface_->h == outputH_ &&
           surface_->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(surface_) &&
           SDL_GetRenderTarget(renderer_) == nullptr;
}

bool SdlCanvas::keepPixels(const SDL_Rect& r, bool restore) {
    const std::size_t bytes = std::size_t(outputH_) * std::size_t(surface_ ? surface_->pitch : 0);
    if (!drawsOwnPixels() || (restore && (!kept_ || keptBytes_ != bytes))) return false;
    if (!restore) {
        if (!kept_) kept_ = std::make_unique<PixelBuffer>();
        keptBytes_ = kept_->reserve(bytes) ? bytes : 0;
        if (keptBytes_ == 0) return false;
    }
    SDL_RenderFlush(renderer_);
    auto* surface = static_cast<std::uint8_t*>(surface_->pixels);
    for (int y = r.y; y < r.y + r.h; ++y) {
        const std::size_t at = std::size_t(y) * std::size_t(surface_->pitch) + std::size_t(r.x) * 4;
        if (restore) {
            std::memcpy(surface + at, kept_->data() + at, std::size_t(r.w) * 4);
        } else {
            std::memcpy(kept_->data() + at, surface + at, std::size_t(r.w) * 4);
        }
    }
    return true;
}

bool SdlCanvas::drawSoft(const DrawCall& c, const SDL_Vertex* vertices, const int* indices, const SDL_Rect* clip) {
    const auto pending = c.texture ? pendingTints_.find(c.texture) : pendingTints_.end();
    const PendingTint* tinted = pending != pendingTints_.end() ? &pending->second : nullptr;
    if (tinted && !(drawsOwnPixels() && oneToOne(c, tinted->w, tinted->h))) {
        // Whoever draws it now reads the texture.
        tinted = nullptr;
        if (!writePending(c.texture)) return false;
    }
    if (!drawsOwnPixels()) return false;
    const soft::Pixels out{static_cast<std::uint8_t*>(surface_->pixels), surface_->pitch, surface_->w, surface_->h};
    const SDL_Rect all{0, 0, out.w, out.h};
    const SDL_Rect& within = clip ? *clip : all;
    soft::Pixels picture;
    switch (c.kind) {
        case DrawCall::kClear:
            SDL_RenderFlush(renderer_);
            soft::fill(out, within, all, 0, 0, 0, 255);
            return true;
        case DrawCall::kCopy: {
            // A texture whose tint is pending is copied from its pixels, tinted on the way.
            if (tinted) {
                picture = soft::Pixels{const_cast<std::uint8_t*>(tinted->pixels->data()), tinted->w * 4, tinted->w,
                                       tinted->h};
            } else if (!picturePixels(c.texture, &picture) || !oneToOne(c, picture.w, picture.h)) {
                return false;
            }
            const SDL_FRect& d = c.dst;
            // SDL drops a copy whose rectangle misses the output before it truncates the rectangle.
            if (!(d.x < float(out.w) && d.x + d.w > 0.0f && d.y < float(out.h) && d.y + d.h > 0.0f)) return true;
            SDL_RenderFlush(renderer_);
            const SDL_BlendMode blend = SDL_BlendMode(c.blend);
            return tinted ? soft::copyTinted(picture, out, within, int(d.x), int(d.y), blend, toSdl(tinted->tint))
                          : soft::copy(picture, out, within, int(d.x), int(d.y), blend);
        }
        case DrawCall::kGeometry:
            if (c.indexCount <= 0 || !picturePixels(c.texture, &picture)) return false;
            SDL_RenderFlush(renderer_);
            return soft::drawBatch(picture, out, within, vertices, c.vertexCount, indices, c.indexCount,
                                   SDL_BlendMode(c.blend));
        case DrawCall::kFill:
            return false;
    }
    return false;
}

bool SdlCanvas::usedThisFrame(SDL_Texture* texture) const {
    const auto it = stamps_.find(texture);
    return retained_ && frameOpen_ && it != stamps_.end() && it->second.frame == stats_.frames;
}

std::uint64_t SdlCanvas::versionOf(SDL_Texture* texture) {
    Stamp& stamp = stamps_[texture];
    if (stamp.version == 0) stamp.version = ++versions_;
    return stamp.version;
}

void SdlCanvas::beforeTextureChange(SDL_Texture* texture, bool destroyed) {
    if (destroyed) pendingTints_.erase(texture);
    if (!retained_) return;
    const auto it = stamps_.find(texture);
    if (it == stamps_.end()) return;
    if (frameOpen_ && it->second.frame == stats_.frames) retained_->drawWholeNow(renderer_);
    if (destroyed) {
        stamps_.erase(it);
    } else {
        it->second.version = ++versions_;
    }
}

Rect SdlCanvas::visibleRect() const {
    if (Director::instance().view()) {
        const Vec2 o = Director::instance().visibleOrigin();
        const Size s = Director::instance().visibleSize();
        return Rect(o.x, o.y, s.width, s.height);
    }
    return Rect(0, 0, float(outputW_), float(outputH_));
}

bool SdlCanvas::offOutput(const float* xs, const float* ys, int count) const {
    if (count <= 0) return true;
    float minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
    }
    // NaN coordinates (a degenerate transform) fail every comparison; treat them as off screen too.
    if (!(maxX > 0.0f && minX < float(outputW_) && maxY > 0.0f && minY < float(outputH_))) return true;
    return false;
}

SdlCanvas::Upload& SdlCanvas::uploadOf(const Texture& texture) {
    if (Upload* upload = uploads_.find(texture)) return *upload;
    auto made = std::make_unique<Upload>();
    made->canvas = this;
    return *uploads_.add(texture, std::move(made));
}

SDL_Texture* SdlCanvas::textureFor(const Texture& texture, bool whole) {
    whole = whole && texture.isTrimmed();
    Upload::Slot& slot = whole ? uploadOf(texture).whole : uploadOf(texture).kept;
    if (!slot.tried) makeSlotTexture(slot, texture, whole);
    // Needed before its fill ahead was done: the rest goes in now, so no part-filled picture is drawn.
    if (!slot.pending.empty()) fillRows(slot, -1.0);
    return slot.texture;
}

void SdlCanvas::makeSlotTexture(UploadSlot& slot, const Texture& texture, bool whole) {
    if (warmingFor_ == &slot) warmingFor_ = nullptr;  // the make takes the spare, however warm
    slot.tried = true;
    slot.texture = makeSdlTexture(texture, whole, &slot.pending);
}

SDL_Texture* SdlCanvas::makeSdlTexture(const Texture& texture, bool whole, PixelBytes* pixels) {
    const Texture::Box& box = texture.storedBox();
    const int w = whole ? texture.width() : box.width, h = whole ? texture.height() : box.height;
    // Usually made by a worker right after decoding; the opacity comes with them, so it is known before
    // the upload lets the pixels go (reading them after would decode the file again).
    UploadPixels ready = texture.uploadPixels();
    if (!whole) uploadOf(texture).opaque = ready.opaque;
    if (w <= 0 || h <= 0 || ready.rgba.size() < std::size_t(box.width) * box.height * 4) {
        log::warn("texture %s has no pixels to draw (%d x %d)", texture.name().c_str(), w, h);
        return nullptr;
    }
    // Streaming on a software renderer: the same pixels, which our own drawing can then read (drawSoft).
    const int access = software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    SDL_Texture* sdl = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, access, w, h);
    if (!sdl) {
        log::warn("cannot upload texture %s (%d x %d): %s", texture.name().c_str(), w, h, SDL_GetError());
        return nullptr;
    }
    *pixels = whole ? wholePicture(texture, ready.rgba) : std::move(ready.rgba);
    texture.releasePixels();
    SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(sdl, SDL_ScaleModeLinear);
    ++stats_.uploads;
    return sdl;
}

// In bands of some 256 KB: a 3 MB picture copied in one go would be most of a frame's spare time.
void SdlCanvas::fillRows(UploadSlot& slot, double budgetMs) {
    int w = 0, h = 0;
    if (!slot.texture || SDL_QueryTexture(slot.texture, nullptr, nullptr, &w, &h) != 0 || w <= 0) {
        slot.pending.clear();
        return;
    }
    const int band = std::max(1, (256 << 10) / (w * 4));
    const Uint64 start = SDL_GetPerformanceCounter();
    while (slot.filledRows < h) {
        const int rows = std::min(band, h - slot.filledRows);
        const SDL_Rect part{0, slot.filledRows, w, rows};
        SDL_UpdateTexture(slot.texture, &part, slot.pending.data() + std::size_t(slot.filledRows) * w * 4, w * 4);
        slot.filledRows += rows;
        ++stats_.bands;
        if (budgetMs >= 0 && msSince(start) >= budgetMs) break;
    }
    if (slot.filledRows >= h) PixelBytes().swap(slot.pending);
}

// Ahead of its first draw, a picture is uploaded only once its worker is done with it, and only while
// this frame's share of time for such uploads lasts: the texture is made, then filled a band of rows at a
// time over the frames that follow (the first step of a frame always goes, so a large picture is never
// put off for good).
void SdlCanvas::prepareAhead(const Texture& texture, bool whole) {
    if (!renderer_ || (aheadStepped_ && aheadSpentMs_ >= aheadBudgetMs_) || !texture.pixelsAtHand()) return;
    whole = whole && texture.isTrimmed();
    Upload::Slot& slot = whole ? uploadOf(texture).whole : uploadOf(texture).kept;
    if (slot.tried && slot.pending.empty()) return;
    const bool made = !slot.tried;
    // Making a texture is one step that cannot be cut (the memory for it is found and cleared): one that
    // would go well past the share waits for a frame it can start.
    const double bytes = whole ? double(texture.width()) * texture.height() * 4
                               : double(texture.storedBox().width) * texture.storedBox().height * 4;
    const Uint64 start = SDL_GetPerformanceCounter();
    if (made && !memoryReadyFor(&slot, std::size_t(bytes), start)) return;
    if (made && aheadStepped_ && aheadSpentMs_ + bytes * makeMsPerByte_ > aheadBudgetMs_) return;
    if (made) {
        makeSlotTexture(slot, texture, whole);
        if (bytes >= 65536) makeMsPerByte_ = 0.75 * makeMsPerByte_ + 0.25 * msSince(start) / bytes;
    }
    const double left = aheadBudgetMs_ - aheadSpentMs_ - msSince(start);
    if (!slot.pending.empty() && (!made || left > 0)) fillRows(slot, std::max(left, 0.0));
    aheadStepped_ = true;
    aheadSpentMs_ += msSince(start);
}

// A large texture of a software renderer has its pixels from the SDL allocator's spare, brought in a
// slice at a time within the frames' shares before it is made: one picture at a time, false until all
// of its memory is in. Anything else (a GPU renderer, a small picture, no allocator) is ready at once.
bool SdlCanvas::memoryReadyFor(const void* slot, std::size_t bytes, std::uint64_t start) {
    if (!software_ || bytes < kSdlMemoryThreshold) return true;
    if (warmingFor_ != slot) {
        if (warmingFor_) return false;
        if (!sdlMemoryPrepare(bytes)) return true;
        warmingFor_ = slot;
    }
    warmingAsked_ = true;
    if (sdlMemoryStats().spareCold == 0) return true;
    const double left = aheadBudgetMs_ - aheadSpentMs_;
    std::size_t cold = sdlMemoryWarm(kWarmSlice);
    while (cold > 0 && msSince(start) < left) cold = sdlMemoryWarm(kWarmSlice);
    aheadStepped_ = true;
    aheadSpentMs_ += msSince(start);
    return false;
}

SDL_Texture* SdlCanvas::tintedTextureFor(const Texture& texture, Color4 tint) {
    Upload* e = uploads_.find(texture);
    if (!e || !e->kept.texture) return nullptr;
    const int w = texture.storedBox().width, h = texture.storedBox().height;
    if (!e->tinted) {
        e->tinted = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!e->tinted) return nullptr;
        SDL_SetTextureBlendMode(e->tinted, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e->tinted, SDL_ScaleModeLinear);
        e->bled = toByteVector(texture.uploadPixels().rgba);
        texture.releasePixels();
    }
    if (e->tintedValid && e->tint.r == tint.r && e->tint.g == tint.g && e->tint.b == tint.b &&
        e->tint.a == tint.a) {
        return e->tinted;
    }
    if (!rewrite(e->tinted, e->bled, w, h, tint)) return nullptr;
    e->tint = tint;
    e->tintedValid = true;
    return e->tinted;
}

// Writes `pixels` coloured by `tint` into a streaming texture (recorded as one lock when calls are).
bool SdlCanvas::rewrite(SDL_Texture* streaming, const std::vector<std::uint8_t>& pixels, int w, int h,
                        Color4 tint) {
    // The calls that drew its last pixels are drawn first, from the tint they were made with.
    beforeTextureChange(streaming, false);
    pendingTints_[streaming] = PendingTint{&pixels, w, h, tint};
    // A picture faded on every frame is written whole and read back once per frame: copying it from its
    // pixels, tinted a row at a time, moves half the bytes. Where SDL draws, it gets the pixels at once.
    if (!drawsOwnPixels() && !writePending(streaming)) return false;
    if (calls_) {
        Call call;
        call.kind = Call::kLock;
        call.texture = streaming;
        calls_->push_back(std::move(call));
    }
    return true;
}

bool SdlCanvas::writePending(SDL_Texture* texture) {
    const auto it = pendingTints_.find(texture);
    if (it == pendingTints_.end()) return true;
    const PendingTint pending = it->second;
    pendingTints_.erase(it);
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &out, &pitch) != 0) return false;
    writeTinted(*pending.pixels, pending.w, pending.h, pending.tint, out, pitch);
    SDL_UnlockTexture(texture);
    return true;
}

SDL_Texture* SdlCanvas::scaledTextureFor(const Texture& texture, int w, int h, Color4 tint) {
    Upload* e = uploads_.find(texture);
    if (!e || !e->kept.texture || w <= 0 || h <= 0) return nullptr;
    // The copy is made with the colour; the opacity is applied to it apart, so a picture fading at rest
    // settles too (SDL's own opacity on a copy costs more than scaling it).
    const std::uint8_t alpha = tint.a;
    tint.a = 255;
    const Upload::Look look{w, h, tint};
    if (!e->scaled || !(e->scaledLook == look)) {
        // A picture drawn at two sizes in one frame keeps the copy it drew first: making the other now
        // would have the whole frame drawn up to here first.
        if (e->scaled && usedThisFrame(e->scaled)) return nullptr;
        const bool settled = e->lastLook == look && e->lastLookFrame >= stats_.frames - 1;
        e->lastLook = look;
        e->lastLookFrame = stats_.frames;
        if (!settled || !makeScaled(*e, texture, w, h, tint)) return nullptr;
    }
    if (e->scaledAlpha != alpha) {
        if (!rewrite(e->scaled, e->scaledPixels, w, h, Color4{255, 255, 255, alpha})) return nullptr;
        e->scaledAlpha = alpha;
    }
    return e->scaled;
}

bool SdlCanvas::makeScaled(Upload& e, const Texture& texture, int w, int h, Color4 tint) {
    const Upload::Look look{w, h, tint};
    const int keptW = texture.storedBox().width, keptH = texture.storedBox().height;
    std::vector<std::uint8_t> source = toByteVector(texture.uploadPixels().rgba);
    if (!isWhite(look.tint)) {
        const std::vector<std::uint8_t> plain = source;
        writeTinted(plain, keptW, keptH, look.tint, source.data(), keptW * 4);
    }
    // A tint still pending on the copy was made from the pixels about to be replaced.
    if (e.scaled) writePending(e.scaled);
    e.scaledPixels = stretched(source, keptW, keptH, look.w, look.h);
    if (e.scaled && (e.scaledLook.w != look.w || e.scaledLook.h != look.h)) {
        beforeTextureChange(e.scaled, true);
        SDL_DestroyTexture(e.scaled);
        e.scaled = nullptr;
    }
    if (!e.scaled) {
        e.scaled = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, look.w, look.h);
    }
    if (e.scaledPixels.empty() || !e.scaled) {
        // No look matches the copy now: it is never faded again from the pixels it no longer has.
        e.scaledPixels.clear();
        e.scaledLook = Upload::Look{};
        return false;
    }
    e.scaledLook = look;
    e.scaledAlpha = -1;
    ++stats_.scaledCopies;
    return true;
}

void SdlCanvas::drawQuad(const Texture& texture, const Vec2 corners[4], Color4 tint) {
    if (!renderer_ || tint.a == 0) return;
    float xs[4], ys[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = toPixels_.apply(corners[i]);
        xs[i] = p.x;
        ys[i] = p.y;
    }
    if (offOutput(xs, ys, 4)) {
        ++stats_.culled;
        return;
    }
    // Most sprites are neither turned nor sheared: a plain copy is several times faster than triangles
    // on the software renderer and the same on the others.
    const bool upright = isUpright(xs, ys);
    const bool trimmed = texture.isTrimmed();
    int flip = SDL_FLIP_NONE;
    SDL_FRect dst{};
    if (upright) {
        dst = uprightDestination(xs, ys, texture, &flip);
        if (trimmed) placeUprightKeptPart(texture, flip, software_, &dst);
    } else if (trimmed) {
        placeTurnedKeptPart(texture, xs, ys);
    }
    SDL_Texture* sdl = textureFor(texture, false);
    if (!sdl) return;
    SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);
    if (upright) {
        copyUpright(texture, sdl, dst, flip, tint);
    } else {
        drawTurned(sdl, xs, ys, tint);
    }
}

void SdlCanvas::copyUpright(const Texture& texture, SDL_Texture* sdl, const SDL_FRect& at, int flip,
                            Color4 tint) {
    if (at.w <= 0.0f || at.h <= 0.0f) return;
    SDL_FRect dst = at;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    if (software_) {
        // The software renderer copies to whole pixels: the size it would scale the picture to.
        const int w = int(dst.w), h = int(dst.h);
        const bool opaque = uploadOf(texture).opaque && tint.a == 255;
        SDL_Texture* ready = nullptr;  // a copy with the tint and scale already in its pixels
        // A mirrored copy is left to SDL: it places and resamples those its own way.
        if (flip == SDL_FLIP_NONE && (w != texture.storedBox().width || h != texture.storedBox().height)) {
            ready = scaledTextureFor(texture, w, h, tint);
            if (ready) {
                dst.w = float(w);
                dst.h = float(h);
            }
        }
        if (ready) {
            sdl = ready;
            tint = Color4{255, 255, 255, 255};
        } else if (!isWhite(tint)) {
            if (SDL_Texture* tinted = tintedTextureFor(texture, tint)) {
                sdl = tinted;
                tint = Color4{255, 255, 255, 255};
            }
        }
        // Blending an opaque picture gives its own pixels; not blending skips the arithmetic.
        if (opaque && flip == SDL_FLIP_NONE) blend = SDL_BLENDMODE_NONE;
    }
    // In the whole pixels the software renderer copies to.
    const bool coversOutput = std::trunc(dst.x) <= 0.0f && std::trunc(dst.y) <= 0.0f &&
                              std::trunc(dst.x) + std::trunc(dst.w) >= float(outputW_) &&
                              std::trunc(dst.y) + std::trunc(dst.h) >= float(outputH_);
    if (blend == SDL_BLENDMODE_NONE && flip == SDL_FLIP_NONE && coversOutput) clearPending_ = false;
    clearNow();
    if (calls_) {
        Call call = blendingCall(Call::kCopy, sdl, tint);
        call.blend = blend;
        call.x = dst.x;
        call.y = dst.y;
        call.w = dst.w;
        call.h = dst.h;
        call.flip = flip;
        calls_->push_back(std::move(call));
    }
    DrawCall call = modulated(DrawCall::kCopy, sdl, blend, tint);
    call.flip = std::uint8_t(flip);
    call.dst = dst;
    emit(call);
    ++stats_.quads;
}

void SdlCanvas::drawTurned(SDL_Texture* sdl, const float xs[4], const float ys[4], Color4 tint) {
    // Corners come bottom-left, bottom-right, top-right, top-left of the picture; the picture's first row
    // is its top.
    static constexpr float kU[4] = {0, 1, 1, 0};
    static constexpr float kV[4] = {1, 1, 0, 0};
    static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
    SDL_Vertex v[4];
    const SDL_Color c = toSdl(tint);
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{SDL_FPoint{xs[i], ys[i]}, c, SDL_FPoint{kU[i], kV[i]}};
    clearNow();
    if (calls_) record(sdl, SDL_BLENDMODE_BLEND, v, 4, kIndices, 6);
    const Color4 plain{255, 255, 255, 255};  // the tint is in the vertices
    emit(modulated(DrawCall::kGeometry, sdl, SDL_BLENDMODE_BLEND, plain), v, 4, kIndices, 6);
    ++stats_.quads;
}

void SdlCanvas::drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                              const int* indices, int indexCount, BlendMode blend) {
    if (!renderer_ || !isDrawableBatch(vertices, vertexCount, indices, indexCount)) return;
    std::vector<SDL_Vertex>& v = vertexScratch();
    v.resize(std::size_t(vertexCount));
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (int i = 0; i < vertexCount; ++i) {
        const Vec2 p = toPixels_.apply(vertices[i].position);
        v[i] = SDL_Vertex{SDL_FPoint{p.x, p.y}, toSdl(vertices[i].color),
                          SDL_FPoint{vertices[i].uv.x, vertices[i].uv.y}};
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const float bx[2] = {minX, maxX}, by[2] = {minY, maxY};
    if (offOutput(bx, by, 2)) {
        ++stats_.culled;
        return;
    }

    const SDL_BlendMode mode = blend == BlendMode::kAdditive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    clearNow();
    SDL_Texture* sdl = nullptr;
    if (texture) {
        sdl = textureFor(*texture, true);
        if (!sdl) return;
    }
    if (calls_) record(sdl, mode, v.data(), vertexCount, indices, indices ? indexCount : 0);
    const Color4 plain{255, 255, 255, 255};  // the colours are in the vertices
    emit(modulated(DrawCall::kGeometry, sdl, mode, plain), v.data(), vertexCount, indices,
         indices ? indexCount : 0);
    ++stats_.batches;
}

void SdlCanvas::fill(Color4 color) {
    if (!renderer_ || color.a == 0) return;
    clearNow();
    emit(modulated(DrawCall::kFill, nullptr, SDL_BLENDMODE_BLEND, color));
    ++stats_.fills;
    if (calls_) {
        calls_->push_back(blendingCall(Call::kFill, nullptr, color));
    }
}

void SdlCanvas::record(SDL_Texture* texture, int blend, const SDL_Vertex* vertices, int vertexCount,
                       const int* indices, int indexCount) {
    static_assert(sizeof(Call::Vertex) == sizeof(SDL_Vertex), "recorded vertices are SDL_Vertex");
    Call call;
    call.kind = Call::kGeometry;
    call.texture = texture;
    call.blend = blend;
    call.vertices.resize(std::size_t(vertexCount));
    std::memcpy(call.vertices.data(), vertices, sizeof(SDL_Vertex) * std::size_t(vertexCount));
    if (indices && indexCount > 0) call.indices.assign(indices, indices + indexCount);
    calls_->push_back(std::move(call));
}

}  // namespace engine
