// The window host on SDL's dummy video driver: a real SDL window and software renderer without a display.
// Input is pushed into SDL's event queue between frames, as the window system would deliver it, and the
// test checks what reaches the game's listeners and the application.
#include <SDL.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/backdrop.h"
#include "platform/core/canvas.h"
#include "platform/core/director.h"
#include "platform/core/events.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/scene.h"
#include "platform/core/sprite.h"
#include "platform/core/texture.h"
#include "platform/core/texture_decode.h"
#include "platform/core/view.h"
#include "platform/sdl/screenshot.h"
#include "platform/sdl/sdl_canvas.h"
#include "platform/sdl/sdl_window_host.h"

namespace {

using engine::Color4;
using engine::InputKind;
using engine::Ptr;
using engine::Sprite;
using engine::Vec2;

// Stands in for the game. Listeners and lifecycle callbacks write words into one log as they are
// called, so a test compares the whole order of events with a single vector, while the other
// members hold values to check once the host has returned.
class ProbeApp : public engine::Application {
  public:
    void initContextAttributes() override {
        askedForAttributes = true;
        engine::GLView::setContextAttributes(engine::ContextAttributes{});
    }
    bool launch() override {
        auto& director = engine::Director::instance();
        // A view the director already has is kept; only its design resolution is set again below.
        if (!director.view()) director.setView(engine::GLView::create("probe"));
        // With the height fixed at 1024 points the scale comes from the frame's height: 400 pixels
        // give 2.56 points per pixel, so a 300-pixel width shows 768 points. The touch tests count
        // on these numbers.
        director.view()->setDesignResolutionSize(768, 1024, engine::ResolutionPolicy::kFixedHeight);
        // Read inside launch, so the tests can tell that the frame had its final size before the
        // game built anything.
        frameAtLaunch = director.view()->frameSize();
        auto scene = engine::Scene::create();
        std::vector<std::uint8_t> px(16 * 16 * 4, 255);
        auto white = engine::Sprite::createWithTexture(engine::Texture::fromPixels("white", 16, 16, px));
        white->setPosition(384, 512);
        white->setScale(20.0f);
        scene->addChild(white);
        auto touches = engine::TouchListener::create();
        // The location arrives in design points with y upwards, not in pixels. Returning true
        // takes the touch, and the moves and the end that the tests expect follow from a touch
        // taken this way.
        touches->onBegan = [this](engine::Touch& t) {
            log.push_back("began");
            began = t.location();
            return true;
        };
        touches->onMoved = [this](engine::Touch&) { log.push_back("moved"); };
        touches->onEnded = [this](engine::Touch& t) {
            log.push_back("ended");
            ended = t.location();
        };
        touches->onCancelled = [this](engine::Touch&) { log.push_back("cancelled"); };
        director.events().addListener(touches, scene.get());
        auto keys = engine::KeyListener::create();
        // The code is logged as a plain number, which is why the back key appears as 6 in the
        // expected logs.
        keys->onKeyPressed = [this](int code) { log.push_back("key down " + std::to_string(code)); };
        keys->onKeyReleased = [this](int code) { log.push_back("key up " + std::to_string(code)); };
        director.events().addListener(keys, scene.get());
        // The scene is run whatever launchResult says, so a failing launch is one that gives up
        // after its whole set-up, with a view, listeners and a running scene left for the host to
        // deal with.
        director.runWithScene(scene);
        return launchResult;
    }
    // Only the director's animation stops here. The host's loop has to keep turning and calling
    // the frame observer, because the background test pushes its focus events from there.
    void enterBackground() override {
        log.push_back("background");
        engine::Director::instance().stopAnimation();
    }
    void enterForeground() override {
        log.push_back("foreground");
        engine::Director::instance().startAnimation();
    }

    bool askedForAttributes = false;
    // Set to false before the run to have launch report failure.
    bool launchResult = true;
    engine::Size frameAtLaunch;
    std::vector<std::string> log;
    Vec2 began, ended;
};

// Runs a host with a script of steps keyed by loop number. Steps push events into SDL's queue or
// look at the host, and what the host fed to the game is gathered in records, to be compared with
// the app's own log.
class WindowHostTest : public ::testing::Test {
  protected:
    // SDL picks its video driver when its video part starts, so the variable has to be set before
    // the first host is made. The final 1 overrides a value already in the environment.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    void SetUp() override {
        engine::log::setEcho(false);
        // The director is one object shared by the whole test program. It is reset both before and
        // after each test, so neither an earlier suite's scene nor this one's is carried over.
        engine::Director::instance().reset();
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::log::setEcho(true);
    }

    // Runs the host, calling each step after the loop iteration of that number (1 = after the first).
    int run(engine::SdlWindowHost& host, ProbeApp& app, std::map<long, std::function<void()>> steps) {
        long loop = 0;
        // The map is sorted, so rbegin is the latest step. Two more iterations follow it because
        // events pushed after loop n are read in loop n + 1: with a last step at 6 the run ends
        // after loop 8. Without steps one loop is enough.
        const long last = steps.empty() ? 1 : steps.rbegin()->first + 2;
        host.setInputObserver([this](const engine::InputRecord& r) { records.push_back(r); });
        // The observer refers to loop, last, steps and host of this call, so it is good only until
        // run returns. Its own argument goes unused: the steps count calls of the observer, which
        // go on in the background too.
        host.setFrameObserver([&](long) {
            ++loop;
            if (auto it = steps.find(loop); it != steps.end()) it->second();
            if (loop >= last) host.quit();
        });
        return host.run(app);
    }

