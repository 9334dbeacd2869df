#include "shapes/Region.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <unordered_map>
#include <utility>

#include "shapes/PointF.h"

// Both region kinds decide membership with integer arithmetic only, so Contains and
// IntersectsRect can never disagree through rounding and no int32 input overflows.

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

/// Below this magnitude every intermediate of the crossing formula fits in 64 bits.
constexpr std::int64_t kSmallCoordinate = std::int64_t(1) << 28;
constexpr std::size_t kMinPolygonPoints = 3;  // fewer enclose no area
constexpr std::size_t kBandCorners = 4;
/// An array with at least 1/kSpareShare of its room unused gives that room back.
constexpr std::size_t kSpareShare = 4;
/// Edge counts from which the row order is sorted by counting rather than comparing.
constexpr std::size_t kRadixSortFrom = std::size_t(1) << 14;
constexpr unsigned kKeyBits = 32;
constexpr unsigned kDigitBits = 16;
constexpr std::size_t kDigitValues = std::size_t(1) << kDigitBits;
constexpr std::uint32_t kDigitMask = static_cast<std::uint32_t>(kDigitValues - 1);
/// Flipping the sign bit makes unsigned order of an int32 its signed order.
constexpr std::uint32_t kSignBit = std::uint32_t(1) << 31;
/// Polygon numbers an edge can carry; more polygons than this could never fit in memory.
constexpr std::uint32_t kPolygonMask = (std::uint32_t(1) << 31) - 1;

/// A non-horizontal polygon edge, oriented so that its first end has the smaller y.
/// Kept at int32, as the points come, so that a long outline stays compact.
struct Edge {
    std::int32_t xa = 0, ya = 0;
    std::int32_t xb = 0, yb = 0;
    std::uint32_t polygon : 31 = 0;
    std::uint32_t small : 1 = 0;  ///< every intermediate of CrossingColumn fits in 64 bits
};

/// The pixels that one polygon can affect: columns left..right-1, rows top..bottom-1.
/// A pixel outside it sees an even number of that polygon's crossings.
struct PolygonBox {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::uint32_t firstEdge = 0, edgeCount = 0;
};

template <class T>
T CeilDiv(T n, T d) {  // d > 0
    T q = n / d;
    if (n % d != 0 && n > 0) ++q;
    return q;
}

bool IsSmall(std::int64_t v) { return v > -kSmallCoordinate && v < kSmallCoordinate; }

bool Crosses(const Edge& e, std::int64_t row) { return e.ya <= row && row < e.yb; }

/// The edge crosses the line through the pixel centres of `row` (y = row + 0.5) and
/// toggles the parity of exactly the pixels from the returned column on: those whose
/// centre lies at or right of the crossing. A centre on an edge is thus inside the
/// polygon to its right, so adjacent polygons never share a pixel. Along the edge the
/// column never decreases when xb >= xa and never increases otherwise.
std::int64_t CrossingColumn(const Edge& e, std::int64_t row) {
    // xi = xa + (row + 0.5 - ya) dx / dy; column = ceil(xi - 0.5)
    //    = ceil((2 xa dy + (2 (row - ya) + 1) dx - dy) / (2 dy)).
    const std::int64_t dx = std::int64_t(e.xb) - e.xa;
    const std::int64_t dy = std::int64_t(e.yb) - e.ya;
    const std::int64_t along = 2 * (row - e.ya) + 1;
    // Callers ask only for rows the edge spans, so a small edge has a small row.
    if (e.small)
        return CeilDiv<std::int64_t>(2 * std::int64_t(e.xa) * dy + along * dx - dy, 2 * dy);
    const Int128 n = Int128(2) * e.xa * dy + Int128(along) * dx - dy;
    return static_cast<std::int64_t>(CeilDiv<Int128>(n, Int128(2) * dy));
}

