// The state of a running game as one JSON object: what the scenario runner's `dump` prints and the web
// page's Module.salonState() returns.
//
//   engine::sessionRecord();                                   // at start, for the audio, host and log lists
//   ...
//   nlohmann::json s = game_state::state({frames, true, &MUSIC, game_state::inspectGame});
//
// Fields: time (frames / 60), frame, game_time (the engine's clock), scene ("title", "salon",
// "transition", "other", null when nothing runs), visible_size, MUSIC, listeners_paused, node_count,
// members (every member of the running layer, the incoming one during a fade), audio, host, log.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {
class Node;
}  // namespace engine

namespace game_state {

// Finds the game's layer among a scene's children: its scene name, the layer and its members as JSON.
// False when the scene holds none.
using Inspect = std::function<bool(engine::Node* scene, std::string* name, engine::Node** layer,
                                   nlohmann::json* members)>;

// The real game's layers: the title (HelloWorld) and the salon (Level_Screen_1).
bool inspectGame(engine::Node* scene, std::string* name, engine::Node** layer, nlohmann::json* members);

struct StateSource {
    long long frames = 0;        // frames run since the first launch
    bool launched = false;       // before the first launch nothing counts as running
    const int* music = nullptr;  // the sound switch; null shows as null
    Inspect inspect;             // null: every scene is "other"
};

nlohmann::json state(const StateSource& source);

}  // namespace game_state
