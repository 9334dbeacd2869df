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
    /// The region at scale 1 and for a filled ellipse; zoomed, an unfilled one is hit
    /// within m_fHitTolerance screen pixels of its stored outline.
    bool HitTest(int x, int y, float scale = 1.0f) override;
    /// The even-odd polygon of the stored outline (the points drawing computes from the
    /// frame and the angle), or for an unfilled ellipse the tolerance band along it.
    void RebuildRegion() override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;

    std::int32_t m_nSegments = 0;
};
