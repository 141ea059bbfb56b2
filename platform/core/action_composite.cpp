/*
 * Drives member actions from their owner's step. Sequence, Repeat and RepeatForever pass time
 * through finishes(), which steps one member and hands back what it left over; Spawn gives each
 * unfinished member the full step. Running copies are made on the first start and reused
 * afterwards. The owner's target doubles as the stop signal: once a member's step has cleared it,
 * the owner returns at once.
 */
#include "platform/core/action_composite.h"

#include <algorithm>

#include "platform/core/log.h"

namespace engine {
namespace {

// Steps a member by `left`, the time its owner has left in this step. True when the member has
// finished and the owner goes on, with `left` now the time the member did not use; false while the
// member runs on, or when the step stopped the owner.
bool finishes(Action& member, const Action& owner, double& left) {
    member.step(float(left));
    // Checked before isDone(), because a stopped owner must not go on to start another member on a
    // null target.
    if (!owner.target()) return false;  // stopped from inside (a CallFunc stopping its node's actions)
    if (!member.isDone()) return false;
    // A timed member returns the time past its end; an instant one returns all of `left`, so the
    // next member gets the whole step.
    left = member.unusedTime(left);
    return true;
}

}  // namespace

// --- InnerAction ---
void InnerAction::start(Node* target) {
    if (!template_) return;
    if (!running_) running_ = template_->clone();
    running_->start(target);
}

void InnerAction::stop() {
    if (running_) running_->stop();
}

// --- InnerActions ---
InnerActions::InnerActions(std::vector<Ptr<Action>> actions, const char* owner) {
    templates_.reserve(actions.size());
    for (auto& a : actions) {
        if (a) {
            templates_.push_back(std::move(a));
        } else {
            log::warn("%s: null action left out", owner);
        }
    }
}

void InnerActions::copyOnce() {
    // A restart finds the copies already made and keeps them; cloning again would append a second
    // set.
    if (!running_.empty()) return;
    running_.reserve(templates_.size());
    for (const auto& t : templates_) running_.push_back(t->clone());
}

// --- Sequence ---
Sequence::Sequence(std::vector<Ptr<Action>> actions)
    : Cloneable(0.0f), inner_(std::move(actions), "Sequence") {
    // The total is summed from the templates, as no running copies exist yet.
    for (const auto& a : inner_.templates()) duration_ += a->duration();
}

void Sequence::start(Node* target) {
    TimedAction::start(target);
    inner_.copyOnce();
    current_ = 0;
    // Only the first member starts here. Each later one starts when the one before it ends, so it
    // reads its start values from the node as that member left it.
    if (!inner_.running().empty()) inner_.running()[0]->start(target);
}

void Sequence::step(float dt) {
    const auto& running = inner_.running();
    // With two members of 0.5 s and a first step of 0.6 s, the first ends with 0.1 s unused and
    // the second is started and stepped by 0.1 s in the same call.
    double left = advance(dt);
    while (current_ < running.size()) {
        Action& a = *running[current_];
        if (!finishes(a, *this, left)) return;
        a.stop();
        ++current_;
        if (current_ < running.size()) running[current_]->start(target_);
    }
}

bool Sequence::isDone() const {
    // Judged by the members and not by the clock, so rounding in the summed duration cannot cut
    // off the last one. An empty sequence is done after its first step.
    return !firstStep_ && current_ >= inner_.running().size();
}

void Sequence::stop() {
    // Only the current member needs stopping: earlier ones were stopped as they finished, later
    // ones have not started.
    if (current_ < inner_.running().size()) inner_.running()[current_]->stop();
    TimedAction::stop();
}

// --- Spawn ---
Spawn::Spawn(std::vector<Ptr<Action>> actions) : Cloneable(0.0f), inner_(std::move(actions), "Spawn") {
    for (const auto& a : inner_.templates()) duration_ = std::max(duration_, a->duration());
}

void Spawn::start(Node* target) {
    TimedAction::start(target);
    inner_.copyOnce();
    for (const auto& a : inner_.running()) a->start(target);
}

void Spawn::step(float dt) {
    advance(dt);
    for (const auto& a : inner_.running()) {
        // Shorter members finish early and must not be stepped again while the longest runs on.
        if (a->isDone()) continue;
        a->step(dt);
        if (!target_) return;
    }
}

bool Spawn::isDone() const {
    if (firstStep_) return false;
    const auto& running = inner_.running();
    return std::all_of(running.begin(), running.end(), [](const Ptr<Action>& a) { return a->isDone(); });
}

void Spawn::stop() {
    for (const auto& a : inner_.running()) a->stop();
    TimedAction::stop();
}

// --- Repeat ---
Repeat::Repeat(Ptr<Action> action, int times) : Cloneable(0.0f), inner_(std::move(action)), times_(times) {
    if (!inner_.templ()) {
        log::warn("Repeat: null action; nothing repeats");
        // Zero rounds make isDone() true after the first step instead of leaving the action
        // waiting for ever.
        times_ = 0;
    }
    duration_ = inner_.templ() && times_ > 0 ? inner_.templ()->duration() * float(times_) : 0.0f;
}

void Repeat::start(Node* target) {
    TimedAction::start(target);
    done_ = 0;
    inner_.start(target);
}

void Repeat::step(float dt) {
    double left = advance(dt);
    Action* a = inner_.running();
    if (!a) return;
    while (done_ < times_) {
        if (!finishes(*a, *this, left)) return;
        ++done_;
        // The same copy is restarted for the next round, which takes its start values from the
        // node as it is now.
        if (done_ < times_) a->start(target_);
    }
}

bool Repeat::isDone() const {
    return !firstStep_ && done_ >= times_;
}

void Repeat::stop() {
    inner_.stop();
    TimedAction::stop();
}

// --- RepeatForever ---
RepeatForever::RepeatForever(Ptr<Action> action) : inner_(std::move(action)) {
    if (!inner_.templ()) log::warn("RepeatForever: null action; nothing repeats");
}

void RepeatForever::start(Node* target) {
    Action::start(target);
    inner_.start(target);
}

void RepeatForever::step(float dt) {
    Action* a = inner_.running();
    if (!a) return;
    double left = std::max(0.0f, dt);
    // The guard keeps a zero-length inner action (or a huge step) from spinning.
    for (int round = 0; round < 1000; ++round) {
        if (!finishes(*a, *this, left)) return;
        a->start(target_);
        // A 0.25 s action stepped by 0.6 s finishes twice and begins a third round with 0.1 s. A
        // zero-length one would never use up `left`, so it runs once per step.
        if (left <= 0.0 || a->duration() <= 0.0f) return;
    }
}

void RepeatForever::stop() {
    inner_.stop();
    Action::stop();
}

}  // namespace engine
