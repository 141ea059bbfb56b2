// A stand-in game for the runner's own tests: an application that sets up the view the way the game does
// (768 x 1024 design space, fixed height) and one layer that reports what reaches it, so the runner's
// input path, clock and state can be checked without the real scenes.
#pragma once

#include <array>

#include "platform/core/application.h"
#include "platform/core/scene.h"
#include "platform/core/sprite.h"
#include "tools/runner/script_runner.h"

namespace fake_game {

// The fake layer: logs "x==>%f,y==>%f" on every touch end like the game's scenes, counts moves, asks the
// host on the back key, replaces itself through a 0.5 s fade on key 35 (enter).
class FakeLayer : public engine::Layer {
  public:
    static engine::Ptr<engine::Scene> createScene();
    bool init() override;

    engine::Vec2 touch_location;
    engine::Vec2 touch_pixels;
    engine::Size visible_size;
    float scale_x = 0;
    int moves = 0;
    int generation = 0;
    bool touching = false;
    engine::Ptr<engine::Sprite> button;
    std::array<engine::Ptr<engine::Sprite>, 16> thumbs;

    template <class Visitor>
    void visit_members(Visitor&& visit) {
        visit("touch_location", touch_location);
        visit("touch_pixels", touch_pixels);
        visit("visible_size", visible_size);
        visit("scale_x", scale_x);
        visit("moves", moves);
        visit("generation", generation);
        visit("touching", touching);
        visit("button", button);
        visit("thumbs", thumbs);
    }
};

class FakeApp : public engine::Application {
  public:
    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;
};

extern int music;
extern int launches;

// Hooks that run the fake: its initialisation entry replaces the FakeApp like the game's does.
salon_script::GameHooks hooks();

}  // namespace fake_game
