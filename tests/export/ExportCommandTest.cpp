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

#include "document/ZarvoDoc.h"
#include "framework/core/Archive.h"
#include "import/SvgImporter.h"
#include "shapes/EllipseShape.h"
#include "shapes/ShapeDraw.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

/// A drawing file in the program's byte layout, little-endian.
class Drawing {
public:
    // The scalar writers copy the value's bytes as the host holds them, so the layout comes out
    // little-endian on a little-endian host. They return the drawing itself, which lets a whole
    // file be written as one chained expression whose order is the byte order.
    Drawing& I32(std::int32_t v) { return Raw(&v, sizeof v); }
    Drawing& U32(std::uint32_t v) { return Raw(&v, sizeof v); }
    Drawing& F32(float v) { return Raw(&v, sizeof v); }
    Drawing& F64(double v) { return Raw(&v, sizeof v); }
    Drawing& Byte(std::uint8_t v) { return Raw(&v, 1); }
    /// Four bytes of text, such as a chunk tag.
    Drawing& Raw4(const char* tag) { return Raw(tag, 4); }

    // The header takes 17 bytes: four 4-byte numbers and one flag byte. Other tests count on that
    // size when they cut a file or work out how many records fit. The count is written as given
    // and not checked against the records that follow, which lets a test claim more than it
    // delivers.
    Drawing& Header(int width, int height, int count, std::uint32_t background, bool transparent) {
        return I32(width).I32(height).I32(count).U32(background).Byte(transparent ? 1 : 0);
    }
    /// A solid rectangle record; the file holds the vertices last to first.
    Drawing& SolidRect(float x0, float y0, float x1, float y1, std::uint32_t colour) {
        // Fill and border get the same colour, so the outline cannot be told from the inside.
        // These fields take 32 bytes and the four vertices another 32, which makes the whole
        // record 64 bytes.
        I32(3).F64(0.0).U32(colour).U32(colour).F32(3.0f).I32(1).I32(4);
        // Read backwards, these are (x0, y0), (x1, y0), (x1, y1), (x0, y1): the drawing order
        // starts at the lower left corner, with y growing upward.
        return F32(x0).F32(y1).F32(x1).F32(y1).F32(x1).F32(y0).F32(x0).F32(y0);
    }
    /// Any record: kind, fill and border colours, fill style and the vertices in drawing
    /// order (the file holds them last to first); an ellipse gets 200 segments.
    Drawing& Shape(int kind, std::uint32_t fill, std::uint32_t border, int style, std::vector<float> xy,
                   double angle = 0.0) {
        // The vertex count is half the number of floats, so `xy` must hold complete x, y pairs; an
        // odd length would shift the pairs read by the loop below.
        I32(kind).F64(angle).U32(fill).U32(border).F32(3.0f).I32(style).I32(int(xy.size() / 2));
        // The index is unsigned and stops at 2 rather than running down past 0. With four floats
        // it takes the values 4 and 2, which writes (xy[2], xy[3]) and then (xy[0], xy[1]).
        for (std::size_t i = xy.size(); i >= 2; i -= 2) F32(xy[i - 2]).F32(xy[i - 1]);
        // The segment count belongs after the vertices and goes with kind 5; adding it to another
        // kind would shift the start of the next record by four bytes.
        if (kind == 5) I32(200);
        return *this;
    }
    // Gives the first `keep` bytes as a truncated file. Asking for more than there is gives the
    // whole drawing, so the end iterator stays within the vector.
    std::vector<std::uint8_t> Cut(std::size_t keep) const {
        return {m_bytes.begin(), m_bytes.begin() + long(std::min(keep, m_bytes.size()))};
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    // The bytes are copied before the call returns, which is why the writers above can pass the
    // address of their own by-value parameter.
    Drawing& Raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
        return *this;
    }
    std::vector<std::uint8_t> m_bytes;
};

// A decoded picture with four bytes to a pixel, in the order red, green, blue, alpha, and rows
// packed without padding. The accessors do not check their coordinates, so callers must stay
// inside width and height.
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
    // Gives the offset of the pixel's red byte. In a picture 64 wide, pixel (12, 10) starts at (10
    // * 64 + 12) * 4 = 2608. The casts come before the multiplication so that it is done in the
    // wider type.
    std::size_t Index(int x, int y) const { return (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4; }
};

// Decodes through libpng's simplified interface and returns false when the file cannot be opened
// or is not a valid PNG. On failure the image may already be partly filled in, so callers assert
// the result before they look at pixels.
bool ReadPng(const fs::path& path, Image& image) {
    png_image png;
    // libpng requires the structure to be zeroed and its version set before the first call;
    // otherwise the read is rejected or works on garbage.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // The file's own format has to be noted here, because the next line overwrites it with the
    // format wanted for the output.
    image.hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Asking for RGBA gives one layout for any input; a file without an alpha channel reads back
    // with alpha 255.
    png.format = PNG_FORMAT_RGBA;
    image.width = int(png.width);
    image.height = int(png.height);
    // The size macro works from the format and the dimensions, so it must come after the output
    // format has been set.
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, which is what Index() assumes. The null
    // arguments are the background colour and the colour map, neither of which is needed for RGBA.
    return png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
}

/// Occurrences of `needle` in `text`.
std::size_t Count(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    // The search goes on one character after the last hit, so overlapping occurrences count too:
    // "aa" is found twice in "aaa".
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// A file that cannot be opened reads as an empty string, so a test that cares whether the file is
// there has to check that separately.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for output truncates, so a file already at the path is replaced rather than appended to.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// What one run of the program left behind. The status stays -1 when the shell did not exit
// normally, which cannot be mistaken for an exit status, as those run from 0 to 255.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// GoogleTest builds a new fixture for each test, so each test works in its own temporary folder
// and can use fixed file names. Zarvo() runs the program and collects its output; Others() then
// tells whether a run left stray files.
class ExportCommand : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so nothing is written when the
    // folder could not be made.
    void SetUp() override { ASSERT_TRUE(temp.IsValid()); }

    /// Runs the program without any display server.
    /// `limits` goes first, for shell limits on the program.
    RunResult Zarvo(const std::string& args, const std::string& limits = "") {
        // The two streams are captured in files inside the test folder, since std::system gives
        // back nothing but a status.
        const fs::path out = dir / "stdout.txt";
        const fs::path err = dir / "stderr.txt";
        // The command goes through the shell. Paths are put in single quotes, while `args` is
        // inserted as it stands, so callers quote their own paths and may add redirections such as
        // "< file". With `ulimit -v ... && ` in front, the limit set in the shell is inherited by
        // the program.
        const std::string command = limits + "env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(ZARVO_EXE) + "' " + args +
                                    " >'" + out.string() + "' 2>'" + err.string() + "'";
        RunResult run;
        const int raw = std::system(command.c_str());
        // The status is the shell's. A program ended by a signal shows up either as -1 here or as
        // 128 plus the signal number, depending on whether the shell ran it in its own process, so
        // checks for an orderly refusal compare with an exact status or a bound.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadText(out);
        run.err = ReadText(err);
        // The capture files must be gone before returning, or Others() would report them as files
        // the export left over.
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
        // Returns bare file names, in the order the directory gives them, which is unspecified.
        // Callers either expect an empty list or sort the result first.
        std::vector<std::string> others;
        for (const auto& entry : fs::directory_iterator(dir)) {
            bool isKnown = false;
            for (const auto& k : known) isKnown = isKnown || entry.path() == k;
            if (!isKnown) others.push_back(entry.path().filename().string());
        }
        return others;
    }

    // The folder must be declared before `dir`: members are initialised in declaration order, and
    // `dir` takes its path from it.
    CTempFolder temp{"zarvo-export"};
    const fs::path dir = temp.Path();
};

