#pragma once
#include "shapes/Shape.h"

class CPolylineShape : public CShape {
public:
    CPolylineShape();
    explicit CPolylineShape(const CPolylineShape& source);
    ~CPolylineShape() override;

    /// Polylines keep their fill style: nothing changes and 0 is returned.
    int SetFillStyle(int style) override;
};
