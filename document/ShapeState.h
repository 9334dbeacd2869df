#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/core/Types.h"
#include "shapes/PointF.h"
#include "shapes/Shape.h"
#include "shapes/ShapeList.h"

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

/// Calls visit(i) for every index of `shapes`, in the order the shapes lie in memory as
/// far as their ends tell. Shapes made one after another mostly lie in the order they were
/// made (a file is read back to front, a new shape goes on top, a paste makes its copies
/// front to back), and a walk over many of them in that order lets the memory run ahead
/// of it instead of waiting at each shape. For walks whose order nobody sees.
template <class Visit>
void ForEachShapeInMemoryOrder(const std::vector<ShapePtr>& shapes, Visit visit) {
    const std::size_t n = shapes.size();
    if (n > 1 && std::less<const CShape*>()(shapes.back().get(), shapes.front().get())) {
        for (std::size_t i = n; i-- > 0;) visit(i);
    } else {
        for (std::size_t i = 0; i < n; ++i) visit(i);
    }
}

/// The geometry of many shapes in one piece (their vertices end to end): a gesture over a
/// whole drawing takes its states in two allocations, not one per shape, and a record
/// that keeps them frees them as cheaply.
class CGeometryStates {
public:
    CGeometryStates() = default;
    explicit CGeometryStates(const std::vector<ShapePtr>& shapes);

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear();
    /// The state of shape `i`, as CShapeState::Geometry took it.
    CShapeState State(std::size_t i) const;
    /// The bounding box of shape `i` as it was taken.
    CPointF BoundsMin(std::size_t i) const { return m_entries[i].boundsMin; }
    CPointF BoundsMax(std::size_t i) const { return m_entries[i].boundsMax; }
    /// Bitwise, as CShapeState::SameAs.
    bool SameAs(std::size_t i, const CShape& shape) const;
    /// Whether `shape` is geometry `i` moved by (dx, dy), as CShape::Move moves it.
    bool MovedSameAs(std::size_t i, const CShape& shape, int dx, int dy) const;
    /// Writes geometry `i` into `shape`, without its region.
    void WriteTo(std::size_t i, CShape& shape) const;
    /// Writes geometry `i` moved by (dx, dy) into `shape` in one pass, with the sums
    /// CShape::Move makes, without its region (a drag in progress leaves it to the release).
    void WriteMovedTo(std::size_t i, CShape& shape, int dx, int dy) const;

private:
    struct Entry {
        std::size_t first = 0;
        std::size_t count = 0;
        double angle = 0.0;
        CPointF boundsMin;
        CPointF boundsMax;
    };
    std::vector<CPointF> m_points;
    std::vector<Entry> m_entries;
};
