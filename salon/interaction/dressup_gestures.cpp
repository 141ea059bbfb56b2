// Dress-up and feeding gestures. Dragging an accessory or the food tray onto its place on the cat opens
// the thumbnail panel of its family and ends the drag; a thumbnail tapped afterwards (taken when the
// finger lifts) puts that item on the cat, or feeds it. One row per tool; the code below walks the rows.
#include <cstdio>

#include "salon/interaction/drag.h"
#include "salon/level_screen_1.h"

using namespace engine;
using salon_drag::contains;
using salon_drag::touches;

namespace {

using L = Level_Screen_1;
using Member = SpriteRef Level_Screen_1::*;
using Flag = int Level_Screen_1::*;
using Method = void (Level_Screen_1::*)();

struct DressUpTool {
    int id;
    Member hand;    // follows the finger exactly
    Member target;  // the panel opens when the hand meets it
    Flag panel_opened;
    Method open_panel;
    bool hides_eye_desk;  // the eyes are lifted out of their box
    // The thumbnail choice.
    Flag panel_shows;
    ThumbArray Level_Screen_1::*thumbs;
    int count;
    bool needs_belt;      // a locket hangs from a belt: none can be chosen before the first belt
    Member dressed;       // the sprite whose picture the choice sets, or null (food)
    bool shows_dressed;   // the worn item appears; the eyes are always there
    const char* picture;  // one %d: the item number, from 1
    bool feeds;           // the choice is a meal: chosen_food is set before the effect
    Method effect;
};

// In the order the choice tests the families.
// clang-format off
constexpr DressUpTool kTools[] = {
    {12, &L::hair_band_tool, &L::worn_hair_band, &L::hair_band_panel_opened, &L::show_hairbands, false,
        &L::panel_shows_hair_bands, &L::hair_band_thumbs, 15, false,
        &L::worn_hair_band, true, "hair_band_%d.png", false, &L::plist_hairbands},
    {13, &L::belt_tool, &L::worn_belt, &L::belt_panel_opened, &L::show_belts, false,
        &L::panel_shows_belts, &L::belt_thumbs, 12, false,
        &L::worn_belt, true, "belt_%d.png", false, &L::plist_belts},
    {14, &L::locket_tool, &L::worn_locket, &L::locket_panel_opened, &L::show_lockets, false,
        &L::panel_shows_lockets, &L::locket_thumbs, 15, true,
        &L::worn_locket, true, "Locket_%d.png", false, &L::plist_lockets},
    {15, &L::eye_tool, &L::eye, &L::eye_panel_opened, &L::show_eyes, true,
        &L::panel_shows_eyes, &L::eye_thumbs, 15, false,
        &L::eye, false, "eye_%d.png", false, &L::plist_eyes},
    {16, &L::food_tool, &L::food_dot, &L::food_panel_opened, &L::show_foods, false,
        &L::panel_shows_foods, &L::food_thumbs, 15, false,
        nullptr, false, nullptr, true, &L::eat_foods},
};
// clang-format on

const DressUpTool* row_of(int id) {
    for (const DressUpTool& row : kTools) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

void choose(Level_Screen_1& s, const DressUpTool& row, int k) {
    if (row.feeds) s.chosen_food = k;
    if (row.dressed && s.*row.dressed) {
        Sprite* dressed = (s.*row.dressed).get();
        if (row.shows_dressed) dressed->setVisible(true);
        char picture[32];
        std::snprintf(picture, sizeof picture, row.picture, k);
        dressed->setTexture(picture);
    }
    (s.*row.effect)();
}

}  // namespace

void Level_Screen_1::move_dressup_tool() {
    const DressUpTool* row = row_of(tool);
    if (!row || this->*row->panel_opened != 0) return;
    Sprite* hand = (this->*row->hand).get();
    if (hand) hand->setPosition(touch_location);
    if (row->hides_eye_desk && eye_desk) eye_desk->setVisible(false);
    if (!touches(hand, (this->*row->target).get())) return;

    park(arrow_left.get());
    park(hand);
    overlay_open = 1;
    this->*row->panel_opened = 1;
    tool = 0;
    (this->*row->open_panel)();
    play_effect("Pimple Burst.mp3");
}

void Level_Screen_1::release_thumb_choice() {
    if (overlay_open != 1) return;
    for (const DressUpTool& row : kTools) {
        if (this->*row.panel_shows != 1) continue;
        if (row.needs_belt && belt_chosen != 1) continue;
        ThumbArray& thumbs = this->*row.thumbs;
        for (int k = 1; k <= row.count; ++k) {
            if (!contains(thumbs[k].get(), touch_location)) continue;
            bounce(thumbs[k].get());
            choose(*this, row, k);
        }
    }
}
