// The title scene through the scenario runner: its layout on two screen shapes, its animations and the
// play button's slide, and what each tap and key does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/host.h"
#include "platform/core/log.h"
#include "platform/core/session_record.h"
#include "title/hello_world.h"
#include "tools/runner/script_runner.h"

using namespace engine;
using salon_script::kOk;
using salon_script::Session;

namespace {

// Drives the game through script text in a Session and looks at the result in two ways: by name
// through session.value, or directly on the live HelloWorld node. The tests rely on script time,
// so nothing moves between two run calls.
class TitleTest : public ::testing::Test {
  protected:
    // Launches on a screen of w x h pixels and runs no frame yet.
    void launch(int w = 768, int h = 1024) {
        // The screen size has to come before launch, because the title takes its scales from the
        // visible size when it is built.
        std::string script = "screen " + std::to_string(w) + " " + std::to_string(h) + "\nlaunch\n";
        ASSERT_EQ(session.run(script), kOk) << session.lastErrors();
    }
    // ASSERT needs a function returning void, and a failure here leaves only this helper: the
    // calling test goes on with its next line.
    void run(const std::string& script) { ASSERT_EQ(session.run(script), kOk) << session.lastErrors(); }

    // Looks only at the direct children of the running scene, and gives null when none is the
    // title. During the fade the running scene is the transition, so PlayBouncesUniformly goes
    // through outScene instead.
    static HelloWorld* title() {
        Scene* scene = Director::instance().runningScene();
        if (!scene) return nullptr;
        for (const Ptr<Node>& child : scene->children())
            if (auto* layer = dynamic_cast<HelloWorld*>(child.get())) return layer;
        return nullptr;
    }
    long long count(const std::string& name) const { return session.value(name).get<long long>(); }
    // A value that is not a string becomes "(none)", so a comparison fails with a readable text
    // instead of a JSON exception.
    std::string scene() const {
        nlohmann::json s = session.value("scene");
        return s.is_string() ? s.get<std::string>() : "(none)";
    }
    std::vector<std::string> touchLog() const {
        std::vector<std::string> lines;
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        for (const LogLine& line : engine::sessionRecord().logLines())
            if (line.text.rfind("x==>", 0) == 0) lines.push_back(line.text);
        return lines;
    }

