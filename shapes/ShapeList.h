#pragma once
// Ordered lists of shapes: the document's stack and the view's selection and clipboard.
//
// Ownership rule, written down once: every list holds std::shared_ptr<CShape>. A shape
// lives exactly as long as some list, history record or view member refers to it, and is
// destroyed once, by the last reference going away. Taking a shape out of a list therefore
// never destroys a shape that anything else still holds, and no list can ever refer to a
// destroyed shape, whatever another view of the same document does.
//
// A list never holds the same shape twice: AddHead and AddTail of a shape that is already
// in the list leave the list as it is and return false.
//
// The document's list also keeps a spatial index (EnableIndex) that every insert and
// removal updates and that hears of every region rebuild of its shapes, so FindAt and
// Candidates answer exactly as a walk of the whole list would.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <ranges>
#include <utility>
#include <vector>

#include "shapes/Shape.h"
#include "shapes/ShapeIndex.h"

using ShapePtr = std::shared_ptr<CShape>;

/// Which slot of a list holds a shape: open addressing with linear probing, so that
/// adding and finding a shape allocate nothing per entry (a selection of a whole large
/// drawing is built and dropped on every rubber band).
class CShapeSlotTable {
public:
    static constexpr std::int32_t kNone = -1;

    std::int32_t Find(const CShape* shape) const {
        if (m_cells.empty()) return kNone;
        for (std::size_t i = Home(shape);; i = (i + 1) & Mask()) {
            if (m_cells[i].shape == shape) return m_cells[i].slot;
            if (!m_cells[i].shape) return kNone;
        }
    }
    /// `shape` must not be in the table yet.
    void Insert(const CShape* shape, std::int32_t slot) {
        if ((m_nUsed + 1) * kLoadDivisor > m_cells.size() * kLoadMultiplier) Grow();
        std::size_t i = Home(shape);
        while (m_cells[i].shape) i = (i + 1) & Mask();
        m_cells[i] = {shape, slot};
        ++m_nUsed;
    }
    void Erase(const CShape* shape) {
        if (m_cells.empty()) return;
        std::size_t i = Home(shape);
        while (m_cells[i].shape != shape) {
            if (!m_cells[i].shape) return;
            i = (i + 1) & Mask();
        }
        // Shift later cells of the probe run back over the hole, so no tombstones build up.
        for (std::size_t j = (i + 1) & Mask(); m_cells[j].shape; j = (j + 1) & Mask()) {
            const std::size_t home = Home(m_cells[j].shape);
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays) continue;
            m_cells[i] = m_cells[j];
            i = j;
        }
        m_cells[i] = {};
        --m_nUsed;
    }
    /// Room for `count` entries without growing on the way.
    void Reserve(std::size_t count) {
        std::size_t cells = m_cells.empty() ? kFirstCells : m_cells.size();
        while (count * kLoadDivisor > cells * kLoadMultiplier) cells *= 2;
        if (cells > m_cells.size()) Rehash(cells);
    }
    void Clear() {
        if (m_nUsed == 0) return;
        std::fill(m_cells.begin(), m_cells.end(), Cell{});
        m_nUsed = 0;
    }

private:
    struct Cell {
        const CShape* shape = nullptr;
        std::int32_t slot = kNone;
    };
    /// At most 1/2 full.
    static constexpr std::size_t kLoadMultiplier = 1;
    static constexpr std::size_t kLoadDivisor = 2;
    static constexpr std::size_t kFirstCells = 16;

    std::size_t Mask() const { return m_cells.size() - 1; }
    std::size_t Home(const CShape* shape) const {
        // Fibonacci hashing of the address; the low bits of a heap address carry little.
        constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;
        const auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(shape));
        return static_cast<std::size_t>((v * kGolden) >> 32) & Mask();
    }
    void Grow() { Rehash(m_cells.empty() ? kFirstCells : m_cells.size() * 2); }
    void Rehash(std::size_t cells) {
        std::vector<Cell> old = std::move(m_cells);
        m_cells.assign(cells, Cell{});
        m_nUsed = 0;
        for (const Cell& c : old)
            if (c.shape) Insert(c.shape, c.slot);
    }

    std::vector<Cell> m_cells;  // size a power of two
    std::size_t m_nUsed = 0;
};

class CShapeList {
    struct Node;

public:
    static constexpr std::int32_t kNone = CShapeSlotTable::kNone;

