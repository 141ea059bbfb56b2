// The recorder writes the script of a played session; replaying it gives the session's state.
#include "tools/runner/recorder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "fake_game_fixture.h"
#include "platform/core/director.h"
#include "platform/core/view.h"
#include "script/script_parser.h"
#include "tools/runner/script_runner.h"

namespace salon_script {
namespace {

using K = InputKind;

TEST(Recorder, ScriptText) {
    Session session(Options{}, fake_game::hooks());
    ASSERT_EQ(session.run("launch"), kOk);  // the view the recorder converts with: 768 x 1024, one to one
    Recorder recorder(768, 1024);
    recorder.record({K::kTouchBegan, {100, 824}, 0, 3});
    recorder.record({K::kTouchMoved, {110, 814}, 0, 4});  // a frame follows before the next event
    recorder.record({K::kTouchMoved, {120, 804}, 0, 7});
    recorder.record({K::kTouchMoved, {130.5f, 794.25f}, 0, 9});  // the finger lifts in the same frame
    recorder.record({K::kTouchEnded, {130.5f, 794.25f}, 0, 9});
    recorder.record({K::kKeyPressed, {}, 6, 10});
    recorder.record({K::kKeyReleased, {}, 6, 12});
    recorder.record({K::kKeyReleased, {}, 35, 12});
    recorder.record({K::kBackground, {}, 0, 20});
    recorder.record({K::kForeground, {}, 0, 20});
    recorder.record({K::kTouchBegan, {0, 0}, 0, 21});
    recorder.record({K::kTouchCancelled, {0, 0}, 0, 22});
    EXPECT_EQ(recorder.script(30),
              "# recorded input; salon-script replays it\n"
              "screen 768 1024\n"
              "launch\n"
              "frames 3\n"
              "down 100 200\n"
              "frames 1\n"
              "move 110 210\n"
              "frames 2\n"
              "move 120 220\n"
              "frames 1\n"
              "touchmove 130.5 229.75\n"
              "up 130.5 229.75\n"
              "frames 3\n"
              "key back\n"
              "key 35\n"
              "frames 8\n"
              "background\n"
              "foreground\n"
              "frames 1\n"
              "down 0 1024\n"
              "frames 1\n"
              "cancel 0 1024\n"
              "frames 8\n"
              "dump\n");
    EXPECT_TRUE(recorder.script(22, false).ends_with("\ncancel 0 1024\n"));
}

// Every pixel of a phone-shaped view, through the written point and the replay's conversion back to
// pixels, reaches the game as the point the recorded session saw.
TEST(Recorder, PointsReplayToTheSameLayerPoints) {
    Session session(Options{}, fake_game::hooks());
    ASSERT_EQ(session.run("screen 1080 1920\nlaunch"), kOk);
    const engine::GLView* view = engine::Director::instance().view();
    ASSERT_NE(view, nullptr);
    Recorder recorder(1080, 1920);
    int off = 0, tried = 0;
    for (int x = 0; x < 1080; x += 7) {
        for (int y = 0; y < 1920; y += 13) {
            for (float frac : {0.0f, 0.5f, 0.3f}) {
                engine::Vec2 pixels(float(x) + frac, float(y) + frac);
                engine::Vec2 p = recorder.pointFor(pixels);
                auto px = parseFloat(floatText(p.x));
                auto py = parseFloat(floatText(p.y));
                ASSERT_TRUE(px && py);
                ++tried;
                off +=
                    !(view->pixelsToPoints(view->pointsToPixels({*px, *py})) == view->pixelsToPoints(pixels));
            }
        }
    }
    EXPECT_EQ(off, 0) << "of " << tried;
}

// A synthetic session fed as raw device events, recorded at the same time, and its replay.
TEST(Recorder, ReplayGivesTheDirectRunsDump) {
    const InputEvent events[] = {
        {K::kTouchBegan, {540, 960}, 0, 5},
        {K::kTouchMoved, {550, 950}, 0, 6},
        {K::kTouchMoved, {560, 940}, 0, 6},
        {K::kTouchMoved, {570.5f, 930.25f}, 0, 9},
        {K::kTouchEnded, {570.5f, 930.25f}, 0, 9},
        {K::kKeyPressed, {}, 6, 12},
        {K::kKeyReleased, {}, 6, 14},
        {K::kTouchBegan, {3, 1917}, 0, 15},
        {K::kTouchCancelled, {3, 1917}, 0, 15},
        {K::kBackground, {}, 0, 20},
        {K::kForeground, {}, 0, 40},
        {K::kTouchBegan, {1079, 0}, 0, 41},
        {K::kTouchMoved, {1000, 100}, 0, 44},
        {K::kTouchEnded, {1000, 100}, 0, 47},
    };
    const long finalFrame = 120;

    std::string direct;
    std::string script;
    {
        Session session(Options{}, fake_game::hooks());
        ASSERT_EQ(session.run("screen 1080 1920\nlaunch"), kOk);
        Recorder recorder(1080, 1920);
        long frame = 0;
        for (const InputEvent& e : events) {
            ASSERT_EQ(session.run("frames " + std::to_string(e.frame - frame)), kOk);
            frame = e.frame;
            recorder.record(e);
            session.input(e);
        }
        ASSERT_EQ(session.run("frames " + std::to_string(finalFrame - frame)), kOk);
        direct = session.dumpLine() + "\n";
        script = recorder.script(finalFrame);
    }
    std::ostringstream out, err;
    {
        Session replay(Options{}, fake_game::hooks());
        EXPECT_EQ(replay.run(script, out, err), kOk) << err.str();
    }
    // The game only ever sees touches as points; the fake's raw pixel member may differ by a float step.
    auto withoutPixels = [](const std::string& dump) {
        nlohmann::json j = nlohmann::json::parse(dump);
        j["members"].erase("touch_pixels");
        return j;
    };
    EXPECT_EQ(withoutPixels(out.str()), withoutPixels(direct)) << script;
    EXPECT_NE(direct.find("\"moves\":4"), std::string::npos) << direct;
}

}  // namespace
}  // namespace salon_script
