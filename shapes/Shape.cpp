#include "shapes/Shape.h"

#include "shapes/ShapeExtent.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/core/Archive.h"

namespace {

constexpr double kDefaultAngle = 0.0;
constexpr COLORREF kDefaultBorder = RGB(0, 0, 0);
constexpr COLORREF kDefaultFill = RGB(255, 0, 0);
constexpr float kDefaultHitTolerance = 3.0f;
constexpr float kMinLineWidth = 1.0f;
constexpr std::int32_t kDefaultHandleSize = 3;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr float kHalf = 0.5f;
/// Bytes of one stored vertex: two 32-bit floats.
constexpr std::size_t kVertexBytes = 8;

}  // namespace

CShape::CShape()
    : m_dAngle(kDefaultAngle),
      m_fHitTolerance(kDefaultHitTolerance),
      m_fLineWidth(kMinLineWidth),
      m_nVertexCount(0),
      m_nHandleSize(kDefaultHandleSize),
      m_bClosed(true),
      m_bTracking(false),
      m_crFill(kDefaultFill),
      m_crBorder(kDefaultBorder),
      m_nFillStyle(FILL_SOLID),
      m_nKind(SHAPE_NONE) {
    CopyFrom(nullptr);
}

CShape::~CShape() = default;

void CShape::AddPoint(int x, int y) {
    const CPointF p{static_cast<float>(x), static_cast<float>(y)};
    m_vertices.AddTail(p);
    m_nVertexCount = m_vertices.GetCount();
    m_ptTrack = p;
    m_bTracking = false;
}

int CShape::HitTestHandle(int x, int y, float scale) {
    // In doubles, so that a vertex near the int32 limits cannot overflow its square; whole
    // numbers stay exact, so at scale 1 the squares are the integer ones.
    const double h = double(m_nHandleSize) / double(scale);
    int index = 0;
    for (const CPointF& v : m_vertices) {
        // A vertex that is not a number has no place on the canvas, and no handle there.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            ++index;
            continue;
        }
        const POINT p = ToInt(v);
        const double left = double(p.x) - h;
        const double top = double(p.y) - h;
        if (left <= x && x < left + 2 * h && top <= y && y < top + 2 * h) return index;
        ++index;
    }
    return -1;
}

bool CShape::HitTest(int x, int y, float scale) {
    if (scale == 1.0f || m_nFillStyle != FILL_EMPTY || !(scale > 0.0f)) return m_rgnHit && m_rgnHit->Contains(x, y);
    return m_rgnHit && NearOutline(x, y, scale);
}

bool CShape::NearOutline(int x, int y, float scale) const {
    // The same segments as the outline region, from the same whole-unit vertices, with
    // the tolerance in screen pixels. A point near any segment hits, corners included.
    // Zoomed in, the pointer's canvas point is the nearest whole one, up to half a unit
    // from where the pointer is; the tolerance allows for that.
    const double t = double(m_fHitTolerance) / double(scale) + (scale > 1.0f ? kHalf : 0.0f);
    auto nearSegment = [&](POINT a, POINT b) {
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        const double px = double(x) - a.x, py = double(y) - a.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        // No direction: a square of the band's width, as the region has.
        if (len == 0.0) return std::fabs(px) <= t && std::fabs(py) <= t;
        // Along the segment within its length, across it within the tolerance.
        const double along = (px * dx + py * dy) / len;
        const double across = (px * dy - py * dx) / len;
        return along >= 0.0 && along <= len && std::fabs(across) <= t;
    };
    auto it = m_vertices.begin();
    if (it == m_vertices.end()) return false;
    const POINT first = ToInt(*it);
    POINT previous = first;
    for (++it; it != m_vertices.end(); ++it) {
        const POINT p = ToInt(*it);
        if (nearSegment(previous, p)) return true;
        previous = p;
    }
    return m_bClosed && nearSegment(previous, first);
}

void CShape::TrackPoint(int x, int y) {
    m_ptTrack = {static_cast<float>(x), static_cast<float>(y)};
    m_bTracking = true;
}

void CShape::RecalcBounds() {
    auto it = m_vertices.begin();
    if (it == m_vertices.end()) return;
    m_ptBoundsMin = m_ptBoundsMax = *it;
    for (++it; it != m_vertices.end(); ++it) {
        if (it->x < m_ptBoundsMin.x) m_ptBoundsMin.x = it->x;
        if (it->y < m_ptBoundsMin.y) m_ptBoundsMin.y = it->y;
        if (it->x > m_ptBoundsMax.x) m_ptBoundsMax.x = it->x;
        if (it->y > m_ptBoundsMax.y) m_ptBoundsMax.y = it->y;
    }
}

