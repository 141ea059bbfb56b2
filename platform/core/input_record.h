// One input a host fed to the game, as hosts report it and recorders write it.
//
// Every host (the desktop window, the web page, the scenario runner) describes the input it delivers
// with this record, so a recorder or a test can watch any of them the same way:
//
//   host.setInputObserver([&](const engine::InputRecord& r) { recorder.record(r); });
//
// Touches are one finger in view pixels (origin top left); keys carry their code (kKeyBack is 6);
// background and foreground carry neither.
#pragma once

#include <functional>

#include "platform/core/types.h"

namespace engine {

enum class InputKind {
    kTouchBegan,
    kTouchMoved,
    kTouchEnded,
    kTouchCancelled,
    kKeyPressed,
    kKeyReleased,
    kBackground,
    kForeground
};

// "touch_began", "touch_moved", "touch_ended", "touch_cancelled", "key_pressed", "key_released",
// "background", "foreground".
const char* inputKindName(InputKind kind);

struct InputRecord {
    InputKind kind = InputKind::kTouchBegan;
    Vec2 pixels;      // view pixels, origin top left (touches; (0, 0) otherwise)
    int keyCode = 0;  // keys; 0 otherwise
    long frame = 0;   // Director::frameCount() when fed: it reaches the game before that frame's update
};

using InputObserver = std::function<void(const InputRecord&)>;

// Delivers one input to the Director's event dispatcher the way every host does (touches as finger 0)
// and returns its record. Background and foreground only make the record: the host tells the
// application itself.
InputRecord deliverInput(InputKind kind, Vec2 pixels = Vec2(), int keyCode = 0);

}  // namespace engine