    // SDL copies the event into its queue, so the address of this by-value parameter need not
    // outlive the call.
    static void push(SDL_Event e) { SDL_PushEvent(&e); }
    static void mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union: the motion and button members share storage, so only the one that
        // belongs to the type is filled in.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            // Set on every motion, even one pushed with no press before it. A host that took the
            // mask for a held button would log a drag for the lone motion in the mouse test, which
            // expects none.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        push(e);
    }
    // Only the key symbol is filled in, not the scancode, so these events work as long as the host
    // goes by the symbol.
    static void key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        push(e);
    }
    // Carries the event's kind and no size or other data. That is enough for focus, minimise,
    // expose and close; the resize tests change the real window through SDL_SetWindowSize instead.
    static void window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        push(e);
    }

    // Appended to by the input observer that run installs. googletest makes a new fixture for each
    // test, so it starts empty every time, but a second run within one test would add to it.
    std::vector<engine::InputRecord> records;
};

TEST(WindowSize, ParsesWxH) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    };
    // The cases pin both ends of the range for a side: 64 passes and 63 does not, 8192 passes and
    // 8193 does not. Either case of the letter x separates the numbers.
    const Case cases[] = {
        {"768x1024", true, 768, 1024},  {"1080X1920", true, 1080, 1920},
        {"64x64", true, 64, 64},        {"63x100", false, 0, 0},
        {"100x9000", false, 0, 0},      {"x100", false, 0, 0},
        {"100x", false, 0, 0},          {"100", false, 0, 0},
        {"-5x100", false, 0, 0},        {"100x100x", false, 0, 0},
        {"1e3x100", false, 0, 0},       {"", false, 0, 0},
        {"99999999999x5", false, 0, 0},
        // Past the 32-bit range (4294967360 wraps to 64), signs, blanks and a second separator.
        {"4294967360x100", false, 0, 0}, {"100x4294967360", false, 0, 0},
        {"+100x100", false, 0, 0},       {" 100x100", false, 0, 0},
        {"100x 100", false, 0, 0},       {"100xx100", false, 0, 0},
        {"8192x8192", true, 8192, 8192}, {"8193x100", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Both start at 0 and the refused cases expect 0, so a failed parse may not leave half a
        // result behind: in 100x4294967360 the first number is good, yet w must still be 0.
        int w = 0, h = 0;
        EXPECT_EQ(engine::parseWindowSize(c.text, &w, &h), c.ok) << c.text;
        EXPECT_EQ(w, c.w) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
    }
}

TEST_F(WindowHostTest, RunsTheAppInAWindowThatFitsTheDisplay) {
    ProbeApp app;
    engine::WindowOptions options;  // 768 x 1024; the dummy display is smaller
    // The path is the same on every run, so an old picture is deleted first; otherwise its
    // presence at the end would prove nothing. The folder is not made here, which leaves that to
    // the code that writes the picture.
    const auto shot = std::filesystem::temp_directory_path() / "salon_window_test" / "frame.png";
    std::filesystem::remove(shot);
    options.screenshotPath = shot.string();
    options.screenshotFrame = 2;
    engine::SdlWindowHost host(options);
    // The step does nothing but set the length: a last step at 5 keeps the loop going to 7, well
    // past the screenshot at frame 2 and the five frames asked for below.
    ASSERT_EQ(run(host, app, {{5, [] {}}}), 0);
    EXPECT_TRUE(app.askedForAttributes);
    EXPECT_LT(host.frameHeight(), 1024) << "fitted to the dummy display";
    EXPECT_GT(host.frameWidth(), 0);
    EXPECT_LE(host.frameHeight(), 1024);
    // 768 / 1024 is 0.75; the tolerance allows for sides rounded to whole pixels.
    EXPECT_NEAR(double(host.frameWidth()) / host.frameHeight(), 0.75, 0.01) << "the window keeps its shape";
    // The frame's size is still readable after run has returned, although the window itself is
    // gone by then.
    EXPECT_EQ(app.frameAtLaunch, engine::Size(float(host.frameWidth()), float(host.frameHeight())))
        << "the game's frame is the window";
    EXPECT_GE(engine::Director::instance().frameCount(), 5);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(host.window(), nullptr) << "closed when run returns";
}