    // GoogleTest builds a new fixture object for every test, so each one begins with its own
    // session.
    Session session{{SALON_ASSET_DIR}};
};

// ---- layout ----

struct NodeRow {
    // Must equal the name that visit_members reports, since member() finds the node by it.
    const char* member;
    const char* picture;  // texture name, or particle definition
    double x, y;          // design position; layer points when `fixed`
    int z;
    // Fixed rows are compared without scaling: more_btn stays at x 50 on the narrow screen too,
    // where a design x of 50 would become 37.5.
    bool fixed;    // kept at its layer spot instead of the design convention
    float sx, sy;  // multiples of (scale_x, scale_y); uniform rows use sy for both
    bool uniform;
};

// Row order matters: among rows of equal z it is the expected drawing order. The title and the
// play button are listed where they start, not where they end: y 1765.58 is 1000 above the final
// 765.58, and x 1592.98 is 1200 right of the final 392.98.
const NodeRow kLayout[] = {
    {"main_bg", "mainscreen_bg.png", 384, 512, 0, false, 1, 1, false},
    {"back_stars", "Back_Stars.plist", 384, 512, 0, false, 1, 1, false},
    {"main_item_1", "mainscreen_item_1.png", 542.738892, 455.093475, 0, false, 1, 1, false},
    {"main_cat", "mainscreen_cat.png", 474.850372, 323.309937, 0, false, 1, 1, false},
    {"main_item_2", "mainscreen_item_2.png", 542.738892, 455.093475, 0, false, 1, 1, false},
    {"main_item_3", "mainscreen_item_3.png", 542.738892, 455.093475, 0, false, 1, 1, false},
    {"main_dryer_particles", "main_drayer_part.plist", 460, 575, 0, false, 1, 1, false},
    {"main_character", "mainscreen_charector.png", 261.201294, 410.167267, 0, false, 1, 1, false},
    {"main_eye", "mainscreen_eye_1.png", 164.360352, 706.680298, 0, false, 1, 1, false},
    {"main_title", "mainscreen_title.png", 512.788025, 1765.583496, 3, false, 1, 1, false},
    {"play_btn", "mainscreen_play_btn.png", 1592.984833, 159.578857, 0, false, 0.8f, 0.8f, true},
    {"more_btn", "more.png", 50, 70, 10, true, 1, 0.8f, false},
    {"rate_btn", "star.png", 530, 70, 10, true, 1, 0.8f, false},
};

// Finds a node by its member name, or gives null when no name matches. visit_members hands over
// members of different types, so the requires test keeps those without get() from being compiled
// into the pointer assignment.
Node* member(HelloWorld& layer, const std::string& name) {
    Node* found = nullptr;
    layer.visit_members([&](const char* n, auto& value) {
        if constexpr (requires { value.get(); }) {
            if (name == n) found = value.get();
        }
    });
    return found;
}

// Sprites and particle systems keep their file name in different places; the fallback text makes a
// node of another kind fail the comparison visibly.
std::string pictureOf(Node* node) {
    if (auto* sprite = dynamic_cast<Sprite*>(node)) return sprite->textureName();
    if (auto* particles = dynamic_cast<ParticleSystem*>(node)) return particles->definitionFile();
    return "(not a sprite)";
}

class TitleLayout : public TitleTest, public ::testing::WithParamInterface<std::pair<int, int>> {};

// Every node as built, before any action has moved it. At 1080 x 1920 scale_x is 0.75: the two small
// buttons stay at layer x 50 and 530, everything else moves with the design convention.
TEST_P(TitleLayout, EveryNodeAsBuilt) {
    auto [w, h] = GetParam();
    // No frame has run after this, so the slides and pulses have not yet changed the values
    // compared below.
    launch(w, h);
    HelloWorld* layer = title();
    ASSERT_NE(layer, nullptr);
    const float sx = layer->scale_x, sy = layer->scale_y;
    // The 1080 x 1920 screen shows 576 x 1024 points, which gives 576 / 768 = 0.75; the 768 x 1024
    // screen gives 1.
    EXPECT_FLOAT_EQ(sx, static_cast<float>(Director::instance().visibleSize().width / 768.0));
    EXPECT_FLOAT_EQ(sy, 1.0f);

    std::vector<Node*> order;
    for (const NodeRow& row : kLayout) {
        SCOPED_TRACE(row.member);
        Node* node = member(*layer, row.member);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->parent(), layer);
        EXPECT_EQ(pictureOf(node), row.picture);
        // The product is formed in double and narrowed once, because the positions are compared
        // exactly below. For main_bg on the narrow screen that is 384 * 0.75 = 288.
        Vec2 expected = row.fixed ? Vec2(float(row.x), float(row.y))
                                  : Vec2(float(row.x * double(sx)), float(row.y * double(sy)));
        EXPECT_EQ(node->position(), expected);
        EXPECT_EQ(node->localZOrder(), row.z);
        // Uniform rows take the vertical scale on both axes, so the play button stays 0.8 by 0.8
        // on the narrow screen, where the background becomes 0.75 by 1.
        if (row.uniform) {
            EXPECT_FLOAT_EQ(node->scaleX(), row.sy * sy);
            EXPECT_FLOAT_EQ(node->scaleY(), row.sy * sy);
        } else {
            EXPECT_FLOAT_EQ(node->scaleX(), row.sx * sx);
            EXPECT_FLOAT_EQ(node->scaleY(), row.sy * sy);
        }
        // The ASSERT above guarantees one entry per row, so order[i] and kLayout[i] describe the
        // same node further down.
        order.push_back(node);
    }
    // Equal z-orders draw in the order the table adds them.
    std::vector<Node*> drawn;
    // Children that are not in the table are skipped, so they may stand between the listed ones
    // without failing the order check.
    for (const Ptr<Node>& child : layer->children())
        if (std::find(order.begin(), order.end(), child.get()) != order.end()) drawn.push_back(child.get());
    // Built by taking the z values from low to high and the table order within each. A row with a
    // z other than 0, 3 or 10 would be left out here and fail the comparison, so extend the list
    // together with the table.
    std::vector<Node*> expectedOrder;
    for (int z : {0, 3, 10})
        for (std::size_t i = 0; i < order.size(); ++i)
            if (kLayout[i].z == z) expectedOrder.push_back(order[i]);
    EXPECT_EQ(drawn, expectedOrder);
}

