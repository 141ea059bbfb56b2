// The base of every action: what the action manager calls, the clock of timed actions, and clone().
//
// An action is a change of one node, run by the action manager: start(target) on the first frame after
// runAction, step(dt) once per frame until isDone(), then stop(). A TimedAction owns the clock:
// step(dt) advances the elapsed time and calls update(t) with t = elapsed / duration clamped to [0, 1],
// and exactly 1 on the frame it completes. An action started at time t0 with duration d takes its start
// value from the node when it starts and reaches its end value at t0 + d, within one frame.
//
// Actions are templates: running one starts a private clone, so one action object may be handed to
// several nodes. Cloneable<Derived, Base> writes clone() once for every action as a copy of the
// derived object. A copy takes the settings only: the copy constructors of Action, TimedAction and
// InstantAction leave out the target, the tag, the clock and the done flag, and whatever else a class
// builds while it runs is set afresh by its start(). Actions that own other actions, and Animate, have
// a copy constructor that builds the copy from the settings as create() does, so a clone never
// shares running members or fetched textures with its original (and warns as create() warned).
#pragma once

#include "platform/core/object.h"
#include "platform/core/types.h"

namespace engine {

class Node;

class Action : public Object {
  public:
    // A fresh copy in its initial state; runAction clones before starting.
    virtual Ptr<Action> clone() const = 0;
    virtual void start(Node* target) { target_ = target; }
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop() { target_ = nullptr; }
    // Total duration in seconds (0 for instant actions, a very large value for RepeatForever).
    virtual float duration() const { return 0.0f; }
    // Once done: the part of its last step, `step` seconds long, that it did not use, which a composite
    // carries into its next member. An instant action uses none of it.
    virtual double unusedTime(double step) const { return step; }
    Node* target() const { return target_; }
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }

  protected:
    Action() = default;
    // Neither the target nor the tag is copied (runAction copies the tag itself).
    Action(const Action&) : Object() {}
    Action& operator=(const Action&) = delete;

    Node* target_ = nullptr;
    int tag_ = -1;
};

// Gives Derived its clone(): a copy of itself, made by Derived's copy constructor.
template <class Derived, class Base>
class Cloneable : public Base {
  public:
    Ptr<Action> clone() const override { return make<Derived>(static_cast<const Derived&>(*this)); }

  protected:
    using Base::Base;
};

class TimedAction : public Action {
  public:
    // Resets the clock, then lets the action take its start values off the node (begin).
    void start(Node* target) override;
    void step(float dt) override;
    // Done once it has been stepped and its time has run out (a zero-length action completes on its
    // first step, not before it).
    bool isDone() const override { return !firstStep_ && elapsed_ >= duration_; }
    float duration() const override { return duration_; }
    // The time past its end.
    double unusedTime(double step) const override;
    float elapsed() const { return float(elapsed_); }
    // Elapsed time without float rounding; composites carry the part past the end into the next action.
    double elapsedPrecise() const { return elapsed_; }
    // t in [0, 1]; called with exactly 1 on the frame the action completes.
    virtual void update(float t) = 0;

  protected:
    // A negative or non-finite duration counts as 0.
    explicit TimedAction(float duration);
    // A copy starts with its clock at zero.
    TimedAction(const TimedAction& o) : Action(o), duration_(o.duration_) {}

    // Reads the values the action starts from; called by start() once the clock is reset.
    virtual void begin(Node& /*target*/) {}
    // Moves the clock by one step (a negative step counts as 0) and returns the step.
    double advance(float dt) {
        firstStep_ = false;
        const double used = dt > 0.0f ? double(dt) : 0.0;
        elapsed_ += used;
        return used;
    }

    float duration_;
    // Summed in double so that n steps of 1/60 s reach n/60 s exactly enough (no extra frame).
    double elapsed_ = 0.0;
    bool firstStep_ = true;
};

// An action that does its one thing on its first step and is then done. It takes no time: in a
// sequence the next action runs in the same step.
class InstantAction : public Action {
  public:
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

  protected:
    InstantAction() = default;
    // A copy has not run yet.
    InstantAction(const InstantAction& o) : Action(o) {}
    virtual void fire() = 0;

  private:
    bool done_ = false;
};

}  // namespace engine
