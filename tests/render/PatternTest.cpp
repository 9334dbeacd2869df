// The generated background pattern, byte for byte as the texture upload reads it.
#include <gtest/gtest.h>

#include "resources/Resources.h"

namespace {

TEST(Pattern, IsABottomUpBgrCheckerboardOfEightPixelSquares) {
    BitmapResource bmp;
    ASSERT_TRUE(LoadBitmapResource(IDB_PATTERN, bmp));
    ASSERT_EQ(bmp.width, 16);
    ASSERT_EQ(bmp.height, 16);
    const int stride = 48;  // 16 pixels of 3 bytes, already a multiple of 4
    ASSERT_EQ(bmp.bits.size(), std::size_t(stride * 16));
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            // Stored rows 0-7 are white on the left, rows 8-15 white on the right.
            const int expected = (row < 8) == (col < 8) ? 255 : 204;
            for (int byte = 0; byte < 3; ++byte)
                ASSERT_EQ(bmp.bits[std::size_t(row * stride + col * 3 + byte)], expected)
                    << "row " << row << " column " << col << " byte " << byte;
        }
}

TEST(Pattern, OtherBitmapNumbersHaveNoPicture) {
    BitmapResource bmp;
    EXPECT_FALSE(LoadBitmapResource(0, bmp));
    EXPECT_FALSE(LoadBitmapResource(IDB_PATTERN + 1, bmp));
}

}  // namespace
