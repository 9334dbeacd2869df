// Work survives the end of the process: the editor runs in a child process (this test
// program started again, running the application's own start-up and message loop), is
// edited, and is killed; a second child recovers the drawing and saves it, and the
// saved file must be the drawing as it was when the first one died.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/ZarvoApp.h"
#include "framework/core/Archive.h"
#include "framework/core/Document.h"
#include "framework/qt/QtRecoveryDialog.h"
#include "resources/ResourceIds.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRoleVariable = "ZARVO_RECOVERY_TEST_ROLE";
constexpr const char* kDirVariable = "ZARVO_RECOVERY_TEST_DIR";
constexpr const char* kEditRole = "edit";
constexpr const char* kRecoverRole = "recover";
constexpr const char* kHoldRole = "hold";
constexpr const char* kRecoverThenFailRole = "recover-then-fail";
constexpr const char* kMissingName = "missing.zrv";
constexpr const char* kAskedMarker = "asked";
constexpr const char* kDrawingName = "drawing.zrv";
constexpr const char* kExpectedName = "expected.zrv";
constexpr const char* kEditedMarker = "edited";
constexpr int kPollMs = 20;
/// Longer than the quiet time before a copy, with room for a slow machine.
constexpr int kCopyWaitMs = 30000;
constexpr int kChildEndMs = 20000;

std::vector<char> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> CopiesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.front() != '.' && entry.path().extension() == ".zrv") out.push_back(entry.path());
    }
    return out;
}

/// The in-process shell tests start the editor too: their copies go to a folder of
/// their own, never to the user's.
class PrivateStateFolder : public ::testing::Environment {
public:
    void SetUp() override {
        if (std::getenv(kRoleVariable)) return;  // a child keeps the folder it was given
        m_dir = std::make_unique<QTemporaryDir>();
        ::setenv("XDG_STATE_HOME", m_dir->path().toLocal8Bit().constData(), 1);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
const auto* const g_state = ::testing::AddGlobalTestEnvironment(new PrivateStateFolder);

/// Runs a command as its menu item would, only when it is enabled.
bool Command(CMainFrame* frame, unsigned id) {
    frame->UpdateAction(id);
    QAction* action = frame->CommandAction(id);
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    QCoreApplication::processEvents();
    return true;
}

// --- The children -------------------------------------------------------------------

/// Opens the drawing, edits it (all shapes copied and pasted twice, then one deleted),
/// keeps the document's bytes as the test expects them, and runs until it is killed.
void RunEditingChild(const fs::path& dir) {
    CZarvoApp app;
    app.SetCommandLine({(dir / kDrawingName).string()});
    bool edited = false;
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&app, &edited, dir] {
        auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd.get());
        CDocument* doc = frame && frame->isVisible() ? frame->GetActiveDocument() : nullptr;
        if (edited || !doc) return;
        edited = true;
        for (unsigned id : {ID_EDIT_SELECT_ALL, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_PASTE, ID_EDIT_DELETE})
            EXPECT_TRUE(Command(frame, id)) << id;
        ASSERT_TRUE(doc->IsModified());
        CArchive ar;
        doc->Serialize(ar);
        doc->SetModifiedFlag(true);
        QFile expected(QString::fromStdString((dir / kExpectedName).string()));
        ASSERT_TRUE(expected.open(QIODevice::WriteOnly));
        expected.write(reinterpret_cast<const char*>(ar.Bytes().data()), qint64(ar.Bytes().size()));
        expected.close();
        QFile(QString::fromStdString((dir / kEditedMarker).string())).open(QIODevice::WriteOnly);
    });
    step.start(kPollMs);
    // Ends only by a signal; the exit status is the program's own.
    EXPECT_EQ(app.Run(), 0);
}

/// Starts with nothing on the command line, answers Recover, saves the recovered
/// drawing with File Save and exits by File Exit.
void RunRecoveringChild(const fs::path& dir) {
    CZarvoApp app;
    app.SetCommandLine({});
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&answered] {
        QWidget* modal = QApplication::activeModalWidget();
        if (answered || !modal || modal->objectName() != CQtRecoveryDialog::kDialogName) return;
        auto* recover = modal->findChild<QAbstractButton*>(CQtRecoveryDialog::kRecoverName);
        if (!recover) return;
        answered = true;
        recover->click();
    });
    answer.start(kPollMs);
    // Once start-up is over (the main window shows) with the recovered drawing in it.
    bool saved = false;
    QTimer step;
    QObject::connect(&step, &QTimer::timeout, [&app, &answered, &saved, dir] {
        auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd.get());
        CDocument* doc = frame && frame->isVisible() ? frame->GetActiveDocument() : nullptr;
        if (saved || !answered || !doc) return;
        saved = true;
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->GetTitle(), kDrawingName);
        EXPECT_EQ(fs::path(doc->GetPathName()), dir / kDrawingName);
        EXPECT_TRUE(Command(frame, ID_FILE_SAVE));
        EXPECT_FALSE(doc->IsModified());
        // Saved, so Exit asks nothing.
        EXPECT_TRUE(Command(frame, ID_APP_EXIT));
    });
    step.start(kPollMs);
    EXPECT_EQ(app.Run(), 0);
}

