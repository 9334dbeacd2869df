// Saves through the safe writer: a failure at any step or a kill at any moment leaves the
// old file whole and no stray file beside it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "document/ZarvoDoc.h"
#include "framework/core/Archive.h"
#include "framework/core/FrameTarget.h"
#include "framework/core/SafeFile.h"
#include "support/ScriptedServices.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Makes the writer take the named way, as on a file system without unnamed files.
int NoUnnamedFiles(SafeWriteStep step, const std::string&) { return step == SafeWriteStep::unnamed ? EOPNOTSUPP : 0; }

class SafeSave : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zarvo-safe-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        SetSafeWriteFault(nullptr);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

struct FaultCase {
    const char* name;
    SafeWriteStep step;
    int error;
    bool named;  ///< the named way, as where unnamed files are refused
    bool targetExists;
};
class FailedStep : public SafeSave, public ::testing::WithParamInterface<FaultCase> {};

// Whatever step fails, the old file keeps its bytes (or stays absent), the errno of the
// step comes back and nothing is left beside the target.
TEST_P(FailedStep, LeavesTheOldFileAndNothingElse) {
    const FaultCase c = GetParam();
    const fs::path target = dir / "d.zrv";
    const Bytes before = {'o', 'l', 'd'};
    if (c.targetExists) WriteAll(target, before);
    SetSafeWriteFault([c](SafeWriteStep step, const std::string&) {
        if (c.named && step == SafeWriteStep::unnamed) return EOPNOTSUPP;
        return step == c.step ? c.error : 0;
    });
    const Bytes after(4096, 0x5A);
    int error = 0;
    EXPECT_FALSE(WriteFileSafely(target.string(), after, error));
    EXPECT_EQ(error, c.error);
    if (c.targetExists) {
        EXPECT_EQ(ReadAll(target), before);
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"d.zrv"});
    } else {
        EXPECT_EQ(Entries(dir), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailedStep,
    ::testing::Values(FaultCase{"OpenReadOnly", SafeWriteStep::open, EROFS, false, true},
                      FaultCase{"UnnamedRefusedForPermission", SafeWriteStep::unnamed, EACCES, false, true},
                      FaultCase{"WriteDiskFull", SafeWriteStep::write, ENOSPC, false, true},
                      FaultCase{"WriteDiskFullNew", SafeWriteStep::write, ENOSPC, false, false},
                      FaultCase{"SyncFails", SafeWriteStep::sync, EIO, false, true},
                      FaultCase{"RenameFails", SafeWriteStep::rename, EIO, false, true},
                      FaultCase{"NamedWriteDiskFull", SafeWriteStep::write, ENOSPC, true, true},
                      FaultCase{"NamedSyncFailsNew", SafeWriteStep::sync, EIO, true, false},
                      FaultCase{"NamedRenameFails", SafeWriteStep::rename, EXDEV, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReasonCase {
    int error;
    const char* words;
};
class WriteReason : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(WriteReason, NamesTheRealCause) { EXPECT_EQ(DescribeWriteError(GetParam().error), GetParam().words); }

INSTANTIATE_TEST_SUITE_P(Errors, WriteReason,
                         ::testing::Values(ReasonCase{EROFS, "the folder is read-only"},
                                           ReasonCase{ENOSPC, "the disk is full"},
                                           ReasonCase{EDQUOT, "the disk is full"},
                                           ReasonCase{EACCES, "you are not allowed to write to that folder"},
                                           ReasonCase{ENOENT, "the folder does not exist"}));

struct StrayCase {
    const char* name;
    const char* entry;
    bool locked;   ///< a writer at work holds it
    bool removed;  ///< the next save into the folder removes it
};
class StrayTemporary : public SafeSave, public ::testing::WithParamInterface<StrayCase> {};

// A temporary a dead writer of ours left goes with the next save into its folder, on
// either way of writing; one a live writer holds, and anything not ours, stay.
TEST_P(StrayTemporary, GoesWithTheNextSaveOnlyWhenOurs) {
    const StrayCase c = GetParam();
    for (const bool named : {false, true}) {
        SetSafeWriteFault(named ? SafeWriteFault(NoUnnamedFiles) : nullptr);
        const fs::path stray = dir / c.entry;
        WriteAll(stray, {'x'});
        const int holder = c.locked ? ::open(stray.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (c.locked) {
            ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        }
        int error = 0;
        ASSERT_TRUE(WriteFileSafely((dir / "d.zrv").string(), Bytes{'n', 'e', 'w'}, error)) << error;
        EXPECT_EQ(fs::exists(stray), !c.removed) << named;
        EXPECT_EQ(ReadAll(dir / "d.zrv"), (Bytes{'n', 'e', 'w'}));
        if (holder >= 0) ::close(holder);
        fs::remove(stray);
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"d.zrv"}) << named;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, StrayTemporary,
    ::testing::Values(StrayCase{"OwnTargets", ".d.zrv.Ab12Cd", false, true},
                      StrayCase{"AnotherDrawings", ".other.zrv.x9Y8z7", false, true},
                      StrayCase{"AnExportedImages", ".picture.PNG.aaaaaa", false, true},
                      StrayCase{"OneAWriterHolds", ".d.zrv.Ab12Cd", true, false},
                      StrayCase{"AnotherProgramsFile", ".notes.txt.Ab12Cd", false, false},
                      StrayCase{"NotHidden", "d.zrv.Ab12Cd", false, false},
                      StrayCase{"ShortSuffix", ".d.zrv.Ab12C", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

/// `count` small rectangles, as a drawing file holds them.
Bytes RectanglesDrawing(std::int32_t count, std::uint32_t colour) {
    CArchive ar;
    ar.WriteInt32(2048);
    ar.WriteInt32(2048);
    ar.WriteInt32(count);
    ar.WriteUInt32(0x00FFFFFF);
    ar.WriteByte(0);
    for (std::int32_t i = 0; i < count; ++i) {
        ar.WriteInt32(SHAPE_RECTANGLE);
        ar.WriteDouble(0.0);
        ar.WriteUInt32(colour);
        ar.WriteUInt32(colour);
        ar.WriteFloat(3.0f);
        ar.WriteInt32(FILL_SOLID);
        ar.WriteInt32(4);
        const float x = float(i % 2000);
        const float y = float(i / 2000 % 2000);
        for (const float v : {x, y + 9, x + 9, y + 9, x + 9, y, x, y}) ar.WriteFloat(v);
    }
    return ar.Bytes();
}

class KilledSave : public SafeSave, public ::testing::WithParamInterface<bool> {};

// A save of a large drawing killed at random moments: the file is always one whole
// version, and no stray file stays beside it after the next save.
TEST_P(KilledSave, LeavesOneWholeVersionAndNoStrayFile) {
    constexpr int kRuns = 20;
    constexpr std::int32_t kShapes = 100000;
    const bool named = GetParam();
    ScriptedServices services;
    CNoticeQueue frame;
    AfxSetMainTarget(&frame);
    const fs::path target = dir / "big.zrv";
    const Bytes older = RectanglesDrawing(kShapes, 0x000000FF);
    WriteAll(target, older);
    CZarvoDoc doc;
    const Bytes newerBytes = RectanglesDrawing(kShapes, 0x0000FF00);
    CArchive in{std::span<const std::uint8_t>(newerBytes)};
    doc.Serialize(in);
    ASSERT_FALSE(in.Failed()) << in.FailReason();
    AfxSetMainTarget(nullptr);
    const Bytes newer = [&] {
        CArchive out;
        doc.Serialize(out);
        return out.Bytes();
    }();

    // How long one save takes here, so that the kills fall all over it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(doc.OnSaveDocument((dir / "timing.zrv").string()));
    const auto oneSave = std::chrono::steady_clock::now() - start;
    fs::remove(dir / "timing.zrv");

    std::mt19937 random(20260);
    for (int run = 0; run < kRuns; ++run) {
        WriteAll(target, run % 2 ? newer : older);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (named) SetSafeWriteFault(NoUnnamedFiles);
            for (;;) doc.OnSaveDocument(target.string());
        }
        std::uniform_int_distribution<long> at(0, long(std::chrono::duration_cast<std::chrono::microseconds>(oneSave).count()) * 2);
        std::this_thread::sleep_for(std::chrono::microseconds(at(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const Bytes now = ReadAll(target);
        EXPECT_TRUE(now == older || now == newer) << "run " << run << ": " << now.size() << " bytes";
        // Either way may leave a temporary: the named way's, or the unnamed file's fresh
        // name when the kill falls between its link and the rename. The next save of
        // the same way sweeps it away.
        if (named) SetSafeWriteFault(NoUnnamedFiles);
        int error = 0;
        ASSERT_TRUE(WriteFileSafely(target.string(), newer, error)) << error;
        SetSafeWriteFault(nullptr);
        EXPECT_EQ(Entries(dir), std::vector<std::string>{"big.zrv"}) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, KilledSave, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Named" : "Unnamed"); });

}  // namespace
