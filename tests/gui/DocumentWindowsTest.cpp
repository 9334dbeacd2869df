// Documents and their windows: new, open, save, close, a second window, the Objects bar.
#include "gui/ShellFixture.h"

#include <QFileDialog>
#include <QMessageBox>
#include <cstring>
#include <set>

namespace {

TEST_F(Shell, FileNewWithEnterMakesA640x480Zarvo1) {
    Start();
    // A QPointer turns null when its widget is destroyed, so the isNull() check below shows that
    // the dialog was deleted and not just hidden.
    QPointer<QWidget> sizeDialog;
    ModalScript script;
    script.Then([&](QWidget* w) {
        sizeDialog = w;
        EXPECT_EQ(w->windowTitle(), "Enter Document Size");
        EXPECT_EQ(Edit(w, IDC_DOC_WIDTH)->text(), "640");
        EXPECT_EQ(Edit(w, IDC_DOC_HEIGHT)->text(), "480");
        PressEnter(w);
    });
    // Sent as a key press to the frame, so the way from the accelerator to the command is tested
    // too.
    QTest::keyClick(m_frame, Qt::Key_N, Qt::ControlModifier);
    Settle();
    CZarvoDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Zarvo1");
    EXPECT_EQ(doc->m_nWidth, 640);
    EXPECT_EQ(doc->m_nHeight, 480);
    // "[*]" is Qt's placeholder for the modified mark. windowTitle() returns it unchanged whether
    // or not the drawing is modified, which is why isWindowModified() is checked separately.
    EXPECT_EQ(m_frame->MDIGetActive()->windowTitle(), "Zarvo1[*]");
    EXPECT_EQ(m_frame->MDIGetActive()->size(), QSize(800, 600));
    EXPECT_EQ(m_frame->windowTitle(), "Zarvo - Zarvo1[*]");
    EXPECT_FALSE(m_frame->isWindowModified());
    EXPECT_TRUE(m_frame->IsDocumentMenuShown());
    EXPECT_TRUE(sizeDialog.isNull());
    // The second drawing shows that the number in the title goes up by one for each new drawing.
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Zarvo2");
}

// A recovered drawing keeps the title it had; a new one never takes the same.
TEST_F(Shell, NewDrawingSkipsATitleAnOpenDrawingGoesBy) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    // The first drawing, Zarvo1, now goes by the title that is next in line. The next new one must
    // therefore skip to Zarvo3, and the one after it goes on with Zarvo4.
    ActiveDoc()->SetTitle("Zarvo2");
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Zarvo3");
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Zarvo4");
}

TEST_F(Shell, FileOpenNeverShowsTheSizeDialog) {
    Start();
    QString seen;
    bool isFileDialog = false;
    ModalScript script;
    script.Then([&](QWidget* w) {
        seen = w->windowTitle();
        // The type is found out inside the step, while the dialog still exists, and only the
        // result is kept.
        isFileDialog = qobject_cast<QFileDialog*>(w) != nullptr;
        QTest::keyClick(w, Qt::Key_Escape);
    });
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(isFileDialog) << seen.toStdString();
    // Escape must leave no trace: no document, no count and no Objects bar.
    EXPECT_EQ(ActiveDoc(), nullptr);
    EXPECT_EQ(m_frame->m_nOpenDocs, 0);
    EXPECT_FALSE(ObjectsBarShown());
}