/// Answers Recover, then start-up fails on a file named on the command line that does
/// not exist: the program ends at once, with the recovered drawing unsaved.
void RunRecoverThenFailChild(const fs::path& dir) {
    CZarvoApp app;
    app.SetCommandLine({(dir / kMissingName).string()});
    QTimer answer;
    bool reported = false;
    bool ended = false;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            // The editor stays after the report, with the recovered drawing; the end
            // request closes it unasked.
            if (reported && !ended) {
                ended = true;
                ::raise(SIGTERM);
            }
            return;
        }
        if (auto* recover = modal->findChild<QAbstractButton*>(CQtRecoveryDialog::kRecoverName)) {
            recover->click();
        } else {
            QTest::keyClick(modal, Qt::Key_Return);  // the report that the file cannot be opened
            reported = true;
        }
    });
    answer.start(kPollMs);
    EXPECT_EQ(app.Run(), 0);
}

/// Starts and leaves the recovery question open, telling the test that it is on screen.
void RunHoldingChild(const fs::path& dir) {
    CZarvoApp app;
    app.SetCommandLine({});
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [dir] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == CQtRecoveryDialog::kDialogName)
            QFile(QString::fromStdString((dir / kAskedMarker).string())).open(QIODevice::WriteOnly);
    });
    look.start(kPollMs);
    EXPECT_EQ(app.Run(), 0);
}

TEST(DISABLED_RecoveryChild, Run) {
    const char* role = std::getenv(kRoleVariable);
    const char* dir = std::getenv(kDirVariable);
    ASSERT_NE(role, nullptr);
    ASSERT_NE(dir, nullptr);
    if (std::string(role) == kEditRole) RunEditingChild(dir);
    else if (std::string(role) == kHoldRole) RunHoldingChild(dir);
    else if (std::string(role) == kRecoverThenFailRole) RunRecoverThenFailChild(dir);
    else if (std::string(role) == kRecoverRole) RunRecoveringChild(dir);
    else FAIL() << role;
}

// --- The tests ---------------------------------------------------------------------

/// Puts XDG_STATE_HOME to `value` for its lifetime.
class StateHomeScope {
public:
    explicit StateHomeScope(const std::string& value) {
        if (const char* old = std::getenv("XDG_STATE_HOME")) m_old = old;
        ::setenv("XDG_STATE_HOME", value.c_str(), 1);
    }
    ~StateHomeScope() {
        if (m_old.empty()) ::unsetenv("XDG_STATE_HOME");
        else ::setenv("XDG_STATE_HOME", m_old.c_str(), 1);
    }
    StateHomeScope(const StateHomeScope&) = delete;
    StateHomeScope& operator=(const StateHomeScope&) = delete;

private:
    std::string m_old;
};

TEST(RecoveryFolderRefused, IsSaidInTheStatusBarAndTheEditorGoesOn) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "elsewhere");
    fs::create_directories(root / "state" / "zarvo");
    fs::create_directory_symlink(root / "elsewhere", root / "state" / "zarvo" / "recovery");
    const fs::path drawing = root / kDrawingName;
    fs::copy_file(fs::path(ZARVO_TEST_DATA) / "one-line-640x480.zrv", drawing);
    StateHomeScope state((root / "state").string());

    auto app = std::make_unique<CZarvoApp>();
    app->SetCommandLine({drawing.string()});
    ASSERT_TRUE(app->InitInstance());
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->m_statusBar.MessageText().contains(QStringLiteral("symbolic link")))
        << frame->m_statusBar.MessageText().toStdString();
    EXPECT_EQ(app->Recovery(), nullptr);
    // Edits and ticks go on as always, and nothing lands behind the link.
    ASSERT_TRUE(Command(frame, ID_EDIT_SELECT_ALL));
    ASSERT_TRUE(Command(frame, ID_EDIT_DELETE));
    QTest::qWait(kPollMs);
    EXPECT_TRUE(frame->GetActiveDocument()->IsModified());
    app->ShutDown();
    app.reset();
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}

