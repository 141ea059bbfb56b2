// The scene runner: running and replacing scenes, the fade, input during a fade, pause, stopping and
// restarting the frame loop, deferred release and reset.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "platform/core/menu.h"

namespace {

using namespace engine;
using coretest::kStep;

// Steps the director frame by frame and checks when scenes are swapped, how a fade runs, which
// input it lets through and how game time adds up. A requested scene takes over only when a frame
// runs, so the tests call frames between a request and its check. Stages write their entering and
// leaving to a shared trace, which gives the exact order of a swap. A second fixture adds a button
// and a key listener that both start a fade, to count how often input gets through. Steps are a
// sixtieth of a second, so a fade of 0.5 takes 30 of them.
struct Stage : Scene {
    // Borrowed from the fixture. A stage without a trace runs silently.
    std::vector<std::string>* trace = nullptr;
    std::string name;
    void onEnter() override {
        Scene::onEnter();
        if (trace) trace->push_back(name + ":enter");
    }
    void onExit() override {
        // Written before the base class leaves, just as entering is written after the base class
        // has entered, so both entries are made while the scene counts as entered.
        if (trace) trace->push_back(name + ":exit");
        Scene::onExit();
    }
};

class DirectorTest : public coretest::CoreTest {
  protected:
    // Sets the trace and name before the scene can be entered, so that no entry is missed or left
    // unnamed.
    Ptr<Stage> stage(const std::string& name) {
        Ptr<Stage> s = make<Stage>();
        s->trace = &trace;
        s->name = name;
        return s;
    }
    std::vector<std::string> trace;
    using V = std::vector<std::string>;
};

TEST_F(DirectorTest, PlainReplaceHappensAtTheEndOfTheFrame) {
    Ptr<Stage> a = stage("a"), b = stage("b"), c = stage("c");
    director().replaceScene(a);
    frames(1);
    EXPECT_EQ(director().runningScene(), a.get());
    director().replaceScene(b);
    director().replaceScene(c);  // the second request wins
    // A request changes nothing until a frame has run, so code later in the same frame still sees
    // the old scene.
    EXPECT_EQ(director().runningScene(), a.get());
    frames(1);
    EXPECT_EQ(director().runningScene(), c.get());
    // b was replaced while still waiting, so it neither enters nor exits.
    EXPECT_EQ(trace, (V{"a:enter", "a:exit", "c:enter"}));
    EXPECT_FALSE(b->isRunning());
}

TEST_F(DirectorTest, FadeEntersTheNewSceneAtOnceAndDropsTheOldAtTheEnd) {
    Ptr<Stage> title = stage("title");
    director().replaceScene(title);
    frames(1);
    trace.clear();
    Ptr<Stage> salon = stage("salon");
    director().replaceScene(TransitionFade::create(0.5f, salon));
    // This frame only starts the fade. None of its time has passed yet, so the cover is still at 0
    // below.
    frames(1);
    EXPECT_TRUE(director().isInTransition());
    EXPECT_EQ(trace, (V{"salon:enter"}));
    EXPECT_TRUE(title->isRunning());
    // While a fade runs, the running scene is the transition itself, not the scene it leads to.
    auto* fade = dynamic_cast<TransitionFade*>(director().runningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->coverOpacity(), 0);
    // 15 steps are 0.25 of the 0.5 seconds. The cover is fully opaque at the halfway point, where
    // the scenes change places behind it.
    frames(15);
    EXPECT_NEAR(fade->coverOpacity(), 255, 1);
    // 15 and 14 make 29 of 30 steps, so the fade is one frame short of its end and the old scene
    // still runs.
    frames(14);
    EXPECT_TRUE(director().isInTransition());
    frames(1);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(director().runningScene(), salon.get());
    EXPECT_EQ(trace, (V{"salon:enter", "title:exit"}));
    EXPECT_FALSE(title->isRunning());
}

TEST_F(DirectorTest, FadeDrawsTheOutgoingThenTheIncomingUnderACover) {
    coretest::TraceCanvas canvas;
    auto pic = [](const char* n) {
        // 2 by 2 pixels of four bytes each make the 16 bytes.
        return Sprite::createWithTexture(Texture::fromPixels(n, 2, 2, std::vector<std::uint8_t>(16, 255)));
    };
    Ptr<Scene> a = Scene::create(), b = Scene::create();
    auto pa = pic("old"), pb = pic("new");
    pa->setPosition(10, 10);
    pb->setPosition(10, 10);
    a->addChild(pa);
    b->addChild(pb);
    director().replaceScene(a);
    frames(1);
    director().replaceScene(TransitionFade::create(1.0f, b));
    // Set after the first scene has had its frame, so the canvas sees only what is drawn from the
    // fade onwards.
    director().setCanvas(&canvas);
    // The fade lasts 60 steps with its middle at 30. Ten frames fall in the first half, and the 40
    // after them reach well into the second.
    frames(10);
    EXPECT_EQ(canvas.quads.back(), "old");
    frames(40);
    EXPECT_EQ(canvas.quads.back(), "new");
    EXPECT_FALSE(canvas.fills.empty());
    // The canvas is a local, so the director has to let go of it before the test returns.
    director().setCanvas(nullptr);
}

// A title with a play button that fades to a new salon, as the game's title does.
class PlayButtonTest : public DirectorTest {
  protected:
    void SetUp() override {
        DirectorTest::SetUp();
        // Puts the button's picture in the cache under its file name, so no image file is needed.
        // 100 by 100 pixels of four bytes are the 40000 bytes.
        director().textureCache().add(
            "play.png", Texture::fromPixels("play.png", 100, 100, std::vector<std::uint8_t>(40000)));
        auto play = MenuItemImage::create("play.png", "play.png", [this](MenuItem*) {
            // Counts how often the callback runs, not how many scenes were entered, so a second
            // request that merely replaced the first would still show.
            ++salonsMade;
            director().replaceScene(TransitionFade::create(0.5f, Scene::create()));
        });
        Ptr<Layer> layer = make<Layer>();
        layer->init();
        // A menu sits at the middle of the visible area, here 768 by 1024, so a tap at (384, 512)
        // hits the button.
        layer->addChild(Menu::create({play}));
        auto keys = KeyListener::create();
        // Releasing any key does the same as the button, giving the tests a second way to ask for
        // a salon.
        keys->onKeyReleased = [this](int) {
            ++salonsMade;
            director().replaceScene(TransitionFade::create(0.5f, Scene::create()));
        };
        events().addListener(keys, layer.get());
        scene->addChild(layer);
    }
    int salonsMade = 0;
};

TEST_F(PlayButtonTest, ADoubleTapDuringTheFadeMakesOneSalon) {
    tap({384, 512});
    frames(5);
    // Five frames into a fade of 30 steps, with the old button still on screen.
    tap({384, 512});
    frames(30);
    EXPECT_EQ(salonsMade, 1);
}

TEST_F(PlayButtonTest, TwoTapsBeforeTheNextFrameMakeOneSalon) {
    tap({384, 512});
    // No frame has run since the first tap, so the fade has not begun. The request alone has to
    // shut out this tap and the key below.
    tap({384, 512});
    events().keyReleased(kKeyBack);
    frames(60);
    EXPECT_EQ(salonsMade, 1);
}

TEST_F(PlayButtonTest, InputComesBackWhenTheFadeIsOver) {
    tap({384, 512});
    // One frame to start the fade and 30 to run it, the fewest after which input is back.
    frames(31);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_TRUE(events().isEnabled());
    // The new scene takes touches (and the old title's button is gone with it).
    auto l = TouchListener::create();
    int got = 0;
    // The comma counts the touch and then returns true, which claims it.
    l->onBegan = [&](Touch&) { return ++got, true; };
    events().addListener(l, director().runningScene());
    tap({384, 512});
    EXPECT_EQ(got, 1);
    EXPECT_EQ(salonsMade, 1);
}

TEST_F(PlayButtonTest, AFingerHeldThroughTheFadeIsDropped) {
    down({10, 10});  // on the layer, claimed by no one
    // Starts the fade by key while the finger is still down, which makes the one salon counted
    // below.
    events().keyReleased(kKeyBack);
    frames(40);
    // This finger was dropped with the old scene, so its late release must neither reach a
    // listener nor leave a touch marked as active.
    up({10, 10});  // the old finger lifts after the fade
    tap({384, 512});
    EXPECT_EQ(salonsMade, 1);  // the old title is gone, nothing more is made
    EXPECT_FALSE(events().isTouchActive());
}

TEST_F(DirectorTest, PauseStopsGameTimeButKeepsDrawing) {
    coretest::TraceCanvas canvas;
    director().setCanvas(&canvas);
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    // 60 points in one second is one point per step, so positions below can be read as numbers of
    // steps.
    n->runAction(MoveTo::create(1.0f, {60, 0}));
    frames(30);
    const double t = director().time();
    director().pause();
    EXPECT_TRUE(director().isPaused());
    frames(30);
    EXPECT_EQ(director().time(), t);
    EXPECT_NEAR(n->position().x, 30, 1e-3);
    // 30 running and 30 paused frames are all drawn.
    EXPECT_EQ(canvas.frames, 60);
    director().resume();
    frames(30);
    EXPECT_EQ(n->position(), Vec2(60, 0));
    director().setCanvas(nullptr);
}

TEST_F(DirectorTest, StoppedLoopPassesNoTimeAndTheRestartDoesNotCatchUp) {
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    n->runAction(MoveTo::create(1.0f, {60, 0}));
    frames(30);
    const double t = director().time();
    const long f = director().frameCount();
    director().stopAnimation();
    EXPECT_FALSE(director().isAnimating());
    // With the loop stopped, neither these frames nor the long step after them may count as frames
    // or add time.
    frames(100);
    director().mainLoop(50.0f);  // a host measuring the time spent in the background
    EXPECT_EQ(director().frameCount(), f);
    EXPECT_EQ(director().time(), t);
    director().startAnimation();
    // Taken at face value, 50 seconds would finish the one-second move at once. The node has to
    // stay at 30 and reach 31 with the next normal step.
    director().mainLoop(50.0f);  // the first frame after the restart is a zero step
    EXPECT_EQ(director().time(), t);
    EXPECT_NEAR(n->position().x, 30, 1e-3);
    frames(1);
    EXPECT_NEAR(director().time(), t + kStep, 1e-9);
    EXPECT_NEAR(n->position().x, 31, 1e-3);
}

TEST_F(DirectorTest, TimeIsTheSumOfSteps) {
    frames(60);
    EXPECT_NEAR(director().time(), 60.0 * kStep, 1e-9);
    EXPECT_EQ(director().frameCount(), 60);
    director().mainLoop(-1.0f);  // a clock going backwards is a zero step
    EXPECT_NEAR(director().time(), 60.0 * kStep, 1e-9);
}

TEST_F(DirectorTest, ReleaseLaterKeepsAnObjectUntilTheFrameEnds) {
    struct Probe : Object {
        bool* gone;
        explicit Probe(bool* g) : gone(g) {}
        ~Probe() override { *gone = true; }
    };
    bool gone = false;
    // The temporary reference ends with this statement, leaving the director to hold the object
    // until the next frame has run.
    director().releaseLater(Ptr<Object>(new Probe(&gone)));
    EXPECT_FALSE(gone);
    frames(1);
    EXPECT_TRUE(gone);
}

TEST_F(DirectorTest, ResetEndsEverything) {
    Ptr<Node> n = Node::create();
    scene->addChild(n);
    n->runAction(RepeatForever::create(RotateBy::create(1, 10)));
    // Due after one second but only two frames run, so the timer is still pending when reset has
    // to remove it.
    n->scheduleOnce([](float) {}, 1.0f, "x");
    events().addListener(TouchListener::create(), n.get());
    director().textureCache().add("k", Texture::placeholder("k"));
    frames(2);
    director().reset();
    EXPECT_EQ(director().runningScene(), nullptr);
    // The test and its fixture still hold the node and the scene, so both outlive the reset and
    // can be asked whether they were left properly.
    EXPECT_FALSE(n->isRunning());
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(director().actionManager().total(), 0u);
    EXPECT_EQ(director().scheduler().timerCount(), 0u);
    EXPECT_EQ(events().listenerCount(), 0u);
    EXPECT_EQ(director().textureCache().count(), 0u);
    EXPECT_EQ(director().view(), nullptr);
    EXPECT_EQ(director().time(), 0);
    frames(3);  // nothing runs, nothing breaks
}

TEST_F(DirectorTest, LayerFillsTheVisibleAreaFromTheOrigin) {
    director().view()->setFrameSize(1080, 1920);
    director().view()->setDesignResolutionSize(768, 1024, ResolutionPolicy::kFixedHeight);
    // Made after the view is changed, because init takes its size from the visible area of that
    // moment.
    Ptr<Layer> layer = make<Layer>();
    EXPECT_TRUE(layer->init());
    // The fixed height gives a scale of 1920 / 1024 = 1.875, and 1080 / 1.875 = 576 points of
    // width.
    EXPECT_EQ(layer->contentSize(), Size(576, 1024));
    EXPECT_EQ(layer->anchorPoint(), Vec2(0, 0));
    EXPECT_EQ(layer->position(), Vec2(0, 0));
    scene->addChild(layer);
    Ptr<Node> n = Node::create();
    n->setPosition(100, 200);
    layer->addChild(n);
    EXPECT_EQ(n->convertToWorldSpace({0, 0}), Vec2(100, 200));  // the layer's space is the scene's
    // Half of 576 by 1024, the middle of the visible area and not of the 768 by 1024 design size.
    EXPECT_EQ(Menu::create({})->position(), Vec2(288, 512));
}

TEST_F(DirectorTest, SettingsAreKept) {
    director().setAnimationInterval(1.0f / 60.0f);
    director().setDisplayStats(false);
    EXPECT_FLOAT_EQ(director().animationInterval(), 0.016666668f);
    EXPECT_FALSE(director().displayStats());
    EXPECT_EQ(director().visibleSize(), Size(768, 1024));
    EXPECT_EQ(director().visibleOrigin(), Vec2(0, 0));
}

}  // namespace
