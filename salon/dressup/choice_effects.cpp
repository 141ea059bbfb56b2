// Placeholder until this part of the salon is written.
#include "salon/level_screen_1.h"

void Level_Screen_1::plist_hairbands() {}
void Level_Screen_1::plist_belts() {}
void Level_Screen_1::plist_lockets() {}
void Level_Screen_1::plist_eyes() {}