TEST_F(ExportCommand, WritesTheCanvasTopRowFirstAndReplacesAnOldImage) {
    const fs::path drawing = dir / "red-with-blue-top-left.zrv";
    const fs::path png = dir / "out.png";
    // 64 x 48 red paper; the blue square sits in the canvas's upper left (y grows upward).
    WriteBytes(drawing, Drawing().Header(64, 48, 1, 0x000000FF, false).SolidRect(4, 30, 20, 44, 0x00FF0000).Bytes());
    // These three bytes are no PNG, so a successful decode below shows that the old content was
    // replaced.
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
    // Row 40 is canvas y 48 - 1 - 40 = 7, which lies under the square. In an image written bottom
    // row first, this pixel would show canvas y 40 and be blue, so the check catches a vertical
    // flip.
    EXPECT_EQ(image.At(12, 40), (std::vector<int>{255, 0, 0}));
    // At the height of the square but right of its edge at x = 20, so a horizontal flip or a
    // stretched square would show here.
    EXPECT_EQ(image.At(40, 10), (std::vector<int>{255, 0, 0}));
    // No temporary or partial file may remain beside the drawing and the finished image.
    EXPECT_EQ(Others({drawing, png}), std::vector<std::string>{});
}

// One kind of paper and what the PNG must hold for it. The name becomes part of the test's name,
// so it has to be made of letters and digits.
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
    // No shapes at all, so whatever appears in the image comes from the paper.
    WriteBytes(drawing, Drawing().Header(32, 24, 0, c.background, c.transparent).Bytes());

    const RunResult run = Export(png, drawing);

    ASSERT_EQ(run.status, 0) << run.err;
    Image image;
    ASSERT_TRUE(ReadPng(png, image));
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 24);
    // Opaque paper must give a file whose own colour type has no alpha channel, which alpha values
    // of 255 alone would not show.
    EXPECT_EQ(image.hasAlpha, c.hasAlpha);
    // Every pixel, the top row and the right column included, is the paper.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(image.Alpha(x, y), c.alpha) << "at (" << x << ", " << y << ")";
            // Under zero alpha the colour is invisible, so the transparent case leaves `rgb` empty
            // and the comparison is left out.
            if (c.alpha != 0) {
                ASSERT_EQ(image.At(x, y), c.rgb) << "at (" << x << ", " << y << ")";
            }
        }
}

