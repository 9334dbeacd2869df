// The per-view edit history and the apply steps of its records. Pushing a record, Redo
// and Undo all go through the record's own Apply; the history knows no kinds. Records
// share ownership of their shapes, so discarding one (a cleared redo stack, the back of
// a full undo stack) only drops references.
#include <cstring>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/ZarvoDoc.h"
#include "editing/EditContext.h"
#include "shapes/ShapeFactory.h"

namespace {

/// Bitwise, as CShapeState::SameAs compares a state with a shape.
bool SameState(const CShapeState& a, const CShapeState& b) {
    auto same = [](auto x, auto y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    if (a.hasGeometry != b.hasGeometry || a.hasStyle != b.hasStyle) return false;
    if (a.hasGeometry) {
        if (!same(a.angle, b.angle) || !same(a.boundsMin, b.boundsMin) || !same(a.boundsMax, b.boundsMax) ||
            a.vertices.size() != b.vertices.size())
            return false;
        if (!a.vertices.empty() && std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(CPointF)))
            return false;
    }
    if (a.hasStyle) {
        if (!same(a.lineWidth, b.lineWidth) || a.border != b.border || a.fill != b.fill || a.fillStyle != b.fillStyle)
            return false;
    }
    return true;
}

}  // namespace

CShapeState StateOf(const CShape& shape, Facets facets) {
    return facets == Facets::geometry ? CShapeState::Geometry(shape) : CShapeState::Style(shape);
}

std::optional<CShapeState> StateAfter(const CShape& shape, Facets facets, const std::function<void(CShape&)>& change) {
    const ShapePtr scratch = CreateShape(shape.m_nKind);
    if (!scratch) return std::nullopt;
    CShapeState::Geometry(shape).WriteTo(*scratch, false);
    CShapeState::Style(shape).WriteTo(*scratch, false);
    change(*scratch);
    return StateOf(*scratch, facets);
}

// --- Shape states ----------------------------------------------------------------------

namespace {

/// One state for all when every shape has the same: a colour given to a whole selection.
void ShareEqual(std::vector<CShapeState>& states) {
    if (states.size() < 2) return;
    for (const CShapeState& state : states)
        if (!SameState(state, states.front())) return;
    states.resize(1);
    states.shrink_to_fit();
}

}  // namespace

CShapeStatesRecord::CShapeStatesRecord(EditKind kind, std::vector<ShapePtr> shapes, std::vector<CShapeState> before,
                                       std::vector<CShapeState> after)
    : CEditRecord(kind), m_shapes(std::move(shapes)), m_before(std::move(before)), m_after(std::move(after)) {
    ShareEqual(m_before);
    ShareEqual(m_after);
}

const CShapeState& CShapeStatesRecord::State(std::size_t i, EditSide side) const {
    const std::vector<CShapeState>& states = side == EditSide::before ? m_before : m_after;
    return states.size() == 1 ? states.front() : states[i];
}

bool CShapeStatesRecord::Changes() const {
    for (std::size_t i = 0; i < m_shapes.size(); ++i)
        if (!SameState(State(i, EditSide::before), State(i, EditSide::after))) return true;
    return false;
}

void CShapeStatesRecord::Apply(CEditContext& edit, EditSide side) const {
    if (CZarvoDoc* doc = edit.Document()) doc->SetShapeStates(m_shapes, side == EditSide::before ? m_before : m_after);
    else
        for (std::size_t i = 0; i < m_shapes.size(); ++i) State(i, side).WriteTo(*m_shapes[i]);
}

bool CShapeStatesRecord::Applies(const CZarvoDoc&, EditSide side) const {
    // A shape outside the document still takes its state: it may come back (a cut
    // shape on the clipboard).
    for (std::size_t i = 0; i < m_shapes.size(); ++i)
        if (!State(i, Opposite(side)).SameAs(*m_shapes[i])) return false;
    return true;
}

// --- Moves ----------------------------------------------------------------------------

CMoveRecord::CMoveRecord(EditKind kind, std::vector<ShapePtr> shapes, CGeometryStates before, int dx, int dy)
    : CEditRecord(kind), m_shapes(std::move(shapes)), m_before(std::move(before)), m_nDx(dx), m_nDy(dy) {}

void CMoveRecord::Apply(CEditContext& edit, EditSide side) const {
    const int dx = m_nDx;
    const int dy = m_nDy;
    auto write = [this, side, dx, dy](std::size_t i, CShape& shape) {
        if (side == EditSide::before) {
            m_before.WriteTo(i, shape);
            return;
        }
        // Written even where a drag's release finds them already: the same sums give the
        // same bits, and one pass of writing costs less than one of comparing.
        m_before.WriteMovedTo(i, shape, dx, dy);
    };
    if (CZarvoDoc* doc = edit.Document()) {
        doc->ReplaceStates(m_shapes, write);
        return;
    }
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        write(i, *m_shapes[i]);
        m_shapes[i]->RebuildRegion();
    }
}

