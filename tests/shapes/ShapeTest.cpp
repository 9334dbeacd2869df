/*
 * Checks the geometry, attributes, copying and hit testing of shapes, mostly on polygons. The
 * vertices come first, the bounding box is brought up to date separately, and the region that
 * answers hit tests is fixed when RebuildRegion, SetFillStyle or a Resize to a new size builds it.
 * The tests therefore build the region before probing, and compare the answers with listed pixels
 * or with a second shape. The later parts press that region harder: changes made after a rebuild,
 * coordinates that are NaN or infinite, and moves of a shape that already has a region.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "shapes/EllipseShape.h"
#include "shapes/PolygonShape.h"
#include "shapes/PolylineShape.h"
#include "shapes/RectShape.h"
#include "shapes/ShapeFactory.h"
#include "shapes/ShapeTestUtil.h"

namespace {

TEST(ShapeBuilding, AddPointAppendsAndTrackPointOnlyMovesTheRubberBand) {
    CPolylineShape s;
    s.AddPoint(1, 2);
    s.TrackPoint(5, 6);
    EXPECT_TRUE(s.m_bTracking);
    EXPECT_EQ(s.m_ptTrack, (CPointF{5, 6}));
    EXPECT_EQ(s.m_nVertexCount, 1);
    s.AddPoint(3, 4);
    EXPECT_FALSE(s.m_bTracking);
    EXPECT_EQ(s.m_ptTrack, (CPointF{3, 4}));
    EXPECT_EQ(Vertices(s), (std::vector<CPointF>{{1, 2}, {3, 4}}));
    EXPECT_EQ(s.m_nVertexCount, 2);
    // Neither the box nor the region follows until the caller asks.
    EXPECT_EQ(s.m_ptBoundsMax, (CPointF{0, 0}));
    EXPECT_FALSE(s.HasRegion());
    EXPECT_FALSE(s.HitTest(1, 2));
}

/// Hit tests on the outline region of shapes without fill.
struct BandCase {
    const char* name;
    std::vector<CPointF> vertices;
    bool closed;
    std::vector<std::pair<POINT, bool>> probes;
};
class OutlineBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(OutlineBand, HitsExactlyTheBandsUnderEvenOdd) {
    const BandCase& c = GetParam();
    // A polygon serves for open outlines too, by way of m_bClosed. The flag has to be set before
    // SetFillStyle, which builds the region from the fields as they stand then.
    CPolygonShape s;
    SetVertices(s, c.vertices);
    s.m_bClosed = c.closed;
    s.SetFillStyle(FILL_EMPTY);
    ASSERT_TRUE(s.HasRegion());
    for (const auto& [p, hit] : c.probes) {
        EXPECT_EQ(s.HitTest(p.x, p.y), hit) << p.x << "," << p.y;
        EXPECT_EQ(s.HitTestRect({p.x, p.y, p.x + 1, p.y + 1}), hit) << p.x << "," << p.y;
    }
}

const std::vector<CPointF> kSquare50 = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};

// The tolerance is 3 and the far edges are exclusive, so the segment (0, 0)-(100, 0) covers x 0 to
// 99 and y -3 to 2. A second segment down x = 100 covers x 97 to 102 from y 0 on; the 3 by 3
// pixels they share, x 97 to 99 and y 0 to 2, are covered twice and drop out under even-odd. A
// segment without length becomes the square 7 to 12 around (10, 10). A closed single vertex gets
// such a square from its closing segment; an open one has no segment and nothing to hit.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutlineBand,
    ::testing::Values(
        BandCase{"straight", {{0, 0}, {100, 0}}, false,
                 {{{50, 2}, true}, {{50, -3}, true}, {{50, 3}, false}, {{50, 5}, false},
                  {{0, 0}, true}, {{99, 0}, true}, {{100, 0}, false}, {{-1, 0}, false}}},
        BandCase{"joint_overlap_is_out", {{0, 0}, {100, 0}, {100, 100}}, false,
                 {{{99, 1}, false}, {{97, 0}, false}, {{98, 2}, false}, {{99, -1}, true},
                  {{50, 0}, true}, {{101, 1}, true}, {{99, 3}, true}, {{100, 50}, true}}},
        BandCase{"closed_has_closing_band_but_no_inside", kSquare50, true,
                 {{{1, 25}, true}, {{25, 25}, false}, {{25, 0}, true}, {{49, 25}, true}}},
        BandCase{"open_has_no_closing_band", kSquare50, false, {{{1, 25}, false}, {{25, 0}, true}}},
        BandCase{"zero_length_segment_is_a_square", {{10, 10}, {10, 10}}, false,
                 {{{10, 10}, true}, {{7, 7}, true}, {{12, 12}, true}, {{13, 10}, false},
                  {{6, 10}, false}, {{10, 13}, false}, {{10, 6}, false}}},
        BandCase{"ends_coincide_after_truncation", {{10.2f, 10.9f}, {10.8f, 10.1f}}, false,
                 {{{7, 7}, true}, {{12, 12}, true}, {{13, 12}, false}}},
        BandCase{"closed_single_vertex", {{10, 10}}, true, {{{7, 7}, true}, {{12, 12}, true}, {{13, 13}, false}}},
        BandCase{"open_single_vertex", {{10, 10}}, false, {{{10, 10}, false}}},
        BandCase{"diagonal_truncates_corners", {{0, 0}, {10, 10}}, false,
                 {{{5, 5}, true}, {{2, 8}, false}, {{7, 4}, true}, {{0, 0}, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeRegion, FilledStylesHitTheInsideAndUnknownStylesHitNothing) {
    CPolygonShape s;
    SetVertices(s, kSquare50);
    s.RebuildRegion();
    EXPECT_TRUE(s.HitTest(25, 25));
    // SetFillStyle returns the style it replaced and rebuilds the region itself. Style 5 is stored
    // although it gives no region, so it comes back as the previous style at the last change.
    EXPECT_EQ(s.SetFillStyle(FILL_TEXTURE), FILL_SOLID);
    EXPECT_TRUE(s.HitTest(25, 25));
    EXPECT_TRUE(s.HitTestRect({20, 20, 21, 21}));
    EXPECT_EQ(s.SetFillStyle(5), FILL_TEXTURE);
    EXPECT_EQ(s.m_nFillStyle, 5);
    EXPECT_FALSE(s.HasRegion());
    EXPECT_FALSE(s.HitTest(25, 25));
    EXPECT_FALSE(s.HitTestRect({-100, -100, 100, 100}));
    EXPECT_EQ(s.SetFillStyle(FILL_EMPTY), 5);
    EXPECT_TRUE(s.HitTest(25, 0));
    EXPECT_FALSE(s.HitTest(25, 25));
}

// The rectangle {97, 0, 100, 3} holds just the nine pixels where the two bands cancel, so it
// misses; one more column, x = 100, belongs to the second band alone and makes it a hit.
TEST(ShapeRegion, BoxQueryMatchesItsPixels) {
    CPolylineShape s;
    SetVertices(s, {{0, 0}, {100, 0}, {100, 100}});
    s.RebuildRegion();
    EXPECT_TRUE(s.HitTestRect({-50, -50, 200, 200}));
    EXPECT_FALSE(s.HitTestRect({10, 10, 90, 90}));       // inside the bend, clear of both bands
    EXPECT_FALSE(s.HitTestRect({97, 0, 100, 3}));        // only the joint square
    EXPECT_TRUE(s.HitTestRect({97, 0, 101, 3}));
}

// With handle size 3 the square runs from 3 below the truncated vertex to 2 above it: (10.7, 20.2)
// becomes (10, 20) and takes x 7 to 12, y 17 to 22. Truncation is toward zero, so -2.9 becomes -2
// and its square reaches from -5 to 0. Pixel (12, 22) lies in the squares of vertices 0 and 1, and
// the lower index wins.
TEST(ShapeHandles, GrabSquareIsCentredOnTheTruncatedVertex) {
    CPolygonShape s;
    SetVertices(s, {{10.7f, 20.2f}, {11, 21}, {-2.9f, -2.9f}, {3e9f, -3e9f}});
    struct Probe { int x, y, index; };
    // 3e9 does not fit an int, so the handle of vertex 3 sits at the integer limits, and its
    // square has to be worked out without overflow for these probes to hit.
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    for (const Probe p : {Probe{7, 17, 0}, Probe{12, 22, 0}, Probe{13, 20, 1}, Probe{13, 23, 1}, Probe{6, 20, -1},
                          Probe{10, 16, -1}, Probe{15, 20, -1}, Probe{-5, -5, 2}, Probe{0, 0, 2}, Probe{1, -2, -1},
                          Probe{kMax, kMin, 3}, Probe{kMax - 3, kMin + 2, 3}, Probe{kMax - 4, kMin, -1}}) {
        EXPECT_EQ(s.HitTestHandle(p.x, p.y), p.index) << p.x << "," << p.y;
    }
}

TEST(ShapeGeometry, RotateTurnsAboutTheBoxCentreAndBack) {
    CPolygonShape s;
    const std::vector<CPointF> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    SetVertices(s, square);
    s.Rotate(90);
    EXPECT_DOUBLE_EQ(s.m_dAngle, 90);
    ExpectNear(Vertices(s), {{10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_EQ(s.m_ptBoundsMin, (CPointF{0, 0}));
    EXPECT_EQ(s.m_ptBoundsMax, (CPointF{10, 10}));
    // The angle given is absolute, not added to the last one: after 90, 45 and -30, Rotate(0)
    // brings back the first square. Adding them up would leave it turned by 105 degrees.
    s.Rotate(45);
    s.Rotate(-30);
    s.Rotate(0);
    ExpectNear(Vertices(s), square);
    // Counter-clockwise with y upward.
    SetVertices(s, {{10, 5}, {0, 5}});
    s.m_dAngle = 0;
    s.Rotate(90);
    ExpectNear(Vertices(s), {{5, 10}, {5, 0}});
}

/// What happened to a turned shape between two turns.
struct BetweenTurnsCase {
    const char* name;
    std::function<void(CShape&)> between;
    CPointF shift;  ///< how far that moved the shape
};

void PrintTo(const BetweenTurnsCase& c, std::ostream* os) { *os << c.name; }

class RotateBetweenTurns : public ::testing::TestWithParam<BetweenTurnsCase> {};

// A turn is about the shape's own centre, whatever its box went through since the last
// turn: turning a triangle to 30 degrees and back to 0 gives the triangle again, moved
// only as the edit between moved it.
TEST_P(RotateBetweenTurns, TurningBackGivesTheShapeWhereItWas) {
    const BetweenTurnsCase& c = GetParam();
    CPolygonShape s;
    // A triangle shows an error that a square would hide. Its box centre is (20, 15), but once it
    // is turned by 30 degrees its recomputed box is centred near (20, 5). Turning back about that
    // point would displace the triangle, so a turn cannot simply use the centre of the current
    // box.
    const std::vector<CPointF> triangle = {{0, 0}, {40, 0}, {0, 30}};
    SetVertices(s, triangle);
    s.Rotate(30);
    c.between(s);
    s.Rotate(0);
    std::vector<CPointF> expected = triangle;
    for (CPointF& p : expected) p = p + c.shift;
    ExpectNear(Vertices(s), expected, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, RotateBetweenTurns,
    ::testing::Values(
        BetweenTurnsCase{"Nothing", [](CShape&) {}, {0, 0}},
        // What a vertex drag's release and a reopened file do: the box of the turned vertices.
        BetweenTurnsCase{"BoxRecomputed", [](CShape& s) { s.RecalcBounds(); }, {0, 0}},
        BetweenTurnsCase{"Moved", [](CShape& s) { s.Move(15, -7); }, {15, -7}},
        BetweenTurnsCase{"MovedVertexByVertexThenBoxRecomputed",
                         [](CShape& s) {
                             // Bypasses Move, so the next turn has to learn of the shift from the
                             // vertices and the box alone.
                             for (CPointF& v : s.m_vertices) v = v + CPointF{15, -7};
                             s.RecalcBounds();
                         },
                         {15, -7}}),
    [](const ::testing::TestParamInfo<BetweenTurnsCase>& info) { return std::string(info.param.name); });

TEST(ShapeGeometry, RotateWithoutVerticesStillTakesTheAngle) {
    CPolygonShape s;
    s.Rotate(33.5);
    EXPECT_DOUBLE_EQ(s.m_dAngle, 33.5);
    EXPECT_EQ(s.m_nVertexCount, 0);
}

TEST(ShapeGeometry, MoveShiftsTheBoxWithoutRecomputingIt) {
    CPolygonShape s;
    SetVertices(s, {{0, 0}, {10, 0}, {10, 10}});
    s.RebuildRegion();
    const CRegion* region = s.m_rgnHit.get();
    // The false corner tells shifting from recomputing: shifted by (3, -2) it becomes (-97, -102),
    // while a fresh box would start at (3, -2).
    s.m_ptBoundsMin = {-100, -100};  // stale on purpose
    s.Move(3, -2);
    EXPECT_EQ(Vertices(s), (std::vector<CPointF>{{3, -2}, {13, -2}, {13, 8}}));
    EXPECT_EQ(s.m_ptBoundsMin, (CPointF{-97, -102}));
    EXPECT_EQ(s.m_ptBoundsMax, (CPointF{13, 8}));
    // The region object is the same one: after a Move the hit area stays behind until
    // RebuildRegion is called.
    EXPECT_EQ(s.m_rgnHit.get(), region);
}

TEST(ShapeGeometry, SetVertexChangesOneVertexInRangeOnly) {
    CPolygonShape s;
    SetVertices(s, {{0, 0}, {10, 0}, {10, 10}});
    s.SetVertex(1, 7, 8);
    s.SetVertex(-1, 50, 50);
    s.SetVertex(3, 50, 50);
    EXPECT_EQ(Vertices(s), (std::vector<CPointF>{{0, 0}, {7, 8}, {10, 10}}));
    EXPECT_EQ(s.m_ptBoundsMax, (CPointF{10, 10}));
}

struct ResizeCase {
    const char* name;
    std::vector<CPointF> vertices;
    // The target size of the box, not scale factors.
    float width, height;
    std::vector<CPointF> expected;
};
class ShapeResize : public ::testing::TestWithParam<ResizeCase> {};

// In the case "wider" the box goes from 10 to 20 wide about x = 5, so x = 2 becomes 5 + (2 - 5) *
// 2 = -1. An axis with no extent has no scale factor, and its coordinates stay: dividing by that
// zero would give NaN or infinity.
TEST_P(ShapeResize, ScalesAboutTheBoxCentre) {
    const ResizeCase& c = GetParam();
    CPolygonShape s;
    SetVertices(s, c.vertices);
    s.RebuildRegion();
    s.Resize(c.width, c.height);
    ExpectNear(Vertices(s), c.expected);
    CPolygonShape reference;
    SetVertices(reference, c.expected);
    EXPECT_EQ(s.m_ptBoundsMin, reference.m_ptBoundsMin);
    EXPECT_EQ(s.m_ptBoundsMax, reference.m_ptBoundsMax);
    for (const CPointF& v : Vertices(s)) EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeResize,
    ::testing::Values(
        ResizeCase{"wider", {{0, 0}, {10, 0}, {10, 10}, {2, 7}}, 20, 10, {{-5, 0}, {15, 0}, {15, 10}, {-1, 7}}},
        ResizeCase{"both_axes", {{0, 0}, {10, 0}, {10, 20}}, 5, 40, {{2.5f, -10}, {7.5f, -10}, {7.5f, 30}}},
        ResizeCase{"zero_width_keeps_x", {{5, 0}, {5, 10}}, 4, 20, {{5, -5}, {5, 15}}},
        ResizeCase{"zero_height_keeps_y", {{0, 2}, {10, 2}}, 20, 7, {{-5, 2}, {15, 2}}},
        ResizeCase{"single_point_stays", {{3, 4}}, 10, 10, {{3, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeGeometry, ResizeRebuildsTheRegionUnlessTheSizeIsUnchanged) {
    CPolygonShape s;
    SetVertices(s, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    s.RebuildRegion();
    const CRegion* region = s.m_rgnHit.get();
    // An unchanged size keeps the region object. At 20 by 10 the box spans x -5 to 15, so (14, 5)
    // and (-5, 5) become hits without a RebuildRegion call.
    s.Resize(10, 10);
    EXPECT_EQ(s.m_rgnHit.get(), region);
    EXPECT_FALSE(s.HitTest(14, 5));
    s.Resize(20, 10);
    EXPECT_TRUE(s.HitTest(14, 5));
    EXPECT_TRUE(s.HitTest(-5, 5));
    float w = 0, h = 0;
    s.GetSize(w, h);
    EXPECT_FLOAT_EQ(w, 20);
    EXPECT_FLOAT_EQ(h, 10);
}

TEST(ShapeAttributes, SettersReturnThePreviousValueAndClampTheWidth) {
    CPolygonShape s;
    struct WidthCase { float in, stored; };
    float previous = 1.0f;
    // Widths below 1 are stored as 1, and the next call returns that stored value, not the one
    // passed in: 0.5 goes in, 1.0 comes back.
    for (const WidthCase c : {WidthCase{0.5f, 1.0f}, WidthCase{2.5f, 2.5f}, WidthCase{1.0f, 1.0f}, WidthCase{-3, 1.0f}}) {
        EXPECT_FLOAT_EQ(s.SetLineWidth(c.in), previous);
        EXPECT_FLOAT_EQ(s.m_fLineWidth, c.stored);
        previous = c.stored;
    }
    EXPECT_EQ(s.SetBorderColor(RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(s.SetBorderColor(RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(s.SetFillColor(RGB(7, 8, 9)), COLORREF{0x0000FF});
    EXPECT_EQ(s.m_crFill, RGB(7, 8, 9));
    EXPECT_FALSE(s.HasRegion());
}

class ShapeCopy : public ::testing::Test {
protected:
    // The values differ from the defaults, so an attribute that CopyFrom leaves out shows up as a
    // mismatch. RebuildRegion comes last because the region is fixed by the fields at that moment.
    void SetUp() override {
        SetVertices(source, {{1.5f, 2}, {40, 3}, {20, 30.25f}});
        source.m_dAngle = 12.5;
        source.m_crBorder = RGB(1, 2, 3);
        source.m_crFill = RGB(4, 5, 6);
        source.m_nFillStyle = FILL_EMPTY;
        source.m_fHitTolerance = 4.5f;
        source.m_fLineWidth = 3;
        source.m_nHandleSize = 5;
        source.m_bClosed = false;
        source.m_bTracking = true;
        source.m_ptTrack = {9, 9};
        source.RebuildRegion();
    }
    CPolygonShape source;
};

TEST_F(ShapeCopy, CopiesAttributesAndVerticesAndBuildsItsOwnRegion) {
    CPolygonShape copy;
    // Neither the tracking flag nor the track point of the source is copied, so the marker (7, 7)
    // has to survive.
    copy.m_ptTrack = {7, 7};
    copy.CopyFrom(&source);
    EXPECT_EQ(Vertices(copy), Vertices(source));
    EXPECT_EQ(copy.m_nVertexCount, 3);
    EXPECT_DOUBLE_EQ(copy.m_dAngle, 12.5);
    EXPECT_EQ(copy.m_crBorder, source.m_crBorder);
    EXPECT_EQ(copy.m_crFill, source.m_crFill);
    EXPECT_EQ(copy.m_nFillStyle, FILL_EMPTY);
    EXPECT_FLOAT_EQ(copy.m_fHitTolerance, 4.5f);
    EXPECT_FLOAT_EQ(copy.m_fLineWidth, 3);
    EXPECT_EQ(copy.m_nHandleSize, 5);
    EXPECT_FALSE(copy.m_bClosed);
    EXPECT_FALSE(copy.m_bTracking);
    EXPECT_EQ(copy.m_ptTrack, (CPointF{7, 7}));
    EXPECT_EQ(copy.m_ptBoundsMin, (CPointF{1.5f, 2}));
    EXPECT_EQ(copy.m_ptBoundsMax, (CPointF{40, 30.25f}));
    ASSERT_TRUE(copy.HasRegion());
    EXPECT_NE(copy.m_rgnHit.get(), source.m_rgnHit.get());
    for (int x = 0; x < 45; x += 3)
        for (int y = 0; y < 35; y += 3) EXPECT_EQ(copy.HitTest(x, y), source.HitTest(x, y));
    source.m_vertices.GetAt(0)->x = 99;
    EXPECT_FLOAT_EQ(copy.m_vertices.GetAt(0)->x, 1.5f);
}

TEST_F(ShapeCopy, WithoutSourceResetsAttributesAndKeepsGeometry) {
    const CRegion* region = source.m_rgnHit.get();
    // A null source means back to the defaults for the attributes. The vertex list, track point
    // and region stay, so m_nVertexCount is 0 while m_vertices still holds three entries.
    source.CopyFrom(nullptr);
    EXPECT_DOUBLE_EQ(source.m_dAngle, 0);
    EXPECT_EQ(source.m_crBorder, 0u);
    EXPECT_EQ(source.m_crFill, 255u);
    EXPECT_EQ(source.m_nFillStyle, FILL_SOLID);
    EXPECT_FLOAT_EQ(source.m_fHitTolerance, 3);
    EXPECT_FLOAT_EQ(source.m_fLineWidth, 1);
    EXPECT_EQ(source.m_nHandleSize, 3);
    EXPECT_EQ(source.m_nKind, SHAPE_NONE);
    EXPECT_EQ(source.m_nVertexCount, 0);
    EXPECT_TRUE(source.m_bClosed);
    EXPECT_FALSE(source.m_bTracking);
    EXPECT_EQ(source.m_vertices.GetCount(), 3);
    EXPECT_EQ(source.m_ptTrack, (CPointF{9, 9}));
    EXPECT_EQ(source.m_rgnHit.get(), region);
}

TEST_F(ShapeCopy, SelfCopyKeepsTheVertices) {
    // Clearing the target's vertices before reading the source would lose them here, as both are
    // the same object. The tracking flag is still reset.
    source.CopyFrom(&source);
    EXPECT_EQ(Vertices(source), (std::vector<CPointF>{{1.5f, 2}, {40, 3}, {20, 30.25f}}));
    EXPECT_FALSE(source.m_bTracking);
    EXPECT_TRUE(source.HitTest(20, 3));
}

TEST_F(ShapeCopy, SourceOfAnotherKindIsRefused) {
    CPolylineShape polyline;
    SetVertices(polyline, {{0, 0}, {5, 5}});
    polyline.CopyFrom(&source);
    EXPECT_EQ(polyline.m_nKind, SHAPE_POLYLINE);
    EXPECT_EQ(Vertices(polyline), (std::vector<CPointF>{{0, 0}, {5, 5}}));
    EXPECT_FALSE(polyline.HasRegion());

    // CEllipseShape derives from CRectShape, yet the copy is refused in both directions: the kinds
    // must be equal, not merely related. The third vertex tells: its x stays 0 in the rectangle
    // and 9 in the ellipse.
    CRectShape rect;
    CEllipseShape ellipse;
    ellipse.AddPoint(1, 1);
    ellipse.AddPoint(9, 9);
    rect.CopyFrom(&ellipse);
    EXPECT_EQ(rect.m_nKind, SHAPE_RECTANGLE);
    EXPECT_EQ(rect.m_vertices.GetAt(2)->x, 0);
    ellipse.CopyFrom(&rect);
    EXPECT_EQ(ellipse.m_nKind, SHAPE_ELLIPSE);
    EXPECT_EQ(ellipse.m_vertices.GetAt(2)->x, 9);
}

}  // namespace

namespace {

/// A region answers for the shape as it stood at RebuildRegion, even when its edges are
/// only built at the first question and the shape changed in between: every change
/// below happens after the rebuild and before any hit test.
struct StaleCase {
    const char* name;
    int fillStyle;
    void (*change)(CShape&);
};
class RegionAfterChange : public ::testing::TestWithParam<StaleCase> {};

TEST_P(RegionAfterChange, StaysWhereTheRebuildLeftIt) {
    const StaleCase& c = GetParam();
    CPolygonShape s;
    SetVertices(s, {{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    s.m_nFillStyle = c.fillStyle;
    s.RebuildRegion();
    // No hit test comes between the rebuild and this change, so a region that builds its edges
    // late has to hold its own copy of what it needs, not read the shape again.
    c.change(s);
    CPolygonShape reference;
    SetVertices(reference, {{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    reference.m_nFillStyle = c.fillStyle;
    reference.RebuildRegion();
    // The grid takes in the old place, 0 to 40, and the one the moves lead to, 100 to 140, so a
    // region that followed the shape would be noticed. Windows of 4 at steps of 3 overlap and
    // leave no gaps.
    for (int y = -10; y < 150; y += 3)
        for (int x = -10; x < 150; x += 3) {
            ASSERT_EQ(s.HitTest(x, y), reference.HitTest(x, y)) << x << "," << y;
            ASSERT_EQ(s.HitTestRect({x, y, x + 4, y + 4}), reference.HitTestRect({x, y, x + 4, y + 4})) << x << "," << y;
        }
    // Rules out two empty regions that agree on every pixel.
    EXPECT_TRUE(s.HitTestRect({-1000, -1000, 1000, 1000}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionAfterChange,
    ::testing::Values(
        StaleCase{"move_filled", FILL_SOLID, [](CShape& s) { s.Move(100, 100); }},
        StaleCase{"move_outline", FILL_EMPTY, [](CShape& s) { s.Move(100, 100); }},
        StaleCase{"vertex_outline", FILL_EMPTY, [](CShape& s) { s.SetVertex(2, 120, 130); }},
        StaleCase{"rotate_filled", FILL_TEXTURE, [](CShape& s) { s.Rotate(45); }},
        StaleCase{"fields_outline", FILL_EMPTY,
                  [](CShape& s) {
                      s.m_bClosed = false;
                      s.m_fHitTolerance = 20;
                      s.m_nFillStyle = FILL_SOLID;
                      s.m_vertices.RemoveAll();
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

/// A shape whose coordinates are not all finite numbers: none of its points may be hit,
/// its handles included, and it keeps its vertices as they are.
struct NonFiniteCase {
    const char* name;
    bool ellipse;
    std::vector<CPointF> vertices;
    double angle;
    // Expected of IsDrawable, and with it of the region and the hit tests: a shape that cannot be
    // drawn gets no region.
    bool drawable;
};
class NonFinite : public ::testing::TestWithParam<NonFiniteCase> {};

TEST_P(NonFinite, IsNeverHitAndKeepsItsVertices) {
    const NonFiniteCase& c = GetParam();
    std::unique_ptr<CShape> shape;
    if (c.ellipse) shape = std::make_unique<CEllipseShape>();
    else shape = std::make_unique<CPolygonShape>();
    SetVertices(*shape, c.vertices);
    shape->m_dAngle = c.angle;
    for (int style : {FILL_SOLID, FILL_EMPTY}) {
        shape->SetFillStyle(style);
        EXPECT_EQ(shape->IsDrawable(), c.drawable);
        EXPECT_EQ(shape->HasRegion(), c.drawable);
        bool anyHit = false;
        for (int y = -2; y <= 42; y += 2)
            for (int x = -2; x <= 42; x += 2) anyHit = anyHit || shape->HitTest(x, y) || shape->HitTest(x, y, 2.0f);
        // Requires a hit in the finite cases, so the test cannot pass by never hitting anything.
        EXPECT_EQ(anyHit, c.drawable);
        EXPECT_EQ(shape->HitTestRect({-10, -10, 50, 50}), c.drawable);
    }
    // The handle of a vertex that is not a number is nowhere, not at the origin.
    const bool firstIsANumber = std::isfinite(c.vertices[0].x) && std::isfinite(c.vertices[0].y);
    // A handle depends on its own vertex alone: in "MinusInfinityY" the first vertex is still
    // grabbed although the shape is not drawable. Converting NaN to an int has no defined result,
    // so it needs a check before the conversion.
    EXPECT_EQ(shape->HitTestHandle(0, 0) == 0, firstIsANumber);
    const std::vector<CPointF> kept = Vertices(*shape);
    ASSERT_EQ(kept.size(), c.vertices.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // NaN does not equal itself, so it is compared through isnan; infinities do compare equal
        // and go through the exact check.
        EXPECT_EQ(std::isnan(kept[i].x), std::isnan(c.vertices[i].x)) << i;
        if (!std::isnan(c.vertices[i].x)) {
            EXPECT_EQ(kept[i].x, c.vertices[i].x) << i;
        }
    }
}

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A NaN angle stops an ellipse but not a polygon, whose stored vertices are already the turned
// ones, so its angle plays no part in the region.
INSTANTIATE_TEST_SUITE_P(
    Coordinates, NonFinite,
    ::testing::Values(NonFiniteCase{"Finite", false, {{0, 0}, {40, 0}, {40, 40}}, 0, true},
                      NonFiniteCase{"NanX", false, {{kNan, 0}, {40, 0}, {40, 40}}, 0, false},
                      NonFiniteCase{"MinusInfinityY", false, {{0, 0}, {40, -kInf}, {40, 40}}, 0, false},
                      NonFiniteCase{"EllipseInfinity", true, {{0, 0}, {kInf, 0}, {40, 40}, {0, 40}}, 0, false},
                      NonFiniteCase{"EllipseNanAngle", true, {{0, 0}, {40, 0}, {40, 40}, {0, 40}},
                                    std::numeric_limits<double>::quiet_NaN(), false},
                      NonFiniteCase{"PolygonNanAngleIsOnlyAField", false, {{0, 0}, {40, 0}, {40, 40}},
                                    std::numeric_limits<double>::quiet_NaN(), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

/// A shape moved by whole units and rebuilt, whose region is remade where it stands,
/// answers every hit question as a shape made afresh at the moved place does: with whole
/// vertices or vertices off the whole units, band corners that round the other way across
/// zero, floats that round past 2^24, edges built before the move, or a new style.
struct MovedCase {
    const char* name;
    int kind;
    int fillStyle;
    double angle;
    float tolerance;
    int x, y;    ///< where the shape starts
    int dx, dy;  ///< the move
    bool probedFirst;  ///< a hit test built the edges before the move
    int styleAfter;  ///< the fill style it takes with the move
    int moreVertices = 0;  ///< a polyline or polygon's vertices past its first three
};
void PrintTo(const MovedCase& c, std::ostream* os) { *os << c.name; }

class MovedRegion : public ::testing::TestWithParam<MovedCase> {
protected:
    static constexpr int kWidth = 37;
    static constexpr int kHeight = 23;
    static constexpr int kMargin = 30;  ///< past the widest band of the table

    // Drives the shape through its own creation steps. Line, rectangle and ellipse take two
    // points, the press at (x, y) and the release at (x + 18, y + 23); polyline and polygon get a
    // vertex in between and may get more. With 20 extra vertices the zigzag runs left from x + 18
    // to x + 1, alternating between y + 23 and y + 20.
    static std::shared_ptr<CShape> Make(const MovedCase& c, int fillStyle) {
        std::shared_ptr<CShape> s = CreateShape(c.kind);
        s->AddPoint(c.x, c.y);
        if (c.kind == SHAPE_POLYLINE || c.kind == SHAPE_POLYGON) s->AddPoint(c.x + kWidth, c.y + kHeight / 3);
        s->AddPoint(c.x + kWidth / 2, c.y + kHeight);
        // A zigzag back along the bottom edge.
        for (int i = 0; i < c.moreVertices; ++i)
            s->AddPoint(c.x + kWidth / 2 - (i + 1) * kWidth / (2 * (c.moreVertices + 1)), c.y + kHeight - (i % 2) * 3);
        s->m_nFillStyle = fillStyle;
        s->m_fHitTolerance = c.tolerance;
        // The box comes first because Rotate needs it for the centre, and AddPoint alone leaves a
        // polygon's box behind. The region comes last, after the turn.
        s->RecalcBounds();
        if (c.angle != 0) s->Rotate(c.angle);
        s->RebuildRegion();
        return s;
    }
};

TEST_P(MovedRegion, HitsLikeARebuild) {
    const MovedCase& c = GetParam();
    const std::shared_ptr<CShape> moved = Make(c, c.fillStyle);
    // Called for its effect: the first question makes the region build its edges, so the rebuild
    // after the move meets a region that already has them.
    if (c.probedFirst) moved->HitTestRect({c.x, c.y, c.x + kWidth / 2, c.y + kHeight / 2});
    moved->Move(c.dx, c.dy);
    // SetFillStyle would rebuild at once; writing the field lets the move and the new style reach
    // the region in one rebuild.
    moved->m_nFillStyle = c.styleAfter;
    moved->RebuildRegion();
    // Takes the final style from the start and gets no hit test before the move, so a leftover of
    // the old style or of edges built earlier would show as a difference.
    const std::shared_ptr<CShape> rebuilt = Make(c, c.styleAfter);
    rebuilt->Move(c.dx, c.dy);
    rebuilt->RebuildRegion();

    const RECT extent = rebuilt->GetHitExtent();
    const RECT got = moved->GetHitExtent();
    ASSERT_EQ((std::vector<int>{got.left, got.top, got.right, got.bottom}),
              (std::vector<int>{extent.left, extent.top, extent.right, extent.bottom}));
    const int left = c.x + c.dx - kMargin, top = c.y + c.dy - kMargin;
    for (int y = top; y < top + kHeight + 2 * kMargin; ++y)
        for (int x = left; x < left + kWidth + 2 * kMargin; ++x) {
            ASSERT_EQ(moved->HitTest(x, y), rebuilt->HitTest(x, y)) << x << "," << y;
            const RECT window{x, y, x + 3, y + 2};
            ASSERT_EQ(moved->HitTestRect(window), rebuilt->HitTestRect(window)) << x << "," << y;
        }
    EXPECT_EQ(moved->HitTestRect(extent), rebuilt->HitTestRect(extent));
}

// The start is 216 short of 2^24 and the move of 301 crosses it. The left edge at 16777301 has no
// exact float and rounds to 16777300, while the right edge at 16777319 rounds to 16777320: the
// width grows from 18 to 20, so a region merely shifted by 301 would be wrong.
constexpr int kPastFloatUnits = 16777000;  ///< near 2^24, where floats step by 2

// The moves across zero matter because truncation is toward zero. A band corner at 2.12 truncates
// to 2; shifted by -31 it lies at -28.88 and truncates to -28, whereas shifting the truncated
// corner gives -29. Shifting old integer corners is therefore not enough when the exact corners
// are off the whole units.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MovedRegion,
    ::testing::Values(
        MovedCase{"LineOutline", SHAPE_LINE, FILL_EMPTY, 0, 3, 40, 40, 7, -4, false, FILL_EMPTY},
        MovedCase{"LineWideOutlineAcrossZero", SHAPE_LINE, FILL_EMPTY, 0, 25, 10, 10, -31, -26, false, FILL_EMPTY},
        MovedCase{"PolylineOpenOutline", SHAPE_POLYLINE, FILL_EMPTY, 0, 4, 40, 40, -60, 15, false, FILL_EMPTY},
        MovedCase{"PolygonFilled", SHAPE_POLYGON, FILL_SOLID, 0, 3, 40, 40, -60, 15, false, FILL_SOLID},
        MovedCase{"PolygonTextureTurned", SHAPE_POLYGON, FILL_TEXTURE, 33, 3, 20, 20, -41, -37, false, FILL_TEXTURE},
        MovedCase{"PolygonEdgesBuilt", SHAPE_POLYGON, FILL_SOLID, 0, 3, 40, 40, 9, 9, true, FILL_SOLID},
        MovedCase{"PolygonOutlineEdgesBuiltThenFilled", SHAPE_POLYGON, FILL_EMPTY, 0, 9, 40, 40, 9, 9, true, FILL_SOLID},
        MovedCase{"PolygonFilledThenWideOutline", SHAPE_POLYGON, FILL_SOLID, 0, 20, 40, 40, -50, 3, false, FILL_EMPTY},
        MovedCase{"PolygonManyVertices", SHAPE_POLYGON, FILL_SOLID, 0, 3, 40, 40, -13, 8, false, FILL_SOLID, 20},
        MovedCase{"PolylineManyVerticesOutline", SHAPE_POLYLINE, FILL_EMPTY, 0, 5, 40, 40, 13, -8, true, FILL_EMPTY, 20},
        MovedCase{"RectangleFilled", SHAPE_RECTANGLE, FILL_SOLID, 0, 3, 40, 40, 5, -70, false, FILL_SOLID},
        MovedCase{"RectangleTurnedOutline", SHAPE_RECTANGLE, FILL_EMPTY, 17, 6, 15, 15, -33, -20, false, FILL_EMPTY},
        MovedCase{"RectanglePastFloatUnits", SHAPE_RECTANGLE, FILL_SOLID, 0, 3, kPastFloatUnits, 20, 301, 0, false,
                  FILL_SOLID},
        MovedCase{"EllipseFilled", SHAPE_ELLIPSE, FILL_SOLID, 0, 3, 40, 40, 11, -3, false, FILL_SOLID},
        MovedCase{"EllipseTurnedOutline", SHAPE_ELLIPSE, FILL_EMPTY, 30, 3, 12, 12, -29, -25, false, FILL_EMPTY},
        MovedCase{"EllipseTurnedWideOutline", SHAPE_ELLIPSE, FILL_EMPTY, 30, 15, 40, 40, 17, 6, false, FILL_EMPTY},
        MovedCase{"EllipseBuiltFirst", SHAPE_ELLIPSE, FILL_SOLID, 0, 3, 40, 40, -9, 14, true, FILL_SOLID},
        MovedCase{"EllipseOutlineBuiltThenFilled", SHAPE_ELLIPSE, FILL_EMPTY, 20, 6, 40, 40, 9, 9, true, FILL_SOLID}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
