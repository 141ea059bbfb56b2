// Actions: timed changes of a node, run by the action manager once per frame.
//
// Every timed action derives from TimedAction, which owns the clock: step(dt) advances the elapsed time
// and calls update(t) with t = elapsed / duration clamped to [0, 1]. An action started at time t0 with
// duration d takes its start value from the node when it starts (the first frame after runAction) and
// reaches its end value at t0 + d, within one frame. Composites (Sequence, Spawn, Repeat, RepeatForever)
// and eases wrap other actions; time left over when one member of a sequence finishes carries into the
// next, so long chains do not drift. Actions are templates: running one starts a private clone, so one
// action object may be handed to several nodes.
//
// Actions do not allocate while they run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/types.h"

namespace engine {

class Node;
class Texture;

class Action : public Object {
  public:
    // A fresh copy in its initial state; runAction clones before starting.
    virtual Ptr<Action> clone() const = 0;
    virtual void start(Node* target);
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    virtual void stop() { target_ = nullptr; }
    // Total duration in seconds (0 for instant actions, a very large value for RepeatForever).
    virtual float duration() const { return 0.0f; }
    Node* target() const { return target_; }
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }

  protected:
    Node* target_ = nullptr;
    int tag_ = -1;
};

class TimedAction : public Action {
  public:
    explicit TimedAction(float duration);
    void start(Node* target) override;
    void step(float dt) override;
    // Done once it has been stepped and its time has run out (a zero-length action completes on its
    // first step, not before it).
    bool isDone() const override { return !firstStep_ && elapsed_ >= duration_; }
    float duration() const override { return duration_; }
    float elapsed() const { return float(elapsed_); }
    // Elapsed time without float rounding; composites carry the part past the end into the next action.
    double elapsedPrecise() const { return elapsed_; }
    // t in [0, 1]; called with exactly 1 on the frame the action completes.
    virtual void update(float t) = 0;

  protected:
    float duration_;
    // Summed in double so that n steps of 1/60 s reach n/60 s exactly enough (no extra frame).
    double elapsed_ = 0.0;
    bool firstStep_ = true;
};

// --- interval actions ---
class MoveTo : public TimedAction {
  public:
    static Ptr<MoveTo> create(float duration, Vec2 to);
    MoveTo(float duration, Vec2 to) : TimedAction(duration), to_(to) {}
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void update(float t) override;

  private:
    Vec2 from_, to_;
};

class MoveBy : public TimedAction {
  public:
    static Ptr<MoveBy> create(float duration, Vec2 delta);
    MoveBy(float duration, Vec2 delta) : TimedAction(duration), delta_(delta) {}
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void update(float t) override;

  private:
    Vec2 from_, delta_;
};

class ScaleTo : public TimedAction {
  public:
    static Ptr<ScaleTo> create(float duration, float scale) { return create(duration, scale, scale); }
    static Ptr<ScaleTo> create(float duration, float sx, float sy);
    ScaleTo(float duration, float sx, float sy) : TimedAction(duration), toX_(sx), toY_(sy) {}
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void update(float t) override;

  private:
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public TimedAction {
  public:
    static Ptr<ScaleBy> create(float duration, float factor) { return create(duration, factor, factor); }
    static Ptr<ScaleBy> create(float duration, float fx, float fy);
    ScaleBy(float duration, float fx, float fy) : TimedAction(duration), fx_(fx), fy_(fy) {}
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void update(float t) override;

  private:
    float fromX_ = 1, fromY_ = 1, fx_, fy_;
};

// Rotates to an absolute angle by the shorter way round.
class RotateTo : public TimedAction {
  public:
    static Ptr<RotateTo> create(float duration, float degrees);
    RotateTo(float duration, float degrees) : TimedAction(duration), to_(degrees) {}
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void update(float t) override;

  private:
    float from_ = 0, to_, delta_ = 0;
};

class RotateBy : public TimedAction {
  public:
    static Ptr<RotateBy> create(float duration, float degrees);
    RotateBy(float duration, float degrees) : TimedAction(duration), by_(degrees) {}
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void update(float t) override;

  private:
    float from_ = 0, by_;
};

class FadeTo : public TimedAction {
  public:
    static Ptr<FadeTo> create(float duration, int opacity);
    FadeTo(float duration, int opacity) : TimedAction(duration), to_(opacity) {}
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void update(float t) override;

  protected:
    int from_ = 0, to_;
};

// Fade to 255 / to 0 from the opacity the node has when the action starts.
class FadeIn : public FadeTo {
  public:
    static Ptr<FadeIn> create(float duration);
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    Ptr<Action> clone() const override;
};

class FadeOut : public FadeTo {
  public:
    static Ptr<FadeOut> create(float duration);
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    Ptr<Action> clone() const override;
};

class DelayTime : public TimedAction {
  public:
    static Ptr<DelayTime> create(float duration);
    explicit DelayTime(float duration) : TimedAction(duration) {}
    Ptr<Action> clone() const override;
    void update(float) override {}
};

// Frames of a frame animation: texture file names shown for delayPerFrame seconds each, the whole
// run repeated `loops` times.
struct Animation {
    std::vector<std::string> frames;
    float delayPerFrame = 0.1f;
    int loops = 1;

