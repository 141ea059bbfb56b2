// The fuzzers' seed corpus (and every input kept from them) through the same loader paths, on every
// build and with this build's compiler and sanitizers; plus a few hand-made inputs at the edges the
// loaders must refuse cleanly.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/fuzz/loader_targets.h"
#include "tests/fuzz/script_target.h"

namespace {

namespace fs = std::filesystem;

using Target = int (*)(const std::uint8_t*, std::size_t);

struct Corpus {
    const char* name;
    Target target;
};

const Corpus kCorpora[] = {
    {"particle_plist", loader_fuzz::particlePlist},
    {"embedded_image", loader_fuzz::embeddedImage},
    {"png", loader_fuzz::png},
    {"script", script_fuzz::scriptParser},
};

std::vector<std::uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void run(Target target, const std::vector<std::uint8_t>& bytes) {
    target(bytes.empty() ? nullptr : bytes.data(), bytes.size());
}

class FuzzCorpus : public ::testing::TestWithParam<Corpus> {};

TEST_P(FuzzCorpus, EveryKeptInputLoadsWithoutFault) {
    fs::path dir = fs::path(SALON_SOURCE_DIR) / "tests/fuzz/corpus" / GetParam().name;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().string());
        std::vector<std::uint8_t> bytes = readBytes(entry.path());
        run(GetParam().target, bytes);
        // Every prefix too: a file cut short anywhere is the commonest damage.
        for (std::size_t n = 0; n < bytes.size(); n += 1 + bytes.size() / 24)
            run(GetParam().target, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + long(n)));
        ++files;
    }
    EXPECT_GT(files, 0);
}

INSTANTIATE_TEST_SUITE_P(Loaders, FuzzCorpus, ::testing::ValuesIn(kCorpora),
                         [](const auto& info) { return std::string(info.param.name); });

// The seed pictures decode as what they are, so the fuzzers start from inputs that reach the decoders'
// inner parts rather than from files refused at the header.
TEST(FuzzSeeds, ThePngSeedsDecode) {
    for (const auto& entry : fs::directory_iterator(fs::path(SALON_SOURCE_DIR) / "tests/fuzz/corpus/png")) {
        std::vector<std::uint8_t> bytes = readBytes(entry.path());
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        std::string error;
        EXPECT_TRUE(engine::decodePng(bytes.data(), bytes.size(), &w, &h, &rgba, &error))
            << entry.path() << ": " << error;
    }
}

TEST(FuzzSeeds, TheEmbeddedImageWrapperGivesATexturedDefinition) {
    engine::log::setEcho(false);
    for (const auto& entry :
         fs::directory_iterator(fs::path(SALON_SOURCE_DIR) / "tests/fuzz/corpus/embedded_image")) {
        std::vector<std::uint8_t> bytes = readBytes(entry.path());
        for (bool gzip : {false, true}) {
            std::string text = loader_fuzz::embeddedDefinition(
                loader_fuzz::base64(loader_fuzz::compress(bytes.data(), bytes.size(), gzip)));
            auto def = engine::parseParticleDefinition("seed.plist", text.data(), text.size());
            ASSERT_TRUE(def);
            EXPECT_TRUE(def->valid) << entry.path();
            EXPECT_TRUE(def->hasEmbeddedImage) << entry.path();
            EXPECT_TRUE(def->texture && !def->texture->isPlaceholder())
                << entry.path() << (gzip ? " gzip" : " zlib");
        }
    }
    loader_fuzz::forget();
}

std::string readText(const fs::path& p) {
    const std::vector<std::uint8_t> bytes = readBytes(p);
    return std::string(bytes.begin(), bytes.end());
}

// The names between <key> and </key> in a text, each once.
std::set<std::string> keysIn(const std::string& text) {
    std::set<std::string> keys;
    const std::string open = "<key>", close = "</key>";
    for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const std::size_t end = text.find(close, at);
        if (end == std::string::npos) break;
        keys.insert(text.substr(at + open.size(), end - at - open.size()));
    }
    return keys;
}

// The particle fuzzer's dictionary names every key the game's own definitions use, so it cannot fall
// behind the definitions it is meant to reach.
TEST(FuzzSeeds, TheDefinitionDictionaryHasEveryKeyOfTheGamesDefinitions) {
    const std::set<std::string> dictionary =
        keysIn(readText(fs::path(SALON_SOURCE_DIR) / "tests/fuzz/particle_plist.dict"));
    int definitions = 0;
    for (const auto& entry : fs::directory_iterator(SALON_ASSET_DIR)) {
        if (entry.path().extension() != ".plist") continue;
        ++definitions;
        for (const std::string& key : keysIn(readText(entry.path())))
            EXPECT_TRUE(dictionary.count(key)) << key << " of " << entry.path().filename();
    }
    EXPECT_GT(definitions, 0);
}

// A 69-byte PNG whose header claims 16384 x 16384 pixels.
std::vector<std::uint8_t> hugeHeaderPng() {
    return {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x08, 0x06, 0x00, 0x00,
            0x00, 0xa9, 0xc8, 0x10, 0x84, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9c, 0x63, 0x60, 0xa0, 0x3d, 0x00, 0x00, 0x00, 0x64, 0x00, 0x01, 0x86, 0x64, 0x3c,
            0x35, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
}

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A picture's header is only a claim: a few bytes must not make the loader take a gigabyte.
TEST(PngLimits, ATinyFileClaimingAHugePictureIsRefusedWithoutTakingItsMemory) {
    std::vector<std::uint8_t> bytes = hugeHeaderPng();
    long before = peakRssKb();
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    EXPECT_FALSE(engine::decodePng(bytes.data(), bytes.size(), &w, &h, &rgba, &error));
    EXPECT_LT(peakRssKb() - before, 256L * 1024) << "KB taken for a 69-byte file";
}

// Inputs at the edges: nothing, a lone byte, a bare signature, text that only starts like a plist.
TEST(LoaderEdges, DegenerateInputsAreRefusedCleanly) {
    const std::vector<std::vector<std::uint8_t>> inputs = {
        {},
        {0x89},
        {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a},
        {'<', 'p', 'l', 'i', 's', 't', '>'},
        {'<', '?', 'x', 'm', 'l', '?', '>', '<', 'p', 'l', 'i', 's', 't', '>', '<', 'd', 'i', 'c', 't', '>'},
    };
    for (const auto& bytes : inputs) {
        for (const Corpus& c : kCorpora) run(c.target, bytes);
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        std::string error;
        EXPECT_FALSE(
            engine::decodePng(bytes.empty() ? nullptr : bytes.data(), bytes.size(), &w, &h, &rgba, &error));
        EXPECT_FALSE(error.empty());
        auto def = engine::parseParticleDefinition("edge.plist", reinterpret_cast<const char*>(bytes.data()),
                                                   bytes.size());
        ASSERT_TRUE(def);
        EXPECT_FALSE(def->valid);
    }
    loader_fuzz::forget();
}

}  // namespace
