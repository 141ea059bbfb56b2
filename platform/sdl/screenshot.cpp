/*
 * Draws the running scene into memory with SDL's software renderer and hands the result out as
 * bytes or as a PNG. The constructor builds a surface, a renderer on it and a canvas on that, and
 * stops at the first step that fails, so a null canvas marks any failure. Reading and saving do
 * not draw: they give what the last render() left on the surface.
 */
#include "platform/sdl/screenshot.h"

#include <SDL.h>

#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/png_write.h"
#include "platform/core/view.h"
#include "platform/sdl/sdl_memory.h"

namespace engine {

OffscreenCanvas::OffscreenCanvas(int widthPixels, int heightPixels)
    : width_(widthPixels), height_(heightPixels) {
    installSdlMemory();  // before SDL makes its first surface
    // At the largest size a row is 16384 x 4 = 65536 bytes, so the int row length in pixels()
    // cannot overflow; the whole picture is then 1 GiB.
    if (width_ <= 0 || height_ <= 0 || width_ > 16384 || height_ > 16384) {
        log::warn("off-screen canvas of %d x %d pixels refused", width_, height_);
        return;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
        log::warn("off-screen surface %d x %d: %s", width_, height_, SDL_GetError());
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        log::warn("software renderer: %s", SDL_GetError());
        return;
    }
    canvas_ = std::make_unique<SdlCanvas>(renderer_);
    canvas_->setSurface(surface_);
}

OffscreenCanvas::~OffscreenCanvas() {
    canvas_.reset();  // its textures go before the renderer that made them
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

bool OffscreenCanvas::render() {
    if (!canvas_) return false;
    Director& director = Director::instance();
    // Put back after the draw, or the Director would go on drawing into this canvas.
    Canvas* previous = director.canvas();
    director.setCanvas(canvas_.get());
    director.drawScene();
    director.setCanvas(previous);
    return true;
}

std::vector<std::uint8_t> OffscreenCanvas::pixels() const {
    std::vector<std::uint8_t> rgba;
    if (!canvas_) return rgba;
    rgba.resize(std::size_t(width_) * height_ * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width_ * 4) != 0) {
        log::warn("reading the off-screen surface: %s", SDL_GetError());
        // An empty result is how savePng learns that the read failed.
        rgba.clear();
    }
    return rgba;
}

bool OffscreenCanvas::savePng(const std::string& path) const {
    if (!canvas_) {
        log::warn("screenshot %s not written: no off-screen canvas", path.c_str());
        return false;
    }
    const std::vector<std::uint8_t> rgba = pixels();
    if (rgba.empty()) return false;
    return writePng(path, width_, height_, rgba);
}

bool saveScreenshot(const std::string& pngPath) {
    int w = 768, h = 1024;
    if (const GLView* view = Director::instance().view()) {
        // Rounds to the nearest pixel: 767.6 becomes 768, where the bare cast would give 767.
        w = int(view->frameSize().width + 0.5f);
        h = int(view->frameSize().height + 0.5f);
    }
    // Kept for the life of the process (never destroyed, so it cannot go before the textures it uploaded
    // at exit); remade when the frame size changes.
    static OffscreenCanvas* offscreen = nullptr;
    // A canvas that failed still reports the size asked for, so it is kept and not tried again
    // until the size changes.
    if (!offscreen || offscreen->width() != w || offscreen->height() != h) {
        delete offscreen;
        offscreen = new OffscreenCanvas(w, h);
    }
    if (!offscreen->render()) {
        log::warn("screenshot %s not written: no off-screen canvas", pngPath.c_str());
        return false;
    }
    return offscreen->savePng(pngPath);
}

}  // namespace engine
