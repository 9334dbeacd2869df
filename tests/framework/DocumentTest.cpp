/*
 * Runs a document class against real files in a temporary folder and checks what saving, opening
 * and asking about outside changes leave behind. A small document subclass holding a byte count
 * and its bytes gives the tests exact file contents to compare. The base fixture supplies the
 * folder, the document and a scripted message box; parameterized fixtures derive from it and add
 * pipes, sockets, links or a hand-driven file watcher. Failure tests mostly follow one path:
 * prepare the disk, call the document, then compare its state, the recorded message and the files.
 * Mounts, limits and descriptors taken by a test are given back in the test itself or in TearDown.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/Archive.h"
#include "framework/core/DiskChangeMonitor.h"
#include "framework/core/Document.h"
#include "support/ScriptedServices.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Must stay well above both small limits below: 262144 bytes fit neither in a 16 KiB disk nor
// under an 8192-byte file limit, so a save of this payload has to fail partway.
constexpr std::size_t kLargePayload = 256 * 1024;
// Used for the first mount and again for the read-only remount, so both ask for the same size.
constexpr const char* kSmallDisk = "size=16k";
constexpr rlim_t kSmallFileLimit = 8 * 1024;
/// How long an open may take before the test takes it as hanging and frees it; far
/// beyond any real open, it only keeps a broken build from stalling the run.
constexpr auto kHangLimit = std::chrono::seconds(20);
// Shared by Serialize and the expected message of the abandoned case, so the two cannot drift
// apart.
constexpr const char* kStopped = "the user stopped loading";

/// Stores a count and its bytes; loading fails when the file holds fewer, and is
/// abandoned, as a user would, when m_bAbandon is set.
class CBlobDoc : public CDocument {
public:
    // The storing branch writes a four-byte count and then the payload. The loading branch makes
    // every check before it touches m_payload, so a refused or abandoned load leaves the old bytes
    // in place.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteInt32(static_cast<std::int32_t>(m_payload.size()));
            ar.Write(m_payload.data(), m_payload.size());
            return;
        }
        std::int32_t count = 0;
        ar.ReadInt32(count);
        // Checked before the resize so that a damaged count cannot ask for a huge allocation. For
        // the bytes 9 0 0 0 1 the count is 9 with one byte remaining, and 9 > 1 ends the load.
        if (count < 0 || std::size_t(count) > ar.Remaining()) {
            ar.Fail("the blob is shorter than it says");
            return;
        }
        // Comes after the length check, so a test that wants the abandon path must supply a
        // well-formed blob; a short one is reported as damaged instead.
        if (m_bAbandon) {
            ar.Abandon(kStopped);
            return;
        }
        m_payload.resize(std::size_t(count));
        ar.Read(m_payload.data(), m_payload.size());
    }
    Bytes m_payload;
    bool m_bAbandon = false;
};

// A file that cannot be opened yields an empty vector rather than an error, so a missing file and
// an empty one compare equal here.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates and rewrites in place, so an existing file keeps its inode and permissions. The stream
// is flushed and closed on return, which lets callers set times or modes straight afterwards.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Builds the file image that CBlobDoc would store, and must follow the same layout as its
// Serialize. Blob(3, 1) gives the seven bytes 3 0 0 0 1 1 1.
Bytes Blob(std::size_t size, std::uint8_t fill) {
    CArchive ar;
    ar.WriteInt32(static_cast<std::int32_t>(size));
    const Bytes body(size, fill);
    ar.Write(body.data(), body.size());
    return ar.Bytes();
}

// Base of all the tests that touch the disk. GoogleTest builds a new fixture for every test, so
// each starts with an untitled document, no recorded messages and its own folder.
class DocumentFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.IsValid()); }
    // Runs before the members are destroyed, so a mounted disk is detached before temp goes away;
    // a folder that is still a mount point cannot be removed.
    void TearDown() override {
        if (!mounted.empty()) ::umount(mounted.c_str());
    }
    /// Entries of a folder, to see that no temporary file was left behind.
    static std::vector<std::string> Entries(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        // The error_code form makes a folder that cannot be opened give an empty list instead of
        // throwing. Names come in whatever order the file system returns them, so comparing a
        // whole list only works for a single entry unless it is sorted first.
        for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
        return names;
    }
    // Returns false when mounting is not permitted, but the folder exists either way, so callers
    // can fall back to using it as a plain folder. Only one mount is remembered for TearDown, so a
    // test may call this once.
    bool MountSmallDisk(const fs::path& at) {
        fs::create_directory(at);
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, kSmallDisk) != 0) return false;
        mounted = at.string();
        return true;
    }
    // Expects an untitled document that has not been saved, an empty message list, and a target
    // that is the only entry of its folder. It checks that a failed save changes neither the
    // document's state nor the old file, and that the user is told exactly once.
    void ExpectFailedSave(const fs::path& target, const Bytes& before, const std::string& problem) {
        doc.m_payload = Bytes(kLargePayload, 0x5A);
        doc.SetModifiedFlag(true);
        EXPECT_FALSE(doc.OnSaveDocument(target.string()));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.GetSaveCount(), 0u);
        // The document had no name before, so an empty one shows that the failed save did not
        // adopt the target.
        EXPECT_EQ(doc.GetPathName(), "");
        EXPECT_EQ(ReadFile(target), before);
        const std::string message = "Cannot save \"" + target.filename().string() + "\": " + problem + ".";
        ASSERT_EQ(services.messageBox.shown.size(), 1u);
        EXPECT_EQ(services.messageBox.shown[0].text, message);
        EXPECT_EQ(services.messageBox.shown[0].caption, "Zarvo");
        EXPECT_EQ(doc.GetLastError(), message);
        // A partly written temporary file beside the target would appear here as a second entry.
        EXPECT_EQ(Entries(target.parent_path()), std::vector<std::string>{target.filename().string()});
    }

    // Declared before the document, so it is built first and destroyed last and is in place for
    // the document's whole life.
    ScriptedServices services;
    CBlobDoc doc;
    CTempFolder temp{"zarvo-doc"};
    // Must stay below temp: members are initialized in declaration order and this one reads temp.
    const fs::path dir = temp.Path();
    // Empty means nothing is mounted; TearDown relies on that.
    std::string mounted;
};

TEST_F(DocumentFiles, SaveWritesEveryByteAndTakesThePath) {
    const fs::path target = dir / "drawing.zrv";
    // The old file gets its mode by chmod because the umask does not alter it, as it would a mode
    // given at creation. 0640 differs from the common default 0644, so a replacement that forgot
    // the permissions would show.
    WriteFile(target, Blob(3, 1));
    ::chmod(target.c_str(), 0640);
    doc.m_payload = {9, 8, 7};
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnSaveDocument(target.string()));
    // The first four bytes are the count 3, lowest byte first, then the payload. The extra
    // parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(ReadFile(target), (Bytes{3, 0, 0, 0, 9, 8, 7}));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetSaveCount(), 1u);
    EXPECT_EQ(doc.GetPathName(), target.string());
    EXPECT_EQ(doc.GetTitle(), "drawing.zrv");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"drawing.zrv"});
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's permissions survive the replacement
    EXPECT_TRUE(services.messageBox.shown.empty());
}

// Saving as root over another user's drawing must not hand the file to root.
TEST_F(DocumentFiles, SaveAsRootKeepsTheFilesOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    // Both ids differ from root's 0 and from each other, so a lost owner, a lost group or a
    // swapped pair would each fail the checks.
    constexpr uid_t kOwner = 4321;
    constexpr gid_t kGroup = 8765;
    const fs::path target = dir / "theirs.zrv";
    WriteFile(target, Blob(3, 1));
    ASSERT_EQ(::chown(target.c_str(), kOwner, kGroup), 0);
    ::chmod(target.c_str(), 0640);
    doc.m_payload = {1};
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnSaveDocument(target.string()));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(DocumentFiles, FullDiskLeavesTheOldFile) {
    const fs::path disk = dir / "disk";
    // The old file is 14 bytes, four for the count and ten of body, so it fits on the small disk
    // while the new drawing does not.
    if (MountSmallDisk(disk)) {
        const fs::path target = disk / "full.zrv";
        const Bytes before = Blob(10, 3);
        WriteFile(target, before);
        ExpectFailedSave(target, before, "the disk is full");
        return;
    }
    // Without the right to mount, a file size limit makes the write fail the same way.
    fs::create_directory(disk);
    const fs::path target = disk / "full.zrv";
    const Bytes before = Blob(10, 3);
    WriteFile(target, before);
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered. The hard limit stays as it was, so an unprivileged process
    // can raise the soft one again afterwards.
    rlimit small = old;
    small.rlim_cur = kSmallFileLimit;
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error the save can report, so it has to be set before the limit is used.
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The expected text differs from the mounted case because the system reports a file size limit
    // with another error than a full disk. The limit holds for the whole process, so it is lifted
    // as soon as this returns.
    ExpectFailedSave(target, before, "the file is larger than the disk allows");
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
}

// Does its own checks instead of using ExpectFailedSave, which expects the target to exist as the
// one entry of its folder; here there is no folder to list.
TEST_F(DocumentFiles, MissingFolderIsReported) {
    const fs::path target = dir / "nowhere" / "lost.zrv";
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.OnSaveDocument(target.string()));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(services.messageBox.shown.size(), 1u);
    EXPECT_EQ(services.messageBox.shown[0].text, "Cannot save \"lost.zrv\": the folder does not exist.");
}

// The refusal is expected for root too, whom mode 0444 alone would not stop from writing.
TEST_F(DocumentFiles, ReadOnlyTargetIsKept) {
    const fs::path target = dir / "kept.zrv";
    const Bytes before = Blob(4, 2);
    WriteFile(target, before);
    ::chmod(target.c_str(), 0444);
    ExpectFailedSave(target, before, "the file is read-only");
}

// Two set-ups with different messages: a read-only file system when mounting is allowed, otherwise
// a folder without write permission.
TEST_F(DocumentFiles, ReadOnlyFolderIsReported) {
    const fs::path folder = dir / "locked";
    const fs::path target = folder / "old.zrv";
    const Bytes before = Blob(4, 6);
    std::string problem = "you are not allowed to write to that folder";
    if (MountSmallDisk(folder)) {
        // Root ignores folder permissions; a read-only file system does not.
        WriteFile(target, before);
        // The disk is first mounted writable so that the old file can be put on it, and only then
        // turned read-only.
        ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, kSmallDisk), 0);
        problem = "the folder is read-only";
    } else {
        // The file must exist before the folder becomes 0555, since no entry can be created there
        // afterwards.
        WriteFile(target, before);
        ::chmod(folder.c_str(), 0555);
    }
    ExpectFailedSave(target, before, problem);
}

TEST_F(DocumentFiles, OpenReadsTheFileAndTakesItsName) {
    const fs::path file = dir / "blob.zrv";
    WriteFile(file, Blob(5, 4));
    // Set beforehand so that the later check proves the open cleared the flag, and did not merely
    // find it clear.
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnOpenDocument(file.string()));
    EXPECT_EQ(doc.m_payload, Bytes(5, 4));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "blob.zrv");
    EXPECT_EQ(doc.GetPathName(), file.string());
}

// One way an open can fail. With empty content and folder false nothing is created, which is the
// missing file case.
struct OpenFailure {
    const char* name;
    Bytes content;       ///< empty with `folder`: a folder of that name instead
    bool folder;
    const char* problem;
};
class DocumentOpenFailure : public DocumentFiles, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(DocumentOpenFailure, IsReportedNamingFileAndProblem) {
    const OpenFailure c = GetParam();
    const fs::path path = dir / c.name;
    if (c.folder) fs::create_directory(path);
    else if (!c.content.empty()) WriteFile(path, c.content);
    EXPECT_FALSE(doc.OnOpenDocument(path.string()));
    const std::string message = std::string("Cannot open \"") + c.name + "\": " + c.problem + ".";
    ASSERT_EQ(services.messageBox.shown.size(), 1u);
    EXPECT_EQ(services.messageBox.shown[0].text, message);
    EXPECT_EQ(services.messageBox.shown[0].caption, "Zarvo");
    EXPECT_EQ(doc.GetLastError(), message);
    EXPECT_EQ(doc.GetPathName(), "");
}
// The last two cases fail at different points. "short" has a whole count of 9 but one byte of
// body, so Serialize refuses it; "cut" has two of the count's four bytes, so the archive runs out
// while reading the count.
INSTANTIATE_TEST_SUITE_P(
    Files, DocumentOpenFailure,
    ::testing::Values(OpenFailure{"missing.zrv", {}, false, "the file does not exist"},
                      OpenFailure{"folder.zrv", {}, true, "it is a folder, not a file"},
                      OpenFailure{"short.zrv", {9, 0, 0, 0, 1}, false, "the blob is shorter than it says"},
                      OpenFailure{"cut.zrv", {9, 0}, false, "the file ends before the drawing it announces is complete"}));

/// A failed open, whether the file was refused or the user stopped the load, leaves the
/// document's name and modified flag; only the refusal is shown.
struct FailedOpenCase {
    const char* what;
    Bytes content;
    bool abandon;
    const char* problem;
};
class FailedOpenKeeps : public DocumentFiles, public ::testing::WithParamInterface<FailedOpenCase> {};

// Opens a good file first, so the document has a name and title to lose, then fails on a second
// file and checks that the first one's details remain.
TEST_P(FailedOpenKeeps, PathTitleAndModifiedFlag) {
    const FailedOpenCase c = GetParam();
    const fs::path first = dir / "first.zrv";
    WriteFile(first, Blob(2, 7));
    ASSERT_TRUE(doc.OnOpenDocument(first.string()));
    const fs::path second = dir / "second.zrv";
    WriteFile(second, c.content);
    // Both values are needed: a failed open that cleared the flag would pass with false, and one
    // that set it would pass with true.
    for (bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        // Emptied on each turn so that the count below covers this open alone.
        services.messageBox.shown.clear();
        doc.SetModifiedFlag(modified);
        // Set only now, because the opening of the first file has to succeed.
        doc.m_bAbandon = c.abandon;
        EXPECT_FALSE(doc.OnOpenDocument(second.string()));
        EXPECT_EQ(doc.GetPathName(), first.string());
        EXPECT_EQ(doc.GetTitle(), "first.zrv");
        EXPECT_EQ(doc.IsModified(), modified);
        const std::string message = std::string("Cannot open \"second.zrv\": ") + c.problem + ".";
        // The reason is kept even when the user stopped the load and no message box appeared.
        EXPECT_EQ(doc.GetLastError(), message);
        if (c.abandon) {
            EXPECT_TRUE(services.messageBox.shown.empty());
        } else {
            ASSERT_EQ(services.messageBox.shown.size(), 1u);
            EXPECT_EQ(services.messageBox.shown[0].text, message);
        }
    }
}
// The abandoned case needs a valid blob so that Serialize passes its length check and reaches the
// abandon step.
INSTANTIATE_TEST_SUITE_P(
    Loads, FailedOpenKeeps,
    ::testing::Values(FailedOpenCase{"abandoned", Blob(3, 1), true, kStopped},
                      FailedOpenCase{"damaged", {9, 0, 0, 0, 1}, false, "the blob is shorter than it says"}),
    [](const auto& info) { return std::string(info.param.what); });

/// Something at a path that is not a regular file.
enum class Special { Pipe, Folder, NullDevice, Socket, LinkToPipe };

// The problem text names what the path leads to, so the link to a pipe expects the same words as
// the pipe itself.
struct SpecialCase {
    const char* what;
    Special kind;
    const char* problem;
};
// Adds the two things the special files need: the pipe the watcher may have to free, left empty
// for other kinds, and the socket that TearDown closes.
class SpecialFile : public DocumentFiles, public ::testing::WithParamInterface<SpecialCase> {
protected:
    /// The path to open, made in the test folder (the null device is the system's).
    fs::path Make(Special kind) {
        const fs::path pipe = dir / "pipe.zrv";
        switch (kind) {
        case Special::Pipe:
            EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
            fifo = pipe;
            return pipe;
        case Special::LinkToPipe:
            EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
            fifo = pipe;
            // A relative link text is resolved from the folder holding the link, so the bare name
            // finds the pipe beside it.
            fs::create_symlink("pipe.zrv", dir / "link.zrv");
            return dir / "link.zrv";
        case Special::Folder:
            fs::create_directory(dir / "folder.zrv");
            return dir / "folder.zrv";
        case Special::NullDevice: return "/dev/null";
        case Special::Socket: {
            const fs::path path = dir / "socket.zrv";
            // Kept in a member so that the socket stays open while the document tries the path;
            // bind is what creates the entry in the folder.
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            // Copies at most one byte less than the array holds; with the structure zeroed above,
            // the path therefore ends in a null byte.
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            EXPECT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            return path;
        }
        }
        return {};
    }
    // -1 means no socket was made. The base version must still be called, since it does the
    // unmounting.
    void TearDown() override {
        if (socketFd >= 0) ::close(socketFd);
        DocumentFiles::TearDown();
    }
    fs::path fifo;
    int socketFd = -1;
};

// Opens the path on the test's own thread while a watcher waits for the result. If the open is
// still blocked after the limit, the watcher frees it, and the hung flag turns the delay into a
// failure.
TEST_P(SpecialFile, IsRefusedAtOnce) {
    const SpecialCase c = GetParam();
    const fs::path path = Make(c.kind);
    doc.SetPathName("/elsewhere/kept.zrv");

    // An open that blocks on a pipe would wait for a writer for ever: past the limit the
    // watcher becomes that writer, and the test fails instead of stalling.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool hung = false;
    std::thread watcher([&] {
        std::unique_lock lock(mutex);
        // The predicate covers both an open that finished before the wait began and a spurious
        // wake-up. Kinds without a pipe leave fifo empty, and then there is nothing the watcher
        // could release.
        if (done.wait_for(lock, kHangLimit, [&] { return finished; }) || fifo.empty()) return;
        hung = true;
        // A reader blocked in open is released once a writer opens the pipe. O_NONBLOCK keeps the
        // watcher from blocking in turn: with no reader present its open fails at once.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });
    const bool opened = doc.OnOpenDocument(path.string());
    {
        // Changed under the mutex so that the watcher cannot test the flag, miss the change and
        // then sleep through the notification.
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_one();
    // Joining first makes it correct to read hung below without the lock, and the thread object
    // must be joined before it is destroyed.
    watcher.join();

    EXPECT_FALSE(hung);
    EXPECT_FALSE(opened);
    const std::string message = "Cannot open \"" + path.filename().string() + "\": " + c.problem + ".";
    ASSERT_EQ(services.messageBox.shown.size(), 1u);
    EXPECT_EQ(services.messageBox.shown[0].text, message);
    EXPECT_EQ(doc.GetLastError(), message);
    EXPECT_EQ(doc.GetPathName(), "/elsewhere/kept.zrv");
}
INSTANTIATE_TEST_SUITE_P(
    Kinds, SpecialFile,
    ::testing::Values(SpecialCase{"pipe", Special::Pipe, "it is a pipe, not a file"},
                      SpecialCase{"link_to_a_pipe", Special::LinkToPipe, "it is a pipe, not a file"},
                      SpecialCase{"folder", Special::Folder, "it is a folder, not a file"},
                      SpecialCase{"null_device", Special::NullDevice, "it is a device, not a file"},
                      SpecialCase{"socket", Special::Socket, "it is a socket, not a file"}),
    [](const auto& info) { return std::string(info.param.what); });

/// Links made in the test folder before the save: name, then the text the link holds.
/// A text starting with '@' names a path inside the test folder, absolutely.
struct Link {
    const char* name;
    const char* text;
};
// One set of links and the save made through them. A null written marks a save that must fail, and
// problem is read only then.
struct LinkSaveCase {
    const char* what;
    std::vector<Link> links;
    const char* saveAs;
    const char* written;  ///< the file that must hold the drawing afterwards; null: the save fails
    const char* problem;  ///< the reason of a failed save; "@" stands for the test folder
};
class LinkSave : public DocumentFiles, public ::testing::WithParamInterface<LinkSaveCase> {
protected:
    // Turns each '@' into the test folder and a slash, as the folder's name is not known until the
    // test runs. With the folder /tmp/t, "@real/drawing.zrv" becomes "/tmp/t/real/drawing.zrv"; a
    // text without '@' stays as it is.
    std::string InFolder(const char* text) const {
        std::string s = text;
        for (auto at = s.find('@'); at != std::string::npos; at = s.find('@')) s.replace(at, 1, dir.string() + "/");
        return s;
    }
};

// Saves through a link and checks both ends: the links keep their exact text, and the drawing
// lands in the file they lead to. The link checks come before the split into success and failure,
// so they hold for both.
TEST_P(LinkSave, UpdatesTheFileTheLinkNamesAndKeepsTheLink) {
    const LinkSaveCase c = GetParam();
    fs::create_directory(dir / "real");
    fs::create_directory(dir / "sub");
    const fs::path real = dir / "real" / "drawing.zrv";
    const Bytes before = Blob(3, 1);
    WriteFile(real, before);
    ::chmod(real.c_str(), 0640);
    // A link may be created before its target exists, which the dangling and circular cases depend
    // on.
    for (const Link& link : c.links) fs::create_symlink(InFolder(link.text), dir / link.name);

    const fs::path saveAs = dir / c.saveAs;
    doc.m_payload = {9, 8, 7};
    doc.SetModifiedFlag(true);
    const bool saved = doc.OnSaveDocument(saveAs.string());

    // Every link is still the link it was.
    for (const Link& link : c.links) {
        std::error_code ec;
        EXPECT_TRUE(fs::is_symlink(dir / link.name, ec)) << link.name;
        // Compares the stored text, not the place it leads to, so a link recreated with another
        // spelling of the same target would fail.
        EXPECT_EQ(fs::read_symlink(dir / link.name, ec).string(), InFolder(link.text)) << link.name;
    }
    // Any name starting with a dot counts as a leftover temporary file. The link may sit in one
    // folder and its target in another, so both are searched.
    for (const char* folder : {"real", "sub"})
        for (const std::string& name : Entries(dir / folder)) EXPECT_NE(name.front(), '.') << "left behind: " << name;

    if (!c.written) {
        EXPECT_FALSE(saved);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(ReadFile(real), before);
        ASSERT_EQ(services.messageBox.shown.size(), 1u);
        EXPECT_EQ(services.messageBox.shown[0].text,
                  "Cannot save \"" + saveAs.filename().string() + "\": " + InFolder(c.problem) + ".");
        return;
    }
    ASSERT_TRUE(saved) << doc.GetLastError();
    EXPECT_FALSE(doc.IsModified());
    // The document takes the name the user chose, which is the link, and not the file behind it.
    EXPECT_EQ(doc.GetPathName(), saveAs.string());
    EXPECT_EQ(doc.GetTitle(), saveAs.filename().string());
    const fs::path written = dir / c.written;
    EXPECT_EQ(ReadFile(written), (Bytes{3, 0, 0, 0, 9, 8, 7}));
    // Reading through the link must reach the same bytes, which ties the link and the written file
    // together.
    EXPECT_EQ(ReadFile(saveAs), (Bytes{3, 0, 0, 0, 9, 8, 7}));
    struct stat st {};
    ASSERT_EQ(::stat(written.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // When the link led to a new file, the existing drawing had no part in the save and must be
    // unchanged; otherwise it is the file that was replaced.
    if (written == real) {
        EXPECT_EQ(st.st_mode & 0777, 0640u);  // the real file keeps its permissions
    } else {
        EXPECT_EQ(ReadFile(real), before);
    }
}
// Relative texts count from the link's own folder: "../real/drawing.zrv" in sub leads to
// real/drawing.zrv, while from the test folder it would lead outside. The case dangling into no
// folder has a relative text too, yet its message is expected to show the full path.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkSave,
    ::testing::Values(
        LinkSaveCase{"absolute", {{"a.zrv", "@real/drawing.zrv"}}, "a.zrv", "real/drawing.zrv", ""},
        LinkSaveCase{"relative", {{"b.zrv", "real/drawing.zrv"}}, "b.zrv", "real/drawing.zrv", ""},
        LinkSaveCase{"chain", {{"b.zrv", "real/drawing.zrv"}, {"c.zrv", "b.zrv"}}, "c.zrv", "real/drawing.zrv", ""},
        LinkSaveCase{"relative_from_another_folder", {{"sub/d.zrv", "../real/drawing.zrv"}}, "sub/d.zrv",
                     "real/drawing.zrv", ""},
        LinkSaveCase{"through_a_linked_folder", {{"linked", "real"}, {"sub/e.zrv", "../linked/drawing.zrv"}},
                     "sub/e.zrv", "real/drawing.zrv", ""},
        LinkSaveCase{"dangling_into_a_folder", {{"f.zrv", "real/new.zrv"}}, "f.zrv", "real/new.zrv", ""},
        LinkSaveCase{"dangling_into_no_folder", {{"g.zrv", "gone/new.zrv"}}, "g.zrv", nullptr,
                     "it is a link to \"@gone/new.zrv\", in a folder that does not exist"},
        LinkSaveCase{"circle", {{"h.zrv", "i.zrv"}, {"i.zrv", "h.zrv"}}, "h.zrv", nullptr,
                     "it is a link that leads round in a circle"},
        LinkSaveCase{"to_a_folder", {{"j.zrv", "real"}}, "j.zrv", nullptr, "a folder of that name is in the way"}),
    [](const auto& info) { return std::string(info.param.what); });

// A file too large to hold in memory twice is refused before it is read; a sparse file
// stands in for one, so the test costs no disk.
TEST_F(DocumentFiles, AFileLargerThanTheLimitIsRefusedUnread) {
    const fs::path path = dir / "huge.zrv";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // The size is 1073741825 bytes, one more than 1024 MiB, so it checks the first size past the
    // limit. Extending by ftruncate leaves a hole that takes no data blocks.
    ASSERT_EQ(::ftruncate(fd, (off_t(1) << 30) + 1), 0);
    ::close(fd);
    doc.SetPathName("/elsewhere/kept.zrv");

    EXPECT_FALSE(doc.OnOpenDocument(path.string()));
    const std::string message = "Cannot open \"huge.zrv\": the file is larger than 1024 MiB, the most Zarvo opens.";
    ASSERT_EQ(services.messageBox.shown.size(), 1u);
    EXPECT_EQ(services.messageBox.shown[0].text, message);
    EXPECT_EQ(doc.GetPathName(), "/elsewhere/kept.zrv");
}

TEST_F(DocumentFiles, SaveOverSomethingThatIsNotAFileLeavesIt) {
    const fs::path pipe = dir / "pipe.zrv";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.OnSaveDocument(pipe.string()));
    struct stat st {};
    // lstat examines the entry itself, and unlike opening the pipe it cannot block.
    ASSERT_EQ(::lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(services.messageBox.shown.size(), 1u);
    EXPECT_EQ(services.messageBox.shown[0].text, "Cannot save \"pipe.zrv\": something that is not a file is in the way.");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"pipe.zrv"});
}

/// What someone else may do to a file a document has open, and what the document's
/// check at the next save says about it.
struct DiskChangeCase {
    const char* what;
    std::function<void(const fs::path& file)> change;
    DiskFileState state;
};
// GoogleTest finds this overload by the argument's type and uses it to print a parameter;
// otherwise it would print the raw bytes of the structure.
void PrintTo(const DiskChangeCase& c, std::ostream* os) { *os << c.what; }

// Sets access and modification time alike, in whole seconds, so repeated calls with one value give
// exactly equal times.
void SetMtime(const fs::path& file, std::int64_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

/// Puts a new file with `bytes` in place of `file` by a rename, as safe writers do.
void ReplaceByRename(const fs::path& file, const Bytes& bytes) {
    // The new file is made in the same folder, so the rename stays within one file system and
    // swaps the entry in a single step. The path then refers to a different inode, unlike after
    // WriteFile.
    const fs::path temp = file.string() + ".new";
    WriteFile(temp, bytes);
    fs::rename(temp, file);
}

/// Seconds since the epoch for a file time long past, and one later than it.
constexpr std::int64_t kLongAgo = 1000000000;
constexpr std::int64_t kLater = 2 * kLongAgo;

class DiskChange : public DocumentFiles, public ::testing::WithParamInterface<DiskChangeCase> {};

// Runs each change twice, once on a document that read the file and once on one that wrote it,
// because both must know the file's state well enough to judge it later.
TEST_P(DiskChange, IsToldApartFromATouchAfterAnOpenAndAfterASave) {
    const DiskChangeCase& c = GetParam();
    const fs::path file = dir / "shared.zrv";
    for (const bool saved : {false, true}) {
        SCOPED_TRACE(saved ? "after a save" : "after an open");
        // Rewritten on each turn, since the change made in the first one may have altered or
        // removed the file.
        WriteFile(file, Blob(4, 1));
        // An old time, so that a rewrite within the same clock tick still shows.
        SetMtime(file, kLongAgo);
        // A new document each time, so nothing learned in the first turn can help the second.
        CBlobDoc own;
        if (saved) {
            // These are the bytes of Blob(4, 1), so the file is the same after a save as after an
            // open and one expected state serves both.
            own.m_payload = Bytes(4, 1);
            ASSERT_TRUE(own.OnSaveDocument(file.string()));
            SetMtime(file, kLongAgo);
            // The time set by hand is someone else's change of nothing: still ours.
            ASSERT_EQ(own.CheckDiskFile(), DiskFileState::same);
        } else {
            ASSERT_TRUE(own.OnOpenDocument(file.string()));
        }
        EXPECT_EQ(own.CheckDiskFile(), DiskFileState::same);
        c.change(file);
        EXPECT_EQ(own.CheckDiskFile(), c.state);
        // Asked again, the answer holds: a touch was taken as ours, a change stays one.
        EXPECT_EQ(own.CheckDiskFile(), c.state);
    }
}

// Blob(4, 1) and Blob(4, 2) are both eight bytes long, so size cannot tell them apart and the
// content must decide. "Grown" has nine bytes, and the two cases with the same bytes must stay
// quiet even though the file was written anew or replaced.
INSTANTIATE_TEST_SUITE_P(
    Changes, DiskChange,
    ::testing::Values(
        DiskChangeCase{"Nothing", [](const fs::path&) {}, DiskFileState::same},
        DiskChangeCase{"Touched", [](const fs::path& f) { SetMtime(f, kLater); }, DiskFileState::same},
        DiskChangeCase{"SameBytesWrittenInPlace", [](const fs::path& f) { WriteFile(f, Blob(4, 1)); },
                       DiskFileState::same},
        DiskChangeCase{"SameBytesPutInPlace", [](const fs::path& f) { ReplaceByRename(f, Blob(4, 1)); },
                       DiskFileState::same},
        DiskChangeCase{"OtherBytesOfTheSameSizeInPlace", [](const fs::path& f) { WriteFile(f, Blob(4, 2)); },
                       DiskFileState::changed},
        DiskChangeCase{"OtherBytesPutInPlace", [](const fs::path& f) { ReplaceByRename(f, Blob(4, 2)); },
                       DiskFileState::changed},
        DiskChangeCase{"Grown", [](const fs::path& f) { WriteFile(f, Blob(5, 1)); }, DiskFileState::changed},
        DiskChangeCase{"Removed", [](const fs::path& f) { fs::remove(f); }, DiskFileState::gone}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DocumentFiles, ADocumentKnowsNothingOfAFileItNeverReadOrWrote) {
    const fs::path file = dir / "a.zrv";
    WriteFile(file, Blob(2, 1));
    EXPECT_EQ(doc.CheckDiskFile(), DiskFileState::unknown);  // untitled
    ASSERT_TRUE(doc.OnOpenDocument(file.string()));
    // A new name without a save: that file is not the one the document read.
    doc.SetPathName((dir / "b.zrv").string());
    // a.zrv is still known from the open, but the document now bears another name, so that
    // knowledge must not be used for it.
    EXPECT_EQ(doc.CheckDiskFile(), DiskFileState::unknown);
    // A failed open keeps what the document knew.
    WriteFile(dir / "c.zrv", {1});
    // The first name is put back so that the last check asks about a.zrv again. The open of c.zrv
    // fails because one byte cannot hold the four-byte count.
    doc.SetPathName(file.string());
    EXPECT_FALSE(doc.OnOpenDocument((dir / "c.zrv").string()));
    EXPECT_EQ(doc.CheckDiskFile(), DiskFileState::same);
}

TEST_F(DocumentFiles, ARecoveredDrawingComparesTheOriginalByItsSizeAndTime) {
    const fs::path file = dir / "original.zrv";
    WriteFile(file, Blob(2, 1));
    CFileIdentity original;
    ASSERT_TRUE(CFileIdentity::Of(file.string(), original));
    // With device and inode cleared, only size and time are left to match, and the unchanged file
    // must still count as the same.
    original.device = original.inode = 0;
    doc.SetPathName(file.string());
    // The empty optional says that no content is known. That is why a mere touch, which other
    // tests expect to be ignored, counts as a change below.
    doc.SetDiskFile(original, std::nullopt);
    EXPECT_EQ(doc.CheckDiskFile(), DiskFileState::same);
    // Without the content to compare, any other time is a change.
    SetMtime(file, kLater);
    EXPECT_EQ(doc.CheckDiskFile(), DiskFileState::changed);
}

/// A watcher driven by the test: it says which paths it was given and reports changes
/// when told to.
class ScriptedWatcher : public IFileWatcher {
public:
    void SetPaths(const std::vector<std::string>& paths) override { watched = paths; }
    void Change(const std::string& path) {
        // The callback may be empty until someone has set it, and calling an empty std::function
        // throws.
        if (m_onChange) m_onChange(path);
    }
    std::vector<std::string> watched;
};

// Connects an open document, a scripted watcher and the monitor, and collects in told every state
// the monitor announces.
class DiskMonitor : public DocumentFiles {
protected:
    void SetUp() override {
        DocumentFiles::SetUp();
        file = (dir / "watched.zrv").string();
        WriteFile(file, Blob(2, 1));
        // Opened before Sync, because the monitor finds the files to watch through the list of
        // open documents.
        ASSERT_TRUE(doc.OnOpenDocument(file));
        monitor.m_onChanged = [this](CDocument* d, DiskFileState state) {
            EXPECT_EQ(d, &doc);
            told.push_back(state);
        };
        monitor.Sync();
    }

    std::string file;
    ScriptedWatcher watcher;
    // Must stay above the monitor, whose callback reads it. The callback returns a copy at each
    // call, so clearing this list is how a test closes the document.
    std::vector<CDocument*> open{&doc};
    CDiskChangeMonitor monitor{watcher, [this] { return open; }};
    std::vector<DiskFileState> told;
};

// The comparison is exact, with the folder before the file. The folder is watched too because a
// rename puts a new file under the old name.
TEST_F(DiskMonitor, WatchesTheFileAndItsFolder) {
    EXPECT_EQ(watcher.watched, (std::vector<std::string>{dir.string(), file}));
    open.clear();
    monitor.Sync();
    EXPECT_TRUE(watcher.watched.empty());
}

// Three notices follow a single change and only the first is announced; the document's disk note
// then holds the state. After a save the note is the same again, so the later removal is announced
// as a second entry.
TEST_F(DiskMonitor, SaysOnceThatAnotherProgramChangedTheFileUntilTheNextSave) {
    ReplaceByRename(file, Blob(3, 7));
    watcher.Change(dir.string());  // seen through the folder: the rename
    watcher.Change(file);
    watcher.Change(dir.string());
    EXPECT_EQ(told, std::vector<DiskFileState>{DiskFileState::changed});
    EXPECT_EQ(doc.GetDiskNote(), DiskFileState::changed);

    // Our own save is no news, and makes the next change news again.
    ASSERT_TRUE(doc.OnSaveDocument(file));
    EXPECT_EQ(doc.GetDiskNote(), DiskFileState::same);
    // The file is now the one the document just wrote, so the notice must add nothing and the
    // count stays at one.
    watcher.Change(file);
    EXPECT_EQ(told.size(), 1u);
    fs::remove(file);
    watcher.Change(dir.string());
    EXPECT_EQ(told, (std::vector<DiskFileState>{DiskFileState::changed, DiskFileState::gone}));
    EXPECT_EQ(doc.GetDiskNote(), DiskFileState::gone);
}

TEST_F(DiskMonitor, ATouchOrAnotherFileOfTheFolderSaysNothing) {
    SetMtime(file, kLater);
    watcher.Change(file);
    // This wakes the monitor through the shared folder although the document's own file has not
    // changed.
    WriteFile(dir / "other.zrv", Blob(1, 1));
    watcher.Change(dir.string());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(doc.GetDiskNote(), DiskFileState::same);
}

TEST_F(DiskMonitor, AClosedDocumentIsNeverLookedAt) {
    // Sync is deliberately not called, so the watcher may still report the old path; the list of
    // open documents alone must keep the monitor silent.
    open.clear();
    WriteFile(file, Blob(5, 5));
    watcher.Change(file);
    EXPECT_TRUE(told.empty());
}

// Closing only hands the document's own pointer to the callback; the document lives on the stack
// here, so the callback must not delete it.
TEST(DocumentClose, GoesToTheOwner) {
    CBlobDoc doc;
    doc.OnCloseDocument();  // no owner: nothing happens
    CDocument* closed = nullptr;
    doc.m_onClose = [&closed](CDocument* d) { closed = d; };
    doc.OnCloseDocument();
    EXPECT_EQ(closed, &doc);
}

// Checks a path with folders and a bare name, where there is no slash to cut at. Neither file
// needs to exist.
TEST(DocumentPath, TitleIsTheFileName) {
    CBlobDoc doc;
    doc.SetPathName("/home/user/drawings/cat.zrv");
    EXPECT_EQ(doc.GetTitle(), "cat.zrv");
    doc.SetPathName("plain.zrv");
    EXPECT_EQ(doc.GetTitle(), "plain.zrv");
}

}  // namespace