/// The first row in lo..hi-1 where the monotone `holds` becomes true, or hi.
template <class Pred>
std::int64_t FirstRow(std::int64_t lo, std::int64_t hi, Pred holds) {
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (holds(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

bool IsEmptyRect(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

bool Meets(const RECT& a, const RECT& b) {
    return !IsEmptyRect(a) && !IsEmptyRect(b) && a.left < b.right && b.left < a.right && a.top < b.bottom &&
           b.top < a.bottom;
}

bool Holds(const RECT& outer, const RECT& inner) {
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}

/// Calls `band` with the four corners of each segment's band, in the order of the
/// segments (the closing one last).
template <class F>
void ForEachBand(const POINT* points, std::size_t n, bool closed, float t, F band) {
    std::size_t segments = n >= 2 ? n - 1 : 0;
    if (closed && n >= 1) ++segments;
    for (std::size_t i = 0; i < segments; ++i) {
        const CPointF a{static_cast<float>(points[i].x), static_cast<float>(points[i].y)};
        // Only the closing segment wraps round: no division per segment.
        const POINT pb = points[i + 1 < n ? i + 1 : 0];
        const CPointF b{static_cast<float>(pb.x), static_cast<float>(pb.y)};
        const CPointF d = b - a;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len == 0.0f) {
            const POINT square[kBandCorners] = {ToInt({a.x - t, a.y - t}), ToInt({a.x + t, a.y - t}),
                                                ToInt({a.x + t, a.y + t}), ToInt({a.x - t, a.y + t})};
            band(square);
            continue;
        }
        const CPointF offset{t * (d.y / len), t * (-d.x / len)};
        const POINT quad[kBandCorners] = {ToInt(a + offset), ToInt(b + offset), ToInt(b - offset), ToInt(a - offset)};
        band(quad);
    }
}

template <class F>
void ForEachBand(const std::vector<POINT>& points, bool closed, float t, F band) {
    ForEachBand(points.data(), points.size(), closed, t, band);
}

/// Grows a box of pixels over polygons: a polygon's pixels lie in [min x, max x) x [min y, max y).
class CExtent {
public:
    void Add(const POINT* points, std::size_t count) {
        if (count < kMinPolygonPoints) return;
        for (std::size_t i = 0; i < count; ++i) {
            if (m_bEmpty) {
                m_rect = {points[i].x, points[i].y, points[i].x, points[i].y};
                m_bEmpty = false;
                continue;
            }
            m_rect.left = std::min(m_rect.left, points[i].x);
            m_rect.top = std::min(m_rect.top, points[i].y);
            m_rect.right = std::max(m_rect.right, points[i].x);
            m_rect.bottom = std::max(m_rect.bottom, points[i].y);
        }
    }
    RECT Get() const { return m_bEmpty ? RECT{} : m_rect; }

private:
    RECT m_rect;
    bool m_bEmpty = true;
};

class CPolyPolygonRegion : public CRegion {
public:
    explicit CPolyPolygonRegion(std::int64_t scanWork) : m_nScanWork(scanWork) {}

    void AddPolygon(const POINT* points, std::size_t count) {
        if (count < kMinPolygonPoints) return;
        PolygonBox box;
        box.left = box.right = points[0].x;
        box.top = box.bottom = points[0].y;
        box.firstEdge = static_cast<std::uint32_t>(m_edges.size());
        const auto polygon = static_cast<std::uint32_t>(m_boxes.size());
        for (std::size_t i = 0; i < count; ++i) {
            const POINT a = points[i];
            const POINT b = points[(i + 1) % count];
            box.left = std::min(box.left, a.x);
            box.right = std::max(box.right, a.x);
            box.top = std::min(box.top, a.y);
            box.bottom = std::max(box.bottom, a.y);
            if (a.y == b.y) continue;  // never meets a line of pixel centres
            const bool upward = a.y < b.y;
            Edge e;
            e.xa = upward ? a.x : b.x;
            e.ya = upward ? a.y : b.y;
            e.xb = upward ? b.x : a.x;
            e.yb = upward ? b.y : a.y;
            e.polygon = polygon & kPolygonMask;
            e.small = IsSmall(e.xa) && IsSmall(e.ya) && IsSmall(e.xb) && IsSmall(e.yb);
            m_edges.push_back(e);
        }
        box.edgeCount = static_cast<std::uint32_t>(m_edges.size()) - box.firstEdge;
        if (box.edgeCount != 0) m_boxes.push_back(box);
    }

    void Reserve(std::size_t edges, std::size_t polygons) {
        m_edges.reserve(edges);
        m_boxes.reserve(polygons);
    }

    void AddPolygons(const CPolygonSet& set) {
        std::uint32_t begin = 0;
        for (const std::uint32_t end : set.ends) {
            if (end > begin && end <= set.points.size()) AddPolygon(set.points.data() + begin, end - begin);
            begin = end;
        }
    }

    void Finish() {
        // Giving spare room back copies the array, so only when much of it is spare: for a
        // long outline the copy would double the memory the region takes at its peak.
        if (m_edges.capacity() - m_edges.size() >= m_edges.capacity() / kSpareShare) m_edges.shrink_to_fit();
        if (m_boxes.capacity() - m_boxes.size() >= m_boxes.capacity() / kSpareShare) m_boxes.shrink_to_fit();
        m_rcExtent = {};
        for (std::size_t i = 0; i < m_boxes.size(); ++i) {
            const PolygonBox& box = m_boxes[i];
            const RECT r{box.left, box.top, box.right, box.bottom};
            if (i == 0) {
                m_rcExtent = r;
                continue;
            }
            m_rcExtent.left = std::min(m_rcExtent.left, r.left);
            m_rcExtent.top = std::min(m_rcExtent.top, r.top);
            m_rcExtent.right = std::max(m_rcExtent.right, r.right);
            m_rcExtent.bottom = std::max(m_rcExtent.bottom, r.bottom);
        }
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
        if (IsEmptyRect(rect)) return false;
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

        const std::vector<std::uint32_t>& byTop = ByTop();
        std::vector<const Edge*> active;
        std::vector<std::int64_t> columns;
        std::size_t next = 0;
        std::int64_t work = 0;
        std::int64_t row = rowBegin;
        while (row < rowEnd) {
            while (next < byTop.size() && m_edges[byTop[next]].ya <= row) {
                const Edge& e = m_edges[byTop[next++]];
                if (relevant[e.polygon] && e.yb > row) active.push_back(&e);
            }
            std::erase_if(active, [row](const Edge* e) { return e->yb <= row; });
            if (active.empty()) {
                if (next == byTop.size()) break;
                row = std::max<std::int64_t>(row + 1, m_edges[byTop[next]].ya);  // skip empty rows
                continue;
            }
            // The edges now active mostly stay for the rows left; when carrying them there
            // would pass the budget, the runs answer at once instead.
            const auto carried = static_cast<std::int64_t>(active.size());
            if (work + carried * (rowEnd - row) > m_nScanWork) return IntersectsByRuns(rect, relevant);
            work += carried;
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

    RECT Extent() const override { return m_rcExtent; }

    /// Whether some pixel of the lattice (x * step + phase, y * step + phase), for the
    /// pixels x, y of `rect`, lies in the region. Visits the rectangle's rows one by one.
    bool LatticeIntersectsRect(const RECT& rect, std::int64_t step, std::int64_t phase) const {
        if (IsEmptyRect(rect)) return false;
        const std::int64_t left = std::int64_t(rect.left) * step + phase;
        const std::int64_t right = (std::int64_t(rect.right) - 1) * step + phase + 1;
        const std::int64_t top = std::int64_t(rect.top) * step + phase;
        const std::int64_t bottom = (std::int64_t(rect.bottom) - 1) * step + phase + 1;
        // Only polygons whose box meets the rectangle can change a pixel inside it.
        std::vector<char> relevant(m_boxes.size(), 0);
        std::int64_t boxTop = std::numeric_limits<std::int64_t>::max();
        std::int64_t boxBottom = std::numeric_limits<std::int64_t>::min();
        for (std::size_t i = 0; i < m_boxes.size(); ++i) {
            const PolygonBox& box = m_boxes[i];
            if (box.left >= right || left >= box.right || box.top >= bottom || top >= box.bottom) continue;
            relevant[i] = 1;
            boxTop = std::min<std::int64_t>(boxTop, box.top);
            boxBottom = std::max<std::int64_t>(boxBottom, box.bottom);
        }
        if (boxTop >= boxBottom) return false;
        const std::int64_t rowEnd = std::min<std::int64_t>(rect.bottom, CeilDiv<std::int64_t>(boxBottom - phase, step));
        std::int64_t row = std::max<std::int64_t>(rect.top, CeilDiv<std::int64_t>(boxTop - phase, step));

        const std::vector<std::uint32_t>& byTop = ByTop();
        std::vector<const Edge*> active;
        std::vector<std::int64_t> columns;
        std::size_t next = 0;
        while (row < rowEnd) {
            const std::int64_t y = row * step + phase;
            while (next < byTop.size() && m_edges[byTop[next]].ya <= y) {
                const Edge& e = m_edges[byTop[next++]];
                if (relevant[e.polygon] && e.yb > y) active.push_back(&e);
            }
            std::erase_if(active, [y](const Edge* e) { return e->yb <= y; });
            if (active.empty()) {
                if (next == byTop.size()) break;
                // Skip to the first lattice row the next edge can cross.
                row = std::max<std::int64_t>(row + 1, CeilDiv<std::int64_t>(m_edges[byTop[next]].ya - phase, step));
                continue;
            }
            columns.clear();
            for (const Edge* e : active) columns.push_back(CrossingColumn(*e, y));
            std::sort(columns.begin(), columns.end());
            // Fine columns from columns[2j] up to columns[2j+1] have seen an odd count; of
            // the lattice, the pixels x with columns[2j] <= x * step + phase < columns[2j+1].
            for (std::size_t j = 0; j + 1 < columns.size(); j += 2) {
                const std::int64_t from = CeilDiv<std::int64_t>(columns[j] - phase, step);
                const std::int64_t to = CeilDiv<std::int64_t>(columns[j + 1] - phase, step);
                if (std::max<std::int64_t>(from, rect.left) < std::min<std::int64_t>(to, rect.right)) return true;
            }
            ++row;
        }
        return false;
    }

private:
    /// The exact answer without visiting rows one by one. Within the rectangle's rows an
    /// edge's crossing column is monotone, so its rows fall into at most three runs: left
    /// of the rectangle (the edge toggles every pixel of the row in it), inside (it
    /// toggles from some inner column on) and right (no effect). A row then holds a pixel
    /// of the region exactly when the left-run toggles are odd, or some inner column is
    /// toggled an odd number of times. Both only change at run ends and where an inner
    /// edge moves to another column, so the walk visits those rows alone.
    bool IntersectsByRuns(const RECT& rect, const std::vector<char>& relevant) const {
        enum EventKind : std::uint8_t { kToggle, kEnter, kLeave };
        struct Event {
            std::int64_t row;
            std::int64_t end;  // for an enter: the row its inner run ends
            std::uint32_t edge;
            EventKind kind;
        };
        std::vector<Event> events;
        const std::int64_t left = rect.left;
        const std::int64_t right = rect.right;
        for (std::uint32_t i = 0; i < m_edges.size(); ++i) {
            const Edge& e = m_edges[i];
            if (!relevant[e.polygon]) continue;
            const std::int64_t r0 = std::max<std::int64_t>(e.ya, rect.top);
            const std::int64_t r1 = std::min<std::int64_t>(e.yb, rect.bottom);
            if (r0 >= r1) continue;
            auto column = [&e](std::int64_t r) { return CrossingColumn(e, r); };
            std::int64_t leftBegin, leftEnd, innerBegin, innerEnd;
            if (e.xb >= e.xa) {
                leftBegin = r0;
                leftEnd = innerBegin = FirstRow(r0, r1, [&](std::int64_t r) { return column(r) > left; });
                innerEnd = FirstRow(innerBegin, r1, [&](std::int64_t r) { return column(r) >= right; });
            } else {
                innerBegin = FirstRow(r0, r1, [&](std::int64_t r) { return column(r) < right; });
                innerEnd = leftBegin = FirstRow(innerBegin, r1, [&](std::int64_t r) { return column(r) <= left; });
                leftEnd = r1;
            }
            if (leftBegin < leftEnd) {
                events.push_back({leftBegin, 0, i, kToggle});
                events.push_back({leftEnd, 0, i, kToggle});
            }
            if (innerBegin < innerEnd) {
                events.push_back({innerBegin, innerEnd, i, kEnter});
                events.push_back({innerEnd, 0, i, kLeave});
            }
        }
        std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.row < b.row; });

        struct Inner {
            std::int64_t column;
            std::int64_t end;  // the row its inner run ends
        };
        std::unordered_map<std::uint32_t, Inner> inner;
        std::unordered_map<std::int64_t, std::uint32_t> toggles;  // inner column -> edges there
        std::int64_t oddColumns = 0;
        auto addColumn = [&](std::int64_t c, int delta) {
            std::uint32_t& n = toggles[c];
            n = static_cast<std::uint32_t>(static_cast<int>(n) + delta);
            oddColumns += (n % 2 == 1) ? 1 : -1;
            if (n == 0) toggles.erase(c);
        };
        using Change = std::pair<std::int64_t, std::uint32_t>;  // row, edge
        std::priority_queue<Change, std::vector<Change>, std::greater<Change>> changes;
        auto scheduleChange = [&](std::uint32_t edge, std::int64_t row) {
            const Inner& state = inner[edge];
            const Edge& e = m_edges[edge];
            const std::int64_t at =
                FirstRow(row + 1, state.end, [&](std::int64_t r) { return CrossingColumn(e, r) != state.column; });
            if (at < state.end) changes.push({at, edge});
        };

        bool leftOdd = false;
        std::size_t next = 0;
        while (next < events.size() || !changes.empty()) {
            std::int64_t row = next < events.size() ? events[next].row : std::numeric_limits<std::int64_t>::max();
            if (!changes.empty()) row = std::min(row, changes.top().first);
            if (row >= rect.bottom) break;
            for (; next < events.size() && events[next].row == row; ++next) {
                const Event& ev = events[next];
                if (ev.kind == kToggle) {
                    leftOdd = !leftOdd;
                } else if (ev.kind == kEnter) {
                    const std::int64_t c = CrossingColumn(m_edges[ev.edge], row);
                    inner[ev.edge] = {c, ev.end};
                    addColumn(c, 1);
                    scheduleChange(ev.edge, row);
                } else {
                    auto found = inner.find(ev.edge);
                    if (found != inner.end()) {
                        addColumn(found->second.column, -1);
                        inner.erase(found);
                    }
                }
            }
            while (!changes.empty() && changes.top().first == row) {
                const std::uint32_t edge = changes.top().second;
                changes.pop();
                auto found = inner.find(edge);
                if (found == inner.end()) continue;
                addColumn(found->second.column, -1);
                found->second.column = CrossingColumn(m_edges[edge], row);
                addColumn(found->second.column, 1);
                scheduleChange(edge, row);
            }
            if (leftOdd || oddColumns > 0) return true;
        }
        return false;
    }

    std::vector<Edge> m_edges;  // grouped by polygon, in the order of m_boxes
    std::vector<PolygonBox> m_boxes;
    /// Edge indices by rising lower end, for the row scan; a point test never needs them,
    /// so they are sorted on the first rectangle query.
    const std::vector<std::uint32_t>& ByTop() const {
        if (m_byTop.size() == m_edges.size()) return m_byTop;
        std::vector<std::uint32_t> order(m_edges.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
        auto top = [this](std::uint32_t i) { return static_cast<std::uint32_t>(m_edges[i].ya) ^ kSignBit; };
        if (order.size() < kRadixSortFrom) {
            std::sort(order.begin(), order.end(), [&top](std::uint32_t a, std::uint32_t b) { return top(a) < top(b); });
        } else {
            // Two stable counting passes of 16 bits each sort by the whole 32-bit key; a
            // long outline has millions of edges and a comparison sort stalled its first use.
            std::vector<std::uint32_t> other(order.size());
            std::vector<std::size_t> starts(kDigitValues + 1);
            for (unsigned shift = 0; shift < kKeyBits; shift += kDigitBits) {
                std::fill(starts.begin(), starts.end(), 0);
                for (std::uint32_t i : order) ++starts[((top(i) >> shift) & kDigitMask) + 1];
                for (std::size_t d = 1; d < starts.size(); ++d) starts[d] += starts[d - 1];
                for (std::uint32_t i : order) other[starts[(top(i) >> shift) & kDigitMask]++] = i;
                order.swap(other);
            }
        }
        m_byTop = std::move(order);
        return m_byTop;
    }

    mutable std::vector<std::uint32_t> m_byTop;
    RECT m_rcExtent;
    std::int64_t m_nScanWork;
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

    RECT Extent() const override {
        if (IsEmpty()) return {};
        return {static_cast<std::int32_t>(m_left), static_cast<std::int32_t>(m_top),
                static_cast<std::int32_t>(m_right), static_cast<std::int32_t>(m_bottom)};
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

/// Polygons in fine units, asked about at the lattice of pixel centres only.
class CFineRegion : public CRegion {
public:
    explicit CFineRegion(const CPolygonSet& polygons) : m_inner(kRegionScanWork) {
        m_inner.AddPolygons(polygons);
        m_inner.Finish();
        // Pixel x lies in the fine extent when left <= x * step + phase < right.
        const RECT fine = m_inner.Extent();
        if (IsEmptyRect(fine)) return;
        auto first = [](std::int64_t v) { return static_cast<std::int32_t>(CeilDiv<std::int64_t>(v - kPhase, kFineSteps)); };
        m_rcExtent = {first(fine.left), first(fine.top), first(fine.right), first(fine.bottom)};
    }

    bool Contains(int x, int y) const override {
        if (x < m_rcExtent.left || x >= m_rcExtent.right || y < m_rcExtent.top || y >= m_rcExtent.bottom)
            return false;
        // Inside the extent the fine pixel lies in the fine extent, so within int32.
        return m_inner.Contains(static_cast<int>(std::int64_t(x) * kFineSteps + kPhase),
                                static_cast<int>(std::int64_t(y) * kFineSteps + kPhase));
    }

    bool IntersectsRect(const RECT& rect) const override {
        if (!Meets(rect, m_rcExtent)) return false;
        const RECT cut{std::max(rect.left, m_rcExtent.left), std::max(rect.top, m_rcExtent.top),
                       std::min(rect.right, m_rcExtent.right), std::min(rect.bottom, m_rcExtent.bottom)};
        return m_inner.LatticeIntersectsRect(cut, kFineSteps, kPhase);
    }

    RECT Extent() const override { return m_rcExtent; }

private:
    static constexpr std::int64_t kPhase = (kFineSteps - 1) / 2;
    CPolyPolygonRegion m_inner;
    RECT m_rcExtent{};
};

/// A lazy region whose build is a function given at its making.
class CFunctionRegion final : public CLazyRegion {
public:
    CFunctionRegion(const RECT& extent, std::function<std::unique_ptr<CRegion>()> build)
        : CLazyRegion(extent), m_build(std::move(build)) {}

private:
    std::unique_ptr<CRegion> Build() const override {
        // Built once: what the function holds goes with it.
        std::unique_ptr<CRegion> built = m_build ? m_build() : nullptr;
        m_build = nullptr;
        return built;
    }

    mutable std::function<std::unique_ptr<CRegion>()> m_build;
};

/// A shape's region before its edges exist: it keeps the points it was made from and
/// its extent, answers questions outside the extent at once, and builds the edges on the
/// first question that needs them (dropping the points then).
class CDeferredRegion : public CRegion {
public:
    CDeferredRegion(std::vector<POINT> points, bool outline, bool closed, float tolerance)
        : m_points(std::move(points)), m_bOutline(outline), m_bClosed(closed), m_fTolerance(tolerance) {
        TakeExtent(m_points.data());
    }

    bool Remake(const CPointF* vertices, std::size_t count, bool outline, bool closed, float tolerance) override {
        // Everything the constructor sets, set again: no trace of the old shape is left.
        m_built.reset();
        m_nEmpty = kUnknown;
        m_bOutline = outline;
        m_bClosed = closed;
        m_fTolerance = tolerance;
        m_points.resize(count);
        if (count <= kNearPoints) {
            // The extent comes from the points at hand, not read back from the region's
            // own storage: on a move of a whole drawing that storage is cold.
            POINT near[kNearPoints];
            for (std::size_t i = 0; i < count; ++i) near[i] = ToInt(vertices[i]);
            std::copy(near, near + count, m_points.begin());
            TakeExtent(near);
        } else {
            for (std::size_t i = 0; i < count; ++i) m_points[i] = ToInt(vertices[i]);
            TakeExtent(m_points.data());
        }
        return true;
    }

    bool Contains(int x, int y) const override {
        if (x < m_rcExtent.left || x >= m_rcExtent.right || y < m_rcExtent.top || y >= m_rcExtent.bottom)
            return false;
        return Built().Contains(x, y);
    }

    bool IntersectsRect(const RECT& rect) const override {
        if (!Meets(rect, m_rcExtent)) return false;
        // A rectangle that holds the whole extent meets the region unless it is empty;
        // a canvas-wide band asks that of every shape.
        if (Holds(rect, m_rcExtent)) {
            if (m_nEmpty == kUnknown) m_nEmpty = Built().IntersectsRect(m_rcExtent) ? kNo : kYes;
            return m_nEmpty == kNo;
        }
        return Built().IntersectsRect(rect);
    }

    RECT Extent() const override { return m_rcExtent; }

private:
    enum Knowledge : std::uint8_t { kUnknown, kYes, kNo };
    /// Up to this many points a remake works them out on the stack first.
    static constexpr std::size_t kNearPoints = 16;

    /// Sets the extent of m_points, read from `points` (a copy of them, or their own data).
    void TakeExtent(const POINT* points) {
        CExtent extent;
        if (m_bOutline)
            ForEachBand(points, m_points.size(), m_bClosed, m_fTolerance,
                        [&extent](const POINT (&quad)[kBandCorners]) { extent.Add(quad, kBandCorners); });
        else
            extent.Add(points, m_points.size());
        m_rcExtent = extent.Get();
        if (IsEmptyRect(m_rcExtent)) m_points = {};  // nothing to build: no pixel can be in
    }

    const CRegion& Built() const {
        if (!m_built) {
            auto region = std::make_unique<CPolyPolygonRegion>(kRegionScanWork);
            if (m_bOutline) {
                // Straight from the bands into the edges, with no array of bands between.
                region->Reserve(m_points.size() * kBandCorners, m_points.size() + 1);
                ForEachBand(m_points, m_bClosed, m_fTolerance, [&region](const POINT (&quad)[kBandCorners]) {
                    region->AddPolygon(quad, kBandCorners);
                });
            } else {
                region->AddPolygon(m_points.data(), m_points.size());
            }
            region->Finish();
            m_built = std::move(region);
            m_points = {};
        }
        return *m_built;
    }

    mutable std::vector<POINT> m_points;
    mutable std::unique_ptr<CRegion> m_built;
    mutable Knowledge m_nEmpty = kUnknown;
    RECT m_rcExtent;
    bool m_bOutline;
    bool m_bClosed;
    float m_fTolerance;
};

}  // namespace

CPolygonSet OutlineBands(const std::vector<POINT>& points, bool closed, float tolerance) {
    CPolygonSet bands;
    const std::size_t segments = points.size() + 1;
    bands.points.reserve(segments * kBandCorners);
    bands.ends.reserve(segments);
    ForEachBand(points, closed, tolerance, [&bands](const POINT (&quad)[kBandCorners]) {
        bands.points.insert(bands.points.end(), quad, quad + kBandCorners);
        bands.EndPolygon();
    });
    return bands;
}

std::unique_ptr<CRegion> CreatePolyPolygonRegion(const CPolygonSet& polygons, std::int64_t scanWork) {
    auto region = std::make_unique<CPolyPolygonRegion>(scanWork);
    region->AddPolygons(polygons);
    region->Finish();
    return region;
}

std::unique_ptr<CRegion> CreatePolyPolygonRegion(const std::vector<std::vector<POINT>>& polygons) {
    auto region = std::make_unique<CPolyPolygonRegion>(kRegionScanWork);
    for (const auto& polygon : polygons) region->AddPolygon(polygon.data(), polygon.size());
    region->Finish();
    return region;
}

std::unique_ptr<CRegion> CreatePolygonRegion(const std::vector<POINT>& polygon) {
    auto region = std::make_unique<CPolyPolygonRegion>(kRegionScanWork);
    region->AddPolygon(polygon.data(), polygon.size());
    region->Finish();
    return region;
}

std::unique_ptr<CRegion> CreateEllipticRegion(const RECT& rect) {
    return std::make_unique<CEllipticRegion>(rect);
}

std::unique_ptr<CRegion> CreateFilledRegion(std::vector<POINT> points) {
    return std::make_unique<CDeferredRegion>(std::move(points), false, false, 0.0f);
}

std::unique_ptr<CRegion> CreateOutlineRegion(std::vector<POINT> points, bool closed, float tolerance) {
    return std::make_unique<CDeferredRegion>(std::move(points), true, closed, tolerance);
}

std::unique_ptr<CRegion> CreateFinePolyPolygonRegion(const CPolygonSet& polygons) {
    return std::make_unique<CFineRegion>(polygons);
}

void CLazyRegion::Reset(const RECT& extent) {
    m_rcExtent = IsEmptyRect(extent) ? RECT{} : extent;
    m_bBuilt = false;
    m_nEmpty = kUnknown;
    m_built.reset();
}

const CRegion* CLazyRegion::Built() const {
    if (!m_bBuilt) {
        m_built = Build();
        m_bBuilt = true;
    }
    return m_built.get();
}

bool CLazyRegion::Contains(int x, int y) const {
    if (x < m_rcExtent.left || x >= m_rcExtent.right || y < m_rcExtent.top || y >= m_rcExtent.bottom) return false;
    const CRegion* built = Built();
    return built && built->Contains(x, y);
}

bool CLazyRegion::IntersectsRect(const RECT& rect) const {
    if (!Meets(rect, m_rcExtent)) return false;
    const CRegion* built = Built();
    if (!built) return false;
    // A rectangle that holds the whole extent meets the region unless it is empty;
    // a canvas-wide band asks that of every shape.
    if (Holds(rect, m_rcExtent)) {
        if (m_nEmpty == kUnknown) m_nEmpty = built->IntersectsRect(m_rcExtent) ? kNo : kYes;
        return m_nEmpty == kNo;
    }
    return built->IntersectsRect(rect);
}

std::unique_ptr<CRegion> CreateLazyRegion(const RECT& extent, std::function<std::unique_ptr<CRegion>()> build) {
    return std::make_unique<CFunctionRegion>(extent, std::move(build));
}