TEST_F(Shell, RectangleDrawnWithTheMouseIsSavedByteForByte) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    CShape* shape = DrawRectangle(QPoint(100, 100), QPoint(200, 150));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(ActiveDoc()->m_shapes.GetCount(), 1);

    const QString path = m_dir.filePath("rect.zrv");
    ModalScript script;
    // Saving a drawing that has no path yet asks for a file name, so the step has to be queued
    // before the command.
    script.Then([&](QWidget* w) { TypeFileName(w, path); });
    ASSERT_TRUE(Command(ID_FILE_SAVE));
    EXPECT_TRUE(script.Done());
    // If the save failed, the title would not change; the document's last error is streamed to
    // tell why.
    EXPECT_EQ(ActiveDoc()->GetTitle(), "rect.zrv") << ActiveDoc()->GetLastError();
    EXPECT_FALSE(ActiveDoc()->IsModified());

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Four fields of four bytes and one single byte make the 17 bytes of the header. The record
    // takes 32 bytes before its vertices and 8 for each of the four, which makes 64.
    constexpr int kHeader = 17;
    constexpr int kRectangleRecord = 64;
    // An ASSERT, as the offsets used below are valid only for a file of exactly this size.
    ASSERT_EQ(bytes.size(), kHeader + kRectangleRecord);
    // Numbers are stored low byte first: 80020000 is 0x280, the width 640, and E0010000 is 0x1E0,
    // the height 480.
    EXPECT_EQ(bytes.left(kHeader), QByteArray::fromHex("80020000" "E0010000" "01000000" "FFFFFF00" "01"));
    const QByteArray record = bytes.mid(kHeader);
    EXPECT_EQ(record.left(4), QByteArray::fromHex("03000000"));       // rectangle
    EXPECT_EQ(record.mid(4, 8), QByteArray(8, '\0'));                 // angle 0
    EXPECT_EQ(record.mid(24, 8), QByteArray::fromHex("0100000004000000"));  // Solid, 4 vertices
    // The test does not fix which corner is written first, but a multiset still demands each of
    // the four exactly once.
    std::multiset<std::pair<float, float>> corners;
    for (int i = 0; i < 4; ++i) {
        float xy[2];
        // Each vertex is two floats, copied out with memcpy because the bytes need not be aligned
        // for a float. The last one, at 32 + 8 * 3 = 56, ends exactly at the record's 64 bytes.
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
    // Save As is offered even when nothing has changed, while Save waits for a modification.
    EXPECT_TRUE(Enabled(ID_FILE_SAVE_AS));
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    ASSERT_NE(DrawRectangle(QPoint(50, 50), QPoint(120, 90)), nullptr);
    EXPECT_TRUE(Enabled(ID_FILE_SAVE));
    EXPECT_TRUE(Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(Enabled(ID_EDIT_REDO));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(ActiveDoc()->m_shapes.GetCount(), 0);
    EXPECT_FALSE(Enabled(ID_EDIT_UNDO));
    // Undoing the only edit brings back the unmodified state, so Save turns grey again while Redo
    // becomes available.
    EXPECT_FALSE(Enabled(ID_FILE_SAVE));
    EXPECT_TRUE(Enabled(ID_EDIT_REDO));
    // A disabled command cannot be issued, by key either.
    Key(Qt::Key_S, Qt::ControlModifier);
    // An empty path shows that Ctrl+S did not save anything.
    EXPECT_TRUE(ActiveDoc()->GetPathName().empty());
}

TEST_F(Shell, ObjectsBarFollowsTheOpenDocuments) {
    Start();
    CZarvoDoc* first = NewDrawing();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(ObjectsBarShown());
    ASSERT_NE(NewDrawing(), nullptr);
    // Counts documents, and the bar stays until this falls to 0; closing the first of the two must
    // not hide it.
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
    // Refreshes this one command now, so that its check mark is current when it is read on the
    // next line.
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
    script.Then([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // An ASSERT inside the lambda leaves only this step, not the whole test; it keeps the next
        // line from using a null box.
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(m_app->OpenDocumentFile(path.toStdString()), nullptr);
    Settle();
    // The document list, the windows and the frame's counter are kept separately, so all three are
    // checked: a half-opened document could stay behind in just one of them.
    EXPECT_EQ(m_app->GetDocManager()->Documents().size(), 1u);
    EXPECT_EQ(m_frame->ChildFrames().size(), 1u);
    EXPECT_EQ(m_frame->m_nOpenDocs, 1);
    EXPECT_EQ(ActiveDoc(), kept);
}

TEST_F(Shell, ClosingAModifiedDocumentAsksToSave) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(DrawRectangle(QPoint(10, 10), QPoint(60, 40)), nullptr);
    QString question;
    // The same question is answered twice: Cancel must keep the document, and No must close it
    // without saving.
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
    // Closed through the window this time and not by the command, to show that both ways ask the
    // question.
    m_frame->MDIGetActive()->close();
    Settle();
    EXPECT_EQ(ActiveDoc(), nullptr);
    EXPECT_EQ(m_frame->m_nOpenDocs, 0);
}

TEST_F(Shell, NewWindowGivesASecondViewOnTheSameDocument) {
    Start();
    CZarvoDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Command(ID_WINDOW_NEW));
    EXPECT_EQ(ActiveDoc(), doc);
    EXPECT_EQ(m_frame->ChildFrames().size(), 2u);
    // The number after the colon appears while a document has more than one window; with the
    // second one closed, the caption is plain "Zarvo1" again.
    EXPECT_EQ(m_frame->MDIGetActive()->Caption(), "Zarvo1:2");
    // A second window adds a child frame but no document, so this count stays at 1 throughout.
    EXPECT_EQ(m_frame->m_nOpenDocs, 1);
    m_frame->MDIGetActive()->close();
    Settle();
    EXPECT_EQ(m_frame->ChildFrames().size(), 1u);
    EXPECT_EQ(m_frame->MDIGetActive()->Caption(), "Zarvo1");
    EXPECT_EQ(m_frame->m_nOpenDocs, 1);
}

TEST_F(Shell, TimerStartsAtTheFirstDocumentAndNeverStops) {
    Start();
    // 0 stands for no timer: none runs before the first document is open.
    EXPECT_EQ(m_frame->m_nTimerId, 0u);
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(m_frame->m_nTimerId, CMainFrame::kFrameTimerId);
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(m_frame->m_nOpenDocs, 0);
    // Closing the last document does not stop the timer, so its id remains set with nothing open.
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

TEST_F(Shell, OnlyTheWindowMenusOwnKeyClosesADocumentWindow) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(NewDrawing(), nullptr);
    // Not in the accelerator table: nothing happens.
    Key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(m_frame->ChildFrames().size(), 2u);
    // Ctrl+F4 belongs to the document window's own menu and is absent from the accelerator table,
    // yet it closes the active window, Zarvo2, and leaves Zarvo1.
    Key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(m_frame->ChildFrames().size(), 1u);
    EXPECT_EQ(ActiveDoc()->GetTitle(), "Zarvo1");
}

}  // namespace