    /// Walks the list; it stays valid while other entries come and go, as a linked
    /// list's would, but the reference it yields does not outlive an insertion.
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = ShapePtr;
        using difference_type = std::ptrdiff_t;
        using pointer = const ShapePtr*;
        using reference = const ShapePtr&;

        const_iterator() = default;
        reference operator*() const { return m_pList->m_nodes[std::size_t(m_nAt)].shape; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            m_nAt = m_pList->m_nodes[std::size_t(m_nAt)].next;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        const_iterator& operator--() {
            m_nAt = m_nAt == kNone ? m_pList->m_nTail : m_pList->m_nodes[std::size_t(m_nAt)].prev;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator was = *this;
            --*this;
            return was;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.m_nAt == b.m_nAt && a.m_pList == b.m_pList;
        }

    private:
        friend class CShapeList;
        const_iterator(const CShapeList* list, std::int32_t at) : m_pList(list), m_nAt(at) {}
        const CShapeList* m_pList = nullptr;
        std::int32_t m_nAt = kNone;
    };
    /// Entries are not replaced in place: that would bypass the list's bookkeeping.
    using iterator = const_iterator;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    CShapeList() = default;
    ~CShapeList() { RemoveAll(); }
    /// A copy holds the same shapes in the same order, without an index. It takes the
    /// entries and their table as they are: Select All copies a whole drawing.
    CShapeList(const CShapeList& other) { CopyEntries(other); }
    CShapeList& operator=(const CShapeList& other) {
        if (this == &other) return *this;
        // An indexed list keeps its index, which learns each shape as it comes.
        if (m_pIndex) {
            RemoveAll();
            for (const auto& s : other) AddTail(s);
        } else {
            // The copy writes every entry and the whole table: clearing them first (Select
            // All over a selected large drawing) would only walk them once more.
            CopyEntries(other);
        }
        return *this;
    }
    CShapeList(CShapeList&& other) noexcept { TakeOver(other); }
    CShapeList& operator=(CShapeList&& other) noexcept {
        if (this != &other) {
            RemoveAll();
            m_pIndex.reset();
            TakeOver(other);
        }
        return *this;
    }

    /// Keeps a spatial index over the shapes from now on, for FindAt and Candidates. Only
    /// the document's list needs one; the index watches each shape's region while the
    /// shape is in the list.
    void EnableIndex() {
        if (m_pIndex) return;
        m_pIndex = std::make_unique<CShapeIndex>();
        std::vector<CShapeIndex::Item> items;
        items.reserve(std::size_t(m_nCount));
        for (std::int32_t at = m_nHead; at != kNone; at = m_nodes[std::size_t(at)].next) items.push_back(ItemAt(at));
        m_pIndex->InsertMany(items);
    }
    bool HasIndex() const { return m_pIndex != nullptr; }