bool CShape::IsDrawable() const {
    for (const CPointF& v : m_vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
    if (m_bTracking && (!std::isfinite(m_ptTrack.x) || !std::isfinite(m_ptTrack.y))) return false;
    return m_nKind != SHAPE_ELLIPSE || std::isfinite(m_dAngle);
}

void CShape::RebuildRegion() {
    if (!IsDrawable()) {
        DropRegion();
        SetRegion(nullptr);  // no picture, so nothing to hit
        return;
    }
    // A region of the same family is remade where it stands: a move of a whole drawing
    // then frees and allocates nothing per shape.
    const bool filled = m_nFillStyle == FILL_SOLID || m_nFillStyle == FILL_TEXTURE;
    if ((filled || m_nFillStyle == FILL_EMPTY) && m_rgnHit &&
        m_rgnHit.m_p->Remake(m_vertices.data(), std::size_t(m_vertices.GetCount()), !filled, !filled && m_bClosed,
                             filled ? 0.0f : m_fHitTolerance)) {
        RegionRemade();
        return;
    }
    DropRegion();
    std::vector<POINT> points;
    points.reserve(static_cast<std::size_t>(m_vertices.GetCount()));
    for (const CPointF& v : m_vertices) points.push_back(ToInt(v));

    // The regions keep the points as they are now and build their edges when first asked,
    // so a load or an export that never hit-tests never pays for them.
    if (m_nFillStyle == FILL_SOLID || m_nFillStyle == FILL_TEXTURE)
        SetRegion(CreateFilledRegion(std::move(points)));
    else if (m_nFillStyle == FILL_EMPTY)
        SetRegion(CreateOutlineRegion(std::move(points), m_bClosed, m_fHitTolerance));
    else
        SetRegion(nullptr);  // unknown style: no region, never hit
}

void CShape::SetRegion(std::unique_ptr<CRegion> region) {
    m_rgnHit.m_p = std::move(region);
    RegionRemade();
}

void CShape::RegionRemade() {
    if (m_pRegionWatcher) m_pRegionWatcher->RegionReplaced(*this, m_nWatchTicket);
}

bool CShape::HitTestRect(RECT rect) { return m_rgnHit && m_rgnHit->IntersectsRect(rect); }

void CShape::Rotate(double angle) {
    // About the centre of the shape's own extent along its angle, worked out from the
    // vertices and the angle alone: the box may be from before a vertex drag, or the box
    // a reopened file gave, and a turn about it would shift the shape. A turn about that
    // centre keeps it, so turning back returns the shape where it was.
    CPointF c = ExtentAlongAngle(m_vertices, m_dAngle).centre;
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) c = BoundsCentre();
    const double delta = (angle - m_dAngle) * kRadiansPerDegree;
    if (m_vertices.GetCount() > 0) {
        const double cosD = std::cos(delta);
        const double sinD = std::sin(delta);
        for (CPointF& v : m_vertices) {
            const CPointF d = v - c;
            v.x = static_cast<float>(d.x * cosD - d.y * sinD + c.x);
            v.y = static_cast<float>(d.x * sinD + d.y * cosD + c.y);
        }
    }
    m_dAngle = angle;
}

void CShape::Move(int dx, int dy) {
    const CPointF offset{static_cast<float>(dx), static_cast<float>(dy)};
    for (CPointF& v : m_vertices) v = v + offset;
    m_ptBoundsMin = m_ptBoundsMin + offset;
    m_ptBoundsMax = m_ptBoundsMax + offset;
}

void CShape::SetVertex(int index, int x, int y) {
    if (CPointF* v = m_vertices.GetAt(index)) *v = {static_cast<float>(x), static_cast<float>(y)};
}

void CShape::GetSize(float& width, float& height) {
    const CShapeExtent extent = ExtentAlongAngle(m_vertices, m_dAngle);
    width = static_cast<float>(extent.width);
    height = static_cast<float>(extent.height);
}

void CShape::Resize(float width, float height) {
    const CShapeExtent extent = ExtentAlongAngle(m_vertices, m_dAngle);
    if (static_cast<float>(extent.width) == width && static_cast<float>(extent.height) == height) return;
    ResizeAlongAngle(m_vertices, m_dAngle, width, height);
    RecalcBounds();
    RebuildRegion();
}

int CShape::SetFillStyle(int style) {
    const int previous = m_nFillStyle;
    m_nFillStyle = style;
    RebuildRegion();
    return previous;
}

