#pragma once
// Shapes placed by their points for the pixel tests, with the colours and width given.
#include <vector>

#include "shapes/EllipseShape.h"
#include "shapes/ShapeFactory.h"

inline ShapePtr MakeShape(int kind, std::vector<CPointF> points, int fill, COLORREF fillColour, COLORREF border,
                          float width = 1.0f) {
    ShapePtr s = CreateShape(kind);
    s->m_vertices.RemoveAll();
    for (CPointF p : points) s->m_vertices.AddTail(p);
    s->m_nVertexCount = s->m_vertices.GetCount();
    s->m_nFillStyle = fill;
    s->m_crFill = fillColour;
    s->m_crBorder = border;
    s->m_fLineWidth = width;
    if (auto* e = dynamic_cast<CEllipseShape*>(s.get())) e->m_nSegments = kEllipseSegments;
    s->RecalcBounds();
    s->RebuildRegion();
    return s;
}
