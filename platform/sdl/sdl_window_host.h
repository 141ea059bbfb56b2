// The desktop host: an SDL window that runs an Application the way a phone runs it.
//
//   engine::WindowOptions options;                 // 768 x 1024, vsync on
//   engine::parseWindowSize("576x1024", &options.width, &options.height);   // from --size WxH
//   engine::SdlWindowHost host(options);
//   GameApp app;
//   return host.run(app);                          // until the window is closed; 0, or 1 on failure
//
// run() asks the app for its context attributes and requests them (colour, alpha, depth and stencil
// bits, multisampling) before the window is made, opens a resizable window (scaled down, keeping its
// shape, when it does not fit the display), makes a renderer
// with vsync (SDL's software renderer when no GPU one can be made), attaches an SdlCanvas to the
// Director, launches the app and runs the frame loop: Director::mainLoop(dt) with the measured time,
// capped at 0.1 s, then present.
//
// Framing. The game's frame is viewFrameIn(window pixels) (view.h): the whole window when it is at
// most 3:4 wide, else the largest centred 3:4 rectangle, with a dimmed, blurred backdrop made from the
// title's background picture (made once per window size) beside it. The view's frame size is always
// the frame, so the game never sees the window's shape; a resize moves between the two at once.
//
// Input, fed to the Director's event dispatcher between frames:
//   left mouse button press / drag / release  -> touch began / moved / ended (one finger, id 0; a
//                                                press outside the frame reaches nothing, a drag that
//                                                leaves it is clamped to it);
//   Escape, Backspace, the AC Back key        -> key kKeyBack pressed / released (auto-repeat ignored);
//   P                                         -> a photo: the frame (not the backdrop) as a PNG in
//                                                photoDirectory (never reaches the game);
//   minimised or focus lost                   -> a finger still down is cancelled, then
//                                                Application::enterBackground();
//   restored and focused again                -> Application::enterForeground() (only after a
//                                                background, never twice in a row);
//   window closed                             -> run() returns.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/input_record.h"
#include "platform/core/types.h"
#include "platform/core/view.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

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
    // Free-running: no pacing at all between frames (vsync off, no wait), for frame-time readouts.
    bool freeRun = false;
    // Where the P key's photos go; empty: the P key does nothing.
    std::string photoDirectory;
};

// Parses "WxH" (e.g. "768x1024"); both at least 64 and at most 8192. False leaves the outputs alone.
bool parseWindowSize(const std::string& text, int* width, int* height);

// The file a photo taken at `when` (local time) goes to: DIR/cat-salon-YYYY-MM-DD-HHMMSS.png, or with
// -2, -3, ... before ".png" when that name is taken (two photos in one second).
std::string photoPath(const std::string& directory, std::time_t when);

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
    // Called before every frame's update, after the window's own input, with the number of frames run
    // so far (0 before the first): a replay feeds its input here.
    void setFrameStartObserver(std::function<void(long loops)> observer) {
        frameStartObserver_ = std::move(observer);
    }
    // Called with the file of every photo taken.
    void setPhotoObserver(std::function<void(const std::string& path)> observer) {
        photoObserver_ = std::move(observer);
    }
    // Sends the application to the background (true) or brings it back, as minimising the window would
    // (a replayed script's background / foreground). Only during run().
    void setAway(bool away);

    // Runs app until the window closes (or maxFrames). Returns 0, or 1 when no window or renderer could
    // be made or launch() failed.
    int run(Application& app);
    // Makes run() return after the current frame.
    void quit() { quit_ = true; }

    // The frame size the game sees, in pixels (after fitting to the display); valid during run().
    int frameWidth() const { return frameW_; }
    int frameHeight() const { return frameH_; }
    // Where the frame lies in the renderer's output; valid during run().
    const ViewFrame& frame() const { return frame_; }
    // What the last frame cost in milliseconds: input, update, drawing and present, without the wait.
    double lastFrameMs() const { return lastFrameMs_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }

  private:
    bool open(Application& app);
    bool createWindow(int w, int h);
    bool createRenderer();
    bool launch(Application& app);
    void close();
    // One pass of the loop: input, update, drawing, present. False when the window is closing.
    bool runFrame(Application& app, long loops, bool* shotTaken);
    void pace(std::uint64_t frameStart, bool vsync) const;
    void pumpEvents(Application& app);
    void onMouse(const SDL_Event& e);
    void onKey(int sdlKeycode, bool down, bool repeat);
    void onWindowEvent(Application& app, std::uint8_t event);
    void feed(InputKind kind, Vec2 pixels, int keyCode);
    // Window coordinates to frame pixels; `inside` (when given) says whether they fell in the frame.
    Vec2 mousePixels(int x, int y, bool* inside = nullptr) const;
    void updateForeground(Application& app);
    // Lays the frame out in the window's current size and tells the view and the canvas.
    void layOut();
    void makeBackdrop(int outputW, int outputH);
    void drawBackdrop();
    bool saveFrame(const std::string& path);
    void takePhoto();

    WindowOptions options_;
    InputObserver observer_;
    std::function<void(long)> frameObserver_;
    std::function<void(long)> frameStartObserver_;
    std::function<void(const std::string&)> photoObserver_;
    Application* app_ = nullptr;  // during run()
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlCanvas> canvas_;
    int frameW_ = 0, frameH_ = 0;
    ViewFrame frame_;
    SDL_Texture* backdrop_ = nullptr;  // the whole output's backdrop; only its sides are drawn
    int backdropW_ = 0, backdropH_ = 0;  // the output size backdrop_ was made for
    // The backdrop's picture, decoded once (a drag-resize lays the window out many times).
    std::vector<std::uint8_t> backdropPicture_;
    int backdropPictureW_ = 0, backdropPictureH_ = 0;
    double lastFrameMs_ = 0;
    std::uint64_t lastCounter_ = 0;  // the performance counter at the last update
    bool photoWanted_ = false;
    bool scriptedAway_ = false;
    bool initedVideo_ = false;
    bool quit_ = false;
    bool touching_ = false;
    Vec2 lastTouch_;
    bool minimized_ = false;
    bool focused_ = true;
    bool background_ = false;
};

}  // namespace engine
