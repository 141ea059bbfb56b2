// Level_Screen_1: the salon. One layer object holds every node of the salon and every piece of progress;
// nothing outlives it. Leaving or restarting the salon destroys it, entering builds a new one.
//
// The members below are declared from one list, in their table order, so the state dump of the scenario
// runner can walk them by name (visit_members). Node members are references to nodes that the layer owns
// through the scene graph; ints are 0/1 flags and small counters, tested against exactly 1 or 0.
//
// Where the code lives:
//   salon/level_screen_1.cpp          factories, construction order, design-coordinate helpers
//   salon/build_cat.cpp               the cat figure
//   salon/build_desk.cpp              tray, arrows, buttons, thumbnail panel, close-ups, particles, top menu
//   salon/top_menu.cpp                top menu callbacks and the back key
//   salon/interaction/*.cpp           touch began, moved (per tool family) and ended
//   salon/effects/*.cpp               tray phases, hair model, dye, close-ups, shower, sparkles, blink, lock
//   salon/dressup/*.cpp               thumbnail panel, choice effects, feeding
#pragma once

#include <array>

#include "platform/core/director.h"
#include "platform/core/events.h"
#include "platform/core/menu.h"
#include "platform/core/scene.h"
#include "platform/core/sprite.h"
#include "platform/particles/particle_system.h"

using SpriteRef = engine::Ptr<engine::Sprite>;
using ParticlesRef = engine::Ptr<engine::ParticleSystem>;
using MenuItemRef = engine::Ptr<engine::MenuItemImage>;
using MenuRef = engine::Ptr<engine::Menu>;
// Indexed by item number from 1; entry 0 stays empty.
using ThumbArray = std::array<SpriteRef, 16>;

