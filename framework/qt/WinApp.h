#pragma once
// The application: one object for the program's life, its start-up hook, the message
// loop with its idle pass, the command line and the document manager.
#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/CmdTarget.h"

class CDocManager;
class CDocument;
class CMDIFrameWnd;
class CMultiDocTemplate;
class CQtDialogRunner;
class CQtRecoveryDialog;
class CQtServices;
class CRecentFileList;
class QEvent;

class CCommandLineInfo {
public:
    enum { FileNew, FileOpen, FileNothing } m_nShellCommand = FileNew;
    std::string m_strFileName;
};

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    /// The arguments after the program's name; Run takes them from the real command line.
    void SetCommandLine(std::vector<std::string> args) { m_args = std::move(args); }
    /// Start-up, the message loop, the end. The exit status.
    int Run();

    /// Base: the framework's own start-up (installs the desktop services).
    virtual bool InitInstance();
    virtual int ExitInstance();
    /// After an idle message the idle pass runs; timer ticks and repaints are not idle messages.
    virtual bool IsIdleMessage(const QEvent* event) const;
    void RunIdlePass();

    void ParseCommandLine(CCommandLineInfo& info) const;
    bool ProcessShellCommand(CCommandLineInfo& info);
    bool AfxOleInit() { return true; }
    void AfxEnableControlContainer() {}
    void AddDocTemplate(std::unique_ptr<CMultiDocTemplate> docTemplate);
    CDocManager* GetDocManager() const { return m_pDocManager.get(); }
    CDocument* OpenDocumentFile(const std::string& path);

    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    void OnHelpShortcuts();

    /// The files of File > Recent Files: InitInstance points the list at its store.
    CRecentFileList& RecentFiles() const { return *m_pRecentFiles; }
    /// A file was opened or saved under this name: it goes first in the list.
    void AddToRecentFileList(const std::string& path);
    /// Reads the stored list again (another editor may have changed it); the menu does
    /// this as it opens.
    void ReloadRecentFileList();
    /// The menu text of recent file `index`, "&1 ~/drawings/plan.zrv".
    std::string RecentFileMenuText(std::size_t index) const;
    /// Opens recent file `index`; one that is gone is said so and taken off the list.
    void OnOpenRecentFile(std::size_t index);
    /// Closes every document without asking and destroys the main window.
    void ShutDown();
    /// The main window closed: the message loop ends.
    void OnMainWindowClosed();

    /// The application owns its main window, and destroys it at ShutDown.
    std::unique_ptr<CMDIFrameWnd> m_pMainWnd;
    bool m_bShowMaximized = false;

private:
    friend class CIdleFilter;
    void NoteIdleMessage();

    std::vector<std::string> m_args;
    std::unique_ptr<CDocManager> m_pDocManager;
    std::unique_ptr<CRecentFileList> m_pRecentFiles;
    std::unique_ptr<CQtServices> m_pServices;
    std::unique_ptr<CQtDialogRunner> m_pDialogRunner;
    std::unique_ptr<CQtRecoveryDialog> m_pRecoveryDialog;
    std::unique_ptr<QObject> m_pIdleFilter;
    bool m_bIdlePosted = false;
    bool m_bInLoop = false;
};

CWinApp* AfxGetApp();
