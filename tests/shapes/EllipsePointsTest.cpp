// The points an ellipse is drawn with, against the polygon of its stored segment count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "shapes/EllipsePoints.h"
#include "shapes/TrigTable.h"

namespace {

// Gathers the points in the order the callback receives them, which lets the tests compare first
// points and sizes.
std::vector<CPointF> Points(const EllipseFrame& frame, int drawn) {
    std::vector<CPointF> points;
    ForEachEllipsePoint(frame, drawn, [&](float x, float y) { points.push_back({x, y}); });
    return points;
}

double DistanceToSegment(CPointF p, CPointF a, CPointF b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    // Position of the nearest point along the line through a and b, 0 at a and 1 at b. When both
    // ends coincide it is 0, and the result is the distance to a.
    double t = len2 > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2 : 0.0;
    // Keeps the nearest point on the segment. For a = (0, 0), b = (10, 0) and p = (13, 4), t drops
    // from 1.3 to 1 and the distance is 5.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(double(p.x) - (a.x + t * dx), double(p.y) - (a.y + t * dy));
}

/// How far a point of `from` (its vertices and its edges' middles) lies from the closed
/// polygon `to`, at most.
double Deviation(const std::vector<CPointF>& from, const std::vector<CPointF>& to) {
    auto distance = [&](CPointF p) {
        double best = INFINITY;
        for (std::size_t i = 0; i < to.size(); ++i) best = std::min(best, DistanceToSegment(p, to[i], to[(i + 1) % to.size()]));
        return best;
    };
    double worst = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        const CPointF a = from[i], b = from[(i + 1) % from.size()];
        // Edge middles are sampled as well because a chord between two points of a curve strays
        // furthest near its middle, not at its ends.
        worst = std::max({worst, distance(a), distance({(a.x + b.x) / 2, (a.y + b.y) / 2})});
    }
    return worst;
}

struct FrameCase {
    const char* name;
    float a, b;     ///< semi-axes in canvas units
    double angle;   ///< degrees
    int stored;
};

class EllipseAtScales : public ::testing::TestWithParam<FrameCase> {};

TEST_P(EllipseAtScales, StaysWithinAQuarterPixelOfTheStoredPolygonWithNeverMorePoints) {
    const FrameCase& c = GetParam();
    EllipseFrame frame;
    frame.a = c.a;
    frame.b = c.b;
    frame.cx = 1000.5f;
    frame.cy = 700.25f;
    frame.cosA = std::cos(c.angle * 0.017453292519943295);
    frame.sinA = std::sin(c.angle * 0.017453292519943295);
    frame.stored = c.stored;
    // Asking for as many points as are stored yields the full polygon, the reference for every
    // scale below.
    const std::vector<CPointF> stored = Points(frame, c.stored);
    int previous = 0;
    // The scales must ascend, since each count is compared with the one before it.
    for (double scale : {0.125, 0.5, 1.0, 2.0, 8.0, 64.0, 1024.0}) {
        const int drawn = EllipseDrawnPoints(frame, scale);
        EXPECT_LE(drawn, c.stored) << "scale " << scale;
        EXPECT_GE(drawn, previous) << "a closer look never draws fewer points, scale " << scale;
        previous = drawn;
        const std::vector<CPointF> points = Points(frame, drawn);
        ASSERT_EQ(points.size(), std::size_t(drawn));
        EXPECT_EQ(points.front().x, stored.front().x) << "drawn from the first stored point";
        EXPECT_EQ(points.front().y, stored.front().y);
        // Deviation measured in pixels: canvas distances times the scale.
        EXPECT_LE(Deviation(stored, points) * scale, kEllipseTolerancePixels + 1e-3) << "scale " << scale;
        EXPECT_LE(Deviation(points, stored) * scale, kEllipseTolerancePixels + 1e-3) << "scale " << scale;
        // Every drawn point is one of the stored polygon's, bit for bit.
        for (const CPointF& p : points)
            EXPECT_NE(std::find_if(stored.begin(), stored.end(), [&](CPointF s) { return s.x == p.x && s.y == p.y; }),
                      stored.end());
    }
}

