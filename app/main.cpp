#include <cstdio>
#include <cstring>

#include "app/ExportCommand.h"
#include "app/ZarvoApp.h"

#ifdef ZARVO_WITH_GUI
// The one application object, made before anything else runs; it makes no window
// until the editor starts, so --help and the export need no display.
CZarvoApp theApp;
#endif

namespace {

bool Is(const char* arg, const char* option) { return std::strcmp(arg, option) == 0; }

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (Is(argv[i], "--help") || Is(argv[i], "-h")) {
            PrintUsage();
            return 0;
        }
        if (Is(argv[i], "--version")) {
            std::printf("zarvo %s\n", ZarvoVersion());
            return 0;
        }
    }
    if (IsExportCommand(argc, argv)) return RunExportCommand(argc, argv);
    // Anything else that looks like an option is a mistake: the editor would skip it and
    // start as if nothing had been asked.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "zarvo: unknown option \"%s\"\n", argv[i]);
            PrintUsageLine();
            return kExitUsage;
        }
    }
#ifdef ZARVO_WITH_GUI
    return RunZarvoApp(argc, argv);
#else
    std::fprintf(stderr, "zarvo: this build has no editor; only the export commands are available\n");
    return kExitUsage;
#endif
}
