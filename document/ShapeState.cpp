/*
 * Captures what an edit can change in a shape, compares it with the shape later and writes it
 * back. CShapeState holds one shape's geometry, style or both, and its flags decide which fields
 * are read, compared or written. CGeometryStates holds the geometry of many shapes: the
 * constructor packs the vertices into one array, and each entry records the slice that belongs to
 * its shape. Its methods take the index the shape had in the constructor's list and do not check
 * it.
 */
#include "document/ShapeState.h"

#include <cstring>

CShapeState CShapeState::Geometry(const CShape& shape) {
    CShapeState state;
    state.hasGeometry = true;
    state.vertices.assign(shape.m_vertices.begin(), shape.m_vertices.end());
    state.angle = shape.m_dAngle;
    state.boundsMin = shape.m_ptBoundsMin;
    state.boundsMax = shape.m_ptBoundsMax;
    return state;
}

CShapeState CShapeState::Style(const CShape& shape) {
    CShapeState state;
    state.hasStyle = true;
    state.lineWidth = shape.m_fLineWidth;
    state.border = shape.m_crBorder;
    state.fill = shape.m_crFill;
    state.fillStyle = shape.m_nFillStyle;
    return state;
}

CShapeState CShapeState::Like(const CShapeState& facets, const CShape& shape) {
    // Facets that were not asked for keep their defaults and a false flag, so WriteTo and SameAs
    // pass over them.
    CShapeState state = facets.hasGeometry ? Geometry(shape) : CShapeState{};
    if (facets.hasStyle) {
        const CShapeState style = Style(shape);
        state.hasStyle = true;
        state.lineWidth = style.lineWidth;
        state.border = style.border;
        state.fill = style.fill;
        state.fillStyle = style.fillStyle;
    }
    return state;
}

void CShapeState::WriteTo(CShape& shape, bool rebuildRegion) const {
    if (hasGeometry) {
        shape.m_vertices.Assign(vertices);
        // The shape keeps its vertex count in a field of its own, which must follow every change
        // of the vertices.
        shape.m_nVertexCount = shape.m_vertices.GetCount();
        shape.m_dAngle = angle;
        shape.m_ptBoundsMin = boundsMin;
        shape.m_ptBoundsMax = boundsMax;
    }
    if (hasStyle) {
        shape.m_fLineWidth = lineWidth;
        shape.m_crBorder = border;
        shape.m_crFill = fill;
        shape.m_nFillStyle = fillStyle;
    }
    // Comes last, so that the region is built from the restored values.
    if (rebuildRegion) shape.RebuildRegion();
}

