// Actions: easing curves, when an action reaches its end value, how composites share out time, frame
// animations, actions that change the tree while they run, and every state each kind of action goes
// through (not started, running, done, stopped mid-way, cloned).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>

#include "core_fixture.h"
#include "platform/core/actions.h"
#include "platform/core/easing.h"
#include "platform/core/sprite.h"

namespace {

using namespace engine;
using coretest::kStep;

// One point on one curve: `t` goes in and `expected` has to come out. `name` appears only in the
// failure message.
struct EaseCase {
    const char* name;
    float (*curve)(float);
    float t, expected;
};

// `TestWithParam` brings its own test base class, which is enough here because the curves are
// plain functions and need no scene.
class EaseTest : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTest, ValueAt) {
    const EaseCase c = GetParam();
    // The tolerance covers expected values rounded to seven decimals. For backIn at 0.5 the closed
    // form t²((s + 1)t - s) gives 0.25 x (1.35079 - 1.70158) = -0.0876975, and backOut mirrors it
    // as 1 - backIn(1 - t) = 1.0876975.
    EXPECT_NEAR(c.curve(c.t), c.expected, 1e-5) << c.name << " at " << c.t;
}

// Values from the closed forms with s = 1.70158 (2.5949095 for in-out).
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseTest,
    ::testing::Values(EaseCase{"linear", ease::linear, 0.3f, 0.3f}, EaseCase{"backIn", ease::backIn, 0, 0},
                      EaseCase{"backIn", ease::backIn, 0.5f, -0.0876975f},
                      EaseCase{"backIn", ease::backIn, 0.2f, -0.0464506f},
                      EaseCase{"backIn", ease::backIn, 1, 1}, EaseCase{"backOut", ease::backOut, 0, 0},
                      EaseCase{"backOut", ease::backOut, 0.5f, 1.0876975f},
                      EaseCase{"backOut", ease::backOut, 0.8f, 1.0464506f},
                      EaseCase{"backOut", ease::backOut, 1, 1}, EaseCase{"backInOut", ease::backInOut, 0, 0},
                      EaseCase{"backInOut", ease::backInOut, 0.25f, -0.0996818f},
                      EaseCase{"backInOut", ease::backInOut, 0.5f, 0.5f},
                      EaseCase{"backInOut", ease::backInOut, 0.75f, 1.0996818f},
                      EaseCase{"backInOut", ease::backInOut, 1, 1},
                      EaseCase{"sineIn", ease::sineIn, 0.5f, 0.2928932f},
                      EaseCase{"sineOut", ease::sineOut, 0.5f, 0.7071068f},
                      EaseCase{"sineInOut", ease::sineInOut, 0.25f, 0.1464466f}));

// Compared exactly, unlike the points above: a curve one rounding step off at 1 could leave an
// eased action beside its target instead of on it.
TEST(EaseEndsTest, EveryCurveLandsExactlyOnItsEnds) {
    // The braced list compiles only while every entry has the same function type. A new curve has
    // to be added here by hand to be covered.
    for (auto* f : {ease::linear, ease::sineIn, ease::sineOut, ease::sineInOut, ease::backIn, ease::backOut,
                    ease::backInOut}) {
        EXPECT_EQ(f(0.0f), 0.0f);
        EXPECT_EQ(f(1.0f), 1.0f);
    }
}

// Shared base of the action tests: it supplies nodes already in the scene and counts time in whole
// frames, 60 to the second in all the expected counts below.
class ActionTest : public coretest::CoreTest {
  protected:
    // The scene holds a reference of its own, so dropping the returned pointer does not destroy
    // the node; it has to be removed from its parent as well.
    Ptr<Node> node() {
        Ptr<Node> n = Node::create();
        scene->addChild(n);
        return n;
    }
    // Frames until the node has no action left (runs at most `limit`).
    int framesUntilIdle(Node* n, int limit = 1000) {
        // The frame runs before the check, so the smallest possible answer is 1, even for an
        // action that takes no time.
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (n->numberOfRunningActions() == 0) return i;
        }
        // No case expects -1, so an action that never ends fails its comparison instead of hanging
        // the test.
        return -1;
    }
};

struct TimingCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture. The action is built
    // when the test calls it, not when the table is registered.
    Ptr<Action> (*make)();
    int frames;  // frames until it is done, started between two frames
};

// `ActionTest` already derives from the gtest base class, so the parameter comes in through
// `WithParamInterface`; `TestWithParam` would add that base a second time.
class ActionTimingTest : public ActionTest, public ::testing::WithParamInterface<TimingCase> {};

// The clock has already moved when the action starts, so one that measured its time from zero
// instead of from its own start would end too early.
TEST_P(ActionTimingTest, EndsOnTheFirstFrameAtOrPastItsDuration) {
    const TimingCase c = GetParam();
    frames(3);  // not at time 0
    Ptr<Node> n = node();
    n->runAction(c.make());
    EXPECT_EQ(framesUntilIdle(n.get()), c.frames) << c.what;
}

