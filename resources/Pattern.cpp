// The one bitmap resource the program draws with: the checkered background pattern,
// generated here instead of being stored as an image file.
#include <cstddef>

#include "resources/Resources.h"

namespace {

constexpr int kPatternSize = 16;
constexpr int kPatternSquare = 8;
constexpr int kBytesPerPixel = 3;
constexpr int kRowAlignment = 4;
constexpr std::uint8_t kWhite = 255;
constexpr std::uint8_t kLightGrey = 204;

}  // namespace

bool LoadBitmapResource(unsigned id, BitmapResource& out) {
    if (id != IDB_PATTERN) return false;
    const int stride = (kPatternSize * kBytesPerPixel + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    out.width = kPatternSize;
    out.height = kPatternSize;
    out.bits.assign(std::size_t(stride) * kPatternSize, 0);
    // Rows as stored, from the bottom of the picture up: the lower half is white on the
    // left, the upper half white on the right.
    for (int row = 0; row < kPatternSize; ++row) {
        for (int col = 0; col < kPatternSize; ++col) {
            const bool white = (row < kPatternSquare) == (col < kPatternSquare);
            const std::uint8_t value = white ? kWhite : kLightGrey;
            std::uint8_t* pixel = &out.bits[std::size_t(row) * std::size_t(stride) + std::size_t(col) * kBytesPerPixel];
            pixel[0] = value;  // blue
            pixel[1] = value;  // green
            pixel[2] = value;  // red
        }
    }
    return true;
}
