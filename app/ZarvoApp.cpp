#include "app/DrawingImport.h"
#include "app/ZarvoApp.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <signal.h>

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "app/AboutBox.h"
#include "app/ChildFrame.h"
#include "app/ClipboardPictures.h"
#include "app/MainFrame.h"
#include "document/ZarvoDoc.h"
#include "framework/core/RecoveryManager.h"
#include "framework/core/RecoveryStore.h"
#include "framework/core/Services.h"
#include "framework/qt/DocManager.h"
#include "framework/qt/MDIChildWnd.h"
#include "framework/qt/MultiDocTemplate.h"
#include "framework/qt/SignalNotifier.h"
#include "resources/Resources.h"
#include "view/ZarvoView.h"

namespace {

/// The main window's share of the screen when it first opens.
constexpr int kScreenPercent = 80;
constexpr int kPercent = 100;
constexpr int kNoApplication = 1;
constexpr int kEndedBySignal = 0;
constexpr const char* kGoOnQuestion = "Some objects couldn't be loaded, continue loading the document?";
constexpr const char* kErrorCaption = "Error";

}  // namespace

CZarvoApp::CZarvoApp() { MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); }); }

CZarvoApp::~CZarvoApp() {
    // The documents go first, so that the last look of the recovery removes their copies.
    ShutDown();
    EndRecovery();
}

bool CZarvoApp::InitInstance() {
    // 1. Qt needs no set-up of common controls before the first window.
    // 2. The framework's own start-up: the desktop services.
    if (!CWinApp::InitInstance()) return false;
    RegisterClipboardPictures();
    m_bRunning = false;
    m_bEndRequested = false;
    m_bCascadeAtShow = false;
    m_pSignals = std::make_unique<CSignalNotifier>([this](int number) { OnEndSignal(number); });
    // 3. Component services.
    if (!AfxOleInit()) {
        AfxMessageBox(LoadString(IDP_OLE_INIT_FAILED), MB_OK);
        return false;
    }
    // 4. No dialog embeds a control, but the step is the framework's.
    AfxEnableControlContainer();
    // 5. The one document template.
    // Each document it makes asks the user about records it cannot read, and the main
    // frame listens to it.
    auto docTemplate = std::make_unique<CMultiDocTemplate>(
        IDR_ZARVOTYPE, [this]() -> std::unique_ptr<CDocument> { return MakeDocument(); },
        []() -> std::unique_ptr<CMDIChildWnd> { return std::make_unique<CChildFrame>(); },
        []() -> std::unique_ptr<CView> { return std::make_unique<CZarvoView>(); });
    m_pDocTemplate = docTemplate.get();
    AddDocTemplate(std::move(docTemplate));
    // Open reads SVG drawings of other programs too, as new untitled drawings.
    GetDocManager()->SetForeignOpener(
        [this](const std::string& path, bool& handled) { return OpenSvgDrawing(*m_pDocTemplate, path, handled); },
        kSvgOpenFilter);
    // 6, 7. The main frame, which documents post their notices to.
    auto owned = std::make_unique<CMainFrame>();
    if (!owned->LoadFrame(IDR_MAINFRAME)) return false;
    CMainFrame* frame = owned.get();
    m_pMainWnd = std::move(owned);
    AfxSetMainTarget(frame);
    // Copies of sessions that ended without saving come back before any file opens, so
    // a file named on the command line that was recovered is brought forward, not read.
    StartRecovery();
    // 8, 9. Without a file name the program starts with no document.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (cmdInfo.m_strFileName.empty()) cmdInfo.m_nShellCommand = CCommandLineInfo::FileNothing;
    // A file that cannot be opened has told the user why; the editor stays, with no
    // document, as it would after a failed File > Open.
    ProcessShellCommand(cmdInfo);
    // 10. Centred on the screen, shown and painted at once.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        frame->resize(avail.size() * kScreenPercent / kPercent);
        frame->move(avail.center() - QPoint(frame->width() / 2, frame->height() / 2));
    }
    if (m_bShowMaximized) frame->showMaximized();
    else frame->show();
    // Recovered windows were made while the frame had no size yet, all in one place:
    // they are laid out over the frame's real area now.
    if (m_bCascadeAtShow) frame->Cascade();
    if (m_pStore && !m_pStore->IsOpen()) frame->m_statusBar.SetMessageText(QString::fromStdString(m_pStore->Problem()));
    frame->repaint();
    m_bRunning = true;
    // A request to end that came during start-up is carried out once the loop runs.
    if (m_bEndRequested) QTimer::singleShot(0, qApp, [this] { OnEndSignal(SIGTERM); });
    return true;
}

int CZarvoApp::ExitInstance() {
    // A drawing still modified here is about to be closed unasked (start-up failed after
    // recovering it, or the loop ended without the main window's save prompts): it
    // keeps its copy for the next start.
    const auto docs = GetDocManager()->Documents();
    if (m_pRecovery && std::any_of(docs.begin(), docs.end(), [](const CDocument* d) { return d->IsModified(); }))
        m_pRecovery->EmergencySave();
    const int status = CWinApp::ExitInstance();
    EndRecovery();
    return status;
}

