/*
 * Gathers a snapshot of the running game into one JSON object. state() asks shown() for the
 * running scene and its layer, and shown() leaves recognising the layer to the source's inspect
 * callback, which inspectGame implements for the real layers. The remaining fields come from the
 * shared Director and the session record.
 */
#include "state/game_state.h"

#include "app/game_app.h"
#include "platform/core/director.h"
#include "platform/core/scene.h"
#include "platform/core/view.h"
#include "salon/level_screen_1.h"
#include "state/state_json.h"
#include "title/hello_world.h"

namespace game_state {

using nlohmann::json;

namespace {

// On a mismatch *layer and *members stay untouched, so the caller can try the next layer type on
// the same child.
template <class Layer>
bool dumpLayer(engine::Node* child, engine::Node* scene, engine::Node** layer, json* members) {
    auto* found = dynamic_cast<Layer*>(child);
    if (!found) return false;
    *layer = found;
    MemberDump dump(members, scene);
    found->visit_members(dump);
    return true;
}

// The scene the state describes and the layer in it.
struct Shown {
    engine::Scene* running = nullptr;
    engine::Node* layer = nullptr;
    json scene = nullptr;
    json members = json::object();
};

// During a fade the incoming scene is inspected, while running remains the fade itself, so
// node_count is taken from the fade.
Shown shown(const StateSource& source) {
    Shown s;
    engine::Director& director = engine::Director::instance();
    // Before the first launch the engine may still hold what an earlier user left; nothing runs yet.
    s.running = source.launched ? director.runningScene() : nullptr;
    if (!s.running) return s;
    engine::Node* layerScene = s.running;
    bool transition = director.isInTransition();
    if (auto* fade = dynamic_cast<engine::TransitionFade*>(s.running)) {
        transition = true;
        if (fade->inScene()) layerScene = fade->inScene();
    }
    std::string name;
    if (source.inspect && source.inspect(layerScene, &name, &s.layer, &s.members)) {
        s.scene = name;
    } else {
        s.scene = "other";
    }
    // Set last so that it overrides the inspected name: a fade into the title reports "transition"
    // but still carries the title's members.
    if (transition) s.scene = "transition";
    return s;
}

}  // namespace

bool inspectGame(engine::Node* scene, std::string* name, engine::Node** layer, json* members) {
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
}

// Before the launch the engine's clock and view are not consulted: game_time is 0 and visible_size
// is null. With 90 frames run, time is 1.5.
json state(const StateSource& source) {
    engine::Director& director = engine::Director::instance();
    Shown s = shown(source);
    json j;
    j["time"] = seconds(double(source.frames) / 60.0);
    j["frame"] = source.frames;
    j["game_time"] = seconds(source.launched ? director.time() : 0.0);
    j["scene"] = s.scene;
    if (const engine::GLView* view = source.launched ? director.view() : nullptr) {
        const engine::Size size = view->visibleSize();
        j["visible_size"] = {number(size.width), number(size.height)};
    } else {
        j["visible_size"] = nullptr;
    }
    j["MUSIC"] = source.music ? json(*source.music) : json(nullptr);
    j["listeners_paused"] = s.layer ? director.events().isPausedFor(s.layer) : false;
    j["node_count"] = s.running ? s.running->countNodes() : 0;
    j["members"] = std::move(s.members);
    j["audio"] = audioJson();
    j["host"] = hostJson();
    j["log"] = logJson();
    return j;
}

}  // namespace game_state
