// The view's editing state as a whole: keeping the selection inside the document, the
// clean point of the history, and the history's teardown.
//
// Ownership (see shapes/ShapeList.h): the document's stack, the selection, the clipboard,
// the history records and m_pCurShape all hold std::shared_ptr<CShape>. Each view of a
// document has its own lists; a shape is destroyed once, when the last of them lets go,
// so no view ever refers to a destroyed shape whatever another view does. Only the
// document's mutators take a shape out of it.
#include "editing/EditContext.h"

#include "document/ZarvoDoc.h"

CEditContext::~CEditContext() = default;

void CEditContext::DropRemovedShapes() {
    const CZarvoDoc* doc = Document();
    if (!doc) return;
    for (auto it = m_selection.begin(); it != m_selection.end();) {
        const ShapePtr shape = *it++;
        if (!doc->m_shapes.Contains(shape.get())) m_selection.Remove(shape.get());
    }
}

void CEditContext::OnDocumentNotice(const CDocNotice& notice) {
    if (notice.what & DOC_SHAPES_REMOVED) DropRemovedShapes();
    // The document equals its file now: this history's present is its clean point.
    if (notice.what & DOC_CLEAN_POINT) m_nCleanIndex = static_cast<int>(m_undoStack.size());
    InvalidatePicture();
}

void CEditContext::DestroyHistory() {
    // The edits this view leaves behind can no longer be undone by anyone: the document
    // stays modified until it is saved.
    if (m_pReportedTo && m_pReportedTo == Document()) m_pReportedTo->ForgetHistory(this);
    m_pReportedTo = nullptr;
    // Dropping the references is all the teardown does: a shape still in the document,
    // or held by another view, lives on; one that only this view held goes now.
    m_undoStack.clear();
    m_redoStack.clear();
    m_selection.RemoveAll();
    m_pCurShape.reset();
    m_bCanUndo = false;
    m_bCanRedo = false;
    // The clipboard is the application's and outlives the window. Shapes this view cut
    // can no longer come back through its history: other windows paste copies of them.
    if (ClipboardCut()) AppClipboard().m_pCutBy = nullptr;
}
