#include "app/ExportCommand.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/DrawingExport.h"
#include "document/ZarvoDoc.h"
#include "framework/core/Services.h"

namespace {

constexpr const char* kExportPngSwitch = "--export-png";
constexpr const char* kExportSvgSwitch = "--export-svg";
constexpr int kExportArgumentCount = 4;  // program, switch, OUT, FILE
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;

bool IsExportSwitch(const char* arg) {
    return std::strcmp(arg, kExportPngSwitch) == 0 || std::strcmp(arg, kExportSvgSwitch) == 0;
}

/// One line, whatever the message holds.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

void Report(const char* file, const std::string& problem) {
    std::fprintf(stderr, "zarvo: cannot export \"%s\": %s\n", file, OneLine(problem).c_str());
}

}  // namespace

bool IsExportCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (IsExportSwitch(argv[i])) return true;
    return false;
}

const char* ZarvoVersion() { return ZARVO_VERSION; }

void PrintUsage() {
    std::printf(
        "Usage: zarvo [FILE]\n"
        "       zarvo --export-png OUT.png FILE\n"
        "       zarvo --export-svg OUT.svg FILE\n"
        "       zarvo --help | --version\n"
        "\n"
        "  FILE                      open the drawing FILE in the editor\n"
        "  --export-png OUT.png FILE write the drawing FILE as the PNG image OUT.png (RGBA when\n"
        "                            its background is transparent), without a window or display\n"
        "  --export-svg OUT.svg FILE write the drawing FILE as the SVG image OUT.svg\n"
        "  --help, -h                show this help\n"
        "  --version                 show the version\n");
}

void PrintUsageLine() {
    std::fprintf(stderr, "Usage: zarvo [FILE] | --export-png OUT.png FILE | --export-svg OUT.svg FILE | --help | "
                         "--version\n");
}

int RunExportCommand(int argc, char** argv) {
    if (argc != kExportArgumentCount || !IsExportSwitch(argv[1])) {
        std::fprintf(stderr, "zarvo: the export takes an output image and a drawing: "
                             "zarvo --export-png OUT.png FILE or zarvo --export-svg OUT.svg FILE\n");
        PrintUsageLine();
        return kExitUsage;
    }
    const ExportFormat format = std::strcmp(argv[1], kExportSvgSwitch) == 0 ? ExportFormat::Svg : ExportFormat::Png;
    const std::string out = argv[2];
    const char* file = argv[3];

    // Nobody is asked: a file with records that cannot be read is not exported, as a
    // cautious user's No would have it. The document's report goes to stderr below.
    CZarvoDoc doc;
    doc.SetGoOnQuestion([](const std::string&) { return false; });
    doc.m_showError = nullptr;
    if (!doc.OnOpenDocument(file)) {
        // The document's one report names the file and the reason, for a file it refused
        // as for a load that was abandoned at the question.
        if (!doc.GetLastError().empty())
            std::fprintf(stderr, "zarvo: %s\n", OneLine(doc.GetLastError()).c_str());
        else
            Report(file, "the drawing could not be loaded");
        return kExitFailure;
    }
    // Shapes that cannot be drawn and data a save would drop are told, and the export goes on.
    if (!doc.m_strLoadNotice.empty()) std::fprintf(stderr, "zarvo: \"%s\": %s\n", file, OneLine(doc.m_strLoadNotice).c_str());
    // The document refuses canvas sizes outside 1..2048, so the image is always drawable.
    std::string problem;
    if (!ExportDrawing(doc, out, format, problem)) {
        Report(file, problem);
        return kExitFailure;
    }
    return kExitSuccess;
}
