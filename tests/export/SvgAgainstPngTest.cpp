// The SVG export against the PNG export of the same drawing: the SVG is rasterised by
// rsvg-convert and the two pictures compared with a shift-tolerant measure, so an edge
// one pixel off does not count but a shape painted in one and not the other does.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// A drawing file in the program's byte layout, little-endian.
class DrawingBytes {
public:
    DrawingBytes& I32(std::int32_t v) { return Raw(&v, sizeof v); }
    DrawingBytes& U32(std::uint32_t v) { return Raw(&v, sizeof v); }
    DrawingBytes& F32(float v) { return Raw(&v, sizeof v); }
    DrawingBytes& F64(double v) { return Raw(&v, sizeof v); }
    DrawingBytes& Byte(std::uint8_t v) { return Raw(&v, 1); }
    DrawingBytes& Tag(const char* tag) { return Raw(tag, 4); }

    DrawingBytes& Header(int width, int height, int count, std::uint32_t background, bool transparent) {
        return I32(width).I32(height).I32(count).U32(background).Byte(transparent ? 1 : 0);
    }
    /// A record in drawing order (the file holds the vertices last to first); an ellipse
    /// gets 200 segments.
    DrawingBytes& Shape(int kind, std::uint32_t fill, std::uint32_t border, int style, const std::vector<float>& xy,
                        double angle = 0.0) {
        I32(kind).F64(angle).U32(fill).U32(border).F32(3.0f).I32(style).I32(int(xy.size() / 2));
        for (std::size_t i = xy.size(); i >= 2; i -= 2) F32(xy[i - 2]).F32(xy[i - 1]);
        if (kind == 5) I32(200);
        return *this;
    }
    /// The extension block with one line width per record, in record order.
    DrawingBytes& Widths(const std::vector<float>& widths) {
        Tag("ZRVX").Tag("LWID").U32(std::uint32_t(widths.size() * 4));
        for (float w : widths) F32(w);
        return *this;
    }
    void WriteTo(const fs::path& path) const {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(m_bytes.data()), std::streamsize(m_bytes.size()));
    }

private:
    DrawingBytes& Raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
        return *this;
    }
    std::vector<std::uint8_t> m_bytes;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

bool ReadPicture(const fs::path& path, Picture& picture) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    png.format = PNG_FORMAT_RGBA;
    picture.width = int(png.width);
    picture.height = int(png.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(png));
    return png_image_finish_read(&png, nullptr, picture.rgba.data(), 0, nullptr) != 0;
}

/// Channels further apart than this differ.
constexpr int kChannelThreshold = 64;

/// The picture's colour channels composited over a paper of `paper` (0 or 255).
std::vector<int> Over(const Picture& p, int paper) {
    std::vector<int> out(std::size_t(p.width) * std::size_t(p.height) * 3);
    for (std::size_t i = 0; i < out.size() / 3; ++i) {
        const int alpha = p.rgba[i * 4 + 3];
        for (int c = 0; c < 3; ++c)
            out[i * 3 + std::size_t(c)] = (p.rgba[i * 4 + std::size_t(c)] * alpha + paper * (255 - alpha) + 127) / 255;
    }
    return out;
}

/// Marks the pixels of `a` whose channel lies more than the threshold outside the range
/// that channel takes in the 3 x 3 neighbourhood of the same place in `b`.
void MarkOutsideNeighbourhood(const std::vector<int>& a, const std::vector<int>& b, int width, int height,
                              std::vector<bool>& marked) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                int low = 255, high = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        const int v = b[(std::size_t(ny) * std::size_t(width) + std::size_t(nx)) * 3 + std::size_t(c)];
                        low = std::min(low, v);
                        high = std::max(high, v);
                    }
                const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
                const int v = a[i * 3 + std::size_t(c)];
                if (v - high > kChannelThreshold || low - v > kChannelThreshold) marked[i] = true;
            }
}

/// The shift-tolerant share of differing pixels, in per cent: a pixel counts when, over
/// black or over white paper, either picture has it outside the other's neighbourhood.
double TolerantDifference(const Picture& a, const Picture& b) {
    std::vector<bool> marked(std::size_t(a.width) * std::size_t(a.height));
    for (int paper : {0, 255}) {
        const std::vector<int> overA = Over(a, paper), overB = Over(b, paper);
        MarkOutsideNeighbourhood(overA, overB, a.width, a.height, marked);
        MarkOutsideNeighbourhood(overB, overA, a.width, a.height, marked);
    }
    return 100.0 * double(std::count(marked.begin(), marked.end(), true)) / double(marked.size());
}

// ---------------------------------------------------------------------------------------
// The drawings.

constexpr std::uint32_t kWhite = 0x00FFFFFF;
constexpr std::uint32_t kRed = 0x000000FF;
constexpr std::uint32_t kBlue = 0x00FF0000;
constexpr std::uint32_t kBlack = 0;