// The expected count is the duration times 60, and at least 1: 0.25 s is 15 frames. 0.3 has no
// exact binary form, so its 18 also checks that rounding costs no extra frame. The animation row
// runs on a plain node, not a sprite, and still has to last 2 x 0.2 x 2 = 0.8 s, which is 48
// frames.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionTimingTest,
    ::testing::Values(
        TimingCase{"move 1 s",
                   []() -> Ptr<Action> {
                       return MoveTo::create(1.0f, {10, 0});
                   },
                   60},
        TimingCase{"move 0.5 s",
                   []() -> Ptr<Action> {
                       return MoveTo::create(0.5f, {10, 0});
                   },
                   30},
        TimingCase{"scale 0.25 s", []() -> Ptr<Action> { return ScaleTo::create(0.25f, 2); }, 15},
        TimingCase{"fade 1.5 s", []() -> Ptr<Action> { return FadeOut::create(1.5f); }, 90},
        TimingCase{"3 s shower", []() -> Ptr<Action> { return DelayTime::create(3.0f); }, 180},
        TimingCase{"zero length",
                   []() -> Ptr<Action> {
                       // A duration of 0 leaves no elapsed / duration ratio to work with, yet the
                       // action still has to finish after one frame.
                       return MoveTo::create(0, {1, 1});
                   },
                   1},
        TimingCase{"0.3 s between frames", []() -> Ptr<Action> { return DelayTime::create(0.3f); }, 18},
        TimingCase{"sequence 0.5 + 0.5",
                   []() -> Ptr<Action> {
                       return Sequence::create({MoveTo::create(0.5f, {1, 0}), MoveTo::create(0.5f, {2, 0})});
                   },
                   60},
        // Leftover time carries: eight 0.075 s steps take 36 frames, not 8 x 5.
        TimingCase{"sequence carries leftover",
                   []() -> Ptr<Action> {
                       std::vector<Ptr<Action>> v;
                       // Each delay is 4.5 frames long, so every second one starts between two
                       // frames. Dropping the half frame left over at each boundary would stretch
                       // each step to 5 frames, 40 in all.
                       for (int i = 0; i < 8; ++i) v.push_back(DelayTime::create(0.075f));
                       return Sequence::create(v);
                   },
                   36},
        TimingCase{"spawn lasts its longest",
                   []() -> Ptr<Action> {
                       // The move is over at frame 30, but the node counts as idle only when the
                       // longer fade ends at frame 60.
                       return Spawn::create({MoveTo::create(0.5f, {1, 0}), FadeOut::create(1.0f)});
                   },
                   60},
        TimingCase{"repeat 4 x 0.25",
                   []() -> Ptr<Action> {
                       return Repeat::create(MoveBy::create(0.25f, {10, 0}), 4);
                   },
                   60},
        TimingCase{"repeat carries leftover",
                   []() -> Ptr<Action> { return Repeat::create(DelayTime::create(0.075f), 8); }, 36},
        TimingCase{"eased",
                   []() -> Ptr<Action> {
                       // Easing bends the value over time and leaves the duration alone: 1.5 s is
                       // still 90 frames.
                       return easeBackOut(MoveTo::create(1.5f, {1, 1}));
                   },
                   90},
        TimingCase{
            "animation 2 frames x 0.2 x 2 loops",
            []() -> Ptr<Action> { return Animate::create(Animation::fromPattern("f%d.png", 1, 2, 0.2f, 2)); },
            48},
        TimingCase{"instant", []() -> Ptr<Action> { return CallFunc::create([] {}); }, 1}));

// `MoveTo` is given only its target, so the start has to be read from the node, here (60, 0).
TEST_F(ActionTest, InterpolatesFromTheValueAtStartAndLandsOnTheEnd) {
    Ptr<Node> n = node();
    n->setPosition(60, 0);
    n->runAction(MoveTo::create(1.0f, {0, 120}));
    frames(1);  // the first step already uses the frame's time
    // One frame is 1/60 of the way: x goes from 60 to 59 and y from 0 to 2.
    EXPECT_NEAR(n->position().x, 59, 1e-3);
    EXPECT_NEAR(n->position().y, 2, 1e-3);
    frames(29);
    EXPECT_NEAR(n->position().x, 30, 1e-3);
    frames(30);
    // In-between values get a tolerance, but the end value is compared exactly.
    EXPECT_EQ(n->position(), Vec2(0, 120));
}

struct EndCase {
    const char* what;
    Ptr<Action> (*make)();
    // Receives the node once the action has run its full length, and checks only the properties
    // that the action in its row sets.
    void (*check)(const Node&);
};