TEST_F(WindowHostTest, LeftMouseIsTheFingerAndEscapeBackspaceAndAcBackAreTheBackKey) {
    ProbeApp app;
    engine::WindowOptions options;
    options.width = 300;
    options.height = 400;
    engine::SdlWindowHost host(options);
    // The events of a step are read in the next loop, so those pushed together reach the game in
    // one frame. The right button, a second press, the lone motion, the auto-repeat and the letter
    // key must each leave no trace in the log.
    ASSERT_EQ(run(host, app,
                  {
                      {2, [] { mouse(SDL_MOUSEBUTTONDOWN, 150, 100, SDL_BUTTON_RIGHT); }},
                      {3,
                       [] {
                           // Press and first motion are pushed in the same step, so that their two
                           // records can be checked for the same frame number.
                           mouse(SDL_MOUSEBUTTONDOWN, 150, 100);
                           mouse(SDL_MOUSEMOTION, 160, 110);
                           mouse(SDL_MOUSEBUTTONDOWN, 10, 10);  // no second finger
                       }},
                      {4,
                       [] {
                           mouse(SDL_MOUSEMOTION, 170, 120);
                           mouse(SDL_MOUSEBUTTONUP, 170, 120, SDL_BUTTON_RIGHT);
                           // The x of 900 lies far beyond the 300-pixel window. The release must
                           // still reach the game, or the finger would stay down, so it is
                           // delivered at the last column, 299.
                           mouse(SDL_MOUSEBUTTONUP, 900, 120);  // released outside the window
                       }},
                      {5, [] { mouse(SDL_MOUSEMOTION, 20, 20); }},  // no button: not a drag
                      {6,
                       [] {
                           key(SDL_KEYDOWN, SDLK_ESCAPE);
                           key(SDL_KEYDOWN, SDLK_ESCAPE, true);  // auto-repeat
                           key(SDL_KEYUP, SDLK_ESCAPE);
                           key(SDL_KEYDOWN, SDLK_BACKSPACE);
                           key(SDL_KEYUP, SDLK_BACKSPACE);
                           key(SDL_KEYDOWN, SDLK_AC_BACK);
                           key(SDL_KEYUP, SDLK_AC_BACK);
                           key(SDL_KEYDOWN, SDLK_a);
                       }},
                  }),
              0);
    // The two moves are those to (160, 110) and (170, 120). The three key pairs come from three
    // different keys that all arrive as the one back key.
    const std::vector<std::string> expected = {"began",      "moved",    "moved",      "ended",
                                               "key down 6", "key up 6", "key down 6", "key up 6",
                                               "key down 6", "key up 6"};
    EXPECT_EQ(app.log, expected);
    // 300 x 400 pixels show 768 x 1024 points; (150, 100) from the top left is (384, 768) from the bottom.
    EXPECT_NEAR(app.began.x, 384.0f, 0.5f);
    EXPECT_NEAR(app.began.y, 768.0f, 0.5f);
    // 299 pixels at 2.56 points each are 765.44 points; unclamped, 900 pixels would give 2304.
    EXPECT_NEAR(app.ended.x, 299.0f * 1024.0f / 400.0f, 0.5f) << "clamped to the window's last pixel";

    // Equal lengths mean that input which was ignored is not recorded either. The assertion also
    // has to stop the test here, since fixed positions are read below.
    ASSERT_EQ(records.size(), expected.size());
    EXPECT_EQ(records[0].kind, InputKind::kTouchBegan);
    EXPECT_EQ(records[0].pixels, Vec2(150, 100));
    EXPECT_EQ(records[3].kind, InputKind::kTouchEnded);
    EXPECT_EQ(records[3].pixels, Vec2(299, 120));
    EXPECT_EQ(records[4].kind, InputKind::kKeyPressed);
    EXPECT_EQ(records[4].keyCode, engine::kKeyBack);
    EXPECT_LT(records[0].frame, records[4].frame);
    EXPECT_EQ(records[1].frame, records[0].frame) << "fed in the same frame";
}

TEST_F(WindowHostTest, MinimiseOrFocusLossIsTheBackgroundOnceAndCancelsTheFinger) {
    ProbeApp app;
    engine::WindowOptions options;
    options.width = 300;
    options.height = 400;
    engine::SdlWindowHost host(options);
    // Focus loss and minimising are two reasons for one background, so the pair in step 3 may give
    // a single entry. Restoring clears only one of them, and the foreground waits for the focus in
    // step 7; gaining it again in step 8 changes nothing.
    ASSERT_EQ(run(host, app,
                  {
                      {2, [] { mouse(SDL_MOUSEBUTTONDOWN, 150, 100); }},
                      {3,
                       [] {
                           window(SDL_WINDOWEVENT_FOCUS_LOST);
                           window(SDL_WINDOWEVENT_MINIMIZED);
                           mouse(SDL_MOUSEMOTION, 160, 110);  // the cancelled finger moves on
                           mouse(SDL_MOUSEBUTTONUP, 160, 110);
                           mouse(SDL_MOUSEBUTTONDOWN, 150, 100);  // no touches in the background
                       }},
                      {5, [] { window(SDL_WINDOWEVENT_RESTORED); }},  // still not focused
                      {7, [] { window(SDL_WINDOWEVENT_FOCUS_GAINED); }},
                      {8, [] { window(SDL_WINDOWEVENT_FOCUS_GAINED); }},
                      {9, [] { window(SDL_WINDOWEVENT_FOCUS_LOST); }},
                      {10,
                       [] {
                           window(SDL_WINDOWEVENT_FOCUS_GAINED);
                           // The press this release might belong to was pushed while in the
                           // background and dropped, so no ended may follow the return to the
                           // foreground.
                           mouse(SDL_MOUSEBUTTONUP, 160, 110);
                       }},
                  }),
              0);
    const std::vector<std::string> expected = {"began",      "cancelled",  "background",
                                               "foreground", "background", "foreground"};
    EXPECT_EQ(app.log, expected);
    ASSERT_GE(records.size(), 3u);
    // The cancel is recorded ahead of the background: the game must hear that the finger is gone
    // before it stops its animation.
    EXPECT_EQ(records[1].kind, InputKind::kTouchCancelled);
    EXPECT_EQ(records[2].kind, InputKind::kBackground);
}

TEST_F(WindowHostTest, ClosingTheWindowEndsTheRun) {
    ProbeApp app;
    engine::WindowOptions options;
    options.width = 200;
    options.height = 200;
    engine::SdlWindowHost host(options);
    // The fixture's run is not used here because it quits the host by itself, which would hide
    // whether the close event does.
    long frames = 0;
    host.setFrameObserver([&](long) {
        if (++frames == 3) window(SDL_WINDOWEVENT_CLOSE);
        if (frames > 100) host.quit();  // never reached when closing works
    });
    EXPECT_EQ(host.run(app), 0);
    // The close event is pushed inside the third call of the observer, so a count of 3 means that
    // the loop ended without reporting another frame.
    EXPECT_EQ(frames, 3);
}

