// The drawing view: its construction and teardown, the commands it answers, the tool
// commands, and the helpers its mouse handling shares (coordinates, hit lookup, popups).
#include "view/ZarvoView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "document/ZarvoDoc.h"
#include "framework/core/SafeFile.h"
#include "framework/core/Services.h"
#include "resources/Resources.h"
#include "view/DrawingImage.h"
#include "view/GridSpacingDlg.h"

namespace {

constexpr const char* kErrorCaption = "Error";

/// Canvas pixels an arrow key moves the selection, and with Shift.
constexpr int kNudgeStep = 1;
constexpr int kNudgeFarStep = 10;
/// Wheel units of one notch, and the client pixels one notch scrolls.
constexpr int kWheelNotch = 120;
constexpr int kWheelScrollPixels = 48;
/// A held drag within this many pixels of the client area's edge scrolls by one step.
constexpr int kDragScrollMargin = 8;
constexpr int kDragScrollStep = 16;
constexpr double kPercent = 100.0;
/// Room for the longest zoom text, "12.5%" or "800%", with space to spare.
constexpr std::size_t kZoomTextSize = 16;

}  // namespace

CZarvoView::CZarvoView() {
    MapCommand(ID_TOOL_SELECT, [this] { OnToolSelect(); });
    MapCommand(ID_TOOL_LINE, [this] { OnToolLine(); });
    MapCommand(ID_TOOL_POLYLINE, [this] { OnToolPolyline(); });
    MapCommand(ID_TOOL_RECTANGLE, [this] { OnToolRectangle(); });
    MapCommand(ID_TOOL_POLYGON, [this] { OnToolPolygon(); });
    MapCommand(ID_TOOL_ELLIPSE, [this] { OnToolEllipse(); });
    MapCommand(ID_FILE_SAVE_SCREENSHOT, [this] { OnSaveScreenshot(); });
    MapCommand(ID_PROPERTIES, [this] { m_edit.OnProperties(); });
    MapCommand(ID_BRING_TO_FRONT, [this] { m_edit.OnBringToFront(); });
    MapCommand(ID_SEND_TO_BACK, [this] { m_edit.OnSendToBack(); });
    MapCommand(ID_EDIT_DELETE, [this] { m_edit.OnEditDelete(); });
    MapCommand(ID_EDIT_SELECT_ALL, [this] { m_edit.OnEditSelectAll(); });
    MapCommand(ID_EDIT_COPY, [this] { m_edit.OnEditCopy(); });
    MapCommand(ID_EDIT_CUT, [this] { m_edit.OnEditCut(); });
    MapCommand(ID_EDIT_PASTE, [this] { m_edit.OnEditPaste(); });
    MapCommand(ID_TRANSPARENT_BACKGROUND, [this] { m_edit.OnTransparentBackground(); });
    MapCommand(ID_BACKGROUND_COLOR, [this] { m_edit.OnBackgroundColor(); });
    MapCommand(ID_CANVAS_SIZE, [this] { m_edit.OnCanvasSize(); });
    MapCommand(ID_EDIT_UNDO, [this] { m_edit.OnEditUndo(); });
    MapCommand(ID_EDIT_REDO, [this] { m_edit.OnEditRedo(); });
    MapCommand(ID_CANCEL_GESTURE, [this] { OnCancelGesture(); });
    // What takes the selection has nothing to take without one.
    for (unsigned id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_DELETE})
        MapUpdate(id, [this](CCmdUI& ui) { ui.Enable(!m_edit.m_selection.IsEmpty()); });
    MapCommand(ID_EDIT_DUPLICATE, [this] { m_edit.OnDuplicate(); });
    MapCommand(ID_ARRANGE_RAISE, [this] { m_edit.OnRaiseOrLower(true); });
    MapCommand(ID_ARRANGE_LOWER, [this] { m_edit.OnRaiseOrLower(false); });
    MapCommand(ID_ARRANGE_ROTATE_LEFT, [this] { m_edit.OnTurn(TurnKind::rotateLeft); });
    MapCommand(ID_ARRANGE_ROTATE_RIGHT, [this] { m_edit.OnTurn(TurnKind::rotateRight); });
    MapCommand(ID_ARRANGE_FLIP_HORIZONTAL, [this] { m_edit.OnTurn(TurnKind::flipHorizontal); });
    MapCommand(ID_ARRANGE_FLIP_VERTICAL, [this] { m_edit.OnTurn(TurnKind::flipVertical); });
    struct Align {
        unsigned id;
        AlignKind kind;
    };
    for (const Align& a : {Align{ID_ARRANGE_ALIGN_LEFT, AlignKind::left}, Align{ID_ARRANGE_ALIGN_CENTRE, AlignKind::centre},
                           Align{ID_ARRANGE_ALIGN_RIGHT, AlignKind::right}, Align{ID_ARRANGE_ALIGN_TOP, AlignKind::top},
                           Align{ID_ARRANGE_ALIGN_MIDDLE, AlignKind::middle},
                           Align{ID_ARRANGE_ALIGN_BOTTOM, AlignKind::bottom}}) {
        MapCommand(a.id, [this, a] { m_edit.OnAlign(a.kind); });
        MapUpdate(a.id, [this](CCmdUI& ui) { ui.Enable(m_edit.CanArrange(2)); });
    }
    MapCommand(ID_ARRANGE_DISTRIBUTE_HORIZONTAL, [this] { m_edit.OnDistribute(true); });
    MapCommand(ID_ARRANGE_DISTRIBUTE_VERTICAL, [this] { m_edit.OnDistribute(false); });
    for (unsigned id : {ID_ARRANGE_DISTRIBUTE_HORIZONTAL, ID_ARRANGE_DISTRIBUTE_VERTICAL})
        MapUpdate(id, [this](CCmdUI& ui) { ui.Enable(m_edit.CanArrange(3)); });
    MapCommand(ID_VIEW_ZOOM_SELECTION, [this] { OnZoomSelection(); });
    for (unsigned id : {ID_EDIT_DUPLICATE, ID_ARRANGE_RAISE, ID_ARRANGE_LOWER, ID_ARRANGE_ROTATE_LEFT,
                        ID_ARRANGE_ROTATE_RIGHT, ID_ARRANGE_FLIP_HORIZONTAL, ID_ARRANGE_FLIP_VERTICAL,
                        ID_VIEW_ZOOM_SELECTION})
        MapUpdate(id, [this](CCmdUI& ui) { ui.Enable(m_edit.CanArrange(1)); });
    // Paste follows the desktop clipboard: grey while it holds nothing Paste takes.
    MapUpdate(ID_EDIT_PASTE, [](CCmdUI& ui) { ui.Enable(CanPasteFromDesktop()); });
    MapCommand(ID_VIEW_ZOOM_IN, [this] { OnZoomIn(); });
    MapCommand(ID_VIEW_ZOOM_OUT, [this] { OnZoomOut(); });
    MapCommand(ID_VIEW_ZOOM_ACTUAL, [this] { OnZoomActualSize(); });
    MapCommand(ID_VIEW_ZOOM_FIT, [this] { OnZoomFit(); });
    MapUpdate(ID_VIEW_ZOOM_IN, [this](CCmdUI& ui) { ui.Enable(Zoom() < CCanvasTransform::kMaxZoom); });
    MapUpdate(ID_VIEW_ZOOM_OUT, [this](CCmdUI& ui) { ui.Enable(Zoom() > CCanvasTransform::kMinZoom); });
    struct Nudge {
        unsigned id;
        int dx, dy;
    };
    // Canvas y runs upward, so Up is +y.
    for (const Nudge& n : {Nudge{ID_NUDGE_LEFT, -kNudgeStep, 0}, Nudge{ID_NUDGE_RIGHT, kNudgeStep, 0},
                           Nudge{ID_NUDGE_UP, 0, kNudgeStep}, Nudge{ID_NUDGE_DOWN, 0, -kNudgeStep},
                           Nudge{ID_NUDGE_LEFT_FAR, -kNudgeFarStep, 0}, Nudge{ID_NUDGE_RIGHT_FAR, kNudgeFarStep, 0},
                           Nudge{ID_NUDGE_UP_FAR, 0, kNudgeFarStep}, Nudge{ID_NUDGE_DOWN_FAR, 0, -kNudgeFarStep}})
        MapCommand(n.id, [this, n] { m_edit.OnNudge(n.dx, n.dy); });
    // The armed tool's button stays down until its shape is made.
    struct Tool {
        unsigned id;
        ShapeKind kind;
    };
    for (const Tool& t : {Tool{ID_TOOL_LINE, SHAPE_LINE}, Tool{ID_TOOL_POLYLINE, SHAPE_POLYLINE},
                          Tool{ID_TOOL_RECTANGLE, SHAPE_RECTANGLE}, Tool{ID_TOOL_POLYGON, SHAPE_POLYGON},
                          Tool{ID_TOOL_ELLIPSE, SHAPE_ELLIPSE}})
        MapUpdate(t.id, [this, t](CCmdUI& ui) { ui.SetCheck(m_edit.m_nState == STATE_CREATING && m_edit.m_nShapeKind == t.kind); });
    MapUpdate(ID_TOOL_SELECT, [this](CCmdUI& ui) { ui.SetCheck(m_edit.m_nState != STATE_CREATING); });
    MapCommand(ID_SHAPE_FINISH, [this] { OnShapeFinish(); });
    MapCommand(ID_SHAPE_BACK, [this] { OnShapeBack(); });
    MapCommand(ID_TOOL_KEEP_ARMED, [this] { OnToolKeepArmed(); });
    MapCommand(ID_VIEW_GRID, [this] { OnViewGrid(); });
    MapCommand(ID_VIEW_SNAP_GRID, [this] { OnViewSnapGrid(); });
    MapCommand(ID_VIEW_GRID_SPACING, [this] { OnGridSpacing(); });
    MapUpdate(ID_VIEW_GRID, [this](CCmdUI& ui) { ui.SetCheck(GetDocument() && GetDocument()->GetGrid().m_bShown); });
    MapUpdate(ID_VIEW_SNAP_GRID, [this](CCmdUI& ui) { ui.SetCheck(GetDocument() && GetDocument()->GetGrid().m_bSnap); });
    MapUpdate(ID_INDICATOR_ZOOM, [this](CCmdUI& ui) { ui.SetText(ZoomText()); });
    MapUpdate(ID_INDICATOR_POSITION, [this](CCmdUI& ui) { ui.SetText(PointerText()); });
}

