// Commands on the selection as a whole: Duplicate, one-step stacking, quarter turns and
// mirrors about the selection's box, alignment and distribution. Each is one step; the
// geometry ones work each shape's "after" state out on a scratch copy, as Properties does.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

#include "document/ZarvoDoc.h"
#include "editing/EditContext.h"
#include "shapes/ShapeFactory.h"

namespace {

constexpr double kQuarterTurn = 90.0;
constexpr float kHalf = 0.5f;
/// Distribution needs two shapes that stay put and one between them.
constexpr std::size_t kDistributeMinimum = 3;

/// The selected shapes that are in the document, front first.
std::vector<ShapePtr> SelectedInOrder(const CZarvoDoc* doc, const CShapeList& selection) {
    std::vector<ShapePtr> shapes;
    if (!doc) return shapes;
    for (const ShapePtr& shape : doc->m_shapes)
        if (selection.Contains(shape.get())) shapes.push_back(shape);
    return shapes;
}

/// Moves every vertex and the box by a fractional offset, as CShape::Move does by whole units.
void MoveBy(CShape& shape, CPointF offset) {
    for (CPointF& v : shape.m_vertices) v = v + offset;
    shape.m_ptBoundsMin = shape.m_ptBoundsMin + offset;
    shape.m_ptBoundsMax = shape.m_ptBoundsMax + offset;
}

/// Writes to `shape` the same map of each point, keeping the box's extent about the moved
/// centre: the box is the shape's unturned extent and the angle says how it is turned.
void MapShape(CShape& shape, const std::function<CPointF(CPointF)>& map) {
    const CPointF halfSize{(shape.m_ptBoundsMax.x - shape.m_ptBoundsMin.x) * kHalf,
                           (shape.m_ptBoundsMax.y - shape.m_ptBoundsMin.y) * kHalf};
    const CPointF centre = map({(shape.m_ptBoundsMin.x + shape.m_ptBoundsMax.x) * kHalf,
                                (shape.m_ptBoundsMin.y + shape.m_ptBoundsMax.y) * kHalf});
    for (CPointF& v : shape.m_vertices) v = map(v);
    shape.m_ptBoundsMin = {centre.x - halfSize.x, centre.y - halfSize.y};
    shape.m_ptBoundsMax = {centre.x + halfSize.x, centre.y + halfSize.y};
}

}  // namespace

std::optional<CBoxF> ShapeBox(const CShape& shape) {
    // The vertices are where the shape is drawn, turned or not.
    auto it = shape.m_vertices.begin();
    if (it == shape.m_vertices.end()) return CBoxF{shape.m_ptBoundsMin, shape.m_ptBoundsMax};
    CBoxF box{*it, *it};
    for (++it; it != shape.m_vertices.end(); ++it) {
        box.min.x = std::min(box.min.x, it->x);
        box.min.y = std::min(box.min.y, it->y);
        box.max.x = std::max(box.max.x, it->x);
        box.max.y = std::max(box.max.y, it->y);
    }
    if (!std::isfinite(box.min.x) || !std::isfinite(box.min.y) || !std::isfinite(box.max.x) ||
        !std::isfinite(box.max.y))
        return std::nullopt;
    return box;
}

std::optional<CBoxF> CEditContext::SelectionBox() const {
    std::optional<CBoxF> all;
    for (const ShapePtr& shape : SelectedInOrder(Document(), m_selection)) {
        const std::optional<CBoxF> box = ShapeBox(*shape);
        if (!box) continue;
        if (!all) {
            all = box;
            continue;
        }
        all->min.x = std::min(all->min.x, box->min.x);
        all->min.y = std::min(all->min.y, box->min.y);
        all->max.x = std::max(all->max.x, box->max.x);
        all->max.y = std::max(all->max.y, box->max.y);
    }
    return all;
}

bool CEditContext::CanArrange(std::size_t minimum) const {
    return SelectedInOrder(Document(), m_selection).size() >= minimum;
}

void CEditContext::OnDuplicate() {
    CZarvoDoc* doc = Document();
    const std::vector<ShapePtr> sources = SelectedInOrder(doc, m_selection);
    if (sources.empty()) return;
    // The copies keep the originals' stacking among themselves, all in front of the drawing.
    std::vector<ShapePtr> copies;
    for (const ShapePtr& source : sources) {
        ShapePtr copy = CreateShape(source->m_nKind, source.get());
        if (!copy) continue;
        copy->Move(kPasteOffsetX, kPasteOffsetY);
        copy->RebuildRegion();
        copies.push_back(std::move(copy));
    }
    AddShapes(std::move(copies));
    m_pCurShape = m_selection.IsEmpty() ? nullptr : m_selection.GetHead();
    m_nState = STATE_SELECTED;
}

void CEditContext::OnRaiseOrLower(bool raise) {
    CZarvoDoc* doc = Document();
    if (!doc || m_selection.IsEmpty()) return;
    std::vector<ShapePtr> before = doc->Order();
    std::vector<ShapePtr> after = before;
    std::vector<ShapePtr> moved;
    const std::size_t count = after.size();
    auto selected = [this](const ShapePtr& shape) { return m_selection.Contains(shape.get()); };
    // A selected shape passes the unselected one next to it; a run of selected shapes
    // passes it together, keeping its own order.
    if (raise) {
        for (std::size_t i = 1; i < count; ++i)
            if (selected(after[i]) && !selected(after[i - 1])) std::swap(after[i], after[i - 1]);
    } else {
        for (std::size_t i = count - 1; i-- > 0;)
            if (selected(after[i]) && !selected(after[i + 1])) std::swap(after[i], after[i + 1]);
    }
    if (after == before) return;
    for (const ShapePtr& shape : before)
        if (selected(shape)) moved.push_back(shape);
    Push(std::make_unique<COrderRecord>(raise ? EDIT_RAISE : EDIT_LOWER, std::move(moved), std::move(before),
                                        std::move(after)));
}

