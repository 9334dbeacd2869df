// Delete, Select All, the view's own clipboard, stacking order, the background and the
// canvas size.
// Each command that changes the drawing makes its record and pushes it; pushing runs
// the record's apply step, the same one Redo runs. The clipboard holds references to
// shapes (shared, see ShapeList.h), so it stays usable whatever the history or another
// view does with the same shapes.
#include <memory>
#include <unordered_map>
#include <vector>

#include "document/ZarvoDoc.h"
#include "editing/CanvasSizeDlg.h"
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

/// Where each of `shapes` stands in the document, 0 being the frontmost; -1 if not there.
std::vector<std::int32_t> PlacesOf(const CZarvoDoc* doc, const std::vector<ShapePtr>& shapes) {
    std::unordered_map<const CShape*, std::int32_t> found;
    found.reserve(shapes.size());
    for (const ShapePtr& shape : shapes) found.emplace(shape.get(), -1);
    if (doc) {
        std::int32_t place = 0;
        for (const ShapePtr& shape : doc->m_shapes) {
            if (const auto it = found.find(shape.get()); it != found.end()) it->second = place;
            ++place;
        }
    }
    std::vector<std::int32_t> places;
    places.reserve(shapes.size());
    for (const ShapePtr& shape : shapes) places.push_back(found[shape.get()]);
    return places;
}

/// Places at the front, in the given order.
std::vector<std::int32_t> FrontPlaces(std::size_t count) {
    std::vector<std::int32_t> places(count);
    for (std::size_t i = 0; i < count; ++i) places[i] = std::int32_t(i);
    return places;
}

/// Takes the selection out of the document as one step; a cut also fills the clipboard.
std::unique_ptr<CEditRecord> Removal(EditKind kind, const CZarvoDoc* doc, const CShapeList& selection, bool cut) {
    std::vector<ShapePtr> shapes(selection.begin(), selection.end());
    std::vector<std::int32_t> places = PlacesOf(doc, shapes);
    return std::make_unique<CMembershipRecord>(kind, CMembershipRecord::Way::takeOut, std::move(shapes),
                                               std::move(places), cut);
}

}  // namespace

void CEditContext::OnEditDelete() {
    // Nothing selected, nothing deleted: no step that would mark an unchanged drawing.
    if (m_selection.IsEmpty()) return;
    Push(Removal(EDIT_DELETE, Document(), m_selection, false));
}

void CEditContext::OnEditSelectAll() {
    const CZarvoDoc* doc = Document();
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
    if (const CZarvoDoc* doc = Document()) PublishShapes(m_clipboard, *doc);
}

void CEditContext::OnEditCut() {
    if (m_selection.IsEmpty()) return;
    if (const CZarvoDoc* doc = Document()) PublishShapes(m_selection, *doc);
    Push(Removal(EDIT_CUT, Document(), m_selection, true));
}

void CEditContext::OnEditPaste() {
    CZarvoDoc* doc = Document();
    // What another program put on the clipboard is outside input: a damaged or an
    // oversized payload pastes nothing.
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
        std::vector<ShapePtr> shapes(m_clipboard.begin(), m_clipboard.end());
        std::vector<std::int32_t> places = FrontPlaces(shapes.size());
        Push(std::make_unique<CMembershipRecord>(EDIT_PASTE_CUT, CMembershipRecord::Way::putIn, std::move(shapes),
                                                 std::move(places), false));
        AppClipboard().m_pCutBy = nullptr;
        return;
    }

    // Copies in the clipboard's order, moved by the paste offset before they are shapes
    // of the drawing: the step puts them in at the front.
    std::vector<ShapePtr> copies;
    for (const ShapePtr& source : m_clipboard) {
        ShapePtr copy = CreateShape(source->m_nKind, source.get());
        if (!copy) {
            // What was copied so far is pasted, as one step.
            AfxShowMessage(EditOwner(), kCreateShapeFailed, kErrorCaption, MB_OK | MB_ICONWARNING);
            break;
        }
        copy->Move(kPasteOffsetX, kPasteOffsetY);
        copy->RebuildRegion();
        copies.push_back(std::move(copy));
    }
    if (copies.empty()) return;
    std::vector<std::int32_t> places = FrontPlaces(copies.size());
    Push(std::make_unique<CMembershipRecord>(EDIT_ADD, CMembershipRecord::Way::putIn, copies, std::move(places), false));
    // The clipboard now holds the copies, which are in the document.
    m_clipboard.RemoveAll();
    for (const ShapePtr& copy : copies) m_clipboard.AddTail(copy);
    AppClipboard().m_pCutBy = nullptr;
}

