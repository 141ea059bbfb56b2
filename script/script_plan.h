// The input of a scenario script laid out frame by frame, for a host that plays it in real time (the
// desktop window's --replay) rather than step by step as the scenario runner does.
//
//   salon_script::Plan plan;
//   std::string error;
//   if (!salon_script::planScript(text, &plan, &error)) { ... error is "line N: ..." ... }
//   // before the update of frame n (0 before the first), feed every plan.inputs[i] with frame == n;
//   // stop after plan.frames frames.
//
// Frames are counted from the launch, as the runner counts them: `tap` is down, a frame, up, a frame;
// `wait S` is ceil(S x 60) frames; `key` is pressed and released together. Positions stay in layer
// points: the host turns them into its own view's pixels when it feeds them. The lines that look at the
// game rather than play it (`dump`, `expect`, `screenshot`, `host_missing`) are checked and skipped.
// The window plays one launch: `launch` must come once, before any input; `screen` before it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/input_record.h"
#include "platform/core/types.h"

namespace salon_script {

struct PlannedInput {
    long long frame = 0;  // frames run before it is fed
    engine::InputKind kind = engine::InputKind::kTouchBegan;
    engine::Vec2 points;  // touches: layer points (origin bottom left)
    int keyCode = 0;      // keys
};

struct Plan {
    int screenW = 768, screenH = 1024;  // from `screen W H`
    bool screenGiven = false;
    std::vector<PlannedInput> inputs;  // in the order they are fed
    long long frames = 0;              // frames the whole script runs
};

// False with *error ("line N: message") on the first line that cannot be played; *plan is then partial.
bool planScript(const std::string& text, Plan* plan, std::string* error);

}  // namespace salon_script