class ActionEndTest : public ActionTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(ActionEndTest, EndValueAfterItsDuration) {
    const EndCase c = GetParam();
    Ptr<Node> n = node();
    // The start values are deliberately not the defaults, so relative and absolute actions give
    // different results: `MoveBy` (10, -5) has to end at (15, 0), not at (10, -5).
    n->setPosition(5, 5);
    n->setScale(2, 3);
    n->setRotation(350);
    n->setOpacity(100);
    Ptr<Action> a = c.make();
    n->runAction(a);
    // Whole frames needed for the duration. The 1e-3 forgives rounding, since a product a hair
    // above 18 would otherwise become 19 frames. A zero duration gives ceil(-0.001) = 0, and `max`
    // raises that to the one frame every action needs.
    frames(std::max(1, int(std::ceil(a->duration() * 60.0f - 1e-3f))));
    SCOPED_TRACE(c.what);
    c.check(*n);
    EXPECT_EQ(n->numberOfRunningActions(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ActionEndTest,
    ::testing::Values(
        EndCase{"move to",
                []() -> Ptr<Action> {
                    // Neither target coordinate is a round number, so landing on them exactly
                    // shows that no rounding from the in-between steps is left in the result.
                    return MoveTo::create(0.7f, {123.4f, -5.5f});
                },
                [](const Node& n) { EXPECT_EQ(n.position(), Vec2(123.4f, -5.5f)); }},
        EndCase{"move by",
                []() -> Ptr<Action> {
                    return MoveBy::create(0.5f, {10, -5});
                },
                [](const Node& n) { EXPECT_EQ(n.position(), Vec2(15, 0)); }},
        EndCase{"scale to uniform", []() -> Ptr<Action> { return ScaleTo::create(0.4f, 0.75f); },
                [](const Node& n) {
                    // The axes start unequal, at 2 and 3, so both reaching 0.75 shows that the
                    // single-value form sets each of them.
                    EXPECT_EQ(n.scaleX(), 0.75f);
                    EXPECT_EQ(n.scaleY(), 0.75f);
                }},
        EndCase{"scale to per axis", []() -> Ptr<Action> { return ScaleTo::create(0.4f, 0.9f, 1.1f); },
                [](const Node& n) {
                    EXPECT_EQ(n.scaleX(), 0.9f);
                    EXPECT_EQ(n.scaleY(), 1.1f);
                }},
        EndCase{"scale by", []() -> Ptr<Action> { return ScaleBy::create(0.5f, 1.5f); },
                [](const Node& n) {
                    // The factor applies to each axis's own start value: 2 x 1.5 = 3 and 3 x 1.5 =
                    // 4.5.
                    EXPECT_FLOAT_EQ(n.scaleX(), 3);
                    EXPECT_FLOAT_EQ(n.scaleY(), 4.5f);
                }},
        EndCase{"rotate to", []() -> Ptr<Action> { return RotateTo::create(0.5f, 10); },
                [](const Node& n) { EXPECT_EQ(n.rotation(), 10); }},
        EndCase{"rotate by", []() -> Ptr<Action> { return RotateBy::create(0.5f, -20); },
                [](const Node& n) { EXPECT_EQ(n.rotation(), 330); }},
        EndCase{"fade in", []() -> Ptr<Action> { return FadeIn::create(0.3f); },
                [](const Node& n) { EXPECT_EQ(n.opacity(), 255); }},
        EndCase{"fade out", []() -> Ptr<Action> { return FadeOut::create(0.3f); },
                [](const Node& n) { EXPECT_EQ(n.opacity(), 0); }},
        EndCase{"fade to", []() -> Ptr<Action> { return FadeTo::create(0.3f, 254); },
                [](const Node& n) { EXPECT_EQ(n.opacity(), 254); }},
        EndCase{"eased move",
                []() -> Ptr<Action> {
                    // The curve swings past the target before the end, so this row checks that the
                    // last step comes back to it exactly.
                    return easeBackInOut(MoveTo::create(1.5f, {512.788025f, 765.5835f}));
                },
                [](const Node& n) { EXPECT_EQ(n.position(), Vec2(512.788025f, 765.5835f)); }},
        EndCase{"eased scale", []() -> Ptr<Action> { return easeBackOut(ScaleTo::create(0.3f, 1)); },
                [](const Node& n) { EXPECT_EQ(n.scaleX(), 1); }},
        EndCase{"place and hide",
                []() -> Ptr<Action> {
                    // Both members are instant, so this row gets a single frame and both have to
                    // take effect within it.
                    return Sequence::create({Place::create({1, 2}), Show::create(false)});
                },
                [](const Node& n) {
                    EXPECT_EQ(n.position(), Vec2(1, 2));
                    EXPECT_FALSE(n.isVisible());
                }}));

// From 350 to 10 the short way is +20, so halfway is 350 + 10 = 360, and the value is not wrapped
// to 0 on the way. From 2 to -2 it is -4, which passes 0 and ends on -2 rather than 358.
TEST_F(ActionTest, RotateToTakesTheShorterWay) {
    Ptr<Node> n = node();
    n->setRotation(350);
    n->runAction(RotateTo::create(1.0f, 10));
    frames(30);
    EXPECT_NEAR(n->rotation(), 360, 1e-3);  // through 0, not back through 180
    // The first rotation is only halfway through, and left running it would go on writing the
    // angle during the second.
    n->stopAllActions();
    n->setRotation(2);
    n->runAction(RotateTo::create(0.5f, -2));
    frames(15);
    EXPECT_NEAR(n->rotation(), 0, 1e-3);
    frames(15);
    EXPECT_EQ(n->rotation(), -2);
}

TEST_F(ActionTest, EaseOvershootsInBetween) {
    Ptr<Node> n = node();
    // Scaling from 0 to 1 over one second makes the scale equal to the curve's value at that time,
    // so it can be compared with the curve directly: about 1.0877 at half time.
    n->setScale(0);
    n->runAction(easeBackOut(ScaleTo::create(1.0f, 1)));
    frames(30);
    EXPECT_NEAR(n->scaleX(), ease::backOut(30 * kStep), 1e-4);
    EXPECT_GT(n->scaleX(), 1.0f);
}

TEST_F(ActionTest, InstantActionsInASequenceRunInTheSameStep) {
    Ptr<Node> n = node();
    std::vector<std::string> log;
    // The two calls before the delay take no time, so the delay counts from the first frame and
    // ends at frame 30. The third call has to run in that same frame, not in the one after.
    n->runAction(Sequence::create({CallFunc::create([&] { log.push_back("a"); }),
                                   CallFunc::create([&] { log.push_back("b"); }), DelayTime::create(0.5f),
                                   CallFunc::create([&] { log.push_back("c"); })}));
    EXPECT_TRUE(log.empty());  // nothing runs inside runAction
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    // 29 frames have now passed, one short of the delay's 30.
    frames(28);
    EXPECT_EQ(log.size(), 2u);
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ActionTest, SequenceStartsEachStepFromWhereThePreviousLeftIt) {
    Ptr<Node> n = node();
    // `MoveBy` has to read its start when its turn comes. Taken when the sequence began, its start
    // would be (0, 0) and the end (0, 50) instead of (100, 50).
    n->runAction(Sequence::create({MoveTo::create(0.5f, {100, 0}), MoveBy::create(0.5f, {0, 50})}));
    frames(30);
    EXPECT_EQ(n->position().x, 100);
    EXPECT_NEAR(n->position().y, 0, 1e-4);  // the next step has just begun with the leftover time
    frames(15);
    // 15 of the second move's 30 frames have passed, which is half of 50.
    EXPECT_NEAR(n->position().y, 25, 1e-3);
    frames(15);
    EXPECT_EQ(n->position(), Vec2(100, 50));
}

TEST_F(ActionTest, SpawnRunsMembersTogether) {
    Ptr<Node> n = node();
    n->runAction(Spawn::create({MoveTo::create(0.5f, {100, 0}), FadeOut::create(1.0f)}));
    frames(30);
    EXPECT_EQ(n->position(), Vec2(100, 0));
    // Half of 255 is 127.5, so the tolerance accepts the whole number on either side.
    EXPECT_NEAR(n->opacity(), 127, 1);
    // The composite counts as one action on the node, however many members it has and although one
    // of them is already done.
    EXPECT_EQ(n->numberOfRunningActions(), 1);
    frames(30);
    EXPECT_EQ(n->opacity(), 0);
    EXPECT_EQ(n->numberOfRunningActions(), 0);
}

TEST_F(ActionTest, RepeatForeverRestartsWithoutDrift) {
    Ptr<Node> n = node();
    n->setScale(1);
    n->runAction(
        RepeatForever::create(Sequence::create({ScaleTo::create(2.0f, 0.9f), ScaleTo::create(2.0f, 1.0f)})));
    // Five cycles of 240 frames. The scale moves 0.1 in 120 frames, about 0.0008 a frame, so being
    // even one frame late at a turning point exceeds the 1e-4 tolerance.
    for (int cycle = 0; cycle < 5; ++cycle) {
        frames(120);
        EXPECT_NEAR(n->scaleX(), 0.9f, 1e-4) << cycle;
        frames(120);
        EXPECT_NEAR(n->scaleX(), 1.0f, 1e-4) << cycle;
    }
    EXPECT_EQ(n->numberOfRunningActions(), 1);
}

TEST_F(ActionTest, OneTemplateRunsOnSeveralNodes) {
    Ptr<Node> a = node(), b = node();
    b->setPosition(100, 0);
    Ptr<Action> move = MoveBy::create(0.5f, {10, 0});
    a->runAction(move);
    frames(15);
    // The same object is started a second time while its first run is halfway. This works because
    // `runAction` runs a copy, so each node has its own clock and start: `b` is at 100 + 10 x
    // 15/30 = 105.
    b->runAction(move);
    frames(15);
    EXPECT_EQ(a->position(), Vec2(10, 0));
    EXPECT_NEAR(b->position().x, 105, 1e-3);
}

TEST_F(ActionTest, ActionsWaitWhileTheNodeIsOutOfTheScene) {
    Ptr<Node> n = node();
    n->runAction(MoveTo::create(1.0f, {60, 0}));
    frames(30);
    // `n` still holds the node, so it outlives its removal with its action kept but not advancing.
    n->removeFromParent();
    frames(100);
    EXPECT_NEAR(n->position().x, 30, 1e-3);
    EXPECT_EQ(n->numberOfRunningActions(), 1);
    scene->addChild(n);
    // Only the 30 frames the move still lacked are needed; the 100 spent outside the scene do not
    // count.
    frames(30);
    EXPECT_EQ(n->position(), Vec2(60, 0));
}

TEST_F(ActionTest, StopActionAndStopAll) {
    Ptr<Node> n = node();
    // The returned pointer is to the running copy, which is what `stopAction` has to be given, not
    // the object passed in. It is used here while the action still runs; tests that look at an
    // action after its end hold it in a `Ptr`.
    Action* a = n->runAction(MoveTo::create(1.0f, {60, 0}));
    n->runAction(FadeOut::create(1.0f));
    frames(30);
    n->stopAction(a);
    frames(30);
    // The move stays where frame 30 left it, while the fade on the same node runs on to its end.
    EXPECT_NEAR(n->position().x, 30, 1e-3);
    EXPECT_EQ(n->opacity(), 0);
    n->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
    n->runAction(MoveBy::create(1.0f, {1, 1}));
    EXPECT_EQ(n->numberOfRunningActions(), 2);
    n->stopAllActions();
    EXPECT_EQ(n->numberOfRunningActions(), 0);
    // The manager's own count has to drop too, not just the node's.
    EXPECT_EQ(director().actionManager().total(), 0u);
}

TEST_F(ActionTest, ACallbackMayRemoveAndDestroyItsOwnNode) {
    Ptr<Node> holder = node();
    Node* raw = nullptr;
    {
        Ptr<Node> victim = Node::create();
        // A bare pointer on purpose: once the block closes, the holder's child list keeps the node
        // alive, and a `Ptr` captured by the callback would do so as well and defeat the test. It
        // must not be used after the callback has run.
        raw = victim.get();
        holder->addChild(victim);
    }
    int after = 0;
    // At 0.1 s, frame 6, the node loses its parent while its own sequence is still in the middle
    // of a step. The call and the move that follow must not run, and the step has to finish
    // without touching the node.
    raw->runAction(
        Sequence::create({DelayTime::create(0.1f), CallFunc::create([raw] { raw->removeFromParent(); }),
                          CallFunc::create([&] { ++after; }), MoveBy::create(1.0f, {1, 1})}));
    // Another node's action in the same frame keeps running.
    Ptr<Node> other = node();
    other->runAction(MoveTo::create(0.5f, {5, 5}));
    frames(60);
    EXPECT_EQ(holder->children().size(), 0u);
    EXPECT_EQ(after, 0);  // the sequence stopped with its node
    EXPECT_EQ(other->position(), Vec2(5, 5));
    EXPECT_EQ(director().actionManager().total(), 0u);
}

TEST_F(ActionTest, ACallbackMayStartAndStopActions) {
    Ptr<Node> n = node();
    int runs = 0;
    // The callback stops the very sequence it runs in and then starts a new action. The new one
    // has to survive, and the rest of the old one must not run: a further call would make `runs`
    // 101.
    n->runAction(Sequence::create({DelayTime::create(0.1f), CallFunc::create([&] {
                                       n->stopAllActions();
                                       n->runAction(MoveTo::create(0.1f, {7, 7}));
                                       ++runs;
                                   }),
                                   CallFunc::create([&] { runs += 100; })}));
    // 6 frames are 0.1 s, exactly when the callback fires. The count of 1 below is the new move,
    // not the stopped sequence.
    frames(6);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(n->numberOfRunningActions(), 1);
    frames(6);
    EXPECT_EQ(n->position(), Vec2(7, 7));
    EXPECT_EQ(runs, 1);
}

TEST_F(ActionTest, NoActionReachesADestroyedNode) {
    {
        Ptr<Node> n = node();
        // One endless and one long action, so both are still running when the node goes away.
        n->runAction(RepeatForever::create(MoveBy::create(0.1f, {1, 0})));
        n->runAction(MoveTo::create(5.0f, {1, 1}));
        frames(3);
        // This drops the scene's reference, and the closing brace drops the test's own.
        n->removeFromParent();
    }
    EXPECT_EQ(director().actionManager().total(), 0u);
    frames(10);  // would touch freed memory otherwise (the sanitizer run catches it)
}

// Adds three small textures to the cache for the sprites and animations below. Tests and tables
// refer to them by name, as frame1 to frame3.
class AnimateTest : public ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        for (int i = 1; i <= 3; ++i) {
            std::string name = "frame" + std::to_string(i);
            // Texture i is i x i pixels at four bytes each, so a sprite's content size also tells
            // which one it shows.
            director().textureCache().add(
                name, Texture::fromPixels(name, i, i, std::vector<std::uint8_t>(i * i * 4)));
        }
    }
};

