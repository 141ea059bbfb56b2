// Node: the element of the scene graph. Every visible thing - sprite, particle system, menu, layer,
// scene - is a Node.
//
// Geometry. A node has a position in its parent's space, an anchor point (in fractions of its content
// size; the centre (0.5, 0.5) by default), a content size in points, a scale per axis, and a rotation in
// degrees where positive turns clockwise on screen. nodeToParentTransform() maps the node's own space
// (origin at the bottom left of its content) into the parent's: translate(position) * rotate * scale *
// translate(-anchor * contentSize). boundingBox() is the axis-aligned box of the content rectangle in the
// parent's space, so scale and rotation count. This is what hit tests use.
//
// Draw order. Children are drawn in order of local z-order; ties go by order of arrival (a child added
// later, or re-ordered later, draws above). A node draws its negative-z children first, then itself, then
// the rest. The same order, reversed, decides who gets a touch first (see EventDispatcher).
//
// Ownership. A parent owns its children (Ptr). Removing a child drops the parent's reference; the node
// lives on while anything else refers to it. While a node is not part of the running scene its actions and
// timers are paused; they resume when it enters again; its destructor cancels them and its listeners.
//
// Opacity is 0..255 and not inherited by children. Invisible nodes (and their children) are not drawn.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/types.h"

namespace engine {

class Action;
class Canvas;
class Touch;

// Identifies one timer of one target: a method of the target, or a name.
struct TimerKey {
    std::string bytes;
    bool operator==(const TimerKey&) const = default;

    static TimerKey named(const std::string& name) { return {"n:" + name}; }
    template <class T>
    static TimerKey method(void (T::*m)(float)) {
        std::string b(sizeof(m) + 2, '\0');
        b[0] = 'm';
        b[1] = ':';
        std::memcpy(b.data() + 2, &m, sizeof(m));
        return {b};
    }
};

class Node : public Object {
  public:
    static Ptr<Node> create();
    Node();
    ~Node() override;

    // --- geometry ---
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 position() const { return position_; }
    void setAnchorPoint(Vec2 a);
    Vec2 anchorPoint() const { return anchor_; }
    void setContentSize(Size s);
    Size contentSize() const { return contentSize_; }
    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Uniform scale; logs a warning when the axes differ and returns the x scale.
    float scale() const;
    void setRotation(float degreesClockwise);
    float rotation() const { return rotation_; }

    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }
    Rect boundingBox() const;
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
    // A touch's location (view pixels converted to points by the view) in this node's space.
    Vec2 convertTouchToNodeSpace(const Touch& touch) const;

    // --- appearance ---
    void setOpacity(int opacity);  // clamped to 0..255
    int opacity() const { return opacity_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

    // --- tree ---
    // Without a z-order the child goes in at z-order 0, whatever it had before.
    void addChild(const Ptr<Node>& child) { addChild(child, 0); }
    void addChild(const Ptr<Node>& child, int localZOrder);
    void addChild(const Ptr<Node>& child, int localZOrder, int tag);
    void removeChild(Node* child);
    void removeFromParent();
    void removeAllChildren();
    // Moves a child to a new z-order; it also gets a new order of arrival, so it draws above the
    // children that already have that z-order.
    void reorderChild(Node* child, int localZOrder);
    void setLocalZOrder(int z);
    int localZOrder() const { return z_; }
    std::uint64_t orderOfArrival() const { return arrival_; }
    Node* parent() const { return parent_; }
    // Children in draw order (sorted by z-order, then order of arrival).
    const std::vector<Ptr<Node>>& children() const;
    Node* childByTag(int tag) const;
    // This node and all its descendants.
    int countNodes() const;
    // True while the node is part of the running scene (between onEnter and onExit).
    bool isRunning() const { return running_; }
    virtual void onEnter();
    virtual void onExit();

    // --- actions (see actions.h) ---
    // Starts an action on this node; returns it (owned by the action manager while it runs).
    Action* runAction(const Ptr<Action>& action);
    void stopAction(Action* action);
    void stopAllActions();
    int numberOfRunningActions() const;

    // --- timers (see scheduler.h); the callback gets the elapsed time, which game code ignores ---
    template <class T>
    void scheduleOnce(void (T::*method)(float), float delay) {
        scheduleTimer(TimerKey::method(method), bindMethod(method), 0.0f, delay, false);
    }
    template <class T>
    void schedule(void (T::*method)(float), float interval) {
        scheduleTimer(TimerKey::method(method), bindMethod(method), interval, interval, true);
    }
    template <class T>
    void unschedule(void (T::*method)(float)) {
        unscheduleTimer(TimerKey::method(method));
    }
    template <class T>
    bool isScheduled(void (T::*method)(float)) const {
        return isTimerScheduled(TimerKey::method(method));
    }
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& name) {
        scheduleTimer(TimerKey::named(name), std::move(callback), 0.0f, delay, false);
    }
    void schedule(std::function<void(float)> callback, float interval, const std::string& name) {
        scheduleTimer(TimerKey::named(name), std::move(callback), interval, interval, true);
    }
    void unschedule(const std::string& name) { unscheduleTimer(TimerKey::named(name)); }
    void unscheduleAllTimers();
    // Per-frame update(dt), called after timers and actions while the node is running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // --- drawing ---
    // Draws this node alone (not its children) with the given node-to-world transform.
    virtual void draw(Canvas& canvas, const Affine& toWorld) const {}
    // Draws the subtree in draw order; skips invisible subtrees.
    void visit(Canvas& canvas, const Affine& parentToWorld) const;

    // A short type name for state dumps ("node", "sprite", "particles", "menu", "menu_item", ...).
    virtual const char* typeName() const { return "node"; }

  protected:
    void scheduleTimer(TimerKey key, std::function<void(float)> cb, float interval, float delay, bool repeat);
    void unscheduleTimer(const TimerKey& key);
    bool isTimerScheduled(const TimerKey& key) const;

  private:
    template <class T>
    std::function<void(float)> bindMethod(void (T::*method)(float)) {
        T* self = static_cast<T*>(this);
        return [self, method](float dt) { (self->*method)(dt); };
    }
    void sortChildren() const;
    void detachChild(Node* child, std::size_t index);

    Vec2 position_;
    Vec2 anchor_{0.5f, 0.5f};
    Size contentSize_;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    int opacity_ = 255;
    bool visible_ = true;
    int tag_ = -1;
    int z_ = 0;
    std::uint64_t arrival_ = 0;
    Node* parent_ = nullptr;
    mutable std::vector<Ptr<Node>> children_;
    mutable bool childrenDirty_ = false;
    bool running_ = false;
    bool updateScheduled_ = false;
};

}  // namespace engine