bool CZarvoView::OnCmdMsg(unsigned id) {
    // Backspace works on the shape being drawn by clicks, so it must not end it.
    if (id != ID_CANCEL_GESTURE && id != ID_SHAPE_BACK) FinishGesture();
    const bool handled = CView::OnCmdMsg(id);
    RearmTool();
    return handled;
}

void CZarvoView::OnDocumentNotice(const CDocNotice& notice) {
    // The gesture's own shapes change without a notice; any notice is some other change.
    InvalidateSceneCache();
    if (notice.what & DOC_SHAPES_CHANGED) m_bGestureBoxesUnsure = true;
    if (notice.what & DOC_GRID_CHANGED) InvalidatePicture();
    // A new canvas size, from this window or another: the paper, the scroll bars and the
    // pointer's mapping follow at once (each frame projects for itself, so no context
    // needs to be current here).
    if (notice.what & DOC_CANVAS_CHANGED) {
        PlaceCanvasInClient();
        InvalidatePicture();
        if (DragInProgress()) ConfinePointer();
    }
    DamageFrom(notice);
    m_edit.OnDocumentNotice(notice);
}

void CZarvoView::DamageFrom(const CDocNotice& notice) {
    constexpr unsigned kShapeChanges = DOC_SHAPES_ADDED | DOC_SHAPES_REMOVED | DOC_SHAPES_CHANGED;
    // Notices that change no pixel of the drawing.
    constexpr unsigned kUnseen = DOC_CLEAN_POINT | DOC_CLOSED;
    const unsigned what = notice.what & ~kUnseen;
    if (what == 0) return;
    // The order, the paper, the canvas or a whole new drawing: every pixel may change.
    if ((what & ~kShapeChanges) != 0 || notice.shapes.empty()) {
        DamageAll();
        return;
    }
    const auto box = [](CPointF lo, CPointF hi) { return DamageBox(lo.x, lo.y, hi.x, hi.y); };
    for (const CShapeBox& shape : notice.shapes) {
        if (shape.hadBox) AddDamage(box(shape.beforeMin, shape.beforeMax));
        if (shape.hasBox) AddDamage(box(shape.afterMin, shape.afterMax));
    }
}

