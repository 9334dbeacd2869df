/*
 * Sets up an open, unfilled CShape whose SetFillStyle ignores its argument, so FILL_EMPTY survives
 * such calls.
 */
#include "shapes/PolylineShape.h"

CPolylineShape::CPolylineShape() {
    m_nKind = SHAPE_POLYLINE;
    m_bClosed = false;
    m_nFillStyle = FILL_EMPTY;
}

CPolylineShape::CPolylineShape(const CPolylineShape& source) : CShape() { CopyFrom(&source); }

CPolylineShape::~CPolylineShape() = default;

int CPolylineShape::SetFillStyle(int) { return 0; }
