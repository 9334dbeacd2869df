// Ellipses drawn with the points their scale needs, against the same ellipses drawn as
// the polygon of every stored point: the pictures part only along the outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pixels/OneContextImage.h"
#include "pixels/PixelShapes.h"
#include "shapes/ShapeDraw.h"
#include "support/ScriptedServices.h"

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;

struct EllipseCase {
    std::vector<CPointF> frame;
    // Degrees, and in step with the frame's corners: the turned case has its first edge run from
    // (30, 30) to (70, 50), a rise of 20 over 40, and atan(0.5) is 26.565 degrees.
    double angle;
    int fill;
    float width;
};

/// Small and large, upright and turned, filled, textured and empty, thin and wide.
const std::vector<EllipseCase>& Ellipses() {
    static const std::vector<EllipseCase> cases = {
        {{{4, 4}, {16, 4}, {16, 16}, {4, 16}}, 0.0, FILL_SOLID, 1.0f},
        {{{20.25f, 5.5f}, {110.75f, 5.5f}, {110.75f, 80.5f}, {20.25f, 80.5f}}, 0.0, FILL_EMPTY, 1.0f},
        {{{30, 30}, {70, 50}, {62, 66}, {22, 46}}, 26.565051177, FILL_TEXTURE, 2.0f},
        {{{80, 20}, {115, 20}, {115, 29}, {80, 29}}, 0.0, FILL_SOLID, 3.0f},
        {{{50, 60}, {53, 60}, {53, 88}, {50, 88}}, 0.0, FILL_SOLID, 1.0f},
    };
    return cases;
}

// Projects the point onto the line through a and b and clamps the place to the segment, so past an
// end the distance is to that end. For (5, 3) against (0, 0) to (4, 0), t is 20 / 16, clamped to
// 1, and the result is hypot(1, 3), about 3.16. A segment of no length takes t = 0, which avoids a
// division by zero.
double DistanceToSegment(double px, double py, CPointF a, CPointF b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

class EllipsePixels : public ::testing::TestWithParam<double> {
protected:
    ScriptedServices services;
};

TEST_P(EllipsePixels, DifferFromTheFullPolygonOnlyWithinAPixelOfAnOutline) {
    const double scale = GetParam();
    CZarvoDoc fewer, full;
    for (CZarvoDoc* doc : {&fewer, &full}) {
        doc->SetCanvas(kWidth, kHeight);
        // Only the paper's colour is set; the flag handed in is the one the document already has.
        doc->SetBackground(RGB(255, 255, 255), doc->m_bTransparent);
    }
    struct Edge {
        std::vector<CPointF> polygon;
        float halfWidth;
    };
    std::vector<Edge> edges;
    for (const EllipseCase& c : Ellipses()) {
        // The count of edges so far serves as the case's index, so green runs from 90 to 210 in
        // steps of 30 and overlapping ellipses differ in colour.
        const COLORREF fill = RGB(40, 90 + int(edges.size()) * 30, 200), border = RGB(120, 0, 30);
        ShapePtr ellipse = MakeShape(SHAPE_ELLIPSE, c.frame, c.fill, fill, border, c.width);
        // Set before the outline is taken, as the polygon made from it gets no angle of its own.
        ellipse->m_dAngle = c.angle;
        // The old picture: every stored point, as a polygon with the same paint.
        const std::vector<CPointF> polygon = EllipseOutline(static_cast<const CEllipseShape&>(*ellipse));
        ASSERT_EQ(polygon.size(), std::size_t(kEllipseSegments));
        fewer.InsertShapeAtFront(ellipse);
        // Both documents get their shapes in the same order, so overlaps stack alike in the two
        // pictures.
        full.InsertShapeAtFront(MakeShape(SHAPE_POLYGON, polygon, c.fill, fill, border, c.width));
        edges.push_back({polygon, c.width * 0.5f});
    }
    DrawingPixels fewerImage, fullImage;
    ASSERT_NO_FATAL_FAILURE(RenderOneContextImage(fewer, scale, fewerImage));
    ASSERT_NO_FATAL_FAILURE(RenderOneContextImage(full, scale, fullImage));
    ASSERT_EQ(fewerImage.rgba.size(), fullImage.rgba.size());

    int differing = 0;
    for (int row = 0; row < fullImage.height; ++row) {
        for (int x = 0; x < fullImage.width; ++x) {
            const std::size_t i = (std::size_t(row) * std::size_t(fullImage.width) + std::size_t(x)) * 4;
            if (std::equal(&fewerImage.rgba[i], &fewerImage.rgba[i + 4], &fullImage.rgba[i])) continue;
            ++differing;
            // The pixel's centre in image pixels, y upward like the canvas.
            const double px = x + 0.5, py = fullImage.height - row - 0.5;
            bool nearEdge = false;
            for (const Edge& e : edges) {
                for (std::size_t k = 0; k < e.polygon.size() && !nearEdge; ++k) {
                    const CPointF a = e.polygon[k], b = e.polygon[(k + 1) % e.polygon.size()];
                    const CPointF sa{float(a.x * scale), float(a.y * scale)}, sb{float(b.x * scale), float(b.y * scale)};
                    // The outline's half width grows with the scale, the extra pixel does not: a
                    // 3-unit line at scale 8 allows 1.5 * 8 + 1 = 13 pixels from its centre line.
                    nearEdge = DistanceToSegment(px, py, sa, sb) <= e.halfWidth * scale + 1.0;
                }
            }
            EXPECT_TRUE(nearEdge) << "pixel " << x << ", " << row << " differs away from every outline";
        }
    }
    const int pixels = fullImage.width * fullImage.height;
    // Wide lines at a high scale make the nearness test lenient, so the total is bounded too: 120
    // by 90 pixels allow fewer than 540 to differ.
    EXPECT_LT(differing, pixels / 20) << "a small share of the picture differs";
}

INSTANTIATE_TEST_SUITE_P(Scales, EllipsePixels, ::testing::Values(0.25, 0.5, 1.0, 3.0, 8.0));

}  // namespace