// --- the states of an action ---

// Everything an action may change on its node, compared exactly: the same run gives the same floats.
struct Snapshot {
    // A field added here joins the comparison by itself, but `snap` has to fill it and the stream
    // operator has to print it.
    Vec2 position;
    float scaleX, scaleY, rotation;
    int opacity;
    bool visible;
    std::string texture;
    bool operator==(const Snapshot&) const = default;
};

// gtest uses this to print a mismatch readably. It has to be in the same namespace as `Snapshot`
// to be found.
std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
    return os << "pos " << s.position.x << "," << s.position.y << " scale " << s.scaleX << "," << s.scaleY
              << " rot " << s.rotation << " opacity " << s.opacity << " visible " << s.visible << " "
              << s.texture;
}

// A global because the table's lambdas cannot capture. Every run adds to it, reference runs
// included, so a test has to reset it just before the run it wants to count.
int calls = 0;  // CallFunc members of the table count here

// One kind of action and what a whole run of it does. The tests below put every row through the
// same set of states.
struct LifeCase {
    const char* what;
    Ptr<Action> (*make)();
    int frames;    // frames until done, started between two frames; 0: never done
    bool changes;  // the node ends (or, never done, is after half the horizon) unlike it started
    int calls;     // CallFunc runs of one whole run
};

