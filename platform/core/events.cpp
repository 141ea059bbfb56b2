/*
 * Takes raw touches and keys, turns the draw order of the running scene into a front-to-back list
 * of listeners, and calls those that are live. A touch is offered once, when it goes down; the
 * claimed_ flags set then decide who hears its moves and its end. Callbacks may add, remove or
 * pause listeners, or disable the dispatcher, in the middle of a delivery. So each delivery walks
 * its own copy of the list, checks a listener again just before calling it, and leaves removed
 * entries in listeners_ until dispatching_ is back to zero.
 */
#include "platform/core/events.h"

#include <algorithm>

#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/node.h"

namespace engine {
namespace {

// Without a view the pixels come back unconverted.
Vec2 toPoints(Vec2 pixels) {
    if (const GLView* v = Director::instance().view()) return v->pixelsToPoints(pixels);
    return pixels;
}

// Draw order of the running scene: negative-z children, the node, the others (as Node::visit).
void collect(const Node* node, std::vector<const Node*>& out) {
    const auto& kids = node->children();
    std::size_t i = 0;
    // Relies on children being sorted by z: the first child at zero or above ends this loop, and
    // the loop after the node takes the rest from there.
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) collect(kids[i].get(), out);
    out.push_back(node);
    for (; i < kids.size(); ++i) collect(kids[i].get(), out);
}

bool isDescendantOrSelf(const Node* node, const Node* root) {
    for (const Node* n = node; n; n = n->parent()) {
        if (n == root) return true;
    }
    return false;
}

}  // namespace

// --- Touch ---
Vec2 Touch::location() const {
    return toPoints(view_);
}
Vec2 Touch::previousLocation() const {
    return toPoints(previousView_);
}
Vec2 Touch::startLocation() const {
    return toPoints(startView_);
}

void Touch::setTouchInfo(int id, Vec2 viewPixels) {
    id_ = id;
    // The first call sets all three positions, so a new touch starts without movement. After (10,
    // 10) and then (14, 10), the previous position is (10, 10) and so is the start.
    if (!started_) {
        startView_ = viewPixels;
        previousView_ = viewPixels;
        started_ = true;
    } else {
        previousView_ = view_;
    }
    view_ = viewPixels;
}

Ptr<TouchListener> TouchListener::create() {
    return make<TouchListener>();
}
Ptr<KeyListener> KeyListener::create() {
    return make<KeyListener>();
}

// --- EventDispatcher ---
void EventDispatcher::addListener(const Ptr<EventListener>& listener, Node* target) {
    if (!listener || !target) {
        log::warn("addListener: null listener or node ignored");
        return;
    }
    if (listener->target_) {
        log::warn("addListener: the listener is already bound to a node; ignored");
        return;
    }
    // A listener removed earlier may be bound again (a menu entering a second time).
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
        // Drops the stale entry so that the listener joins again at the end of the list. During a
        // delivery the entry has to stay; it is then revived in its old place, and the search
        // below keeps it from being listed twice.
        if (dispatching_ == 0) compact();
    }
    listener->target_ = target;
    listener->removed_ = false;
    listener->paused_ = false;
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

template <class Match>
void EventDispatcher::removeWhere(const Match& match) {
    for (const auto& l : listeners_) {
        if (l->removed_ || !match(*l)) continue;
        l->removed_ = true;
        // With target_ cleared, addListener accepts the listener again.
        l->target_ = nullptr;
        dirty_ = true;
    }
    compactIfIdle();
}

void EventDispatcher::removeListener(EventListener* listener) {
    if (!listener) return;
    removeWhere([listener](const EventListener& l) { return &l == listener; });
}

void EventDispatcher::removeListenersFor(Node* target) {
    if (!target) return;
    removeWhere([target](const EventListener& l) { return l.target_ == target; });
}

void EventDispatcher::compactIfIdle() {
    if (dispatching_ == 0 && dirty_) compact();
}

void EventDispatcher::compact() {
    // Moved out first: releasing a listener may release a node captured by its callbacks.
    std::vector<Ptr<EventListener>> keep, drop;
    keep.reserve(listeners_.size());
    for (auto& l : listeners_) (l->removed_ ? drop : keep).push_back(std::move(l));
    // The members are consistent again before drop is destroyed on return, because a node released
    // there may call back into this dispatcher.
    listeners_.swap(keep);
    dirty_ = false;
}

void EventDispatcher::clear() {
    std::vector<Ptr<EventListener>> old;
    old.swap(listeners_);
    for (const auto& l : old) {
        // The marks matter when a callback leads here: the copy being walked still holds these
        // listeners, and live() now refuses them. dispatching_ is left alone because that outer
        // delivery will still decrement it.
        l->removed_ = true;
        l->target_ = nullptr;
        if (auto* t = dynamic_cast<TouchListener*>(l.get())) t->claimed_ = false;
    }
    dirty_ = false;
    enabled_ = true;
    activeId_ = -1;
    touch_ = Touch();
}

void EventDispatcher::setPausedFor(Node* target, bool recursive, bool paused) {
    for (const auto& l : listeners_) {
        // Touches only listeners bound at this moment; one added to the node later starts
        // unpaused.
        if (!l->removed_ && l->target_ &&
            (l->target_ == target || (recursive && isDescendantOrSelf(l->target_, target)))) {
            l->paused_ = paused;
        }
    }
}

bool EventDispatcher::isPausedFor(const Node* target) const {
    for (const auto& l : listeners_) {
        if (!l->removed_ && l->target_ == target && l->paused_) return true;
    }
    return false;
}

std::size_t EventDispatcher::listenerCount() const {
    std::size_t n = 0;
    for (const auto& l : listeners_) {
        if (!l->removed_) ++n;
    }
    return n;
}