TEST_F(WindowHostTest, MaxFramesStopsTheRunAndAFailedLaunchIsReported) {
    ProbeApp app;
    engine::WindowOptions options;
    options.width = 200;
    options.height = 200;
    options.maxFrames = 4;
    engine::SdlWindowHost host(options);
    long frames = 0;
    // This observer only counts and never quits, so the limit in the options is what ends the run.
    host.setFrameObserver([&](long) { ++frames; });
    EXPECT_EQ(host.run(app), 0);
    EXPECT_EQ(frames, 4);

    // SetUp runs once per test, so the first run's scene has to be cleared by hand before the
    // second host launches.
    engine::Director::instance().reset();
    ProbeApp failing;
    failing.launchResult = false;
    engine::SdlWindowHost second(options);
    // A launch that returns false gives exit code 1, and the window must be closed on this path as
    // well as on the normal one.
    EXPECT_EQ(second.run(failing), 1);
    EXPECT_EQ(second.window(), nullptr);
}

// The colour of one output pixel of the window's renderer (the software renderer keeps its drawing).
SDL_Color outputPixel(SDL_Renderer* renderer, int x, int y) {
    // SDL limits the read to the renderer's viewport, which may still be set to the game's frame.
    // With the whole output as viewport, x and y count from the window's top left and the side
    // strips can be read. The viewport is left that way.
    SDL_RenderSetViewport(renderer, nullptr);
    // Stays transparent black if the read fails, so a failed read shows up as a wrong colour in
    // the tests.
    Uint8 rgba[4] = {0, 0, 0, 0};
    const SDL_Rect one{x, y, 1, 1};
    // RGBA32 means the bytes R, G, B, A in memory order on any machine. The pitch of 4 is one row
    // of one pixel.
    SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGBA32, rgba, 4);
    return SDL_Color{rgba[0], rgba[1], rgba[2], rgba[3]};
}

// 800 x 400 is wider than 3:4: the game gets the centred 300 x 400 frame (x 250 to 549) and the sides
// show the backdrop. Touches there reach nothing; drags that leave the frame are clamped to it.
TEST_F(WindowHostTest, AWideWindowFramesTheGameAndTouchesOutsideReachNothing) {
    ProbeApp app;
    engine::WindowOptions options;
    options.width = 800;
    options.height = 400;
    options.softwareRenderer = true;
    engine::SdlWindowHost host(options);
    SDL_Color side{}, middle{};
    ASSERT_EQ(run(host, app,
                  {
                      {2,
                       [] {
                           // A finger has to go down inside the frame. This press is refused, so
                           // the motion and the release that follow it inside the frame belong to
                           // no touch and are dropped too.
                           mouse(SDL_MOUSEBUTTONDOWN, 100, 200);  // left of the frame
                           mouse(SDL_MOUSEMOTION, 300, 200);
                           mouse(SDL_MOUSEBUTTONUP, 300, 200);
                           mouse(SDL_MOUSEBUTTONDOWN, 549 + 1, 200);  // right of it, by one pixel
                           mouse(SDL_MOUSEBUTTONUP, 560, 200);
                       }},
                      {3,
                       [&] {
                           // x 20 lies in the left strip, which ends at 249, and x 400 is the
                           // middle of the frame.
                           side = outputPixel(host.renderer(), 20, 200);
                           middle = outputPixel(host.renderer(), 400, 200);
                           mouse(SDL_MOUSEBUTTONDOWN, 400, 200);  // the frame's middle
                           // Less the frame's left edge, 10 - 250 is -240, which is clamped to 0,
                           // while y 390 is within the frame and stays. The release at 790 gives
                           // 540 and is clamped to 299.
                           mouse(SDL_MOUSEMOTION, 10, 390);       // out over the backdrop
                       }},
                      {4, [] { mouse(SDL_MOUSEBUTTONUP, 790, 5); }},
                  }),
              0);
    EXPECT_EQ(app.frameAtLaunch, engine::Size(300, 400)) << "the game sees the 3:4 frame, never the window";
    EXPECT_EQ(host.frame().x, 250);
    EXPECT_TRUE(host.frame().framed);
    const std::vector<std::string> expected = {"began", "moved", "ended"};
    EXPECT_EQ(app.log, expected);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].pixels, Vec2(150, 200)) << "frame pixels, not window pixels";
    EXPECT_EQ(records[1].pixels, Vec2(0, 390)) << "clamped to the frame's left edge";
    EXPECT_EQ(records[2].pixels, Vec2(299, 5)) << "clamped to its right edge";
    EXPECT_NEAR(app.began.x, 384.0f, 0.5f);
    // 200 pixels from the top leave 200 of 400 below, and 200 times 2.56 is 512 points.
    EXPECT_NEAR(app.began.y, 512.0f, 0.5f);
    // The white sprite fills the frame's middle; the side is the dark backdrop, not the game's black.
    EXPECT_EQ(middle.r, 255);
    // Some colour but little of it: above 0 tells the strip from plain black, and red below 128
    // from the white sprite.
    EXPECT_GT(side.r + side.g + side.b, 0);
    EXPECT_LT(side.r, 128);
}

