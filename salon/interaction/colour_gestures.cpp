// Placeholder until this part of the salon is written.
#include "salon/level_screen_1.h"

void Level_Screen_1::move_colour_or_closeup_tool() {}
void Level_Screen_1::release_colour_choice() {}