bool CShapeState::SameAs(const CShape& shape) const {
    auto same = [](auto a, auto b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (hasGeometry) {
        if (!same(angle, shape.m_dAngle) || !same(boundsMin, shape.m_ptBoundsMin) ||
            !same(boundsMax, shape.m_ptBoundsMax) || vertices.size() != std::size_t(shape.m_vertices.GetCount()))
            return false;
        // The counts were found equal above, so the comparison stays inside both arrays.
        if (!vertices.empty() && std::memcmp(vertices.data(), shape.m_vertices.data(), vertices.size() * sizeof(CPointF)))
            return false;
    }
    if (hasStyle) {
        if (!same(lineWidth, shape.m_fLineWidth) || border != shape.m_crBorder || fill != shape.m_crFill ||
            fillStyle != shape.m_nFillStyle)
            return false;
    }
    return true;
}

namespace {

/// Most shapes have at most four vertices (a line, a short polyline, a box, an ellipse's
/// frame): room for that many takes the states of a typical drawing in one allocation.
constexpr std::size_t kPointsPerShapeGuess = 4;
/// More spare room than this share of the points is given back.
constexpr std::size_t kSpareShare = 4;

// Whole numbers up to 16,777,216 in size convert to float exactly; larger ones may round.
CPointF Offset(int dx, int dy) { return {static_cast<float>(dx), static_cast<float>(dy)}; }

// Compares the bytes of the two objects, so 0 and -0 count as different.
template <class T>
bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

CGeometryStates::CGeometryStates(const std::vector<ShapePtr>& shapes) {
    // One visit per shape: counting the vertices first would walk every shape twice, and
    // on a whole large drawing each visit is a trip to memory. The points grow as they
    // come and give back their spare room at the end, since a record keeps them.
    m_points.reserve(shapes.size() * kPointsPerShapeGuess);
    // Sized before the walk because it may run from the last shape to the first, and each entry is
    // written by index. The points lie in visiting order: shapes with 2, 4 and 3 vertices, visited
    // backwards, get first = 7, 3 and 0.
    m_entries.resize(shapes.size());
    ForEachShapeInMemoryOrder(shapes, [&](std::size_t i) {
        const CShape& shape = *shapes[i];
        const std::size_t first = m_points.size();
        for (const CPointF& p : shape.m_vertices) m_points.push_back(p);
        m_entries[i] = {first, m_points.size() - first, shape.m_dAngle, shape.m_ptBoundsMin, shape.m_ptBoundsMax};
    });
    // Ten shapes reserve room for 40 points: 36 points leave 4 spare, within 36 / 4 = 9, and stay
    // as they are; 20 points leave 20 spare, more than 5, and are shrunk.
    if (m_points.capacity() - m_points.size() > m_points.size() / kSpareShare) m_points.shrink_to_fit();
}

void CGeometryStates::clear() {
    m_points.clear();
    m_entries.clear();
}

CShapeState CGeometryStates::State(std::size_t i) const {
    const Entry& e = m_entries[i];
    CShapeState state;
    state.hasGeometry = true;
    state.vertices.assign(m_points.begin() + std::ptrdiff_t(e.first), m_points.begin() + std::ptrdiff_t(e.first + e.count));
    state.angle = e.angle;
    state.boundsMin = e.boundsMin;
    state.boundsMax = e.boundsMax;
    return state;
}

bool CGeometryStates::SameAs(std::size_t i, const CShape& shape) const {
    const Entry& e = m_entries[i];
    if (!Same(e.angle, shape.m_dAngle) || !Same(e.boundsMin, shape.m_ptBoundsMin) ||
        !Same(e.boundsMax, shape.m_ptBoundsMax) || e.count != std::size_t(shape.m_vertices.GetCount()))
        return false;
    // A shape without vertices may have a first equal to the size of m_points, so the count is
    // tested before that element is touched.
    return e.count == 0 || std::memcmp(&m_points[e.first], shape.m_vertices.data(), e.count * sizeof(CPointF)) == 0;
}

bool CGeometryStates::MovedSameAs(std::size_t i, const CShape& shape, int dx, int dy) const {
    const Entry& e = m_entries[i];
    const CPointF offset = Offset(dx, dy);
    // Adds the offset to the stored values just as WriteMovedTo does; the same float sums round
    // the same way, which a bitwise comparison depends on.
    if (!Same(e.angle, shape.m_dAngle) || !Same(e.boundsMin + offset, shape.m_ptBoundsMin) ||
        !Same(e.boundsMax + offset, shape.m_ptBoundsMax) || e.count != std::size_t(shape.m_vertices.GetCount()))
        return false;
    const CPointF* now = shape.m_vertices.data();
    for (std::size_t k = 0; k < e.count; ++k)
        if (!Same(m_points[e.first + k] + offset, now[k])) return false;
    return true;
}

void CGeometryStates::WriteMovedTo(std::size_t i, CShape& shape, int dx, int dy) const {
    const Entry& e = m_entries[i];
    // The offset counts from the stored geometry, not from where the shape is now, so repeated
    // calls during a drag do not add up rounding errors.
    const CPointF offset = Offset(dx, dy);
    // With an equal count the existing vertices are overwritten in place; otherwise the array is
    // first replaced by one of the right length.
    if (std::size_t(shape.m_vertices.GetCount()) != e.count) shape.m_vertices.Assign(std::vector<CPointF>(e.count));
    auto out = shape.m_vertices.begin();
    for (std::size_t k = 0; k < e.count; ++k) *out++ = m_points[e.first + k] + offset;
    shape.m_nVertexCount = shape.m_vertices.GetCount();
    shape.m_dAngle = e.angle;
    shape.m_ptBoundsMin = e.boundsMin + offset;
    shape.m_ptBoundsMax = e.boundsMax + offset;
}

void CGeometryStates::WriteTo(std::size_t i, CShape& shape) const {
    // A copy, not a sum with zero: a -0 or a NaN comes back bit for bit.
    const Entry& e = m_entries[i];
    if (std::size_t(shape.m_vertices.GetCount()) != e.count) shape.m_vertices.Assign(std::vector<CPointF>(e.count));
    // With no vertices there is no first element to take the address of, so the copy is skipped.
    if (e.count) std::memcpy(&*shape.m_vertices.begin(), &m_points[e.first], e.count * sizeof(CPointF));
    shape.m_nVertexCount = shape.m_vertices.GetCount();
    shape.m_dAngle = e.angle;
    shape.m_ptBoundsMin = e.boundsMin;
    shape.m_ptBoundsMax = e.boundsMax;
}
