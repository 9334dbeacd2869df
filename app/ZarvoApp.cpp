#include "app/ZarvoApp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "app/AboutBox.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "document/ZarvoDoc.h"
#include "framework/core/Services.h"
#include "framework/qt/MultiDocTemplate.h"
#include "resources/Resources.h"
#include "view/ZarvoView.h"

namespace {

/// The main window's share of the screen when it first opens.
constexpr int kScreenPercent = 80;
constexpr int kPercent = 100;
constexpr int kNoApplication = 1;

}  // namespace

CZarvoApp::CZarvoApp() { MapCommand(ID_APP_ABOUT, [this] { OnAppAbout(); }); }

bool CZarvoApp::InitInstance() {
    // 1. Qt needs no set-up of common controls before the first window.
    // 2. The framework's own start-up: the desktop services.
    if (!CWinApp::InitInstance()) return false;
    // 3. Component services.
    if (!AfxOleInit()) {
        AfxMessageBox(LoadString(IDP_OLE_INIT_FAILED), MB_OK);
        return false;
    }
    // 4. No dialog embeds a control, but the step is the framework's.
    AfxEnableControlContainer();
    // 5. The one document template.
    AddDocTemplate(CMultiDocTemplate::Make<CZarvoDoc, CChildFrame, CZarvoView>(IDR_ZARVOTYPE));
    // 6, 7. The main frame, which documents post their notices to.
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME)) {
        delete frame;
        return false;
    }
    m_pMainWnd = frame;
    AfxSetMainTarget(frame);
    // 8, 9. Without a file name the program starts with no document.
    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (cmdInfo.m_strFileName.empty()) cmdInfo.m_nShellCommand = CCommandLineInfo::FileNothing;
    if (!ProcessShellCommand(cmdInfo)) return false;
    // 10. Centred on the screen, shown and painted at once.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        frame->resize(avail.size() * kScreenPercent / kPercent);
        frame->move(avail.center() - QPoint(frame->width() / 2, frame->height() / 2));
    }
    if (m_bShowMaximized) frame->showMaximized();
    else frame->show();
    frame->repaint();
    return true;
}

void CZarvoApp::OnAppAbout() {
    CAboutBox about;
    about.DoModal();
}

int RunZarvoApp(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(LoadString(AFX_IDS_APP_TITLE)));
    // Lets the desktop match the windows to the installed launcher entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZARVO_APP_ID));
    CWinApp* app = AfxGetApp();
    return app ? app->Run() : kNoApplication;
}
