#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/Archive.h"
#include "framework/core/Document.h"
#include "support/ScriptedServices.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kLargePayload = 256 * 1024;
constexpr const char* kSmallDisk = "size=16k";
constexpr rlim_t kSmallFileLimit = 8 * 1024;

/// Stores a count and its bytes; loading fails when the file holds fewer.
class CBlobDoc : public CDocument {
public:
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            ar.WriteInt32(static_cast<std::int32_t>(m_payload.size()));
            ar.Write(m_payload.data(), m_payload.size());
            return;
        }
        std::int32_t count = 0;
        ar.ReadInt32(count);
        if (count < 0 || std::size_t(count) > ar.Remaining()) {
            ar.Fail("the blob is shorter than it says");
            return;
        }
        m_payload.resize(std::size_t(count));
        ar.Read(m_payload.data(), m_payload.size());
    }
    Bytes m_payload;
};

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Blob(std::size_t size, std::uint8_t fill) {
    CArchive ar;
    ar.WriteInt32(static_cast<std::int32_t>(size));
    const Bytes body(size, fill);
    ar.Write(body.data(), body.size());
    return ar.Bytes();
}

class DocumentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zarvo-doc-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        if (!mounted.empty()) ::umount(mounted.c_str());
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    /// Entries of a folder, to see that no temporary file was left behind.
    static std::vector<std::string> Entries(const fs::path& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
        return names;
    }
    bool MountSmallDisk(const fs::path& at) {
        fs::create_directory(at);
        if (::mount("tmpfs", at.c_str(), "tmpfs", 0, kSmallDisk) != 0) return false;
        mounted = at.string();
        return true;
    }
    void ExpectFailedSave(const fs::path& target, const Bytes& before, const std::string& problem) {
        doc.m_payload = Bytes(kLargePayload, 0x5A);
        doc.SetModifiedFlag(true);
        EXPECT_FALSE(doc.OnSaveDocument(target.string()));
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(doc.GetSaveCount(), 0u);
        EXPECT_EQ(doc.GetPathName(), "");
        EXPECT_EQ(ReadFile(target), before);
        const std::string message = "Cannot save \"" + target.filename().string() + "\": " + problem + ".";
        ASSERT_EQ(services.messageBox.shown.size(), 1u);
        EXPECT_EQ(services.messageBox.shown[0].text, message);
        EXPECT_EQ(services.messageBox.shown[0].caption, "Zarvo");
        EXPECT_EQ(doc.GetLastError(), message);
        EXPECT_EQ(Entries(target.parent_path()), std::vector<std::string>{target.filename().string()});
    }

    ScriptedServices services;
    CBlobDoc doc;
    fs::path dir;
    std::string mounted;
};

TEST_F(DocumentFiles, SaveWritesEveryByteAndTakesThePath) {
    const fs::path target = dir / "drawing.zrv";
    WriteFile(target, Blob(3, 1));
    ::chmod(target.c_str(), 0640);
    doc.m_payload = {9, 8, 7};
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnSaveDocument(target.string()));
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

TEST_F(DocumentFiles, FullDiskLeavesTheOldFile) {
    const fs::path disk = dir / "disk";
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
    rlimit small = old;
    small.rlim_cur = kSmallFileLimit;
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    ExpectFailedSave(target, before, "the file is larger than the disk allows");
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
}

TEST_F(DocumentFiles, MissingFolderIsReported) {
    const fs::path target = dir / "nowhere" / "lost.zrv";
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.OnSaveDocument(target.string()));
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(services.messageBox.shown.size(), 1u);
    EXPECT_EQ(services.messageBox.shown[0].text, "Cannot save \"lost.zrv\": the folder does not exist.");
}

TEST_F(DocumentFiles, ReadOnlyTargetIsKept) {
    const fs::path target = dir / "kept.zrv";
    const Bytes before = Blob(4, 2);
    WriteFile(target, before);
    ::chmod(target.c_str(), 0444);
    ExpectFailedSave(target, before, "the file is read-only");
}

TEST_F(DocumentFiles, ReadOnlyFolderIsReported) {
    const fs::path folder = dir / "locked";
    const fs::path target = folder / "old.zrv";
    const Bytes before = Blob(4, 6);
    std::string problem = "you are not allowed to write to that folder";
    if (MountSmallDisk(folder)) {
        // Root ignores folder permissions; a read-only file system does not.
        WriteFile(target, before);
        ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, kSmallDisk), 0);
        problem = "the folder is read-only";
    } else {
        WriteFile(target, before);
        ::chmod(folder.c_str(), 0555);
    }
    ExpectFailedSave(target, before, problem);
}

TEST_F(DocumentFiles, OpenReadsTheFileAndTakesItsName) {
    const fs::path file = dir / "blob.zrv";
    WriteFile(file, Blob(5, 4));
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnOpenDocument(file.string()));
    EXPECT_EQ(doc.m_payload, Bytes(5, 4));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "blob.zrv");
    EXPECT_EQ(doc.GetPathName(), file.string());
}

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
INSTANTIATE_TEST_SUITE_P(
    Files, DocumentOpenFailure,
    ::testing::Values(OpenFailure{"missing.zrv", {}, false, "the file does not exist"},
                      OpenFailure{"folder.zrv", {}, true, "it is a folder, not a file"},
                      OpenFailure{"short.zrv", {9, 0, 0, 0, 1}, false, "the blob is shorter than it says"},
                      OpenFailure{"cut.zrv", {9, 0}, false, "the file ends before the drawing it announces is complete"}));

TEST(DocumentClose, GoesToTheOwner) {
    CBlobDoc doc;
    doc.OnCloseDocument();  // no owner: nothing happens
    CDocument* closed = nullptr;
    doc.m_onClose = [&closed](CDocument* d) { closed = d; };
    doc.OnCloseDocument();
    EXPECT_EQ(closed, &doc);
}

TEST(DocumentPath, TitleIsTheFileName) {
    CBlobDoc doc;
    doc.SetPathName("/home/user/drawings/cat.zrv");
    EXPECT_EQ(doc.GetTitle(), "cat.zrv");
    doc.SetPathName("plain.zrv");
    EXPECT_EQ(doc.GetTitle(), "plain.zrv");
}

}  // namespace
