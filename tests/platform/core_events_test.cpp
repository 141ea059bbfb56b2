// Touch and key dispatch: scene-graph priority, claiming and swallowing, one finger at a time, pausing
// per node, conversion to node space, and listeners that change while an event is delivered.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "platform/core/events.h"
#include "platform/core/node.h"

namespace {

using namespace engine;
using coretest::CoreTest;

// Sends touches and keys to listeners bound to nodes and compares, entry by entry, who hears what
// and in which order. A new touch is offered from the topmost node down. Listeners that claim it
// get its later events, and a claim that swallows ends the offer. Helpers build child nodes under
// the running scene and bind listeners that write their name and event to a shared trace. One
// touch is followed at a time, so a test lifts the finger before it presses again.
class EventsTest : public CoreTest {
  protected:
    // A listener on `node` that writes "<name>:<event>" to the trace and claims when asked.
    Ptr<TouchListener> listen(Node* node, const std::string& name, bool claim = false, bool swallow = false) {
        Ptr<TouchListener> l = TouchListener::create();
        l->swallowTouches = swallow;
        // The name is captured by copy because the callback outlives this call. The trace is
        // reached through the fixture.
        l->onBegan = [this, name, claim](Touch&) {
            trace.push_back(name + ":began");
            // The answer decides the rest of the touch: only a listener that returns true here is
            // told of moves and of the end.
            return claim;
        };
        l->onMoved = [this, name](Touch&) { trace.push_back(name + ":moved"); };
        l->onEnded = [this, name](Touch&) { trace.push_back(name + ":ended"); };
        l->onCancelled = [this, name](Touch&) { trace.push_back(name + ":cancelled"); };
        // The listener hears touches only while its node is in the running scene, so a test may
        // bind it before or after adding the node.
        events().addListener(l, node);
        return l;
    }
    Ptr<Node> child(Node* parent, int z = 0) {
        Ptr<Node> n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    std::vector<std::string> trace;
    using V = std::vector<std::string>;
};

TEST_F(EventsTest, TopmostNodeIsOfferedTheTouchFirst) {
    Ptr<Node> a = child(scene.get(), 0);
    Ptr<Node> b = child(scene.get(), 1);
    Ptr<Node> c = child(scene.get(), 0);   // same z as a, arrived later: above a
    Ptr<Node> under = child(a.get(), -1);  // drawn before a
    Ptr<Node> over = child(a.get(), 0);    // drawn after a, still below c
    listen(a.get(), "a");
    listen(b.get(), "b");
    listen(c.get(), "c");
    listen(under.get(), "under");
    listen(over.get(), "over");
    listen(scene.get(), "scene");
    down({10, 10});
    // This is the drawing order read backwards. The scene is drawn first, then under, a, over, c
    // and b, so what lies on top is asked first.
    EXPECT_EQ(trace, (V{"b:began", "c:began", "over:began", "a:began", "under:began", "scene:began"}));

    // Re-ordering a to the same z makes it arrive last among its equals.
    up({10, 10});
    trace.clear();
    // The z value does not change, yet a and its whole subtree now come after c in drawing order
    // and so are asked before it.
    scene->reorderChild(a.get(), 0);
    down({10, 10});
    EXPECT_EQ(trace, (V{"b:began", "over:began", "a:began", "under:began", "c:began", "scene:began"}));
}

TEST_F(EventsTest, SwallowingClaimStopsTheOffer) {
    Ptr<Node> low = child(scene.get(), 0), mid = child(scene.get(), 1), top = child(scene.get(), 2);
    listen(low.get(), "low", true);
    listen(mid.get(), "mid", true, true);
    // Refusing a touch passes it on even from the topmost node.
    listen(top.get(), "top", false);
    down({1, 1});
    move({2, 2});
    up({3, 3});
    // low would have claimed, but mid's swallowing claim ends the offer before low is asked.
    EXPECT_EQ(trace, (V{"top:began", "mid:began", "mid:moved", "mid:ended"}));
}

TEST_F(EventsTest, ClaimWithoutSwallowLetsOthersClaimToo) {
    Ptr<Node> low = child(scene.get(), 0), top = child(scene.get(), 1);
    listen(low.get(), "low", true);
    listen(top.get(), "top", true, false);
    down({1, 1});
    move({2, 2});
    up({3, 3});
    // Each later event goes to every listener that claimed, in the same topmost-first order as the
    // offer.
    EXPECT_EQ(trace, (V{"top:began", "low:began", "top:moved", "low:moved", "top:ended", "low:ended"}));
}

TEST_F(EventsTest, AListenerThatDoesNotClaimHearsNothingMore) {
    Ptr<Node> n = child(scene.get());
    listen(n.get(), "n", false);
    down({1, 1});
    move({2, 2});
    up({3, 3});
    EXPECT_EQ(trace, (V{"n:began"}));
}

TEST_F(EventsTest, ASecondFingerIsIgnoredWhileOneIsDown) {
    Ptr<Node> n = child(scene.get());
    listen(n.get(), "n", true);
    down({1, 1}, 0);
    // Finger 1 goes down, moves and lifts while finger 0 is held. None of this is heard, and its
    // release must not end finger 0's touch.
    down({5, 5}, 1);
    move({6, 6}, 1);
    up({6, 6}, 1);
    move({2, 2}, 0);
    up({2, 2}, 0);
    EXPECT_EQ(trace, (V{"n:began", "n:moved", "n:ended"}));
    EXPECT_FALSE(events().isTouchActive());
    down({5, 5}, 1);  // after the first finger lifted, a new one is taken
    EXPECT_EQ(trace.back(), "n:began");
}

TEST_F(EventsTest, StrayMovesAndReleasesAreHarmless) {
    Ptr<Node> n = child(scene.get());
    listen(n.get(), "n", true);
    move({1, 1});
    up({1, 1});
    // Neither an unknown finger nor a cancel with no touch in progress may call a listener.
    events().touchCancelled(3, {0, 0});
    events().cancelActiveTouch();
    EXPECT_TRUE(trace.empty());
}

TEST_F(EventsTest, PausingIsPerNodeAndNotRecursive) {
    Ptr<Node> layer = child(scene.get());
    Ptr<Node> menu = child(layer.get());
    listen(layer.get(), "layer");
    listen(menu.get(), "menu");
    // Without the second argument only this node's listeners are paused. The menu below it still
    // hears touches.
    events().pauseListenersFor(layer.get());
    EXPECT_TRUE(events().isPausedFor(layer.get()));
    EXPECT_FALSE(events().isPausedFor(menu.get()));
    tap({1, 1});
    EXPECT_EQ(trace, (V{"menu:began"}));

    trace.clear();
    // With true the pause reaches the nodes below as well, so the menu falls silent too.
    events().pauseListenersFor(layer.get(), true);
    tap({1, 1});
    EXPECT_TRUE(trace.empty());

    // Resuming is not recursive by default either: the layer hears again while the menu stays
    // paused until the recursive call below.
    events().resumeListenersFor(layer.get());
    tap({1, 1});
    EXPECT_EQ(trace, (V{"layer:began"}));
    trace.clear();
    events().resumeListenersFor(layer.get(), true);
    tap({1, 1});
    EXPECT_EQ(trace, (V{"menu:began", "layer:began"}));
}

TEST_F(EventsTest, APausedListenerLosesTheTouchItClaimed) {
    Ptr<Node> n = child(scene.get());
    listen(n.get(), "n", true);
    down({1, 1});
    // The touch is taken away without a word: no move, no end and no cancel. Disabling the whole
    // dispatcher differs, since then the holder is told of the cancel.
    events().pauseListenersFor(n.get());
    move({2, 2});
    up({2, 2});
    EXPECT_EQ(trace, (V{"n:began"}));
}

TEST_F(EventsTest, NodesOutsideTheRunningSceneHearNothing) {
    Ptr<Node> loose = Node::create();
    // Bound to a node that was never added to the scene, so it is registered but not asked.
    listen(loose.get(), "loose");
    Ptr<Node> n = child(scene.get());
    listen(n.get(), "n");
    tap({1, 1});
    EXPECT_EQ(trace, (V{"n:began"}));
    trace.clear();
    // The test still holds the node, so it is leaving the scene that silences the listener, not
    // the node's destruction.
    n->removeFromParent();
    tap({1, 1});
    EXPECT_TRUE(trace.empty());
}

TEST_F(EventsTest, TouchLocationsArePointsAndConvertToNodeSpace) {
    Ptr<Node> n = child(scene.get());
    n->setAnchorPoint({0, 0});
    n->setPosition(100, 200);
    n->setScale(2);
    Vec2 began, local, start;
    auto l = TouchListener::create();
    l->onBegan = [&](Touch& t) {
        began = t.location();
        local = n->convertTouchToNodeSpace(t);
        return true;
    };
    // Run by the move to (300, 300). The start location has to remain where the finger first went
    // down.
    l->onMoved = [&](Touch& t) { start = t.startLocation(); };
    events().addListener(l, n.get());
    // View pixels count down from the top, points count up from the bottom. Here one pixel is one
    // point, so only y flips: 1024 - 794 = 230.
    events().touchBegan(0, {120, 1024 - 230});  // pixels, origin top left
    events().touchMoved(0, {300, 300});
    EXPECT_EQ(began, Vec2(120, 230));
    // The node's origin is at (100, 200) and its scale is 2, so x is (120 - 100) / 2 = 10 and y is
    // (230 - 200) / 2 = 15.
    EXPECT_EQ(local, Vec2(10, 15));
    EXPECT_EQ(start, Vec2(120, 230));
    // The touch has not ended, so it can still be read. The previous location is the one before
    // the move, in unflipped view pixels.
    EXPECT_EQ(events().currentTouch().previousLocationInView(), Vec2(120, 1024 - 230));
}

TEST_F(EventsTest, ListenersMayGoAwayDuringDispatch) {
    Ptr<Node> top = child(scene.get(), 2);
    Ptr<Node> mid = child(scene.get(), 1);
    Ptr<Node> low = child(scene.get(), 0);
    Node* midRaw = mid.get();
    // Gives up the test's own reference so that the scene holds the last one. Otherwise removing
    // the node during the dispatch would not destroy it.
    mid = nullptr;
    Ptr<TouchListener> lowListener = listen(low.get(), "low");
    auto l = TouchListener::create();
    // top has the highest z and is asked first, so both other listeners go while they are still
    // waiting for their turn.
    l->onBegan = [&](Touch&) {
        trace.push_back("top:began");
        midRaw->removeFromParent();  // destroys mid and its listener
        // The test keeps a reference to this listener, so it is unbound but not destroyed. mid's
        // case covers destruction, and neither may be called afterwards.
        events().removeListener(lowListener.get());
        return false;
    };
    events().addListener(l, top.get());
    listen(midRaw, "mid");
    down({1, 1});
    EXPECT_EQ(trace, (V{"top:began"}));
    EXPECT_EQ(events().listenerCount(), 1u);
}

TEST_F(EventsTest, DestroyedNodeTakesItsListenersAlong) {
    {
        Ptr<Node> n = child(scene.get());
        listen(n.get(), "n");
        auto k = KeyListener::create();
        events().addListener(k, n.get());
        EXPECT_EQ(events().listenerCount(), 2u);
        // Only takes the node out of the tree. The local reference keeps it alive to the end of
        // the block, where its two listeners go with it.
        n->removeFromParent();
    }
    EXPECT_EQ(events().listenerCount(), 0u);
    tap({1, 1});
    EXPECT_TRUE(trace.empty());
}

TEST_F(EventsTest, KeysReachEveryLiveKeyListenerTopmostFirst) {
    Ptr<Node> a = child(scene.get(), 0), b = child(scene.get(), 1);
    for (auto [node, name] : {std::pair{a.get(), "a"}, std::pair{b.get(), "b"}}) {
        auto k = KeyListener::create();
        std::string n = name;
        k->onKeyReleased = [this, n](int code) { trace.push_back(n + ":" + std::to_string(code)); };
        events().addListener(k, node);
    }
    // No listener here handles a press, so only the release shows in the trace.
    events().keyPressed(kKeyBack);
    events().keyReleased(kKeyBack);
    // A key has no claim or swallowing: b hears it first and a hears it all the same. 6 is the
    // code of the back key.
    EXPECT_EQ(trace, (V{"b:6", "a:6"}));
    trace.clear();
    events().pauseListenersFor(b.get());
    events().keyReleased(kKeyBack);
    EXPECT_EQ(trace, (V{"a:6"}));
}

struct KeyCase {
    const char* what;
    // Pointers to members let one test body drive either event and swap the two handlers' roles.
    void (EventDispatcher::*send)(int code);
    std::function<void(int)> KeyListener::*heard;  // the handler that must hear it
    std::function<void(int)> KeyListener::*other;  // the handler that must not
};

class KeyDeliveryTest : public EventsTest, public ::testing::WithParamInterface<KeyCase> {};

// Both key events: only their own handler hears them, topmost node first, live listeners only, and a
// callback that disables the dispatcher (a transition starting) ends the delivery there.
TEST_P(KeyDeliveryTest, ReachesLiveListenersTopmostFirstUntilTheDispatcherIsDisabled) {
    const KeyCase& c = GetParam();
    Ptr<Node> low = child(scene.get(), 0), top = child(scene.get(), 1);
    for (auto [node, name] : {std::pair{low.get(), "low"}, std::pair{top.get(), "top"}}) {
        auto k = KeyListener::create();
        std::string n = name;
        // The handler is picked by the test case. The other one is set too, so a key sent to the
        // wrong handler leaves a mark in the trace.
        k.get()->*c.heard = [this, n](int code) {
            trace.push_back(n + ":" + std::to_string(code));
            // The menu key acts as a switch: the first listener to hear it disables the dispatcher
            // in the middle of the delivery.
            if (code == kKeyMenu) events().setEnabled(false);
        };
        k.get()->*c.other = [this](int) { trace.push_back("wrong handler"); };
        events().addListener(k, node);
    }
    (events().*c.send)(kKeyBack);
    EXPECT_EQ(trace, (V{"top:6", "low:6"})) << c.what;
    trace.clear();
    events().pauseListenersFor(top.get());
    (events().*c.send)(kKeyBack);
    EXPECT_EQ(trace, (V{"low:6"})) << c.what;
    trace.clear();
    events().resumeListenersFor(top.get());
    (events().*c.send)(kKeyMenu);
    // top hears code 15 and disables the dispatcher, so low is not called although it is live and
    // next in line.
    EXPECT_EQ(trace, (V{"top:15"})) << c.what;
    (events().*c.send)(kKeyBack);
    // The trace was not cleared, so an unchanged list shows that a disabled dispatcher delivers no
    // key at all.
    EXPECT_EQ(trace, (V{"top:15"})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDeliveryTest,
                         ::testing::Values(KeyCase{"pressed", &EventDispatcher::keyPressed,
                                                   &KeyListener::onKeyPressed, &KeyListener::onKeyReleased},
                                           KeyCase{"released", &EventDispatcher::keyReleased,
                                                   &KeyListener::onKeyReleased, &KeyListener::onKeyPressed}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             // Becomes the ending of the test's name, so the text may hold only
                             // letters, digits and underscores and must differ between cases.
                             return std::string(info.param.what);
                         });

TEST_F(EventsTest, RemovingOneListenerOrANodesListenersLeavesTheOthers) {
    Ptr<Node> a = child(scene.get(), 0), b = child(scene.get(), 1);
    Ptr<TouchListener> a1 = listen(a.get(), "a1"), a2 = listen(a.get(), "a2");
    listen(b.get(), "b");
    events().removeListener(a1.get());
    EXPECT_EQ(events().listenerCount(), 2u);
    // Removal also clears the listener's link to its node. That is what allows it to be bound
    // again at the end of this test.
    EXPECT_EQ(a1->target(), nullptr);
    tap({1, 1});
    EXPECT_EQ(trace, (V{"b:began", "a2:began"}));
    trace.clear();
    // a1 is already gone, so this takes only a2 and leaves b's listener as the single one.
    events().removeListenersFor(a.get());
    EXPECT_EQ(events().listenerCount(), 1u);
    tap({1, 1});
    EXPECT_EQ(trace, (V{"b:began"}));
    trace.clear();
    events().addListener(a1, a.get());  // a removed listener may be bound again
    tap({1, 1});
    EXPECT_EQ(trace, (V{"b:began", "a1:began"}));
}

TEST_F(EventsTest, DisabledDispatcherDropsEverything) {
    Ptr<Node> n = child(scene.get());
    listen(n.get(), "n", true);
    down({1, 1});
    events().setEnabled(false);  // the holder of the finger hears it is gone
    // The touch ended with the cancel, so this move and the release after it add nothing.
    move({2, 2});
    up({2, 2});
    EXPECT_EQ(trace, (V{"n:began", "n:cancelled"}));
    down({1, 1});
    // Still the two entries from before: a press while disabled is dropped, not kept for later.
    EXPECT_EQ(trace.size(), 2u);
    events().setEnabled(true);
    // The finger of the dropped press does not count as held, so this one is offered as a new
    // touch.
    down({1, 1});
    EXPECT_EQ(trace.back(), "n:began");
}

TEST_F(EventsTest, AListenerIsBoundOnce) {
    Ptr<Node> a = child(scene.get()), b = child(scene.get());
    Ptr<TouchListener> l = listen(a.get(), "a");
    // The second binding is refused with one log line and the first stays in force. To move a
    // listener to another node, remove it first.
    events().addListener(l, b.get());
    EXPECT_EQ(l->target(), a.get());
    EXPECT_EQ(engineLines("already bound"), 1);
}

}  // namespace
