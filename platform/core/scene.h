// Scene, Layer and the fade transition.
//
// A Scene is the root of what is shown; the Director runs one at a time. A Layer is a full-screen node
// (content size = visible size, anchor at its bottom left) that game screens derive from and bind their
// listeners to. Both sit at the origin, so a layer's space is the scene's space: points with the origin at
// the bottom left of the visible area.
//
// TransitionFade replaces one scene by another through black: during the first half the outgoing scene
// shows under a black cover growing opaque, during the second half the incoming scene under a cover
// fading out. The incoming scene enters when the transition starts (its timers and actions run during
// the fade); the outgoing one exits when it ends. No touch or key reaches either scene meanwhile.
#pragma once

#include "platform/core/node.h"

namespace engine {

class Scene : public Node {
  public:
    static Ptr<Scene> create();
    Scene();
    const char* typeName() const override { return "scene"; }
};

class Layer : public Node {
  public:
    Layer();
    // Sets the content size to the visible size; game layers call it first in their own init.
    virtual bool init();
    const char* typeName() const override { return "layer"; }
};

class TransitionFade : public Scene {
  public:
    static Ptr<TransitionFade> create(float duration, Ptr<Scene> next);
    TransitionFade(float duration, Ptr<Scene> next);
    Scene* inScene() const { return in_.get(); }
    Scene* outScene() const { return out_.get(); }
    float duration() const { return duration_; }
    // 0..1 over the whole transition.
    float progress() const;
    bool isFinished() const;

    // Called by the Director.
    void begin(Ptr<Scene> outgoing);
    void advance(float dt);
    void finish();
    // Opacity 0..255 of the black cover now.
    int coverOpacity() const;
    const char* typeName() const override { return "transition"; }
    void draw(Canvas& canvas, const Affine& toWorld) const override;

  private:
    float duration_;
    float elapsed_ = 0;
    Ptr<Scene> in_, out_;
    bool finished_ = false;
};

}  // namespace engine
