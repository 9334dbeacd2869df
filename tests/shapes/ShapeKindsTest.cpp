/*
 * Checks where the kinds of shape differ: the settings a new one starts with, how a press, a drag
 * and a release place its points, how a moved corner or a new length carries the other vertices
 * along, and how it takes a fill style. The tests set vertices directly or drive AddPoint and
 * TrackPoint in gesture order, then compare the vertex list, so a vertex that should have stayed
 * put is checked as well. Rectangle and ellipse share the corner tests because both are kept as
 * four corners; line and polyline share the refusal of a fill.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "shapes/EllipseShape.h"
#include "shapes/LineShape.h"
#include "shapes/PolygonShape.h"
#include "shapes/PolylineShape.h"
#include "shapes/RectShape.h"
#include "shapes/ShapeFactory.h"
#include "shapes/ShapeTestUtil.h"
#include "support/ScriptedServices.h"

namespace {

// The vertex count is the one right after creation: kinds with a fixed number of vertices get them
// at once, at the origin, while polyline and polygon start with none and grow by AddPoint.
struct KindCase {
    ShapeKind kind;
    bool closed;
    int fillStyle;
    int vertices;
};
class KindDefaults : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindDefaults, NewShapeHasItsKindsSettingsAndNoRegion) {
    const auto [kind, closed, fillStyle, vertices] = GetParam();
    ScriptedServices services;
    const auto s = CreateShape(kind);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_nKind, kind);
    EXPECT_EQ(s->m_bClosed, closed);
    EXPECT_EQ(s->m_nFillStyle, fillStyle);
    EXPECT_EQ(s->m_nVertexCount, vertices);
    EXPECT_EQ(s->m_vertices.GetCount(), vertices);
    for (const CPointF& v : s->m_vertices) EXPECT_EQ(v, (CPointF{0, 0}));
    EXPECT_EQ(s->m_crFill, 0x0000FFu);
    EXPECT_EQ(s->m_crBorder, 0u);
    EXPECT_FLOAT_EQ(s->m_fLineWidth, 1);
    EXPECT_FLOAT_EQ(s->m_fHitTolerance, 3);
    EXPECT_EQ(s->m_nHandleSize, 3);
    EXPECT_FALSE(s->HasRegion());
    // Line, rectangle and ellipse already have vertices at (0, 0), yet nothing is hit there: hits
    // come from the region, and none exists until it is built.
    EXPECT_FALSE(s->HitTest(0, 0));
    EXPECT_TRUE(services.messageBox.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindDefaults,
                         ::testing::Values(KindCase{SHAPE_LINE, false, FILL_EMPTY, 2},
                                           KindCase{SHAPE_POLYLINE, false, FILL_EMPTY, 0},
                                           KindCase{SHAPE_RECTANGLE, true, FILL_SOLID, 4},
                                           KindCase{SHAPE_POLYGON, true, FILL_SOLID, 0},
                                           KindCase{SHAPE_ELLIPSE, true, FILL_SOLID, 4}));

TEST(LineCreation, PressDragAndReleaseFixBothEnds) {
    CLineShape line;
    line.AddPoint(10, 10);
    EXPECT_EQ(line.m_nCreationStep, 1);
    EXPECT_EQ(Vertices(line), (std::vector<CPointF>{{10, 10}, {10, 10}}));
    line.TrackPoint(30, 40);
    EXPECT_EQ(Vertices(line), (std::vector<CPointF>{{10, 10}, {30, 40}}));
    line.TrackPoint(50, 20);
    // Tracking must not advance the step; otherwise the release would count as a surplus point and
    // be ignored, as AddPoint(1, 1) is once the step has reached 2.
    EXPECT_EQ(line.m_nCreationStep, 1);
    line.AddPoint(60, 70);
    EXPECT_EQ(Vertices(line), (std::vector<CPointF>{{10, 10}, {60, 70}}));
    EXPECT_EQ(line.m_nCreationStep, 2);
    EXPECT_FALSE(line.m_bTracking);
    line.AddPoint(1, 1);
    EXPECT_EQ(Vertices(line), (std::vector<CPointF>{{10, 10}, {60, 70}}));
    EXPECT_EQ(line.m_nCreationStep, 2);
}

template <class T>
class CornerCreation : public ::testing::Test {};
using RectKinds = ::testing::Types<CRectShape, CEllipseShape>;
TYPED_TEST_SUITE(CornerCreation, RectKinds);

TYPED_TEST(CornerCreation, PressDragAndReleaseFollowTheOutline) {
    TypeParam shape;
    shape.AddPoint(0, 0);
    EXPECT_EQ(Vertices(shape), (std::vector<CPointF>{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    // The dragged point is corner 2, opposite the press. Its neighbours each take one coordinate
    // from it: corner 1 becomes (20, 0) and corner 3 becomes (0, 25).
    shape.TrackPoint(20, 25);
    EXPECT_EQ(Vertices(shape), (std::vector<CPointF>{{0, 0}, {20, 0}, {20, 25}, {0, 25}}));
    EXPECT_EQ(shape.m_nCreationStep, 1);
    shape.AddPoint(40, 30);
    EXPECT_EQ(Vertices(shape), (std::vector<CPointF>{{0, 0}, {40, 0}, {40, 30}, {0, 30}}));
    EXPECT_EQ(shape.m_nCreationStep, 2);
    shape.AddPoint(99, 99);
    EXPECT_EQ(shape.m_vertices.GetAt(2)->x, 40);
    EXPECT_FALSE(shape.m_bTracking);
}

struct CornerCase {
    const char* name;
    std::vector<CPointF> start;
    int index, x, y;
    std::vector<CPointF> expected;  ///< empty: the drag is refused
};
class CornerDrag : public ::testing::TestWithParam<CornerCase> {};

const std::vector<CPointF> kRect = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
const std::vector<CPointF> kDiamond = {{0, 0}, {10, 10}, {0, 20}, {-10, 10}};

// The corner opposite the dragged one stays fixed and the sides keep their directions. In the case
// "rotated", corner 0 stays at (0, 0) and corner 2 goes to (0, 30); projecting that point on the
// two old sides gives corner 1 at (15, 15) and corner 3 at (-15, 15). A drag that leaves a side 1
// unit long, an index outside 0 to 3, or four equal corners, which give no direction, changes
// nothing.
TEST_P(CornerDrag, MovesTheCornerKeepingRightAnglesOrRefuses) {
    const CornerCase& c = GetParam();
    for (int kind : {SHAPE_RECTANGLE, SHAPE_ELLIPSE}) {
        std::unique_ptr<CRectShape> shape;
        if (kind == SHAPE_RECTANGLE) shape = std::make_unique<CRectShape>();
        else shape = std::make_unique<CEllipseShape>();
        SetVertices(*shape, c.start);
        const CPointF boxMin = shape->m_ptBoundsMin, boxMax = shape->m_ptBoundsMax;
        shape->SetVertex(c.index, c.x, c.y);
        ExpectNear(Vertices(*shape), c.expected.empty() ? c.start : c.expected);
        EXPECT_EQ(shape->m_ptBoundsMin, boxMin);  // the caller brings the box up to date
        EXPECT_EQ(shape->m_ptBoundsMax, boxMax);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CornerDrag,
    ::testing::Values(
        CornerCase{"grow", kRect, 2, 50, 35, {{0, 0}, {50, 0}, {50, 35}, {0, 35}}},
        CornerCase{"too_narrow", kRect, 2, 1, 35, {}},
        CornerCase{"too_low", kRect, 2, 50, 1, {}},
        CornerCase{"corner0", kRect, 0, -10, -5, {{-10, -5}, {40, -5}, {40, 30}, {-10, 30}}},
        CornerCase{"corner1", kRect, 1, 50, -10, {{0, -10}, {50, -10}, {50, 30}, {0, 30}}},
        CornerCase{"corner3", kRect, 3, -5, 40, {{-5, 0}, {40, 0}, {40, 40}, {-5, 40}}},
        CornerCase{"through_the_opposite_corner", kRect, 2, -20, -10, {{0, 0}, {-20, 0}, {-20, -10}, {0, -10}}},
        CornerCase{"rotated", kDiamond, 2, 0, 30, {{0, 0}, {15, 15}, {0, 30}, {-15, 15}}},
        CornerCase{"all_corners_equal", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 2, 30, 30, {}},
        CornerCase{"index_past_the_end", kRect, 4, 50, 50, {}},
        CornerCase{"negative_index", kRect, -1, 50, 50, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LengthCase {
    const char* name;
    CPointF a, b;
    float length;
    CPointF ea, eb;
};
class LineLength : public ::testing::TestWithParam<LengthCase> {};

// In the case "diagonal", midpoint (15, 20) and direction (0.6, 0.8) with half the new length, 50,
// put the ends 30 and 40 away, at (-15, -20) and (45, 60). Coinciding ends have no direction, so
// they stay.
TEST_P(LineLength, KeepsMidpointAndDirection) {
    const LengthCase& c = GetParam();
    CLineShape line;
    SetVertices(line, {c.a, c.b});
    line.SetLength(c.length);
    ExpectNear(Vertices(line), {c.ea, c.eb});
    // Compared with the expected ends rather than c.length, which the coinciding ends do not
    // reach. GetLength reads the box, so this also requires SetLength to bring the box up to date.
    EXPECT_NEAR(line.GetLength(), std::hypot(c.eb.x - c.ea.x, c.eb.y - c.ea.y), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineLength,
    ::testing::Values(LengthCase{"shorter", {0, 0}, {100, 0}, 50, {25, 0}, {75, 0}},
                      LengthCase{"reversed", {100, 0}, {0, 0}, 50, {75, 0}, {25, 0}},
                      LengthCase{"diagonal", {0, 0}, {30, 40}, 100, {-15, -20}, {45, 60}},
                      LengthCase{"to_zero", {0, 0}, {10, 0}, 0, {5, 0}, {5, 0}},
                      LengthCase{"coinciding_ends_stay", {5, 5}, {5, 5}, 40, {5, 5}, {5, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineLength, ComesFromTheBoundingBox) {
    CLineShape line;
    SetVertices(line, {{0, 0}, {30, 40}});
    EXPECT_DOUBLE_EQ(line.GetLength(), 50);
    line.m_ptBoundsMax = {6, 8};  // stale box: the length follows it, not the vertices
    EXPECT_DOUBLE_EQ(line.GetLength(), 10);
}

template <class T>
class RefusedFill : public ::testing::Test {};
using OpenKinds = ::testing::Types<CLineShape, CPolylineShape>;
TYPED_TEST_SUITE(RefusedFill, OpenKinds);

TYPED_TEST(RefusedFill, KeepsTheStyleAndTheRegion) {
    TypeParam shape;
    SetVertices(shape, {{0, 0}, {100, 0}});
    shape.RebuildRegion();
    // The same pointer afterwards shows that a refused style does not even rebuild the region.
    const CRegion* region = shape.m_rgnHit.get();
    for (int style : {int(FILL_SOLID), int(FILL_TEXTURE), 5}) {
        EXPECT_EQ(shape.SetFillStyle(style), 0);
        EXPECT_EQ(shape.m_nFillStyle, FILL_EMPTY);
        EXPECT_EQ(shape.m_rgnHit.get(), region);
    }
}

TEST(Ellipse, SegmentsAreSetByTheFirstPointAndCopied) {
    CEllipseShape ellipse;
    EXPECT_EQ(ellipse.m_nSegments, 0);
    ellipse.AddPoint(0, 0);
    EXPECT_EQ(ellipse.m_nSegments, kEllipseSegments);
    // 7 is a marker: a drag puts the standard count back, whereas copying must carry the 7 over
    // unchanged.
    ellipse.m_nSegments = 7;
    ellipse.TrackPoint(5, 5);
    EXPECT_EQ(ellipse.m_nSegments, kEllipseSegments);
    ellipse.m_nSegments = 7;
    const CEllipseShape copy(ellipse);
    EXPECT_EQ(copy.m_nSegments, 7);
    EXPECT_EQ(copy.m_nCreationStep, 1);
    EXPECT_EQ(copy.m_nKind, SHAPE_ELLIPSE);
}

// Truncation turns the box (0.9, 1.9)-(100.7, 50.2) into {0, 1, 100, 50}, the box of the expected
// region. The turn by 30 degrees and the empty fill must leave that region as it is; even the
// unknown style 9 keeps the ellipse selectable by its inside.
TEST(Ellipse, RegionIsTheEllipseOfTheTruncatedBoxWhateverStyleOrAngle) {
    CEllipseShape ellipse;
    SetVertices(ellipse, {{0.9f, 1.9f}, {100.7f, 1.9f}, {100.7f, 50.2f}, {0.9f, 50.2f}});
    ellipse.Rotate(30);
    ellipse.SetFillStyle(FILL_EMPTY);
    const auto expected = CreateEllipticRegion({0, 1, 100, 50});
    for (int y = -2; y < 54; y += 1)
        for (int x = -2; x < 104; x += 3) ASSERT_EQ(ellipse.HitTest(x, y), expected->Contains(x, y)) << x << "," << y;
    EXPECT_TRUE(ellipse.HitTest(50, 25));  // the inside of an unfilled ellipse selects it
    EXPECT_EQ(ellipse.SetFillStyle(9), FILL_EMPTY);
    EXPECT_TRUE(ellipse.HitTest(50, 25));
}

}  // namespace
