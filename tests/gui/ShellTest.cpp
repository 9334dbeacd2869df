// Drives the real editor in this process: the application object, its main window and
// document windows, with real key and mouse events. Modal windows are answered by a
// script that acts on each new modal window as it appears.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QStatusTipEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstring>
#include <deque>
#include <set>
#include <functional>

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/ZarvoApp.h"
#include "document/ZarvoDoc.h"
#include "framework/core/Services.h"
#include "framework/qt/DocManager.h"
#include "framework/qt/MDIChildWnd.h"
#include "framework/qt/ViewWidget.h"
#include "resources/Resources.h"
#include "shapes/Shape.h"
#include "view/ZarvoView.h"

namespace {

// Interval in milliseconds at which a ModalScript looks for a new modal window. The probe in the
// start-up test samples at the same rate, so a window that closes between two ticks goes unseen by
// either.
constexpr int kPollMs = 10;
// How long Settle keeps the event loop running, in milliseconds. It is also the delay before the
// single-shot timers that answer popup menus fire, so the menu has to be open by then.
constexpr int kSettleMs = 50;

/// One QApplication for the whole run, made before any test.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication takes argc by reference and keeps using argv for as long as it lives, so
        // both are static and outlast this call.
        static int argc = 1;
        static char name[] = "test_gui";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    // Runs after the last test, when Shell::TearDown has already destroyed each test's CZarvoApp.
    // Widgets must not outlive the QApplication.
    void TearDown() override { delete m_app; }

private:
    QApplication* m_app = nullptr;
};
// Registers the environment during static initialization, so it is in place before the tests run.
// The variable only forces the call: gtest takes ownership of the object, and nothing here may
// delete it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

/// Acts on modal windows: each step runs once when a modal window other than the one the
/// previous step saw is on top (a message box over a dialog, the dialog again after it).
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    // Polling starts at construction and ends with the object, because the timer is a member.
    // Create the script before the call that opens the window: that call may not return until the
    // window has been answered.
    ModalScript() {
        m_timer.setInterval(kPollMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    // Queues a step and returns the script, so steps can be chained. They run in the order added,
    // one for each new modal window.
    ModalScript& Then(Step step) {
        m_steps.push_back(std::move(step));
        return *this;
    }
    // True once the queue is empty. Poll takes a step off the queue before its deferred call runs,
    // so tests also check what the step itself recorded.
    bool Done() const { return m_steps.empty(); }

private:
    // Matches the window on top with the next waiting step. For a refused size the sequence is
    // dialog, message box, dialog again: the box replaces the dialog in m_last, so the dialog's
    // return counts as new and takes the third step.
    void Poll() {
        QWidget* top = QApplication::activeModalWidget();
        // A window that merely stays open must not use up the next step, hence the comparison with
        // m_last. With no steps left the window is ignored, so a finished script can stay alive
        // beside a later one.
        if (!top || top == m_last || m_steps.empty()) return;
        m_last = top;
        // The step is moved out first, because pop_front destroys the element it was stored in.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        // A step may open a further modal window; run it outside this timer so that the
        // timer can go on polling inside that window's loop.
        QPointer<QWidget> target(top);
        QTimer::singleShot(0, [step = std::move(step), target] {
            // The window may have been destroyed between the poll and this call. The step is then
            // dropped, although it has already left the queue.
            if (target) step(target);
        });
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    // A weak pointer: it reads as null once the window is destroyed, so a later dialog that
    // happens to get the same address is still taken as new.
    QPointer<QWidget> m_last;
};

// Controls are found by object name, "IDC_" followed by the decimal id, so 1025 looks for
// "IDC_1025". The result is null when the dialog has no line edit of that name.
QLineEdit* Edit(QWidget* dialog, unsigned id) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id));
}

// Same naming scheme as Edit. IDOK and IDCANCEL work here too, since those buttons also carry the
// "IDC_" prefix followed by their number.
QPushButton* Button(QWidget* dialog, unsigned id) {
    return dialog->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id));
}

void TypeInto(QWidget* dialog, unsigned id, const QString& text) {
    QLineEdit* edit = Edit(dialog, id);
    // A fatal assertion leaves only this function. The caller's step goes on, and so still reaches
    // the click or key that closes the dialog.
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // With the old text selected, the first typed key replaces it. Without this, typing 100 into a
    // box showing 640 would mix the two numbers.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The key goes to the window itself, not to a control, and a dialog answers it by pressing its
// default button.
void PressEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

// Handles what is already queued, then keeps the loop running for kSettleMs so that short timers
// fire and objects marked with deleteLater are gone on return. Checks on closed windows depend on
// this.
void Settle() {
    QCoreApplication::processEvents();
    QTest::qWait(kSettleMs);
}

// A 17-byte header with no shape records after it. The first two words, low byte first, are 640
// (0x280) and 480 (0x1E0), and the third is the number of shapes, 0 here. The rectangle test
// compares a saved file with the same layout.
QByteArray EmptyDrawing() {
    return QByteArray::fromHex("80020000" "E0010000" "00000000" "FFFFFF00" "01");
}

// gtest builds a new fixture for each test, so no application object or temporary directory is
// shared. Start is called by the test rather than from SetUp, which lets a test write files,
// attach a probe or set up a ModalScript first.
class Shell : public ::testing::Test {
protected:
    void Start(std::vector<std::string> args = {}) {
        m_app = std::make_unique<CZarvoApp>();
        m_app->SetCommandLine(std::move(args));
        // Start-up itself can show a message box, as it does for a missing file. A script meant to
        // answer it must exist before Start is called. The result is kept so that tests can check
        // for a refused start.
        m_bStarted = m_app->InitInstance();
        // Null when there is no main window or it is not a CMainFrame. Helpers such as Command and
        // Key use m_frame unchecked, so they are only for use after a successful start.
        m_frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
        if (m_frame && m_bStarted) {
            // Keys reach the frame's accelerators only while it is the active window.
            m_frame->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_frame));
        }
        Settle();
    }
    // gtest calls this even when an assertion ended the test early. The application is shut down
    // before it is destroyed, and the final Settle lets deferred deletions finish before the next
    // test builds its own. m_app is null if Start never ran.
    void TearDown() override {
        if (m_app) m_app->ShutDown();
        m_app.reset();
        Settle();
    }

    /// A key press on the main window, as the user gives it: the window is active then.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods) {
        m_frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_frame));
        // QTest offers the key as a shortcut before delivering it to the widget, which is how the
        // frame's accelerators fire. Nothing here checks enabling: a disabled action ignores its
        // shortcut, and the undo test relies on that with Ctrl+S.
        QTest::keyClick(m_frame, key, mods);
        Settle();
    }
    /// Runs a command as its key or menu item would: only when it is enabled.
    bool Command(unsigned id) {
        QAction* action = m_frame->CommandAction(id);
        // The enabled state may date from the last idle pass, so it is brought up to date before
        // it is read.
        m_frame->UpdateAction(id);
        if (!action->isEnabled()) return false;
        // The handler runs inside this call. If it opens a modal window, the call stays here until
        // a ModalScript created beforehand has closed that window. Code after Command therefore
        // sees the finished result.
        action->trigger();
        Settle();
        return true;
    }
    // Unlike Command, this refreshes through a full idle pass, so it shows what the application
    // itself would arrive at when idle. A test asking whether a state went stale must read the
    // action directly instead.
    bool Enabled(unsigned id) {
        m_app->RunIdlePass();
        return m_frame->CommandAction(id)->isEnabled();
    }
    /// File New with the size dialog answered by Enter.
    CZarvoDoc* NewDrawing() {
        // The script only has to live through Command, which returns after the size dialog has
        // closed. Enter accepts the values the dialog opens with, 640 by 480.
        ModalScript script;
        script.Then(PressEnter);
        Command(ID_FILE_NEW);
        return ActiveDoc();
    }
    // Null when no document is active, since a dynamic_cast of null gives null. Many tests use
    // that to show that nothing was created or that the last document is gone.
    CZarvoDoc* ActiveDoc() const { return dynamic_cast<CZarvoDoc*>(m_frame->GetActiveDocument()); }
    CZarvoView* ActiveView() const { return dynamic_cast<CZarvoView*>(m_frame->GetActiveView()); }
    // The Qt widget that receives mouse events, as opposed to the CZarvoView whose state the tests
    // read. Null when no document window is open.
    CViewWidget* ActiveViewWidget() const {
        CMDIChildWnd* child = m_frame->MDIGetActive();
        return child ? child->ViewWidget() : nullptr;
    }
    bool ObjectsBarShown() const { return m_frame->m_objectsBar.IsWindowVisible(); }
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        // The destructor closes the file on return, so the bytes are on disk before the
        // application opens the path.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    /// A client point of the view for a canvas point (x right, y up from the canvas's corner).
    QPoint ClientOf(int x, int y) const {
        const CZarvoView* view = ActiveView();
        // The canvas rectangle is measured upwards from the widget's bottom edge, while Qt counts
        // y downwards from the top. With left 20, bottom 30 and a widget 500 high, canvas point
        // (100, 100) becomes client (120, 370). Needs an active view.
        return QPoint(view->m_rcCanvas.left + x, ActiveViewWidget()->height() - (view->m_rcCanvas.bottom + y));
    }
    void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(w, Qt::LeftButton, mods, from);
        // Built by hand so that the event carries the held left button and the modifiers, which
        // tell a drag from a mere hover. A move has no button of its own, hence Qt::NoButton
        // beside Qt::LeftButton.
        QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, mods, to);
        Settle();
    }
    // Takes canvas points and goes through the real tool command and mouse events. It returns the
    // shape at the head of the list, which is the new rectangle when the document was empty
    // before. The document keeps ownership, so the pointer must not be used after the shape is
    // removed.
    CShape* DrawRectangle(QPoint canvasFrom, QPoint canvasTo) {
        EXPECT_TRUE(Command(ID_TOOL_RECTANGLE));
        Drag(ActiveViewWidget(), ClientOf(canvasFrom.x(), canvasFrom.y()), ClientOf(canvasTo.x(), canvasTo.y()));
        CZarvoDoc* doc = ActiveDoc();
        return doc && doc->m_shapes.GetCount() > 0 ? doc->m_shapes.GetHead().get() : nullptr;
    }

    // Deleted with its contents when the fixture is destroyed, which is after TearDown has shut
    // the application down.
    QTemporaryDir m_dir;
    std::unique_ptr<CZarvoApp> m_app;
    // Borrowed from m_app: null until Start, and not to be used once TearDown has reset the
    // application.
    CMainFrame* m_frame = nullptr;
    bool m_bStarted = false;
};

