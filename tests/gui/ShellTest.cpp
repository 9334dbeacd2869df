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

constexpr int kPollMs = 10;
constexpr int kSettleMs = 50;

/// One QApplication for the whole run, made before any test.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_gui";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QApplication* m_app = nullptr;
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

/// Acts on modal windows: each step runs once when a modal window other than the one the
/// previous step saw is on top (a message box over a dialog, the dialog again after it).
class ModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    ModalScript() {
        m_timer.setInterval(kPollMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    ModalScript& Then(Step step) {
        m_steps.push_back(std::move(step));
        return *this;
    }
    bool Done() const { return m_steps.empty(); }

private:
    void Poll() {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || top == m_last || m_steps.empty()) return;
        m_last = top;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        // A step may open a further modal window; run it outside this timer so that the
        // timer can go on polling inside that window's loop.
        QPointer<QWidget> target(top);
        QTimer::singleShot(0, [step = std::move(step), target] {
            if (target) step(target);
        });
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    QPointer<QWidget> m_last;
};

QLineEdit* Edit(QWidget* dialog, unsigned id) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("IDC_%1").arg(id));
}

QPushButton* Button(QWidget* dialog, unsigned id) {
    return dialog->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(id));
}

void TypeInto(QWidget* dialog, unsigned id, const QString& text) {
    QLineEdit* edit = Edit(dialog, id);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void PressEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

void Settle() {
    QCoreApplication::processEvents();
    QTest::qWait(kSettleMs);
}

QByteArray EmptyDrawing() {
    return QByteArray::fromHex("80020000" "E0010000" "00000000" "FFFFFF00" "01");
}

class Shell : public ::testing::Test {
protected:
    void Start(std::vector<std::string> args = {}) {
        m_app = std::make_unique<CZarvoApp>();
        m_app->SetCommandLine(std::move(args));
        m_bStarted = m_app->InitInstance();
        m_frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
        if (m_frame && m_bStarted) {
            // Keys reach the frame's accelerators only while it is the active window.
            m_frame->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_frame));
        }
        Settle();
    }
    void TearDown() override {
        if (m_app) m_app->ShutDown();
        m_app.reset();
        Settle();
    }

    /// A key press on the main window, as the user gives it: the window is active then.
    void Key(Qt::Key key, Qt::KeyboardModifiers mods) {
        m_frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_frame));
        QTest::keyClick(m_frame, key, mods);
        Settle();
    }
    /// Runs a command as its key or menu item would: only when it is enabled.
    bool Command(unsigned id) {
        QAction* action = m_frame->CommandAction(id);
        m_frame->UpdateAction(id);
        if (!action->isEnabled()) return false;
        action->trigger();
        Settle();
        return true;
    }
    bool Enabled(unsigned id) {
        m_app->RunIdlePass();
        return m_frame->CommandAction(id)->isEnabled();
    }
    /// File New with the size dialog answered by Enter.
    CZarvoDoc* NewDrawing() {
        ModalScript script;
        script.Then(PressEnter);
        Command(ID_FILE_NEW);
        return ActiveDoc();
    }
    CZarvoDoc* ActiveDoc() const { return dynamic_cast<CZarvoDoc*>(m_frame->GetActiveDocument()); }
    CZarvoView* ActiveView() const { return dynamic_cast<CZarvoView*>(m_frame->GetActiveView()); }
    CViewWidget* ActiveViewWidget() const {
        CMDIChildWnd* child = m_frame->MDIGetActive();
        return child ? child->ViewWidget() : nullptr;
    }
    bool ObjectsBarShown() const { return m_frame->m_objectsBar.IsWindowVisible(); }
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    /// A client point of the view for a canvas point (x right, y up from the canvas's corner).
    QPoint ClientOf(int x, int y) const {
        const CZarvoView* view = ActiveView();
        return QPoint(view->m_rcCanvas.left + x, ActiveViewWidget()->height() - (view->m_rcCanvas.bottom + y));
    }
    void Drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        QTest::mousePress(w, Qt::LeftButton, mods, from);
        QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, mods, to);
        Settle();
    }
    CShape* DrawRectangle(QPoint canvasFrom, QPoint canvasTo) {
        EXPECT_TRUE(Command(ID_TOOL_RECTANGLE));
        Drag(ActiveViewWidget(), ClientOf(canvasFrom.x(), canvasFrom.y()), ClientOf(canvasTo.x(), canvasTo.y()));
        CZarvoDoc* doc = ActiveDoc();
        return doc && doc->m_shapes.GetCount() > 0 ? doc->m_shapes.GetHead().get() : nullptr;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CZarvoApp> m_app;
    CMainFrame* m_frame = nullptr;
    bool m_bStarted = false;
};

