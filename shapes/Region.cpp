#include "shapes/Region.h"

#include <algorithm>
#include <cstdint>
#include <limits>

// Both region kinds decide membership with integer arithmetic only, so Contains and
// IntersectsRect can never disagree through rounding and no int32 input overflows.

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

/// Bound on the edge crossings one rectangle query evaluates. Canvas-sized queries stay
/// far below it; it only keeps a query over an enormous region from stalling a frame.
constexpr std::int64_t kMaxScanWork = std::int64_t(1) << 23;

/// Below this magnitude every intermediate of the crossing formula fits in 64 bits.
constexpr std::int64_t kSmallCoordinate = std::int64_t(1) << 28;

/// A non-horizontal polygon edge, oriented so that its first end has the smaller y.
struct Edge {
    std::int64_t xa = 0, ya = 0;
    std::int64_t xb = 0, yb = 0;
    std::uint32_t polygon = 0;
    bool small = false;
};

/// The pixels that one polygon can affect: columns left..right-1, rows top..bottom-1.
/// A pixel outside it sees an even number of that polygon's crossings.
struct PolygonBox {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    std::uint32_t firstEdge = 0, edgeCount = 0;
};

template <class T>
T CeilDiv(T n, T d) {  // d > 0
    T q = n / d;
    if (n % d != 0 && n > 0) ++q;
    return q;
}

bool Crosses(const Edge& e, std::int64_t row) { return e.ya <= row && row < e.yb; }

/// The edge crosses the line through the pixel centres of `row` (y = row + 0.5) and
/// toggles the parity of exactly the pixels from the returned column on: those whose
/// centre lies at or right of the crossing. A centre on an edge is thus inside the
/// polygon to its right, so adjacent polygons never share a pixel.
std::int64_t CrossingColumn(const Edge& e, std::int64_t row) {
    // xi = xa + (row + 0.5 - ya) dx / dy; column = ceil(xi - 0.5)
    //    = ceil((2 xa dy + (2 (row - ya) + 1) dx - dy) / (2 dy)).
    const std::int64_t dx = e.xb - e.xa;
    const std::int64_t dy = e.yb - e.ya;
    const std::int64_t along = 2 * (row - e.ya) + 1;
    if (e.small) return CeilDiv<std::int64_t>(2 * e.xa * dy + along * dx - dy, 2 * dy);
    const Int128 n = Int128(2) * e.xa * dy + Int128(along) * dx - dy;
    return static_cast<std::int64_t>(CeilDiv<Int128>(n, Int128(2) * dy));
}

bool IsSmall(std::int64_t v) { return v > -kSmallCoordinate && v < kSmallCoordinate; }

class CPolyPolygonRegion : public CRegion {
public:
    void AddPolygon(const std::vector<POINT>& points) {
        constexpr std::size_t kMinPolygonPoints = 3;  // fewer enclose no area
        if (points.size() < kMinPolygonPoints) return;
        PolygonBox box;
        box.left = box.right = points[0].x;
        box.top = box.bottom = points[0].y;
        box.firstEdge = static_cast<std::uint32_t>(m_edges.size());
        const auto polygon = static_cast<std::uint32_t>(m_boxes.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const POINT a = points[i];
            const POINT b = points[(i + 1) % points.size()];
            box.left = std::min<std::int64_t>(box.left, a.x);
            box.right = std::max<std::int64_t>(box.right, a.x);
            box.top = std::min<std::int64_t>(box.top, a.y);
            box.bottom = std::max<std::int64_t>(box.bottom, a.y);
            if (a.y == b.y) continue;  // never meets a line of pixel centres
            Edge e;
            const bool upward = a.y < b.y;
            e.xa = upward ? a.x : b.x;
            e.ya = upward ? a.y : b.y;
            e.xb = upward ? b.x : a.x;
            e.yb = upward ? b.y : a.y;
            e.polygon = polygon;
            e.small = IsSmall(e.xa) && IsSmall(e.ya) && IsSmall(e.xb) && IsSmall(e.yb);
            m_edges.push_back(e);
        }
        box.edgeCount = static_cast<std::uint32_t>(m_edges.size()) - box.firstEdge;
        if (box.edgeCount != 0) m_boxes.push_back(box);
    }

    void Finish() {
        m_byTop.resize(m_edges.size());
        for (std::size_t i = 0; i < m_byTop.size(); ++i) m_byTop[i] = static_cast<std::uint32_t>(i);
        std::stable_sort(m_byTop.begin(), m_byTop.end(),
                         [this](std::uint32_t a, std::uint32_t b) { return m_edges[a].ya < m_edges[b].ya; });
    }

