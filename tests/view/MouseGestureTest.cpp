// The selection state machine, one gesture per case, on a fixed scene:
//   C = rectangle (400,300)-(500,400), bottom of the stack
//   A = rectangle (100,100)-(200,200)
//   B = rectangle (150,150)-(250,250), topmost, overlapping A around (175,175)
#include <map>

#include "view/CanvasFixture.h"

namespace {

// Feeds mouse events straight to a view's handlers and compares the edit state, selection, current
// shape, undo records and popups that result. The table-driven part sets a starting state by hand,
// replays a list of events and checks the end state. The later fixtures work mainly on one
// rectangle and look inside the records: what they hold before and after, and whether undo brings
// back the exact vertices and hit regions. Most checks depend on exact coordinates, so moving a
// shape or a point changes which case is being tested.
struct Ev {
    enum Kind { LDown, LMove, LUp, RDown, RUp };
    Kind kind;
    unsigned flags;
    int x, y;
};

// Short names for the button and key flags that Windows passes with mouse messages, to keep the
// table below readable.
constexpr unsigned L = MK_LBUTTON;
constexpr unsigned CTRL = MK_CONTROL;
constexpr unsigned SHIFT = MK_SHIFT;

// Points of the scene.
constexpr int kInA[] = {110, 110};
// Lies in both A, which ends at 200, and B, which starts at 150, so a pick here has to choose by
// stacking order.
constexpr int kOverlap[] = {175, 175};
constexpr int kInC[] = {450, 350};
constexpr int kEmpty[] = {50, 400};

// The release carries only the modifier keys, because Windows reports the buttons still held and
// the left one has just gone up.
std::vector<Ev> ClickAt(const int* p, unsigned extra = 0) {
    return {{Ev::LDown, L | extra, p[0], p[1]}, {Ev::LUp, extra, p[0], p[1]}};
}

// One row of the table: the state to start from, the events, and what must hold afterwards. The
// current shape is given apart from the selection because the two can differ.
struct GestureCase {
    const char* name;
    const char* selection;  ///< before, head first, by shape letter
    ViewState state;
    char current;           ///< '-' for none
    std::vector<Ev> events;
    ViewState wantState;
    const char* wantSelection;
    char wantCurrent;
    std::vector<int> wantRecords;   ///< newest first
    std::vector<unsigned> wantPopups;  ///< first command of each popup shown
};

void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

class MouseGesture : public CanvasFixture, public ::testing::WithParamInterface<GestureCase> {
protected:
    // The order of placing builds the stack from the bottom up, so B must come last to lie over A.
    void SetUp() override {
        m_shapes['C'] = PlaceRect(400, 300, 500, 400);
        m_shapes['A'] = PlaceRect(100, 100, 200, 200);
        m_shapes['B'] = PlaceRect(150, 150, 250, 250);
    }
    // Uses at(), so a mistyped letter in the table throws instead of quietly adding an empty shape
    // to the map.
    ShapePtr Named(char c) { return c == '-' ? nullptr : m_shapes.at(c); }
    // Turns a selection back into letters in list order, so the comparison checks the order of the
    // shapes as well as which ones are selected.
    std::string Letters(const CShapeList& list) {
        std::string out;
        for (const ShapePtr& s : list)
            for (const auto& [letter, shape] : m_shapes)
                if (shape == s) out += letter;
        return out;
    }
    std::map<char, ShapePtr> m_shapes;
};

TEST_P(MouseGesture, EndsInExpectedState) {
    const GestureCase& c = GetParam();
    // AddTail keeps the string's order: "BA" puts B at the head and A behind it.
    for (const char* p = c.selection; *p; ++p) view->m_edit.m_selection.AddTail(Named(*p));
    // State and current shape are set directly, not reached by clicks, so a row can start from a
    // mix such as A selected while C is current.
    view->m_edit.m_nState = c.state;
    view->m_edit.m_pCurShape = Named(c.current);

    for (const Ev& e : c.events) {
        const POINT at = Client(e.x, e.y);
        // Flags go through exactly as the row gives them. This lets a row send a motion without
        // the left button, or a right press while the left one is still held.
        switch (e.kind) {
        case Ev::LDown: view->OnLButtonDown(e.flags, at); break;
        case Ev::LMove: view->OnMouseMove(e.flags, at); break;
        case Ev::LUp: view->OnLButtonUp(e.flags, at); break;
        case Ev::RDown: view->OnRButtonDown(e.flags, at); break;
        case Ev::RUp: view->OnRButtonUp(e.flags, at); break;
        }
    }

    EXPECT_EQ(view->m_edit.m_nState, c.wantState);
    EXPECT_EQ(Letters(view->m_edit.m_selection), c.wantSelection);
    EXPECT_EQ(view->m_edit.m_pCurShape, Named(c.wantCurrent));
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), c.wantRecords);
    std::vector<unsigned> popups;
    // The first command is enough to tell the menus apart: ID_PROPERTIES leads the one for a
    // shape, ID_TRANSPARENT_BACKGROUND the one for empty canvas.
    for (const ShownPopup& p : services.popupMenu.shown) popups.push_back(p.ids.front());
    EXPECT_EQ(popups, c.wantPopups);
    // The document counts as modified exactly when the row expects a record, so selecting alone
    // must leave it unmodified.
    EXPECT_EQ(doc->IsModified(), !c.wantRecords.empty());
}

