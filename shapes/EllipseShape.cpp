#include "shapes/EllipseShape.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/core/Archive.h"
#include "shapes/EllipsePoints.h"
#include "shapes/TrigTable.h"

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

POINT FinePoint(double x, double y) {
    return {static_cast<std::int32_t>(std::lround(x * kFineSteps)), static_cast<std::int32_t>(std::lround(y * kFineSteps))};
}

/// The region of the stored outline with its points kept to 1/kFineSteps of a unit, so
/// it follows the drawn curve to a fraction of a pixel. Unfilled, it is the ring between
/// the outline moved out by the tolerance along each point's normal and moved in by as
/// much, but never past the major axis: bands of single segments would overlap there and
/// cancel under the even-odd rule, while the ring's two loops never cross.
std::unique_ptr<CRegion> BuildFineRegion(const EllipseFrame& f, bool filled, float tolerance) {
    CPolygonSet polygons;
    polygons.points.reserve(std::size_t(f.stored) * (filled ? 1 : 2));
    if (filled) {
        ForEachEllipsePoint(f, f.stored, [&polygons](float x, float y) { polygons.points.push_back(FinePoint(x, y)); });
        polygons.EndPolygon();
        return CreateFinePolyPolygonRegion(polygons);
    }
    const double t = std::fabs(double(tolerance));
    const double a = f.a, b = f.b;
    const double shorter = std::min(a, b), longer = std::max(a, b);
    const CTrigTable* table = CTrigTable::ForCount(f.stored);
    std::vector<POINT> inner;
    inner.reserve(std::size_t(f.stored));
    int k = 0;
    ForEachEllipsePoint(f, f.stored, [&](float x, float y) {
        const double cosT = table ? table->Cos(k) : std::cos(CTrigTable::Angle(k, f.stored));
        const double sinT = table ? table->Sin(k) : std::sin(CTrigTable::Angle(k, f.stored));
        ++k;
        // The outward normal (b cos, a sin) in the ellipse's own axes, then turned.
        const double nu = b * cosT, nv = a * sinT;
        const double length = std::hypot(nu, nv);
        const double nx = (nu * f.cosA - nv * f.sinA) / length, ny = (nu * f.sinA + nv * f.cosA) / length;
        // Inward, the normal meets the major axis after shorter * length / longer.
        const double in = std::min(t, shorter * length / longer);
        polygons.points.push_back(FinePoint(x + t * nx, y + t * ny));
        inner.push_back(FinePoint(x - in * nx, y - in * ny));
    });
    polygons.EndPolygon();
    polygons.points.insert(polygons.points.end(), inner.begin(), inner.end());
    polygons.EndPolygon();
    return CreateFinePolyPolygonRegion(polygons);
}

/// The fine region of an ellipse, worked out on the first question past its extent. It
/// keeps the frame by value, so that a move remakes it where it stands.
class CEllipseFineRegion final : public CLazyRegion {
public:
    CEllipseFineRegion(const RECT& extent, const EllipseFrame& frame, bool filled, float tolerance)
        : CLazyRegion(extent), m_frame(frame), m_bFilled(filled), m_fTolerance(tolerance) {}

    /// Becomes the region the constructor would make of these.
    void Reframe(const RECT& extent, const EllipseFrame& frame, bool filled, float tolerance) {
        Reset(extent);
        m_frame = frame;
        m_bFilled = filled;
        m_fTolerance = tolerance;
    }

private:
    std::unique_ptr<CRegion> Build() const override { return BuildFineRegion(m_frame, m_bFilled, m_fTolerance); }

    EllipseFrame m_frame;
    bool m_bFilled;
    float m_fTolerance;
};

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
    // Each way below replaces the region whole, but for a fine one remade in place.
    EllipseFrame frame;
    const bool framed = GetEllipseFrame(*this, frame);
    if (!IsDrawable()) {
        SetRegion(nullptr);  // no picture, so nothing to hit
        return;
    }
    // A style this program does not know paints the outline alone, as an unfilled one,
    // and is hit as one: such an ellipse was always pickable.
    const bool filled = m_nFillStyle == FILL_SOLID || m_nFillStyle == FILL_TEXTURE;
    // An unfilled ellipse with a flat frame has no inside for the ring to go round.
    const bool flat = !filled && !(frame.a > 0.0f && frame.b > 0.0f);
    if (!framed || frame.stored < kMinOutlinePoints || flat) {
        // Without a frame or an outline that encloses anything, the ellipse paints little or
        // nothing; it keeps the ellipse inscribed in its box, whatever its style, so it can
        // still be picked, mended or deleted.
        const POINT low = ToInt(m_ptBoundsMin);
        const POINT high = ToInt(m_ptBoundsMax);
        SetRegion(CreateEllipticRegion({low.x, low.y, high.x, high.y}));
        return;
    }
    // The region is the outline as drawn: the stored polygon, filled, or for an unfilled
    // ellipse the ring of the hit tolerance along it.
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
        // A move of many ellipses then frees and allocates nothing per ellipse.
        if (CRegion* own = OwnRegion(); own && typeid(*own) == typeid(CEllipseFineRegion)) {
            static_cast<CEllipseFineRegion*>(own)->Reframe(extent, frame, filled, tolerance);
            RegionRemade();
        } else {
            SetRegion(std::make_unique<CEllipseFineRegion>(extent, frame, filled, tolerance));
        }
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
