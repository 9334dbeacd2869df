#include "shapes/EllipsePoints.h"

#include <cmath>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;
constexpr float kHalf = 0.5f;
/// The ellipse is framed by the rectangle's four corners.
constexpr int kEllipseCorners = 4;
/// The fewest points that still enclose an area.
constexpr int kMinDrawnPoints = 3;

static_assert(CTrigTable::kMaxCount >= kMaxEllipseSegments, "every drawable count has its table");

/// Length of a frame side, formed from the float point difference and in float, like
/// every other length of the shape code, so the drawn points match the frame exactly.
float SideLength(CPointF from, CPointF to) {
    const CPointF d = to - from;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

}  // namespace

bool GetEllipseFrame(const CEllipseShape& e, EllipseFrame& f) {
    if (e.m_vertices.GetCount() < kEllipseCorners) return false;
    const CPointF c0 = *e.m_vertices.GetAt(0);
    const CPointF c1 = *e.m_vertices.GetAt(1);
    const CPointF c2 = *e.m_vertices.GetAt(2);
    const CPointF c3 = *e.m_vertices.GetAt(3);
    f.a = SideLength(c0, c1) * kHalf;
    f.b = SideLength(c0, c3) * kHalf;
    f.cx = (c0.x + c2.x) * kHalf;
    f.cy = (c0.y + c2.y) * kHalf;
    const double angle = e.m_dAngle * kRadiansPerDegree;
    f.cosA = std::cos(angle);
    f.sinA = std::sin(angle);
    // Files may hold any count; the clamp keeps a damaged value from stalling a frame.
    f.stored = std::clamp(e.m_nSegments, 0, kMaxEllipseSegments);
    return true;
}

int EllipseDrawnPoints(const EllipseFrame& f, double scale) {
    const int n = f.stored;
    if (n <= kMinDrawnPoints) return n;
    // The polygon is the circle's, stretched by the semi-axes: no point of it moves
    // farther than the larger one times the circle's distance.
    const double radius = double(std::max(std::abs(f.a), std::abs(f.b))) * std::abs(scale);
    if (!std::isfinite(radius)) return n;
    if (radius <= 0.0) return kMinDrawnPoints;
    // Drawing every g-th point replaces g stored steps by one chord, whose middle lies
    // radius * (1 - cos(g pi / n)) from the arc; the stored points and edges between
    // lie between that chord and the arc, so that is how far the two polygons part.
    const double cosLimit = std::max(-1.0, 1.0 - kEllipseTolerancePixels / radius);
    const double steps = std::floor(double(n) / kPi * std::acos(cosLimit));
    const int g = steps < 1.0 ? 1 : steps >= double(n) ? n : int(steps);
    const int drawn = (n + g - 1) / g;
    return std::clamp(drawn, kMinDrawnPoints, n);
}
