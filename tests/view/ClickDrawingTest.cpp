// Polylines and polygons drawn by clicks, Escape and the selection, tools kept armed,
// the Select button's state, and drawing and dragging on the grid.
#include "view/CanvasFixture.h"

namespace {

/// One thing the user does, at a canvas point where it takes one.
struct Act {
    // Click sends a press and a release at the same point. Move is sent with no button held, and
    // Key sends a command number instead of a mouse event.
    enum Kind { Click, DoubleClick, Move, Key };
    Kind kind;
    // The defaults let a mouse act leave out the command. A Key act carries (0, 0), which Play
    // does not read.
    int x = 0, y = 0;
    unsigned command = 0;
};

Act ClickAt(int x, int y) { return {Act::Click, x, y}; }
/// A double-click as the window reports it: press, release, double-click, release.
Act DoubleClickAt(int x, int y) { return {Act::DoubleClick, x, y}; }
Act MoveTo(int x, int y) { return {Act::Move, x, y}; }
Act Key(unsigned command) { return {Act::Key, 0, 0, command}; }

class ActsFixture : public CanvasFixture {
protected:
    // Sends the acts to the first view in order and checks no result itself, apart from Cmd's
    // expectation that the view handled the command. Each test looks at the state afterwards.
    void Play(const std::vector<Act>& acts) {
        for (const Act& a : acts) {
            switch (a.kind) {
            case Act::Click: Click(a.x, a.y); break;
            case Act::DoubleClick:
                // The first press and release already give the point as an ordinary click, so a
                // polyline has its vertex there before the double-click arrives. The double-click
                // then has to end the shape without adding the same point again: clicks at (10,
                // 10) and (50, 10) with a double-click at (50, 50) leave three vertices, not four.
                Click(a.x, a.y);
                view->OnLButtonDblClk(MK_LBUTTON, Client(a.x, a.y));
                LUp(a.x, a.y);
                break;
            // The zero flags matter: LMove reports the left button as held by default, which would
            // make this a drag instead of a move between clicks.
            case Act::Move: view->OnMouseMove(0, Client(a.x, a.y)); break;
            case Act::Key: Cmd(a.command); break;
            }
        }
    }
    // Gives the stored vertices as whole points that can be compared with a case's list. The end
    // of the segment that follows the pointer is kept apart, in m_ptTrack, and is not among them.
    static std::vector<POINT> Vertices(const CShape& shape) {
        std::vector<POINT> out;
        for (const CPointF& v : shape.m_vertices) out.push_back(ToInt(v));
        return out;
    }
};

// One run of acts with one tool on an empty document, and what must be left afterwards. The state
// tells whether the tool is still armed (STATE_CREATING) or the finished shape is selected
// (STATE_SELECTED).
struct ClickCase {
    const char* name;
    unsigned tool;
    std::vector<Act> acts;
    std::vector<POINT> wantVertices;  ///< of the one shape drawn; empty: nothing drawn
    bool wantStillDrawing;
    ViewState wantState;
};

class ClickDrawing : public ActsFixture, public ::testing::WithParamInterface<ClickCase> {};

// The checks split three ways: nothing drawn, a shape still being drawn, and a finished shape. The
// state is compared before the split because the Undo at the end changes what is there.
TEST_P(ClickDrawing, EndsWithTheShapeTheClicksGave) {
    const ClickCase& c = GetParam();
    Cmd(c.tool);
    Play(c.acts);
    EXPECT_EQ(view->DrawingByClicks(), c.wantStillDrawing);
    EXPECT_EQ(view->m_edit.m_nState, c.wantState);
    // A shape that was dropped must leave no trace: no undo record to step through and no modified
    // mark on a document that looks just as it did before.
    if (c.wantVertices.empty()) {
        EXPECT_EQ(doc->m_shapes.GetCount(), 0);
        EXPECT_TRUE(view->m_edit.m_undoStack.empty());
        EXPECT_FALSE(doc->IsModified());
        return;
    }
    ASSERT_EQ(doc->m_shapes.GetCount(), 1);
    const ShapePtr shape = doc->m_shapes.GetHead();
    EXPECT_EQ(Vertices(*shape), c.wantVertices);
    // An unfinished shape is already in the document, so the count above is 1, but its undo record
    // comes with the finish. Until then the stack has to stay empty.
    if (c.wantStillDrawing) {
        EXPECT_TRUE(view->m_edit.m_undoStack.empty());
        return;
    }
    // A finished shape is one edit, selected, with its region, and Undo takes it away.
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_ADD});
    // Compares pointers, so the selection has to hold the very object that is in the document, not
    // an equal copy.
    EXPECT_EQ(Shapes(view->m_edit.m_selection), std::vector<CShape*>{shape.get()});
    EXPECT_FALSE(shape->m_bTracking);
    EXPECT_TRUE(shape->HasRegion());
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(doc->m_shapes.GetCount(), 0);
}

