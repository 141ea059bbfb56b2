// The wide window's backdrop: the picture covers the surface, softened and darkened, always opaque.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/core/backdrop.h"

namespace {

// A picture whose left half is red and right half blue.
std::vector<std::uint8_t> halves(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * std::size_t(h) * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            p[x < w / 2 ? 0 : 2] = 255;
            p[3] = 255;
        }
    }
    return px;
}

const std::uint8_t* at(const std::vector<std::uint8_t>& px, int w, int x, int y) {
    return &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
}

TEST(BackdropTest, CoversTheSurfaceDimmedAndSoftened) {
    const int w = 300, h = 200;
    const std::vector<std::uint8_t> out = engine::makeBackdrop(64, 32, halves(64, 32), w, h);
    ASSERT_EQ(out.size(), std::size_t(w) * h * 4);
    for (std::size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], 255) << "opaque everywhere";
    // Covered: the red half reaches the left edge, the blue half the right one, both darkened.
    const std::uint8_t* left = at(out, w, 0, h / 2);
    const std::uint8_t* right = at(out, w, w - 1, h / 2);
    EXPECT_GT(left[0], 60);
    EXPECT_LT(left[0], 160) << "dimmed";
    EXPECT_EQ(left[2], 0);
    EXPECT_GT(right[2], 60);
    EXPECT_LT(right[2], 160);
    // Softened: the seam in the middle is a blend, not a cut.
    const std::uint8_t* seam = at(out, w, w / 2, h / 2);
    EXPECT_GT(seam[0], 10);
    EXPECT_GT(seam[2], 10);
}

TEST(BackdropTest, BadPicturesGiveAPlainSurfaceAndEmptySurfacesNothing) {
    const std::vector<std::uint8_t> wrongSize(10, 255);
    for (const auto& out : {engine::makeBackdrop(4, 4, wrongSize, 8, 6), engine::makeBackdrop(0, 0, {}, 8, 6)}) {
        ASSERT_EQ(out.size(), 8u * 6u * 4u);
        EXPECT_EQ(out[0], out[4 * 47]) << "one plain colour";
        EXPECT_EQ(out[3], 255);
    }
    EXPECT_TRUE(engine::makeBackdrop(64, 32, halves(64, 32), 0, 100).empty());
    EXPECT_TRUE(engine::makeBackdrop(64, 32, halves(64, 32), 100, -1).empty());
    EXPECT_EQ(engine::makeBackdrop(64, 32, halves(64, 32), 1, 1).size(), 4u);
}

}  // namespace