struct EndCase {
    const char* name;
    int signal;
    bool waitForCopy;  ///< only a kill that cannot be handled needs the copy on disk first
    bool endsCleanly;  ///< the child exits by itself, status 0
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

/// A folder with the drawing and a state folder of its own; starts this program again as
/// one of the children above.
class RecoveryChildren : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path().toStdString();
        m_state = m_root / "state";
        m_copies = m_state / "zarvo" / "recovery";
        fs::copy_file(fs::path(ZARVO_TEST_DATA) / "one-line-640x480.zrv", m_root / kDrawingName);
    }

    void StartChild(QProcess& child, const char* role) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kRoleVariable, role);
        env.insert(kDirVariable, QString::fromStdString(m_root.string()));
        env.insert("XDG_STATE_HOME", QString::fromStdString(m_state.string()));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_RecoveryChild.Run"});
        ASSERT_TRUE(child.waitForStarted()) << child.errorString().toStdString();
    }

    /// Waits, with the event loop running, until `done` holds or the time is up.
    template <class Pred>
    bool WaitFor(Pred done, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > ms) return false;
            QTest::qWait(kPollMs);
        }
        return true;
    }

    bool CopyIsCurrent() {
        const std::vector<char> expected = ReadAll(m_root / kExpectedName);
        for (const fs::path& copy : CopiesIn(m_copies))
            if (!expected.empty() && ReadAll(copy) == expected) return true;
        return false;
    }

    /// The editing child, ended by `signal` once it has edited (and, if asked, once its
    /// copy is on disk).
    void EditAndEnd(int signal, bool waitForCopy, bool endsCleanly) {
        QProcess editor;
        StartChild(editor, kEditRole);
        ASSERT_TRUE(WaitFor([&] { return fs::exists(m_root / kEditedMarker); }, kChildEndMs))
            << editor.readAll().toStdString();
        if (waitForCopy) {
            ASSERT_TRUE(WaitFor([&] { return CopyIsCurrent(); }, kCopyWaitMs));
        }
        ::kill(static_cast<pid_t>(editor.processId()), signal);
        ASSERT_TRUE(editor.waitForFinished(kChildEndMs));
        const std::string output = editor.readAll().toStdString();
        if (endsCleanly) {
            EXPECT_EQ(editor.exitStatus(), QProcess::NormalExit) << output;
            EXPECT_EQ(editor.exitCode(), 0) << output;
        } else {
            EXPECT_EQ(editor.exitStatus(), QProcess::CrashExit);
        }
    }

    QTemporaryDir m_dir;
    fs::path m_root;
    fs::path m_state;
    fs::path m_copies;
};

class RecoveryAfterEnd : public RecoveryChildren, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RecoveryAfterEnd, RecoveredAndSavedDrawingIsTheDrawingAsItWas) {
    const EndCase& c = GetParam();
    const std::vector<char> original = ReadAll(m_root / kDrawingName);
    EditAndEnd(c.signal, c.waitForCopy, c.endsCleanly);
    // The file itself was never touched; the work is only in the copy.
    EXPECT_EQ(ReadAll(m_root / kDrawingName), original);
    ASSERT_TRUE(CopyIsCurrent());

    QProcess recoverer;
    StartChild(recoverer, kRecoverRole);
    const bool ended = recoverer.waitForFinished(kChildEndMs);
    if (!ended) recoverer.kill();
    recoverer.waitForFinished();
    const std::string output = recoverer.readAll().toStdString();
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(recoverer.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(recoverer.exitCode(), 0) << output;

    const std::vector<char> expected = ReadAll(m_root / kExpectedName);
    EXPECT_NE(expected, original);
    EXPECT_EQ(ReadAll(m_root / kDrawingName), expected);
    // Saved and ended normally: nothing is left to recover.
    EXPECT_TRUE(CopiesIn(m_copies).empty());
}

TEST_F(RecoveryChildren, AnEndSignalDuringTheStartUpQuestionKeepsTheCopies) {
    EditAndEnd(SIGTERM, false, true);
    const std::vector<fs::path> copies = CopiesIn(m_copies);
    ASSERT_EQ(copies.size(), 1u);
    const std::vector<char> copy = ReadAll(copies.front());

    QProcess holder;
    StartChild(holder, kHoldRole);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(m_root / kAskedMarker); }, kChildEndMs))
        << holder.readAll().toStdString();
    ::kill(static_cast<pid_t>(holder.processId()), SIGTERM);
    const bool ended = holder.waitForFinished(kChildEndMs);
    if (!ended) holder.kill();
    holder.waitForFinished();
    const std::string output = holder.readAll().toStdString();
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(holder.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(holder.exitCode(), 0) << output;
    // Taken as Later: the copy is there for the next start, as it was.
    ASSERT_EQ(CopiesIn(m_copies).size(), 1u);
    EXPECT_EQ(ReadAll(CopiesIn(m_copies).front()), copy);
}

TEST_F(RecoveryChildren, AFileThatFailsToOpenAfterRecoveringKeepsTheEditorAndTheDrawingsCopy) {
    EditAndEnd(SIGTERM, false, true);
    QProcess failing;
    StartChild(failing, kRecoverThenFailRole);
    const bool ended = failing.waitForFinished(kChildEndMs);
    if (!ended) failing.kill();
    failing.waitForFinished();
    const std::string output = failing.readAll().toStdString();
    ASSERT_TRUE(ended) << output;
    EXPECT_EQ(failing.exitCode(), 0) << output;
    // The drawing was recovered, the editor stayed, and the end closed it unasked: its
    // copy is there again.
    EXPECT_TRUE(CopyIsCurrent());
}

INSTANTIATE_TEST_SUITE_P(Cases, RecoveryAfterEnd,
                         ::testing::Values(EndCase{"Sigkill", SIGKILL, true, false},
                                           EndCase{"Sigterm", SIGTERM, false, true},
                                           EndCase{"Sighup", SIGHUP, false, true}));

}  // namespace