bool CMoveRecord::Applies(const CZarvoDoc&, EditSide side) const {
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        const bool left = side == EditSide::after ? m_before.SameAs(i, *m_shapes[i])
                                                  : m_before.MovedSameAs(i, *m_shapes[i], m_nDx, m_nDy);
        if (!left) return false;
    }
    return true;
}

// --- Membership ------------------------------------------------------------------------

CMembershipRecord::CMembershipRecord(EditKind kind, Way afterWay, std::vector<ShapePtr> shapes,
                                     std::vector<std::int32_t> places, bool toClipboard)
    : CEditRecord(kind), m_afterWay(afterWay), m_shapes(std::move(shapes)), m_places(std::move(places)),
      m_bToClipboard(toClipboard) {}

CMembershipRecord::Way CMembershipRecord::WayOf(EditSide side) const {
    if (side == EditSide::after) return m_afterWay;
    return m_afterWay == Way::putIn ? Way::takeOut : Way::putIn;
}

void CMembershipRecord::Apply(CEditContext& edit, EditSide side) const {
    CZarvoDoc* doc = edit.Document();
    if (WayOf(side) == Way::takeOut) {
        if (side == EditSide::after && m_bToClipboard) {
            edit.m_clipboard.RemoveAll();
            for (const ShapePtr& shape : m_shapes) edit.m_clipboard.AddTail(shape);
            AppClipboard().m_pCutBy = &edit;
        }
        if (doc) doc->RemoveShapes(m_shapes);
        edit.m_selection.RemoveAll();
        edit.m_nState = STATE_IDLE;
        return;
    }
    if (side == EditSide::after) {
        // An add or a paste: the new shapes, and only they, are selected.
        edit.m_selection.RemoveAll();
        if (doc) doc->InsertShapesAtFront(m_shapes);
        edit.m_selection.AddHeadKeepOrder(m_shapes);
        edit.m_pCurShape = edit.m_selection.GetHead();
    } else {
        // A removal undone: back where they stood, added to what is still selected.
        if (doc) {
            std::vector<std::pair<ShapePtr, std::int32_t>> placed;
            placed.reserve(m_shapes.size());
            for (std::size_t i = 0; i < m_shapes.size(); ++i)
                placed.emplace_back(m_shapes[i], i < m_places.size() ? m_places[i] : std::int32_t(i));
            doc->InsertShapes(placed);
        }
        edit.m_selection.AddHeadKeepOrder(m_shapes);
    }
    edit.m_nState = edit.m_selection.IsEmpty() ? STATE_IDLE : STATE_SELECTED;
}

bool CMembershipRecord::Applies(const CZarvoDoc& doc, EditSide side) const {
    // Putting in wants every shape out, as this record left them, and taking out every
    // shape in.
    const bool wantIn = WayOf(side) == Way::takeOut;
    for (const ShapePtr& shape : m_shapes)
        if (doc.m_shapes.Contains(shape.get()) != wantIn) return false;
    return true;
}

// --- Stacking order --------------------------------------------------------------------

COrderRecord::COrderRecord(EditKind kind, std::vector<ShapePtr> moved, std::vector<ShapePtr> before,
                           std::vector<ShapePtr> after)
    : CEditRecord(kind), m_moved(std::move(moved)), m_before(std::move(before)), m_after(std::move(after)) {}

void COrderRecord::Apply(CEditContext& edit, EditSide side) const {
    if (CZarvoDoc* doc = edit.Document()) doc->SetOrder(side == EditSide::before ? m_before : m_after);
}

bool COrderRecord::Applies(const CZarvoDoc& doc, EditSide side) const {
    // The shapes both know stand in the order the other side left: shapes another window
    // added or took out since do not count.
    const std::vector<ShapePtr>& left = side == EditSide::before ? m_after : m_before;
    std::unordered_set<const CShape*> known;
    known.reserve(left.size());
    for (const ShapePtr& shape : left) known.insert(shape.get());
    auto next = left.begin();
    for (const ShapePtr& shape : doc.m_shapes) {
        if (!known.contains(shape.get())) continue;
        while (next != left.end() && !doc.m_shapes.Contains(next->get())) ++next;
        if (next == left.end() || next->get() != shape.get()) return false;
        ++next;
    }
    return true;
}