class ActionLifeTest : public AnimateTest, public ::testing::WithParamInterface<LifeCase> {
  protected:
    // An endless action has no length of its own, so the tests watch it for this many frames and
    // treat frame 30 as its middle.
    static constexpr int kForeverHorizon = 60;
    // Each call gives the same start state, which is what lets snapshots of different sprites be
    // compared exactly. It starts on frame3 because the animation row shows only frame1 and
    // frame2, so a change of texture is always visible.
    Ptr<Sprite> sprite() {
        Ptr<Sprite> s = Sprite::createWithTexture(director().textureCache().find("frame3"));
        s->setPosition(5, 5);
        s->setScale(2, 3);
        s->setRotation(350);
        s->setOpacity(100);
        scene->addChild(s);
        return s;
    }
    static Snapshot snap(const Sprite& s) {
        return {s.position(), s.scaleX(),    s.scaleY(),     s.rotation(),
                s.opacity(),  s.isVisible(), s.textureName()};
    }
    // The three extra frames check that nothing moves any more once the action is done.
    int horizon() const { return GetParam().frames > 0 ? GetParam().frames + 3 : kForeverHorizon; }
    // Whole-number division: 30 frames give 15, but 1 frame gives 0, so for instant actions midway
    // means before the first frame.
    int half() const { return GetParam().frames > 0 ? GetParam().frames / 2 : kForeverHorizon / 2; }
    // What a fresh run shows: [k] after k frames.
    std::vector<Snapshot> reference() {
        Ptr<Sprite> s = sprite();
        s->runAction(GetParam().make());
        // Entry 0 is the state before any frame, so the index equals the number of frames run and
        // the last valid one is `horizon()`.
        std::vector<Snapshot> out{snap(*s)};
        for (int k = 1; k <= horizon(); ++k) {
            frames(1);
            out.push_back(snap(*s));
        }
        // Needed for the endless row, whose action would otherwise still be on the sprite.
        s->stopAllActions();
        s->removeFromParent();
        return out;
    }
    // A copy that has not started: not done, on no node, untagged, as long as its template.
    static void expectFresh(const Action& copy, const Action& of) {
        EXPECT_FALSE(copy.isDone());
        EXPECT_EQ(copy.target(), nullptr);
        EXPECT_EQ(copy.tag(), -1);
        EXPECT_EQ(copy.duration(), of.duration());
        // Instant actions have no elapsed time; for those the cast gives null and the check is
        // skipped.
        if (auto* timed = dynamic_cast<const TimedAction*>(&copy)) {
            EXPECT_EQ(timed->elapsedPrecise(), 0.0);
        }
    }
};

