// Recovery copies without a window: when they are written and removed, what the folder
// looks like, which copies are offered at start and what each answer does.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Archive.h"
#include "framework/core/FrameTarget.h"
#include "framework/core/RecoveryManager.h"
#include "framework/core/RecoveryStore.h"
#include "framework/core/SafeFile.h"
#include "view/CanvasFixture.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

using Clock = CRecoveryManager::Clock;
// Owner given to the folder in the AnotherUsers case. It has to differ from the user running the
// test, which in that case is root.
constexpr uid_t kNobody = 65534;

// A file that is missing or cannot be opened gives an empty vector rather than a failure, so
// callers that need the file to exist compare the bytes or check for it themselves.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes straight over the file under its own name, creating it if needed. It bypasses the store's
// own way of writing, which is what the tests need to plant damaged, aged or leftover files.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The bytes a save would store, produced in memory. The modified flag is read before and put back
// after serializing, so taking a reference for comparison cannot change whether the document still
// counts as having unsaved work.
std::vector<std::uint8_t> StoredBytes(CDocument& doc) {
    const bool modified = doc.IsModified();
    CArchive ar;
    doc.Serialize(ar);
    doc.SetModifiedFlag(modified);
    return ar.Bytes();
}

/// Files of the folder with the given ending.
std::vector<fs::path> FilesEndingIn(const fs::path& folder, const std::string& ending) {
    std::vector<fs::path> out;
    if (!fs::exists(folder)) return out;
    // The order is that of the directory, which is unspecified: front() on a result with several
    // files is an arbitrary one. Names starting with a dot are left out, so a test that looks for
    // hidden leftovers has to walk the folder itself. The size check keeps the subtraction for the
    // suffix from wrapping on short names.
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0 &&
            name.front() != '.')
            out.push_back(entry.path());
    }
    return out;
}

// Uses lstat, so a symbolic link would be judged itself and not its target. The mask keeps the
// permission bits along with set-id and sticky bits, so an unexpected one of those fails the
// comparison as well. On failure the zeroed struct yields 0 and the expectation records the path.
mode_t ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

/// A drawing of 640 x 480 with one view and the scripted desktop (CanvasFixture), a
/// private temporary state folder, the session's store and its manager. Time is given
/// by the test.
class RecoveryFixture : public CanvasFixture {
public:
    // The members are already initialised here, so m_root names the temporary folder and the list
    // of open documents holds the fixture's drawing before the first session starts.
    RecoveryFixture() {
        m_folder = m_root / "state" / "zarvo" / "recovery";
        StartSession();
    }
    // The explicit order matters twice. The manager holds a reference to the store, so it goes
    // first. Its callback also reads the list of open documents, which is declared after it and
    // would otherwise be destroyed before it.
    ~RecoveryFixture() override {
        manager.reset();
        store.reset();
    }

    // Also used to replace a session that is still running: the old manager goes before the store
    // it refers to, and the assignment destroys the old store before the new one is opened. The
    // callback reads the member when it is called, so a test changes what the manager sees simply
    // by assigning to it.
    void StartSession() {
        manager.reset();
        store = std::make_unique<CRecoveryStore>(m_folder.string());
        ASSERT_TRUE(store->Open()) << store->Problem();
        manager = std::make_unique<CRecoveryManager>(*store, [this] { return open; });
    }
    /// The session ends as after a crash: the copies stay, the lock goes with the process.
    void CrashSession() {
        // Saving comes first because it marks the copies to be kept. Tests that need a session's
        // name or a copy's path must read them before this call, since the store is gone
        // afterwards.
        manager->EmergencySave();
        manager.reset();
        store.reset();
    }
    /// Draws a rectangle through the view, as the user would: a recorded edit.
    void Edit(int offset = 0) { DrawRect(100 + offset, 100, 200 + offset, 180); }
    // Time is an offset from one start point fixed when the fixture is built, so nothing sleeps.
    // The point survives StartSession: a second session in the same test goes on with later
    // offsets, such as 10 s and 15 s after 0 s and 5 s.
    void TickAt(Clock::duration after) { manager->Tick(m_t0 + after); }
    // Flushing first makes queued writes and removals reach the folder before it is listed;
    // without it the result would depend on timing.
    std::vector<fs::path> Copies() {
        manager->Flush();
        return FilesEndingIn(m_folder, ".zrv");
    }
    // Plays the user's answer into the scripted dialog and runs the real offer. The first factory
    // makes a bare document without frame or question, for testing whether a copy can be read; the
    // second makes the one the user gets. The documents belong to m_recovered, so the raw pointers
    // in the outcome stay valid for the rest of the test.
    RecoveryOutcome Offer(RecoveryChoice answer) {
        services.recovery.answers.push_back(answer);
        return OfferRecovery(
            *store, *manager, [] { return std::unique_ptr<CDocument>(new CZarvoDoc); },
            [this](const RecoveryCopy& copy) -> CDocument* {
                // As the editor makes a document: the frame listens, the user is asked.
                auto recovered = std::make_unique<CZarvoDoc>();
                // Frame and question are connected before the copy is opened, so whatever opening
                // reports or asks reaches the notice queue and the scripted message box.
                ConnectToFrame(*recovered, m_notices);
                recovered->SetGoOnQuestion([](const std::string& why) {
                    return AfxShowMessage(nullptr, why, "Error", MB_YESNO | MB_ICONQUESTION) == IDYES;
                });
                // The document is opened from the copy's own file, and MakeRecovered then gives it
                // the identity of the original. A null return reports that this copy could not be
                // opened, and nothing is added to the owned documents.
                if (!recovered->OnOpenDocument(copy.drawingPath)) return nullptr;
                MakeRecovered(*recovered, copy);
                m_recovered.push_back(std::move(recovered));
                return m_recovered.back().get();
            });
    }
    // Needs an offer that has already shown a list; back() on an empty record is undefined.
    const std::vector<RecoveryListItem>& LastList() const { return services.recovery.shown.back(); }

    CNoticeQueue m_notices;
    // Declared before m_root, which is initialised from it.
    CTempFolder m_temp{"zarvo-recovery-test"};
    const fs::path m_root = m_temp.Path();
    fs::path m_folder;
    Clock::time_point m_t0 = Clock::now();
    // Declared before the manager, which is built on a reference to it.
    std::unique_ptr<CRecoveryStore> store;
    std::unique_ptr<CRecoveryManager> manager;
    std::vector<CDocument*> open{doc.get()};
    std::vector<std::unique_ptr<CZarvoDoc>> m_recovered;
};

// --- The info file --------------------------------------------------------------------

struct InfoCase {
    const char* name;
    std::string text;
    // When this is false the fields below are not compared; the cases leave them empty or zero.
    bool parses;
    std::string path;
    std::string title;
    std::int64_t pid;
    bool hasOriginalStat;
};

// GoogleTest finds this overload by the parameter's type and prints the case name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }

class InfoParsing : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoParsing, TakesWhatIsSoundAndNothingElse) {
    const InfoCase& c = GetParam();
    RecoveryCopyInfo info;
    // The info starts fresh, so a key that is skipped or rejected shows up as the default value:
    // an empty string, 0 or false.
    ASSERT_EQ(ParseRecoveryInfo(c.text, info), c.parses);
    if (!c.parses) return;
    EXPECT_EQ(info.originalPath, c.path);
    EXPECT_EQ(info.title, c.title);
    EXPECT_EQ(info.pid, c.pid);
    EXPECT_EQ(info.hasOriginalStat, c.hasOriginalStat);
}

// A bad line costs its own value and nothing more; a wrong first line rejects the whole text. In
// the escape case the file holds a backslash and an n, read back as one newline, and two
// backslashes, read back as one. "12x" is not taken as 12. Size 9 without a time leaves
// hasOriginalStat false, as both halves are needed. "title=t=u" splits at the first equals sign.
// The NUL case needs the string literal suffix, or the text would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, InfoParsing,
    ::testing::Values(
        InfoCase{"Complete", "zarvo-recovery-info 1\npath=/home/a/b.zrv\ntitle=b.zrv\npid=42\ntime=7\n"
                             "original-mtime-ns=5\noriginal-size=17\n",
                 true, "/home/a/b.zrv", "b.zrv", 42, true},
        InfoCase{"Untitled", "zarvo-recovery-info 1\npath=\ntitle=Zarvo1\npid=3\n", true, "", "Zarvo1", 3, false},
        InfoCase{"EscapedNewlinesAndBackslashes", "zarvo-recovery-info 1\npath=/a\\nb\\\\c\ntitle=x\\ry\n", true,
                 "/a\nb\\c", "x\ry", 0, false},
        InfoCase{"NoHeader", "path=/a\ntitle=t\n", false, "", "", 0, false},
        InfoCase{"OtherVersion", "zarvo-recovery-info 2\npath=/a\n", false, "", "", 0, false},
        InfoCase{"Empty", "", false, "", "", 0, false},
        InfoCase{"BadNumbersAreSkipped", "zarvo-recovery-info 1\npid=12x\noriginal-mtime-ns=\noriginal-size=9\n",
                 true, "", "", 0, false},
        InfoCase{"OnlyHalfOfTheOriginalsState", "zarvo-recovery-info 1\npath=/a\noriginal-size=9\n", true, "/a", "",
                 0, false},
        InfoCase{"RelativePathIsDropped", "zarvo-recovery-info 1\npath=../../etc/passwd\ntitle=t\n", true, "", "t",
                 0, false},
        InfoCase{"PathWithNulIsDropped", "zarvo-recovery-info 1\npath=/a\0b\ntitle=t\n"s, true, "",
                 "t", 0, false},
        InfoCase{"LinesWithoutValueAndUnknownKeys", "zarvo-recovery-info 1\ngarbage\ncolour=red\ntitle=t=u\n", true,
                 "", "t=u", 0, false}));

TEST(InfoRoundTrip, WhatIsWrittenReadsBack) {
    RecoveryCopyInfo written;
    // Newline, backslash and equals sign are the characters with a meaning in the format itself,
    // so each would break the line structure or the key if written as it stands.
    written.originalPath = "/home/u/with\nnewline\\and=equals.zrv";
    written.title = "with\nnewline\\and=equals.zrv";
    written.pid = 1234;
    written.copyTime = 1700000000;
    written.hasOriginalStat = true;
    // Nineteen digits are more than a double holds exactly, so a detour through floating point
    // would change the value and fail the comparison.
    written.originalMtimeNs = 1700000000123456789;
    written.originalSize = 4096;
    RecoveryCopyInfo read;
    ASSERT_TRUE(ParseRecoveryInfo(FormatRecoveryInfo(written), read));
    EXPECT_EQ(read.originalPath, written.originalPath);
    EXPECT_EQ(read.title, written.title);
    EXPECT_EQ(read.pid, written.pid);
    EXPECT_EQ(read.copyTime, written.copyTime);
    EXPECT_TRUE(read.hasOriginalStat);
    EXPECT_EQ(read.originalMtimeNs, written.originalMtimeNs);
    EXPECT_EQ(read.originalSize, written.originalSize);
}

// --- When copies are written ------------------------------------------------------------

struct TimingCase {
    const char* name;
    std::vector<Clock::duration> edits;  ///< times of the edits after the start
    Clock::duration before;              ///< no copy yet at this time
    Clock::duration by;                  ///< a copy at this time
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class CopyTiming : public RecoveryFixture, public ::testing::WithParamInterface<TimingCase> {};

// Walks the clock in half-second steps and performs the edits that have fallen due before each
// tick. The last step is the time a copy must exist, so edits planned for later are not made.
TEST_P(CopyTiming, FollowsTheLastChangeAndNeverLagsAMinute) {
    const TimingCase& c = GetParam();
    std::size_t next = 0;
    int offset = 0;
    for (Clock::duration t = 0s; t <= c.by; t += 500ms) {
        while (next < c.edits.size() && c.edits[next] <= t) {
            // The growing offset gives each rectangle its own place.
            Edit(offset += 3);
            ++next;
        }
        TickAt(t);
        // An exact match, so the time in the case has to be a multiple of 500 ms; with 4.7 s the
        // check would silently not run. Copies() flushes, which means a write that is merely
        // queued counts as too early as well.
        if (t == c.before) {
            EXPECT_TRUE(Copies().empty()) << "copy already at " << t.count();
        }
    }
    EXPECT_EQ(Copies().size(), 1u);
}

// The end is excluded: 120 s gives 60 edits, at 0 s, 2 s and so on up to 118 s.
std::vector<Clock::duration> EveryTwoSecondsFor(Clock::duration length) {
    std::vector<Clock::duration> out;
    for (Clock::duration t = 0s; t < length; t += 2s) out.push_back(t);
    return out;
}

// The quiet time is five seconds from the last edit. With edits at 0, 3 and 6 s the copy is due at
// 6 + 5 = 11 s, not at 5 or 8 s. Edits two seconds apart never leave five quiet seconds, so there
// the one-minute limit brings the copy at 60 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyTiming,
    ::testing::Values(TimingCase{"OneEditThenQuiet", {0s}, 4500ms, 5s},
                      TimingCase{"QuietTimeStartsAgainAtEachEdit", {0s, 3s, 6s}, 10500ms, 11s},
                      TimingCase{"EditsThatNeverPauseStillGiveACopyAfterAMinute", EveryTwoSecondsFor(120s), 59500ms,
                                 60s}));

