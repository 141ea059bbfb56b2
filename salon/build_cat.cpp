// The cat figure: background, the cat's layers and overlays, accessories, food, shower head, hit zones
// and the three lice.
//
// The cat layers are drawn on one common canvas, so most of them sit on the same point (384, 530) and
// differ only in their opaque areas. Among equal z-orders the later node draws above, which makes the
// order of the rows below part of the picture.
#include <span>

#include "platform/core/actions.h"
#include "salon/level_screen_1.h"

using namespace engine;

namespace {

enum class Start { kShown, kTransparent, kHidden };

struct CatRow {
    SpriteRef Level_Screen_1::*member;
    const char* image;
    double x, y;
    int z;
    Start start;
};

using L = Level_Screen_1;
constexpr Start kShown = Start::kShown;
constexpr Start kClear = Start::kTransparent;
constexpr Start kHidden = Start::kHidden;

// Rows up to the food; the shower water and the lice follow it.
constexpr CatRow kCatRows[] = {
    {&L::bg, "L1_bg.png", 384, 512, 0, kShown},
    {&L::white_eye, "white_eye.png", 384, 530, 2, kShown},
    {&L::tail, "tail.png", 384, 530, 2, kShown},
    {&L::body, "L1_body.png", 384, 530, 2, kShown},
    // left side: ear behind the body, its colour overlay above it, then the cleaning and hair layers
    {&L::left_ear_back, "left_ear_back.png", 384, 530, 1, kShown},
    {&L::left_ear_dye, "left_ear_back.png", 384, 530, 2, kClear},
    {&L::left_dust, "left_dust.png", 384, 530, 2, kShown},
    {&L::left_soap_mask, "left_soap_mask.png", 384, 530, 2, kClear},
    {&L::left_shower_mask, "left_shower_mask.png", 384, 530, 2, kClear},
    {&L::left_hair, "left_hair.png", 384, 530, 2, kClear},
    {&L::left_cut_hair, "left_cut_hair_01.png", 384, 530, 2, kClear},
    {&L::left_big_cut_hair, "left_big_cut_hair_01.png", 384, 530, 2, kClear},
    {&L::left_big_hair, "left_big_hair_01.png", 384, 530, 2, kClear},
    {&L::left_short_curly_hair, "left_short_curly_hair_01.png", 384, 530, 2, kClear},
    {&L::left_curly_hair, "left_curly_hair_01.png", 384, 530, 2, kClear},
    {&L::left_big_curly_hair, "left_big_curly_hair_01.png", 384, 530, 2, kClear},
    {&L::left_hair_dye, "left_big_cut_hair_01.png", 384, 530, 2, kClear},
    {&L::left_ear_up, "left_ear_up.png", 384, 530, 1, kShown},
    // right side, the same stack
    {&L::right_ear_back, "right_ear_back.png", 384, 530, 1, kShown},
    {&L::right_ear_dye, "right_ear_back.png", 384, 530, 2, kClear},
    {&L::right_dust, "right_dust.png", 384, 530, 2, kShown},
    {&L::right_soap_mask, "right_soap_mask.png", 384, 530, 2, kClear},
    {&L::right_shower_mask, "right_shower_mask.png", 384, 530, 2, kClear},
    {&L::right_hair, "right_hair.png", 384, 530, 2, kClear},
    {&L::right_cut_hair, "right_cut_hair_01.png", 384, 530, 2, kClear},
    {&L::right_big_cut_hair, "right_big_cut_hair_01.png", 384, 530, 2, kClear},
    {&L::right_big_hair, "right_big_hair_01.png", 384, 530, 2, kClear},
    {&L::right_short_curly_hair, "right_short_curly_hair_01.png", 384, 530, 2, kClear},
    {&L::right_curly_hair, "right_curly_hair_01.png", 384, 530, 2, kClear},
    {&L::right_big_curly_hair, "right_big_curly_hair_01.png", 384, 530, 2, kClear},
    {&L::right_hair_dye, "right_big_cut_hair_01.png", 384, 530, 2, kClear},
    {&L::right_ear_up, "right_ear_up.png", 384, 530, 1, kShown},
    // The tray background shares z-order 2 with the cat: the paws and nails must lie above it.
    {&L::panel, "Panal.png", 384, 75, 2, kShown},
    {&L::left_paw, "left_paw.png", 384, 530, 2, kShown},
    {&L::left_nail, "nail.png", 340, 107, 2, kShown},
    {&L::right_paw, "right_paw.png", 384, 530, 2, kShown},
    {&L::right_nail, "nail.png", 468, 107, 2, kShown},
    {&L::beard, "cat_beard.png", 384, 530, 2, kShown},
    {&L::mustache, "mustache.png", 384, 530, 2, kShown},
    {&L::eye, "eye_13.png", 397, 593, 2, kShown},
    {&L::face_exp, "face_exp_01.png", 384, 530, 4, kShown},
    {&L::worn_hair_band, "hair_band_1.png", 407, 757, 5, kHidden},
    {&L::worn_locket, "Locket_1.png", 405, 342, 5, kHidden},
    {&L::worn_belt, "belt_1.png", 400, 383, 5, kHidden},
    {&L::eye_blink, "L1_eye_5.png", 384, 530, 5, kHidden},
    {&L::shower, "shower.png", 400, 933, 4, kShown},
    // Hit zones: real pictures for their bounding boxes, kept behind the background.
    {&L::left_side_zone, "back_hair.png", 235, 560, -1, kShown},
    {&L::right_side_zone, "back_hair.png", 535, 560, -1, kShown},
    {&L::food, "food_1.png", 5000, 5000, 110, kShown},
};

struct LouseRow {
    SpriteRef Level_Screen_1::*member;
    double x, y;
    float frame_delay;  // each louse wriggles at its own pace
};

constexpr LouseRow kLice[] = {
    {&L::small_ju_1, 375, 750, 0.1f},
    {&L::small_ju_2, 435, 765, 0.3f},
    {&L::small_ju_3, 390, 800, 0.2f},
};

void add_cat_rows(Level_Screen_1& salon, std::span<const CatRow> rows) {
    for (const CatRow& row : rows) {
        SpriteRef sprite = salon.add_sprite(row.image, row.x, row.y, row.z);
        if (row.start == Start::kTransparent) sprite->setOpacity(0);
        if (row.start == Start::kHidden) sprite->setVisible(false);
        salon.*row.member = sprite;
    }
}

}  // namespace

void Level_Screen_1::build_cat_figure() {
    add_cat_rows(*this, kCatRows);

    shower_particles = add_particles("BG_Shower.plist", 5000, 5000, 100);

    for (const LouseRow& louse : kLice) {
        SpriteRef sprite = add_sprite("small_ju_01.png", louse.x, louse.y, 2);
        sprite->runAction(RepeatForever::create(
            Animate::create(Animation::fromPattern("small_ju_0%d.png", 1, 2, louse.frame_delay))));
        this->*louse.member = sprite;
    }
}
