// soft::tint against the product it stands for, c * t / 255 cut to an integer, for every channel value
// under every tint value: the wide path divides without dividing, so any value it rounds otherwise shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/soft_raster.h"

namespace {

// Every channel value 0..255 in each of the four channels, shifted per channel so that a tint lane
// applied to the wrong channel shows too.
std::vector<std::uint8_t> everyValue(std::size_t pixels) {
    std::vector<std::uint8_t> px(pixels * 4);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = std::uint8_t(i / 4 + 37 * (i % 4));
    return px;
}

std::string firstWrong(const std::vector<std::uint8_t>& from, const std::vector<std::uint8_t>& to,
                       const unsigned tint[4], std::size_t count) {
    for (std::size_t i = 0; i < count * 4; ++i) {
        const unsigned want = from[i] * tint[i % 4] / 255u;
        if (to[i] != want) {
            return "pixel " + std::to_string(i / 4) + " channel " + std::to_string(i % 4) + ": " +
                   std::to_string(from[i]) + " by " + std::to_string(tint[i % 4]) + " gave " +
                   std::to_string(to[i]) + ", not " + std::to_string(want);
        }
    }
    return "";
}

TEST(SoftTint, EveryChannelTimesEveryTintIsCutAsDividing) {
    const std::vector<std::uint8_t> from = everyValue(256);
    std::vector<std::uint8_t> to(from.size());
    for (unsigned t = 0; t < 256; ++t) {
        // The tint value in one channel at a time and in all of them, the others white.
        for (int lane = 0; lane <= 4; ++lane) {
            unsigned tint[4] = {255, 255, 255, 255};
            for (int c = 0; c < 4; ++c) {
                if (lane == 4 || lane == c) tint[c] = t;
            }
            engine::soft::tint(from.data(), to.data(), 256, std::uint8_t(tint[0]), std::uint8_t(tint[1]),
                               std::uint8_t(tint[2]), std::uint8_t(tint[3]));
            ASSERT_EQ(firstWrong(from, to, tint, 256), "") << "tint " << t << " lane " << lane;
        }
    }
}

// Counts that are no multiple of the four pixels done at once, in place and at an odd offset, leave every
// byte past the count alone.
TEST(SoftTint, AnyCountInPlaceOrUnalignedTouchesOnlyItsPixels) {
    const unsigned tint[4] = {200, 17, 255, 129};
    for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(4), std::size_t(5),
                              std::size_t(11), std::size_t(64), std::size_t(67)}) {
        SCOPED_TRACE(count);
        const std::vector<std::uint8_t> from = everyValue(count + 3);
        std::vector<std::uint8_t> same = from;
        engine::soft::tint(same.data(), same.data(), count, 200, 17, 255, 129);
        EXPECT_EQ(firstWrong(from, same, tint, count), "");
        EXPECT_TRUE(std::equal(same.begin() + std::ptrdiff_t(count * 4), same.end(),
                               from.begin() + std::ptrdiff_t(count * 4)));
        std::vector<std::uint8_t> odd(from.size() + 1, 0xAB);
        engine::soft::tint(from.data(), odd.data() + 1, count, 200, 17, 255, 129);
        const std::vector<std::uint8_t> shifted(odd.begin() + 1, odd.end());
        EXPECT_EQ(firstWrong(from, shifted, tint, count), "");
        EXPECT_EQ(odd[0], 0xAB);
        for (std::size_t i = count * 4 + 1; i < odd.size(); ++i) ASSERT_EQ(odd[i], 0xAB) << "byte " << i;
    }
}

}  // namespace
