// The hair style changes made with fingers, on each side: every legal change from its start state to its
// result, the strokes that change nothing, and the strokes abandoned halfway that must leave the look
// exactly as it was.
#include <gtest/gtest.h>

#include "hair_fixture_test_util.h"

namespace hair_test {
namespace {

using salon_hair::kCurly;
using salon_hair::kLong;
using salon_hair::kMedium;
using salon_hair::kShort;
using salon_hair::kStraight;

struct Transition {
    const char* name;
    int tool;
    Stage stage;  // start state, whose layer fades
    Curl curl;
    Stage target_stage;  // the layer that grows
    Curl target_curl;
    Stage change;  // the change flag raised while it runs
    Stage result_stage;
    Curl result_curl;
};

// clang-format off
const Transition kTransitions[] = {
    // name, tool, start stage and curl, target layer's stage and curl, change flag, result stage and curl
    {"scissors medium straight", 4, kMedium, kStraight, kShort, kStraight, kShort, kShort, kStraight},
    {"scissors medium curly", 4, kMedium, kCurly, kShort, kCurly, kShort, kShort, kCurly},
    {"scissors long straight", 4, kLong, kStraight, kMedium, kStraight, kMedium, kMedium, kStraight},
    {"scissors long curly", 4, kLong, kCurly, kMedium, kCurly, kMedium, kMedium, kCurly},
    {"grow spray short straight", 5, kShort, kStraight, kMedium, kStraight, kShort, kMedium, kStraight},
    {"grow spray short curly", 5, kShort, kCurly, kMedium, kCurly, kShort, kMedium, kCurly},
    {"grow spray medium straight", 5, kMedium, kStraight, kLong, kStraight, kMedium, kLong, kStraight},
    {"grow spray medium curly", 5, kMedium, kCurly, kLong, kCurly, kMedium, kLong, kCurly},
    {"curly comb short", 7, kShort, kStraight, kShort, kCurly, kShort, kShort, kCurly},
    {"curly comb medium", 7, kMedium, kStraight, kMedium, kCurly, kMedium, kMedium, kCurly},
    {"curly comb long", 7, kLong, kStraight, kLong, kCurly, kLong, kLong, kCurly},
    {"straightener short", 8, kShort, kCurly, kShort, kStraight, kShort, kShort, kStraight},
    {"straightener medium", 8, kMedium, kCurly, kMedium, kStraight, kMedium, kMedium, kStraight},
    {"straightener long", 8, kLong, kCurly, kLong, kStraight, kLong, kLong, kStraight},
};
// clang-format on

Flags flags_of(Stage stage, Curl curl) {
    Flags f{};
    f.stage[stage] = 1;
    f.curly = curl;
    return f;
}

class HairSideTest : public HairSalonTest, public ::testing::WithParamInterface<bool> {
  protected:
    bool left() const { return GetParam(); }
    const SideHair& side() const { return left() ? salon_hair::kLeftHair : salon_hair::kRightHair; }
    const SideHair& other() const { return left() ? salon_hair::kRightHair : salon_hair::kLeftHair; }
};

// Every change, one after the other in one salon (the scissors at phase 1 first, then the phase 2
// tools), each from its start state through 254 moves; each needs its own pick-up.
TEST_P(HairSideTest, EveryChangeRunsFromItsStartStateToItsResult) {
    comb_both_sides();
    for (const Transition& t : kTransitions) {
        SCOPED_TRACE(t.name);
        set_state(side(), t.stage, t.curl);
        set_state(other(), kMedium, kCurly);
        const Look other_before = look(other());
        take(t.tool);
        Node* target = layer(side(), t.target_stage, t.target_curl);
        Node* source = layer(side(), t.stage, t.curl);
        const Vec2 finger = over(t.tool, left());
        const std::size_t mark = audio_mark();
        const ParticleSystem* stars_before = s->clean_stars.get();

        rub(finger, 1);
        EXPECT_EQ(target->opacity(), 1);
        EXPECT_EQ(source->opacity(), 254);
        Flags running = flags_of(t.stage, t.curl);
        running.change[t.change] = 1;
        EXPECT_EQ(flags(side()), running) << to_string(flags(side()));
        EXPECT_EQ(s->left_active, left() ? 1 : 0);
        EXPECT_EQ(s->right_active, left() ? 0 : 1);

        rub(finger, 252);
        EXPECT_EQ(target->opacity(), 253);
        EXPECT_EQ(source->opacity(), 2);
        EXPECT_EQ(sparkles(mark), 0);
        EXPECT_EQ(s->tool, t.tool);

        // The 254th move completes it: the target alone is left, and the tool is back.
        rub(finger, 1);
        EXPECT_EQ(target->opacity(), 255);
        EXPECT_EQ(source->opacity(), 0);
        EXPECT_EQ(flags(side()), flags_of(t.result_stage, t.result_curl)) << to_string(flags(side()));
        EXPECT_EQ(sparkles(mark), 1);
        EXPECT_NE(s->clean_stars.get(), stars_before);
        expect_on_tray(t.tool);
        EXPECT_EQ(s->tool_anim_started, 0);
        EXPECT_EQ(s->tweezer_sound_playing, 0);

        // The finger is still down, but the stroke is over: nothing more happens until a new pick-up.
        const Look done = look(side());
        rub(finger, 20);
        EXPECT_EQ(look(side()), done);
        EXPECT_EQ(sparkles(mark), 1);
        EXPECT_EQ(s->tool, 0);
        up(finger);
        EXPECT_EQ(look(side()), done);
        EXPECT_EQ(look(other()), other_before) << "the other side is untouched";
        EXPECT_EQ(flags(other()), flags_of(kMedium, kCurly));
    }
}

struct Idle {
    const char* name;
    int tool;
    Stage stage;
    Curl curl;
};

// Strokes that find no change: scissors on short hair, the grow spray on long hair.
const Idle kIdle[] = {
    {"scissors short straight", 4, kShort, kStraight},
    {"scissors short curly", 4, kShort, kCurly},
    {"grow spray long straight", 5, kLong, kStraight},
    {"grow spray long curly", 5, kLong, kCurly},
};

TEST_P(HairSideTest, ScissorsOnShortAndGrowSprayOnLongChangeNothingButStillPlay) {
    comb_both_sides();
    for (const Idle& c : kIdle) {
        SCOPED_TRACE(c.name);
        set_state(side(), c.stage, c.curl);
        const Look before = look(side());
        take(c.tool);
        const std::size_t mark = audio_mark();
        const Vec2 finger = over(c.tool, left());
        rub(finger, 300);
        EXPECT_EQ(look(side()), before) << to_string(look(side()));
        EXPECT_EQ(flags(side()), flags_of(c.stage, c.curl));
        EXPECT_EQ(sparkles(mark), 0);
        EXPECT_EQ(s->tool, c.tool) << "nothing completed, the tool stays in the hand";
        if (c.tool == 4) {
            EXPECT_TRUE(twizzer_looping());
            ASSERT_NE(s->haircut_particles, nullptr);
            EXPECT_TRUE(
                at(s->haircut_particles.get(), s->scissor_dot->position().x, s->scissor_dot->position().y));
        } else {
            // Held on the hair, it still puffs.
            seconds(0.45f);
            EXPECT_EQ(count_calls("play_effect", "Mask.mp3", mark), 1);
        }
        up(finger);
        EXPECT_EQ(look(side()), before);
        expect_on_tray(c.tool);
    }
}

// Before combing the side has no stage: no hair tool finds anything to change there.
TEST_P(HairSideTest, ASideNeverCombedIgnoresEveryHairTool) {
    comb_both_sides();
    for (int i = 0; i < 3; ++i) s->*side().stage[i] = 0;
    for (int st = 0; st < 3; ++st) {
        for (int c = 0; c < 2; ++c) (s->*side().layer[st][c])->setOpacity(0);
    }
    (left() ? s->left_hair : s->right_hair)->setOpacity(255);
    const Look before = look(side());
    for (int tool : {4, 5, 7, 8}) {
        SCOPED_TRACE("tool " + std::to_string(tool));
        take(tool);
        const std::size_t mark = audio_mark();
        const Vec2 finger = over(tool, left());
        rub(finger, 300);
        EXPECT_EQ(look(side()), before);
        EXPECT_EQ(flags(side()), Flags{});
        EXPECT_EQ(sparkles(mark), 0);
        EXPECT_EQ(s->tool, tool);
        up(finger);
        EXPECT_EQ(look(side()), before);
        EXPECT_EQ(flags(side()), Flags{});
        EXPECT_EQ((left() ? s->left_hair : s->right_hair)->opacity(), 255);
    }
}

// Curling curly hair meets a finished target: it is topped up (a stray straight unit cleared), nothing
// else. The straightener on straight hair likewise.
TEST_P(HairSideTest, CurlyCombOnCurlyHairOnlyTopsUp) {
    comb_both_sides();
    struct TopUp {
        int tool;
        Stage stage;
        Curl curl;
        int target_before;
    };
    const TopUp kTopUps[] = {
        {7, kShort, kCurly, 254},
        {7, kMedium, kCurly, 255},
        {7, kLong, kCurly, 255},
        {8, kMedium, kStraight, 255},
    };
    for (const TopUp& c : kTopUps) {
        SCOPED_TRACE("tool " + std::to_string(c.tool) + " stage " + std::to_string(c.stage));
        set_state(side(), c.stage, c.curl);
        Node* target = layer(side(), c.stage, c.curl);
        Node* leftover = layer(side(), c.stage, c.curl == kCurly ? kStraight : kCurly);
        target->setOpacity(c.target_before);
        leftover->setOpacity(1);
        take(c.tool);
        const std::size_t mark = audio_mark();
        const Vec2 finger = over(c.tool, left());
        rub(finger, 1);
        EXPECT_EQ(target->opacity(), 255);
        EXPECT_EQ(leftover->opacity(), 0);
        rub(finger, 300);
        EXPECT_EQ(target->opacity(), 255);
        EXPECT_EQ(flags(side()), flags_of(c.stage, c.curl)) << "no change flag, no new curl";
        EXPECT_EQ(sparkles(mark), 0);
        EXPECT_EQ(s->tool, c.tool);
        up(finger);
        EXPECT_EQ(target->opacity(), 255);
        EXPECT_EQ(flags(side()), flags_of(c.stage, c.curl));
    }
}

// Every kind of change, lifted halfway (on the hair, or after moving off the cat): the look and the
// flags are exactly as before the stroke.
TEST_P(HairSideTest, LiftingHalfwayRestoresTheLookAndFlags) {
    comb_both_sides();
    for (const Transition& t : kTransitions) {
        for (bool lift_off_cat : {false, true}) {
            SCOPED_TRACE(std::string(t.name) +
                         (lift_off_cat ? ", lifted off the cat" : ", lifted on the hair"));
            set_state(side(), t.stage, t.curl);
            const Look before = look(side());
            const Flags flags_before = flags(side());
            take(t.tool);
            const Vec2 finger = over(t.tool, left());
            const std::size_t mark = audio_mark();
            rub(finger, 127);
            ASSERT_EQ(layer(side(), t.target_stage, t.target_curl)->opacity(), 127);
            ASSERT_EQ(s->*side().change[t.change], 1);
            if (lift_off_cat) {
                move(off_cat());
                // Off the cat nothing is undone yet: the stroke may come back.
                EXPECT_EQ(layer(side(), t.target_stage, t.target_curl)->opacity(), 127);
                up(off_cat());
            } else {
                up(finger);
            }
            EXPECT_EQ(look(side()), before) << to_string(look(side()));
            EXPECT_EQ(flags(side()), flags_before) << to_string(flags(side()));
            EXPECT_EQ(sparkles(mark), 0);
            expect_on_tray(t.tool);
            for (const SideHair* any : {&salon_hair::kLeftHair, &salon_hair::kRightHair}) {
                for (int i = 0; i < 3; ++i) EXPECT_EQ(s->*any->change[i], 0);
            }
        }
    }
}

// A stroke that starts a change on this side and then finishes one on the other: the finished side
// keeps its change, this one goes back to how it was.
TEST_P(HairSideTest, ChangeFinishedOnTheOtherSideUndoesTheHalfDoneOne) {
    comb_both_sides();
    const Look before = look(side());
    take(4);
    rub(over(4, left()), 100);
    ASSERT_EQ(s->*side().change[kMedium], 1);
    const Vec2 there = over(4, !left());
    rub(there, 253);
    EXPECT_EQ(s->tool, 4);
    rub(there, 1);
    expect_on_tray(4);
    EXPECT_EQ(look(side()), before) << to_string(look(side()));
    EXPECT_EQ(flags(side()), flags_of(kLong, kStraight));
    EXPECT_EQ(flags(other()), flags_of(kMedium, kStraight));
    EXPECT_EQ(layer(other(), kMedium, kStraight)->opacity(), 255);
}

// Curling a medium straight side, then cutting it, gives short curly hair.
TEST_P(HairSideTest, CurlThenCutGivesShortCurly) {
    comb_both_sides();
    set_state(side(), kMedium, kStraight);
    take(7);
    rub(over(7, left()), 254);
    expect_on_tray(7);
    up(over(7, left()));
    EXPECT_EQ(flags(side()), flags_of(kMedium, kCurly));
    // Back to the scissors on phase 1.
    tap(centre(s->prev_btn.get()));
    seconds(1.2f);
    ASSERT_EQ(s->phase, 1);
    take(4);
    rub(over(4, left()), 254);
    expect_on_tray(4);
    EXPECT_EQ(flags(side()), flags_of(kShort, kCurly));
    EXPECT_EQ(layer(side(), kShort, kCurly)->opacity(), 255);
    EXPECT_EQ(layer(side(), kMedium, kCurly)->opacity(), 0);
}

// Curling and straightening back and forth: every change takes the full 254 moves and leaves one layer
// alone on the side, so no ghost of an earlier look builds up; a stroke lifted halfway after a few
// changes still gives back exactly the look before it.
TEST_P(HairSideTest, BackAndForthLeavesNoGhostAndEveryChangeTakesTheFullStroke) {
    comb_both_sides();
    show_phase(2);
    for (int round = 0; round < 6; ++round) {
        const int tool = round % 2 == 0 ? 7 : 8;
        const Curl to = round % 2 == 0 ? kCurly : kStraight;
        SCOPED_TRACE("round " + std::to_string(round));
        take(tool);
        const Vec2 finger = over(tool, left());
        rub(finger, 253);
        EXPECT_EQ(s->tool, tool) << "not complete before the 254th move";
        EXPECT_EQ(layer(side(), kLong, to)->opacity(), 253);
        rub(finger, 1);
        expect_on_tray(tool);
        up(finger);
        Look only{};
        only.opacity[kLong][to] = 255;
        EXPECT_EQ(look(side()), only) << to_string(look(side()));
        EXPECT_EQ(flags(side()), flags_of(kLong, to));
    }
    const Look before = look(side());
    take(7);
    rub(over(7, left()), 200);
    up(over(7, left()));
    EXPECT_EQ(look(side()), before) << to_string(look(side()));
    EXPECT_EQ(flags(side()), flags_of(kLong, kStraight));
}

INSTANTIATE_TEST_SUITE_P(Sides, HairSideTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "left" : "right";
                         });

}  // namespace
}  // namespace hair_test
