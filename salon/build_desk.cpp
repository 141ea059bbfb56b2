// The rest of the salon after the cat: the tray tools with their hand sprites and contact dots, the tray
// buttons and hint arrows, the thumbnail panel, the brushes' hit zones, the two close-up layers, the
// particle systems and the top menu; then the menu's closing slide and the audio set to the sound switch.
//
// Parking places: (2000, 2000) for a tool's hand sprite while it is not held, (5000, 5000) for everything
// else not in use. Contact dots and hit zones lie at z-order -1, behind the background: never seen, but
// their bounding boxes are what the touch code tests.
#include <cstdio>
#include <span>

#include "app/sound_switch.h"
#include "platform/core/actions.h"
#include "platform/core/audio.h"
#include "salon/level_screen_1.h"

using namespace engine;

namespace {

enum class Start { kShown, kTransparent, kPulsing };

struct DeskRow {
    SpriteRef Level_Screen_1::*member;
    const char* image;
    double x, y;
    int z;
    Start start = Start::kShown;
    float factor = 1.0f;  // times the scene scale
};

using L = Level_Screen_1;
constexpr Start kClear = Start::kTransparent;
constexpr Start kPulse = Start::kPulsing;
constexpr double kPark = 5000, kHand = 2000;

// Group 1 lies on the tray; groups 2 to 5 wait to the right of it, off screen, until their phase.
constexpr DeskRow kTools[] = {
    // group 1: the hand sprites of this group use the default z-order
    {&L::shampoo_desk, "shampoo_btl_desk.png", 130, 100, 3},
    {&L::shampoo_open, "shampoo_btl_open.png", kHand, kHand, 0},
    {&L::shampoo_dot, "hide_dott.png", kPark, kPark, -1},
    {&L::dryer_desk, "dryer_desk.png", 270, 75, 3},
    {&L::dryer, "dryer.png", kHand, kHand, 0},
    {&L::dryer_dot, "hide_dott.png", kPark, kPark, -1},
    {&L::comb_desk, "hair_comb_desk.png", 440, 55, 3},
    {&L::comb, "hair_comb.png", kHand, kHand, 0},
    {&L::comb_dot, "hide_dott.png", kPark, kPark, -1},
    {&L::scissor_desk, "scissor_desk.png", 610, 70, 3},
    {&L::scissor, "scissor_1.png", kHand, kHand, 0},
    {&L::scissor_dot, "hide_dott.png", kPark, kPark, -1},
    // group 2
    {&L::grow_spray_desk, "grow_spray_desk.png", 908, 100, 3},
    {&L::grow_spray, "grow_spray_01.png", kHand, kHand, 3},
    {&L::grow_spray_dot, "hide_dott.png", kPark, kPark, -1},
    {&L::ju_comb, "ju_comb.png", 1058, 60, 3},
    {&L::ju_comb_dot, "hide_dott.png", kPark, kPark, -1},
    {&L::curly_desk, "curly-hair_desk.png", 1238, 50, 3},
    {&L::curly_comb, "curly-hair_comb.png", kHand, kHand, 3},
    {&L::curly_dot, "hide_dott.png", kPark, kPark, -1},
    {&L::straightener_desk, "strating_hair_desk.png", 1393, 70, 3},
    {&L::straightener, "strating_hair_1.png", kHand, kHand, 3},
    {&L::straightener_dot, "hide_dott.png", kPark, kPark, -1},
    // group 3
    {&L::hair_dye_box, "hair_dye_box.png", 968, 100, 3},
    {&L::hair_dye_brush, "hair_dye_brush.png", 1038, 120, 3},
    {&L::hair_dye_dot, "hide_dott.png", kPark, kPark, -1},
    {&L::ear_color_bottle, "ear_color_btl.png", 1348, 95, 3},
    {&L::ear_color_brush, "ear_color_brush_desk.png", 1318, 50, 3},
    {&L::ear_color_dot, "hide_dott.png", kPark, kPark, -1},
    // group 4; the cutter's dot is small so that it picks out one nail
    {&L::nail_cutter_desk, "nail_cutter_desk.png", 948, 80, 3},
    {&L::nail_cutter_tool, "nail_cutter_1.png", kHand, kHand, 3},
    {&L::nail_cutter_dot, "hide_dott.png", kPark, kPark, -1, Start::kShown, 0.3f},
    {&L::hair_band_desk, "hair_band.png", 1168, 60, 3},
    {&L::hair_band_tool, "hair_band_1.png", kHand, kHand, 3},
    {&L::belt_desk, "belt_desk.png", 1368, 70, 3},
    {&L::belt_tool, "belt_1.png", kHand, kHand, 3},
    // group 5; the eye box, its lid and the eyes in it move together
    {&L::locket_desk, "Locket.png", 948, 80, 3},
    {&L::locket_tool, "Locket_1.png", kHand, kHand, 3},
    {&L::eye_box, "eye_box.png", 1168, 60, 3},
    {&L::eye_lid, "eye_lid.png", 1068, 35, 3},
    {&L::eye_desk, "eye_desk.png", 1128, 60, 3},
    {&L::eye_tool, "eye_thumb_1.png", kHand, kHand, 3},
    {&L::food_tray_desk, "food_tray_desk.png", 1368, 70, 3},
    {&L::food_tool, "food_1.png", kPark, kPark, 3},
    // the food's target at the cat's mouth; it never moves
    {&L::food_dot, "hide_dott.png", 400, 495, -1, Start::kShown, 0.3f},
};

// There is no previous tray page at the start, hence the transparent previous button. The arrows pulse
// from the start, also the parked ones, so an arrow is already beating when it is moved into view.
constexpr DeskRow kButtonsAndArrows[] = {
    {&L::next_btn, "next_btn.png", 729.43219, 83.703491, 100},
    {&L::prev_btn, "prev_btn.png", 39.565323, 83.703491, 100, kClear},
    {&L::arrow_down, "arrow_down.png", 122, 241, 100, kPulse},
    {&L::arrow_left, "arrow_left.png", kPark, kPark, 100, kPulse},
    {&L::arrow_right, "arrow_right.png", kPark, kPark, 100, kPulse},
    {&L::shower_arrow, "arrow_left.png", kPark, kPark, 100, kPulse},
};

constexpr DeskRow kThumbPanel[] = {
    {&L::thum_pnl, "thum_pnl.png", kPark, kPark, 100},
    {&L::thum_next, "thum_next.png", kPark, kPark, 100},
    {&L::thumb_close, "thumb_close.png", kPark, kPark, 100},
    {&L::thum_prev, "thum_prev.png", kPark, kPark, 100, kClear},
};

struct ThumbFamily {
    ThumbArray Level_Screen_1::*member;
    int count;
    const char* pattern;  // one %d: the thumbnail's number, from 1
};

// The ear colours show the same eight swatches as the hair colours.
constexpr ThumbFamily kThumbFamilies[] = {
    {&L::hair_band_thumbs, 15, "hair_band_thumb_%d.png"},
    {&L::belt_thumbs, 12, "belt_thumb_%d.png"},
    {&L::locket_thumbs, 15, "Locket_thumb_%d.png"},
    {&L::eye_thumbs, 15, "eye_thumb_%d.png"},
    {&L::food_thumbs, 15, "food_thumb_%d.png"},
    {&L::hair_color_thumbs, 8, "hair_colour_thumb_0%d.png"},
    {&L::ear_color_thumbs, 8, "hair_colour_thumb_0%d.png"},
};

constexpr DeskRow kBrushZones[] = {
    {&L::left_hair_dye_zone, "eye_thumb_1.png", 250, 725, -1},
    {&L::right_hair_dye_zone, "eye_thumb_1.png", 550, 725, -1},
    {&L::left_ear_dye_zone, "eye_thumb_1.png", 240, 775, -1},
    {&L::right_ear_dye_zone, "eye_thumb_1.png", 550, 775, -1},
};

// Both close-ups wait one screen height above their place, above everything else. The second set of
// nail pieces lies exactly on the first and draws above it.
constexpr DeskRow kCloseUps[] = {
    {&L::nail_screen_shade, "tranceperant.png", 384, 1536, 150},
    {&L::paw_bg, "paw_left_bg.png", 384, 1536, 150},
    {&L::left_cut_nail_1, "left_cut_nail_01.png", 247, 1334, 150},
    {&L::left_cut_nail_1_1, "left_cut_nail_01_01.png", 335, 1295, 150},
    {&L::right_cut_nail_1, "right_cut_nail_01.png", 453, 1292, 150},
    {&L::right_cut_nail_1_1, "right_cut_nail_01_01.png", 542, 1334, 150},
    {&L::left_cut_nail_2, "left_cut_nail_02.png", 247, 1334, 150},
    {&L::left_cut_nail_1_2, "left_cut_nail_01_02.png", 335, 1295, 150},
    {&L::right_cut_nail_2, "right_cut_nail_02.png", 453, 1292, 150},
    {&L::right_cut_nail_1_2, "right_cut_nail_01_02.png", 542, 1334, 150},
    {&L::nail_cutter, "nail_cutter_1.png", 640, 1274, 150},
    {&L::ju_screen_shade, "tranceperant.png", 384, 1536, 150},
    {&L::ju_hair_bg, "ju_hair_bg.png", 384, 1536, 150},
    {&L::big_ju_1, "big_ju_01.png", 195, 1324, 150},
    {&L::big_ju_2, "big_ju_01.png", 260, 1664, 150},
    {&L::big_ju_3, "big_ju_01.png", 585, 1694, 150},
    {&L::ju_hair, "ju_hair.png", 384, 1536, 150},
};

struct ParticleRow {
    ParticlesRef Level_Screen_1::*member;
    const char* definition;
};

// They emit from the moment they exist; parked, they emit off screen until a tool brings them in.
constexpr ParticleRow kParticles[] = {
    {&L::bubbles, "shampooBubbles.plist"},
    {&L::dryer_particles, "drayer_part.plist"},
    {&L::spray_particles, "sprey_part_2.plist"},
    {&L::smoke, "smoke1.plist"},
};

void add_desk_rows(Level_Screen_1& salon, std::span<const DeskRow> rows) {
    for (const DeskRow& row : rows) {
        SpriteRef sprite = salon.add_sprite(row.image, row.x, row.y, row.z);
        if (row.factor != 1.0f) salon.scale_sprite(sprite.get(), row.factor);
        if (row.start == Start::kTransparent) sprite->setOpacity(0);
        if (row.start == Start::kPulsing) {
            const float sx = salon.scale_x, sy = salon.scale_y;
            sprite->runAction(RepeatForever::create(Sequence::create(
                {ScaleTo::create(0.5f, 1.2f * sx, 1.2f * sy), ScaleTo::create(0.5f, sx, sy)})));
        }
        salon.*row.member = sprite;
    }
}

void add_thumbnails(Level_Screen_1& salon) {
    for (const ThumbFamily& family : kThumbFamilies) {
        ThumbArray& thumbs = salon.*family.member;
        for (int k = 1; k <= family.count; ++k) {
            char image[64];
            std::snprintf(image, sizeof image, family.pattern, k);
            thumbs[k] = salon.add_sprite(image, kPark, kPark, 100);
        }
    }
}

// The three items under the settings button, in the order they slide.
std::array<MenuItemImage*, 3> dropdown_items(const Level_Screen_1& salon) {
    return {salon.home_item.get(), salon.sound_item.get(), salon.restart_item.get()};
}

}  // namespace

