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
#include <cstddef>
#include <iterator>
#include <list>
#include <memory>
#include <unordered_map>

#include "shapes/Shape.h"

using ShapePtr = std::shared_ptr<CShape>;

class CShapeList {
public:
    using List = std::list<ShapePtr>;
    using iterator = List::iterator;
    using const_iterator = List::const_iterator;

    CShapeList() = default;
    CShapeList(const CShapeList& other) { for (const auto& s : other) AddTail(s); }
    CShapeList& operator=(const CShapeList& other) {
        if (this != &other) { RemoveAll(); for (const auto& s : other) AddTail(s); }
        return *this;
    }
    CShapeList(CShapeList&&) = default;
    CShapeList& operator=(CShapeList&&) = default;

    bool AddHead(const ShapePtr& shape) {
        if (!shape || Contains(shape.get())) return false;
        m_list.push_front(shape);
        m_index.emplace(shape.get(), m_list.begin());
        return true;
    }
    bool AddTail(const ShapePtr& shape) {
        if (!shape || Contains(shape.get())) return false;
        m_list.push_back(shape);
        m_index.emplace(shape.get(), std::prev(m_list.end()));
        return true;
    }
    /// Inserts `shapes` at the head keeping their order: the first becomes the head.
    /// Shapes already in the list stay where they are.
    template <class Range>
    void AddHeadKeepOrder(const Range& shapes) {
        auto pos = m_list.begin();
        for (const auto& s : shapes) {
            if (!s || Contains(s.get())) continue;
            auto it = m_list.insert(pos, s);
            m_index.emplace(s.get(), it);
        }
    }
    /// Unlinks `shape`; false when it is not in the list. The shape itself lives on while
    /// anything else holds it.
    bool Remove(const CShape* shape) {
        auto found = m_index.find(shape);
        if (found == m_index.end()) return false;
        m_list.erase(found->second);
        m_index.erase(found);
        return true;
    }
    void RemoveAll() { m_list.clear(); m_index.clear(); }

    bool Contains(const CShape* shape) const { return m_index.count(shape) != 0; }
    /// Position from the head, or -1.
    int IndexOf(const CShape* shape) const {
        int i = 0;
        for (const auto& s : m_list) { if (s.get() == shape) return i; ++i; }
        return -1;
    }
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

    // Walks from the head; rbegin/rend walk from the tail.
    iterator begin() { return m_list.begin(); }
    iterator end() { return m_list.end(); }
    const_iterator begin() const { return m_list.begin(); }
    const_iterator end() const { return m_list.end(); }
    auto rbegin() const { return m_list.rbegin(); }
    auto rend() const { return m_list.rend(); }

private:
    List m_list;
    std::unordered_map<const CShape*, iterator> m_index;
};