TEST_F(RecoveryFixture, ACopyIsTheDrawingAsSavedAndLeavesTheDocumentModified) {
    Edit();
    const std::vector<std::uint8_t> expected = StoredBytes(*doc);
    // Two ticks are the pattern for getting a copy throughout these tests. Time reaches the
    // manager through Tick, so the first one dates the edit and the second, five seconds on, finds
    // the quiet time over and queues the write.
    TickAt(0s);
    TickAt(5s);
    const auto copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies.front()), expected);
    EXPECT_TRUE(doc->IsModified());
    // The copy is current: no further write without a further edit.
    fs::remove(copies.front());
    // The file was deleted by hand, so any further write would show as the file coming back. 120 s
    // lies beyond both the quiet time and the one-minute limit.
    TickAt(30s);
    TickAt(120s);
    EXPECT_TRUE(Copies().empty());
}

TEST_F(RecoveryFixture, AnUneditedDocumentGetsNoCopy) {
    TickAt(0s);
    // Past both limits, so a copy made merely because time went by would be there.
    TickAt(120s);
    EXPECT_TRUE(Copies().empty());
}

// --- What removes a copy ---------------------------------------------------------------

struct RemovalCase {
    const char* name;
    std::function<void(RecoveryFixture&)> action;
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class CopyRemoval : public RecoveryFixture, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(CopyRemoval, RemovesTheCopy) {
    Edit();
    TickAt(0s);
    TickAt(5s);
    ASSERT_EQ(Copies().size(), 1u);
    // The action runs with a finished copy on disk. The single tick one second later has to be
    // enough: a removal does not wait for the quiet time.
    GetParam().action(*this);
    TickAt(6s);
    EXPECT_TRUE(Copies().empty());
    EXPECT_TRUE(FilesEndingIn(m_folder, ".info").empty());
}

// Close does no more than empty the list the manager reads; the document object itself lives on in
// the fixture. So it is a document's absence from that list, not its destruction, that removes the
// copy. One undo reaches the clean point because the test makes one edit.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyRemoval,
    ::testing::Values(RemovalCase{"Save",
                                  [](RecoveryFixture& f) {
                                      ASSERT_TRUE(f.doc->OnSaveDocument((f.m_root / "saved.zrv").string()));
                                  }},
                      RemovalCase{"Close", [](RecoveryFixture& f) { f.open.clear(); }},
                      RemovalCase{"UndoToTheCleanPoint",
                                  [](RecoveryFixture& f) {
                                      f.Cmd(ID_EDIT_UNDO);
                                      ASSERT_FALSE(f.doc->IsModified());
                                  }},
                      RemovalCase{"EndOfTheProgramAfterClosing", [](RecoveryFixture& f) {
                                      f.open.clear();
                                      f.manager->Finish();
                                  }}));

TEST_F(RecoveryFixture, ARemovalWinsOverAWriteStillWaiting) {
    // A write queued and a save straight after: the copy must not come back.
    Edit();
    // Queues the write directly, without waiting for the quiet time, so the save that follows can
    // overtake it. The next tick sees an unmodified document and removes its copy.
    manager->QueueCopy(doc.get());
    ASSERT_TRUE(doc->OnSaveDocument((m_root / "saved.zrv").string()));
    TickAt(0s);
    EXPECT_TRUE(Copies().empty());
}

TEST_F(RecoveryFixture, TheLatestBytesWin) {
    Edit();
    // The same document is queued twice with no flush between. Whether or not the first write got
    // through, one file with the second bytes must remain.
    manager->QueueCopy(doc.get());
    Edit(40);
    const std::vector<std::uint8_t> latest = StoredBytes(*doc);
    manager->QueueCopy(doc.get());
    const auto copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies.front()), latest);
}

TEST_F(RecoveryFixture, EmergencySaveWritesAtOnceAndKeepsTheCopiesThroughTheEnd) {
    Edit();
    TickAt(0s);
    // Called right after the first tick, when the quiet time has not passed: the copy must not
    // depend on it.
    manager->EmergencySave();
    ASSERT_EQ(Copies().size(), 1u);
    EXPECT_EQ(ReadBytes(Copies().front()), StoredBytes(*doc));
    // The documents close unasked on the way out; their copies stay.
    open.clear();
    TickAt(10s);
    manager->Finish();
    // Lists the folder directly instead of going through Copies(), as the manager has finished by
    // now.
    EXPECT_EQ(FilesEndingIn(m_folder, ".zrv").size(), 1u);
}

// --- Offered at start -------------------------------------------------------------------