// The window's software renderer keeps its frame in a layer of the canvas's own: SDL promises nothing of a
// window's pixels after a present. The dummy driver happens to keep them (checked here so a change shows),
// so a mark left on the window inside the frame shows whether the frame is copied over it anyway. An idle
// frame redraws nothing, a window event still has the next frame drawn whole, and the backdrop's strips
// and the frame stay right on every frame.
TEST_F(WindowHostTest, TheWindowsSoftwareCanvasKeepsItsFrameInALayerAndTheBackdropStays) {
    ProbeApp app;
    engine::WindowOptions options;
    options.width = 800;
    options.height = 400;
    options.softwareRenderer = true;
    engine::SdlWindowHost host(options);
    std::vector<SDL_Color> sides, middles, marks;
    std::vector<double> redrawn;
    bool retains = false, kept = false;
    std::size_t layerBytes = 0;
    // Samples one frame after it was shown: a strip pixel, the middle, the spot of the mark, and
    // what the canvas says of that frame. The director hands out the general canvas type, so a
    // cast is needed to reach the layer and the statistics.
    auto look = [&] {
        sides.push_back(outputPixel(host.renderer(), 20, 200));
        middles.push_back(outputPixel(host.renderer(), 400, 200));
        marks.push_back(outputPixel(host.renderer(), 400, 10));
        auto* canvas = dynamic_cast<engine::SdlCanvas*>(engine::Director::instance().canvas());
        ASSERT_NE(canvas, nullptr);
        retains = canvas->retains();
        layerBytes = canvas->layerBytes();
        redrawn.push_back(canvas->stats().redrawn);
    };
    ASSERT_EQ(run(host, app,
                  {
                      {1, look},
                      {2, [&] {
                           // A mark on the window's pixels, presented, then read back.
                           SDL_RenderSetViewport(host.renderer(), nullptr);
                           // This colour is neither the game's black nor the sprite's white, so
                           // the mark can be told from anything the frame draws there.
                           SDL_SetRenderDrawColor(host.renderer(), 1, 2, 3, 255);
                           const SDL_Rect mark{400, 10, 1, 1};
                           SDL_RenderFillRect(host.renderer(), &mark);
                           // The mark is read back only after a present, because the question is
                           // whether the driver keeps pixels across one.
                           SDL_RenderPresent(host.renderer());
                           const SDL_Color c = outputPixel(host.renderer(), 400, 10);
                           kept = c.r == 1 && c.g == 2 && c.b == 3;
                       }},
                      {3, look},
                      {4, [&] { window(SDL_WINDOWEVENT_EXPOSED); }},
                      {5, look},
                  }),
              0);
    EXPECT_TRUE(retains) << "a window's software canvas retains its frame";
    // That is 480000 bytes for 300 x 400 pixels; the whole 800 x 400 window would take 1280000.
    EXPECT_EQ(layerBytes, std::size_t(300) * 400 * 4) << "the layer is the frame, not the window";
    EXPECT_TRUE(kept) << "the dummy driver's window surface kept a presented pixel";
    ASSERT_EQ(sides.size(), 3u);
    // The share of the frame drawn anew at loops 1, 3 and 5: everything on the first frame,
    // nothing while idle, and everything again after the expose event pushed at loop 4.
    const double expectedRedrawn[3] = {1.0, 0.0, 1.0};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        EXPECT_EQ(redrawn[i], expectedRedrawn[i]) << "frame " << i;
        EXPECT_EQ(middles[i].r, 255) << "frame " << i;
        // The case that matters is the second look: nothing was redrawn, and yet the mark is gone,
        // so the kept layer must have been copied over the window.
        EXPECT_FALSE(marks[i].r == 1 && marks[i].g == 2 && marks[i].b == 3) << "frame " << i;
        EXPECT_EQ(marks[i].r, marks[0].r) << "frame " << i;
        EXPECT_GT(sides[i].r + sides[i].g + sides[i].b, 0) << "frame " << i;
        EXPECT_LT(sides[i].r, 128) << "frame " << i;
    }
}

// A resize moves between the framed and the full layouts at once, and the view follows.
TEST_F(WindowHostTest, ResizingMovesBetweenFramedAndFullWindows) {
    ProbeApp app;
    engine::WindowOptions options;
    options.width = 300;
    options.height = 400;
    engine::SdlWindowHost host(options);
    std::vector<engine::ViewFrame> frames;
    std::vector<engine::Size> viewFrames;
    auto note = [&] {
        frames.push_back(host.frame());
        viewFrames.push_back(engine::Director::instance().view()->frameSize());
    };
    // Each look comes two loops after the resize before it, which leaves the loop between for the
    // host to read SDL's resize event and move the frame.
    ASSERT_EQ(run(host, app,
                  {
                      {1, note},
                      {2, [&] { SDL_SetWindowSize(host.window(), 600, 300); }},
                      {4, note},
                      {5, [&] { SDL_SetWindowSize(host.window(), 240, 320); }},
                      {7, note},
                  }),
              0);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_FALSE(frames[0].framed);
    EXPECT_EQ(viewFrames[0], engine::Size(300, 400));
    EXPECT_TRUE(frames[1].framed);
    // At 300 pixels high a 3:4 frame is 225 wide; (600 - 225) / 2 is 187.5, which goes down to
    // 187.
    EXPECT_EQ(frames[1].x, 187);
    EXPECT_EQ(viewFrames[1], engine::Size(225, 300));
    // 240 x 320 is exactly 3:4, so nothing is left over for strips.
    EXPECT_FALSE(frames[2].framed);
    EXPECT_EQ(viewFrames[2], engine::Size(240, 320));
}

