#include <cstdio>

#include "app/ExportCommand.h"
#include "app/ZarvoApp.h"

#ifdef ZARVO_WITH_GUI
// The one application object, made before anything else runs; it makes no window
// until the editor starts, so --help and the export need no display.
CZarvoApp theApp;
#endif

int main(int argc, char** argv) {
    // Any option is the command line's: help, the version, or an export. Only files
    // (or nothing) start the editor.
    if (IsExportCommand(argc, argv)) return RunExportCommand(argc, argv);
#ifdef ZARVO_WITH_GUI
    return RunZarvoApp(argc, argv);
#else
    std::fprintf(stderr, "zarvo: This build has no editor; only the export commands are available.\n");
    PrintUsageLine();
    return kExitUsage;
#endif
}
