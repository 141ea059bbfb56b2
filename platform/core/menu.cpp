/*
 * Turns touches into button presses and keeps each button's picture in step with its pressed
 * state. The menu's listener callbacks share tracked_: a touch that begins on an item stores it
 * there, moves switch its highlight, and the end or a cancel takes it out again. Only an end
 * inside the same item goes on to activate it.
 */
#include "platform/core/menu.h"

#include "platform/core/director.h"
#include "platform/core/events.h"
#include "platform/core/log.h"

namespace engine {

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    Ptr<Node> keep(this);  // the callback may remove the menu and drop the last reference
    // A copy is called because the callback may set a new callback on this item, which would
    // destroy the function while it runs.
    Callback cb = callback_;
    cb(this);
}

Ptr<MenuItemImage> MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                         Callback callback) {
    Ptr<MenuItemImage> item = make<MenuItemImage>();
    item->setCallback(std::move(callback));
    item->setNormalImage(Sprite::create(normalFile));
    if (!selectedFile.empty()) item->setSelectedImage(Sprite::create(selectedFile));
    return item;
}

bool MenuItemImage::replaceImage(Ptr<Sprite>& slot, Ptr<Sprite> image) {
    if (image == slot) return false;
    if (slot) removeChild(slot.get());
    slot = std::move(image);
    if (slot) {
        // Nodes are anchored at their centre by default; a 100 x 40 picture would then stick out
        // 50 to the left of the item's corner and 20 below it.
        slot->setAnchorPoint({0, 0});
        slot->setPosition(0, 0);
        addChild(slot);
    }
    return true;
}

void MenuItemImage::setNormalImage(Ptr<Sprite> image) {
    if (!replaceImage(normal_, std::move(image))) return;
    // Taking the picture away leaves the old content size, and with it the hit area.
    if (normal_) setContentSize(normal_->contentSize());
    updateShown();
}

void MenuItemImage::setSelectedImage(Ptr<Sprite> image) {
    if (!replaceImage(selected_image_, std::move(image))) return;
    updateShown();
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateShown();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateShown();
}

void MenuItemImage::updateShown() {
    // Without a selected picture the normal one stays visible during a press.
    const bool pressed = selected_ && selected_image_;
    if (normal_) normal_->setVisible(!pressed);
    if (selected_image_) selected_image_->setVisible(pressed);
}

Ptr<Menu> Menu::create(std::vector<Ptr<MenuItem>> items) {
    Ptr<Menu> menu = make<Menu>();
    for (const auto& item : items) {
        if (item) {
            menu->addChild(item);
        } else {
            log::warn("Menu::create: null item left out");
        }
    }
    return menu;
}

Menu::Menu() {
    // Content size 0 at the centre of the visible area: item positions are offsets from the centre.
    const Director& d = Director::instance();
    const Size s = d.visibleSize();
    const Vec2 o = d.visibleOrigin();
    // With a visible origin of (0, 100) and a size of 640 x 960 the menu sits at (320, 580).
    setPosition(o.x + s.width * 0.5f, o.y + s.height * 0.5f);
    setContentSize(Size());

    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    listener_->onBegan = [this](Touch& touch) {
        if (!shownOnScreen()) return false;
        MenuItem* item = itemAt(touch.location());
        if (!item) return false;
        tracked_ = item;
        item->selected();
        return true;
    };
    listener_->onMoved = [this](Touch& touch) {
        if (!tracked_) return;
        // Sliding off clears the highlight and sliding back restores it; the touch never passes to
        // another item.
        const bool inside = itemAt(touch.location()) == tracked_.get();
        if (inside && !tracked_->isSelected()) tracked_->selected();
        if (!inside && tracked_->isSelected()) tracked_->unselected();
    };
    listener_->onEnded = [this](Touch& touch) {
        Ptr<MenuItem> item = std::move(tracked_);
        if (!item) return;
        item->unselected();
        // By now the item may have been removed, disabled or covered by another one, and then
        // nothing is activated.
        if (item->parent() == this && itemAt(touch.location()) == item.get()) item->activate();
    };
    listener_->onCancelled = [this](Touch&) {
        Ptr<MenuItem> item = std::move(tracked_);
        if (item) item->unselected();
    };
}

// onExit leaves the listener registered, so the target check keeps a later onEnter from adding it
// twice.
void Menu::onEnter() {
    // Bound to the menu itself, so it ranks above the layer it sits on.
    if (!listener_->target()) Director::instance().events().addListener(listener_, this);
    Node::onEnter();
}

void Menu::onExit() {
    // When the menu leaves in mid-touch, the item must not come back highlighted, nor be activated
    // by the touch's end.
    if (tracked_) {
        tracked_->unselected();
        tracked_ = nullptr;
    }
    Node::onExit();
}

bool Menu::shownOnScreen() const {
    for (const Node* n = this; n; n = n->parent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

MenuItem* Menu::itemAt(Vec2 world) const {
    const Vec2 local = convertToNodeSpace(world);
    const auto& kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        // A hidden or disabled item is passed over, so an enabled one beneath it can still be hit.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

}  // namespace engine
