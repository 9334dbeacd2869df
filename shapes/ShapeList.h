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
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shapes/Shape.h"
#include "shapes/ShapeIndex.h"

using ShapePtr = std::shared_ptr<CShape>;

class CShapeList {
public:
    using List = std::list<ShapePtr>;
    using iterator = List::iterator;
    using const_iterator = List::const_iterator;

    CShapeList() = default;
    ~CShapeList() { RemoveAll(); }
    /// A copy holds the same shapes in the same order, without an index.
    CShapeList(const CShapeList& other) { for (const auto& s : other) AddTail(s); }
    CShapeList& operator=(const CShapeList& other) {
        if (this != &other) { RemoveAll(); for (const auto& s : other) AddTail(s); }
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
        items.reserve(m_list.size());
        for (auto it = m_list.begin(); it != m_list.end(); ++it) items.push_back({&*it, m_entries.at(it->get()).key});
        m_pIndex->InsertMany(items);
    }
    bool HasIndex() const { return m_pIndex != nullptr; }

    /// False, and the list unchanged, when the shape is already in it (or, for an indexed
    /// list, when another document's index holds it).
    bool AddHead(const ShapePtr& shape) {
        if (!shape || Contains(shape.get())) return false;
        return Link(m_list.begin(), shape, ++m_nHeadKey);
    }
    bool AddTail(const ShapePtr& shape) {
        if (!shape || Contains(shape.get())) return false;
        return Link(m_list.end(), shape, m_nTailKey--);
    }
    /// Inserts `shapes` at the head keeping their order: the first becomes the head.
    /// Shapes already in the list stay where they are.
    template <class Range>
    void AddHeadKeepOrder(const Range& shapes) {
        const auto oldHead = m_list.begin();
        std::vector<iterator> linked;
        for (const auto& s : shapes) {
            if (!s || Contains(s.get()) || !MayIndex(*s)) continue;
            const auto at = m_list.insert(oldHead, s);
            m_entries.emplace(s.get(), Entry{at, 0});
            linked.push_back(at);
        }
        // The last of them sits just above the old head and the first on top, so the
        // keys rise from the last to the first.
        std::vector<CShapeIndex::Item> items;
        items.reserve(linked.size());
        for (auto it = linked.rbegin(); it != linked.rend(); ++it) {
            const std::int64_t key = ++m_nHeadKey;
            m_entries.at((*it)->get()).key = key;
            items.push_back({&**it, key});
        }
        if (m_pIndex) m_pIndex->InsertMany(items);
    }
    /// Unlinks `shape`; false when it is not in the list. The shape itself lives on while
    /// anything else holds it.
    bool Remove(const CShape* shape) {
        auto found = m_entries.find(shape);
        if (found == m_entries.end()) return false;
        if (m_pIndex) m_pIndex->Erase(shape);
        m_list.erase(found->second.it);
        m_entries.erase(found);
        return true;
    }
    void RemoveAll() {
        if (m_pIndex) m_pIndex->Clear();
        m_list.clear();
        m_entries.clear();
    }

    bool Contains(const CShape* shape) const { return m_entries.count(shape) != 0; }
    /// The entry at index `i` counted from the head, or null.
    ShapePtr GetAt(int i) const {
        if (i < 0 || i >= GetCount()) return nullptr;
        auto it = m_list.begin();
        std::advance(it, i);
        return *it;
    }
    ShapePtr GetHead() const { return m_list.empty() ? nullptr : m_list.front(); }
    ShapePtr GetTail() const { return m_list.empty() ? nullptr : m_list.back(); }
    int GetCount() const { return static_cast<int>(m_list.size()); }
    bool IsEmpty() const { return m_list.empty(); }

    /// The first shape from the head whose region holds (x, y), or null.
    ShapePtr FindAt(int x, int y) const {
        if (!m_pIndex) {
            for (const ShapePtr& shape : m_list)
                if (shape->HitTest(x, y)) return shape;
            return nullptr;
        }
        std::vector<CShapeIndex::Item> near;
        m_pIndex->QueryPoint(x, y, near);
        SortHeadFirst(near);
        for (const CShapeIndex::Item& item : near)
            if ((*item.shape)->HitTest(x, y)) return *item.shape;
        return nullptr;
    }
    /// The shapes, head first, that may meet `rect`: every shape whose HitTestRect(rect)
    /// is true is among them, in list order. Without an index that is every shape.
    std::vector<ShapePtr> Candidates(const RECT& rect) const {
        if (!m_pIndex) return std::vector<ShapePtr>(m_list.begin(), m_list.end());
        std::vector<ShapePtr> out;
        if (m_pIndex->CoversMostOf(rect)) {
            // Most shapes qualify: a walk in list order beats sorting the query's answer.
            out.reserve(m_list.size());
            for (const ShapePtr& shape : m_list)
                if (MayMeet(shape->GetHitExtent(), rect)) out.push_back(shape);
            return out;
        }
        std::vector<CShapeIndex::Item> near;
        m_pIndex->QueryRect(rect, near);
        SortHeadFirst(near);
        out.reserve(near.size());
        for (const CShapeIndex::Item& item : near) out.push_back(*item.shape);
        return out;
    }

    // Walks from the head; rbegin/rend walk from the tail.
    iterator begin() { return m_list.begin(); }
    iterator end() { return m_list.end(); }
    const_iterator begin() const { return m_list.begin(); }
    const_iterator end() const { return m_list.end(); }
    auto rbegin() const { return m_list.rbegin(); }
    auto rend() const { return m_list.rend(); }

private:
    /// Where a shape sits, and its stacking key. The list only ever grows at its two ends,
    /// so head inserts take rising keys and tail inserts falling ones, and the keys
    /// always fall from head to tail: sorting by key restores list order.
    struct Entry {
        iterator it;
        std::int64_t key;
    };

    /// A shape can be in one indexed list at a time: its region has one watcher.
    bool MayIndex(const CShape& shape) const {
        return !m_pIndex || !shape.GetRegionWatcher() || shape.GetRegionWatcher() == m_pIndex.get();
    }

    bool Link(iterator pos, const ShapePtr& shape, std::int64_t key) {
        if (!MayIndex(*shape)) return false;
        const auto at = m_list.insert(pos, shape);
        if (m_pIndex) m_pIndex->Insert({&*at, key});
        m_entries.emplace(shape.get(), Entry{at, key});
        return true;
    }

    static void SortHeadFirst(std::vector<CShapeIndex::Item>& items) {
        std::sort(items.begin(), items.end(),
                  [](const CShapeIndex::Item& a, const CShapeIndex::Item& b) { return a.key > b.key; });
    }

    static bool MayMeet(const RECT& extent, const RECT& rect) {
        return extent.left < extent.right && extent.top < extent.bottom && extent.left < rect.right &&
               rect.left < extent.right && extent.top < rect.bottom && rect.top < extent.bottom;
    }

    void TakeOver(CShapeList& other) {
        m_list = std::move(other.m_list);
        m_entries = std::move(other.m_entries);
        m_pIndex = std::move(other.m_pIndex);
        m_nHeadKey = other.m_nHeadKey;
        m_nTailKey = other.m_nTailKey;
        other.m_list.clear();
        other.m_entries.clear();
    }

    List m_list;
    std::unordered_map<const CShape*, Entry> m_entries;
    std::unique_ptr<CShapeIndex> m_pIndex;
    std::int64_t m_nHeadKey = 0;
    std::int64_t m_nTailKey = 0;
};
