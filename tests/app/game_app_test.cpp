// Launch, lifecycle and the native initialisation entry of the application object.
#include "app/game_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/headless.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/session_record.h"
#include "platform/core/view.h"
#include "title/hello_world.h"
#include "tools/runner/script_runner.h"

using namespace engine;

namespace {

// A clean engine and a fresh process's sound switch around every test.
class GameAppTest : public ::testing::Test {
  protected:
    // The search path is set after clean(), which does not set one itself.
    void SetUp() override {
        log::setEcho(false);
        clean();
        resources::setSearchPaths({SALON_ASSET_DIR});
    }
    void TearDown() override {
        clean();
        log::setEcho(true);
    }
    // The director and the application go first and the records are emptied afterwards, so calls
    // made during teardown do not reach the next test. MUSIC is a global that some tests set to 0,
    // hence the return to 1.
    static void clean() {
        Director::instance().reset();
        g_game_app.reset();
        AudioEngine::instance().setBackend(nullptr);
        AudioEngine::instance().clearRecord();
        HostBridge::instance().setBackend(nullptr);
        HostBridge::instance().clearRecord();
        log::clear();
        MUSIC = 1;
    }

    // Reduces the recorded calls to their op names, so a test can compare a whole sequence without
    // files or times.
    static std::vector<std::string> audioOps() {
        std::vector<std::string> ops;
        for (const AudioCall& call : engine::sessionRecord().audioCalls()) ops.push_back(call.op);
        return ops;
    }

    // Searches only the direct children of the running scene and gives null when there is no scene
    // or no title in it. The scene keeps ownership, so the pointer is good only while that scene
    // lives.
    static HelloWorld* titleLayer() {
        Scene* scene = Director::instance().runningScene();
        if (!scene) return nullptr;
        for (const Ptr<Node>& child : scene->children())
            if (auto* title = dynamic_cast<HelloWorld*>(child.get())) return title;
        return nullptr;
    }
};

// width and height are screen pixels; visibleWidth is in design units. The design height is fixed
// at 1024, so 1080 x 1920 gives 1080 * 1024 / 1920 = 576. Fractions round up: 1440 x 2960 gives
// 498.16, expected as 499.
struct ScreenCase {
    int width, height;
    float visibleWidth;
};

class LaunchScreens : public GameAppTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(LaunchScreens, FixedHeightDesignSpaceAndTitleScene) {
    const ScreenCase& c = GetParam();
    game_native_init(nullptr);
    HeadlessDriver host(c.width, c.height);
    ASSERT_TRUE(host.launch(*g_game_app));

    Director& director = Director::instance();
    ASSERT_NE(director.view(), nullptr);
    EXPECT_EQ(director.view()->policy(), ResolutionPolicy::kFixedHeight);
    EXPECT_EQ(director.view()->designResolutionSize(), Size(768, 1024));
    EXPECT_EQ(director.visibleSize(), Size(c.visibleWidth, 1024));
    EXPECT_EQ(director.visibleOrigin(), Vec2(0, 0));
    // One sixtieth of a second as a float, compared exactly.
    EXPECT_EQ(director.animationInterval(), 0.016666668f);
    EXPECT_FALSE(director.displayStats());

    host.frames(1);
    HelloWorld* title = titleLayer();
    ASSERT_NE(title, nullptr) << "the first scene is the title";
    EXPECT_EQ(title->visible_size, Size(c.visibleWidth, 1024));
    // The horizontal scale is the visible width over the design width, so 576 gives 0.75; the
    // vertical one stays 1 because the height is fixed.
    EXPECT_FLOAT_EQ(title->scale_x, c.visibleWidth / 768.0f);
    EXPECT_FLOAT_EQ(title->scale_y, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Screens, LaunchScreens,
                         ::testing::Values(ScreenCase{768, 1024, 768}, ScreenCase{1080, 1920, 576},
                                           ScreenCase{1440, 2960, 499}, ScreenCase{1536, 2048, 768},
                                           ScreenCase{2048, 1536, 1366}));

// Each of the seven fields starts at a value other than the expected one, so the checks pass only
// if initContextAttributes writes them all.
TEST_F(GameAppTest, ContextAttributesAreHandedToTheView) {
    ContextAttributes other;
    other.red = other.green = other.blue = 5;
    other.alpha = 0;
    other.depth = 16;
    other.stencil = 0;
    other.multisamplingCount = 4;
    GLView::setContextAttributes(other);

    GameApp app;
    app.initContextAttributes();
    ContextAttributes got = GLView::contextAttributes();
    EXPECT_EQ(got.red, 8);
    EXPECT_EQ(got.green, 8);
    EXPECT_EQ(got.blue, 8);
    EXPECT_EQ(got.alpha, 8);
    EXPECT_EQ(got.depth, 24);
    EXPECT_EQ(got.stencil, 8);
    EXPECT_EQ(got.multisamplingCount, 0);
}

// Covers both settings in one test. With sound on, the music must be the first audio call and
// start just once over three frames.
TEST_F(GameAppTest, LaunchStartsTheLoopingMusicOnlyWithSoundOn) {
    game_native_init(nullptr);
    HeadlessDriver host(768, 1024);
    ASSERT_TRUE(host.launch(*g_game_app));
    host.frames(3);
    const auto& calls = engine::sessionRecord().audioCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].op, "play_music");
    EXPECT_EQ(calls[0].file, "BG.mp3");
    EXPECT_TRUE(calls[0].loop);
    std::vector<std::string> ops = audioOps();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "play_music"), 1);

    clean();
    // Must follow clean(), which sets the switch back to 1, and precede the launch, which depends
    // on it.
    MUSIC = 0;
    game_native_init(nullptr);
    HeadlessDriver quiet(768, 1024);
    ASSERT_TRUE(quiet.launch(*g_game_app));
    quiet.frames(3);
    EXPECT_TRUE(engine::sessionRecord().audioCalls().empty());
}