INSTANTIATE_TEST_SUITE_P(Screens, TitleLayout,
                         ::testing::Values(std::pair{768, 1024}, std::pair{1080, 1920}));

TEST_F(TitleTest, PhoneScreenKeepsTheSmallButtonsAtTheirLayerSpots) {
    launch(1080, 1920);
    // After 2.5 s both slides are over, so these are resting places: the play button is at
    // 392.984833 * 0.75 = 294.738625, while the two small buttons keep their unscaled x.
    run("wait 2.5\n"
        "expect visible_size == [576,1024]\n"
        "expect rate_btn.x == 530\nexpect rate_btn.y == 70\nexpect more_btn.x == 50\n"
        "expect rate_btn.sx == 0.75\nexpect rate_btn.sy == 0.8\n"
        "expect main_bg.x == 288\nexpect main_cat.x == 356.137779\n"
        "expect play_btn.x == 294.738625\nexpect main_title.y == 765.583496\n");
    // In design units the rate button sits at 530 / 0.75.
    EXPECT_NEAR(title()->rate_btn->position().x / title()->scale_x, 706.67f, 0.01f);
}

// ---- the rate button on tall screens ----

struct RateScreen {
    int width, height;  // pixels
    bool at_its_spot;   // the layer spot (530, 70) fits; otherwise the button stands in from the right edge
};

class TitleRateButton : public TitleTest, public ::testing::WithParamInterface<RateScreen> {};

// On the 20:9 and taller phones the visible width (461 and 499 points) ends before x 530: the button must
// still be whole on screen, as far from the right edge as the more-games box is from the left, and work.
TEST_P(TitleRateButton, IsWholeOnScreenAndTapsToOneRateRequest) {
    const RateScreen& c = GetParam();
    launch(c.width, c.height);
    run("wait 0.2\n");
    HelloWorld* layer = title();
    ASSERT_NE(layer, nullptr);
    const float left = Director::instance().visibleOrigin().x;
    const float right = left + Director::instance().visibleSize().width;
    // Both the edge checks and the tap use this box, so the tap lands on the button wherever the
    // screen shape has put it.
    const Rect box = layer->rate_btn->boundingBox();
    EXPECT_GE(box.minX(), left);
    EXPECT_LE(box.maxX(), right);
    EXPECT_GE(box.minY(), 0.0f);
    EXPECT_LE(box.maxY(), 1024.0f);
    EXPECT_EQ(layer->rate_btn->position().y, 70.0f);
    if (c.at_its_spot) {
        EXPECT_EQ(layer->rate_btn->position().x, 530.0f);
    } else {
        // The gaps at the two edges are compared, not the positions, so the check holds for
        // whatever width the screen shows. At 1080 x 2400 that is 1024 * 1080 / 2400 = 460.8
        // points, well short of 530.
        EXPECT_NEAR(right - box.maxX(), layer->more_btn->boundingBox().minX() - left, 0.001f);
    }

    char tap[64];
    std::snprintf(tap, sizeof tap, "tap %.3f %.3f\nwait 0.5\n", box.midX(), box.midY());
    run(tap);
    EXPECT_EQ(count("count.effect.Button.mp3"), 1);
    const auto& requests = engine::sessionRecord().hostRequests();
    // Has to stop the test on a wrong count, since the next line reads the first element.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "openRateGame");
    EXPECT_EQ(scene(), "title");
}

