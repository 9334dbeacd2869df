/*
 * Runs one document window of the main frame from creation to deferred deletion, and turns the
 * document commands and the close button into calls on the document manager. Create takes over the
 * view and ties it to its document and widget; InitialUpdateFrame follows it, placing and showing
 * the window, starting the view and refreshing the captions. Commands and their update requests
 * reach the view first, then the window's own map. The end goes through DestroyWindow, which drops
 * the view while its widget still exists; m_bDestroying keeps a second call from repeating that.
 */
#include "framework/qt/MDIChildWnd.h"

#include <cstdint>
#include <map>
#include <memory>

#include <QCloseEvent>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "framework/core/CmdTarget.h"
#include "framework/core/Document.h"
#include "framework/core/View.h"
#include "framework/qt/DocManager.h"
#include "framework/qt/MDIFrameWnd.h"
#include "framework/qt/MultiDocTemplate.h"
#include "framework/qt/ResourceImages.h"
#include "framework/qt/ViewScroller.h"
#include "framework/qt/ViewWidget.h"
#include "framework/qt/WinApp.h"
#include "resources/Resources.h"

namespace {

constexpr int kDefaultWidthPercent = 75;
constexpr int kPercent = 100;
const char* const kCloseWindowKey = "Ctrl+F4";

// Null while there is no application object, so callers test the result before using it.
CDocManager* DocManager() {
    CWinApp* app = AfxGetApp();
    return app ? app->GetDocManager() : nullptr;
}

}  // namespace

CMDIChildWnd::CMDIChildWnd() : m_host(this) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetHost(&m_host);
    SetUpWindowMenu();
    // Close goes for the document, however many windows show it, while closeEvent ends just this
    // window when the document has others. A cancelled save prompt leaves everything open.
    MapCommand(ID_FILE_CLOSE, [this] {
        CDocument* doc = GetActiveDocument();
        CDocManager* docs = DocManager();
        if (doc && docs && docs->SaveModified(doc)) docs->CloseDocument(doc);
    });
    MapCommand(ID_FILE_SAVE, [this] {
        if (CDocManager* docs = DocManager()) docs->DoFileSave(GetActiveDocument());
    });
    MapCommand(ID_FILE_SAVE_AS, [this] {
        if (CDocManager* docs = DocManager()) docs->DoSave(GetActiveDocument(), true);
    });
    MapCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    // Prints without a dialog: a QPrinter made this way stands for the system's default printer.
    MapCommand(ID_FILE_PRINT_DIRECT, [this] {
        QPrinter printer;
        if (m_pView && m_pView->OnPreparePrinting()) PrintTo(&printer);
    });
    MapCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

CMDIChildWnd::~CMDIChildWnd() {
    if (m_pView) {
        // The view releases its context through the widget as it goes; the widget must
        // then forget it without touching it.
        m_pView.reset();
        if (m_pViewWidget) m_pViewWidget->ForgetView();
    }
    // m_host is destroyed before the CWnd base is, so the base must not keep a pointer to it.
    SetHost(nullptr);
}

void CMDIChildWnd::SetUpWindowMenu() {
    QMenu* menu = systemMenu();
    if (!menu) return;
    // Qt names the items itself; its own words tell us which window command each one is.
    const std::map<QString, unsigned> commands = {
        {QMdiSubWindow::tr("&Restore"), ID_SC_RESTORE},   {QMdiSubWindow::tr("&Move"), ID_SC_MOVE},
        {QMdiSubWindow::tr("&Size"), ID_SC_SIZE},         {QMdiSubWindow::tr("Mi&nimize"), ID_SC_MINIMIZE},
        {QMdiSubWindow::tr("Ma&ximize"), ID_SC_MAXIMIZE}, {QMdiSubWindow::tr("&Close"), ID_SC_CLOSE},
    };
    // Items are matched by their translated text. One that is not in the table, such as Qt's "Stay
    // on Top", gets an empty prompt.
    for (QAction* action : menu->actions()) {
        const auto it = commands.find(action->text());
        action->setStatusTip(it == commands.end() ? QString() : QString::fromStdString(CommandPrompt(it->second)));
        // Qt gives Close the desktop's close key (Ctrl+W); keys come from the accelerator
        // table alone, besides the window menu's own Ctrl+F4.
        if (it != commands.end() && it->second == ID_SC_CLOSE) action->setShortcut(QKeySequence(kCloseWindowKey));
    }
    // The menu is a window of its own, so its status tips never reach the frame by themselves.
    connect(menu, &QMenu::hovered, this, [this](QAction* action) {
        if (m_pMainFrame) m_pMainFrame->SetMessageText(action->statusTip().toStdString());
    });
    connect(menu, &QMenu::aboutToHide, this, [this] {
        if (m_pMainFrame) m_pMainFrame->ShowIdleMessage();
    });
}

