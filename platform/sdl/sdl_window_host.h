// The desktop host: an SDL window that runs an Application the way a phone runs it.
//
//   engine::WindowOptions options;                 // 768 x 1024, vsync on
//   engine::parseWindowSize("576x1024", &options.width, &options.height);   // from --size WxH
//   engine::SdlWindowHost host(options);
//   GameApp app;
//   return host.run(app);                          // until the window is closed; 0, or 1 on failure
//
// run() asks the app for its context attributes and requests them (colour, alpha, depth and stencil
// bits, multisampling) before the window is made, opens the window (scaled down, keeping its shape, when
// it does not fit the display; the game's frame size is then the window's real size), makes a renderer
// with vsync (SDL's software renderer when no GPU one can be made), attaches an SdlCanvas to the
// Director, launches the app and runs the frame loop: Director::mainLoop(dt) with the measured time,
// capped at 0.1 s, then present.
//
// Input, fed to the Director's event dispatcher between frames:
//   left mouse button press / drag / release  -> touch began / moved / ended (one finger, id 0; the
//                                                position is clamped to the window);
//   Escape, Backspace, the AC Back key        -> key kKeyBack pressed / released (auto-repeat ignored);
//   minimised or focus lost                   -> a finger still down is cancelled, then
//                                                Application::enterBackground();
//   restored and focused again                -> Application::enterForeground() (only after a
//                                                background, never twice in a row);
//   window closed                             -> run() returns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/application.h"
#include "platform/core/input_record.h"
#include "platform/core/types.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class SdlCanvas;

struct WindowOptions {
    int width = 768;  // pixels, before fitting to the display
    int height = 1024;
    std::string title = "Cat Salon";
    bool vsync = true;
    bool softwareRenderer = false;  // skip the GPU renderer
    // Stop after this many frames (smoke tests, recordings of a fixed length); 0 runs until closed.
    long maxFrames = 0;
    // When set, the picture of frame screenshotFrame (Director frame count after it) is written here.
    std::string screenshotPath;
    long screenshotFrame = 1;
    // Step the game by exactly one frame interval each frame instead of the measured time, so that a
    // recorded session replays frame for frame on the headless driver.
    bool fixedStep = false;
};

// Parses "WxH" (e.g. "768x1024"); both at least 64 and at most 8192. False leaves the outputs alone.
bool parseWindowSize(const std::string& text, int* width, int* height);

class SdlWindowHost {
  public:
    explicit SdlWindowHost(WindowOptions options);
    ~SdlWindowHost();
    SdlWindowHost(const SdlWindowHost&) = delete;
    SdlWindowHost& operator=(const SdlWindowHost&) = delete;

    // Called for every input right after it was fed (a recorder writes scripts from it).
    void setInputObserver(InputObserver observer) { observer_ = std::move(observer); }
    // Called after every frame with the Director's frame count.
    void setFrameObserver(std::function<void(long frame)> observer) { frameObserver_ = std::move(observer); }

    // Runs app until the window closes (or maxFrames). Returns 0, or 1 when no window or renderer could
    // be made or launch() failed.
    int run(Application& app);
    // Makes run() return after the current frame.
    void quit() { quit_ = true; }

    // The frame size the game sees, in pixels (after fitting to the display); valid during run().
    int frameWidth() const { return frameW_; }
    int frameHeight() const { return frameH_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }

  private:
    bool open(Application& app);
    void close();
    void pumpEvents(Application& app);
    void onWindowEvent(Application& app, std::uint8_t event);
    void feed(InputKind kind, Vec2 pixels, int keyCode);
    Vec2 mousePixels(int x, int y) const;
    void updateForeground(Application& app);
    bool saveFrame(const std::string& path);

    WindowOptions options_;
    InputObserver observer_;
    std::function<void(long)> frameObserver_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlCanvas> canvas_;
    int frameW_ = 0, frameH_ = 0;
    bool initedVideo_ = false;
    bool quit_ = false;
    bool touching_ = false;
    Vec2 lastTouch_;
    bool minimized_ = false;
    bool focused_ = true;
    bool background_ = false;
};

}  // namespace engine
