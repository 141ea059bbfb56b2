// Timers: when one-shot and repeating timers fire, the one-pending-call rule, waiting while the target
// is out of the scene, and no call after the target is gone.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "platform/core/node.h"
#include "platform/core/scheduler.h"

namespace {

using namespace engine;

// A node with timer methods that count and note the frame they ran in.
struct Clock : Node {
    // Set only by tests that check the order of calls. The test owns the list, which must outlive
    // the timers that write to it.
    std::vector<std::string>* trace = nullptr;
    int a = 0, b = 0, tick = 0;
    std::vector<long> aFrames, tickFrames;
    void methodA(float) {
        ++a;
        aFrames.push_back(Director::instance().frameCount());
        if (trace) trace->push_back("a");
    }
    void methodB(float) {
        ++b;
        if (trace) trace->push_back("b");
    }
    void repeating(float) {
        ++tick;
        tickFrames.push_back(Director::instance().frameCount());
    }
    void chain(float) {
        if (trace) trace->push_back("chain");
        // Runs while the scheduler is in the middle of a tick, which is the case the delay-zero
        // test needs.
        scheduleOnce(&Clock::methodA, 0);
    }
};

class SchedulerTest : public coretest::CoreTest {
  protected:
    Ptr<Clock> clock() {
        Ptr<Clock> c = make<Clock>();
        // Timers run only for nodes in the scene, so the clock is added before it is handed out;
        // scene and caller then both hold it.
        scene->addChild(c);
        return c;
    }
};

TEST_F(SchedulerTest, OneShotFiresOnceItsDelayHasPassed) {
    // The pairs mean 60 ticks to the second: 0.1 s is 6 frames and 3 s is 180. A zero delay waits
    // for the next tick instead of calling at once.
    const struct {
        float delay;
        long frame;
    } cases[] = {{0.0f, 1}, {coretest::kStep, 1}, {0.1f, 6}, {0.5f, 30}, {1.0f, 60}, {3.0f, 180}, {0.3f, 18}};
    for (const auto& c : cases) {
        Ptr<Clock> k = clock();
        // The frame counter runs on from case to case, so times are measured from here.
        const long start = director().frameCount();
        k->scheduleOnce(&Clock::methodA, c.delay);
        // 200 frames outlast the longest delay of 180, leaving room for an unwanted second call to
        // show.
        frames(200);
        ASSERT_EQ(k->a, 1) << c.delay;
        EXPECT_EQ(k->aFrames[0] - start, c.frame) << c.delay;
        EXPECT_FALSE(k->isScheduled(&Clock::methodA));
    }
}

TEST_F(SchedulerTest, SchedulingAPendingMethodAgainKeepsOneCall) {
    Ptr<Clock> k = clock();
    k->scheduleOnce(&Clock::methodA, 0.5f);
    frames(10);
    // Asked for again on every touch move: still the one call, at its first time.
    for (int i = 0; i < 5; ++i) k->scheduleOnce(&Clock::methodA, 0.5f);
    EXPECT_EQ(director().scheduler().countFor(k.get()), 1u);
    // 10 + 20 frames make the 0.5 s of the first request. Had the repeated requests restarted the
    // delay, the call would come only at frame 40.
    frames(20);
    EXPECT_EQ(k->a, 1);
    frames(60);
    EXPECT_EQ(k->a, 1);
    // Once it has run, a new request is a new call.
    k->scheduleOnce(&Clock::methodA, 0);
    frames(1);
    EXPECT_EQ(k->a, 2);
}

TEST_F(SchedulerTest, DelayZeroFromInsideATickRunsAtTheNextTick) {
    std::vector<std::string> trace;
    Ptr<Clock> k = clock();
    k->trace = &trace;
    k->scheduleOnce(&Clock::chain, 0);
    frames(1);
    // "a" must be missing here: a timer added during a tick is not run by that same tick.
    EXPECT_EQ(trace, (std::vector<std::string>{"chain"}));
    frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"chain", "a"}));
}

TEST_F(SchedulerTest, AOneShotMayScheduleItselfAgain) {
    Ptr<Clock> k = clock();
    int runs = 0;
    // The function captures itself, the count and the clock by reference, so it needs a name and
    // must stay alive while its timer is pending.
    std::function<void(float)> again = [&](float) {
        // This works only if the timer no longer counts as pending while its callback runs;
        // otherwise the new request under the same key would be dropped.
        if (++runs < 3) k->scheduleOnce(again, 0.1f, "blink");
    };
    k->scheduleOnce(again, 0.1f, "blink");
    frames(6);
    EXPECT_EQ(runs, 1);
    frames(6);
    EXPECT_EQ(runs, 2);
    // The third run comes after 6 of these frames and asks for no more, so the other 24 pass
    // without a call.
    frames(30);
    EXPECT_EQ(runs, 3);
}

