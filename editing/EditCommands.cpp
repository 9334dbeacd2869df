// Delete, Select All, the view's own clipboard, stacking order and the background.
// Each command that changes the drawing makes its record and pushes it; pushing runs
// the record's apply step, the same one Redo runs. The clipboard holds references to
// shapes (shared, see ShapeList.h), so it stays usable whatever the history or another
// view does with the same shapes.
#include "document/ZarvoDoc.h"
#include "editing/EditContext.h"
#include "framework/core/Dialog.h"
#include "framework/core/Services.h"
#include "shapes/ShapeFactory.h"

namespace {

constexpr const char* kRefusedPaste = "Nothing was pasted: ";
constexpr const char* kErrorCaption = "Error";

/// True when any clipboard shape is in the document again (its cut was undone, or
/// another view put it back): pasting the same objects would list them twice.
bool AnyInDocument(const CZarvoDoc* doc, const CShapeList& shapes) {
    if (!doc) return false;
    for (const ShapePtr& shape : shapes)
        if (doc->m_shapes.Contains(shape.get())) return true;
    return false;
}

std::vector<ShapePtr> OrderOf(const CZarvoDoc& doc) { return {doc.m_shapes.begin(), doc.m_shapes.end()}; }

}  // namespace

void CEditContext::OnEditDelete() {
    // Nothing selected, nothing deleted: no step that would mark an unchanged drawing.
    if (m_selection.IsEmpty()) return;
    RecordAction(EDIT_DELETE, 0.0, 0.0, {}, {});
}

void CEditContext::OnEditSelectAll() {
    const CZarvoDoc* doc = EditDocument();
    if (!doc || doc->m_shapes.IsEmpty()) return;
    m_selection = doc->m_shapes;
    m_pCurShape = m_selection.GetHead();
    m_nState = STATE_SELECTED;
    InvalidatePicture();
}

void CEditContext::OnEditCopy() {
    if (m_selection.IsEmpty()) return;
    m_clipboard = m_selection;
    AppClipboard().m_pCutBy = nullptr;
    if (const CZarvoDoc* doc = EditDocument()) PublishShapes(m_clipboard, *doc);
}

void CEditContext::OnEditCut() {
    if (m_selection.IsEmpty()) return;
    // The record takes the cut shapes from the clipboard.
    m_clipboard = m_selection;
    if (const CZarvoDoc* doc = EditDocument()) PublishShapes(m_clipboard, *doc);
    RecordAction(EDIT_CUT, 0.0, 0.0, {}, {});
}

void CEditContext::OnEditPaste() {
    CZarvoDoc* doc = EditDocument();
    // Shapes another Zarvo copied are outside input: damaged ones paste nothing.
    std::string problem;
    if (!TakeShapesFromDesktop(problem)) {
        AfxShowMessage(EditOwner(), kRefusedPaste + problem + ".", kErrorCaption, MB_OK | MB_ICONERROR);
        return;
    }
    m_selection.RemoveAll();
    InvalidatePicture();
    if (m_clipboard.IsEmpty()) {
        m_pCurShape.reset();
        m_nState = STATE_SELECTED;
        return;
    }
    if (ClipboardCut() && !AnyInDocument(doc, m_clipboard)) {
        RecordAction(EDIT_PASTE_CUT, 0.0, 0.0, {}, {});
        AppClipboard().m_pCutBy = nullptr;
        return;
    }

    // Copies, from the clipboard's last shape to its first, each put at the front, so
    // that they end up frontmost in the clipboard's order.
    CShapeList copies;
    for (auto it = m_clipboard.rbegin(); it != m_clipboard.rend(); ++it) {
        const ShapePtr& source = *it;
        ShapePtr copy = CreateShape(source->m_nKind, source.get());
        // The factory has told the user; what was copied so far is pasted, as one step.
        if (!copy) break;
        copy->Move(kPasteOffsetX, kPasteOffsetY);
        copy->RebuildRegion();
        copies.AddHead(copy);
    }
    if (copies.IsEmpty()) return;
    m_selection = copies;
    RecordAction(EDIT_ADD, 0.0, 0.0, {}, {});
    // The clipboard now holds the copies, which are in the document.
    m_clipboard = m_selection;
    AppClipboard().m_pCutBy = nullptr;
}

void CEditContext::OnBringToFront() {
    CZarvoDoc* doc = EditDocument();
    if (!doc || m_selection.IsEmpty()) return;
    std::vector<ShapePtr> before = OrderOf(*doc);
    // A change of place, not a removal: the shape never leaves the document.
    for (const ShapePtr& shape : m_selection)
        if (doc->m_shapes.Remove(shape.get())) doc->m_shapes.AddHead(shape);
    RecordOrder(EDIT_BRING_TO_FRONT, std::move(before));
}

void CEditContext::OnSendToBack() {
    CZarvoDoc* doc = EditDocument();
    if (!doc || m_selection.IsEmpty()) return;
    std::vector<ShapePtr> before = OrderOf(*doc);
    for (const ShapePtr& shape : m_selection)
        if (doc->m_shapes.Remove(shape.get())) doc->m_shapes.AddTail(shape);
    RecordOrder(EDIT_SEND_TO_BACK, std::move(before));
}

void CEditContext::OnBackgroundColor() {
    CZarvoDoc* doc = EditDocument();
    if (!doc) return;
    CColorDialog dialog(doc->m_crBackground, EditOwner());
    if (dialog.DoModal() != IDOK) return;
    const CBackgroundState before{doc->m_crBackground, doc->m_bTransparent};
    RecordBackground(EDIT_BACKGROUND_COLOR, before, {dialog.GetColor(), doc->m_bTransparent});
}

void CEditContext::OnTransparentBackground() {
    CZarvoDoc* doc = EditDocument();
    if (!doc) return;
    const CBackgroundState before{doc->m_crBackground, doc->m_bTransparent};
    RecordBackground(EDIT_TRANSPARENT_BACKGROUND, before, {doc->m_crBackground, !doc->m_bTransparent});
}