TEST_F(Shell, StartsWithoutDocumentOrSizeDialog) {
    bool sawModal = false;
    QTimer probe;
    // The flag is sticky: one sighting of a modal window at any tick keeps it true. The probe runs
    // before Start because InitInstance is where such a window would come up.
    QObject::connect(&probe, &QTimer::timeout, [&] { sawModal |= QApplication::activeModalWidget() != nullptr; });
    probe.start(kPollMs);
    Start();
    ASSERT_TRUE(m_bStarted);
    ASSERT_NE(m_frame, nullptr);
    // Goes on probing a little after start-up, so a dialog opened late is caught as well.
    QTest::qWait(kSettleMs);
    EXPECT_FALSE(sawModal);
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_frame->MDIGetActive(), nullptr);
    EXPECT_FALSE(m_frame->IsDocumentMenuShown());
    EXPECT_FALSE(ObjectsBarShown());
    EXPECT_TRUE(m_frame->m_standardBar.IsWindowVisible());
    for (unsigned id : {ID_EDIT_UNDO, ID_EDIT_REDO, ID_FILE_SAVE, ID_FILE_MRU_FILE1}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(ID_FILE_NEW));
    EXPECT_EQ(m_frame->m_statusBar.MessageText(), "Ready");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centres are rounded to whole pixels, so each coordinate may be off by one. The sum of both
    // differences may therefore reach 2.
    EXPECT_LE((m_frame->geometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(Shell, StartsWithTheFileNamedOnTheCommandLine) {
    // The fixture's directory exists from construction, so the file can be written before the
    // application starts. The header's 640 and 480 are the sizes checked below.
    const QString path = WriteFile("empty.zrv", EmptyDrawing());
    Start({path.toStdString()});
    ASSERT_TRUE(m_bStarted);
    CZarvoDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "empty.zrv");
    EXPECT_EQ(doc->m_nWidth, 640);
    EXPECT_EQ(doc->m_nHeight, 480);
    // Opening from the command line has to count the document and show the bar and menus just as
    // File New does.
    EXPECT_EQ(m_frame->m_nOpenDocs, 1);
    EXPECT_TRUE(ObjectsBarShown());
    EXPECT_TRUE(m_frame->IsDocumentMenuShown());
}

TEST_F(Shell, UnreadableFileOnTheCommandLineEndsStartUp) {
    QString caption;
    ModalScript script;
    // This box appears while InitInstance is still running. Without the script, Start would wait
    // in the box's loop.
    script.Then([&](QWidget* w) {
        caption = w->windowTitle();
        PressEnter(w);
    });
    Start({m_dir.filePath("missing.zrv").toStdString()});
    EXPECT_FALSE(m_bStarted);
    EXPECT_EQ(caption, "Zarvo");
    // After a refused start the application object still exists, so its document list can be read.
    // The frame is deliberately not used here.
    EXPECT_TRUE(m_app->GetDocManager()->Documents().empty());
}

TEST_F(Shell, FileNewWithEnterMakesA640x480Zarvo1) {
    Start();
    // Set to null by Qt when the dialog is destroyed, which the check near the end uses to show
    // that the dialog does not linger.
    QPointer<QWidget> sizeDialog;
    ModalScript script;
    script.Then([&](QWidget* w) {
        sizeDialog = w;
        EXPECT_EQ(w->windowTitle(), "Enter Document Size");
        EXPECT_EQ(Edit(w, IDC_DOC_WIDTH)->text(), "640");
        EXPECT_EQ(Edit(w, IDC_DOC_HEIGHT)->text(), "480");
        PressEnter(w);
    });
    // Goes through the accelerator rather than Command, so the key binding is tested too. Start
    // has already made the frame the active window.
    QTest::keyClick(m_frame, Qt::Key_N, Qt::ControlModifier);
    Settle();
    CZarvoDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Zarvo1");
    EXPECT_EQ(doc->m_nWidth, 640);
    EXPECT_EQ(doc->m_nHeight, 480);
    EXPECT_EQ(m_frame->MDIGetActive()->windowTitle(), "Zarvo1");
    // The document window is 800 by 600 whatever the canvas size. SizeDialog checks the same for a
    // 1 by 2048 canvas.
    EXPECT_EQ(m_frame->MDIGetActive()->size(), QSize(800, 600));
    EXPECT_EQ(m_frame->windowTitle(), "Zarvo - Zarvo1");
    EXPECT_TRUE(m_frame->IsDocumentMenuShown());
    EXPECT_TRUE(sizeDialog.isNull());
    // A second document shows that the number in the title goes up while the first one is still
    // open.
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Zarvo2");
}

// The sizes are kept as text because some cases, such as "abc", are not numbers at all.
struct SizeCase {
    const char* width;
    const char* height;
    unsigned refocused;  ///< the edit the refusal puts the focus in; 0 when accepted
};

class SizeDialog : public Shell, public ::testing::WithParamInterface<SizeCase> {};

// An accepted case needs one script step. A refused one needs three: fill in and press OK, dismiss
// the report, then look at the dialog that is still open and cancel it.
TEST_P(SizeDialog, RefusesOutOfRangeAndNonNumbersHeightFirst) {
    const SizeCase c = GetParam();
    Start();
    QString reportCaption;
    QString focused;
    bool stillOpen = false;
    ModalScript script;
    script.Then([&](QWidget* w) {
        TypeInto(w, IDC_DOC_WIDTH, c.width);
        TypeInto(w, IDC_DOC_HEIGHT, c.height);
        // A refusal opens its message box inside this click. The script can still answer it,
        // because steps run outside the polling timer.
        Button(w, IDOK)->click();
    });
    if (c.refocused) {
        script.Then([&](QWidget* box) {
            reportCaption = box->windowTitle();
            PressEnter(box);
        });
        script.Then([&](QWidget* w) {
            stillOpen = w->isVisible();
            // The focused control is read before Cancel is clicked, since the click would move on
            // from the state being tested.
            QWidget* f = w->focusWidget();
            focused = f ? f->objectName() : QString();
            Button(w, IDCANCEL)->click();
        });
    }
    Command(ID_FILE_NEW);
    // Fails when fewer windows came up than the case expects, for example when a bad size was
    // accepted without a report.
    EXPECT_TRUE(script.Done());
    if (c.refocused) {
        EXPECT_EQ(reportCaption, "Zarvo");
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(focused, QStringLiteral("IDC_%1").arg(c.refocused));
        EXPECT_EQ(ActiveDoc(), nullptr);
    } else {
        ASSERT_NE(ActiveDoc(), nullptr);
        EXPECT_EQ(ActiveDoc()->m_nWidth, QByteArray(c.width).toInt());
        EXPECT_EQ(ActiveDoc()->m_nHeight, QByteArray(c.height).toInt());
        EXPECT_EQ(m_frame->MDIGetActive()->size(), QSize(800, 600));
    }
}

// Either side may be 1 to 2048: 0 and 2049 are refused just outside the range, and the two
// extremes are accepted. In the case "0" with "abc" both are wrong and the focus goes to the
// height, which shows that height is checked first.
INSTANTIATE_TEST_SUITE_P(Cases, SizeDialog,
                         ::testing::Values(SizeCase{"0", "480", IDC_DOC_WIDTH}, SizeCase{"2049", "480", IDC_DOC_WIDTH},
                                           SizeCase{"abc", "480", IDC_DOC_WIDTH}, SizeCase{"-5", "480", IDC_DOC_WIDTH},
                                           SizeCase{"0", "abc", IDC_DOC_HEIGHT}, SizeCase{"640", "2049", IDC_DOC_HEIGHT},
                                           SizeCase{"1", "2048", 0}, SizeCase{"2048", "2048", 0}));

TEST_F(Shell, CancelledSizeDialogMakesNothing) {
    Start();
    ModalScript script;
    script.Then([](QWidget* w) {
        TypeInto(w, IDC_DOC_WIDTH, "100");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    Command(ID_FILE_NEW);
    EXPECT_EQ(ActiveDoc(), nullptr);
    // The typed 100 must not reach the frame's stored width, which still holds the default that
    // the next dialog starts from.
    EXPECT_EQ(m_frame->m_nNewDocWidth, 640);
    Settle();
    EXPECT_EQ(m_frame->m_nOpenDocs, 0);
}

TEST_F(Shell, RectangleDrawnWithTheMouseIsSavedByteForByte) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    CShape* shape = DrawRectangle(QPoint(100, 100), QPoint(200, 150));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(ActiveDoc()->m_shapes.GetCount(), 1);

    const QString path = m_dir.filePath("rect.zrv");
    ModalScript script;
    // The document has no path yet, so Save brings up the file dialog. The name is typed over the
    // selected text, and Enter goes to the name box to confirm it. A failed assertion leaves only
    // this step.
    script.Then([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, path);
        PressEnter(name);
    });
    ASSERT_TRUE(Command(ID_FILE_SAVE));
    EXPECT_TRUE(script.Done());
    // The title changes only if the save went through, so the document's last error is printed to
    // explain a mismatch.
    EXPECT_EQ(ActiveDoc()->GetTitle(), "rect.zrv") << ActiveDoc()->GetLastError();
    EXPECT_FALSE(ActiveDoc()->IsModified());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Four 4-byte words and one single byte, as grouped in the hex string below: 4 * 4 + 1 = 17.
    constexpr int kHeader = 17;
    // The vertices start at byte 32 of the record, and each of the four takes two 4-byte floats:
    // 32 + 4 * 8 = 64.
    constexpr int kRectangleRecord = 64;
    ASSERT_EQ(bytes.size(), kHeader + kRectangleRecord);
    // The same header as EmptyDrawing except for the third word, which now counts one shape.
    EXPECT_EQ(bytes.left(kHeader), QByteArray::fromHex("80020000" "E0010000" "01000000" "FFFFFF00" "01"));
    const QByteArray record = bytes.mid(kHeader);
    EXPECT_EQ(record.left(4), QByteArray::fromHex("03000000"));       // rectangle
    EXPECT_EQ(record.mid(4, 8), QByteArray(8, '\0'));                 // angle 0
    EXPECT_EQ(record.mid(24, 8), QByteArray::fromHex("0100000004000000"));  // Solid, 4 vertices
    // A multiset ignores which corner is written first or in what direction, yet still fails when
    // one corner appears twice and another is missing.
    std::multiset<std::pair<float, float>> corners;
    for (int i = 0; i < 4; ++i) {
        float xy[2];
        // Copied rather than cast, as the bytes need not be aligned for a float. For i = 3 the
        // offset is 56, so the last pair ends exactly at byte 64. The floats are read in the
        // host's own byte order.
        std::memcpy(xy, record.constData() + 32 + 8 * i, sizeof xy);
        corners.insert({xy[0], xy[1]});
    }
    // The corners come back as the exact canvas points dragged, so the y flip in ClientOf and the
    // view's own mapping cancel out.
    const std::multiset<std::pair<float, float>> expected{{100, 100}, {200, 100}, {200, 150}, {100, 150}};
    EXPECT_EQ(corners, expected);
}

TEST_F(Shell, OneEditAndItsUndoDriveUndoRedoAndSave) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_FALSE(Enabled(ID_FILE_SAVE));
    EXPECT_TRUE(Enabled(ID_FILE_SAVE_AS));
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    ASSERT_NE(DrawRectangle(QPoint(50, 50), QPoint(120, 90)), nullptr);
    EXPECT_TRUE(Enabled(ID_FILE_SAVE));
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ActiveDoc()->m_shapes.GetCount(), 0);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    // Undoing the only edit brings the document back to its unmodified state, so there is nothing
    // left to save.
    EXPECT_FALSE(Enabled(ID_FILE_SAVE));
    EXPECT_TRUE(Enabled(ID_EDIT_REDO));
    // A disabled command cannot be issued, by key either.
    Key(Qt::Key_S, Qt::ControlModifier);
    // A save would have given the document a path. There is no ModalScript here, so a file dialog
    // would leave the key press waiting in its loop.
    EXPECT_TRUE(ActiveDoc()->GetPathName().empty());
}

