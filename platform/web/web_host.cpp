/*
 * Connects browser events to the engine through one host object. Small C callbacks receive the
 * host as their user pointer and turn mouse, touch and key events into calls on it; these keep
 * just enough state to present one finger and one key, and pass what remains through feed() to the
 * game and then the observer. The page's own scripts have no such pointer, so they enter by the
 * exported functions at the end, which look up the current host. run() must come first: it sizes
 * the frame that pointer positions are clamped to and sets the app that visibility changes need.
 */
#include "platform/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/director.h"
#include "platform/core/events.h"
#include "platform/core/log.h"
#include "platform/core/view.h"
#include "platform/web/web_canvas.h"

// clang-format off
EM_JS(double, salon_canvas_left, (const char* selector), {
    var c = document.querySelector(UTF8ToString(selector));
    return c ? c.getBoundingClientRect().left : 0;
});
EM_JS(double, salon_canvas_top, (const char* selector), {
    var c = document.querySelector(UTF8ToString(selector));
    return c ? c.getBoundingClientRect().top : 0;
});
EM_JS(void, salon_place_canvas, (const char* selector, int left, int top, bool framed), {
    var c = document.querySelector(UTF8ToString(selector));
    if (!c) return;
    c.style.left = left + "px";
    c.style.top = top + "px";
    document.documentElement.classList.toggle("salon-framed", framed);
});
EM_JS(int, salon_window_width, (), { return Math.max(1, Math.floor(window.innerWidth)); });
EM_JS(int, salon_window_height, (), { return Math.max(1, Math.floor(window.innerHeight)); });
// The page keeps an entry of its own on top of the history, so the back button lands here instead of
// leaving the game; each back is put back at once.
EM_JS(void, salon_install_back, (), {
    if (Module.salonBackInstalled) return;
    Module.salonBackInstalled = true;
    try { history.pushState({salon: 1}, ""); } catch (x) {}
    window.addEventListener("popstate", function() {
        try { history.pushState({salon: 1}, ""); } catch (x) {}
        Module._salon_web_back();
    });
});
// clang-format on

namespace engine {
namespace {

WebHost* g_host = nullptr;
constexpr double kMaxStep = 0.1;

// Pointer kinds shared by mouse and touch. The mouse callback produces only the first three;
// kCancel comes from touch alone.
enum { kDown, kMove, kUp, kCancel };

// A drawing buffer side in device pixels: the CSS size times the pixel ratio, kept to what a canvas
// can hold so a strange window size cannot overflow the conversion.
int bufferSide(int cssPixels, double ratio) {
    // 819 CSS pixels at a ratio of 1.25 give 1023.75, rounded to 1024; 10000 at a ratio of 2 give
    // 20000, cut to 16384 below.
    const double side = std::round(double(cssPixels) * ratio);
    if (!(side >= 1.0)) return 1;  // also a ratio that is not a number
    return int(std::min(side, 16384.0));
}

void frameThunk(void* host) {
    static_cast<WebHost*>(host)->frame();
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* host) {
    static_cast<WebHost*>(host)->resize();
    return EM_FALSE;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* host) {
    // The button field names the button that changed, which a move does not have, so moves pass
    // whatever it holds.
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const int kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? kDown
                     : type == EMSCRIPTEN_EVENT_MOUSEUP ? kUp
                                                        : kMove;
    static_cast<WebHost*>(host)->pointer(kind, double(e->clientX), double(e->clientY));
    // EM_TRUE suppresses the browser's default action for a press on the canvas. Moves and
    // releases are heard on the whole window, so they are left to the rest of the page as well.
    return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* host) {
    const int kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? kDown
                     : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? kMove
                     : type == EMSCRIPTEN_EVENT_TOUCHEND  ? kUp
                                                          : kCancel;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The list also holds fingers that are down but did not cause this event; without this
        // check a resting finger would be reported as moved or lifted.
        if (!t.isChanged) continue;
        static_cast<WebHost*>(host)->touch(kind, t.identifier, double(t.clientX), double(t.clientY));
    }
    // Handled here: no scrolling, no zoom, and no mouse events made up from the touch.
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* host) {
    // Other keys stay with the browser, so its shortcuts keep working.
    if (std::strcmp(e->key, "Escape") != 0) return EM_FALSE;
    static_cast<WebHost*>(host)->key(type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat);
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* host) {
    static_cast<WebHost*>(host)->visibility(e->hidden);
    return EM_FALSE;
}

}  // namespace