void CZarvoView::OnDocumentAttached() {
    CZarvoDoc* doc = GetDocument();
    if (doc == m_pSubscribedTo) return;
    OnDocumentDetached(m_pSubscribedTo);
    if (!doc) return;
    m_pSubscribedTo = doc;
    m_nSubscription = doc->Changed().Connect([this](const CDocNotice& notice) { OnDocumentNotice(notice); });
}

void CZarvoView::OnDocumentDetached(CDocument* doc) {
    if (!m_pSubscribedTo || doc != m_pSubscribedTo) return;
    m_pSubscribedTo->Changed().Disconnect(m_nSubscription);
    m_pSubscribedTo = nullptr;
    m_nSubscription = 0;
}

CZarvoView::~CZarvoView() {
    ReleaseGL();
    // While the document is still attached: the teardown tells the other views of it.
    m_edit.DestroyHistory();
    OnDocumentDetached(m_pSubscribedTo);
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

void CZarvoView::OnToolSelect() {
    InvalidatePicture();
    EndClickDrawing();
    m_bKeepTool = false;
    m_bShapeUnderConstruction = false;
    m_edit.m_nState = m_edit.m_selection.IsEmpty() ? STATE_IDLE : STATE_SELECTED;
}

void CZarvoView::ChooseTool(ShapeKind kind) {
    InvalidatePicture();
    EndClickDrawing();
    m_bKeepTool = false;
    m_bShapeUnderConstruction = false;
    m_edit.m_nState = STATE_CREATING;
    m_edit.m_nShapeKind = kind;
}

void CZarvoView::OnToolLine() { ChooseTool(SHAPE_LINE); }
void CZarvoView::OnToolPolyline() { ChooseTool(SHAPE_POLYLINE); }
void CZarvoView::OnToolRectangle() { ChooseTool(SHAPE_RECTANGLE); }
void CZarvoView::OnToolPolygon() { ChooseTool(SHAPE_POLYGON); }
void CZarvoView::OnToolEllipse() { ChooseTool(SHAPE_ELLIPSE); }

void CZarvoView::OnToolKeepArmed() {
    if (m_edit.m_nState == STATE_CREATING) m_bKeepTool = true;
}

void CZarvoView::RearmTool() {
    if (!m_bKeepTool || m_bLeftDown || m_bClickDrawing || m_edit.m_nState == STATE_CREATING) return;
    InvalidatePicture();
    m_bShapeUnderConstruction = false;
    m_edit.m_nState = STATE_CREATING;
}

void CZarvoView::OnViewGrid() {
    CZarvoDoc* doc = GetDocument();
    if (!doc) return;
    CDrawingGrid grid = doc->GetGrid();
    grid.m_bShown = !grid.m_bShown;
    doc->SetGrid(grid);
}

void CZarvoView::OnViewSnapGrid() {
    CZarvoDoc* doc = GetDocument();
    if (!doc) return;
    CDrawingGrid grid = doc->GetGrid();
    grid.m_bSnap = !grid.m_bSnap;
    doc->SetGrid(grid);
}

void CZarvoView::OnGridSpacing() {
    CZarvoDoc* doc = GetDocument();
    if (!doc) return;
    CGridSpacingDlg dlg(this);
    dlg.m_nSpacing = doc->GetGrid().m_nSpacing;
    if (dlg.DoModal() != IDOK) return;
    CDrawingGrid grid = doc->GetGrid();
    grid.m_nSpacing = dlg.m_nSpacing;
    doc->SetGrid(grid);
}

void CZarvoView::OnSaveScreenshot() {
    const std::vector<FileFilter> filters{{"PNG images", "png"}};
    std::string path;
    int filter = 0;
    if (!AfxServices().fileDialog->GetSaveFileName(this, "Save Screenshot", filters, std::string(), path, filter))
        return;
    int format = 0;
    path = WithFilterExtension(path, filters, filter, format);

    // The window's own picture of the whole canvas, handles, band and checkerboard as it
    // shows them now, but at 100 % and unscrolled, whatever the window's zoom and size.
    DrawingPixels pixels;
    std::string problem = "the window has no picture to save";
    bool ok = false;
    const CZarvoDoc* doc = GetDocument();
    if (m_bGLReady && doc && GetGLBinding()) {
        const CViewport shown = GetViewport();
        SetViewport(CViewport{});
        if (GetHost() && GetHost()->PictureAtSize(doc->m_nWidth, doc->m_nHeight, pixels.rgba)) {
            pixels.width = doc->m_nWidth;
            pixels.height = doc->m_nHeight;
            ok = true;
        } else if (m_rcCanvas.left >= 0 && m_rcCanvas.bottom >= 0 && m_rcCanvas.right <= m_rcClient.right &&
                   m_rcCanvas.top <= m_rcClient.bottom) {
            // A window that cannot draw at another size: its own frame, when the canvas fits.
            RenderScene();
            ok = ReadFramebuffer(m_rcCanvas.left, m_rcCanvas.bottom, doc->m_nWidth, doc->m_nHeight,
                                 m_rcClient.right, m_rcClient.bottom, pixels);
        } else {
            problem = "the canvas does not fit in the window";
        }
        SetViewport(shown);
    }
    std::vector<std::uint8_t> png;
    if (ok) {
        // What the window shows is opaque, whatever alpha the frame left behind.
        pixels.opaque = true;
        ok = EncodePng(pixels, png, problem);
    }
    int error = 0;
    if (ok && !WriteFileSafely(path, std::span<const std::uint8_t>(png), error)) {
        ok = false;
        problem = std::strerror(error);
    }
    if (!ok) AfxShowMessage(this, "Could not save the screenshot \"" + path + "\": " + problem, kErrorCaption,
                            MB_OK | MB_ICONERROR);
}

POINT CZarvoView::WindowToCanvas(POINT client) const { return m_transform.ClientToCanvas(client); }

ShapePtr CZarvoView::ShapeAt(int x, int y, const CShapeList& list, float scale) { return list.FindAt(x, y, scale); }

RECT CZarvoView::ConfinementRect() const { return m_transform.VisibleClientRect(); }

void CZarvoView::PlaceCanvasInClient(int width, int height) {
    m_transform.Set(m_rcClient.right - m_rcClient.left, m_rcClient.bottom - m_rcClient.top, width, height,
                    m_transform.Zoom());
    if (m_bScrollCentred) m_transform.ScrollToCentre();
    const int scaledWidth = m_transform.ScaledWidth();
    const int scaledHeight = m_transform.ScaledHeight();
    m_rcCanvas.left = m_transform.OriginX();
    m_rcCanvas.bottom = m_transform.OriginY();
    m_rcCanvas.right = m_rcCanvas.left + scaledWidth;
    m_rcCanvas.top = m_rcCanvas.bottom + scaledHeight;
    UpdateScrollBars();
    // A scroll or a zoom moves every pixel of the picture.
    InvalidatePicture();
    InvalidateSceneCache();
}

void CZarvoView::PlaceCanvasInClient() {
    const CZarvoDoc* doc = GetDocument();
    PlaceCanvasInClient(doc ? doc->m_nWidth : 0, doc ? doc->m_nHeight : 0);
}

void CZarvoView::UpdateScrollBars() {
    // The range covers the canvas's pixels and its far edge: one more than its size.
    const SCROLLINFO bars[2] = {
        {0, m_transform.ScaledWidth(), m_transform.ClientWidth(), m_transform.ScrollX()},
        {0, m_transform.ScaledHeight(), m_transform.ClientHeight(), m_transform.ScrollY()},
    };
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (m_bScrollInfoSent && bars[bar] == m_scrollShown[bar]) continue;
        m_scrollShown[bar] = bars[bar];
        SetScrollInfo(bar, bars[bar]);
    }
    m_bScrollInfoSent = GetHost() != nullptr;
}