// The cases go through the ways a shape can end: double-click, Enter, Escape, Backspace on its
// first vertex, and another command. In the Backspace case the clicks give (10, 10), (50, 10),
// (90, 90); the key removes the last, and the click at (50, 50) takes its place. A shape with one
// vertex is dropped at the finish, and a click on the last vertex again is not counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClickDrawing,
    ::testing::Values(
        ClickCase{"PolylineEndsAtTheDoubleClick", ID_TOOL_POLYLINE,
                  {ClickAt(10, 10), MoveTo(50, 10), ClickAt(50, 10), DoubleClickAt(50, 50)},
                  {{10, 10}, {50, 10}, {50, 50}}, false, STATE_SELECTED},
        ClickCase{"PolygonEndsAtEnter", ID_TOOL_POLYGON,
                  {ClickAt(100, 100), ClickAt(200, 100), ClickAt(150, 200), Key(ID_SHAPE_FINISH)},
                  {{100, 100}, {200, 100}, {150, 200}}, false, STATE_SELECTED},
        ClickCase{"BackspaceTakesBackTheLastVertex", ID_TOOL_POLYLINE,
                  {ClickAt(10, 10), ClickAt(50, 10), ClickAt(90, 90), Key(ID_SHAPE_BACK), ClickAt(50, 50),
                   Key(ID_SHAPE_FINISH)},
                  {{10, 10}, {50, 10}, {50, 50}}, false, STATE_SELECTED},
        ClickCase{"BackspaceOnTheFirstVertexDropsTheShape", ID_TOOL_POLYGON, {ClickAt(10, 10), Key(ID_SHAPE_BACK)},
                  {}, false, STATE_CREATING},
        ClickCase{"EscapeDropsTheShapeAndKeepsTheTool", ID_TOOL_POLYGON,
                  {ClickAt(10, 10), ClickAt(50, 10), ClickAt(50, 50), Key(ID_CANCEL_GESTURE)}, {}, false,
                  STATE_CREATING},
        ClickCase{"DoubleClickAloneDrawsNothing", ID_TOOL_POLYLINE, {DoubleClickAt(30, 30)}, {}, false,
                  STATE_CREATING},
        ClickCase{"EnterAfterOneVertexDrawsNothing", ID_TOOL_POLYLINE, {ClickAt(30, 30), Key(ID_SHAPE_FINISH)}, {},
                  false, STATE_CREATING},
        ClickCase{"ClickOnTheLastVertexAddsNothing", ID_TOOL_POLYLINE,
                  {ClickAt(10, 10), ClickAt(60, 60), ClickAt(60, 60), Key(ID_SHAPE_FINISH)}, {{10, 10}, {60, 60}},
                  false, STATE_SELECTED},
        ClickCase{"ShapeStaysUnfinishedBetweenClicks", ID_TOOL_POLYLINE, {ClickAt(10, 10), ClickAt(60, 60)},
                  {{10, 10}, {60, 60}}, true, STATE_CREATING},
        // Another command ends the shape first, as a drag's release would.
        ClickCase{"AnotherCommandFinishesTheShape", ID_TOOL_POLYLINE,
                  {ClickAt(10, 10), ClickAt(60, 60), Key(ID_EDIT_SELECT_ALL)}, {{10, 10}, {60, 60}}, false,
                  STATE_SELECTED},
        ClickCase{"ChoosingAToolFinishesTheShape", ID_TOOL_POLYGON,
                  {ClickAt(10, 10), ClickAt(60, 60), ClickAt(10, 60), Key(ID_TOOL_SELECT)},
                  {{10, 10}, {60, 60}, {10, 60}}, false, STATE_SELECTED},
        // A click with the other tools still draws nothing, and Enter and Backspace do nothing.
        ClickCase{"RectangleClickDrawsNothing", ID_TOOL_RECTANGLE,
                  {ClickAt(10, 10), Key(ID_SHAPE_BACK), Key(ID_SHAPE_FINISH)}, {}, false, STATE_CREATING},
        ClickCase{"LineClickDrawsNothing", ID_TOOL_LINE, {ClickAt(10, 10), ClickAt(90, 90)}, {}, false,
                  STATE_CREATING}),
    [](const auto& info) { return std::string(info.param.name); });