    bool Contains(int x, int y) const override {
        bool inside = false;
        for (const PolygonBox& box : m_boxes) {
            if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) continue;
            const Edge* e = m_edges.data() + box.firstEdge;
            for (std::uint32_t i = 0; i < box.edgeCount; ++i, ++e) {
                if (Crosses(*e, y) && CrossingColumn(*e, y) <= x) inside = !inside;
            }
        }
        return inside;
    }

    bool IntersectsRect(const RECT& rect) const override {
        if (rect.left >= rect.right || rect.top >= rect.bottom) return false;
        // Only polygons whose box meets the rectangle can change a pixel inside it.
        std::vector<char> relevant(m_boxes.size(), 0);
        std::int64_t rowBegin = std::numeric_limits<std::int64_t>::max();
        std::int64_t rowEnd = std::numeric_limits<std::int64_t>::min();
        for (std::size_t i = 0; i < m_boxes.size(); ++i) {
            const PolygonBox& box = m_boxes[i];
            if (box.left >= rect.right || rect.left >= box.right || box.top >= rect.bottom ||
                rect.top >= box.bottom)
                continue;
            relevant[i] = 1;
            rowBegin = std::min(rowBegin, std::max<std::int64_t>(box.top, rect.top));
            rowEnd = std::max(rowEnd, std::min<std::int64_t>(box.bottom, rect.bottom));
        }
        if (rowBegin >= rowEnd) return false;

        std::vector<const Edge*> active;
        std::vector<std::int64_t> columns;
        std::size_t next = 0;
        std::int64_t work = 0;
        std::int64_t row = rowBegin;
        while (row < rowEnd) {
            while (next < m_byTop.size() && m_edges[m_byTop[next]].ya <= row) {
                const Edge& e = m_edges[m_byTop[next++]];
                if (relevant[e.polygon] && e.yb > row) active.push_back(&e);
            }
            std::erase_if(active, [row](const Edge* e) { return e->yb <= row; });
            if (active.empty()) {
                if (next == m_byTop.size()) break;
                row = std::max(row + 1, m_edges[m_byTop[next]].ya);  // skip empty rows
                continue;
            }
            work += static_cast<std::int64_t>(active.size());
            if (work > kMaxScanWork) return false;
            columns.clear();
            for (const Edge* e : active) columns.push_back(CrossingColumn(*e, row));
            std::sort(columns.begin(), columns.end());
            // Pixels from columns[2j] up to columns[2j+1] have seen an odd count.
            for (std::size_t j = 0; j + 1 < columns.size(); j += 2) {
                if (std::max<std::int64_t>(columns[j], rect.left) <
                    std::min<std::int64_t>(columns[j + 1], rect.right))
                    return true;
            }
            ++row;
        }
        return false;
    }

private:
    std::vector<Edge> m_edges;  // grouped by polygon, in the order of m_boxes
    std::vector<PolygonBox> m_boxes;
    std::vector<std::uint32_t> m_byTop;  // edge indices by rising lower end
};

class CEllipticRegion : public CRegion {
public:
    explicit CEllipticRegion(const RECT& rect)
        : m_left(rect.left), m_top(rect.top), m_right(rect.right), m_bottom(rect.bottom) {}

    bool Contains(int x, int y) const override { return !IsEmpty() && PixelIn(x, y); }

    bool IntersectsRect(const RECT& rect) const override {
        if (IsEmpty()) return false;
        const std::int64_t x0 = std::max<std::int64_t>(rect.left, m_left);
        const std::int64_t x1 = std::min<std::int64_t>(rect.right, m_right);
        const std::int64_t y0 = std::max<std::int64_t>(rect.top, m_top);
        const std::int64_t y1 = std::min<std::int64_t>(rect.bottom, m_bottom);
        if (x0 >= x1 || y0 >= y1) return false;
        // Membership only grows toward the centre on each axis, so the pixel of the
        // rectangle nearest the centre decides.
        const std::int64_t cx = std::clamp((m_left + m_right - 1) >> 1, x0, x1 - 1);
        const std::int64_t cy = std::clamp((m_top + m_bottom - 1) >> 1, y0, y1 - 1);
        return PixelIn(cx, cy);
    }

private:
    bool IsEmpty() const { return m_right <= m_left || m_bottom <= m_top; }

    /// The pixel centre lies in or on the ellipse: in doubled coordinates about the centre,
    /// (u / w)^2 + (v / h)^2 <= 1 with w, h the full sides, i.e. u^2 h^2 <= w^2 h^2 - v^2 w^2.
    bool PixelIn(std::int64_t x, std::int64_t y) const {
        const std::int64_t w = m_right - m_left;
        const std::int64_t h = m_bottom - m_top;
        const std::int64_t u = 2 * x + 1 - (m_left + m_right);
        const std::int64_t v = 2 * y + 1 - (m_top + m_bottom);
        const auto absU = static_cast<std::uint64_t>(u < 0 ? -u : u);
        const auto absV = static_cast<std::uint64_t>(v < 0 ? -v : v);
        const auto uw = static_cast<std::uint64_t>(w);
        const auto uh = static_cast<std::uint64_t>(h);
        if (absU > uw || absV > uh) return false;
        // w, h < 2^32, so every product below stays under 2^128.
        const UInt128 w2 = UInt128(uw) * uw;
        const UInt128 h2 = UInt128(uh) * uh;
        const UInt128 room = w2 * h2 - UInt128(absV) * absV * w2;
        return UInt128(absU) * absU * h2 <= room;
    }

    std::int64_t m_left, m_top, m_right, m_bottom;
};

}  // namespace

std::unique_ptr<CRegion> CreatePolyPolygonRegion(const std::vector<std::vector<POINT>>& polygons) {
    auto region = std::make_unique<CPolyPolygonRegion>();
    for (const auto& polygon : polygons) region->AddPolygon(polygon);
    region->Finish();
    return region;
}

std::unique_ptr<CRegion> CreatePolygonRegion(const std::vector<POINT>& polygon) {
    auto region = std::make_unique<CPolyPolygonRegion>();
    region->AddPolygon(polygon);
    region->Finish();
    return region;
}

std::unique_ptr<CRegion> CreateEllipticRegion(const RECT& rect) {
    return std::make_unique<CEllipticRegion>(rect);
}