void CEditContext::AddShapes(std::vector<ShapePtr> shapes) {
    if (shapes.empty()) return;
    std::vector<std::int32_t> places = FrontPlaces(shapes.size());
    Push(std::make_unique<CMembershipRecord>(EDIT_ADD, CMembershipRecord::Way::putIn, std::move(shapes),
                                             std::move(places), false));
}

void CEditContext::OnBringToFront() {
    CZarvoDoc* doc = Document();
    if (!doc || m_selection.IsEmpty()) return;
    // A change of place, not a removal: the shapes never leave the document. Each
    // selected shape in turn goes to the front, so the last of the selection ends frontmost.
    std::vector<ShapePtr> before = doc->Order();
    std::vector<ShapePtr> moved;
    CShapeList front;
    for (const ShapePtr& shape : m_selection)
        if (doc->m_shapes.Contains(shape.get()) && front.AddHead(shape)) moved.push_back(shape);
    std::vector<ShapePtr> after(front.begin(), front.end());
    after.reserve(before.size());
    for (const ShapePtr& shape : before)
        if (!front.Contains(shape.get())) after.push_back(shape);
    if (after == before) return;
    Push(std::make_unique<COrderRecord>(EDIT_BRING_TO_FRONT, std::move(moved), std::move(before), std::move(after)));
}

void CEditContext::OnSendToBack() {
    CZarvoDoc* doc = Document();
    if (!doc || m_selection.IsEmpty()) return;
    std::vector<ShapePtr> before = doc->Order();
    std::vector<ShapePtr> moved;
    CShapeList back;
    for (const ShapePtr& shape : m_selection)
        if (doc->m_shapes.Contains(shape.get()) && back.AddTail(shape)) moved.push_back(shape);
    std::vector<ShapePtr> after;
    after.reserve(before.size());
    for (const ShapePtr& shape : before)
        if (!back.Contains(shape.get())) after.push_back(shape);
    after.insert(after.end(), back.begin(), back.end());
    if (after == before) return;
    Push(std::make_unique<COrderRecord>(EDIT_SEND_TO_BACK, std::move(moved), std::move(before), std::move(after)));
}

void CEditContext::OnBackgroundColor() {
    CZarvoDoc* doc = Document();
    if (!doc) return;
    CColorDialog dialog(doc->m_crBackground, EditOwner());
    if (dialog.DoModal() != IDOK) return;
    const CBackgroundState before{doc->m_crBackground, doc->m_bTransparent};
    // A colour chosen for transparent paper would not show: the same step makes it opaque.
    const CBackgroundState after{dialog.GetColor(), false};
    if (before == after) return;
    Push(std::make_unique<CBackgroundRecord>(EDIT_BACKGROUND_COLOR, before, after));
}

void CEditContext::OnTransparentBackground() {
    CZarvoDoc* doc = Document();
    if (!doc) return;
    const CBackgroundState before{doc->m_crBackground, doc->m_bTransparent};
    Push(std::make_unique<CBackgroundRecord>(EDIT_TRANSPARENT_BACKGROUND, before,
                                             CBackgroundState{doc->m_crBackground, !doc->m_bTransparent}));
}

void CEditContext::OnCanvasSize() {
    CZarvoDoc* doc = Document();
    if (!doc) return;
    CCanvasSizeDlg dialog(EditOwner());
    dialog.m_nWidth = doc->m_nWidth;
    dialog.m_nHeight = doc->m_nHeight;
    if (dialog.DoModal() != IDOK) return;
    const CCanvasState before{doc->m_nWidth, doc->m_nHeight};
    const CCanvasState after{dialog.m_nWidth, dialog.m_nHeight};
    // The same size again is no step that would mark the drawing modified.
    if (before == after) return;
    Push(std::make_unique<CCanvasRecord>(EDIT_CANVAS_SIZE, before, after));
}
