// Frame animation: a sprite shows a run of textures, one after another, for a fixed time each.
#pragma once

#include <string>
#include <vector>

#include "platform/core/action_base.h"

namespace engine {

class Sprite;
class Texture;

// Frames of a frame animation: texture file names shown for delayPerFrame seconds each, the whole
// run repeated `loops` times.
struct Animation {
    std::vector<std::string> frames;
    float delayPerFrame = 0.1f;
    int loops = 1;

    // frames from a printf pattern with one %d, for first..last ("small_ju_0%d.png", 1, 2).
    static Animation fromPattern(const char* pattern, int first, int last, float delayPerFrame,
                                 int loops = 1);
};

// Shows the frames of an Animation on a Sprite. Textures are taken from the texture cache when the
// action starts, so no file is read while it runs. On a node that is not a Sprite it logs and does nothing.
class Animate : public Cloneable<Animate, TimedAction> {
  public:
    static Ptr<Animate> create(Animation animation) { return make<Animate>(std::move(animation)); }
    explicit Animate(Animation animation);
    // Made as create() makes one: the textures are fetched again by the copy's own run.
    Animate(const Animate& o) : Animate(o.animation_) {}
    void start(Node* target) override;
    void update(float t) override;

  private:
    Animation animation_;
    std::vector<Ptr<Texture>> textures_;
    Sprite* sprite_ = nullptr;  // the target, when it is a sprite
    int shown_ = -1;
};

}  // namespace engine
