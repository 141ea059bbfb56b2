/*
 * Turns a finger's movement into tool work. The touch point is stored on the layer first,
 * follow_finger then sets the hand and contact dot from it, and side_test uses the dot to pick a
 * side and run the caller's work, which may be a rub_step. Nothing is kept here: the flags,
 * sprites and sound ids belong to the layer or the caller.
 */
#include "salon/interaction/drag.h"

#include "platform/core/audio.h"
#include "salon/level_screen_1.h"

using namespace engine;

namespace salon_drag {

void take_touch_location(Level_Screen_1& s, const Touch& touch) {
    s.touch_location = s.convertTouchToNodeSpace(touch);
}

bool contains(const Node* node, Vec2 point) {
    return node && node->boundingBox().containsPoint(point);
}

bool touches(const Node* a, const Node* b) {
    return a && b && a->boundingBox().intersectsRect(b->boundingBox());
}

void follow_finger(Level_Screen_1& s, Node* desk, Node* hand, Vec2 hand_offset, Node* dot, Vec2 dot_offset) {
    if (desk) desk->setVisible(false);
    s.place_at_offset(hand, hand_offset.x, hand_offset.y);
    s.place_at_offset(dot, dot_offset.x, dot_offset.y);
}

Side side_test(Level_Screen_1& s, const Node* dot, const std::function<void()>& left_work,
               const std::function<void()>& leave_work, const std::function<void()>& right_work) {
    Side side = Side::none;
    if (touches(dot, s.left_side_zone.get())) {
        side = Side::left;
        s.park(s.arrow_right.get());
        s.left_active = 1;
        s.right_active = 0;
        if (left_work) left_work();
    } else if (touches(dot, s.right_side_zone.get())) {
        side = Side::right;
        s.park(s.arrow_left.get());
        s.left_active = 0;
        s.right_active = 1;
    } else {
        s.left_active = 0;
        s.right_active = 0;
        if (leave_work) leave_work();
    }
    if (s.right_active == 1 && right_work) right_work();
    return side;
}

// Finishing needs the growing layer to land on exactly 254, so with a step of 2 it must start
// even: from 0 it takes 127 rubs, while 253 would jump to 255 and never report finished. A fading
// layer that began at 255 is then at 1, and the next rub clears it.
Rub rub_step(Node* grow, Node* fade, int step) {
    if (!grow || !fade) return Rub::already_done;
    if (grow->opacity() >= 254) {
        grow->setOpacity(255);
        fade->setOpacity(0);
        return Rub::already_done;
    }
    grow->setOpacity(grow->opacity() + step);
    fade->setOpacity(fade->opacity() - step);
    return grow->opacity() == 254 ? Rub::finished : Rub::stepped;
}

void start_loop(int& playing, int& id, const char* file) {
    if (playing != 0) return;
    playing = 1;
    id = static_cast<int>(AudioEngine::instance().playEffect(file, true, 1.0f, 0.0f, 1.0f));
}

// The id is left stale; only the flag tells whether it names a running loop.
void stop_loop(int& playing, int& id) {
    if (playing != 1) return;
    playing = 0;
    AudioEngine::instance().stopEffect(static_cast<unsigned>(id));
}


}  // namespace salon_drag