    /// False, and the list unchanged, when the shape is already in it (or, for an indexed
    /// list, when another document's index holds it).
    bool AddHead(const ShapePtr& shape) {
        if (!shape || Contains(shape.get()) || !MayIndex(*shape)) return false;
        const std::int32_t at = Link(shape, kNone, m_nHead, ++m_nHeadKey);
        if (m_pIndex) m_pIndex->Insert(ItemAt(at));
        return true;
    }
    bool AddTail(const ShapePtr& shape) {
        if (!shape || Contains(shape.get()) || !MayIndex(*shape)) return false;
        const std::int32_t at = Link(shape, m_nTail, kNone, m_nTailKey--);
        if (m_pIndex) m_pIndex->Insert(ItemAt(at));
        return true;
    }
    /// Inserts `shapes` at the head keeping their order: the first becomes the head.
    /// Shapes already in the list stay where they are.
    template <class Range>
    void AddHeadKeepOrder(const Range& shapes) {
        const std::int32_t oldHead = m_nHead;
        std::vector<std::int32_t> linked;
        // A whole drawing comes in this way: its nodes are taken at their size, not doubled.
        if constexpr (std::ranges::sized_range<Range>) {
            // Growing by at least half each time: one shape at a time must not copy
            // every node each time.
            const std::size_t need = m_nodes.size() + std::size(shapes);
            if (need > m_nodes.capacity()) m_nodes.reserve(std::max(need, m_nodes.capacity() + m_nodes.capacity() / 2));
            linked.reserve(std::size(shapes));
        }
        for (const auto& s : shapes) {
            if (!s || Contains(s.get()) || !MayIndex(*s)) continue;
            const std::int32_t before = oldHead == kNone ? m_nTail : m_nodes[std::size_t(oldHead)].prev;
            linked.push_back(Link(s, before, oldHead, 0));
        }
        // The last of them sits just above the old head and the first on top, so the
        // keys rise from the last to the first.
        std::vector<CShapeIndex::Item> items;
        items.reserve(linked.size());
        for (auto it = linked.rbegin(); it != linked.rend(); ++it) {
            m_nodes[std::size_t(*it)].key = ++m_nHeadKey;
            items.push_back(ItemAt(*it));
        }
        if (m_pIndex) m_pIndex->InsertMany(items);
    }
    /// Unlinks `shape`; false when it is not in the list. The shape itself lives on while
    /// anything else holds it.
    bool Remove(const CShape* shape) {
        const std::int32_t at = m_slots.Find(shape);
        if (at == kNone) return false;
        if (m_pIndex) m_pIndex->Erase(ItemAt(at));
        Node& node = m_nodes[std::size_t(at)];
        (node.prev == kNone ? m_nHead : m_nodes[std::size_t(node.prev)].next) = node.next;
        (node.next == kNone ? m_nTail : m_nodes[std::size_t(node.next)].prev) = node.prev;
        m_slots.Erase(shape);
        node.shape.reset();
        node.prev = kNone;
        node.next = m_nFree;
        m_nFree = at;
        --m_nCount;
        return true;
    }
    void RemoveAll() {
        if (m_pIndex) m_pIndex->Clear();
        m_nodes.clear();
        m_slots.Clear();
        m_nHead = m_nTail = m_nFree = kNone;
        m_nCount = 0;
        m_fMaxTolerance = 0.0f;
    }

    /// Room for `count` entries, so that a run of AddTail grows nothing on the way.
    void Reserve(std::size_t count) {
        if (count > m_nodes.capacity()) m_nodes.reserve(count);
        m_slots.Reserve(count);
    }
    bool Contains(const CShape* shape) const { return m_slots.Find(shape) != kNone; }
    /// Contains(&shape), and for an indexed list without a lookup: its index watches
    /// exactly the shapes the list holds, and a shape has one watcher.
    bool Holds(const CShape& shape) const {
        return m_pIndex ? shape.GetRegionWatcher() == m_pIndex.get() : Contains(&shape);
    }
    /// The entry at index `i` counted from the head, or null.
    ShapePtr GetAt(int i) const {
        if (i < 0 || i >= GetCount()) return nullptr;
        auto it = begin();
        std::advance(it, i);
        return *it;
    }
    ShapePtr GetHead() const { return m_nHead == kNone ? nullptr : m_nodes[std::size_t(m_nHead)].shape; }
    ShapePtr GetTail() const { return m_nTail == kNone ? nullptr : m_nodes[std::size_t(m_nTail)].shape; }
    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    /// The first shape from the head hit at (x, y) at the view's `scale` (CShape::HitTest),
    /// or null.
    ShapePtr FindAt(int x, int y, float scale = 1.0f) const {
        // Zoomed out, an outline is hit farther from its segments than its region reaches:
        // up to the largest tolerance of any shape, in screen pixels. Zoomed in, at most
        // half a unit past the region.
        const double reach = scale >= 1.0f ? 1.0 : std::ceil(double(m_fMaxTolerance) / double(scale)) + 1.0;
        if (!m_pIndex || !(reach < kMaxIndexedReach)) {
            for (const ShapePtr& shape : *this)
                if (shape->HitTest(x, y, scale)) return shape;
            return nullptr;
        }
        std::vector<CShapeIndex::Item> near;
        if (scale == 1.0f) {
            m_pIndex->QueryPoint(x, y, near);
        } else {
            const int r = int(reach);
            m_pIndex->QueryRect(RECT{x - r, y - r, x + r + 1, y + r + 1}, near);
        }
        SortHeadFirst(near);
        for (const CShapeIndex::Item& item : near)
            if (item.shape->HitTest(x, y, scale)) return m_nodes[std::size_t(item.slot)].shape;
        return nullptr;
    }
    /// The shapes, head first, that may meet `rect`: every shape whose HitTestRect(rect)
    /// is true is among them, in list order. Without an index that is every shape. The
    /// references hold until the list next changes; they spare a large band touching
    /// every shape's reference count once more.
    std::vector<std::reference_wrapper<const ShapePtr>> Candidates(const RECT& rect) const {
        std::vector<std::reference_wrapper<const ShapePtr>> out;
        if (!m_pIndex || m_pIndex->CoversMostOf(rect)) {
            // Most shapes qualify: the whole list in order beats sorting the query's answer,
            // and the exact test the caller makes rejects the rest.
            out.reserve(std::size_t(m_nCount));
            for (const ShapePtr& shape : *this) out.emplace_back(shape);
            return out;
        }
        std::vector<CShapeIndex::Item> near;
        m_pIndex->QueryRect(rect, near);
        SortHeadFirst(near);
        out.reserve(near.size());
        for (const CShapeIndex::Item& item : near) out.emplace_back(m_nodes[std::size_t(item.slot)].shape);
        return out;
    }

