#include "platform/core/number_text.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the whole text has the form readDecimal takes.
bool wellFormed(std::string_view t) {
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && t[i] == '-') ++i;
    std::size_t digits = 0;
    for (; i < n && isDigit(t[i]); ++i) ++digits;
    if (i < n && t[i] == '.') {
        for (++i; i < n && isDigit(t[i]); ++i) ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        const std::size_t exponentStart = i;
        while (i < n && isDigit(t[i])) ++i;
        if (i == exponentStart) return false;
    }
    return i == n;
}

// The C library reads a decimal point by the current locale; scripts always write '.'.
locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

template <class T>
std::optional<T> read(std::string_view text, T (*convert)(const char*, char**, locale_t),
                      T (*fallback)(const char*, char**)) {
    if (!wellFormed(text)) return std::nullopt;
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const T v = cLocale() ? convert(s.c_str(), &end, cLocale()) : fallback(s.c_str(), &end);
    // ERANGE also flags subnormal results, which are kept; only overflow and underflow to zero are not.
    const bool outOfRange = std::isinf(v) || (errno == ERANGE && v == 0);
    if (end != s.c_str() + s.size() || outOfRange) return std::nullopt;
    return v;
}

char* put(char* first, char* last, std::string_view text) {
    if (std::size_t(last - first) < text.size()) return nullptr;
    std::memcpy(first, text.data(), text.size());
    return first + text.size();
}

// v as significant digits and the decimal exponent of the first one (v = d.ddd * 10^exponent), with as
// few digits as read back as v.
void shortestDigits(float v, std::string* digits, int* exponent) {
    char text[48];
    for (int precision = 0; precision < 9; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, double(std::fabs(v)));
        if (std::strtof(text, nullptr) == std::fabs(v)) break;
    }
    const char* e = std::strchr(text, 'e');
    digits->clear();
    for (const char* p = text; p != e; ++p) {
        if (isDigit(*p)) *digits += *p;
    }
    *exponent = std::atoi(e + 1);
}

// As std::to_chars: a whole number is written with all its digits, exact, not the shortest ones padded.
std::string plainForm(float magnitude, const std::string& digits, int exponent) {
    const int n = int(digits.size());
    if (exponent >= n - 1) {
        char whole[48];
        std::snprintf(whole, sizeof whole, "%.0f", double(magnitude));
        return whole;
    }
    if (exponent >= 0) return digits.substr(0, std::size_t(exponent + 1)) + "." + digits.substr(std::size_t(exponent + 1));
    return "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
}

std::string exponentForm(const std::string& digits, int exponent) {
    std::string out = digits.substr(0, 1);
    if (digits.size() > 1) out.append(".").append(digits, 1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return out + tail;
}

}  // namespace

std::optional<double> readDecimal(std::string_view text) {
    return read<double>(text, strtod_l, std::strtod);
}

std::optional<float> readDecimalFloat(std::string_view text) {
    return read<float>(text, strtof_l, std::strtof);
}

namespace detail {

char* writeShortestPortable(char* first, char* last, float v) {
    if (std::isnan(v)) return put(first, last, std::signbit(v) ? "-nan" : "nan");
    if (std::isinf(v)) return put(first, last, v < 0 ? "-inf" : "inf");
    std::string digits;
    int exponent = 0;
    shortestDigits(v, &digits, &exponent);
    const std::string plain = plainForm(std::fabs(v), digits, exponent);
    const std::string scientific = exponentForm(digits, exponent);
    const std::string sign = std::signbit(v) ? "-" : "";
    return put(first, last, sign + (plain.size() <= scientific.size() ? plain : scientific));
}

}  // namespace detail

char* writeShortest(char* first, char* last, float v) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    const std::to_chars_result r = std::to_chars(first, last, v);
    return r.ec == std::errc() ? r.ptr : nullptr;
#else
    return detail::writeShortestPortable(first, last, v);
#endif
}

}  // namespace engine
