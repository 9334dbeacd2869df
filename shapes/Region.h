#pragma once
// Hit regions: a set of integer polygons under the even-odd rule, or the ellipse
// inscribed in an integer rectangle. A pixel (x, y) belongs to a region when its centre
// (x + 0.5, y + 0.5) lies inside; both questions below use that one rule, so a point
// is in the region exactly when the 1 x 1 rectangle at it meets the region.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/core/Types.h"
#include "shapes/PointF.h"

class CRegion {
public:
    virtual ~CRegion() = default;
    virtual bool Contains(int x, int y) const = 0;
    /// True when any pixel of the rectangle lies in the region; the left and top edges
    /// belong to the rectangle, the right and bottom ones do not.
    virtual bool IntersectsRect(const RECT& rect) const = 0;
    /// A box that holds every pixel of the region (right and bottom excluded); known
    /// without building the region, so an index can filter on it.
    virtual RECT Extent() const = 0;
    /// For a region made by CreateFilledRegion or CreateOutlineRegion: becomes in place
    /// the region CreateOutlineRegion (`outline`) or CreateFilledRegion would make of
    /// `vertices`, each rounded as ToInt rounds, keeping its storage, so that a move of a
    /// whole drawing allocates nothing. False, and nothing changed, for every other region.
    virtual bool Remake(const CPointF* vertices, std::size_t count, bool outline, bool closed, float tolerance) {
        (void)vertices, (void)count, (void)outline, (void)closed, (void)tolerance;
        return false;
    }
};

/// Polygons in one flat array: polygon i runs over points[ends[i-1]] .. points[ends[i] - 1]
/// (from 0 for the first) and closes back to its first point.
struct CPolygonSet {
    std::vector<POINT> points;
    std::vector<std::uint32_t> ends;

    /// Ends the polygon made of the points added since the previous one.
    void EndPolygon() { ends.push_back(static_cast<std::uint32_t>(points.size())); }
};

/// Edge crossings one rectangle query may scan row by row; a query whose active edges
/// would carry it past this walks runs of rows instead. Both give the same answer.
inline constexpr std::int64_t kRegionScanWork = std::int64_t(1) << 23;

/// Polygons combined by the even-odd rule. `scanWork` bounds the row scan of
/// IntersectsRect (tests pass 0 to hold the run-based path against the scan).
std::unique_ptr<CRegion> CreatePolyPolygonRegion(const CPolygonSet& polygons, std::int64_t scanWork = kRegionScanWork);
std::unique_ptr<CRegion> CreatePolyPolygonRegion(const std::vector<std::vector<POINT>>& polygons);
std::unique_ptr<CRegion> CreatePolygonRegion(const std::vector<POINT>& polygon);
/// The ellipse inscribed in left..right, top..bottom; empty when either side is not positive.
std::unique_ptr<CRegion> CreateEllipticRegion(const RECT& rect);

/// The filled area of one polygon, built on the first question that needs its edges;
/// until then it keeps only the points.
std::unique_ptr<CRegion> CreateFilledRegion(std::vector<POINT> points);
/// The thick outline through `points`: one band of half-width `tolerance` per segment
/// (the closing one too when `closed`), all bands combined even-odd. A segment whose ends
/// coincide gives a square of the band's width, so a single-click shape stays pickable.
/// Built on the first question that needs its edges.
std::unique_ptr<CRegion> CreateOutlineRegion(std::vector<POINT> points, bool closed, float tolerance);
/// The bands of CreateOutlineRegion, built now.
CPolygonSet OutlineBands(const std::vector<POINT>& points, bool closed, float tolerance);

/// Steps per canvas unit of the points a fine region is given in. Odd, so that every pixel
/// centre is the centre of one fine pixel: pixel x is fine pixel x * kFineSteps + (kFineSteps - 1) / 2.
inline constexpr std::int32_t kFineSteps = 255;
/// Polygons whose points are in 1/kFineSteps canvas units, combined even-odd, for outlines
/// that do not run through whole units. A pixel belongs when its centre lies inside, as in
/// every region; a rectangle query walks the pixel rows one by one, so callers keep such a
/// region to a modest height.
std::unique_ptr<CRegion> CreateFinePolyPolygonRegion(const CPolygonSet& polygons);
/// A region that is only an extent until a question needs more: then Build() makes the
/// whole region, once. A kind whose region costs work to compute derives from it and
/// keeps what Build() needs by value, so that a remake of its shape (a move) reuses the
/// same object instead of freeing it and allocating another.
class CLazyRegion : public CRegion {
public:
    bool Contains(int x, int y) const override;
    bool IntersectsRect(const RECT& rect) const override;
    RECT Extent() const override { return m_rcExtent; }

protected:
    explicit CLazyRegion(const RECT& extent) { Reset(extent); }
    /// The whole region; `extent` must hold every pixel of it. Null is an empty region.
    virtual std::unique_ptr<CRegion> Build() const = 0;
    /// Back to an extent alone, as a new region of `extent` would be; the next question
    /// past it builds again.
    void Reset(const RECT& extent);

private:
    enum Knowledge : std::uint8_t { kUnknown, kYes, kNo };
    const CRegion* Built() const;

    RECT m_rcExtent{};
    mutable bool m_bBuilt = false;
    mutable Knowledge m_nEmpty = kUnknown;
    mutable std::unique_ptr<CRegion> m_built;
};

/// A region built by `build` on the first question that `extent` cannot answer alone;
/// `extent` must hold every pixel of the built region. For shapes whose points cost work
/// to compute: a load or an export that never hit-tests never pays for them.
std::unique_ptr<CRegion> CreateLazyRegion(const RECT& extent, std::function<std::unique_ptr<CRegion>()> build);