// P takes a photo of the frame alone into the photo folder; the game never hears of the key.
TEST_F(WindowHostTest, ThePKeyWritesAPhotoOfTheFrameOnly) {
    // The process id keeps test programs that run side by side out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("salon_photos_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ProbeApp app;
    engine::WindowOptions options;
    options.width = 800;
    options.height = 400;
    options.photoDirectory = dir.string();
    engine::SdlWindowHost host(options);
    std::vector<std::string> photos;
    host.setPhotoObserver([&](const std::string& path) { photos.push_back(path); });
    ASSERT_EQ(run(host, app,
                  {
                      {2,
                       [] {
                           key(SDL_KEYDOWN, SDLK_p);
                           key(SDL_KEYDOWN, SDLK_p, true);  // auto-repeat takes none
                           key(SDL_KEYUP, SDLK_p);
                       }},
                      {3, [] { key(SDL_KEYDOWN, SDLK_p); }},  // a second in the same second
                  }),
              0);
    EXPECT_TRUE(app.log.empty()) << "no key reached the game";
    EXPECT_TRUE(records.empty());
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_NE(photos[0], photos[1]) << "never overwritten";
    // The number at the end is optional because the two photos usually fall in the same second but
    // need not: if the clock ticks between them, the times differ and neither gets one.
    const std::regex name(R"(cat-salon-\d{4}-\d{2}-\d{2}-\d{6}(-\d+)?\.png)");
    for (const std::string& path : photos) {
        EXPECT_TRUE(std::regex_match(std::filesystem::path(path).filename().string(), name)) << path;
        std::ifstream in(path, std::ios::binary);
        // The extra brackets around the first iterator keep the line from being read as a function
        // declaration; the empty braces stand for the end of the stream.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        int w = 0, h = 0;
        ASSERT_TRUE(engine::readPngSize(bytes, &w, &h)) << path;
        EXPECT_EQ(w, 300) << "the frame, not the 800-pixel window";
        EXPECT_EQ(h, 400);
    }
    std::filesystem::remove_all(dir);
}

TEST(PhotoPath, NamesByTimeAndNeverReusesAName) {
    const auto dir = std::filesystem::temp_directory_path() / ("salon_photo_names_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::tm when{};
    // A std::tm counts years from 1900 and months from 0, so 11 is December.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 24;
    when.tm_hour = 1;
    when.tm_min = 15;
    // Lets mktime work out whether summer time applies. It reads the fields as local time, so the
    // names below match in any time zone provided photoPath formats in local time too.
    when.tm_isdst = -1;
    const std::time_t t = std::mktime(&when);
    const std::string first = engine::photoPath(dir.string(), t);
    EXPECT_EQ(first, (dir / "cat-salon-2026-12-24-011500.png").string());
    // The file is created so that the next call finds the name taken. The numbering starts at 2,
    // and with that file present as well the third call gives 3.
    std::ofstream(first) << "x";
    const std::string second = engine::photoPath(dir.string(), t);
    EXPECT_EQ(second, (dir / "cat-salon-2026-12-24-011500-2.png").string());
    std::ofstream(second) << "x";
    EXPECT_EQ(engine::photoPath(dir.string(), t), (dir / "cat-salon-2026-12-24-011500-3.png").string());
    // One second later the plain name is free again, so the number is dropped.
    EXPECT_EQ(engine::photoPath(dir.string(), t + 1), (dir / "cat-salon-2026-12-24-011501.png").string());
    std::filesystem::remove_all(dir);
}

// The window's software canvas draws into a layer of its own and puts it into the window 1:1. A window
// plays frames of moving, turning, fading and scaled pictures, textured particle batches and a cover of
// changing alpha, through resizes between framed and full windows and photos, and after every frame the
// window must show what SDL's own drawing gives: the frame as a canvas that retains nothing and has SDL
// draw every call draws it, and the backdrop's strips beside it.
Ptr<engine::Texture> noisy(const char* name, int w, int h, std::uint32_t seed, bool opaque) {
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    // 64 bits wide so that the product cannot overflow: a state below 2^32 times a factor below
    // 2^31 stays below 2^63, and the mask then brings it back to 32 bits.
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < px.size(); ++i) {
        state = (state * 1103515245u + 12345u) & 0xffffffffu;
        // Takes bits 16 to 23, as the lowest bits of such a generator repeat after a few steps.
        // The state moves on for alpha bytes too, so one seed gives the same colours with or
        // without opaque.
        px[i] = (opaque && i % 4 == 3) ? 255 : std::uint8_t(state >> 16);
    }
    return engine::Texture::fromPixels(name, w, h, std::move(px));
}

// Textured, indexed quads added over what is there, as a particle system draws its batch.
class Sparks : public engine::Node {
  public:
    Ptr<engine::Texture> picture = noisy("spark", 8, 8, 7, false);
    // Set by LayerApp::step between frames; draw only reads it, so drawing the same frame twice,
    // once for the window and once for the reference, gives the same quads.
    int frame = 0;
    void draw(engine::Canvas& canvas, const engine::Affine& toWorld) const override {
        std::vector<engine::Vertex> v;
        std::vector<int> indices;
        for (int i = 0; i < 5; ++i) {
            // The shift is (frame * 5) % 23, the same for all five quads: 0, 5, 10, 15, 20, then
            // back to 2. Quads 14 points wide and 37 apart do not overlap.
            const float x = 40.0f + float(i * 37 + frame * 5 % 23), y = 60.0f + float(i * 29);
            const Vec2 corners[4] = {{x, y}, {x + 14, y}, {x + 14, y + 14}, {x, y + 14}};
            // v runs from 1 at the lower corners to 0 at the upper ones, since points count
            // upwards and picture rows downwards.
            const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            const int first = int(v.size());
            // The corners are moved to world coordinates here because drawTriangles is given no
            // transform. The green of 60 * i reaches 240 for the last quad, so it fits a byte.
            for (int k = 0; k < 4; ++k)
                v.push_back({toWorld.apply(corners[k]), uv[k], {255, std::uint8_t(60 * i), 120, 200}});
            // Two triangles share the diagonal from corner 0 to corner 2. Adding first points them
            // at this quad's own vertices: the second quad uses 4, 5, 6 and 4, 6, 7.
            for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(first + k);
        }
        // The vertex and index arrays die when draw returns, so the canvas has to use or copy them
        // within the call.
        canvas.drawTriangles(picture.get(), v.data(), int(v.size()), indices.data(), int(indices.size()),
                             engine::BlendMode::kAdditive);
    }
};