TEST_P(ActionLifeTest, NotStartedUntilTheNextFrameAndTheTemplateNeverRuns) {
    Ptr<Action> tmpl = GetParam().make();
    expectFresh(*tmpl, *tmpl);
    tmpl->setTag(42);
    Ptr<Sprite> s = sprite();
    const Snapshot before = snap(*s);
    // Holding the running copy lets the test look at it whatever the node does with its own
    // reference.
    Ptr<Action> running(s->runAction(tmpl));
    ASSERT_TRUE(running);
    EXPECT_NE(running.get(), tmpl.get());
    EXPECT_EQ(running->tag(), 42);
    // The node is known to the call, but the action takes its target only when it begins, on the
    // next frame.
    EXPECT_EQ(running->target(), nullptr);
    EXPECT_FALSE(running->isDone());
    EXPECT_EQ(snap(*s), before);  // nothing runs inside runAction
    frames(horizon());
    EXPECT_EQ(tmpl->target(), nullptr);
    EXPECT_FALSE(tmpl->isDone());
}

TEST_P(ActionLifeTest, RunsOnItsNodeThenIsDoneStoppedAndDropped) {
    const LifeCase& c = GetParam();
    const std::vector<Snapshot> ref = reference();
    // Has to come after `reference()`, whose run has already raised the counter.
    calls = 0;
    Ptr<Sprite> s = sprite();
    Ptr<Action> running(s->runAction(c.make()));
    for (int k = 1; k <= horizon(); ++k) {
        frames(1);
        // Exact equality works because both runs start from the same state and take the same
        // steps. The assert stops at the first frame that differs, so one error is not reported
        // for every later frame too.
        ASSERT_EQ(snap(*s), ref[std::size_t(k)]) << "frame " << k;
        const bool over = c.frames > 0 && k >= c.frames;
        EXPECT_EQ(running->isDone(), over) << "frame " << k;
        // A finished action lets go of its node in the same frame in which it is done.
        EXPECT_EQ(running->target(), over ? nullptr : s.get()) << "frame " << k;
        EXPECT_EQ(s->numberOfRunningActions(), over ? 0 : 1) << "frame " << k;
    }
    EXPECT_EQ(ref.back() != ref.front(), c.changes);
    // The endless row has no whole run whose calls could be counted.
    if (c.frames > 0) {
        EXPECT_EQ(calls, c.calls);
    }
    // One-frame actions are left out: their half is frame 0, which equals the start by definition.
    if (c.frames > 1 && c.changes) {
        EXPECT_NE(ref[std::size_t(half())], ref.front()) << "nothing moved midway";
    }
}

