#include "platform/sdl/sdl_window_host.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/core/director.h"
#include "platform/core/events.h"
#include "platform/core/backdrop.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/texture_decode.h"
#include "platform/core/view.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_memory.h"

namespace engine {
namespace {

constexpr double kMaxStep = 0.1;  // seconds; a stall (a dragged window, a debugger) is not game time

// What a key does: the back key reaches the game, the photo key stays with the window, others do nothing.
enum class KeyAction { kNone, kBack, kPhoto };

KeyAction keyAction(SDL_Keycode key) {
    struct Binding {
        SDL_Keycode key;
        KeyAction action;
    };
    static constexpr Binding kBindings[] = {
        {SDLK_ESCAPE, KeyAction::kBack},
        {SDLK_BACKSPACE, KeyAction::kBack},
        {SDLK_AC_BACK, KeyAction::kBack},
        {SDLK_p, KeyAction::kPhoto},
    };
    for (const Binding& b : kBindings)
        if (b.key == key) return b.action;
    return KeyAction::kNone;
}

// The backdrop's picture, decoded; empty when it cannot be had (the backdrop is then plain).
std::vector<std::uint8_t> backdropPicture(int* w, int* h) {
    std::vector<std::uint8_t> rgba;
    const auto bytes = resources::readFile(kBackdropPicture);
    if (!bytes) return rgba;
    std::string error;
    if (!decodePng(bytes->data(), bytes->size(), w, h, &rgba, &error))
        log::print("window", "backdrop %s not decoded: %s", kBackdropPicture, error.c_str());
    return rgba;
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

// SDL would show a software renderer's frames through a texture of a GPU renderer of its own; X11 takes
// them straight from shared memory, which spares an upload and a draw of the whole window per frame -
// most of an idle frame where that GPU renderer is itself in software. A setting in the environment wins.
void preferNativeFramebuffer() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "x11")
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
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


std::string photoPath(const std::string& directory, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    const std::filesystem::path dir = directory.empty() ? "." : directory;
    std::error_code ec;
    for (int n = 1;; ++n) {
        // Appended, not concatenated: GCC 12 at -O3 misreads literal + string as an overlapping copy.
        std::string name = std::string("cat-salon-").append(stamp);
        if (n > 1) name.append("-").append(std::to_string(n));
        name.append(".png");
        const std::filesystem::path path = dir / name;
        if (!std::filesystem::exists(path, ec)) return path.string();
    }
}

SdlWindowHost::SdlWindowHost(WindowOptions options) : options_(std::move(options)) {}

SdlWindowHost::~SdlWindowHost() {
    close();
}

bool SdlWindowHost::open(Application& app) {
    installSdlMemory();  // before SDL starts anything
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
    if (!createWindow(w, h) || !createRenderer()) return false;
    canvas_ = std::make_unique<SdlCanvas>(renderer_);
    layOut();
    // Making a software renderer can hide and show the window again; that is setting up, not the user
    // leaving the game.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    return true;
}

bool SdlWindowHost::createWindow(int w, int h) {
    const Uint32 plain = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    const Uint32 flags = plain | (options_.softwareRenderer ? 0 : SDL_WINDOW_OPENGL);
    const char* title = options_.title.c_str();
    window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_ && (flags & SDL_WINDOW_OPENGL)) {
        // The display has no OpenGL visual with these attributes: a plain window still draws in software.
        log::print("window", "no OpenGL window (%s); trying a plain one", SDL_GetError());
        SDL_GL_ResetAttributes();
        window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, plain);
    }
    if (!window_) {
        log::warn("window: cannot be created: %s", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 64, 64);
    return true;
}

bool SdlWindowHost::createRenderer() {
    const bool vsync = options_.vsync && !options_.freeRun;
    if (!options_.softwareRenderer) {
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
        if (!renderer_) log::print("window", "no GPU renderer (%s); using software", SDL_GetError());
    }
    if (!renderer_) {
        preferNativeFramebuffer();
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        log::warn("window: no renderer: %s", SDL_GetError());
        return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        log::print("window", "%d x %d pixels, renderer %s%s", w, h, info.name,
                   (info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : "");
    }
    return true;
}

void SdlWindowHost::layOut() {
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || outW <= 0 || outH <= 0)
        SDL_GetWindowSize(window_, &outW, &outH);
    frame_ = viewFrameIn(outW, outH);
    frameW_ = frame_.width;
    frameH_ = frame_.height;
    if (frame_.framed) {
        canvas_->setOutputRect(frame_.x, frame_.y, frame_.width, frame_.height);
        makeBackdrop(outW, outH);
    } else {
        canvas_->setOutputRect(0, 0, 0, 0);
        if (backdrop_) SDL_DestroyTexture(backdrop_);
        backdrop_ = nullptr;
    }
    if (frameW_ > 0 && frameH_ > 0) {
        GLView::setDefaultFrameSize(frameW_, frameH_);
        if (Director::instance().view()) Director::instance().view()->setFrameSize(frameW_, frameH_);
    }
}

void SdlWindowHost::makeBackdrop(int outputW, int outputH) {
    if (backdrop_ && backdropW_ == outputW && backdropH_ == outputH) return;
    if (backdrop_) SDL_DestroyTexture(backdrop_);
    backdrop_ = nullptr;
    if (backdropPicture_.empty()) backdropPicture_ = backdropPicture(&backdropPictureW_, &backdropPictureH_);
    backdropW_ = outputW;
    backdropH_ = outputH;
    const std::vector<std::uint8_t> px =
        engine::makeBackdrop(backdropPictureW_, backdropPictureH_, backdropPicture_, outputW, outputH);
    backdrop_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, outputW, outputH);
    if (!backdrop_ || SDL_UpdateTexture(backdrop_, nullptr, px.data(), outputW * 4) != 0) {
        log::print("window", "no backdrop: %s", SDL_GetError());
        if (backdrop_) SDL_DestroyTexture(backdrop_);
        backdrop_ = nullptr;
    }
}