using ClickDrawingEdges = ActsFixture;

// After one click the shape is in the document with one vertex, and the pointer's place is held in
// m_ptTrack. The move carries no button flag, so tracking must not depend on one; the view still
// counts the pause between clicks as a gesture.
TEST_F(ClickDrawingEdges, TheSegmentToThePointerFollowsItWithoutAButton) {
    Cmd(ID_TOOL_POLYLINE);
    Play({ClickAt(10, 10), MoveTo(80, 40)});
    const ShapePtr shape = doc->m_shapes.GetHead();
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->m_bTracking);
    EXPECT_EQ(ToInt(shape->m_ptTrack), (POINT{80, 40}));
    EXPECT_TRUE(view->GestureInProgress());
}

// Draw holds the left button from (10, 10) to the release at (10, 50) and right-clicks the two
// points between. The release supplies the fourth vertex and finishes the shape, so the view must
// not go on waiting for clicks.
TEST_F(ClickDrawingEdges, HoldAndRightClickStillDrawsWithoutClicks) {
    const ShapePtr shape = Draw(ID_TOOL_POLYGON, {{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    EXPECT_FALSE(view->DrawingByClicks());
    EXPECT_EQ(Vertices(*shape), (std::vector<POINT>{{10, 10}, {50, 10}, {50, 50}, {10, 50}}));
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_ADD});
}

// The press is never released here: the command arrives while the button is down. One vertex is
// not enough for a shape, so the document must be empty again and no click drawing may be left
// waiting.
TEST_F(ClickDrawingEdges, ACommandCuttingThePressShortDoesNotStartDrawingByClicks) {
    Cmd(ID_TOOL_POLYLINE);
    LDown(10, 10);
    Cmd(ID_EDIT_UNDO);
    EXPECT_FALSE(view->DrawingByClicks());
    EXPECT_EQ(doc->m_shapes.GetCount(), 0);
}

// The unfinished shape is in the shared document, so the second view can select and delete it
// while the first is still drawing. The first view then holds a shape that the document no longer
// has.
TEST_F(ClickDrawingEdges, AShapeAnotherWindowTookEndsTheDrawingWithoutAnEdit) {
    other = OpenView();
    Cmd(ID_TOOL_POLYLINE);
    Play({ClickAt(10, 10), ClickAt(60, 60)});
    Cmd(ID_EDIT_SELECT_ALL, other.get());
    Cmd(ID_EDIT_DELETE, other.get());
    ASSERT_EQ(doc->m_shapes.GetCount(), 0);
    // The next click starts afresh instead of bringing the taken shape back.
    Play({ClickAt(100, 100)});
    // The click at (100, 100) gave the new shape a single vertex, so finishing it draws nothing. A
    // count other than 0 would mean that the deleted shape had come back or that the new click had
    // been joined to it.
    Cmd(ID_SHAPE_FINISH);
    EXPECT_EQ(doc->m_shapes.GetCount(), 0);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
}

// Calls FinishGesture directly. Unlike Escape, which drops the shape, it must keep the two
// vertices as a finished edit with its undo record and mark the document modified.
TEST_F(ClickDrawingEdges, ClosingTheWindowKeepsTheShape) {
    Cmd(ID_TOOL_POLYLINE);
    Play({ClickAt(10, 10), ClickAt(60, 60)});
    view->FinishGesture();
    EXPECT_FALSE(view->DrawingByClicks());
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_ADD});
    EXPECT_TRUE(doc->IsModified());
}

