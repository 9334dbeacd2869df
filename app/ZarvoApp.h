#pragma once

#ifdef ZARVO_WITH_GUI
#include "framework/qt/WinApp.h"

/// The application object: registers the document template, makes the main frame,
/// opens the file named on the command line and shows the main window.
class CZarvoApp : public CWinApp {
public:
    CZarvoApp();
    bool InitInstance() override;
    void OnAppAbout();
};
#endif

/// Runs the editor: the application start-up, then the message loop. Returns the exit status.
int RunZarvoApp(int argc, char** argv);