// Only the sides are copied, 1:1: the frame is the game's, and the canvas fills it.
void SdlWindowHost::drawBackdrop() {
    if (!frame_.framed) return;
    SDL_RenderSetViewport(renderer_, nullptr);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const SDL_Rect sides[2] = {{0, 0, frame_.x, outH},
                               {frame_.x + frame_.width, 0, outW - frame_.x - frame_.width, outH}};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    for (const SDL_Rect& r : sides) {
        if (r.w <= 0 || r.h <= 0) continue;
        if (!backdrop_ || SDL_RenderCopy(renderer_, backdrop_, &r, &r) != 0) SDL_RenderFillRect(renderer_, &r);
    }
}

void SdlWindowHost::close() {
    if (canvas_) {
        if (Director::instance().canvas() == canvas_.get()) Director::instance().setCanvas(nullptr);
        canvas_.reset();  // its textures go before the renderer
    }
    if (backdrop_) SDL_DestroyTexture(backdrop_);
    backdrop_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (initedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    initedVideo_ = false;
    app_ = nullptr;
}

bool SdlWindowHost::launch(Application& app) {
    if (!open(app)) return false;
    Director& director = Director::instance();
    director.setCanvas(canvas_.get());
    if (!app.launch()) {
        log::warn("window: the application did not launch");
        return false;
    }
    if (!director.view()) director.setView(GLView::create(options_.title));
    return true;
}

int SdlWindowHost::run(Application& app) {
    quit_ = false;
    touching_ = minimized_ = background_ = scriptedAway_ = photoWanted_ = false;
    focused_ = true;
    app_ = &app;
    if (!launch(app)) {
        close();
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    long loops = 0;
    bool shotTaken = false;
    lastCounter_ = SDL_GetPerformanceCounter();
    while (!quit_) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        if (!runFrame(app, loops, &shotTaken)) break;
        ++loops;
        lastFrameMs_ = double(SDL_GetPerformanceCounter() - frameStart) * 1000.0 /
                       double(SDL_GetPerformanceFrequency());
        if (frameObserver_) frameObserver_(Director::instance().frameCount());
        if (options_.maxFrames > 0 && loops >= options_.maxFrames) break;
        pace(frameStart, vsync);
    }
    close();
    return 0;
}

bool SdlWindowHost::runFrame(Application& app, long loops, bool* shotTaken) {
    Director& director = Director::instance();
    pumpEvents(app);
    if (quit_) return false;
    if (frameStartObserver_) frameStartObserver_(loops);
    if (quit_) return false;

    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = options_.fixedStep
                          ? double(director.animationInterval())
                          : std::min(kMaxStep, double(now - lastCounter_) / double(SDL_GetPerformanceFrequency()));
    lastCounter_ = now;
    const long drawnBefore = canvas_->stats().frames;
    drawBackdrop();
    director.mainLoop(float(dt));
    if (canvas_->stats().frames != drawnBefore) {
        if (!options_.screenshotPath.empty() && !*shotTaken && director.frameCount() >= options_.screenshotFrame)
            *shotTaken = saveFrame(options_.screenshotPath);
        if (photoWanted_) takePhoto();
        SDL_RenderPresent(renderer_);
    }
    return true;
}

// Vsync paces the loop; without it (or in the background, where nothing is drawn) wait out the frame
// interval instead of spinning. Half an interval is the floor even with vsync, for displays that report
// vsync and do not wait. A free-running loop never waits.
void SdlWindowHost::pace(std::uint64_t frameStart, bool vsync) const {
    if (options_.freeRun && !background_) return;
    double interval = std::clamp(double(Director::instance().animationInterval()), 1.0 / 240.0, 0.1);
    if (vsync && !background_) interval *= 0.5;
    const double spent = double(SDL_GetPerformanceCounter() - frameStart) / double(SDL_GetPerformanceFrequency());
    if (spent < interval) SDL_Delay(Uint32((interval - spent) * 1000.0));
}

Vec2 SdlWindowHost::mousePixels(int x, int y, bool* inside) const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) ow = ww, oh = wh;
    // Window coordinates to output pixels (they differ on high-density displays), then to the frame's.
    float px = ww > 0 ? float(x) * float(ow) / float(ww) : float(x);
    float py = wh > 0 ? float(y) * float(oh) / float(wh) : float(y);
    px -= float(frame_.x);
    py -= float(frame_.y);
    if (inside) *inside = px >= 0 && py >= 0 && px < float(frameW_) && py < float(frameH_);
    // A drag that leaves the frame keeps reporting; the game only ever sees points of its own view.
    px = std::clamp(px, 0.0f, float(std::max(0, frameW_ - 1)));
    py = std::clamp(py, 0.0f, float(std::max(0, frameH_ - 1)));
    return Vec2(px, py);
}