TEST_F(Shell, ObjectsBarFollowsTheOpenDocuments) {
    Start();
    CZarvoDoc* first = NewDrawing();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ObjectsBarShown());
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(m_frame->m_nOpenDocs, 2);
    // Neither document has been edited, so closing asks nothing and no script is needed.
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(m_frame->m_nOpenDocs, 1);
    EXPECT_TRUE(ObjectsBarShown());
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(m_frame->m_nOpenDocs, 0);
    EXPECT_FALSE(ObjectsBarShown());
    EXPECT_FALSE(m_frame->IsDocumentMenuShown());

    // A user's hiding the bar outlasts further documents, until all are closed again.
    ASSERT_NE(NewDrawing(), nullptr);
    Command(ID_VIEW_OBJECTS);
    EXPECT_FALSE(ObjectsBarShown());
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_FALSE(ObjectsBarShown());
    // The check mark is only as fresh as the last update, so the action is refreshed before it is
    // read.
    m_frame->UpdateAction(ID_VIEW_OBJECTS);
    EXPECT_FALSE(m_frame->CommandAction(ID_VIEW_OBJECTS)->isChecked());
}

TEST_F(Shell, FailedOpenLeavesNothingBehind) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    CZarvoDoc* kept = ActiveDoc();
    // Announces one shape of kind 9: the loader asks whether to go on; No abandons.
    const QString path = WriteFile("bad.zrv", QByteArray::fromHex("80020000" "E0010000" "01000000" "FFFFFF00" "01" "09000000"));
    ModalScript script;
    // Two windows come up in a fixed order, the report and then the question, so the order of the
    // steps matters.
    script.Then([](QWidget* w) { PressEnter(w); });  // the factory's report
    script.Then([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    // Calls the application directly instead of going through the file dialog, which keeps the
    // script to the two windows that the damaged file causes.
    EXPECT_EQ(m_app->OpenDocumentFile(path.toStdString()), nullptr);
    Settle();
    // The document, its window and the open count are kept separately, so each is checked for a
    // leftover from the abandoned load.
    EXPECT_EQ(m_app->GetDocManager()->Documents().size(), 1u);
    EXPECT_EQ(m_frame->ChildFrames().size(), 1u);
    EXPECT_EQ(m_frame->m_nOpenDocs, 1);
    EXPECT_EQ(ActiveDoc(), kept);
}

TEST_F(Shell, BackgroundAndShapePopupMenus) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    CZarvoDoc* doc = ActiveDoc();
    QStringList texts;
    bool checked = false;
    // Arms a timer that answers the next popup menu. It has to be called before the right click,
    // because the menu may hold control until it is closed. The lambda runs later, so it copies
    // the wanted text and takes the rest by reference.
    auto pick = [&](const QString& wanted) {
        QTimer::singleShot(kSettleMs, [&, wanted] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            texts.clear();
            for (QAction* a : menu->actions()) {
                texts << a->text();
                // Read before the item is triggered, so this is the mark the user saw and not the
                // state after the toggle.
                if (a->text() == wanted) checked = a->isChecked();
            }
            for (QAction* a : menu->actions())
                if (a->text() == wanted) menu->setActiveAction(a);
            // Enter triggers the item just made active. If no item had the wanted text, the
            // document would stay as it was and the checks below would fail.
            QTest::keyClick(menu, Qt::Key_Return);
        });
    };
    const bool wasTransparent = doc->m_bTransparent;
    pick("Transparent Background");
    // The document has no shapes yet, so this point can only bring up the background menu.
    QTest::mousePress(ActiveViewWidget(), Qt::RightButton, {}, ClientOf(300, 300));
    QTest::mouseRelease(ActiveViewWidget(), Qt::RightButton, {}, ClientOf(300, 300));
    Settle();
    EXPECT_EQ(texts, (QStringList{"Transparent Background", "Select Bkgnd. Color"}));
    EXPECT_EQ(checked, wasTransparent);
    EXPECT_NE(doc->m_bTransparent, wasTransparent);

    ASSERT_NE(DrawRectangle(QPoint(100, 100), QPoint(200, 150)), nullptr);
    pick("Delete");
    // (150, 100) is the middle of the rectangle's lower edge, so the click hits the shape and
    // brings up its menu instead. Separators appear in the list as empty strings.
    QTest::mousePress(ActiveViewWidget(), Qt::RightButton, {}, ClientOf(150, 100));
    QTest::mouseRelease(ActiveViewWidget(), Qt::RightButton, {}, ClientOf(150, 100));
    Settle();
    EXPECT_EQ(texts, (QStringList{"Properties", "", "Bring To Front", "Send To Back", "", "Delete"}));
    EXPECT_EQ(doc->m_shapes.GetCount(), 0);
}

