// Placeholder until this part of the salon is written.
#include "salon/level_screen_1.h"

void Level_Screen_1::ju_screen_show(float) {}
void Level_Screen_1::ju_move_show(float) {}
void Level_Screen_1::ju_screen_out(float) {}
