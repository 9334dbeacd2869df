#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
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

namespace {

CPolygonSet Flat(const Polygons& polygons) {
    CPolygonSet set;
    for (const auto& poly : polygons) {
        set.points.insert(set.points.end(), poly.begin(), poly.end());
        set.EndPolygon();
    }
    return set;
}

Polygons Nested(const CPolygonSet& set) {
    Polygons polygons;
    std::uint32_t begin = 0;
    for (std::uint32_t end : set.ends) {
        polygons.emplace_back(set.points.begin() + begin, set.points.begin() + end);
        begin = end;
    }
    return polygons;
}

bool InExtent(const RECT& e, int x, int y) { return x >= e.left && x < e.right && y >= e.top && y < e.bottom; }

/// The run-based path of IntersectsRect, forced by a zero scan budget, and the extent,
/// held against the reference. Small grids make many edges share columns, run along each
/// other and cancel, which is where walking runs instead of rows could go wrong.
TEST_F(RandomRegions, RunBasedAnswersAndExtentsAgreeWithReference) {
    for (int c = 0; c < kRandomCases; ++c) {
        Polygons polygons(std::size_t(Coord(1, 4)));
        for (auto& poly : polygons) {
            poly.resize(std::size_t(Coord(3, 7)));
            for (POINT& p : poly) p = {Coord(-8, 16), Coord(-8, 16)};
        }
        if (c % 4 == 0) polygons.push_back(polygons.front());  // a copy cancels its original
        const auto runs = CreatePolyPolygonRegion(Flat(polygons), 0);
        const auto reference = [&](int x, int y) { return ReferenceContains(polygons, x, y); };
        const RECT extent = runs->Extent();
        for (int y = kGridLow; y < kGridHigh; ++y)
            for (int x = kGridLow; x < kGridHigh; ++x) {
                const bool in = reference(x, y);
                ASSERT_EQ(runs->IntersectsRect({x, y, x + 1, y + 1}), in) << "case " << c << " at " << x << "," << y;
                if (in) {
                    ASSERT_TRUE(InExtent(extent, x, y)) << "case " << c << " at " << x << "," << y;
                }
            }
        for (int k = 0; k < 40; ++k) {
            const RECT r = RandomRect();
            ASSERT_EQ(runs->IntersectsRect(r), BruteForceIntersects(r, reference))
                << "case " << c << " rect " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
    }
}

/// Outline bands of random polylines, built at once and built on first use, with both
/// paths of IntersectsRect: all must agree, rectangles that hold the whole extent included.
TEST_F(RandomRegions, DeferredOutlinesAndFillsAgreeWithBuiltOnes) {
    for (int c = 0; c < kRandomCases; ++c) {
        std::vector<POINT> points(std::size_t(Coord(1, 6)));
        for (POINT& p : points) p = {Coord(-6, 14), Coord(-6, 14)};
        if (c % 5 == 0) points = {points.front(), points.back(), points.front()};  // runs back over itself
        const bool closed = c % 2 == 0;
        const float tolerance = static_cast<float>(Coord(0, 6)) * 0.75f;
        const Polygons bands = Nested(OutlineBands(points, closed, tolerance));
        const auto deferredOutline = CreateOutlineRegion(points, closed, tolerance);
        const auto deferredFill = CreateFilledRegion(points);
        const auto runsOutline = CreatePolyPolygonRegion(Flat(bands), 0);
        const auto outline = [&](int x, int y) { return ReferenceContains(bands, x, y); };
        const auto fill = [&](int x, int y) { return ReferenceContains({points}, x, y); };
        for (int k = 0; k < 30; ++k) {
            RECT r = RandomRect();
            if (k % 3 == 0) r = {kGridLow, kGridLow, kGridHigh, kGridHigh};
            const bool expectOutline = BruteForceIntersects(r, outline);
            ASSERT_EQ(deferredOutline->IntersectsRect(r), expectOutline) << "case " << c << " rect " << k;
            ASSERT_EQ(runsOutline->IntersectsRect(r), expectOutline) << "case " << c << " rect " << k;
            ASSERT_EQ(deferredFill->IntersectsRect(r), BruteForceIntersects(r, fill)) << "case " << c << " rect " << k;
        }
        for (int y = kGridLow; y < kGridHigh; ++y)
            for (int x = kGridLow; x < kGridHigh; ++x) {
                ASSERT_EQ(deferredOutline->Contains(x, y), outline(x, y)) << "case " << c << " at " << x << "," << y;
                ASSERT_EQ(deferredFill->Contains(x, y), fill(x, y)) << "case " << c << " at " << x << "," << y;
                if (outline(x, y)) {
                    ASSERT_TRUE(InExtent(deferredOutline->Extent(), x, y)) << "case " << c;
                }
                if (fill(x, y)) {
                    ASSERT_TRUE(InExtent(deferredFill->Extent(), x, y)) << "case " << c;
                }
            }
    }
}

/// A comb of 4,405 vertices: 2,201 teeth through rows 0..1999 and a lobe above them that
/// alone reaches the columns of the boxes on the right. Scanning the teeth row by row
/// costs more than the scan budget before the lobe's rows come.
class ContrivedComb : public ::testing::Test {
protected:
    static constexpr int kTeeth = 2201;
    static constexpr int kToothHeight = 2000;
    static constexpr int kLobeTop = 2040;

    static std::vector<POINT> Comb(int lobeRight) {
        std::vector<POINT> comb;
        for (int k = 0; k < kTeeth; ++k) {
            comb.push_back({2 * k, 0});
            comb.push_back({2 * k + 1, kToothHeight});
        }
        comb.push_back({lobeRight, kToothHeight});
        comb.push_back({lobeRight, kLobeTop});
        comb.push_back({0, kLobeTop});
        return comb;
    }
};

TEST_F(ContrivedComb, BoxesPastTheScanBudgetAreAnsweredExactly) {
    struct BoxCase {
        const char* what;
        int lobeRight;
        RECT box;
        bool meets;
    };
    const BoxCase cases[] = {
        {"lobe reaches into the box", 5100, {5000, 0, 5100, 2048}, true},
        {"lobe ends left of the box", 4990, {5000, 0, 5100, 2048}, false},
        {"box ends below the lobe", 5100, {5000, 0, 5100, kToothHeight}, false},
        {"box only touches the lobe's last row", 5100, {5000, kLobeTop - 1, 5001, 3000}, true},
        {"lobe ends on the box's left edge", 5000, {5000, 0, 5100, 2048}, false},
    };
    for (const BoxCase& c : cases) {
        const std::vector<POINT> comb = Comb(c.lobeRight);
        ASSERT_EQ(comb.size(), 4405u);
        CPolygonSet set;
        set.points = comb;
        set.EndPolygon();
        const auto region = CreatePolygonRegion(comb);
        const auto scanOnly = CreatePolyPolygonRegion(set, std::numeric_limits<std::int64_t>::max());
        const auto runsOnly = CreatePolyPolygonRegion(set, 0);
        EXPECT_EQ(scanOnly->IntersectsRect(c.box), c.meets) << c.what;
        EXPECT_EQ(region->IntersectsRect(c.box), c.meets) << c.what;
        EXPECT_EQ(runsOnly->IntersectsRect(c.box), c.meets) << c.what;
    }
}

/// A long outline has tens of thousands of edges, enough for the row order to be sorted by
/// counting; rectangle answers must still match the point answers pixel for pixel, with
/// edges reaching far above and below zero so that the signed order of the rows counts.
TEST_F(RandomRegions, LongOutlineAgreesWithItsOwnPoints) {
    std::vector<POINT> walk;
    POINT p{0, 0};
    for (int i = 0; i < 6000; ++i) {
        p.x = std::clamp(p.x + Coord(-9, 9), -150, 150);
        p.y = std::clamp(p.y + Coord(-9, 9), -150, 150);
        walk.push_back(i % 1000 == 0 ? POINT{p.x, p.y + 70000 * (i % 2000 == 0 ? 1 : -1)} : p);
    }
    const auto region = CreatePolyPolygonRegion(OutlineBands(walk, false, 3.0f));
    for (int k = 0; k < 300; ++k) {
        RECT r{Coord(-160, 160), Coord(-160, 160), 0, 0};
        r.right = r.left + Coord(1, 6);
        r.bottom = r.top + Coord(1, 6);
        ASSERT_EQ(region->IntersectsRect(r), BruteForceIntersects(r, [&](int x, int y) { return region->Contains(x, y); }))
            << "rect " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(RegionLimits, ThinSliverOverTheWholePlaneIsFoundWithoutVisitingItsRows) {
    // Over its lower half the two long edges toggle the same column and cancel; only the
    // upper half holds pixels. The scan gives up long before; the runs must find them.
    const auto sliver = CreatePolygonRegion({{0, kMin}, {1, kMax}, {0, kMax}});
    EXPECT_TRUE(sliver->IntersectsRect({kMin, kMin, kMax, kMax}));
    EXPECT_FALSE(sliver->IntersectsRect({kMin, kMin, kMax, -2}));
    EXPECT_TRUE(sliver->IntersectsRect({0, 1, 1, kMax}));
}

}  // namespace

namespace {

/// Fine polygons of random points between whole units: the pixels are those whose centre
/// lies inside, read at the lattice of pixel centres in fine units.
TEST_F(RandomRegions, FinePolygonsAgreeWithTheReferenceAtPixelCentres) {
    constexpr int kPhase = (kFineSteps - 1) / 2;
    for (int c = 0; c < kRandomCases; ++c) {
        Polygons polygons(std::size_t(Coord(1, 3)));
        CPolygonSet set;
        for (auto& poly : polygons) {
            poly.resize(std::size_t(Coord(3, 7)));
            for (POINT& p : poly) {
                p = {Coord(-8 * kFineSteps, 16 * kFineSteps), Coord(-8 * kFineSteps, 16 * kFineSteps)};
                set.points.push_back(p);
            }
            set.EndPolygon();
        }
        const auto region = CreateFinePolyPolygonRegion(set);
        auto reference = [&](int x, int y) {
            return ReferenceContains(polygons, x * kFineSteps + kPhase, y * kFineSteps + kPhase);
        };
        const RECT extent = region->Extent();
        for (int y = kGridLow; y < kGridHigh; ++y)
            for (int x = kGridLow; x < kGridHigh; ++x) {
                const bool in = region->Contains(x, y);
                ASSERT_EQ(in, reference(x, y)) << "case " << c << " at " << x << "," << y;
                ASSERT_EQ(in, region->IntersectsRect({x, y, x + 1, y + 1})) << "case " << c;
                if (in) {
                    ASSERT_TRUE(x >= extent.left && x < extent.right && y >= extent.top && y < extent.bottom);
                }
            }
        for (int k = 0; k < 20; ++k) {
            const RECT r = RandomRect();
            ASSERT_EQ(region->IntersectsRect(r), BruteForceIntersects(r, reference))
                << "case " << c << " rect " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
    }
}

struct LazyCase {
    const char* name;
    RECT ask;
    bool builds;
};

class LazyRegion : public ::testing::TestWithParam<LazyCase> {};

/// Questions its extent answers never build it; the others get the built region's answer.
TEST_P(LazyRegion, BuildsOnlyForQuestionsPastItsExtent) {
    const LazyCase& c = GetParam();
    const std::vector<POINT> square{{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    int builds = 0;
    const auto region = CreateLazyRegion({2, 2, 8, 8}, [&] {
        ++builds;
        return CreatePolygonRegion(square);
    });
    const auto built = CreatePolygonRegion(square);
    EXPECT_EQ(region->IntersectsRect(c.ask), built->IntersectsRect(c.ask));
    EXPECT_EQ(builds, c.builds ? 1 : 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(region->Contains(x, y), built->Contains(x, y)) << x << ", " << y;
    EXPECT_TRUE(region->IntersectsRect({0, 0, 20, 20}));
    EXPECT_EQ(builds, 1);
}

INSTANTIATE_TEST_SUITE_P(Questions, LazyRegion,
                         ::testing::Values(LazyCase{"OutsideTheExtent", {10, 10, 12, 12}, false},
                                           LazyCase{"EmptyRectangle", {4, 4, 4, 9}, false},
                                           LazyCase{"InsideTheExtent", {3, 3, 4, 4}, true},
                                           LazyCase{"OverItsEdge", {7, 0, 9, 3}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
