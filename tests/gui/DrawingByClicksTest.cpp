// Real clicks and keys: polylines and polygons by clicks, Shift+click and Escape on the
// selection, the tool buttons' state and double-click, and the grid from the View menu.
#include "gui/ShellFixture.h"

#include <QAction>
#include <QToolBar>

namespace {

// Drives the editor with synthesized mouse and key events on the active view's widget, then checks
// the document's shapes, the view's selection and undo stack, and the checked state of command
// actions. Points are given in drawing units and pass through ClientOf to become widget positions,
// so the expected vertices can repeat the clicked numbers. Each test first calls Start and opens a
// drawing, because the helpers act on whichever view is active. The mouse helpers end in Settle,
// so the next step or check follows a finished gesture.
class DrawingByClicks : public Shell {
protected:
    QWidget* Canvas() { return ActiveViewWidget(); }
    void ClickAt(int x, int y, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(Canvas(), Qt::LeftButton, mods, ClientOf(x, y));
        Settle();
    }
    void MoveTo(int x, int y) {
        const QPoint p = ClientOf(x, y);
        // No button is held in this event, so the view gets a hover between clicks and not a drag.
        QMouseEvent move(QEvent::MouseMove, p, Canvas()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(Canvas(), &move);
        Settle();
    }
    /// As the window system reports one: press, release, double-click, release.
    static void DoubleClick(QWidget* w, QPoint p) {
        QTest::mouseClick(w, Qt::LeftButton, {}, p);
        // The left button is both the cause of the event and in the held state, because the second
        // press is still down; the release that follows ends it.
        QMouseEvent twice(QEvent::MouseButtonDblClick, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &twice);
        QTest::mouseRelease(w, Qt::LeftButton, {}, p);
        Settle();
    }
    static std::vector<POINT> Vertices(const CShape& shape) {
        std::vector<POINT> out;
        for (const CPointF& v : shape.m_vertices) out.push_back(ToInt(v));
        return out;
    }
    bool Checked(unsigned id) {
        // The idle pass comes before the read so that updates made at idle time have reached the
        // action; without it the state could be the one from before the last command.
        m_app->RunIdlePass();
        return m_frame->CommandAction(id)->isChecked();
    }
};

TEST_F(DrawingByClicks, PolylineEndsAtADoubleClick) {
    Start();
    CZarvoDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Command(ID_TOOL_POLYLINE));
    ClickAt(100, 100);
    MoveTo(200, 120);
    ClickAt(200, 120);
    MoveTo(220, 250);
    // The widget gets a press and then a double-click at the same point, yet the list below holds
    // (220, 250) once: two clicks and one double-click make three vertices.
    DoubleClick(Canvas(), ClientOf(220, 250));
    ASSERT_EQ(doc->m_shapes.GetCount(), 1);
    EXPECT_EQ(Vertices(*doc->m_shapes.GetHead()), (std::vector<POINT>{{100, 100}, {200, 120}, {220, 250}}));
    EXPECT_FALSE(ActiveView()->DrawingByClicks());
    EXPECT_TRUE(doc->IsModified());
    // One step: Undo takes the whole shape.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc->m_shapes.GetCount(), 0);
}

TEST_F(DrawingByClicks, PolygonKeysEnterBackspaceAndEscape) {
    Start();
    CZarvoDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Command(ID_TOOL_POLYGON));
    ClickAt(50, 50);
    ClickAt(150, 50);
    ClickAt(300, 300);
    // Takes back the last corner, (300, 300), so the next click at (100, 150) becomes the third
    // vertex and not the fourth.
    Key(Qt::Key_Backspace);
    ClickAt(100, 150);
    Key(Qt::Key_Return);
    ASSERT_EQ(doc->m_shapes.GetCount(), 1);
    EXPECT_EQ(Vertices(*doc->m_shapes.GetHead()), (std::vector<POINT>{{50, 50}, {150, 50}, {100, 150}}));
    // Four clicks and a Backspace leave one undo entry, so corners placed on the way are not steps
    // of their own.
    EXPECT_EQ(ActiveView()->m_edit.m_undoStack.size(), 1u);

    // Escape drops a shape in the making and keeps the tool.
    ASSERT_TRUE(Command(ID_TOOL_POLYGON));
    ClickAt(400, 50);
    ClickAt(500, 50);
    Key(Qt::Key_Escape);
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
    // The stack still holds just the first polygon's entry; the two dropped corners left nothing
    // to undo.
    EXPECT_EQ(ActiveView()->m_edit.m_undoStack.size(), 1u);
    EXPECT_TRUE(Checked(ID_TOOL_POLYGON));
}

