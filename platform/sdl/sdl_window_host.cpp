#include "platform/sdl/sdl_window_host.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/core/director.h"
#include "platform/core/events.h"
#include "platform/core/log.h"
#include "platform/core/view.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_canvas.h"

namespace engine {
namespace {

constexpr double kMaxStep = 0.1;  // seconds; a stall (a dragged window, a debugger) is not game time

bool isBackKey(SDL_Keycode key) {
    return key == SDLK_ESCAPE || key == SDLK_BACKSPACE || key == SDLK_AC_BACK;
}

void requestContextAttributes(const ContextAttributes& a) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, std::max(0, a.multisamplingCount));
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// The window's size: as asked when it fits the display's usable area, else scaled down keeping its shape.
void fitToDisplay(int* w, int* h) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    if (*w <= usable.w && *h <= usable.h) return;
    // Leave room for the window's frame and title bar.
    const double scale = std::min(usable.w * 0.95 / *w, usable.h * 0.92 / *h);
    const int fw = std::max(64, int(std::floor(*w * scale)));
    const int fh = std::max(64, int(std::floor(*h * scale)));
    log::print("window", "%d x %d does not fit the display (%d x %d); using %d x %d", *w, *h, usable.w,
               usable.h, fw, fh);
    *w = fw;
    *h = fh;
}

}  // namespace

bool parseWindowSize(const std::string& text, int* width, int* height) {
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    // Digits only (no sign, no blanks), read with overflow reported rather than wrapped.
    auto number = [](std::string_view s, int* out) {
        if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
        int v = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || end != s.data() + s.size() || v < 64 || v > 8192) return false;
        *out = v;
        return true;
    };
    const std::string_view all(text);
    int w = 0, h = 0;
    if (!number(all.substr(0, x), &w) || !number(all.substr(x + 1), &h)) return false;
    *width = w;
    *height = h;
    return true;
}

SdlWindowHost::SdlWindowHost(WindowOptions options) : options_(std::move(options)) {}

SdlWindowHost::~SdlWindowHost() {
    close();
}

