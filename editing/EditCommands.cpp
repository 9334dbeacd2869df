// Delete, Select All, the view's own clipboard, stacking order and the background.
// The clipboard holds references to shapes (shared, see ShapeList.h), so it stays usable
// whatever the history or another view does with the same shapes.
#include "document/ZarvoDoc.h"
#include "editing/EditContext.h"
#include "framework/core/Dialog.h"
#include "shapes/ShapeFactory.h"

namespace {

void RemoveFromDocument(CZarvoDoc* doc, const CShapeList& shapes) {
    if (!doc) return;
    for (const ShapePtr& shape : shapes) doc->RemoveShape(shape.get());
}

/// True when any clipboard shape is in the document again (its cut was undone, or
/// another view put it back): pasting the same objects would list them twice.
bool AnyInDocument(const CZarvoDoc* doc, const CShapeList& shapes) {
    if (!doc) return false;
    for (const ShapePtr& shape : shapes)
        if (doc->m_shapes.Contains(shape.get())) return true;
    return false;
}

}  // namespace

void CEditContext::OnEditDelete() {
    DropRemovedShapes();
    RemoveFromDocument(EditDocument(), m_selection);
    RecordAction(EDIT_DELETE, 0.0, 0.0, {}, {});
    m_selection.RemoveAll();
    m_nState = STATE_IDLE;
}

void CEditContext::OnEditSelectAll() {
    DropRemovedShapes();
    const CZarvoDoc* doc = EditDocument();
    if (!doc || doc->m_shapes.IsEmpty()) return;
    m_selection = doc->m_shapes;
    m_pCurShape = m_selection.GetHead();
    m_nState = STATE_SELECTED;
}

void CEditContext::OnEditCopy() {
    DropRemovedShapes();
    m_clipboard = m_selection;
}

void CEditContext::OnEditCut() {
    DropRemovedShapes();
    m_clipboard = m_selection;
    m_bClipboardCut = true;
    RemoveFromDocument(EditDocument(), m_selection);
    m_selection.RemoveAll();
    RecordAction(EDIT_CUT, 0.0, 0.0, {}, {});
    m_nState = STATE_IDLE;
}

void CEditContext::OnEditPaste() {
    DropRemovedShapes();
    CZarvoDoc* doc = EditDocument();
    m_selection.RemoveAll();
    if (m_clipboard.IsEmpty()) {
        m_pCurShape.reset();
        m_nState = STATE_SELECTED;
        return;
    }
    if (m_bClipboardCut && !AnyInDocument(doc, m_clipboard)) {
        if (doc) doc->m_shapes.AddHeadKeepOrder(m_clipboard);
        m_selection.AddHeadKeepOrder(m_clipboard);
        m_bClipboardCut = false;
        m_pCurShape = m_selection.GetHead();
        RecordAction(EDIT_PASTE_CUT, 0.0, 0.0, {}, {});
        m_nState = STATE_SELECTED;
        return;
    }

    // Copies, from the clipboard's last shape to its first, each inserted at the front,
    // so that they end up frontmost in the clipboard's order.
    ShapePtr lastCopy;
    for (auto it = m_clipboard.rbegin(); it != m_clipboard.rend(); ++it) {
        const ShapePtr& source = *it;
        ShapePtr copy = CreateShape(source->m_nKind, source.get());
        if (!copy) {
            // The factory has told the user; what was pasted so far stays, as one step.
            if (!m_selection.IsEmpty()) RecordAction(EDIT_ADD, 0.0, 0.0, {}, {});
            return;
        }
        copy->Move(kPasteOffsetX, kPasteOffsetY);
        copy->RebuildRegion();
        if (doc) doc->m_shapes.AddHead(copy);
        m_selection.AddHead(copy);
        lastCopy = std::move(copy);
    }
    m_pCurShape = lastCopy;
    RecordAction(EDIT_ADD, 0.0, 0.0, {}, {});
    m_clipboard = m_selection;
    // The clipboard now holds the copies, which are in the document.
    m_bClipboardCut = false;
    m_nState = STATE_SELECTED;
}

void CEditContext::OnBringToFront() {
    DropRemovedShapes();
    CZarvoDoc* doc = EditDocument();
    if (!doc) return;
    // A change of place, not a removal: the shape never leaves the document, so no view
    // has its selection to check again.
    for (const ShapePtr& shape : m_selection)
        if (doc->m_shapes.Remove(shape.get())) doc->m_shapes.AddHead(shape);
}

void CEditContext::OnSendToBack() {
    DropRemovedShapes();
    CZarvoDoc* doc = EditDocument();
    if (!doc) return;
    for (const ShapePtr& shape : m_selection)
        if (doc->m_shapes.Remove(shape.get())) doc->m_shapes.AddTail(shape);
}

void CEditContext::OnBackgroundColor() {
    DropRemovedShapes();
    CZarvoDoc* doc = EditDocument();
    if (!doc) return;
    CColorDialog dialog(doc->m_crBackground, EditOwner());
    if (dialog.DoModal() == IDOK) doc->m_crBackground = dialog.GetColor();
}

void CEditContext::OnTransparentBackground() {
    DropRemovedShapes();
    if (CZarvoDoc* doc = EditDocument()) doc->m_bTransparent = !doc->m_bTransparent;
}