TEST_F(Shell, PropertiesByDoubleClickChangeAndUndo) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    CShape* shape = DrawRectangle(QPoint(100, 100), QPoint(200, 150));
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(Command(ID_TOOL_SELECT));
    // The middle of the edge running from (100, 100) to (200, 100), used for both the selecting
    // click and the double click.
    const QPoint onEdge = ClientOf(150, 100);
    QTest::mouseClick(ActiveViewWidget(), Qt::LeftButton, {}, onEdge);
    Settle();
    QString caption;
    ModalScript script;
    script.Then([&](QWidget* w) {
        caption = w->windowTitle();
        TypeInto(w, IDC_ANGLE, "45");
        Button(w, IDOK)->click();
    });
    // The Properties dialog opens from this event, so the script above must already be in place.
    QTest::mouseDClick(ActiveViewWidget(), Qt::LeftButton, {}, onEdge);
    Settle();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(caption, "Properties");
    // The change and its undo are both read through the same pointer, so this test needs them to
    // alter the shape in place rather than swap in another object.
    EXPECT_DOUBLE_EQ(shape->m_dAngle, 45.0);
    ASSERT_TRUE(Command(ID_EDIT_UNDO));
    EXPECT_DOUBLE_EQ(shape->m_dAngle, 0.0);
}

TEST_F(Shell, ClosingAModifiedDocumentAsksToSave) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(DrawRectangle(QPoint(10, 10), QPoint(60, 40)), nullptr);
    QString question;
    // This script stays alive beside the second one below. Its queue is empty by then, so it
    // ignores the next box. Two scripts with steps left would both act on the same window.
    ModalScript cancel;
    cancel.Then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        question = box->text();
        box->button(QMessageBox::Cancel)->click();
    });
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(question, "Save changes to Zarvo1?");
    ASSERT_NE(ActiveDoc(), nullptr);

    ModalScript no;
    no.Then([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::No)->click(); });
    // Closes the window directly instead of by command, so both ways of closing are shown to ask.
    // No then discards the edit.
    m_frame->MDIGetActive()->close();
    Settle();
    EXPECT_EQ(ActiveDoc(), nullptr);
    EXPECT_EQ(m_frame->m_nOpenDocs, 0);
}

TEST_F(Shell, CommandsNobodyAnswersAreDisabled) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    // Checked with a document open, so these are not disabled merely for want of one.
    for (unsigned id : {ID_VIEW_TOOLS, ID_FILE_MRU_FILE1, ID_NEXT_PANE, ID_PREV_PANE}) EXPECT_FALSE(Enabled(id)) << id;
    for (unsigned id : {ID_VIEW_OBJECTS, ID_FILE_SAVE_SCREENSHOT, ID_WINDOW_NEW, ID_FILE_PRINT}) EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(Shell, NewWindowGivesASecondViewOnTheSameDocument) {
    Start();
    CZarvoDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Command(ID_WINDOW_NEW));
    EXPECT_EQ(ActiveDoc(), doc);
    EXPECT_EQ(m_frame->ChildFrames().size(), 2u);
    EXPECT_EQ(m_frame->MDIGetActive()->windowTitle(), "Zarvo1:2");
    // The count is of documents, not windows, so a second view leaves it at 1.
    EXPECT_EQ(m_frame->m_nOpenDocs, 1);
    m_frame->MDIGetActive()->close();
    Settle();
    EXPECT_EQ(m_frame->ChildFrames().size(), 1u);
    // The ":2" numbering goes away again once a single window is left on the document.
    EXPECT_EQ(m_frame->MDIGetActive()->windowTitle(), "Zarvo1");
    EXPECT_EQ(m_frame->m_nOpenDocs, 1);
}

}  // namespace

