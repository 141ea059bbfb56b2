// Choosing an accessory from its panel: the item goes on the cat, a chime and a star burst mark it, the
// panel stays up for the next try; lockets answer only once a belt has been chosen, and from then on for
// the rest of the salon.
#include <gtest/gtest.h>

#include <string>

#include "dressup_salon_fixture.h"

namespace dressup_test {
namespace {

struct Accessory {
    const char* name;
    int phase;
    Member desk, target;
    ThumbArray Level_Screen_1::*thumbs;
    Member dressed;
    bool dressed_hidden_before;  // worn items appear with the first choice; the eyes are always there
    const char* picture;         // one %d
    int count;
    int per_page;
};

const Accessory kHairBands{"hair_band",
                           4,
                           &L::hair_band_desk,
                           &L::worn_hair_band,
                           &L::hair_band_thumbs,
                           &L::worn_hair_band,
                           true,
                           "hair_band_%d.png",
                           15,
                           5};
const Accessory kBelts{
    "belt", 4, &L::belt_desk, &L::worn_belt, &L::belt_thumbs, &L::worn_belt, true, "belt_%d.png", 12, 4};
const Accessory kLockets{
    "locket", 5, &L::locket_desk, &L::worn_locket, &L::locket_thumbs, &L::worn_locket, true, "Locket_%d.png",
    15,       5};
const Accessory kEyes{"eye", 5, &L::eye_box, &L::eye, &L::eye_thumbs, &L::eye, false, "eye_%d.png", 15, 5};

std::string picture(const Accessory& a, int k) {
    char name[32];
    std::snprintf(name, sizeof name, a.picture, k);
    return name;
}

class ChoiceTest : public DressUpTest {
  protected:
    // Steps the tray back or forth to the phase of `a` and drops its tool on the cat.
    void open_panel(const Accessory& a) {
        while (s->phase > a.phase) {
            tap(centre(s->prev_btn.get()));
            seconds(1.1f);
        }
        step_tray_to(a.phase);
        drag_onto(a.desk, a.target);
        up(centre((s->*a.target).get()));
        ASSERT_EQ(s->overlay_open, 1) << a.name << " panel did not open";
    }
    void close_panel() {
        tap(centre(s->thumb_close.get()));
        ASSERT_EQ(s->overlay_open, 0);
    }
    // Turns to the page of item k and taps its thumbnail, in consecutive frames.
    void choose(const Accessory& a, int k) {
        const int page = (k - 1) / a.per_page;
        while (s->panel_page < page) tap(Vec2(718, 230));
        while (s->panel_page > page) tap(Vec2(50, 230));
        Sprite* thumb = (s->*a.thumbs)[k].get();
        ASSERT_FALSE(parked(thumb)) << a.name << " " << k << " is not on screen";
        tap(centre(thumb));
    }
    static bool in_salon(const ParticlesRef& p) { return p && p->parent() != nullptr; }
};

class EachAccessoryTest : public ChoiceTest, public ::testing::WithParamInterface<Accessory> {};

TEST_P(EachAccessoryTest, PutsTheChosenItemOnTheCatAndMarksIt) {
    const Accessory a = GetParam();
    s->belt_chosen = 1;  // the locket rule has its own test
    open_panel(a);
    Sprite* dressed = (s->*a.dressed).get();
    EXPECT_EQ(dressed->isVisible(), !a.dressed_hidden_before);

    const int k = a.count - 3;  // an item on a later page
    const std::size_t mark = audio_mark();
    choose(a, k);
    EXPECT_EQ(image(dressed), picture(a, k));
    EXPECT_TRUE(dressed->isVisible());
    EXPECT_EQ(count_calls("play_effect", "Complete.mp3", mark), 1);
    ASSERT_TRUE(in_salon(s->item_stars));
    EXPECT_EQ(s->item_stars->definitionFile(), "Clean_Stars_part.plist");
    EXPECT_TRUE(at(s->item_stars.get(), 384, 512));
    EXPECT_FLOAT_EQ(s->item_stars->scaleX(), s->scale_y);
    EXPECT_EQ(s->item_stars->localZOrder(), 100);
    EXPECT_GT((s->*a.thumbs)[k]->numberOfRunningActions(), 0) << "the thumbnail did not pulse";

    // The panel stays for the next try.
    EXPECT_EQ(s->overlay_open, 1);
    EXPECT_FALSE(parked((s->*a.thumbs)[k].get()));
    seconds(0.5f);
    choose(a, 1);
    EXPECT_EQ(image(dressed), picture(a, 1));
}

std::string accessory_name(const ::testing::TestParamInfo<Accessory>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Accessories, EachAccessoryTest,
                         ::testing::Values(kHairBands, kBelts, kLockets, kEyes), accessory_name);

TEST_F(ChoiceTest, TwoHairBandsInARowGiveTwoBurstsAndTwoChimes) {
    open_panel(kHairBands);
    const std::size_t mark = audio_mark();
    const int bursts = star_bursts();
    choose(kHairBands, 3);
    const ParticlesRef first = s->item_stars;
    choose(kHairBands, 7);
    EXPECT_EQ(star_bursts(), bursts + 2);
    EXPECT_NE(s->item_stars, first);
    EXPECT_TRUE(in_salon(first)) << "the second choice cut the first burst short";
    EXPECT_EQ(count_calls("play_effect", "Complete.mp3", mark), 2);
    EXPECT_EQ(image(s->worn_hair_band.get()), "hair_band_7.png");
}

TEST_F(ChoiceTest, WithTheSoundOffAChoiceStillBurstsButIsSilent) {
    open_panel(kHairBands);
    MUSIC = 0;
    const std::size_t mark = audio_mark();
    const int bursts = star_bursts();
    choose(kHairBands, 3);
    EXPECT_EQ(star_bursts(), bursts + 1);
    EXPECT_EQ(count_calls("play_effect", "Complete.mp3", mark), 0);
    choose(kHairBands, 7);
    EXPECT_EQ(star_bursts(), bursts + 2);
    EXPECT_EQ(count_calls("play_effect", "", mark), 0);
}

TEST_F(ChoiceTest, TheThumbnailUnderTheLiftedFingerIsTheOneChosen) {
    open_panel(kHairBands);
    down(centre(s->hair_band_thumbs[1].get()));
    EXPECT_FALSE(s->worn_hair_band->isVisible()) << "chosen on touch down";
    up(centre(s->hair_band_thumbs[2].get()));
    EXPECT_EQ(image(s->worn_hair_band.get()), "hair_band_2.png");
    EXPECT_TRUE(s->worn_hair_band->isVisible());
}

TEST_F(ChoiceTest, LocketsWaitForTheFirstBeltAndThenStayOpen) {
    // No belt yet: a locket tap does nothing at all.
    open_panel(kLockets);
    std::size_t mark = audio_mark();
    const int bursts = star_bursts();
    choose(kLockets, 2);
    EXPECT_FALSE(s->worn_locket->isVisible());
    EXPECT_EQ(image(s->worn_locket.get()), "Locket_1.png");
    EXPECT_EQ(star_bursts(), bursts);
    EXPECT_EQ(count_calls("play_effect", "Complete.mp3", mark), 0);
    EXPECT_EQ(s->locket_thumbs[2]->numberOfRunningActions(), 0);
    close_panel();

    // One belt, then its panel closed.
    open_panel(kBelts);
    choose(kBelts, 2);
    EXPECT_EQ(s->belt_chosen, 1);
    EXPECT_EQ(image(s->worn_belt.get()), "belt_2.png");
    close_panel();

    open_panel(kLockets);
    mark = audio_mark();
    choose(kLockets, 4);
    EXPECT_TRUE(s->worn_locket->isVisible());
    EXPECT_EQ(image(s->worn_locket.get()), "Locket_4.png");
    EXPECT_EQ(count_calls("play_effect", "Complete.mp3", mark), 1);
    close_panel();

    // Across tray steps (which forget the panel's family) lockets keep answering.
    tap(centre(s->prev_btn.get()));
    seconds(1.1f);
    open_panel(kLockets);
    choose(kLockets, 9);
    EXPECT_EQ(image(s->worn_locket.get()), "Locket_9.png");
    EXPECT_EQ(s->belt_chosen, 1);
}

TEST_F(ChoiceTest, EyeTwelveOnlyChangesThePupils) {
    open_panel(kEyes);
    struct Seen {
        bool visible;
        float x, y, sx, sy;
        int opacity;
        std::string image;
        bool operator==(const Seen&) const = default;
    };
    auto seen = [](const Sprite* n) {
        return Seen{n->isVisible(), n->position().x, n->position().y, n->scaleX(),
                    n->scaleY(),    n->opacity(),    n->textureName()};
    };
    const Seen eye = seen(s->eye.get());
    const Seen band = seen(s->worn_hair_band.get()), belt = seen(s->worn_belt.get()),
               locket = seen(s->worn_locket.get()), white = seen(s->white_eye.get()),
               face = seen(s->face_exp.get());

    choose(kEyes, 12);
    Seen expected = eye;
    expected.image = "eye_12.png";
    EXPECT_EQ(seen(s->eye.get()), expected);
    EXPECT_EQ(seen(s->worn_hair_band.get()), band);
    EXPECT_EQ(seen(s->worn_belt.get()), belt);
    EXPECT_EQ(seen(s->worn_locket.get()), locket);
    EXPECT_EQ(seen(s->white_eye.get()), white);
    EXPECT_EQ(seen(s->face_exp.get()), face);
}

}  // namespace
}  // namespace dressup_test
