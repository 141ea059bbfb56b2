// Menus of image buttons.
//
// A Menu is a node placed at the centre of the visible area; its items are its children, positioned
// relative to that centre. The menu has its own touch listener, which swallows: a touch that begins on an
// enabled, visible item (the topmost one, in draw order, when several overlap) is taken by the menu and
// never reaches the scene below; the item's callback runs when the finger is lifted inside that same item.
// A touch that does not begin on an enabled item is not taken and goes on to the other listeners.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/node.h"
#include "platform/core/sprite.h"

namespace engine {

class MenuItem : public Node {
  public:
    using Callback = std::function<void(MenuItem* sender)>;

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    // Runs the callback (the menu calls it on release inside the item).
    void activate();
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    // Hit area in the parent's (menu's) space.
    Rect rect() const { return boundingBox(); }
    const char* typeName() const override { return "menu_item"; }

  protected:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item showing a normal picture, and its selected picture while the finger is on it.
class MenuItemImage : public MenuItem {
  public:
    static Ptr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile,
                                     Callback callback);
    // Replaces the normal picture; the item's content size follows it.
    void setNormalImage(Ptr<Sprite> image);
    void setSelectedImage(Ptr<Sprite> image);
    Sprite* normalImage() const { return normal_.get(); }
    Sprite* selectedImage() const { return selected_image_.get(); }
    void selected() override;
    void unselected() override;

  private:
    // Puts `image` in `slot` as a child drawn from the item's corner; false when it is there already.
    bool replaceImage(Ptr<Sprite>& slot, Ptr<Sprite> image);
    void updateShown();
    Ptr<Sprite> normal_, selected_image_;
};

class Menu : public Node {
  public:
    static Ptr<Menu> create(std::vector<Ptr<MenuItem>> items);
    Menu();
    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "menu"; }

  private:
    MenuItem* itemAt(Vec2 world) const;
    bool shownOnScreen() const;
    Ptr<class TouchListener> listener_;
    Ptr<MenuItem> tracked_;  // the item the finger went down on
};

}  // namespace engine