TEST_F(SchedulerTest, RepeatingFiresEachIntervalAtMostOncePerTick) {
    Ptr<Clock> k = clock();
    const long start = director().frameCount();
    k->schedule(&Clock::repeating, 0.5f);
    frames(90);
    ASSERT_EQ(k->tick, 3);
    EXPECT_EQ(k->tickFrames, (std::vector<long>{start + 30, start + 60, start + 90}));
    // A long stall is one call, not a burst.
    director().mainLoop(3.0f);
    // The 3 s step covers six intervals of 0.5 s, yet adds one call, and the frame after it brings
    // no catch-up call.
    EXPECT_EQ(k->tick, 4);
    frames(1);
    EXPECT_EQ(k->tick, 4);
    k->unschedule(&Clock::repeating);
    frames(100);
    EXPECT_EQ(k->tick, 4);
}

TEST_F(SchedulerTest, TimersRunInTheOrderTheyWereFirstScheduled) {
    std::vector<std::string> trace;
    Ptr<Clock> k = clock();
    k->trace = &trace;
    k->scheduleOnce(&Clock::methodB, 0);
    k->scheduleOnce(&Clock::methodA, 0);
    k->scheduleOnce(&Clock::methodB, 0);  // pending: keeps its place
    frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"b", "a"}));
}

TEST_F(SchedulerTest, TimersWaitWhileTheTargetIsOutOfTheScene) {
    Ptr<Clock> k = clock();
    k->scheduleOnce(&Clock::methodA, 1.0f);
    frames(30);
    // k still holds the node, so it leaves the scene without being destroyed and its timers
    // survive.
    k->removeFromParent();
    frames(300);
    EXPECT_EQ(k->a, 0);
    EXPECT_TRUE(k->isScheduled(&Clock::methodA));
    scene->addChild(k);
    // 30 of the 60 frames had passed before the removal. The 300 frames outside do not count, so
    // the call is due on the 30th frame from here.
    frames(29);
    EXPECT_EQ(k->a, 0);
    frames(1);
    EXPECT_EQ(k->a, 1);
}

TEST_F(SchedulerTest, PauseStopsTimersAndResumeGoesOn) {
    Ptr<Clock> k = clock();
    k->scheduleOnce(&Clock::methodA, 0.5f);
    frames(15);
    director().pause();
    frames(100);
    EXPECT_EQ(k->a, 0);
    director().resume();
    // 15 frames before the pause and 15 after it make up the 0.5 s.
    frames(15);
    EXPECT_EQ(k->a, 1);
}

TEST_F(SchedulerTest, NoCallbackReachesADestroyedTarget) {
    int calls = 0;
    {
        Ptr<Clock> k = clock();
        k->scheduleOnce(&Clock::methodA, 0.2f);
        k->schedule(&Clock::repeating, 0.1f);
        // A lambda has no method to be identified by, so the timer is given a name as its key.
        k->schedule([&](float) { ++calls; }, 0.1f, "named");
        // 6 frames are 0.1 s: the two repeating timers have fired once and the 0.2 s one-shot is
        // still pending when the node goes.
        frames(6);
        EXPECT_EQ(calls, 1);
        k->removeFromParent();
    }
    // The scene's hold went with the removal and the last pointer with the block. A timer that
    // kept its target alive would leave the count above zero.
    EXPECT_EQ(director().scheduler().timerCount(), 0u);
    frames(60);
    EXPECT_EQ(calls, 1);
}

TEST_F(SchedulerTest, ATimerMayDestroyAnotherTargetWithTimersDueInTheSameTick) {
    Ptr<Clock> first = clock();
    Ptr<Clock> second = clock();
    Clock* raw = second.get();
    second = nullptr;  // only the scene holds it
    // The lambda takes the raw pointer so that it does not keep the second clock alive. Both
    // timers are due on the same tick, and this one was scheduled first, so it runs first.
    first->scheduleOnce([raw](float) { raw->removeFromParent(); }, 0.1f, "kill");
    raw->schedule(&Clock::repeating, 0.1f);
    frames(20);  // the sanitizer run would catch a call into the freed node
    EXPECT_EQ(director().scheduler().timerCount(), 0u);
}

TEST_F(SchedulerTest, UpdateRunsEveryFrameWhileRunning) {
    struct Updater : Node {
        int n = 0;
        float total = 0;
        void update(float dt) override {
            ++n;
            total += dt;
        }
    };
    Ptr<Updater> u = make<Updater>();
    scene->addChild(u);
    u->scheduleUpdate();
    u->scheduleUpdate();  // once is enough
    frames(10);
    EXPECT_EQ(u->n, 10);
    EXPECT_NEAR(u->total, 10 * coretest::kStep, 1e-5);
    // The update call is kept apart from the timers, so it goes on for one more frame until
    // unscheduleUpdate.
    u->unscheduleAllTimers();  // timers only
    frames(1);
    EXPECT_EQ(u->n, 11);
    u->unscheduleUpdate();
    frames(1);
    EXPECT_EQ(u->n, 11);
}

}  // namespace