void CZarvoView::ScrollBy(int dx, int dy) {
    const int x = m_transform.ScrollX();
    const int y = m_transform.ScrollY();
    m_transform.ScrollTo(x + dx, y + dy);
    // A turn that moved nothing (the canvas fits, or is at its end) keeps it centred.
    if (m_transform.ScrollX() != x || m_transform.ScrollY() != y) m_bScrollCentred = false;
    PlaceCanvasInClient();
}

void CZarvoView::OnHScroll(int pos) { ScrollBy(pos - m_transform.ScrollX(), 0); }

void CZarvoView::OnVScroll(int pos) { ScrollBy(0, pos - m_transform.ScrollY()); }

bool CZarvoView::OnMouseWheel(unsigned flags, int delta, POINT point) {
    if (flags & MK_CONTROL) {
        // Whole notches zoom one step each; touchpads' small turns add up first.
        m_nWheelZoomRest += delta;
        double zoom = Zoom();
        while (m_nWheelZoomRest >= kWheelNotch) {
            zoom = CCanvasTransform::NextZoom(zoom, 1);
            m_nWheelZoomRest -= kWheelNotch;
        }
        while (m_nWheelZoomRest <= -kWheelNotch) {
            zoom = CCanvasTransform::NextZoom(zoom, -1);
            m_nWheelZoomRest += kWheelNotch;
        }
        if (zoom != Zoom()) {
            // About the pointer: the canvas point under it stays there.
            m_bScrollCentred = false;
            ZoomAbout(zoom, point);
        }
        TrackPointer(point);
        return true;
    }
    if (flags & MK_SHIFT) return OnMouseHWheel(flags & ~MK_SHIFT, delta, point);
    // Away from the user shows what lies above.
    ScrollBy(0, -delta * kWheelScrollPixels / kWheelNotch);
    TrackPointer(point);
    return true;
}

