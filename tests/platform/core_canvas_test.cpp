// What the core gives every drawing backend: device textures that go exactly once, whichever of texture
// and canvas goes first, and the one check of triangle batches. Built with no backend at all.
#if __has_include(<SDL.h>)
#error "the core's tests must build with no SDL header reachable"
#endif

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/canvas.h"
#include "platform/core/device_texture.h"
#include "platform/core/log.h"
#include "platform/core/session_record.h"
#include "platform/core/texture.h"

namespace {

using namespace engine;

// A device texture that writes its name into a shared list when it is destroyed.
struct Upload : DeviceTexture {
    // In the initialisers the parameters hide the members of the same name, so the move takes from
    // the parameter. The list is borrowed and has to outlive the upload, whose destructor writes
    // to it.
    Upload(std::string name, std::vector<std::string>* freed) : name(std::move(name)), freed(freed) {}
    ~Upload() override { freed->push_back(name); }
    std::size_t bytes() const override { return name.size(); }
    std::string name;
    std::vector<std::string>* freed;
};

// One opaque white pixel, four bytes for 1 by 1. The tests care about the texture's identity and
// lifetime, not its picture.
Ptr<Texture> picture(const std::string& name) {
    return Texture::fromPixels(name, 1, 1, {255, 255, 255, 255});
}

// The list of freed names belongs to the fixture, so it outlives the textures and canvases local
// to a test body and their destructors can still write to it.
class DeviceTextureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setEcho(false);
        // Tests here count log lines from zero, and the log is shared between tests.
        log::clear();
    }
    std::unique_ptr<Upload> upload(const std::string& name) { return std::make_unique<Upload>(name, &freed); }
    std::vector<std::string> freed;
};

TEST_F(DeviceTextureTest, EachCanvasFindsOnlyItsOwnCopy) {
    DeviceTextures<Upload> window, screenshot;
    Ptr<Texture> cat = picture("cat"), dog = picture("dog");
    EXPECT_EQ(window.find(*cat), nullptr);
    // add takes ownership of the upload and returns a plain pointer to it. That pointer is good
    // only until the copy is replaced or its texture or canvas goes.
    Upload* a = window.add(*cat, upload("window cat"));
    Upload* b = screenshot.add(*cat, upload("screenshot cat"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(window.find(*cat), a);
    EXPECT_EQ(screenshot.find(*cat), b);
    EXPECT_EQ(window.find(*dog), nullptr);
    EXPECT_EQ(window.size(), 1u);
    // A second copy of the same canvas replaces the first.
    Upload* again = window.add(*cat, upload("window cat 2"));
    EXPECT_EQ(window.find(*cat), again);
    // The old copy is destroyed during the replacement, and the screenshot canvas's copy of the
    // same texture is left alone.
    EXPECT_EQ(freed, std::vector<std::string>{"window cat"});
    EXPECT_EQ(window.size(), 1u);
    // A failed upload arrives as null. Nothing is stored, null comes back, and one log line names
    // the texture.
    EXPECT_EQ(window.add(*dog, nullptr), nullptr);
    EXPECT_EQ(sessionRecord().logLines().size(), 1u);
    EXPECT_NE(sessionRecord().logLines()[0].text.find("\"dog\""), std::string::npos);
}

TEST_F(DeviceTextureTest, ATextureThatGoesFirstFreesItsCopiesAtOnce) {
    DeviceTextures<Upload> window, screenshot;
    Ptr<Texture> cat = picture("cat");
    window.add(*cat, upload("window"));
    screenshot.add(*cat, upload("screenshot"));
    // This was the last reference, so the texture dies here while both canvases are still alive.
    // Their sizes must fall to 0 with it, leaving no entry for a dead texture.
    cat = nullptr;
    EXPECT_EQ(freed.size(), 2u);
    EXPECT_EQ(window.size(), 0u);
    EXPECT_EQ(screenshot.size(), 0u);
}

TEST_F(DeviceTextureTest, ACanvasThatGoesFirstTakesItsCopiesFromEveryTexture) {
    Ptr<Texture> cat = picture("cat"), dog = picture("dog");
    DeviceTextures<Upload> screenshot;
    screenshot.add(*cat, upload("screenshot cat"));
    {
        // The inner block ends this canvas while both textures live on, the reverse order of the
        // test above.
        DeviceTextures<Upload> window;
        window.add(*cat, upload("window cat"));
        window.add(*dog, upload("window dog"));
    }
    EXPECT_EQ(freed.size(), 2u);
    EXPECT_NE(screenshot.find(*cat), nullptr) << "the other canvas keeps its copy";
    // A canvas made later, perhaps at the same address, starts with nothing.
    DeviceTextures<Upload> next;
    EXPECT_EQ(next.find(*cat), nullptr);
    EXPECT_EQ(next.find(*dog), nullptr);
    // Frees the one copy left, the screenshot's cat, taking the count from 2 to 3.
    screenshot.clear();
    EXPECT_EQ(freed.size(), 3u);
    // The textures now go with no copies attached. A count above 3 would mean a texture still held
    // a copy that its canvas had already freed.
    cat = nullptr;
    dog = nullptr;
    EXPECT_EQ(freed.size(), 3u) << "no copy is freed twice";
}

TEST(TriangleBatch, OnlyWholeTrianglesOfTheBatchsOwnVerticesAreDrawn) {
    log::setEcho(false);
    // All zero, since the check is about pointers, counts and indices and not about positions.
    const Vertex v[4] = {};
    // Four vertices allow indices 0 to 3, so the 4 in the second list is the first value past the
    // end.
    const int good[6] = {0, 1, 2, 0, 2, 3}, past[3] = {0, 1, 4}, negative[3] = {0, -1, 2};
    struct Case {
        const char* what;
        const Vertex* vertices;
        int vertexCount;
        const int* indices;
        int indexCount;
        bool drawn;
        bool logged;
    } cases[] = {
        {"indexed quad", v, 4, good, 6, true, false},
        {"three plain vertices", v, 3, nullptr, 0, true, false},
        {"no vertices", nullptr, 3, nullptr, 0, false, false},
        {"no vertex count", v, 0, nullptr, 0, false, false},
        {"plain vertices not in threes", v, 4, nullptr, 0, false, false},
        {"indices not in threes", v, 4, good, 4, false, false},
        {"no index count", v, 4, good, 0, false, false},
        {"index past the vertices", v, 4, past, 3, false, true},
        {"negative index", v, 4, negative, 3, false, true},
    };
    for (const Case& c : cases) {
        log::clear();
        EXPECT_EQ(isDrawableBatch(c.vertices, c.vertexCount, c.indices, c.indexCount), c.drawn) << c.what;
        // Wrong counts and missing vertices are refused silently. Only an index outside the
        // vertices is logged.
        EXPECT_EQ(sessionRecord().logLines().size(), c.logged ? 1u : 0u) << c.what;
    }
}

}  // namespace
