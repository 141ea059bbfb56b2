/*
 * Keeps timers and per-frame updates in two vectors and walks them by index, timers first in a
 * full tick. Callbacks may schedule and unschedule during the walk, so while ticking_ is set a
 * removal only marks its entry (a cancelled timer, a nulled update slot) and sets dirty_; the
 * outermost pass compacts both vectors at its end. Targets are plain pointers that the scheduler
 * does not own, so a node has to be unscheduled before it is destroyed.
 */
#include "platform/core/scheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"

namespace engine {

void Scheduler::schedule(Node* target, TimerKey key, std::function<void(float)> callback, float interval,
                         float delay, bool repeat) {
    if (!target || !callback) {
        log::warn("schedule: null target or callback ignored");
        return;
    }
    // Negative, infinite and NaN times become 0, which means due at the next tick the target runs
    // in.
    if (!std::isfinite(interval) || interval < 0) interval = 0;
    if (!std::isfinite(delay) || delay < 0) delay = 0;
    for (Timer& t : timers_) {
        if (!t.cancelled && t.target == target && t.key == key) {
            // Still pending: keep that one call and its elapsed time.
            t.interval = interval;
            // The new callback, delay and repeat flag are dropped, so asking again does not
            // postpone a pending call.
            return;
        }
    }
    // Appended, so a timer scheduled inside a tick is not reached until the next one.
    timers_.push_back(Timer{target, std::move(key),
                            std::make_shared<std::function<void(float)>>(std::move(callback)), interval,
                            delay, 0.0, repeat, false, false});
}

void Scheduler::unschedule(Node* target, const TimerKey& key) {
    for (Timer& t : timers_) {
        if (!t.cancelled && t.target == target && t.key == key) {
            t.cancelled = true;
            dirty_ = true;
        }
    }
    // Inside a tick the mark is enough, since tickTimers skips cancelled entries; erasing there
    // would shift later timers under its index.
    if (!ticking_ && dirty_) compact();
}

void Scheduler::unscheduleTimersFor(Node* target) {
    for (Timer& t : timers_) {
        if (!t.cancelled && t.target == target) {
            t.cancelled = true;
            dirty_ = true;
        }
    }
    if (!ticking_ && dirty_) compact();
}

void Scheduler::unscheduleAllFor(Node* target) {
    unscheduleTimersFor(target);
    unscheduleUpdate(target);
}

bool Scheduler::isScheduled(const Node* target, const TimerKey& key) const {
    for (const Timer& t : timers_) {
        if (!t.cancelled && t.target == target && t.key == key) return true;
    }
    return false;
}

std::size_t Scheduler::countFor(const Node* target) const {
    std::size_t n = 0;
    for (const Timer& t : timers_) {
        if (!t.cancelled && t.target == target) ++n;
    }
    return n;
}

std::size_t Scheduler::timerCount() const {
    std::size_t n = 0;
    for (const Timer& t : timers_) {
        if (!t.cancelled) ++n;
    }
    return n;
}

void Scheduler::scheduleUpdate(Node* target) {
    if (!target) return;
    // One slot per node keeps update at one call per pass. A node unscheduled and scheduled again
    // during a tick gets a new slot at the end.
    if (std::find(updates_.begin(), updates_.end(), target) == updates_.end()) updates_.push_back(target);
}

void Scheduler::unscheduleUpdate(Node* target) {
    auto it = std::find(updates_.begin(), updates_.end(), target);
    if (it == updates_.end()) return;
    if (ticking_) {
        *it = nullptr;
        dirty_ = true;
    } else {
        updates_.erase(it);
    }
}

void Scheduler::compact() {
    std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
    std::erase(updates_, nullptr);
    dirty_ = false;
}

void Scheduler::clear() {
    // Destroying callbacks may destroy nodes they captured, which unschedule themselves here.
    std::vector<Timer> old;
    // The callbacks die with the local vector on return, when both lists are already empty, so
    // those nested calls find nothing to change.
    old.swap(timers_);
    updates_.clear();
    dirty_ = false;
}

void Scheduler::tickTimers(float dt) {
    // A pass started from inside a callback finds ticking_ set and leaves resetting it and
    // compacting to the outermost one.
    const bool outer = !ticking_;
    ticking_ = true;
    const std::size_t n = timers_.size();
    // The count taken up front leaves out timers added by callbacks; the second bound ends the
    // loop if a callback clears the list.
    for (std::size_t i = 0; i < n && i < timers_.size(); ++i) {
        Timer& t = timers_[i];
        if (t.cancelled || !t.target->isRunning()) continue;
        t.elapsed += double(dt);
        const double due = (t.repeat && t.fired) ? t.interval : t.delay;
        if (t.elapsed < due) continue;
        // Taken before the remainder is worked out. A repeating timer with interval 0.5 that has
        // fired before and stands at 1.7 passes 1.7 to its callback, drops to 1.2, then to 0.2 by
        // fmod, and is due again after 0.3 more.
        const float elapsed = float(t.elapsed);
        std::shared_ptr<std::function<void(float)>> cb = t.callback;  // no allocation: a shared count
        if (t.repeat) {
            t.fired = true;
            t.elapsed -= due;
            // At most one call per tick; a long stall does not turn into a burst of calls.
            if (t.interval > 0 && t.elapsed >= t.interval)
                t.elapsed = std::fmod(t.elapsed, double(t.interval));
            // With interval 0 nothing is subtracted once the timer has fired, so without this
            // reset the time passed to the callback would grow from tick to tick.
            if (t.interval <= 0) t.elapsed = 0;
        } else {
            t.cancelled = true;  // before the call, so the callback may schedule the same key again
            dirty_ = true;
        }
        (*cb)(elapsed);  // may reallocate timers_: t is not used after this
    }
    if (outer) {
        ticking_ = false;
        if (dirty_) compact();
    }
}

void Scheduler::tickUpdates(float dt) {
    const bool outer = !ticking_;
    ticking_ = true;
    const std::size_t n = updates_.size();
    for (std::size_t i = 0; i < n && i < updates_.size(); ++i) {
        Node* node = updates_[i];
        if (node && node->isRunning()) node->update(dt);
    }
    if (outer) {
        ticking_ = false;
        if (dirty_) compact();
    }
}

void Scheduler::tick(float dt) {
    tickTimers(dt);
    tickUpdates(dt);
}

}  // namespace engine
