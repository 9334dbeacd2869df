// The one transform between client pixels and canvas units: placement, scrolling, zoom,
// the mapping both ways and the viewport the render pass uses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "view/CanvasTransform.h"

namespace {

struct PlacementCase {
    const char* name;
    int clientWidth, clientHeight, canvasWidth, canvasHeight;
    double zoom;
    int scrollX, scrollY;  ///< asked for; -1 asks for the centre
    // Expected:
    int originX, originY;  ///< where canvas (0, 0) lies, client pixels upward
    int maxScrollX, maxScrollY;
    int shownScrollX, shownScrollY;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, CentresWhatFitsAndScrollsWhatDoesNot) {
    const PlacementCase& c = GetParam();
    CCanvasTransform t;
    t.Set(c.clientWidth, c.clientHeight, c.canvasWidth, c.canvasHeight, c.zoom);
    if (c.scrollX < 0) t.ScrollToCentre();
    else t.ScrollTo(c.scrollX, c.scrollY);
    EXPECT_EQ(t.OriginX(), c.originX);
    EXPECT_EQ(t.OriginY(), c.originY);
    EXPECT_EQ(t.MaxScrollX(), c.maxScrollX);
    EXPECT_EQ(t.MaxScrollY(), c.maxScrollY);
    EXPECT_EQ(t.ScrollX(), c.shownScrollX);
    EXPECT_EQ(t.ScrollY(), c.shownScrollY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(
        // At 100 % a canvas that fits sits where it always did, whatever scroll is asked.
        PlacementCase{"FitsEven", 800, 600, 640, 480, 1.0, 30, 40, 80, 60, 0, 0, 0, 0},
        PlacementCase{"FitsOddHeight", 801, 601, 640, 480, 1.0, 0, 0, 80, 60, 0, 0, 0, 0},
        PlacementCase{"OnePixelSpare", 641, 481, 640, 480, 1.0, 0, 0, 0, 0, 0, 0, 0, 0},
        // Centred when larger, as a window first shows it: the same as truncating half
        // the (negative) difference toward zero.
        PlacementCase{"LargerCentred", 500, 400, 2048, 2048, 1.0, -1, -1, -774, -824, 1549, 1649, 774, 824},
        PlacementCase{"LargerOddCentred", 637, 477, 640, 480, 1.0, -1, -1, -1, -1, 4, 4, 1, 2},
        // Scrolled to the top-left corner: the canvas's top edge at the client's top.
        PlacementCase{"TopLeft", 500, 400, 2048, 2048, 1.0, 0, 0, 0, 400 - 2048, 1549, 1649, 0, 0},
        PlacementCase{"BottomRight", 500, 400, 2048, 2048, 1.0, 1548, 1648, -1548, 0, 1549, 1649, 1548, 1648},
        // One pixel further, so that the pointer reaches the far edges.
        PlacementCase{"FarEdges", 500, 400, 2048, 2048, 1.0, 1549, 1649, -1549, 1, 1549, 1649, 1549, 1649},
        // Exactly as large as the window: the far edge needs that one pixel more.
        PlacementCase{"ExactSize", 640, 480, 640, 480, 1.0, -1, -1, 0, 0, 1, 1, 0, 0},
        PlacementCase{"ClampedBeyond", 500, 400, 2048, 2048, 1.0, 99999, -5, -1549, 400 - 2048, 1549, 1649, 1549, 0},
        // One direction fits, the other scrolls.
        PlacementCase{"WideOnly", 500, 600, 640, 480, 1.0, 70, 70, -70, 60, 141, 0, 70, 0},
        // Zoom changes the scaled size; a part pixel counts.
        PlacementCase{"ZoomInFits", 800, 600, 300, 200, 2.0, 0, 0, 100, 100, 0, 0, 0, 0},
        PlacementCase{"ZoomInScrolls", 800, 600, 640, 480, 2.0, 10, 20, -10, 600 + 20 - 960, 481, 361, 10, 20},
        PlacementCase{"ZoomOutFits", 800, 600, 2048, 2048, 0.25, 0, 0, 144, 44, 0, 0, 0, 0},
        PlacementCase{"PartPixel", 100, 100, 641, 10, 0.125, 0, 0, 9, 49, 0, 0, 0, 0},
        PlacementCase{"EighthOfLargest", 200, 200, 2048, 2048, 0.125, 0, 0, 0, 200 - 256, 57, 57, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct MappingCase {
    const char* name;
    int clientWidth, clientHeight, canvasWidth, canvasHeight;
    double zoom;
    int scrollX, scrollY;
    POINT client;
    POINT canvas;
};

class Mapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(Mapping, ClientPointGivesTheCanvasPointDrawnThere) {
    const MappingCase& c = GetParam();
    CCanvasTransform t;
    t.Set(c.clientWidth, c.clientHeight, c.canvasWidth, c.canvasHeight, c.zoom);
    t.ScrollTo(c.scrollX, c.scrollY);
    EXPECT_EQ(t.ClientToCanvas(c.client), c.canvas);
    // And back: the canvas point is drawn at the client point it came from.
    const CCanvasPoint back = t.CanvasToClient({double(c.canvas.x), double(c.canvas.y)});
    EXPECT_NEAR(back.x, c.client.x, c.zoom / 2 + 1e-9);
    EXPECT_NEAR(back.y, c.client.y, c.zoom / 2 + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mapping,
    ::testing::Values(
        // 640 x 480 in 800 x 600: canvas (0, 0) is drawn at the corner 80 right of the
        // client's left edge and 60 above its bottom edge, client row 600 - 60.
        MappingCase{"EvenOrigin", 800, 600, 640, 480, 1.0, 0, 0, {80, 540}, {0, 0}},
        MappingCase{"EvenTopRight", 800, 600, 640, 480, 1.0, 0, 0, {720, 60}, {640, 480}},
        // With an odd height the spare row is above the canvas: canvas (0, 0) at row 541.
        MappingCase{"OddOrigin", 801, 601, 640, 480, 1.0, 0, 0, {80, 541}, {0, 0}},
        MappingCase{"OddTop", 801, 601, 640, 480, 1.0, 0, 0, {80, 61}, {0, 480}},
        MappingCase{"OddMiddle", 800, 601, 640, 480, 1.0, 0, 0, {400, 300}, {320, 241}},
        // Larger than the window: the scroll offset moves the canvas under the client.
        MappingCase{"ScrolledTopLeft", 500, 400, 2048, 2048, 1.0, 0, 0, {0, 0}, {0, 2048}},
        MappingCase{"ScrolledBottomRight", 500, 400, 2048, 2048, 1.0, 1548, 1648, {500, 400}, {2048, 0}},
        // The far corner under the last pixel the pointer can reach.
        MappingCase{"FarCorner", 500, 400, 2048, 2048, 1.0, 1549, 1649, {499, 399}, {2048, 0}},
        MappingCase{"ScrolledMiddle", 500, 400, 2048, 2048, 1.0, 100, 200, {10, 20}, {110, 2048 - 220}},
        // Zoomed in: the nearest canvas point; a handle's whole square maps to its vertex.
        MappingCase{"ZoomFourExact", 800, 600, 100, 100, 4.0, 0, 0, {200 + 40, 100 + 400 - 40}, {10, 10}},
        MappingCase{"ZoomFourNearest", 800, 600, 100, 100, 4.0, 0, 0, {200 + 41, 100 + 400 - 42}, {10, 11}},
        MappingCase{"ZoomFourHalfUp", 800, 600, 100, 100, 4.0, 0, 0, {200 + 42, 100 + 400 - 40}, {11, 10}},
        MappingCase{"ZoomFourScrolled", 300, 200, 100, 100, 4.0, 100, 50, {0, 0}, {25, 100 - 12}},
        // Zoomed out: every client pixel is several canvas units.
        MappingCase{"QuarterZoom", 800, 600, 2048, 2048, 0.25, 0, 0, {144 + 10, 600 - 44 - 20}, {40, 80}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasTransformRoundTrip, EveryCanvasPointAtEveryZoomComesBack) {
    // Zoomed in, each canvas point has a client point of its own; zoomed out, each
    // client pixel has a canvas point of its own.
    for (double zoom : {0.125, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0}) {
        for (int clientHeight : {300, 301}) {
            CCanvasTransform t;
            t.Set(401, clientHeight, 97, 61, zoom);
            t.ScrollToCentre();
            if (zoom >= 1.0) {
                for (int x = 0; x <= 97; x += 3)
                    for (int y = 0; y <= 61; y += 5) {
                        const CCanvasPoint c = t.CanvasToClient({double(x), double(y)});
                        const POINT client{int(std::floor(c.x)), int(std::floor(c.y))};
                        ASSERT_EQ(t.ClientToCanvas(client), (POINT{x, y})) << "zoom " << zoom << " at " << x << ", " << y;
                    }
            } else {
                for (int px = 0; px < 401; px += 7)
                    for (int py = 0; py < clientHeight; py += 11) {
                        const CCanvasPoint c = t.ClientToCanvasExact({px, py});
                        const CCanvasPoint back = t.CanvasToClient(c);
                        ASSERT_DOUBLE_EQ(back.x, px) << "zoom " << zoom;
                        ASSERT_DOUBLE_EQ(back.y, py) << "zoom " << zoom;
                    }
            }
        }
    }
}

struct ViewportCase {
    const char* name;
    int clientWidth, clientHeight, canvasWidth, canvasHeight;
    double zoom;
    int scrollX, scrollY;
    CCanvasViewport want;
    RECT visibleClient;
    RECT visibleCanvas;  ///< top holds the smaller y
};

class Viewport : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(Viewport, CoversThePartOfTheCanvasThatShows) {
    const ViewportCase& c = GetParam();
    CCanvasTransform t;
    t.Set(c.clientWidth, c.clientHeight, c.canvasWidth, c.canvasHeight, c.zoom);
    t.ScrollTo(c.scrollX, c.scrollY);
    const CCanvasViewport v = t.Viewport();
    EXPECT_EQ(v.x, c.want.x);
    EXPECT_EQ(v.y, c.want.y);
    EXPECT_EQ(v.width, c.want.width);
    EXPECT_EQ(v.height, c.want.height);
    EXPECT_DOUBLE_EQ(v.left, c.want.left);
    EXPECT_DOUBLE_EQ(v.right, c.want.right);
    EXPECT_DOUBLE_EQ(v.bottom, c.want.bottom);
    EXPECT_DOUBLE_EQ(v.top, c.want.top);
    EXPECT_EQ(t.VisibleClientRect(), c.visibleClient);
    EXPECT_EQ(t.VisibleCanvasRect(), c.visibleCanvas);
    // Never beyond the client area, so no zoom asks the driver for a huge viewport.
    EXPECT_LE(v.width, c.clientWidth);
    EXPECT_LE(v.height, c.clientHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Viewport,
    ::testing::Values(
        // The projection the view always used: the canvas's own rectangle, 0..W by 0..H.
        ViewportCase{"HundredPercentFits", 800, 600, 640, 480, 1.0, 0, 0, {80, 60, 640, 480, 0, 640, 0, 480},
                     {80, 60, 721, 541}, {0, 0, 640, 480}},
        ViewportCase{"OddHeightFits", 801, 601, 640, 480, 1.0, 0, 0, {80, 60, 640, 480, 0, 640, 0, 480},
                     {80, 61, 721, 542}, {0, 0, 640, 480}},
        ViewportCase{"Scrolled", 500, 400, 2048, 2048, 1.0, 774, 824, {0, 0, 500, 400, 774, 1274, 824, 1224},
                     {0, 0, 500, 400}, {774, 824, 1274, 1224}},
        ViewportCase{"EightTimesTopLeft", 800, 600, 2048, 2048, 8.0, 0, 0, {0, 0, 800, 600, 0, 100, 2048 - 75, 2048},
                     {0, 0, 800, 600}, {0, 2048 - 75, 100, 2048}},
        ViewportCase{"HalfFits", 800, 600, 640, 480, 0.5, 0, 0, {240, 180, 320, 240, 0, 640, 0, 480},
                     {240, 180, 561, 421}, {0, 0, 640, 480}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasTransformViewport, EmptyClientShowsNothingAndAsksForNoProjection) {
    CCanvasTransform t;
    t.Set(0, 0, 640, 480, 1.0);
    EXPECT_TRUE(t.Viewport().IsEmpty());
    EXPECT_EQ(t.VisibleClientRect(), RECT{});
}

struct ZoomStepCase {
    double from;
    int direction;
    double to;
};

class ZoomSteps : public ::testing::TestWithParam<ZoomStepCase> {};

TEST_P(ZoomSteps, GoToTheNextStepAndStopAtTheLimits) {
    const ZoomStepCase& c = GetParam();
    EXPECT_DOUBLE_EQ(CCanvasTransform::NextZoom(c.from, c.direction), c.to);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomSteps,
                         ::testing::Values(ZoomStepCase{1.0, 1, 1.5}, ZoomStepCase{1.0, -1, 0.75},
                                           ZoomStepCase{8.0, 1, 8.0}, ZoomStepCase{0.125, -1, 0.125},
                                           // A fitted zoom between steps goes to the neighbouring ones.
                                           ZoomStepCase{0.29296875, 1, 0.5}, ZoomStepCase{0.29296875, -1, 0.25},
                                           // Rounding just below a step does not stop on it again.
                                           ZoomStepCase{2.0 - 1e-12, 1, 3.0}, ZoomStepCase{2.0 + 1e-12, -1, 1.5}));

struct FitCase {
    int clientWidth, clientHeight, canvasWidth, canvasHeight;
    double zoom;
};

class Fit : public ::testing::TestWithParam<FitCase> {};

TEST_P(Fit, LargestZoomAtWhichTheWholeCanvasShowsWithoutScrolling) {
    const FitCase& c = GetParam();
    const double zoom = CCanvasTransform::FitZoom(c.clientWidth, c.clientHeight, c.canvasWidth, c.canvasHeight);
    EXPECT_DOUBLE_EQ(zoom, c.zoom);
    CCanvasTransform t;
    t.Set(c.clientWidth, c.clientHeight, c.canvasWidth, c.canvasHeight, zoom);
    if (zoom > CCanvasTransform::kMinZoom && c.clientWidth > 0) {
        EXPECT_EQ(t.MaxScrollX(), 0);
        EXPECT_EQ(t.MaxScrollY(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Fit,
                         ::testing::Values(FitCase{800, 600, 2048, 2048, 599.0 / 2048},
                                           FitCase{1001, 700, 1000, 300, 1.0},  // width decides, exactly
                                           FitCase{1000, 700, 1000, 300, 999.0 / 1000},
                                           FitCase{1000, 334, 333, 111, 3.0},
                                           FitCase{800, 600, 10, 10, CCanvasTransform::kMaxZoom},
                                           FitCase{100, 100, 2048, 2048, CCanvasTransform::kMinZoom},
                                           FitCase{0, 0, 640, 480, 1.0}));

TEST(CanvasTransformAnchor, ZoomingAboutAPointKeepsThatCanvasPointUnderIt) {
    CCanvasTransform t;
    t.Set(500, 400, 2048, 2048, 1.0);
    t.ScrollTo(300, 900);
    const POINT anchor{123, 321};
    const CCanvasPoint under = t.ClientToCanvasExact(anchor);
    for (double zoom : {2.0, 8.0, 0.75}) {
        t.Set(500, 400, 2048, 2048, zoom);
        t.ScrollToPlace(under, anchor);
        const CCanvasPoint there = t.CanvasToClient(under);
        EXPECT_NEAR(there.x, anchor.x, 0.5) << zoom;
        EXPECT_NEAR(there.y, anchor.y, 0.5) << zoom;
    }
}

struct LengthCase {
    int length;
    double zoom;
    int pixels;
};

class ScaledLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ScaledLength, CountsPartPixelsButNotRoundingErrors) {
    EXPECT_EQ(CCanvasTransform::ScaledLength(GetParam().length, GetParam().zoom), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaledLength,
                         ::testing::Values(LengthCase{640, 1.0, 640}, LengthCase{641, 0.5, 321},
                                           LengthCase{641, 1.5, 962}, LengthCase{2048, 8.0, 16384},
                                           LengthCase{1000, 0.8 / 1.0, 800}, LengthCase{0, 2.0, 0},
                                           LengthCase{3, 1.0 / 3.0, 1}));

}  // namespace
