// Hair dye and ear colour. A colour tapped in the panel starts a 3 s job: the brush strokes over the
// chosen side while an overlay in the new colour fades in over the current look, and the scene takes no
// touches. At the end the side's own sprites take the colour for good and the brush goes back to the tray.
#include <cstdio>
#include <string>

#include "platform/core/actions.h"
#include "platform/core/director.h"
#include "salon/level_screen_1.h"

using namespace engine;

namespace {

using L = Level_Screen_1;

constexpr float kJobSeconds = 3.0f;

bool valid_colour(int n) {
    return n >= 1 && n <= 8;
}

// "<name>_0N.png", the colour-N picture of a hair layer.
std::string coloured(const char* layer, int n) {
    char file[64];
    std::snprintf(file, sizeof file, "%s_0%d.png", layer, n);
    return file;
}

// The layer in use, by stage and curl; straight first, then curly.
struct HairSide {
    const int L::*curly;
    const int L::*short_stage;
    const int L::*medium_stage;
    const int L::*long_stage;
    const char* straight[3];  // short, medium, long
    const char* curled[3];
};

constexpr HairSide kLeftHair{&L::left_curly,
                             &L::left_short,
                             &L::left_medium,
                             &L::left_long,
                             {"left_cut_hair", "left_big_cut_hair", "left_big_hair"},
                             {"left_short_curly_hair", "left_curly_hair", "left_big_curly_hair"}};
constexpr HairSide kRightHair{&L::right_curly,
                              &L::right_short,
                              &L::right_medium,
                              &L::right_long,
                              {"right_cut_hair", "right_big_cut_hair", "right_big_hair"},
                              {"right_short_curly_hair", "right_curly_hair", "right_big_curly_hair"}};

// Name of the style layer the side shows now, or null when it has no stage yet (never combed) or an
// unknown curl value.
const char* layer_in_use(const Level_Screen_1& s, const HairSide& side) {
    const int curly = s.*side.curly;
    if (curly != 0 && curly != 1) return nullptr;
    const char* const* row = curly == 1 ? side.curled : side.straight;
    if (s.*side.short_stage == 1) return row[0];
    if (s.*side.medium_stage == 1) return row[1];
    if (s.*side.long_stage == 1) return row[2];
    return nullptr;
}

struct Spot {
    double x, y;
};

Ptr<Action> strokes(const Level_Screen_1& s, std::initializer_list<Spot> path, float each) {
    std::vector<Ptr<Action>> moves;
    for (const Spot& p : path) moves.push_back(MoveTo::create(each, s.design(p.x, p.y)));
    return Sequence::create(std::move(moves));
}

void start_job(Level_Screen_1& s, Sprite* brush, Ptr<Action> brush_path, Sprite* overlay) {
    s.park(s.arrow_down.get());
    if (brush) brush->runAction(brush_path);
    if (overlay) overlay->runAction(FadeIn::create(kJobSeconds));
}

// The job's end runs on the timer of the same length as its brush path and fade; timers fire before
// actions in a frame, so those actions may still have their last step to go. They are stopped first, or
// that step would put the brush back on the cat and leave the overlay opaque.
void end_job(Sprite* brush, Sprite* overlay_a, Sprite* overlay_b) {
    if (brush) brush->stopAllActions();
    for (Sprite* overlay : {overlay_a, overlay_b}) {
        if (!overlay) continue;
        overlay->stopAllActions();
        overlay->setOpacity(0);
    }
}

void hair_job(Level_Screen_1& s, const HairSide& side, Sprite* overlay, std::initializer_list<Spot> path) {
    Director::instance().events().pauseListenersFor(&s);
    if (overlay && valid_colour(s.color_index)) {
        if (const char* layer = layer_in_use(s, side)) overlay->setTexture(coloured(layer, s.color_index));
    }
    start_job(s, s.hair_dye_brush.get(), strokes(s, path, kJobSeconds / 3), overlay);
    s.scheduleOnce(&L::done_hair_color, kJobSeconds);
}

void ear_job(Level_Screen_1& s, const char* ear, Sprite* overlay, std::initializer_list<Spot> path) {
    Director::instance().events().pauseListenersFor(&s);
    if (overlay && valid_colour(s.color_index)) overlay->setTexture(coloured(ear, s.color_index));
    start_job(s, s.ear_color_brush.get(), strokes(s, path, kJobSeconds / 2), overlay);
    s.scheduleOnce(&L::done_ear_color, kJobSeconds);
}

void colour_ear(const Level_Screen_1& s, int side, const char* ear, Sprite* back) {
    if (s.ear_dye_side != side || !valid_colour(s.color_index) || !back) return;
    back->setTexture(coloured(ear, s.color_index));
}

}  // namespace

void Level_Screen_1::do_hair_color_1() {
    hair_job(*this, kLeftHair, left_hair_dye.get(), {{245, 512}, {345, 370}, {335, 230}});
}

void Level_Screen_1::do_hair_color_2() {
    hair_job(*this, kRightHair, right_hair_dye.get(), {{675, 520}, {575, 380}, {580, 230}});
}

void Level_Screen_1::done_hair_color(float) {
    Director::instance().events().resumeListenersFor(this);
    panel_shows_hair_colors = 0;
    end_job(hair_dye_brush.get(), right_hair_dye.get(), left_hair_dye.get());
    place(hair_dye_brush.get(), 270, 120);
    park(hair_dye_dot.get());
    close_thum_panel();
    LEFT_HAIR_EFFECT();
    RIGHT_HAIR_EFFECT();
    hair_dye_side = 0;
    left_active = 0;
    right_active = 0;
    hair_dye_enabled = 1;
    tool = 0;
}

void Level_Screen_1::do_ear_color_1() {
    ear_job(*this, "left_ear_colour", left_ear_dye.get(), {{255, 770}, {380, 720}});
}

void Level_Screen_1::do_ear_color_2() {
    ear_job(*this, "right_ear_colour", right_ear_dye.get(), {{650, 765}, {655, 620}});
}

void Level_Screen_1::done_ear_color(float) {
    Director::instance().events().resumeListenersFor(this);
    panel_shows_ear_colors = 0;
    end_job(ear_color_brush.get(), right_ear_dye.get(), left_ear_dye.get());
    if (ear_color_brush) ear_color_brush->setRotation(0);
    place(ear_color_brush.get(), 550, 50);
    park(ear_color_dot.get());
    close_thum_panel();
    LEFT_EAR_EFFECT();
    RIGHT_EAR_EFFECT();
    ear_dye_side = 0;
    left_active = 0;
    right_active = 0;
    ear_color_enabled = 1;
    tool = 0;
}

void Level_Screen_1::LEFT_EAR_EFFECT() {
    colour_ear(*this, 1, "left_ear_colour", left_ear_back.get());
}

void Level_Screen_1::RIGHT_EAR_EFFECT() {
    colour_ear(*this, 2, "right_ear_colour", right_ear_back.get());
}