bool CZarvoView::OnMouseHWheel(unsigned, int delta, POINT point) {
    ScrollBy(-delta * kWheelScrollPixels / kWheelNotch, 0);
    TrackPointer(point);
    return true;
}

bool CZarvoView::DragInProgress() const { return m_bLeftDown; }

bool CZarvoView::OnDragScroll(unsigned flags, POINT point) {
    if (!(flags & MK_LBUTTON) || !DragInProgress()) return false;
    const int width = m_transform.ClientWidth();
    const int height = m_transform.ClientHeight();
    int dx = 0;
    int dy = 0;
    if (point.x < kDragScrollMargin && m_transform.ScrollX() > 0) dx = -kDragScrollStep;
    if (point.x >= width - kDragScrollMargin && m_transform.ScrollX() < m_transform.MaxScrollX()) dx = kDragScrollStep;
    if (point.y < kDragScrollMargin && m_transform.ScrollY() > 0) dy = -kDragScrollStep;
    if (point.y >= height - kDragScrollMargin && m_transform.ScrollY() < m_transform.MaxScrollY()) dy = kDragScrollStep;
    if (dx == 0 && dy == 0) return false;
    ScrollBy(dx, dy);
    return true;
}

void CZarvoView::ZoomAbout(double zoom, POINT anchor) {
    const CCanvasPoint fixed = m_transform.ClientToCanvasExact(anchor);
    const CZarvoDoc* doc = GetDocument();
    m_transform.Set(m_transform.ClientWidth(), m_transform.ClientHeight(), doc ? doc->m_nWidth : 0,
                    doc ? doc->m_nHeight : 0, zoom);
    if (!m_bScrollCentred) m_transform.ScrollToPlace(fixed, anchor);
    PlaceCanvasInClient();
    if (doc) SetupProjection(doc->m_nWidth, doc->m_nHeight);
    // A drag zoomed in its course keeps the pointer on what shows of the canvas now.
    if (DragInProgress()) ConfinePointer();
}

