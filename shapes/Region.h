#pragma once
// Hit regions: a set of integer polygons under the even-odd rule, or the ellipse
// inscribed in an integer rectangle. A pixel (x, y) belongs to a region when its centre
// (x + 0.5, y + 0.5) lies inside; both questions below use that one rule, so a point
// is in the region exactly when the 1 x 1 rectangle at it meets the region.
#include <memory>
#include <vector>

#include "framework/core/Types.h"

class CRegion {
public:
    virtual ~CRegion() = default;
    virtual bool Contains(int x, int y) const = 0;
    /// True when any pixel of the rectangle lies in the region; the left and top edges
    /// belong to the rectangle, the right and bottom ones do not.
    virtual bool IntersectsRect(const RECT& rect) const = 0;
};

/// Polygons combined by the even-odd rule; each polygon closes back to its first point.
std::unique_ptr<CRegion> CreatePolyPolygonRegion(const std::vector<std::vector<POINT>>& polygons);
std::unique_ptr<CRegion> CreatePolygonRegion(const std::vector<POINT>& polygon);
/// The ellipse inscribed in left..right, top..bottom; empty when either side is not positive.
std::unique_ptr<CRegion> CreateEllipticRegion(const RECT& rect);
