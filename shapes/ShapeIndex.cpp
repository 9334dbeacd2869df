#include "shapes/ShapeIndex.h"

#include <algorithm>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <boost/iterator/function_output_iterator.hpp>

// Boost.Geometry's R-tree: well kept, header-only, and it takes inserts and removals one
// at a time as edits come, while a load fills it in one packing step.

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

/// Doubles hold every int32 exactly and keep the tree's area sums from overflowing.
using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;

/// Entries per tree node; small nodes suit the frequent single inserts of editing.
constexpr std::size_t kNodeEntries = 16;
/// A query box holding at least this share of the indexed area is answered by a walk.
constexpr double kMostOfTheArea = 0.5;
/// With more than one in this many shapes changed since the last query, packing the tree
/// anew is cheaper than moving each of them (a move drag of everything, say).
constexpr std::size_t kRepackShare = 8;

struct Value {
    Box box;
    CShapeIndex::Item item;
};

struct ValueBox {
    using result_type = Box;
    const Box& operator()(const Value& v) const { return v.box; }
};

struct SameEntry {
    bool operator()(const Value& a, const Value& b) const {
        return a.item.slot == b.item.slot && a.item.shape == b.item.shape;
    }
};

using Tree = bgi::rtree<Value, bgi::quadratic<kNodeEntries>, ValueBox, SameEntry>;

/// The closed box of the pixels in [left, right) x [top, bottom); false when it has none.
bool PixelBox(const RECT& r, Box& box) {
    if (r.left >= r.right || r.top >= r.bottom) return false;
    box = Box(Point(r.left, r.top), Point(double(r.right) - 1, double(r.bottom) - 1));
    return true;
}

Box Shifted(const Box& b, const Point& by) {
    return Box(Point(b.min_corner().get<0>() + by.get<0>(), b.min_corner().get<1>() + by.get<1>()),
               Point(b.max_corner().get<0>() + by.get<0>(), b.max_corner().get<1>() + by.get<1>()));
}

bool SameBox(const Box& a, const Box& b) {
    return a.min_corner().get<0>() == b.min_corner().get<0>() && a.min_corner().get<1>() == b.min_corner().get<1>() &&
           a.max_corner().get<0>() == b.max_corner().get<0>() && a.max_corner().get<1>() == b.max_corner().get<1>();
}

double Area(const Box& b) {
    return (b.max_corner().get<0>() - b.min_corner().get<0>() + 1) *
           (b.max_corner().get<1>() - b.min_corner().get<1>() + 1);
}

}  // namespace

/// Entries by the list's slot numbers, so a replaced region finds its entry at once.
struct CShapeIndex::Impl {
    struct Held {
        Value value;
        bool present = false;
        bool inTree = false;
        bool stale = false;  // its region was replaced after value.box was taken
        /// Where it sits in `unboxed` while present without a box. As wide as a slot
        /// number, so that it fits beside the flags and an entry stays 64 bytes.
        std::int32_t unboxedAt = 0;
    };
    Tree tree;
    std::vector<Held> held;
    std::size_t present = 0;
    /// Slots whose region was replaced since the last query; a query brings them in first.
    std::vector<std::int32_t> pending;
    /// Slots present without a box, so that a picture finds them without a walk.
    std::vector<std::int32_t> unboxed;
    /// By slot, the extent a stale entry's region now has, read when the shape told of it:
    /// the shape is at hand then, and a query after a move of everything need not visit
    /// each shape again. Apart from `held`, so that a drawing only loaded, whose regions
    /// were never replaced, does not carry it.
    std::vector<RECT> fresh;
    /// Where the tree's origin lies on the canvas: the tree and `held` keep their boxes
    /// less this. A move of every shape together (Select All and a drag) shifts it, and
    /// the tree stays as it was packed. Whole numbers, so doubles keep every sum exact.
    Point origin{0, 0};

    /// The box of `extent` in the tree's frame; false when it has no pixel.
    bool TreeBox(const RECT& extent, Box& box) const {
        if (!PixelBox(extent, box)) return false;
        box = Shifted(box, Point(-origin.get<0>(), -origin.get<1>()));
        return true;
    }

