// Runs the built program's headless export with no display, on drawings written here
// byte by byte, and reads the images back.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

    Drawing& Header(int width, int height, int count, std::uint32_t background, bool transparent) {
        return I32(width).I32(height).I32(count).U32(background).Byte(transparent ? 1 : 0);
    }
    /// A solid rectangle record; the file holds the vertices last to first.
    Drawing& SolidRect(float x0, float y0, float x1, float y1, std::uint32_t colour) {
        I32(3).F64(0.0).U32(colour).U32(colour).F32(3.0f).I32(1).I32(4);
        return F32(x0).F32(y1).F32(x1).F32(y1).F32(x1).F32(y0).F32(x0).F32(y0);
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
    std::vector<std::uint8_t> rgb;
    std::vector<int> At(int x, int y) const {
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

bool ReadPng(const fs::path& path, Image& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGB;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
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
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zarvo-export-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Runs the program without any display server.
    RunResult Zarvo(const std::string& args) {
        const fs::path out = dir / "stdout.txt";
        const fs::path err = dir / "stderr.txt";
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(ZARVO_EXE) + "' " + args +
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

    fs::path dir;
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

TEST_F(ExportCommand, TransparentPaperIsTheCheckerboardWithNoSurround) {
    const fs::path drawing = dir / "empty-transparent-32x24.zrv";
    const fs::path png = dir / "out.png";
    WriteBytes(drawing, Drawing().Header(32, 24, 0, 0x000000FF, true).Bytes());

    const RunResult run = Export(png, drawing);

    ASSERT_EQ(run.status, 0) << run.err;
    Image image;
    ASSERT_TRUE(ReadPng(png, image));
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 24);
    for (int y = 1; y < 23; ++y)
        for (int x = 1; x < 31; ++x) {
            const int want = (x / 8 + y / 8) % 2 == 0 ? 255 : 204;
            for (int channel : image.At(x, y)) ASSERT_NEAR(channel, want, 2) << "at (" << x << ", " << y << ")";
        }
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

    // Without an image there is none afterwards; with one it keeps its bytes.
    for (bool oldImage : {false, true}) {
        if (oldImage) WriteBytes(png, {'o', 'l', 'd'});

        const RunResult run = Export(png, drawing);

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

    const RunResult run = Export(dir / "no-such-folder" / "out.png", drawing);

    EXPECT_NE(run.status, 0);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST_F(ExportCommand, HelpListsTheSwitches) {
    const RunResult run = Zarvo("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("--export-png OUT.png FILE"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("--help"), std::string::npos) << run.out;
}

}  // namespace