namespace {

// What a printed page shows: the canvas at its own size, in the document's colours,
// without the grey surround, handles or the rubber band.
TEST_F(Shell, PrintedPageShowsTheCanvasAlone) {
    Start();
    CZarvoDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(DrawRectangle(QPoint(100, 100), QPoint(200, 150)), nullptr);
    // Makes sure the screen view has handles to draw. Otherwise their absence from the page would
    // prove nothing.
    ASSERT_EQ(ActiveView()->m_nState, STATE_SELECTED);  // handles on screen
    doc->m_bTransparent = false;
    // Green differs from both the surround and the red fill, so each sampled pixel can only match
    // one of them.
    doc->m_crBackground = RGB(0, 255, 0);

    const QImage page = m_frame->MDIGetActive()->PageImage();
    ASSERT_EQ(page.size(), QSize(640, 480));
    // Canvas y runs up from the bottom row and image y down from the top. Canvas y 0 is image row
    // 479, and 240 is row 239.
    const auto at = [&](int x, int canvasY) { return page.pixelColor(x, 480 - 1 - canvasY); };
    EXPECT_EQ(at(5, 240), QColor(0, 255, 0));       // paper, not the grey surround
    EXPECT_EQ(at(150, 125), QColor(255, 0, 0));     // the rectangle's red fill
    // Three pixels left of the rectangle's left edge, near its lower corner, so the fill does not
    // cover this point.
    EXPECT_EQ(at(97, 103), QColor(0, 255, 0));      // where a handle would be: paper
    EXPECT_EQ(doc->GetViews().size(), 1u);          // the page's own view is gone again
}

}  // namespace

namespace {

/// A menu as its items read: "text id", "-" for a separator, "text{...}" for a submenu.
QStringList Describe(const QMenu* menu) {
    // Calls itself for submenus, so nesting of any depth ends up in one string. The id comes from
    // the action's "zarvoCommand" property and reads as 0 if the property is missing. A Help menu
    // comes out as "Help{About 57664}", with the real texts in place.
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) out << QStringLiteral("-");
        else if (a->menu()) out << a->text() + "{" + Describe(a->menu()).join(QStringLiteral(", ")) + "}";
        else out << QStringLiteral("%1 %2").arg(a->text()).arg(a->property("zarvoCommand").toUInt());
    }
    return out;
}

QStringList DescribeBar(const QMenuBar* bar) {
    QStringList out;
    // Expects each top-level entry to have a menu, since Describe reads it without checking.
    for (QAction* a : bar->actions()) out << a->text() + "{" + Describe(a->menu()).join(QStringLiteral(", ")) + "}";
    return out;
}

/// The commands of a menu resource that start grayed, depth first.
std::set<unsigned> GrayedAtStart(const MenuResource& menu) {
    // Returned as a set, so the order in the resource does not matter and an id grayed in two
    // places counts once.
    std::set<unsigned> out;
    for (const MenuResource& item : menu.items) {
        if (item.grayed) out.insert(item.id);
        const std::set<unsigned> inner = GrayedAtStart(item);
        out.insert(inner.begin(), inner.end());
    }
    return out;
}

TEST_F(Shell, MenuBarsReadAsTheResourcesGiveThem) {
    Start();
    // Both menu bars end with this same menu, so it is written once and appended to each expected
    // list.
    const QStringList help{"&Help{&About Zarvo... 57664}"};
    EXPECT_EQ(DescribeBar(m_frame->menuBar()),
              QStringList({"&File{&New\tCtrl+N 57600, &Open...\tCtrl+O 57601, -, Recent File 57616, -, &Close 57602, "
                           "E&xit 57665}",
                           "&View{&Toolbars{Standard 131}, &Status Bar 59393}"}) +
                  help);
    // Opening a document swaps the whole bar for another one, which is why the full description is
    // compared again.
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(DescribeBar(m_frame->menuBar()),
              QStringList({"&File{&New\tCtrl+N 57600, &Open...\tCtrl+O 57601, &Close 57602, &Save\tCtrl+S 57603, "
                           "Save &As... 57604, &Export... 153, -, Recent File 57616, -, E&xit 57665, Save Screenshot 146}",
                           "&Edit{&Undo\tCtrl+Z 57643, &Redo\tCtrl+Y 57644, -, Cu&t\tCtrl+X 57635, &Copy\tCtrl+C 57634, "
                           "&Paste\tCtrl+V 57637, &Delete\tDel 32775, -, Select &All\tCtrl+A 32776}",
                           "&View{&Toolbars{Standard 131, Objects 132, Tools 133}, &Status Bar 59393}",
                           "&Window{&New Window 57648, &Cascade 57650, &Tile 57651, &Arrange Icons 57649}"}) +
                  help);
    // Reads the resource data, not the live menus, whose enabled states change as soon as they are
    // updated.
    EXPECT_EQ(GrayedAtStart(*FindMenu(IDR_MAINFRAME)), (std::set<unsigned>{ID_FILE_MRU_FILE1}));
    EXPECT_EQ(GrayedAtStart(*FindMenu(IDR_ZARVOTYPE)),
              (std::set<unsigned>{ID_FILE_MRU_FILE1, ID_FILE_SAVE_SCREENSHOT, ID_VIEW_OBJECTS, ID_VIEW_TOOLS}));
}

TEST_F(Shell, OpeningAMenuDecidesEnablingAndCheckMarks) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    QMenu* view = nullptr;
    for (QAction* a : m_frame->menuBar()->actions())
        if (a->text() == "&View") view = a->menu();
    ASSERT_NE(view, nullptr);
    QMenu* toolbars = view->actions().front()->menu();
    ASSERT_NE(toolbars, nullptr);
    // What a menu shows when it opens, whatever the resource said at the start.
    auto opened = [&](QMenu* menu, unsigned id) {
        // Only the signal is sent, so the menu never pops up and needs no answer. The update tied
        // to it must have run by the time emit returns, because the action is read on the next
        // line.
        emit menu->aboutToShow();
        QAction* a = m_frame->CommandAction(id);
        // The mark counts only for checkable actions, so an item that cannot be checked reads as
        // unmarked.
        return std::make_pair(a->isEnabled(), a->isCheckable() && a->isChecked());
    };
    EXPECT_EQ(opened(toolbars, ID_VIEW_STANDARD), std::make_pair(true, true));
    EXPECT_EQ(opened(toolbars, ID_VIEW_OBJECTS), std::make_pair(true, true));
    EXPECT_EQ(opened(toolbars, ID_VIEW_TOOLS), std::make_pair(false, false));
    EXPECT_EQ(opened(view, ID_VIEW_STATUS_BAR), std::make_pair(true, true));
    Command(ID_VIEW_STANDARD);
    EXPECT_FALSE(m_frame->m_standardBar.IsWindowVisible());
    EXPECT_EQ(opened(toolbars, ID_VIEW_STANDARD), std::make_pair(true, false));
    Command(ID_VIEW_STANDARD);
    EXPECT_TRUE(m_frame->m_standardBar.IsWindowVisible());
    Command(ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(m_frame->m_statusBar.IsWindowVisible());
    EXPECT_EQ(opened(view, ID_VIEW_STATUS_BAR), std::make_pair(true, false));
}

/// A bar's commands in order, 0 for a separator.
std::vector<unsigned> ButtonsOf(const CToolBar& bar) {
    std::vector<unsigned> out;
    // Reads the same "zarvoCommand" property as Describe, so menus and bars are checked against
    // one set of ids.
    for (QAction* a : bar.Bar()->actions()) out.push_back(a->isSeparator() ? 0 : a->property("zarvoCommand").toUInt());
    return out;
}