// A blended fill of the whole view, as the fade lays its cover.
class Cover : public engine::Node {
  public:
    Color4 colour{0, 0, 0, 0};
    // The transform is ignored because the fill covers the whole view wherever the node stands.
    void draw(engine::Canvas& canvas, const engine::Affine&) const override { canvas.fill(colour); }
};

// 300 x 400 points stretched over whatever frame the window gives the game.
class LayerApp : public engine::Application {
  public:
    void initContextAttributes() override { engine::GLView::setContextAttributes(engine::ContextAttributes{}); }
    bool launch() override {
        auto& director = engine::Director::instance();
        if (!director.view()) director.setView(engine::GLView::create("layer"));
        director.view()->setDesignResolutionSize(300, 400, engine::ResolutionPolicy::kExactFit);
        backdrop->setPosition(150, 200);
        scene->addChild(backdrop, -10);
        scene->addChild(moving, 0);
        turned->setPosition(200, 250);
        turned->setRotation(25.0f);
        scene->addChild(turned, 1);
        scene->addChild(sparks, 2);
        scene->addChild(cover, 10);
        // Sets the first frame before the scene runs. From then on the test calls step(n) after
        // loop n, for frame n + 1.
        step(0);
        director.runWithScene(scene);
        return true;
    }
    void enterBackground() override {}
    void enterForeground() override {}
    // What frame f + 1 shows.
    void step(int f) {
        // The run of values takes the cover through its edge cases: absent for several frames,
        // barely there at 1, solid at 255, and unchanged at 70 for two frames while other things
        // move.
        static const int kAlphas[] = {0, 0, 90, 200, 255, 128, 40, 1, 0, 0, 0, 70, 70, 0};
        // Fractional steps keep the picture off whole pixels on most frames, and y starts over
        // every five frames, so it moves back as well as forward.
        moving->setPosition(60.0f + 4.3f * float(f), 90.0f + 1.7f * float(f % 5));
        turned->setOpacity(std::uint8_t(f % 6 == 3 ? 140 : 255));
        sparks->frame = f;
        const int a = kAlphas[f % 14];
        cover->colour = Color4{10, 0, 30, std::uint8_t(a)};
    }

    // The scene and its nodes are built with the app itself, before launch, so step can set them
    // at any time without checks.
    Ptr<engine::Scene> scene = engine::Scene::create();
    Ptr<Sprite> backdrop = Sprite::createWithTexture(noisy("ground", 300, 400, 1, true));
    Ptr<Sprite> moving = Sprite::createWithTexture(noisy("moving", 31, 23, 3, false));
    Ptr<Sprite> turned = Sprite::createWithTexture(noisy("turned", 25, 19, 5, false));
    Ptr<Sparks> sparks = engine::make<Sparks>();
    Ptr<Cover> cover = engine::make<Cover>();
};

// The backdrop the host paints for an output of w x h, as it makes it.
std::vector<std::uint8_t> expectedBackdrop(int w, int h) {
    int pw = 0, ph = 0;
    std::vector<std::uint8_t> picture;
    // A picture that is absent or will not decode is passed on as an empty one, so the strips can
    // still be compared on a machine without the resource.
    if (const auto bytes = engine::resources::readFile(engine::kBackdropPicture)) {
        std::string error;
        if (!engine::decodePng(bytes->data(), bytes->size(), &pw, &ph, &picture, &error)) picture.clear();
    }
    return engine::makeBackdrop(pw, ph, picture, w, h);
}

// Where the window's pixels first differ in colour from what they should be ("" when they do not): the
// frame's from `frame` (its own w x h pixels) and the rest from `backdrop` (the whole output's).
std::string firstDifference(const std::vector<std::uint8_t>& window, int outW, int outH, const engine::ViewFrame& place,
                            const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>& backdrop) {
    // Goes row by row from the top, so the place reported is the topmost difference and the
    // leftmost one in its row.
    for (int y = 0; y < outH; ++y) {
        for (int x = 0; x < outW; ++x) {
            const bool inFrame =
                x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
            // The frame's pixels count from its own corner, so the offset is taken off first: in
            // an 800 x 400 window, (250, 0) is the frame's pixel 0. The backdrop is as large as
            // the output and uses window coordinates.
            const std::uint8_t* want =
                inFrame ? &frame[(std::size_t(y - place.y) * std::size_t(place.width) + std::size_t(x - place.x)) * 4]
                        : &backdrop[(std::size_t(y) * std::size_t(outW) + std::size_t(x)) * 4];
            const std::uint8_t* got = &window[(std::size_t(y) * std::size_t(outW) + std::size_t(x)) * 4];
            // Three channels only: alpha is left out because the window shows colour alone.
            for (int c = 0; c < 3; ++c) {
                if (got[c] != want[c])
                    return std::string(inFrame ? "frame" : "backdrop") + " at " + std::to_string(x) + "," +
                           std::to_string(y);
            }
        }
    }
    return "";
}

std::vector<std::uint8_t> photoPixels(const std::string& path, int* w, int* h) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::uint8_t> rgba;
    std::string error;
    // A file that is empty or unreadable gives no pixels and leaves w and h as the caller set
    // them, so the comparison with the frame then fails.
    if (bytes.empty() || !engine::decodePng(bytes.data(), bytes.size(), w, h, &rgba, &error)) rgba.clear();
    return rgba;
}

