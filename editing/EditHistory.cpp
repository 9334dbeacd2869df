// The per-view edit history. A record holds both sides of its edit (each shape's state,
// the stacking order, the background, which shapes are in the document), and one apply
// step per kind writes a side back: the edit itself and its Redo write the "after" side,
// Undo the "before" side. Records share ownership of their shapes, so discarding a
// record (a cleared redo stack, the back of a full undo stack) only drops references.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/ZarvoDoc.h"
#include "editing/EditContext.h"

namespace {

bool IsGeometryKind(int kind) {
    switch (kind) {
    case EDIT_VERTEX:
    case EDIT_MOVE:
    case EDIT_RESIZE:
    case EDIT_LENGTH:
    case EDIT_ANGLE: return true;
    default: return false;
    }
}

CShapeState Capture(int kind, const CShape& shape) {
    return IsGeometryKind(kind) ? CShapeState::Geometry(shape) : CShapeState::Style(shape);
}

/// Puts the document in `order` (front first). Shapes of the document that the order does
/// not name (another view added them since) stay in front, in their own order; shapes the
/// order names that are no longer in the document stay out.
void SetOrder(CZarvoDoc& doc, const std::vector<ShapePtr>& order) {
    // Already so: a large drawing is not relinked for nothing.
    if (std::equal(order.begin(), order.end(), doc.m_shapes.begin(), doc.m_shapes.end())) return;
    std::vector<ShapePtr> front;
    std::vector<ShapePtr> ordered;
    CShapeList named;
    for (const ShapePtr& shape : order) named.AddTail(shape);
    for (const ShapePtr& shape : doc.m_shapes)
        if (!named.Contains(shape.get())) front.push_back(shape);
    for (const ShapePtr& shape : order)
        if (doc.m_shapes.Contains(shape.get())) ordered.push_back(shape);
    front.insert(front.end(), ordered.begin(), ordered.end());
    doc.m_shapes.RemoveAll();
    // In one run, so the index takes the whole drawing at once.
    doc.m_shapes.AddHeadKeepOrder(front);
}

/// Where each of `targets` stands in the document, 0 being the frontmost; -1 if not there.
std::vector<std::int32_t> PlacesOf(const CZarvoDoc* doc, const std::vector<ShapePtr>& targets) {
    std::unordered_map<const CShape*, std::int32_t> found;
    for (const ShapePtr& shape : targets) found.emplace(shape.get(), -1);
    if (doc) {
        std::int32_t place = 0;
        for (const ShapePtr& shape : doc->m_shapes) {
            if (const auto it = found.find(shape.get()); it != found.end()) it->second = place;
            ++place;
        }
    }
    std::vector<std::int32_t> places;
    places.reserve(targets.size());
    for (const ShapePtr& shape : targets) places.push_back(found[shape.get()]);
    return places;
}

/// Puts `targets`, just put back at the front, where `places` says they stood, the others
/// keeping their order around them: the exact stacking before the removal, when nothing
/// else changed since.
void RestorePlaces(CZarvoDoc& doc, const std::vector<ShapePtr>& targets, const std::vector<std::int32_t>& places) {
    if (places.size() != targets.size()) return;
    std::vector<std::pair<std::int32_t, ShapePtr>> placed;
    CShapeList moving;
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (places[i] >= 0 && doc.m_shapes.Contains(targets[i].get())) {
            placed.emplace_back(places[i], targets[i]);
            moving.AddTail(targets[i]);
        }
    if (placed.empty()) return;
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ShapePtr> order;
    order.reserve(std::size_t(doc.m_shapes.GetCount()));
    // One merge: each target lands at its old index, the others fill the gaps in order.
    auto next = placed.begin();
    for (const ShapePtr& shape : doc.m_shapes) {
        if (moving.Contains(shape.get())) continue;
        while (next != placed.end() && next->first <= std::int32_t(order.size())) order.push_back((next++)->second);
        order.push_back(shape);
    }
    for (; next != placed.end(); ++next) order.push_back(next->second);
    SetOrder(doc, order);
}

}  // namespace

bool IsShapeStateKind(int kind) { return kind >= EDIT_VERTEX && kind <= EDIT_ANGLE; }

CShapeState CShapeState::Geometry(const CShape& shape) {
    CShapeState state;
    state.hasGeometry = true;
    state.vertices.assign(shape.m_vertices.begin(), shape.m_vertices.end());
    state.angle = shape.m_dAngle;
    state.boundsMin = shape.m_ptBoundsMin;
    state.boundsMax = shape.m_ptBoundsMax;
    return state;
}

