// The per-view edit history: recording, Undo and Redo of the thirteen kinds of record.
// Records share ownership of their shapes, so discarding a record (a cleared redo stack,
// the back of a full undo stack) only drops references; a shape goes when nothing else
// holds it. Integers and colours travel through the records' doubles exactly and come
// back by truncation.
#include <memory>

#include "document/ZarvoDoc.h"
#include "editing/EditContext.h"
#include "shapes/LineShape.h"

namespace {

CLineShape* AsLine(const ShapePtr& shape) { return dynamic_cast<CLineShape*>(shape.get()); }

void SetVertexTo(const CEditAction& action, CPointF point) {
    if (action.m_targets.empty()) return;
    CShape& shape = *action.m_targets.front();
    shape.SetVertex(TruncToInt(action.m_dOldValue), TruncToInt(point.x), TruncToInt(point.y));
    shape.RecalcBounds();
    shape.RebuildRegion();
}

void MoveBy(const CEditAction& action, CPointF delta) {
    for (const ShapePtr& shape : action.m_targets) {
        shape->Move(TruncToInt(delta.x), TruncToInt(delta.y));
        shape->RebuildRegion();
    }
}

void ResizeTo(const CEditAction& action, CPointF size) {
    if (!action.m_targets.empty()) action.m_targets.front()->Resize(size.x, size.y);
}

void SetLengthTo(const CEditAction& action, double length) {
    if (action.m_targets.empty()) return;
    if (CLineShape* line = AsLine(action.m_targets.front())) {
        line->SetLength(static_cast<float>(length));
        line->RebuildRegion();
    }
}

/// Kinds 9 to 13: one value for every shape of the record.
void ApplyAttribute(const CEditAction& action, double value) {
    for (const ShapePtr& shape : action.m_targets) {
        switch (action.m_nKind) {
        case EDIT_LINE_WIDTH: shape->SetLineWidth(static_cast<float>(value)); break;
        case EDIT_BORDER_COLOR: shape->SetBorderColor(TruncToUInt(value)); break;
        case EDIT_FILL_COLOR: shape->SetFillColor(TruncToUInt(value)); break;
        case EDIT_FILL_STYLE: shape->SetFillStyle(TruncToInt(value)); break;
        case EDIT_ANGLE:
            // The box stays as it is: it is the pivot, so undo returns exactly.
            shape->Rotate(value);
            shape->RebuildRegion();
            break;
        default: break;
        }
    }
}

}  // namespace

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

    m_undoStack.push_front(std::move(record));
    m_bCanUndo = true;
    m_bCanRedo = false;
    CZarvoDoc* doc = EditDocument();
    if (doc) doc->SetModifiedFlag(true);
    // Shapes that only a discarded add record held go with it.
    m_redoStack.clear();
    if (m_undoStack.size() > std::size_t(kHistoryLimit)) {
        m_undoStack.pop_back();
        m_bHistoryLost = true;
        m_nHistoryLostAtSave = doc ? doc->GetSaveCount() : 0;
    }
}

void CEditContext::UndoStep(const CEditAction& action) {
    CZarvoDoc* doc = EditDocument();
    switch (action.m_nKind) {
    case EDIT_CUT:
    case EDIT_DELETE:
        // A shape already back in the document (another view put it there) stays where it is.
        if (doc) doc->m_shapes.AddHeadKeepOrder(action.m_targets);
        m_selection.AddHeadKeepOrder(action.m_targets);
        m_nState = STATE_SELECTED;
        break;
    case EDIT_PASTE_CUT:
    case EDIT_ADD:
        if (doc)
            for (const ShapePtr& shape : action.m_targets) doc->RemoveShape(shape.get());
        m_selection.RemoveAll();
        m_nState = STATE_IDLE;
        break;
    case EDIT_VERTEX: SetVertexTo(action, action.m_ptOld); break;
    case EDIT_MOVE: MoveBy(action, action.m_ptOld - action.m_ptNew); break;
    case EDIT_RESIZE: ResizeTo(action, action.m_ptOld); break;
    case EDIT_LENGTH: SetLengthTo(action, action.m_dOldValue); break;
    default: ApplyAttribute(action, action.m_dOldValue); break;
    }
}

void CEditContext::RedoStep(const CEditAction& action) {
    CZarvoDoc* doc = EditDocument();
    switch (action.m_nKind) {
    case EDIT_CUT:
        m_clipboard.RemoveAll();
        for (const ShapePtr& shape : action.m_targets) m_clipboard.AddTail(shape);
        m_bClipboardCut = true;
        [[fallthrough]];
    case EDIT_DELETE:
        if (doc)
            for (const ShapePtr& shape : action.m_targets) doc->RemoveShape(shape.get());
        m_selection.RemoveAll();
        m_nState = STATE_IDLE;
        break;
    case EDIT_PASTE_CUT:
    case EDIT_ADD:
        m_selection.RemoveAll();
        if (doc) doc->m_shapes.AddHeadKeepOrder(action.m_targets);
        m_selection.AddHeadKeepOrder(action.m_targets);
        m_pCurShape = m_selection.GetHead();
        m_nState = STATE_SELECTED;
        break;
    case EDIT_VERTEX: SetVertexTo(action, action.m_ptNew); break;
    case EDIT_MOVE: MoveBy(action, action.m_ptNew - action.m_ptOld); break;
    case EDIT_RESIZE: ResizeTo(action, action.m_ptNew); break;
    case EDIT_LENGTH: SetLengthTo(action, action.m_dNewValue); break;
    default: ApplyAttribute(action, action.m_dNewValue); break;
    }
}

void CEditContext::OnEditUndo() {
    DropRemovedShapes();
    if (m_undoStack.empty()) return;
    std::unique_ptr<CEditAction> record = std::move(m_undoStack.front());
    m_undoStack.pop_front();
    UndoStep(*record);
    m_redoStack.push_front(std::move(record));
    if (m_undoStack.empty()) {
        m_bCanUndo = false;
        // Back to where this view began, but only clean when no other edits are in the
        // document that nobody can undo, nor edits of another view.
        CZarvoDoc* doc = EditDocument();
        if (doc && MayClearModifiedFlag()) doc->SetModifiedFlag(false);
    }
    m_bCanRedo = true;
}

void CEditContext::OnEditRedo() {
    DropRemovedShapes();
    if (m_redoStack.empty()) return;
    std::unique_ptr<CEditAction> record = std::move(m_redoStack.front());
    m_redoStack.pop_front();
    RedoStep(*record);
    m_undoStack.push_front(std::move(record));
    if (m_redoStack.empty()) m_bCanRedo = false;
    m_bCanUndo = true;
    if (CZarvoDoc* doc = EditDocument()) doc->SetModifiedFlag(true);
}
