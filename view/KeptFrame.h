#pragma once
// The last frame's picture of a view's client area, kept in a texture so that the next
// frame copies it and redraws only what changed: the damaged rectangles of the canvas,
// and after a scroll the strips it brings into view. The picture holds the ground and
// the shapes only; the handles and the band are drawn over it afresh every frame.
//
// The picture is a CKeptTexture, drawn back at a whole-pixel offset after a scroll.
#include <cstdint>
#include <vector>

#include "framework/core/Types.h"
#include "view/CanvasTransform.h"
#include "view/KeptTexture.h"

/// What the kept picture shows apart from the shapes: a frame with any other placement
/// draws in full, except for a scroll (another origin), which moves the picture.
struct CKeptPlacement {
    const void* doc = nullptr;
    int clientWidth = 0;
    int clientHeight = 0;
    double zoom = 0.0;
    int originX = 0;
    int originY = 0;
    std::uint32_t pattern = 0;
    bool culling = true;
    /// The viewport the shapes were projected onto, whose edges cut them.
    CCanvasViewport projected;
    /// The placement without its origin is the same.
    bool SameScale(const CKeptPlacement& o) const {
        return doc == o.doc && clientWidth == o.clientWidth && clientHeight == o.clientHeight && zoom == o.zoom &&
               pattern == o.pattern && culling == o.culling;
    }
};

/// A rectangle of client pixels, y upward from the bottom edge as OpenGL counts, right
/// and top exclusive.
struct CPixelRect {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
    bool IsEmpty() const { return right <= left || top <= bottom; }
    long long Area() const { return IsEmpty() ? 0 : (long long)(right - left) * (top - bottom); }
    CPixelRect Union(const CPixelRect& o) const;
    CPixelRect Clipped(const CPixelRect& o) const;
    friend bool operator==(const CPixelRect&, const CPixelRect&) = default;
};

/// The whole canvas units around a box of vertices, top the smaller y, as damage takes it.
RECT DamageBox(float minX, float minY, float maxX, float maxY);

/// Rectangles to redraw: those close enough to each other are joined, and past a few
/// they all become their union, so that a frame never walks the index more than a few
/// times.
class CDamageList {
public:
    static constexpr std::size_t kMaxRects = 12;
    void Add(const CPixelRect& rect);
    const std::vector<CPixelRect>& Rects() const { return m_rects; }
    long long Area() const;
    bool IsEmpty() const { return m_rects.empty(); }

private:
    std::vector<CPixelRect> m_rects;
};

class CKeptFrame {
public:
    /// Makes the texture hold a client area of `width` x `height` in the current
    /// context; false when the context cannot, and every frame draws in full.
    bool Reserve(int width, int height);
    /// The client area's pixels become the picture of `placement`; `colour` is the
    /// current colour the frame's shapes left, which the band takes.
    void Capture(const CKeptPlacement& placement, const float colour[4]);
    /// Only `rects` of the client area changed since the picture of the same placement.
    void CaptureRects(const std::vector<CPixelRect>& rects, const float colour[4]);
    /// Draws the picture over the client area in a client-pixel projection (set by the
    /// caller), moved by (dx, dy) pixels. Leaves texture 0 bound and texturing as found.
    void Draw(int dx, int dy) const;
    void Delete();
    /// The texture's context is gone.
    void Forget();
    void Invalidate() { m_bValid = false; }

    bool IsValid() const { return m_bValid; }
    const CKeptPlacement& Placement() const { return m_placement; }
    const float* Colour() const { return m_colour; }

private:
    CKeptTexture m_picture;
    bool m_bValid = false;
    CKeptPlacement m_placement;
    float m_colour[4] = {};
};
