// What every dragged tool of the salon shares: where the finger is, how the hand sprite and the contact
// dot follow it, which side of the cat the dot is on, how one rub changes a pair of overlays, and the
// looping sounds that a tool keeps going while it works.
//
// Free functions over the salon layer, so every tool family (cleaning, hair, colouring, dress-up) uses
// the same rules without adding to the layer's own methods.
#pragma once

#include <functional>

#include "platform/core/events.h"
#include "platform/core/node.h"
#include "platform/core/types.h"

class Level_Screen_1;

namespace salon_drag {

// Reads the finger's position into touch_location, in the layer's space. Every touch handler does this
// first, so all hit tests of one event see the same point.
void take_touch_location(Level_Screen_1& s, const engine::Touch& touch);

// Bounding-box tests that treat a missing node as "not hit", so a part of the salon that is not built
// yet can never crash a touch.
bool contains(const engine::Node* node, engine::Vec2 point);
bool touches(const engine::Node* a, const engine::Node* b);

// Hides the desk sprite (if any) and puts the hand sprite and its contact dot at their offsets from the
// finger, in design units.
void follow_finger(Level_Screen_1& s, engine::Node* desk, engine::Node* hand, engine::Vec2 hand_offset,
                   engine::Node* dot, engine::Vec2 dot_offset);

// Where the contact dot was found by the side test.
enum class Side { none, left, right };

// The side test of a rubbed tool, after its dot has been placed:
//   dot on the left zone  -> arrow_right parked, (left_active, right_active) = (1, 0), left_work() at once;
//   else on the right zone -> arrow_left parked, (0, 1);
//   else                   -> (0, 0), leave_work();
//   then, if right_active is still 1, right_work().
// The left side wins when the dot covers both. right_active is read after left_work, so a left-side
// work that ends the drag (and clears the flags) keeps the right side from running. Empty functions
// are skipped. Returns the side found before any work ran.
Side side_test(Level_Screen_1& s, const engine::Node* dot, const std::function<void()>& left_work,
               const std::function<void()>& leave_work, const std::function<void()>& right_work);

// Outcome of one rub step.
enum class Rub {
    already_done,  // the growing layer was at 254 or more: topped up to 255, the fading layer cleared
    stepped,       // both layers moved by the step, the side is not finished yet
    finished,      // this step brought the growing layer to exactly 254: the side has just finished
};

// One rub of a growing layer `grow` over a fading layer `fade` by `step` opacity units (2 for the
// cleaning tools, 1 for the hair tools). A finished side only ever gets the top-up, so its completion
// cannot fire twice. Missing layers count as already done.
Rub rub_step(engine::Node* grow, engine::Node* fade, int step);

// A looping effect kept in an id member beside a playing flag. Started whatever the sound switch says
// (with the sound off the effects volume keeps it silent); starting a loop that plays is a no-op, and
// stopping one that does not play stops nothing.
void start_loop(int& playing, int& id, const char* file);
void stop_loop(int& playing, int& id);

}  // namespace salon_drag
