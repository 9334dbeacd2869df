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

/// Most vertices one shape may hold. A file with more is refused before anything is
/// allocated: every vertex costs memory again in the region and in each drawing.
inline constexpr std::int32_t kMaxShapeVertices = 4000000;

/// What a shape read from a file holds in memory at most, once it sits in a document's
/// list: the object and its hit region, its place in the list and the index, and for a
/// shape with vertices their two arrays (its own and the region's) and its entry in the
/// index's tree, which only a shape with an extent has. The reader charges
/// these against its budget before it makes anything, so they must not fall below what
/// a shape really takes; a test measures them.
inline constexpr std::uint64_t kShapeMemoryBytes = 400;
inline constexpr std::uint64_t kVertexArraysMemoryBytes = 160;
inline constexpr std::uint64_t kVertexMemoryBytes = 16;

/// The memory a shape's `vertices` add to kShapeMemoryBytes.
constexpr std::uint64_t VertexMemory(std::uint64_t vertices) {
    return vertices == 0 ? 0 : kVertexArraysMemoryBytes + vertices * kVertexMemoryBytes;
}

class CShape;

/// The texture a Texture fill paints with, tinted by the fill colour, one texel per canvas
/// unit. A texture of 0 or a size below 1 leaves the fill in its plain colour. Texture
/// names belong to one OpenGL context, so each pass hands its own context's pattern in.
struct ShapeFillPattern {
    unsigned texture = 0;
    int width = 0;
    int height = 0;
};

/// Told whenever a shape's hit region is replaced or remade in place. The document's list
/// sets its index as the watcher of each shape it holds, so the index follows every
/// rebuild; `ticket` is what the watcher gave the shape, to find its entry without a lookup.
class CRegionWatcher {
public:
    virtual void RegionReplaced(CShape& shape, std::int32_t ticket) = 0;

protected:
    ~CRegionWatcher() = default;
};

/// The hit region a shape owns. Only the shape replaces it, so that its watcher is told
/// of every change; everyone else may only read it.
class CHitRegion {
public:
    const CRegion* get() const { return m_p.get(); }
    const CRegion* operator->() const { return m_p.get(); }
    explicit operator bool() const { return m_p != nullptr; }

private:
    friend class CShape;
    std::unique_ptr<CRegion> m_p;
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
    virtual void Draw(float scale = 1.0f, const ShapeFillPattern& pattern = {});  // 2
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
    /// The shape's own extent along its angle (ShapeExtent.h), from the vertices and the
    /// angle alone: the same after a save and a reopen as before.
    virtual void GetSize(float& width, float& height);        // 13
    /// Scales the shape to that extent along its angle; an axis with no extent keeps it.
    virtual void Resize(float width, float height);           // 14
    virtual int SetFillStyle(int style);                      // 15
    /// Copies attributes and vertices of `source`; without a source, resets the
    /// attributes to the defaults. A source of another kind is refused (nothing changes).
    virtual void CopyFrom(const CShape* source);              // 16
    /// Reads the rest of a record after its kind code. A count larger than the bytes
    /// left, or vertices past the archive's memory budget, fail the archive before
    /// anything is allocated.
    virtual void Load(CArchive& ar);                          // 17
    virtual void Store(CArchive& ar);                         // 18

    COLORREF SetBorderColor(COLORREF color);
    COLORREF SetFillColor(COLORREF color);
    float SetLineWidth(float width);
    void DrawHandle(float x, float y, float scale = 1.0f);

    /// False when a vertex (or the angle an ellipse is drawn at) is not a finite number:
    /// such a shape is kept as it is, but no output draws it and nothing hits it.
    bool IsDrawable() const;
    bool HasRegion() const { return static_cast<bool>(m_rgnHit); }
    /// The box that holds every pixel the region can contain; empty without a region.
    RECT GetHitExtent() const { return m_rgnHit ? m_rgnHit->Extent() : RECT{}; }
    CRegionWatcher* GetRegionWatcher() const { return m_pRegionWatcher; }
    void SetRegionWatcher(CRegionWatcher* watcher, std::int32_t ticket = 0) {
        m_pRegionWatcher = watcher;
        m_nWatchTicket = ticket;
    }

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
    CHitRegion m_rgnHit;
    COLORREF m_crFill;
    COLORREF m_crBorder;
    std::int32_t m_nFillStyle;
    std::int32_t m_nKind;

protected:
    /// Centre of the current bounding box, as floats.
    CPointF BoundsCentre() const;
    /// The outline test of HitTest at a scale other than 1.
    bool NearOutline(int x, int y, float scale) const;
    /// Destroys the current region, with no word to the watcher: a replacement follows.
    void DropRegion() { m_rgnHit.m_p.reset(); }
    /// The one place a region is set: the watcher hears of it.
    void SetRegion(std::unique_ptr<CRegion> region);
    /// The current region, for a kind that remakes it in place; RegionRemade() then tells
    /// the watcher, as SetRegion would.
    CRegion* OwnRegion() { return m_rgnHit.m_p.get(); }
    void RegionRemade();

private:
    CRegionWatcher* m_pRegionWatcher = nullptr;
    std::int32_t m_nWatchTicket = 0;
};
