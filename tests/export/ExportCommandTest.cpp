// Runs the built program's headless export with no display, on drawings written here
// byte by byte, and reads the images back; SVG files are rasterised by rsvg-convert.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

/// A drawing file in the program's byte layout, little-endian.
class Drawing {
public:
    Drawing& I32(std::int32_t v) { return Raw(&v, sizeof v); }
    Drawing& U32(std::uint32_t v) { return Raw(&v, sizeof v); }
    Drawing& F32(float v) { return Raw(&v, sizeof v); }
    Drawing& F64(double v) { return Raw(&v, sizeof v); }
    Drawing& Byte(std::uint8_t v) { return Raw(&v, 1); }
    /// Four bytes of text, such as a chunk tag.
    Drawing& Raw4(const char* tag) { return Raw(tag, 4); }

    Drawing& Header(int width, int height, int count, std::uint32_t background, bool transparent) {
        return I32(width).I32(height).I32(count).U32(background).Byte(transparent ? 1 : 0);
    }
    /// A solid rectangle record; the file holds the vertices last to first.
    Drawing& SolidRect(float x0, float y0, float x1, float y1, std::uint32_t colour) {
        I32(3).F64(0.0).U32(colour).U32(colour).F32(3.0f).I32(1).I32(4);
        return F32(x0).F32(y1).F32(x1).F32(y1).F32(x1).F32(y0).F32(x0).F32(y0);
    }
    /// Any record: kind, fill and border colours, fill style and the vertices in drawing
    /// order (the file holds them last to first); an ellipse gets 200 segments.
    Drawing& Shape(int kind, std::uint32_t fill, std::uint32_t border, int style, std::vector<float> xy,
                   double angle = 0.0) {
        I32(kind).F64(angle).U32(fill).U32(border).F32(3.0f).I32(style).I32(int(xy.size() / 2));
        for (std::size_t i = xy.size(); i >= 2; i -= 2) F32(xy[i - 2]).F32(xy[i - 1]);
        if (kind == 5) I32(200);
        return *this;
    }
    std::vector<std::uint8_t> Cut(std::size_t keep) const {
        return {m_bytes.begin(), m_bytes.begin() + long(std::min(keep, m_bytes.size()))};
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    Drawing& Raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
        return *this;
    }
    std::vector<std::uint8_t> m_bytes;
};

struct Image {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;  ///< the file's own colour type carries an alpha channel
    std::vector<std::uint8_t> rgba;
    /// Red, green, blue of an image pixel, row 0 at the top.
    std::vector<int> At(int x, int y) const {
        const std::size_t i = Index(x, y);
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    int Alpha(int x, int y) const { return rgba[Index(x, y) + 3]; }
    std::size_t Index(int x, int y) const { return (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4; }
};

bool ReadPng(const fs::path& path, Image& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    image.hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = PNG_FORMAT_RGBA;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
}

/// Occurrences of `needle` in `text`.
std::size_t Count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

class ExportCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.IsValid()); }

    /// Runs the program without any display server.
    /// `limits` goes first, for shell limits on the program.
    RunResult Zarvo(const std::string& args, const std::string& limits = "") {
        const fs::path out = dir / "stdout.txt";
        const fs::path err = dir / "stderr.txt";
        const std::string command = limits + "env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(ZARVO_EXE) + "' " + args +
                                    " >'" + out.string() + "' 2>'" + err.string() + "'";
        RunResult run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadText(out);
        run.err = ReadText(err);
        fs::remove(out);
        fs::remove(err);
        return run;
    }
    RunResult Export(const fs::path& png, const fs::path& drawing) {
        return Zarvo("--export-png '" + png.string() + "' '" + drawing.string() + "'");
    }
    RunResult ExportSvg(const fs::path& svg, const fs::path& drawing) {
        return Zarvo("--export-svg '" + svg.string() + "' '" + drawing.string() + "'");
    }
    /// Everything in the folder but the given files.
    std::vector<std::string> Others(std::initializer_list<fs::path> known) {
        std::vector<std::string> others;
        for (const auto& entry : fs::directory_iterator(dir)) {
            bool isKnown = false;
            for (const auto& k : known) isKnown = isKnown || entry.path() == k;
            if (!isKnown) others.push_back(entry.path().filename().string());
        }
        return others;
    }

    CTempFolder temp{"zarvo-export"};
    const fs::path dir = temp.Path();
};

