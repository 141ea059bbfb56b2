// The salon's top menu, driven through the menu's own touch handling: the closing slide at construction,
// the drop-down opening and closing, the sound switch, home, restart and the back key; and the way in
// from the title and back out again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "game_world_fixture.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/headless.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/session_record.h"
#include "platform/core/view.h"
#include "salon/level_screen_1.h"
#include "title/hello_world.h"

using namespace engine;
using salon_world::GameWorld;
using salon_world::running_layer;
using salon_world::Screen;
using salon_world::screen_name;

namespace {

// Audio calls made from now on.
class AudioMark {
  public:
    // Keeps the length of the session record as an index, not an iterator, so the record may grow
    // and reallocate while the mark is in use. It must not shrink below that index, or calls()
    // would start past its end.
    AudioMark() : from_(engine::sessionRecord().audioCalls().size()) {}
    std::vector<AudioCall> calls() const {
        const auto& all = engine::sessionRecord().audioCalls();
        return {all.begin() + static_cast<long>(from_), all.end()};
    }
    // An empty file name matches calls for any file. The slice is read again at each count, so one
    // mark can be counted several times as the test goes on.
    int count(const std::string& op, const std::string& file = "") const {
        auto c = calls();
        return static_cast<int>(std::count_if(c.begin(), c.end(), [&](const AudioCall& call) {
            return call.op == op && (file.empty() || call.file == file);
        }));
    }

  private:
    std::size_t from_;
};

// Counts whole-line matches over the entire record, not from a mark, so a test that expects an
// exact number must account for every earlier tap on settings.
int log_count(const std::string& text) {
    const auto& lines = engine::sessionRecord().logLines();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const LogLine& line) { return line.text == text; }));
}

// Only requests the host served are counted; a refused one leaves the number as it was.
int interstitials() {
    const auto& requests = engine::sessionRecord().hostRequests();
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const HostRequest& r) {
        return r.method == "showInterstitial" && r.served;
    }));
}

// The item is a pointer to member, so one static table serves whichever salon is current; the
// tests replace their salon pointer after each scene change.
struct ItemRow {
    MenuItemRef Level_Screen_1::*item;
    const char* image;
    int tag;
    // The menu sits at height 512, so 200 here is shown at 712. Settings has 300 both ways,
    // because it doesn't move.
    double open_y;  // offset from the menu when the column is out; closed, every item sits at 300
};

// In the order the menu holds and draws them: settings last, on top of the closed stack.
const ItemRow kItems[] = {
    {&Level_Screen_1::restart_item, "Refresh.png", 1004, 0},
    {&Level_Screen_1::sound_item, "music_on.png", 1003, 100},
    {&Level_Screen_1::home_item, "home.png", 1002, 200},
    {&Level_Screen_1::settings_item, "setting.png", 1001, 300},
};

// Runs every test below once per screen, starting in a fresh salon. The salon pointer isn't owned
// and goes stale when the scene changes, so a test that leaves the salon must fetch the new one
// before using it.
class TopMenu : public testing::TestWithParam<Screen> {
  protected:
    TopMenu() : world(GetParam().width, GetParam().height) {}
    void SetUp() override {
        salon = world.enter_salon();
        ASSERT_NE(salon, nullptr);
    }
    // Only x is scaled: on the 0.75 screen design x 84 becomes 63, while y stays as given.
    Vec2 design(double x, double y) const {
        return Vec2(static_cast<float>(x * static_cast<double>(GetParam().scale_x)), static_cast<float>(y));
    }
    void expect_at(const Node* node, double x, double y) const {
        Vec2 expected = design(x, y);
        EXPECT_NEAR(node->position().x, expected.x, 1e-3f);
        EXPECT_NEAR(node->position().y, expected.y, 1e-3f);
    }
    // The three items under the settings button: at their open places and enabled, or stacked and not.
    void expect_column(bool open) const {
        for (const ItemRow& row : kItems) {
            // Settings (tag 1001) is left out: it stays at 300 and enabled in both states.
            if (row.tag == 1001) continue;
            SCOPED_TRACE(row.image);
            const MenuItemImage* item = (salon->*row.item).get();
            expect_at(item, -300, open ? row.open_y : 300);
            EXPECT_EQ(item->isEnabled(), open);
        }
        EXPECT_EQ(salon->settings_closed, !open);
    }
    // Flips the sound and leaves the column closed. It must start closed too: the sound item takes
    // taps only while the column is out, and the first tap on settings would otherwise shut it.
    // Calling it twice restores the setting.
    void switch_sound() {
        world.tap(salon->settings_item.get());
        world.settle();
        world.tap(salon->sound_item.get());
        world.tap(salon->settings_item.get());
        world.settle();
    }

