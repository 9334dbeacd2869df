/*
 * Sets up a closed, solid-filled CShape, adding no vertices; copying goes through CopyFrom.
 */
#include "shapes/PolygonShape.h"

CPolygonShape::CPolygonShape() {
    m_nKind = SHAPE_POLYGON;
    m_bClosed = true;
    m_nFillStyle = FILL_SOLID;
}

CPolygonShape::CPolygonShape(const CPolygonShape& source) : CShape() { CopyFrom(&source); }

CPolygonShape::~CPolygonShape() = default;
