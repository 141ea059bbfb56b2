// Touch moved: the held tool follows the finger. Each tool family has its own block; exactly one runs,
// chosen by the tool id, and with no tool in the hand a move does nothing.
#include "salon/interaction/drag.h"
#include "salon/level_screen_1.h"

using namespace engine;

void Level_Screen_1::onTouchMoved(Touch& touch) {
    salon_drag::take_touch_location(*this, touch);
    switch (tool) {
        case 1:
        case 2:
        case 3:
            move_cleaning_tool();
            break;
        case 4:
        case 5:
        case 7:
        case 8:
            move_hair_tool();
            break;
        case 6:
        case 9:
        case 10:
        case 11:
        case 100:
            move_colour_or_closeup_tool();
            break;
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
            move_dressup_tool();
            break;
        default:
            break;
    }
}