    GameWorld world;
    Level_Screen_1* salon = nullptr;
};

TEST_P(TopMenu, BuiltClosedWithSettingsOnTop) {
    Menu* menu = salon->top_menu.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->parent(), salon);
    EXPECT_EQ(menu->localZOrder(), 9);
    EXPECT_FLOAT_EQ(menu->position().x, 384.0f * GetParam().scale_x);
    EXPECT_FLOAT_EQ(menu->position().y, 512.0f);

    const auto& children = menu->children();
    ASSERT_EQ(children.size(), 4u);
    // Halfway between the screen's x scale and 1: 0.75 gives 0.875, and 1.0 stays 1.0.
    const float item_scale = (GetParam().scale_x + 1.0f) / 2;
    for (std::size_t i = 0; i < 4; ++i) {
        const ItemRow& row = kItems[i];
        SCOPED_TRACE(row.image);
        MenuItemImage* item = (salon->*row.item).get();
        ASSERT_NE(item, nullptr);
        // The child order matters, not just the set: all four items end up at the same spot, and
        // the last child is drawn on top.
        EXPECT_EQ(children[i].get(), item);
        EXPECT_EQ(item->tag(), row.tag);
        EXPECT_FLOAT_EQ(item->scaleX(), item_scale);
        EXPECT_FLOAT_EQ(item->scaleY(), item_scale);
        ASSERT_NE(item->normalImage(), nullptr);
        EXPECT_EQ(item->normalImage()->textureName(), row.image);
    }
    EXPECT_TRUE(salon->settings_item->isEnabled());
    expect_at(salon->settings_item.get(), -300, 300);

    // Disabled at once, while the three still slide up under the settings button.
    world.driver.frames(12);
    // One action still running on each item shows that the slide isn't over, so the items were
    // disabled before its end and not by it.
    for (MenuItemImage* item : {salon->home_item.get(), salon->sound_item.get(), salon->restart_item.get()}) {
        EXPECT_FALSE(item->isEnabled());
        EXPECT_EQ(item->numberOfRunningActions(), 1);
    }
    // Restart travels from 0 to 300 and home from 200 to 300, so these bounds show that the first
    // has set off and the second hasn't arrived.
    EXPECT_GT(salon->restart_item->position().y, 0.0f);
    EXPECT_LT(salon->home_item->position().y, 300.0f);
    world.settle();
    expect_column(false);
    // Where the player sees the settings button: design (84, 812).
    Vec2 shown = menu->convertToWorldSpace(salon->settings_item->position());
    // Menu centre plus item offset: 384 - 300 = 84 and 512 + 300 = 812. At scale 0.75, x is 288 -
    // 225 = 63.
    EXPECT_NEAR(shown.x, design(84, 812).x, 1e-3f);
    EXPECT_NEAR(shown.y, 812.0f, 1e-3f);
}

TEST_P(TopMenu, ConstructionWithSoundOnResumesTheMusicAtFullVolume) {
    // The salon made in SetUp did it; a second one must do it again.
    AudioMark mark;
    // The mark is set before this entry, so the counts below cover the second construction alone.
    salon = world.enter_salon();
    EXPECT_EQ(mark.count("resume_music"), 1);
    EXPECT_EQ(mark.count("pause_music"), 0);
    EXPECT_EQ(mark.count("play_effect"), 0);
    EXPECT_FLOAT_EQ(AudioEngine::instance().effectsVolume(), 1.0f);
    EXPECT_EQ(salon->sound_item->normalImage()->textureName(), "music_on.png");
}

