// Start-up with and without a file, the frame's first state, and Exit.
#include "gui/ShellFixture.h"

#include <QMessageBox>
#include <QScreen>

namespace {

TEST_F(Shell, StartsWithoutDocumentOrSizeDialog) {
    bool sawModal = false;
    // The probe polls from the event loop, which a modal dialog's own loop also serves, so it can
    // see a dialog while Start() is still blocked in it. The |= latches the result: one sighting
    // stays true after the dialog closes.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { sawModal |= QApplication::activeModalWidget() != nullptr; });
    probe.start(kPollMs);
    Start();
    ASSERT_TRUE(m_bStarted);
    ASSERT_NE(m_frame, nullptr);
    // Keeps the event loop running after Start() so that the probe also catches a dialog that
    // opens late.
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
    // The length is |dx| + |dy|, so one pixel off on both axes gives 2 and passes, while 2 and 1
    // give 3 and fail.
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

TEST_F(Shell, UnreadableFileOnTheCommandLineLeavesTheEditorOpenWithNoDocument) {
    QString caption;
    ModalScript script;
    // The step is queued before Start() because the message box opens during start-up. If no box
    // came, caption would stay empty and the comparison below would fail.
    script.Then([&](QWidget* w) {
        caption = w->windowTitle();
        PressEnter(w);
    });
    Start({m_dir.filePath("missing.zrv").toStdString()});
    EXPECT_TRUE(m_bStarted);
    EXPECT_EQ(caption, "Zarvo");
    EXPECT_TRUE(m_app->GetDocManager()->Documents().empty());
    EXPECT_TRUE(m_frame->isVisible());
}

TEST_F(Shell, ChildFrameIsCaptionedHolaAndSized800x600BeforeItsTitleComes) {
    Start();
    CChildFrame frame;
    CREATESTRUCT cs;
    EXPECT_TRUE(frame.PreCreateWindow(cs));
    EXPECT_EQ(cs.lpszName, "Hola");
    EXPECT_EQ(cs.cx, 800);
    EXPECT_EQ(cs.cy, 600);
    EXPECT_LT(cs.x, 0);  // the next cascade position
}

TEST_F(Shell, ExitAsksOnceAboutTheModifiedDocumentsAndCancelKeepsAll) {
    Start();
    // Only the first and third drawings get a rectangle, so the question must name Zarvo1 and
    // Zarvo3 but not Zarvo2.
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(DrawRectangle(QPoint(10, 10), QPoint(60, 40)), nullptr);
    ASSERT_NE(NewDrawing(), nullptr);  // Zarvo2, unmodified
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(DrawRectangle(QPoint(10, 10), QPoint(60, 40)), nullptr);
    QStringList asked;
    auto answer = [&](const QString& button) {
        // button is copied because the returned handler outlives this call's argument; asked is
        // captured by reference so every answer adds to one list.
        return [&asked, button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            asked << box->text();
            // Button texts may hold a mnemonic mark, so "&Cancel" is compared as "Cancel"; text()
            // returns a copy, which leaves the button itself unchanged.
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove('&') == button) b->click();
        };
    };
    ModalScript cancel;
    cancel.Then(answer("Cancel"));
    ASSERT_TRUE(Command(ID_APP_EXIT));
    // Must stop the test on failure, since front() below needs a non-empty list.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().contains("Zarvo1") && asked.front().contains("Zarvo3")) << asked.front().toStdString();
    EXPECT_FALSE(asked.front().contains("Zarvo2")) << asked.front().toStdString();
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_EQ(m_app->GetDocManager()->Documents().size(), 3u);

    // Without this the count after the second exit would include the cancelled question and reach
    // 2.
    asked.clear();
    ModalScript discard;
    // The "No" step is a spare that would answer a question about a single drawing, should one
    // follow.
    discard.Then(answer("Discard All")).Then(answer("No"));
    ASSERT_TRUE(Command(ID_APP_EXIT));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(discard.Done());  // no question about each drawing came after it
    EXPECT_TRUE(m_app->GetDocManager()->Documents().empty());
    EXPECT_FALSE(m_frame->isVisible());
}

}  // namespace
