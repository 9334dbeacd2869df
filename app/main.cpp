#include <cstring>

#include "app/ExportCommand.h"
#include "app/ZarvoApp.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage();
            return 0;
        }
    }
    if (IsExportCommand(argc, argv)) return RunExportCommand(argc, argv);
    return RunZarvoApp(argc, argv);
}
