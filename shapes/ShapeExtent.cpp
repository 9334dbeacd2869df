/*
 * Measures and rescales a vertex list in a frame turned by the shape's angle. Both entry points
 * return early on an empty list, then take the axes and project the vertices onto them for the
 * turned box. One reads size and centre from that box; the other stretches the projected
 * coordinates about its centre and turns them back.
 */
#include "shapes/ShapeExtent.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kHalf = 0.5;

/// The unit vector along the angle; a damaged angle gives the canvas axes.
void Axes(double angleDegrees, double& cosA, double& sinA) {
    const double radians = std::isfinite(angleDegrees) ? angleDegrees * kRadiansPerDegree : 0.0;
    cosA = std::cos(radians);
    sinA = std::sin(radians);
}

struct TurnedBox {
    double minU = 0.0, maxU = 0.0, minV = 0.0, maxV = 0.0;
};

// Turns each point by minus the angle: at 90 degrees (0, 5) gives u = 5, v = 0, up to rounding.
TurnedBox BoxOf(const CVertexList& vertices, double cosA, double sinA) {
    TurnedBox box;
    bool first = true;
    for (const CPointF& p : vertices) {
        const double u = p.x * cosA + p.y * sinA;
        const double v = -p.x * sinA + p.y * cosA;
        if (first) {
            // Seeding from the first vertex keeps the zero defaults from pulling the origin into
            // the box.
            box = {u, u, v, v};
            first = false;
            continue;
        }
        box.minU = std::min(box.minU, u);
        box.maxU = std::max(box.maxU, u);
        box.minV = std::min(box.minV, v);
        box.maxV = std::max(box.maxV, v);
    }
    return box;
}

}  // namespace

CShapeExtent ExtentAlongAngle(const CVertexList& vertices, double angleDegrees) {
    CShapeExtent extent;
    if (vertices.GetCount() == 0) return extent;
    double cosA = 1.0, sinA = 0.0;
    Axes(angleDegrees, cosA, sinA);
    const TurnedBox box = BoxOf(vertices, cosA, sinA);
    extent.width = box.maxU - box.minU;
    extent.height = box.maxV - box.minV;
    const double cu = (box.minU + box.maxU) * kHalf;
    const double cv = (box.minV + box.maxV) * kHalf;
    extent.centre = {static_cast<float>(cu * cosA - cv * sinA), static_cast<float>(cu * sinA + cv * cosA)};
    return extent;
}

void ResizeAlongAngle(CVertexList& vertices, double angleDegrees, double width, double height) {
    if (vertices.GetCount() == 0) return;
    double cosA = 1.0, sinA = 0.0;
    Axes(angleDegrees, cosA, sinA);
    const TurnedBox box = BoxOf(vertices, cosA, sinA);
    const double oldWidth = box.maxU - box.minU;
    const double oldHeight = box.maxV - box.minV;
    // Dividing by a zero extent would put infinity or NaN into the vertices. Width 10 resized to
    // 25 gives 2.5, so a vertex 4 from the centre lands 10 away.
    const double su = oldWidth == 0.0 ? 1.0 : width / oldWidth;
    const double sv = oldHeight == 0.0 ? 1.0 : height / oldHeight;
    const double cu = (box.minU + box.maxU) * kHalf;
    const double cv = (box.minV + box.maxV) * kHalf;
    // Box and factors are fixed beforehand, so overwriting vertices in place cannot shift the
    // centre midway.
    for (CPointF& p : vertices) {
        const double u = cu + su * (p.x * cosA + p.y * sinA - cu);
        const double v = cv + sv * (-p.x * sinA + p.y * cosA - cv);
        p = {static_cast<float>(u * cosA - v * sinA), static_cast<float>(u * sinA + v * cosA)};
    }
}
