/*
 * Checks that points convert to integers, keep their order in a vertex list and survive an archive
 * unchanged. The conversion is driven by a table of values that includes out-of-range and
 * non-finite input. The archive test writes points into one archive, builds a second from its
 * bytes and reads them back in the same order, then reads once more past the end.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "framework/core/Archive.h"
#include "shapes/PointF.h"

namespace {

struct TruncCase {
    float x, y;
    std::int32_t ix, iy;
};
class ToIntPoint : public ::testing::TestWithParam<TruncCase> {};

TEST_P(ToIntPoint, TruncatesTowardZeroAndSaturates) {
    const auto [x, y, ix, iy] = GetParam();
    EXPECT_EQ(ToInt(CPointF{x, y}), (POINT{ix, iy}));
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// 3e9 is above the largest 32-bit value, 2147483647, so it stops at that limit; NaN becomes 0.
INSTANTIATE_TEST_SUITE_P(Cases, ToIntPoint,
                         ::testing::Values(TruncCase{-0.5f, 0.5f, 0, 0}, TruncCase{12.99f, -1.01f, 12, -1},
                                           TruncCase{2.9f, -2.9f, 2, -2}, TruncCase{3e9f, -3e9f, kMax, kMin},
                                           TruncCase{kInf, -kInf, kMax, kMin}, TruncCase{kNaN, -kNaN, 0, 0}));

TEST(VertexList, FrontInsertionReversesInsertionOrder) {
    const CPointF a{1, 1}, b{2, 2}, c{3, 3}, d{4, 4};
    CVertexList list;
    for (CPointF p : {d, c, b, a}) list.AddHead(p);
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(*list.GetAt(0), a);
    EXPECT_EQ(*list.GetAt(1), b);
    EXPECT_EQ(*list.GetAt(2), c);
    EXPECT_EQ(*list.GetAt(3), d);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(4), nullptr);
}

TEST(PointArchive, RoundTripKeepsEveryBit) {
    const float samples[] = {0.0f, -0.0f, 1.5f, -12.25f, std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::max(), kInf,
                             std::bit_cast<float>(std::uint32_t{0x7FC01234})};  // NaN with a payload
    CArchive out;
    for (float x : samples) WritePoint(out, CPointF{x, -x});
    ASSERT_EQ(out.Bytes().size(), std::size(samples) * 2 * sizeof(float));
    // The third point is (1.5, -1.5): x first, each little-endian IEEE-754.
    const std::uint8_t third[] = {0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0xC0, 0xBF};
    // Offset 16 skips two points of two 4-byte floats each.
    for (std::size_t i = 0; i < std::size(third); ++i) EXPECT_EQ(out.Bytes()[16 + i], third[i]) << i;
    CArchive in(out.Bytes());
    for (float x : samples) {
        CPointF p;
        ASSERT_TRUE(ReadPoint(in, p));
        // Bits are compared because NaN is unequal to itself and 0.0 equals -0.0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(p.x), std::bit_cast<std::uint32_t>(x));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(p.y), std::bit_cast<std::uint32_t>(-x));
    }
    // Starts away from zero to show that a failed read resets the point.
    CPointF past{5, 5};
    EXPECT_FALSE(ReadPoint(in, past));
    EXPECT_EQ(past, (CPointF{0, 0}));
}

}  // namespace
