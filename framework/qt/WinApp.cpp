/*
 * Runs the application from start to end: it installs the Qt services, enters the event loop,
 * routes the File and Help commands to the document manager and dialogs, and closes everything in
 * order. Menu and button states are refreshed by idle passes: an application-wide event filter
 * spots events that may have changed something and posts one low-priority request, which comes
 * back as RunIdlePass. Run calls InitInstance before the loop and ExitInstance after it; ShutDown
 * is shared by ExitInstance and the destructor.
 */
#include "framework/qt/WinApp.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdlib>

#include "framework/core/RecentFileList.h"
#include "framework/core/Services.h"
#include "framework/qt/DocManager.h"
#include "framework/qt/MDIFrameWnd.h"
#include "framework/qt/MultiDocTemplate.h"
#include "framework/qt/QtDialogRunner.h"
#include "framework/qt/QtRecoveryDialog.h"
#include "framework/qt/QtServices.h"
#include "framework/qt/QtWindowHost.h"
#include "framework/qt/ShortcutsDialog.h"
#include "resources/ResourceIds.h"

namespace {

CWinApp* g_pApp = nullptr;
// A registered type lies in the user range, which is why IsIdleMessage has to exclude it by name.
const QEvent::Type kIdleRequest = static_cast<QEvent::Type>(QEvent::registerEventType());
constexpr int kStartupFailed = 1;

}  // namespace

/// Watches every event the application delivers; after an idle message it queues one
/// idle pass, which runs once the queue has drained to it.
class CIdleFilter : public QObject {
public:
    explicit CIdleFilter(CWinApp* app) : m_pApp(app) {}

    bool eventFilter(QObject*, QEvent* e) override {
        if (m_pApp->IsIdleMessage(e)) m_pApp->NoteIdleMessage();
        // The filter only watches; returning true would keep the event from its receiver.
        return false;
    }

    bool event(QEvent* e) override {
        // The request is posted to this object itself, so it arrives here as its own event.
        if (e->type() != kIdleRequest) return QObject::event(e);
        m_pApp->RunIdlePass();
        return true;
    }

private:
    CWinApp* m_pApp;
};

CWinApp* AfxGetApp() { return g_pApp; }

CWinApp::CWinApp()
    : m_pDocManager(std::make_unique<CDocManager>()), m_pRecentFiles(std::make_unique<CRecentFileList>(std::string())) {
    g_pApp = this;
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    MapCommand(ID_APP_EXIT, [this] { OnAppExit(); });
    MapCommand(ID_HELP_SHORTCUTS, [this] { OnHelpShortcuts(); });
    for (unsigned id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_LAST_SHOWN; ++id) {
        // The handlers capture the position in the list, not a path: the first number gives 0, the
        // next 1. Each call therefore looks up whatever file holds that place at the time.
        const std::size_t index = id - ID_FILE_MRU_FILE1;
        MapCommand(id, [this, index] { OnOpenRecentFile(index); });
        MapUpdate(id, [this, index](CCmdUI& ui) {
            const bool listed = index < m_pRecentFiles->Files().size();
            ui.Enable(listed);
            if (listed) ui.SetText(RecentFileMenuText(index));
        });
    }
}

CWinApp::~CWinApp() {
    // Documents and windows go while the services still exist. The global service table is reset
    // next, since it holds plain pointers to members that are destroyed after this body.
    ShutDown();
    if (m_pServices) AfxResetServices();
    if (g_pApp == this) g_pApp = nullptr;
}

int CWinApp::Run() {
    // Arguments already in m_args are kept; otherwise Qt's list is taken without its first entry,
    // the program name.
    if (m_args.empty()) {
        const QStringList all = QCoreApplication::arguments();
        for (int i = 1; i < all.size(); ++i) m_args.push_back(all[i].toStdString());
    }
    if (!InitInstance()) {
        // A failed start still goes through ExitInstance, so whatever InitInstance had set up is
        // taken down.
        ExitInstance();
        return kStartupFailed;
    }
    m_bInLoop = true;
    const int status = QApplication::exec();
    m_bInLoop = false;
    const int exitStatus = ExitInstance();
    // A non-zero status from the loop wins: 3 with an exit status of 0 returns 3.
    return status != 0 ? status : exitStatus;
}

bool CWinApp::InitInstance() {
    // Closing the last window does not end the loop by itself; OnMainWindowClosed does that.
    QApplication::setQuitOnLastWindowClosed(false);
    m_pServices = std::make_unique<CQtServices>();
    m_pDialogRunner = std::make_unique<CQtDialogRunner>();
    m_pRecoveryDialog = std::make_unique<CQtRecoveryDialog>();
    CServices& services = AfxServices();
    // The table gets plain pointers while this object keeps ownership, so the service objects must
    // outlive their use through it.
    services.messageBox = m_pServices.get();
    services.pointer = m_pServices.get();
    services.popupMenu = m_pServices.get();
    services.colorDialog = m_pServices.get();
    services.clipboard = m_pServices.get();
    services.fileDialog = m_pServices.get();
    services.dialogs = m_pDialogRunner.get();
    services.recovery = m_pRecoveryDialog.get();
    m_pRecentFiles = std::make_unique<CRecentFileList>(CRecentFileList::DefaultPath());
    m_pRecentFiles->Load();
    m_pIdleFilter = std::make_unique<CIdleFilter>(this);
    // Installed on the application object, the filter sees events for every object in the main
    // thread.
    qApp->installEventFilter(m_pIdleFilter.get());
    // Paste follows the desktop clipboard: another program's copy greys or lights it at
    // once, without waiting for the next event of ours.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, m_pIdleFilter.get(),
                     [this] { NoteIdleMessage(); });
    return true;
}

