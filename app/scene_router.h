// The scene router: the one place where the game's scenes are made.
//
// The title opens the salon and the salon goes back to the title (or starts itself again); both ask
// here, so neither scene's folder depends on the other. Each call builds a fresh scene that the caller
// owns and usually hands to the director; a layer whose construction fails leaves an empty scene.
#pragma once

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace scene_router {

// A new title scene: the first screen, and where the salon's home item and back key lead.
engine::Ptr<engine::Scene> title_scene();

// A new salon: opened by the title's play button and by the salon's restart item.
engine::Ptr<engine::Scene> salon_scene();

}  // namespace scene_router
