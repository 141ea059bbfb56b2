// Instant actions: each does its one thing on its first step and takes no time, so in a sequence
// the next action runs in the same step.
#pragma once

#include <functional>

#include "platform/core/action_base.h"

namespace engine {

class CallFunc : public Cloneable<CallFunc, InstantAction> {
  public:
    static Ptr<CallFunc> create(std::function<void()> fn) { return make<CallFunc>(std::move(fn)); }
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}

  private:
    void fire() override;
    std::function<void()> fn_;
};

// Puts the node at a position.
class Place : public Cloneable<Place, InstantAction> {
  public:
    static Ptr<Place> create(Vec2 p) { return make<Place>(p); }
    explicit Place(Vec2 p) : p_(p) {}

  private:
    void fire() override;
    Vec2 p_;
};

// Shows (or, with false, hides) the node.
class Show : public Cloneable<Show, InstantAction> {
  public:
    static Ptr<Show> create(bool visible = true) { return make<Show>(visible); }
    explicit Show(bool visible) : visible_(visible) {}

  private:
    void fire() override;
    bool visible_;
};

}  // namespace engine
