#include "platform/core/director.h"

#include <cmath>

#include "platform/core/canvas.h"
#include "platform/core/log.h"

namespace engine {
namespace {
// Plain flag, so it can still be read after the Director itself is destroyed at exit.
bool gAlive = false;
}  // namespace

Director& Director::instance() {
    static Director director;
    return director;
}

bool Director::isAlive() {
    return gAlive;
}

Director::Director() {
    gAlive = true;
}

Director::~Director() {
    // Scenes and nodes still referenced by members are destroyed after the managers below; they must
    // not reach back into them.
    gAlive = false;
}

void Director::setView(Ptr<GLView> view) {
    view_ = std::move(view);
}

Size Director::visibleSize() const {
    return view_ ? view_->visibleSize() : Size(768, 1024);
}

Vec2 Director::visibleOrigin() const {
    return view_ ? view_->visibleOrigin() : Vec2();
}

TransitionFade* Director::transition() const {
    return dynamic_cast<TransitionFade*>(running_.get());
}

bool Director::isInTransition() const {
    const TransitionFade* t = transition();
    return t && !t->isFinished();
}

void Director::runWithScene(Ptr<Scene> scene) {
    if (!scene) {
        log::warn("runWithScene: null scene ignored");
        return;
    }
    if (running_) {
        log::warn("runWithScene: a scene is already running; replacing it instead");
        replaceScene(std::move(scene));
        return;
    }
    if (auto* t = dynamic_cast<TransitionFade*>(scene.get())) {
        running_ = scene;
        events_.setEnabled(false);
        t->onEnter();
        t->begin(nullptr);
        return;
    }
    running_ = std::move(scene);
    running_->onEnter();
}

void Director::replaceScene(Ptr<Scene> scene) {
    if (!scene) {
        log::warn("replaceScene: null scene ignored");
        return;
    }
    if (!running_) {
        runWithScene(std::move(scene));
        return;
    }
    // Input stops as soon as a fade is asked for, not a frame later: a second tap arriving before the
    // next frame must not reach the scene that is about to leave (one tap on play, one salon).
    if (auto* t = dynamic_cast<TransitionFade*>(scene.get()); t && t->inScene()) events_.setEnabled(false);
    next_ = std::move(scene);
}

void Director::setNextScene(float dt) {
    if (TransitionFade* t = transition(); t && !t->isFinished()) {
        t->advance(dt);
        if (t->progress() >= 1.0f) {
            t->finish();
            Ptr<Scene> done = running_;
            running_ = t->inScene();
            done->onExit();
            releaseLater(done);
            events_.setEnabled(true);
        }
    }
    // A replacement asked for during a fade waits until the fade is over.
    if (!next_ || isInTransition()) return;
    Ptr<Scene> incoming = std::move(next_);
    Ptr<Scene> outgoing = running_;
    events_.setEnabled(true);
    if (auto* t = dynamic_cast<TransitionFade*>(incoming.get())) {
        if (!t->inScene()) {
            log::warn("replaceScene: a fade without a scene to show is ignored");
            return;
        }
        events_.setEnabled(false);
        running_ = incoming;
        t->onEnter();
        t->begin(outgoing);
        return;
    }
    if (outgoing && outgoing->isRunning()) outgoing->onExit();
    running_ = incoming;
    running_->onEnter();
    if (outgoing) releaseLater(outgoing);
}

void Director::pause() {
    paused_ = true;
}
void Director::resume() {
    paused_ = false;
}

void Director::stopAnimation() {
    animating_ = false;
}

void Director::startAnimation() {
    if (animating_) return;
    animating_ = true;
    restarted_ = true;
}

void Director::mainLoop(float dt) {
    if (!animating_) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (restarted_) {
        // The time spent stopped is not game time: nothing catches up.
        dt = 0;
        restarted_ = false;
    }
    ++frames_;
    if (!paused_) {
        time_ += double(dt);
        scheduler_.tickTimers(dt);
        actions_.update(dt);
        scheduler_.tickUpdates(dt);
    }
    const bool calm = !isInTransition();
    setNextScene(paused_ ? 0.0f : dt);
    if (canvas_) drawScene();
    textures_.startBackgroundWorkers();
    // Objects released at the end of a frame may release others: take the pool out first.
    while (!releasePool_.empty()) {
        std::vector<Ptr<Object>> pool;
        pool.swap(releasePool_);
    }
    // Pictures let go of (uploaded, or a screen gone) are handed back to the system here rather than in
    // the next screen's first lookup, which comes in the frame of the tap that builds it. Not while a fade
    // runs, nor in the frame that ends one: its frames are the ones a player watches for a stutter.
    if (calm && !isInTransition()) textures_.returnReleasedMemory();
}

void Director::setCanvas(Canvas* canvas) {
    canvas_ = canvas;
    textures_.setPreparingUploads(canvas && canvas->preparesUploads());
}

void Director::drawScene() {
    if (!canvas_) return;
    canvas_->beginFrame();
    if (running_) running_->visit(*canvas_, Affine::identity());
    canvas_->endFrame();
}

void Director::releaseLater(Ptr<Object> object) {
    if (object) releasePool_.push_back(std::move(object));
}

void Director::reset() {
    Ptr<Scene> running = std::move(running_);
    next_ = nullptr;
    if (running) {
        if (auto* t = dynamic_cast<TransitionFade*>(running.get())) {
            if (Scene* in = t->inScene(); in && in->isRunning()) in->onExit();
            if (Scene* out = t->outScene(); out && out->isRunning()) out->onExit();
        }
        if (running->isRunning()) running->onExit();
    }
    running = nullptr;
    while (!releasePool_.empty()) {
        std::vector<Ptr<Object>> pool;
        pool.swap(releasePool_);
    }
    actions_.clear();
    scheduler_.clear();
    events_.clear();
    textures_.removeAllTextures();
    view_ = nullptr;
    displayStats_ = false;
    interval_ = 1.0f / 60.0f;
    paused_ = false;
    animating_ = true;
    restarted_ = false;
    time_ = 0;
    frames_ = 0;
}

}  // namespace engine