void EventDispatcher::cancelClaims() {
    for (const auto& l : listeners_) {
        if (auto* t = dynamic_cast<TouchListener*>(l.get())) t->claimed_ = false;
    }
}

void EventDispatcher::setEnabled(bool enabled) {
    if (enabled_ && !enabled && activeId_ >= 0) {
        // The listeners that hold the finger hear it is gone; the finger itself stays tracked, so its
        // later moves and release are dropped instead of starting a touch.
        deliverToClaimers(&TouchListener::onCancelled);
        cancelClaims();
        compactIfIdle();
    }
    enabled_ = enabled;
}

bool EventDispatcher::live(const EventListener* l) const {
    // Asked anew before each callback, as an earlier one may have changed the answer. target_ is
    // tested before isRunning() because removal sets it to null.
    return !l->removed_ && l->target_ && l->enabled_ && !l->paused_ && l->target_->isRunning();
}

std::vector<Ptr<EventListener>> EventDispatcher::sortedListeners() const {
    std::vector<Ptr<EventListener>> out;
    const Scene* scene = Director::instance().runningScene();
    if (!scene || listeners_.empty()) return out;
    std::vector<const Node*> order;
    order.reserve(64);
    collect(scene, order);
    // Topmost first: walk the draw order backwards; listeners of one node keep the order they were added.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // A draw order of back, scene, front yields the listeners of front, then scene, then back.
        // Paused and disabled listeners are included here and left to live(). The returned
        // pointers share ownership, so a listener removed by a callback outlives the walk.
        for (const auto& l : listeners_) {
            if (!l->removed_ && l->target_ == *it) out.push_back(l);
        }
    }
    return out;
}

void EventDispatcher::touchBegan(int id, Vec2 viewPixels) {
    if (activeId_ >= 0) return;  // a second finger is ignored while one is down
    // A touch that goes down while disabled is not tracked, so its later moves and release are
    // ignored even if the dispatcher is enabled meanwhile.
    if (!enabled_) return;
    // A negative activeId_ means no finger, so ids must be zero or above.
    activeId_ = id;
    touch_ = Touch();
    touch_.setTouchInfo(id, viewPixels);
    cancelClaims();
    std::vector<Ptr<EventListener>> order = sortedListeners();
    // A counter rather than a flag, because deliveries nest: a callback that disables the
    // dispatcher can start the cancel delivery inside this one.
    ++dispatching_;
    for (const auto& l : order) {
        auto* t = dynamic_cast<TouchListener*>(l.get());
        if (!t || !live(t) || !t->onBegan) continue;
        if (!enabled_) break;  // a callback started a transition
        if (t->onBegan(touch_)) {
            t->claimed_ = true;
            if (t->swallowTouches) break;
        }
    }
    --dispatching_;
    compactIfIdle();
}

// Does not look at enabled_ and does not compact; both are left to the callers, which may still
// have claims to clear.
void EventDispatcher::deliverToClaimers(std::function<void(Touch&)> TouchListener::*handler) {
    std::vector<Ptr<EventListener>> order = sortedListeners();
    ++dispatching_;
    for (const auto& l : order) {
        auto* t = dynamic_cast<TouchListener*>(l.get());
        if (t && t->claimed_ && live(t) && t->*handler) (t->*handler)(touch_);
    }
    --dispatching_;
}

void EventDispatcher::touchMoved(int id, Vec2 viewPixels) {
    if (activeId_ < 0 || id != activeId_) return;
    // Recorded even while disabled, so currentTouch() keeps following the finger.
    touch_.setTouchInfo(id, viewPixels);
    if (!enabled_) return;
    deliverToClaimers(&TouchListener::onMoved);
    compactIfIdle();
}

void EventDispatcher::endTouch(int id, Vec2 viewPixels, std::function<void(Touch&)> TouchListener::*handler) {
    if (activeId_ < 0 || id != activeId_) return;
    touch_.setTouchInfo(id, viewPixels);
    // Cleared before the delivery: if a handler disables the dispatcher, setEnabled() then finds
    // no finger and does not add a cancel to the end already being delivered. Clearing it while
    // disabled also lets a later touch begin.
    activeId_ = -1;
    if (!enabled_) return;
    deliverToClaimers(handler);
    cancelClaims();
    compactIfIdle();
}

void EventDispatcher::touchEnded(int id, Vec2 viewPixels) {
    endTouch(id, viewPixels, &TouchListener::onEnded);
}

void EventDispatcher::touchCancelled(int id, Vec2 viewPixels) {
    endTouch(id, viewPixels, &TouchListener::onCancelled);
}

void EventDispatcher::cancelActiveTouch() {
    if (activeId_ < 0) return;
    // Reuses the last known position, so the claimers see a cancel without movement.
    touchCancelled(activeId_, touch_.locationInView());
}

void EventDispatcher::deliverKey(int code, std::function<void(int)> KeyListener::*handler) {
    if (!enabled_) return;
    // The list is fixed before the first callback, so a listener added by one of them does not get
    // this key.
    std::vector<Ptr<EventListener>> order = sortedListeners();
    ++dispatching_;
    for (const auto& l : order) {
        auto* k = dynamic_cast<KeyListener*>(l.get());
        if (!enabled_) break;  // a callback started a transition
        if (k && live(k) && k->*handler) (k->*handler)(code);
    }
    --dispatching_;
    compactIfIdle();
}

void EventDispatcher::keyPressed(int code) {
    deliverKey(code, &KeyListener::onKeyPressed);
}

void EventDispatcher::keyReleased(int code) {
    deliverKey(code, &KeyListener::onKeyReleased);
}

}  // namespace engine