std::vector<float> StarPoints(float cx, float cy, float r) {
    std::vector<float> xy;
    for (int i = 0; i < 5; ++i) {
        const double t = M_PI / 2 + double(i * 2) * 2 * M_PI / 5;
        xy.push_back(float(cx + r * std::cos(t)));
        xy.push_back(float(cy + r * std::sin(t)));
    }
    return xy;
}

DrawingBytes Star() {
    return DrawingBytes().Header(200, 200, 1, kWhite, false).Shape(4, kRed, kBlack, 1, StarPoints(100, 95, 90));
}

DrawingBytes Notch() {
    return DrawingBytes().Header(200, 160, 1, kWhite, false).Shape(4, kRed, kBlack, 1,
                                                                    {10, 10, 190, 10, 190, 150, 100, 40, 10, 150});
}

DrawingBytes NanVertex() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return DrawingBytes()
        .Header(160, 120, 3, kWhite, false)
        .Shape(3, kRed, kBlack, 1, {20, 20, nan, 20, 140, 100, 20, 100})
        .Shape(4, kRed, kBlack, 1, {20, 20, 63, -std::numeric_limits<float>::infinity(), 140, 100})
        .Shape(3, kBlue, kBlack, 1, {60, 40, 100, 40, 100, 80, 60, 80});
}

DrawingBytes FarRectangle() {
    return DrawingBytes().Header(200, 150, 1, kWhite, false).Shape(3, kRed, kBlack, 1,
                                                                    {-1e10f, -1e10f, 1e10f, -1e10f, 1e10f, 1e10f, -1e10f, 1e10f});
}

DrawingBytes FiveUnitOutlines() {
    return DrawingBytes()
        .Header(200, 160, 4, kWhite, false)
        .Shape(3, 0, kRed, 0, {20, 20, 120, 20, 120, 90, 20, 90})
        .Shape(1, 0, kBlue, 0, {30, 100, 180, 150})
        .Shape(2, 0, kBlack, 0, {140, 20, 180, 60, 150, 80, 190, 130})
        .Shape(4, 0x0000C000, kBlack, 1, {130, 140, 190, 150, 135, 150})
        .Widths({5, 5, 5, 5});
}

DrawingBytes EveryKind(bool transparent) {
    return DrawingBytes()
        .Header(120, 90, 6, 0x00E0F0FF, transparent)
        .Shape(3, 0x0000C000, 0x000000C0, 1, {10.5f, 10.5f, 50.5f, 10.5f, 50.5f, 40.5f, 10.5f, 40.5f})
        .Shape(5, 0x00FA5028, 0x00000000, 2, {40, 30, 110, 30, 110, 80, 40, 80})
        .Shape(4, 0x000096FA, 0x005A0000, 2, {60, 5, 100, 5, 100, 25, 80, 12, 60, 25})
        .Shape(2, 0, 0x00780078, 0, {5, 85, 40, 60, 75, 85})
        .Shape(1, 0, 0x00FF8000, 0, {5, 5, 115, 70})
        .Shape(5, 0x00FFFFFF, 0x00404040, 0, {15, 50, 35, 50, 35, 80, 15, 80}, 30.0);
}

/// A seeded mix of every kind on a 1024 x 1024 canvas: rectangles and ellipses, some of
/// them turned, convex polygons, polylines and lines; most closed shapes solid, outlines
/// one unit wide. The generator's raw output is used, so every platform gets one drawing.
DrawingBytes MixedShapes(int count, std::uint32_t seed) {
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) { return low + (high - low) * (double(random()) / 4294967296.0); };
    auto size = [&] { return std::exp(uniform(std::log(4.0), std::log(160.0))); };
    auto hundredths = [](double v) { return float(std::round(v * 100.0) / 100.0); };
    constexpr int kSide = 1024;
    DrawingBytes d;
    d.Header(kSide, kSide, count, kWhite, false);
    for (int i = 0; i < count; ++i) {
        const double pick = uniform(0, 1);
        const std::uint32_t fill = std::uint32_t(random() & 0xFFFFFF), border = std::uint32_t(random() & 0xFFFFFF);
        const double cx = uniform(0, kSide), cy = uniform(0, kSide);
        const bool closed = pick < 0.7;
        const int style = closed && uniform(0, 1) < 0.6 ? 1 : 0;
        const double angle = closed && uniform(0, 1) < 0.3 ? std::round(uniform(-180, 180)) : 0.0;
        const double ca = std::cos(angle * M_PI / 180), sa = std::sin(angle * M_PI / 180);
        std::vector<float> xy;
        auto turned = [&](double x, double y) {
            xy.push_back(hundredths(cx + x * ca - y * sa));
            xy.push_back(hundredths(cy + x * sa + y * ca));
        };
        if (pick < 0.5) {
            const double w = size() / 2, h = size() / 2;
            turned(-w, -h), turned(w, -h), turned(w, h), turned(-w, h);
            d.Shape(pick < 0.3 ? 3 : 5, fill, border, style, xy, angle);
        } else if (pick < 0.7) {
            const int corners = 3 + int(uniform(0, 10));
            const double rx = size() / 2, ry = size() / 2;
            std::vector<double> t;
            for (int k = 0; k < corners; ++k) t.push_back(uniform(0, 2 * M_PI));
            std::sort(t.begin(), t.end());
            for (double a : t) turned(rx * std::cos(a), ry * std::sin(a));
            d.Shape(4, fill, border, style, xy, angle);
        } else {
            const int points = pick < 0.85 ? 2 + int(uniform(0, 19)) : 2;
            double x = 0, y = 0;
            turned(x, y);
            for (int k = 1; k < points; ++k) {
                const double dir = uniform(0, 2 * M_PI), step = size() / (points > 2 ? 4 : 1);
                x += step * std::cos(dir);
                y += step * std::sin(dir);
                turned(x, y);
            }
            d.Shape(pick < 0.85 ? 2 : 1, 0, border, 0, xy);
        }
    }
    return d;
}