TEST_F(Shell, OpeningADrawingWithShapesItCannotDrawOrDataItCannotKeepSaysSoInTheStatusBar) {
    Start();
    // One solid rectangle whose second corner is not a number, then an extension block
    // with a chunk that depends on the records ("NOTE": upper-case fourth letter).
    const QString path = WriteFile(
        "later.zrv", QByteArray::fromHex("80020000" "E0010000" "01000000" "FFFFFF00" "01"
                                         "03000000" "0000000000000000" "FF000000" "00000000" "00004040" "01000000"
                                         "04000000" "00002041" "00002041" "0000C07F" "00002041" "0000A041"
                                         "0000A041" "00002041" "0000A041") +
                         QByteArray("ZRVXNOTE") + QByteArray::fromHex("01000000") + QByteArray("x"));
    // The corners are floats stored low byte first: 00002041 is 10, 0000A041 is 20 and 0000C07F is
    // not a number, which gives (10, 10), (NaN, 10), (20, 20) and (10, 20). The file must open all
    // the same.
    ASSERT_NE(m_app->OpenDocumentFile(path.toStdString()), nullptr);
    Settle();
    // Both notices share a single message, so each is looked for as a part of the text.
    const QString text = m_frame->m_statusBar.MessageText();
    EXPECT_TRUE(text.contains(QStringLiteral("1 shape cannot be drawn"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("later version"))) << text.toStdString();
    // The notice is empty once it has been shown, so that it is not reported a second time.
    EXPECT_EQ(ActiveDoc()->m_strLoadNotice, "");
    // The shape that cannot be drawn stays in the document and still counts.
    EXPECT_EQ(ActiveDoc()->m_shapes.GetCount(), 1);
}
