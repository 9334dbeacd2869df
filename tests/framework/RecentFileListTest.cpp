// The recent files list: its stored form, damaged stores, order and length, and two
// editors sharing one store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/RecentFileList.h"
#include "support/TempFolder.h"

namespace {

using Files = std::vector<std::string>;

// Builds distinct absolute paths that are already in normal form, such as "/d/f3.zrv" for 3, so
// the list stores them unchanged.
std::string Numbered(int n) { return "/d/f" + std::to_string(n) + ".zrv"; }

Files FirstNumbered(int count) {
    Files out;
    for (int i = 0; i < count; ++i) out.push_back(Numbered(i));
    return out;
}

// One text and the list it must parse to. An empty files member means either a valid empty list or
// a refused text, as Parse returns the same for both.
struct ParseCase {
    const char* name;
    std::string text;
    Files files;
};

class RecentParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(RecentParse, ReadsTheListOrNothing) { EXPECT_EQ(CRecentFileList::Parse(GetParam().text), GetParam().files); }

// One bad line spoils the whole text: "RelativePath" starts with the valid "/a.zrv" and still
// yields nothing. A missing final newline and a repeated path are tolerated, and of the repeated
// path the first place counts. The "NulByte" text passes its length of 24 explicitly, since a
// string built from the bare literal would end at the NUL. Nine paths are refused outright rather
// than cut to eight, which needs Format to write all nine.
INSTANTIATE_TEST_SUITE_P(
    Texts, RecentParse,
    ::testing::Values(
        ParseCase{"Written", CRecentFileList::Format({"/a b/c.zrv", "/d/é.zrv"}), {"/a b/c.zrv", "/d/é.zrv"}},
        ParseCase{"HeaderOnly", "zarvo-recent 1\n", {}},
        ParseCase{"NoFinalNewline", "zarvo-recent 1\n/a.zrv", {"/a.zrv"}},
        ParseCase{"Empty", "", {}},
        ParseCase{"OtherHeader", "zarvo-recent 2\n/a.zrv\n", {}},
        ParseCase{"NoHeader", "/a.zrv\n/b.zrv\n", {}},
        ParseCase{"RelativePath", "zarvo-recent 1\n/a.zrv\nb.zrv\n", {}},
        ParseCase{"BlankLine", "zarvo-recent 1\n/a.zrv\n\n/b.zrv\n", {}},
        ParseCase{"ControlCharacter", "zarvo-recent 1\n/a\tb.zrv\n", {}},
        ParseCase{"NulByte", std::string("zarvo-recent 1\n/a\0b.zrv\n", 24), {}},
        ParseCase{"CarriageReturns", "zarvo-recent 1\r\n/a.zrv\r\n", {}},
        ParseCase{"BinaryJunk", "\x89PNG\r\n\x1a\n\0\0", {}},
        ParseCase{"EightIsTheMost", CRecentFileList::Format(FirstNumbered(8)), FirstNumbered(8)},
        ParseCase{"NineIsDamaged", CRecentFileList::Format(FirstNumbered(9)), {}},
        ParseCase{"RepeatedPathOnce", "zarvo-recent 1\n/a.zrv\n/b.zrv\n/a.zrv\n", {"/a.zrv", "/b.zrv"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Gives each test its own temporary folder and a store path two folders deep that does not exist
// yet, so a test decides itself whether the store is missing, valid, damaged or a folder.
class RecentStore : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test works on an
        // unusable folder.
        ASSERT_TRUE(m_temp.IsValid());
        m_store = (m_folder / "state/zarvo/recent").string();
    }

    // Reads the raw bytes past the class under test. A store that cannot be opened reads as an
    // empty string.
    std::string StoredText() const {
        std::ifstream in(m_store, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Puts a store in place before the list sees it. The parent folders are created first because
    // ofstream does not make them.
    void Store(const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(m_store).parent_path());
        std::ofstream(m_store, std::ios::binary) << text;
    }

    // Must stay declared before m_folder, which is initialised from it; members are initialised in
    // the order of declaration.
    CTempFolder m_temp{"zarvo-recent"};
    const std::filesystem::path m_folder = m_temp.Path();
    std::string m_store;
};

TEST_F(RecentStore, MissingStoreIsAnEmptyListAndTheFirstAddMakesItsFolders) {
    CRecentFileList list(m_store);
    list.Load();
    EXPECT_TRUE(list.Files().empty());
    list.Add("/d/a.zrv");
    EXPECT_EQ(list.Problem(), "");
    EXPECT_EQ(StoredText(), CRecentFileList::Format({"/d/a.zrv"}));
    // Only the owner may read and write the store, mode 0600, whatever the umask would have left
    // for others.
    EXPECT_EQ(std::filesystem::status(m_store).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(RecentStore, DamagedStoreIsEmptyAndTheNextAddReplacesIt) {
    // The first path is valid, but the last line is not an absolute path, so the whole store
    // counts as damaged and "/d/a.zrv" is gone after the next Add.
    Store("zarvo-recent 1\n/d/a.zrv\nnot a path\n");
    CRecentFileList list(m_store);
    list.Load();
    EXPECT_TRUE(list.Files().empty());
    list.Add("/d/b.zrv");
    EXPECT_EQ(StoredText(), CRecentFileList::Format({"/d/b.zrv"}));
}

TEST_F(RecentStore, AFolderWhereTheStoreShouldBeIsAnEmptyListAndAWriteProblem) {
    // Creating a folder at the store's own path makes both reading and writing fail, without
    // relying on permissions.
    std::filesystem::create_directories(m_store);
    CRecentFileList list(m_store);
    list.Load();
    EXPECT_TRUE(list.Files().empty());
    list.Add("/d/a.zrv");
    EXPECT_NE(list.Problem().find(m_store), std::string::npos);
    EXPECT_EQ(list.Files(), Files{"/d/a.zrv"});  // the session still has it
}

struct AddCase {
    const char* name;
    Files before;
    std::string added;
    Files after;
};

// Takes the parameter through WithParamInterface because RecentStore already derives from
// ::testing::Test; TestWithParam would bring in a second copy of that base.
class RecentAdd : public RecentStore, public ::testing::WithParamInterface<AddCase> {};

// Load is not called here, yet the earlier files must appear in the result, so Add itself has to
// read the store before it changes the list.
TEST_P(RecentAdd, PutsTheFileFirstAndKeepsTheNewestEight) {
    const AddCase& c = GetParam();
    Store(CRecentFileList::Format(c.before));
    CRecentFileList list(m_store);
    list.Add(c.added);
    EXPECT_EQ(list.Files(), c.after);
    EXPECT_EQ(StoredText(), CRecentFileList::Format(c.after));
}

// Builds the list expected after an Add to a numbered list: the new first file, then files 0 to
// kept - 1. With kept = 7 that makes eight entries.
Files Shifted(const std::string& first, int kept) {
    Files out{first};
    for (int i = 0; i < kept; ++i) out.push_back(Numbered(i));
    return out;
}

// Adding to eight files drops "/d/f7.zrv", the oldest, but adding that same file again only moves
// it to the front and loses nothing. Paths are compared after normalising: "/d/./x/..//a.zrv"
// becomes "/d/a.zrv". A name with a newline would break the one-path-per-line form, so the Add
// leaves list and store as they were.
INSTANTIATE_TEST_SUITE_P(
    Lists, RecentAdd,
    ::testing::Values(AddCase{"ToEmpty", {}, "/d/a.zrv", {"/d/a.zrv"}},
                      AddCase{"ToFront", {"/d/a.zrv"}, "/d/b.zrv", {"/d/b.zrv", "/d/a.zrv"}},
                      AddCase{"AlreadyFirst", {"/d/a.zrv", "/d/b.zrv"}, "/d/a.zrv", {"/d/a.zrv", "/d/b.zrv"}},
                      AddCase{"MovesUp", {"/d/a.zrv", "/d/b.zrv", "/d/c.zrv"}, "/d/c.zrv",
                              {"/d/c.zrv", "/d/a.zrv", "/d/b.zrv"}},
                      AddCase{"OldestDropsOut", FirstNumbered(8), "/d/new.zrv", Shifted("/d/new.zrv", 7)},
                      AddCase{"FullListMovesUpWithoutLoss", FirstNumbered(8), Numbered(7), Shifted(Numbered(7), 7)},
                      AddCase{"DotsAndDoubleSlashesAreTheSameFile", {"/d/a.zrv"}, "/d/./x/..//a.zrv", {"/d/a.zrv"}},
                      AddCase{"NewlineInNameIsNotStored", {"/d/a.zrv"}, "/d/a\nb.zrv", {"/d/a.zrv"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecentStore, RelativeNameIsStoredAbsolute) {
    CRecentFileList list(m_store);
    // The relative name is resolved against the current folder at the time of the Add, so the
    // entry stays valid when another process starts elsewhere.
    list.Add("drawing.zrv");
    EXPECT_EQ(list.Files(), Files{(std::filesystem::current_path() / "drawing.zrv").lexically_normal().string()});
}

TEST_F(RecentStore, RemoveTakesOnlyThatFile) {
    Store(CRecentFileList::Format({"/d/a.zrv", "/d/b.zrv", "/d/c.zrv"}));
    CRecentFileList list(m_store);
    list.Remove("/d/b.zrv");
    // The extra parentheses are needed because the preprocessor would split the macro argument at
    // the comma inside the braces.
    EXPECT_EQ(list.Files(), (Files{"/d/a.zrv", "/d/c.zrv"}));
    EXPECT_EQ(StoredText(), CRecentFileList::Format({"/d/a.zrv", "/d/c.zrv"}));
}

// Each change must start from what the store holds now, not from the list loaded earlier. When the
// first editor adds c, it has not yet seen b, which the second one wrote; saving its own stale
// list would lose it. The Remove likewise keeps c.
TEST_F(RecentStore, TwoEditorsKeepEachOthersFiles) {
    CRecentFileList first(m_store);
    CRecentFileList second(m_store);
    first.Load();
    second.Load();
    first.Add("/d/a.zrv");
    second.Add("/d/b.zrv");
    first.Add("/d/c.zrv");
    EXPECT_EQ(first.Files(), (Files{"/d/c.zrv", "/d/b.zrv", "/d/a.zrv"}));
    second.Remove("/d/a.zrv");
    // The first editor learns of the other's Remove only by loading again.
    first.Load();
    EXPECT_EQ(first.Files(), (Files{"/d/c.zrv", "/d/b.zrv"}));
}

/// Sets an environment variable for one test and puts back what was there.
class ScopedEnv {
public:
    // The old value is copied into a string before the variable changes, since setenv may
    // invalidate what getenv returned. A nullopt value unsets the variable, which differs from
    // setting it to an empty string. The name is kept as a pointer and must outlive the object;
    // the tests pass literals.
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // A variable that did not exist before is removed again rather than left empty.
    ~ScopedEnv() {
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

struct PathCase {
    const char* name;
    std::optional<std::string> state, home;
    std::string path;
};

class RecentDefaultPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(RecentDefaultPath, FollowsTheStateFolder) {
    const PathCase& c = GetParam();
    ScopedEnv state("XDG_STATE_HOME", c.state);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(CRecentFileList::DefaultPath(), c.path);
}

// Only an absolute XDG_STATE_HOME is used. Unset, empty and relative values all fall back to
// .local/state under HOME.
INSTANTIATE_TEST_SUITE_P(Variables, RecentDefaultPath,
                         ::testing::Values(PathCase{"StateHome", "/s", "/h", "/s/zarvo/recent"},
                                           PathCase{"Unset", std::nullopt, "/h", "/h/.local/state/zarvo/recent"},
                                           PathCase{"Empty", "", "/h", "/h/.local/state/zarvo/recent"},
                                           PathCase{"Relative", "s", "/h", "/h/.local/state/zarvo/recent"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