TEST_F(Shell, StartsWithoutDocumentOrSizeDialog) {
    bool sawModal = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { sawModal |= QApplication::activeModalWidget() != nullptr; });
    probe.start(kPollMs);
    Start();
    ASSERT_TRUE(m_bStarted);
    ASSERT_NE(m_frame, nullptr);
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
    EXPECT_LE((m_frame->geometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(Shell, StartsWithTheFileNamedOnTheCommandLine) {
    const QString path = WriteFile("empty.zrv", EmptyDrawing());
    Start({path.toStdString()});
    ASSERT_TRUE(m_bStarted);
    CZarvoDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "empty.zrv");
    EXPECT_EQ(doc->m_nWidth, 640);
    EXPECT_EQ(doc->m_nHeight, 480);
    EXPECT_EQ(m_frame->m_nOpenDocs, 1);
    EXPECT_TRUE(ObjectsBarShown());
    EXPECT_TRUE(m_frame->IsDocumentMenuShown());
}

TEST_F(Shell, UnreadableFileOnTheCommandLineEndsStartUp) {
    QString caption;
    ModalScript script;
    script.Then([&](QWidget* w) {
        caption = w->windowTitle();
        PressEnter(w);
    });
    Start({m_dir.filePath("missing.zrv").toStdString()});
    EXPECT_FALSE(m_bStarted);
    EXPECT_EQ(caption, "Zarvo");
    EXPECT_TRUE(m_app->GetDocManager()->Documents().empty());
}

TEST_F(Shell, FileNewWithEnterMakesA640x480Zarvo1) {
    Start();
    QPointer<QWidget> sizeDialog;
    ModalScript script;
    script.Then([&](QWidget* w) {
        sizeDialog = w;
        EXPECT_EQ(w->windowTitle(), "Enter Document Size");
        EXPECT_EQ(Edit(w, IDC_DOC_WIDTH)->text(), "640");
        EXPECT_EQ(Edit(w, IDC_DOC_HEIGHT)->text(), "480");
        PressEnter(w);
    });
    QTest::keyClick(m_frame, Qt::Key_N, Qt::ControlModifier);
    Settle();
    CZarvoDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Zarvo1");
    EXPECT_EQ(doc->m_nWidth, 640);
    EXPECT_EQ(doc->m_nHeight, 480);
    EXPECT_EQ(m_frame->MDIGetActive()->windowTitle(), "Zarvo1");
    EXPECT_EQ(m_frame->MDIGetActive()->size(), QSize(800, 600));
    EXPECT_EQ(m_frame->windowTitle(), "Zarvo - Zarvo1");
    EXPECT_TRUE(m_frame->IsDocumentMenuShown());
    EXPECT_TRUE(sizeDialog.isNull());
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Zarvo2");
}

struct SizeCase {
    const char* width;
    const char* height;
    unsigned refocused;  ///< the edit the refusal puts the focus in; 0 when accepted
};

class SizeDialog : public Shell, public ::testing::WithParamInterface<SizeCase> {};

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
        Button(w, IDOK)->click();
    });
    if (c.refocused) {
        script.Then([&](QWidget* box) {
            reportCaption = box->windowTitle();
            PressEnter(box);
        });
        script.Then([&](QWidget* w) {
            stillOpen = w->isVisible();
            QWidget* f = w->focusWidget();
            focused = f ? f->objectName() : QString();
            Button(w, IDCANCEL)->click();
        });
    }
    Command(ID_FILE_NEW);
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
    EXPECT_EQ(ActiveDoc()->GetTitle(), "rect.zrv") << ActiveDoc()->GetLastError();
    EXPECT_FALSE(ActiveDoc()->IsModified());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    constexpr int kHeader = 17;
    constexpr int kRectangleRecord = 64;
    ASSERT_EQ(bytes.size(), kHeader + kRectangleRecord);
    EXPECT_EQ(bytes.left(kHeader), QByteArray::fromHex("80020000" "E0010000" "01000000" "FFFFFF00" "01"));
    const QByteArray record = bytes.mid(kHeader);
    EXPECT_EQ(record.left(4), QByteArray::fromHex("03000000"));       // rectangle
    EXPECT_EQ(record.mid(4, 8), QByteArray(8, '\0'));                 // angle 0
    EXPECT_EQ(record.mid(24, 8), QByteArray::fromHex("0100000004000000"));  // Solid, 4 vertices
    std::multiset<std::pair<float, float>> corners;
    for (int i = 0; i < 4; ++i) {
        float xy[2];
        std::memcpy(xy, record.constData() + 32 + 8 * i, sizeof xy);
        corners.insert({xy[0], xy[1]});
    }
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
    EXPECT_FALSE(Enabled(ID_FILE_SAVE));
    EXPECT_TRUE(Enabled(ID_EDIT_REDO));
    // A disabled command cannot be issued, by key either.
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(ActiveDoc()->GetPathName().empty());
}

