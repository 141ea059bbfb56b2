// Menus: where the menu sits, which item a touch takes, swallowing, release inside, disabled and
// overlapping items, the pressed picture and replacing the normal picture.
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "platform/core/events.h"
#include "platform/core/menu.h"

namespace {

using namespace engine;

// Taps menu items through the event dispatcher and checks who gets the touch. The fixture puts a
// layer that claims touches under the menu and counts them in layerTouches, while item callbacks
// add their names to calls, so a tap shows up in one, the other or neither. An unscaled item is
// 100 x 40 points around its offset, so it is hit up to 50 points across and 20 up or down from
// there.
class MenuTest : public coretest::CoreTest {
  protected:
    void SetUp() override {
        CoreTest::SetUp();
        TextureCache& cache = director().textureCache();
        // Blank pictures, four bytes a pixel (100 * 40 * 4 = 16000), go in the cache under file
        // names, so items can be made by name with no image files.
        cache.add("btn.png",
                  Texture::fromPixels("btn.png", 100, 40, std::vector<std::uint8_t>(100 * 40 * 4)));
        cache.add("btn_on.png",
                  Texture::fromPixels("btn_on.png", 100, 40, std::vector<std::uint8_t>(100 * 40 * 4)));
        cache.add("big.png",
                  Texture::fromPixels("big.png", 200, 60, std::vector<std::uint8_t>(200 * 60 * 4)));
        layer = make<Layer>();
        layer->init();
        scene->addChild(layer);
        // The layer below the menu claims whatever reaches it.
        auto l = TouchListener::create();
        l->onBegan = [this](Touch&) {
            ++layerTouches;
            return true;
        };
        events().addListener(l, layer.get());
    }
    // The callback keeps the name pointer, not a copy of the text, so pass a string literal.
    Ptr<MenuItemImage> item(const char* name, Vec2 offset) {
        auto it = MenuItemImage::create("btn.png", "btn_on.png", [this, name](MenuItem* sender) {
            calls.push_back(name);
            lastSender = sender;
        });
        it->setPosition(offset);
        return it;
    }
    // The menu's centre is the visible centre: (384, 512) here.
    static Vec2 at(Vec2 offset) { return Vec2(384, 512) + offset; }

