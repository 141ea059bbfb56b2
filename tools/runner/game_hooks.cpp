// The runner bound to the real game: its initialisation entry, application object, sound switch and the
// member lists of the title and salon layers.
#include "app/game_app.h"
#include "salon/level_screen_1.h"
#include "title/hello_world.h"
#include "tools/runner/script_runner.h"
#include "tools/runner/state_dump.h"

namespace salon_script {

namespace {

template <class Layer>
bool dumpLayer(engine::Node* child, engine::Node* scene, engine::Node** layer, nlohmann::json* members) {
    auto* found = dynamic_cast<Layer*>(child);
    if (!found) return false;
    *layer = found;
    MemberDump dump(members, scene);
    found->visit_members(dump);
    return true;
}

}  // namespace

GameHooks gameHooks() {
    GameHooks hooks;
    hooks.nativeInit = [] { game_native_init(nullptr); };
    hooks.app = []() -> engine::Application* { return g_game_app.get(); };
    hooks.destroyApp = [] { g_game_app.reset(); };
    hooks.music = [] { return &MUSIC; };
    hooks.inspect = [](engine::Node* scene, std::string* name, engine::Node** layer,
                       nlohmann::json* members) {
        for (const auto& child : scene->children()) {
            if (dumpLayer<HelloWorld>(child.get(), scene, layer, members)) {
                *name = "title";
                return true;
            }
            if (dumpLayer<Level_Screen_1>(child.get(), scene, layer, members)) {
                *name = "salon";
                return true;
            }
        }
        return false;
    };
    return hooks;
}

Session::Session(Options options) : Session(std::move(options), gameHooks()) {}

}  // namespace salon_script
