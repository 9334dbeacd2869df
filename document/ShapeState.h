#pragma once
#include <cstdint>
#include <vector>

#include "framework/core/Types.h"
#include "shapes/PointF.h"
#include "shapes/Shape.h"

/// What of a shape an edit can change. A state keeps only the facets its edit touches,
/// so that a colour change on a large selection does not copy every vertex.
struct CShapeState {
    bool hasGeometry = false;
    std::vector<CPointF> vertices;
    double angle = 0.0;
    CPointF boundsMin;
    CPointF boundsMax;
    bool hasStyle = false;
    float lineWidth = 1.0f;
    COLORREF border = 0;
    COLORREF fill = 0;
    std::int32_t fillStyle = 0;

    /// The vertices, angle and box of `shape`.
    static CShapeState Geometry(const CShape& shape);
    /// The line width, colours and fill style of `shape`.
    static CShapeState Style(const CShape& shape);
    /// The same facets as `facets` holds, read from `shape`.
    static CShapeState Like(const CShapeState& facets, const CShape& shape);
    /// Writes the captured facets back exactly, and the region that follows from them
    /// (a drag in progress leaves the region to its release).
    void WriteTo(CShape& shape, bool rebuildRegion = true) const;
    /// Bitwise, so that a NaN that stays a NaN counts as unchanged.
    bool SameAs(const CShape& shape) const;
};
