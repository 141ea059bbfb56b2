// The pieces of a running game's JSON state: numbers, nodes, a layer's members, and the audio, host and
// log records (of the installed engine::sessionRecord()). Shared by the scenario runner's dump and the
// web page's Module.salonState(); game_state.h puts them together.
#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>

#include "platform/core/node.h"
#include "platform/core/types.h"

namespace game_state {

// A float as the shortest decimal that reads back as the same float (542.7389, not 542.73889160156),
// so dumps stay readable and identical across runs.
nlohmann::json number(float v);
// A time in seconds, rounded to the microsecond.
nlohmann::json seconds(double t);

// A node member: image, x, y, sx, sy, rotation, opacity, visible, z, actions, in_scene, plus definition
// and particles for a particle system, enabled and tag for a menu item. Null for no node. `scene` is
// the scene the layer belongs to; in_scene says whether the node still hangs in its tree.
nlohmann::json nodeJson(const engine::Node* node, const engine::Node* scene);

// The visitor a layer's visit_members calls: fills an object with every member under its name.
class MemberDump {
  public:
    MemberDump(nlohmann::json* out, const engine::Node* scene) : out_(out), scene_(scene) {}

    void operator()(const char* name, const engine::Vec2& v) const {
        (*out_)[name] = {number(v.x), number(v.y)};
    }
    void operator()(const char* name, const engine::Size& v) const {
        (*out_)[name] = {number(v.width), number(v.height)};
    }
    void operator()(const char* name, float v) const { (*out_)[name] = number(v); }
    // Ints and flags as JSON numbers, bools as true/false.
    template <class T>
    void operator()(const char* name, T v) const
        requires(std::is_arithmetic_v<T> && !std::is_same_v<T, float>) {
        (*out_)[name] = v;
    }
    template <class T>
    void operator()(const char* name, const engine::Ptr<T>& node) const {
        (*out_)[name] = nodeJson(node.get(), scene_);
    }
    template <class T, std::size_t N>
    void operator()(const char* name, const std::array<engine::Ptr<T>, N>& nodes) const {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& node : nodes) list.push_back(nodeJson(node.get(), scene_));
        (*out_)[name] = std::move(list);
    }
    // A member of a kind the dump does not know yet shows as such rather than breaking the build.
    template <class T>
    void operator()(const char* name, const T&) const requires(!std::is_arithmetic_v<T>) {
        (*out_)[name] = "(not shown)";
    }

  private:
    nlohmann::json* out_;
    const engine::Node* scene_;
};

// Every audio call, host request and log line of engine::sessionRecord(), in order.
nlohmann::json audioJson();
nlohmann::json hostJson();
nlohmann::json logJson();

}  // namespace game_state