// Escape between gestures: first the armed tool goes, then the selection.
struct EscapeCase {
    const char* name;
    unsigned tool;  ///< 0: none armed
    bool withSelection;
    ViewState wantState;
    bool wantSelection;
};

class EscapeWithoutAGesture : public CanvasFixture, public ::testing::WithParamInterface<EscapeCase> {};

// Place leaves no undo record, so the empty stack at the end shows that Escape itself recorded
// nothing. The count of 1 shows that letting go of a selection does not delete the shape.
TEST_P(EscapeWithoutAGesture, PutsDownTheToolThenTheSelection) {
    const EscapeCase& c = GetParam();
    const ShapePtr a = PlaceRect(100, 100, 200, 200);
    if (c.withSelection) {
        // The selection is set by hand, with list, current shape and state together, so that no
        // mouse gesture comes before the Escape. It has to happen before the tool is armed,
        // because arming changes the state.
        view->m_edit.m_selection.AddHead(a);
        view->m_edit.m_pCurShape = a;
        view->m_edit.m_nState = STATE_SELECTED;
    }
    if (c.tool) Cmd(c.tool);
    Cmd(ID_CANCEL_GESTURE);
    EXPECT_EQ(view->m_edit.m_nState, c.wantState);
    EXPECT_EQ(view->m_edit.m_selection.IsEmpty(), !c.wantSelection);
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
}

// With both a tool and a selection, one Escape takes the tool alone and the state goes back to
// STATE_SELECTED. Without a tool the same key clears the selection and the state becomes
// STATE_IDLE.
INSTANTIATE_TEST_SUITE_P(Cases, EscapeWithoutAGesture,
                         ::testing::Values(EscapeCase{"SelectionGoes", 0, true, STATE_IDLE, false},
                                           EscapeCase{"NothingToLetGo", 0, false, STATE_IDLE, false},
                                           EscapeCase{"ToolGoesFirst", ID_TOOL_RECTANGLE, true, STATE_SELECTED, true},
                                           EscapeCase{"ToolAlone", ID_TOOL_LINE, false, STATE_IDLE, false}),
                         [](const auto& info) { return std::string(info.param.name); });

using KeptTool = ActsFixture;

// The count follows the steps: one shape drawn, none after the Undo, two after the next drags. The
// last drag comes after Escape, so it must leave the count at 2.
TEST_F(KeptTool, DrawsSeveralShapesUntilEscape) {
    Cmd(ID_TOOL_RECTANGLE);
    // Keeping applies to the tool already armed, so this command has to follow the choice of tool.
    Cmd(ID_TOOL_KEEP_ARMED);
    Drag(10, 10, 50, 50);
    EXPECT_EQ(view->m_edit.m_nState, STATE_CREATING);
    // Nothing else puts it down: an Undo neither.
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(view->m_edit.m_nState, STATE_CREATING);
    Drag(100, 100, 150, 150);
    Drag(200, 200, 250, 250);
    EXPECT_EQ(doc->m_shapes.GetCount(), 2);
    EXPECT_EQ(view->m_edit.m_nState, STATE_CREATING);
    Cmd(ID_CANCEL_GESTURE);
    // Escape puts down the tool but leaves the shape drawn last selected, hence STATE_SELECTED and
    // not STATE_IDLE.
    EXPECT_EQ(view->m_edit.m_nState, STATE_SELECTED);
    EXPECT_FALSE(view->KeepsTool());
    Drag(300, 300, 350, 350);  // a band now
    EXPECT_EQ(doc->m_shapes.GetCount(), 2);
}