    /// Where `shape` stands in the stack: larger is nearer the head. kNoKey when the shape
    /// is not in the list.
    static constexpr std::int64_t kNoKey = INT64_MIN;
    std::int64_t StackKey(const CShape* shape) const {
        const std::int32_t at = m_slots.Find(shape);
        return at == kNone ? kNoKey : m_nodes[std::size_t(at)].key;
    }
    /// The shape one place nearer the tail than `shape`, or null.
    CShape* Below(const CShape* shape) const {
        const std::int32_t at = m_slots.Find(shape);
        if (at == kNone) return nullptr;
        const std::int32_t next = m_nodes[std::size_t(at)].next;
        return next == kNone ? nullptr : m_nodes[std::size_t(next)].shape.get();
    }
    /// The shapes a picture of `rect` may need, tail first (the order they are drawn),
    /// each with its stacking key: those whose hit extent meets `rect`, and those the index
    /// holds without one. Without an index, or when `rect` covers most of the drawing,
    /// every shape.
    std::vector<CShapeIndex::Item> ForPicture(const RECT& rect) const {
        std::vector<CShapeIndex::Item> out;
        if (!m_pIndex || m_pIndex->CoversMostOf(rect)) {
            out.reserve(std::size_t(m_nCount));
            for (std::int32_t at = m_nTail; at != kNone; at = m_nodes[std::size_t(at)].prev) out.push_back(ItemAt(at));
            return out;
        }
        m_pIndex->QueryRect(rect, out);
        m_pIndex->QueryUnboxed(out);
        std::sort(out.begin(), out.end(),
                  [](const CShapeIndex::Item& a, const CShapeIndex::Item& b) { return a.key < b.key; });
        return out;
    }

