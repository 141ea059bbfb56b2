// The headless host: the launch order, input through the dispatcher, background and foreground, and
// that the same input gives the same state.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "platform/core/application.h"
#include "platform/core/headless.h"

namespace {

using namespace engine;

// Runs a small application under HeadlessDriver and checks the order of its hooks and the effect
// of its input. TestApp notes hook, touch and key calls in calls, while a touch moves box and a
// drag turns it, so a test can read both the order of events and the state they leave. A test
// makes the application, then the host, launches it, feeds touches in pixels and steps frames by
// hand.
struct TestApp : Application {
    std::vector<std::string> calls;
    Ptr<Node> box;
    void initContextAttributes() override {
        calls.push_back("attributes");
        ContextAttributes a;
        GLView::setContextAttributes(a);
    }
    bool launch() override {
        calls.push_back("launch");
        Director& d = Director::instance();
        if (!d.view()) d.setView(GLView::create("test"));
        d.view()->setDesignResolutionSize(768, 1024, ResolutionPolicy::kFixedHeight);
        Ptr<Scene> s = Scene::create();
        Ptr<Layer> layer = make<Layer>();
        layer->init();
        s->addChild(layer);
        box = Node::create();
        layer->addChild(box);
        auto l = TouchListener::create();
        l->onBegan = [this](Touch& t) {
            calls.push_back("began");
            box->runAction(MoveTo::create(0.5f, t.location()));
            return true;
        };
        // Adds to the present rotation instead of setting it from the touch, so a lost or repeated
        // move shows in the final angle.
        l->onMoved = [this](Touch& t) { box->setRotation(box->rotation() + t.location().x * 0.01f); };
        l->onCancelled = [this](Touch&) { calls.push_back("cancelled"); };
        events().addListener(l, layer.get());
        auto k = KeyListener::create();
        k->onKeyPressed = [this](int c) { calls.push_back("press " + std::to_string(c)); };
        k->onKeyReleased = [this](int c) { calls.push_back("release " + std::to_string(c)); };
        events().addListener(k, layer.get());
        d.runWithScene(s);
        return true;
    }
    void enterBackground() override {
        calls.push_back("background");
        Director::instance().stopAnimation();
    }
    void enterForeground() override {
        calls.push_back("foreground");
        Director::instance().startAnimation();
    }
    static EventDispatcher& events() { return Director::instance().events(); }
};

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setEcho(false);
        Director::instance().reset();
    }
    void TearDown() override {
        Director::instance().reset();
        // The default frame size is static and outlives a test, so it goes back to 768 x 1024 for
        // whichever test runs next.
        GLView::setDefaultFrameSize(768, 1024);
    }
};

TEST_F(HeadlessTest, LaunchAsksForAttributesFirstAndUsesTheFrameSize) {
    TestApp app;
    HeadlessDriver host(1080, 1920);
    EXPECT_EQ(Application::instance(), &app);
    ASSERT_TRUE(host.launch(app));
    EXPECT_EQ(app.calls, (std::vector<std::string>{"attributes", "launch"}));
    EXPECT_EQ(Director::instance().view()->frameSize(), Size(1080, 1920));
    // Fixed height sets the scale to 1920 / 1024 = 1.875 pixels a point, so the visible width is
    // 1080 / 1.875 = 576.
    EXPECT_EQ(Director::instance().visibleSize(), Size(576, 1024));
}

TEST_F(HeadlessTest, TouchesArePixelsThroughTheDispatcher) {
    TestApp app;
    HeadlessDriver host(1080, 1920);
    host.launch(app);
    host.touchDown({540, 960});
    // (540, 960) pixels is (288, 512) points, the centre of the view, where flipping y changes
    // nothing. The 30 frames must cover the 0.5 second move before the position is read.
    host.frames(30);
    host.touchUp({540, 960});
    EXPECT_NEAR(app.box->position().x, 288, 1e-3);
    EXPECT_NEAR(app.box->position().y, 512, 1e-3);
    host.key(kKeyBack);
    EXPECT_EQ(app.calls.back(), "release 6");
    EXPECT_EQ(app.calls[app.calls.size() - 2], "press 6");
}

TEST_F(HeadlessTest, BackgroundCancelsTheFingerFirstAndStopsTime) {
    TestApp app;
    HeadlessDriver host(768, 1024);
    host.launch(app);
    host.frames(2);
    host.touchDown({100, 100});
    // The finger is still down here. The cancel has to reach the listener before enterBackground()
    // runs, and calls must hold the two in that order.
    host.background();
    EXPECT_EQ(app.calls,
              (std::vector<std::string>{"attributes", "launch", "began", "cancelled", "background"}));
    const double t = Director::instance().time();
    host.frames(100);
    EXPECT_EQ(Director::instance().time(), t);
    host.foreground();
    host.frames(1);
    EXPECT_EQ(Director::instance().time(), t);  // the restart frame is a zero step
    host.frames(1);
    EXPECT_GT(Director::instance().time(), t);
    EXPECT_EQ(app.calls.back(), "foreground");
}

// Position and rotation after a scripted session.
std::pair<Vec2, float> session() {
    // Called twice within one test, with no SetUp() between the calls, so it has to start from a
    // fresh Director itself.
    Director::instance().reset();
    TestApp app;
    HeadlessDriver host(720, 1280);
    host.launch(app);
    host.frames(3);
    for (int i = 0; i < 20; ++i) {
        host.touchDown({float(10 * i), float(700 - 5 * i)});
        host.frames(1);
        // x is 20 * i pixels, or 16 * i points at 1280 / 1024 = 1.25 pixels a point, so a move
        // adds 0.16 * i to the rotation: about 30.4 degrees over the 20 rounds.
        host.touchMove({float(20 * i), float(600 + i)});
        host.frames(2);
        host.touchUp({float(20 * i), float(600 + i)});
        host.frames(i % 3);
    }
    host.frames(40);
    return {app.box->position(), app.box->rotation()};
}

TEST_F(HeadlessTest, TheSameInputGivesTheSameState) {
    auto a = session();
    auto b = session();
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
}

TEST_F(HeadlessTest, ApplicationInstanceFollowsTheLastOne) {
    {
        TestApp first;
        {
            TestApp second;
            EXPECT_EQ(Application::instance(), &second);
        }
        // The end of second leaves no application, although first is still alive: the instance
        // does not fall back to an earlier one.
        EXPECT_EQ(Application::instance(), nullptr);
    }
    HeadlessDriver host(768, 1024);
    host.background();  // no application: nothing happens
    host.foreground();
}

}  // namespace
