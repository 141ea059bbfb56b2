// A chosen accessory is marked by a chime and a star burst in the middle of the screen. Every choice
// gets a burst of its own; earlier ones are left to run out, so quick choices do not cut each other short.
#include "salon/level_screen_1.h"

namespace {

void item_burst(Level_Screen_1& s) {
    s.item_stars = s.add_particles("Clean_Stars_part.plist", 384, 512, 100);
}

}  // namespace

void Level_Screen_1::plist_hairbands() {
    play_effect("Complete.mp3");
    item_burst(*this);
}

// The first belt opens the lockets for the rest of the salon: a locket hangs from the belt.
void Level_Screen_1::plist_belts() {
    play_effect("Complete.mp3");
    belt_chosen = 1;
    item_burst(*this);
}

void Level_Screen_1::plist_lockets() {
    play_effect("Complete.mp3");
    item_burst(*this);
}

void Level_Screen_1::plist_eyes() {
    play_effect("Complete.mp3");
    item_burst(*this);
}