// X(type, name) for every member, in declaration order.
#define LEVEL_SCREEN_1_MEMBERS(X) \
    X(engine::Vec2, touch_location) \
    X(engine::Size, visible_size) \
    X(float, scale_x) \
    X(float, scale_y) \
    X(int, phase) \
    X(int, tool) \
    X(int, shower_sound_id) \
    X(int, shower_sound_playing) \
    X(int, burst_sound_id) \
    X(int, burst_sound_playing) \
    X(int, tweezer_sound_id) \
    X(int, tweezer_sound_playing) \
    X(SpriteRef, bg) \
    X(SpriteRef, body) \
    X(SpriteRef, tail) \
    X(SpriteRef, beard) \
    X(SpriteRef, left_paw) \
    X(SpriteRef, right_paw) \
    X(SpriteRef, white_eye) \
    X(SpriteRef, eye_blink) \
    X(SpriteRef, eye) \
    X(SpriteRef, mustache) \
    X(SpriteRef, left_nail) \
    X(SpriteRef, right_nail) \
    X(SpriteRef, face_exp) \
    X(SpriteRef, left_ear_back) \
    X(SpriteRef, left_ear_up) \
    X(SpriteRef, right_ear_back) \
    X(SpriteRef, right_ear_up) \
    X(SpriteRef, left_cut_hair) \
    X(SpriteRef, right_cut_hair) \
    X(SpriteRef, left_big_cut_hair) \
    X(SpriteRef, right_big_cut_hair) \
    X(SpriteRef, left_big_hair) \
    X(SpriteRef, right_big_hair) \
    X(SpriteRef, left_short_curly_hair) \
    X(SpriteRef, right_short_curly_hair) \
    X(SpriteRef, left_curly_hair) \
    X(SpriteRef, right_curly_hair) \
    X(SpriteRef, left_big_curly_hair) \
    X(SpriteRef, right_big_curly_hair) \
    X(int, left_short) \
    X(int, right_short) \
    X(int, left_medium) \
    X(int, right_medium) \
    X(int, left_long) \
    X(int, right_long) \
    X(int, color_index) \
    X(int, left_curly) \
    X(int, right_curly) \
    X(int, lice_done) \
    X(SpriteRef, left_dust) \
    X(SpriteRef, right_dust) \
    X(SpriteRef, left_soap_mask) \
    X(SpriteRef, right_soap_mask) \
    X(SpriteRef, left_shower_mask) \
    X(SpriteRef, right_shower_mask) \
    X(SpriteRef, left_hair) \
    X(SpriteRef, right_hair) \
    X(int, left_soaped) \
    X(int, right_soaped) \
    X(int, tool_anim_started) \
    X(int, left_active) \
    X(int, right_active) \
    X(SpriteRef, worn_hair_band) \
    X(SpriteRef, worn_belt) \
    X(SpriteRef, worn_locket) \
    X(SpriteRef, food) \
    X(SpriteRef, shower) \
    X(SpriteRef, left_side_zone) \
    X(SpriteRef, right_side_zone) \
    X(SpriteRef, left_hair_dye) \
    X(SpriteRef, right_hair_dye) \
    X(SpriteRef, left_ear_dye) \
    X(SpriteRef, right_ear_dye) \
    X(SpriteRef, shower_arrow) \
    X(SpriteRef, panel) \
    X(SpriteRef, arrow_down) \
    X(SpriteRef, arrow_left) \
    X(SpriteRef, arrow_right) \
    X(int, left_change_short) \
    X(int, left_change_medium) \
    X(int, left_change_long) \
    X(int, right_change_short) \
    X(int, right_change_medium) \
    X(int, right_change_long) \
    X(int, overlay_open) \
    X(SpriteRef, nail_screen_shade) \
    X(SpriteRef, paw_bg) \
    X(SpriteRef, left_cut_nail_1) \
    X(SpriteRef, left_cut_nail_1_1) \
    X(SpriteRef, left_cut_nail_2) \
    X(SpriteRef, left_cut_nail_1_2) \
    X(SpriteRef, right_cut_nail_1) \
    X(SpriteRef, right_cut_nail_1_1) \
    X(SpriteRef, right_cut_nail_2) \
    X(SpriteRef, right_cut_nail_1_2) \
    X(SpriteRef, nail_cutter) \
    X(SpriteRef, small_ju_1) \
    X(SpriteRef, small_ju_2) \
    X(SpriteRef, small_ju_3) \
    X(int, nail_1_ready) \
    X(int, nail_2_ready) \
    X(int, nail_3_ready) \
    X(int, nail_4_ready) \
    X(int, nail_1_cut) \
    X(int, nail_2_cut) \
    X(int, nail_3_cut) \
    X(int, nail_4_cut) \
    X(SpriteRef, ju_screen_shade) \
    X(SpriteRef, ju_hair_bg) \
    X(SpriteRef, ju_hair) \
    X(SpriteRef, big_ju_1) \
    X(SpriteRef, big_ju_2) \
    X(SpriteRef, big_ju_3) \
    X(int, ju_1_removed) \
    X(int, ju_2_removed) \
    X(int, ju_3_removed) \
    X(SpriteRef, shampoo_desk) \
    X(SpriteRef, shampoo_open) \
    X(SpriteRef, shampoo_dot) \
    X(SpriteRef, dryer_desk) \
    X(SpriteRef, dryer) \
    X(SpriteRef, dryer_dot) \
    X(SpriteRef, comb_desk) \
    X(SpriteRef, comb) \
    X(SpriteRef, comb_dot) \
    X(SpriteRef, scissor_desk) \
    X(SpriteRef, scissor) \
    X(SpriteRef, scissor_dot) \
    X(SpriteRef, grow_spray_desk) \
    X(SpriteRef, grow_spray) \
    X(SpriteRef, grow_spray_dot) \
    X(SpriteRef, ju_comb) \
    X(SpriteRef, ju_comb_dot) \
    X(SpriteRef, curly_desk) \
    X(SpriteRef, curly_comb) \
    X(SpriteRef, curly_dot) \
    X(SpriteRef, straightener_desk) \
    X(SpriteRef, straightener) \
    X(SpriteRef, straightener_dot) \
    X(SpriteRef, hair_dye_box) \
    X(SpriteRef, hair_dye_brush) \
    X(SpriteRef, hair_dye_dot) \
    X(SpriteRef, ear_color_bottle) \
    X(SpriteRef, ear_color_brush) \
    X(SpriteRef, ear_color_dot) \
    X(SpriteRef, nail_cutter_desk) \
    X(SpriteRef, nail_cutter_tool) \
    X(SpriteRef, nail_cutter_dot) \
    X(SpriteRef, hair_band_desk) \
    X(SpriteRef, hair_band_tool) \
    X(int, hair_band_panel_opened) \
    X(SpriteRef, belt_desk) \
    X(SpriteRef, belt_tool) \
    X(int, belt_panel_opened) \
    X(SpriteRef, locket_desk) \
    X(SpriteRef, locket_tool) \
    X(int, locket_panel_opened) \
    X(SpriteRef, eye_box) \
    X(SpriteRef, eye_lid) \
    X(SpriteRef, eye_tool) \
    X(SpriteRef, eye_desk) \
    X(int, eye_panel_opened) \
    X(SpriteRef, food_tray_desk) \
    X(SpriteRef, food_tool) \
    X(SpriteRef, food_dot) \
    X(int, food_panel_opened) \
    X(int, tray_page) \
    X(int, shampoo_done) \
    X(int, shower_enabled) \
    X(int, dryer_enabled) \
    X(int, comb_enabled) \
    X(int, scissor_enabled) \
    X(int, grow_spray_enabled) \
    X(int, ju_comb_enabled) \
    X(int, curly_enabled) \
    X(int, straightener_enabled) \
    X(int, hair_dye_enabled) \
    X(int, ear_color_enabled) \
    X(int, nail_cutter_enabled) \
    X(int, hair_band_enabled) \
    X(int, belt_enabled) \
    X(int, locket_enabled) \
    X(int, eye_enabled) \
    X(int, food_enabled) \
    X(int, shampoo_left_done) \
    X(int, shampoo_right_done) \
    X(int, dryer_left_done) \
    X(int, dryer_right_done) \
    X(int, comb_left_done) \
    X(int, comb_right_done) \
    X(SpriteRef, next_btn) \
    X(SpriteRef, prev_btn) \
    X(SpriteRef, thum_pnl) \
    X(SpriteRef, thumb_close) \
    X(SpriteRef, thum_next) \
    X(SpriteRef, thum_prev) \
    X(ThumbArray, hair_band_thumbs) \
    X(ThumbArray, belt_thumbs) \
    X(ThumbArray, locket_thumbs) \
    X(ThumbArray, eye_thumbs) \
    X(ThumbArray, food_thumbs) \
    X(ThumbArray, hair_color_thumbs) \
    X(ThumbArray, ear_color_thumbs) \
    X(int, panel_shows_hair_bands) \
    X(int, panel_shows_belts) \
    X(int, panel_shows_lockets) \
    X(int, panel_shows_eyes) \
    X(int, panel_shows_foods) \
    X(int, panel_shows_hair_colors) \
    X(int, hair_dye_side) \
    X(int, panel_shows_ear_colors) \
    X(int, ear_dye_side) \
    X(int, belt_chosen) \
    X(int, panel_page) \
    X(int, all_tools_unlocked) \
    X(int, chosen_food) \
    X(SpriteRef, left_hair_dye_zone) \
    X(SpriteRef, right_hair_dye_zone) \
    X(SpriteRef, left_ear_dye_zone) \
    X(SpriteRef, right_ear_dye_zone) \
    X(ParticlesRef, clean_stars) \
    X(ParticlesRef, item_stars) \
    X(ParticlesRef, spray_particles) \
    X(ParticlesRef, haircut_particles) \
    X(ParticlesRef, shower_particles) \
    X(ParticlesRef, dryer_particles) \
    X(ParticlesRef, bubbles) \
    X(ParticlesRef, smoke) \
    X(MenuItemRef, settings_item) \
    X(MenuItemRef, home_item) \
    X(MenuItemRef, sound_item) \
    X(MenuItemRef, restart_item) \
    X(MenuRef, top_menu) \
    X(bool, settings_closed)

