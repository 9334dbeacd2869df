#include "app/MainFrame.h"

#include "framework/qt/MDIChildWnd.h"

#include <QCoreApplication>

#include "app/DocSize.h"
#include "document/ZarvoDoc.h"
#include "framework/core/CmdTarget.h"
#include "framework/core/Document.h"
#include "framework/core/RecoveryManager.h"
#include "framework/qt/DocManager.h"
#include "framework/qt/WinApp.h"
#include "resources/Resources.h"
#include "view/ZarvoView.h"

namespace {

constexpr unsigned kMessagePane = 0;

}  // namespace

CMainFrame::CMainFrame() {
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_VIEW_STANDARD, [this] { OnViewStandard(); });
    MapCommand(ID_VIEW_OBJECTS, [this] { OnViewObjects(); });
    MapFrameUpdate(ID_EDIT_UNDO, [this](CCmdUI& ui) { OnUpdateEditUndo(ui); });
    MapFrameUpdate(ID_EDIT_REDO, [this](CCmdUI& ui) { OnUpdateEditRedo(ui); });
    MapFrameUpdate(ID_FILE_SAVE, [this](CCmdUI& ui) { OnUpdateFileSave(ui); });
    MapFrameUpdate(ID_VIEW_STANDARD, [this](CCmdUI& ui) { OnUpdateViewStandard(ui); });
    MapFrameUpdate(ID_VIEW_OBJECTS, [this](CCmdUI& ui) { OnUpdateViewObjects(ui); });
}

CMainFrame::~CMainFrame() {
    if (&AfxGetMainTarget() == this) AfxSetMainTarget(nullptr);
}

void CMainFrame::Listen(CZarvoDoc& doc) { ConnectToFrame(doc, *this); }

void CMainFrame::PostMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    QCoreApplication::postEvent(this, NewNoticeEvent(message, wParam, lParam));
}

int CMainFrame::OnCreate() {
    if (CMDIFrameWnd::OnCreate() == -1) return -1;
    if (!m_standardBar.CreateEx(this, QStringLiteral("Standard"), true) || !m_standardBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    // The Objects bar is a convenience: the frame goes on without it.
    if (m_objectsBar.CreateEx(this, QStringLiteral("Objects"), false)) m_objectsBar.LoadToolBar(IDR_OBJECTS);
    if (!m_statusBar.Create(this) ||
        !m_statusBar.SetIndicators({kMessagePane, ID_INDICATOR_ZOOM, ID_INDICATOR_POSITION, ID_INDICATOR_CAPS,
                                    ID_INDICATOR_NUM, ID_INDICATOR_SCRL}))
        return -1;
    SetStatusBar(&m_statusBar);
    return 0;
}

bool CMainFrame::OnWndMsg(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case WM_DOC_CLOSED:
        --m_nOpenDocs;
        if (m_nOpenDocs == 0) ShowControlBar(&m_objectsBar, false);
        break;
    case WM_DOC_LOADED:
        ShowLoadNotices();
        [[fallthrough]];
    case WM_DOC_CREATED:
        // Only the first ready document shows the bar, so a user's hiding it is kept.
        if (m_nOpenDocs++ == 0) ShowControlBar(&m_objectsBar, true);
        if (m_nTimerId == 0) m_nTimerId = SetTimer(kFrameTimerId, kFrameTimerMs);
        break;
    default: break;
    }
    return CMDIFrameWnd::OnWndMsg(message, wParam, lParam);
}

void CMainFrame::ShowLoadNotices() {
    // Said once, for the drawing that was just read.
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (CDocument* document : app->GetDocManager()->Documents()) {
        auto* doc = dynamic_cast<CZarvoDoc*>(document);
        if (!doc || doc->m_strLoadNotice.empty()) continue;
        SetMessageText(doc->GetTitle() + ": " + doc->m_strLoadNotice);
        doc->m_strLoadNotice.clear();
    }
}

void CMainFrame::OnTimer(unsigned) {
    // Frames on demand: each view whose picture changed draws once; an idle editor
    // draws nothing. Every view of a changed document is told, not only the active one.
    for (CMDIChildWnd* child : ChildFrames()) {
        auto* view = dynamic_cast<CZarvoView*>(child->GetActiveView());
        if (view && view->NeedsFrame()) view->RenderScene();
    }
    if (m_pRecovery) m_pRecovery->Tick(CRecoveryManager::Clock::now());
}

std::string CMainFrame::IdleMessage() const {
    // While a tool is armed the bar says how to use it.
    if (const CZarvoView* view = ActiveZarvoView()) {
        // What the last Undo or Redo found (a step another window had overtaken).
        if (!view->m_edit.EditNotice().empty()) return view->m_edit.EditNotice();
        if (const unsigned hint = view->ToolHint()) return LoadString(hint);
    }
    return CMDIFrameWnd::IdleMessage();
}

CZarvoView* CMainFrame::ActiveZarvoView() const { return dynamic_cast<CZarvoView*>(GetActiveView()); }

void CMainFrame::OnFileNew() {
    CDocSize dialog;
    if (dialog.DoModal() != IDOK) return;
    m_nNewDocWidth = dialog.m_nDocWidth;
    m_nNewDocHeight = dialog.m_nDocHeight;
    if (CWinApp* app = AfxGetApp()) app->OnFileNew();
}

void CMainFrame::OnFileOpen() {
    if (CWinApp* app = AfxGetApp()) app->OnFileOpen();
}

void CMainFrame::OnViewStandard() { ShowControlBar(&m_standardBar, !m_standardBar.IsWindowVisible()); }

void CMainFrame::OnViewObjects() { ShowControlBar(&m_objectsBar, !m_objectsBar.IsWindowVisible()); }

void CMainFrame::OnUpdateEditUndo(CCmdUI& ui) {
    const CZarvoView* view = ActiveZarvoView();
    // A drag under way becomes a step as soon as a command runs: Undo takes it back.
    ui.Enable(m_nOpenDocs > 0 && view && (view->m_edit.m_bCanUndo || view->GestureInProgress()));
}

void CMainFrame::OnUpdateEditRedo(CCmdUI& ui) {
    const CZarvoView* view = ActiveZarvoView();
    ui.Enable(m_nOpenDocs > 0 && view && view->m_edit.m_bCanRedo);
}

void CMainFrame::OnUpdateFileSave(CCmdUI& ui) {
    const CDocument* doc = GetActiveDocument();
    const CZarvoView* view = ActiveZarvoView();
    ui.Enable(m_nOpenDocs > 0 && doc && (doc->IsModified() || (view && view->GestureInProgress())));
}

void CMainFrame::OnUpdateViewStandard(CCmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(m_standardBar.IsWindowVisible() ? 1 : 0);
}

void CMainFrame::OnUpdateViewObjects(CCmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(m_objectsBar.IsWindowVisible() ? 1 : 0);
}