CShapeState CShapeState::Style(const CShape& shape) {
    CShapeState state;
    state.hasStyle = true;
    state.lineWidth = shape.m_fLineWidth;
    state.border = shape.m_crBorder;
    state.fill = shape.m_crFill;
    state.fillStyle = shape.m_nFillStyle;
    return state;
}

void CShapeState::WriteTo(CShape& shape, bool rebuildRegion) const {
    if (hasGeometry) {
        shape.m_vertices.RemoveAll();
        shape.m_vertices.Reserve(vertices.size());
        for (const CPointF& v : vertices) shape.m_vertices.AddTail(v);
        shape.m_nVertexCount = shape.m_vertices.GetCount();
        shape.m_dAngle = angle;
        shape.m_ptBoundsMin = boundsMin;
        shape.m_ptBoundsMax = boundsMax;
    }
    if (hasStyle) {
        shape.m_fLineWidth = lineWidth;
        shape.m_crBorder = border;
        shape.m_crFill = fill;
        shape.m_nFillStyle = fillStyle;
    }
    if (rebuildRegion) shape.RebuildRegion();
}

bool CShapeState::SameAs(const CShape& shape) const {
    // Bitwise, so that a NaN that stays a NaN counts as unchanged.
    auto same = [](auto a, auto b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (hasGeometry) {
        if (!same(angle, shape.m_dAngle) || !same(boundsMin, shape.m_ptBoundsMin) ||
            !same(boundsMax, shape.m_ptBoundsMax) || vertices.size() != std::size_t(shape.m_vertices.GetCount()))
            return false;
        if (!vertices.empty() && std::memcmp(vertices.data(), shape.m_vertices.data(), vertices.size() * sizeof(CPointF)))
            return false;
    }
    if (hasStyle) {
        if (!same(lineWidth, shape.m_fLineWidth) || border != shape.m_crBorder || fill != shape.m_crFill ||
            fillStyle != shape.m_nFillStyle)
            return false;
    }
    return true;
}

void CEditContext::RecordAction(int kind, double oldValue, double newValue, CPointF ptOld, CPointF ptNew) {
    auto record = std::make_unique<CEditAction>();
    record->m_dOldValue = oldValue;
    record->m_dNewValue = newValue;
    record->m_ptOld = ptOld;
    record->m_ptNew = ptNew;
    record->m_nKind = kind;
    switch (kind) {
    case EDIT_CUT:
    case EDIT_PASTE_CUT: record->m_targets.assign(m_clipboard.begin(), m_clipboard.end()); break;
    case EDIT_VERTEX:
    case EDIT_RESIZE:
    case EDIT_LENGTH:
        if (m_pCurShape) record->m_targets.push_back(m_pCurShape);
        break;
    default: record->m_targets.assign(m_selection.begin(), m_selection.end()); break;
    }
    record->m_nTargets = static_cast<std::int32_t>(record->m_targets.size());
    if (kind == EDIT_DELETE || kind == EDIT_CUT) record->m_places = PlacesOf(EditDocument(), record->m_targets);

    if (IsShapeStateKind(kind)) {
        std::vector<CShapeState> before = std::move(m_pendingBefore);
        m_pendingBefore.clear();
        bool changed = false;
        for (std::size_t i = 0; i < record->m_targets.size(); ++i) {
            const ShapePtr& shape = record->m_targets[i];
            CShapeChange change{shape, i < before.size() ? std::move(before[i]) : Capture(kind, *shape),
                                Capture(kind, *shape)};
            changed = changed || !change.before.SameAs(*shape);
            record->m_changes.push_back(std::move(change));
        }
        // Nothing the user can see changed (a click, an untouched dialog): no step to undo.
        if (!changed) {
            for (const CShapeChange& change : record->m_changes) change.after.WriteTo(*change.shape);
            return;
        }
    }
    PushRecord(std::move(record));
}

void CEditContext::RecordOrder(int kind, std::vector<ShapePtr> before) {
    CZarvoDoc* doc = EditDocument();
    if (!doc) return;
    std::vector<ShapePtr> after(doc->m_shapes.begin(), doc->m_shapes.end());
    if (after == before) return;
    auto record = std::make_unique<CEditAction>();
    record->m_nKind = kind;
    record->m_targets.assign(m_selection.begin(), m_selection.end());
    record->m_nTargets = static_cast<std::int32_t>(record->m_targets.size());
    record->m_orderBefore = std::move(before);
    record->m_orderAfter = std::move(after);
    PushRecord(std::move(record));
}

void CEditContext::RecordBackground(int kind, CBackgroundState before, CBackgroundState after) {
    if (before == after) return;
    auto record = std::make_unique<CEditAction>();
    record->m_nKind = kind;
    record->m_dOldValue = kind == EDIT_BACKGROUND_COLOR ? double(before.color) : double(before.transparent);
    record->m_dNewValue = kind == EDIT_BACKGROUND_COLOR ? double(after.color) : double(after.transparent);
    record->m_backgroundBefore = before;
    record->m_backgroundAfter = after;
    PushRecord(std::move(record));
}

void CEditContext::PushRecord(std::unique_ptr<CEditAction> record) {
    ApplyRecord(*record, EditSide::after);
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

void CEditContext::ApplyRecord(const CEditAction& record, EditSide side) {
    CZarvoDoc* doc = EditDocument();
    const bool after = side == EditSide::after;
    unsigned what = 0;
    // Which way a membership record goes: in (add, paste) or out (cut, delete).
    auto putIn = [&] {
        m_selection.RemoveAll();
        if (doc) doc->m_shapes.AddHeadKeepOrder(record.m_targets);
        m_selection.AddHeadKeepOrder(record.m_targets);
        m_pCurShape = m_selection.GetHead();
        m_nState = m_selection.IsEmpty() ? STATE_IDLE : STATE_SELECTED;
        what |= DOC_SHAPES_ADDED;
    };
    auto takeOut = [&] {
        if (doc)
            for (const ShapePtr& shape : record.m_targets) doc->RemoveShape(shape.get());
        m_selection.RemoveAll();
        m_nState = STATE_IDLE;
        what |= DOC_SHAPES_REMOVED;
    };
    switch (record.m_nKind) {
    case EDIT_CUT:
        if (after) {
            m_clipboard.RemoveAll();
            for (const ShapePtr& shape : record.m_targets) m_clipboard.AddTail(shape);
            AppClipboard().m_pCutBy = this;
            takeOut();
            break;
        }
        [[fallthrough]];
    case EDIT_DELETE:
        if (after) {
            takeOut();
        } else {
            // Back where they stood, added to what is still selected.
            if (doc) {
                doc->m_shapes.AddHeadKeepOrder(record.m_targets);
                RestorePlaces(*doc, record.m_targets, record.m_places);
            }
            m_selection.AddHeadKeepOrder(record.m_targets);
            m_nState = m_selection.IsEmpty() ? STATE_IDLE : STATE_SELECTED;
            what |= DOC_SHAPES_ADDED;
        }
        break;
    case EDIT_PASTE_CUT:
    case EDIT_ADD:
        if (after) putIn();
        else takeOut();
        break;
    case EDIT_BRING_TO_FRONT:
    case EDIT_SEND_TO_BACK:
        if (doc) SetOrder(*doc, after ? record.m_orderAfter : record.m_orderBefore);
        what |= DOC_ORDER_CHANGED;
        break;
    case EDIT_BACKGROUND_COLOR:
    case EDIT_TRANSPARENT_BACKGROUND:
        if (doc) {
            const CBackgroundState& state = after ? record.m_backgroundAfter : record.m_backgroundBefore;
            doc->m_crBackground = state.color;
            doc->m_bTransparent = state.transparent;
        }
        what |= DOC_BACKGROUND_CHANGED;
        break;
    default:
        for (const CShapeChange& change : record.m_changes) (after ? change.after : change.before).WriteTo(*change.shape);
        what |= DOC_SHAPES_CHANGED;
        break;
    }
    if (doc) doc->NotifyChanged(what);
}

void CEditContext::OnEditUndo() {
    if (m_undoStack.empty()) return;
    std::unique_ptr<CEditAction> record = std::move(m_undoStack.front());
    m_undoStack.pop_front();
    ApplyRecord(*record, EditSide::before);
    m_redoStack.push_front(std::move(record));
    m_bCanUndo = !m_undoStack.empty();
    m_bCanRedo = true;
    ReportCleanState();
}

void CEditContext::OnEditRedo() {
    if (m_redoStack.empty()) return;
    std::unique_ptr<CEditAction> record = std::move(m_redoStack.front());
    m_redoStack.pop_front();
    ApplyRecord(*record, EditSide::after);
    m_undoStack.push_front(std::move(record));
    m_bCanRedo = !m_redoStack.empty();
    m_bCanUndo = true;
    ReportCleanState();
}

void CEditContext::ReportCleanState() {
    CZarvoDoc* doc = EditDocument();
    if (!doc) return;
    m_pReportedTo = doc;
    doc->SetHistoryAway(this, m_nCleanIndex != static_cast<int>(m_undoStack.size()));
}
