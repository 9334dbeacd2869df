#pragma once
// Plain value types shared by every layer: colours, integer points and rectangles,
// and the one float-to-integer conversion the program uses.
#include <cmath>
#include <cstdint>
#include <limits>

using COLORREF = std::uint32_t;  ///< 0x00BBGGRR: red in the low byte.

constexpr COLORREF RGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr std::uint8_t GetRValue(COLORREF c) { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t GetGValue(COLORREF c) { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t GetBValue(COLORREF c) { return std::uint8_t((c >> 16) & 0xFF); }

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

/// left, top, right, bottom. In canvas coordinates top holds the smaller y.
struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

/// Truncation toward zero, as a plain conversion does, but defined for every input:
/// values beyond the int32 range saturate and NaN gives 0, so damaged files and
/// extreme edits can never reach undefined behaviour.
inline std::int32_t TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

/// Same rule for the unsigned colour values that the history keeps in doubles.
inline std::uint32_t TruncToUInt(double v) {
    if (std::isnan(v) || v <= 0.0) return 0;
    if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}
