// What the nail and lice close-ups share: both are a set of sprites parked one screen height above
// where they show, slid down and back up together, and both keep the top menu off while they are up.
#pragma once

#include <span>

#include "salon/level_screen_1.h"

namespace salon_closeup {

constexpr float kSlideSeconds = 1.0f;
constexpr double kParkedAbove = 1024;

struct CloseUpSprite {
    SpriteRef Level_Screen_1::*sprite;
    double x, shown_y;  // parked kParkedAbove higher
};

// Starts every sprite's slide, in the order given, to its shown place (in) or its parked one (out).
void slide(Level_Screen_1& s, std::span<const CloseUpSprite> sprites, bool in);
// Enables or disables all four items of the top menu.
void enable_menu(Level_Screen_1& s, bool enabled);

}  // namespace salon_closeup