// ---------------------------------------------------------------------------------------

class SvgAgainstPng : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(std::system("command -v rsvg-convert >/dev/null"), 0)
            << "rsvg-convert (Debian librsvg2-bin) is needed; scripts/test installs it";
        std::string pattern = (fs::temp_directory_path() / "zarvo-svg-png-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    static int Run(const std::string& command) {
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    /// Exports the drawing both ways and gives the shift-tolerant share, in per cent.
    void Compare(const fs::path& drawing, double& difference) {
        const fs::path png = dir / "out.png", svg = dir / "out.svg", raster = dir / "raster.png";
        const std::string program = "env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(ZARVO_EXE) + "' ";
        ASSERT_EQ(Run(program + "--export-png '" + png.string() + "' '" + drawing.string() + "' 2>/dev/null"), 0);
        ASSERT_EQ(Run(program + "--export-svg '" + svg.string() + "' '" + drawing.string() + "' 2>/dev/null"), 0);
        ASSERT_EQ(Run("rsvg-convert -o '" + raster.string() + "' '" + svg.string() + "'"), 0);
        Picture ours, theirs;
        ASSERT_TRUE(ReadPicture(png, ours));
        ASSERT_TRUE(ReadPicture(raster, theirs));
        ASSERT_EQ(theirs.width, ours.width);
        ASSERT_EQ(theirs.height, ours.height);
        difference = TolerantDifference(ours, theirs);
    }

    fs::path dir;
};

struct PictureCase {
    const char* name;
    DrawingBytes (*drawing)();
};

class SvgAgainstPngCase : public SvgAgainstPng, public ::testing::WithParamInterface<PictureCase> {};

/// Where the two outputs once painted different pictures, and the plain drawings.
constexpr double kCaseShare = 0.02;

TEST_P(SvgAgainstPngCase, RasterisedSvgIsThePngPicture) {
    const fs::path drawing = dir / "drawing.zrv";
    GetParam().drawing().WriteTo(drawing);
    double difference = 100;
    Compare(drawing, difference);
    RecordProperty("tolerant_share_percent", std::to_string(difference));
    EXPECT_LE(difference, kCaseShare);
}

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(
    Drawings, SvgAgainstPngCase,
    ::testing::Values(PictureCase{"Star", Star}, PictureCase{"Notch", Notch}, PictureCase{"NanVertex", NanVertex},
                      PictureCase{"FarRectangle", FarRectangle}, PictureCase{"FiveUnitOutlines", FiveUnitOutlines},
                      PictureCase{"EveryKindColoured", [] { return EveryKind(false); }},
                      PictureCase{"EveryKindTransparent", [] { return EveryKind(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SvgAgainstPng, EveryDrawingOfTheTestDataThatExportsShowsTheSamePicture) {
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(ZARVO_TEST_DATA)) {
        if (entry.path().extension() != ".zrv") continue;
        // Files the export refuses have no picture to compare.
        const std::string probe = "env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(ZARVO_EXE) + "' --export-png '" +
                                  (dir / "probe.png").string() + "' '" + entry.path().string() + "' 2>/dev/null";
        if (Run(probe) != 0) continue;
        double difference = 100;
        Compare(entry.path(), difference);
        EXPECT_LE(difference, kCaseShare) << entry.path().filename();
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

/// Measured 0.065 to 0.081 % on these drawings, with a small margin.
constexpr double kMixedShare = 0.09;

class SeededMixedShapes : public SvgAgainstPng, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(SeededMixedShapes, TenThousandShapesShowTheSamePicture) {
    const fs::path drawing = dir / "mixed.zrv";
    MixedShapes(10000, GetParam()).WriteTo(drawing);
    double difference = 100;
    Compare(drawing, difference);
    RecordProperty("tolerant_share_percent", std::to_string(difference));
    // What is left is the rasteriser's and ours parting on one-unit outlines: it fills
    // between two edges of one stroke that cross at a shallow angle (narrow tips, sharp
    // joins), a one-unit stroke covers 1.4 pixels a row at 45 degrees where an OpenGL
    // line covers one, and an edge on a pixel boundary goes up there and down here.
    EXPECT_LE(difference, kMixedShare);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SeededMixedShapes, ::testing::Values(20251225u, 1u, 2u));

}  // namespace
