// The runner against a stand-in game: touch conversion, the clock, launches, the state's shape, expect
// and the bad-script rules. The real game's end-to-end checks are in salon_script_test.cpp.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fake_game_fixture.h"
#include "script/script_parser.h"
#include "tools/runner/script_runner.h"

namespace salon_script {
namespace {

using nlohmann::json;

// What one run gives back: its status and everything it wrote to the two streams.
struct ScriptRun {
    Status status;
    std::string out, err;
};

// Uses the overload of run that writes to streams. Tests that care just about the status call
// run(script) and read the messages from lastErrors().
ScriptRun runScript(Session& session, const std::string& script) {
    std::ostringstream out, err;
    Status status = session.run(script, out, err);
    return {status, out.str(), err.str()};
}

// Each test gets a new fixture object and so a new session, but several runs inside one test share
// that session and its state.
class FakeSession : public ::testing::Test {
  protected:
    // The music switch is a global of the fake game and outlives a session, so a test that turned
    // it off would otherwise affect the next one.
    void SetUp() override { fake_game::music = 1; }
    Session session{Options{}, fake_game::hooks()};
};

// A point written in the script reaches the layer as that same point, at both screen shapes; the view
// pixels in between follow the fixed-height fit.
TEST_F(FakeSession, TouchConversion768x1024) {
    // No screen line is given, so the session uses its default size of 768 by 1024, where one
    // point is one pixel.
    ASSERT_EQ(session.run("launch\ntap 100 200"), kOk) << session.lastErrors();
    EXPECT_EQ(session.value("touch_location"), json::parse("[100,200]"));
    // Script points count y from the bottom and view pixels count it from the top: 1024 - 200 =
    // 824.
    EXPECT_EQ(session.value("touch_pixels"), json::parse("[100,824]"));
    EXPECT_EQ(session.value("visible_size"), json::parse("[768,1024]"));
    EXPECT_EQ(session.value("count.log.x==>100.000000,y==>200.000000"), 1);
}

TEST(FakeSessionScreens, TouchConversionAtEveryShape) {
    struct Case {
        int w, h;
        float x, y;
        float pixelX, pixelY;
        float visibleW;
    };
    // The height is always 1024 points, so the scale is h / 1024. For 1080 by 1920 that is 1.875:
    // x 50 becomes 93.75, y 70 becomes 1920 - 131.25 = 1788.75, and the visible width is 1080 /
    // 1.875 = 576. The top and bottom edges are included because the flip of y is easiest to get
    // wrong there.
    const Case cases[] = {
        {768, 1024, 0, 0, 0, 1024, 768},
        {768, 1024, 767, 1023, 767, 1, 768},
        {1080, 1920, 50, 70, 93.75f, 1788.75f, 576},
        {1080, 1920, 530, 70, 993.75f, 1788.75f, 576},
        {1080, 1920, 288, 512, 540, 960, 576},
        {1536, 2048, 384, 512, 768, 1024, 768},
    };
    for (const Case& c : cases) {
        // A new session for each row, because screen is refused once a launch has happened.
        Session session(Options{}, fake_game::hooks());
        std::string script = "screen " + std::to_string(c.w) + " " + std::to_string(c.h) + "\nlaunch\n" +
                             "tap " + std::to_string(c.x) + " " + std::to_string(c.y);
        ASSERT_EQ(session.run(script), kOk) << session.lastErrors();
        SCOPED_TRACE(script);
        // The point goes to pixels and back in floating point, so it is compared with a small
        // tolerance.
        EXPECT_NEAR(session.value("touch_location.0").get<double>(), c.x, 1e-3);
        EXPECT_NEAR(session.value("touch_location.1").get<double>(), c.y, 1e-3);
        EXPECT_NEAR(session.value("touch_pixels.0").get<double>(), c.pixelX, 1e-3);
        EXPECT_NEAR(session.value("touch_pixels.1").get<double>(), c.pixelY, 1e-3);
        EXPECT_EQ(session.value("visible_size.0"), json(c.visibleW));
        char line[64];
        // Builds the line the fake layer logs for a finished touch, with the same %f format, so
        // the count below finds it by its exact text.
        std::snprintf(line, sizeof line, "x==>%f,y==>%f", c.x, c.y);
        EXPECT_EQ(session.value(std::string("count.log.") + line), 1);
    }
}

// Frames, waits and the frames that touch commands run, as the state counts them.
TEST(FakeSessionClock, FramesOfEveryCommand) {
    // The lines are run after a launch. frame is the total number of frames they take, and moves
    // is how many move events the layer saw.
    struct Case {
        const char* lines;
        long frame;
        int moves;
    };
    // down, up, touchmove and key deliver input without running a frame. A move runs one frame for
    // each repeat, so a count of 0 neither moves nor runs. A tap takes 2 frames and a drag its
    // steps plus 2: 4 steps give 6 frames and 4 moves, 0 steps give 2 frames and no move.
    const Case cases[] = {
        {"", 0, 0},
        {"frames 10", 10, 0},
        {"frames 0", 0, 0},
        {"wait 1", 60, 0},
        {"wait 0.1", 6, 0},
        {"wait 0.5\nwait 0.5", 60, 0},
        {"wait 0.01", 1, 0},
        {"wait 2.5", 150, 0},
        {"tap 10 10", 2, 0},
        {"down 10 10\nup 10 10", 0, 0},
        {"down 10 10\nmove 20 20\nup 20 20", 1, 1},
        {"down 10 10\nmove 20 20 5\nup 20 20", 5, 5},
        {"down 10 10\nmove 20 20 0\nup 20 20", 0, 0},
        {"down 10 10\ntouchmove 20 20\ntouchmove 30 30\nup 30 30", 0, 2},
        {"drag 0 0 100 0 4", 6, 4},
        {"drag 0 0 100 0 0", 2, 0},
        {"key 99\nbackground\nforeground", 0, 0},
    };
    for (const Case& c : cases) {
        Session session(Options{}, fake_game::hooks());
        ASSERT_EQ(session.run(std::string("launch\n") + c.lines), kOk) << c.lines << session.lastErrors();
        SCOPED_TRACE(c.lines);
        EXPECT_EQ(session.value("frame"), c.frame);
        // Time follows from the frame count at a fixed 60 frames a second, not from a real clock,
        // so it is the same on every machine.
        EXPECT_NEAR(session.value("time").get<double>(), c.frame / 60.0, 1e-6);
        EXPECT_EQ(session.value("moves"), c.moves);
    }
}

TEST_F(FakeSession, DragEndsExactlyAtTheSecondPointAndLifts) {
    ASSERT_EQ(session.run("launch\ndown 0 0\nfinished_marker_is_not_a_command"), kBadScript);
    EXPECT_EQ(session.lastErrors(), "line 3: unknown command 'finished_marker_is_not_a_command'\n");
    ASSERT_EQ(session.run("up 0 0\ndrag 10 20 33.3 -7.25 3"), kOk) << session.lastErrors();
    // 33.3 has no exact float. The state prints the shortest decimal that reads back as the same
    // float, so it matches 33.3, while the log's %f shows the nearest float as 33.299999.
    EXPECT_EQ(session.value("touch_location"), json::parse("[33.3,-7.25]"));
    EXPECT_EQ(session.value("touching"), false);
    // The layer logs when a touch ends, so one such line proves the drag lifted exactly at its
    // second point, with no rounding left over from the steps.
    EXPECT_EQ(session.value("count.log.x==>33.299999,y==>-7.250000"), 1);
}

TEST_F(FakeSession, StateShapeAndNodes) {
    ASSERT_EQ(session.run("screen 1080 1920\nlaunch\nframes 3"), kOk) << session.lastErrors();
    // Takes one copy of the state, so all the checks below look at the same moment.
    json s = session.state();
    for (const char* key : {"time", "frame", "game_time", "scene", "visible_size", "MUSIC",
                            "listeners_paused", "node_count", "members", "audio", "host", "log"}) {
        EXPECT_TRUE(s.contains(key)) << key;
    }
    EXPECT_EQ(s["scene"], "title");
    EXPECT_EQ(s["visible_size"], json::parse("[576,1024]"));
    EXPECT_EQ(s["MUSIC"], 1);
    EXPECT_EQ(s["listeners_paused"], false);
    EXPECT_EQ(s["node_count"], 4);  // scene, layer, button, one thumbnail
    EXPECT_EQ(s["members"]["scale_x"], 0.75);

    const json& button = s["members"]["button"];
    // A node reports its image name even when no such picture exists, so a test can run without
    // the game's art.
    EXPECT_EQ(button["image"], "no_such_picture.png");
    EXPECT_EQ(button["x"], 100);
    EXPECT_EQ(button["y"], 200);
    EXPECT_EQ(button["sx"], 1);
    EXPECT_EQ(button["opacity"], 255);
    EXPECT_EQ(button["visible"], true);
    EXPECT_EQ(button["z"], 3);
    EXPECT_EQ(button["actions"], 0);
    EXPECT_EQ(button["in_scene"], true);

    const json& thumbs = s["members"]["thumbs"];
    ASSERT_TRUE(thumbs.is_array());
    // An array member keeps its full length, with null for each empty slot. The index in a path is
    // therefore the game's own index and does not shift as slots fill.
    ASSERT_EQ(thumbs.size(), 16u);
    EXPECT_TRUE(thumbs[0].is_null());
    EXPECT_EQ(thumbs[2]["x"], 40);
    // A path may leave out the leading "members", and numbers in it index into arrays.
    EXPECT_EQ(session.value("thumbs.2.y"), 50);
    EXPECT_EQ(session.value("thumbs.3"), nullptr);

    ASSERT_EQ(s["audio"].size(), 1u);
    // Objects are compared by keys and values, not by key order, and an extra key would fail. Time
    // 0 shows that the music starts during the launch, before any frame.
    EXPECT_EQ(s["audio"][0], json::parse(R"({"t":0,"op":"play_music","file":"BG.mp3","loop":true})"));
    // The engine's line about the missing picture is there too, with its tag.
    bool sawMain = false;
    // Searches the whole log instead of one position, because the engine writes lines of its own
    // there.
    for (const json& line : s["log"]) sawMain |= line["tag"] == "main" && line["text"] == "fake native init";
    EXPECT_TRUE(sawMain);
}

TEST_F(FakeSession, DumpIsOneLineOfJsonPerDumpAndRepeatsExactly) {
    // The tap runs 2 frames, so the first dump is at frame 2 and the second, two frames later, at
    // frame 4.
    ScriptRun r = runScript(session, "launch\ntap 10 10\ndump\nframes 2\ndump");
    ASSERT_EQ(r.status, kOk) << r.err;
    std::istringstream lines(r.out);
    std::string first, second, rest;
    ASSERT_TRUE(std::getline(lines, first));
    ASSERT_TRUE(std::getline(lines, second));
    // A third line must not exist: dump writes one line each time and nothing else goes to the
    // output.
    EXPECT_FALSE(std::getline(lines, rest));
    EXPECT_EQ(json::parse(first)["frame"], 2);
    EXPECT_EQ(json::parse(second)["frame"], 4);
    EXPECT_EQ(first.find('\n'), std::string::npos);
    EXPECT_EQ(r.err, "");
    // Nothing ran since the last dump, so asking again gives the same text. Dumping itself must
    // not change the state.
    EXPECT_EQ(session.dumpLine(), second);
}

TEST(FakeSessionRepeat, SameScriptSameDump) {
    const std::string script =
        "screen 1080 1920\nlaunch\ntap 100 100\ndrag 10 10 300 400 7\nwait 0.3\ndump\n";
    // Each session lives in its own block, so the first is destroyed before the second starts and
    // the two never share the fake game's globals at the same time.
    std::string first, second;
    {
        Session s(Options{}, fake_game::hooks());
        first = runScript(s, script).out;
    }
    {
        Session s(Options{}, fake_game::hooks());
        second = runScript(s, script).out;
    }
    // Two empty outputs would also be equal, so make sure there was a dump to compare.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

// Background stops game time but not the script's clock; the app's own handlers run.
TEST_F(FakeSession, BackgroundAndForeground) {
    ASSERT_EQ(session.run("launch\nframes 60\nbackground\nframes 60\nforeground\nframes 60"), kOk)
        << session.lastErrors();
    EXPECT_EQ(session.value("frame"), 180);
    EXPECT_NEAR(session.value("time").get<double>(), 3.0, 1e-9);
    // Of the 180 frames, the 60 in the background give no game time, which leaves 120 frames or 2
    // seconds. The tolerance is a little more than one frame, 1/60.
    EXPECT_NEAR(session.value("game_time").get<double>(), 2.0, 0.02);
    // Entry 0 is the music started by the launch, so the pause and resume follow at 1 and 2.
    EXPECT_EQ(session.value("audio.1.op"), "pause_music");
    EXPECT_EQ(session.value("audio.2.op"), "resume_music");
}

// A finger that is down when the app goes to the background is cancelled, not ended.
TEST_F(FakeSession, BackgroundCancelsTheFinger) {
    // The frame after foreground gives the game a chance to act on a late touch end, if one had
    // been sent.
    ASSERT_EQ(session.run("launch\ndown 10 10\nframes 1\nbackground\nforeground\nframes 1"), kOk);
    EXPECT_EQ(session.value("touching"), false);
    // The layer logs ended touches, so a count of 0 is what tells a cancel from an end. The start
    // of a log line is enough for count.log to match it.
    EXPECT_EQ(session.value("count.log.x==>"), 0);
}

TEST_F(FakeSession, KeysAndHostRequests) {
    // back and 6 are the same key, so the two presses make two requests. Key 99 is accepted by the
    // runner, but the game asks the host for nothing.
    ASSERT_EQ(session.run("launch\nkey back\nframes 1\nkey 6\nkey 99"), kOk) << session.lastErrors();
    EXPECT_EQ(session.value("count.host.BackButtonClicked"), 2);
    EXPECT_EQ(session.value("host.0.method"), "BackButtonClicked");
    EXPECT_EQ(session.value("host.0.served"), true);
    // The second request comes after one frame, 1/60 second, and the state rounds times to six
    // decimals.
    EXPECT_EQ(session.value("host.1.t"), json(0.016667));

    // host_missing makes later calls to that method go unserved. They are still recorded and
    // counted, so the third request appears with served set to false. Records carry on from the
    // run before.
    ASSERT_EQ(session.run("host_missing BackButtonClicked\nkey back"), kOk);
    EXPECT_EQ(session.value("count.host.BackButtonClicked"), 3);
    EXPECT_EQ(session.value("host.2.served"), false);
}

// During the fade the incoming layer is shown and the scene is "transition"; afterwards the new one.
TEST_F(FakeSession, TransitionShowsTheIncomingLayer) {
    ASSERT_EQ(session.run("launch\nframes 1"), kOk);
    EXPECT_EQ(session.value("generation"), 1);
    // Key 35 makes the fake game start a scene change. Two frames later the fade is still running,
    // yet generation already reads 2 because members are taken from the incoming layer.
    ASSERT_EQ(session.run("key 35\nframes 2"), kOk);
    EXPECT_EQ(session.value("scene"), "transition");
    EXPECT_EQ(session.value("generation"), 2);
    // One second is longer than the fade, so the new scene now stands alone under its own name.
    ASSERT_EQ(session.run("wait 1"), kOk);
    EXPECT_EQ(session.value("scene"), "title");
    EXPECT_EQ(session.value("generation"), 2);
}

// A second launch replaces the application but keeps the engine, its clock and its records.
TEST_F(FakeSession, SecondLaunchCarriesOn) {
    // The launch counter is a global that other tests raise as well, so it is set to 0 before
    // counting.
    fake_game::launches = 0;
    ASSERT_EQ(session.run("launch\nframes 30\ntap 5 5\nlaunch\nframes 30"), kOk) << session.lastErrors();
    EXPECT_EQ(fake_game::launches, 2);
    // 30 frames, 2 for the tap and 30 more. The second launch does not set the counter back.
    EXPECT_EQ(session.value("frame"), 62);
    EXPECT_EQ(session.value("count.log.fake native init"), 2);
    EXPECT_EQ(session.value("count.log.x==>"), 1);
    EXPECT_EQ(session.value("count.effect.BG.mp3"), 0);  // music is not an effect
    // Each launch starts the music, so entry 1 belongs to the second one. Its time, 32 frames or
    // about 0.533 seconds, shows the clock ran on.
    EXPECT_EQ(session.value("audio.1.op"), "play_music");
    EXPECT_NEAR(session.value("audio.1.t").get<double>(), 32 / 60.0, 0.001);
}

// The sound switch starts at 1 in every session, whatever the one before left.
TEST(FakeSessionMusic, EveryFirstLaunchStartsWithSoundOn) {
    {
        Session s(Options{}, fake_game::hooks());
        ASSERT_EQ(s.run("launch"), kOk);
        // Leaves the global switch off on purpose, as a player who muted the game would. The next
        // session's first launch has to turn it on again.
        fake_game::music = 0;
        EXPECT_EQ(s.value("MUSIC"), 0);
    }
    Session s(Options{}, fake_game::hooks());
    ASSERT_EQ(s.run("launch"), kOk);
    EXPECT_EQ(s.value("MUSIC"), 1);
    // The switch alone could be set too late. The recorded music shows it was already on when the
    // game started.
    EXPECT_EQ(s.value("audio.0.file"), "BG.mp3");
}

// expect: a table of names, operators and values against one known state.
TEST_F(FakeSession, ExpectComparisons) {
    // Two taps leave the session at frame 4 with two logged touches. The checks below read this
    // state and do not change it.
    ASSERT_EQ(session.run("screen 1080 1920\nlaunch\ntap 100 200\ntap 100 200"), kOk);
    // Numbers count as equal within a small tolerance: 4.0005 matches 4 but 4.002 does not. The
    // ordering operators use it too, so 4 < 4.0005 is false and 4 >= 3.9995 is true. A quoted
    // value is compared as text, so "0.75" does not match the number 0.75. Booleans match 0 and 1.
    // A missing name fails with == and with != alike, unlike a null slot, which exists. A sound
    // that was not played counts as 0, but an unknown kind of count is missing.
    const std::pair<const char*, bool> cases[] = {
        {"expect frame == 4", true},
        {"expect frame == 4.0005", true},
        {"expect frame == 4.002", false},
        {"expect frame != 5", true},
        {"expect frame < 5", true},
        {"expect frame < 4.0005", false},
        {"expect frame <= 4.0005", true},
        {"expect frame > 3.9995", false},
        {"expect frame >= 3.9995", true},
        {"expect frame > 3", true},
        {"expect scene == title", true},
        {"expect scene == \"title\"", true},
        {"expect scene != salon", true},
        {"expect scene == Title", false},
        {"expect scene < u", true},
        {"expect MUSIC == 1", true},
        {"expect MUSIC == true", true},
        {"expect touching == false", true},
        {"expect touching == 0", true},
        {"expect touching != true", true},
        {"expect scale_x == 0.75", true},
        {"expect scale_x == \"0.75\"", false},
        {"expect visible_size == [576,1024]", true},
        {"expect visible_size.0 == 576", true},
        {"expect members.visible_size.1 == 1024", true},
        {"expect button.image == no_such_picture.png", true},
        {"expect button.z == 3", true},
        {"expect thumbs.2.x == 40", true},
        {"expect thumbs.1 == null", true},
        {"expect thumbs.1 != null", false},
        {"expect thumbs.2 != null", true},
        {"expect thumbs.1.x == 40", false},
        {"expect thumbs.16 == null", false},
        {"expect no_such_member == 0", false},
        {"expect no_such_member != 0", false},
        {"expect audio.0.op == play_music", true},
        {"expect count.log.x==> == 2", true},
        {"expect \"count.log.x==>100.000000,y==>200.000000\" == 2", true},
        {"expect count.log.\"fake native\" == 1", true},
        {"expect count.effect.Button.mp3 == 0", true},
        {"expect \"count.effect.Pimple Burst.mp3\" == 0", true},
        {"expect count.host.showInterstitial == 0", true},
        {"expect count.nothing == 0", false},
    };
    for (const auto& [line, passes] : cases) {
        // Each line is a run of its own, and a failed expect does not carry over into the status
        // of the next run.
        Status status = session.run(line);
        EXPECT_EQ(status, passes ? kOk : kExpectFailed) << line << "\n" << session.lastErrors();
    }
}

TEST_F(FakeSession, ExpectFailureMessagesAndTheRunGoesOn) {
    ScriptRun r = runScript(session,
                            "launch\n"
                            "frames 3\n"
                            "expect frame == 5\n"
                            "expect scene == salon\n"
                            "expect nothing_here == 1\n"
                            "expect \"count.effect.Pimple Burst.mp3\" >= 1\n"
                            "expect scene == \"a \\\"b\"\n"
                            "frames 2\n"
                            "expect frame == 5\n"
                            "dump\n");
    EXPECT_EQ(r.status, kExpectFailed);
    // The name and value are printed as they could be typed in a script, quoted just where needed,
    // while the actual value is printed as JSON. That is why title has quotes and salon has none.
    // A name that does not exist shows as (missing).
    EXPECT_EQ(r.err,
              "line 3: expected frame == 5, got 3\n"
              "line 4: expected scene == salon, got \"title\"\n"
              "line 5: expected nothing_here == 1, got (missing)\n"
              "line 6: expected \"count.effect.Pimple Burst.mp3\" >= 1, got 0\n"
              "line 7: expected scene == \"a \\\"b\", got \"title\"\n");
    // The dump after the failures still ran, with both frames commands counted.
    EXPECT_EQ(json::parse(r.out)["frame"], 5);
}

// A bad line stops the run there with status 2; the lines after it do not run.
TEST(FakeSessionBadScript, StopsAtTheBadLine) {
    struct Case {
        const char* script;
        const char* err;
    };
    const Case cases[] = {
        {"launch\nframes 2\nbogus\nframes 5\ndump", "line 3: unknown command 'bogus'\n"},
        {"# comment\n\nlaunch\ntap 1\nframes 5", "line 4: tap takes 2 arguments (X Y), got 1\n"},
        {"launch\nframes five", "line 2: 'five' is not a number\n"},
        {"launch\nexpect \"scene == title", "line 2: unterminated quote\n"},
        {"launch\nexpect scene =~ title", "line 2: unknown operator '=~' (==, !=, <, <=, >, >=)\n"},
        {"tap 1 2", "line 1: tap before launch: nothing is running yet\n"},
        {"frames 1", "line 1: frames before launch: nothing is running yet\n"},
        {"key back", "line 1: key before launch: nothing is running yet\n"},
        {"background", "line 1: background before launch: nothing is running yet\n"},
        {"screenshot a.png", "line 1: screenshot before launch: nothing is running yet\n"},
        {"launch\nscreen 1080 1920", "line 2: screen must come before the first launch\n"},
    };
    for (const Case& c : cases) {
        Session session(Options{}, fake_game::hooks());
        ScriptRun r = runScript(session, c.script);
        EXPECT_EQ(r.status, kBadScript) << c.script;
        EXPECT_EQ(r.err, c.err) << c.script;
        // The first script has a dump after its bad line, so empty output shows that the rest was
        // skipped.
        EXPECT_EQ(r.out, "") << c.script;
        if (session.value("frame").is_number()) {
            // The first script runs 2 frames before its bad line. If the frames 5 after it had run
            // too, this would be 7.
            EXPECT_LE(session.value("frame").get<long>(), 2) << c.script;
        }
    }
}

// The line cap holds in-process too: the line is refused whole, the lines after it do not run.
TEST(FakeSessionBadScript, ALineOverTheCapIsABadLine) {
    Session session(Options{}, fake_game::hooks());
    // The # and the blank take 2 bytes and the x's fill the rest, so this line is exactly at the
    // cap of 65536 bytes and is accepted.
    const std::string justFits = "# " + std::string(kMaxLineBytes - 2, 'x');
    EXPECT_EQ(session.run("launch\n" + justFits), kOk) << session.lastErrors();
    ScriptRun r = runScript(session, justFits + "y\nframes 5\ndump");
    EXPECT_EQ(r.status, kBadScript);
    EXPECT_EQ(r.err, "line 3: the line is longer than 65536 bytes\n");
    EXPECT_EQ(r.out, "");
}

TEST(FakeSessionBadScript, BinaryJunkNeverCrashes) {
    std::string junk;
    // A fixed formula gives the same bytes on every run. As 7919 is odd, each byte value turns up
    // 16 times in the 4096, zero bytes and newlines included.
    for (int i = 0; i < 4096; ++i) junk += char((i * 7919 + 13) % 256);
    // The junk is tried as the first line, after a good launch, and inside an expect whose words
    // are not valid UTF-8. The last text is wrapped in std::string because all items of a braced
    // list in a range-for must have the same type.
    for (std::string script : {junk, "launch\n" + junk, std::string("launch\nexpect \xff\xfe == \xc3")}) {
        Session session(Options{}, fake_game::hooks());
        ScriptRun r = runScript(session, script);
        // Which failure it is does not matter: a junk command is a bad script, while an expect on
        // a junk name may just fail.
        EXPECT_NE(r.status, kOk);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(FakeSession, DumpBeforeLaunchAndLineNumbersAcrossRuns) {
    // dump and expect work without a running game. The scene is then null, which is a real value
    // and not a missing name, so the expect passes.
    ScriptRun r = runScript(session, "dump\nexpect scene == null");
    EXPECT_EQ(r.status, kOk) << r.err;
    json s = json::parse(r.out);
    EXPECT_TRUE(s["scene"].is_null());
    EXPECT_EQ(s["frame"], 0);
    // With no layer there are no members, but the key is still there as an empty object, so
    // readers need no special case.
    EXPECT_EQ(s["members"], json::object());

    EXPECT_EQ(session.run("launch"), kOk);
    EXPECT_EQ(session.run("expect frame == 1"), kExpectFailed);
    EXPECT_EQ(session.lastErrors(), "line 4: expected frame == 1, got 0\n");
}

}  // namespace
}  // namespace salon_script