TEST_F(DrawingByClicks, ShiftClickTogglesAndEscapeLetsGo) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    CShape* a = DrawRectangle({50, 50}, {150, 150});
    CShape* b = DrawRectangle({300, 50}, {400, 150});
    ASSERT_TRUE(a && b);
    // A plain click replaces whatever selection the drawing left behind. The next one, with Shift,
    // adds the second rectangle, and Shift on the first takes it out again, so the count goes 1,
    // 2, 1.
    ClickAt(100, 100);
    ClickAt(350, 100, Qt::ShiftModifier);
    EXPECT_EQ(ActiveView()->m_edit.m_selection.GetCount(), 2);
    ClickAt(100, 100, Qt::ShiftModifier);
    ASSERT_EQ(ActiveView()->m_edit.m_selection.GetCount(), 1);
    EXPECT_EQ(ActiveView()->m_edit.m_selection.GetHead().get(), b);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(ActiveView()->m_edit.m_selection.IsEmpty());
    // Escape empties the selection only; both rectangles stay in the document.
    EXPECT_EQ(ActiveDoc()->m_shapes.GetCount(), 2);
}

TEST_F(DrawingByClicks, SelectButtonIsHeldDownWhileItIsTheTool) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_TRUE(Checked(ID_TOOL_SELECT));
    ASSERT_TRUE(Command(ID_TOOL_LINE));
    EXPECT_FALSE(Checked(ID_TOOL_SELECT));
    EXPECT_TRUE(Checked(ID_TOOL_LINE));
    ASSERT_TRUE(Command(ID_TOOL_SELECT));
    EXPECT_TRUE(Checked(ID_TOOL_SELECT));
    EXPECT_FALSE(Checked(ID_TOOL_LINE));
}

TEST_F(DrawingByClicks, DoubleClickOnAToolButtonKeepsTheTool) {
    Start();
    CZarvoDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    // The test needs the button's own widget, since sending the command would not exercise the
    // double-click.
    QWidget* button = m_frame->m_objectsBar.Bar()->widgetForAction(m_frame->CommandAction(ID_TOOL_RECTANGLE));
    ASSERT_NE(button, nullptr);
    DoubleClick(button, button->rect().center());
    // The squares span x 20 to 80, 120 to 180 and 220 to 280, so each drag starts on empty canvas.
    // The tool is not chosen again between them.
    for (int i = 0; i < 3; ++i)
        Drag(Canvas(), ClientOf(20 + 100 * i, 20), ClientOf(80 + 100 * i, 80));
    EXPECT_EQ(doc->m_shapes.GetCount(), 3);
    EXPECT_TRUE(Checked(ID_TOOL_RECTANGLE));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Checked(ID_TOOL_RECTANGLE));
    // This starts clear of the three squares, so it cannot move one, and the unchanged count shows
    // that the rectangle tool is off.
    Drag(Canvas(), ClientOf(400, 300), ClientOf(450, 350));  // a band now
    EXPECT_EQ(doc->m_shapes.GetCount(), 3);

    // A single click arms it for one shape only.
    QTest::mouseClick(button, Qt::LeftButton);
    Settle();
    Drag(Canvas(), ClientOf(20, 200), ClientOf(80, 260));
    EXPECT_EQ(doc->m_shapes.GetCount(), 4);
    EXPECT_FALSE(Checked(ID_TOOL_RECTANGLE));
}

TEST_F(DrawingByClicks, GridFromTheViewMenuSnapsDrawing) {
    Start();
    CZarvoDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(Checked(ID_VIEW_GRID));
    ASSERT_TRUE(Command(ID_VIEW_GRID));
    EXPECT_TRUE(Checked(ID_VIEW_GRID));
    EXPECT_TRUE(doc->GetGrid().m_bShown);

    ModalScript script;
    // The answer is queued before the command is sent, because the dialog is modal and has to be
    // answered while the command is still running.
    script.Then([](QWidget* w) {
        TypeInto(w, IDC_GRID_SPACING, "40");
        PressEnter(w);
    });
    ASSERT_TRUE(Command(ID_VIEW_GRID_SPACING));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(doc->GetGrid().m_nSpacing, 40);

    ASSERT_TRUE(Command(ID_VIEW_SNAP_GRID));
    EXPECT_TRUE(Checked(ID_VIEW_SNAP_GRID));
    // Each coordinate goes to the nearest multiple of 40: 43 and 38 both become 40, 118 becomes
    // 120, and 97 becomes 80, as it is 17 from 80 and 23 from 120.
    CShape* shape = DrawRectangle({43, 38}, {118, 97});
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(ToInt(shape->m_ptBoundsMin), (POINT{40, 40}));
    EXPECT_EQ(ToInt(shape->m_ptBoundsMax), (POINT{120, 80}));
    EXPECT_TRUE(doc->IsModified());
}

}  // namespace