TEST_F(WindowHostTest, EveryFrameShowsWhatSdlsOwnDrawingGivesThroughResizesCoversAndPhotos) {
    const auto dir = std::filesystem::temp_directory_path() / ("salon_layer_photos_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    LayerApp app;
    engine::WindowOptions options;
    options.width = 800;  // framed: 300 x 400 in the middle
    options.height = 400;
    options.softwareRenderer = true;
    options.fixedStep = true;
    options.photoDirectory = dir.string();
    engine::SdlWindowHost host(options);
    // After loop n (1 = the first frame): the window's new size, or a photo of the next frame.
    struct Resize {
        long loop;
        int w, h;
    };
    // The frame goes from 300 x 400 with strips to the same size without, then with narrower
    // strips at 640, then to 240 x 320 inside 480 x 320, and back. So both a frame that keeps its
    // size and one that changes it are covered.
    const Resize resizes[] = {{8, 300, 400}, {14, 640, 400}, {20, 480, 320}, {25, 800, 400}};
    // Each photo falls in a different one of the first four layouts, and some loops away from a
    // resize.
    const long photoLoops[] = {5, 12, 17, 22};
    constexpr long kLoops = 30;

    std::vector<std::string> photos;
    host.setPhotoObserver([&](const std::string& path) { photos.push_back(path); });
    std::unique_ptr<engine::OffscreenCanvas> sdlOwn;  // the frame by SDL's own drawing, every call as it comes
    std::vector<std::uint8_t> backdrop;
    int backdropW = 0, backdropH = 0;
    long loop = 0, cheap = 0, checkedPhotos = 0;
    std::string failure;
    host.setFrameObserver([&](long) {
        ++loop;
        const engine::ViewFrame place = host.frame();
        int outW = 0, outH = 0;
        SDL_GetRendererOutputSize(host.renderer(), &outW, &outH);
        // The reference canvas is made anew only when the frame changes size. Both settings have
        // to be applied to each new one, or it would take the same shortcuts as the canvas it is
        // meant to check.
        if (!sdlOwn || sdlOwn->width() != place.width || sdlOwn->height() != place.height) {
            sdlOwn = std::make_unique<engine::OffscreenCanvas>(place.width, place.height);
            sdlOwn->canvas()->setRetaining(false);
            sdlOwn->canvas()->setSurface(nullptr);
        }
        // The backdrop depends on the output's size alone, so it is kept until that changes.
        if (backdropW != outW || backdropH != outH) {
            backdrop = expectedBackdrop(outW, outH);
            backdropW = outW;
            backdropH = outH;
        }
        std::vector<std::uint8_t> shown(std::size_t(outW) * std::size_t(outH) * 4);
        SDL_RenderSetViewport(host.renderer(), nullptr);
        SDL_RenderReadPixels(host.renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, shown.data(), outW * 4);
        auto* canvas = dynamic_cast<engine::SdlCanvas*>(engine::Director::instance().canvas());
        // Draws the scene as it stands, so it has to come before app.step below moves the scene
        // on; after it, the reference would be one frame ahead of the window.
        sdlOwn->render();
        const std::vector<std::uint8_t> want = sdlOwn->pixels();
        const std::string at = firstDifference(shown, outW, outH, place, want, backdrop);
        // Only the first failure is kept, with its loop number, as one wrong frame can make the
        // following ones wrong too. It is checked once the run is over.
        if (failure.empty() && !at.empty()) failure = "loop " + std::to_string(loop) + ": " + at;
        if (failure.empty() && (!canvas || !canvas->retains() ||
                                canvas->layerBytes() != std::size_t(place.width) * std::size_t(place.height) * 4))
            failure = "loop " + std::to_string(loop) + ": no layer of the frame's size";
        if (canvas && canvas->stats().redrawn < 1.0) ++cheap;
        // A photo asked for after loop n is taken in loop n + 1 and reported before this observer
        // is called, so it is compared with the reference of the very frame it shows.
        if (std::size_t(checkedPhotos) < photos.size()) {
            int w = 0, h = 0;
            std::vector<std::uint8_t> photo = photoPixels(photos[std::size_t(checkedPhotos++)], &w, &h);
            std::vector<std::uint8_t> opaque = want;
            // Photos are written fully opaque, so the reference's alpha is set to 255 before the
            // bytes are compared.
            for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
            if (failure.empty() && (w != place.width || h != place.height || photo != opaque))
                failure = "loop " + std::to_string(loop) + ": the photo is not the frame";
        }

        // From here on everything prepares the next loop: the scene's new state, then a resize or
        // a photo key if this loop has one. The checks above must be done by now.
        app.step(int(loop));
        for (const Resize& r : resizes)
            if (r.loop == loop) SDL_SetWindowSize(host.window(), r.w, r.h);
        for (long p : photoLoops) {
            if (p != loop) continue;
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_p;
            SDL_PushEvent(&e);
        }
        if (loop >= kLoops) host.quit();
    });
    ASSERT_EQ(host.run(app), 0);
    EXPECT_EQ(loop, kLoops);
    EXPECT_EQ(failure, "");
    // One for each entry in photoLoops; without this count, photos that were never written would
    // go unnoticed.
    EXPECT_EQ(checkedPhotos, 4);
    // More than 10 of the 30 frames must be partly redrawn. Otherwise a canvas that drew
    // everything every time would pass the picture checks without its layer being put to the test.
    EXPECT_GT(cheap, kLoops / 3) << "most frames redraw only what changed";
    std::filesystem::remove_all(dir);
}

}  // namespace
