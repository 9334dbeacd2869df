#pragma once
#include "shapes/Shape.h"

class CLineShape : public CShape {
public:
    CLineShape();
    explicit CLineShape(const CLineShape& source);
    ~CLineShape() override;

    void AddPoint(int x, int y) override;
    void TrackPoint(int x, int y) override;
    /// Lines keep their fill style: nothing changes and 0 is returned.
    int SetFillStyle(int style) override;
    virtual double GetLength();                 // 19
    /// Keeps the midpoint and direction. A line whose ends coincide has no direction
    /// and stays as it is.
    virtual void SetLength(float length);       // 20

    std::int32_t m_nCreationStep = 0;
};
