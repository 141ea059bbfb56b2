// The lice close-up: the fur with three big lice crawling in it slides down over the salon when the lice
// comb reaches a louse on the cat. The lice are tapped away (touch began); once the last has shrunk the
// close-up slides back up and the cat is free of lice for the rest of the salon.
#include <utility>

#include "platform/core/actions.h"
#include "salon/effects/closeup.h"
#include "salon/level_screen_1.h"

using namespace engine;

namespace {

using L = Level_Screen_1;
using Member = SpriteRef Level_Screen_1::*;


using salon_closeup::CloseUpSprite;
using salon_closeup::enable_menu;
using salon_closeup::kSlideSeconds;

// In the order they start their slides.
constexpr CloseUpSprite kSlide[] = {
    {&L::ju_screen_shade, 384, 512}, {&L::ju_hair_bg, 384, 512}, {&L::big_ju_1, 195, 300},
    {&L::big_ju_2, 260, 640},        {&L::big_ju_3, 585, 670},   {&L::ju_hair, 384, 512},
};

struct Crawl {
    Member louse;
    double out_x, out_y;
    float out_seconds;
    double back_x, back_y;
    float back_seconds;
};

constexpr Crawl kCrawls[] = {
    {&L::big_ju_1, 285, 680, 1.0f, 195, 300, 1.1f},
    {&L::big_ju_2, 577, 272, 0.8f, 260, 640, 1.0f},
    {&L::big_ju_3, 358, 282, 0.7f, 585, 670, 0.9f},
};

void slide(Level_Screen_1& s, bool in) { salon_closeup::slide(s, kSlide, in); }

}  // namespace

void Level_Screen_1::ju_screen_show(float) {
    park(arrow_left.get());
    overlay_open = 1;
    Touch_pause();
    if (ju_comb) ju_comb->setVisible(false);
    enable_menu(*this, false);
    phase = 0;
    tool = 0;
    slide(*this, true);
    scheduleOnce(&L::ju_move_show, kSlideSeconds);
}

void Level_Screen_1::ju_move_show(float) {
    for (const Crawl& c : kCrawls) {
        Sprite* louse = (this->*c.louse).get();
        if (!louse) continue;
        louse->runAction(RepeatForever::create(
            Sequence::create({MoveTo::create(c.out_seconds, design(c.out_x, c.out_y)),
                              MoveTo::create(c.back_seconds, design(c.back_x, c.back_y))})));
    }
}

void Level_Screen_1::ju_screen_out(float) {
    lice_done = 1;
    overlay_open = 0;
    Touch_pause();
    enable_menu(*this, true);
    if (ju_comb) ju_comb->setVisible(true);
    place(ju_comb.get(), 290, 60);
    park(ju_comb_dot.get());
    phase = 2;
    tool = 0;
    const std::pair<Sprite*, int> lice[] = {
        {big_ju_1.get(), ju_1_removed}, {big_ju_2.get(), ju_2_removed}, {big_ju_3.get(), ju_3_removed}};
    for (const auto& [louse, removed] : lice) {
        if (!louse) continue;
        louse->stopAllActions();
        // This runs on the timer that matches the last louse's shrink, before that shrink's final step in
        // the frame; a tapped louse is left where its shrink was meant to end.
        if (removed == 1) {
            louse->setScale(0.0f);
            louse->setOpacity(0);
        }
    }
    slide(*this, false);
    park(small_ju_1.get());
    park(small_ju_2.get());
    park(small_ju_3.get());
}
