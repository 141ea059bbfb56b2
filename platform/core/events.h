// Touch and key events.
//
// The host feeds raw events to the EventDispatcher (view pixels, origin at the top left; key codes).
// Listeners are bound to a node and ordered by scene-graph priority: the node drawn on top gets the
// event first. Only listeners whose node is in the running scene, that are not paused, and while the
// dispatcher is enabled (it is not during a scene transition) receive anything.
//
// Single touch: one finger at a time; a second finger that goes down while one is down is ignored
// entirely. On touch began each listener in priority order is offered the touch; one whose onBegan
// returns true claims it and gets the moved, ended and cancelled events of that touch. A claiming
// listener that swallows stops the offer there; one that does not lets the next listeners be offered
// the touch too. A listener without onBegan never claims.
//
// Pausing is per node and not recursive by default: pausing a layer's listeners leaves those of its
// children (a menu) alive. A paused listener receives nothing, also for a touch it had claimed.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/types.h"

namespace engine {

class Node;

enum KeyCode : int {
    kKeyNone = 0,
    kKeyBack = 6,  // the Android back button and Escape
    kKeyMenu = 15,
    kKeyEnter = 35,
    kKeySpace = 59,
};

class Touch {
  public:
    int id() const { return id_; }
    // In view pixels, origin top left, as the device reports it.
    Vec2 locationInView() const { return view_; }
    Vec2 previousLocationInView() const { return previousView_; }
    Vec2 startLocationInView() const { return startView_; }
    // In points of the running scene (origin bottom left), converted by the current view.
    Vec2 location() const;
    Vec2 previousLocation() const;
    Vec2 startLocation() const;

    void setTouchInfo(int id, Vec2 viewPixels);

  private:
    int id_ = 0;
    Vec2 view_, previousView_, startView_;
    bool started_ = false;
};

class EventListener : public Object {
  public:
    Node* target() const { return target_; }
    bool isPaused() const { return paused_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

  private:
    friend class EventDispatcher;
    Node* target_ = nullptr;
    bool paused_ = false;
    bool enabled_ = true;
    bool removed_ = false;
};

class TouchListener : public EventListener {
  public:
    static Ptr<TouchListener> create();
    std::function<bool(Touch&)> onBegan;
    std::function<void(Touch&)> onMoved;
    std::function<void(Touch&)> onEnded;
    std::function<void(Touch&)> onCancelled;
    bool swallowTouches = false;

  private:
    friend class EventDispatcher;
    bool claimed_ = false;
};

class KeyListener : public EventListener {
  public:
    static Ptr<KeyListener> create();
    std::function<void(int keyCode)> onKeyPressed;
    std::function<void(int keyCode)> onKeyReleased;
};

class EventDispatcher {
  public:
    // Binds a listener to a node at scene-graph priority. A listener can be bound once.
    void addListener(const Ptr<EventListener>& listener, Node* target);
    void removeListener(EventListener* listener);
    void removeListenersFor(Node* target);
    void pauseListenersFor(Node* target, bool recursive = false) { setPausedFor(target, recursive, true); }
    void resumeListenersFor(Node* target, bool recursive = false) { setPausedFor(target, recursive, false); }
    bool isPausedFor(const Node* target) const;
    std::size_t listenerCount() const;

    // Off during scene transitions; while off every raw event is dropped.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // Raw input from the host (view pixels).
    void touchBegan(int id, Vec2 viewPixels);
    void touchMoved(int id, Vec2 viewPixels);
    void touchEnded(int id, Vec2 viewPixels);
    void touchCancelled(int id, Vec2 viewPixels);
    // Ends the finger that is down, if any, as cancelled (the app going to the background).
    void cancelActiveTouch();
    bool isTouchActive() const { return activeId_ >= 0; }
    void keyPressed(int code);
    void keyReleased(int code);
    // The touch being tracked (the finger that is down, or the last one).
    const Touch& currentTouch() const { return touch_; }
    // Drops every listener and forgets the finger (Director::reset).
    void clear();

  private:
    // Listeners in the running scene, topmost node first.
    std::vector<Ptr<EventListener>> sortedListeners() const;
    bool live(const EventListener* l) const;
    void setPausedFor(Node* target, bool recursive, bool paused);
    // Marks the listeners that match as removed; they are dropped once no event is being delivered.
    template <class Match>
    void removeWhere(const Match& match);
    void compact();
    void compactIfIdle();
    void cancelClaims();
    // Hands the current touch to every listener that claimed it, topmost first.
    void deliverToClaimers(std::function<void(Touch&)> TouchListener::*handler);
    // The finger is up (ended) or taken away (cancelled): the claimers hear it, then the touch is over.
    void endTouch(int id, Vec2 viewPixels, std::function<void(Touch&)> TouchListener::*handler);
    // Hands a key to every live key listener, topmost first, until a callback disables the dispatcher.
    void deliverKey(int code, std::function<void(int)> KeyListener::*handler);
    std::vector<Ptr<EventListener>> listeners_;
    bool enabled_ = true;
    int activeId_ = -1;
    Touch touch_;
    int dispatching_ = 0;
    bool dirty_ = false;
};

}  // namespace engine