// Red is the low byte of a colour, so 0x00336699 must come out as 0x99, 0x66, 0x33. Its three
// different bytes make any swap of channels visible, which pure red would not do for green and
// blue.
INSTANTIATE_TEST_SUITE_P(Backgrounds, Paper,
                         ::testing::Values(PaperCase{"Transparent", true, 0x000000FF, true, 0, {}},
                                           PaperCase{"Red", false, 0x000000FF, false, 255, {255, 0, 0}},
                                           PaperCase{"Mixed", false, 0x00336699, false, 255, {0x99, 0x66, 0x33}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportCommand, ShapesOnTransparentPaperAreOpaqueAndTheRestIsClear) {
    const fs::path drawing = dir / "square-on-clear.zrv";
    const fs::path png = dir / "out.png";
    // The edges lie on half coordinates, and the pixels checked below are well away from them, so
    // the result does not depend on how an edge pixel is rounded.
    WriteBytes(drawing, Drawing().Header(40, 30, 1, 0, true).SolidRect(10.5f, 10.5f, 20.5f, 20.5f, 0x0000FF00).Bytes());

    ASSERT_EQ(Export(png, drawing).status, 0);
    Image image;
    ASSERT_TRUE(ReadPng(png, image));
    EXPECT_TRUE(image.hasAlpha);
    // Canvas (15, 15) is row 30 - 1 - 15 = 14.
    EXPECT_EQ(image.Alpha(15, 14), 255);
    EXPECT_EQ(image.At(15, 14), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(image.Alpha(30, 14), 0);
    // Row 3 is canvas y 30 - 1 - 3 = 26, above the square's top edge at 20.5.
    EXPECT_EQ(image.Alpha(15, 3), 0);
}

// A drawing file that must be refused. When `exists` is false no file is written and `bytes` goes
// unused.
struct DamagedCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool exists;
};

// The smallest complete drawing used here: 17 bytes of header and one 64-byte record, 81 bytes in
// total. Its fill is black, which stands out from the white paper.
Drawing OneRect() { return Drawing().Header(64, 48, 1, 0x00FFFFFF, false).SolidRect(1, 1, 10, 10, 0); }

class DamagedDrawing : public ExportCommand, public ::testing::WithParamInterface<DamagedCase> {};

// Runs four rounds per damaged file, PNG and SVG each without and with an image already in place.
// A refused drawing must be reported before the destination is touched, or the old image would be
// lost.
TEST_P(DamagedDrawing, FailsWithOneLineAndLeavesTheImageAlone) {
    const fs::path drawing = dir / "damaged.zrv";
    if (GetParam().exists) WriteBytes(drawing, GetParam().bytes);
    // Without an image there is none afterwards; with one it keeps its bytes. PNG and
    // SVG alike.
    for (const char* format : {"png", "svg"})
    for (bool oldImage : {false, true}) {
        const fs::path png = dir / (std::string("out.") + format);
        // Both names are cleared at the start of a round, because the image kept in the round
        // before, under the other extension, would otherwise count as a stray file below.
        fs::remove(dir / "out.png");
        fs::remove(dir / "out.svg");
        if (oldImage) WriteBytes(png, {'o', 'l', 'd'});

        const RunResult run = std::string(format) == "png" ? Export(png, drawing) : ExportSvg(png, drawing);

        EXPECT_NE(run.status, 0);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // The single line has to name the drawing, so that a user exporting several files can tell
        // which one failed.
        EXPECT_NE(run.err.find("damaged.zrv"), std::string::npos) << run.err;
        if (oldImage)
            EXPECT_EQ(ReadText(png), "old");
        else
            EXPECT_FALSE(fs::exists(png));
        EXPECT_EQ(Others({drawing, png}), std::vector<std::string>{});
    }
}

// Cut(10) ends inside the shape count, which occupies bytes 8 to 11. Cut(17 + 40) keeps the
// record's 32 bytes of fields and one vertex out of four. In the unknown-kind file a bare kind
// number 7 stands before a complete rectangle, so reading on past it must not count as success.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedDrawing,
    ::testing::Values(DamagedCase{"Missing", {}, false}, DamagedCase{"TruncatedHeader", OneRect().Cut(10), true},
                      DamagedCase{"TruncatedRecord", OneRect().Cut(17 + 40), true},
                      DamagedCase{"UnknownKindThenValid",
                                  Drawing().Header(64, 48, 2, 0, false).I32(7).SolidRect(1, 1, 10, 10, 0).Bytes(), true},
                      DamagedCase{"ZeroWidth", Drawing().Header(0, 48, 0, 0, false).Bytes(), true},
                      DamagedCase{"TooTall", Drawing().Header(64, 5000, 0, 0, false).Bytes(), true}),
    [](const auto& info) { return std::string(info.param.name); });

// A path that exists but is not a regular file, with the wording expected for it. The test body
// picks what to create by comparing the name, so renaming a case means changing the body as well.
struct NotAFileCase {
    const char* name;
    const char* problem;
};
/// How long an export may take before the test takes it as hanging and frees it; far
/// beyond any real export, it only keeps a broken build from stalling the run.
constexpr auto kHangLimit = std::chrono::seconds(20);

class NotAFileDrawing : public ExportCommand, public ::testing::WithParamInterface<NotAFileCase> {};

// The export runs on the test's own thread while a second thread waits beside it as a time limit.
// The three shared locals are `finished`, `hung` and the condition variable, guarded by the mutex
// until the second thread has been joined.
TEST_P(NotAFileDrawing, IsRefusedAtOnce) {
    const std::string name = GetParam().name;
    fs::path drawing = dir / "drawing.zrv";
    if (name == "Pipe") {
        ASSERT_EQ(::mkfifo(drawing.c_str(), 0600), 0);
    }
    if (name == "Folder") fs::create_directory(drawing);
    // The device is used in place, so here `drawing` points outside the test folder and nothing is
    // created.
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
        // The predicate makes the wait come out right even if the export finishes before this
        // thread starts waiting, when the notification would go unheard. It returns true once the
        // export is done; on a timeout the folder and device cases return as well, since opening
        // those for writing would free nothing.
        if (done.wait_for(lock, kHangLimit, [&] { return finished; }) || name != "Pipe") return;
        hung = true;
        // Opening the write end lets a reader blocked in open() go on, and closing it at once
        // gives that reader end of file. With O_NONBLOCK the open fails instead of blocking if no
        // reader is there.
        const int fd = ::open(drawing.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    const RunResult run = Export(png, drawing);
    {
        // The flag is set under the mutex so that the watcher cannot miss it between testing the
        // predicate and going to sleep. The inner block releases the lock before the notification,
        // so the woken thread need not wait for it.
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_one();
    // Joining comes before `hung` is read and before the locals captured by reference go out of
    // scope; a thread still joinable at its destruction would also terminate the test program.
    watcher.join();

    EXPECT_FALSE(hung);
    EXPECT_NE(run.status, 0);
    // The path as it was given, whole.
    EXPECT_EQ(run.err, "zarvo: Cannot open \"" + drawing.string() + "\": " + GetParam().problem + ".\n");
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

    // Both exports run while the list is being built, before the first check.
    for (const RunResult& run : {Export(dir / "no-such-folder" / "out.png", drawing),
                                 ExportSvg(dir / "no-such-folder" / "out.svg", drawing)}) {
        EXPECT_NE(run.status, 0);
        // A status of 128 or more is how the shell reports a program ended by a signal, so the
        // bound tells an orderly failure from a crash.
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
    // ZARVO_VERSION is joined to its neighbours as adjacent string literals, so the build must
    // define it as a quoted string.
    EXPECT_EQ(run.out, "zarvo " ZARVO_VERSION "\n");
}

// Arguments the program must reject; the text goes to the shell as it is.
struct WrongLineCase {
    const char* name;
    const char* args;
};

class WrongCommandLine : public ExportCommand, public ::testing::WithParamInterface<WrongLineCase> {};

TEST_P(WrongCommandLine, IsAnErrorWithAUsageLineAndNeverStartsTheEditor) {
    // No display: an editor that started anyway would fail differently, or hang.
    const RunResult run = Zarvo(GetParam().args);
    // Status 2 stands for a wrong command line, apart from the 1 that a failed export gives.
    // Standard output stays empty so that a script reading it does not take the usage text for
    // data.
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
    // Six records, which must match the count in the header. Kinds 3 and 4 come out as polygons, 5
    // as an ellipse, 1 and 2 as open lines. Style 1 is a solid fill, 2 a textured one and 0 none.
    // The last ellipse is turned by 30 degrees, so rotation is covered as well.
    return Drawing()
        .Header(120, 90, 6, 0x00E0F0FF, transparent)
        .Shape(3, 0x0000C000, 0x000000C0, 1, {10.5f, 10.5f, 50.5f, 10.5f, 50.5f, 40.5f, 10.5f, 40.5f})
        .Shape(5, 0x00FA5028, 0x00000000, 2, {40, 30, 110, 30, 110, 80, 40, 80})
        .Shape(4, 0x000096FA, 0x005A0000, 2, {60, 5, 100, 5, 100, 25, 80, 12, 60, 25})
        .Shape(2, 0, 0x00780078, 0, {5, 85, 40, 60, 75, 85})
        .Shape(1, 0, 0x00FF8000, 0, {5, 5, 115, 70})
        .Shape(5, 0x00FFFFFF, 0x00404040, 0, {15, 50, 35, 50, 35, 80, 15, 80}, 30.0);
}

// Canvas y grows upward and SVG y downward, so the expected numbers are 90 - y: the rectangle's
// 10.5 becomes 79.5. The flip also reverses the sense of turning, which makes an angle of 30 into
// rotate(-30 ...). An ellipse with corners (40, 30) and (110, 80) has centre (75, 55), written as
// cy 35.
TEST_F(ExportCommand, SvgHasOneElementPerShapeBottomFirstWithEvenOddFills) {
    const fs::path drawing = dir / "every-kind.zrv";
    const fs::path svg = dir / "out.svg";
    WriteBytes(drawing, EveryKind(false).Bytes());

    const RunResult run = ExportSvg(svg, drawing);

    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = ReadText(svg);
    // With 0 as the position, rfind can match nowhere but at the start, so this is a test for a
    // prefix.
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
    // The search begins behind the definitions, so elements inside the texture patterns cannot be
    // taken for shapes. From there `at` moves forward with each hit, which turns finding the
    // strings into a check of their order.
    std::size_t at = text.find("</defs>");
    ASSERT_NE(at, std::string::npos);
    for (const std::string& element : order) {
        at = text.find(element, at);
        ASSERT_NE(at, std::string::npos) << element << " in order in\n" << text;
        ++at;
    }
    // The ordered search would not notice extra elements in between, so the totals are checked as
    // well.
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
    // "<poly" matches polygons and polylines alike: four of those and two ellipses make the six
    // shapes, so leaving out the background has not dropped a shape.
    EXPECT_EQ(Count(ReadText(svg), "<poly") + Count(ReadText(svg), "<ellipse"), 6u);
}

class SvgRaster : public ExportCommand, public ::testing::WithParamInterface<bool> {};

// Two independent renderings of one drawing are compared: the program's PNG, and its SVG drawn by
// rsvg-convert. Antialiasing changes pixels along edges, so a difference is accepted near an edge
// of the PNG and nowhere else.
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
    // Compares the four channels of two pixels, alpha included, and reports a difference as soon
    // as one of them is further apart than the tolerance.
    auto differs = [](const Image& a, std::size_t i, const Image& b, std::size_t j, int tolerance) {
        for (int k = 0; k < 4; ++k)
            if (std::abs(int(a.rgba[i + std::size_t(k)]) - int(b.rgba[j + std::size_t(k)])) > tolerance) return true;
        return false;
    };
    // Counts the pixels that agree outright. Without a minimum for it, a picture made up mostly of
    // edges could pass with hardly anything compared; for 120 x 90 pixels more than 5400 must
    // agree.
    int compared = 0;
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const std::size_t i = ours.Index(x, y);
            if (!differs(ours, i, theirs, i, kChannelTolerance)) {
                ++compared;
                continue;
            }
            bool edge = false;
            // Searches the 5 x 5 block around the pixel. The `!edge` in both conditions is needed
            // for the result as well as for speed: `edge` is assigned afresh for each neighbour,
            // so going on after a hit would overwrite it.
            for (int dy = -kEdgeReach; dy <= kEdgeReach && !edge; ++dy)
                for (int dx = -kEdgeReach; dx <= kEdgeReach && !edge; ++dx) {
                    // Outside the picture the nearest border pixel stands in, so the border itself
                    // does not count as an edge.
                    const int nx = std::clamp(x + dx, 0, ours.width - 1);
                    const int ny = std::clamp(y + dy, 0, ours.height - 1);
                    // Tolerance 0: the slightest change of colour within the PNG marks an edge.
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
    // With 32-byte records a block is 32768 * 32 bytes, which is 1 MiB. It is built once and
    // written again and again.
    constexpr std::size_t kRecordsPerBlock = 1 << 15;
    std::ofstream out(path, std::ios::binary);
    const std::vector<std::uint8_t> header = Drawing().Header(640, 480, count, 0x00FFFFFF, true).Bytes();
    out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    std::vector<std::uint8_t> block;
    for (std::size_t i = 0; i < kRecordsPerBlock; ++i) block.insert(block.end(), record.begin(), record.end());
    // The remainder is signed and 64 bits wide, so the last subtraction may go below zero and end
    // the loop. For 100000 records the blocks hold 32768, 32768, 32768 and 1696.
    for (std::int64_t left = count; left > 0; left -= std::int64_t(kRecordsPerBlock)) {
        const std::size_t records = std::size_t(std::min<std::int64_t>(left, kRecordsPerBlock));
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(records * record.size()));
    }
}

// A file of `count` equal records and whether the program, under the memory cap, should export it
// or refuse it.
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
    // Skipping leaves the test body here, before the large file is written.
    GTEST_SKIP() << "the sanitizers reserve more address space than the cap";
#endif
    const CappedCase c = GetParam();
    const fs::path drawing = dir / "big.zrv";
    const fs::path image = dir / "out.svg";
    WriteRepeated(drawing, c.count, c.record);
    // As SVG: the software renderer of the test machine reserves more than the cap for
    // its own threads and bins, and what is tested here is the load.
    const RunResult run = Zarvo("--export-svg '" + image.string() + "' '" + drawing.string() + "'", kTwoGiBCap);
    // The input is no longer needed and can be close to 1 GiB. With it gone, a refusal must leave
    // the folder entirely empty, which the last check relies on.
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

// ---------------------------------------------------------------------------------------
// SVG read back: the program's own SVG, and icons drawn elsewhere.

namespace rt {

// Loads the bytes within the test program through the document's own reader, so the comparison
// starts from what the program would have in memory. The archive's failure state is checked once
// at the end, after the whole read.
bool ReadDrawing(const std::vector<std::uint8_t>& bytes, CDrawingContents& out) {
    CArchive ar{std::span<const std::uint8_t>(bytes)};
    CZarvoDoc::ReadDrawing(ar, out, nullptr);
    return !ar.Failed();
}

// The tolerance applies to x and y separately. A coordinate that is not a number compares false
// and so counts as not near.
bool Near(CPointF a, CPointF b) { return std::abs(a.x - b.x) <= 1e-3f && std::abs(a.y - b.y) <= 1e-3f; }

/// An ellipse as the picture has it: centre, half axes and the angle of the first axis.
struct EllipseGeometry {
    // The angle is in degrees; Geometry() brings it into the range from 0 up to 180 and makes `a`
    // the longer half axis.
    double cx, cy, a, b, angle;
};
// Needs a shape with at least four vertices, the corners of the box in order. The centre is midway
// between the opposite corners 0 and 2, and the half axes are half the sides that leave corner 0.
// Different records can describe one ellipse, so the result is brought to a common form before it
// is compared.
EllipseGeometry Geometry(const CShape& e) {
    const CPointF c0 = *e.m_vertices.GetAt(0), c1 = *e.m_vertices.GetAt(1), c2 = *e.m_vertices.GetAt(2),
                  c3 = *e.m_vertices.GetAt(3);
    EllipseGeometry g{(c0.x + c2.x) / 2.0, (c0.y + c2.y) / 2.0, std::hypot(c1.x - c0.x, c1.y - c0.y) / 2,
                      std::hypot(c3.x - c0.x, c3.y - c0.y) / 2, e.m_dAngle};
    // The same ellipse: axes swapped a quarter turn on, or the angle a half turn on.
    if (g.a < g.b) {
        // A box 20 wide and 30 high at 30 degrees gives half axes 10 and 15; swapped, that is 15
        // and 10 at 120 degrees, the same curve.
        std::swap(g.a, g.b);
        g.angle += 90;
    }
    // The inner fmod keeps the sign of its argument, so a half turn is added and the remainder
    // taken again: -30 becomes 150, and 210 becomes 30.
    g.angle = std::fmod(std::fmod(g.angle, 180.0) + 180.0, 180.0);
    // Turning a circle changes nothing, so its angle is dropped from the comparison.
    if (std::abs(g.a - g.b) < 1e-3) g.angle = 0;
    return g;
}

/// Differences between a drawing and what its SVG reads back as, one line each.
std::string Compare(const CDrawingContents& original, const CDrawingContents& back, bool svgHasEllipses) {
    // Collects the differences as text instead of stopping at the first, so one failing test shows
    // them together. An empty string means the drawings match.
    std::string faults;
    auto fault = [&](std::size_t i, const std::string& what) {
        faults += "shape " + std::to_string(i) + ": " + what + "\n";
    };
    if (original.width != back.width || original.height != back.height) faults += "canvas size\n";
    if (original.transparent != back.transparent) faults += "transparency\n";
    // The background of transparent paper is not painted, so a different value there is no
    // difference in the picture.
    if (!original.transparent && original.background != back.background) faults += "background\n";
    // The loop below pairs shapes by index, so it can run only when the counts agree; with unequal
    // counts it would read past the shorter list.
    if (original.frontToBack.size() != back.frontToBack.size())
        return faults + "shape count " + std::to_string(back.frontToBack.size()) + "\n";
    for (std::size_t i = 0; i < original.frontToBack.size(); ++i) {
        const CShape& o = *original.frontToBack[i];
        const CShape& r = *back.frontToBack[i];
        if (o.m_nFillStyle != r.m_nFillStyle) fault(i, "fill style");
        // A shape without a fill is written with fill="none", which carries no colour to read
        // back.
        if (o.m_nFillStyle != FILL_EMPTY && o.m_crFill != r.m_crFill) fault(i, "fill colour");
        if (o.m_crBorder != r.m_crBorder) fault(i, "outline colour");
        if (o.m_fLineWidth != r.m_fLineWidth) fault(i, "outline width");
        if (o.m_nKind == SHAPE_ELLIPSE && svgHasEllipses) {
            if (r.m_nKind != SHAPE_ELLIPSE) {
                fault(i, "kind " + std::to_string(r.m_nKind));
                // Geometry() needs the four corners of an ellipse, which a shape of another kind
                // need not have.
                continue;
            }
            const EllipseGeometry a = Geometry(o), b = Geometry(r);
            if (std::abs(a.cx - b.cx) > 1e-3 || std::abs(a.cy - b.cy) > 1e-3 || std::abs(a.a - b.a) > 1e-3 ||
                std::abs(a.b - b.b) > 1e-3 || std::abs(a.angle - b.angle) > 1e-3)
                fault(i, "ellipse geometry");
            continue;
        }
        // A writer that draws the ellipse as its outline gives that outline back.
        std::vector<CPointF> expected(o.m_vertices.begin(), o.m_vertices.end());
        int kind = o.m_nKind;
        if (o.m_nKind == SHAPE_ELLIPSE) {
            // The downcast relies on the kind: a shape marked SHAPE_ELLIPSE is taken to be a
            // CEllipseShape.
            expected = EllipseOutline(static_cast<const CEllipseShape&>(o));
            kind = SHAPE_POLYGON;
        }
        if (r.m_nKind != kind) fault(i, "kind " + std::to_string(r.m_nKind) + " for " + std::to_string(kind));
        if (int(expected.size()) != r.m_vertices.GetCount()) {
            fault(i, "vertex count " + std::to_string(r.m_vertices.GetCount()));
            // Going on would index the returned shape by the expected number of vertices and could
            // run past its end.
            continue;
        }
        for (std::size_t v = 0; v < expected.size(); ++v)
            if (!Near(expected[v], *r.m_vertices.GetAt(int(v)))) fault(i, "vertex " + std::to_string(v));
    }
    return faults;
}

}  // namespace rt

// A drawing that must survive being exported as SVG and imported again.
struct RoundTripCase {
    const char* name;
    Drawing drawing;
};

class SvgRoundTrip : public ExportCommand, public ::testing::WithParamInterface<RoundTripCase> {};

// The drawing takes two routes: its bytes are read directly, and the program's SVG of it goes
// through the importer. Compare() then looks for differences between the two results, so a fault
// in either the writer or the importer shows up.
TEST_P(SvgRoundTrip, GivesTheSameShapesBack) {
    const fs::path drawing = dir / "drawing.zrv";
    const fs::path svg = dir / "out.svg";
    WriteBytes(drawing, GetParam().drawing.Bytes());
    const RunResult run = ExportSvg(svg, drawing);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = ReadText(svg);

    CDrawingContents original;
    ASSERT_TRUE(rt::ReadDrawing(GetParam().drawing.Bytes(), original));
    CSvgImporter importer;
    ASSERT_TRUE(importer.Import({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}))
        << importer.Problem();
    // Checked before the shapes, because anything the importer had to leave out would make the
    // comparison fail with a less telling message.
    EXPECT_FALSE(importer.LeftOut().Any()) << importer.Summary();
    // The writer may give an ellipse as an element or as its outline; whether the text contains an
    // ellipse element decides which form is expected for the whole drawing.
    EXPECT_EQ(rt::Compare(original, importer.Contents(), text.find("<ellipse") != std::string::npos), "") << text;
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, SvgRoundTrip,
    ::testing::Values(
        RoundTripCase{"EveryKindOnPaper", EveryKind(false)}, RoundTripCase{"EveryKindTransparent", EveryKind(true)},
        RoundTripCase{"BlueOnRed",
                      Drawing().Header(64, 48, 1, 0x000000FF, false).SolidRect(4, 30, 20, 44, 0x00FF0000)},
        RoundTripCase{"SquareOnClear", Drawing().Header(40, 30, 1, 0, true).SolidRect(10.5f, 10.5f, 20.5f, 20.5f, 0x0000FF00)},
        RoundTripCase{"OneRect", OneRect()}),
    [](const auto& info) { return std::string(info.param.name); });

/// Share of pixels that two pictures agree on: painted (alpha at least half) in both, or
/// in neither.
double CoverageAgreement(const Image& a, const Image& b) {
    // Pictures of different sizes score 0, which pulls the average down instead of reading out of
    // range; a width of 0 is caught here before the division.
    if (a.width != b.width || a.height != b.height || a.width == 0) return 0;
    std::size_t agree = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) agree += (a.Alpha(x, y) >= 128) == (b.Alpha(x, y) >= 128) ? 1 : 0;
    return double(agree) / double(std::size_t(a.width) * std::size_t(a.height));
}

/// Symbolic icons of the desktop's icon theme, sorted; every `step`th of them.
std::vector<fs::path> SymbolicIcons(std::size_t step) {
    // `step` must be at least 1, or the sampling loop would not advance. Without the theme folder
    // the list is empty, and the calling test turns that into a failure with a hint about the
    // package.
    std::vector<fs::path> all;
    const fs::path theme = "/usr/share/icons/Adwaita/scalable";
    if (!fs::exists(theme)) return all;
    for (const auto& entry : fs::recursive_directory_iterator(theme))
        if (entry.path().string().ends_with("-symbolic.svg")) all.push_back(entry.path());
    // Directory order is unspecified, so sorting comes before sampling: the same installed theme
    // then gives the same sample, entries 0, 25, 50 and so on for a step of 25.
    std::sort(all.begin(), all.end());
    std::vector<fs::path> sample;
    for (std::size_t i = 0; i < all.size(); i += step) sample.push_back(all[i]);
    return sample;
}

/// Every icon of the sample that Zarvo can hold whole is drawn as rsvg-convert draws it.
/// Both draw it at kIconSize, four times the icons' own 16 pixels, so that a pixel is a
/// sixteenth of a canvas pixel's area and the figure measures area rather than which
/// way single pixels at the edges round; a pixel is painted at alpha 50 % or more. Two
/// pictures of ours are held against rsvg-convert's: the PNG export, and Zarvo's own SVG
/// of what it read, drawn by rsvg-convert too, which shows the shapes apart from the
/// canvas's renderer. ZARVO_ALL_ICONS=1 measures the whole theme and lists each icon
/// (scripts/icon-agreement runs that).
TEST_F(ExportCommand, IconsDrawnElsewhereLookTheSameByCoverage) {
    ASSERT_EQ(std::system("command -v rsvg-convert >/dev/null"), 0)
        << "rsvg-convert (Debian librsvg2-bin) is needed; scripts/test installs it";
    // Setting the variable is enough; its value is not looked at.
    const bool all = std::getenv("ZARVO_ALL_ICONS") != nullptr;
    const std::vector<fs::path> icons = SymbolicIcons(all ? 1 : 25);
    ASSERT_FALSE(icons.empty()) << "the icons of Debian's adwaita-icon-theme are needed; scripts/test installs it";
    constexpr double kAgreement = 0.97;
    constexpr int kIconSize = 64;
    const std::string size = " -w " + std::to_string(kIconSize) + " -h " + std::to_string(kIconSize) + " ";
    double totalPng = 0, totalSvg = 0;
    int compared = 0;
    auto rsvg = [&](const fs::path& in, const fs::path& out) {
        return std::system(("rsvg-convert" + size + "-o '" + out.string() + "' '" + in.string() + "'").c_str()) == 0;
    };
    for (const fs::path& icon : icons) {
        const std::string text = ReadText(icon);
        CSvgImporter importer;
        ASSERT_TRUE(importer.Import({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}))
            << icon << ": " << importer.Problem();
        // Icons using something the importer cannot hold are passed over, since a difference there
        // would say nothing about the drawing. They still count in the total printed at the end.
        if (importer.LeftOut().Any()) continue;
        const fs::path png = dir / "ours.png", svg = dir / "ours.svg", fromSvg = dir / "ours-svg.png",
                       theirs = dir / "theirs.png";
        RunResult run = Zarvo("--export-png '" + png.string() + "' '" + icon.string() + "'" + size);
        ASSERT_EQ(run.status, 0) << icon << ": " << run.err;
        run = ExportSvg(svg, icon);
        ASSERT_EQ(run.status, 0) << icon << ": " << run.err;
        ASSERT_TRUE(rsvg(icon, theirs)) << icon;
        ASSERT_TRUE(rsvg(svg, fromSvg)) << icon;
        Image ours, ourSvg, reference;
        ASSERT_TRUE(ReadPng(png, ours));
        ASSERT_TRUE(ReadPng(fromSvg, ourSvg));
        ASSERT_TRUE(ReadPng(theirs, reference));
        const double agreement = CoverageAgreement(ours, reference);
        totalPng += agreement;
        totalSvg += CoverageAgreement(ourSvg, reference);
        if (all) std::printf("%.2f %% %s\n", 100.0 * agreement, icon.c_str());
        ++compared;
    }
    // Guards the divisions below, and fails the test if each sampled icon was passed over.
    ASSERT_GT(compared, 0);
    std::printf("coverage agreement over %d of %zu icons: PNG export %.2f %%, Zarvo's SVG %.2f %%\n", compared,
                icons.size(), 100.0 * totalPng / compared, 100.0 * totalSvg / compared);
    // The limit applies to the average over the compared icons, so a single icon may fall below 97
    // % without failing the test. The figures are printed beforehand and so appear either way.
    EXPECT_GE(totalPng / compared, kAgreement);
    EXPECT_GE(totalSvg / compared, kAgreement);
}

// ---------------------------------------------------------------------------------------
// The command line as a table: arguments, exit status, the message, the files written.

struct LineCase {
    const char* name;
    std::string args;    ///< {d} stands for the folder; it holds d.zrv (64 x 48) and p.svg
    int status;
    std::string stderrPart;  ///< empty: nothing on stderr
    std::vector<std::string> written;
};

class CommandLine : public ExportCommand, public ::testing::WithParamInterface<LineCase> {
protected:
    // Replaces the placeholder until none is left, starting over from the front each time. The
    // path goes in without quotes, so it must hold no spaces or other characters the shell treats
    // specially. The expected messages go through the same replacement.
    std::string Args(std::string args) {
        for (auto at = args.find("{d}"); at != std::string::npos; at = args.find("{d}"))
            args.replace(at, 3, dir.string());
        return args;
    }
    void WriteInputs() {
        WriteBytes(dir / "d.zrv", OneRect().Bytes());
        const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"16\">"
                                "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>";
        WriteBytes(dir / "p.svg", {svg.begin(), svg.end()});
        // Two rectangles, the second claiming 64 vertices where the file holds its four.
        Drawing damaged;
        damaged.Header(64, 48, 2, 0x00FFFFFF, false).SolidRect(1, 1, 2, 2, 0x000000FF);
        // This record's fields claim 64 vertices, while the loop below writes eight floats, which
        // is 32 bytes. The table expects exactly that number in the error message.
        damaged.I32(3).F64(0.0).U32(0).U32(0).F32(3.0f).I32(1).I32(64);
        for (int i = 0; i < 8; ++i) damaged.F32(1.0f);
        WriteBytes(dir / "v.zrv", damaged.Bytes());
    }
    // Leaves out the three inputs and sorts the rest, so the result can be compared with a sorted
    // list from the table.
    std::vector<std::string> Written() {
        std::vector<std::string> names = Others({dir / "d.zrv", dir / "p.svg", dir / "v.zrv"});
        std::sort(names.begin(), names.end());
        return names;
    }
};

// One body serves the whole table: it checks status, message and the set of files written. The set
// is compared in full, so an unexpected extra output fails as surely as an absent one.
TEST_P(CommandLine, ExitsWritesAndSaysAsTheTableHasIt) {
    const LineCase& c = GetParam();
    WriteInputs();
    const std::vector<std::uint8_t> drawing = OneRect().Bytes();
    const RunResult run = Zarvo(Args(c.args));
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.stderrPart.empty()) {
        EXPECT_EQ(run.err, "");
    } else {
        // Messages start with the program's name, so that their origin is clear in the output of a
        // script.
        EXPECT_EQ(run.err.rfind("zarvo: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(Args(c.stderrPart)), std::string::npos) << run.err;
        // One line of reason; a usage error adds the usage line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.status == 2 ? 2 : 1) << run.err;
    }
    std::vector<std::string> expected = c.written;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Written(), expected);
    // The drawing itself is never touched.
    EXPECT_EQ(ReadText(dir / "d.zrv"), std::string(drawing.begin(), drawing.end()));
}

// Status 0 is success, 1 a failed export and 2 a wrong command line. The pair around `-h` shows
// that it means height when a number follows it. In the last case one input cannot be opened, yet
// the other is still exported and the status remains 1.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        LineCase{"ExportPngOutFile", "--export-png {d}/o.png {d}/d.zrv", 0, "", {"o.png"}},
        LineCase{"ExportPdfOutFile", "--export-pdf {d}/o.pdf {d}/d.zrv", 0, "", {"o.pdf"}},
        LineCase{"TypesBesideEachInput", "{d}/d.zrv {d}/p.svg --export-type=png,pdf", 0, "",
                 {"d.png", "d.pdf", "p.png", "p.pdf"}},
        LineCase{"OutputTypeFromItsName", "{d}/d.zrv -o {d}/o.svg", 0, "", {"o.svg"}},
        LineCase{"OptionValueAfterASpace", "{d}/d.zrv --export-filename {d}/o.png --export-width 128", 0, "",
                 {"o.png"}},
        LineCase{"SvgInput", "{d}/p.svg -o {d}/o.png -b '#00ff00' -y 0.5", 0, "", {"o.png"}},
        LineCase{"FilesAfterTheEndOfOptions", "-o {d}/o.png -- {d}/d.zrv", 0, "", {"o.png"}},
        LineCase{"OutputWithoutAType", "{d}/d.zrv -o {d}/o.out", 2, "has no extension of an export type", {}},
        LineCase{"TypeAgainstTheName", "{d}/d.zrv -o {d}/o.png --export-type=svg", 2,
                 "is named as png but --export-type asks for svg", {}},
        LineCase{"LegacyTypeAgainstTheName", "--export-png {d}/x.svg {d}/d.zrv", 2,
                 "\"{d}/x.svg\" is named as svg but asked for as png", {}},
        LineCase{"UnknownType", "{d}/d.zrv --export-type=gif", 2, "Unknown export type \"gif\"", {}},
        LineCase{"OutputIsTheInput", "--export-png {d}/d.zrv {d}/d.zrv", 1, "it is the drawing \"{d}/d.zrv\"", {}},
        LineCase{"OutputIsTheInputAmongOthers", "{d}/d.zrv -o {d}/d.zrv --export-type=png", 1, "itself", {}},
        LineCase{"HelpWithOtherArguments", "--help -w 10", 2, "--help stands alone", {}},
        LineCase{"VersionWithAFile", "-V {d}/d.zrv", 2, "--version stands alone", {}},
        LineCase{"MissingValue", "{d}/d.zrv -o {d}/o.png -w", 2, "Option -w needs a value", {}},
        LineCase{"NotANumber", "{d}/d.zrv -o {d}/o.png -d many", 2, "Option -d takes a positive number", {}},
        LineCase{"NotAColour", "{d}/d.zrv -o {d}/o.png -b nocolour", 2, "Option -b takes a colour", {}},
        LineCase{"StrayDrawing", "{d}/d.zrv {d}/p.svg -o {d}/o.png", 2, "-o names one output, for one drawing", {}},
        LineCase{"UnknownOption", "{d}/d.zrv --frobnicate", 2, "Unknown option \"--frobnicate\"", {}},
        LineCase{"HeightIsNotHelp", "--export-png {d}/o.png {d}/d.zrv -h 96", 0, "", {"o.png"}},
        LineCase{"OptionsWithoutAnExport", "{d}/d.zrv -w 100", 2, "need an export", {}},
        LineCase{"MissingInputNamesTheWholePath", "{d}/missing.zrv -o {d}/o.png", 1,
                 "Cannot open \"{d}/missing.zrv\": ", {}},
        LineCase{"DamagedRecordIsNamed", "{d}/v.zrv -o {d}/o.png", 1,
                 "Cannot open \"{d}/v.zrv\": shape record 2 of 2: it holds 64 vertices but only 32 bytes remain", {}},
        LineCase{"OneFailureStillWritesTheRest", "{d}/missing.zrv {d}/d.zrv --export-type=svg", 1,
                 "Cannot open \"{d}/missing.zrv\"", {"d.svg"}}),
    [](const auto& info) { return std::string(info.param.name); });

