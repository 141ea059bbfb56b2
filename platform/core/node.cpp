/*
 * Keeps the scene tree: each node's transform, its sorted child list, and its entry to and exit
 * from the running scene. Adding a child links it and, when the parent is running, enters it;
 * removing a running one exits it first and then cuts the link. Changes of z-order only mark the
 * parent's list dirty, and the sort waits until children() or visit() needs the order. Actions,
 * timers and per-frame updates are passed to the managers the Director holds, with the node as
 * their target.
 */
#include "platform/core/node.h"

#include <algorithm>
#include <cmath>

#include "platform/core/actions.h"
#include "platform/core/director.h"
#include "platform/core/events.h"
#include "platform/core/log.h"
#include "platform/core/scheduler.h"

namespace engine {
namespace {

// One counter for the whole process: a later arrival always sorts above an earlier one.
std::uint64_t gArrival = 0;

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

}  // namespace

Ptr<Node> Node::create() {
    return make<Node>();
}

Node::Node() : arrival_(++gArrival) {}

Node::~Node() {
    // The managers may already be gone at process exit (a node kept by a static outlives the Director).
    if (Director::isAlive()) {
        Director& d = Director::instance();
        d.actionManager().removeAllFor(this);
        d.scheduler().unscheduleAllFor(this);
        d.events().removeListenersFor(this);
    }
    // A child that someone else still holds outlives this node, so its parent pointer must not be
    // left dangling.
    for (const Ptr<Node>& child : children_) child->parent_ = nullptr;
}

void Node::setPosition(Vec2 p) {
    position_ = p;
}
void Node::setAnchorPoint(Vec2 a) {
    anchor_ = a;
}
void Node::setContentSize(Size s) {
    contentSize_ = s;
}
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
}

float Node::scale() const {
    if (scaleX_ != scaleY_)
        log::warn("scale() of a node scaled %g x %g; returning the x scale", scaleX_, scaleY_);
    return scaleX_;
}

void Node::setRotation(float degreesClockwise) {
    rotation_ = degreesClockwise;
}

Affine Node::nodeToParentTransform() const {
    float cs = 1.0f, sn = 0.0f;
    if (rotation_ != 0.0f) {
        float r = rotation_ * kDegToRad;
        cs = std::cos(r);
        sn = std::sin(r);
    }
    // Clockwise on screen with y up: (1, 0) turned by 90 degrees lands on (0, -1).
    Affine t;
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    // Shifts the content so that the anchor lands on the position. For a 100 x 40 node at (200,
    // 100), centre anchor, scale 2 and no rotation, ax is 50 and ay is 20, so the bottom left
    // corner goes to (100, 60).
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor multiplies from the left, so a point passes through this node's transform
    // first and the root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Vec2 Node::convertTouchToNodeSpace(const Touch& touch) const {
    return convertToNodeSpace(touch.location());
}

void Node::setOpacity(int opacity) {
    opacity_ = std::clamp(opacity, 0, 255);
}

void Node::addChild(const Ptr<Node>& child, int localZOrder) {
    if (!child) {
        log::warn("addChild: null child ignored");
        return;
    }
    addChild(child, localZOrder, child->tag_);
}

void Node::addChild(const Ptr<Node>& child, int localZOrder, int tag) {
    if (!child) {
        log::warn("addChild: null child ignored");
        return;
    }
    if (child.get() == this) {
        log::warn("addChild: a node cannot be its own child");
        return;
    }
    if (child->parent_) {
        log::warn("addChild: the %s already has a parent; ignored", child->typeName());
        return;
    }
    // The child has no parent at this point, so it can only match the root of this tree. A cycle
    // would make the walks along parent_ endless.
    for (const Node* p = parent_; p; p = p->parent_) {
        if (p == child.get()) {
            log::warn("addChild: adding an ancestor as a child would make a cycle; ignored");
            return;
        }
    }
    child->parent_ = this;
    child->z_ = localZOrder;
    child->tag_ = tag;
    child->arrival_ = ++gArrival;
    children_.push_back(child);
    childrenDirty_ = true;
    // Comes last: onEnter may look at the parent or even remove the child again, so the links and
    // the list must be complete.
    if (running_) child->onEnter();
}

void Node::detachChild(Node* child, std::size_t index) {
    Ptr<Node> keep(child);  // onExit may drop the last outside reference
    // The parent link is still in place here, so an onExit override can reach its parent.
    if (child->running_) child->onExit();
    // onExit may have changed the children; find the child again.
    if (index >= children_.size() || children_[index].get() != child) {
        // For example, a child at index 2 whose onExit removes the sibling at index 0 is now found
        // at index 1.
        auto it =
            std::find_if(children_.begin(), children_.end(), [&](const Ptr<Node>& c) { return c == child; });
        // The child's own onExit has already taken it out of this list, so there is nothing left
        // to unlink.
        if (it == children_.end()) return;
        index = std::size_t(it - children_.begin());
    }
    child->parent_ = nullptr;
    children_.erase(children_.begin() + std::ptrdiff_t(index));
}

