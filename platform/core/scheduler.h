// Timers: callbacks of a target node after a delay (once) or at an interval (repeating), keyed by the
// target and a TimerKey (usually the target's method).
//
// Rules the game relies on:
// - A one-shot timer with delay 0 runs at the next tick, never inside the tick that scheduled it.
// - A timer fires once it has accumulated its delay (or interval) of ticks of the target's running time;
//   a repeating timer fires at most once per tick and keeps the remainder.
// - Scheduling a key that is still pending on the same target keeps that one pending call (with its
//   elapsed time); only its interval is updated. So a method asked for on every touch move runs once.
// - Timers of a target that is not running (not in the running scene) wait; they go on when it enters.
// - A target's destructor unschedules everything it had; no callback reaches a destroyed object.
// - Timers run in the order they were first scheduled.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/node.h"

namespace engine {

class Scheduler {
  public:
    void schedule(Node* target, TimerKey key, std::function<void(float)> callback, float interval,
                  float delay, bool repeat);
    void unschedule(Node* target, const TimerKey& key);
    // Timers and the per-frame update.
    void unscheduleAllFor(Node* target);
    // Timers only; the per-frame update stays.
    void unscheduleTimersFor(Node* target);
    bool isScheduled(const Node* target, const TimerKey& key) const;
    std::size_t countFor(const Node* target) const;

    // Per-frame update(dt) of nodes that asked for it (particle systems), after timers.
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);

    // One tick: timers in order, then the registered per-frame updates.
    void tick(float dt);
    // The two halves of tick; the Director runs the actions between them.
    void tickTimers(float dt);
    void tickUpdates(float dt);
    std::size_t timerCount() const;
    // Drops every timer and update (Director::reset).
    void clear();

  private:
    struct Timer {
        Node* target;
        TimerKey key;
        // Shared so a callback can be called while it unschedules or reschedules itself.
        std::shared_ptr<std::function<void(float)>> callback;
        float interval, delay;
        double elapsed;
        bool repeat;
        bool cancelled;
        bool fired;  // a repeating timer has fired once; from then on it waits its interval
    };
    void compact();
    std::vector<Timer> timers_;
    std::vector<Node*> updates_;
    bool ticking_ = false;
    bool dirty_ = false;
};

}  // namespace engine