INSTANTIATE_TEST_SUITE_P(Screens, TitleRateButton,
                         ::testing::Values(RateScreen{768, 1024, true}, RateScreen{1080, 1920, true},
                                           RateScreen{1080, 2400, false}, RateScreen{1440, 2960, false}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, hence an
                             // x between the numbers, as in 1080x2400.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// ---- animations and the play button's slide ----

TEST_F(TitleTest, EyeBlinksThroughItsFiveFramesForever) {
    launch();
    std::vector<std::string> seen;
    // The samples fall at 0.15, 0.45, 0.75 s and so on, as far from a picture change as possible,
    // so a frame of rounding cannot pick the neighbour.
    run("wait 0.15\n");  // then sample in the middle of every 0.3 s picture
    for (int step = 0; step < 8; ++step) {
        seen.push_back(title()->main_eye->textureName());
        run("wait 0.3\n");
    }
    std::vector<std::string> expected;
    // Eight samples cover one round of five and the first three of the next, which shows the blink
    // starting over.
    for (int k : {1, 2, 3, 4, 5, 1, 2, 3}) expected.push_back("mainscreen_eye_" + std::to_string(k) + ".png");
    EXPECT_EQ(seen, expected);
}

TEST_F(TitleTest, TitleDropsInThenKeepsBreathingAndRocking) {
    launch();
    run("wait 0.3\n");
    EXPECT_GT(title()->main_title->position().y, 1024.0f) << "still above the screen";
    // That makes 1.6 s since launch, when the drop must have ended at its exact resting place.
    run("wait 1.3\nexpect main_title.x == 512.788025\nexpect main_title.y == 765.583496\n");

    // The scale limits start the wrong way round, so the first sample replaces them. The rotation
    // limits can start at 0 because the swing goes to both sides of it.
    float minRotation = 0, maxRotation = 0, minScale = 1, maxScale = 0;
    // Five seconds, one frame at a time, so the extremes are caught within the tolerances below
    // and a shift of position in a single frame would be seen.
    for (int frame = 0; frame < 5 * 60; ++frame) {
        run("frames 1\n");
        const Sprite& t = *title()->main_title;
        EXPECT_EQ(t.position(), Vec2(512.788025f, 765.583496f));
        minRotation = std::min(minRotation, t.rotation());
        maxRotation = std::max(maxRotation, t.rotation());
        minScale = std::min(minScale, t.scaleX());
        maxScale = std::max(maxScale, t.scaleX());
    }
    EXPECT_NEAR(minRotation, -2.0f, 0.05f);
    EXPECT_NEAR(maxRotation, 2.0f, 0.05f);
    EXPECT_NEAR(minScale, 0.9f, 0.005f);
    EXPECT_NEAR(maxScale, 1.0f, 0.005f);
}

TEST_F(TitleTest, PlayButtonIsOffScreenForASecondAndInPlaceByTwo) {
    launch();
    for (int frame = 0; frame < 60; ++frame) {
        run("frames 1\n");
        Rect box = title()->play_btn->boundingBox();
        // The left edge of the box is compared, not the centre, so no part of the button may show
        // during the first 60 frames. The ASSERT ends the test at the first frame that fails.
        ASSERT_GT(box.minX(), 768.0f) << "visible at frame " << frame + 1;
    }
    // Now 1.55 s after launch: the button must lie strictly between its start at 1592.98 and its
    // end at 392.98.
    run("wait 0.55\n");
    float x = title()->play_btn->position().x;
    EXPECT_LT(x, 1592.98f) << "moving by 1.5 s";
    EXPECT_GT(x, 392.98f);
    // At 2.05 s the slide is over, and the 3 s that follow show that the pulse leaves the x
    // position alone.
    run("wait 0.5\nexpect play_btn.x == 392.984833\nexpect play_btn.y == 159.578857\n");
    run("wait 3\nexpect play_btn.x == 392.984833\n");
}

TEST_F(TitleTest, PlayButtonPulses) {
    launch();
    // The limits start outside the possible range on both sides, so the first frame sets all four.
    // The axes are kept apart to show that the pulse treats them alike.
    float minX = 10, maxX = 0, minY = 10, maxY = 0;
    for (int frame = 0; frame < 4 * 60; ++frame) {
        run("frames 1\n");
        minX = std::min(minX, title()->play_btn->scaleX());
        maxX = std::max(maxX, title()->play_btn->scaleX());
        minY = std::min(minY, title()->play_btn->scaleY());
        maxY = std::max(maxY, title()->play_btn->scaleY());
    }
    EXPECT_NEAR(maxX, 1.1f, 0.01f);
    EXPECT_NEAR(maxY, 1.1f, 0.01f);
    EXPECT_NEAR(minX, 0.8f, 0.01f) << "starts at the uniform 0.8";
    EXPECT_NEAR(minY, 0.8f, 0.01f);
}

// ---- taps and keys ----

TEST_F(TitleTest, TapOnThePlayButtonsFinalSpotBeforeItArrivesDoesNothing) {
    launch();
    // The taps come at 0.5 and 0.8 s, while the button is still right of the screen: a hit counts
    // where the button is, not where it will stop.
    run("wait 0.5\ntap 392.984833 159.578857\nwait 0.3\ntap 392.984833 159.578857\nwait 0.1\n");
    EXPECT_EQ(scene(), "title");
    EXPECT_EQ(count("count.effect.Button.mp3"), 0);
    EXPECT_EQ(count("count.host.showInterstitial"), 0);
    // Runs past both taps for a second, so a scene change started late would show.
    run("wait 1\n");
    EXPECT_EQ(scene(), "title");
}

TEST_F(TitleTest, PlayOpensTheSalonThroughAFade) {
    launch();
    // By 2.5 s the button has come to rest, so its final coordinates hit it.
    run("wait 2.5\ntap 392.984833 159.578857\n");
    EXPECT_EQ(count("count.effect.Button.mp3"), 1);
    EXPECT_EQ(count("count.host.showInterstitial"), 1) << "the salon is built at the tap";
    EXPECT_EQ(scene(), "transition");
    // The transition still runs 0.3 s after the tap and is finished at 0.6 s, which brackets the
    // length of the fade.
    run("wait 0.3\nexpect scene == transition\nwait 0.3\nexpect scene == salon\n");
}

TEST_F(TitleTest, PlayBouncesUniformly) {
    launch();
    // Samples the bounce near its peak of 1.1, early enough that the fade still keeps the title
    // alive.
    run("wait 2.5\ntap 392.984833 159.578857\nwait 0.17\n");
    HelloWorld* layer = nullptr;
    // With the transition as running scene, title() does not reach the layer; the outgoing scene
    // still holds it. The pointer is good only until the fade ends, so no frame may run before it
    // is read.
    if (auto* fade = dynamic_cast<TransitionFade*>(Director::instance().runningScene());
        fade && fade->outScene())
        for (const Ptr<Node>& child : fade->outScene()->children())
            if (auto* t = dynamic_cast<HelloWorld*>(child.get())) layer = t;
    ASSERT_NE(layer, nullptr) << "the title still fades out";
    EXPECT_NEAR(layer->play_btn->scaleX(), 1.1f, 0.02f);
    EXPECT_FLOAT_EQ(layer->play_btn->scaleX(), layer->play_btn->scaleY());
}

TEST_F(TitleTest, TapOnTheMovingPlayButtonOpensTheSalon) {
    launch();
    run("wait 1\n");
    // The first frame of the slide on which the button is well inside the screen and still far from its end.
    Vec2 at;
    // Stops at the first x below 668. If that never happens in 60 frames, the last position stays
    // in the variable and the ASSERT after the loop reports it.
    for (int frame = 0; frame < 60; ++frame) {
        run("frames 1\n");
        at = title()->play_btn->position();
        if (at.x < 768.0f - 100.0f) break;
    }
    ASSERT_LT(at.x, 768.0f - 100.0f) << "on screen during the slide";
    // Keeps the tap more than 100 points from the final spot, so a hit test tied to that spot
    // would miss.
    ASSERT_GT(at.x, 392.985f + 100.0f) << "not yet in place";
    char tap[64];
    std::snprintf(tap, sizeof tap, "tap %.3f %.3f\n", at.x, at.y);
    run(tap);
    EXPECT_EQ(count("count.host.showInterstitial"), 1);
    run("wait 1\nexpect scene == salon\n");
}

struct ButtonCase {
    const char* label;
    // Serves as the sound setting and as the expected number of clicks: 1 gives one Button.mp3, 0
    // gives none.
    int music;
    double x, y;
    const char* method;
};

class TitleButtons : public TitleTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(TitleButtons, OneClickWithSoundOnAndOneHostRequest) {
    const ButtonCase& c = GetParam();
    launch();
    // Set after launch and before the tap, so the tap is handled under this setting.
    MUSIC = c.music;
    char tap[64];
    std::snprintf(tap, sizeof tap, "wait 0.2\ntap %g %g\nwait 0.5\n", c.x, c.y);
    run(tap);
    EXPECT_EQ(count("count.effect.Button.mp3"), c.music);
    EXPECT_EQ(count(std::string("count.host.") + c.method), 1);
    const auto& requests = engine::sessionRecord().hostRequests();
    EXPECT_EQ(requests.size(), 1u) << "no other request";
    // With the sound off no click may be in the record, which the count above settles; this loop
    // checks how a click is played and passes over other audio operations.
    for (const AudioCall& call : engine::sessionRecord().audioCalls()) {
        if (call.op != "play_effect") continue;
        EXPECT_EQ(call.file, "Button.mp3");
        EXPECT_FALSE(call.loop);
        EXPECT_EQ(call.pitch, 1.0f);
        EXPECT_EQ(call.pan, 0.0f);
        EXPECT_EQ(call.gain, 1.0f);
    }
    EXPECT_EQ(scene(), "title");
}

INSTANTIATE_TEST_SUITE_P(Buttons, TitleButtons,
                         ::testing::Values(ButtonCase{"more_on", 1, 50, 70, "OpenMoreGame"},
                                           ButtonCase{"more_off", 0, 50, 70, "OpenMoreGame"},
                                           ButtonCase{"rate_on", 1, 530, 70, "openRateGame"},
                                           ButtonCase{"rate_off", 0, 530, 70, "openRateGame"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(TitleTest, PlayWithSoundOffIsSilentButOpensTheSalon) {
    launch();
    MUSIC = 0;
    run("wait 2.5\ntap 392.984833 159.578857\nwait 1\nexpect scene == salon\n");
    EXPECT_EQ(count("count.effect.Button.mp3"), 0);
}

// The three hit tests do not exclude each other: a point inside two buttons sets off both.
TEST_F(TitleTest, APointInsideTwoButtonsSetsOffBoth) {
    launch();
    // Puts the more-games button on the spot of the rate button, so that one tap lies in both
    // boxes.
    title()->more_btn->setPosition(530, 70);
    run("wait 0.2\ntap 530 70\n");
    EXPECT_EQ(count("count.host.OpenMoreGame"), 1);
    EXPECT_EQ(count("count.host.openRateGame"), 1);
    // One click for each button that was hit, not one for the tap.
    EXPECT_EQ(count("count.effect.Button.mp3"), 2);
}

TEST_F(TitleTest, ATapElsewhereOnlyMovesTheTouchLocation) {
    launch();
    // Waits until the play button has stopped, so the point is clear of the three buttons in their
    // resting places.
    run("wait 2.5\ntap 700 900\n");
    EXPECT_EQ(title()->touch_location, Vec2(700, 900));
    EXPECT_TRUE(engine::sessionRecord().hostRequests().empty());
    EXPECT_EQ(count("count.effect.Button.mp3"), 0);
    EXPECT_EQ(scene(), "title");
}

TEST_F(TitleTest, BackKeyGoesToTheHostOtherKeysDoNothing) {
    launch();
    // Two other key codes go first; the single host request in the record then belongs to the back
    // key alone.
    run("wait 0.5\nkey 15\nkey 35\nkey back\nwait 0.5\n");
    EXPECT_EQ(count("count.host.BackButtonClicked"), 1);
    EXPECT_EQ(engine::sessionRecord().hostRequests().size(), 1u);
    EXPECT_EQ(count("count.effect.Button.mp3"), 0);
    EXPECT_EQ(scene(), "title");
}

TEST_F(TitleTest, EveryTouchEndLogsWhereTheFingerWasLifted) {
    // The narrow screen shows that the log holds layer points: a tap at x 100 is logged as 100,
    // not as a design value of 100 / 0.75.
    launch(1080, 1920);
    run("wait 0.2\ntap 100 200\ntap 50 70\ndown 10 20\nmove 200 400 5\nup 300.5 512\n");
    // The drag adds one line, for the point of lifting and not for where it began or moved
    // through. The tap at 50, 70 hits the more-games button and is logged all the same.
    EXPECT_EQ(touchLog(),
              (std::vector<std::string>{"x==>100.000000,y==>200.000000", "x==>50.000000,y==>70.000000",
                                        "x==>300.500000,y==>512.000000"}));
    EXPECT_EQ(title()->touch_location, Vec2(300.5f, 512));
}

}  // namespace
