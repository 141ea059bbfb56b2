/*
 * Bends the progress of a wrapped action by a curve. Starting decides how the inner action is
 * driven, and update() then either hands it the curved t or steps it by newly gained curved time.
 * start() must come first, as it also resets the time already handed out.
 */
#include "platform/core/action_ease.h"

#include <algorithm>

#include "platform/core/easing.h"
#include "platform/core/log.h"

namespace engine {

EaseAction::EaseAction(Ptr<Action> inner, Curve curve)
    : Cloneable(inner ? inner->duration() : 0.0f),
      inner_(std::move(inner)),
      curve_(curve ? curve : ease::linear) {
    if (!inner_.templ()) log::warn("EaseAction: null action; nothing is eased");
}

void EaseAction::start(Node* target) {
    TimedAction::start(target);
    if (!inner_.templ()) return;
    inner_.start(target);
    Action* inner = inner_.running();
    interpolates_ = dynamic_cast<TimedAction*>(inner) && !dynamic_cast<CompositeAction*>(inner);
    easedElapsed_ = 0.0;
}

void EaseAction::update(float t) {
    Action* inner = inner_.running();
    if (!inner) return;
    float eased = curve_(t);
    if (interpolates_) {
        static_cast<TimedAction*>(inner)->update(eased);
        return;
    }
    // A composite only runs forward: step it by the eased time gained since the last frame.
    double want = double(eased) * double(duration_);
    // Covers a curve that ends slightly below 1: the composite still receives its whole duration.
    if (t == 1.0f) want = std::max(want, double(duration_));
    // With duration 2, curved values 0.5, 0.4, 0.75 want 1.0, 0.8, 1.5: steps of 1.0, none, then
    // 0.5.
    if (want > easedElapsed_) {
        inner->step(float(want - easedElapsed_));
        easedElapsed_ = want;
    }
}

void EaseAction::stop() {
    inner_.stop();
    TimedAction::stop();
}

Ptr<EaseAction> easeBackOut(Ptr<Action> inner) {
    return EaseAction::create(std::move(inner), ease::backOut);
}
Ptr<EaseAction> easeBackInOut(Ptr<Action> inner) {
    return EaseAction::create(std::move(inner), ease::backInOut);
}
Ptr<EaseAction> easeBackIn(Ptr<Action> inner) {
    return EaseAction::create(std::move(inner), ease::backIn);
}

}  // namespace engine