TEST_P(TopMenu, TapsOnTheSlidingItemsDoNothing) {
    AudioMark mark;
    // The home and restart items on their way up, a few frames after construction.
    world.driver.frames(3);
    // There is no settle before these taps: once the slide is over, both items lie under settings,
    // which would take the tap instead.
    world.tap(salon->restart_item.get());
    world.tap(salon->home_item.get());
    world.driver.frames(2);
    EXPECT_EQ(mark.count("play_effect", "Tap_Sound.mp3"), 0);
    EXPECT_FALSE(Director::instance().isInTransition());
    EXPECT_EQ(running_layer<Level_Screen_1>(), salon);
}

TEST_P(TopMenu, SettingsOpensAndClosesTheColumn) {
    world.settle();
    AudioMark mark;
    world.tap(salon->settings_item.get());
    // Opening logs tag=1 and closing logs tag=0, so these two counts tell which way the tap went.
    EXPECT_EQ(log_count("tag=1"), 1);
    EXPECT_EQ(log_count("tag=0"), 0);
    EXPECT_EQ(mark.count("play_effect", "Button.mp3"), 1);
    // Enabled as the slide starts.
    EXPECT_FALSE(salon->settings_closed);
    EXPECT_TRUE(salon->home_item->isEnabled());
    world.settle();
    expect_column(true);
    // The column as the player sees it, in design units: (84, 712), (84, 612), (84, 512).
    for (auto [item, y] : {std::pair{salon->home_item.get(), 712.0},
                           {salon->sound_item.get(), 612.0},
                           {salon->restart_item.get(), 512.0}}) {
        // Item positions are relative to the menu, so they're converted before being compared with
        // screen places: home is 512 + 200 = 712.
        Vec2 shown = salon->top_menu->convertToWorldSpace(item->position());
        EXPECT_NEAR(shown.x, design(84, y).x, 1e-3f);
        EXPECT_NEAR(shown.y, y, 1e-3f);
    }

    world.tap(salon->settings_item.get());
    EXPECT_EQ(log_count("tag=0"), 1);
    EXPECT_EQ(mark.count("play_effect", "Button.mp3"), 2);
    // Disabled as the slide starts.
    EXPECT_TRUE(salon->settings_closed);
    EXPECT_FALSE(salon->home_item->isEnabled());
    world.settle();
    expect_column(false);
}

TEST_P(TopMenu, ATapDuringTheOpeningSlideClosesTheColumnAgain) {
    world.settle();
    world.tap(salon->settings_item.get());
    world.driver.frames(8);
    // Eight frames in, the column is still moving but already counts as open, so this tap has to
    // close it and take over from the opening slide.
    world.tap(salon->settings_item.get());
    EXPECT_EQ(log_count("tag=1"), 1);
    EXPECT_EQ(log_count("tag=0"), 1);
    world.settle();
    expect_column(false);
    // An opening slide left running beside the closing one would show up here as an unfinished
    // action.
    for (MenuItemImage* item : {salon->home_item.get(), salon->sound_item.get(), salon->restart_item.get()})
        EXPECT_EQ(item->numberOfRunningActions(), 0);
}

TEST_P(TopMenu, SoundOffIsHeardOnceAndSoundOnRestoresTheAudio) {
    // No settle is needed first: settings is enabled from construction on, even while the other
    // items still slide.
    world.tap(salon->settings_item.get());
    world.settle();

    // Set after the column is open, so the Button.mp3 of the settings tap stays out of the total
    // of one effect below.
    AudioMark off;
    world.tap(salon->sound_item.get());
    // The tap that turns the sound off is still heard, because the setting before the switch
    // decides; the tap that turns it on again is silent for the same reason.
    EXPECT_EQ(off.count("play_effect"), 1);
    EXPECT_EQ(off.count("play_effect", "Tap_Sound.mp3"), 1);
    for (const AudioCall& call : off.calls()) {
        if (call.op != "play_effect") continue;
        EXPECT_FALSE(call.loop);
        EXPECT_FLOAT_EQ(call.pitch, 1.0f);
        EXPECT_FLOAT_EQ(call.pan, 0.0f);
        EXPECT_FLOAT_EQ(call.gain, 1.0f);
    }
    EXPECT_EQ(off.count("pause_music"), 1);
    EXPECT_EQ(off.count("effects_volume"), 1);
    EXPECT_FLOAT_EQ(AudioEngine::instance().effectsVolume(), 0.0f);
    EXPECT_EQ(MUSIC, 0);
    EXPECT_EQ(salon->sound_item->normalImage()->textureName(), "music_off.png");

    AudioMark on;
    world.tap(salon->sound_item.get());
    EXPECT_EQ(on.count("play_effect"), 0);
    EXPECT_EQ(on.count("resume_music"), 1);
    EXPECT_EQ(on.count("effects_volume"), 1);
    EXPECT_FLOAT_EQ(AudioEngine::instance().effectsVolume(), 1.0f);
    EXPECT_EQ(MUSIC, 1);
    EXPECT_EQ(salon->sound_item->normalImage()->textureName(), "music_on.png");
}

