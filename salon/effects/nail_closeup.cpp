// The nail close-up: a big picture of the paw the tray cutter was dropped on slides down over the salon,
// with four nails of two pieces each and a big cutter. When every nail is trimmed it slides back up and
// that paw's nail is gone from the cat. The menu stays off while the close-up is up.
#include "platform/core/actions.h"
#include "salon/effects/closeup.h"
#include "salon/level_screen_1.h"

using namespace engine;

namespace {

using L = Level_Screen_1;
using Member = SpriteRef Level_Screen_1::*;

constexpr float kSnapSeconds = 0.2f;

using salon_closeup::CloseUpSprite;
using salon_closeup::enable_menu;

// In the order they start their slides.
constexpr CloseUpSprite kSlide[] = {
    {&L::nail_screen_shade, 384, 512}, {&L::paw_bg, 384, 512},
    {&L::left_cut_nail_1, 247, 310},   {&L::left_cut_nail_1_1, 335, 271},
    {&L::right_cut_nail_1, 453, 268},  {&L::right_cut_nail_1_1, 542, 310},
    {&L::left_cut_nail_2, 247, 310},   {&L::left_cut_nail_1_2, 335, 271},
    {&L::right_cut_nail_2, 453, 268},  {&L::right_cut_nail_1_2, 542, 310},
    {&L::nail_cutter, 640, 250},
};

// Tips first, then the rest pieces.
constexpr Member kPieces[] = {&L::left_cut_nail_2,    &L::left_cut_nail_1_2, &L::right_cut_nail_2,
                              &L::right_cut_nail_1_2, &L::left_cut_nail_1,   &L::left_cut_nail_1_1,
                              &L::right_cut_nail_1,   &L::right_cut_nail_1_1};

void slide(Level_Screen_1& s, bool in) { salon_closeup::slide(s, kSlide, in); }

}  // namespace

void Level_Screen_1::nail_screen_show(float) {
    overlay_open = 1;
    Touch_pause();
    // A tip hit again on an earlier visit may still have its timer running; left alone it would make a
    // nail of this visit ready before its tip is cut.
    for (void (L::*timer)(float) :
         {&L::few_secound_1, &L::few_secound_2, &L::few_secound_3, &L::few_secound_4})
        unschedule(timer);
    nail_1_ready = 0;
    nail_2_ready = 0;
    nail_3_ready = 0;
    nail_4_ready = 0;
    enable_menu(*this, false);
    for (Member piece : kPieces) {
        if (this->*piece) (this->*piece)->setVisible(true);
    }
    nail_1_cut = 0;
    nail_2_cut = 0;
    nail_3_cut = 0;
    nail_4_cut = 0;
    park(nail_cutter_tool.get());
    park(nail_cutter_dot.get());
    phase = 0;
    tool = 0;
    if (paw_bg) {
        if (left_active == 1) {
            paw_bg->setTexture("paw_left_bg.png");
        } else if (right_active == 1) {
            paw_bg->setTexture("paw_right_bg.png");
        }
    }
    slide(*this, true);
}

void Level_Screen_1::nail_screen_out(float) {
    overlay_open = 0;
    phase = 4;
    tool = 0;
    enable_menu(*this, true);
    if (left_active == 1) {
        park(left_nail.get());
    } else if (right_active == 1) {
        park(right_nail.get());
    }
    Touch_pause();
    if (nail_cutter_desk) nail_cutter_desk->setVisible(true);
    slide(*this, false);
}

void Level_Screen_1::nail_anim_1(float) {
    play_effect("Twizzer.mp3");
    if (nail_cutter) nail_cutter->setTexture("nail_cutter_2.png");
    scheduleOnce(&L::nail_anim_2, kSnapSeconds);
}

void Level_Screen_1::nail_anim_2(float) {
    if (nail_cutter) nail_cutter->setTexture("nail_cutter_1.png");
}

void Level_Screen_1::few_secound_1(float) {
    nail_1_ready = 1;
}
void Level_Screen_1::few_secound_2(float) {
    nail_2_ready = 1;
}
void Level_Screen_1::few_secound_3(float) {
    nail_3_ready = 1;
}
void Level_Screen_1::few_secound_4(float) {
    nail_4_ready = 1;
}