/// The pHYs chunk's pixels per metre, or 0 without one.
std::uint32_t PixelsPerMetre(const fs::path& png) {
    // Looks for the chunk's type in the raw bytes; the four bytes after it are the horizontal
    // pixels per unit. The bounds check keeps a truncated file from being read past its end.
    const std::string bytes = ReadText(png);
    const auto at = bytes.find("pHYs");
    if (at == std::string::npos || at + 8 > bytes.size()) return 0;
    std::uint32_t v = 0;
    // PNG numbers have the most significant byte first, so each step shifts the earlier bytes up:
    // 00 00 0E C4 gives 3780.
    for (int i = 0; i < 4; ++i) v = v << 8 | std::uint8_t(bytes[at + 4 + std::size_t(i)]);
    return v;
}

TEST_F(ExportCommand, SizeOptionsScaleThePngAndItCarriesItsResolution) {
    WriteBytes(dir / "d.zrv", OneRect().Bytes());  // 64 x 48
    struct Case {
        std::string options;
        int width, height;
        double dpi;
    };
    // One side given on its own scales the other in proportion, and the resolution follows the
    // scale from 96: a width of 128 for 64 pixels doubles it to 192, a height of 24 for 48 halves
    // it to 48. An inch is 0.0254 m, so 96 dpi is expected as 3780 pixels per metre.
    for (const Case& c : {Case{"", 64, 48, 96}, Case{"-w 128", 128, 96, 192}, Case{"-h 24", 32, 24, 48},
                          Case{"--export-dpi=192", 128, 96, 192}}) {
        const fs::path png = dir / "o.png";
        const RunResult run = Zarvo("'" + (dir / "d.zrv").string() + "' -o '" + png.string() + "' " + c.options);
        ASSERT_EQ(run.status, 0) << c.options << ": " << run.err;
        Image image;
        ASSERT_TRUE(ReadPng(png, image));
        EXPECT_EQ(image.width, c.width) << c.options;
        EXPECT_EQ(image.height, c.height) << c.options;
        EXPECT_EQ(PixelsPerMetre(png), std::uint32_t(std::lround(c.dpi / 0.0254))) << c.options;
    }
}