// Home, the back key and restart, each with the sound off: no sound on the way, sound still off after.
struct LeaveRow {
    const char* name;
    // A plain function pointer, so the rows can't capture anything; the salon is passed in because
    // each row gets a new one.
    void (*leave)(GameWorld& world, Level_Screen_1& salon);
    bool lands_in_salon;
};

const LeaveRow kLeaveRows[] = {
    {"home",
     [](GameWorld& world, Level_Screen_1& salon) {
         world.tap(salon.settings_item.get());
         world.settle();
         world.tap(salon.home_item.get());
     },
     false},
    {"back key",
     [](GameWorld& world, Level_Screen_1&) {
         // The key needs no open menu. The one frame after it lets the scene change begin before
         // the caller checks for a transition.
         world.driver.key(kKeyBack);
         world.driver.frames(1);
     },
     false},
    {"restart",
     [](GameWorld& world, Level_Screen_1& salon) {
         world.tap(salon.settings_item.get());
         world.settle();
         world.tap(salon.restart_item.get());
     },
     true},
};

TEST_P(TopMenu, LeavingWithSoundOffStaysSilentAndKeepsItOff) {
    for (const LeaveRow& row : kLeaveRows) {
        SCOPED_TRACE(row.name);
        salon = world.enter_salon();
        ASSERT_NE(salon, nullptr);
        world.settle();
        // This toggles, so it turns the sound off only if MUSIC is 1 on entry; the end of each
        // pass restores that for the next row.
        switch_sound();
        ASSERT_EQ(MUSIC, 0);
        // Read after entering the salon, so that a request made on the way in isn't counted
        // against the restart.
        const int asked = interstitials();

        // Set after the switch, whose own tap is audible. From here even the settings tap that
        // opens the column must be silent.
        AudioMark mark;
        row.leave(world, *salon);
        EXPECT_TRUE(Director::instance().isInTransition());
        world.driver.frames(20);  // still fading
        EXPECT_TRUE(Director::instance().isInTransition());
        world.settle();
        ASSERT_FALSE(Director::instance().isInTransition());

        EXPECT_EQ(mark.count("play_effect"), 0);
        EXPECT_EQ(MUSIC, 0);
        if (row.lands_in_salon) {
            Level_Screen_1* next = running_layer<Level_Screen_1>();
            ASSERT_NE(next, nullptr);
            EXPECT_NE(next, salon);
            EXPECT_EQ(interstitials(), asked + 1);
            EXPECT_EQ(next->sound_item->normalImage()->textureName(), "music_off.png");
            // The new salon applies the stored setting while it is built: it pauses the music once
            // and never resumes it.
            EXPECT_EQ(mark.count("pause_music"), 1);
            EXPECT_EQ(mark.count("resume_music"), 0);
            EXPECT_FLOAT_EQ(AudioEngine::instance().effectsVolume(), 0.0f);
        } else {
            EXPECT_NE(running_layer<HelloWorld>(), nullptr);
            EXPECT_EQ(running_layer<Level_Screen_1>(), nullptr);
            // and the next salon keeps it off
            Level_Screen_1* next = world.enter_salon();
            // The mark is still the one set before leaving, so the silence checked below covers
            // the way home and this new entry together.
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->sound_item->normalImage()->textureName(), "music_off.png");
            EXPECT_FLOAT_EQ(AudioEngine::instance().effectsVolume(), 0.0f);
            EXPECT_EQ(mark.count("play_effect"), 0);
            EXPECT_EQ(mark.count("resume_music"), 0);
        }
        // sound on again for the next row
        salon = running_layer<Level_Screen_1>();
        ASSERT_NE(salon, nullptr);
        world.settle();
        switch_sound();
        ASSERT_EQ(MUSIC, 1);
    }
}