bool CEditContext::PushGeometry(EditKind kind, const std::vector<ShapePtr>& shapes,
                                const std::vector<std::function<void(CShape&)>>& changes) {
    std::vector<ShapePtr> changed;
    std::vector<CShapeState> before;
    std::vector<CShapeState> after;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        std::optional<CShapeState> state = StateAfter(*shapes[i], Facets::geometry, changes[i]);
        if (!state) continue;
        changed.push_back(shapes[i]);
        before.push_back(StateOf(*shapes[i], Facets::geometry));
        after.push_back(std::move(*state));
    }
    if (changed.empty()) return false;
    return PushStates(kind, std::move(changed), std::move(before), std::move(after));
}

void CEditContext::OnTurn(TurnKind turn) {
    const std::vector<ShapePtr> shapes = SelectedInOrder(Document(), m_selection);
    const std::optional<CBoxF> box = SelectionBox();
    if (shapes.empty() || !box) return;
    const CPointF c{(box->min.x + box->max.x) * kHalf, (box->min.y + box->max.y) * kHalf};
    // Canvas y runs upward: a left (counter-clockwise) quarter turn takes +x to +y. The
    // sums are exact, so four turns give the shape back bit for bit.
    std::function<CPointF(CPointF)> map;
    double angleSign = 1.0;
    switch (turn) {
        case TurnKind::rotateLeft: map = [c](CPointF p) { return CPointF{c.x - (p.y - c.y), c.y + (p.x - c.x)}; }; break;
        case TurnKind::rotateRight:
            map = [c](CPointF p) { return CPointF{c.x + (p.y - c.y), c.y - (p.x - c.x)}; };
            angleSign = -1.0;
            break;
        case TurnKind::flipHorizontal: map = [c](CPointF p) { return CPointF{c.x - (p.x - c.x), p.y}; }; break;
        case TurnKind::flipVertical: map = [c](CPointF p) { return CPointF{p.x, c.y - (p.y - c.y)}; }; break;
    }
    const bool flip = turn == TurnKind::flipHorizontal || turn == TurnKind::flipVertical;
    const std::function<void(CShape&)> change = [map, flip, angleSign](CShape& s) {
        MapShape(s, map);
        // A mirror turns the other way; a quarter turn adds to the angle.
        s.m_dAngle = flip ? -s.m_dAngle : s.m_dAngle + angleSign * kQuarterTurn;
    };
    const EditKind kind = flip ? EDIT_FLIP : EDIT_ROTATE;
    PushGeometry(kind, shapes, std::vector<std::function<void(CShape&)>>(shapes.size(), change));
}

void CEditContext::OnAlign(AlignKind align) {
    const std::vector<ShapePtr> shapes = SelectedInOrder(Document(), m_selection);
    const std::optional<CBoxF> all = SelectionBox();
    if (shapes.size() < 2 || !all) return;
    std::vector<ShapePtr> movable;
    std::vector<std::function<void(CShape&)>> changes;
    for (const ShapePtr& shape : shapes) {
        const std::optional<CBoxF> box = ShapeBox(*shape);
        if (!box) continue;
        CPointF offset{0.0f, 0.0f};
        switch (align) {
            case AlignKind::left: offset.x = all->min.x - box->min.x; break;
            case AlignKind::centre: offset.x = (all->min.x + all->max.x - box->min.x - box->max.x) * kHalf; break;
            case AlignKind::right: offset.x = all->max.x - box->max.x; break;
            case AlignKind::top: offset.y = all->max.y - box->max.y; break;
            case AlignKind::middle: offset.y = (all->min.y + all->max.y - box->min.y - box->max.y) * kHalf; break;
            case AlignKind::bottom: offset.y = all->min.y - box->min.y; break;
        }
        if (offset.x == 0.0f && offset.y == 0.0f) continue;
        movable.push_back(shape);
        changes.push_back([offset](CShape& s) { MoveBy(s, offset); });
    }
    PushGeometry(EDIT_ALIGN, movable, changes);
}

void CEditContext::OnDistribute(bool horizontal) {
    struct Placed {
        ShapePtr shape;
        float centre;
    };
    std::vector<Placed> placed;
    for (const ShapePtr& shape : SelectedInOrder(Document(), m_selection))
        if (const std::optional<CBoxF> box = ShapeBox(*shape))
            placed.push_back({shape, horizontal ? (box->min.x + box->max.x) * kHalf : (box->min.y + box->max.y) * kHalf});
    if (placed.size() < kDistributeMinimum) return;
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.centre < b.centre; });
    // The outermost two stay; the others' centres are spaced evenly between theirs.
    const double first = placed.front().centre;
    const double step = (double(placed.back().centre) - first) / double(placed.size() - 1);
    std::vector<ShapePtr> movable;
    std::vector<std::function<void(CShape&)>> changes;
    for (std::size_t i = 1; i + 1 < placed.size(); ++i) {
        const float shift = static_cast<float>(first + step * double(i) - placed[i].centre);
        if (shift == 0.0f) continue;
        const CPointF offset = horizontal ? CPointF{shift, 0.0f} : CPointF{0.0f, shift};
        movable.push_back(placed[i].shape);
        changes.push_back([offset](CShape& s) { MoveBy(s, offset); });
    }
    PushGeometry(EDIT_DISTRIBUTE, movable, changes);
}
