// A salon with combing already finished, for the thumbnail panel, dress-up and feeding tests.
//
// Finishing the combing is what unlocks the dress-up tools; instead of playing the whole cleaning, the
// fixture sets what combing sets when both sides are combed: all_tools_unlocked = 1, comb_enabled = 0
// and the thirteen enable flags scissor_enabled, grow_spray_enabled, ju_comb_enabled, curly_enabled,
// straightener_enabled, hair_dye_enabled, ear_color_enabled, nail_cutter_enabled, hair_band_enabled,
// belt_enabled, locket_enabled, eye_enabled, food_enabled = 1. The shampoo is marked done so that a touch
// on the tray of phase 1 cannot take it. The tray is then stepped by its next button, as a player does.
#pragma once

#include <string>
#include <vector>

#include "interaction_salon_fixture.h"
#include "platform/particles/particle_system.h"

namespace dressup_test {

using namespace engine;
using touch_test::SalonTest;
using L = Level_Screen_1;
using Flag = int Level_Screen_1::*;
using Member = SpriteRef Level_Screen_1::*;

constexpr double kRowY = 230;
const std::vector<double> kFiveSlots = {164, 274, 384, 494, 604};
const std::vector<double> kFourSlots = {165, 310, 455, 600};

class DressUpTest : public SalonTest {
  protected:
    void SetUp() override {
        SalonTest::SetUp();
        if (HasFatalFailure()) return;
        unlock_after_combing();
    }

    void unlock_after_combing() { touch_test::finish_cleaning(*s); }

    // Steps the tray with its next button until `phase` is on it; each step waits out the slide.
    void step_tray_to(int phase) {
        while (s->phase < phase) {
            const int before = s->phase;
            tap(centre(s->next_btn.get()));
            seconds(1.1f);
            ASSERT_EQ(s->phase, before + 1) << "the tray did not step";
        }
    }

    // Drags the tray tool from its desk sprite to the middle of its target on the cat, in a few moves.
    void drag_onto(Member desk, Member target, int steps = 6) {
        const Vec2 from = centre((s->*desk).get());
        const Vec2 to = centre((s->*target).get());
        down(from);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            move(Vec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
        }
    }

    // Bursts of stars now in the salon (finished bursts remove themselves).
    int star_bursts() const {
        int n = 0;
        for (const Ptr<Node>& child : s->children()) {
            auto* p = dynamic_cast<ParticleSystem*>(child.get());
            if (p && p->definitionFile() == "Clean_Stars_part.plist") ++n;
        }
        return n;
    }

    static std::string image(const Sprite* sprite) { return sprite ? sprite->textureName() : ""; }
};

}  // namespace dressup_test