TEST_F(Shell, ToolBarsAndStatusBar) {
    Start();
    // The separators are part of the comparison, so moving one between buttons fails the test as
    // well.
    EXPECT_EQ(ButtonsOf(m_frame->m_standardBar),
              (std::vector<unsigned>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
                                     0, ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_APP_ABOUT}));
    EXPECT_EQ(ButtonsOf(m_frame->m_objectsBar),
              (std::vector<unsigned>{ID_TOOL_SELECT, 0, ID_TOOL_LINE, ID_TOOL_POLYLINE, 0, ID_TOOL_RECTANGLE,
                                     ID_TOOL_POLYGON, ID_TOOL_ELLIPSE}));
    for (const CToolBar* bar : {&m_frame->m_standardBar, &m_frame->m_objectsBar}) {
        EXPECT_EQ(m_frame->toolBarArea(bar->Bar()), Qt::TopToolBarArea);
        EXPECT_EQ(bar->Bar()->iconSize(), QSize(16, 15));
    }
    // The message pane takes the free width, left of the three indicators.
    const auto panes = m_frame->m_statusBar.Bar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    // The message pane and three indicators. Only direct children are searched, so labels nested
    // deeper do not count.
    ASSERT_EQ(panes.size(), 4);
    const QLabel* message = panes.front();
    EXPECT_EQ(message->text(), "Ready");
    for (const QLabel* pane : panes.mid(1)) {
        EXPECT_LT(message->geometry().right(), pane->geometry().left());
        EXPECT_GT(message->width(), pane->width());
    }

    // A tool button shows its prompt while the pointer is over it, and "Ready" again after.
    ASSERT_NE(NewDrawing(), nullptr);
    QWidget* button = m_frame->m_objectsBar.Bar()->widgetForAction(m_frame->CommandAction(ID_TOOL_POLYLINE));
    ASSERT_NE(button, nullptr);
    // Sends the event that Qt uses for a hover tip, so the test does not depend on where the real
    // pointer is.
    QStatusTipEvent over(m_frame->CommandAction(ID_TOOL_POLYLINE)->statusTip());
    QApplication::sendEvent(button, &over);
    EXPECT_EQ(m_frame->m_statusBar.MessageText(), "Draw a poliline");
    // An empty tip is what Qt sends when the pointer leaves, and the bar must then fall back to
    // its idle text.
    QStatusTipEvent away{QString()};
    QApplication::sendEvent(button, &away);
    EXPECT_EQ(m_frame->m_statusBar.MessageText(), "Ready");
}

struct KeyCase {
    const char* keys;
    unsigned command;
};

TEST_F(Shell, AcceleratorTableIsTheOnlySourceOfKeys) {
    const std::vector<KeyCase> table = {
        {"Ctrl+N", ID_FILE_NEW},        {"Ctrl+O", ID_FILE_OPEN},         {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+P", ID_FILE_PRINT},      {"Ctrl+Z", ID_EDIT_UNDO},         {"Alt+Backspace", ID_EDIT_UNDO},
        {"Ctrl+Y", ID_EDIT_REDO},       {"Ctrl+X", ID_EDIT_CUT},          {"Shift+Del", ID_EDIT_CUT},
        {"Ctrl+C", ID_EDIT_COPY},       {"Ctrl+Ins", ID_EDIT_COPY},       {"Ctrl+V", ID_EDIT_PASTE},
        {"Shift+Ins", ID_EDIT_PASTE},   {"Del", ID_EDIT_DELETE},          {"Ctrl+A", ID_EDIT_SELECT_ALL},
        {"F6", ID_NEXT_PANE},           {"Shift+F6", ID_PREV_PANE},
    };
    Start();
    // A multiset of key and command, so a command may have several keys while a binding registered
    // twice still shows up as a difference.
    std::multiset<std::pair<QString, unsigned>> expected;
    // Both sides pass through QKeySequence and its portable text, so spellings such as "Del" or
    // "Ins" in the table cannot cause a false mismatch.
    for (const KeyCase& k : table)
        expected.insert({QKeySequence(QString::fromLatin1(k.keys)).toString(QKeySequence::PortableText), k.command});
    std::multiset<std::pair<QString, unsigned>> actual;
    // Goes through the frame's whole set of command actions, so a shortcut missing from the table
    // fails the test just as a missing one does.
    for (const auto& [id, action] : m_frame->CommandActions())
        for (const QKeySequence& key : action->shortcuts())
            actual.insert({key.toString(QKeySequence::PortableText), id});
    EXPECT_EQ(actual, expected);
}

TEST_F(Shell, PaneKeysDoNothing) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    // Despite its name, this holds the window opened first. The one opened next is active when the
    // keys are pressed, and switching between them is what must not happen.
    CMDIChildWnd* second = m_frame->MDIGetActive();
    ASSERT_NE(NewDrawing(), nullptr);
    CMDIChildWnd* active = m_frame->MDIGetActive();
    ASSERT_NE(active, second);
    const CZarvoView* view = ActiveView();
    const auto state = view->m_nState;
    Key(Qt::Key_F6, Qt::NoModifier);
    Key(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(m_frame->MDIGetActive(), active);
    EXPECT_EQ(ActiveView(), view);
    EXPECT_EQ(view->m_nState, state);
    EXPECT_EQ(m_frame->ChildFrames().size(), 2u);
}

// An empty prompt is still compared and must be empty in the application. An empty tip means the
// tool tip is not checked.
struct PromptCase {
    unsigned command;
    const char* prompt;
    const char* tip;
};

class CommandPrompts : public Shell, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(CommandPrompts, ComeFromTheStringTable) {
    const PromptCase c = GetParam();
    Start();
    QAction* action = m_frame->CommandAction(c.command);
    EXPECT_EQ(action->statusTip(), QString::fromUtf8(c.prompt));
    // QAction falls back to the item's own text when no tool tip is set, so an empty tip could not
    // be compared directly.
    if (*c.tip) {
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.tip));
    }
}

