// The browser host: runs an Application in a page, the way a phone runs it.
//
//   engine::WebHost host("#canvas");
//   host.setFrameObserver([](long frame) { ... });   // after every frame
//   host.setInputObserver([](const engine::InputRecord& r) { ... });   // after every input
//   host.run(app);                                    // returns at once; the page's frame loop drives it
//
// run() asks the app for its context attributes, sizes the canvas to the window, makes a WebCanvas
// (WebGL) and attaches it to the Director, launches the app and hands the frame loop to the browser
// (requestAnimationFrame): Director::mainLoop(dt) with the measured time, capped at 0.1 s.
//
// The canvas is the game's frame and follows the window's size: the whole window up to 3:4 (the
// fixed-height fit keeps the design height at 1024 for any shape, phone or tablet), the largest centred
// 3:4 frame of a wider window (engine::viewFrameIn). The page shows its backdrop around the frame, and
// touches there reach nothing; its root element has the class "salon-framed" then. The view's frame is
// the canvas in CSS pixels and the drawing buffer has the device's pixels.
//
// Input, fed to the Director's event dispatcher between frames:
//   mouse (left button) press / drag / release       -> touch began / moved / ended (one finger, id 0;
//                                                       a drag that leaves the canvas keeps reporting,
//                                                       clamped to it);
//   touch: the first finger down is the finger       -> touch began / moved / ended / cancelled; a second
//                                                       finger is ignored until the first one lifts;
//   Escape, and the browser's back button            -> key kKeyBack pressed / released (auto-repeat
//                                                       ignored; the page keeps one history entry of its
//                                                       own so that back stays in the game);
//   the page hidden                                  -> a finger still down is cancelled, then
//                                                       Application::enterBackground();
//   the page visible again                           -> Application::enterForeground() (only after a
//                                                       background, never twice in a row).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/application.h"
#include "platform/core/input_record.h"
#include "platform/core/types.h"

namespace engine {

class WebCanvas;

class WebHost {
  public:
    explicit WebHost(std::string selector);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void setFrameObserver(std::function<void(long frame)> observer) { frameObserver_ = std::move(observer); }
    // Called for every input right after it was fed to the game.
    void setInputObserver(InputObserver observer) { inputObserver_ = std::move(observer); }

    // False when the app did not launch. The frame loop keeps running after run() returns.
    bool run(Application& app);

    // The page's back button (called from the page's history handler).
    void back();
    // A press and release at a point of the page, as the mouse gives them (for a tap the page held).
    void tap(double clientX, double clientY);

    int frameWidth() const { return frameW_; }
    int frameHeight() const { return frameH_; }
    long framesRun() const { return frames_; }
    bool inBackground() const { return background_; }
    const WebCanvas* canvas() const { return canvas_.get(); }

    // Used by the browser's event callbacks; not for callers.
    void frame();
    void resize();
    void pointer(int kind, double clientX, double clientY);
    void touch(int kind, long id, double clientX, double clientY);
    void key(bool pressed, bool repeat);
    void visibility(bool hidden);

  private:
    Vec2 toFrame(double clientX, double clientY) const;
    void feed(InputKind kind, Vec2 pixels = Vec2(), int keyCode = 0);

    std::string selector_;
    Application* app_ = nullptr;
    std::unique_ptr<WebCanvas> canvas_;
    std::function<void(long)> frameObserver_;
    InputObserver inputObserver_;
    int frameW_ = 0, frameH_ = 0;
    double last_ = 0;
    long frames_ = 0;
    bool mouseDown_ = false;
    long fingerId_ = -1;  // the touch that is the finger; -1 while none is down
    bool keyDown_ = false;
    bool background_ = false;
};

// The host the page runs (the one made last), or null.
WebHost* currentWebHost();

}  // namespace engine
