/*
 * Forwards to each layer's static createScene, keeping the layer headers out of scene_router.h so
 * callers compile without them.
 */
#include "app/scene_router.h"

#include "salon/level_screen_1.h"
#include "title/hello_world.h"

namespace scene_router {

engine::Ptr<engine::Scene> title_scene() {
    return HelloWorld::createScene();
}

engine::Ptr<engine::Scene> salon_scene() {
    return Level_Screen_1::createScene();
}

}  // namespace scene_router
