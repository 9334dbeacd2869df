#pragma once
#include "shapes/RectShape.h"

/// Upper bound of the points drawn for one ellipse. Files may hold any segment count;
/// drawing clamps it to 0..kMaxEllipseSegments so a damaged value cannot hang a frame.
inline constexpr std::int32_t kMaxEllipseSegments = 10000;
inline constexpr std::int32_t kEllipseSegments = 200;

class CEllipseShape : public CRectShape {
public:
    CEllipseShape();
    explicit CEllipseShape(const CEllipseShape& source);
    ~CEllipseShape() override;

    void AddPoint(int x, int y) override;
    void Draw(float scale = 1.0f, const ShapeFillPattern& pattern = {}) override;
    /// The region alone at every scale: it covers the whole box, so it needs no tolerance.
    bool HitTest(int x, int y, float scale = 1.0f) override;
    void RebuildRegion() override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;

    std::int32_t m_nSegments = 0;
};