bool SdlWindowHost::open(Application& app) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::warn("window: SDL video cannot start: %s", SDL_GetError());
        return false;
    }
    initedVideo_ = true;
    // The first click on a window that is not focused still counts as a touch.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

    app.initContextAttributes();
    requestContextAttributes(GLView::contextAttributes());

    int w = std::clamp(options_.width, 64, 8192), h = std::clamp(options_.height, 64, 8192);
    fitToDisplay(&w, &h);
    const Uint32 flags = SDL_WINDOW_SHOWN | (options_.softwareRenderer ? 0 : SDL_WINDOW_OPENGL);
    window_ =
        SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_ && (flags & SDL_WINDOW_OPENGL)) {
        // The display has no OpenGL visual with these attributes: a plain window still draws in software.
        log::print("window", "no OpenGL window (%s); trying a plain one", SDL_GetError());
        SDL_GL_ResetAttributes();
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                   h, SDL_WINDOW_SHOWN);
    }
    if (!window_) {
        log::warn("window: cannot be created: %s", SDL_GetError());
        return false;
    }

    if (!options_.softwareRenderer) {
        renderer_ = SDL_CreateRenderer(
            window_, -1, SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        if (!renderer_) log::print("window", "no GPU renderer (%s); using software", SDL_GetError());
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        log::warn("window: no renderer: %s", SDL_GetError());
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        log::print("window", "%d x %d pixels, renderer %s%s", w, h, info.name,
                   (info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : "");
    }
    SDL_GetRendererOutputSize(renderer_, &frameW_, &frameH_);
    if (frameW_ <= 0 || frameH_ <= 0) SDL_GetWindowSize(window_, &frameW_, &frameH_);
    canvas_ = std::make_unique<SdlCanvas>(renderer_);
    // Making a software renderer can hide and show the window again; that is setting up, not the user
    // leaving the game.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    return true;
}

void SdlWindowHost::close() {
    if (canvas_) {
        if (Director::instance().canvas() == canvas_.get()) Director::instance().setCanvas(nullptr);
        canvas_.reset();  // its textures go before the renderer
    }
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (initedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    initedVideo_ = false;
}

int SdlWindowHost::run(Application& app) {
    quit_ = false;
    touching_ = minimized_ = background_ = false;
    focused_ = true;
    if (!open(app)) {
        close();
        return 1;
    }
    Director& director = Director::instance();
    GLView::setDefaultFrameSize(frameW_, frameH_);
    if (director.view()) director.view()->setFrameSize(frameW_, frameH_);
    director.setCanvas(canvas_.get());
    if (!app.launch()) {
        log::warn("window: the application did not launch");
        close();
        return 1;
    }
    if (!director.view()) director.setView(GLView::create(options_.title));

    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    const double frequency = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    long loops = 0;
    bool shotTaken = false;
    while (!quit_) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        pumpEvents(app);
        if (quit_) break;

        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = options_.fixedStep ? double(director.animationInterval())
                                             : std::min(kMaxStep, double(now - last) / frequency);
        last = now;
        const long drawnBefore = canvas_->stats().frames;
        director.mainLoop(float(dt));
        ++loops;
        if (canvas_->stats().frames != drawnBefore) {
            if (!options_.screenshotPath.empty() && !shotTaken &&
                director.frameCount() >= options_.screenshotFrame) {
                shotTaken = saveFrame(options_.screenshotPath);
            }
            SDL_RenderPresent(renderer_);
        }
        if (frameObserver_) frameObserver_(director.frameCount());
        if (options_.maxFrames > 0 && loops >= options_.maxFrames) break;

        // Vsync paces the loop; without it (or in the background, where nothing is drawn) wait out the
        // frame interval instead of spinning. Half an interval is the floor even with vsync, for displays
        // that report vsync and do not wait.
        double interval = std::clamp(double(director.animationInterval()), 1.0 / 240.0, 0.1);
        if (vsync && !background_) interval *= 0.5;
        const double spent = double(SDL_GetPerformanceCounter() - frameStart) / frequency;
        if (spent < interval) SDL_Delay(Uint32((interval - spent) * 1000.0));
    }
    close();
    return 0;
}

Vec2 SdlWindowHost::mousePixels(int x, int y) const {
    int ww = frameW_, wh = frameH_;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    float px = ww > 0 ? float(x) * float(frameW_) / float(ww) : float(x);
    float py = wh > 0 ? float(y) * float(frameH_) / float(wh) : float(y);
    // A drag that leaves the window keeps reporting; the game only ever sees points of its own view.
    px = std::clamp(px, 0.0f, float(std::max(0, frameW_ - 1)));
    py = std::clamp(py, 0.0f, float(std::max(0, frameH_ - 1)));
    return Vec2(px, py);
}

void SdlWindowHost::feed(InputKind kind, Vec2 pixels, int keyCode) {
    const InputRecord record = deliverInput(kind, pixels, keyCode);
    if (observer_) observer_(record);
}

void SdlWindowHost::updateForeground(Application& app) {
    const bool away = minimized_ || !focused_;
    if (away && !background_) {
        if (touching_) {
            touching_ = false;
            feed(InputKind::kTouchCancelled, lastTouch_, 0);
        }
        Director::instance().events().cancelActiveTouch();
        background_ = true;
        feed(InputKind::kBackground, Vec2(), 0);
        app.enterBackground();
    } else if (!away && background_) {
        background_ = false;
        feed(InputKind::kForeground, Vec2(), 0);
        app.enterForeground();
    }
}

void SdlWindowHost::onWindowEvent(Application& app, std::uint8_t event) {
    switch (event) {
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimized_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimized_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        default:
            break;
    }
    updateForeground(app);
}

void SdlWindowHost::pumpEvents(Application& app) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                onWindowEvent(app, e.window.event);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !touching_ && !background_) {
                    touching_ = true;
                    lastTouch_ = mousePixels(e.button.x, e.button.y);
                    feed(InputKind::kTouchBegan, lastTouch_, 0);
                }
                break;
            case SDL_MOUSEMOTION:
                if (touching_ && (e.motion.state & SDL_BUTTON_LMASK)) {
                    const Vec2 p = mousePixels(e.motion.x, e.motion.y);
                    if (p == lastTouch_) break;
                    lastTouch_ = p;
                    feed(InputKind::kTouchMoved, lastTouch_, 0);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && touching_) {
                    touching_ = false;
                    lastTouch_ = mousePixels(e.button.x, e.button.y);
                    feed(InputKind::kTouchEnded, lastTouch_, 0);
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat == 0 && isBackKey(e.key.keysym.sym))
                    feed(InputKind::kKeyPressed, Vec2(), kKeyBack);
                break;
            case SDL_KEYUP:
                if (isBackKey(e.key.keysym.sym)) feed(InputKind::kKeyReleased, Vec2(), kKeyBack);
                break;
            default:
                break;
        }
    }
}

bool SdlWindowHost::saveFrame(const std::string& path) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
        log::warn("window: frame not read: %s", SDL_GetError());
        return false;
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window has no transparency
    const bool ok = writePng(path, w, h, rgba);
    if (ok) log::print("window", "frame %ld written to %s", Director::instance().frameCount(), path.c_str());
    return ok;
}

}  // namespace engine
