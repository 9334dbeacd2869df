/*
 * Keeps a line as two vertices that exist from construction on, so placing a point overwrites ends
 * and appends nothing. m_nCreationStep selects which end AddPoint writes; TrackPoint runs the same
 * code and takes the step back. GetLength reads the stored bounds, while SetLength moves the
 * vertices and then renews those bounds.
 */
#include "shapes/LineShape.h"

#include <cmath>

namespace {
constexpr std::int32_t kStepFirstEnd = 0;
constexpr std::int32_t kStepSecondEnd = 1;
constexpr float kHalf = 0.5f;
}  // namespace

CLineShape::CLineShape() {
    m_nKind = SHAPE_LINE;
    m_bClosed = false;
    m_nFillStyle = FILL_EMPTY;
    m_vertices.AddTail({});
    m_vertices.AddTail({});
    m_nVertexCount = m_vertices.GetCount();
}

CLineShape::CLineShape(const CLineShape& source) : CShape() {
    CopyFrom(&source);
    m_nCreationStep = source.m_nCreationStep;
}

CLineShape::~CLineShape() = default;

void CLineShape::AddPoint(int x, int y) {
    const CPointF p{static_cast<float>(x), static_cast<float>(y)};
    // A loaded line may hold fewer than two vertices; missing ones are left alone.
    CPointF* first = m_vertices.GetAt(0);
    CPointF* second = m_vertices.GetAt(1);
    if (m_nCreationStep == kStepFirstEnd) {
        // Both ends start on the first point, so the line has no length until the second end is
        // placed.
        if (first) *first = p;
        if (second) *second = p;
    } else if (m_nCreationStep == kStepSecondEnd) {
        if (second) *second = p;
    } else {
        return;
    }
    ++m_nCreationStep;
}

void CLineShape::TrackPoint(int x, int y) {
    AddPoint(x, y);
    --m_nCreationStep;
}

int CLineShape::SetFillStyle(int) { return 0; }

double CLineShape::GetLength() {
    // The length is the diagonal of the bounds: 3 wide and 4 high gives 5.
    const double w = double(m_ptBoundsMax.x) - double(m_ptBoundsMin.x);
    const double h = double(m_ptBoundsMax.y) - double(m_ptBoundsMin.y);
    return std::sqrt(w * w + h * h);
}

void CLineShape::SetLength(float length) {
    CPointF* first = m_vertices.GetAt(0);
    CPointF* second = m_vertices.GetAt(1);
    if (!first || !second) return;
    // Ends (0,0) and (6,8) with length 20: midpoint (3,4), direction (0.6,0.8), offset (6,8), new
    // ends (-3,-4) and (9,12).
    const CPointF mid{(first->x + second->x) * kHalf, (first->y + second->y) * kHalf};
    const CPointF half = *second - mid;
    const float halfLength = std::sqrt(half.x * half.x + half.y * half.y);
    if (halfLength == 0.0f) return;  // coinciding ends: no direction to keep
    const CPointF u{half.x / halfLength, half.y / halfLength};
    const float reach = length * kHalf;
    const CPointF offset{reach * u.x, reach * u.y};
    *first = mid - offset;
    *second = mid + offset;
    RecalcBounds();
}
