// Touch began: which button, tool or close-up object a finger takes. Taking a tool only records it in
// `tool`, lifts its hand sprite above the cat, shows its hint arrows and plays the pick-up sound; what the
// tool does while dragged is the business of the touch-moved blocks.
#include <utility>

#include "platform/core/actions.h"
#include "salon/interaction/drag.h"
#include "salon/level_screen_1.h"

using namespace engine;
using salon_drag::contains;

namespace {

using Member = SpriteRef Level_Screen_1::*;
using Flag = int Level_Screen_1::*;

// The tools of the overlay path have no tray phase.
constexpr int kOverlayOnly = -1;

struct ArrowSpot {
    bool place;
    double x, y;
};
constexpr ArrowSpot kNoArrow{false, 0, 0};

struct ToolPickUp {
    int id;
    int phase;
    Flag enable;  // null: always takeable
    int enable_value;
    Member touched;
    Member touched_alt;  // a second sprite that also takes the tool, or null
    Member hand;
    int hand_z;
    bool park_arrow_down;
    ArrowSpot left;
    ArrowSpot right;
    bool left_arrow_only_with_lice;  // the lice comb points at the lice only while they are there
    bool bounce_touched;
};

constexpr ArrowSpot kSideLeft{true, 700, 500};
constexpr ArrowSpot kSideRight{true, 60, 500};

using L = Level_Screen_1;
// In the order touch began tests them; within a phase every row is tested, so on overlapping tray
// sprites the last tool taken wins.
// clang-format off
constexpr ToolPickUp kTools[] = {
    // id, phase, enable flag and the value that allows it, touched sprites, hand sprite, its z-order,
    // arrow_down parked; arrow_left, arrow_right, left arrow only with lice, touched one pulsing
    {1, 1, &L::shampoo_done, 0, &L::shampoo_desk, nullptr, &L::shampoo_open, 50, true,
        kSideLeft, kSideRight, false, false},
    {2, 1, &L::dryer_enabled, 1, &L::dryer_desk, nullptr, &L::dryer, 50, true,
        kSideLeft, kSideRight, false, false},
    {3, 1, &L::comb_enabled, 1, &L::comb_desk, nullptr, &L::comb, 50, true,
        kSideLeft, kSideRight, false, false},
    {4, 1, &L::scissor_enabled, 1, &L::scissor_desk, nullptr, &L::scissor, 50, true,
        kSideLeft, kSideRight, false, false},
    {5, 2, &L::grow_spray_enabled, 1, &L::grow_spray_desk, nullptr, &L::grow_spray, 50, false,
        kSideLeft, kSideRight, false, false},
    {6, 2, &L::ju_comb_enabled, 1, &L::ju_comb, nullptr, &L::ju_comb, 50, false,
        {true, 575, 775}, kNoArrow, true, false},
    {7, 2, &L::curly_enabled, 1, &L::curly_desk, nullptr, &L::curly_comb, 50, false,
        kSideLeft, kSideRight, false, false},
    {8, 2, &L::straightener_enabled, 1, &L::straightener_desk, nullptr, &L::straightener, 50, false,
        kSideLeft, kSideRight, false, false},
    {9, 3, &L::hair_dye_enabled, 1, &L::hair_dye_box, &L::hair_dye_brush, &L::hair_dye_brush, 50, false,
        {true, 600, 725}, {true, 200, 725}, false, false},
    {10, 3, &L::ear_color_enabled, 1, &L::ear_color_bottle, &L::ear_color_brush, &L::ear_color_brush, 50,
        false,
        {true, 600, 775}, {true, 200, 775}, false, false},
    {11, 4, &L::nail_cutter_enabled, 1, &L::nail_cutter_desk, nullptr, &L::nail_cutter_tool, 50, false,
        kNoArrow, kNoArrow, false, false},
    {12, 4, &L::hair_band_enabled, 1, &L::hair_band_desk, nullptr, &L::hair_band_tool, 50, false,
        {true, 575, 775}, kNoArrow, false, true},
    {13, 4, &L::belt_enabled, 1, &L::belt_desk, nullptr, &L::belt_tool, 50, false,
        {true, 560, 410}, kNoArrow, false, true},
    {14, 5, &L::locket_enabled, 1, &L::locket_desk, nullptr, &L::locket_tool, 50, false,
        {true, 550, 380}, kNoArrow, false, true},
    {15, 5, &L::eye_enabled, 1, &L::eye_box, nullptr, &L::eye_tool, 50, false,
        {true, 625, 600}, kNoArrow, false, true},
    {16, 5, &L::food_enabled, 1, &L::food_tray_desk, nullptr, &L::food_tool, 50, false,
        {true, 530, 485}, kNoArrow, false, true},
    {100, kOverlayOnly, nullptr, 0, &L::nail_cutter, nullptr, &L::nail_cutter, 500, false,
        kNoArrow, kNoArrow, false, false},
};
// clang-format on

void clear_panel_kinds(Level_Screen_1& s) {
    for (Flag f :
         {&L::panel_shows_hair_bands, &L::panel_shows_belts, &L::panel_shows_lockets, &L::panel_shows_eyes,
          &L::panel_shows_foods, &L::panel_shows_hair_colors, &L::panel_shows_ear_colors}) {
        s.*f = 0;
    }
}

// Takes the tool of `row` if it may be taken now and the finger is on it.
void try_take(Level_Screen_1& s, const ToolPickUp& row) {
    if (row.enable && s.*row.enable != row.enable_value) return;
    Sprite* touched = (s.*row.touched).get();
    Sprite* alt = row.touched_alt ? (s.*row.touched_alt).get() : nullptr;
    if (!contains(touched, s.touch_location) && !contains(alt, s.touch_location)) return;

    if (row.bounce_touched) s.bounce(touched);
    if (row.park_arrow_down) s.park(s.arrow_down.get());
    if (row.left.place && (!row.left_arrow_only_with_lice || s.lice_done == 0)) {
        s.place(s.arrow_left.get(), row.left.x, row.left.y);
    }
    if (row.right.place) s.place(s.arrow_right.get(), row.right.x, row.right.y);
    s.tool = row.id;
    Sprite* hand = (s.*row.hand).get();
    if (hand && hand->parent() == &s) s.reorderChild(hand, row.hand_z);
    Level_Screen_1::play_effect("Pimple Burst.mp3");
    if (row.id == 11) clear_panel_kinds(s);
}

const ToolPickUp& row_of(int id) {
    for (const ToolPickUp& row : kTools) {
        if (row.id == id) return row;
    }
    return kTools[0];
}

void try_shower(Level_Screen_1& s) {
    if (s.shower_enabled != 1 || !contains(s.shower.get(), s.touch_location)) return;
    s.park(s.shower_arrow.get());
    s.shower_pause();
}

// Next and previous tray buttons. Phase methods for the step from tray_page v (next: v -> v + 1,
// previous: v -> v - 1); a tap beyond either end only pulses the button.
void tray_buttons(Level_Screen_1& s) {
    using PhaseMethod = void (Level_Screen_1::*)(float);
    static constexpr PhaseMethod kNext[] = {&L::Phase_2_show, &L::Phase_3_show, &L::Phase_4_show,
                                            &L::Phase_5_show};
    static constexpr PhaseMethod kPrev[] = {&L::Phase_1_show, &L::Phase_2_show, &L::Phase_3_show,
                                            &L::Phase_4_show};

    if (contains(s.next_btn.get(), s.touch_location)) {
        s.close_thum_panel();
        s.bounce(s.next_btn.get());
        const int v = s.tray_page;
        if (v >= 0 && v <= 3) {
            s.tray_page = v + 1;
            s.scheduleOnce(kNext[v], 0.0f);
            s.Touch_pause();
            if (v == 0 && s.prev_btn) s.prev_btn->setOpacity(255);
            if (v == 3 && s.next_btn) s.next_btn->setOpacity(0);
        } else {
            s.tray_page = 4;
        }
    }
    if (contains(s.prev_btn.get(), s.touch_location)) {
        s.close_thum_panel();
        s.bounce(s.prev_btn.get());
        const int v = s.tray_page;
        if (v >= 1 && v <= 4) {
            s.tray_page = v - 1;
            s.scheduleOnce(kPrev[v - 1], 0.0f);
            s.Touch_pause();
            if (v == 1 && s.prev_btn) s.prev_btn->setOpacity(0);
            if (v == 4 && s.next_btn) s.next_btn->setOpacity(255);
        } else {
            s.tray_page = 0;
        }
    }
}

void page_buttons(Level_Screen_1& s) {
    if (contains(s.thum_next.get(), s.touch_location)) {
        s.bounce(s.thum_next.get());
        const int v = s.panel_page;
        s.panel_page = v + 1;
        if (v == 0) {
            s.thum_method_1();
        } else if (v == 1) {
            s.thum_method_2();
        } else {
            s.panel_page = 2;
        }
    }
    if (contains(s.thum_prev.get(), s.touch_location)) {
        s.bounce(s.thum_prev.get());
        const int v = s.panel_page;
        s.panel_page = v - 1;
        if (v == 2) {
            s.thum_method_1();
        } else if (v == 1) {
            if (s.thum_prev) s.thum_prev->setOpacity(0);
            // The first page of whichever family is shown, by its open operation.
            static constexpr std::pair<Flag, void (Level_Screen_1::*)()> kFirstPage[] = {
                {&L::panel_shows_hair_bands, &L::show_hairbands},
                {&L::panel_shows_belts, &L::show_belts},
                {&L::panel_shows_lockets, &L::show_lockets},
                {&L::panel_shows_eyes, &L::show_eyes},
                {&L::panel_shows_foods, &L::show_foods},
                {&L::panel_shows_hair_colors, &L::show_hair_color},
                {&L::panel_shows_ear_colors, &L::show_ear_color},
            };
            for (const auto& [flag, open] : kFirstPage) {
                if (s.*flag == 1) {
                    (s.*open)();
                    break;
                }
            }
        } else {
            s.panel_page = 0;
        }
    }
}

void main_path(Level_Screen_1& s) {
    tray_buttons(s);
    for (const ToolPickUp& row : kTools) {
        if (row.phase == kOverlayOnly || s.phase != row.phase) continue;
        try_take(s, row);
        // The shower is tapped between the shampoo and the dryer.
        if (row.id == 1) try_shower(s);
    }
    page_buttons(s);
}

void tap_louse(Level_Screen_1& s, Sprite* louse, int& removed) {
    // A louse already tapped away is shrinking out of the picture and takes no second tap, so its
    // sound is not replayed and the close-up's closing is asked for only once.
    if (removed == 1 || !contains(louse, s.touch_location)) return;
    Level_Screen_1::play_effect("Slide.mp3");
    louse->runAction(Spawn::create({ScaleBy::create(1.0f, 0.0f), FadeOut::create(1.0f)}));
    removed = 1;
    if (s.ju_1_removed == 1 && s.ju_2_removed == 1 && s.ju_3_removed == 1) {
        s.scheduleOnce(&Level_Screen_1::ju_screen_out, 1.0f);
    }
}

void overlay_path(Level_Screen_1& s) {
    if (contains(s.thumb_close.get(), s.touch_location)) {
        s.bounce(s.thumb_close.get());
        s.overlay_open = 0;
        s.close_thum_panel();
    }
    page_buttons(s);
    try_take(s, row_of(100));
    tap_louse(s, s.big_ju_1.get(), s.ju_1_removed);
    tap_louse(s, s.big_ju_2.get(), s.ju_2_removed);
    tap_louse(s, s.big_ju_3.get(), s.ju_3_removed);
}

// Any touch closes the drop-down, the way the settings button does; the touch goes on to whatever lies
// below.
void close_dropdown(Level_Screen_1& s) {
    if (s.settings_closed) return;
    for (MenuItemImage* item : {s.home_item.get(), s.sound_item.get(), s.restart_item.get()}) {
        if (!item) continue;
        item->setEnabled(false);
        // An opening slide still under way is dropped, so the two moves do not pull the item both ways.
        item->stopAllActions();
        item->runAction(MoveTo::create(0.5f, s.design(-300, 300)));
    }
    s.settings_closed = true;
    if (s.settings_item) s.settings_item->setTag(1001);
}

}  // namespace

bool Level_Screen_1::onTouchBegan(Touch& touch) {
    salon_drag::take_touch_location(*this, touch);
    close_dropdown(*this);
    if (overlay_open == 0) {
        main_path(*this);
        if (overlay_open == 1) overlay_path(*this);
    } else if (overlay_open == 1) {
        overlay_path(*this);
    }
    return true;
}
