// Placeholder until this part of the salon is written.
#include "salon/level_screen_1.h"

void Level_Screen_1::eat_foods() {}
void Level_Screen_1::face_exp_open(float) {}
void Level_Screen_1::face_exp_close(float) {}