    // Walks from the head; rbegin/rend walk from the tail.
    const_iterator begin() const { return {this, m_nHead}; }
    const_iterator end() const { return {this, kNone}; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

private:
    /// Past this reach in canvas units a point query would cover most of any canvas.
    static constexpr double kMaxIndexedReach = 4096.0;

    /// One entry, in a slot that keeps its number while the shape is in the list. The
    /// list only ever grows at its two ends (AddHeadKeepOrder too: its run goes in above
    /// the old head), so head inserts take rising keys and tail inserts falling ones, and
    /// the keys always fall from head to tail: sorting by key restores list order.
    struct Node {
        ShapePtr shape;
        std::int32_t prev = kNone;
        std::int32_t next = kNone;
        std::int64_t key = 0;
    };

    /// Links `shape` between `prev` and `next` (either may be kNone for an end).
    std::int32_t Link(const ShapePtr& shape, std::int32_t prev, std::int32_t next, std::int64_t key) {
        std::int32_t at = m_nFree;
        if (at != kNone) {
            m_nFree = m_nodes[std::size_t(at)].next;
        } else {
            at = static_cast<std::int32_t>(m_nodes.size());
            m_nodes.emplace_back();
        }
        Node& node = m_nodes[std::size_t(at)];
        node.shape = shape;
        node.prev = prev;
        node.next = next;
        node.key = key;
        (prev == kNone ? m_nHead : m_nodes[std::size_t(prev)].next) = at;
        (next == kNone ? m_nTail : m_nodes[std::size_t(next)].prev) = at;
        m_slots.Insert(shape.get(), at);
        ++m_nCount;
        // Never lowered while the list lives: a reach too large only costs candidates.
        if (shape->m_fHitTolerance > m_fMaxTolerance) m_fMaxTolerance = shape->m_fHitTolerance;
        return at;
    }

    CShapeIndex::Item ItemAt(std::int32_t at) const {
        const Node& node = m_nodes[std::size_t(at)];
        return {node.shape.get(), at, node.key};
    }

    /// A shape can be in one indexed list at a time: its region has one watcher.
    bool MayIndex(const CShape& shape) const {
        return !m_pIndex || !shape.GetRegionWatcher() || shape.GetRegionWatcher() == m_pIndex.get();
    }

    static void SortHeadFirst(std::vector<CShapeIndex::Item>& items) {
        if (items.size() < kRadixSortFrom) {
            std::sort(items.begin(), items.end(),
                      [](const CShapeIndex::Item& a, const CShapeIndex::Item& b) { return a.key > b.key; });
            return;
        }
        // A band's thousands of candidates: a pass for each byte in which the keys differ
        // beats comparing them. Each pass keeps the order the one before left within a
        // bucket, so the last one leaves them sorted by the whole distance below the top.
        std::int64_t highest = items.front().key;
        std::int64_t lowest = highest;
        for (const CShapeIndex::Item& item : items) {
            highest = std::max(highest, item.key);
            lowest = std::min(lowest, item.key);
        }
        const auto below = [highest](const CShapeIndex::Item& item) {
            return static_cast<std::uint64_t>(highest) - static_cast<std::uint64_t>(item.key);
        };
        const std::uint64_t span = static_cast<std::uint64_t>(highest) - static_cast<std::uint64_t>(lowest);
        std::vector<CShapeIndex::Item> sorted(items.size());
        for (unsigned shift = 0; shift < kKeyBits && (span >> shift) != 0; shift += kRadixBits) {
            std::size_t starts[kRadixBuckets + 1] = {};
            for (const CShapeIndex::Item& item : items) ++starts[((below(item) >> shift) & kRadixMask) + 1];
            for (std::size_t b = 0; b < kRadixBuckets; ++b) starts[b + 1] += starts[b];
            for (const CShapeIndex::Item& item : items) sorted[starts[(below(item) >> shift) & kRadixMask]++] = item;
            items.swap(sorted);
        }
    }
    static constexpr std::size_t kRadixSortFrom = 256;
    static constexpr unsigned kRadixBits = 8;
    static constexpr std::size_t kRadixBuckets = std::size_t(1) << kRadixBits;
    static constexpr std::uint64_t kRadixMask = kRadixBuckets - 1;
    static constexpr unsigned kKeyBits = 64;

    /// The links, counts and keys of `other`, beside its nodes and slots.
    void CopyLinks(const CShapeList& other) {
        m_nHead = other.m_nHead;
        m_nTail = other.m_nTail;
        m_nFree = other.m_nFree;
        m_nCount = other.m_nCount;
        m_nHeadKey = other.m_nHeadKey;
        m_nTailKey = other.m_nTailKey;
        m_fMaxTolerance = other.m_fMaxTolerance;
    }

    void CopyEntries(const CShapeList& other) {
        m_nodes = other.m_nodes;
        m_slots = other.m_slots;
        CopyLinks(other);
    }

    void TakeOver(CShapeList& other) {
        m_nodes = std::move(other.m_nodes);
        m_slots = std::move(other.m_slots);
        m_pIndex = std::move(other.m_pIndex);
        CopyLinks(other);
        other.m_fMaxTolerance = 0.0f;
        other.m_nodes.clear();
        other.m_slots = {};
        other.m_nHead = other.m_nTail = other.m_nFree = kNone;
        other.m_nCount = 0;
    }

    std::vector<Node> m_nodes;
    CShapeSlotTable m_slots;
    std::unique_ptr<CShapeIndex> m_pIndex;
    std::int32_t m_nHead = kNone;
    std::int32_t m_nTail = kNone;
    std::int32_t m_nFree = kNone;  // free slots, chained through next
    int m_nCount = 0;
    std::int64_t m_nHeadKey = 0;
    /// The largest hit tolerance of any shape linked since the list was last emptied.
    float m_fMaxTolerance = 0.0f;
    std::int64_t m_nTailKey = 0;
};