void SdlWindowHost::feed(InputKind kind, Vec2 pixels, int keyCode) {
    const InputRecord record = deliverInput(kind, pixels, keyCode);
    if (observer_) observer_(record);
}

void SdlWindowHost::setAway(bool away) {
    scriptedAway_ = away;
    if (app_) updateForeground(*app_);
}

void SdlWindowHost::updateForeground(Application& app) {
    const bool away = minimized_ || !focused_ || scriptedAway_;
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
    // The window's pixels may be gone: a canvas that kept its last frame draws the next one whole.
    if (canvas_ && (event == SDL_WINDOWEVENT_SIZE_CHANGED || event == SDL_WINDOWEVENT_EXPOSED ||
                    event == SDL_WINDOWEVENT_RESTORED || event == SDL_WINDOWEVENT_SHOWN)) {
        canvas_->redrawWhole();
    }
    switch (event) {
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            layOut();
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

void SdlWindowHost::onMouse(const SDL_Event& e) {
    if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && !touching_ && !background_) {
        bool inside = false;
        const Vec2 p = mousePixels(e.button.x, e.button.y, &inside);
        if (!inside) return;  // the backdrop: nothing there to touch
        touching_ = true;
        lastTouch_ = p;
        feed(InputKind::kTouchBegan, lastTouch_, 0);
    } else if (e.type == SDL_MOUSEMOTION && touching_ && (e.motion.state & SDL_BUTTON_LMASK)) {
        const Vec2 p = mousePixels(e.motion.x, e.motion.y);
        if (p == lastTouch_) return;
        lastTouch_ = p;
        feed(InputKind::kTouchMoved, lastTouch_, 0);
    } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT && touching_) {
        touching_ = false;
        lastTouch_ = mousePixels(e.button.x, e.button.y);
        feed(InputKind::kTouchEnded, lastTouch_, 0);
    }
}

void SdlWindowHost::onKey(int sdlKeycode, bool down, bool repeat) {
    switch (keyAction(sdlKeycode)) {
        case KeyAction::kBack:
            if (down && !repeat) feed(InputKind::kKeyPressed, Vec2(), kKeyBack);
            if (!down) feed(InputKind::kKeyReleased, Vec2(), kKeyBack);
            break;
        case KeyAction::kPhoto:
            if (down && !repeat && !options_.photoDirectory.empty()) photoWanted_ = true;
            break;
        case KeyAction::kNone:
            break;
    }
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
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // The window's pixels went with the renderer's targets: the next frame is drawn whole.
                if (canvas_) canvas_->redrawWhole();
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEMOTION:
            case SDL_MOUSEBUTTONUP:
                onMouse(e);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                onKey(e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
                break;
            default:
                break;
        }
    }
}

// The frame only, never the backdrop; read before present, while the drawing is still there.
bool SdlWindowHost::saveFrame(const std::string& path) {
    const int w = frame_.width, h = frame_.height;
    if (w <= 0 || h <= 0) return false;
    std::vector<std::uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4);
    SDL_RenderSetViewport(renderer_, nullptr);
    const SDL_Rect rect{frame_.x, frame_.y, w, h};
    if (SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
        log::warn("window: frame not read: %s", SDL_GetError());
        return false;
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window has no transparency
    const bool ok = writePng(path, w, h, rgba);
    if (ok) log::print("window", "frame %ld written to %s", Director::instance().frameCount(), path.c_str());
    return ok;
}

void SdlWindowHost::takePhoto() {
    photoWanted_ = false;
    const std::string path = photoPath(options_.photoDirectory, std::time(nullptr));
    if (!saveFrame(path)) {
        log::warn("window: the photo could not be written to %s", path.c_str());
        return;
    }
    if (photoObserver_) photoObserver_(path);
}

}  // namespace engine
