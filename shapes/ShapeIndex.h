#pragma once
// A spatial index over the hit extents of the shapes in one list, so that a hit test
// looks at the few shapes near the pointer instead of the whole drawing.
//
// It indexes what a hit test can answer, not the vertices: each shape's box is the extent
// of its current hit region (CRegion::Extent), which changes only when the region is
// replaced or shifted, and only CShape does either. The index is the watcher of every
// shape it holds and hears of each change, so moves, vertex drags, resizes, undo and redo,
// which all end in a region rebuild or shift, keep it in step by construction; it takes
// the news in at the next query. A drag that has moved the vertices but not yet rebuilt
// the region leaves the box where the region still is, as a hit test sees it. The box only filters: the
// caller's exact region test decides. When most boxes moved by one offset (Select All and
// a drag), the index shifts its frame by it instead of packing its tree again.
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/Types.h"
#include "shapes/Shape.h"

class CShapeIndex final : public CRegionWatcher {
public:
    CShapeIndex();
    ~CShapeIndex();
    CShapeIndex(const CShapeIndex&) = delete;
    CShapeIndex& operator=(const CShapeIndex&) = delete;

    /// One entry of the list: the shape, the list's slot for it (its number stays while
    /// the shape is in the list) and its stacking key (larger = nearer the head).
    struct Item {
        CShape* shape = nullptr;
        std::int32_t slot = 0;
        std::int64_t key = 0;
    };

    /// Takes a shape in and watches it; the caller has made sure nothing else watches it.
    void Insert(const Item& item);
    /// Many at once: into an empty index they are packed in one step.
    void InsertMany(const std::vector<Item>& items);
    void Erase(const Item& item);
    /// Forgets every shape and stops watching them.
    void Clear();

    /// The entries whose extent holds the pixel (x, y), in no particular order.
    void QueryPoint(int x, int y, std::vector<Item>& out) const;
    /// The entries whose extent meets `rect` (right and bottom excluded), in no order.
    void QueryRect(const RECT& rect, std::vector<Item>& out) const;
    /// The entries the index holds without an extent (no region, or an empty one), in no
    /// order: a picture cannot leave them out, since their outlines may still draw.
    void QueryUnboxed(std::vector<Item>& out) const;
    /// True when `rect` covers so much of the indexed area that walking the list in order
    /// is cheaper than querying and sorting.
    bool CoversMostOf(const RECT& rect) const;

    void RegionReplaced(CShape& shape, std::int32_t slot) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