bool CMDIChildWnd::PreCreateWindow(CREATESTRUCT&) { return true; }

bool CMDIChildWnd::Create(CMDIFrameWnd* mainFrame, CMultiDocTemplate* docTemplate, CDocument* doc,
                          std::unique_ptr<CView> owned) {
    m_pMainFrame = mainFrame;
    m_pTemplate = docTemplate;
    m_cs = CREATESTRUCT{};
    // A refusal comes before the view is handed to the document or the window; the view then dies
    // with the `owned` parameter.
    if (!PreCreateWindow(m_cs)) return false;
    setWindowTitle(QString::fromStdString(m_cs.lpszName));
    if (docTemplate) setWindowIcon(CResourceImages::Icon(docTemplate->GetResourceId()));
    m_pView = std::move(owned);
    if (doc) doc->AddView(m_pView.get());
    m_pViewWidget = new CViewWidget(m_pView.get(), this);
    setWidget(new CViewScroller(m_pViewWidget, this));
    // DefaultSize reads m_cs and m_pMainFrame, so both have to be set by now.
    resize(DefaultSize());
    return true;
}

void CMDIChildWnd::InitialUpdateFrame() {
    // AddChild gives the window its cascade position, so a position asked for in m_cs is applied
    // after it. If either coordinate is negative, the cascade position stays.
    if (m_pMainFrame) m_pMainFrame->AddChild(this);
    if (m_cs.x >= 0 && m_cs.y >= 0) move(m_cs.x, m_cs.y);
    show();
    if (m_pView) m_pView->OnInitialUpdate();
    // The view hears its size once more after its initial update, from the widget as it is now
    // laid out.
    if (m_pViewWidget && m_pView) m_pView->OnSize(0, m_pViewWidget->width(), m_pViewWidget->height());
    if (m_pTemplate) {
        // The other windows of the document need a new caption too: when a second one opens, the
        // first changes from "Plan" to "Plan:1".
        for (CMDIChildWnd* frame : m_pTemplate->FramesOf(GetActiveDocument())) frame->OnUpdateFrameTitle();
    } else {
        OnUpdateFrameTitle();
    }
    if (m_pMainFrame && m_pMainFrame->MdiArea()) m_pMainFrame->MdiArea()->setActiveSubWindow(this);
    if (m_pViewWidget) m_pViewWidget->setFocus();
}

void CMDIChildWnd::DestroyWindow() {
    // Closing can get here more than once; the view and the MDI area must be let go a single time.
    if (m_bDestroying) return;
    m_bDestroying = true;
    // The view goes first, while its window and GL binding still exist.
    m_pView.reset();
    if (m_pViewWidget) m_pViewWidget->ForgetView();
    // The window leaves the area before the frame is told, so that the frame picks the next active
    // window among those that remain.
    if (m_pMainFrame && m_pMainFrame->MdiArea() && m_pMainFrame->MdiArea()->subWindowList().contains(this)) {
        m_pMainFrame->MdiArea()->removeSubWindow(this);
        m_pMainFrame->OnChildDestroyed(this);
    }
    hide();
    // The delete is deferred because the call may come from this window's own closeEvent or from
    // one of its commands, which still has to return through the object.
    deleteLater();
}

CDocument* CMDIChildWnd::GetActiveDocument() const { return m_pView ? m_pView->GetDocument() : nullptr; }

// Builds the caption from the title, the window number, the placeholder and the disk note. The
// second of two windows on "Plan", whose file has changed, gets "Plan:2[*] (changed on disk)". A
// lone window carries no number.
void CMDIChildWnd::OnUpdateFrameTitle() {
    CDocument* doc = GetActiveDocument();
    if (!doc) return;
    QString title = QString::fromStdString(doc->GetTitle());
    if (m_pTemplate) {
        const auto frames = m_pTemplate->FramesOf(doc);
        if (frames.size() > 1) {
            int index = 1;
            for (CMDIChildWnd* f : frames) {
                if (f == this) break;
                ++index;
            }
            title += QStringLiteral(":%1").arg(index);
        }
    }
    // The desktop marks a modified document where the placeholder stands.
    title += QStringLiteral("[*]");
    // Until the next save the caption says that the file is not what this window read.
    if (doc->GetDiskNote() == DiskFileState::changed) title += QStringLiteral(" (changed on disk)");
    else if (doc->GetDiskNote() == DiskFileState::gone) title += QStringLiteral(" (removed from disk)");
    setWindowTitle(title);
    // Set after the title, because Qt warns about a modified mark on a caption without the
    // placeholder. The main frame copies both, so it is told last.
    setWindowModified(doc->IsModified());
    if (m_pMainFrame) m_pMainFrame->OnUpdateFrameTitle();
}

