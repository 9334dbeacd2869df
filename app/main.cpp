#include <cstdio>
#include <cstring>

#include "app/ExportCommand.h"
#include "app/ZarvoApp.h"

#ifdef ZARVO_WITH_GUI
// The one application object, made before anything else runs; it makes no window
// until the editor starts, so --help and the export need no display.
CZarvoApp theApp;
#endif

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage();
            return 0;
        }
    }
    if (IsExportCommand(argc, argv)) return RunExportCommand(argc, argv);
#ifdef ZARVO_WITH_GUI
    return RunZarvoApp(argc, argv);
#else
    std::fprintf(stderr, "zarvo: this build has no editor; only --export-png is available\n");
    return 2;
#endif
}