// 199 is prime, so no step above 1 divides it and the drawn points cannot be evenly spaced.
// FewStored has fewer points than the tolerance would ask for, so its stored count is the limit.
INSTANTIATE_TEST_SUITE_P(Frames, EllipseAtScales,
                         ::testing::Values(FrameCase{"SmallCircle", 6, 6, 0, kEllipseSegments},
                                           FrameCase{"FlatTurned", 300, 4, 33.5, kEllipseSegments},
                                           FrameCase{"TallPrimeCount", 3, 120, -90, 199},
                                           FrameCase{"Huge", 2000, 1500, 10, kMaxEllipseSegments},
                                           FrameCase{"FewStored", 50, 50, 0, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CountCase {
    float radius;
    double scale;
    int stored;
    int drawn;
};

class DrawnCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(DrawnCount, IsTheFewestTheBoundAllowsWithinTheStoredCount) {
    const CountCase& c = GetParam();
    EllipseFrame frame;
    frame.a = frame.b = c.radius;
    frame.stored = c.stored;
    EXPECT_EQ(EllipseDrawnPoints(frame, c.scale), c.drawn);
}

// The step between drawn points is the largest whole number of stored points that keeps the chord
// within a quarter pixel. For radius 15 at scale 1 that is 11 of 200, and 200 / 11 rounds up to
// 19; at scale 2 it is 8, giving 25. Three points are the floor unless fewer are stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawnCount,
    ::testing::Values(CountCase{15, 1, kEllipseSegments, 19},   // the small shapes of a large drawing
                      CountCase{15, 2, kEllipseSegments, 25},   // zoomed in, more
                      CountCase{0.5f, 1, kEllipseSegments, 4},  // a dot: a few points
                      CountCase{0, 1, kEllipseSegments, 3},     // no size at all
                      CountCase{5000, 1, kEllipseSegments, kEllipseSegments},
                      CountCase{15, 1, 3, 3}, CountCase{15, 1, 2, 2}, CountCase{15, 1, 0, 0},
                      // Not a number or endless: the stored polygon, as before.
                      CountCase{INFINITY, 1, kEllipseSegments, kEllipseSegments},
                      CountCase{NAN, 1, kEllipseSegments, kEllipseSegments},
                      CountCase{15, INFINITY, kEllipseSegments, kEllipseSegments}));

TEST(TrigTable, HoldsExactlyTheLibrarysValuesAndIsOneTablePerCountForEveryThread) {
    for (int count : {1, 7, kEllipseSegments, CTrigTable::kMaxCount}) {
        const CTrigTable* table = CTrigTable::ForCount(count);
        ASSERT_NE(table, nullptr) << count;
        ASSERT_EQ(table->GetCount(), count);
        for (int k = 0; k < count; ++k) {
            // Compared for exact equality, so the table must evaluate this same expression in this
            // order; a rearranged formula could differ in the last bit.
            ASSERT_EQ(table->Cos(k), std::cos(double(k) * 6.283185307179586 / double(count))) << count << " " << k;
            ASSERT_EQ(table->Sin(k), std::sin(double(k) * 6.283185307179586 / double(count))) << count << " " << k;
        }
    }
    constexpr int kThreads = 8;
    // A count not requested above, so that the threads compete to create its table.
    constexpr int kFreshCount = 4321;
    std::vector<const CTrigTable*> seen(kThreads);
    std::vector<std::thread> threads;
    // Each thread writes its own element, so the vector needs no lock; joining the threads makes
    // the results visible before they are compared.
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([&, i] { seen[std::size_t(i)] = CTrigTable::ForCount(kFreshCount); });
    for (auto& t : threads) t.join();
    for (const CTrigTable* t : seen) EXPECT_EQ(t, seen.front());
    for (int count : {0, -1, CTrigTable::kMaxCount + 1}) EXPECT_EQ(CTrigTable::ForCount(count), nullptr) << count;
}

}  // namespace
