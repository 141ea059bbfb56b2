// The hair style model: the table of legal changes, the hair step, the tool-end methods that put a hair
// tool back and take back a change left half done, the colour textures of the style layers and the small
// effects of the hair tools (cutting and straightening frames, spray puffs, cut hair).
#include "salon/effects/hair_model.h"

#include <cstdio>

#include "platform/core/actions.h"
#include "salon/interaction/drag.h"

using namespace engine;

namespace salon_hair {

using L = Level_Screen_1;

// clang-format off
const SideHair kLeftHair = {
    "left",
    {{&L::left_cut_hair, &L::left_short_curly_hair},
     {&L::left_big_cut_hair, &L::left_curly_hair},
     {&L::left_big_hair, &L::left_big_curly_hair}},
    {&L::left_short, &L::left_medium, &L::left_long},
    &L::left_curly,
    {&L::left_change_short, &L::left_change_medium, &L::left_change_long},
    1,
};

const SideHair kRightHair = {
    "right",
    {{&L::right_cut_hair, &L::right_short_curly_hair},
     {&L::right_big_cut_hair, &L::right_curly_hair},
     {&L::right_big_hair, &L::right_big_curly_hair}},
    {&L::right_short, &L::right_medium, &L::right_long},
    &L::right_curly,
    {&L::right_change_short, &L::right_change_medium, &L::right_change_long},
    2,
};
// clang-format on

namespace {

// The rows of one tool are grouped by stage, in the order the tool looks at the stage flags.
// clang-format off
constexpr Change kChanges[] = {
    // tool, from stage, from curl, curl must match, to stage, to curl, change flag
    {4, kMedium, kStraight, true,  kShort,  kStraight, kShort},   // scissors
    {4, kMedium, kCurly,    true,  kShort,  kCurly,    kShort},
    {4, kLong,   kStraight, true,  kMedium, kStraight, kMedium},
    {4, kLong,   kCurly,    true,  kMedium, kCurly,    kMedium},
    {5, kShort,  kStraight, true,  kMedium, kStraight, kShort},   // grow spray
    {5, kShort,  kCurly,    true,  kMedium, kCurly,    kShort},
    {5, kMedium, kStraight, true,  kLong,   kStraight, kMedium},
    {5, kMedium, kCurly,    true,  kLong,   kCurly,    kMedium},
    {7, kShort,  kStraight, false, kShort,  kCurly,    kShort},   // curly comb
    {7, kMedium, kStraight, false, kMedium, kCurly,    kMedium},
    {7, kLong,   kStraight, false, kLong,   kCurly,    kLong},
    {8, kShort,  kCurly,    false, kShort,  kStraight, kShort},   // straightener
    {8, kMedium, kCurly,    false, kMedium, kStraight, kMedium},
    {8, kLong,   kCurly,    false, kLong,   kStraight, kLong},
};
// clang-format on

Node* layer(const L& s, const SideHair& side, Stage stage, Curl curl) {
    return (s.*side.layer[stage][curl]).get();
}

void set_stage(L& s, const SideHair& side, Stage stage) {
    for (int i = kShort; i <= kLong; ++i) s.*side.stage[i] = i == stage ? 1 : 0;
}

// The state the side is in once the change is through: a new stage or a new curl.
void apply_result(L& s, const SideHair& side, const Change& c) {
    if (c.to_stage != c.stage) set_stage(s, side, c.to_stage);
    if (c.to_curl != c.curl) s.*side.curly = c.to_curl;
}

void undo_side(L& s, const SideHair& side, int tool) {
    for (const Change& c : kChanges) {
        if (c.tool != tool) continue;
        // Only the change this stroke was making: its flag, the stage it started from, the curl it
        // started from (for the curly comb and the straightener: the curl not reached yet).
        if (s.*side.change[c.change_flag] != 1 || s.*side.stage[c.stage] != 1 || s.*side.curly != c.curl) {
            continue;
        }
        if (c.to_stage != c.stage) set_stage(s, side, c.stage);
        if (Node* source = layer(s, side, c.stage, c.curl)) source->setOpacity(255);
        if (Node* target = layer(s, side, c.to_stage, c.to_curl)) target->setOpacity(0);
    }
}

void clear_change_flags(L& s) {
    for (const SideHair* side : {&kLeftHair, &kRightHair}) {
        for (int i = kShort; i <= kLong; ++i) s.*side->change[i] = 0;
    }
}

void park_arrows(L& s) {
    s.park(s.arrow_left.get());
    s.park(s.arrow_right.get());
}

// The hand sprite goes back on the tray: desk picture shown, hand and dot out of sight.
void back_on_tray(L& s, Node* desk, Node* hand, Node* dot) {
    if (desk) desk->setVisible(true);
    s.park(hand);
    s.park(dot);
}

// A frame animation stops with all actions of its sprite; one still waiting for its first tick must not
// start after the tool has been put down.
void stop_frames(L& s, Sprite* hand, const char* rest_texture, void (L::*animation)(float)) {
    s.unschedule(animation);
    if (!hand) return;
    hand->setTexture(rest_texture);
    hand->stopAllActions();
}

void recolour(L& s, const SideHair& side) {
    if (s.hair_dye_side != side.hair_dye_side || s.color_index < 1 || s.color_index > 8) return;
    for (Curl curl : {kStraight, kCurly}) {
        for (Stage stage : {kShort, kMedium, kLong}) {
            if (Sprite* sprite = (s.*side.layer[stage][curl]).get()) {
                sprite->setTexture(layer_texture(side, stage, curl, s.color_index));
            }
        }
    }
}

void run_frames(Sprite* hand, const char* pattern) {
    if (!hand) return;
    hand->runAction(RepeatForever::create(Animate::create(Animation::fromPattern(pattern, 1, 2, 0.2f, 2))));
}

}  // namespace

const Change* change_for(const L& s, const SideHair& side, int tool) {
    const Change* first = nullptr;
    for (const Change& c : kChanges) {
        if (c.tool != tool) continue;
        if (!first) {
            if (s.*side.stage[c.stage] != 1) continue;
            first = &c;
        }
        if (c.stage != first->stage) break;
        if (!c.needs_curl || s.*side.curly == c.curl) return &c;
    }
    return nullptr;
}

Step hair_step(L& s, const SideHair& side, int tool) {
    const Change* c = change_for(s, side, tool);
    if (!c) return Step::none;
    Node* target = layer(s, side, c->to_stage, c->to_curl);
    Node* source = layer(s, side, c->stage, c->curl);
    if (!target || !source) return Step::none;
    switch (salon_drag::rub_step(target, source, 1)) {
        case salon_drag::Rub::already_done:
            return Step::topped_up;
        case salon_drag::Rub::stepped:
            s.*side.change[c->change_flag] = 1;
            return Step::stepped;
        case salon_drag::Rub::finished:
            break;
    }
    // The source is cleared, not left at its last unit: leftovers would add up over a few changes back
    // and forth into a visible ghost of an earlier look, and each change would take fewer moves.
    target->setOpacity(255);
    source->setOpacity(0);
    s.*side.change[c->change_flag] = 0;
    apply_result(s, side, *c);
    return Step::completed;
}

void undo_unfinished(L& s, int tool) {
    undo_side(s, kLeftHair, tool);
    undo_side(s, kRightHair, tool);
}

std::string layer_texture(const SideHair& side, Stage stage, Curl curl, int n) {
    static constexpr const char* kNames[3][2] = {
        {"cut_hair", "short_curly_hair"}, {"big_cut_hair", "curly_hair"}, {"big_hair", "big_curly_hair"}};
    char name[64];
    std::snprintf(name, sizeof name, "%s_%s_%02d.png", side.prefix, kNames[stage][curl], n);
    return name;
}

}  // namespace salon_hair