void Node::removeChild(Node* child) {
    if (!child) return;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(child, i);
            return;
        }
    }
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

void Node::removeAllChildren() {
    std::vector<Ptr<Node>> old;
    // With the list emptied first, onExit overrides cannot disturb the loop, and a child they add
    // goes into the new list and stays.
    old.swap(children_);
    childrenDirty_ = false;
    for (const Ptr<Node>& c : old) {
        if (c->running_) c->onExit();
        c->parent_ = nullptr;
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) {
        log::warn("reorderChild: not a child of this node");
        return;
    }
    child->setLocalZOrder(localZOrder);
}

void Node::setLocalZOrder(int z) {
    z_ = z;
    // Even an unchanged z gives a new arrival, which lifts the node above its siblings of equal z.
    arrival_ = ++gArrival;
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    // Children given as (z, arrival) of (0, 7), (-1, 9) and (0, 5) end up as (-1, 9), (0, 5), (0,
    // 7).
    std::stable_sort(children_.begin(), children_.end(), [](const Ptr<Node>& a, const Ptr<Node>& b) {
        if (a->z_ != b->z_) return a->z_ < b->z_;
        return a->arrival_ < b->arrival_;
    });
    childrenDirty_ = false;
}

// Returns the live list, not a copy: a caller that may add or remove children while walking it
// must copy it first.
const std::vector<Ptr<Node>>& Node::children() const {
    sortChildren();
    return children_;
}

Node* Node::childByTag(int tag) const {
    for (const Ptr<Node>& c : children()) {
        // When several children share a tag, the first in draw order, the lowest one, is returned.
        if (c->tag_ == tag) return c.get();
    }
    return nullptr;
}

int Node::countNodes() const {
    int n = 1;
    for (const Ptr<Node>& c : children_) n += c->countNodes();
    return n;
}

void Node::onEnter() {
    // Set before the walk, so a child added by another child's onEnter is entered by addChild, as
    // it is not in the copy. An override must call this base version, or the node never counts as
    // running.
    running_ = true;
    // A child's onEnter may add or remove siblings: walk a copy.
    std::vector<Ptr<Node>> kids = children();
    for (const Ptr<Node>& c : kids) {
        // An earlier sibling's onEnter may have removed this child, or added it back already
        // entered.
        if (c->parent_ == this && !c->running_) c->onEnter();
    }
}

void Node::onExit() {
    std::vector<Ptr<Node>> kids = children();
    for (const Ptr<Node>& c : kids) {
        if (c->parent_ == this && c->running_) c->onExit();
    }
    running_ = false;
}

Action* Node::runAction(const Ptr<Action>& action) {
    if (!action) {
        log::warn("runAction: null action ignored");
        return nullptr;
    }
    // The clone is what runs, so one action can be started on many nodes. To stop it, pass
    // stopAction the returned pointer, not the original.
    Ptr<Action> copy = action->clone();
    copy->setTag(action->tag());
    return Director::instance().actionManager().add(copy, this);
}

void Node::stopAction(Action* action) {
    if (action) Director::instance().actionManager().remove(action);
}

void Node::stopAllActions() {
    Director::instance().actionManager().removeAllFor(this);
}

int Node::numberOfRunningActions() const {
    return Director::instance().actionManager().countFor(this);
}

void Node::scheduleTimer(TimerKey key, std::function<void(float)> cb, float interval, float delay,
                         bool repeat) {
    Director::instance().scheduler().schedule(this, std::move(key), std::move(cb), interval, delay, repeat);
}

void Node::unscheduleTimer(const TimerKey& key) {
    Director::instance().scheduler().unschedule(this, key);
}

bool Node::isTimerScheduled(const TimerKey& key) const {
    return Director::instance().scheduler().isScheduled(this, key);
}

void Node::unscheduleAllTimers() {
    Director::instance().scheduler().unscheduleTimersFor(this);
}

void Node::scheduleUpdate() {
    updateScheduled_ = true;
    Director::instance().scheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    updateScheduled_ = false;
    Director::instance().scheduler().unscheduleUpdate(this);
}

void Node::visit(Canvas& canvas, const Affine& parentToWorld) const {
    if (!visible_) return;
    const Affine toWorld = parentToWorld * nodeToParentTransform();
    sortChildren();
    std::size_t i = 0;
    const std::size_t n = children_.size();
    // Relies on the sort above: the loop stops at the first child with z 0 or more. Children at
    // -1, 0 and 2 are drawn as -1, this node, 0, 2.
    for (; i < n && children_[i]->z_ < 0; ++i) children_[i]->visit(canvas, toWorld);
    draw(canvas, toWorld);
    for (; i < n; ++i) children_[i]->visit(canvas, toWorld);
}

}  // namespace engine
