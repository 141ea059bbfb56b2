/*
 * Converts engine values and recorded calls into JSON. number and seconds make compact numeric
 * values, and the node and record functions build on them. Each record function walks one list of
 * the session record in order and returns an array, empty when nothing was recorded.
 */
#include "state/state_json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/audio.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/menu.h"
#include "platform/core/session_record.h"
#include "platform/core/sprite.h"
#include "platform/particles/particle_system.h"

namespace game_state {

using nlohmann::json;

json number(float v) {
    if (!std::isfinite(v)) return nullptr;
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return double(v);
    *end = '\0';
    double d = std::strtod(buf, nullptr);
    // Whole values stay integers in the text ("opacity": 255, "x": 384).
    if (d == std::floor(d) && std::fabs(d) < 1e15) return (long long)d;
    return d;
}

// 1.23456789 gives 1.234568, and 2.0 gives the integer 2. The 1e15 bound keeps the cast within
// long long.
json seconds(double t) {
    if (!std::isfinite(t)) return nullptr;
    double r = std::round(t * 1e6) / 1e6;
    if (r == std::floor(r) && std::fabs(r) < 1e15) return (long long)r;
    return r;
}

json nodeJson(const engine::Node* node, const engine::Node* scene) {
    if (!node) return nullptr;
    json j;
    // Stays null for a sprite with no texture name, a menu item without a named normal image, and
    // other kinds of node.
    json image = nullptr;
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
        if (!sprite->textureName().empty()) image = sprite->textureName();
    } else if (auto* item = dynamic_cast<const engine::MenuItemImage*>(node)) {
        if (item->normalImage() && !item->normalImage()->textureName().empty())
            image = item->normalImage()->textureName();
    }
    j["image"] = image;
    j["x"] = number(node->position().x);
    j["y"] = number(node->position().y);
    j["sx"] = number(node->scaleX());
    j["sy"] = number(node->scaleY());
    j["rotation"] = number(node->rotation());
    j["opacity"] = node->opacity();
    j["visible"] = node->isVisible();
    j["z"] = node->localZOrder();
    j["actions"] = node->numberOfRunningActions();
    // Climbs to the topmost ancestor, so a node detached together with its parent also counts as
    // out of the scene. With no scene to compare, the node's own running flag decides.
    const engine::Node* root = node;
    while (root->parent()) root = root->parent();
    j["in_scene"] = scene ? root == scene : node->isRunning();
    if (auto* particles = dynamic_cast<const engine::ParticleSystem*>(node)) {
        j["definition"] = particles->definitionFile();
        j["particles"] = particles->particleCount();
    }
    if (auto* item = dynamic_cast<const engine::MenuItem*>(node)) {
        j["enabled"] = item->isEnabled();
        j["tag"] = item->tag();
    }
    return j;
}

// Adds only the fields that belong to the op: play_music carries file and loop, while an op not
// listed here, such as pause_music, has just t and op.
json audioJson() {
    json list = json::array();
    for (const engine::AudioCall& c : engine::sessionRecord().audioCalls()) {
        json j;
        j["t"] = seconds(c.t);
        j["op"] = c.op;
        if (c.op == "play_music") {
            j["file"] = c.file;
            j["loop"] = c.loop;
        } else if (c.op == "play_effect") {
            j["file"] = c.file;
            j["loop"] = c.loop;
            j["pitch"] = number(c.pitch);
            j["pan"] = number(c.pan);
            j["gain"] = number(c.gain);
            j["id"] = c.id;
        } else if (c.op == "stop_effect") {
            j["id"] = c.id;
        } else if (c.op == "effects_volume") {
            j["value"] = number(c.value);
        }
        list.push_back(std::move(j));
    }
    return list;
}

json hostJson() {
    json list = json::array();
    for (const engine::HostRequest& r : engine::sessionRecord().hostRequests()) {
        // Each inner pair starts with a string, which makes the JSON library build an object
        // rather than nested arrays.
        list.push_back({{"t", seconds(r.t)}, {"method", r.method}, {"served", r.served}});
    }
    return list;
}

json logJson() {
    json list = json::array();
    for (const engine::LogLine& l : engine::sessionRecord().logLines()) {
        list.push_back({{"t", seconds(l.time)}, {"tag", l.tag}, {"text", l.text}});
    }
    return list;
}

}  // namespace game_state
