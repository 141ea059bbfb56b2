// A launched game on the headless host, with the host bridge serving requests, for the tests that look
// at the salon as it is built and at its top menu, at more than one screen shape.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/game_app.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/headless.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/view.h"
#include "salon/level_screen_1.h"

namespace salon_world {

// The layer of the running scene, when it is of that type and no fade runs.
template <class LayerType>
LayerType* running_layer() {
    engine::Scene* scene = engine::Director::instance().runningScene();
    if (!scene || engine::Director::instance().isInTransition()) return nullptr;
    for (const engine::Ptr<engine::Node>& child : scene->children())
        if (auto* layer = dynamic_cast<LayerType*>(child.get())) return layer;
    return nullptr;
}

class GameWorld {
  public:
    GameWorld(int width, int height) : driver(width, height) {
        using namespace engine;
        log::setEcho(false);
        resources::setSearchPaths({SALON_ASSET_DIR});
        Director::instance().reset();
        AudioEngine::instance().clearRecord();
        HostBridge::instance().setBackend(makeDesktopHostBackend());
        HostBridge::instance().clearRecord();
        log::clear();
        MUSIC = 1;
        game_native_init(nullptr);
        driver.launch(*g_game_app);
        driver.frames(1);
    }
    ~GameWorld() {
        engine::Director::instance().reset();
        MUSIC = 1;
    }

    // The salon as the title's play button opens it, without waiting for the title's animation.
    Level_Screen_1* enter_salon() {
        engine::Director::instance().replaceScene(Level_Screen_1::createScene());
        driver.frames(1);
        return running_layer<Level_Screen_1>();
    }
    static Level_Screen_1* salon() { return running_layer<Level_Screen_1>(); }

    // A finger down and up on a point of the scene (points, origin bottom left).
    void tap(engine::Vec2 point) {
        engine::Vec2 pixels = engine::Director::instance().view()->pointsToPixels(point);
        driver.touchDown(pixels);
        driver.frames(1);
        driver.touchUp(pixels);
        driver.frames(1);
    }
    void tap(const engine::Node* node) { tap(node->parent()->convertToWorldSpace(node->position())); }
    // Past a 0.5 s fade (or slide) with a frame to spare.
    void settle() { driver.frames(32); }

    engine::HeadlessDriver driver;
};

struct Screen {
    int width, height;  // pixels
    float scale_x;      // what the fixed-height fit makes of it
};

inline std::string screen_name(const testing::TestParamInfo<Screen>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

}  // namespace salon_world
