#pragma once
#include "shapes/Shape.h"

class CRectShape : public CShape {
public:
    CRectShape();
    explicit CRectShape(const CRectShape& source);
    ~CRectShape() override;

    void AddPoint(int x, int y) override;
    void TrackPoint(int x, int y) override;
    /// Corner drag that keeps right angles; a side shorter than 2 pixels is refused.
    void SetVertex(int index, int x, int y) override;

    std::int32_t m_nCreationStep = 0;
};