void CShape::CopyFrom(const CShape* source) {
    if (!source) {
        m_dAngle = kDefaultAngle;
        m_crBorder = kDefaultBorder;
        m_crFill = kDefaultFill;
        m_nFillStyle = FILL_SOLID;
        m_fHitTolerance = kDefaultHitTolerance;
        m_fLineWidth = kMinLineWidth;
        m_nHandleSize = kDefaultHandleSize;
        m_nVertexCount = 0;
        m_nKind = SHAPE_NONE;
        m_bClosed = true;
        m_bTracking = false;
        return;
    }
    // The kinds differ in their own fields and region rules; a cross-kind copy would
    // leave a shape whose class and data disagree.
    if (typeid(*source) != typeid(*this)) return;
    m_dAngle = source->m_dAngle;
    m_crBorder = source->m_crBorder;
    m_crFill = source->m_crFill;
    m_nFillStyle = source->m_nFillStyle;
    m_fHitTolerance = source->m_fHitTolerance;
    m_fLineWidth = source->m_fLineWidth;
    m_nHandleSize = source->m_nHandleSize;
    m_nKind = source->m_nKind;
    m_bClosed = source->m_bClosed;
    m_bTracking = false;
    if (source != this) {
        m_vertices.RemoveAll();
        m_vertices.Reserve(static_cast<std::size_t>(source->m_vertices.GetCount()));
        for (const CPointF& v : source->m_vertices) m_vertices.AddTail(v);
    }
    m_nVertexCount = m_vertices.GetCount();
    RecalcBounds();
    RebuildRegion();
}

void CShape::Load(CArchive& ar) {
    double angle = 0.0;
    COLORREF fill = 0;
    COLORREF border = 0;
    float tolerance = 0.0f;
    std::int32_t fillStyle = 0;
    std::int32_t count = 0;
    ar.ReadDouble(angle);
    ar.ReadUInt32(fill);
    ar.ReadUInt32(border);
    ar.ReadFloat(tolerance);
    ar.ReadInt32(fillStyle);
    ar.ReadInt32(count);
    if (ar.Failed()) return;
    if (count < 0) {
        ar.Fail("its vertex count is negative (" + std::to_string(count) + ")");
        return;
    }
    const std::size_t remaining = ar.Remaining();
    if (static_cast<std::size_t>(count) > remaining / kVertexBytes) {
        ar.Fail("it holds " + std::to_string(count) + " vertices but only " +
                std::to_string(remaining) + " bytes remain");
        return;
    }
    if (count > kMaxShapeVertices) {
        ar.Fail("it holds " + std::to_string(count) + " vertices, more than the limit of " +
                std::to_string(kMaxShapeVertices) + " per shape");
        return;
    }
    if (!ar.ChargeMemory(VertexMemory(static_cast<std::uint64_t>(count)))) return;
    // The record runs from the last vertex to the first; filling from the back equals
    // inserting each at the front, without the quadratic cost, and the list then takes
    // the array over without a copy.
    std::vector<CPointF> vertices(static_cast<std::size_t>(count));
    for (auto it = vertices.rbegin(); it != vertices.rend(); ++it) {
        if (!ReadPoint(ar, *it)) return;
    }

    m_dAngle = angle;
    m_crFill = fill;
    m_crBorder = border;
    m_fHitTolerance = tolerance;
    m_nFillStyle = fillStyle;
    m_vertices.Assign(std::move(vertices));
    m_nVertexCount = m_vertices.GetCount();
    RecalcBounds();
    RebuildRegion();
}

void CShape::Store(CArchive& ar) {
    ar.WriteInt32(m_nKind);
    ar.WriteDouble(m_dAngle);
    ar.WriteUInt32(m_crFill);
    ar.WriteUInt32(m_crBorder);
    ar.WriteFloat(m_fHitTolerance);
    ar.WriteInt32(m_nFillStyle);
    // The list is the authority, so the record always holds as many vertices as it says.
    ar.WriteInt32(m_vertices.GetCount());
    for (int i = m_vertices.GetCount() - 1; i >= 0; --i) WritePoint(ar, *m_vertices.GetAt(i));
}

COLORREF CShape::SetBorderColor(COLORREF color) {
    const COLORREF previous = m_crBorder;
    m_crBorder = color;
    return previous;
}

COLORREF CShape::SetFillColor(COLORREF color) {
    const COLORREF previous = m_crFill;
    m_crFill = color;
    return previous;
}

float CShape::SetLineWidth(float width) {
    const float previous = m_fLineWidth;
    m_fLineWidth = width < kMinLineWidth ? kMinLineWidth : width;
    return previous;
}

CPointF CShape::BoundsCentre() const {
    return {(m_ptBoundsMin.x + m_ptBoundsMax.x) * kHalf, (m_ptBoundsMin.y + m_ptBoundsMax.y) * kHalf};
}
