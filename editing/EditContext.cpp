// The view's editing state as a whole: keeping the selection inside the document, the
// history's teardown, and when an Undo may declare the document unmodified.
//
// Ownership (see shapes/ShapeList.h): the document's stack, the selection, the clipboard,
// the history records and m_pCurShape all hold std::shared_ptr<CShape>. Each view of a
// document has its own lists; a shape is destroyed once, when the last of them lets go,
// so no view ever refers to a destroyed shape whatever another view does. Only
// CZarvoDoc::RemoveShape takes a shape out of the document.
#include "editing/EditContext.h"

#include "document/ZarvoDoc.h"
#include "framework/core/View.h"

CEditContext::~CEditContext() = default;

void CEditContext::DropRemovedShapes() {
    const CZarvoDoc* doc = EditDocument();
    if (!doc || doc->GetRemovalCount() == m_nSeenRemovals) return;
    m_nSeenRemovals = doc->GetRemovalCount();
    for (auto it = m_selection.begin(); it != m_selection.end();) {
        const ShapePtr shape = *it++;
        if (!doc->m_shapes.Contains(shape.get())) m_selection.Remove(shape.get());
    }
}

bool CEditContext::HasUnsavedLoss(unsigned saveCount) const {
    return m_bHistoryLost && m_nHistoryLostAtSave == saveCount;
}

bool CEditContext::MayClearModifiedFlag() const {
    const CZarvoDoc* doc = EditDocument();
    if (!doc) return true;
    const unsigned saveCount = doc->GetSaveCount();
    if (HasUnsavedLoss(saveCount)) return false;
    for (CView* view : doc->GetViews()) {
        const auto* other = dynamic_cast<const CEditContext*>(view);
        if (!other || other == this) continue;
        if (!other->m_undoStack.empty() || other->HasUnsavedLoss(saveCount)) return false;
    }
    return true;
}

void CEditContext::DestroyHistory() {
    // The edits this view leaves behind can no longer be undone by anyone: while they
    // are unsaved, no other view may take an Undo to mean "back to the file".
    CZarvoDoc* doc = EditDocument();
    if (doc && doc->IsModified()) {
        const unsigned saveCount = doc->GetSaveCount();
        if (!m_undoStack.empty() || HasUnsavedLoss(saveCount)) {
            for (CView* view : doc->GetViews()) {
                auto* other = dynamic_cast<CEditContext*>(view);
                if (!other || other == this) continue;
                other->m_bHistoryLost = true;
                other->m_nHistoryLostAtSave = saveCount;
            }
        }
    }
    // Dropping the references is all the teardown does: a shape still in the document,
    // or held by another view, lives on; one that only this view held goes now.
    m_undoStack.clear();
    m_redoStack.clear();
    m_clipboard.RemoveAll();
    m_selection.RemoveAll();
    m_pCurShape.reset();
    m_bCanUndo = false;
    m_bCanRedo = false;
    m_bClipboardCut = false;
}
