// Picture sizes learned ahead: what a batch takes from them is always what the file's header says now.
// The files are written once for the suite and left to settle, since a file written in the last few
// seconds is never taken from what was learned.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core_fixture.h"
#include "platform/core/png_write.h"
#include "platform/core/resources.h"
#include "platform/core/texture_cache.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

struct Picture {
    const char* name;
    int w, h;
};
constexpr Picture kPictures[] = {{"wide.png", 40, 8}, {"tall.png", 6, 50}, {"renamed.png", 12, 12},
                                 {"rewritten.png", 20, 10}, {"deleted.png", 9, 9}};

std::vector<std::uint8_t> opaque(int w, int h) {
    return std::vector<std::uint8_t>(std::size_t(w) * h * 4, 200);
}

std::vector<char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::pair<int, int> pngSize(const std::vector<char>& png) {
    auto word = [&](std::size_t at) {
        return int((unsigned char)png[at]) << 24 | int((unsigned char)png[at + 1]) << 16 |
               int((unsigned char)png[at + 2]) << 8 | int((unsigned char)png[at + 3]);
    };
    return {word(16), word(20)};
}

// The bytes of a PNG of some size other than w x h whose file is exactly `length` bytes long.
std::vector<char> sameLengthPicture(std::size_t length, int w, int h) {
    const fs::path scratch = fs::path(::testing::TempDir()) / ("known_sizes_scratch_" + std::to_string(::getpid()));
    for (int cw = 1; cw <= 64; ++cw) {
        for (int ch = 1; ch <= 64; ++ch) {
            if (cw == w && ch == h) continue;
            writePng(scratch.string(), cw, ch, opaque(cw, ch));
            std::vector<char> bytes = fileBytes(scratch);
            if (bytes.size() == length) {
                fs::remove(scratch);
                return bytes;
            }
        }
    }
    fs::remove(scratch);
    return {};
}

class TextureKnownSizesTest : public coretest::CoreTest {
  protected:
    static fs::path dir() { return fs::path(::testing::TempDir()) / ("known_sizes_" + std::to_string(::getpid())); }

    static void SetUpTestSuite() {
        fs::create_directories(dir() / "deeper");
        for (const Picture& p : kPictures) writePng((dir() / p.name).string(), p.w, p.h, opaque(p.w, p.h));
        // Not pictures, or not at the top of the folder: never learned.
        std::ofstream(dir() / "broken.png") << "not a picture at all";
        std::ofstream(dir() / "notes.txt") << "text";
        writePng((dir() / "deeper" / "inner.png").string(), 3, 3, opaque(3, 3));
        std::this_thread::sleep_for(std::chrono::milliseconds(3200));
    }
    static void TearDownTestSuite() { fs::remove_all(dir()); }

    void SetUp() override {
        CoreTest::SetUp();
        resources::setSearchPaths({dir().string()});
        cache().setLoaderThreads(1);
    }
    void TearDown() override {
        cache().setLoaderThreads(-1);
        resources::setSearchPaths({"."});
        CoreTest::TearDown();
    }
    static TextureCache& cache() { return Director::instance().textureCache(); }

    // Waits for the reading thread (a few milliseconds) to hand over at least `count` sizes.
    static std::size_t learned(std::size_t count) {
        for (int i = 0; i < 500 && cache().knownPictureSizes() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return cache().knownPictureSizes();
    }

    // A picture as a batch makes it: its size and whether it decoded.
    static std::pair<int, int> batchSize(const std::string& name) {
        cache().removeAllTextures();
        cache().beginBackgroundLoading();
        Ptr<Texture> t = cache().get(name);
        cache().finishBackgroundLoading();
        return {t->width(), t->height()};
    }
};

TEST_F(TextureKnownSizesTest, LearnsTheSettledPicturesAtTheTopOfTheFolderAndBatchesGetTheirSizes) {
    const std::size_t before = cache().knownPictureSizes();
    cache().learnPictureSizesAhead();
    EXPECT_EQ(learned(before + std::size(kPictures)), before + std::size(kPictures));
    for (const Picture& p : kPictures) {
        if (std::string(p.name) == "deleted.png") continue;  // another test's
        EXPECT_EQ(batchSize(p.name), std::make_pair(p.w, p.h)) << p.name;
    }
    // The broken file is still reported as it always was.
    log::clear();
    batchSize("broken.png");
    EXPECT_EQ(engineLines("\"broken.png\" could not be decoded"), 1);
}

TEST_F(TextureKnownSizesTest, AFileChangedAfterItWasLearnedIsReadAgain) {
    cache().learnPictureSizesAhead();
    learned(std::size(kPictures));
    // Replaced by another file (a new inode).
    const fs::path renamed = dir() / "renamed.png";
    writePng((dir() / "next.tmp").string(), 30, 7, opaque(30, 7));
    fs::rename(dir() / "next.tmp", renamed);
    EXPECT_EQ(batchSize("renamed.png"), std::make_pair(30, 7));
    // Rewritten in place with a picture of another size but a file of the same length, its time of
    // modification set back: only the time of change tells.
    const fs::path rewritten = dir() / "rewritten.png";
    struct stat before {};
    ASSERT_EQ(::stat(rewritten.c_str(), &before), 0);
    const std::vector<char> other = sameLengthPicture(std::size_t(before.st_size), 20, 10);
    ASSERT_FALSE(other.empty()) << "no other picture of " << before.st_size << " bytes";
    std::ofstream(rewritten, std::ios::binary | std::ios::trunc).write(other.data(), std::streamsize(other.size()));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, rewritten.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(rewritten.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    const std::pair<int, int> size = batchSize("rewritten.png");
    EXPECT_NE(size, std::make_pair(20, 10));
    EXPECT_EQ(size, pngSize(other));
    // Gone: reported missing, as without anything learned.
    fs::remove(dir() / "deleted.png");
    log::clear();
    batchSize("deleted.png");
    EXPECT_EQ(engineLines("\"deleted.png\" not found"), 1);
}

TEST_F(TextureKnownSizesTest, AFreshFileIsNotRemembered) {
    cache().learnPictureSizesAhead();
    const std::size_t known = learned(std::size(kPictures));
    writePng((dir() / "fresh.png").string(), 5, 4, opaque(5, 4));
    EXPECT_EQ(batchSize("fresh.png"), std::make_pair(5, 4));
    EXPECT_EQ(cache().knownPictureSizes(), known);
    fs::remove(dir() / "fresh.png");
}

}  // namespace