    Held Make(const Item& item, const RECT& extent) const {
        Held h;
        h.value.item = item;
        h.present = true;
        h.inTree = TreeBox(extent, h.value.box);
        return h;
    }
    Held Make(const Item& item) const { return Make(item, item.shape->GetHitExtent()); }
    /// A stale entry as its new region has it.
    Held Fresh(const Held& stale) const { return Make(stale.value.item, fresh[std::size_t(stale.value.item.slot)]); }

    Held& At(std::int32_t slot) {
        if (held.size() <= std::size_t(slot)) held.resize(std::size_t(slot) + 1);
        return held[std::size_t(slot)];
    }

    /// Puts `h` in the slot's place, keeping `unboxed` in step with what leaves and comes.
    void Replace(std::int32_t slot, Held h) {
        Held& old = held[std::size_t(slot)];
        if (old.present && !old.inTree) {
            const std::int32_t last = unboxed.back();
            unboxed[std::size_t(old.unboxedAt)] = last;
            held[std::size_t(last)].unboxedAt = old.unboxedAt;
            unboxed.pop_back();
        }
        if (h.present && !h.inTree) {
            h.unboxedAt = static_cast<std::int32_t>(unboxed.size());
            unboxed.push_back(slot);
        }
        held[std::size_t(slot)] = h;
    }

    void Repack() {
        std::vector<Value> packed;
        packed.reserve(present);
        for (Held& h : held) {
            if (!h.present) continue;
            if (h.stale) Replace(h.value.item.slot, Fresh(h));
            if (h.inTree) packed.push_back(h.value);
        }
        tree = Tree(packed.begin(), packed.end());
    }

    /// When most shapes' boxes moved by one offset, shifts the origin by it and puts
    /// right only the few that did not follow; false, with nothing changed, when too many
    /// did not for that to beat a repack.
    bool ShiftTogether() {
        // The offset is the first replaced box's move; entries that moved otherwise, and
        // boxed ones that stayed, are the misfits.
        bool found = false;
        Point by(0, 0);
        for (const std::int32_t slot : pending) {
            const Held& h = held[std::size_t(slot)];
            Box now;
            if (!h.present || !h.stale || !h.inTree || !TreeBox(fresh[std::size_t(slot)], now)) continue;
            const Point d(now.min_corner().get<0>() - h.value.box.min_corner().get<0>(),
                          now.min_corner().get<1>() - h.value.box.min_corner().get<1>());
            if (!SameBox(now, Shifted(h.value.box, d))) return false;  // not a move: no offset to share
            by = d;
            found = true;
            break;
        }
        if (!found) return false;
        std::vector<std::int32_t> misfits;
        for (const Held& h : held) {
            if (!h.present) continue;
            bool fits = !h.inTree;  // an entry outside the tree does not see the origin
            if (h.stale) {
                Box now;
                const bool boxed = TreeBox(fresh[std::size_t(h.value.item.slot)], now);
                fits = h.inTree ? boxed && SameBox(now, Shifted(h.value.box, by)) : !boxed;
            }
            if (fits) continue;
            misfits.push_back(h.value.item.slot);
            if (misfits.size() * kRepackShare > present) return false;
        }
        origin = Point(origin.get<0>() + by.get<0>(), origin.get<1>() + by.get<1>());
        for (const std::int32_t slot : misfits) {
            Held& h = held[std::size_t(slot)];
            if (h.inTree) tree.remove(h.value);  // the box it went in with, in the tree's frame
            Replace(slot, h.stale ? Fresh(h) : Make(h.value.item));
            if (h.inTree) tree.insert(h.value);
        }
        // The rest moved with the origin: their boxes in the tree's frame stand.
        for (const std::int32_t slot : pending) held[std::size_t(slot)].stale = false;
        return true;
    }

    /// Every query first takes in the replaced regions, so no answer sees an old box.
    void Flush() {
        if (pending.empty()) return;
        if (pending.size() * kRepackShare > present) {
            if (!ShiftTogether()) Repack();
        } else {
            for (const std::int32_t slot : pending) {
                Held& h = held[std::size_t(slot)];
                if (!h.present || !h.stale) continue;
                if (h.inTree) tree.remove(h.value);
                Replace(slot, Fresh(h));
                if (h.inTree) tree.insert(h.value);
            }
        }
        pending.clear();
    }
};

CShapeIndex::CShapeIndex() : m_pImpl(std::make_unique<Impl>()) {}

CShapeIndex::~CShapeIndex() { Clear(); }

