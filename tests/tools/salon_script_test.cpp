// The runner against the real game: the title scene's touch path at both screen shapes, the host and
// audio records, the salon entry, a second launch, and the salon-script executable itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "exe_fixture.h"
#include "platform/core/director.h"
#include "tools/runner/recorder.h"
#include "tools/runner/script_runner.h"

namespace salon_script {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The title's play button once it has slid in, in layer points.
std::string playTap(double scaleX) {
    return "tap " + std::to_string(392.984833 * scaleX) + " 159.578857";
}

TEST(GameScript, LaunchShowsTheTitleWithMusic) {
    Session session;
    ASSERT_EQ(session.run("launch\nframes 1"), kOk) << session.lastErrors();
    json s = session.state();
    EXPECT_EQ(s["scene"], "title");
    EXPECT_EQ(s["MUSIC"], 1);
    EXPECT_EQ(s["visible_size"], json::parse("[768,1024]"));
    EXPECT_EQ(s["listeners_paused"], false);
    ASSERT_FALSE(s["audio"].empty());
    EXPECT_EQ(s["audio"][0]["op"], "play_music");
    EXPECT_EQ(s["audio"][0]["file"], "BG.mp3");
    EXPECT_EQ(s["audio"][0]["loop"], true);
    bool mainLine = false;
    for (const json& l : s["log"]) mainLine |= l["tag"] == "main";
    EXPECT_TRUE(mainLine);
    // Every member of the title layer, nodes as objects.
    for (const char* m :
         {"touch_location", "visible_size", "scale_x", "scale_y", "main_bg", "main_item_1", "main_item_2",
          "main_item_3", "main_title", "main_character", "main_cat", "main_eye", "play_btn", "more_btn",
          "rate_btn", "back_stars", "main_dryer_particles"}) {
        EXPECT_TRUE(s["members"].contains(m)) << m;
    }
    EXPECT_EQ(s["members"]["main_bg"]["image"], "mainscreen_bg.png");
    EXPECT_EQ(s["members"]["main_bg"]["in_scene"], true);
    EXPECT_EQ(s["members"]["back_stars"]["definition"], "Back_Stars.plist");
    EXPECT_TRUE(s["members"]["back_stars"]["particles"].is_number());
    EXPECT_GT(s["node_count"].get<int>(), 14);
}

// The point a script names is the point the title's touch handlers see, at both shapes.
TEST(GameScript, TouchConversionOnTheTitle) {
    struct Case {
        int w, h;
        double scaleX;
    };
    for (const Case& c : {Case{768, 1024, 1.0}, Case{1080, 1920, 0.75}}) {
        Session session;
        std::string screen = "screen " + std::to_string(c.w) + " " + std::to_string(c.h) + "\n";
        ASSERT_EQ(session.run(screen +
                              "launch\nframes 1\ntap 300 600\ndown 200.5 700.25\nmove 210 710 3\nup 220 720"),
                  kOk)
            << session.lastErrors();
        SCOPED_TRACE(screen);
        EXPECT_EQ(session.value("scale_x"), c.scaleX);
        EXPECT_EQ(session.value("scale_y"), 1);
        EXPECT_EQ(session.value("count.log.x==>300.000000,y==>600.000000"), 1);
        EXPECT_EQ(session.value("count.log.x==>220.000000,y==>720.000000"), 1);
        EXPECT_EQ(session.value("count.log.x==>"), 2);
        EXPECT_EQ(session.value("touch_location"), json::parse("[220,720]"));
        // The small buttons stay at layer x 50 and 530; the rest follows the design convention.
        EXPECT_EQ(session.value("more_btn.x"), 50);
        EXPECT_EQ(session.value("rate_btn.x"), 530);
        EXPECT_NEAR(session.value("main_bg.x").get<double>(), 384 * c.scaleX, 1e-3);
        EXPECT_EQ(session.value("frame"), 6);
    }
}

TEST(GameScript, TitleButtonsAskTheHost) {
    Session session;
    ASSERT_EQ(session.run("launch\nframes 1\ntap 50 70\nhost_missing openRateGame\ntap 530 70\nkey back\n"
                          "expect count.host.OpenMoreGame == 1\n"
                          "expect count.host.openRateGame == 1\n"
                          "expect count.host.BackButtonClicked == 1\n"
                          "expect count.effect.Button.mp3 == 2\n"),
              kOk)
        << session.lastErrors();
    json host = session.value("host");
    ASSERT_EQ(host.size(), 3u);
    EXPECT_EQ(host[0]["served"], true);
    EXPECT_EQ(host[1]["method"], "openRateGame");
    EXPECT_EQ(host[1]["served"], false);
    EXPECT_EQ(session.value("scene"), "title");
}

// Play opens the salon through a fade; the salon asks for an advertisement.
TEST(GameScript, PlayOpensTheSalon) {
    Session session;
    ASSERT_EQ(session.run("screen 1080 1920\nlaunch\nwait 2.5\n" + playTap(0.75) + "\nframes 5"), kOk)
        << session.lastErrors();
    EXPECT_EQ(session.value("scene"), "transition");
    EXPECT_EQ(session.value("count.effect.Button.mp3"), 1);
    ASSERT_EQ(session.run("wait 1"), kOk);
    EXPECT_EQ(session.value("scene"), "salon");
    EXPECT_EQ(session.value("count.host.showInterstitial"), 1);
    EXPECT_EQ(session.value("phase"), 1);
    EXPECT_EQ(session.value("scale_x"), 0.75);
    json thumbs = session.value("hair_band_thumbs");
    ASSERT_TRUE(thumbs.is_array());
    EXPECT_EQ(thumbs.size(), 16u);
    EXPECT_TRUE(thumbs[0].is_null());
}

// The first tap on the play button's final place, before it slid in, does nothing.
TEST(GameScript, PlayBeforeTheButtonArrivesDoesNothing) {
    Session session;
    ASSERT_EQ(session.run("launch\nframes 10\n" + playTap(1.0) + "\nwait 1"), kOk);
    EXPECT_EQ(session.value("scene"), "title");
    EXPECT_EQ(session.value("count.effect.Button.mp3"), 0);
}

// A second launch replaces the application object; the clock and the records go on.
TEST(GameScript, SecondLaunch) {
    Session session;
    ASSERT_EQ(session.run("launch\nwait 2.5\n" + playTap(1.0) +
                          "\nwait 1\nexpect scene == salon\nlaunch\nframes 2"),
              kOk)
        << session.lastErrors();
    EXPECT_EQ(session.value("scene"), "title");
    int mainLines = 0;
    for (const json& l : session.value("log")) mainLines += l["tag"] == "main";
    EXPECT_EQ(mainLines, 2);
    EXPECT_EQ(session.value("frame"), 150 + 2 + 60 + 2);
    EXPECT_EQ(session.value("count.effect.Button.mp3"), 1);
}

TEST(GameScript, ScreenshotWritesAPng) {
    fs::path dir = fs::temp_directory_path() / "salon_script_test_shot";
    fs::create_directories(dir);
    fs::path file = dir / "title shot.png";
    fs::remove(file);
    Session session;
    std::ostringstream out, err;
    ASSERT_EQ(session.run("screen 576 1024\nlaunch\nwait 2\nscreenshot \"" + file.string() + "\"", out, err),
              kOk);
    EXPECT_EQ(err.str(), "");
    std::ifstream png(file, std::ios::binary);
    ASSERT_TRUE(png) << file;
    char sig[8] = {};
    png.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_GT(fs::file_size(file), 1000u);
    fs::remove_all(dir);
}

// --- the executable ---

using exe_fixture::ExeRun;

ExeRun runExe(const std::string& args, const std::string& stdinText) {
    return exe_fixture::run("salon-script", args, stdinText);
}

// Standard output holds the dumps and nothing else, one JSON object a line.
void expectOnlyDumps(const std::string& out, std::size_t count) {
    std::istringstream lines(out);
    std::string line;
    std::size_t n = 0;
    while (std::getline(lines, line)) {
        ++n;
        json j = json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        EXPECT_TRUE(j.is_object() && j.contains("members")) << line;
    }
    EXPECT_EQ(n, count) << out;
}

TEST(SalonScriptExe, ExitStatusesAndOutput) {
    struct Case {
        const char* args;
        const char* script;
        int status;
        std::size_t dumps;
        const char* err;  // exact standard error, or null to skip
    };
    const Case cases[] = {
        {"", "launch\ntap 300 600\ndump\nwait 0.5\ndump\n", 0, 2, ""},
        {"-", "launch\ndump\n", 0, 1, ""},
        {"", "launch\nexpect scene == salon\ndump\n", 1, 1,
         "line 2: expected scene == salon, got \"title\"\n"},
        {"", "launch\ndump\nfly away\ndump\n", 2, 1, "line 3: unknown command 'fly'\n"},
        {"", "launch\nframes 1.5\n", 2, 0, "line 2: '1.5' is not a whole number\n"},
        {"", "launch\ntap 1 2 3\n", 2, 0, "line 2: tap takes 2 arguments (X Y), got 3\n"},
        {"", "# nothing\n\n", 0, 0, ""},
        {"--seed 7", "launch\nwait 1\ndump\n", 0, 1, ""},
        {"--assets /nonexistent/dir", "launch\nframes 2\ndump\n", 0, 1, ""},
        {"--bogus", "launch\n", 2, 0, nullptr},
        {"--seed", "", 2, 0, nullptr},
        {"--seed x", "", 2, 0, "salon-script: --seed x is not a whole number\n"},
        {"/nonexistent/script.txt", "", 2, 0, "salon-script: cannot read /nonexistent/script.txt\n"},
        {"a.txt b.txt", "", 2, 0, nullptr},
    };
    for (const Case& c : cases) {
        ExeRun r = runExe(c.args, c.script);
        SCOPED_TRACE(std::string(c.args) + " | " + c.script);
        EXPECT_EQ(r.status, c.status) << r.err;
        expectOnlyDumps(r.out, c.dumps);
        if (c.err) {
            EXPECT_EQ(r.err, c.err);
        }
    }
}

TEST(SalonScriptExe, ScriptFileAndDeterminism) {
    fs::path file = fs::temp_directory_path() / "salon_script_determinism.txt";
    {
        std::ofstream f(file);
        f << "screen 1080 1920\nlaunch\nwait 2.5\n"
          << playTap(0.75) << "\nwait 2\ndrag 100 300 400 500 20\ndump\n";
    }
    ExeRun a = runExe("--seed 3 '" + file.string() + "'", "");
    ExeRun b = runExe("--seed 3 '" + file.string() + "'", "");
    fs::remove(file);
    ASSERT_EQ(a.status, 0) << a.err;
    expectOnlyDumps(a.out, 1);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(json::parse(a.out)["scene"], "salon");
}

// The example script in the test data runs clean through the executable.
TEST(SalonScriptExe, TitleTourFixture) {
    ExeRun r = runExe(std::string("'") + SALON_TEST_DATA + "/title_tour.txt'", "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expectOnlyDumps(r.out, 1);
}

// A session recorded as raw device events replays, through the executable, to the session's state.
TEST(SalonScriptExe, RecordedSessionReplays) {
    using K = InputKind;
    const InputEvent events[] = {
        {K::kTouchBegan, {300, 500}, 0, 10},
        {K::kTouchMoved, {310, 510}, 0, 12},
        {K::kTouchMoved, {320, 520}, 0, 12},
        {K::kTouchEnded, {320, 520}, 0, 13},
        {K::kTouchBegan, {93.75f, 1788.75f}, 0, 20},
        {K::kTouchEnded, {93.75f, 1788.75f}, 0, 22},
        {K::kKeyPressed, {}, 6, 30},
        {K::kKeyReleased, {}, 6, 31},
        {K::kBackground, {}, 0, 40},
        {K::kForeground, {}, 0, 70},
        // the play button once it has slid in: design x 392.98 at scale 0.75, y 159.58
        {K::kTouchBegan, {552.6f, 1620.8f}, 0, 200},
        {K::kTouchEnded, {552.6f, 1620.8f}, 0, 202},
    };
    const long finalFrame = 300;
    std::string direct, script;
    {
        Session session;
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
        direct = session.dumpLine();
        script = recorder.script(finalFrame);
    }
    ExeRun r = runExe("", script);
    ASSERT_EQ(r.status, 0) << r.err;
    json a = json::parse(direct), b = json::parse(r.out);
    // Effect ids count for the life of the process, and this process has played effects before.
    for (json* j : {&a, &b})
        for (json& call : (*j)["audio"]) call.erase("id");
    EXPECT_EQ(a, b) << script;
    EXPECT_EQ(a["scene"], "salon");
    EXPECT_EQ(a["host"].size(), 3u);  // more games, back key, advertisement
}

}  // namespace
}  // namespace salon_script