void CZarvoView::OnZoomIn() {
    // From the menu or a key: about the middle of the window, so a centred canvas stays centred.
    ZoomAbout(CCanvasTransform::NextZoom(Zoom(), 1), {m_transform.ClientWidth() / 2, m_transform.ClientHeight() / 2});
}

void CZarvoView::OnZoomOut() {
    ZoomAbout(CCanvasTransform::NextZoom(Zoom(), -1), {m_transform.ClientWidth() / 2, m_transform.ClientHeight() / 2});
}

void CZarvoView::OnZoomActualSize() {
    ZoomAbout(1.0, {m_transform.ClientWidth() / 2, m_transform.ClientHeight() / 2});
}

void CZarvoView::OnZoomFit() {
    const CZarvoDoc* doc = GetDocument();
    if (!doc) return;
    m_bScrollCentred = true;
    ZoomAbout(CCanvasTransform::FitZoom(m_transform.ClientWidth(), m_transform.ClientHeight(), doc->m_nWidth,
                                        doc->m_nHeight),
              {m_transform.ClientWidth() / 2, m_transform.ClientHeight() / 2});
}

void CZarvoView::OnZoomSelection() {
    const CZarvoDoc* doc = GetDocument();
    const std::optional<CBoxF> box = m_edit.SelectionBox();
    if (!doc || !box) return;
    // A flat or single-point selection still has a pixel to show.
    const int width = std::max(1, static_cast<int>(std::ceil(box->max.x - box->min.x)));
    const int height = std::max(1, static_cast<int>(std::ceil(box->max.y - box->min.y)));
    const POINT middle{m_transform.ClientWidth() / 2, m_transform.ClientHeight() / 2};
    m_bScrollCentred = false;
    ZoomAbout(CCanvasTransform::FitZoom(m_transform.ClientWidth(), m_transform.ClientHeight(), width, height), middle);
    m_transform.ScrollToPlace({(box->min.x + box->max.x) * 0.5, (box->min.y + box->max.y) * 0.5}, middle);
    PlaceCanvasInClient();
    SetupProjection(doc->m_nWidth, doc->m_nHeight);
    InvalidatePicture();
}

