#include "shapes/EllipseShape.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "framework/core/Archive.h"
#include "shapes/EllipsePoints.h"

namespace {

/// Fewer stored points than this enclose no area.
constexpr int kMinOutlinePoints = 3;
/// Canvas units added around the exact ellipse's box: the points are floats, so they may
/// lie a rounding step outside it, and a pixel reaches a unit past its corner.
constexpr double kExtentSlack = 2.0;
/// A fine region answers a rectangle row by row, so it is kept to this many canvas units
/// across; a larger ellipse gets a region of whole units, as the other kinds have.
constexpr double kMaxFineSpan = 65536.0;
/// How far from the origin a fine point may lie and still fit 32 bits, with room for the
/// outline band around it.
constexpr double kMaxFineReach = double(std::numeric_limits<std::int32_t>::max() / kFineSteps) - kMaxFineSpan;
constexpr double kHalf = 0.5;

/// The box of the exact ellipse the frame describes, at its turn.
struct EllipseReach {
    double halfWidth = 0.0;
    double halfHeight = 0.0;
};

EllipseReach ReachOf(const EllipseFrame& f) {
    const double a = f.a, b = f.b;
    return {std::hypot(a * f.cosA, b * f.sinA), std::hypot(a * f.sinA, b * f.cosA)};
}

std::int32_t FineCoordinate(float v) { return static_cast<std::int32_t>(std::lround(double(v) * kFineSteps)); }

/// The region of the stored outline with its points kept to 1/kFineSteps of a unit, so
/// it follows the drawn curve to a fraction of a pixel.
std::unique_ptr<CRegion> BuildFineRegion(const EllipseFrame& frame, bool filled, float tolerance) {
    std::vector<POINT> points;
    points.reserve(std::size_t(frame.stored));
    ForEachEllipsePoint(frame, frame.stored,
                        [&points](float x, float y) { points.push_back({FineCoordinate(x), FineCoordinate(y)}); });
    if (filled) {
        CPolygonSet polygon;
        polygon.points = std::move(points);
        polygon.EndPolygon();
        return CreateFinePolyPolygonRegion(polygon);
    }
    return CreateFinePolyPolygonRegion(OutlineBands(points, true, tolerance * float(kFineSteps)));
}

}  // namespace

CEllipseShape::CEllipseShape() { m_nKind = SHAPE_ELLIPSE; }

CEllipseShape::CEllipseShape(const CEllipseShape& source) : CRectShape() {
    CopyFrom(&source);
    m_nSegments = source.m_nSegments;
    m_nCreationStep = source.m_nCreationStep;
    RebuildRegion();  // the copy above built it before the count was known
}

CEllipseShape::~CEllipseShape() = default;

void CEllipseShape::AddPoint(int x, int y) {
    CRectShape::AddPoint(x, y);
    m_nSegments = kEllipseSegments;
}

void CEllipseShape::RebuildRegion() {
    DropRegion();
    EllipseFrame frame;
    const bool framed = GetEllipseFrame(*this, frame);
    if (!IsDrawable()) {
        SetRegion(nullptr);  // no picture, so nothing to hit
        return;
    }
    if (!framed || frame.stored < kMinOutlinePoints) {
        // Without a frame or an outline that encloses anything, the ellipse paints little or
        // nothing; it keeps the ellipse inscribed in its box, whatever its style, so it can
        // still be picked, mended or deleted.
        const POINT low = ToInt(m_ptBoundsMin);
        const POINT high = ToInt(m_ptBoundsMax);
        SetRegion(CreateEllipticRegion({low.x, low.y, high.x, high.y}));
        return;
    }
    const bool filled = m_nFillStyle == FILL_SOLID || m_nFillStyle == FILL_TEXTURE;
    if (!filled && m_nFillStyle != FILL_EMPTY) {
        SetRegion(nullptr);  // unknown style: no region, never hit
        return;
    }
    // The region is the outline as drawn: the stored polygon, filled, or for an unfilled
    // ellipse the band of the hit tolerance along it.
    const float tolerance = filled ? 0.0f : m_fHitTolerance;
    const EllipseReach reach = ReachOf(frame);
    const double band = filled ? 0.0 : std::fabs(double(tolerance));
    const double rx = reach.halfWidth + band + kExtentSlack;
    const double ry = reach.halfHeight + band + kExtentSlack;
    const double left = std::floor(frame.cx - rx), right = std::floor(frame.cx + rx) + 1.0;
    const double top = std::floor(frame.cy - ry), bottom = std::floor(frame.cy + ry) + 1.0;
    const bool fine = std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom) &&
                      right - left <= kMaxFineSpan && bottom - top <= kMaxFineSpan && left >= -kMaxFineReach &&
                      right <= kMaxFineReach && top >= -kMaxFineReach && bottom <= kMaxFineReach;
    if (fine) {
        // The points are worked out on the first question past the box, so opening a
        // drawing of many ellipses costs no outline until one is hit-tested.
        const RECT extent{std::int32_t(left), std::int32_t(top), std::int32_t(right), std::int32_t(bottom)};
        SetRegion(CreateLazyRegion(extent, [frame, filled, tolerance] { return BuildFineRegion(frame, filled, tolerance); }));
        return;
    }
    // Too large for fine units: the stored points in whole units, as every other kind.
    std::vector<POINT> points;
    points.reserve(std::size_t(frame.stored));
    ForEachEllipsePoint(frame, frame.stored, [&points](float x, float y) { points.push_back(ToInt({x, y})); });
    if (filled)
        SetRegion(CreateFilledRegion(std::move(points)));
    else
        SetRegion(CreateOutlineRegion(std::move(points), true, tolerance));
}

bool CEllipseShape::HitTest(int x, int y, float scale) {
    if (!m_rgnHit) return false;
    EllipseFrame frame;
    if (scale == 1.0f || m_nFillStyle != FILL_EMPTY || !(scale > 0.0f) || !GetEllipseFrame(*this, frame) ||
        frame.stored < kMinOutlinePoints)
        return m_rgnHit->Contains(x, y);
    // Zoomed, an unfilled ellipse is hit within the tolerance in screen pixels of its
    // stored outline, as the other outlines are; the pointer's canvas point is the
    // nearest whole one, up to half a unit from where the pointer is.
    const double t = double(m_fHitTolerance) / double(scale) + (scale > 1.0f ? kHalf : 0.0);
    std::vector<CPointF> points;
    points.reserve(std::size_t(frame.stored));
    ForEachEllipsePoint(frame, frame.stored, [&points](float px, float py) { points.push_back({px, py}); });
    const double qx = x, qy = y;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const CPointF a = points[i];
        const CPointF b = points[(i + 1) % points.size()];
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        const double px = qx - a.x, py = qy - a.y;
        const double len2 = dx * dx + dy * dy;
        const double along = len2 > 0.0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
        if (std::hypot(px - along * dx, py - along * dy) <= t) return true;
    }
    return false;
}

void CEllipseShape::Load(CArchive& ar) {
    CShape::Load(ar);
    if (ar.Failed()) return;
    std::int32_t segments = 0;
    if (ar.ReadInt32(segments)) m_nSegments = segments;
    RebuildRegion();  // the base built it before the count was read
}

void CEllipseShape::Store(CArchive& ar) {
    CShape::Store(ar);
    ar.WriteInt32(m_nSegments);
}
