/*
 * Feeds one input to the game through the Director's event dispatcher and returns a record of it,
 * and turns input kinds into their written names.
 */
#include "platform/core/input_record.h"

#include "platform/core/director.h"
#include "platform/core/events.h"

namespace engine {

const char* inputKindName(InputKind kind) {
    // The names stand in the order of InputKind, so a new kind needs its name at the same
    // position.
    static constexpr const char* kNames[] = {"touch_began", "touch_moved",  "touch_ended", "touch_cancelled",
                                             "key_pressed", "key_released", "background",  "foreground"};
    const auto index = static_cast<unsigned>(kind);
    // The cast to unsigned turns a negative kind into a huge index, so one comparison guards both
    // ends of the table; kBackground is 6 and gives "background".
    return index < sizeof kNames / sizeof kNames[0] ? kNames[index] : "unknown";
}

InputRecord deliverInput(InputKind kind, Vec2 pixels, int keyCode) {
    EventDispatcher& events = Director::instance().events();
    switch (kind) {
        case InputKind::kTouchBegan:
            events.touchBegan(0, pixels);
            break;
        case InputKind::kTouchMoved:
            events.touchMoved(0, pixels);
            break;
        case InputKind::kTouchEnded:
            events.touchEnded(0, pixels);
            break;
        case InputKind::kTouchCancelled:
            events.touchCancelled(0, pixels);
            break;
        case InputKind::kKeyPressed:
            events.keyPressed(keyCode);
            break;
        case InputKind::kKeyReleased:
            events.keyReleased(keyCode);
            break;
        case InputKind::kBackground:
        case InputKind::kForeground:
            break;
    }
    return InputRecord{kind, pixels, keyCode, Director::instance().frameCount()};
}

}  // namespace engine
