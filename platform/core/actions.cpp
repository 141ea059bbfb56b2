/*
 * Runs actions on nodes: tweens, frame animation, instant effects, composites that combine other
 * actions, and the manager that steps them each frame. The manager calls start(), then step()
 * until isDone(), then stop(); a plain timed step turns elapsed time into t and passes it to
 * update(). Wrapping actions keep what they were given as a template and run a clone of it.
 * Sequences and repeats carry unused time into the next action, and composites check target_ after
 * an inner step because a callback may have stopped them.
 */
#include "platform/core/actions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/director.h"
#include "platform/core/easing.h"
#include "platform/core/log.h"
#include "platform/core/node.h"
#include "platform/core/sprite.h"

namespace engine {
namespace {

// Linear blend that lands exactly on b at t == 1 (eases may pass t outside [0, 1] in between).
float lerp(float a, float b, float t) {
    return t == 1.0f ? b : a + (b - a) * t;
}

// Time of this step not used by an action that just finished; an instant action uses none.
double leftover(const Action* a, double given) {
    // Elapsed time is not capped at the duration, so the excess is what the action did not need:
    // one of length 1.0 that stood at 0.9 and was given 0.3 leaves 0.2.
    if (auto* timed = dynamic_cast<const TimedAction*>(a)) {
        return std::max(0.0, timed->elapsedPrecise() - double(timed->duration()));
    }
    return given;
}

// Drops nulls up front, so the composites can use their templates without testing each one. The
// order of the rest is kept.
std::vector<Ptr<Action>> withoutNulls(std::vector<Ptr<Action>> actions, const char* who) {
    std::vector<Ptr<Action>> out;
    out.reserve(actions.size());
    for (auto& a : actions) {
        if (a) {
            out.push_back(std::move(a));
        } else {
            log::warn("%s: null action left out", who);
        }
    }
    return out;
}

float sumDurations(const std::vector<Ptr<Action>>& actions) {
    float d = 0;
    for (const auto& a : actions) d += a->duration();
    return d;
}

float maxDuration(const std::vector<Ptr<Action>>& actions) {
    float d = 0;
    for (const auto& a : actions) d = std::max(d, a->duration());
    return d;
}

}  // namespace

// --- Action, TimedAction ---
void Action::start(Node* target) {
    target_ = target;
}

// Negative, infinite and NaN durations all become 0, which step() treats as complete at once, so
// its division only sees a finite positive length.
TimedAction::TimedAction(float duration)
    : duration_(std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f) {}

// Rewinds the clock so the same object can run again. firstStep_ stays true until a step has
// happened, which lets a composite with nothing to do still wait for one step before it reports
// done.
void TimedAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0.0;
    firstStep_ = true;
}

// A negative dt counts as 0, so time never runs backwards. t is capped at 1 but elapsed_ is not,
// because leftover() needs the overshoot. A zero duration gives t = 1 on the first step, so the
// end value is still applied.
void TimedAction::step(float dt) {
    firstStep_ = false;
    elapsed_ += double(std::max(0.0f, dt));
    float t = duration_ > 0.0f ? float(std::min(1.0, elapsed_ / double(duration_))) : 1.0f;
    update(t);
}

// --- interval actions ---
Ptr<MoveTo> MoveTo::create(float duration, Vec2 to) {
    return make<MoveTo>(duration, to);
}
Ptr<Action> MoveTo::clone() const {
    return make<MoveTo>(duration_, to_);
}
// The position is read at start, not at construction, so a move inside a sequence sets off from
// wherever the earlier actions left the node.
void MoveTo::start(Node* target) {
    TimedAction::start(target);
    from_ = target->position();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
}

Ptr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
    return make<MoveBy>(duration, delta);
}
Ptr<Action> MoveBy::clone() const {
    return make<MoveBy>(duration_, delta_);
}
void MoveBy::start(Node* target) {
    TimedAction::start(target);
    from_ = target->position();
}
void MoveBy::update(float t) {
    // Computed from the saved start and not added to the current position, so errors do not pile
    // up; a position set by other code meanwhile is overwritten.
    if (target_) target_->setPosition(from_ + delta_ * t);
}

