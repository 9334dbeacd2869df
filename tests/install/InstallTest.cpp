// Installs the build with `cmake --install` into a fresh prefix, once for the suite, and
// checks every installed file the way a desktop reads it: the launcher entry, the
// AppStream description (with the freedesktop validators) and the hicolor icons.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The build passes the id in as a macro. The desktop entry, the metainfo, the icons and the text
// checks below all build their names from this one value.
const std::string kId = ZARVO_APP_ID;
// The macro expands to a comma-separated list and the array's length is deduced from it. The list
// feeds both the expected file set and the per-size icon tests, so a size added to the build
// reaches both.
constexpr std::array kIconSizes{ZARVO_ICON_SIZES};
constexpr unsigned char kOpaque = 255;

struct Result {
    // Stays -1 when the command could not be started or did not exit normally, so a comparison
    // with 0 fails in those cases too.
    int status = -1;
    std::string output;
};

/// Runs a shell command; its exit status and what it printed on both streams.
Result RunCommand(const std::string& command) {
    Result r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> chunk{};
    // Reads until end of file before closing the pipe, so a child that prints a lot is neither
    // blocked on a full pipe nor cut off.
    std::size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) r.output.append(chunk.data(), n);
    const int raw = pclose(pipe);
    // pclose gives a wait status, not an exit code: a command that exits with 3 has to be unpacked
    // to give 3.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// Single quotes keep the shell from splitting a path at spaces or expanding a `$` in it.
std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// A file that cannot be opened reads as an empty string, so callers notice it through the text
// they fail to find.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The keys of a desktop entry's main group.
std::map<std::string, std::string> DesktopEntry(const fs::path& p) {
    std::map<std::string, std::string> keys;
    std::istringstream in(ReadText(p));
    std::string line;
    bool inMain = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other group header switches collecting off, so a Name or Exec in a later action
            // group cannot overwrite the main group's.
            inMain = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        // Splits at the first '=', so a value may hold more of them. Nothing is trimmed, and a
        // repeated key keeps its last value.
        if (inMain && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// Desktop entry lists usually end in a separator: "Graphics;VectorGraphics;" gives two items,
// since empty pieces are dropped. Order and repeats are lost in the set.
std::set<std::string> SplitList(const std::string& value) {
    std::set<std::string> items;
    std::istringstream in(value);
    std::string item;
    while (std::getline(in, item, ';'))
        if (!item.empty()) items.insert(item);
    return items;
}

struct Png {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    // Rows are packed top to bottom with four bytes a pixel, alpha last. In an image 16 wide, (8,
    // 8) is byte (8 * 16 + 8) * 4 + 3 = 547. There is no range check, so test `ok` first and keep
    // x and y inside the image.
    unsigned char AlphaAt(int x, int y) const { return rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3]; }
};

Png ReadPng(const fs::path& p) {
    Png out;
    // libpng's simplified API wants the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, p.c_str())) return out;
    // Must come after the header is read and before the buffer is sized, because PNG_IMAGE_SIZE
    // depends on the format. libpng converts to it, and a file without transparency comes out with
    // alpha 255 throughout.
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, the layout AlphaAt computes with. No background
    // colour is needed because the alpha channel is kept.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return out;
    out.ok = true;
    out.width = int(image.width);
    out.height = int(image.height);
    return out;
}

// Relative to the prefix: size 48 gives share/icons/hicolor/48x48/apps/ and the id with .png. The
// exact-set test compares this form, while the icon tests pass it through At.
fs::path IconPath(int size) {
    const std::string dir = std::to_string(size) + "x" + std::to_string(size);
    return fs::path("share/icons/hicolor") / dir / "apps" / (kId + ".png");
}

// GoogleTest runs the suite set-up for each test suite, and the two fixtures derived from this one
// are suites of their own. Each therefore installs again into the same static members, one suite
// after another.
class Installed : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        s_folder = std::make_unique<CTempFolder>("zarvo-install");
        ASSERT_TRUE(s_folder->IsValid());
        s_prefix = s_folder->Path();
        s_install = RunCommand(std::string(Quoted(ZARVO_CMAKE)) + " --install " + Quoted(ZARVO_BUILD_DIR) + " --prefix " +
                        Quoted(s_prefix));
    }
    static void TearDownTestSuite() {
        s_folder.reset();
        s_prefix.clear();
    }

protected:
    // A fatal failure here skips the test body, so a broken install shows cmake's own output
    // instead of a string of missing files.
    void SetUp() override { ASSERT_EQ(s_install.status, 0) << s_install.output; }
    // The argument has to be relative; joining an absolute path would discard the prefix.
    static fs::path At(const fs::path& relative) { return s_prefix / relative; }
    static fs::path DesktopFile() { return At(fs::path("share/applications") / (kId + ".desktop")); }
    static fs::path MetainfoFile() { return At(fs::path("share/metainfo") / (kId + ".metainfo.xml")); }

    static inline std::unique_ptr<CTempFolder> s_folder;
    static inline fs::path s_prefix;
    static inline Result s_install;
};

TEST_F(Installed, PutsExactlyTheProgramLauncherDescriptionAndIcons) {
    std::set<std::string> expected{"bin/zarvo", "share/applications/" + kId + ".desktop",
                                   "share/metainfo/" + kId + ".metainfo.xml",
                                   "share/icons/hicolor/scalable/apps/" + kId + ".svg"};
    for (int size : kIconSizes) expected.insert(IconPath(size).string());
    std::set<std::string> actual;
    for (const auto& entry : fs::recursive_directory_iterator(s_prefix))
        if (!entry.is_directory()) actual.insert(fs::relative(entry.path(), s_prefix).string());
    // Nothing else: no libraries or headers, and no file type registered under share/mime.
    EXPECT_EQ(actual, expected);
}

