#pragma once
#include <cstdint>
#include <memory>

#include "framework/core/Types.h"
#include "shapes/PointF.h"
#include "shapes/Region.h"

class CArchive;

enum ShapeKind : std::int32_t {
    SHAPE_NONE = 0,
    SHAPE_LINE = 1,
    SHAPE_POLYLINE = 2,
    SHAPE_RECTANGLE = 3,
    SHAPE_POLYGON = 4,
    SHAPE_ELLIPSE = 5,
};

enum FillStyle : std::int32_t {
    FILL_EMPTY = 0,
    FILL_SOLID = 1,
    FILL_TEXTURE = 2,
};

/// The base of the five drawable kinds. The virtual operations keep the slot order of
/// the design; each says what it keeps current, and callers bring the bounds and the
/// region up to date where it does not.
class CShape {
public:
    CShape();
    CShape(const CShape&) = delete;
    CShape& operator=(const CShape&) = delete;

    virtual ~CShape();                                        // 0
    virtual void AddPoint(int x, int y);                      // 1
    // `scale` is the screen pixels per canvas unit the view shows: outline widths grow
    // with it, while handles and the hit tolerance stay the same size on the screen.
    virtual void Draw(float scale = 1.0f);                    // 2
    virtual void DrawHandles(float scale = 1.0f);             // 3
    virtual int HitTestHandle(int x, int y, float scale = 1.0f);  // 4
    /// At scale 1 the hit region decides. At other scales an unfilled outline is hit
    /// within m_fHitTolerance screen pixels of a segment, at the point itself.
    virtual bool HitTest(int x, int y, float scale = 1.0f);   // 5
    virtual void TrackPoint(int x, int y);                    // 6
    virtual void RecalcBounds();                              // 7
    virtual void RebuildRegion();                             // 8
    virtual bool HitTestRect(RECT rect);                      // 9
    virtual void Rotate(double angle);                        // 10
    virtual void Move(int dx, int dy);                        // 11
    virtual void SetVertex(int index, int x, int y);          // 12
    virtual void GetSize(float& width, float& height);        // 13
    virtual void Resize(float width, float height);           // 14
    virtual int SetFillStyle(int style);                      // 15
    /// Copies attributes and vertices of `source`; without a source, resets the
    /// attributes to the defaults. A source of another kind is refused (nothing changes).
    virtual void CopyFrom(const CShape* source);              // 16
    /// Reads the rest of a record after its kind code. A count larger than the bytes
    /// left fails the archive before anything is allocated.
    virtual void Load(CArchive& ar);                          // 17
    virtual void Store(CArchive& ar);                         // 18

    COLORREF SetBorderColor(COLORREF color);
    COLORREF SetFillColor(COLORREF color);
    float SetLineWidth(float width);
    void DrawHandle(float x, float y, float scale = 1.0f);

    bool HasRegion() const { return m_rgnHit != nullptr; }

    double m_dAngle;
    float m_fHitTolerance;
    float m_fLineWidth;
    std::int32_t m_nVertexCount;
    std::int32_t m_nHandleSize;
    bool m_bClosed;
    bool m_bTracking;
    CPointF m_ptTrack;
    CPointF m_ptBoundsMin;
    CPointF m_ptBoundsMax;
    CVertexList m_vertices;
    std::unique_ptr<CRegion> m_rgnHit;
    COLORREF m_crFill;
    COLORREF m_crBorder;
    std::int32_t m_nFillStyle;
    std::int32_t m_nKind;

protected:
    /// Centre of the current bounding box, as floats.
    CPointF BoundsCentre() const;
    /// The outline test of HitTest at a scale other than 1.
    bool NearOutline(int x, int y, float scale) const;
};
