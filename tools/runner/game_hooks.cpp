// The runner bound to the real game: its initialisation entry, application object, sound switch and the
// member lists of the title and salon layers.
#include "app/game_app.h"
#include "state/game_state.h"
#include "tools/runner/script_runner.h"

namespace salon_script {

GameHooks gameHooks() {
    GameHooks hooks;
    hooks.nativeInit = [] { game_native_init(nullptr); };
    hooks.app = []() -> engine::Application* { return g_game_app.get(); };
    hooks.destroyApp = [] { g_game_app.reset(); };
    hooks.music = [] { return &MUSIC; };
    hooks.inspect = game_state::inspectGame;
    return hooks;
}

Session::Session(Options options) : Session(std::move(options), gameHooks()) {}

}  // namespace salon_script
