/*
 * Keeps the clock that turns frame steps into progress for timed actions, and the done flag that
 * lets an instant action fire once per start.
 */
#include "platform/core/action_base.h"

#include <algorithm>
#include <cmath>

namespace engine {

TimedAction::TimedAction(float duration)
    : duration_(std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f) {}

void TimedAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0.0;
    firstStep_ = true;
    if (target) begin(*target);
}

double TimedAction::unusedTime(double) const {
    return std::max(0.0, elapsed_ - double(duration_));
}

void TimedAction::step(float dt) {
    advance(dt);
    // A zero duration goes straight to 1, avoiding a division by zero.
    float t = duration_ > 0.0f ? float(std::min(1.0, elapsed_ / double(duration_))) : 1.0f;
    update(t);
}

void InstantAction::start(Node* target) {
    Action::start(target);
    done_ = false;
}

void InstantAction::step(float) {
    if (done_) return;
    // Set before fire(), so a step made from inside it cannot fire again.
    done_ = true;
    fire();
}

}  // namespace engine
