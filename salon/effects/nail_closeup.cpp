// Placeholder until this part of the salon is written.
#include "salon/level_screen_1.h"

void Level_Screen_1::nail_screen_show(float) {}
void Level_Screen_1::nail_screen_out(float) {}
void Level_Screen_1::nail_anim_1(float) {}
void Level_Screen_1::nail_anim_2(float) {}
void Level_Screen_1::few_secound_1(float) {}
void Level_Screen_1::few_secound_2(float) {}
void Level_Screen_1::few_secound_3(float) {}
void Level_Screen_1::few_secound_4(float) {}
