// The game's folders form no loop: the title and the salon reach each other only through the scene
// router, and the sound switch without the application object. The engine's core knows no backend and
// no game, and the shipping shells carry nothing of the scenario runner. Checked on the sources,
// following every project include (also through headers), so an indirect path is caught as well as a
// direct one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = SALON_SOURCE_DIR;

// The quoted includes of a file that name a file of the repository, as paths from its root.
std::vector<std::string> projectIncludes(const std::string& file) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> found;
    std::ifstream in(kRoot / file);
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, kInclude) && fs::exists(kRoot / m[1].str())) found.push_back(m[1]);
    return found;
}

// Every repository file that `file` includes, directly or through other headers.
std::set<std::string> reachable(const std::string& file) {
    std::set<std::string> seen;
    std::vector<std::string> todo{file};
    while (!todo.empty()) {
        std::string next = todo.back();
        todo.pop_back();
        for (const std::string& inc : projectIncludes(next))
            if (seen.insert(inc).second) todo.push_back(inc);
    }
    return seen;
}

std::vector<std::string> sourcesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / folder)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
            files.push_back(fs::relative(entry.path(), kRoot).generic_string());
    }
    return files;
}

struct FolderRule {
    const char* folder;
    std::vector<std::string> forbidden;  // path prefixes no file of the folder may reach
};

const FolderRule kRules[] = {
    {"title", {"salon/", "app/game_app.h"}},
    {"salon", {"title/", "app/game_app.h"}},
};

const std::vector<std::string> kBackendsAndGame = {
    "platform/sdl/", "platform/web/", "platform/jni/", "app/", "title/", "salon/", "state/", "tools/",
};

const FolderRule kLayerRules[] = {
    {"platform/core", kBackendsAndGame},
    {"platform/particles", kBackendsAndGame},
    {"app", {"tools/"}},
    {"title", {"tools/", "state/"}},
    {"salon", {"tools/", "state/"}},
    {"web/src", {"tools/"}},
    {"script", {"tools/", "platform/sdl/", "platform/web/", "app/", "title/", "salon/"}},
};

void expectRules(const FolderRule* begin, const FolderRule* end) {
    for (const FolderRule* rule = begin; rule != end; ++rule) {
        const std::vector<std::string> files = sourcesUnder(rule->folder);
        ASSERT_FALSE(files.empty()) << rule->folder << " has no sources under " << kRoot;
        for (const std::string& file : files)
            for (const std::string& inc : reachable(file))
                for (const std::string& prefix : rule->forbidden)
                    EXPECT_NE(inc.rfind(prefix, 0), 0u) << file << " reaches " << inc;
    }
}

TEST(GameFolders, TitleAndSalonReachNeitherEachOtherNorTheApplication) {
    expectRules(std::begin(kRules), std::end(kRules));
}

TEST(GameFolders, TheCoreKnowsNoBackendAndTheShellsNoRunner) {
    expectRules(std::begin(kLayerRules), std::end(kLayerRules));
}

}  // namespace
