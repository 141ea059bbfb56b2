// Actions made of actions: Sequence (one after another), Spawn (all at once), Repeat (n times) and
// RepeatForever.
//
// A composite keeps the actions it was given as templates and runs its own copies of them, made on
// its first start and restarted when it restarts (inside a Repeat). Time left over when one member
// finishes carries into the next, so long chains do not drift, and instant members take no time. A
// member that stops the composite's node (a CallFunc calling stopAllActions) ends the step there.
// Null members are left out with a warning.
#pragma once

#include <vector>

#include "platform/core/action_base.h"

namespace engine {

// One action run inside another (Repeat, RepeatForever, EaseAction): the template it was given and
// the copy of it that runs. Without a template every call does nothing.
class InnerAction {
  public:
    explicit InnerAction(Ptr<Action> action) : template_(std::move(action)) {}
    InnerAction(const InnerAction&) = delete;
    InnerAction& operator=(const InnerAction&) = delete;

    const Ptr<Action>& templ() const { return template_; }
    // The running copy; null until the first start.
    Action* running() const { return running_.get(); }
    // Makes the running copy on the first call, then (re)starts it.
    void start(Node* target);
    void stop();

  private:
    Ptr<Action> template_, running_;
};

// The actions run inside a Sequence or a Spawn: the templates it was given (nulls left out with a
// warning naming the owner) and the copies of them that run.
class InnerActions {
  public:
    InnerActions(std::vector<Ptr<Action>> actions, const char* owner);
    InnerActions(const InnerActions&) = delete;
    InnerActions& operator=(const InnerActions&) = delete;

    const std::vector<Ptr<Action>>& templates() const { return templates_; }
    // The running copies; empty until the first start.
    const std::vector<Ptr<Action>>& running() const { return running_; }
    // Makes the running copies on the first call; later calls keep them for the restart.
    void copyOnce();

  private:
    std::vector<Ptr<Action>> templates_, running_;
};

// A timed action that steps its members itself instead of interpolating: update(t) does nothing, and
// an ease drives it by stepping it (see EaseAction).
class CompositeAction : public TimedAction {
  public:
    void update(float) override {}

  protected:
    using TimedAction::TimedAction;
};

class Sequence : public Cloneable<Sequence, CompositeAction> {
  public:
    static Ptr<Sequence> create(std::vector<Ptr<Action>> actions) {
        return make<Sequence>(std::move(actions));
    }
    explicit Sequence(std::vector<Ptr<Action>> actions);
    Sequence(const Sequence& o) : Sequence(o.inner_.templates()) {}
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;

  private:
    InnerActions inner_;
    std::size_t current_ = 0;
};

// Lasts as long as its longest member.
class Spawn : public Cloneable<Spawn, CompositeAction> {
  public:
    static Ptr<Spawn> create(std::vector<Ptr<Action>> actions) { return make<Spawn>(std::move(actions)); }
    explicit Spawn(std::vector<Ptr<Action>> actions);
    Spawn(const Spawn& o) : Spawn(o.inner_.templates()) {}
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;

  private:
    InnerActions inner_;
};

// Runs its action `times` times; zero or fewer times is done on its first step.
class Repeat : public Cloneable<Repeat, CompositeAction> {
  public:
    static Ptr<Repeat> create(Ptr<Action> action, int times) {
        return make<Repeat>(std::move(action), times);
    }
    Repeat(Ptr<Action> action, int times);
    Repeat(const Repeat& o) : Repeat(o.inner_.templ(), o.times_) {}
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;

  private:
    InnerAction inner_;
    int times_, done_ = 0;
};

// Never done; it ends when its node stops it or goes away.
class RepeatForever : public Cloneable<RepeatForever, Action> {
  public:
    static Ptr<RepeatForever> create(Ptr<Action> action) { return make<RepeatForever>(std::move(action)); }
    explicit RepeatForever(Ptr<Action> action);
    RepeatForever(const RepeatForever& o) : RepeatForever(o.inner_.templ()) {}
    void start(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    float duration() const override { return 1e30f; }
    void stop() override;

  private:
    InnerAction inner_;
};

}  // namespace engine