// The first polyline ends by a double-click and the second by the finish command; neither way may
// put down a kept tool. The click at (100, 100) must start a new shape instead of extending the
// first.
TEST_F(KeptTool, KeepsAPolylineToolAcrossShapesDrawnByClicks) {
    Cmd(ID_TOOL_POLYLINE);
    Cmd(ID_TOOL_KEEP_ARMED);
    Play({ClickAt(10, 10), DoubleClickAt(60, 60), ClickAt(100, 100), ClickAt(150, 100), Key(ID_SHAPE_FINISH)});
    EXPECT_EQ(doc->m_shapes.GetCount(), 2);
    EXPECT_EQ(view->m_edit.m_nState, STATE_CREATING);
    EXPECT_EQ(view->m_edit.m_nShapeKind, SHAPE_POLYLINE);
}

// Choosing the ellipse clears the keeping, but the ellipse is still armed for one shape. DrawRect
// then chooses the rectangle, again without keeping, so the state after its drag is
// STATE_SELECTED.
TEST_F(KeptTool, AnotherToolEndsIt) {
    Cmd(ID_TOOL_RECTANGLE);
    Cmd(ID_TOOL_KEEP_ARMED);
    Cmd(ID_TOOL_ELLIPSE);
    EXPECT_FALSE(view->KeepsTool());
    DrawRect(10, 10, 50, 50);
    EXPECT_EQ(view->m_edit.m_nState, STATE_SELECTED);
}

// The view still has to handle the command, since Cmd expects that, but with the select tool there
// is nothing to keep armed.
TEST_F(KeptTool, TheSelectToolIsNotKept) {
    Cmd(ID_TOOL_SELECT);
    Cmd(ID_TOOL_KEEP_ARMED);
    EXPECT_FALSE(view->KeepsTool());
}

struct ButtonCase {
    unsigned tool;  ///< 0: none chosen
    std::vector<unsigned> wantChecked;
};

class ToolButtons : public CanvasFixture, public ::testing::WithParamInterface<ButtonCase> {};

// Collects the checked buttons and compares the whole list, so a second button held down fails as
// surely as a missing one. With no tool chosen, Select counts as the tool in use.
TEST_P(ToolButtons, OnlyTheToolInUseIsHeldDown) {
    if (GetParam().tool) Cmd(GetParam().tool);
    std::vector<unsigned> checked;
    for (unsigned id : {ID_TOOL_SELECT, ID_TOOL_LINE, ID_TOOL_POLYLINE, ID_TOOL_RECTANGLE, ID_TOOL_POLYGON,
                        ID_TOOL_ELLIPSE}) {
        CCmdUI ui(id);
        ASSERT_TRUE(view->OnUpdateCmdMsg(ui));
        if (ui.m_nCheck) checked.push_back(id);
    }
    EXPECT_EQ(checked, GetParam().wantChecked);
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolButtons,
                         ::testing::Values(ButtonCase{0, {ID_TOOL_SELECT}},
                                           ButtonCase{ID_TOOL_POLYGON, {ID_TOOL_POLYGON}},
                                           ButtonCase{ID_TOOL_SELECT, {ID_TOOL_SELECT}}));

// The grid, at spacing 20 unless a case says otherwise.
class GridFixture : public ActsFixture {
protected:
    // Starts from a default grid, which is not shown, so the snapping tests also prove that
    // snapping works while the grid is hidden.
    void SetGrid(bool snap, std::int32_t spacing = 20) {
        CDrawingGrid grid;
        grid.m_nSpacing = spacing;
        grid.m_bSnap = snap;
        doc->SetGrid(grid);
    }
};

struct SnapDrawCase {
    const char* name;
    bool snap;
    unsigned tool;
    std::vector<POINT> points;  ///< press, right clicks, release (Draw)
    std::vector<POINT> wantVertices;
};

