// Where a shape paints, read back from the drawing's image: fills against the shape's own
// hit test at every pixel, wide outlines against their geometry, and the shapes that
// lie far out or hold coordinates that are not numbers.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/ZarvoDoc.h"
#include "framework/offscreen/OffscreenGLBinding.h"
#include "pixels/PixelShapes.h"
#include "shapes/EllipsePoints.h"
#include "shapes/ShapeDraw.h"
#include "support/ScriptedServices.h"
#include "view/DrawingImage.h"

namespace {

constexpr int kCanvas = 64;
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(200, 30, 60);

class PaintRule : public ::testing::Test {
protected:
    PaintRule() {
        doc.SetCanvas(kCanvas, kCanvas);
        doc.SetBackground(kPaper, false);
    }
    /// The drawing's image; with `fillsOnly`, thin lines are stippled away so that only
    /// what the fills paint shows.
    void Render(bool fillsOnly = false) {
        COffscreenGLBinding binding(kCanvas, kCanvas);
        GLSurface* surface = binding.GetSurface();
        ASSERT_NE(surface, nullptr) << binding.GetProblem();
        ASSERT_TRUE(binding.SetPixelFormat(surface, {}));
        GLContext* context = binding.CreateContext(surface);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(binding.MakeCurrent(surface, context));
        if (fillsOnly) {
            glEnable(GL_LINE_STIPPLE);
            glLineStipple(1, 0);
        }
        ASSERT_TRUE(RenderDrawingImage(doc, 1.0, image));
        glDisable(GL_LINE_STIPPLE);
        binding.DeleteContext(context);
    }
    /// Canvas coordinates, y upward.
    bool Painted(int x, int y) const {
        const std::size_t i = (std::size_t(kCanvas - 1 - y) * kCanvas + std::size_t(x)) * 4;
        return image.rgba[i] != 255 || image.rgba[i + 1] != 255 || image.rgba[i + 2] != 255;
    }
    int PaintedCount() const {
        int n = 0;
        for (int y = 0; y < kCanvas; ++y)
            for (int x = 0; x < kCanvas; ++x) n += Painted(x, y) ? 1 : 0;
        return n;
    }