int CWinApp::ExitInstance() {
    ShutDown();
    return 0;
}

// Takes the program down in a fixed order and must bear being run twice, from ExitInstance and
// again from the destructor. The filter goes first, so that the events of closing windows request
// no more idle passes. Documents close before the main window is destroyed.
void CWinApp::ShutDown() {
    if (m_pIdleFilter && qApp) qApp->removeEventFilter(m_pIdleFilter.get());
    m_pIdleFilter.reset();
    // Qt drops events still posted to a destroyed object, so a request waiting for the filter will
    // not arrive to clear this flag.
    m_bIdlePosted = false;
    if (m_pDocManager) m_pDocManager->CloseAllDocuments();
    m_pMainWnd.reset();
    // Windows of closed documents are deleted later by Qt; let that happen now.
    if (qApp) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool CWinApp::IsIdleMessage(const QEvent* e) const {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::ContextMenu:
    case QEvent::ActionChanged:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
        return true;
    default:
        // Posted notices of the frame and everything the program defines count too;
        // the timer, repaints and the idle request itself do not.
        return e->type() >= QEvent::User && e->type() != kIdleRequest;
    }
}

void CWinApp::NoteIdleMessage() {
    // One waiting request is enough: fifty mouse moves handled before it is delivered lead to a
    // single pass.
    if (m_bIdlePosted || !m_pIdleFilter) return;
    m_bIdlePosted = true;
    // Low priority puts the request behind the normal events already queued, so the pass sees
    // their combined result.
    QCoreApplication::postEvent(m_pIdleFilter.get(), new QEvent(kIdleRequest), Qt::LowEventPriority);
}

void CWinApp::RunIdlePass() {
    // Cleared before the update, so that a change made during the pass can request another.
    m_bIdlePosted = false;
    if (m_pMainWnd) m_pMainWnd->OnIdleUpdateCmdUI();
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const {
    // Starts from the defaults, which stand when no plain argument is found. With "-x", "a.txt"
    // and "b.txt", a.txt is opened and b.txt is ignored.
    info = CCommandLineInfo{};
    for (const std::string& arg : m_args) {
        // Switches are left to whoever reads them (Qt takes its own); the first plain
        // argument names the file.
        if (arg.empty() || arg[0] == '-') continue;
        info.m_strFileName = arg;
        info.m_nShellCommand = CCommandLineInfo::FileOpen;
        return;
    }
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    switch (info.m_nShellCommand) {
    case CCommandLineInfo::FileNew: OnFileNew(); return true;
    case CCommandLineInfo::FileOpen: return OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FileNothing: return true;
    }
    return true;
}

void CWinApp::AddDocTemplate(std::unique_ptr<CMultiDocTemplate> docTemplate) {
    m_pDocManager->AddDocTemplate(std::move(docTemplate));
}

CDocument* CWinApp::OpenDocumentFile(const std::string& path) { return m_pDocManager->OpenDocumentFile(path); }

void CWinApp::OnFileNew() { m_pDocManager->OnFileNew(); }

void CWinApp::OnFileOpen() { m_pDocManager->OnFileOpen(); }

void CWinApp::OnAppExit() {
    // Only asks the window to close; if it refuses, the loop simply goes on.
    if (m_pMainWnd) m_pMainWnd->close();
}

void CWinApp::OnHelpShortcuts() {
    CShortcutsDialog dialog(IDR_MAINFRAME, CQtWindowHost::ParentFor(nullptr));
    dialog.exec();
}

void CWinApp::AddToRecentFileList(const std::string& path) {
    if (path.empty()) return;
    m_pRecentFiles->Add(path);
    // The editor goes on without the list; the status bar says why it is not kept.
    if (!m_pRecentFiles->Problem().empty() && m_pMainWnd) m_pMainWnd->SetMessageText(m_pRecentFiles->Problem());
}

void CWinApp::ReloadRecentFileList() { m_pRecentFiles->Load(); }

std::string CWinApp::RecentFileMenuText(std::size_t index) const {
    const auto& files = m_pRecentFiles->Files();
    // The list may be shorter than the menu's range of commands; such an index gives an empty
    // text.
    if (index >= files.size()) return std::string();
    std::string path = files[index];
    // The home folder reads as "~", the way file managers and shells show it.
    const char* home = std::getenv("HOME");
    const std::string homeFolder = home ? home : "";
    if (homeFolder.size() > 1 && path.compare(0, homeFolder.size(), homeFolder) == 0 && path[homeFolder.size()] == '/')
        path = "~" + path.substr(homeFolder.size());
    // A "&" in a name is a letter, not a mnemonic mark.
    std::string text = "&" + std::to_string(index + 1) + " ";
    // At index 0 the file R&D.txt reads "&1 R&&D.txt", with the digit as the mnemonic.
    for (char c : path) text += c == '&' ? std::string("&&") : std::string(1, c);
    return text;
}

void CWinApp::OnOpenRecentFile(std::size_t index) {
    if (index >= m_pRecentFiles->Files().size()) return;
    // A copy, not a reference: Remove changes the list, and the path is still needed for the
    // message afterwards.
    const std::string path = m_pRecentFiles->Files()[index];
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        m_pRecentFiles->Remove(path);
        AfxMessageBox(path + " cannot be found. It was moved, renamed or deleted, and is taken off the Recent Files list.",
                      MB_OK | MB_ICONWARNING);
        return;
    }
    OpenDocumentFile(path);
}

void CWinApp::OnMainWindowClosed() {
    // Outside the loop, as when ShutDown destroys the window after exec has returned, there is
    // nothing to quit.
    if (m_bInLoop) QCoreApplication::quit();
}