class SnappedDrawing : public GridFixture, public ::testing::WithParamInterface<SnapDrawCase> {};

// The points pass through the view as mouse events, so press, right click and release are each
// tested for snapping, not just the shape's own storage.
TEST_P(SnappedDrawing, PutsTheDrawnPointsOnTheGrid) {
    const SnapDrawCase& c = GetParam();
    SetGrid(c.snap);
    const ShapePtr shape = Draw(c.tool, c.points);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(Vertices(*shape), c.wantVertices);
}

// Each coordinate goes to the nearest multiple of 20, and a half goes up. So (11, 9) becomes (20,
// 0) and (49, 71) becomes (40, 80), while 10 lies exactly between 0 and 20 and becomes 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnappedDrawing,
    ::testing::Values(SnapDrawCase{"LineSnaps", true, ID_TOOL_LINE, {{11, 9}, {49, 71}}, {{20, 0}, {40, 80}}},
                      SnapDrawCase{"HalfWayGoesUp", true, ID_TOOL_LINE, {{10, 30}, {50, 70}}, {{20, 40}, {60, 80}}},
                      SnapDrawCase{"RightClickVerticesSnap", true, ID_TOOL_POLYLINE, {{3, 3}, {38, 2}, {41, 58}},
                                   {{0, 0}, {40, 0}, {40, 60}}},
                      SnapDrawCase{"WithoutSnapPointsStay", false, ID_TOOL_LINE, {{11, 9}, {49, 71}},
                                   {{11, 9}, {49, 71}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tracked point has to snap as a clicked one does, so that the segment shown ends where the
// next click will put the vertex: (57, 81) gives (60, 80) both times.
TEST_F(GridFixture, ClickedVerticesAndTheTrackedSegmentSnap) {
    SetGrid(true);
    Cmd(ID_TOOL_POLYGON);
    Play({ClickAt(11, 12), ClickAt(98, 7), MoveTo(57, 81)});
    const ShapePtr shape = doc->m_shapes.GetHead();
    EXPECT_EQ(ToInt(shape->m_ptTrack), (POINT{60, 80}));
    Play({ClickAt(57, 81), Key(ID_SHAPE_FINISH)});
    EXPECT_EQ(Vertices(*shape), (std::vector<POINT>{{20, 20}, {100, 0}, {60, 80}}));
}

// The raw points differ, so the test for an empty rectangle has to use the snapped ones; otherwise
// a shape without size would enter the document.
TEST_F(GridFixture, SnappedClickThatLandsOnThePressPointDrawsNothing) {
    SetGrid(true);
    Cmd(ID_TOOL_RECTANGLE);
    Drag(41, 41, 45, 38);  // both ends snap to (40, 40)
    EXPECT_EQ(doc->m_shapes.GetCount(), 0);
}

struct SnapMoveCase {
    const char* name;
    bool snap;
    POINT press, release;
    POINT wantCorner;  ///< where the rectangle's corner at (103, 97) ends
};

// The rectangle starts off the grid on purpose, so that snapping the moved vertex can be told
// apart from snapping the drag's offset.
class SnappedMove : public GridFixture, public ::testing::WithParamInterface<SnapMoveCase> {};

// The corner nearest the press lands on the grid; the shape keeps its size.
TEST_P(SnappedMove, TakesTheVertexNearestThePressOntoTheGrid) {
    const SnapMoveCase& c = GetParam();
    SetGrid(c.snap);
    const ShapePtr a = PlaceRect(103, 97, 150, 150);
    LDown(c.press.x, c.press.y);
    // The move in between makes the drag arrive in two steps. The result must come from the whole
    // way from press to release; snapping each step and adding them up could end elsewhere.
    LMove((c.press.x + c.release.x) / 2, (c.press.y + c.release.y) / 2);
    LMove(c.release.x, c.release.y);
    LUp(c.release.x, c.release.y);
    // The bounds are worked out afresh from the shape before they are read, here and after Undo
    // and Redo.
    a->RecalcBounds();
    EXPECT_EQ(ToInt(a->m_ptBoundsMin), c.wantCorner);
    EXPECT_EQ(ToInt(a->m_ptBoundsMax), (POINT{c.wantCorner.x + 47, c.wantCorner.y + 53}));
    // The record's points give the same offset, so Undo and Redo land where the drag did.
    Cmd(ID_EDIT_UNDO);
    a->RecalcBounds();
    EXPECT_EQ(ToInt(a->m_ptBoundsMin), (POINT{103, 97}));
    Cmd(ID_EDIT_REDO);
    a->RecalcBounds();
    EXPECT_EQ(ToInt(a->m_ptBoundsMin), c.wantCorner);
}

// In the first case the drag is (41, 13), so the near corner (103, 97) would reach (144, 110) and
// snaps to (140, 120). In the second the far corner (150, 150) is nearest the press: it would
// reach (162, 177) and snaps to (160, 180), an offset of (10, 30), which puts the other corner at
// (113, 127), off the grid.
INSTANTIATE_TEST_SUITE_P(
    Cases, SnappedMove,
    ::testing::Values(SnapMoveCase{"Snapped", true, {110, 100}, {151, 113}, {140, 120}},
                      SnapMoveCase{"SnappedFromTheFarCorner", true, {148, 148}, {160, 175}, {113, 127}},
                      SnapMoveCase{"NotSnapped", false, {110, 100}, {151, 113}, {144, 110}}),
    [](const auto& info) { return std::string(info.param.name); });

// The drag of (7, -6) would take the corner (100, 100) to (107, 94), and both coordinates snap
// back to 100. An offset of zero must leave no undo record.
TEST_F(GridFixture, AMoveShorterThanHalfASpacingMovesNothing) {
    SetGrid(true);
    const ShapePtr a = PlaceRect(100, 100, 150, 150);
    Drag(110, 110, 117, 104);
    a->RecalcBounds();
    EXPECT_EQ(ToInt(a->m_ptBoundsMin), (POINT{100, 100}));
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
}

// The line is selected first and the press falls exactly on its end, so the drag takes that vertex
// and leaves the other one. 233 is nearer to 240 than to 220, and 251 is nearer to 260 than to
// 240.
TEST_F(GridFixture, ADraggedVertexGoesToTheNearestGridPoint) {
    SetGrid(true);
    const ShapePtr a = Place(SHAPE_LINE, {{100, 100}, {200, 200}});
    view->m_edit.m_selection.AddHead(a);
    view->m_edit.m_pCurShape = a;
    view->m_edit.m_nState = STATE_SELECTED;
    Drag(200, 200, 233, 251);
    EXPECT_EQ(Vertices(*a), (std::vector<POINT>{{100, 100}, {240, 260}}));
}

// One plain step right and one far step up give an offset of (1, 10). The result (101, 110) lies
// off the grid although snapping is on, so the keys can still make small corrections.
TEST_F(GridFixture, ArrowKeysMoveByTheirOwnStep) {
    SetGrid(true);
    const ShapePtr a = PlaceRect(100, 100, 150, 150);
    view->m_edit.m_selection.AddHead(a);
    view->m_edit.m_nState = STATE_SELECTED;
    Cmd(ID_NUDGE_RIGHT);
    Cmd(ID_NUDGE_UP_FAR);
    a->RecalcBounds();
    EXPECT_EQ(ToInt(a->m_ptBoundsMin), (POINT{101, 110}));
}

TEST_F(GridFixture, ABandIsNotSnapped) {
    SetGrid(true);
    // The shape starts at 105, so the band up to 109 reaches only its lowest corner. That narrow
    // overlap is what lets the test notice a snapped band.
    const ShapePtr a = PlaceRect(105, 105, 130, 130);
    // Snapped to 20, the band's corner (109, 109) would become (100, 100) and miss the shape.
    Drag(20, 20, 109, 109);
    EXPECT_EQ(Shapes(view->m_edit.m_selection), std::vector<CShape*>{a.get()});
}

struct GridCommandCase {
    unsigned command;
    bool wantShown, wantSnap;
};

class GridCommands : public GridFixture, public ::testing::WithParamInterface<GridCommandCase> {};

// The grid belongs to the document, so the command is given in one view and the mark is checked in
// two. Showing and snapping are separate switches: each case expects the other one to stay off.
TEST_P(GridCommands, ToggleTheDrawingsGridAndMarkItModified) {
    const GridCommandCase& c = GetParam();
    Cmd(c.command);
    EXPECT_EQ(doc->GetGrid().m_bShown, c.wantShown);
    EXPECT_EQ(doc->GetGrid().m_bSnap, c.wantSnap);
    EXPECT_TRUE(doc->IsModified());
    // Every window of the drawing shows the check mark.
    other = OpenView();
    // The second view is opened after the command and was not told of it, so its check mark has to
    // come from the document's grid.
    for (CZarvoView* v : {view.get(), other.get()}) {
        CCmdUI ui(c.command);
        ASSERT_TRUE(v->OnUpdateCmdMsg(ui));
        EXPECT_EQ(ui.m_nCheck, 1);
    }
    // The same command a second time must bring the grid all the way back to its default.
    Cmd(c.command);
    EXPECT_TRUE(doc->GetGrid().IsDefault());
}

INSTANTIATE_TEST_SUITE_P(Cases, GridCommands,
                         ::testing::Values(GridCommandCase{ID_VIEW_GRID, true, false},
                                           GridCommandCase{ID_VIEW_SNAP_GRID, false, true}));

struct SpacingCase {
    const char* name;
    std::vector<DialogStep> steps;
    std::int32_t wantSpacing;
    std::size_t wantMessages;
};

class GridSpacing : public GridFixture, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(GridSpacing, TakesOnlyASpacingInRange) {
    const SpacingCase& c = GetParam();
    // The script has to be queued before the command, since the dialog is opened and answered
    // while the command runs.
    services.dialogs.scripts.push_back(c.steps);
    Cmd(ID_VIEW_GRID_SPACING);
    // One opening is expected even where a refused value is followed by a second try, so the
    // dialog must stay open after the message instead of being opened again.
    ASSERT_EQ(services.dialogs.opened.size(), 1u);
    // The text checked is what the field held when the dialog opened, before the script typed
    // anything: the spacing in force.
    EXPECT_EQ(services.dialogs.opened.front().at(IDC_GRID_SPACING).text, std::to_string(kDefaultGridSpacing));
    EXPECT_EQ(doc->GetGrid().m_nSpacing, c.wantSpacing);
    EXPECT_EQ(services.messageBox.shown.size(), c.wantMessages);
    // A cancelled or refused entry leaves the spacing as it was, and the document must then not be
    // marked modified.
    EXPECT_EQ(doc->IsModified(), c.wantSpacing != kDefaultGridSpacing);
}

// The upper limit is tried from both sides in one dialog: 1025 is refused with one message, then
// 1024 is taken. At the low end 1 is refused, and text that is not a number is treated like a
// value out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridSpacing,
    ::testing::Values(
        SpacingCase{"Taken", {DialogStep::Type(IDC_GRID_SPACING, "35"), DialogStep::OK()}, 35, 0},
        SpacingCase{"Cancelled", {DialogStep::Type(IDC_GRID_SPACING, "35"), DialogStep::Cancel()}, kDefaultGridSpacing,
                    0},
        SpacingCase{"TooSmall", {DialogStep::Type(IDC_GRID_SPACING, "1"), DialogStep::OK()}, kDefaultGridSpacing, 1},
        SpacingCase{"TooLarge",
                    {DialogStep::Type(IDC_GRID_SPACING, "1025"), DialogStep::OK(),
                     DialogStep::Type(IDC_GRID_SPACING, "1024"), DialogStep::OK()},
                    1024, 1},
        SpacingCase{"NotANumber", {DialogStep::Type(IDC_GRID_SPACING, "ten"), DialogStep::OK()}, kDefaultGridSpacing,
                    1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
