// The engine's number reading and writing against the C++ library's <charconv> of this build: the browser
// build has only the engine's routines, so they must give what the desktop's library gives, text for
// text and value for value.
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/number_text.h"

namespace {

// Every text here goes through the library's reader and the engine's, once as double and once as
// float, and the two must agree on acceptance, value and the sign of zero. fromChars sets the
// terms, turning a partial read or a non-finite result into an empty optional. Writing is checked
// on edge values and seeded random floats: both writers must give the same text, and finite values
// must read back bit for bit. The last test covers buffers too short for the text.
const char* const kTexts[] = {
    "0", "-0", "1", "-1", ".5", "5.", "-.5", "-5.", "00.5e+003", "1e5", "1E5", "1e+5", "1e-5", "2.5e-0",
    "123456789012345678901234567890", "0.1000000000000000055511151231257827021181583404541015625",
    "3.4028234e38", "3.5e38", "1e39", "1e309", "1e99999999999999999999", "1e-400", "4e-320", "1e-310",
    "1.0e-45", "7e-46", "1e-46", "0e999999", "0.0000e-99999", "-1e-400",
    // refused by both
    "", "-", ".", "-.", "e5", ".e5", "1e", "1e+", "1e-", " 5", "5 ", "+5", "--5", "-+5", "0x10", "0X1p3",
    "inf", "-inf", "infinity", "nan", "NaN", "nan(1)", "1,5", "1.2.3", "1e5.5", "1ee5", "5f", "\t1",
};

template <class T>
std::optional<T> fromChars(const std::string& text) {
    T v = 0;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, v, std::chars_format::general);
    // from_chars stops at the first character it cannot use, so the ptr check refuses "5f" and
    // "1.2.3", whose beginnings are numbers. It also accepts "inf" and "nan", which isfinite turns
    // down.
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Same value, and for zero the same sign.
template <class T>
void expectSame(const std::optional<T>& want, const std::optional<T>& got, const std::string& text) {
    // A fatal assertion leaves only this helper, so the loop goes on to the next text.
    ASSERT_EQ(want.has_value(), got.has_value()) << '"' << text << '"';
    if (want) {
        EXPECT_EQ(*want, *got) << '"' << text << '"';
        // 0.0 == -0.0 is true, so the comparison above would miss a lost sign on "-0".
        EXPECT_EQ(std::signbit(*want), std::signbit(*got)) << '"' << text << '"';
    }
}

TEST(NumberText, ReadsWhatTheLibrarysFromCharsReads) {
    for (const char* text : kTexts) {
        expectSame(fromChars<double>(text), engine::readDecimal(text), text);
        // Floats have a smaller range: "3.5e38" is a value for the double reader but must be
        // refused here.
        expectSame(fromChars<float>(text), engine::readDecimalFloat(text), text);
    }
    // Only the given text is read, never what follows it in memory.
    const std::string longer = "12345";
    // The view ends right before the '3' with no terminator, so a reader that ran on would not
    // give 12.
    EXPECT_EQ(engine::readDecimal(std::string_view(longer).substr(0, 2)), 12.0);
}

std::vector<float> sampleFloats() {
    std::vector<float> out = {0.0f,          -0.0f,   1.0f,          -1.0f,         0.1f,     1e-7f,  123456790.0f,
                              FLT_MAX,       FLT_MIN, FLT_TRUE_MIN,  -FLT_TRUE_MIN, 16777216, 1e10f,  384.0f,
                              0.3333333f,    2.5e-5f, 9.999999e-5f,  1e-4f,         1e15f,    1e16f,  -255.5f};
    std::mt19937 rng(20240611);
    for (int i = 0; i < 100000; ++i) {
        // Random bits reach the whole exponent range, subnormals, infinities and NaNs included,
        // hence the isfinite check before reading back.
        const std::uint32_t bits = rng();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // The cast to int comes before the subtraction, because an unsigned difference would wrap
        // instead of going negative.
        out.push_back(f);
        // Values of the game's scale: points and seconds with a few fraction bits.
        out.push_back(float(int(rng() % 400000) - 200000) / float(1 + rng() % 64));
    }
    return out;
}

std::string text(char* (*write)(char*, char*, float), float v) {
    char buf[64];
    char* end = write(buf, buf + sizeof buf, v);
    // The writers return the end of the text, or null when it does not fit; the string is built
    // from the range and needs no terminator.
    return end ? std::string(buf, end) : "<does not fit>";
}

TEST(NumberText, WritesWhatTheLibrarysToCharsWritesAndReadsItBack) {
    int mismatches = 0;
    for (float v : sampleFloats()) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        const std::string want(buf, r.ptr);
        const std::string got = text(engine::detail::writeShortestPortable, v);
        // Every mismatch is counted but only the first five are printed.
        if (got != want && ++mismatches <= 5) ADD_FAILURE() << want << " written as " << got;
        EXPECT_EQ(text(engine::writeShortest, v), want);
        if (std::isfinite(v)) {
            const std::optional<float> back = engine::readDecimalFloat(got);
            // Comparing bytes also catches -0.0 read back as 0.0.
            if (!back || std::memcmp(&*back, &v, sizeof v) != 0) ADD_FAILURE() << got << " does not read back";
        }
    }
    EXPECT_EQ(mismatches, 0);
    for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        EXPECT_EQ(text(engine::detail::writeShortestPortable, v), std::string(buf, r.ptr));
    }
}

TEST(NumberText, ATextThatDoesNotFitIsNotWritten) {
    char buf[4];
    // "0.125" needs five characters, one more than the buffer has.
    EXPECT_EQ(engine::writeShortest(buf, buf + sizeof buf, 0.125f), nullptr);
    EXPECT_EQ(engine::detail::writeShortestPortable(buf, buf + sizeof buf, 0.125f), nullptr);
    // "0.25" fills the four bytes exactly, so no room is kept for a terminator.
    EXPECT_EQ(engine::detail::writeShortestPortable(buf, buf + sizeof buf, 0.25f), buf + 4);
}

}  // namespace
