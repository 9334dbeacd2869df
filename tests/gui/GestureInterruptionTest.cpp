// Real keys and windows cutting a drag short: the drag ends as its release would and
// counts as an edit, or Escape takes it back; the pointer is free again either way.
#include <QMessageBox>

#include "framework/qt/QtServices.h"
#include "gui/ShellFixture.h"

namespace {

using GestureInterruption = Shell;

/// Presses the left button at `from` and moves to `to`, keeping the button down.
void PressAndMove(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &move);
    Settle();
}

TEST_F(GestureInterruption, CtrlZDuringADrawingUndoesItExactly) {
    Start();
    CZarvoDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Command(ID_TOOL_RECTANGLE));
    PressAndMove(ActiveViewWidget(), ClientOf(100, 100), ClientOf(200, 160));
    ASSERT_EQ(doc->m_shapes.GetCount(), 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc->m_shapes.GetCount(), 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(Enabled(ID_EDIT_REDO));
    EXPECT_FALSE(CQtServices::IsConfined());
    // The release the key cut off arrives late and does nothing.
    QTest::mouseRelease(ActiveViewWidget(), Qt::LeftButton, {}, ClientOf(200, 160));
    Settle();
    EXPECT_EQ(doc->m_shapes.GetCount(), 0);
    Key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(doc->m_shapes.GetCount(), 1);
    EXPECT_TRUE(doc->m_shapes.GetHead()->HitTest(150, 130));
}

TEST_F(GestureInterruption, EscapeDuringAMovePutsTheShapeBack) {
    Start();
    CZarvoDoc* doc = NewDrawing();
    CShape* shape = DrawRectangle({100, 100}, {200, 160});
    ASSERT_NE(shape, nullptr);
    const std::vector<CPointF> before(shape->m_vertices.begin(), shape->m_vertices.end());
    const std::size_t records = ActiveView()->m_edit.m_undoStack.size();
    PressAndMove(ActiveViewWidget(), ClientOf(150, 130), ClientOf(250, 200));
    Key(Qt::Key_Escape, {});
    QTest::mouseRelease(ActiveViewWidget(), Qt::LeftButton, {}, ClientOf(250, 200));
    Settle();
    EXPECT_EQ(std::vector<CPointF>(shape->m_vertices.begin(), shape->m_vertices.end()), before);
    EXPECT_EQ(ActiveView()->m_edit.m_undoStack.size(), records);
    EXPECT_TRUE(doc->m_shapes.GetHead()->HitTest(150, 130));
    EXPECT_FALSE(CQtServices::IsConfined());
}

// Closing the window in the middle of a move: the move is an edit, so Close asks.
TEST_F(GestureInterruption, ClosingDuringAMoveAsksToSaveIt) {
    const QString path = WriteFile("one.zrv", QByteArray::fromHex(
        "80020000" "E0010000" "01000000" "FFFFFF00" "01"
        "03000000" "0000000000000000" "FF000000" "00000000" "00004040" "01000000" "04000000"
        "0000C842" "0000C842" "00004843" "0000C842" "00004843" "00004843" "0000C842" "00004843"));
    Start({path.toStdString()});
    CZarvoDoc* doc = ActiveDoc();
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->IsModified());
    PressAndMove(ActiveViewWidget(), ClientOf(150, 150), ClientOf(180, 170));
    bool asked = false;
    ModalScript script;
    script.Then([&](QWidget* w) {
        asked = qobject_cast<QMessageBox*>(w) != nullptr;
        QTest::keyClick(w, Qt::Key_Escape);  // Cancel: the window stays
    });
    m_frame->MDIGetActive()->close();
    Settle();
    EXPECT_TRUE(asked);
    ASSERT_EQ(ActiveDoc(), doc);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ActiveView()->m_edit.m_undoStack.size(), 1u);
    EXPECT_FALSE(CQtServices::IsConfined());
}

}  // namespace