// --- Background ------------------------------------------------------------------------

CBackgroundRecord::CBackgroundRecord(EditKind kind, CBackgroundState before, CBackgroundState after)
    : CEditRecord(kind), m_before(before), m_after(after) {}

void CBackgroundRecord::Apply(CEditContext& edit, EditSide side) const {
    const CBackgroundState& state = State(side);
    if (CZarvoDoc* doc = edit.Document()) doc->SetBackground(state.color, state.transparent);
}

bool CBackgroundRecord::Applies(const CZarvoDoc& doc, EditSide side) const {
    const CBackgroundState& left = State(Opposite(side));
    return doc.m_crBackground == left.color && doc.m_bTransparent == left.transparent;
}

// --- Canvas ----------------------------------------------------------------------------

CCanvasRecord::CCanvasRecord(EditKind kind, CCanvasState before, CCanvasState after)
    : CEditRecord(kind), m_before(before), m_after(after) {}

void CCanvasRecord::Apply(CEditContext& edit, EditSide side) const {
    const CCanvasState& state = State(side);
    if (CZarvoDoc* doc = edit.Document()) doc->SetCanvas(state.width, state.height);
}

bool CCanvasRecord::Applies(const CZarvoDoc& doc, EditSide side) const {
    const CCanvasState& left = State(Opposite(side));
    return doc.m_nWidth == left.width && doc.m_nHeight == left.height;
}

// --- The history -----------------------------------------------------------------------

bool CEditContext::PushStates(EditKind kind, std::vector<ShapePtr> shapes, std::vector<CShapeState> before,
                              std::vector<CShapeState> after) {
    if (shapes.empty()) return false;
    auto record = std::make_unique<CShapeStatesRecord>(kind, std::move(shapes), std::move(before), std::move(after));
    // Nothing the user can see changed (a click, an untouched dialog): no step to undo.
    if (!record->Changes()) {
        // The regions still follow what a gesture left.
        record->Apply(*this, EditSide::after);
        return false;
    }
    Push(std::move(record));
    return true;
}

bool CEditContext::PushMove(EditKind kind, std::vector<ShapePtr> shapes, CGeometryStates before, int dx, int dy) {
    if (shapes.empty()) return false;
    auto record = std::make_unique<CMoveRecord>(kind, std::move(shapes), std::move(before), dx, dy);
    if (dx == 0 && dy == 0) {
        record->Apply(*this, EditSide::after);
        return false;
    }
    Push(std::move(record));
    return true;
}

void CEditContext::Push(std::unique_ptr<CEditRecord> record) {
    m_strNotice.clear();
    record->Apply(*this, EditSide::after);
    // The clean point lay among the records a new edit discards: it cannot come back.
    if (m_nCleanIndex > static_cast<int>(m_undoStack.size())) m_nCleanIndex = -1;
    m_undoStack.push_front(std::move(record));
    m_bCanUndo = true;
    m_bCanRedo = false;
    // Shapes that only a discarded add record held go with it.
    m_redoStack.clear();
    if (m_undoStack.size() > std::size_t(kHistoryLimit)) {
        m_undoStack.pop_back();
        // The oldest record is gone; a clean point before it is out of reach.
        if (m_nCleanIndex >= 0) --m_nCleanIndex;
    }
    ReportCleanState();
}

void CEditContext::Step(ActionStack& from, ActionStack& to, EditSide side) {
    if (from.empty()) return;
    std::unique_ptr<CEditRecord> record = std::move(from.front());
    from.pop_front();
    m_strNotice.clear();
    const CZarvoDoc* doc = Document();
    if (doc && !record->Applies(*doc, side)) {
        // Another window changed what the step names: writing it would bring back a
        // state nobody has now. The step goes, and with it the way back to the clean point.
        m_strNotice = kChangedElsewhere;
        m_nCleanIndex = -1;
        DropRemovedShapes();
        InvalidatePicture();
    } else {
        record->Apply(*this, side);
        to.push_front(std::move(record));
    }
    m_bCanUndo = !m_undoStack.empty();
    m_bCanRedo = !m_redoStack.empty();
    ReportCleanState();
}

void CEditContext::OnEditUndo() { Step(m_undoStack, m_redoStack, EditSide::before); }

void CEditContext::OnEditRedo() { Step(m_redoStack, m_undoStack, EditSide::after); }

void CEditContext::ReportCleanState() {
    CZarvoDoc* doc = Document();
    if (!doc) return;
    m_pReportedTo = doc;
    doc->SetHistoryAway(this, m_nCleanIndex != static_cast<int>(m_undoStack.size()));
}
