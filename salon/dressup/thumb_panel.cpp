// Placeholder until this part of the salon is written.
#include "salon/level_screen_1.h"

void Level_Screen_1::show_hairbands() {}
void Level_Screen_1::show_belts() {}
void Level_Screen_1::show_lockets() {}
void Level_Screen_1::show_eyes() {}
void Level_Screen_1::show_foods() {}
void Level_Screen_1::show_hair_color() {}
void Level_Screen_1::show_ear_color() {}
void Level_Screen_1::thum_method_1() {}
void Level_Screen_1::thum_method_2() {}
void Level_Screen_1::close_thum_panel() {}