// Runs for every document window in the frame's idle pass, so it touches the window only when the
// state differs. A window without a document counts as unmodified.
void CMDIChildWnd::UpdateModifiedMark() {
    const CDocument* doc = GetActiveDocument();
    const bool modified = doc && doc->IsModified();
    // Before the document's title comes there is no placeholder to mark.
    if (isWindowModified() != modified && windowTitle().contains(QStringLiteral("[*]"))) setWindowModified(modified);
}

QString CMDIChildWnd::Caption() const { return windowTitle().remove(QStringLiteral("[*]")); }

// Both cx and cy must be positive to count; otherwise the size is a share of the MDI area, so 1200
// by 800 gives 900 by 600. The frame's Cascade starts from this size as well.
QSize CMDIChildWnd::DefaultSize() const {
    if (m_cs.cx > 0 && m_cs.cy > 0) return QSize(m_cs.cx, m_cs.cy);
    if (m_pMainFrame && m_pMainFrame->MdiArea()) return m_pMainFrame->MdiArea()->size() * kDefaultWidthPercent / kPercent;
    return size();
}

bool CMDIChildWnd::RouteCommand(unsigned id) {
    // The view may take a command before the window does, even one the window maps itself, such as
    // Save. RouteUpdate keeps the same order, so that the enabled state comes from the target that
    // would run the command.
    if (m_pView && m_pView->OnCmdMsg(id)) return true;
    return CCmdTarget::OnCmdMsg(id);
}

bool CMDIChildWnd::RouteUpdate(CCmdUI& ui) {
    if (m_pView && m_pView->OnUpdateCmdMsg(ui)) return true;
    return CCmdTarget::OnUpdateCmdMsg(ui);
}

QImage CMDIChildWnd::PageImage() { return QImage(); }

QImage CMDIChildWnd::PageImageAtSize(QSize) { return PageImage(); }

// Fits the view's page size into the printer's page, keeping the proportions. A 200 by 100 page on
// 4000 by 6000 printer pixels becomes 4000 by 2000 and starts 2000 pixels down. Nothing is drawn
// when there is no view, no page size or the printer cannot be started.
void CMDIChildWnd::PrintTo(QPrinter* printer) {
    int width = 0;
    int height = 0;
    if (!m_pView || !m_pView->GetPageSize(width, height)) return;
    QPainter painter;
    if (!painter.begin(printer)) return;
    // The page's area in the printer's own pixels decides the picture's resolution.
    const QRect page = painter.viewport();
    QSize size(width, height);
    size.scale(page.size(), Qt::KeepAspectRatio);
    const QRect target(page.x() + (page.width() - size.width()) / 2, page.y() + (page.height() - size.height()) / 2,
                       size.width(), size.height());
    // The picture is asked for at the size it will cover; drawImage stretches a smaller one to the
    // target.
    const QImage picture = PageImageAtSize(target.size());
    if (!picture.isNull()) painter.drawImage(target, picture);
    painter.end();
}

void CMDIChildWnd::OnFilePrint() {
    if (!m_pView || !m_pView->OnPreparePrinting()) return;
    // High resolution gives the page more pixels, and PrintTo sizes the picture by them.
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, window());
    if (dialog.exec() == QDialog::Accepted) PrintTo(&printer);
}

void CMDIChildWnd::OnFilePrintPreview() {
    if (!m_pView || !m_pView->OnPreparePrinting()) return;
    QPrintPreviewDialog preview(window());
    // The preview asks for painting again whenever its page setup changes, so PrintTo may run
    // several times for one preview.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { PrintTo(printer); });
    preview.exec();
}

void CMDIChildWnd::closeEvent(QCloseEvent* e) {
    // The window goes through the framework's close steps, never by Qt's own.
    e->ignore();
    if (m_bDestroying) return;
    // A drag cut short by the close is an edit like any other: recorded, and asked about.
    if (m_pView) m_pView->FinishGesture();
    CDocument* doc = GetActiveDocument();
    CDocManager* docs = DocManager();
    // Without a document, manager or template there is nobody to ask and nothing to save, so the
    // window just goes.
    if (!doc || !docs || !m_pTemplate) {
        DestroyWindow();
        return;
    }
    // Another window still shows the document, so no save prompt is needed. `doc` was fetched
    // beforehand because this window has no document once its view is gone; the remaining windows
    // are then renumbered, and a single one left loses its number.
    if (m_pTemplate->FramesOf(doc).size() > 1) {
        DestroyWindow();
        for (CMDIChildWnd* frame : m_pTemplate->FramesOf(doc)) frame->OnUpdateFrameTitle();
        return;
    }
    if (docs->SaveModified(doc)) docs->CloseDocument(doc);
}