TEST_P(TopMenu, HomeAndRestartWithSoundOnPlayTheTap) {
    world.settle();
    AudioMark mark;
    world.tap(salon->settings_item.get());
    world.settle();
    world.tap(salon->restart_item.get());
    world.settle();
    // The settings taps play Button.mp3, so only the restart tap counts here; the home tap later
    // brings the total to two.
    EXPECT_EQ(mark.count("play_effect", "Tap_Sound.mp3"), 1);
    salon = running_layer<Level_Screen_1>();
    ASSERT_NE(salon, nullptr);
    // the new salon starts closed again
    world.settle();
    expect_column(false);

    world.tap(salon->settings_item.get());
    world.settle();
    world.tap(salon->home_item.get());
    world.settle();
    EXPECT_EQ(mark.count("play_effect", "Tap_Sound.mp3"), 2);
    EXPECT_NE(running_layer<HelloWorld>(), nullptr);
}

TEST_P(TopMenu, BackKeyAloneGoesHome) {
    world.settle();
    // Menu and Enter are sent first to show that the salon ignores them.
    world.driver.key(kKeyMenu);
    world.driver.key(kKeyEnter);
    world.driver.frames(1);
    EXPECT_FALSE(Director::instance().isInTransition());
    EXPECT_EQ(running_layer<Level_Screen_1>(), salon);

    AudioMark mark;
    world.driver.key(kKeyBack);
    world.settle();
    EXPECT_NE(running_layer<HelloWorld>(), nullptr);
    // The sound is on here, yet leaving by the key plays nothing, unlike the home item, which
    // plays Tap_Sound.mp3.
    EXPECT_EQ(mark.count("play_effect"), 0);
}

TEST_P(TopMenu, RestartResumesAPausedRunner) {
    Director::instance().pause();
    // Called directly instead of through a tap, and checked before any frame runs, so it must be
    // the call itself that resumes the director.
    salon->restartgame(salon->restart_item.get());
    EXPECT_FALSE(Director::instance().isPaused());
    world.settle();
    Level_Screen_1* next = running_layer<Level_Screen_1>();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, salon);
}

// The second screen's x scale is its shape against the design's: (1080 / 1920) / (768 / 1024) =
// 0.5625 / 0.75 = 0.75.
INSTANTIATE_TEST_SUITE_P(Screens, TopMenu,
                         testing::Values(Screen{768, 1024, 1.0f}, Screen{1080, 1920, 0.75f}), screen_name);

// Title, salon, home, salon: the way a player goes, through the title's play button.
TEST(TopMenuRoundTrip, TwoVisitsGiveTwoIndependentSalons) {
    GameWorld world(768, 1024);
    // Returns null when the title isn't the running layer, when it has no play button, or when the
    // tap didn't lead to a salon; the callers assert on it.
    auto play = [&]() -> Level_Screen_1* {
        HelloWorld* title = running_layer<HelloWorld>();
        if (!title || !title->play_btn) return nullptr;
        world.driver.frames(150);  // the play button slides in during the first two seconds
        world.tap(title->play_btn.get());
        world.settle();
        return running_layer<Level_Screen_1>();
    };

    Level_Screen_1* first = play();
    ASSERT_NE(first, nullptr) << "the title's play button did not open the salon";
    EXPECT_EQ(interstitials(), 1);
    // Some progress that must not survive the visit.
    first->phase = 3;
    first->shampoo_left_done = 1;
    first->left_dust->setOpacity(10);

    world.settle();
    world.tap(first->settings_item.get());
    world.settle();
    world.tap(first->home_item.get());
    world.settle();
    ASSERT_NE(running_layer<HelloWorld>(), nullptr);

    Level_Screen_1* second = play();
    ASSERT_NE(second, nullptr);
    // One request per entry from the title: two visits make two, so going home in between added
    // none.
    EXPECT_EQ(interstitials(), 2);
    EXPECT_EQ(second->phase, 1);
    EXPECT_EQ(second->shampoo_left_done, 0);
    EXPECT_EQ(second->left_dust->opacity(), 255);
    EXPECT_TRUE(second->settings_closed);
}

}  // namespace
