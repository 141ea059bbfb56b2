// The monkey over the whole game, seed by seed (each seed is its own test, so they run side by side),
// and the two promises it rests on: a failing episode's script replays it exactly, and a broken
// invariant is noticed and reported with that script.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "monkey_fixture.h"
#include "platform/core/audio.h"
#include "platform/core/director.h"
#include "platform/core/scene.h"
#include "tools/runner/script_runner.h"

namespace {

// 200,000 events in all by default, shared by the seeds; SALON_MONKEY_EVENTS sets the total.
constexpr int kSeeds = 8;
constexpr long kDefaultEvents = 200000;

std::string describe(const monkey::Result& r, double seconds) {
    std::ostringstream out;
    out << r.events << " events, " << r.episodes << " episodes, " << r.salonsBuilt << " salons, " << seconds
        << " s\n  reached:";
    for (const auto& [what, n] : r.reached) out << " [" << what << ": " << n << "]";
    if (!r.warnings.empty()) {
        out << "\n  engine warnings:";
        for (const auto& [text, n] : r.warnings) out << "\n    " << n << " x " << text;
    }
    return out.str();
}

class Monkey : public ::testing::TestWithParam<int> {};

// Where each seed leaves its reach for the test that judges all seeds together.
std::filesystem::path reachFile(const monkey::Config& config) {
    return std::filesystem::path(SALON_BIN_DIR) / ".." / "monkey-reach" /
           ("seed-" + std::to_string(config.seed) + "-of-" + std::to_string(config.events) + ".txt");
}

TEST_P(Monkey, KeepsEveryInvariant) {
    monkey::Config config = monkey::configFromEnvironment(GetParam(), kSeeds, kDefaultEvents);
    std::filesystem::remove(reachFile(config));
    auto start = std::chrono::steady_clock::now();
    monkey::Result r = monkey::run(config);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("monkey seed %llu: %s\n%s", static_cast<unsigned long long>(config.seed),
                describe(r, seconds).c_str(), monkey::reachTable(r).c_str());
    ASSERT_FALSE(r.failed) << r.failure << "\nreplay: " << monkey::replayCommand(r.scriptPath)
                           << "\nlast lines of the script:\n"
                           << r.scriptTail;
    EXPECT_GE(r.events, config.events);
    monkey::saveReach(r, reachFile(config).string());
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey, ::testing::Range(0, kSeeds));

std::filesystem::path scratchDir(const std::string& name) {
    auto dir =
        std::filesystem::temp_directory_path() / ("salon-monkey-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Effect ids count on for the life of the process, so a replay in the same process gets other numbers.
nlohmann::json withoutEffectIds(nlohmann::json state) {
    for (auto& call : state["audio"]) call.erase("id");
    for (const char* member : {"shower_sound_id", "burst_sound_id", "tweezer_sound_id"})
        state["members"].erase(member);
    return state;
}

// The seeds of one run together must reach every floor (a seed alone is too short for the rarer
// figures). Disabled here because it reads what the seed tests left: CTest runs it after them
// (tests/reliability/CMakeLists.txt).
TEST(MonkeyReach, DISABLED_AllSeedsTogetherMeetEveryFloor) {
    const auto binary = std::filesystem::last_write_time("/proc/self/exe");
    monkey::Result total;
    for (int i = 0; i < kSeeds; ++i) {
        const auto path = reachFile(monkey::configFromEnvironment(i, kSeeds, kDefaultEvents));
        ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing: its seed failed or did not run";
        ASSERT_GE(std::filesystem::last_write_time(path), binary) << path << " is older than this build";
        ASSERT_TRUE(monkey::addReach(path.string(), total)) << path;
    }
    std::printf("all %d seeds together: %s", kSeeds, monkey::reachTable(total).c_str());
    for (const std::string& shortfall : monkey::reachShortfalls(total)) ADD_FAILURE() << "too rarely reached: " << shortfall;
}

TEST(MonkeyReplay, TheScriptOfAnEpisodeReplaysItToTheSameState) {
    auto dir = scratchDir("replay");
    monkey::Config config;
    config.seed = 77;
    config.events = 3000;
    config.episodeEvents = 3000;
    config.outDir = dir.string();
    config.keepScripts = true;
    monkey::Result r = monkey::run(config);
    ASSERT_FALSE(r.failed) << r.failure;
    auto script = dir / "monkey-seed-77-episode-0.txt";
    ASSERT_TRUE(std::filesystem::exists(script));

    salon_script::Session replay;
    ASSERT_EQ(replay.run(readAll(script)), salon_script::kOk) << replay.lastErrors();
    EXPECT_EQ(withoutEffectIds(nlohmann::json::parse(replay.dumpLine())),
              withoutEffectIds(nlohmann::json::parse(r.finalState)));
    std::filesystem::remove_all(dir);
}

TEST(MonkeyReplay, TheSameSeedGivesTheSameScript) {
    auto dir = scratchDir("seed");
    std::string scripts[2];
    for (std::string& text : scripts) {
        monkey::Config config;
        config.seed = 5;
        config.events = 1500;
        config.outDir = dir.string();
        config.keepScripts = true;
        ASSERT_FALSE(monkey::run(config).failed);
        text = readAll(dir / "monkey-seed-5-episode-0.txt");
    }
    EXPECT_GT(scripts[0].size(), 1000u);
    EXPECT_EQ(scripts[0], scripts[1]);
    std::filesystem::remove_all(dir);
}

// A sound left looping on purpose, in a salon where nothing holds it: the monkey must stop at once,
// name the sound and leave the script behind.
TEST(MonkeyReplay, AStuckLoopIsReportedWithItsScript) {
    auto dir = scratchDir("stuck");
    monkey::Config config;
    config.seed = 3;
    config.events = 4000;
    config.outDir = dir.string();
    long broken = 0;
    config.afterEvent = [&broken](long event) {
        if (event == 2000) {
            engine::AudioEngine::instance().playEffect("Shower.mp3", true);
            broken = event;
        }
    };
    monkey::Result r = monkey::run(config);
    ASSERT_TRUE(r.failed);
    EXPECT_GE(r.events, broken);
    EXPECT_LE(r.events, broken + 1000);
    EXPECT_NE(r.failure.find("\"Shower.mp3\""), std::string::npos) << r.failure;
    ASSERT_TRUE(std::filesystem::exists(r.scriptPath));
    std::string script = readAll(r.scriptPath);
    EXPECT_NE(script.find("\nscreen "), std::string::npos);
    EXPECT_NE(script.find("\nlaunch\n"), std::string::npos);
    EXPECT_NE(script.find("# fault: looping"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// A node added to the salon now and then (a leak of a few nodes a second): the monkey must notice
// within tens of leaks, not thousands.
TEST(MonkeyReplay, ALeakOfNodesIsReportedWithinTensOfNodes) {
    auto dir = scratchDir("leak");
    monkey::Config config;
    config.seed = 4;
    config.events = 6000;
    config.outDir = dir.string();
    long leaked = 0;
    config.afterEvent = [&leaked](long event) {
        engine::Scene* scene = engine::Director::instance().runningScene();
        if (event < 1000 || event % 20 != 0 || !scene) return;
        for (const auto& child : scene->children()) {
            child->addChild(engine::Node::create());
            ++leaked;
            return;
        }
    };
    monkey::Result r = monkey::run(config);
    ASSERT_TRUE(r.failed);
    EXPECT_NE(r.failure.find(" nodes"), std::string::npos) << r.failure;
    EXPECT_LE(leaked, 60) << r.failure;
    std::filesystem::remove_all(dir);
}

}  // namespace