Ptr<ScaleTo> ScaleTo::create(float duration, float sx, float sy) {
    return make<ScaleTo>(duration, sx, sy);
}
Ptr<Action> ScaleTo::clone() const {
    return make<ScaleTo>(duration_, toX_, toY_);
}
void ScaleTo::start(Node* target) {
    TimedAction::start(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
}

Ptr<ScaleBy> ScaleBy::create(float duration, float fx, float fy) {
    return make<ScaleBy>(duration, fx, fy);
}
Ptr<Action> ScaleBy::clone() const {
    return make<ScaleBy>(duration_, fx_, fy_);
}
void ScaleBy::start(Node* target) {
    TimedAction::start(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}
void ScaleBy::update(float t) {
    // The factors apply to the scale saved at start: from 2 with factor 1.5 the end is 3, and t =
    // 0.5 gives 2.5.
    if (target_) target_->setScale(lerp(fromX_, fromX_ * fx_, t), lerp(fromY_, fromY_ * fy_, t));
}

Ptr<RotateTo> RotateTo::create(float duration, float degrees) {
    return make<RotateTo>(duration, degrees);
}
Ptr<Action> RotateTo::clone() const {
    return make<RotateTo>(duration_, to_);
}
void RotateTo::start(Node* target) {
    TimedAction::start(target);
    from_ = target->rotation();
    // Folds the difference into -180..180: from 10 to 350 it is 340, which becomes -20, so the
    // node turns back 20 degrees. A difference of exactly 180 keeps its sign.
    delta_ = std::fmod(to_ - from_, 360.0f);
    if (delta_ > 180.0f) delta_ -= 360.0f;
    if (delta_ < -180.0f) delta_ += 360.0f;
}
void RotateTo::update(float t) {
    if (!target_) return;
    // The end lands on the asked angle itself, not on an equivalent one a turn away.
    target_->setRotation(t == 1.0f ? to_ : from_ + delta_ * t);
}

Ptr<RotateBy> RotateBy::create(float duration, float degrees) {
    return make<RotateBy>(duration, degrees);
}
Ptr<Action> RotateBy::clone() const {
    return make<RotateBy>(duration_, by_);
}
void RotateBy::start(Node* target) {
    TimedAction::start(target);
    from_ = target->rotation();
}
void RotateBy::update(float t) {
    // Unlike RotateTo, the angle is not reduced to the shorter way: 720 turns the node twice.
    if (target_) target_->setRotation(lerp(from_, from_ + by_, t));
}

Ptr<FadeTo> FadeTo::create(float duration, int opacity) {
    return make<FadeTo>(duration, opacity);
}
Ptr<Action> FadeTo::clone() const {
    return make<FadeTo>(duration_, to_);
}
void FadeTo::start(Node* target) {
    TimedAction::start(target);
    from_ = target->opacity();
}
void FadeTo::update(float t) {
    if (!target_) return;
    if (t == 1.0f) {
        target_->setOpacity(to_);
    } else {
        // Rounds to the nearest whole opacity, where a bare cast would cut the fraction: from 0 to
        // 255 at t = 0.375 the blend is 95.625, giving 96 and not 95.
        target_->setOpacity(int(std::lround(float(from_) + float(to_ - from_) * t)));
    }
}

Ptr<FadeIn> FadeIn::create(float duration) {
    return make<FadeIn>(duration);
}
Ptr<Action> FadeIn::clone() const {
    return make<FadeIn>(duration_);
}
Ptr<FadeOut> FadeOut::create(float duration) {
    return make<FadeOut>(duration);
}
Ptr<Action> FadeOut::clone() const {
    return make<FadeOut>(duration_);
}

Ptr<DelayTime> DelayTime::create(float duration) {
    return make<DelayTime>(duration);
}
Ptr<Action> DelayTime::clone() const {
    return make<DelayTime>(duration_);
}

// --- frame animation ---
Animation Animation::fromPattern(const char* pattern, int first, int last, float delayPerFrame, int loops) {
    // Makes one frame name per number, both ends included: walk_%02d.png with 1 to 3 gives
    // walk_01.png, walk_02.png and walk_03.png. A null pattern, or a last below first, leaves the
    // frame list empty.
    Animation a;
    a.delayPerFrame = delayPerFrame;
    a.loops = loops;
    if (!pattern) return a;
    for (int i = first; i <= last; ++i) {
        char name[512];
        std::snprintf(name, sizeof name, pattern, i);
        a.frames.emplace_back(name);
    }
    return a;
}

namespace {
// Length over all loops: 4 frames at 0.25 for 3 loops take 3.0. The negated test on the delay also
// catches NaN, which a plain <= 0 would let through.
float animationDuration(const Animation& a) {
    if (a.frames.empty() || a.loops <= 0 || !(a.delayPerFrame > 0)) return 0.0f;
    return float(a.frames.size()) * a.delayPerFrame * float(a.loops);
}
}  // namespace

Ptr<Animate> Animate::create(Animation animation) {
    return make<Animate>(std::move(animation));
}

// The base is built before the members, so the duration is worked out from the parameter before it
// is moved into animation_.
Animate::Animate(Animation animation)
    : TimedAction(animationDuration(animation)), animation_(std::move(animation)) {
    if (animation_.frames.empty()) log::warn("Animate: an animation without frames shows nothing");
}

Ptr<Action> Animate::clone() const {
    // Only the description is passed on; the clone fetches its textures from the cache on its own
    // first start.
    return make<Animate>(animation_);
}

void Animate::start(Node* target) {
    TimedAction::start(target);
    // -1 matches no frame, so the first update sets a texture even if the previous run ended on
    // the same frame.
    shown_ = -1;
    if (!dynamic_cast<Sprite*>(target)) {
        log::warn("Animate: the target is a %s, not a sprite; nothing is shown",
                  target ? target->typeName() : "null");
        return;
    }
    // Fetched once per run, not per loop: repeating the animation reads no file.
    if (textures_.empty()) {
        TextureCache& cache = Director::instance().textureCache();
        textures_.reserve(animation_.frames.size());
        for (const std::string& f : animation_.frames) textures_.push_back(cache.get(f));
    }
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || textures_.empty()) return;
    const int frames = int(textures_.size());
    // Counts at least one pass: with loops at 0 the duration is 0, t is 1 on the first step, and
    // the last frame is shown.
    const int total = frames * std::max(1, animation_.loops);
    // A hair of tolerance, so a frame boundary reached by summed steps does not show one frame late.
    int k = std::min(int(std::floor(t * float(total) + 1e-4f)), total - 1);
    // With 4 frames and 3 loops total is 12: t = 0.5 gives k = 6 and index 2. At t = 1, 12 is
    // capped to 11, so the run ends on the last frame instead of wrapping to the first. A t below
    // 0 from an ease holds the first frame.
    int index = std::max(0, k) % frames;
    if (index != shown_) {
        sprite->setTexture(textures_[std::size_t(index)]);
        shown_ = index;
    }
}

void Animate::stop() {
    TimedAction::stop();
}

// --- Sequence ---
Ptr<Sequence> Sequence::create(std::vector<Ptr<Action>> actions) {
    return make<Sequence>(std::move(actions));
}

Sequence::Sequence(std::vector<Ptr<Action>> actions)
    : TimedAction(0.0f), templates_(withoutNulls(std::move(actions), "Sequence")) {
    // Set in the body because the length must be summed over the list left after nulls are
    // dropped.
    duration_ = sumDurations(templates_);
}

Ptr<Action> Sequence::clone() const {
    // Built from the templates, not the running clones, so a copy taken midway carries no progress
    // with it.
    return make<Sequence>(templates_);
}

void Sequence::start(Node* target) {
    TimedAction::start(target);
    // The clones are made on the first start and reused later, so a repeated sequence does not
    // clone its parts again each round.
    if (running_.empty()) {
        running_.reserve(templates_.size());
        for (const auto& t : templates_) running_.push_back(t->clone());
    }
    current_ = 0;
    // Only the first action starts here. Later ones start when reached, so they read the node's
    // state as their predecessors left it.
    if (!running_.empty()) running_[0]->start(target);
}

void Sequence::step(float dt) {
    firstStep_ = false;
    elapsed_ += double(std::max(0.0f, dt));
    double rem = std::max(0.0f, dt);
    // One step may pass through several actions. With two moves of length 0.5 and a step of 0.7,
    // the first finishes with 0.2 unused and the second gets that 0.2 in the same frame, so a long
    // frame does not delay the rest.
    while (current_ < running_.size()) {
        Action* a = running_[current_].get();
        a->step(float(rem));
        if (!target_) return;  // stopped from inside (a CallFunc stopping its node's actions)
        if (!a->isDone()) return;
        rem = leftover(a, rem);
        a->stop();
        ++current_;
        if (current_ < running_.size()) running_[current_]->start(target_);
    }
}

bool Sequence::isDone() const {
    // An empty sequence is past its end from the start, yet reports done only after a step.
    return !firstStep_ && current_ >= running_.size();
}

void Sequence::stop() {
    // Only the current action needs stopping: earlier ones were stopped as they finished, and
    // later ones have not started in this run.
    if (current_ < running_.size()) running_[current_]->stop();
    TimedAction::stop();
}

// --- Spawn ---
Ptr<Spawn> Spawn::create(std::vector<Ptr<Action>> actions) {
    return make<Spawn>(std::move(actions));
}

Spawn::Spawn(std::vector<Ptr<Action>> actions)
    : TimedAction(0.0f), templates_(withoutNulls(std::move(actions), "Spawn")) {
    // The parts run side by side, so the longest one sets the length.
    duration_ = maxDuration(templates_);
}

Ptr<Action> Spawn::clone() const {
    return make<Spawn>(templates_);
}

void Spawn::start(Node* target) {
    TimedAction::start(target);
    if (running_.empty()) {
        running_.reserve(templates_.size());
        for (const auto& t : templates_) running_.push_back(t->clone());
    }
    for (const auto& a : running_) a->start(target);
}

void Spawn::step(float dt) {
    firstStep_ = false;
    elapsed_ += double(std::max(0.0f, dt));
    // Each unfinished part gets the full dt, not another part's leftover. After every step target_
    // is checked, since going on would step parts that a callback has just stopped.
    for (const auto& a : running_) {
        if (a->isDone()) continue;
        a->step(dt);
        if (!target_) return;
    }
}

// Asks the parts themselves instead of comparing elapsed time with the duration, so the spawn ends
// when the last part says it has.
bool Spawn::isDone() const {
    if (firstStep_) return false;
    for (const auto& a : running_) {
        if (!a->isDone()) return false;
    }
    return true;
}

void Spawn::stop() {
    // Parts that finished early were only skipped by step(); their stop() comes here, together
    // with the others.
    for (const auto& a : running_) a->stop();
    TimedAction::stop();
}

// --- Repeat ---
Ptr<Repeat> Repeat::create(Ptr<Action> action, int times) {
    return make<Repeat>(std::move(action), times);
}

Repeat::Repeat(Ptr<Action> action, int times)
    : TimedAction(0.0f), template_(std::move(action)), times_(times) {
    if (!template_) {
        log::warn("Repeat: null action; nothing repeats");
        // step() returns early without an inner action, so done_ would never reach a positive
        // times_ and the repeat would never finish.
        times_ = 0;
    }
    duration_ = template_ && times_ > 0 ? template_->duration() * float(times_) : 0.0f;
}

Ptr<Action> Repeat::clone() const {
    return make<Repeat>(template_, times_);
}

void Repeat::start(Node* target) {
    TimedAction::start(target);
    done_ = 0;
    if (!template_) return;
    // One clone serves all rounds; start() rewinds it each time.
    if (!running_) running_ = template_->clone();
    running_->start(target);
}

void Repeat::step(float dt) {
    firstStep_ = false;
    elapsed_ += double(std::max(0.0f, dt));
    if (!running_) return;
    double rem = std::max(0.0f, dt);
    // A single step can finish several rounds: an action of length 0.4 given 1.0 finishes with 0.6
    // left, then with 0.2 left, and its third round begins 0.2 in.
    while (done_ < times_) {
        running_->step(float(rem));
        if (!target_) return;
        if (!running_->isDone()) return;
        rem = leftover(running_.get(), rem);
        ++done_;
        // The clone is restarted without a stop() between rounds, and is left in its finished
        // state after the last.
        if (done_ < times_) running_->start(target_);
    }
}

bool Repeat::isDone() const {
    return !firstStep_ && done_ >= times_;
}

void Repeat::stop() {
    if (running_) running_->stop();
    TimedAction::stop();
}

// --- RepeatForever ---
Ptr<RepeatForever> RepeatForever::create(Ptr<Action> action) {
    return make<RepeatForever>(std::move(action));
}

RepeatForever::RepeatForever(Ptr<Action> action) : template_(std::move(action)) {
    if (!template_) log::warn("RepeatForever: null action; nothing repeats");
}

Ptr<Action> RepeatForever::clone() const {
    return make<RepeatForever>(template_);
}

void RepeatForever::start(Node* target) {
    Action::start(target);
    if (!template_) return;
    if (!running_) running_ = template_->clone();
    running_->start(target);
}

void RepeatForever::step(float dt) {
    if (!running_) return;
    double rem = std::max(0.0f, dt);
    // The guard keeps a zero-length inner action (or a huge step) from spinning.
    for (int round = 0; round < 1000; ++round) {
        running_->step(float(rem));
        if (!target_) return;
        if (!running_->isDone()) return;
        rem = leftover(running_.get(), rem);
        // Restarted before the time check, so the inner action is never left finished between
        // frames. A MoveBy thus takes its next start position as soon as a round ends.
        running_->start(target_);
        // An inner action of zero length hands back all the time it was given, so it plays one
        // round per frame here instead of looping up to the guard.
        if (rem <= 0.0 || running_->duration() <= 0.0f) return;
    }
}

void RepeatForever::stop() {
    if (running_) running_->stop();
    Action::stop();
}

// --- EaseAction ---
Ptr<EaseAction> EaseAction::create(Ptr<Action> inner, Curve curve) {
    return make<EaseAction>(std::move(inner), curve);
}

// The base takes the duration while inner still holds the action; the move into template_ comes
// after.
EaseAction::EaseAction(Ptr<Action> inner, Curve curve)
    : TimedAction(inner ? inner->duration() : 0.0f),
      template_(std::move(inner)),
      curve_(curve ? curve : ease::linear) {
    if (!template_) log::warn("EaseAction: null action; nothing is eased");
}

Ptr<Action> EaseAction::clone() const {
    return make<EaseAction>(template_, curve_);
}

void EaseAction::start(Node* target) {
    TimedAction::start(target);
    if (!template_) return;
    if (!running_) running_ = template_->clone();
    running_->start(target);
    leaf_ = nullptr;
    // leaf_ marks an inner action that can be set to any t. An ease inside an ease counts as one,
    // so the two curves apply one after the other; everything else is stepped.
    if (auto* timed = dynamic_cast<TimedAction*>(running_.get())) {
        bool composite =
            dynamic_cast<Sequence*>(timed) || dynamic_cast<Spawn*>(timed) || dynamic_cast<Repeat*>(timed);
        if (!composite) leaf_ = timed;
    }
    easedElapsed_ = 0.0;
}

void EaseAction::update(float t) {
    if (!running_) return;
    float eased = curve_(t);
    if (leaf_) {
        // Calling update() goes around the inner action's step(), so its own clock does not
        // advance and the ease's time alone counts.
        leaf_->update(eased);
        return;
    }
    // A composite only runs forward: step it by the eased time gained since the last frame.
    double want = double(eased) * double(duration_);
    // If the curve ends a little under 1, this still hands out the full duration, so the composite
    // can finish.
    if (t == 1.0f) want = std::max(want, double(duration_));
    // A curve that falls back causes no step. With duration 1 and curved values 0.6, 1.1, 1.0, the
    // composite is stepped by 0.6, then 0.5, then not at all.
    if (want > easedElapsed_) {
        running_->step(float(want - easedElapsed_));
        easedElapsed_ = want;
    }
}

void EaseAction::stop() {
    if (running_) running_->stop();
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

// --- instant actions ---
Ptr<CallFunc> CallFunc::create(std::function<void()> fn) {
    return make<CallFunc>(std::move(fn));
}
Ptr<Action> CallFunc::clone() const {
    return make<CallFunc>(fn_);
}
void CallFunc::start(Node* target) {
    Action::start(target);
    // Cleared on start so that, inside a repeat, the function is called once per round.
    done_ = false;
}
void CallFunc::step(float) {
    if (done_) return;
    // Set before the call, so a callback that leads back into this step does not run the function
    // twice.
    done_ = true;
    if (fn_) fn_();
}

Ptr<Place> Place::create(Vec2 p) {
    return make<Place>(p);
}
Ptr<Action> Place::clone() const {
    return make<Place>(p_);
}
void Place::start(Node* target) {
    Action::start(target);
    done_ = false;
}
void Place::step(float) {
    if (done_) return;
    // Later steps leave the node alone, so it can move away while the action is still being
    // stepped.
    done_ = true;
    if (target_) target_->setPosition(p_);
}

Ptr<Show> Show::create(bool visible) {
    return make<Show>(visible);
}
Ptr<Action> Show::clone() const {
    return make<Show>(visible_);
}
void Show::start(Node* target) {
    Action::start(target);
    done_ = false;
}
void Show::step(float) {
    if (done_) return;
    done_ = true;
    if (target_) target_->setVisible(visible_);
}

// --- ActionManager ---
Action* ActionManager::add(const Ptr<Action>& action, Node* target) {
    if (!action || !target) {
        log::warn("ActionManager: null action or target ignored");
        return nullptr;
    }
    entries_.push_back({target, action, false});
    // The raw pointer serves as a handle for remove(); the entry keeps its own Ptr.
    return action.get();
}

// Empties the entry before stop(), so a nested call cannot find the action again. During a pass
// the slot itself stays, because erasing it would shift later entries under the loop in update()
// and one would miss its step.
void ActionManager::remove(Action* action) {
    if (!action) return;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].action.get() != action) continue;
        // Destroying the action may destroy a node its callback held, which comes back here.
        Ptr<Action> doomed = std::move(entries_[i].action);
        if (updating_) {
            entries_[i].target = nullptr;
            dirty_ = true;
        } else {
            entries_.erase(entries_.begin() + std::ptrdiff_t(i));
        }
        doomed->stop();
        return;
    }
}

