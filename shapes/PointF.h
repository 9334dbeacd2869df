#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "framework/core/Types.h"

class CArchive;

/// A point of the canvas in single-precision pixels.
struct CPointF {
    float x = 0.0f;
    float y = 0.0f;

    friend CPointF operator+(CPointF a, CPointF b) { return {a.x + b.x, a.y + b.y}; }
    friend CPointF operator-(CPointF a, CPointF b) { return {a.x - b.x, a.y - b.y}; }
    friend bool operator==(CPointF a, CPointF b) = default;
};

/// Truncates each coordinate toward zero (saturating; NaN gives 0).
inline POINT ToInt(CPointF p) { return {TruncToInt(p.x), TruncToInt(p.y)}; }

void WritePoint(CArchive& ar, CPointF p);
bool ReadPoint(CArchive& ar, CPointF& p);

/// The ordered vertices of a shape, owned by value.
class CVertexList {
public:
    void AddTail(CPointF p) { m_v.push_back(p); }
    void AddHead(CPointF p) { m_v.insert(m_v.begin(), p); }
    void RemoveAll() { m_v.clear(); }
    /// Takes over `vertices` as the whole list, without copying them.
    void Assign(std::vector<CPointF>&& vertices) { m_v = std::move(vertices); }
    /// Copies `vertices` as the whole list, into the room the list already has.
    void Assign(const std::vector<CPointF>& vertices) { m_v.assign(vertices.begin(), vertices.end()); }
    int GetCount() const { return static_cast<int>(m_v.size()); }
    /// The vertex at `i`, or null when `i` is outside 0..count-1.
    CPointF* GetAt(int i) { return i >= 0 && i < GetCount() ? &m_v[std::size_t(i)] : nullptr; }
    const CPointF* GetAt(int i) const { return i >= 0 && i < GetCount() ? &m_v[std::size_t(i)] : nullptr; }
    void Reserve(std::size_t n) { m_v.reserve(n); }

    const CPointF* data() const { return m_v.data(); }
    auto begin() { return m_v.begin(); }
    auto end() { return m_v.end(); }
    auto begin() const { return m_v.begin(); }
    auto end() const { return m_v.end(); }

private:
    std::vector<CPointF> m_v;
};
