/*
 * Slides a table of the scene's sprites, reached through member pointers, and switches its top
 * menu, skipping whatever is null.
 */
#include "salon/effects/closeup.h"

#include "platform/core/actions.h"

using namespace engine;

namespace salon_closeup {

void slide(Level_Screen_1& s, std::span<const CloseUpSprite> sprites, bool in) {
    for (const CloseUpSprite& c : sprites) {
        Sprite* sprite = (s.*c.sprite).get();
        if (!sprite) continue;
        // A sprite shown at y 500 leaves for 1524; design() scales the sum afterwards.
        const double y = in ? c.shown_y : c.shown_y + kParkedAbove;
        sprite->runAction(easeBackInOut(MoveTo::create(kSlideSeconds, s.design(c.x, y))));
    }
}

void enable_menu(Level_Screen_1& s, bool enabled) {
    for (MenuItemImage* item :
         {s.settings_item.get(), s.home_item.get(), s.restart_item.get(), s.sound_item.get()}) {
        if (item) item->setEnabled(enabled);
    }
}

}  // namespace salon_closeup
