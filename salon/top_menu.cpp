// The top menu's drop-down (home, sound, restart under the settings button) and the back key.
#include "app/scene_router.h"
#include "app/sound_switch.h"
#include "platform/core/actions.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/log.h"
#include "salon/level_screen_1.h"

using namespace engine;

namespace {

struct DropdownSlot {
    MenuItemRef Level_Screen_1::*item;
    double open_y;  // offset from the menu when the column is out; closed, all sit at the settings item
};

constexpr double kColumnX = -300, kClosedY = 300;
constexpr DropdownSlot kDropdown[] = {
    {&Level_Screen_1::home_item, 200},
    {&Level_Screen_1::sound_item, 100},
    {&Level_Screen_1::restart_item, 0},
};

// A tap during a slide starts the opposite slide right away; the old one is dropped so the two moves
// do not pull the item both ways.
void slide(MenuItemImage* item, Vec2 to) {
    item->stopAllActions();
    item->runAction(MoveTo::create(0.5f, to));
}

void fade_to(Ptr<Scene> scene) {
    Director::instance().replaceScene(TransitionFade::create(0.5f, scene));
}

}  // namespace

void Level_Screen_1::settings_Action(MenuItem*) {
    log::print("game", "tag=%d", settings_closed ? 1 : 0);
    play_effect("Button.mp3");
    if (settings_closed) {
        // Enabled as the slide starts: the items can be tapped while they are still on their way.
        for (const DropdownSlot& slot : kDropdown) {
            MenuItemImage* item = (this->*slot.item).get();
            slide(item, design(kColumnX, slot.open_y));
            item->setEnabled(true);
        }
        settings_closed = false;
    } else {
        for (const DropdownSlot& slot : kDropdown) {
            MenuItemImage* item = (this->*slot.item).get();
            item->setEnabled(false);
            slide(item, design(kColumnX, kClosedY));
        }
        settings_closed = true;
    }
}

void Level_Screen_1::HomeMethod(MenuItem*) {
    play_effect("Tap_Sound.mp3");
    fade_to(scene_router::title_scene());
}

void Level_Screen_1::IsSound(MenuItem*) {
    // Played before the switch, so only switching off is heard.
    play_effect("Tap_Sound.mp3");
    AudioEngine& audio = AudioEngine::instance();
    if (MUSIC != 0) {
        sound_item->setNormalImage(Sprite::create("music_off.png"));
        audio.pauseBackgroundMusic();
        audio.setEffectsVolume(0.0f);  // silences the looping effects that start whatever the switch says
        MUSIC = 0;
    } else {
        sound_item->setNormalImage(Sprite::create("music_on.png"));
        audio.resumeBackgroundMusic();
        audio.setEffectsVolume(5.0f);  // clamped to full volume
        MUSIC = 1;
    }
}

void Level_Screen_1::restartgame(MenuItem*) {
    play_effect("Tap_Sound.mp3");
    // The new salon must run even if the scene runner was left paused.
    Director::instance().resume();
    fade_to(scene_router::salon_scene());
}

void Level_Screen_1::onKeyReleased(int keyCode) {
    if (keyCode != kKeyBack) return;
    fade_to(scene_router::title_scene());
}
