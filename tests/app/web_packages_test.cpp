// The browser gets the game's files in three packages: the title's (assets/web_title_files.txt), then
// the salon's entry and cleaning phase (assets/web_salon_files.txt), then the rest. The page lets the
// player into the salon once the second has arrived and lets every input through until the cleaning is
// done, so each stretch of play below runs with only the files that have arrived by then; a change to
// the game that reads one more file there fails here instead of showing a placeholder in the browser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "salon/salon_script_fixture.h"
#include "tools/runner/script_runner.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> readList(const char* name) {
    std::ifstream in(std::string(SALON_SOURCE_DIR) + "/assets/" + name);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

const std::vector<std::string>& titleFiles() {
    static const std::vector<std::string> names = readList("web_title_files.txt");
    return names;
}
const std::vector<std::string>& salonFiles() {
    static const std::vector<std::string> names = readList("web_salon_files.txt");
    return names;
}

// A resource folder holding only the named files of the generated assets (as links to them).
class ArrivedFiles {
  public:
    explicit ArrivedFiles(const std::vector<const std::vector<std::string>*>& lists) {
        dir_ = fs::temp_directory_path() /
               ("salon-web-packages-" + std::to_string(::getpid()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const auto* list : lists) {
            for (const std::string& name : *list) {
                std::error_code ec;
                fs::create_symlink(fs::path(SALON_ASSET_DIR) / name, dir_ / name, ec);
                if (ec) fs::copy_file(fs::path(SALON_ASSET_DIR) / name, dir_ / name);
            }
        }
    }
    ~ArrivedFiles() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path() const { return dir_.string(); }

  private:
    fs::path dir_;
};

// The engine's lines about files it looked for and did not find (pictures, particle definitions and
// their textures, sounds).
std::vector<std::string> missingFiles(const salon_script::Session& session) {
    const nlohmann::json state = session.state();
    std::vector<std::string> lines;
    for (const auto& line : state["log"]) {
        const std::string text = line.value("text", "");
        if (text.find("not found") != std::string::npos) lines.push_back(text);
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += "\n  " + line;
    return all;
}

TEST(WebPackages, ListsNameGeneratedFilesOnceEach) {
    std::set<std::string> seen;
    for (const auto* list : {&titleFiles(), &salonFiles()}) {
        EXPECT_FALSE(list->empty());
        for (const std::string& name : *list) {
            EXPECT_TRUE(seen.insert(name).second) << name << " is listed twice";
            EXPECT_TRUE(fs::is_regular_file(fs::path(SALON_ASSET_DIR) / name))
                << name << " is listed but the assets have no such file";
        }
    }
}

// Taps on the salon's tray spots (every group's tool places) dragged onto the cat, after the tray has
// been stepped to each group and back: with the cleaning not done, none of these tools may be taken.
std::string trayDrags() {
    static constexpr int kSpots[][2] = {{130, 100}, {270, 75}, {440, 55}, {610, 70}, {140, 100}, {290, 60},
                                        {470, 50},  {625, 70}, {200, 100}, {270, 120}, {580, 95}, {550, 50},
                                        {180, 80},  {400, 60}, {600, 70},  {300, 35},  {360, 60}};
    std::string script;
    for (const auto& s : kSpots)
        script += "drag " + std::to_string(s[0]) + " " + std::to_string(s[1]) + " 384 520 6\nwait 0.2\n";
    return script + "tap 400 933\nwait 0.5\n";  // the shower, still shut
}

std::string cleaningPhaseInput() {
    // The top menu: open, sound off and on again, closed.
    std::string script = "wait 1\ntap 84 812\nwait 1\ntap 84 612\nwait 0.5\ntap 84 612\nwait 0.5\ntap 84 812\nwait 1\n";
    script += trayDrags();
    for (int step = 0; step < 4; ++step) script += "tap 729 84\nwait 1.2\n" + trayDrags();
    for (int step = 0; step < 4; ++step) script += "tap 40 84\nwait 1.2\n" + trayDrags();
    // Restart, then home and in again through the play button.
    script += "tap 84 812\nwait 1\ntap 84 512\nwait 1.5\n";
    script += "tap 84 812\nwait 1\ntap 84 712\nwait 3.5\ntap 393 160\nwait 1\nexpect scene == salon\n";
    // A tap on every part of the screen.
    for (int y = 48; y < 1024; y += 96)
        for (int x = 48; x < 768; x += 96) script += "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait 0.1\n";
    return script + "wait 3\nexpect all_tools_unlocked == 0\n";
}

struct Stretch {
    const char* name;
    const char* what;
    bool salonArrived;  // the second package is mounted
    std::string script;
};

void PrintTo(const Stretch& stretch, std::ostream* os) {
    *os << stretch.name;
}

class WebPackageStretch : public ::testing::TestWithParam<Stretch> {};

TEST_P(WebPackageStretch, ReadsOnlyFilesThatHaveArrived) {
    const Stretch& stretch = GetParam();
    std::vector<const std::vector<std::string>*> lists{&titleFiles()};
    if (stretch.salonArrived) lists.push_back(&salonFiles());
    ArrivedFiles arrived(lists);
    salon_script::Options options;
    options.assetsDir = arrived.path();
    salon_script::Session session(options);
    ASSERT_EQ(session.run(stretch.script), salon_script::kOk) << session.lastErrors();
    EXPECT_EQ(missingFiles(session), std::vector<std::string>()) << stretch.what << joined(missingFiles(session));
}

INSTANTIATE_TEST_SUITE_P(
    Play, WebPackageStretch,
    ::testing::Values(
        Stretch{"Title", "the title: its opening, idle animations, small buttons and back key", false,
                "screen 768 1024\nlaunch\nframes 1\nwait 10\ntap 50 70\ntap 700 70\nkey back\nwait 1\n"
                "expect scene == title\n"},
        Stretch{"CleaningChain", "entering the salon and the cleaning chain up to every tool unlocked", true,
                std::string(salon_scripts::kEnterSalon) + salon_scripts::cleaning_chain(130) +
                    "wait 3\nexpect all_tools_unlocked == 1\n"},
        Stretch{"CleaningPhaseInput", "every other input of the cleaning phase", true,
                std::string(salon_scripts::kEnterSalon) + cleaningPhaseInput()}),
    [](const ::testing::TestParamInfo<Stretch>& info) { return std::string(info.param.name); });

// The check above sees a file that has not arrived: the title's files alone do not make a salon.
TEST(WebPackages, TheSalonNeedsItsOwnPackage) {
    ArrivedFiles arrived({&titleFiles()});
    salon_script::Options options;
    options.assetsDir = arrived.path();
    salon_script::Session session(options);
    ASSERT_EQ(session.run(salon_scripts::kEnterSalon), salon_script::kOk) << session.lastErrors();
    EXPECT_GT(missingFiles(session).size(), 10u);
}

}  // namespace