void ActionManager::removeAllFor(Node* target) {
    // Holds the removed actions until the function returns. Stopping or destroying them may call
    // back into the manager, so both wait until the walk over entries_ is over.
    std::vector<Ptr<Action>> doomed;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].target != target || !entries_[i].action) continue;
        doomed.push_back(std::move(entries_[i].action));
        entries_[i].target = nullptr;
        dirty_ = true;
    }
    if (!updating_ && dirty_) compact();
    for (const auto& a : doomed) a->stop();
}

int ActionManager::countFor(const Node* target) const {
    int n = 0;
    for (const Entry& e : entries_) {
        // Emptied entries stay in the vector until the pass ends; testing the action keeps the
        // count right when asked from a callback.
        if (e.target == target && e.action) ++n;
    }
    return n;
}

std::size_t ActionManager::total() const {
    std::size_t n = 0;
    for (const Entry& e : entries_) {
        if (e.action) ++n;
    }
    return n;
}

void ActionManager::compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.action; });
    dirty_ = false;
}

void ActionManager::clear() {
    std::vector<Entry> old;
    // With entries_ already empty, anything stop() triggers works on the new list and not on the
    // one walked here.
    old.swap(entries_);
    dirty_ = false;
    for (const Entry& e : old) {
        if (e.action) e.action->stop();
    }
}

void ActionManager::update(float dt) {
    updating_ = true;
    const std::size_t n = entries_.size();  // actions added meanwhile start next frame
    // The second bound covers clear() being called from a step, which empties the list at once
    // even during a pass.
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (!entries_[i].action) continue;
        Node* target = entries_[i].target;
        // A node that is not running delays start() as well, so the action's start values are read
        // when it first gets stepped.
        if (!target->isRunning()) continue;
        Ptr<Action> action = entries_[i].action;  // keeps it alive if it is removed while it runs
        if (!entries_[i].started) {
            entries_[i].started = true;
            action->start(target);
        }
        action->step(dt);
        // The vector may have been reallocated or the entry emptied during the step, so the entry
        // is looked up again and compared before it is retired.
        if (i < entries_.size() && entries_[i].action == action && action->isDone()) {
            entries_[i].action = nullptr;
            entries_[i].target = nullptr;
            dirty_ = true;
            action->stop();
        }
    }
    updating_ = false;
    // Safe to erase only now, when no loop index points into the list.
    if (dirty_) compact();
}

}  // namespace engine
