// Feeding the cat from the food panel: the food rises over its thumbnail, flies to the mouth in 1.0 s and
// shrinks away in 0.5 s while the cat chews; at 1.5 s the face rests and the stars come. The salon is deaf
// for the meal (the top menu is not), and every meal starts from a full-size food.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dressup_salon_fixture.h"
#include "platform/core/events.h"
#include "platform/core/session_record.h"

namespace dressup_test {
namespace {

constexpr int kFramesPerSecond = 60;

class FeedingTest : public DressUpTest {
  protected:
    void open_food_panel() {
        step_tray_to(5);
        drag_onto(&L::food_tray_desk, &L::food_dot);
        up(centre(s->food_dot.get()));
        ASSERT_EQ(s->panel_shows_foods, 1);
        ASSERT_EQ(s->overlay_open, 1);
    }
    void pick_food(int k) {
        const int page = (k - 1) / 5;
        while (s->panel_page < page) tap(Vec2(718, 230));
        while (s->panel_page > page) tap(Vec2(50, 230));
        ASSERT_FALSE(parked(s->food_thumbs[k].get()));
        tap(centre(s->food_thumbs[k].get()));
    }
    bool paused() const { return Director::instance().events().isPausedFor(s); }
    static bool near(const Node* n, double x, double y, double tolerance) {
        return std::abs(n->position().x - x) <= tolerance && std::abs(n->position().y - y) <= tolerance;
    }
    void frames(int n) { driver.frames(n); }
};

TEST_F(FeedingTest, FoodTwelveFliesToTheMouthAndTheFaceRestsAtOneAndAHalfSeconds) {
    open_food_panel();
    const std::size_t mark = audio_mark();
    pick_food(12);

    // At once: the eating face and food 12 over its thumbnail, full size; the salon is deaf.
    EXPECT_EQ(s->chosen_food, 12);
    EXPECT_EQ(image(s->food.get()), "food_12.png");
    EXPECT_TRUE(at(s->food.get(), 274, 230));
    EXPECT_FLOAT_EQ(s->food->scaleX(), s->scale_x);
    EXPECT_FLOAT_EQ(s->food->scaleY(), s->scale_y);
    EXPECT_EQ(s->food->localZOrder(), 110);
    EXPECT_EQ(image(s->face_exp.get()), "face_exp_03.png");
    EXPECT_TRUE(paused());

    frames(1);
    EXPECT_EQ(count_calls("play_effect", "Button.mp3", mark), 1);
    const ParticlesRef stars_before = s->clean_stars;

    // Halfway through the flight it is between the thumbnail and the mouth, still full size.
    frames(kFramesPerSecond / 2);
    EXPECT_GT(s->food->position().x, 274);
    EXPECT_LT(s->food->position().x, 390);
    EXPECT_GT(s->food->position().y, 230);
    EXPECT_LT(s->food->position().y, 485);
    EXPECT_FLOAT_EQ(s->food->scaleX(), s->scale_x);

    // At the mouth after 1.0 s, then shrinking.
    frames(kFramesPerSecond / 2 + 2);
    EXPECT_TRUE(near(s->food.get(), 390, 485, 0.5));
    frames(kFramesPerSecond / 4);
    EXPECT_GT(s->food->scaleX(), 0.2f);
    EXPECT_LT(s->food->scaleX(), 0.8f);
    EXPECT_EQ(image(s->face_exp.get()), "face_exp_03.png");
    EXPECT_TRUE(paused());

    // At about 1.5 s: gone, resting face, stars, touches back.
    const std::size_t before_end = audio_mark();
    frames(kFramesPerSecond / 4 + 2);
    EXPECT_FLOAT_EQ(s->food->scaleX(), 0.0f);
    EXPECT_FLOAT_EQ(s->food->scaleY(), 0.0f);
    EXPECT_TRUE(near(s->food.get(), 390, 485, 0.01));
    EXPECT_EQ(image(s->face_exp.get()), "face_exp_01.png");
    EXPECT_FALSE(paused());
    ASSERT_NE(s->clean_stars, stars_before);
    EXPECT_TRUE(at(s->clean_stars.get(), 384, 512));
    EXPECT_EQ(count_calls("play_effect", "Complete.mp3", before_end), 1);

    // The panel is still up for the next food.
    EXPECT_EQ(s->overlay_open, 1);
    EXPECT_TRUE(at(s->food_thumbs[12].get(), 274, 230));
}

TEST_F(FeedingTest, DuringTheMealTouchesAreIgnoredButTheMenuAnswers) {
    open_food_panel();
    pick_food(3);
    frames(5);

    // The close button, another food, the page arrow and the back key: nothing.
    tap(centre(s->thumb_close.get()));
    tap(centre(s->food_thumbs[4].get()));
    tap(Vec2(718, 230));
    driver.key(kKeyBack);
    frames(2);
    EXPECT_EQ(salon(), s) << "the back key left the salon during the meal";
    EXPECT_EQ(s->overlay_open, 1);
    EXPECT_EQ(s->panel_page, 0);
    EXPECT_EQ(s->chosen_food, 3);
    EXPECT_TRUE(at(s->thumb_close.get(), 665, 310));

    // The top menu has listeners of its own.
    ASSERT_TRUE(s->settings_closed);
    const Vec2 settings = s->top_menu->convertToWorldSpace(s->settings_item->position());
    tap(s->convertToNodeSpace(settings));
    EXPECT_FALSE(s->settings_closed) << "the menu did not answer during the meal";

    // After the meal the salon listens again.
    seconds(1.6f);
    tap(centre(s->thumb_close.get()));
    EXPECT_EQ(s->overlay_open, 0);
}

TEST_F(FeedingTest, ASecondMealStartsFromAFullSizeFood) {
    open_food_panel();
    pick_food(12);
    seconds(1.6f);
    ASSERT_FLOAT_EQ(s->food->scaleX(), 0.0f);

    pick_food(3);
    EXPECT_EQ(image(s->food.get()), "food_3.png");
    EXPECT_TRUE(at(s->food.get(), 384, 230));
    EXPECT_FLOAT_EQ(s->food->scaleX(), s->scale_x);
    EXPECT_FLOAT_EQ(s->food->scaleY(), s->scale_y);
    EXPECT_EQ(image(s->face_exp.get()), "face_exp_03.png");
    frames(kFramesPerSecond / 2);
    EXPECT_FLOAT_EQ(s->food->scaleX(), s->scale_x) << "the second food is not visible in flight";
    seconds(1.1f);
    EXPECT_FLOAT_EQ(s->food->scaleX(), 0.0f);
    EXPECT_EQ(image(s->face_exp.get()), "face_exp_01.png");
}

// The player's quickest second meal: a tap in the first frame the salon listens again.
TEST_F(FeedingTest, AMealPickedTheMomentTheLastEndsIsNotShrunkByIt) {
    open_food_panel();
    pick_food(5);
    int waited = 0;
    while (paused() && waited < 3 * kFramesPerSecond) {
        frames(1);
        ++waited;
    }
    ASSERT_FALSE(paused());
    pick_food(4);
    EXPECT_TRUE(paused());
    frames(kFramesPerSecond / 2);
    EXPECT_FLOAT_EQ(s->food->scaleX(), s->scale_x);
    EXPECT_FLOAT_EQ(s->food->scaleY(), s->scale_y);
    EXPECT_GT(s->food->position().y, 230) << "the second food does not fly";
}

TEST_F(FeedingTest, EachFoodStartsOverItsThumbnail) {
    open_food_panel();
    for (int k = 1; k <= 15; ++k) {
        SCOPED_TRACE("food " + std::to_string(k));
        pick_food(k);
        EXPECT_EQ(s->chosen_food, k);
        EXPECT_EQ(image(s->food.get()), "food_" + std::to_string(k) + ".png");
        EXPECT_TRUE(at(s->food.get(), kFiveSlots[(k - 1) % 5], 230));
        EXPECT_TRUE(at(s->food_thumbs[k].get(), s->food->position().x, s->food->position().y))
            << "the food does not rise from its own thumbnail";
        seconds(1.6f);
    }
}

TEST_F(FeedingTest, WithTheSoundOffTheMealKeepsItsTimelineAndMakesNoSound) {
    open_food_panel();
    MUSIC = 0;
    const std::size_t mark = audio_mark();
    pick_food(7);
    EXPECT_TRUE(at(s->food.get(), 274, 230));
    seconds(1.45f);
    EXPECT_EQ(image(s->face_exp.get()), "face_exp_03.png");
    EXPECT_TRUE(paused());
    seconds(0.1f);
    EXPECT_EQ(image(s->face_exp.get()), "face_exp_01.png");
    EXPECT_FALSE(paused());
    EXPECT_EQ(count_calls("play_effect", "", mark), 0);
}

TEST_F(FeedingTest, AFoodNumberOutOfRangeIsLoggedAndSkipped) {
    for (int bad : {0, 16, -3}) {
        s->chosen_food = bad;
        log::clear();
        s->eat_foods();
        EXPECT_FALSE(paused()) << bad;
        EXPECT_EQ(image(s->face_exp.get()), "face_exp_01.png");
        EXPECT_TRUE(parked(s->food.get()));
        ASSERT_EQ(engine::sessionRecord().logLines().size(), 1u);
        EXPECT_NE(engine::sessionRecord().logLines()[0].text.find("eat_foods"), std::string::npos);
    }
}

}  // namespace
}  // namespace dressup_test
