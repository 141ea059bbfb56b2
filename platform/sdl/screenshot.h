// Headless drawing: the running scene rendered by SDL's software renderer into a memory surface (no
// display, no SDL_Init needed) and written as a PNG (png_write.h).
//
//   engine::saveScreenshot("out/frame_0120.png");   // the running scene, at the view's frame size
//
//   engine::OffscreenCanvas off(576, 1024);          // or keep a canvas of your own
//   off.render();                                    // Director::drawScene onto it
//   std::vector<std::uint8_t> rgba = off.pixels();   // top row first, 4 bytes a pixel, alpha 255
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/png_write.h"
#include "platform/sdl/sdl_canvas.h"

struct SDL_Surface;

namespace engine {

class OffscreenCanvas {
  public:
    // A surface of the given size in pixels; a size of 0 or less gives an invalid canvas (ok() false).
    OffscreenCanvas(int widthPixels, int heightPixels);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    bool ok() const { return canvas_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Null when !ok().
    SdlCanvas* canvas() const { return canvas_.get(); }

    // Draws the running scene now (the Director's canvas is swapped for this one and put back after).
    // False when the canvas is invalid.
    bool render();
    // The surface as straight RGBA8, top row first (empty when !ok()).
    std::vector<std::uint8_t> pixels() const;
    bool savePng(const std::string& path) const;

  private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlCanvas> canvas_;
};

// Renders the running scene at the view's frame size (768 x 1024 without a view) and writes it to
// pngPath. Keeps one off-screen canvas between calls (textures are uploaded once). Logs a line and
// returns false when the picture cannot be written.
bool saveScreenshot(const std::string& pngPath);

}  // namespace engine
