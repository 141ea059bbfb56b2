// Placeholder until this part of the salon is written.
#include "salon/level_screen_1.h"

void Level_Screen_1::do_hair_color_1() {}
void Level_Screen_1::do_hair_color_2() {}
void Level_Screen_1::done_hair_color(float) {}
void Level_Screen_1::do_ear_color_1() {}
void Level_Screen_1::do_ear_color_2() {}
void Level_Screen_1::done_ear_color(float) {}
void Level_Screen_1::LEFT_EAR_EFFECT() {}
void Level_Screen_1::RIGHT_EAR_EFFECT() {}