// Texts are compared letter for letter, "poliline" included. A change to a string in the resources
// needs the same change here.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandPrompts,
    ::testing::Values(
        PromptCase{ID_VIEW_STANDARD, "Show or hide the Standard toolbar", "Toggle ToolBar"},
        PromptCase{ID_TOOL_LINE, "Draw a line", "Line"},
        PromptCase{ID_TOOL_POLYLINE, "Draw a poliline", "Poliline"},
        PromptCase{ID_TOOL_RECTANGLE, "Draw a rectangle", "Rectangle"},
        PromptCase{ID_TOOL_SELECT, "Allows selection of objects in the canvas", "Select mode"},
        PromptCase{ID_TOOL_POLYGON, "Draw a polygon", "Polygon"},
        PromptCase{ID_TOOL_ELLIPSE, "Draw an ellipse", "Ellipse"},
        PromptCase{ID_FILE_NEW, "Create a new document", "New"},
        PromptCase{ID_FILE_OPEN, "Open an existing document", "Open"},
        PromptCase{ID_FILE_CLOSE, "Close the active document", "Close"},
        PromptCase{ID_FILE_SAVE, "Save the active document", "Save"},
        PromptCase{ID_FILE_SAVE_AS, "Save the active document with a new name", "Save As"},
        PromptCase{ID_FILE_PRINT, "Print the active document", "Print"},
        PromptCase{ID_FILE_MRU_FILE1, "Open this document", ""},
        PromptCase{ID_EDIT_COPY, "Copy the selection and put it on the Clipboard", "Copy"},
        PromptCase{ID_EDIT_CUT, "Cut the selection and put it on the Clipboard", "Cut"},
        PromptCase{ID_EDIT_PASTE, "Insert Clipboard contents", "Paste"},
        PromptCase{ID_EDIT_UNDO, "Undo the last action", "Undo"},
        PromptCase{ID_EDIT_REDO, "Redo the previously undone action", "Redo"},
        PromptCase{ID_WINDOW_NEW, "Open another window for the active document", "New Window"},
        PromptCase{ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window", "Arrange Icons"},
        PromptCase{ID_WINDOW_CASCADE, "Arrange windows so they overlap", "Cascade Windows"},
        PromptCase{ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles", "Tile Windows"},
        PromptCase{ID_APP_ABOUT, "Display program information, version number and copyright", "About"},
        PromptCase{ID_APP_EXIT, "Quit the application; prompts to save documents", "Exit"},
        PromptCase{ID_NEXT_PANE, "Switch to the next window pane", "Next Pane"},
        PromptCase{ID_PREV_PANE, "Switch back to the previous window pane", "Previous Pane"},
        PromptCase{ID_VIEW_STATUS_BAR, "Show or hide the status bar", "Toggle StatusBar"},
        PromptCase{ID_VIEW_OBJECTS, "", ""}, PromptCase{ID_VIEW_TOOLS, "", ""},
        PromptCase{ID_FILE_SAVE_SCREENSHOT, "", ""}, PromptCase{ID_EDIT_DELETE, "", ""},
        PromptCase{ID_EDIT_SELECT_ALL, "", ""}));

// Reads the string table only, so it does without the Shell fixture and starts no application
// object.
TEST(StringTable, TitlesTemplateAndIndicators) {
    EXPECT_EQ(LoadString(IDR_MAINFRAME), "Zarvo");
    EXPECT_EQ(LoadString(AFX_IDS_APP_TITLE), "Zarvo");
    EXPECT_EQ(LoadString(AFX_IDS_IDLEMESSAGE), "Ready");
    // The fields are separated by newlines and found by position, so the empty ones have to stay.
    // This string has seven, of which the first, fourth and fifth are empty.
    EXPECT_EQ(LoadString(IDR_ZARVOTYPE), "\nZarvo\nZarvo\n\n\nZarvo.Document\nZarvo.Document");
    EXPECT_EQ(LoadString(ID_INDICATOR_CAPS), "CAP");
    EXPECT_EQ(LoadString(ID_INDICATOR_NUM), "NUM");
    EXPECT_EQ(LoadString(ID_INDICATOR_SCRL), "SCRL");
    const std::vector<std::pair<unsigned, const char*>> windowMenu = {
        {61184, "Change the window size"},
        {61185, "Change the window position"},
        {61186, "Reduce the window to an icon"},
        {61187, "Enlarge the window to full size"},
        {61188, "Switch to the next document window"},
        {61189, "Switch to the previous document window"},
        {61190, "Close the active window and prompts to save the documents"},
        {61202, "Restore the window to normal size"},
        {61203, "Activate Task List"},
        {61215, "Activate this window"},
    };
    for (const auto& [id, text] : windowMenu) EXPECT_EQ(LoadString(id), text) << id;
    // Fifteen ids that follow 57616, the recent-file item whose prompt is checked in the table
    // above. They share its text.
    for (unsigned id = 57617; id <= 57631; ++id) EXPECT_EQ(LoadString(id), "Open this document") << id;
}

TEST_F(Shell, TimerStartsAtTheFirstDocumentAndNeverStops) {
    Start();
    EXPECT_EQ(m_frame->m_nTimerId, 0u);
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(m_frame->m_nTimerId, CMainFrame::kFrameTimerId);
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(m_frame->m_nOpenDocs, 0);
    // The id stays set although no document is left, which shows that closing the last one does
    // not stop the timer.
    EXPECT_EQ(m_frame->m_nTimerId, CMainFrame::kFrameTimerId);
    // Hidden by the user, the bar comes back with the first document after all were closed.
    ASSERT_NE(NewDrawing(), nullptr);
    Command(ID_VIEW_OBJECTS);
    EXPECT_FALSE(ObjectsBarShown());
    Command(ID_FILE_CLOSE);
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_TRUE(ObjectsBarShown());
    EXPECT_EQ(m_frame->m_nTimerId, CMainFrame::kFrameTimerId);
}

TEST_F(Shell, FileOpenNeverShowsTheSizeDialog) {
    Start();
    QString seen;
    bool isFileDialog = false;
    ModalScript script;
    script.Then([&](QWidget* w) {
        // Kept only so that a failure can name the window that came up instead of a file dialog.
        seen = w->windowTitle();
        isFileDialog = qobject_cast<QFileDialog*>(w) != nullptr;
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // Returns once Escape has closed the dialog, so the checks below need no further wait.
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(isFileDialog) << seen.toStdString();
    EXPECT_EQ(ActiveDoc(), nullptr);
    EXPECT_EQ(m_frame->m_nOpenDocs, 0);
    EXPECT_FALSE(ObjectsBarShown());
}

/// The dialog's tab stops from its focused control on, in the order Tab visits them.
QStringList TabOrder(QWidget* dialog) {
    QStringList out;
    QWidget* start = dialog->focusWidget();
    QWidget* w = start;
    // Ends when Tab comes back to the starting control or when no control has the focus. The limit
    // of 32 stops the loop if the start is never reached again. After a full round the focus is
    // back where it was.
    for (int i = 0; w && i < 32; ++i) {
        out << w->objectName();
        QTest::keyClick(w, Qt::Key_Tab);
        w = dialog->focusWidget();
        if (w == start) break;
    }
    return out;
}

TEST_F(Shell, SizeDialogStartsFreshAfterCancel) {
    Start();
    QStringList shown;
    ModalScript script;
    script.Then([&](QWidget* w) {
        TypeInto(w, IDC_DOC_WIDTH, "100");
        TypeInto(w, IDC_DOC_HEIGHT, "90");
        Button(w, IDCANCEL)->click();
    });
    Command(ID_FILE_NEW);
    // The first script has used its only step and ignores this second dialog, so the two do not
    // compete for it.
    ModalScript again;
    again.Then([&](QWidget* w) {
        // The boxes are read before TabOrder sends its keys. The expected list below therefore
        // starts with the two values and goes on with the four tab stops.
        shown << Edit(w, IDC_DOC_WIDTH)->text() << Edit(w, IDC_DOC_HEIGHT)->text();
        shown << TabOrder(w);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    Command(ID_FILE_NEW);
    EXPECT_EQ(shown, (QStringList{"640", "480", "IDC_1", "IDC_2", "IDC_1025", "IDC_1026"}));
    EXPECT_EQ(ActiveDoc(), nullptr);
}

TEST_F(Shell, AboutBoxShowsTheVersionAndClosesWithOkOrEscape) {
    Start();
    QStringList texts;
    QString caption;
    QString focused;
    ModalScript script;
    script.Then([&](QWidget* w) {
        caption = w->windowTitle();
        // Labels without text, such as one that only holds a picture, are left out of the
        // comparison.
        for (const QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty()) texts << l->text();
        QWidget* f = w->focusWidget();
        focused = f ? f->objectName() : QString();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    ASSERT_TRUE(Command(ID_APP_ABOUT));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(caption, "About Zarvo");
    EXPECT_EQ(texts, (QStringList{"Zarvo Version 1.0", "A vector drawing editor"}));
    EXPECT_EQ(focused, "IDC_1");
    // Shows that Escape really closed the box and that no other modal window is left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Shell, DialogsUseTheTemplatesFontAndTabOrder) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(DrawRectangle(QPoint(100, 100), QPoint(200, 150)), nullptr);
    ASSERT_TRUE(Command(ID_TOOL_SELECT));
    const QPoint onEdge = ClientOf(150, 100);
    QTest::mouseClick(ActiveViewWidget(), Qt::LeftButton, {}, onEdge);
    Settle();
    QStringList order;
    // Starts at 0, so the check for 8 also fails if the dialog never came up.
    int points = 0;
    ModalScript script;
    script.Then([&](QWidget* w) {
        points = w->font().pointSize();
        // Walking the tab stops only moves the focus and changes no value. The dialog is cancelled
        // afterwards, so the rectangle stays as it was.
        order = TabOrder(w);
        Button(w, IDCANCEL)->click();
    });
    QTest::mouseDClick(ActiveViewWidget(), Qt::LeftButton, {}, onEdge);
    Settle();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(points, 8);
    // A solid rectangle: the texture chooser is disabled, so Tab passes it by.
    EXPECT_EQ(order, (QStringList{"IDC_1", "IDC_2", "IDC_1004", "IDC_1005", "IDC_1006", "IDC_1011", "IDC_1012",
                                  "IDC_1013", "IDC_1024"}));
}

}  // namespace

namespace {

TEST_F(Shell, WindowMenuItemsShowTheirPrompts) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    CMDIChildWnd* child = m_frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    QMenu* menu = child->systemMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::pair<QString, QString>> shown;
    // Armed before the menu is shown, as showing it may not return until it is closed. The
    // references stay valid because the test waits below for this lambda to finish.
    QTimer::singleShot(kSettleMs, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(popup, menu);
        for (QAction* a : popup->actions()) {
            if (a->isSeparator() || !a->isEnabled()) continue;
            // Making an item active sends its status tip just as hovering does, so the message is
            // read straight after it.
            popup->setActiveAction(a);
            // The "&" that marks the access key is removed so that the text matches the keys of
            // the expected table.
            shown.emplace_back(QString(a->text()).remove('&'), m_frame->m_statusBar.MessageText());
        }
        popup->close();
    });
    child->showSystemMenu();
    // Waits for both the recorded items and the closed menu, so it works whether or not
    // showSystemMenu returns at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.empty() && !menu->isVisible(); }));
    Settle();
    const std::map<QString, QString> expected = {
        {"Move", "Change the window position"},  {"Size", "Change the window size"},
        {"Minimize", "Reduce the window to an icon"}, {"Maximize", "Enlarge the window to full size"},
        {"Close", "Close the active window and prompts to save the documents"},
    };
    for (const auto& [item, message] : shown) {
        const auto it = expected.find(item);
        // An enabled item that is not in the table must leave the message empty.
        const QString want = it != expected.end() ? it->second : QString();
        EXPECT_EQ(message.toStdString(), want.toStdString()) << item.toStdString();
    }
    // The loop above only checks items that were present, so this catches a menu with too few of
    // them.
    EXPECT_GE(shown.size(), expected.size());
    EXPECT_EQ(m_frame->m_statusBar.MessageText(), "Ready");
}

}  // namespace

namespace {

TEST_F(Shell, ExitAsksForEachModifiedDocumentAndCancelKeepsAll) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(DrawRectangle(QPoint(10, 10), QPoint(60, 40)), nullptr);
    ASSERT_NE(NewDrawing(), nullptr);  // Zarvo2, unmodified
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(DrawRectangle(QPoint(10, 10), QPoint(60, 40)), nullptr);
    QStringList asked;
    // Makes a step that records the question and presses the given button. The button is captured
    // by value because the parameter is gone by the time the step runs.
    auto answer = [&](QMessageBox::StandardButton button) {
        return [&asked, button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            asked << box->text();
            box->button(button)->click();
        };
    };
    ModalScript cancel;
    cancel.Then(answer(QMessageBox::Cancel));
    ASSERT_TRUE(Command(ID_APP_EXIT));
    // A single question was asked: Cancel on the first document ends the exit before Zarvo3 comes
    // up, and all three documents stay open.
    EXPECT_EQ(asked, QStringList{"Save changes to Zarvo1?"});
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_app->GetDocManager()->Documents().size(), 3u);

    asked.clear();
    ModalScript no;
    // Two message boxes come one after the other, so each needs its own step.
    no.Then(answer(QMessageBox::No)).Then(answer(QMessageBox::No));
    ASSERT_TRUE(Command(ID_APP_EXIT));
    // Zarvo2 is missing from the list because it was never edited. The questions follow the order
    // in which the documents were opened.
    EXPECT_EQ(asked, (QStringList{"Save changes to Zarvo1?", "Save changes to Zarvo3?"}));
    EXPECT_TRUE(m_app->GetDocManager()->Documents().empty());
    EXPECT_FALSE(m_frame->isVisible());
}

TEST_F(Shell, ChildFrameIsCaptionedHolaAndSized800x600BeforeItsTitleComes) {
    Start();
    CChildFrame frame;
    CREATESTRUCT cs;
    // Called directly on a frame that is never shown, so the values are those asked for at
    // creation, before any document title replaces the caption.
    EXPECT_TRUE(frame.PreCreateWindow(cs));
    EXPECT_EQ(cs.lpszName, "Hola");
    EXPECT_EQ(cs.cx, 800);
    EXPECT_EQ(cs.cy, 600);
    EXPECT_LT(cs.x, 0);  // the next cascade position
}

TEST_F(Shell, PopupMenuOpensWithItsCornerAtThePointer) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    const QPoint at = ClientOf(300, 300);
    QPoint corner;
    // Armed before the right click and closes the menu with Escape, so no command runs.
    QTimer::singleShot(kSettleMs, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        corner = popup->geometry().topLeft();
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    QTest::mousePress(ActiveViewWidget(), Qt::RightButton, {}, at);
    QTest::mouseRelease(ActiveViewWidget(), Qt::RightButton, {}, at);
    Settle();
    // A popup's geometry is in screen coordinates, so the clicked point is mapped to the screen
    // before the two are compared.
    EXPECT_EQ(corner, ActiveViewWidget()->mapToGlobal(at));
}

TEST_F(Shell, TimerTicksDoNotRefreshTheBars) {
    Start();
    CZarvoDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    // Settles the enabled states first, so the stale state seen later can only come from the lack
    // of a refresh.
    m_app->RunIdlePass();
    ASSERT_FALSE(m_frame->CommandAction(ID_FILE_SAVE)->isEnabled());
    // A change that no message reports: a dozen ticks later the button is as it was.
    doc->SetModifiedFlag(true);
    QTest::qWait(12 * int(CMainFrame::kFrameTimerMs));
    // Reads the action directly. Enabled would run an idle pass itself and so bring about the very
    // refresh that must not have happened.
    EXPECT_FALSE(m_frame->CommandAction(ID_FILE_SAVE)->isEnabled());
    // The next real input brings it up to date.
    QTest::mouseMove(ActiveViewWidget(), ClientOf(20, 20));
    Settle();
    EXPECT_TRUE(m_frame->CommandAction(ID_FILE_SAVE)->isEnabled());
}

}  // namespace
namespace {

TEST_F(Shell, OnlyTheWindowMenusOwnKeyClosesADocumentWindow) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(NewDrawing(), nullptr);
    // Not in the accelerator table: nothing happens.
    Key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(m_frame->ChildFrames().size(), 2u);
    // Ctrl+F4 is not in the accelerator table checked above. It belongs to the document window's
    // own menu and closes the active window, Zarvo2, which leaves Zarvo1.
    Key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(m_frame->ChildFrames().size(), 1u);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Zarvo1");
}

}  // namespace

namespace {

TEST_F(Shell, BarsOfferNoMenuOfTheirOwn) {
    Start();
    // The Objects bar shows with documents only; no other way to show it must exist.
    QWidget* popup = nullptr;
    // Armed first, so that a menu which did open would be recorded and closed again instead of
    // holding up the test.
    QTimer::singleShot(kSettleMs, [&] {
        popup = QApplication::activePopupWidget();
        if (popup) QTest::keyClick(popup, Qt::Key_Escape);
    });
    QToolBar* bar = m_frame->m_standardBar.Bar();
    // Two pixels in from the bar's right end at half its height, mapped to the frame because the
    // event is sent there.
    const QPoint at = bar->mapTo(m_frame, QPoint(bar->width() - 2, bar->height() / 2));
    // createPopupMenu hands the menu over to its caller, hence the unique_ptr. Null is as good as
    // an empty menu here.
    std::unique_ptr<QMenu> offered(m_frame->createPopupMenu());
    EXPECT_TRUE(!offered || offered->isEmpty());
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, m_frame->mapToGlobal(at));
    QApplication::sendEvent(m_frame, &menuEvent);
    Settle();
    EXPECT_EQ(popup, nullptr);
    EXPECT_FALSE(ObjectsBarShown());
}

}  // namespace

namespace {

TEST_F(Shell, CtrlPStartsPrintingAlthoughNoMenuOffersIt) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    QString kind;
    ModalScript script;
    script.Then([&](QWidget* w) {
        kind = QString::fromLatin1(w->metaObject()->className());
        // Escape cancels the dialog after its class name has been recorded, so nothing is printed.
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // Sent as a key because the menus checked earlier list no print item.
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(kind, "QPrintDialog");
    EXPECT_NE(ActiveDoc(), nullptr);
}

}  // namespace