TEST_F(Installed, ProgramRunsFromThePrefix) {
    const fs::path exe = At("bin/zarvo");
    EXPECT_NE(fs::status(exe).permissions() & fs::perms::owner_exec, fs::perms::none);
    // Runs the installed copy by its full path, so another zarvo on the PATH cannot answer in its
    // place.
    const Result help = RunCommand(Quoted(exe) + " --help");
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_NE(help.output.find("zarvo [FILE]"), std::string::npos) << help.output;
}

TEST_F(Installed, LauncherStartsTheEditorOnTheFileItIsGiven) {
    const auto keys = DesktopEntry(DesktopFile());
    const std::map<std::string, std::string> exact{
        {"Type", "Application"}, {"Name", "Zarvo"}, {"Icon", kId}, {"TryExec", "zarvo"}, {"Terminal", "false"}};
    for (const auto& [key, value] : exact) {
        const auto it = keys.find(key);
        // Fatal, because the next line dereferences the iterator.
        ASSERT_NE(it, keys.end()) << key;
        EXPECT_EQ(it->second, value) << key;
    }
    // The program opens the one file its command line names.
    EXPECT_EQ(keys.at("Exec"), "zarvo %f");
    // `at` throws when the key is absent, which GoogleTest reports as a failure of this test.
    const auto categories = SplitList(keys.at("Categories"));
    for (const char* wanted : {"Graphics", "VectorGraphics"}) EXPECT_EQ(categories.count(wanted), 1u) << wanted;
    // No file type of our own is registered, so the entry claims none.
    EXPECT_EQ(keys.count("MimeType"), 0u);
}

TEST_F(Installed, DescriptionNamesTheLauncherAndThisRelease) {
    // The checks are plain substring searches, so spacing and attribute order in the file matter.
    // Strings left open, such as the release's, accept whatever follows them.
    const std::string xml = ReadText(MetainfoFile());
    for (const std::string& wanted :
         {"<id>" + kId + "</id>", std::string("<name>Zarvo</name>"),
          std::string("<metadata_license>CC0-1.0</metadata_license>"), std::string("<project_license>"),
          "<launchable type=\"desktop-id\">" + kId + ".desktop</launchable>",
          std::string("<release version=\"") + ZARVO_VERSION + "\"", std::string("<content_rating")})
        EXPECT_NE(xml.find(wanted), std::string::npos) << wanted;
}

struct ValidatorCase {
    const char* tool;
    const char* package;
    const char* arguments;
    const char* folder;  ///< under the prefix; the file is the program's id and `suffix`
    const char* suffix;
};

// WithParamInterface adds only the parameter; the ::testing::Test base already comes through
// Installed.
class InstalledValidator : public Installed, public ::testing::WithParamInterface<ValidatorCase> {};

TEST_P(InstalledValidator, AcceptsTheInstalledFile) {
    const ValidatorCase c = GetParam();
    // Looks the tool up first, so that a missing validator is not mistaken for a rejected file.
    const Result found = RunCommand(std::string("command -v ") + c.tool);
    ASSERT_EQ(found.status, 0) << c.tool << " is missing; install the Debian package " << c.package
                               << " (scripts/test does)";
    // The arguments stay unquoted so the shell splits "validate --no-net" into two words; only the
    // path is quoted.
    const Result r = RunCommand(std::string(c.tool) + " " + c.arguments + " " + Quoted(At(fs::path(c.folder) / (kId + c.suffix))));
    EXPECT_EQ(r.status, 0) << r.output;
}

// Test names follow the position in Values, so the order there and the naming function go
// together. A third case needs a name of its own, as GoogleTest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(
    Freedesktop, InstalledValidator,
    ::testing::Values(ValidatorCase{"desktop-file-validate", "desktop-file-utils", "", "share/applications", ".desktop"},
                      ValidatorCase{"appstreamcli", "appstream", "validate --no-net", "share/metainfo", ".metainfo.xml"}),
    [](const auto& info) { return info.index == 0 ? std::string("DesktopEntry") : std::string("AppStream"); });

class InstalledIcon : public Installed, public ::testing::WithParamInterface<int> {};

TEST_P(InstalledIcon, IsASquarePngOfItsSizeWithAPicture) {
    const int size = GetParam();
    const Png png = ReadPng(At(IconPath(size)));
    // Fatal, since a failed read leaves no picture for AlphaAt to index.
    ASSERT_TRUE(png.ok) << IconPath(size);
    EXPECT_EQ(png.width, size);
    EXPECT_EQ(png.height, size);
    // The picture fills the square: opaque in the middle, clear at the very corner.
    EXPECT_EQ(png.AlphaAt(size / 2, size / 2), kOpaque);
    // Any transparency at the corner passes; alpha need not be 0.
    EXPECT_LT(png.AlphaAt(0, 0), kOpaque);
}

INSTANTIATE_TEST_SUITE_P(Hicolor, InstalledIcon, ::testing::ValuesIn(kIconSizes));

TEST_F(Installed, ScalableIconIsAnSvgOnTheIconsGrid) {
    const std::string svg = ReadText(At(fs::path("share/icons/hicolor/scalable/apps") / (kId + ".svg")));
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("viewBox=\"0 0 32 32\""), std::string::npos);
}

}  // namespace
