// The shower, the completion sparkle, the cat's blink and the short touch lock.
#include "platform/core/actions.h"
#include "platform/core/director.h"
#include "salon/interaction/drag.h"
#include "salon/level_screen_1.h"

using namespace engine;

namespace {

// Used for the rinse fades and for the shower_resume timer, so changing it keeps the two in step.
constexpr float kShowerSeconds = 3.0f;
constexpr float kTouchLockSeconds = 1.0f;
constexpr float kEyesClosedSeconds = 0.2f;
constexpr float kEyesOpenSeconds = 2.0f;

// Cross-fades one side from soap to wet over the same time; a missing layer is skipped and the
// other still fades.
void rinse(Sprite* soap, Sprite* wet) {
    if (soap) soap->runAction(FadeOut::create(kShowerSeconds));
    if (wet) wet->runAction(FadeIn::create(kShowerSeconds));
}

}  // namespace

// The rinse: touches and the back key wait until the water stops.
void Level_Screen_1::shower_pause() {
    Director::instance().events().pauseListenersFor(this);
    salon_drag::start_loop(shower_sound_playing, shower_sound_id, "Shower.mp3");
    place(shower_particles.get(), 400, 840);
    // Only a soaped side is rinsed. The wet mask faded in here is the layer the dryer later rubs
    // away.
    if (left_soaped == 1) rinse(left_soap_mask.get(), left_shower_mask.get());
    if (right_soaped == 1) rinse(right_soap_mask.get(), right_shower_mask.get());
    scheduleOnce(&Level_Screen_1::shower_resume, kShowerSeconds);
}

// Ends what shower_pause began, then moves the cleaning chain on: the shower no longer answers and
// the dryer takes its turn.
void Level_Screen_1::shower_resume(float) {
    Director::instance().events().resumeListenersFor(this);
    salon_drag::stop_loop(shower_sound_playing, shower_sound_id);
    shower_enabled = 0;
    dryer_enabled = 1;
    place(arrow_down.get(), 278, 180);
    park(shower_particles.get());
    ParticalCleanStars();
}

// Each finished step gets its own burst; earlier ones are left to run out.
void Level_Screen_1::ParticalCleanStars() {
    play_effect("Complete.mp3");
    clean_stars = ParticleSystem::create("Clean_Stars_part.plist");
    place(clean_stars.get(), 384, 512);
    clean_stars->setScale(scale_y);
    addChild(clean_stars, 100);
}

// The blink keeps itself going: this method and eye_animation each schedule the other once, giving
// 0.2 seconds closed and 2 seconds open, a 2.2 second cycle.
void Level_Screen_1::close_eye_animation(float) {
    if (eye_blink) eye_blink->setVisible(true);
    scheduleOnce(&Level_Screen_1::eye_animation, kEyesClosedSeconds);
}

void Level_Screen_1::eye_animation(float) {
    if (eye_blink) eye_blink->setVisible(false);
    scheduleOnce(&Level_Screen_1::close_eye_animation, kEyesOpenSeconds);
}

// Locks touches for one second and lifts the lock by its own timer, so callers such as the
// close-ups need no matching call.
void Level_Screen_1::Touch_pause() {
    Director::instance().events().pauseListenersFor(this);
    // release_colour_choice reads the two colour flags, so clearing them stops a later tap from
    // choosing a colour on a panel that has been left.
    panel_shows_hair_bands = 0;
    panel_shows_belts = 0;
    panel_shows_lockets = 0;
    panel_shows_eyes = 0;
    panel_shows_foods = 0;
    panel_shows_hair_colors = 0;
    panel_shows_ear_colors = 0;
    scheduleOnce(&Level_Screen_1::Touch_resume, kTouchLockSeconds);
}

void Level_Screen_1::Touch_resume(float) {
    Director::instance().events().resumeListenersFor(this);
}
