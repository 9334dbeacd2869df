#include "document/ShapeState.h"

#include <cstring>

CShapeState CShapeState::Geometry(const CShape& shape) {
    CShapeState state;
    state.hasGeometry = true;
    state.vertices.assign(shape.m_vertices.begin(), shape.m_vertices.end());
    state.angle = shape.m_dAngle;
    state.boundsMin = shape.m_ptBoundsMin;
    state.boundsMax = shape.m_ptBoundsMax;
    return state;
}

CShapeState CShapeState::Style(const CShape& shape) {
    CShapeState state;
    state.hasStyle = true;
    state.lineWidth = shape.m_fLineWidth;
    state.border = shape.m_crBorder;
    state.fill = shape.m_crFill;
    state.fillStyle = shape.m_nFillStyle;
    return state;
}

CShapeState CShapeState::Like(const CShapeState& facets, const CShape& shape) {
    CShapeState state = facets.hasGeometry ? Geometry(shape) : CShapeState{};
    if (facets.hasStyle) {
        const CShapeState style = Style(shape);
        state.hasStyle = true;
        state.lineWidth = style.lineWidth;
        state.border = style.border;
        state.fill = style.fill;
        state.fillStyle = style.fillStyle;
    }
    return state;
}

void CShapeState::WriteTo(CShape& shape, bool rebuildRegion) const {
    if (hasGeometry) {
        shape.m_vertices.RemoveAll();
        shape.m_vertices.Reserve(vertices.size());
        for (const CPointF& v : vertices) shape.m_vertices.AddTail(v);
        shape.m_nVertexCount = shape.m_vertices.GetCount();
        shape.m_dAngle = angle;
        shape.m_ptBoundsMin = boundsMin;
        shape.m_ptBoundsMax = boundsMax;
    }
    if (hasStyle) {
        shape.m_fLineWidth = lineWidth;
        shape.m_crBorder = border;
        shape.m_crFill = fill;
        shape.m_nFillStyle = fillStyle;
    }
    if (rebuildRegion) shape.RebuildRegion();
}

bool CShapeState::SameAs(const CShape& shape) const {
    auto same = [](auto a, auto b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (hasGeometry) {
        if (!same(angle, shape.m_dAngle) || !same(boundsMin, shape.m_ptBoundsMin) ||
            !same(boundsMax, shape.m_ptBoundsMax) || vertices.size() != std::size_t(shape.m_vertices.GetCount()))
            return false;
        if (!vertices.empty() && std::memcmp(vertices.data(), shape.m_vertices.data(), vertices.size() * sizeof(CPointF)))
            return false;
    }
    if (hasStyle) {
        if (!same(lineWidth, shape.m_fLineWidth) || border != shape.m_crBorder || fill != shape.m_crFill ||
            fillStyle != shape.m_nFillStyle)
            return false;
    }
    return true;
}
