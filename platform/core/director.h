// The Director: the single runner of scenes and the frame loop, and the owner of the engine's managers.
//
// One frame (mainLoop) does, in this order:
//   1. input: the host has already fed the events of this frame to events() (they run the game's
//      touch and key callbacks right away);
//   2. if not paused: timers, then actions, then per-frame node updates (particles);
//   3. a pending scene replacement or transition step;
//   4. drawing of the running scene onto the canvas, if the host attached one;
//   5. release of objects handed to releaseLater.
// While the frame loop is stopped (stopAnimation, the app in the background) mainLoop does nothing and
// no game time passes; the first frame after startAnimation counts as a zero-length step, so nothing
// catches up. pause() stops game time but keeps drawing.
//
// Everything runs on one thread. reset() tears the whole engine state down (tests, a second launch).
#pragma once

#include <functional>
#include <vector>

#include "platform/core/actions.h"
#include "platform/core/events.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/scheduler.h"
#include "platform/core/texture_cache.h"
#include "platform/core/view.h"

namespace engine {

class Canvas;

class Director {
  public:
    static Director& instance();
    // False once the Director has been destroyed at process exit (and before it was first made): nodes
    // that outlive it skip telling its managers they are gone.
    static bool isAlive();

    void setView(Ptr<GLView> view);
    GLView* view() const { return view_.get(); }
    Size visibleSize() const;
    Vec2 visibleOrigin() const;

    void setDisplayStats(bool on) { displayStats_ = on; }
    bool displayStats() const { return displayStats_; }
    void setAnimationInterval(float seconds) { interval_ = seconds; }
    float animationInterval() const { return interval_; }

    void runWithScene(Ptr<Scene> scene);
    // Takes effect at the end of the current frame. A TransitionFade runs as a transition; a plain scene
    // replaces the running one directly. A second replace in the same frame wins over the first.
    void replaceScene(Ptr<Scene> scene);
    Scene* runningScene() const { return running_.get(); }
    bool isInTransition() const;
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }

    // One frame of dt seconds (the host passes its measured time; headless, 1/60).
    void mainLoop(float dt);
    // Game time: the sum of the steps of frames that ran while the loop was running and not paused.
    double time() const { return time_; }
    long frameCount() const { return frames_; }

    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    EventDispatcher& events() { return events_; }
    TextureCache& textureCache() { return textures_; }

    // Drawing backend; null means no drawing (headless without screenshots). The texture cache prepares
    // upload pixels for a canvas that takes them (Canvas::preparesUploads).
    void setCanvas(Canvas* canvas);
    Canvas* canvas() const { return canvas_; }
    // Draws the running scene now (a screenshot between frames).
    void drawScene();

    // Keeps an object alive until the end of the current frame.
    void releaseLater(Ptr<Object> object);
    // Ends every scene, timer, action, listener and texture; the view is dropped too.
    void reset();

    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

  private:
    Director();
    void setNextScene(float dt);
    TransitionFade* transition() const;
    Ptr<GLView> view_;
    Ptr<Scene> running_, next_;
    bool displayStats_ = false;
    float interval_ = 1.0f / 60.0f;
    bool paused_ = false;
    bool animating_ = true;
    bool restarted_ = false;
    double time_ = 0;
    long frames_ = 0;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
    TextureCache textures_;
    Canvas* canvas_ = nullptr;
    std::vector<Ptr<Object>> releasePool_;
};

}  // namespace engine