struct TitleCase {
    const char* name;
    // True saves the drawing to a file before the edits, so the copy has an original; false leaves
    // it with a title and no path.
    bool titled;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class RecoveredDocument : public RecoveryFixture, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(RecoveredDocument, OpensModifiedWithTheOriginalsPathAndTitle) {
    std::string path;
    if (GetParam().titled) {
        path = (m_root / "drawing.zrv").string();
        ASSERT_TRUE(doc->OnSaveDocument(path));
    } else {
        doc->SetTitle("Zarvo3");
    }
    Edit();
    Edit(40);
    // Bytes and title are taken while the edited document is still the source, so the recovered
    // one is compared with what the user last saw and not with the file saved earlier.
    const std::vector<std::uint8_t> expected = StoredBytes(*doc);
    const std::string title = doc->GetTitle();
    TickAt(0s);
    TickAt(5s);
    CrashSession();
    StartSession();

    const RecoveryOutcome outcome = Offer(RecoveryChoice::Recover);
    ASSERT_EQ(outcome.offered, 1u);
    const RecoveryListItem& item = LastList().front();
    EXPECT_EQ(item.name, title);
    EXPECT_EQ(item.path, path);
    EXPECT_FALSE(item.damaged);
    EXPECT_FALSE(item.changedSince);
    EXPECT_FALSE(item.time.empty());
    ASSERT_EQ(outcome.recovered.size(), 1u);
    CDocument* recovered = outcome.recovered.front();
    EXPECT_EQ(recovered->GetPathName(), path);
    EXPECT_EQ(recovered->GetTitle(), title);
    EXPECT_TRUE(recovered->IsModified());
    EXPECT_EQ(StoredBytes(*recovered), expected);
    // The old copy went; the recovered drawing has its own already.
    open = {recovered};
    // No tick has run since the offer, so this copy can come only from a write the offer itself
    // queued. A crash right after recovering would therefore not lose the drawing.
    const auto copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    // The name carries the running session's identifier, which tells the new copy from the one the
    // ended session left.
    EXPECT_NE(copies.front().filename().string().find(store->Session()), std::string::npos);
    EXPECT_EQ(ReadBytes(copies.front()), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecoveredDocument,
                         ::testing::Values(TitleCase{"Titled", true}, TitleCase{"Untitled", false}));

struct AnswerCase {
    const char* name;
    RecoveryChoice answer;
    bool copyStays;
    bool opened;
    // Whether a later session is offered the copy once more after this answer.
    bool offeredAgain;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class StartAnswer : public RecoveryFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(StartAnswer, DoesWhatItSays) {
    const AnswerCase& c = GetParam();
    Edit();
    TickAt(0s);
    TickAt(5s);
    // The path is kept because it has to be checked after the session that wrote it is gone.
    const fs::path copy = Copies().front();
    CrashSession();
    StartSession();
    // The edited drawing belongs to the crashed session. Left in the list, it would look like work
    // of the new one.
    open.clear();

    const RecoveryOutcome outcome = Offer(c.answer);
    EXPECT_EQ(outcome.offered, 1u);
    EXPECT_EQ(outcome.recovered.size(), c.opened ? 1u : 0u);
    EXPECT_EQ(fs::exists(copy), c.copyStays);
    // The next start finds the copy again only when it was kept.
    StartSession();
    // Later is the answer that changes nothing, which makes it the way to count what is still on
    // offer.
    EXPECT_EQ(Offer(RecoveryChoice::Later).offered, c.offeredAgain ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartAnswer,
    ::testing::Values(AnswerCase{"LaterKeepsTheCopy", RecoveryChoice::Later, true, false, true},
                      AnswerCase{"DiscardDeletesIt", RecoveryChoice::Discard, false, false, false},
                      // The recovered drawing's own copy belongs to the session that is still running.
                      AnswerCase{"RecoverTakesItOver", RecoveryChoice::Recover, false, true, false}));

// Two editors that both changed one file and both ended: saving one recovered drawing
// must not silently overwrite the other, so only one comes back under the file's name.
TEST_F(RecoveryFixture, TwoCopiesOfOneFileComeBackOneUnderItsNameOneUntitled) {
    const std::string path = (m_root / "drawing.zrv").string();
    // Saving first gives the document a path, and it keeps that path through both sessions. The
    // infos of both copies therefore name the same original.
    ASSERT_TRUE(doc->OnSaveDocument(path));
    Edit();
    const std::vector<std::uint8_t> first = StoredBytes(*doc);
    TickAt(0s);
    TickAt(5s);
    CrashSession();
    StartSession();
    // The second session never makes an offer, so the first copy stays untouched beside the
    // second. The additional rectangle makes the two drawings tell apart by their bytes.
    Edit(40);
    const std::vector<std::uint8_t> second = StoredBytes(*doc);
    TickAt(10s);
    TickAt(15s);
    CrashSession();
    StartSession();
    open.clear();

    const RecoveryOutcome outcome = Offer(RecoveryChoice::Recover);
    ASSERT_EQ(outcome.offered, 2u);
    ASSERT_EQ(outcome.recovered.size(), 2u);
    std::vector<std::vector<std::uint8_t>> named, untitled;
    for (CDocument* recovered : outcome.recovered) {
        EXPECT_TRUE(recovered->IsModified());
        // Which copy is handled first is not fixed, so the results are sorted by path here and the
        // check below accepts either assignment.
        if (recovered->GetPathName() == path) {
            named.push_back(StoredBytes(*recovered));
        } else {
            EXPECT_EQ(recovered->GetPathName(), "");
            EXPECT_NE(recovered->GetTitle().find("another recovered copy"), std::string::npos);
            untitled.push_back(StoredBytes(*recovered));
        }
    }
    ASSERT_EQ(named.size(), 1u);
    ASSERT_EQ(untitled.size(), 1u);
    // Both drawings are back, whichever of the two kept the name.
    EXPECT_TRUE((named.front() == first && untitled.front() == second) ||
                (named.front() == second && untitled.front() == first));
}

TEST_F(RecoveryFixture, ACopyWhoseInfoWasLostIsStillOfferedAsUntitled) {
    // The drawing has a real file, so the lost info would have named a path. The empty path
    // further down is then a result of the loss and not of an untitled drawing.
    ASSERT_TRUE(doc->OnSaveDocument((m_root / "drawing.zrv").string()));
    Edit();
    const std::vector<std::uint8_t> expected = StoredBytes(*doc);
    TickAt(0s);
    TickAt(5s);
    ASSERT_EQ(Copies().size(), 1u);
    CrashSession();
    for (const fs::path& info : FilesEndingIn(m_folder, ".info")) fs::remove(info);
    StartSession();
    open.clear();
    const RecoveryOutcome outcome = Offer(RecoveryChoice::Recover);
    ASSERT_EQ(outcome.recovered.size(), 1u);
    EXPECT_TRUE(LastList().front().path.empty());
    EXPECT_FALSE(LastList().front().name.empty());
    // Nothing tells where it came from: Save must ask for a name, never guess one.
    EXPECT_TRUE(outcome.recovered.front()->GetPathName().empty());
    EXPECT_FALSE(outcome.recovered.front()->GetTitle().empty());
    EXPECT_TRUE(outcome.recovered.front()->IsModified());
    EXPECT_EQ(StoredBytes(*outcome.recovered.front()), expected);
}

TEST_F(RecoveryFixture, DiscardLeavesNoFileOfTheEndedSession) {
    Edit();
    TickAt(0s);
    TickAt(5s);
    // Read before the crash, which destroys the store that knows the name.
    const std::string ended = store->Session();
    CrashSession();
    // What a write cut short by the crash leaves behind.
    WriteBytes(m_folder / ("." + ended + "-1.zrv.Ab12Cd"), {1, 2, 3});
    StartSession();
    Offer(RecoveryChoice::Discard);
    // Walks the folder itself because FilesEndingIn skips names starting with a dot, and the
    // leftover planted above has such a name.
    for (const auto& entry : fs::directory_iterator(m_folder))
        EXPECT_EQ(entry.path().filename().string().find(ended), std::string::npos) << entry.path();
}

TEST_F(RecoveryFixture, ACopyOfARunningSessionIsNotOffered) {
    Edit();
    TickAt(0s);
    TickAt(5s);
    ASSERT_EQ(Copies().size(), 1u);
    // A second editor starting now, while this one runs.
    CRecoveryStore second(m_folder.string());
    // Both stores live in this one process, so a session must count as running by what its store
    // holds and not by belonging to a different process.
    ASSERT_TRUE(second.Open());
    EXPECT_TRUE(second.ClaimEndedCopies().empty());
    // Ends the first look, so that the second one examines the session afresh and does not rest on
    // the earlier answer.
    second.ReleaseClaims();
    // Someone removed the lock file by hand: the session's pid still runs, so the copy
    // is still not taken.
    for (const fs::path& lock : FilesEndingIn(m_folder, ".lock"))
        if (lock.filename().string().find(store->Session()) != std::string::npos) fs::remove(lock);
    EXPECT_TRUE(second.ClaimEndedCopies().empty());
    second.ReleaseClaims();
    // Neither look may have moved or deleted the running session's file.
    EXPECT_EQ(Copies().size(), 1u);
}

TEST_F(RecoveryFixture, AnEndedSessionIsClaimedByOneStartingEditorOnly) {
    Edit();
    TickAt(0s);
    TickAt(5s);
    CrashSession();
    CRecoveryStore first(m_folder.string());
    CRecoveryStore second(m_folder.string());
    ASSERT_TRUE(first.Open());
    ASSERT_TRUE(second.Open());
    // A claim is exclusive while it is held: the second editor gets an empty list, not an error.
    // Releasing without acting on the copy gives it back, and the same call then succeeds for the
    // other editor.
    EXPECT_EQ(first.ClaimEndedCopies().size(), 1u);
    EXPECT_TRUE(second.ClaimEndedCopies().empty());
    first.ReleaseClaims();
    EXPECT_EQ(second.ClaimEndedCopies().size(), 1u);
}

// --- Which files other editors have open -------------------------------------------

TEST_F(RecoveryFixture, AFileOpenInAnotherRunningEditorIsNamedWithItsProcess) {
    const std::string mine = (m_root / "mine.zrv").string();
    // A newline inside a path would split it in two in a list kept line by line. The path ending
    // in "line" checked below would match if that happened.
    const std::string shared = (m_root / "line\nbreak.zrv").string();
    store->PublishOpenFiles({mine, shared});
    CRecoveryStore other(m_folder.string());
    ASSERT_TRUE(other.Open());
    // This process runs both sessions: the pid is ours.
    EXPECT_EQ(other.OpenElsewhere(shared), std::vector<std::int64_t>{::getpid()});
    EXPECT_EQ(other.OpenElsewhere(mine), std::vector<std::int64_t>{::getpid()});
    EXPECT_TRUE(other.OpenElsewhere((m_root / "line").string()).empty());
    // A session never warns about its own files.
    EXPECT_TRUE(store->OpenElsewhere(shared).empty());

    // Closing the file takes it off the list.
    store->PublishOpenFiles({mine});
    EXPECT_TRUE(other.OpenElsewhere(shared).empty());
    EXPECT_FALSE(other.OpenElsewhere(mine).empty());
}

TEST_F(RecoveryFixture, AFileOfAnEditorThatEndedIsNotOpenAnyMore) {
    const std::string file = (m_root / "drawing.zrv").string();
    store->PublishOpenFiles({file});
    // An editor that crashed with unsaved work leaves its files behind, list and lock;
    // the lock is free, so the list says nothing.
    Edit();
    TickAt(0s);
    TickAt(5s);
    CrashSession();
    // Without this check an empty answer below could simply mean that no list was left; with it,
    // the list exists and is ignored.
    ASSERT_FALSE(FilesEndingIn(m_folder, ".open").empty());
    CRecoveryStore later(m_folder.string());
    ASSERT_TRUE(later.Open());
    EXPECT_TRUE(later.OpenElsewhere(file).empty());
    // The probe took nothing from a starting editor: the ended session's copy is offered.
    EXPECT_EQ(later.ClaimEndedCopies().size(), 1u);
    later.ReleaseClaims();

    // One that ended normally leaves no list at all.
    CRecoveryStore ending(m_folder.string());
    ASSERT_TRUE(ending.Open());
    ending.PublishOpenFiles({file});
    // Shows that the list is seen while its session runs, which gives the empty answer after
    // Close() its meaning.
    EXPECT_FALSE(later.OpenElsewhere(file).empty());
    ending.Close();
    EXPECT_TRUE(later.OpenElsewhere(file).empty());
    for (const fs::path& list : FilesEndingIn(m_folder, ".open"))
        EXPECT_EQ(list.filename().string().find(ending.Session()), std::string::npos) << list;
}

TEST_F(RecoveryFixture, AListThatIsNotOursNamesNothing) {
    const std::string file = (m_root / "drawing.zrv").string();
    CRecoveryStore other(m_folder.string());
    ASSERT_TRUE(other.Open());
    // A live session's name, with text that is not a list of open files.
    const fs::path list = m_folder / (store->Session() + ".open");
    // The path without a header line, a header with a different version number, and an empty file.
    // The first two contain the very path asked for, so a reader that merely searched the lines
    // would find it.
    for (const std::string& text : {file + "\n", "zarvo-open-files 2\n" + file + "\n", std::string()}) {
        std::ofstream(list, std::ios::binary | std::ios::trunc) << text;
        EXPECT_TRUE(other.OpenElsewhere(file).empty()) << text;
    }
}

struct DamageCase {
    const char* name;
    // Takes the sound copy's bytes and returns those that replace them.
    std::function<std::vector<std::uint8_t>(std::vector<std::uint8_t>)> spoil;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedCopy : public RecoveryFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedCopy, IsListedAsDamagedAndNeverOpened) {
    Edit();
    Edit(40);
    TickAt(0s);
    TickAt(5s);
    const fs::path copy = Copies().front();
    CrashSession();
    // The spoiling happens after the crash, when no manager is left that could write a sound copy
    // over it.
    WriteBytes(copy, GetParam().spoil(ReadBytes(copy)));
    StartSession();
    open.clear();
    // Counted after the edits and before the offer, so any notice from testing the copy shows as a
    // difference.
    const std::size_t noticesBefore = m_notices.m_posted.size();

    const RecoveryOutcome outcome = Offer(RecoveryChoice::Recover);
    ASSERT_EQ(outcome.offered, 1u);
    EXPECT_TRUE(LastList().front().damaged);
    EXPECT_TRUE(outcome.recovered.empty());
    // Testing the copy asked nothing and told the frame of no document; Recover says
    // which copy cannot be opened, once, instead of doing nothing.
    ASSERT_EQ(services.messageBox.shown.size(), 1u);
    // rfind with position 0 is a test for the beginning of the text: name and time must be there,
    // while the reason after them may vary with the damage.
    EXPECT_EQ(services.messageBox.shown[0].text.rfind("This recovery copy cannot be opened:\n" +
                                                          LastList().front().name + " (" + LastList().front().time + ")",
                                                      0),
              0u)
        << services.messageBox.shown[0].text;
    EXPECT_EQ(outcome.unopened.size(), 1u);
    EXPECT_EQ(m_notices.m_posted.size(), noticesBefore);
    // Recover keeps it; Discard then deletes it.
    EXPECT_TRUE(fs::exists(copy));
    // A new session is needed to be offered the same copy again. It shows that Recover on a
    // damaged copy had used nothing up.
    StartSession();
    Offer(RecoveryChoice::Discard);
    EXPECT_FALSE(fs::exists(copy));
}

// The cases cover different ways to fail: data ending too early, an announced record that is
// invalid, nothing at all, and a header value out of range. For the second, count and data are
// changed together, so the reader gets as far as the kind code instead of stopping at the end of
// the data.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedCopy,
    ::testing::Values(DamageCase{"CutShort",
                                 [](std::vector<std::uint8_t> b) {
                                     b.resize(b.size() - 5);
                                     return b;
                                 }},
                      DamageCase{"UnknownKindAppended",
                                 [](std::vector<std::uint8_t> b) {
                                     // One more record announced (the count's low byte) and
                                     // an unknown kind code where it should start.
                                     b[8] = static_cast<std::uint8_t>(b[8] + 1);
                                     for (std::uint8_t v : {7, 0, 0, 0, 0, 0, 0, 0}) b.push_back(v);
                                     return b;
                                 }},
                      DamageCase{"Empty", [](std::vector<std::uint8_t>) { return std::vector<std::uint8_t>{}; }},
                      DamageCase{"CanvasSizeOutOfRange", [](std::vector<std::uint8_t> b) {
                                     b[0] = 0;
                                     b[1] = 0;
                                     return b;
                                 }}));

struct OriginalCase {
    const char* name;
    std::function<void(const fs::path&)> change;
    // What the list is expected to say about the original.
    bool changed;
    bool whileEditing = false;  ///< changed by someone else before the copy was written
};

void PrintTo(const OriginalCase& c, std::ostream* os) { *os << c.name; }

class ChangedOriginal : public RecoveryFixture, public ::testing::WithParamInterface<OriginalCase> {};

TEST_P(ChangedOriginal, IsNotedInTheList) {
    const fs::path path = m_root / "original.zrv";
    ASSERT_TRUE(doc->OnSaveDocument(path.string()));
    Edit();
    TickAt(0s);
    // At this point the edit has been seen but the copy is not yet written. The change must still
    // be noted, so the comparison has to rest on the original's state from the save and not from
    // the moment of copying.
    if (GetParam().whileEditing) GetParam().change(path);
    TickAt(5s);
    CrashSession();
    if (!GetParam().whileEditing) GetParam().change(path);
    StartSession();
    open.clear();
    ASSERT_EQ(Offer(RecoveryChoice::Later).offered, 1u);
    EXPECT_EQ(LastList().front().changedSince, GetParam().changed);
}

// Both size and time count: appending one byte changes the size, and moving the time by a second
// leaves the size alone. A file that no longer exists counts as changed too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedOriginal,
    ::testing::Values(OriginalCase{"Untouched", [](const fs::path&) {}, false},
                      OriginalCase{"Grown",
                                   [](const fs::path& p) {
                                       std::ofstream(p, std::ios::binary | std::ios::app).put('\0');
                                   },
                                   true},
                      OriginalCase{"SameSizeNewTime",
                                   [](const fs::path& p) {
                                       fs::last_write_time(p, fs::last_write_time(p) + 1s);
                                   },
                                   true},
                      OriginalCase{"Removed", [](const fs::path& p) { fs::remove(p); }, true},
                      OriginalCase{"GrownWhileEditing",
                                   [](const fs::path& p) {
                                       std::ofstream(p, std::ios::binary | std::ios::app).put('\0');
                                   },
                                   true, true}));

// --- Each copy on its own ----------------------------------------------------------------

class CopiesOfSessions : public RecoveryFixture {
public:
    /// Ends `sessions` editors one after another, each with its own drawing's copy; the
    /// copies' bytes, oldest first.
    std::vector<std::vector<std::uint8_t>> LeaveCopies(int sessions) {
        std::vector<std::vector<std::uint8_t>> bytes;
        for (int i = 0; i < sessions; ++i) {
            // The fixture has already started the first session. Starting another here would
            // replace it for nothing.
            if (i > 0) StartSession();
            // The edits add up in one document: three sessions leave drawings with one, two and
            // three of these rectangles, so no two copies have the same bytes. The ticks follow at
            // 0 and 5, 10 and 15, 20 and 25 s.
            Edit(40 * i);
            TickAt(std::chrono::seconds(10 * i));
            TickAt(std::chrono::seconds(10 * i + 5));
            bytes.push_back(StoredBytes(*doc));
            CrashSession();
        }
        // Returns with a fresh session running and no open documents, ready for an offer.
        StartSession();
        open.clear();
        return bytes;
    }
    /// The bytes of every copy an ended session left, whatever their order.
    std::vector<std::vector<std::uint8_t>> EndedCopies() {
        std::vector<std::vector<std::uint8_t>> bytes;
        // Copies of the running session begin with its name and are left out, since recovering a
        // drawing creates such a copy at once.
        for (const fs::path& copy : Copies())
            if (copy.filename().string().rfind(store->Session(), 0) != 0) bytes.push_back(ReadBytes(copy));
        return bytes;
    }
};

TEST_F(CopiesOfSessions, EachIsRecoveredDiscardedOrKeptAsChosenForIt) {
    const auto left = LeaveCopies(3);
    // One answer for each row of the list, in its order. Which drawing gets which answer is not
    // known, so the checks below compare contents instead of positions.
    services.recovery.answersPerItem.push_back(
        {RecoveryChoice::Recover, RecoveryChoice::Discard, RecoveryChoice::Later});
    const RecoveryOutcome outcome = Offer(RecoveryChoice::Later);
    ASSERT_EQ(outcome.offered, 3u);
    ASSERT_EQ(outcome.recovered.size(), 1u);
    const auto kept = EndedCopies();
    ASSERT_EQ(kept.size(), 1u);
    const auto recovered = StoredBytes(*outcome.recovered.front());
    // Three different drawings: one came back, one is kept for later, one is gone.
    EXPECT_NE(recovered, kept.front());
    int found = 0;
    // The three drawings differ, so each comparison can succeed for one of them at most. A total
    // of 2 means that recovered and kept are both among the originals; the third was discarded.
    for (const auto& bytes : left) found += (bytes == recovered) + (bytes == kept.front());
    EXPECT_EQ(found, 2);
    StartSession();
    EXPECT_EQ(Offer(RecoveryChoice::Later).offered, 1u);
}

TEST_F(CopiesOfSessions, ADamagedCopyIsDiscardedWhileASoundOneComesBack) {
    LeaveCopies(2);
    // An arbitrary one of the two, as the listing has no fixed order. This is why the answers are
    // chosen by the damaged flag instead of by position.
    const fs::path spoilt = Copies().front();
    WriteBytes(spoilt, {1, 2, 3});
    services.recovery.decide = [](const std::vector<RecoveryListItem>& items) {
        RecoveryChoices each;
        for (const RecoveryListItem& item : items)
            each.push_back(item.damaged ? RecoveryChoice::Discard : RecoveryChoice::Recover);
        return each;
    };
    const RecoveryOutcome outcome = Offer(RecoveryChoice::Later);
    // The next offer takes its answer from the script again.
    services.recovery.decide = nullptr;
    ASSERT_EQ(outcome.offered, 2u);
    EXPECT_EQ(outcome.recovered.size(), 1u);
    // Discarding a damaged copy is carried out silently. The message about a copy that cannot be
    // opened belongs to Recover.
    EXPECT_TRUE(outcome.unopened.empty());
    EXPECT_TRUE(services.messageBox.shown.empty());
    EXPECT_FALSE(fs::exists(spoilt));
    StartSession();
    EXPECT_EQ(Offer(RecoveryChoice::Later).offered, 0u);
}

// --- A write that fails or is cut short -------------------------------------------------

std::string LocalTimeText(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts {};
    char text[64] = {};
    ::localtime_r(&t, &parts);
    // The form the list is expected to show, in the local time zone. It takes 19 characters and
    // the terminator, well within the buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

/// The time the info of the first copy gives, put far in the past so that it can be
/// told from a new copy's time; the info still names its drawing.
constexpr std::int64_t kOldCopyTime = 1000000000;

struct FailedWriteCase {
    const char* name;
    const char* failingEnding;  ///< which file of the pair fails
    // The stage of the write at which the error is injected.
    SafeWriteStep step;
    int error;
    bool drawingReplaced;  ///< the new drawing took its name before the failure
    const char* problemWords;
};

class FailedCopyWrite : public RecoveryFixture, public ::testing::WithParamInterface<FailedWriteCase> {
protected:
    // The fault is a global hook. Clearing it here covers a test that stops early at an assertion;
    // otherwise the failure would carry over into the tests that follow.
    void TearDown() override { SetSafeWriteFault(nullptr); }
};

// A failure while the pair is written leaves the previous pair as it was and the list
// shows its time; one after the drawing took its name leaves the new drawing with the
// old info, and the list shows the new drawing's own time. The status bar names the
// real reason.
TEST_P(FailedCopyWrite, LeavesAPairWhoseTimeIsThatOfItsContent) {
    // A copy, because the fault function set below captures it by value and outlives this
    // statement.
    const FailedWriteCase c = GetParam();
    std::vector<std::string> problems;
    manager->m_onProblem = [&problems](const std::string& text) { problems.push_back(text); };
    Edit();
    TickAt(0s);
    TickAt(5s);
    ASSERT_EQ(Copies().size(), 1u);
    const fs::path drawing = Copies().front();
    const fs::path info = FilesEndingIn(m_folder, ".info").front();
    RecoveryCopyInfo written;
    const std::vector<std::uint8_t> infoBytes = ReadBytes(info);
    ASSERT_TRUE(ParseRecoveryInfo(std::string(infoBytes.begin(), infoBytes.end()), written));
    // Just the time is changed and the rest is written back as parsed, so the info still belongs
    // to its drawing. If the list later shows this old time, it can have come only from the info.
    written.copyTime = kOldCopyTime;
    const std::string aged = FormatRecoveryInfo(written);
    WriteBytes(info, std::vector<std::uint8_t>(aged.begin(), aged.end()));
    const std::vector<std::uint8_t> oldDrawing = ReadBytes(drawing);

    // Returns the error number for the chosen file at the chosen step, and 0, meaning no fault,
    // for everything else. The other file of the pair is therefore written normally up to the
    // point where the failure stops it.
    SetSafeWriteFault([c](SafeWriteStep step, const std::string& path) {
        const std::string ending = c.failingEnding;
        const bool failing = path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
        return failing && step == c.step ? c.error : 0;
    });
    Edit(40);
    const std::vector<std::uint8_t> newDrawing = StoredBytes(*doc);
    // The tick at 10 s dates the second edit, the one at 15 s queues the write, and Flush carries
    // it out and runs into the fault. The outcome reaches m_onProblem by the tick at 16 s, as a
    // single message.
    TickAt(10s);
    TickAt(15s);
    manager->Flush();
    TickAt(16s);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems.front().find(c.problemWords), std::string::npos) << problems.front();
    manager->Flush();
    // CrashSession is not used here because its emergency save would attempt one more write.
    manager.reset();  // as a crash would leave it: nothing more is written
    store.reset();
    // Cleared before the next session starts, so that its own files are written without the fault.
    SetSafeWriteFault(nullptr);

    // The drawing changes only in the case where it had already taken its name. The info stays the
    // aged one throughout, since in none of the cases does a new info get its name.
    EXPECT_EQ(ReadBytes(drawing), c.drawingReplaced ? newDrawing : oldDrawing);
    EXPECT_EQ(ReadBytes(info), std::vector<std::uint8_t>(aged.begin(), aged.end()));
    struct stat st {};
    // Read before the next session runs, so the time is the one the failed write left.
    ASSERT_EQ(::stat(drawing.c_str(), &st), 0);
    StartSession();
    open.clear();
    Offer(RecoveryChoice::Later);
    ASSERT_EQ(LastList().size(), 1u);
    // With a replaced drawing the old info no longer describes the content, so the file's own
    // modification time is expected; otherwise the info's time is.
    EXPECT_EQ(LastList().front().time, LocalTimeText(c.drawingReplaced ? st.st_mtim.tv_sec : kOldCopyTime));
}

// InfoDiskFull expects the old drawing although the info is what fails: the info's content has to
// be written before the drawing takes its name. Just the rename of the info comes after that
// point, which is why the last case alone has drawingReplaced set.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedCopyWrite,
    ::testing::Values(
        FailedWriteCase{"DrawingDiskFull", ".zrv", SafeWriteStep::write, ENOSPC, false, "no space left on device"},
        FailedWriteCase{"InfoDiskFull", ".info", SafeWriteStep::write, ENOSPC, false, "no space left on device"},
        FailedWriteCase{"DrawingReadOnly", ".zrv", SafeWriteStep::open, EROFS, false, "read-only file system"},
        FailedWriteCase{"InfoNotAllowed", ".info", SafeWriteStep::open, EACCES, false, "permission denied"},
        FailedWriteCase{"InfoNameLostAfterTheDrawings", ".info", SafeWriteStep::rename, EIO, true, "input/output error"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The folder -------------------------------------------------------------------------

TEST_F(RecoveryFixture, FolderLockAndCopiesArePrivateWhateverTheUmask) {
    // The session begun by the constructor is ended before its folder is deleted. Removing
    // everything from "state" down makes the next session create the parents as well.
    manager.reset();
    store.reset();
    fs::remove_all(m_root / "state");
    // With a mask of 0 the system takes no permission bits away, so the modes found below are
    // those the code asked for. The mask belongs to the whole process; it stays at 0 until the
    // copies are flushed to disk and is put back before an assertion can end the test.
    const mode_t oldMask = ::umask(0);
    StartSession();
    Edit();
    TickAt(0s);
    TickAt(5s);
    const auto copies = Copies();
    ::umask(oldMask);
    EXPECT_EQ(ModeOf(m_folder), 0700u);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ModeOf(copies.front()), 0600u);
    for (const fs::path& info : FilesEndingIn(m_folder, ".info")) EXPECT_EQ(ModeOf(info), 0600u);
    for (const fs::path& lock : FilesEndingIn(m_folder, ".lock")) EXPECT_EQ(ModeOf(lock), 0600u);
}

struct FolderCase {
    const char* name;
    std::function<void(const fs::path& folder, const fs::path& root)> prepare;
    bool usable;
    const char* problemWords;
    // Defaults to false, so a case names it only when it changes ownership.
    bool needsRoot = false;  ///< only root can give a folder to another user
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class FolderCheck : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderCheck, RefusesFoldersThatAreNotPrivatelyOurs) {
    const FolderCase& c = GetParam();
    // A skip is reported as such, so a run without root does not look as if the case had passed.
    if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root to make a folder of another user";
    const CTempFolder temp("zarvo-recovery-folder");
    ASSERT_TRUE(temp.IsValid());
    const fs::path root = temp.Path();
    const fs::path folder = root / "recovery";
    c.prepare(folder, root);
    {
        CRecoveryStore store(folder.string());
        EXPECT_EQ(store.Open(), c.usable) << store.Problem();
        if (c.usable) {
            // For the folder created with full permissions this means Open() tightened it from
            // 0777 to 0700 instead of refusing it.
            EXPECT_EQ(ModeOf(folder), 0700u);
        } else {
            // The check that follows looks through a link, because is_directory follows it. For
            // the plain file it falls back to "elsewhere", which does not exist in that case, and
            // FilesEndingIn answers with an empty list.
            EXPECT_NE(store.Problem().find(c.problemWords), std::string::npos) << store.Problem();
            // Nothing was written into a folder we refused.
            EXPECT_TRUE(FilesEndingIn(fs::is_directory(folder) ? folder : root / "elsewhere", ".lock").empty());
        }
    }
}

// Each refused folder is wrong in one respect. The link leads to a folder that is our own, so the
// link itself is the reason, and the foreign folder already has mode 0700, so only its owner can
// be.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderCheck,
    ::testing::Values(
        FolderCase{"Missing", [](const fs::path&, const fs::path&) {}, true, ""},
        FolderCase{"OursButOpenToOthers",
                   [](const fs::path& f, const fs::path&) {
                       fs::create_directory(f);
                       fs::permissions(f, fs::perms::all);
                   },
                   true, ""},
        FolderCase{"SymbolicLink",
                   [](const fs::path& f, const fs::path& root) {
                       fs::create_directory(root / "elsewhere");
                       fs::create_directory_symlink(root / "elsewhere", f);
                   },
                   false, "symbolic link"},
        FolderCase{"PlainFile", [](const fs::path& f, const fs::path&) { WriteBytes(f, {1}); }, false,
                   "not a folder"},
        FolderCase{"AnotherUsers",
                   [](const fs::path& f, const fs::path&) {
                       fs::create_directory(f);
                       fs::permissions(f, fs::perms::owner_all);
                       ASSERT_EQ(::chown(f.c_str(), kNobody, kNobody), 0);
                   },
                   false, "another user", true}));

TEST(RecoveryFolder, NoneOrARelativeOneIsRefused) {
    for (const char* folder : {"", "relative/recovery"}) {
        CRecoveryStore store(folder);
        EXPECT_FALSE(store.Open()) << folder;
        EXPECT_FALSE(store.Problem().empty()) << folder;
        // Asking a store that failed to open is allowed and yields nothing, so a caller need not
        // treat a session without a folder separately.
        EXPECT_TRUE(store.ClaimEndedCopies().empty()) << folder;
    }
}

TEST(RecoveryFolder, FollowsTheStateHomeVariable) {
    struct Case {
        const char* state;
        const char* home;
        const char* want;
    };
    const char* const savedState = std::getenv("XDG_STATE_HOME");
    const char* const savedHome = std::getenv("HOME");
    // The values are copied because setenv may invalidate the pointers from getenv. The pointers
    // are used later only for whether they were null, which tells an unset variable from an empty
    // one.
    const std::string keepState = savedState ? savedState : "";
    const std::string keepHome = savedHome ? savedHome : "";
    // An unset, empty or relative state variable falls back to the home folder. With an absolute
    // one the home folder does not matter, even if it is relative itself.
    for (const Case& c : {Case{"/s", "/h", "/s/zarvo/recovery"}, Case{nullptr, "/h", "/h/.local/state/zarvo/recovery"},
                          Case{"", "/h", "/h/.local/state/zarvo/recovery"},
                          Case{"relative/state", "/h", "/h/.local/state/zarvo/recovery"},
                          Case{"/s", "relative/home", "/s/zarvo/recovery"}}) {
        if (c.state) ::setenv("XDG_STATE_HOME", c.state, 1);
        else ::unsetenv("XDG_STATE_HOME");
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(CRecoveryStore::DefaultFolder(), c.want) << (c.state ? c.state : "(unset)");
    }
    // A variable that was unset is removed again rather than set to an empty string, so later
    // tests find the environment as it was.
    if (savedState) ::setenv("XDG_STATE_HOME", keepState.c_str(), 1);
    else ::unsetenv("XDG_STATE_HOME");
    if (savedHome) ::setenv("HOME", keepHome.c_str(), 1);
}

TEST(HeadlessExport, WritesNoRecoveryFiles) {
    const CTempFolder temp("zarvo-export-state");
    ASSERT_TRUE(temp.IsValid());
    const fs::path state = temp.Path();
    const fs::path image = state / "out.png";
    // Runs the real program with both display variables removed, so it cannot open a window. The
    // state folder points into the temporary one, where anything it writes can be seen. The single
    // quotes keep paths with spaces whole.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_STATE_HOME='" + state.string() + "' '" +
                                std::string(ZARVO_EXE) + "' --export-png '" + image.string() + "' '" +
                                std::string(ZARVO_TEST_DATA) + "/one-line-640x480.zrv' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    // Proves that the export did its work. Otherwise a program that quit early would also leave no
    // recovery folder.
    EXPECT_TRUE(fs::exists(image));
    EXPECT_FALSE(fs::exists(state / "zarvo"));
}

// A recovery folder that cannot be made says why: the read-only file system, not the
// absence of the folder that this left.
TEST(RecoveryFolder, OnAReadOnlyFileSystemSaysSo) {
    // An array and not a pointer to a literal, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/zarvo-recovery-ro-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    const fs::path mount = root / "state";
    fs::create_directory(mount);
    // Mounting needs privileges that an ordinary test run lacks. In that case the folder is
    // removed before the test is skipped, since nothing after the skip runs.
    if (::mount("tmpfs", mount.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
        fs::remove_all(root);
        GTEST_SKIP() << "cannot mount a read-only file system here";
    }
    {
        // The inner scope ends the store before the unmount, so it cannot keep the file system
        // busy.
        CRecoveryStore store((mount / "zarvo" / "recovery").string());
        EXPECT_FALSE(store.Open());
        EXPECT_NE(store.Problem().find("(read-only file system)"), std::string::npos) << store.Problem();
        EXPECT_EQ(store.Problem().find("no such file"), std::string::npos) << store.Problem();
    }
    ::umount(mount.c_str());
    // Comes after the unmount; before it, the mount point would still be in use and could not be
    // removed.
    fs::remove_all(root);
}

}  // namespace