class Level_Screen_1 : public engine::Layer {
public:
    // A new scene holding a new salon layer (the title's play button, with a 0.5 s fade).
    static engine::Ptr<engine::Scene> createScene();
    // A new salon layer, constructed; null when the layer base failed to initialise.
    static engine::Ptr<Level_Screen_1> create();

    ~Level_Screen_1() override;
    bool init() override;
    // Leaving the salon in the middle of a stroke or the shower (home, restart, back key) must not leave
    // its looping sounds playing on in the next scene.
    void onExit() override;
    // Ends the picture batch init began, if it is still running (see init).
    void draw(engine::Canvas& canvas, const engine::Affine& toWorld) const override;

#define X(type, name) type name{};
    LEVEL_SCREEN_1_MEMBERS(X)
#undef X

    template <class Visitor>
    void visit_members(Visitor&& visit) {
#define X(type, name) visit(#name, name);
        LEVEL_SCREEN_1_MEMBERS(X)
#undef X
    }

private:
    // Whether the picture batch this layer began is still running (only its own is its to end).
    mutable bool pictures_loading_ = false;

public:
    // --- the four event handlers ---
    bool onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);
    // A touch taken away by the system (also the app going to the background with a finger down) is
    // released like a lifted finger, so no tool stays in the hand and no loop keeps sounding.
    void onTouchCancelled(engine::Touch& touch);
    void onKeyReleased(int keyCode);

    // --- top menu ---
    void settings_Action(engine::MenuItem* sender);
    void HomeMethod(engine::MenuItem* sender);
    void IsSound(engine::MenuItem* sender);
    void restartgame(engine::MenuItem* sender);

    // --- tray phases ---
    void Phase_1_show(float dt);
    void Phase_2_show(float dt);
    void Phase_3_show(float dt);
    void Phase_4_show(float dt);
    void Phase_5_show(float dt);

    // --- hair style model ---
    void LEFT_HAIR_EFFECT();
    void RIGHT_HAIR_EFFECT();
    void tool_end_4();
    void tool_end_5();
    void tool_end_7();
    void tool_end_8();
    void cut_animation_show(float dt);
    void strat_animation_show(float dt);
    void sprey_anim_1(float dt);
    void sprey_anim_2(float dt);
    void plist_haircut();

    // --- hair dye and ear colour ---
    void do_hair_color_1();
    void do_hair_color_2();
    void done_hair_color(float dt);
    void do_ear_color_1();
    void do_ear_color_2();
    void done_ear_color(float dt);
    void LEFT_EAR_EFFECT();
    void RIGHT_EAR_EFFECT();

    // --- nail close-up ---
    void nail_screen_show(float dt);
    void nail_screen_out(float dt);
    void nail_anim_1(float dt);
    void nail_anim_2(float dt);
    void few_secound_1(float dt);
    void few_secound_2(float dt);
    void few_secound_3(float dt);
    void few_secound_4(float dt);

    // --- lice close-up ---
    void ju_screen_show(float dt);
    void ju_move_show(float dt);
    void ju_screen_out(float dt);

    // --- shower, sparkles, blink, touch lock ---
    void shower_pause();
    void shower_resume(float dt);
    void ParticalCleanStars();
    void eye_animation(float dt);
    void close_eye_animation(float dt);
    void Touch_pause();
    void Touch_resume(float dt);

    // --- thumbnail panel ---
    void show_hairbands();
    void show_belts();
    void show_lockets();
    void show_eyes();
    void show_foods();
    void show_hair_color();
    void show_ear_color();
    void thum_method_1();
    void thum_method_2();
    void close_thum_panel();

    // --- choice effects and feeding ---
    void plist_hairbands();
    void plist_belts();
    void plist_lockets();
    void plist_eyes();
    void eat_foods();
    void face_exp_open(float dt);
    void face_exp_close(float dt);

    // --- touch-moved blocks per tool family, run by onTouchMoved for the tool held ---
    void move_cleaning_tool();           // tools 1 to 3 (salon/interaction/cleaning_gestures.cpp)
    void move_hair_tool();               // tools 4, 5, 7, 8 (salon/interaction/hair_gestures.cpp)
    void move_colour_or_closeup_tool();  // tools 6, 9, 10, 11, 100 (salon/interaction/colour_gestures.cpp)
    void move_dressup_tool();            // tools 12 to 16 (salon/interaction/dressup_gestures.cpp)
    // --- touch-ended sections that belong to the colour panels and the thumbnail panel ---
    void release_colour_choice();  // salon/interaction/colour_gestures.cpp
    void release_thumb_choice();   // salon/interaction/dressup_gestures.cpp

    // --- helpers shared by every part of the salon (salon/level_screen_1.cpp) ---
    // A design position (768 x 1024 space) in layer points: (x * scale_x, y * scale_y) in double
    // precision, then converted to float.
    engine::Vec2 design(double x, double y) const;
    // Places a node at a design position.
    void place(engine::Node* node, double x, double y) const;
    // Parks a node at design (5000, 5000), off screen.
    void park(engine::Node* node) const;
    // Places a node at touch_location plus an offset in design units.
    void place_at_offset(engine::Node* node, double dx, double dy) const;
    // Scale (f * scale_x, f * scale_y), the convention for every salon sprite.
    void scale_sprite(engine::Node* node, float f = 1.0f) const;
    // A sprite made the salon's way: image, design position, scale, z-order, added to the layer.
    SpriteRef add_sprite(const char* image, double x, double y, int z);
    // A particle system made the salon's way: uniform scale scale_y, design position, z-order.
    ParticlesRef add_particles(const char* definition, double x, double y, int z);
    // The 0.2 s pulse of a tapped button or desk sprite: to 1.1 times the scene scale and back.
    void bounce(engine::Node* node) const;
    // Plays a one-shot effect when the sound switch is on.
    static void play_effect(const char* file);

    engine::Ptr<engine::TouchListener> touch_listener;
    engine::Ptr<engine::KeyListener> key_listener;

private:
    void build_cat_figure();  // salon/build_cat.cpp
    void build_desk();        // salon/build_desk.cpp
    void align_menu_and_audio();
};