TEST_F(ExportCommand, BackgroundOptionsPaintUnderTheShapes) {
    // Transparent paper with a green square at canvas (10..20).
    WriteBytes(dir / "d.zrv", Drawing().Header(40, 30, 1, 0, true).SolidRect(10.5f, 10.5f, 20.5f, 20.5f, 0x0000FF00).Bytes());
    const fs::path png = dir / "o.png";
    // The half-opaque blue goes beneath the shapes. 0.5 * 255 is 127.5, expected as alpha 128, and
    // PNG colour is not multiplied by alpha, so the blue itself stays at 255.
    ASSERT_EQ(Zarvo("'" + (dir / "d.zrv").string() + "' -o '" + png.string() + "' -b '#0000ff' -y 0.5").status, 0);
    Image image;
    ASSERT_TRUE(ReadPng(png, image));
    EXPECT_EQ(image.At(2, 2), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(image.Alpha(2, 2), 128);
    EXPECT_EQ(image.At(15, 14), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(image.Alpha(15, 14), 255);
}

TEST_F(ExportCommand, StandardInputAndOutputAreDashes) {
    WriteBytes(dir / "d.zrv", OneRect().Bytes());
    // The shell connects the drawing to standard input, and the exported SVG ends up in the
    // captured standard output. Messages mixed into that stream would spoil the file, hence the
    // check that it starts with the XML declaration.
    const RunResult run = Zarvo("- -o - --export-type=svg < '" + (dir / "d.zrv").string() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("<?xml", 0), 0u);
    EXPECT_NE(run.out.find("width=\"64\" height=\"48\""), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "-"));
    // Without a type there is nothing to write standard output as.
    const RunResult untyped = Zarvo("'" + (dir / "d.zrv").string() + "' -o -");
    EXPECT_EQ(untyped.status, 2);
    EXPECT_NE(untyped.err.find("Standard output needs --export-type"), std::string::npos) << untyped.err;
}

/// Pixels of `theirs` that differ from `ours` away from ours' own edges (within two
/// pixels of a change), as the SVG raster test allows; empty when there are none.
std::string DifferencesAwayFromEdges(const Image& ours, const Image& theirs) {
    constexpr int kChannelTolerance = 24;
    constexpr int kEdgeReach = 2;
    auto differs = [](const Image& a, std::size_t i, const Image& b, std::size_t j, int tolerance) {
        // Three channels, unlike the SVG test: alpha plays no part in this comparison, so the
        // caller has to deal with transparency first.
        for (int k = 0; k < 3; ++k)
            if (std::abs(int(a.rgba[i + std::size_t(k)]) - int(b.rgba[j + std::size_t(k)])) > tolerance) return true;
        return false;
    };
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            // One offset serves both pictures, so `theirs` must have the same width as `ours` and
            // at least as many rows.
            const std::size_t i = ours.Index(x, y);
            if (!differs(ours, i, theirs, i, kChannelTolerance)) continue;
            bool edge = false;
            for (int dy = -kEdgeReach; dy <= kEdgeReach && !edge; ++dy)
                for (int dx = -kEdgeReach; dx <= kEdgeReach && !edge; ++dx) {
                    const int nx = std::clamp(x + dx, 0, ours.width - 1);
                    const int ny = std::clamp(y + dy, 0, ours.height - 1);
                    edge = differs(ours, i, ours, ours.Index(nx, ny), 0);
                }
            // The first offending pixel ends the search; its position is enough to find the fault.
            if (!edge) return "at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    return "";
}

class PdfRaster : public ExportCommand, public ::testing::WithParamInterface<bool> {};

// Compares the PDF, rasterised by pdftoppm, with the PNG. At 96 dots per inch one dot matches one
// canvas pixel. The page raster is first cropped to the PNG's size, and clear pixels are made
// white, before the two are compared.
TEST_P(PdfRaster, PdftoppmAt96DpiGivesThePngWithinAntialiasing) {
    ASSERT_EQ(std::system("command -v pdftoppm >/dev/null"), 0)
        << "pdftoppm (Debian poppler-utils) is needed; scripts/test installs it";
    const bool transparent = GetParam();
    const fs::path drawing = dir / "every-kind.zrv";
    WriteBytes(drawing, EveryKind(transparent).Bytes());
    ASSERT_EQ(Export(dir / "out.png", drawing).status, 0);
    const RunResult run = Zarvo("--export-pdf '" + (dir / "out.pdf").string() + "' '" + drawing.string() + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadText(dir / "out.pdf").rfind("%PDF-", 0), 0u);
    // With -singlefile the output name gets no page number, so the result is exactly raster.png.
    const std::string convert =
        "pdftoppm -r 96 -png -singlefile '" + (dir / "out.pdf").string() + "' '" + (dir / "raster").string() + "'";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    Image ours, theirs;
    ASSERT_TRUE(ReadPng(dir / "out.png", ours));
    ASSERT_TRUE(ReadPng(dir / "raster.png", theirs));
    // Qt's PDF pages are whole points, 4 pixels to 3: a side that is not a multiple of 4
    // pixels gets up to half a point more, at the page's right and bottom edges.
    ASSERT_GE(theirs.width, ours.width);
    // The canvas is 90 pixels high, which is 67.5 points. A page of 68 points is about 90.7
    // pixels, so the raster may have one row more than the PNG. The width of 120 pixels is exactly
    // 90 points.
    ASSERT_LE(theirs.width, ours.width + 1);
    ASSERT_GE(theirs.height, ours.height);
    ASSERT_LE(theirs.height, ours.height + 1);
    // The uncropped page is kept as a copy, because Index() depends on the width and the rows must
    // still be found by the old one. From each row the first `ours.width` pixels are taken, which
    // drops the additional column, and rows past the PNG's height are not copied.
    Image page = theirs;
    theirs.width = ours.width;
    theirs.height = ours.height;
    theirs.rgba.clear();
    for (int y = 0; y < ours.height; ++y)
        theirs.rgba.insert(theirs.rgba.end(), page.rgba.begin() + long(page.Index(0, y)),
                           page.rgba.begin() + long(page.Index(ours.width, y)));
    if (transparent) {
        // No background is painted: the page shows white wherever the PNG is clear.
        for (std::size_t i = 0; i < ours.rgba.size(); i += 4)
            if (ours.rgba[i + 3] == 0) {
                // Clear pixels are turned into opaque white in our picture rather than in theirs,
                // since the rasterised page no longer tells paper from white paint.
                ours.rgba[i] = ours.rgba[i + 1] = ours.rgba[i + 2] = 255;
                ours.rgba[i + 3] = 255;
            }
    }
    EXPECT_EQ(DifferencesAwayFromEdges(ours, theirs), "");
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, PdfRaster, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Transparent" : "Coloured"); });

TEST_F(ExportCommand, TheEditorWithoutADisplaySaysSoAndExitsWithStatusOne) {
    WriteBytes(dir / "d.zrv", OneRect().Bytes());
    // Tried without arguments and with a drawing, since both start the editor. The complete
    // message is compared, so additional lines on standard error would fail the test.
    for (const std::string& args : {std::string(), "'" + (dir / "d.zrv").string() + "'"}) {
        const RunResult run = Zarvo(args);
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_EQ(run.err, "zarvo: cannot open the display\n") << args;
    }
}

namespace {

/// The numbers of the first points="..." list of the text, as written.
std::vector<std::pair<std::string, std::string>> PointTexts(const std::string& text) {
    // Keeps the numbers as text, so the test can check their length and exact spelling as well as
    // their value. It expects "x,y" pairs separated by single spaces; without a points attribute
    // the list is empty.
    std::vector<std::pair<std::string, std::string>> points;
    const auto start = text.find("points=\"");
    if (start == std::string::npos) return points;
    const auto end = text.find('"', start + 8);
    // 8 is the length of `points="`. The space added at the end terminates the last pair like the
    // others, so the search for a separator in the loop finds one for it too.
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
    // Each value serves as x and as y, so one vertex tests the plain and the flipped way of
    // writing it.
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
        // strtof rounds the decimal text to the nearest float, so equality means the digits
        // written were enough to identify the file's value.
        EXPECT_EQ(std::strtof(x.c_str(), nullptr), values[i]) << x;
        // Flipped back exactly, the written y is the file's float.
        EXPECT_EQ(float(kHeight - std::strtold(y.c_str(), nullptr)), values[i]) << y;
        // Limits how many digits are spent, so writing each number at full length would not pass.
        EXPECT_LE(x.size(), 12u) << x;
    }
    // 2048 - 0.000001 keeps its last digit here, though a float close below 2048 has steps of
    // about 0.00012 and would have rounded it to 2048. The next two are 2048 - 1234.56 and 2048 -
    // 813.44, without stray digits from the subtraction.
    EXPECT_EQ(points[0].second, "2047.999999");
    EXPECT_EQ(points[3].second, "813.44");
    EXPECT_EQ(points[10].second, "1234.56");
}

// A drawing with pieces of text its SVG must contain and others it must not. An absent piece is
// searched for in the whole file, so it must not occur in the header or definitions either.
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

// GoogleTest finds this overload through the parameter's namespace and uses it to show the case;
// otherwise it would print the struct's raw bytes.
void PrintTo(const SvgElementCase& c, std::ostream* os) { *os << c.name; }

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

/// An ellipse record with its own segment count.
Drawing EllipseWithSegments(int segments, float side) {
    // Written by hand because Drawing::Shape() fixes the segment count at 200. The vertices are in
    // file order, the reverse of drawing order, and describe a square from the origin with the
    // given side.
    Drawing d;
    d.Header(400, 400, 1, 0x00FFFFFF, false).I32(5).F64(0.0).U32(0xFF).U32(0).F32(3.0f).I32(1).I32(4);
    d.F32(0).F32(side).F32(side).F32(side).F32(side).F32(0).F32(0).F32(0);
    return d.I32(segments);
}

// Far coordinates are cut at 65536 on the canvas and then flipped: with a height of 100, y =
// -65536 is written as 65636 and y = 65536 as -65436. The two ellipses differ in segment count
// alone, 200 against 8, which decides between element and polygon. In the last case the record
// says width 3 and the data after it 5, and 5 is expected.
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

// Two shapes have a coordinate that is not finite, one NaN and one infinite, and a sound rectangle
// follows. The export must succeed without them and report both in one line with their number, in
// the same words for PNG and SVG.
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
        // Adds the format to failure messages, which would otherwise look alike in both rounds.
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