CZarvoView::CViewport CZarvoView::GetViewport() const {
    return {Zoom(), m_transform.ScrollX(), m_transform.ScrollY(), m_bScrollCentred};
}

void CZarvoView::SetViewport(const CViewport& viewport) {
    const CZarvoDoc* doc = GetDocument();
    m_transform.Set(m_transform.ClientWidth(), m_transform.ClientHeight(), doc ? doc->m_nWidth : 0,
                    doc ? doc->m_nHeight : 0, viewport.zoom);
    m_transform.ScrollTo(viewport.scrollX, viewport.scrollY);
    m_bScrollCentred = viewport.centred;
    PlaceCanvasInClient();
    if (doc) SetupProjection(doc->m_nWidth, doc->m_nHeight);
}

std::string CZarvoView::ZoomText() const {
    // Whole percents as they are, the rest (12.5 %, a fitted zoom) to a tenth.
    const double percent = Zoom() * kPercent;
    char text[kZoomTextSize];
    if (percent == std::floor(percent)) std::snprintf(text, sizeof text, "%.0f%%", percent);
    else std::snprintf(text, sizeof text, "%.1f%%", percent);
    return text;
}

void CZarvoView::TrackPointer(POINT client) {
    m_ptPointerClient = client;
    m_bPointerInClient = client.x >= 0 && client.y >= 0 && client.x < m_transform.ClientWidth() &&
                         client.y < m_transform.ClientHeight();
}

void CZarvoView::OnMouseLeave() { m_bPointerInClient = false; }

std::string CZarvoView::PointerText() const {
    const CZarvoDoc* doc = GetDocument();
    if (!doc || !m_bPointerInClient) return std::string();
    const POINT p = WindowToCanvas(m_ptPointerClient);
    if (p.x < 0 || p.y < 0 || p.x > doc->m_nWidth || p.y > doc->m_nHeight) return std::string();
    return std::to_string(p.x) + ", " + std::to_string(p.y);
}

unsigned CZarvoView::ToolHint() const {
    if (m_edit.m_nState != STATE_CREATING) return 0;
    switch (m_edit.m_nShapeKind) {
    case SHAPE_LINE: return IDS_HINT_LINE;
    case SHAPE_POLYLINE: return IDS_HINT_POLYLINE;
    case SHAPE_RECTANGLE: return IDS_HINT_RECTANGLE;
    case SHAPE_POLYGON: return IDS_HINT_POLYGON;
    case SHAPE_ELLIPSE: return IDS_HINT_ELLIPSE;
    default: return 0;
    }
}

void CZarvoView::ShowPopup(int submenu, POINT client) {
    const MenuResource* menu = FindMenu(IDR_POPUPS);
    if (!menu || submenu < 0 || submenu >= static_cast<int>(menu->items.size())) return;
    // A copy, so the check mark reflects this document and the resource stays as it is.
    // The popup would swallow the release: the gesture ends here, as that release would.
    FinishGesture();
    MenuResource popup = menu->items[static_cast<std::size_t>(submenu)];
    const CZarvoDoc* doc = GetDocument();
    for (MenuResource& item : popup.items)
        if (item.id == ID_TRANSPARENT_BACKGROUND) item.checked = doc && doc->m_bTransparent;
    const unsigned picked = AfxServices().popupMenu->TrackPopupMenu(popup, ClientToScreen(client), this);
    if (picked != 0) OnCmdMsg(picked);
}