    // frames from a printf pattern with one %d, for first..last ("small_ju_0%d.png", 1, 2).
    static Animation fromPattern(const char* pattern, int first, int last, float delayPerFrame,
                                 int loops = 1);
};

// Shows the frames of an Animation on a Sprite. Textures are taken from the texture cache when the
// action starts, so no file is read while it runs. On a node that is not a Sprite it logs and does nothing.
class Animate : public TimedAction {
  public:
    static Ptr<Animate> create(Animation animation);
    explicit Animate(Animation animation);
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void update(float t) override;
    void stop() override;

  private:
    Animation animation_;
    std::vector<Ptr<Texture>> textures_;
    int shown_ = -1;
};

// --- composites ---
class Sequence : public TimedAction {
  public:
    static Ptr<Sequence> create(std::vector<Ptr<Action>> actions);
    explicit Sequence(std::vector<Ptr<Action>> actions);
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float) override {}
    void stop() override;

  private:
    std::vector<Ptr<Action>> templates_;
    std::vector<Ptr<Action>> running_;
    std::size_t current_ = 0;
};

class Spawn : public TimedAction {
  public:
    static Ptr<Spawn> create(std::vector<Ptr<Action>> actions);
    explicit Spawn(std::vector<Ptr<Action>> actions);
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float) override {}
    void stop() override;

  private:
    std::vector<Ptr<Action>> templates_;
    std::vector<Ptr<Action>> running_;
};

class Repeat : public TimedAction {
  public:
    static Ptr<Repeat> create(Ptr<Action> action, int times);
    Repeat(Ptr<Action> action, int times);
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void update(float) override {}
    void stop() override;

  private:
    Ptr<Action> template_, running_;
    int times_, done_ = 0;
};

class RepeatForever : public Action {
  public:
    static Ptr<RepeatForever> create(Ptr<Action> action);
    explicit RepeatForever(Ptr<Action> action);
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    float duration() const override { return 1e30f; }
    void stop() override;

  private:
    Ptr<Action> template_, running_;
};

// Runs a timed action through an easing curve.
class EaseAction : public TimedAction {
  public:
    using Curve = float (*)(float);
    static Ptr<EaseAction> create(Ptr<Action> inner, Curve curve);
    EaseAction(Ptr<Action> inner, Curve curve);
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void update(float t) override;
    void stop() override;

  private:
    Ptr<Action> template_;
    Ptr<Action> running_;
    Curve curve_;
    TimedAction* leaf_ = nullptr;  // the inner action when it interpolates by update(t)
    double easedElapsed_ = 0.0;    // how far a composite inner action has been stepped
};

// Named shorthands for the curves the game uses.
Ptr<EaseAction> easeBackOut(Ptr<Action> inner);
Ptr<EaseAction> easeBackInOut(Ptr<Action> inner);
Ptr<EaseAction> easeBackIn(Ptr<Action> inner);

// --- instant actions ---
class CallFunc : public Action {
  public:
    static Ptr<CallFunc> create(std::function<void()> fn);
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void step(float) override;
    bool isDone() const override { return done_; }

  private:
    std::function<void()> fn_;
    bool done_ = false;
};

class Place : public Action {
  public:
    static Ptr<Place> create(Vec2 p);
    explicit Place(Vec2 p) : p_(p) {}
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void step(float) override;
    bool isDone() const override { return done_; }

  private:
    Vec2 p_;
    bool done_ = false;
};

class Show : public Action {
  public:
    static Ptr<Show> create(bool visible = true);
    explicit Show(bool visible) : visible_(visible) {}
    Ptr<Action> clone() const override;
    void start(Node* target) override;
    void step(float) override;
    bool isDone() const override { return done_; }

  private:
    bool visible_;
    bool done_ = false;
};

// Runs every node's actions. Owned by the Director. Refers to nodes by raw pointer; a node's destructor
// removes its actions. Actions of nodes that are not running are kept but not stepped.
class ActionManager {
  public:
    Action* add(const Ptr<Action>& action, Node* target);
    void remove(Action* action);
    void removeAllFor(Node* target);
    int countFor(const Node* target) const;
    void update(float dt);
    std::size_t total() const;
    // Drops every action (Director::reset).
    void clear();

  private:
    struct Entry {
        Node* target;
        Ptr<Action> action;
        bool started;
    };
    void compact();
    std::vector<Entry> entries_;
    bool updating_ = false;
    bool dirty_ = false;  // entries were removed while updating; compacted after the pass
};

}  // namespace engine
