// Decimal numbers in text, read and written the same way on every host and under any locale: what the
// scenario scripts are read with and the state dump and recordings are written with. The browser
// build's C++ library has no floating-point <charconv>, so these are the engine's own routines; on a
// library that has it they give exactly what std::from_chars and std::to_chars give.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// The whole text as a number, by the rules of std::from_chars in its general format: an optional minus
// sign, digits with an optional decimal point (a digit on at least one side of it), an optional exponent
// (e or E, an optional sign, digits). No blanks, no plus sign in front, no hexadecimal, no "inf" or
// "nan". Anything else, a value too large for the type and a value that rounds to zero from a non-zero
// text give nullopt; a value that is merely subnormal is kept.
std::optional<double> readDecimal(std::string_view text);
std::optional<float> readDecimalFloat(std::string_view text);

// Writes the shortest text that reads back as exactly v into [first, last), as std::to_chars(first, last,
// v) does: the plain or the exponent form, whichever is shorter, the plain one on a tie. Returns the end
// of the text (not terminated), or nullptr when it does not fit.
char* writeShortest(char* first, char* last, float v);

namespace detail {
// What writeShortest does where the C++ library has no floating-point to_chars: printf's correctly
// rounded digits, as few as read back as v. Declared for the test that holds it to std::to_chars.
char* writeShortestPortable(char* first, char* last, float v);
}  // namespace detail

}  // namespace engine