TEST_F(ExportCommand, WritesTheCanvasTopRowFirstAndReplacesAnOldImage) {
    const fs::path drawing = dir / "red-with-blue-top-left.zrv";
    const fs::path png = dir / "out.png";
    // 64 x 48 red paper; the blue square sits in the canvas's upper left (y grows upward).
    WriteBytes(drawing, Drawing().Header(64, 48, 1, 0x000000FF, false).SolidRect(4, 30, 20, 44, 0x00FF0000).Bytes());
    WriteBytes(png, {'o', 'l', 'd'});

    const RunResult run = Export(png, drawing);

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Image image;
    ASSERT_TRUE(ReadPng(png, image));
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 48);
    // Canvas (12, 37) is image row 48 - 1 - 37 = 10.
    EXPECT_EQ(image.At(12, 10), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(image.At(12, 40), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(image.At(40, 10), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(Others({drawing, png}), std::vector<std::string>{});
}

struct PaperCase {
    const char* name;
    bool transparent;
    std::uint32_t background;
    bool hasAlpha;
    int alpha;             ///< of the paper
    std::vector<int> rgb;  ///< of the paper, where it is opaque
};

class Paper : public ExportCommand, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(Paper, FillsEveryPixelToTheEdgeWithNoBorderOrCheckerboard) {
    const PaperCase& c = GetParam();
    const fs::path drawing = dir / "paper.zrv";
    const fs::path png = dir / "out.png";
    WriteBytes(drawing, Drawing().Header(32, 24, 0, c.background, c.transparent).Bytes());

    const RunResult run = Export(png, drawing);

    ASSERT_EQ(run.status, 0) << run.err;
    Image image;
    ASSERT_TRUE(ReadPng(png, image));
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 24);
    EXPECT_EQ(image.hasAlpha, c.hasAlpha);
    // Every pixel, the top row and the right column included, is the paper.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(image.Alpha(x, y), c.alpha) << "at (" << x << ", " << y << ")";
            if (c.alpha != 0) {
                ASSERT_EQ(image.At(x, y), c.rgb) << "at (" << x << ", " << y << ")";
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, Paper,
                         ::testing::Values(PaperCase{"Transparent", true, 0x000000FF, true, 0, {}},
                                           PaperCase{"Red", false, 0x000000FF, false, 255, {255, 0, 0}},
                                           PaperCase{"Mixed", false, 0x00336699, false, 255, {0x99, 0x66, 0x33}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportCommand, ShapesOnTransparentPaperAreOpaqueAndTheRestIsClear) {
    const fs::path drawing = dir / "square-on-clear.zrv";
    const fs::path png = dir / "out.png";
    WriteBytes(drawing, Drawing().Header(40, 30, 1, 0, true).SolidRect(10.5f, 10.5f, 20.5f, 20.5f, 0x0000FF00).Bytes());

    ASSERT_EQ(Export(png, drawing).status, 0);
    Image image;
    ASSERT_TRUE(ReadPng(png, image));
    EXPECT_TRUE(image.hasAlpha);
    // Canvas (15, 15) is row 30 - 1 - 15 = 14.
    EXPECT_EQ(image.Alpha(15, 14), 255);
    EXPECT_EQ(image.At(15, 14), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(image.Alpha(30, 14), 0);
    EXPECT_EQ(image.Alpha(15, 3), 0);
}

struct DamagedCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool exists;
};

Drawing OneRect() { return Drawing().Header(64, 48, 1, 0x00FFFFFF, false).SolidRect(1, 1, 10, 10, 0); }

class DamagedDrawing : public ExportCommand, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedDrawing, FailsWithOneLineAndLeavesTheImageAlone) {
    const fs::path drawing = dir / "damaged.zrv";
    if (GetParam().exists) WriteBytes(drawing, GetParam().bytes);
    const fs::path png = dir / "out.png";

    // Without an image there is none afterwards; with one it keeps its bytes. PNG and
    // SVG alike.
    for (const char* format : {"png", "svg"})
    for (bool oldImage : {false, true}) {
        fs::remove(png);
        if (oldImage) WriteBytes(png, {'o', 'l', 'd'});

        const RunResult run = std::string(format) == "png" ? Export(png, drawing) : ExportSvg(png, drawing);

        EXPECT_NE(run.status, 0);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("damaged.zrv"), std::string::npos) << run.err;
        if (oldImage)
            EXPECT_EQ(ReadText(png), "old");
        else
            EXPECT_FALSE(fs::exists(png));
        EXPECT_EQ(Others({drawing, png}), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedDrawing,
    ::testing::Values(DamagedCase{"Missing", {}, false}, DamagedCase{"TruncatedHeader", OneRect().Cut(10), true},
                      DamagedCase{"TruncatedRecord", OneRect().Cut(17 + 40), true},
                      DamagedCase{"UnknownKindThenValid",
                                  Drawing().Header(64, 48, 2, 0, false).I32(7).SolidRect(1, 1, 10, 10, 0).Bytes(), true},
                      DamagedCase{"ZeroWidth", Drawing().Header(0, 48, 0, 0, false).Bytes(), true},
                      DamagedCase{"TooTall", Drawing().Header(64, 5000, 0, 0, false).Bytes(), true}),
    [](const auto& info) { return std::string(info.param.name); });

struct NotAFileCase {
    const char* name;
    const char* problem;
};
/// How long an export may take before the test takes it as hanging and frees it; far
/// beyond any real export, it only keeps a broken build from stalling the run.
constexpr auto kHangLimit = std::chrono::seconds(20);

class NotAFileDrawing : public ExportCommand, public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(NotAFileDrawing, IsRefusedAtOnce) {
    const std::string name = GetParam().name;
    fs::path drawing = dir / "drawing.zrv";
    if (name == "Pipe") {
        ASSERT_EQ(::mkfifo(drawing.c_str(), 0600), 0);
    }
    if (name == "Folder") fs::create_directory(drawing);
    if (name == "NullDevice") drawing = "/dev/null";
    const fs::path png = dir / "out.png";

    // An export blocked on the pipe would wait for a writer for ever: past the limit the
    // watcher becomes that writer, and the test fails instead of stalling.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool hung = false;
    std::thread watcher([&] {
        std::unique_lock lock(mutex);
        if (done.wait_for(lock, kHangLimit, [&] { return finished; }) || name != "Pipe") return;
        hung = true;
        const int fd = ::open(drawing.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    const RunResult run = Export(png, drawing);
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_one();
    watcher.join();

    EXPECT_FALSE(hung);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err, "zarvo: Cannot open \"" + drawing.filename().string() + "\": " + GetParam().problem + ".\n");
    EXPECT_FALSE(fs::exists(png));
}
INSTANTIATE_TEST_SUITE_P(Kinds, NotAFileDrawing,
                         ::testing::Values(NotAFileCase{"Pipe", "it is a pipe, not a file"},
                                           NotAFileCase{"Folder", "it is a folder, not a file"},
                                           NotAFileCase{"NullDevice", "it is a device, not a file"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportCommand, UnwritableDestinationFailsWithOneLine) {
    const fs::path drawing = dir / "fine.zrv";
    WriteBytes(drawing, OneRect().Bytes());

    for (const RunResult& run : {Export(dir / "no-such-folder" / "out.png", drawing),
                                 ExportSvg(dir / "no-such-folder" / "out.svg", drawing)}) {
        EXPECT_NE(run.status, 0);
        EXPECT_LT(run.status, 128);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(ExportCommand, HelpListsEveryOption) {
    const RunResult run = Zarvo("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--export-png OUT.png FILE", "--export-svg OUT.svg FILE", "--help", "-h", "--version"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option << " in " << run.out;
}

TEST_F(ExportCommand, VersionIsTheProjectsVersion) {
    const RunResult run = Zarvo("--version");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "zarvo " ZARVO_VERSION "\n");
}

struct WrongLineCase {
    const char* name;
    const char* args;
};

class WrongCommandLine : public ExportCommand, public ::testing::WithParamInterface<WrongLineCase> {};

TEST_P(WrongCommandLine, IsAnErrorWithAUsageLineAndNeverStartsTheEditor) {
    // No display: an editor that started anyway would fail differently, or hang.
    const RunResult run = Zarvo(GetParam().args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Usage: zarvo"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Options, WrongCommandLine,
                         ::testing::Values(WrongLineCase{"Unknown", "--frobnicate"},
                                           WrongLineCase{"UnknownBeforeAFile", "-x drawing.zrv"},
                                           WrongLineCase{"UnknownAfterAFile", "drawing.zrv --export"},
                                           WrongLineCase{"ExportWithoutFile", "--export-svg out.svg"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// SVG.

/// The drawing of the SVG tests: one shape of each kind, two of them textured.
Drawing EveryKind(bool transparent) {
    return Drawing()
        .Header(120, 90, 6, 0x00E0F0FF, transparent)
        .Shape(3, 0x0000C000, 0x000000C0, 1, {10.5f, 10.5f, 50.5f, 10.5f, 50.5f, 40.5f, 10.5f, 40.5f})
        .Shape(5, 0x00FA5028, 0x00000000, 2, {40, 30, 110, 30, 110, 80, 40, 80})
        .Shape(4, 0x000096FA, 0x005A0000, 2, {60, 5, 100, 5, 100, 25, 80, 12, 60, 25})
        .Shape(2, 0, 0x00780078, 0, {5, 85, 40, 60, 75, 85})
        .Shape(1, 0, 0x00FF8000, 0, {5, 5, 115, 70})
        .Shape(5, 0x00FFFFFF, 0x00404040, 0, {15, 50, 35, 50, 35, 80, 15, 80}, 30.0);
}

TEST_F(ExportCommand, SvgHasOneElementPerShapeBottomFirstWithEvenOddFills) {
    const fs::path drawing = dir / "every-kind.zrv";
    const fs::path svg = dir / "out.svg";
    WriteBytes(drawing, EveryKind(false).Bytes());

    const RunResult run = ExportSvg(svg, drawing);

    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = ReadText(svg);
    EXPECT_EQ(text.rfind("<?xml", 0), 0u);
    EXPECT_NE(text.find("version=\"1.1\" width=\"120\" height=\"90\" viewBox=\"0 0 120 90\" "
                        "shape-rendering=\"crispEdges\""),
              std::string::npos);
    // The background, then the shapes in the file's order, which is bottom first.
    const std::vector<std::string> order{"<rect x=\"0\" y=\"0\" width=\"120\" height=\"90\" fill=\"#fff0e0\"",
                                         "<g fill-rule=\"evenodd\" stroke-width=\"1\" stroke-linejoin=\"miter\" "
                                         "stroke-miterlimit=\"4\" stroke-linecap=\"butt\">",
                                         "<polygon points=\"10.5,79.5 50.5,79.5 50.5,49.5 10.5,49.5\" fill=\"#00c000\"",
                                         "<ellipse cx=\"75\" cy=\"35\" rx=\"35\" ry=\"25\" fill=\"url(#texture-",
                                         "<polygon points=\"60,85 100,85 100,65 80,78 60,65\"",
                                         "<polyline points=\"5,5 40,30 75,5\" fill=\"none\"",
                                         "<polyline points=\"5,85 115,20\"",
                                         "<ellipse cx=\"25\" cy=\"25\" rx=\"10\" ry=\"15\" transform=\"rotate(-30 25 25)\""};
    std::size_t at = text.find("</defs>");
    ASSERT_NE(at, std::string::npos);
    for (const std::string& element : order) {
        at = text.find(element, at);
        ASSERT_NE(at, std::string::npos) << element << " in order in\n" << text;
        ++at;
    }
    EXPECT_EQ(Count(text, "<polygon"), 2u);
    EXPECT_EQ(Count(text, "<ellipse"), 2u);
    EXPECT_EQ(Count(text, "<polyline"), 2u);
    // The even-odd rule is said once for every shape; the textured ones take a pattern each.
    EXPECT_EQ(Count(text, "fill-rule=\"evenodd\""), 1u);
    EXPECT_EQ(Count(text, "<pattern "), 2u);
    EXPECT_EQ(Count(text, "fill=\"url(#texture-"), 2u);
    // Red is the low byte of a colour: 0x000000C0 is a dark red outline.
    EXPECT_NE(text.find("stroke=\"#c00000\""), std::string::npos);
}

TEST_F(ExportCommand, TransparentSvgHasNoBackground) {
    const fs::path drawing = dir / "clear.zrv";
    const fs::path svg = dir / "out.svg";
    WriteBytes(drawing, EveryKind(true).Bytes());
    ASSERT_EQ(ExportSvg(svg, drawing).status, 0);
    EXPECT_EQ(Count(ReadText(svg), "<rect x=\"0\" y=\"0\" width=\"120\""), 0u);
    EXPECT_EQ(Count(ReadText(svg), "<poly") + Count(ReadText(svg), "<ellipse"), 6u);
}

class SvgRaster : public ExportCommand, public ::testing::WithParamInterface<bool> {};

TEST_P(SvgRaster, RasterisesToThePngWithinAntialiasing) {
    ASSERT_EQ(std::system("command -v rsvg-convert >/dev/null"), 0)
        << "rsvg-convert (Debian librsvg2-bin) is needed; scripts/test installs it";
    const bool transparent = GetParam();
    const fs::path drawing = dir / "every-kind.zrv";
    const fs::path png = dir / "out.png";
    const fs::path svg = dir / "out.svg";
    const fs::path raster = dir / "raster.png";
    WriteBytes(drawing, EveryKind(transparent).Bytes());
    ASSERT_EQ(Export(png, drawing).status, 0);
    ASSERT_EQ(ExportSvg(svg, drawing).status, 0);
    const std::string convert = "rsvg-convert -o '" + raster.string() + "' '" + svg.string() + "'";
    ASSERT_EQ(std::system(convert.c_str()), 0);

    Image ours, theirs;
    ASSERT_TRUE(ReadPng(png, ours));
    ASSERT_TRUE(ReadPng(raster, theirs));
    ASSERT_EQ(theirs.width, ours.width);
    ASSERT_EQ(theirs.height, ours.height);
    // A pixel may differ only where the PNG itself changes within two pixels: on an edge.
    constexpr int kChannelTolerance = 24;
    constexpr int kEdgeReach = 2;
    auto differs = [](const Image& a, std::size_t i, const Image& b, std::size_t j, int tolerance) {
        for (int k = 0; k < 4; ++k)
            if (std::abs(int(a.rgba[i + std::size_t(k)]) - int(b.rgba[j + std::size_t(k)])) > tolerance) return true;
        return false;
    };
    int compared = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const std::size_t i = ours.Index(x, y);
            if (!differs(ours, i, theirs, i, kChannelTolerance)) {
                ++compared;
                continue;
            }
            bool edge = false;
            for (int dy = -kEdgeReach; dy <= kEdgeReach && !edge; ++dy)
                for (int dx = -kEdgeReach; dx <= kEdgeReach && !edge; ++dx) {
                    const int nx = std::clamp(x + dx, 0, ours.width - 1);
                    const int ny = std::clamp(y + dy, 0, ours.height - 1);
                    edge = differs(ours, i, ours, ours.Index(nx, ny), 0);
                }
            ASSERT_TRUE(edge) << "at (" << x << ", " << y << "): PNG " << ours.At(x, y)[0] << "," << ours.At(x, y)[1]
                              << "," << ours.At(x, y)[2] << "," << ours.Alpha(x, y) << " SVG " << theirs.At(x, y)[0]
                              << "," << theirs.At(x, y)[1] << "," << theirs.At(x, y)[2] << "," << theirs.Alpha(x, y);
        }
    // Most of the picture is away from any edge and must agree outright.
    EXPECT_GT(compared, ours.width * ours.height / 2);
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, SvgRaster, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Transparent" : "Coloured"); });

/// Writes a drawing of `count` records of one kind, each `record` as the file holds it,
/// a block at a time: the files here are far too large to build in memory first.
void WriteRepeated(const fs::path& path, std::int32_t count, const std::vector<std::uint8_t>& record) {
    constexpr std::size_t kRecordsPerBlock = 1 << 15;
    std::ofstream out(path, std::ios::binary);
    const std::vector<std::uint8_t> header = Drawing().Header(640, 480, count, 0x00FFFFFF, true).Bytes();
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    std::vector<std::uint8_t> block;
    for (std::size_t i = 0; i < kRecordsPerBlock; ++i) block.insert(block.end(), record.begin(), record.end());
    for (std::int64_t left = count; left > 0; left -= std::int64_t(kRecordsPerBlock)) {
        const std::size_t records = std::size_t(std::min<std::int64_t>(left, kRecordsPerBlock));
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(records * record.size()));
    }
}

struct CappedCase {
    const char* name;
    std::int32_t count;
    std::vector<std::uint8_t> record;
    bool exports;
};

/// The program's address space for these runs, as `ulimit -v` takes it (KiB): 2 GiB.
constexpr const char* kTwoGiBCap = "ulimit -v 2097152 && ";
/// A record of an empty polyline, the cheapest record the format has: 32 bytes.
const std::vector<std::uint8_t> kEmptyPolyline = Drawing().I32(2).F64(0.0).U32(255).U32(0).F32(3.0f).I32(0).I32(0).Bytes();

class MemoryCapped : public ExportCommand, public ::testing::WithParamInterface<CappedCase> {};

// Under a 2 GiB cap a file whose shapes would outgrow it is refused with its reason and
// leaves no image, instead of the program aborting; an honest large drawing loads.
TEST_P(MemoryCapped, RefusesWithAMessageOrExports) {
#ifdef ZARVO_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the cap";
#endif
    const CappedCase c = GetParam();
    const fs::path drawing = dir / "big.zrv";
    const fs::path image = dir / "out.svg";
    WriteRepeated(drawing, c.count, c.record);
    // As SVG: the software renderer of the test machine reserves more than the cap for
    // its own threads and bins, and what is tested here is the load.
    const RunResult run = Zarvo("--export-svg '" + image.string() + "' '" + drawing.string() + "'", kTwoGiBCap);
    fs::remove(drawing);
    if (c.exports) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(image));
        return;
    }
    EXPECT_EQ(run.status, 1) << run.err;  // a refusal, not an abort
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("big.zrv"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("more memory than the"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(image));
    EXPECT_EQ(Others({}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Files, MemoryCapped,
    ::testing::Values(CappedCase{"EmptyPolylinesJustUnderOneGiB", (std::int32_t(1 << 30) - 17) / 32, kEmptyPolyline, false},
                      CappedCase{"EmptyPolylinesOfOneHundredMB", 100000000 / 32, kEmptyPolyline, false},
                      CappedCase{"OneHundredThousandRectangles", 100000,
                                 Drawing().SolidRect(10, 10, 30, 20, 0x000000FF).Bytes(), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

/// The numbers of the first points="..." list of the text, as written.
std::vector<std::pair<std::string, std::string>> PointTexts(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> points;
    const auto start = text.find("points=\"");
    if (start == std::string::npos) return points;
    const auto end = text.find('"', start + 8);
    std::string list = text.substr(start + 8, end - start - 8) + " ";
    for (std::size_t at = 0; at < list.size();) {
        const auto space = list.find(' ', at);
        const std::string pair = list.substr(at, space - at);
        const auto comma = pair.find(',');
        points.emplace_back(pair.substr(0, comma), pair.substr(comma + 1));
        at = space + 1;
    }
    return points;
}

TEST_F(ExportCommand, SvgCoordinatesReadBackAsTheFilesFloats) {
    constexpr int kHeight = 2048;
    const std::vector<float> values{1e-6f,   0.0f,  2048.0f,       1234.56f, 0.1f,   -0.5f,    2047.9999f,
                                    65536.0f, 1e-3f, 3.14159274f, 813.44f,  -65536, 1.5e-4f, 7.00001f};
    std::vector<float> xy;
    for (float v : values) {
        xy.push_back(v);
        xy.push_back(v);
    }
    const fs::path drawing = dir / "numbers.zrv";
    const fs::path svg = dir / "out.svg";
    WriteBytes(drawing, Drawing().Header(kHeight, kHeight, 1, 0x00FFFFFF, false).Shape(2, 0, 0, 0, xy).Bytes());
    ASSERT_EQ(ExportSvg(svg, drawing).status, 0);
    const std::string text = ReadText(svg);

    const auto points = PointTexts(text);
    ASSERT_EQ(points.size(), values.size()) << text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& [x, y] = points[i];
        EXPECT_EQ(std::strtof(x.c_str(), nullptr), values[i]) << x;
        // Flipped back exactly, the written y is the file's float.
        EXPECT_EQ(float(kHeight - std::strtold(y.c_str(), nullptr)), values[i]) << y;
        EXPECT_LE(x.size(), 12u) << x;
    }
    EXPECT_EQ(points[0].second, "2047.999999");
    EXPECT_EQ(points[3].second, "813.44");
    EXPECT_EQ(points[10].second, "1234.56");
}

struct SvgElementCase {
    const char* name;
    Drawing drawing;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

class SvgElements : public ExportCommand, public ::testing::WithParamInterface<SvgElementCase> {};

TEST_P(SvgElements, WriteWhatTheCanvasDraws) {
    const fs::path drawing = dir / "drawing.zrv";
    const fs::path svg = dir / "out.svg";
    WriteBytes(drawing, GetParam().drawing.Bytes());
    const RunResult run = ExportSvg(svg, drawing);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = ReadText(svg);
    for (const std::string& s : GetParam().present) EXPECT_NE(text.find(s), std::string::npos) << s << " in\n" << text;
    for (const std::string& s : GetParam().absent) EXPECT_EQ(text.find(s), std::string::npos) << s << " in\n" << text;
}

void PrintTo(const SvgElementCase& c, std::ostream* os) { *os << c.name; }

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/// An ellipse record with its own segment count.
Drawing EllipseWithSegments(int segments, float side) {
    Drawing d;
    d.Header(400, 400, 1, 0x00FFFFFF, false).I32(5).F64(0.0).U32(0xFF).U32(0).F32(3.0f).I32(1).I32(4);
    d.F32(0).F32(side).F32(side).F32(side).F32(side).F32(0).F32(0).F32(0);
    return d.I32(segments);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SvgElements,
    ::testing::Values(
        SvgElementCase{"NotANumberVertexHasNoElement",
                       Drawing().Header(100, 100, 2, 0x00FFFFFF, false)
                           .Shape(3, 0xFF, 0, 1, {10, 10, kNan, 10, 90, 90, 10, 90})
                           .Shape(4, 0xFF, 0, 1, {10, 10, 63, -kInf, 90, 90}),
                       {"<g "},
                       {"<polygon", "nan", "inf", "points=\"0"}},
        SvgElementCase{"FarRectangleIsCutToTheGuardBand",
                       Drawing().Header(100, 100, 1, 0x00FFFFFF, false)
                           .Shape(3, 0xFF, 0, 1, {-1e10f, -1e10f, 1e10f, -1e10f, 1e10f, 1e10f, -1e10f, 1e10f}),
                       {"<polygon points=\"65536,-65436 -65536,-65436 -65536,65636 65536,65636\""},
                       {"e+"}},
        SvgElementCase{"FarOpenLineIsAPathOfItsCutSegment",
                       Drawing().Header(100, 100, 1, 0x00FFFFFF, false).Shape(1, 0, 0, 0, {-1e9f, 50, 1e9f, 50}),
                       {"<path d=\"M-65536 50 L65536 50\" fill=\"none\""},
                       {"<polyline", "e+"}},
        SvgElementCase{"FineEllipseIsAnEllipse", EllipseWithSegments(200, 300),
                       {"<ellipse cx=\"150\" cy=\"250\" rx=\"150\" ry=\"150\""},
                       {"<polygon"}},
        SvgElementCase{"CoarseEllipseIsTheCanvasPolygon", EllipseWithSegments(8, 300), {"<polygon points=\""},
                       {"<ellipse"}},
        SvgElementCase{"WideOutlineSaysItsWidth",
                       Drawing().Header(100, 100, 1, 0x00FFFFFF, false)
                           .Shape(3, 0, 0, 0, {10, 10, 90, 10, 90, 90, 10, 90})
                           .Raw4("ZRVX").Raw4("LWID").U32(4).F32(5),
                       {"stroke-width=\"5\"", "stroke-linejoin=\"miter\"", "stroke-miterlimit=\"4\"",
                        "stroke-linecap=\"butt\""},
                       {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(ExportCommand, ShapesThatCannotBeDrawnAreCountedOnStderrAndTheExportGoesOn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const fs::path drawing = dir / "nan.zrv";
    WriteBytes(drawing, Drawing()
                            .Header(40, 30, 3, 0x00FFFFFF, false)
                            .Shape(3, 0xFF, 0, 1, {2, 2, nan, 2, 20, 20, 2, 20})
                            .Shape(1, 0, 0, 0, {0, 0, -std::numeric_limits<float>::infinity(), 5})
                            .SolidRect(5, 5, 10, 10, 0xFF00)
                            .Bytes());
    for (const char* format : {"png", "svg"}) {
        SCOPED_TRACE(format);
        const fs::path out = dir / (std::string("out.") + format);
        const RunResult run = std::string(format) == "png" ? Export(out, drawing) : ExportSvg(out, drawing);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "zarvo: \"" + drawing.string() +
                               "\": 2 shapes cannot be drawn: a coordinate is not a finite number.\n");
        EXPECT_TRUE(fs::exists(out));
    }
}

}  // namespace