TEST_F(GameAppTest, BackgroundAndForegroundPauseAndResumeAudioWithSoundOn) {
    game_native_init(nullptr);
    HeadlessDriver host(768, 1024);
    ASSERT_TRUE(host.launch(*g_game_app));
    host.frames(10);
    // Drops the calls made by the launch, so the lists below begin with the pause.
    AudioEngine::instance().clearRecord();

    double before = Director::instance().time();
    host.background();
    EXPECT_FALSE(Director::instance().isAnimating());
    EXPECT_EQ(audioOps(), (std::vector<std::string>{"pause_music", "pause_all_effects"}));
    host.frames(30);
    EXPECT_DOUBLE_EQ(Director::instance().time(), before) << "no game time passes in the background";

    host.foreground();
    EXPECT_TRUE(Director::instance().isAnimating());
    // The record is not cleared between the two checks, so this list also proves that the resumes
    // come after the pauses, in the same music-then-effects order.
    EXPECT_EQ(audioOps(), (std::vector<std::string>{"pause_music", "pause_all_effects", "resume_music",
                                                    "resume_all_effects"}));
    host.frames(10);
    EXPECT_GT(Director::instance().time(), before);
}

// The launch happens with sound on and the switch is turned off afterwards, so an application that
// remembered the launch setting would fail. Three rounds show that repeating the cycle changes
// nothing.
TEST_F(GameAppTest, BackgroundAndForegroundMakeNoAudioCallWithSoundOff) {
    game_native_init(nullptr);
    HeadlessDriver host(768, 1024);
    ASSERT_TRUE(host.launch(*g_game_app));
    host.frames(10);
    AudioEngine::instance().clearRecord();
    MUSIC = 0;  // as the salon's sound item leaves it

    for (int round = 0; round < 3; ++round) {
        host.background();
        EXPECT_FALSE(Director::instance().isAnimating());
        host.frames(5);
        host.foreground();
        EXPECT_TRUE(Director::instance().isAnimating());
        host.frames(5);
    }
    EXPECT_TRUE(engine::sessionRecord().audioCalls().empty());
}

TEST_F(GameAppTest, NativeInitLogsOneLineAndReplacesTheApplication) {
    game_native_init(nullptr);
    // Used only before the second initialisation, which replaces the object it points to.
    GameApp* first = g_game_app.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Application::instance(), first);

    game_native_init(nullptr);
    ASSERT_NE(g_game_app, nullptr);
    EXPECT_EQ(Application::instance(), g_game_app.get()) << "the new application is the current one";

    int mainLines = 0;
    for (const LogLine& line : engine::sessionRecord().logLines()) {
        // Other tags are passed over; each line tagged main must name game_native_init, and the
        // two initialisations must add up to two such lines.
        if (line.tag != "main") continue;
        ++mainLines;
        EXPECT_NE(line.text.find("game_native_init"), std::string::npos) << line.text;
    }
    EXPECT_EQ(mainLines, 2) << "one line per initialisation";
}

// The scenario runner's second launch: initialisation and launch again, with the engine carrying on.
TEST_F(GameAppTest, SecondLaunchInTheSameProcessShowsAFreshTitle) {
    salon_script::Session session({SALON_ASSET_DIR});
    ASSERT_EQ(session.run("screen 1080 1920\nlaunch\nwait 2.5\ntap 530 70\nwait 1\nlaunch\nframes 2\n"),
              salon_script::kOk)
        << session.lastErrors();
    // Initialisation is logged by both launches, while the single tap falls in the first one and
    // must give one button sound and one rating request.
    EXPECT_EQ(session.value("count.log.game_native_init"), 2);
    EXPECT_EQ(session.value("count.effect.Button.mp3"), 1);
    EXPECT_EQ(session.value("count.host.openRateGame"), 1);
    EXPECT_EQ(session.value("count.host.BackButtonClicked"), 0);

    // The same session continues, so the first checks come 62 frames after the second launch, when
    // the button must still be right of the 576 wide view. After 90 more frames it must be at its
    // resting place. A title left from the first launch, over 3.5 seconds old, would already have
    // its button there and fail the earlier check.
    ASSERT_EQ(session.run("wait 1\nexpect scene == title\nexpect visible_size == [576,1024]\n"
                          "expect play_btn.x > 576\nwait 1.5\nexpect play_btn.x == 294.738625\n"),
              salon_script::kOk)
        << session.lastErrors();
    EXPECT_EQ(Application::instance(), g_game_app.get());
}

}  // namespace
