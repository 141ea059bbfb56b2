// Tweens: timed actions that carry one property of a node (position, scale, rotation, opacity) from
// the value it has when the action starts to an end value, and DelayTime, which only takes time.
//
// Each is a small class over TimedAction: begin() reads the start value, update(t) sets the value
// for t in [0, 1] and lands exactly on the end value at t == 1 (an ease may pass t outside [0, 1] in
// between).
#pragma once

#include "platform/core/action_base.h"

namespace engine {

class MoveTo : public Cloneable<MoveTo, TimedAction> {
  public:
    static Ptr<MoveTo> create(float duration, Vec2 to) { return make<MoveTo>(duration, to); }
    MoveTo(float duration, Vec2 to) : Cloneable(duration), to_(to) {}
    void update(float t) override;

  private:
    void begin(Node& target) override;
    Vec2 from_, to_;
};

class MoveBy : public Cloneable<MoveBy, TimedAction> {
  public:
    static Ptr<MoveBy> create(float duration, Vec2 delta) { return make<MoveBy>(duration, delta); }
    MoveBy(float duration, Vec2 delta) : Cloneable(duration), delta_(delta) {}
    void update(float t) override;

  private:
    void begin(Node& target) override;
    Vec2 from_, delta_;
};

class ScaleTo : public Cloneable<ScaleTo, TimedAction> {
  public:
    static Ptr<ScaleTo> create(float duration, float scale) { return create(duration, scale, scale); }
    static Ptr<ScaleTo> create(float duration, float sx, float sy) { return make<ScaleTo>(duration, sx, sy); }
    ScaleTo(float duration, float sx, float sy) : Cloneable(duration), toX_(sx), toY_(sy) {}
    void update(float t) override;

  private:
    void begin(Node& target) override;
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public Cloneable<ScaleBy, TimedAction> {
  public:
    static Ptr<ScaleBy> create(float duration, float factor) { return create(duration, factor, factor); }
    static Ptr<ScaleBy> create(float duration, float fx, float fy) { return make<ScaleBy>(duration, fx, fy); }
    ScaleBy(float duration, float fx, float fy) : Cloneable(duration), fx_(fx), fy_(fy) {}
    void update(float t) override;

  private:
    void begin(Node& target) override;
    float fromX_ = 1, fromY_ = 1, fx_, fy_;
};

// Rotates to an absolute angle by the shorter way round, and ends on that angle itself.
class RotateTo : public Cloneable<RotateTo, TimedAction> {
  public:
    static Ptr<RotateTo> create(float duration, float degrees) { return make<RotateTo>(duration, degrees); }
    RotateTo(float duration, float degrees) : Cloneable(duration), to_(degrees) {}
    void update(float t) override;

  private:
    void begin(Node& target) override;
    float from_ = 0, to_, delta_ = 0;
};

class RotateBy : public Cloneable<RotateBy, TimedAction> {
  public:
    static Ptr<RotateBy> create(float duration, float degrees) { return make<RotateBy>(duration, degrees); }
    RotateBy(float duration, float degrees) : Cloneable(duration), by_(degrees) {}
    void update(float t) override;

  private:
    void begin(Node& target) override;
    float from_ = 0, by_;
};

// Opacity in 0..255, rounded to the nearest step on the way.
class FadeTo : public Cloneable<FadeTo, TimedAction> {
  public:
    static Ptr<FadeTo> create(float duration, int opacity) { return make<FadeTo>(duration, opacity); }
    FadeTo(float duration, int opacity) : Cloneable(duration), to_(opacity) {}
    void update(float t) override;

  private:
    void begin(Node& target) override;
    int from_ = 0, to_;
};

// Fade to 255 / to 0 from the opacity the node has when the action starts.
class FadeIn : public Cloneable<FadeIn, FadeTo> {
  public:
    static Ptr<FadeIn> create(float duration) { return make<FadeIn>(duration); }
    explicit FadeIn(float duration) : Cloneable(duration, 255) {}
};

class FadeOut : public Cloneable<FadeOut, FadeTo> {
  public:
    static Ptr<FadeOut> create(float duration) { return make<FadeOut>(duration); }
    explicit FadeOut(float duration) : Cloneable(duration, 0) {}
};

class DelayTime : public Cloneable<DelayTime, TimedAction> {
  public:
    static Ptr<DelayTime> create(float duration) { return make<DelayTime>(duration); }
    explicit DelayTime(float duration) : Cloneable(duration) {}
    void update(float) override {}
};

}  // namespace engine