    Ptr<Layer> layer;
    int layerTouches = 0;
    std::vector<std::string> calls;
    MenuItem* lastSender = nullptr;
};

TEST_F(MenuTest, SitsAtTheVisibleCentreWithItemsAsOffsets) {
    auto play = item("play", {-100, 50});
    auto menu = Menu::create({play});
    EXPECT_EQ(menu->position(), Vec2(384, 512));
    EXPECT_EQ(menu->contentSize(), Size(0, 0));
    EXPECT_EQ(play->contentSize(), Size(100, 40));
    layer->addChild(menu);
    // (50, 20) is the middle of the item, so it lands on the item's position: 384 - 100 = 284 and
    // 512 + 50 = 562.
    Vec2 w = play->convertToWorldSpace({50, 20});
    EXPECT_EQ(w, Vec2(284, 562));
}

TEST_F(MenuTest, EnabledItemSwallowsAndCallsBackOnReleaseInside) {
    auto play = item("play", {0, 0});
    layer->addChild(Menu::create({play}));
    down(at({10, 5}));
    EXPECT_TRUE(play->isSelected());
    EXPECT_TRUE(play->selectedImage()->isVisible());
    EXPECT_FALSE(play->normalImage()->isVisible());
    EXPECT_TRUE(calls.empty());  // not on the way down
    move(at({-20, 0}));
    up(at({-20, 0}));
    EXPECT_EQ(calls, (std::vector<std::string>{"play"}));
    EXPECT_EQ(lastSender, play.get());
    EXPECT_EQ(layerTouches, 0);
    EXPECT_FALSE(play->isSelected());
    EXPECT_TRUE(play->normalImage()->isVisible());
}

TEST_F(MenuTest, ReleaseOutsideTheItemCallsNothing) {
    auto play = item("play", {0, 0});
    layer->addChild(Menu::create({play}));
    down(at({0, 0}));
    move(at({300, 300}));
    EXPECT_FALSE(play->isSelected());  // the pressed look follows the finger
    move(at({1, 1}));
    EXPECT_TRUE(play->isSelected());
    move(at({300, 300}));
    up(at({300, 300}));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(layerTouches, 0);  // still swallowed
}

TEST_F(MenuTest, ATouchBesideTheItemsGoesOnToTheScene) {
    layer->addChild(Menu::create({item("play", {0, 0})}));
    tap(at({200, 200}));
    EXPECT_EQ(layerTouches, 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MenuTest, DisabledItemLetsTheTouchThrough) {
    auto play = item("play", {0, 0});
    layer->addChild(Menu::create({play}));
    play->setEnabled(false);
    tap(at({0, 0}));
    EXPECT_EQ(layerTouches, 1);
    EXPECT_TRUE(calls.empty());
    play->setEnabled(true);
    tap(at({0, 0}));
    EXPECT_EQ(layerTouches, 1);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MenuTest, OverlappingItemsTopmostWinsAndDisabledOnesStepAside) {
    auto first = item("first", {0, 0});
    auto second = item("second", {30, 0});  // added later: above first where they overlap
    auto third = item("third", {-30, 0});
    auto menu = Menu::create({first, second, third});
    menu->reorderChild(third.get(), -1);  // below both
    layer->addChild(menu);
    // Across, first covers -50 to 50, second -20 to 80 and third -80 to 20. At 15 all three
    // overlap and second wins; at -40 first beats third; at -75 only third is left. With second
    // disabled, 15 falls to first.
    tap(at({15, 0}));
    tap(at({-40, 0}));  // first and third overlap here: first is above
    tap(at({-75, 0}));  // only third
    second->setEnabled(false);
    tap(at({15, 0}));
    EXPECT_EQ(calls, (std::vector<std::string>{"second", "first", "third", "first"}));
}

TEST_F(MenuTest, HiddenItemOrHiddenMenuTakesNothing) {
    auto play = item("play", {0, 0});
    auto menu = Menu::create({play});
    layer->addChild(menu);
    play->setVisible(false);
    tap(at({0, 0}));
    play->setVisible(true);
    layer->setVisible(false);
    tap(at({0, 0}));
    EXPECT_TRUE(calls.empty());
    // Both taps reached the layer's own listener, the second while the layer was hidden: hiding
    // stops the menu but not this listener.
    EXPECT_EQ(layerTouches, 2);
}

TEST_F(MenuTest, MenuIsLiveWhileItsLayersListenersArePaused) {
    auto play = item("play", {0, 0});
    layer->addChild(Menu::create({play}));
    // Pausing covers the listener tied to the layer, not the menu's own. The second tap misses the
    // item and finds the layer's listener paused, so nothing counts it.
    events().pauseListenersFor(layer.get());
    tap(at({0, 0}));
    tap(at({200, 200}));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(layerTouches, 0);
}

TEST_F(MenuTest, ScaledItemHitsItsScaledArea) {
    auto play = item("play", {0, 0});
    play->setScale(0.5f);
    layer->addChild(Menu::create({play}));
    // At half scale the item reaches 25 points across and 10 up or down, so 40 misses and (20, 5)
    // hits.
    tap(at({40, 0}));  // inside the unscaled picture, outside the scaled one
    EXPECT_TRUE(calls.empty());
    tap(at({20, 5}));
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(MenuTest, ReplacingTheNormalImageResizesTheItem) {
    auto sound = item("sound", {0, 0});
    layer->addChild(Menu::create({sound}));
    sound->setNormalImage(Sprite::create("big.png"));
    EXPECT_EQ(sound->contentSize(), Size(200, 60));
    EXPECT_EQ(sound->normalImage()->textureName(), "big.png");
    // (90, 25) lies outside the old 100 x 40 area but inside the new 200 x 60 one, which reaches
    // 100 and 30 from the centre.
    tap(at({90, 25}));
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(sound->children().size(), 2u);
}

TEST_F(MenuTest, ACallbackMayRemoveTheMenu) {
    Ptr<Menu> menu;
    auto home = MenuItemImage::create("btn.png", "btn_on.png", [&](MenuItem*) {
        menu->removeFromParent();
        menu = nullptr;
    });
    menu = Menu::create({home});
    // Drops the test's own reference, so once the callback has removed the menu and cleared menu,
    // the item whose callback is still running has no owner left in the test.
    home = nullptr;
    layer->addChild(menu);
    tap(at({0, 0}));
    EXPECT_EQ(menu, nullptr);
    tap(at({0, 0}));
    // The menu swallowed the first tap; only the second, with the menu gone, reached the layer.
    EXPECT_EQ(layerTouches, 1);
}

}  // namespace
