#include "app/ExportCommand.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/ZarvoDoc.h"
#include "framework/core/Services.h"
#include "framework/offscreen/OffscreenGLBinding.h"
#include "view/ZarvoView.h"

namespace {

constexpr const char* kExportSwitch = "--export-png";
constexpr int kExportArgumentCount = 4;  // program, switch, OUT.png, FILE
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kPngBitDepth = 8;
constexpr std::size_t kBytesPerPixel = 3;
constexpr mode_t kNewFileMode = 0666;
constexpr const char* kTempSuffix = ".XXXXXX";
constexpr unsigned kButtonsMask = 0xF;

/// Collects what the load would show and answers like a cautious user: No to the
/// question whether to go on after an unknown kind, so such a file is not exported.
class CollectingMessageBox : public IMessageBoxService {
public:
    int MessageBox(CWnd*, const std::string& text, const std::string&, unsigned type) override {
        messages.push_back(text);
        const unsigned buttons = type & kButtonsMask;
        if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) return IDNO;
        if (buttons == MB_OKCANCEL) return IDCANCEL;
        return IDOK;
    }
    std::vector<std::string> messages;
};

/// Puts the collector in place for the export's lifetime.
class MessageBoxScope {
public:
    explicit MessageBoxScope(IMessageBoxService* service) : m_previous(AfxServices().messageBox) {
        AfxServices().messageBox = service;
    }
    ~MessageBoxScope() { AfxServices().messageBox = m_previous; }
    MessageBoxScope(const MessageBoxScope&) = delete;
    MessageBoxScope& operator=(const MessageBoxScope&) = delete;

private:
    IMessageBoxService* m_previous;
};

/// One line, whatever the message holds.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

void Report(const char* file, const std::string& problem) {
    std::fprintf(stderr, "zarvo: cannot export \"%s\": %s\n", file, OneLine(problem).c_str());
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct PngErrorState {
    char message[256] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    if (state) std::snprintf(state->message, sizeof state->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

/// libpng reports errors by a long jump back into this function; nothing between the
/// setjmp and the writes owns resources, so the jump skips no destructor.
bool WritePng(std::FILE* file, int width, int height, const std::uint8_t* rgb, PngErrorState& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Export favours speed: the lightest compression and no row filters.
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), kPngBitDepth, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    const std::size_t stride = std::size_t(width) * kBytesPerPixel;
    for (int row = 0; row < height; ++row) png_write_row(png, rgb + std::size_t(row) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

/// Writes the image beside `target` and renames it over the target only when complete,
/// so a failure leaves any existing file as it was.
bool WritePngFile(const std::string& target, int width, int height, const std::vector<std::uint8_t>& rgb,
                  std::string& problem) {
    std::string temp = FolderOf(target) + "/." + FileNameOf(target) + kTempSuffix;
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        problem = std::string("cannot create the image file: ") + std::strerror(errno);
        return false;
    }
    temp = name.data();
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, kNewFileMode & ~mask);

    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        problem = std::string("cannot write the image file: ") + std::strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    PngErrorState error;
    bool ok = WritePng(file, width, height, rgb.data(), error);
    if (!ok) problem = std::string("cannot write the image file: ") + (error.message[0] ? error.message : "libpng failed");
    if (ok && (std::fflush(file) != 0 || ::fsync(fd) != 0)) {
        ok = false;
        problem = std::string("cannot write the image file: ") + std::strerror(errno);
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        problem = std::string("cannot write the image file: ") + std::strerror(errno);
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        problem = std::string("cannot replace \"") + target + "\": " + std::strerror(errno);
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace

bool IsExportCommand(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], kExportSwitch) == 0) return true;
    return false;
}

void PrintUsage() {
    std::printf(
        "Usage: zarvo [FILE]\n"
        "       zarvo --export-png OUT.png FILE\n"
        "       zarvo --help\n"
        "\n"
        "  FILE                      open the drawing FILE in the editor\n"
        "  --export-png OUT.png FILE render the canvas of FILE into the PNG image OUT.png,\n"
        "                            without a window or display\n"
        "  --help, -h                show this help\n");
}

int RunExportCommand(int argc, char** argv) {
    if (argc != kExportArgumentCount || std::strcmp(argv[1], kExportSwitch) != 0) {
        std::fprintf(stderr, "zarvo: --export-png takes an output image and a drawing: "
                             "zarvo --export-png OUT.png FILE\n");
        return kExitUsage;
    }
    const std::string out = argv[2];
    const char* file = argv[3];

    CollectingMessageBox messages;
    MessageBoxScope scope(&messages);

    // Destroyed in reverse: the view lets go of its context before the binding goes,
    // and of the document before the document goes.
    CZarvoDoc doc;
    std::unique_ptr<COffscreenGLBinding> binding;
    CZarvoView view;
    doc.AddView(&view);

    if (!doc.OnOpenDocument(file)) {
        // The document's one report names the file and the reason, for a file it refused
        // as for a load that was abandoned at the question.
        if (!doc.GetLastError().empty())
            std::fprintf(stderr, "zarvo: %s\n", OneLine(doc.GetLastError()).c_str());
        else
            Report(file, "the drawing could not be loaded");
        return kExitFailure;
    }
    // The document refuses canvas sizes outside 1..2048, so the image is always drawable.
    const int width = doc.m_nWidth;
    const int height = doc.m_nHeight;

    // A client area exactly the canvas's size puts the canvas at the origin: the image is
    // the inside of the canvas viewport, with no surround. A fresh view is idle, so the
    // frame holds no handles and no rubber band.
    binding = std::make_unique<COffscreenGLBinding>(width, height);
    view.SetGLBinding(binding.get());
    view.OnSize(0, width, height);
    view.InitGL();
    if (!view.m_bGLReady) {
        Report(file, "no OpenGL context: " + binding->GetProblem());
        return kExitFailure;
    }
    view.RenderScene();
    std::vector<std::uint8_t> rgb;
    if (!binding->ReadPixels(rgb)) {
        Report(file, "the image could not be read back: " + binding->GetProblem());
        return kExitFailure;
    }
    std::string problem;
    if (!WritePngFile(out, width, height, rgb, problem)) {
        Report(file, problem);
        return kExitFailure;
    }
    return kExitSuccess;
}