void CShapeIndex::Insert(const Item& item) {
    item.shape->SetRegionWatcher(this, item.slot);
    m_pImpl->At(item.slot);
    m_pImpl->Replace(item.slot, m_pImpl->Make(item));
    ++m_pImpl->present;
    const Impl::Held& h = m_pImpl->held[std::size_t(item.slot)];
    if (h.inTree) m_pImpl->tree.insert(h.value);
}

void CShapeIndex::InsertMany(const std::vector<Item>& items) {
    if (m_pImpl->present != 0) {
        for (const Item& item : items) Insert(item);
        return;
    }
    std::vector<Value> packed;
    packed.reserve(items.size());
    for (const Item& item : items) {
        item.shape->SetRegionWatcher(this, item.slot);
        m_pImpl->At(item.slot);
        m_pImpl->Replace(item.slot, m_pImpl->Make(item));
        ++m_pImpl->present;
        const Impl::Held& h = m_pImpl->held[std::size_t(item.slot)];
        if (h.inTree) packed.push_back(h.value);
    }
    m_pImpl->tree = Tree(packed.begin(), packed.end());
}

void CShapeIndex::Erase(const Item& item) {
    if (m_pImpl->held.size() <= std::size_t(item.slot)) return;
    Impl::Held& h = m_pImpl->held[std::size_t(item.slot)];
    if (!h.present || h.value.item.shape != item.shape) return;
    if (h.inTree) m_pImpl->tree.remove(h.value);  // the box it went in with, stale or not
    if (item.shape->GetRegionWatcher() == this) item.shape->SetRegionWatcher(nullptr);
    m_pImpl->Replace(item.slot, {});
    --m_pImpl->present;
}

void CShapeIndex::Clear() {
    for (Impl::Held& h : m_pImpl->held) {
        if (h.present && h.value.item.shape->GetRegionWatcher() == this) h.value.item.shape->SetRegionWatcher(nullptr);
    }
    m_pImpl->held.clear();
    m_pImpl->present = 0;
    m_pImpl->pending.clear();
    m_pImpl->unboxed.clear();
    m_pImpl->fresh = {};
    m_pImpl->tree.clear();
    m_pImpl->origin = Point(0, 0);
}

void CShapeIndex::RegionReplaced(CShape& shape, std::int32_t slot) {
    if (m_pImpl->held.size() <= std::size_t(slot)) return;
    Impl::Held& h = m_pImpl->held[std::size_t(slot)];
    if (!h.present || h.value.item.shape != &shape) return;
    std::vector<RECT>& fresh = m_pImpl->fresh;
    if (fresh.size() < m_pImpl->held.size()) fresh.resize(m_pImpl->held.size());
    fresh[std::size_t(slot)] = shape.GetHitExtent();
    if (h.stale) return;
    h.stale = true;
    m_pImpl->pending.push_back(slot);
}
void CShapeIndex::QueryPoint(int x, int y, std::vector<Item>& out) const {
    m_pImpl->Flush();
    const Point o = m_pImpl->origin;
    const Box at(Point(x - o.get<0>(), y - o.get<1>()), Point(x - o.get<0>(), y - o.get<1>()));
    m_pImpl->tree.query(bgi::intersects(at),
                        boost::make_function_output_iterator([&out](const Value& v) { out.push_back(v.item); }));
}

void CShapeIndex::QueryRect(const RECT& rect, std::vector<Item>& out) const {
    m_pImpl->Flush();
    Box box;
    if (!m_pImpl->TreeBox(rect, box)) return;
    m_pImpl->tree.query(bgi::intersects(box),
                        boost::make_function_output_iterator([&out](const Value& v) { out.push_back(v.item); }));
}

void CShapeIndex::QueryUnboxed(std::vector<Item>& out) const {
    m_pImpl->Flush();
    for (const std::int32_t slot : m_pImpl->unboxed) out.push_back(m_pImpl->held[std::size_t(slot)].value.item);
}

bool CShapeIndex::CoversMostOf(const RECT& rect) const {
    m_pImpl->Flush();
    Box box;
    if (m_pImpl->tree.empty() || !m_pImpl->TreeBox(rect, box)) return false;
    const Box all = m_pImpl->tree.bounds();
    Box common;
    if (!bg::intersection(box, all, common)) return false;
    return Area(common) >= kMostOfTheArea * Area(all);
}