// The band from (90,90) to (260,260) encloses A and B and stays clear of C, which starts at
// (400,300).
const std::vector<Ev> kBandOverAB = {{Ev::LDown, L, 90, 90}, {Ev::LMove, L, 260, 260}, {Ev::LUp, 0, 260, 260}};

// Some rules show only when rows are compared. The current shape can outlive the selection: a
// click on empty canvas from "A" leaves the selection empty but A still current. Ctrl or Shift
// alone toggles a shape, and both together act as a plain click. A handle reacts only when one
// shape is selected: (101,101) reshapes A alone, while (98,98) with A and B selected starts a
// band. A band need only touch a shape, as the one from (90,90) to (120,120) selects A.
INSTANTIATE_TEST_SUITE_P(
    Scene, MouseGesture,
    ::testing::Values(
        GestureCase{"ClickOnShapeFromIdleSelectsIt", "", STATE_IDLE, '-', ClickAt(kInA), STATE_SELECTED, "A", 'A', {}, {}},
        GestureCase{"ClickOnSelectedTopmostRecordsNothing", "A", STATE_SELECTED, 'A', ClickAt(kInA), STATE_SELECTED,
                    "A", 'A', {}, {}},
        GestureCase{"ClickOnEmptyCanvasDropsSelection", "A", STATE_SELECTED, 'A', ClickAt(kEmpty), STATE_IDLE, "", 'A',
                    {}, {}},
        GestureCase{"ClickOnOtherShapeSelectsItAlone", "C", STATE_SELECTED, 'C', ClickAt(kInA), STATE_SELECTED, "A",
                    'A', {}, {}},
        GestureCase{"CtrlClickOnSelectedRemovesIt", "BA", STATE_SELECTED, 'B', ClickAt(kInA, CTRL), STATE_SELECTED, "B",
                    'B', {}, {}},
        GestureCase{"CtrlClickOnUnselectedAddsAtHead", "A", STATE_SELECTED, 'A', ClickAt(kInC, CTRL), STATE_SELECTED,
                    "CA", 'A', {}, {}},
        GestureCase{"CtrlClickCanEmptySelectionAndStaySelected", "A", STATE_SELECTED, 'A', ClickAt(kInA, CTRL),
                    STATE_SELECTED, "", 'A', {}, {}},
        GestureCase{"ShiftClickOnSelectedRemovesIt", "BA", STATE_SELECTED, 'B', ClickAt(kInA, SHIFT), STATE_SELECTED,
                    "B", 'B', {}, {}},
        GestureCase{"ShiftClickOnUnselectedAddsAtHead", "A", STATE_SELECTED, 'A', ClickAt(kInC, SHIFT),
                    STATE_SELECTED, "CA", 'A', {}, {}},
        GestureCase{"ShiftClickOnEmptyCanvasIsPlainPress", "A", STATE_SELECTED, 'A', ClickAt(kEmpty, SHIFT),
                    STATE_IDLE, "", 'A', {}, {}},
        GestureCase{"CtrlClickOnEmptyCanvasIsPlainPress", "A", STATE_SELECTED, 'A', ClickAt(kEmpty, CTRL), STATE_IDLE,
                    "", 'A', {}, {}},
        GestureCase{"ShiftCtrlClickIsPlainClick", "A", STATE_SELECTED, 'A', ClickAt(kInC, CTRL | SHIFT),
                    STATE_SELECTED, "C", 'C', {}, {}},
        GestureCase{"LowerShapeFirstInSelectionPicksTopmost", "AB", STATE_SELECTED, 'A', ClickAt(kOverlap),
                    STATE_SELECTED, "B", 'B', {}, {}},
        GestureCase{"TwoSelectedHandleSquareOutsideShapesStartsBand", "BA", STATE_SELECTED, 'B',
                    {{Ev::LDown, L, 98, 98}}, STATE_RUBBER_BAND, "", 'B', {}, {}},
        GestureCase{"OneSelectedHandleInsideShapeReshapes", "A", STATE_SELECTED, 'A',
                    {{Ev::LDown, L, 101, 101}, {Ev::LMove, L, 90, 90}, {Ev::LUp, 0, 90, 90}}, STATE_SELECTED, "A", 'A',
                    {EDIT_VERTEX}, {}},
        GestureCase{"OneSelectedBecomesCurrentBeforeHandleTest", "A", STATE_SELECTED, 'C', ClickAt(kInA),
                    STATE_SELECTED, "A", 'A', {}, {}},
        GestureCase{"RubberBandKeepsDocumentOrderCurrentIsLowest", "", STATE_IDLE, '-', kBandOverAB, STATE_SELECTED,
                    "BA", 'A', {}, {}},
        GestureCase{"RubberBandCatchingNothingEndsIdle", "", STATE_IDLE, '-',
                    {{Ev::LDown, L, 20, 20}, {Ev::LMove, L, 60, 60}, {Ev::LUp, 0, 60, 60}}, STATE_IDLE, "", '-', {},
                    {}},
        GestureCase{"PressOnUnselectedThenDragMovesIt", "", STATE_IDLE, '-',
                    {{Ev::LDown, L, 450, 350}, {Ev::LMove, L, 460, 360}, {Ev::LUp, 0, 460, 360}}, STATE_SELECTED, "C",
                    'C', {EDIT_MOVE}, {}},
        GestureCase{"MotionBackOnPressPointChangesNothing", "", STATE_IDLE, '-',
                    {{Ev::LDown, L, 450, 350}, {Ev::LMove, L, 450, 350}, {Ev::LUp, 0, 450, 350}}, STATE_SELECTED, "C",
                    'C', {}, {}},
        GestureCase{"MotionWithoutLeftButtonDoesNotMove", "", STATE_IDLE, '-',
                    {{Ev::LDown, L, 450, 350}, {Ev::LMove, 0, 470, 370}, {Ev::LUp, 0, 450, 350}}, STATE_SELECTED, "C",
                    'C', {}, {}},
        GestureCase{"RightPressOnShapeFromIdleSelectsIt", "", STATE_IDLE, '-', {{Ev::RDown, MK_RBUTTON, 110, 110}},
                    STATE_SELECTED, "A", 'A', {}, {ID_PROPERTIES}},
        GestureCase{"RightPressOnSelectedKeepsSelection", "BA", STATE_SELECTED, 'B',
                    {{Ev::RDown, MK_RBUTTON, 110, 110}}, STATE_SELECTED, "BA", 'B', {}, {ID_PROPERTIES}},
        GestureCase{"RightPressOnUnselectedReselects", "A", STATE_SELECTED, 'A', {{Ev::RDown, MK_RBUTTON, 450, 350}},
                    STATE_SELECTED, "C", 'C', {}, {ID_PROPERTIES}},
        GestureCase{"RightPressOnEmptyFromSelectedGoesIdle", "A", STATE_SELECTED, 'A',
                    {{Ev::RDown, MK_RBUTTON, 50, 400}}, STATE_IDLE, "", 'A', {}, {ID_TRANSPARENT_BACKGROUND}},
        GestureCase{"RightPressOnEmptyFromIdleShowsBackgroundMenu", "", STATE_IDLE, '-',
                    {{Ev::RDown, MK_RBUTTON, 50, 400}}, STATE_IDLE, "", '-', {}, {ID_TRANSPARENT_BACKGROUND}},
        // The popup would swallow the left release: the gesture ends first, at its last point.
        GestureCase{"RightPressDuringBandEndsTheBandFirst", "", STATE_IDLE, '-',
                    {{Ev::LDown, L, 90, 90}, {Ev::LMove, L, 120, 120}, {Ev::RDown, L | MK_RBUTTON, 300, 300}},
                    STATE_SELECTED, "A", 'A', {}, {ID_TRANSPARENT_BACKGROUND}},
        GestureCase{"RightPressWhileMovingEndsTheMoveFirst", "A", STATE_SELECTED, 'A',
                    {{Ev::LDown, L, 110, 110}, {Ev::LMove, L, 120, 115}, {Ev::RDown, L | MK_RBUTTON, 50, 400}},
                    STATE_SELECTED, "A", 'A', {EDIT_MOVE}, {ID_TRANSPARENT_BACKGROUND}},
        GestureCase{"LeftPressAfterALostReleaseEndsTheMoveFirst", "A", STATE_SELECTED, 'A',
                    {{Ev::LDown, L, 110, 110}, {Ev::LMove, L, 120, 115}, {Ev::LDown, L, 450, 350}},
                    STATE_SELECTED, "C", 'C', {EDIT_MOVE}, {}}),
    [](const ::testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

// One rectangle with nothing selected, for tests that follow a single drag through its record, its
// undo and the hit region.
class MouseMove : public CanvasFixture {
protected:
    void SetUp() override { a = PlaceRect(100, 100, 200, 200); }
    // Returns copies, so a list taken before a gesture keeps the old points while the shape itself
    // changes.
    std::vector<CPointF> Vertices() { return {a->m_vertices.begin(), a->m_vertices.end()}; }
    ShapePtr a;
};

TEST_F(MouseMove, FreshSelectionFollowsPointerAndUndoReturnsExactly) {
    const std::vector<CPointF> before = Vertices();
    // This is A's corner, but nothing is selected yet, so the press selects the shape and starts a
    // move instead of dragging a vertex.
    LDown(100, 100);
    LMove(115, 95);
    LMove(130, 90);
    LUp(130, 90);

    // The two motions must give one record, and the check stops the test before front() could be
    // called on an empty stack.
    ASSERT_EQ(view->m_edit.m_undoStack.size(), 1u);
    // The cast to a reference throws if the record is of another type, which fails the test.
    const auto& record = dynamic_cast<const CMoveRecord&>(*view->m_edit.m_undoStack.front());
    EXPECT_EQ(record.m_nKind, EDIT_MOVE);
    ASSERT_EQ(record.Shapes(), std::vector<ShapePtr>{a});
    EXPECT_EQ(record.Before().State(0).vertices, before);
    // The whole distance from press to release, 130 - 100 = 30, and not the last step of 15.
    EXPECT_EQ(record.Dx(), 30);
    EXPECT_EQ(record.Dy(), -10);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(Vertices()[i], before[i] + (CPointF{30, -10}));
    // The moved rectangle spans (130,90) to (230,190), so this point is inside it now and was
    // outside before. The hit region has to follow the vertices.
    EXPECT_TRUE(a->HitTest(225, 95));

    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(Vertices(), before);
    EXPECT_TRUE(a->HitTest(105, 105));
    EXPECT_FALSE(a->HitTest(225, 95));
}

TEST_F(MouseMove, ReleaseAwayFromLastMotionStillUndoesExactly) {
    const std::vector<CPointF> before = Vertices();
    LDown(110, 110);
    LMove(120, 120);
    // The release counts as a last motion: the shape moves by (130 - 110, 125 - 110) = (20,15),
    // not by the (10,10) of the motion, and the undo must cover the full distance.
    LUp(130, 125);  // no motion reported at the release point

    EXPECT_EQ(Vertices()[0], before[0] + (CPointF{20, 15}));
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(Vertices(), before);
}

TEST_F(MouseMove, VertexDragRecordsHandleAndPointsAndUndoesExactly) {
    const std::vector<CPointF> before = Vertices();
    // A handle can be grabbed only on a selected shape, so the selection is prepared before the
    // press.
    view->m_edit.m_selection.AddHead(a);
    view->m_edit.m_pCurShape = a;
    view->m_edit.m_nState = STATE_SELECTED;
    LDown(201, 201);  // handle 2, the corner (200, 200)
    EXPECT_EQ(view->m_edit.m_nState, STATE_RESIZING);
    EXPECT_EQ(view->m_nHandle, 2);
    LMove(240, 230);
    LUp(240, 230);

    ASSERT_EQ(view->m_edit.m_undoStack.size(), 1u);
    const auto& record = dynamic_cast<const CShapeStatesRecord&>(*view->m_edit.m_undoStack.front());
    EXPECT_EQ(record.m_nKind, EDIT_VERTEX);
    // The vertex's own place, not the press point inside its handle square.
    EXPECT_EQ(record.State(0, EditSide::before).vertices, before);
    EXPECT_EQ(record.State(0, EditSide::before).vertices.at(2), (CPointF{200, 200}));
    EXPECT_EQ(record.State(0, EditSide::after).vertices, Vertices());
    // The vertex goes to the pointer itself. Adding the pointer's travel of (39,29) to the old
    // corner would give (239,229) instead.
    EXPECT_EQ(record.State(0, EditSide::after).vertices.at(2), (CPointF{240, 230}));
    EXPECT_EQ(*a->m_vertices.GetAt(2), (CPointF{240, 230}));
    // The point lies inside the stretched corner and outside the old rectangle, so it shows that
    // the hit region was rebuilt too.
    EXPECT_TRUE(a->HitTest(235, 225));

    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(Vertices(), before);
    EXPECT_FALSE(a->HitTest(235, 225));
    // Redo must restore the vertex from the record's after state, since no pointer position is
    // available any more.
    Cmd(ID_EDIT_REDO);
    EXPECT_EQ(*a->m_vertices.GetAt(2), (CPointF{240, 230}));
}

// Describes a drag of handle 0 that starts one unit off the corner in each direction, so the press
// point and the vertex's own place can be told apart.
struct HandleReleaseCase {
    const char* name;
    std::vector<POINT> motions;  ///< between the press at (101, 101) and the release
    POINT release;
    CPointF wantCorner;          ///< vertex 0 afterwards
    bool wantRecord;             ///< a click on the handle changes nothing and records nothing
};

void PrintTo(const HandleReleaseCase& c, std::ostream* os) { *os << c.name; }

class HandleRelease : public MouseMove, public ::testing::WithParamInterface<HandleReleaseCase> {};

// Covers the two ways a handle drag can end. Released at the press point it leaves no trace;
// released elsewhere it puts the vertex at the release point and records both places.
TEST_P(HandleRelease, VertexEndsWhereThePointerLastWasAndTheRecordSaysSo) {
    const HandleReleaseCase& c = GetParam();
    view->m_edit.m_selection.AddHead(a);
    view->m_edit.m_pCurShape = a;
    view->m_edit.m_nState = STATE_SELECTED;
    LDown(101, 101);  // inside the square of handle 0, the corner (100, 100)
    ASSERT_EQ(view->m_edit.m_nState, STATE_RESIZING);
    for (POINT p : c.motions) LMove(p.x, p.y);
    LUp(c.release.x, c.release.y);

    EXPECT_EQ(*a->m_vertices.GetAt(0), c.wantCorner);
    EXPECT_EQ(doc->IsModified(), c.wantRecord);
    // With no record there is nothing further to inspect, and front() below needs a stack that is
    // not empty.
    if (!c.wantRecord) {
        EXPECT_TRUE(view->m_edit.m_undoStack.empty());
        return;
    }
    ASSERT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_VERTEX});
    const auto& record = dynamic_cast<const CShapeStatesRecord&>(*view->m_edit.m_undoStack.front());
    // The before state holds the corner's own place, (100,100), and not the press at (101,101);
    // otherwise undo would leave the vertex one unit off.
    EXPECT_EQ(record.State(0, EditSide::before).vertices.at(0), (CPointF{100, 100}));
    EXPECT_EQ(record.State(0, EditSide::after).vertices.at(0), (CPointF{float(c.release.x), float(c.release.y)}));
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(*a->m_vertices.GetAt(0), (CPointF{100, 100}));
}

