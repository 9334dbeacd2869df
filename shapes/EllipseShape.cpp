#include "shapes/EllipseShape.h"

#include "framework/core/Archive.h"

CEllipseShape::CEllipseShape() { m_nKind = SHAPE_ELLIPSE; }

CEllipseShape::CEllipseShape(const CEllipseShape& source) : CRectShape() {
    CopyFrom(&source);
    m_nSegments = source.m_nSegments;
    m_nCreationStep = source.m_nCreationStep;
}

CEllipseShape::~CEllipseShape() = default;

void CEllipseShape::AddPoint(int x, int y) {
    CRectShape::AddPoint(x, y);
    m_nSegments = kEllipseSegments;
}

void CEllipseShape::RebuildRegion() {
    // The region follows the bounding box whatever the angle or fill style, so the inside
    // of an unfilled ellipse still selects it.
    DropRegion();
    if (!IsDrawable()) {
        SetRegion(nullptr);  // no picture, so nothing to hit
        return;
    }
    const POINT low = ToInt(m_ptBoundsMin);
    const POINT high = ToInt(m_ptBoundsMax);
    SetRegion(CreateEllipticRegion({low.x, low.y, high.x, high.y}));
}

bool CEllipseShape::HitTest(int x, int y, float) { return m_rgnHit && m_rgnHit->Contains(x, y); }

void CEllipseShape::Load(CArchive& ar) {
    CShape::Load(ar);
    if (ar.Failed()) return;
    std::int32_t segments = 0;
    if (ar.ReadInt32(segments)) m_nSegments = segments;
}

void CEllipseShape::Store(CArchive& ar) {
    CShape::Store(ar);
    ar.WriteInt32(m_nSegments);
}
