// The window's --replay on SDL's dummy video driver: the real cat-salon plays a script to its end and
// writes one frame-time line for each frame the script runs, then closes by itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "exe_fixture.h"

namespace {

namespace fs = std::filesystem;

TEST(WindowReplay, PlaysTheScriptAndWritesOneLinePerFrame) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path dir = fs::temp_directory_path() / ("salon_window_replay_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path script = dir / "play.txt", times = dir / "times.txt";
    // 3 + 2 (tap) + 3 (wait 0.05) + 5 (drag of 3 steps) = 13 frames; dump and expect are skipped.
    std::ofstream(script) << "screen 300 400\nlaunch\nframes 3\ntap 384 512\ndump\nexpect scene == title\n"
                             "wait 0.05\ndrag 100 100 300 300 3\n";
    const exe_fixture::ExeRun r =
        exe_fixture::run("cat-salon", "--replay " + exe_fixture::shellQuoted(script.string()) + " --frame-times " +
                                          exe_fixture::shellQuoted(times.string()) + " --no-vsync --renderer software",
                         "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::ifstream in(times);
    long expected = 1;
    for (std::string line; std::getline(in, line); ++expected) {
        std::istringstream fields(line);
        long frame = 0;
        double ms = -1;
        std::string rest;
        ASSERT_TRUE(fields >> frame >> ms) << line;
        EXPECT_FALSE(fields >> rest) << line;
        EXPECT_EQ(frame, expected) << line;
        EXPECT_GE(ms, 0.0) << line;
    }
    EXPECT_EQ(expected - 1, 13) << "one line per frame the script runs";
    fs::remove_all(dir);
}

}  // namespace
