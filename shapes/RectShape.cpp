/*
 * Keeps a rectangle as four vertices in order round the outline, so it may stand at an angle.
 * Creation spans it from two opposite corners parallel to the axes, with m_nCreationStep telling
 * AddPoint which one comes next. SetVertex later moves one corner and recomputes its two
 * neighbours from the fixed opposite corner.
 */
#include "shapes/RectShape.h"

#include <cmath>

namespace {

constexpr int kCorners = 4;
constexpr std::int32_t kStepFirstCorner = 0;
constexpr std::int32_t kStepSecondCorner = 1;
/// Shortest side a corner drag may leave, in pixels.
constexpr float kMinSide = 2.0f;

/// For each corner: the opposite corner, then the neighbour along the side that keeps its
/// direction, then the other neighbour.
struct CornerPeers {
    int opposite, along, across;
};
constexpr CornerPeers kPeers[kCorners] = {{2, 1, 3}, {3, 0, 2}, {0, 3, 1}, {1, 2, 0}};

float Length(CPointF v) { return std::sqrt(v.x * v.x + v.y * v.y); }

}  // namespace

CRectShape::CRectShape() {
    m_nKind = SHAPE_RECTANGLE;
    m_bClosed = true;
    m_nFillStyle = FILL_SOLID;
    for (int i = 0; i < kCorners; ++i) m_vertices.AddTail({});
    m_nVertexCount = m_vertices.GetCount();
}

CRectShape::CRectShape(const CRectShape& source) : CShape() {
    CopyFrom(&source);
    m_nCreationStep = source.m_nCreationStep;
}

CRectShape::~CRectShape() = default;

void CRectShape::AddPoint(int x, int y) {
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    if (m_nCreationStep == kStepFirstCorner) {
        // All four corners take the first point because the next step writes only x of corner 1
        // and only y of corner 3: (10,10) then (50,30) gives (10,10), (50,10), (50,30), (10,30).
        for (CPointF& v : m_vertices) v = {fx, fy};
    } else if (m_nCreationStep == kStepSecondCorner) {
        // A loaded shape may hold fewer than four vertices; missing ones are left alone.
        if (CPointF* v = m_vertices.GetAt(1)) v->x = fx;
        if (CPointF* v = m_vertices.GetAt(2)) *v = {fx, fy};
        if (CPointF* v = m_vertices.GetAt(3)) v->y = fy;
    } else {
        return;
    }
    ++m_nCreationStep;
}

void CRectShape::TrackPoint(int x, int y) {
    AddPoint(x, y);
    --m_nCreationStep;
}

void CRectShape::SetVertex(int index, int x, int y) {
    if (index < 0 || index >= kCorners || m_vertices.GetCount() < kCorners) return;
    const CornerPeers& peers = kPeers[index];
    const CPointF p{static_cast<float>(x), static_cast<float>(y)};
    const CPointF fixed = *m_vertices.GetAt(peers.opposite);
    const CPointF d = p - fixed;
    const CPointF side = *m_vertices.GetAt(peers.along) - fixed;
    const float sideLength = Length(side);
    // A side without length gives no direction to project on, so the drag is refused.
    if (sideLength == 0.0f) return;
    const CPointF u{side.x / sideLength, side.y / sideLength};
    // Splits the drag along and across the kept side. With corners (0,0), (10,0), (10,10), (0,10),
    // moving corner 2 to (20,30) gives t = 30, corner 3 at (0,30) and corner 1 at (20,0).
    const float t = d.x * u.x + d.y * u.y;
    // The sign of t is ignored, so a corner may be dragged past the fixed one.
    if (std::fabs(t) < kMinSide) return;
    const CPointF along{t * u.x, t * u.y};
    const CPointF across = d - along;
    if (Length(across) < kMinSide) return;
    *m_vertices.GetAt(index) = p;
    *m_vertices.GetAt(peers.along) = fixed + along;
    *m_vertices.GetAt(peers.across) = fixed + across;
}