    ScriptedServices services;
    CZarvoDoc doc;
    DrawingPixels image;
};

// ---------------------------------------------------------------------------------------
// Fills: a pixel is painted exactly when the hit test says its centre is inside.

struct FillCase {
    const char* name;
    int kind;
    std::vector<CPointF> points;
    double angle;
    /// How far the drawn ellipse's chords may stray from the exact one, in pixels: the
    /// stored polygon's own chords, plus the quarter pixel a coarser drawn polygon may
    /// stray from them. Pixel centres that close to the curve may go either way.
    double chordSlack;
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillMatchesHitTest : public PaintRule,
                           public ::testing::WithParamInterface<std::tuple<FillCase, int>> {};

/// Distance from (px, py) to the exact ellipse of the frame's four corners at `angle`
/// degrees, measured along the radius: never more than the true distance.
double EllipseGap(const std::vector<CPointF>& frame, double angle, double px, double py) {
    const double cx = (frame[0].x + frame[2].x) / 2.0, cy = (frame[0].y + frame[2].y) / 2.0;
    const double a = std::hypot(frame[1].x - frame[0].x, frame[1].y - frame[0].y) / 2.0;
    const double b = std::hypot(frame[3].x - frame[0].x, frame[3].y - frame[0].y) / 2.0;
    const double t = angle * M_PI / 180.0;
    const double dx = px - cx, dy = py - cy;
    const double u = dx * std::cos(t) + dy * std::sin(t), v = -dx * std::sin(t) + dy * std::cos(t);
    const double r = std::hypot(u / a, v / b);
    return std::fabs(r - 1.0) * std::min(a, b);
}

/// The frame of an a x b half-axes ellipse about (cx, cy) turned by `angle` degrees, its
/// corners where turning the upright frame puts them, in floats.
std::vector<CPointF> TurnedFrame(double cx, double cy, double a, double b, double angle) {
    const double t = angle * M_PI / 180.0;
    const double ux = std::cos(t), uy = std::sin(t);
    std::vector<CPointF> corners;
    for (const auto& [su, sv] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        corners.push_back({float(cx + su * a * ux - sv * b * uy), float(cy + su * a * uy + sv * b * ux)});
    return corners;
}

TEST_P(FillMatchesHitTest, PaintedExactlyWhereTheCentreIsInside) {
    const auto& [c, style] = GetParam();
    ShapePtr shape = MakeShape(c.kind, c.points, style, kInk, kInk);
    shape->m_dAngle = c.angle;
    shape->RebuildRegion();
    doc.InsertShapeAtFront(shape);
    Render(true);

    int inside = 0;
    for (int y = 0; y < kCanvas; ++y) {
        for (int x = 0; x < kCanvas; ++x) {
            const bool hit = shape->HitTest(x, y);
            inside += hit ? 1 : 0;
            if (c.chordSlack > 0 && EllipseGap(c.points, c.angle, x + 0.5, y + 0.5) <= c.chordSlack) continue;
            ASSERT_EQ(Painted(x, y), hit) << "pixel " << x << ", " << y;
        }
    }
    EXPECT_GT(inside, 0);
}

std::vector<CPointF> Star(float cx, float cy, float r) {
    std::vector<CPointF> points;
    for (int i = 0; i < 5; ++i) {
        const double t = M_PI / 2 + double(i * 2) * 2 * M_PI / 5;
        points.push_back({std::round(float(cx + r * std::cos(t))), std::round(float(cy + r * std::sin(t)))});
    }
    return points;
}

/// Pixels this near a turned ellipse's curve may go either way: the stored polygon's
/// chords and the quarter pixel of a coarser drawn one.
constexpr double kTurnedSlack = 0.3;

// Vertices are whole units, which the hit region keeps exactly.
const FillCase kFillCases[] = {
    {"ConvexTriangle", SHAPE_POLYGON, {{4, 4}, {60, 10}, {20, 58}}, 0, 0},
    {"ConcaveNotch", SHAPE_POLYGON, {{4, 4}, {60, 4}, {60, 60}, {32, 20}, {4, 60}}, 0, 0},
    {"SelfCrossingStar", SHAPE_POLYGON, Star(32, 30, 28), 0, 0},
    {"SelfCrossingBowTie", SHAPE_POLYGON, {{4, 4}, {60, 60}, {60, 4}, {4, 60}}, 0, 0},
    // Two loops joined at one corner: the inner square is a hole.
    {"SquareWithHole", SHAPE_POLYGON,
     {{4, 4}, {60, 4}, {60, 60}, {4, 60}, {4, 4}, {20, 20}, {20, 44}, {44, 44}, {44, 20}, {20, 20}}, 0, 0},
    {"LoopTwiceAround", SHAPE_POLYGON, {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}, {54, 6}, {54, 54}, {6, 54}}, 0,
     0},
    {"RectangleTurned", SHAPE_RECTANGLE, {{30, 5}, {50, 20}, {35, 40}, {15, 25}}, 36.87, 0},
    {"RectangleUpright", SHAPE_RECTANGLE, {{7, 9}, {51, 9}, {51, 40}, {7, 40}}, 0, 0},
    {"Ellipse", SHAPE_ELLIPSE, {{5, 9}, {59, 9}, {59, 51}, {5, 51}}, 0, 0.05 + kEllipseTolerancePixels},
    // A quarter turn of its frame about the centre: the same box, the same ellipse.
    {"EllipseQuarterTurn", SHAPE_ELLIPSE, {{52, 8}, {52, 56}, {12, 56}, {12, 8}}, 90, 0.05 + kEllipseTolerancePixels},
    // Turned frames put the curve between whole units; the region follows it there.
    {"EllipseTurned0", SHAPE_ELLIPSE, TurnedFrame(32.3, 31.7, 28, 12, 0), 0, kTurnedSlack},
    {"EllipseTurned30", SHAPE_ELLIPSE, TurnedFrame(32, 32, 28, 12, 30), 30, kTurnedSlack},
    {"EllipseTurned45", SHAPE_ELLIPSE, TurnedFrame(31.5, 32.25, 27, 14, 45), 45, kTurnedSlack},
    {"EllipseTurned90", SHAPE_ELLIPSE, TurnedFrame(32.1, 31.9, 26, 9, 90), 90, kTurnedSlack},
    {"EllipseTurned137", SHAPE_ELLIPSE, TurnedFrame(32, 32, 29, 16.5, 137), 137, kTurnedSlack},
};

INSTANTIATE_TEST_SUITE_P(Shapes, FillMatchesHitTest,
                         ::testing::Combine(::testing::ValuesIn(kFillCases), ::testing::Values(FILL_SOLID, FILL_TEXTURE)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == FILL_SOLID ? "Solid" : "Texture");
                         });

// An unfilled ellipse is hit on a band of its tolerance along the curve it paints.

struct UnfilledEllipseCase {
    const char* name;
    double angle;
    float width;
};

void PrintTo(const UnfilledEllipseCase& c, std::ostream* os) { *os << c.name; }

class UnfilledEllipse : public PaintRule, public ::testing::WithParamInterface<UnfilledEllipseCase> {};

TEST_P(UnfilledEllipse, HitOnItsPaintedOutlineAndNowhereFarFromIt) {
    const UnfilledEllipseCase& c = GetParam();
    const std::vector<CPointF> frame = TurnedFrame(32.2, 31.6, 27, 13, c.angle);
    ShapePtr shape = MakeShape(SHAPE_ELLIPSE, frame, FILL_EMPTY, 0, kInk, c.width);
    shape->m_dAngle = c.angle;
    shape->RebuildRegion();
    doc.InsertShapeAtFront(shape);
    Render();
    int painted = 0;
    for (int y = 0; y < kCanvas; ++y) {
        for (int x = 0; x < kCanvas; ++x) {
            const bool hit = shape->HitTest(x, y);
            if (Painted(x, y)) {
                ++painted;
                EXPECT_TRUE(hit) << "painted pixel " << x << ", " << y;
            }
            // Past the band and a pixel's diagonal, nothing hits: not the hollow, not the
            // corners of the frame's box.
            const double gap = EllipseGap(frame, c.angle, x + 0.5, y + 0.5);
            if (gap > double(shape->m_fHitTolerance) + 1.5) {
                EXPECT_FALSE(hit) << "pixel " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(painted, 0);
}

INSTANTIATE_TEST_SUITE_P(Angles, UnfilledEllipse,
                         ::testing::Values(UnfilledEllipseCase{"Upright", 0, 1}, UnfilledEllipseCase{"Turned30", 30, 1},
                                           UnfilledEllipseCase{"Turned45Wide", 45, 3},
                                           UnfilledEllipseCase{"QuarterTurn", 90, 1},
                                           UnfilledEllipseCase{"Turned137", 137, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Wide outlines: the band of the width around each segment, mitred corners, square ends.

struct OutlineCase {
    const char* name;
    int kind;
    std::vector<CPointF> points;
    float width;
    /// Whether the pixel centre lies in the outline; within 0.01 of its edge either goes.
    bool (*inside)(double x, double y, double& margin);
};

void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class WideOutline : public PaintRule, public ::testing::WithParamInterface<OutlineCase> {};

TEST_P(WideOutline, PaintsThePixelsWhoseCentreIsInTheOutline) {
    const OutlineCase& c = GetParam();
    doc.InsertShapeAtFront(MakeShape(c.kind, c.points, FILL_EMPTY, 0, kInk, c.width));
    Render();
    for (int y = 0; y < kCanvas; ++y) {
        for (int x = 0; x < kCanvas; ++x) {
            double margin = 1;
            const bool inside = c.inside(x + 0.5, y + 0.5, margin);
            if (margin < 0.01) continue;
            ASSERT_EQ(Painted(x, y), inside) << "pixel " << x << ", " << y;
        }
    }
}

/// The 5-unit outline of the box 10..50 x 12..40: its corners are square.
bool MitredBox(double x, double y, double& margin) {
    const double outer = std::min({x - 7.5, 52.5 - x, y - 9.5, 42.5 - y});
    const double inner = std::min({x - 12.5, 47.5 - x, y - 14.5, 37.5 - y});
    margin = std::min(std::fabs(outer), std::fabs(inner));
    return outer > 0 && inner < 0;
}

/// The 5-unit line from (10, 10) to (50, 50), cut square at both ends.
bool DiagonalBand(double x, double y, double& margin) {
    const double along = ((x - 10) + (y - 10)) / std::sqrt(2.0);
    const double across = ((x - 10) - (y - 10)) / std::sqrt(2.0);
    const double length = 40 * std::sqrt(2.0);
    margin = std::min({std::fabs(along), std::fabs(length - along), std::fabs(2.5 - std::fabs(across))});
    return along > 0 && along < length && std::fabs(across) < 2.5;
}

/// The 3-unit open polyline (8, 20), (56, 20), (56, 50): a mitred right-angle corner.
bool BentBand(double x, double y, double& margin) {
    const double first = std::min({x - 8, 57.5 - x, y - 18.5, 21.5 - y});
    const double second = std::min({x - 54.5, 57.5 - x, y - 18.5, 50 - y});
    margin = std::min(std::fabs(first), std::fabs(second));
    return first > 0 || second > 0;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WideOutline,
    ::testing::Values(OutlineCase{"RectangleFive", SHAPE_RECTANGLE, {{10, 12}, {50, 12}, {50, 40}, {10, 40}}, 5, MitredBox},
                      OutlineCase{"DiagonalLineFive", SHAPE_LINE, {{10, 10}, {50, 50}}, 5, DiagonalBand},
                      OutlineCase{"BentPolylineThree", SHAPE_POLYLINE, {{8, 20}, {56, 20}, {56, 50}}, 3, BentBand}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintRule, DiagonalFiveUnitLineIsFiveUnitsAcrossNotFiveAlongTheRow) {
    doc.InsertShapeAtFront(MakeShape(SHAPE_LINE, {{0, 0}, {64, 64}}, FILL_EMPTY, 0, kInk, 5));
    Render();
    int row = 0;
    for (int x = 0; x < kCanvas; ++x) row += Painted(x, 32) ? 1 : 0;
    EXPECT_EQ(row, 7);  // 5 * sqrt(2) = 7.07
}

TEST_F(PaintRule, SharpCornerPastTheMitreLimitIsBevelled) {
    // The spike at (60, 32) turns by about 170 degrees: its mitre would be ~23 widths long.
    doc.InsertShapeAtFront(MakeShape(SHAPE_POLYGON, {{4, 28}, {60, 32}, {4, 36}}, FILL_EMPTY, 0, kInk, 4));
    Render();
    for (int y = 0; y < kCanvas; ++y)
        for (int x = 62; x < kCanvas; ++x) EXPECT_FALSE(Painted(x, y)) << "pixel " << x << ", " << y;
    EXPECT_TRUE(Painted(59, 32));
}

// ---------------------------------------------------------------------------------------
// Far and damaged coordinates.

TEST_F(PaintRule, FarRectangleCoversTheWholeCanvas) {
    doc.InsertShapeAtFront(
        MakeShape(SHAPE_RECTANGLE, {{-1e10f, -1e10f}, {1e10f, -1e10f}, {1e10f, 1e10f}, {-1e10f, 1e10f}}, FILL_SOLID,
                  kInk, kInk, 5));
    Render();
    EXPECT_EQ(PaintedCount(), kCanvas * kCanvas);
}

TEST_F(PaintRule, FarLineThroughTheCanvasStaysOnItsCourse) {
    // From far lower left to far upper right through the canvas's diagonal.
    doc.InsertShapeAtFront(MakeShape(SHAPE_LINE, {{-1e9f, -1e9f}, {1e9f, 1e9f}}, FILL_EMPTY, 0, kInk));
    Render();
    for (int i = 2; i < kCanvas - 2; ++i) EXPECT_TRUE(Painted(i, i)) << i;
    EXPECT_FALSE(Painted(10, 40));
    EXPECT_FALSE(Painted(40, 10));
}

struct DamagedCase {
    const char* name;
    int kind;
    std::vector<CPointF> points;
    double angle;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedShape : public PaintRule, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedShape, DrawsNothingAndIsNeverHit) {
    const DamagedCase& c = GetParam();
    for (int style : {FILL_SOLID, FILL_EMPTY}) {
        ShapePtr shape = MakeShape(c.kind, c.points, style, kInk, kInk, style == FILL_SOLID ? 1.0f : 5.0f);
        shape->m_dAngle = c.angle;
        shape->RebuildRegion();
        doc.RemoveShapes(doc.Order());
        doc.InsertShapeAtFront(shape);
        Render();
        EXPECT_EQ(PaintedCount(), 0);
        for (int y = 0; y < kCanvas; y += 3)
            for (int x = 0; x < kCanvas; x += 3) ASSERT_FALSE(shape->HitTest(x, y)) << x << ", " << y;
        EXPECT_FALSE(shape->HitTestRect({0, 0, kCanvas, kCanvas}));
    }
}

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, DamagedShape,
    ::testing::Values(DamagedCase{"RectangleOneNan", SHAPE_RECTANGLE, {{8, 8}, {kNan, 8}, {56, 56}, {8, 56}}, 0},
                      DamagedCase{"PolygonMinusInfinity", SHAPE_POLYGON, {{8, 8}, {63, -kInf}, {56, 56}}, 0},
                      DamagedCase{"LineInfinity", SHAPE_LINE, {{8, 8}, {kInf, 30}}, 0},
                      DamagedCase{"EllipseNanAngle", SHAPE_ELLIPSE, {{8, 8}, {56, 8}, {56, 56}, {8, 56}},
                                  std::numeric_limits<double>::quiet_NaN()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