TEST_F(Shell, ObjectsBarFollowsTheOpenDocuments) {
    Start();
    CZarvoDoc* first = NewDrawing();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ObjectsBarShown());
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(m_frame->m_nOpenDocs, 2);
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
    script.Then([](QWidget* w) { PressEnter(w); });  // the factory's report
    script.Then([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(m_app->OpenDocumentFile(path.toStdString()), nullptr);
    Settle();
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
    auto pick = [&](const QString& wanted) {
        QTimer::singleShot(kSettleMs, [&, wanted] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            texts.clear();
            for (QAction* a : menu->actions()) {
                texts << a->text();
                if (a->text() == wanted) checked = a->isChecked();
            }
            for (QAction* a : menu->actions())
                if (a->text() == wanted) menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    };
    const bool wasTransparent = doc->m_bTransparent;
    pick("Transparent Background");
    QTest::mousePress(ActiveViewWidget(), Qt::RightButton, {}, ClientOf(300, 300));
    QTest::mouseRelease(ActiveViewWidget(), Qt::RightButton, {}, ClientOf(300, 300));
    Settle();
    EXPECT_EQ(texts, (QStringList{"Transparent Background", "Select Bkgnd. Color"}));
    EXPECT_EQ(checked, wasTransparent);
    EXPECT_NE(doc->m_bTransparent, wasTransparent);

    ASSERT_NE(DrawRectangle(QPoint(100, 100), QPoint(200, 150)), nullptr);
    pick("Delete");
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
    QTest::mouseDClick(ActiveViewWidget(), Qt::LeftButton, {}, onEdge);
    Settle();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(caption, "Properties");
    EXPECT_DOUBLE_EQ(shape->m_dAngle, 45.0);
    ASSERT_TRUE(Command(ID_EDIT_UNDO));
    EXPECT_DOUBLE_EQ(shape->m_dAngle, 0.0);
}

TEST_F(Shell, ClosingAModifiedDocumentAsksToSave) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(DrawRectangle(QPoint(10, 10), QPoint(60, 40)), nullptr);
    QString question;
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
    m_frame->MDIGetActive()->close();
    Settle();
    EXPECT_EQ(ActiveDoc(), nullptr);
    EXPECT_EQ(m_frame->m_nOpenDocs, 0);
}

TEST_F(Shell, CommandsNobodyAnswersAreDisabled) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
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
    EXPECT_EQ(m_frame->m_nOpenDocs, 1);
    m_frame->MDIGetActive()->close();
    Settle();
    EXPECT_EQ(m_frame->ChildFrames().size(), 1u);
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
    ASSERT_EQ(ActiveView()->m_nState, STATE_SELECTED);  // handles on screen
    doc->m_bTransparent = false;
    doc->m_crBackground = RGB(0, 255, 0);

    const QImage page = m_frame->MDIGetActive()->PageImage();
    ASSERT_EQ(page.size(), QSize(640, 480));
    const auto at = [&](int x, int canvasY) { return page.pixelColor(x, 480 - 1 - canvasY); };
    EXPECT_EQ(at(5, 240), QColor(0, 255, 0));       // paper, not the grey surround
    EXPECT_EQ(at(150, 125), QColor(255, 0, 0));     // the rectangle's red fill
    EXPECT_EQ(at(97, 103), QColor(0, 255, 0));      // where a handle would be: paper
    EXPECT_EQ(doc->GetViews().size(), 1u);          // the page's own view is gone again
}

}  // namespace