using namespace salon_hair;

void Level_Screen_1::LEFT_HAIR_EFFECT() {
    recolour(*this, kLeftHair);
}

void Level_Screen_1::RIGHT_HAIR_EFFECT() {
    recolour(*this, kRightHair);
}

void Level_Screen_1::tool_end_4() {
    salon_drag::stop_loop(tweezer_sound_playing, tweezer_sound_id);
    undo_unfinished(*this, 4);
    park_arrows(*this);
    back_on_tray(*this, scissor_desk.get(), scissor.get(), scissor_dot.get());
    stop_frames(*this, scissor.get(), "scissor_1.png", &Level_Screen_1::cut_animation_show);
    right_active = 0;
    tool = 0;
    tool_anim_started = 0;
    left_active = 0;
    clear_change_flags(*this);
}

void Level_Screen_1::tool_end_5() {
    undo_unfinished(*this, 5);
    unschedule(&Level_Screen_1::sprey_anim_1);
    if (grow_spray) grow_spray->setTexture("grow_spray_01.png");
    park_arrows(*this);
    back_on_tray(*this, grow_spray_desk.get(), grow_spray.get(), grow_spray_dot.get());
    park(spray_particles.get());
    left_active = 0;
    right_active = 0;
    tool = 0;
    clear_change_flags(*this);
}

void Level_Screen_1::tool_end_7() {
    undo_unfinished(*this, 7);
    park_arrows(*this);
    back_on_tray(*this, curly_desk.get(), curly_comb.get(), curly_dot.get());
    left_active = 0;
    right_active = 0;
    tool = 0;
    clear_change_flags(*this);
}

void Level_Screen_1::tool_end_8() {
    undo_unfinished(*this, 8);
    park_arrows(*this);
    back_on_tray(*this, straightener_desk.get(), straightener.get(), straightener_dot.get());
    park(smoke.get());
    stop_frames(*this, straightener.get(), "strating_hair_1.png", &Level_Screen_1::strat_animation_show);
    right_active = 0;
    tool = 0;
    tool_anim_started = 0;
    left_active = 0;
    clear_change_flags(*this);
}

void Level_Screen_1::cut_animation_show(float) {
    run_frames(scissor.get(), "scissor_%d.png");
}

void Level_Screen_1::strat_animation_show(float) {
    run_frames(straightener.get(), "strating_hair_%d.png");
}

void Level_Screen_1::sprey_anim_1(float) {
    play_effect("Mask.mp3");
    spray_particles = ParticleSystem::create("cleaningSpray.plist");
    place_at_offset(spray_particles.get(), -50, 160);
    spray_particles->setScale(scale_y);
    addChild(spray_particles, 100);
    if (grow_spray) grow_spray->setTexture("grow_spray_02.png");
    scheduleOnce(&Level_Screen_1::sprey_anim_2, 0.3f);
}

void Level_Screen_1::sprey_anim_2(float) {
    if (grow_spray) grow_spray->setTexture("grow_spray_01.png");
    park(spray_particles.get());
}

void Level_Screen_1::plist_haircut() {
    haircut_particles = ParticleSystem::create("hairCuttingPlist.plist");
    haircut_particles->setScale(scale_y);
    addChild(haircut_particles, 100);
}
