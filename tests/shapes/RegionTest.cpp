#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "shapes/Region.h"

namespace {

using Polygons = std::vector<std::vector<POINT>>;

/// Independent reference: a pixel is in when an odd number of edges cross the horizontal
/// line through its centre at or left of the centre (cross-product form, doubled coords).
bool ReferenceContains(const Polygons& polygons, int x, int y) {
    const std::int64_t cx = 2 * std::int64_t(x) + 1, cy = 2 * std::int64_t(y) + 1;
    bool inside = false;
    for (const auto& poly : polygons) {
        for (std::size_t i = 0; i < poly.size(); ++i) {
            POINT a = poly[i], b = poly[(i + 1) % poly.size()];
            if ((2 * std::int64_t(a.y) < cy) == (2 * std::int64_t(b.y) < cy)) continue;
            if (a.y > b.y) std::swap(a, b);
            const std::int64_t cross = (2 * std::int64_t(b.x) - 2 * a.x) * (cy - 2 * std::int64_t(a.y)) -
                                       (2 * std::int64_t(b.y) - 2 * a.y) * (cx - 2 * std::int64_t(a.x));
            if (cross <= 0) inside = !inside;
        }
    }
    return inside;
}

bool ReferenceEllipse(const RECT& r, int x, int y) {
    const std::int64_t w = std::int64_t(r.right) - r.left, h = std::int64_t(r.bottom) - r.top;
    if (w <= 0 || h <= 0) return false;
    const std::int64_t u = 2 * std::int64_t(x) + 1 - r.left - r.right;
    const std::int64_t v = 2 * std::int64_t(y) + 1 - r.top - r.bottom;
    return u * u * h * h + v * v * w * w <= w * w * h * h;
}

template <class Inside>
bool BruteForceIntersects(const RECT& rect, Inside inside) {
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (inside(x, y)) return true;
    return false;
}

constexpr int kRandomCases = 400;
constexpr int kGridLow = -12, kGridHigh = 22;

class RandomRegions : public ::testing::Test {
protected:
    std::mt19937 rng{20240611};
    int Coord(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    RECT RandomRect() {
        RECT r{Coord(kGridLow, kGridHigh), Coord(kGridLow, kGridHigh), 0, 0};
        r.right = r.left + Coord(0, 9);
        r.bottom = r.top + Coord(0, 9);
        return r;
    }
};

TEST_F(RandomRegions, PolygonsAgreeWithReferenceAndWithThemselves) {
    for (int c = 0; c < kRandomCases; ++c) {
        Polygons polygons(std::size_t(Coord(1, 3)));
        for (auto& poly : polygons) {
            poly.resize(std::size_t(Coord(3, 7)));
            for (POINT& p : poly) p = {Coord(-8, 16), Coord(-8, 16)};
        }
        const auto region = polygons.size() == 1 ? CreatePolygonRegion(polygons[0]) : CreatePolyPolygonRegion(polygons);
        for (int y = kGridLow; y < kGridHigh; ++y)
            for (int x = kGridLow; x < kGridHigh; ++x) {
                const bool in = region->Contains(x, y);
                ASSERT_EQ(in, ReferenceContains(polygons, x, y)) << "case " << c << " at " << x << "," << y;
                ASSERT_EQ(in, region->IntersectsRect({x, y, x + 1, y + 1})) << "case " << c;
            }
        for (int k = 0; k < 20; ++k) {
            const RECT r = RandomRect();
            ASSERT_EQ(region->IntersectsRect(r),
                      BruteForceIntersects(r, [&](int x, int y) { return ReferenceContains(polygons, x, y); }))
                << "case " << c << " rect " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
    }
}

TEST_F(RandomRegions, EllipsesAgreeWithReferenceAndWithThemselves) {
    for (int c = 0; c < kRandomCases; ++c) {
        RECT e{Coord(-8, 10), Coord(-8, 10), 0, 0};
        e.right = e.left + Coord(-1, 12);
        e.bottom = e.top + Coord(-1, 12);
        const auto region = CreateEllipticRegion(e);
        for (int y = kGridLow; y < kGridHigh; ++y)
            for (int x = kGridLow; x < kGridHigh; ++x) {
                const bool in = region->Contains(x, y);
                ASSERT_EQ(in, ReferenceEllipse(e, x, y)) << "case " << c;
                ASSERT_EQ(in, region->IntersectsRect({x, y, x + 1, y + 1})) << "case " << c;
            }
        for (int k = 0; k < 20; ++k) {
            const RECT r = RandomRect();
            ASSERT_EQ(region->IntersectsRect(r), BruteForceIntersects(r, [&](int x, int y) { return ReferenceEllipse(e, x, y); }))
                << "case " << c;
        }
    }
}

TEST(PolygonRegion, SquareCoversExactlyItsPixels) {
    const auto region = CreatePolygonRegion({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    for (int y = -2; y < 12; ++y)
        for (int x = -2; x < 12; ++x) EXPECT_EQ(region->Contains(x, y), x >= 0 && x < 10 && y >= 0 && y < 10);
    // Right and bottom edges of the query are outside it.
    EXPECT_FALSE(region->IntersectsRect({10, 0, 20, 10}));
    EXPECT_FALSE(region->IntersectsRect({-5, -5, 0, 0}));
    EXPECT_TRUE(region->IntersectsRect({9, 9, 10, 10}));
    EXPECT_TRUE(region->IntersectsRect({-100, -100, 100, 100}));
    // Inside the hole of nothing: a box strictly inside is hit though no edge is in it.
    EXPECT_TRUE(region->IntersectsRect({3, 3, 5, 5}));
    // Empty and inverted rectangles hold no pixel.
    EXPECT_FALSE(region->IntersectsRect({5, 5, 5, 8}));
    EXPECT_FALSE(region->IntersectsRect({8, 8, 2, 2}));
}

TEST(PolygonRegion, OverlapOfTwoPolygonsIsOutside) {
    const auto region = CreatePolyPolygonRegion({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}});
    EXPECT_TRUE(region->Contains(2, 2));
    EXPECT_TRUE(region->Contains(12, 12));
    EXPECT_FALSE(region->Contains(7, 7));
    EXPECT_FALSE(region->IntersectsRect({6, 6, 10, 10}));
    EXPECT_TRUE(region->IntersectsRect({6, 6, 11, 10}));
}

/// Two polygons sharing an edge: their union has no seam and no pixel is counted twice.
struct SharedEdgeCase {
    const char* name;
    std::vector<POINT> first, second;
};
class SharedEdge : public ::testing::TestWithParam<SharedEdgeCase> {};

TEST_P(SharedEdge, EveryPixelBelongsToExactlyOneSide) {
    const auto& c = GetParam();
    const auto a = CreatePolygonRegion(c.first);
    const auto b = CreatePolygonRegion(c.second);
    const auto both = CreatePolyPolygonRegion({c.first, c.second});
    const auto hull = CreatePolygonRegion({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    for (int y = -1; y < 11; ++y)
        for (int x = -1; x < 11; ++x) {
            EXPECT_FALSE(a->Contains(x, y) && b->Contains(x, y)) << x << "," << y;
            EXPECT_EQ(both->Contains(x, y), hull->Contains(x, y)) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedEdge,
                         ::testing::Values(SharedEdgeCase{"vertical", {{0, 0}, {5, 0}, {5, 10}, {0, 10}}, {{5, 0}, {10, 0}, {10, 10}, {5, 10}}},
                                           SharedEdgeCase{"diagonal", {{0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 10}, {0, 10}}},
                                           SharedEdgeCase{"steep", {{0, 0}, {3, 0}, {7, 10}, {0, 10}}, {{3, 0}, {10, 0}, {10, 10}, {7, 10}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EllipticRegion, EmptyWhenASideIsNotPositive) {
    for (const RECT r : {RECT{0, 0, 0, 10}, RECT{0, 0, 10, 0}, RECT{5, 5, 2, 9}}) {
        const auto region = CreateEllipticRegion(r);
        EXPECT_FALSE(region->Contains(r.left, r.top));
        EXPECT_FALSE(region->IntersectsRect({-100, -100, 100, 100}));
    }
}

TEST(EllipticRegion, InscribedInItsRectangle) {
    const auto region = CreateEllipticRegion({0, 0, 100, 50});
    EXPECT_TRUE(region->Contains(50, 25));
    EXPECT_TRUE(region->Contains(0, 25));   // leftmost column at mid-height
    EXPECT_TRUE(region->Contains(99, 24));
    EXPECT_FALSE(region->Contains(100, 25));
    EXPECT_FALSE(region->Contains(1, 1));   // corners of the frame are outside
    EXPECT_FALSE(region->Contains(98, 48));
    EXPECT_FALSE(region->IntersectsRect({0, 0, 5, 5}));
    EXPECT_TRUE(region->IntersectsRect({-50, 20, 1, 30}));
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(RegionLimits, ExtremeCoordinatesAreExactAndFast) {
    const RECT everything{kMin, kMin, kMax, kMax};
    // A triangle spanning the whole range; its long side is the line x + y = -1.
    const auto big = CreatePolygonRegion({{kMin, kMin}, {kMax, kMin}, {kMin, kMax}});
    EXPECT_TRUE(big->Contains(-2, -2));
    EXPECT_FALSE(big->Contains(0, 0));
    EXPECT_TRUE(big->Contains(kMin, kMin));
    EXPECT_FALSE(big->Contains(kMax - 1, kMax - 1));
    EXPECT_TRUE(big->IntersectsRect(everything));
    EXPECT_EQ(big->IntersectsRect({kMax - 1, kMax - 1, kMax, kMax}), big->Contains(kMax - 1, kMax - 1));
    // A sliver narrower than a pixel over the whole range: only column 0 of its upper half
    // is in. Asking about the whole plane walks billions of rows, and must still come
    // back promptly.
    const auto sliver = CreatePolygonRegion({{0, kMin}, {1, kMax}, {0, kMax}});
    EXPECT_FALSE(sliver->IntersectsRect({5, kMin, kMax, kMax}));
    (void)sliver->IntersectsRect(everything);
    EXPECT_TRUE(sliver->Contains(0, kMax - 1));
    EXPECT_FALSE(sliver->Contains(0, kMin / 2));
    EXPECT_TRUE(sliver->IntersectsRect({0, kMax - 1, 1, kMax}));
    // Ellipse over the whole range.
    const auto ellipse = CreateEllipticRegion(everything);
    EXPECT_TRUE(ellipse->Contains(0, 0));
    EXPECT_TRUE(ellipse->Contains(-1, -1));
    EXPECT_FALSE(ellipse->Contains(kMin, kMin));
    EXPECT_TRUE(ellipse->IntersectsRect(everything));
    EXPECT_TRUE(ellipse->IntersectsRect({kMin, -1, kMin + 1, 0}));
}

}  // namespace