void CZarvoApp::StartRecovery() {
    m_pStore = std::make_unique<CRecoveryStore>(CRecoveryStore::DefaultFolder());
    CDocManager* docs = GetDocManager();
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd.get()))
        docs->m_onNotice = [frame](const std::string& text) { frame->m_statusBar.SetMessageText(QString::fromStdString(text)); };
    // An unusable folder is said once in the status bar; the editor goes on without copies.
    if (!m_pStore->Open()) return;
    // The sessions of the folder tell each other which files they have open.
    docs->m_openElsewhere = [store = m_pStore.get()](const std::string& path) { return store->OpenElsewhere(path); };
    docs->m_onOpenFiles = [store = m_pStore.get()](const std::vector<std::string>& paths) {
        store->PublishOpenFiles(paths);
    };
    m_pRecovery = std::make_unique<CRecoveryManager>(*m_pStore, [this] { return GetDocManager()->Documents(); });
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd.get());
    if (frame) {
        frame->m_pRecovery = m_pRecovery.get();
        m_pRecovery->m_onProblem = [frame](const std::string& text) {
            frame->m_statusBar.SetMessageText(QString::fromStdString(text));
        };
    }
    const RecoveryOutcome outcome = OfferRecovery(
        *m_pStore, *m_pRecovery, [] { return std::unique_ptr<CDocument>(new CZarvoDoc); },
        [this](const RecoveryCopy& copy) { return OpenRecoveredCopy(copy); });
    m_bCascadeAtShow = !outcome.recovered.empty();
    docs->SyncFiles();
}

std::unique_ptr<CZarvoDoc> CZarvoApp::MakeDocument() {
    auto doc = std::make_unique<CZarvoDoc>();
    doc->SetGoOnQuestion([](const std::string&) {
        return AfxShowMessage(nullptr, kGoOnQuestion, kErrorCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    });
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd.get())) frame->Listen(*doc);
    return doc;
}

CDocument* CZarvoApp::OpenRecoveredCopy(const RecoveryCopy& copy) {
    if (!m_pDocTemplate) return nullptr;
    CMultiDocTemplate& docTemplate = *m_pDocTemplate;
    CDocument* doc = docTemplate.OpenDocumentFile(copy.drawingPath);
    if (!doc) return nullptr;
    MakeRecovered(*doc, copy);
    for (CMDIChildWnd* window : docTemplate.FramesOf(doc)) window->OnUpdateFrameTitle();
    return doc;
}

void CZarvoApp::OnEndSignal(int /*number*/) {
    if (m_pRecovery) m_pRecovery->EmergencySave();
    m_bEndRequested = true;
    if (!m_bRunning) {
        // Still starting: the question on screen is left as Later; the rest of the
        // start-up runs and the loop then ends at once.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        return;
    }
    // Ends every loop, a modal one included; the documents close unasked on the way out
    // and keep their copies.
    QCoreApplication::exit(kEndedBySignal);
}

void CZarvoApp::EndRecovery() {
    if (CDocManager* docs = GetDocManager()) {
        docs->m_openElsewhere = nullptr;
        docs->m_onOpenFiles = nullptr;
        docs->m_onNotice = nullptr;
    }
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd.get())) frame->m_pRecovery = nullptr;
    if (m_pRecovery) {
        m_pRecovery->m_onProblem = nullptr;
        m_pRecovery->Finish();
    }
    m_pRecovery.reset();
    m_pStore.reset();
    m_pSignals.reset();
}

void CZarvoApp::OnAppAbout() {
    CAboutBox about;
    about.DoModal();
}

namespace {

constexpr int kNoDisplay = 1;
QtMessageHandler g_previousHandler = nullptr;
/// While the application starts, the platform's own complaints are held back: without a
/// display they would come before the one line that says so.
bool g_bStarting = false;
std::vector<std::pair<QtMsgType, QString>> g_heldMessages;

/// Qt ends the program with an abort when it finds no display to show windows on; the
/// user gets one line and status 1 instead. Every other message goes its usual way.
void ReportMissingDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && (message.contains(QLatin1String("could not connect to display")) ||
                               message.contains(QLatin1String("no Qt platform plugin could be initialized")))) {
        std::fputs("zarvo: cannot open the display\n", stderr);
        std::_Exit(kNoDisplay);
    }
    if (g_bStarting && type != QtFatalMsg) {
        g_heldMessages.emplace_back(type, message);
        return;
    }
    if (g_previousHandler) g_previousHandler(type, context, message);
}

/// The messages held back during a start-up that went well, in their order.
void ReleaseHeldMessages() {
    g_bStarting = false;
    for (const auto& [type, message] : g_heldMessages) {
        if (g_previousHandler) g_previousHandler(type, QMessageLogContext(), message);
        else std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    g_heldMessages.clear();
}

}  // namespace

int RunZarvoApp(int argc, char** argv) {
    g_previousHandler = qInstallMessageHandler(ReportMissingDisplay);
    g_bStarting = true;
    QApplication qapp(argc, argv);
    ReleaseHeldMessages();
    QApplication::setApplicationName(QString::fromStdString(LoadString(AFX_IDS_APP_TITLE)));
    // Lets the desktop match the windows to the installed launcher entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZARVO_APP_ID));
    CWinApp* app = AfxGetApp();
    return app ? app->Run() : kNoApplication;
}
