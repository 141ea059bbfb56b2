// Feeding: the chosen food rises from its thumbnail, flies to the cat's mouth and shrinks away while the
// cat chews; then the face rests again and the stars come. The salon takes no touches during the meal,
// so no second meal, page turn or close can start halfway; the top menu keeps working.
#include <cstdio>

#include "platform/core/actions.h"
#include "platform/core/director.h"
#include "platform/core/log.h"
#include "salon/level_screen_1.h"

using namespace engine;

namespace {

constexpr int kFoods = 15;
constexpr float kFlightSeconds = 1.0f;
constexpr float kShrinkSeconds = 0.5f;
// The face rests again when the food has gone.
constexpr float kMealSeconds = kFlightSeconds + kShrinkSeconds;

// Food k starts over its thumbnail: the panel shows the foods five to a page.
constexpr double kSlotX[] = {164, 274, 384, 494, 604};
constexpr double kSlotY = 230;

}  // namespace

void Level_Screen_1::eat_foods() {
    if (chosen_food < 1 || chosen_food > kFoods) {
        log::print("game", "eat_foods: no food %d, the meal is skipped", chosen_food);
        return;
    }
    Director::instance().events().pauseListenersFor(this);
    if (food) {
        // The last meal's flight may still be taking its final step; it must not shrink this food.
        food->stopAllActions();
        scale_sprite(food.get());
    }
    if (face_exp) face_exp->setTexture("face_exp_03.png");
    char image[32];
    std::snprintf(image, sizeof image, "food_%d.png", chosen_food);
    if (food) food->setTexture(image);
    place(food.get(), kSlotX[(chosen_food - 1) % 5], kSlotY);
    scheduleOnce(&Level_Screen_1::face_exp_open, 0.0f);
}

void Level_Screen_1::face_exp_open(float) {
    play_effect("Button.mp3");
    if (food) {
        food->runAction(Sequence::create(
            {MoveTo::create(kFlightSeconds, design(390, 485)), ScaleBy::create(kShrinkSeconds, 0.0f)}));
    }
    scheduleOnce(&Level_Screen_1::face_exp_close, kMealSeconds);
}

void Level_Screen_1::face_exp_close(float) {
    Director::instance().events().resumeListenersFor(this);
    ParticalCleanStars();
    if (face_exp) face_exp->setTexture("face_exp_01.png");
}