TEST_P(ActionLifeTest, StoppedMidwayKeepsWhatItHadSet) {
    const std::vector<Snapshot> ref = reference();
    Ptr<Sprite> s = sprite();
    Ptr<Action> running(s->runAction(GetParam().make()));
    frames(half());
    s->stopAction(running.get());
    EXPECT_EQ(running->target(), nullptr);
    EXPECT_EQ(s->numberOfRunningActions(), 0);
    // Runs well past where the action would have ended, so anything still attached to the sprite
    // would show.
    frames(horizon());
    // For one-frame actions this is entry 0: stopped before their first frame, they must have
    // changed nothing.
    EXPECT_EQ(snap(*s), ref[std::size_t(half())]);
}

TEST_P(ActionLifeTest, ACloneOfARunningOrFinishedActionStartsAfresh) {
    const LifeCase& c = GetParam();
    const std::vector<Snapshot> ref = reference();
    // All three sprites start alike, and the two spare ones stay idle until they are given a
    // clone.
    Ptr<Sprite> original = sprite(), fromRunning = sprite(), fromDone = sprite();
    Ptr<Action> tagged = c.make();
    tagged->setTag(9);
    Ptr<Action> running(original->runAction(tagged));
    frames(half());
    EXPECT_EQ(running->tag(), 9);  // the copy runAction made keeps the tag; a clone of it does not
    // The clone must carry over neither elapsed time nor the start values read from `original`.
    Ptr<Action> copy = running->clone();
    expectFresh(*copy, *running);
    fromRunning->runAction(copy);
    // Both go on as fresh runs: the original from its half, the copy from the start.
    for (int k = 1; k <= horizon() - half(); ++k) {
        frames(1);
        ASSERT_EQ(snap(*fromRunning), ref[std::size_t(k)]) << "copy, frame " << k;
        ASSERT_EQ(snap(*original), ref[std::size_t(half() + k)]) << "original, frame " << half() + k;
    }
    if (c.frames == 0) return;
    ASSERT_TRUE(running->isDone());
    // Now from a finished action: the done state must not be copied, or the clone would end
    // without running.
    Ptr<Action> again = running->clone();
    expectFresh(*again, *running);
    fromDone->runAction(again);
    for (int k = 1; k <= horizon(); ++k) {
        frames(1);
        ASSERT_EQ(snap(*fromDone), ref[std::size_t(k)]) << "copy of the finished one, frame " << k;
    }
}