WebHost* currentWebHost() {
    return g_host;
}

WebHost::WebHost(std::string selector) : selector_(std::move(selector)) {
    g_host = this;
}

WebHost::~WebHost() {
    emscripten_cancel_main_loop();
    // A newer host may have taken the slot already; it must stay registered.
    if (g_host == this) g_host = nullptr;
}

void WebHost::resize() {
    // The whole window up to 3:4, the largest centred 3:4 frame of a wider one.
    const ViewFrame frame = viewFrameIn(salon_window_width(), salon_window_height());
    const int w = frame.width, h = frame.height;
    salon_place_canvas(selector_.c_str(), frame.x, frame.y, frame.framed);
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 0.5, 4.0);
    const int bw = bufferSide(w, ratio), bh = bufferSide(h, ratio);
    emscripten_set_element_css_size(selector_.c_str(), double(w), double(h));
    emscripten_set_canvas_element_size(selector_.c_str(), bw, bh);
    // Null during the first call from run(), which comes before the canvas is made.
    if (canvas_) canvas_->setBufferSize(bw, bh);
    // The buffer is set before this test because the pixel ratio can change while the CSS size
    // stays: a 600 by 800 frame going from ratio 1 to 2 needs 1200 by 1600 device pixels, but the
    // same view frame.
    if (w == frameW_ && h == frameH_) return;
    frameW_ = w;
    frameH_ = h;
    GLView::setDefaultFrameSize(w, h);
    // Scenes made from now on lay out for the new shape; the one showing keeps its layout, mapped
    // onto the new frame.
    if (GLView* view = Director::instance().view()) view->setFrameSize(w, h);
}

