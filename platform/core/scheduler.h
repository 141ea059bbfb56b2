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
#include <vector>

#include "platform/core/node.h"

namespace engine {

class Scheduler {
public:
    void schedule(Node* target, TimerKey key, std::function<void(float)> callback, float interval,
                  float delay, bool repeat);
    void unschedule(Node* target, const TimerKey& key);
    void unscheduleAllFor(Node* target);
    bool isScheduled(const Node* target, const TimerKey& key) const;
    std::size_t countFor(const Node* target) const;

    // Per-frame update(dt) of nodes that asked for it (particle systems), after timers.
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);

    // One tick: timers in order, then the registered per-frame updates.
    void tick(float dt);

private:
    struct Timer {
        Node* target;
        TimerKey key;
        std::function<void(float)> callback;
        float interval, delay, elapsed;
        bool repeat;
        bool cancelled;
        bool fresh;  // scheduled during the current tick; waits for the next
    };
    std::vector<Timer> timers_;
    std::vector<Node*> updates_;
    bool ticking_ = false;
};

}  // namespace engine