// Timed rows last 0.5 s, 30 frames, and instant ones a single frame. Every test in the group runs
// on every row, so a new kind of action gets all these checks from one entry here.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ActionLifeTest,
    ::testing::Values(
        LifeCase{"MoveTo",
                 []() -> Ptr<Action> {
                     return MoveTo::create(0.5f, {100, 50});
                 },
                 30, true, 0},
        LifeCase{"MoveBy",
                 []() -> Ptr<Action> {
                     return MoveBy::create(0.5f, {10, -5});
                 },
                 30, true, 0},
        LifeCase{"ScaleTo", []() -> Ptr<Action> { return ScaleTo::create(0.5f, 0.5f, 2); }, 30, true, 0},
        LifeCase{"ScaleBy", []() -> Ptr<Action> { return ScaleBy::create(0.5f, 1.5f); }, 30, true, 0},
        LifeCase{"RotateTo", []() -> Ptr<Action> { return RotateTo::create(0.5f, 10); }, 30, true, 0},
        LifeCase{"RotateBy", []() -> Ptr<Action> { return RotateBy::create(0.5f, -20); }, 30, true, 0},
        LifeCase{"FadeTo", []() -> Ptr<Action> { return FadeTo::create(0.5f, 200); }, 30, true, 0},
        LifeCase{"FadeIn", []() -> Ptr<Action> { return FadeIn::create(0.5f); }, 30, true, 0},
        LifeCase{"FadeOut", []() -> Ptr<Action> { return FadeOut::create(0.5f); }, 30, true, 0},
        LifeCase{"DelayTime", []() -> Ptr<Action> { return DelayTime::create(0.5f); }, 30, false, 0},
        LifeCase{
            "Animate",
            []() -> Ptr<Action> { return Animate::create(Animation::fromPattern("frame%d", 1, 2, 0.25f)); },
            30, true, 0},
        LifeCase{"Sequence",
                 []() -> Ptr<Action> {
                     // The call falls between two moves of 15 frames each and has to run once per
                     // pass through the sequence.
                     return Sequence::create({MoveTo::create(0.25f, {100, 0}),
                                              CallFunc::create([] { ++calls; }),
                                              MoveBy::create(0.25f, {0, 50})});
                 },
                 30, true, 1},
        LifeCase{"Spawn",
                 []() -> Ptr<Action> {
                     // The fade ends halfway, so from there on the spawn has to keep the finished
                     // member's result while the move goes on.
                     return Spawn::create({MoveTo::create(0.5f, {100, 0}), FadeOut::create(0.25f)});
                 },
                 30, true, 0},
        LifeCase{"Repeat",
                 []() -> Ptr<Action> {
                     // Each pass is 7.5 frames long, so every second one begins between two
                     // frames. Four passes still have to take 30 frames and make exactly four
                     // calls.
                     return Repeat::create(Sequence::create({MoveBy::create(0.125f, {10, 0}),
                                                             CallFunc::create([] { ++calls; })}),
                                           4);
                 },
                 30, true, 4},
        LifeCase{"RepeatForever",
                 []() -> Ptr<Action> {
                     // A pass is 15 frames, so frame 30 is the end of the second one and the
                     // sprite has moved 20.
                     return RepeatForever::create(MoveBy::create(0.25f, {10, 0}));
                 },
                 0, true, 0},
        LifeCase{"eased tween",
                 []() -> Ptr<Action> {
                     return easeBackOut(MoveTo::create(0.5f, {100, 50}));
                 },
                 30, true, 0},
        LifeCase{"eased sequence",
                 []() -> Ptr<Action> {
                     // This curve leaves the 0 to 1 range, about -0.1 at a quarter and 1.1 at
                     // three quarters, so the sequence inside is driven below its start and past
                     // its end. The table checks only that every run does this alike.
                     return easeBackInOut(
                         Sequence::create({MoveBy::create(0.25f, {10, 0}), MoveBy::create(0.25f, {0, 10})}));
                 },
                 30, true, 0},
        LifeCase{"CallFunc", []() -> Ptr<Action> { return CallFunc::create([] { ++calls; }); }, 1, false, 1},
        LifeCase{"Place",
                 []() -> Ptr<Action> {
                     return Place::create({7, 8});
                 },
                 1, true, 0},
        LifeCase{"Show", []() -> Ptr<Action> { return Show::create(false); }, 1, true, 0}),
    [](const ::testing::TestParamInfo<LifeCase>& info) {
        // gtest allows only letters, digits and underscores in these names, so "eased tween"
        // becomes "eased_tween". Names also have to stay unique after the change.
        std::string name = info.param.what;
        for (char& ch : name) {
            // `isalnum` is undefined for negative values, which a plain `char` can hold, hence the
            // cast.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(AnimateTest, ShowsEachFrameForItsDelayAndLoops) {
    // Starts on a texture the animation does not use. Its absence from the recorded list shows
    // that the first frame of the animation is set in the very first step.
    Ptr<Sprite> s = Sprite::createWithTexture(director().textureCache().find("frame3"));
    scene->addChild(s);
    s->runAction(Animate::create(Animation::fromPattern("frame%d", 1, 2, 0.2f, 2)));
    std::vector<std::string> shown;
    for (int i = 0; i < 48; ++i) {
        frames(1);
        // Records changes only, so 48 frames shrink to the four switches: 2 frames x 0.2 s x 2
        // loops = 0.8 s.
        if (shown.empty() || shown.back() != s->textureName()) shown.push_back(s->textureName());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"frame1", "frame2", "frame1", "frame2"}));
    // The sprite began at 3 x 3, the size of frame3, and ends on frame2.
    EXPECT_EQ(s->contentSize(), engine::Size(2, 2));  // the content size follows the frame
    EXPECT_EQ(s->numberOfRunningActions(), 0);
}

TEST_F(AnimateTest, FrameChangesOnTheFrameItsTimeComes) {
    Ptr<Sprite> s = Sprite::createWithTexture(director().textureCache().find("frame3"));
    scene->addChild(s);
    s->runAction(RepeatForever::create(Animate::create(Animation::fromPattern("frame%d", 1, 2, 0.25f, 1))));
    frames(1);
    EXPECT_EQ(s->textureName(), "frame1");
    // 1 + 14 = 15 frames, so the switch has to come in the frame that reaches 0.25 s, not in the
    // next.
    frames(14);  // 0.25 s
    EXPECT_EQ(s->textureName(), "frame2");
    frames(15);  // 0.5 s: the loop starts over
    EXPECT_EQ(s->textureName(), "frame1");
    // Stopping leaves the current texture in place. In the 20 frames that follow, a loop still
    // running would have switched to frame2.
    s->stopAllActions();
    frames(20);
    EXPECT_EQ(s->textureName(), "frame1");
}

TEST_F(AnimateTest, OnANodeThatIsNoSpriteItLogsAndDoesNothing) {
    Ptr<Node> n = node();
    n->runAction(Animate::create(Animation::fromPattern("frame%d", 1, 2, 0.1f)));
    frames(30);
    // One line for the whole run, although the animation lasts 0.2 s, or 12 frames; a message on
    // each step would flood the log.
    EXPECT_EQ(engineLines("not a sprite"), 1);
    EXPECT_EQ(n->numberOfRunningActions(), 0);
}

// Runs without the engine fixture, so building the names and the duration must not depend on any
// loaded texture.
TEST(AnimationTest, PatternBuildsFileNames) {
    Animation a = Animation::fromPattern("small_ju_0%d.png", 1, 2, 0.3f, 1);
    EXPECT_EQ(a.frames, (std::vector<std::string>{"small_ju_01.png", "small_ju_02.png"}));
    // Two frames of 0.3 s each, played once.
    EXPECT_FLOAT_EQ(Animate::create(a)->duration(), 0.6f);
}

}  // namespace
