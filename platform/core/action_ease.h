// Eased actions: a timed action run through an easing curve (the curves are in easing.h).
//
// An ease hands the curve's value of its own t to the action it wraps. A tween or any other action
// that interpolates by update(t) gets the eased t directly, so it may overshoot and come back; a
// composite (Sequence, Spawn, Repeat) only runs forward, so it is stepped by the eased time gained
// since the last frame. Either way the wrapped action ends on its end value on the ease's last frame.
#pragma once

#include "platform/core/action_composite.h"

namespace engine {

class EaseAction : public Cloneable<EaseAction, TimedAction> {
  public:
    using Curve = float (*)(float);
    // A null curve is linear.
    static Ptr<EaseAction> create(Ptr<Action> inner, Curve curve) {
        return make<EaseAction>(std::move(inner), curve);
    }
    EaseAction(Ptr<Action> inner, Curve curve);
    EaseAction(const EaseAction& o) : EaseAction(o.inner_.templ(), o.curve_) {}
    void start(Node* target) override;
    void update(float t) override;
    void stop() override;

  private:
    InnerAction inner_;
    Curve curve_;
    bool interpolates_ = false;  // the inner action is driven by update(t), not by stepping
    double easedElapsed_ = 0.0;  // how far a composite inner action has been stepped
};

// Named shorthands for the curves the game uses.
Ptr<EaseAction> easeBackOut(Ptr<Action> inner);
Ptr<EaseAction> easeBackInOut(Ptr<Action> inner);
Ptr<EaseAction> easeBackIn(Ptr<Action> inner);

}  // namespace engine
