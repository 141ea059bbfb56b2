// Placeholder until this part of the salon is written.
#include "salon/level_screen_1.h"

void Level_Screen_1::LEFT_HAIR_EFFECT() {}
void Level_Screen_1::RIGHT_HAIR_EFFECT() {}
void Level_Screen_1::tool_end_4() {}
void Level_Screen_1::tool_end_5() {}
void Level_Screen_1::tool_end_7() {}
void Level_Screen_1::tool_end_8() {}
void Level_Screen_1::cut_animation_show(float) {}
void Level_Screen_1::strat_animation_show(float) {}
void Level_Screen_1::sprey_anim_1(float) {}
void Level_Screen_1::sprey_anim_2(float) {}
void Level_Screen_1::plist_haircut() {}