// In BackAtThePressPointLeavesTheShape the motion to (80,70) has to be taken back completely: the
// corner returns to (100,100) and does not stay at the pointer's (101,101). In the last row the
// release at (75,60) wins over the motion at (80,70).
INSTANTIATE_TEST_SUITE_P(
    Releases, HandleRelease,
    ::testing::Values(HandleReleaseCase{"ClickWithoutMotionLeavesTheShape", {}, {101, 101}, {100, 100}, false},
                      HandleReleaseCase{"BackAtThePressPointLeavesTheShape", {{80, 70}, {101, 101}}, {101, 101},
                                        {100, 100}, false},
                      HandleReleaseCase{"ReleaseAtTheLastMotion", {{80, 70}}, {80, 70}, {80, 70}, true},
                      HandleReleaseCase{"ReleaseAwayFromTheLastMotion", {{80, 70}}, {75, 60}, {75, 60}, true}),
    [](const ::testing::TestParamInfo<HandleReleaseCase>& info) { return std::string(info.param.name); });

// Both shapes are selected and dragged by pressing on only one of them, and a single undo has to
// bring back the two together.
TEST_F(MouseMove, UndoOfAMoveOfSeveralShapesMovesEveryOneBack) {
    ShapePtr b = PlaceRect(300, 300, 400, 400);
    const std::vector<CPointF> aBefore = Vertices();
    Cmd(ID_EDIT_SELECT_ALL);
    Drag(350, 350, 380, 330);
    // The drag covers (380 - 350, 330 - 350) = (30,-20), and A moves by the same amount although
    // the press was on the other shape.
    EXPECT_EQ(*a->m_vertices.GetAt(0), (CPointF{130, 80}));
    EXPECT_EQ(*b->m_vertices.GetAt(0), (CPointF{330, 280}));

    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(Vertices(), aBefore);
    EXPECT_EQ(*b->m_vertices.GetAt(0), (CPointF{300, 300}));
    // The moved shapes began at x = 130 and x = 330, so these two points hit only if the regions
    // came back along with the vertices.
    EXPECT_TRUE(a->HitTest(105, 105));
    EXPECT_TRUE(b->HitTest(305, 305));
    EXPECT_FALSE(b->HitTest(405, 395));
}

}  // namespace
