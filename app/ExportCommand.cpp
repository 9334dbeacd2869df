#include "app/ExportCommand.h"

#include <cstdio>
#include <cstring>

// Placeholder until the export lands.
int RunExportCommand(int, char**) {
    std::fprintf(stderr, "zarvo: --export-png is not available yet\n");
    return 2;
}

bool IsExportCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--export-png") == 0) return true;
    return false;
}

void PrintUsage() {
    std::printf("Usage: zarvo [FILE]\n       zarvo --export-png OUT.png FILE\n       zarvo --help\n");
}