void Level_Screen_1::build_desk() {
    add_desk_rows(*this, kTools);
    add_desk_rows(*this, kButtonsAndArrows);
    add_desk_rows(*this, kThumbPanel);
    add_thumbnails(*this);
    add_desk_rows(*this, kBrushZones);
    add_desk_rows(*this, kCloseUps);
    for (const ParticleRow& row : kParticles)
        this->*row.member = add_particles(row.definition, kPark, kPark, 100);

    // Item positions are offsets from the menu, which sits at the centre of the visible area.
    const float item_scale = (scale_x + scale_y) / 2;
    auto make_item = [&](const char* image, void (Level_Screen_1::*callback)(MenuItem*), int tag, double x,
                         double y) {
        MenuItemRef item = MenuItemImage::create(
            image, image, [this, callback](MenuItem* sender) { (this->*callback)(sender); });
        item->setTag(tag);
        item->setScale(item_scale);
        item->setPosition(design(x, y));
        return item;
    };
    // Made and drawn in this order, settings last: while the column is closed all four lie on one spot
    // and the settings item, on top, is the one that takes the tap there.
    restart_item = make_item("Refresh.png", &Level_Screen_1::restartgame, 1004, -300, 0);
    sound_item = make_item("music_on.png", &Level_Screen_1::IsSound, 1003, -300, 100);
    home_item = make_item("home.png", &Level_Screen_1::HomeMethod, 1002, -300, 200);
    settings_item = make_item("setting.png", &Level_Screen_1::settings_Action, 1001, -300, 300);
    top_menu = Menu::create({restart_item, sound_item, home_item, settings_item});
    addChild(top_menu, 9);
}

void Level_Screen_1::align_menu_and_audio() {
    // The column starts closed: the player sees the three items slide up under the settings button.
    // They are disabled at once, so a tap during the slide goes past them.
    for (MenuItemImage* item : dropdown_items(*this)) {
        item->runAction(MoveTo::create(0.5f, design(-300, 300)));
        item->setEnabled(false);
    }
    settings_closed = true;

    // A salon entered after the sound was switched off keeps it off.
    AudioEngine& audio = AudioEngine::instance();
    if (MUSIC == 1) {
        audio.resumeBackgroundMusic();
        sound_item->setNormalImage(Sprite::create("music_on.png"));
        audio.setEffectsVolume(5.0f);  // clamped to full volume
    } else {
        sound_item->setNormalImage(Sprite::create("music_off.png"));
        audio.pauseBackgroundMusic();
        audio.setEffectsVolume(0.0f);
    }
}
