// The drawing view: its construction and teardown, the commands it answers, the tool
// commands, and the helpers its mouse handling shares (coordinates, hit lookup, popups).
#include "view/ZarvoView.h"

#include "document/ZarvoDoc.h"
#include "framework/core/Services.h"
#include "resources/Resources.h"

CZarvoView::CZarvoView() {
    MapCommand(ID_TOOL_SELECT, [this] { OnToolSelect(); });
    MapCommand(ID_TOOL_LINE, [this] { OnToolLine(); });
    MapCommand(ID_TOOL_POLYLINE, [this] { OnToolPolyline(); });
    MapCommand(ID_TOOL_RECTANGLE, [this] { OnToolRectangle(); });
    MapCommand(ID_TOOL_POLYGON, [this] { OnToolPolygon(); });
    MapCommand(ID_TOOL_ELLIPSE, [this] { OnToolEllipse(); });
    MapCommand(ID_FILE_SAVE_SCREENSHOT, [this] { OnSaveScreenshot(); });
    MapCommand(ID_PROPERTIES, [this] { OnProperties(); });
    MapCommand(ID_BRING_TO_FRONT, [this] { OnBringToFront(); });
    MapCommand(ID_SEND_TO_BACK, [this] { OnSendToBack(); });
    MapCommand(ID_EDIT_DELETE, [this] { OnEditDelete(); });
    MapCommand(ID_EDIT_SELECT_ALL, [this] { OnEditSelectAll(); });
    MapCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    MapCommand(ID_EDIT_CUT, [this] { OnEditCut(); });
    MapCommand(ID_EDIT_PASTE, [this] { OnEditPaste(); });
    MapCommand(ID_TRANSPARENT_BACKGROUND, [this] { OnTransparentBackground(); });
    MapCommand(ID_BACKGROUND_COLOR, [this] { OnBackgroundColor(); });
    MapCommand(ID_EDIT_UNDO, [this] { OnEditUndo(); });
    MapCommand(ID_EDIT_REDO, [this] { OnEditRedo(); });
}

CZarvoView::~CZarvoView() {
    ReleaseGL();
    // While the document is still attached: the teardown tells the other views of it.
    DestroyHistory();
}

CZarvoDoc* CZarvoView::GetDocument() const { return dynamic_cast<CZarvoDoc*>(CView::GetDocument()); }

bool CZarvoView::GetPageSize(int& width, int& height) const {
    const CZarvoDoc* doc = GetDocument();
    if (!doc || doc->m_nWidth <= 0 || doc->m_nHeight <= 0) return false;
    width = doc->m_nWidth;
    height = doc->m_nHeight;
    return true;
}

void CZarvoView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    InitGL();
}

void CZarvoView::RecordAction(int kind, double oldValue, double newValue, CPointF ptOld, CPointF ptNew) {
    CEditContext::RecordAction(kind, oldValue, newValue, ptOld, ptNew);
}

void CZarvoView::OnToolSelect() {
    DropRemovedShapes();
    m_bShapeUnderConstruction = false;
    m_nState = m_selection.IsEmpty() ? STATE_IDLE : STATE_SELECTED;
}

void CZarvoView::ChooseTool(ShapeKind kind) {
    DropRemovedShapes();
    m_bShapeUnderConstruction = false;
    m_nState = STATE_CREATING;
    m_nShapeKind = kind;
}

void CZarvoView::OnToolLine() { ChooseTool(SHAPE_LINE); }
void CZarvoView::OnToolPolyline() { ChooseTool(SHAPE_POLYLINE); }
void CZarvoView::OnToolRectangle() { ChooseTool(SHAPE_RECTANGLE); }
void CZarvoView::OnToolPolygon() { ChooseTool(SHAPE_POLYGON); }
void CZarvoView::OnToolEllipse() { ChooseTool(SHAPE_ELLIPSE); }

void CZarvoView::OnSaveScreenshot() {}

POINT CZarvoView::WindowToCanvas(POINT client) const {
    return {client.x - m_rcCanvas.left, m_rcCanvas.top - client.y};
}

ShapePtr CZarvoView::ShapeAt(int x, int y, const CShapeList& list) { return list.FindAt(x, y); }

void CZarvoView::ShowPopup(int submenu, POINT client) {
    const MenuResource* menu = FindMenu(IDR_POPUPS);
    if (!menu || submenu < 0 || submenu >= static_cast<int>(menu->items.size())) return;
    // A copy, so the check mark reflects this document and the resource stays as it is.
    MenuResource popup = menu->items[static_cast<std::size_t>(submenu)];
    const CZarvoDoc* doc = GetDocument();
    for (MenuResource& item : popup.items)
        if (item.id == ID_TRANSPARENT_BACKGROUND) item.checked = doc && doc->m_bTransparent;
    const unsigned picked = AfxServices().popupMenu->TrackPopupMenu(popup, ClientToScreen(client), this);
    if (picked != 0) OnCmdMsg(picked);
}
