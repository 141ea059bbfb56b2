// Placeholder until this part of the salon is written.
#include "salon/level_screen_1.h"

void Level_Screen_1::move_hair_tool() {}