bool WebHost::run(Application& app) {
    app_ = &app;
    // WebGL fixes a context's attributes when the context is created, so the app sets them before
    // the WebCanvas is made.
    app.initContextAttributes();
    resize();
    canvas_ = std::make_unique<WebCanvas>(selector_);
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 0.5, 4.0);
    // resize() ran while canvas_ was still null, so the buffer size is worked out again from the
    // frame it stored.
    canvas_->setBufferSize(bufferSide(frameW_, ratio), bufferSide(frameH_, ratio));
    Director& director = Director::instance();
    if (director.view()) director.view()->setFrameSize(frameW_, frameH_);
    director.setCanvas(canvas_.get());
    // A failed launch returns before the callbacks and the frame loop below are registered.
    if (!app.launch()) {
        log::warn("web: the application did not launch");
        return false;
    }
    if (!director.view()) director.setView(GLView::create("Cat Salon"));

    const char* target = selector_.c_str();
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onResize);
    emscripten_set_mousedown_callback(target, this, EM_FALSE, onMouse);
    // Moves and the release are watched on the whole window: a drag may leave the canvas.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onMouse);
    // The browser sends a touch's later events to the element where it began, so the canvas is
    // enough even when the finger slides off it.
    emscripten_set_touchstart_callback(target, this, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(target, this, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(target, this, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(target, this, EM_FALSE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onKey);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
    salon_install_back();

    // Starts the clock after the launch, so that loading time does not count in the first step.
    last_ = emscripten_get_now();
    // Zero frames per second selects requestAnimationFrame, and EM_FALSE makes the call return
    // instead of simulating an endless loop. The loop keeps a raw pointer to this host, which must
    // therefore outlive run().
    emscripten_set_main_loop_arg(frameThunk, this, 0, EM_FALSE);
    return true;
}

void WebHost::frame() {
    const double now = emscripten_get_now();
    // A 16 ms gap gives 0.016; a stall of 2.5 s gives only 0.1, so the game slows down rather than
    // jumps.
    const double dt = std::clamp((now - last_) / 1000.0, 0.0, kMaxStep);
    last_ = now;
    Director::instance().mainLoop(float(dt));
    ++frames_;
    if (frameObserver_) frameObserver_(frames_);
}

// With the canvas at left 200 and a frame 600 wide, clientX 350 becomes 150, and 900 becomes 700,
// clamped to 599. The inner max keeps the upper bound from falling below zero while the frame has
// no size, since std::clamp requires ordered bounds.
Vec2 WebHost::toFrame(double clientX, double clientY) const {
    const double x = clientX - salon_canvas_left(selector_.c_str());
    const double y = clientY - salon_canvas_top(selector_.c_str());
    return Vec2(float(std::clamp(x, 0.0, double(std::max(0, frameW_ - 1)))),
                float(std::clamp(y, 0.0, double(std::max(0, frameH_ - 1)))));
}

void WebHost::feed(InputKind kind, Vec2 pixels, int keyCode) {
    const InputRecord record = deliverInput(kind, pixels, keyCode);
    if (inputObserver_) inputObserver_(record);
}

void WebHost::pointer(int kind, double clientX, double clientY) {
    if (fingerId_ >= 0) return;  // a touch is the finger now
    const Vec2 p = toFrame(clientX, clientY);
    switch (kind) {
        case kDown:
            if (mouseDown_) return;
            mouseDown_ = true;
            feed(InputKind::kTouchBegan, p);
            break;
        case kMove:
            if (mouseDown_) feed(InputKind::kTouchMoved, p);
            break;
        default:
            // Releases come from the whole window, so one whose press was not on the canvas
            // arrives here and is dropped.
            if (!mouseDown_) return;
            mouseDown_ = false;
            feed(InputKind::kTouchEnded, p);
            break;
    }
}

void WebHost::tap(double clientX, double clientY) {
    // Going through pointer() keeps the one-finger rule: while a touch is down, both calls do
    // nothing.
    pointer(kDown, clientX, clientY);
    pointer(kUp, clientX, clientY);
}

void WebHost::touch(int kind, long id, double clientX, double clientY) {
    const Vec2 p = toFrame(clientX, clientY);
    if (kind == kDown) {
        if (fingerId_ >= 0 || mouseDown_) return;  // a second finger
        fingerId_ = id;
        feed(InputKind::kTouchBegan, p);
        return;
    }
    // An ignored finger stays ignored for its whole life. If finger 0 lifts while finger 1 is
    // still down, fingerId_ is -1 and finger 1's moves match nothing until it touches down anew.
    if (id != fingerId_) return;
    if (kind == kMove) {
        feed(InputKind::kTouchMoved, p);
        return;
    }
    fingerId_ = -1;
    feed(kind == kUp ? InputKind::kTouchEnded : InputKind::kTouchCancelled, p);
}

void WebHost::key(bool pressed, bool repeat) {
    if (pressed) {
        if (repeat || keyDown_) return;
        keyDown_ = true;
        feed(InputKind::kKeyPressed, Vec2(), kKeyBack);
    } else {
        // A release without a press seen here is dropped, so the game gets presses and releases in
        // pairs.
        if (!keyDown_) return;
        keyDown_ = false;
        feed(InputKind::kKeyReleased, Vec2(), kKeyBack);
    }
}

// The history reports only that back happened, with no release, so both halves are sent at once.
// keyDown_ is left alone because it tracks the physical key.
void WebHost::back() {
    feed(InputKind::kKeyPressed, Vec2(), kKeyBack);
    feed(InputKind::kKeyReleased, Vec2(), kKeyBack);
}

void WebHost::visibility(bool hidden) {
    if (!app_) return;
    if (hidden) {
        // background_ makes this act on changes only; a repeated report of the same state does
        // nothing.
        if (background_) return;
        background_ = true;
        // Both flags are cleared so that a late release of the old press is ignored and the next
        // press starts afresh.
        mouseDown_ = false;
        fingerId_ = -1;
        Director::instance().events().cancelActiveTouch();
        feed(InputKind::kBackground);
        app_->enterBackground();
    } else {
        if (!background_) return;
        background_ = false;
        // The time spent hidden is not a frame step.
        last_ = emscripten_get_now();
        feed(InputKind::kForeground);
        app_->enterForeground();
    }
}

}  // namespace engine

// The page's history handler calls this as Module._salon_web_back, and EMSCRIPTEN_KEEPALIVE keeps
// it exported although no C++ code calls it. That listener is not removed with a host, hence the
// null check.
extern "C" EMSCRIPTEN_KEEPALIVE void salon_web_back() {
    if (engine::WebHost* host = engine::currentWebHost()) host->back();
}

// A tap (press and release) at a point of the page, for the page to hand over a tap it kept back.
extern "C" EMSCRIPTEN_KEEPALIVE void salon_web_tap(double clientX, double clientY) {
    engine::WebHost* host = engine::currentWebHost();
    if (!host) return;
    host->tap(clientX, clientY);
}
