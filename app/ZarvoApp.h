#pragma once

#ifdef ZARVO_WITH_GUI
#include <memory>

#include "framework/qt/WinApp.h"

class CZarvoDoc;
class CDocument;
class CMultiDocTemplate;
class CRecoveryManager;
class CRecoveryStore;
class CSignalNotifier;
struct RecoveryCopy;

/// The application object: registers the document template, makes the main frame,
/// offers the recovery copies of sessions that ended without saving, opens the file
/// named on the command line and shows the main window. While it runs it keeps
/// recovery copies of modified drawings, and a request to end (SIGTERM, SIGHUP,
/// SIGINT) writes them all before the program exits.
class CZarvoApp : public CWinApp {
public:
    CZarvoApp();
    ~CZarvoApp() override;
    bool InitInstance() override;
    int ExitInstance() override;
    void OnAppAbout();

    /// What the end signals do, on the event loop: every modified drawing's copy is
    /// written, then the program ends without asking anything, exit status 0.
    void OnEndSignal(int number);
    CRecoveryManager* Recovery() const { return m_pRecovery.get(); }

private:
    void StartRecovery();
    CDocument* OpenRecoveredCopy(const RecoveryCopy& copy);
    /// A document of the editor: it asks the user whether to go on past records it
    /// cannot read, and the main frame listens to it.
    std::unique_ptr<CZarvoDoc> MakeDocument();
    void EndRecovery();

    std::unique_ptr<CSignalNotifier> m_pSignals;
    std::unique_ptr<CRecoveryStore> m_pStore;
    /// The one document template, owned by the document manager.
    CMultiDocTemplate* m_pDocTemplate = nullptr;
    std::unique_ptr<CRecoveryManager> m_pRecovery;
    bool m_bRunning = false;
    bool m_bEndRequested = false;
    bool m_bCascadeAtShow = false;  ///< windows were recovered before the frame had its size
};
#endif

/// Runs the editor: the application start-up, then the message loop. Returns the exit status.
int RunZarvoApp(int argc, char** argv);
