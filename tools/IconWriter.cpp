// Build-time tool: writes the application icon as a PNG of the given size, drawn by the
// same code as the icon the running program shows.
// Usage: zarvo_icon_writer SIZE OUT.png
#include <cstdio>
#include <cstdlib>

#include "framework/qt/ResourceImages.h"
#include "resources/ResourceIds.h"

namespace {

constexpr int kMinSize = 1;
constexpr int kMaxSize = 1024;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SIZE OUT.png\n", argv[0]);
        return EXIT_FAILURE;
    }
    const int size = std::atoi(argv[1]);
    if (size < kMinSize || size > kMaxSize) {
        std::fprintf(stderr, "%s: size must be %d to %d pixels\n", argv[0], kMinSize, kMaxSize);
        return EXIT_FAILURE;
    }
    if (!CResourceImages::IconImage(IDR_MAINFRAME, size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
