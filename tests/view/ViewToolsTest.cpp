// Tool commands, drawing gestures, the commands the view answers, pointer confinement,
// the popups and the double-click.
#include "view/CanvasFixture.h"

namespace {

// Commands and mouse events are sent to a view built by CanvasFixture, and the tests then look at
// the edit state, the selection, the undo stack and what the fixture's services recorded. A tool
// command arms the view (STATE_CREATING), the next press starts the shape, and the release leaves
// it selected with one undo record. Tests that need an earlier selection write it straight into
// m_edit, so nothing but the action under test can add to the undo stack or mark the document
// modified.
constexpr unsigned kViewCommands[] = {
    ID_TOOL_SELECT,  ID_TOOL_LINE,       ID_TOOL_POLYLINE,   ID_TOOL_RECTANGLE, ID_TOOL_POLYGON,
    ID_TOOL_ELLIPSE, ID_FILE_SAVE_SCREENSHOT, ID_PROPERTIES, ID_BRING_TO_FRONT, ID_SEND_TO_BACK,
    ID_EDIT_DELETE,  ID_EDIT_SELECT_ALL, ID_EDIT_COPY,       ID_EDIT_CUT,       ID_EDIT_PASTE,
    ID_TRANSPARENT_BACKGROUND, ID_BACKGROUND_COLOR, ID_EDIT_UNDO, ID_EDIT_REDO, ID_SHAPE_FINISH, ID_SHAPE_BACK,
    ID_TOOL_KEEP_ARMED, ID_VIEW_GRID, ID_VIEW_SNAP_GRID, ID_VIEW_GRID_SPACING};

using ViewCommands = CanvasFixture;

TEST_F(ViewCommands, EveryCommandOfTheViewIsAnsweredAndEnabled) {
    // Copy, cut and delete are disabled without a selection, so the loop needs one. Only the
    // selection is filled; m_nState stays as it was.
    view->m_edit.m_selection.AddHead(PlaceRect(10, 10, 50, 50));
    Cmd(ID_EDIT_COPY);  // Paste needs something to paste
    // The toggles in the list, such as the grid and the transparent background, must read as
    // unchecked in a new view, and undo must be enabled although no edit has been made.
    for (unsigned id : kViewCommands) {
        CCmdUI ui(id);
        EXPECT_TRUE(view->OnUpdateCmdMsg(ui)) << id;
        EXPECT_TRUE(ui.m_bEnabled) << id;
        // Without an armed tool the Select button is the one held down.
        EXPECT_EQ(ui.m_nCheck, id == ID_TOOL_SELECT ? 1 : 0) << id;
    }
}

TEST_F(ViewCommands, WhatTakesTheSelectionIsDisabledWithoutOne) {
    for (unsigned id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_DELETE}) {
        CCmdUI ui(id);
        // Being answered and being enabled are separate results: the view still claims the
        // command, and reports it disabled through the CCmdUI.
        EXPECT_TRUE(view->OnUpdateCmdMsg(ui)) << id;
        EXPECT_FALSE(ui.m_bEnabled) << id;
    }
}

TEST_F(ViewCommands, SaveScreenshotChangesNothing) {
    ShapePtr a = PlaceRect(10, 10, 50, 50);
    view->m_edit.m_selection.AddHead(a);
    view->m_edit.m_nState = STATE_SELECTED;
    Cmd(ID_FILE_SAVE_SCREENSHOT);
    EXPECT_EQ(view->m_edit.m_nState, STATE_SELECTED);
    // Shapes gives plain pointers, so this compares identity: the very same shape must still be
    // selected, not an equal copy.
    EXPECT_EQ(Shapes(view->m_edit.m_selection), std::vector<CShape*>{a.get()});
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(services.messageBox.shown.empty());
}

struct ToolCase {
    unsigned command;
    bool withSelection;
    ViewState state;
    std::int32_t kind;  ///< the kind the view holds afterwards
};

// CanvasFixture is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class ToolCommand : public CanvasFixture, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(ToolCommand, SetsStateAndKindAndKeepsSelection) {
    const ToolCase& c = GetParam();
    // Starts from a known kind so that the Select cases can show it untouched: ID_TOOL_SELECT must
    // leave SHAPE_ELLIPSE, while ID_TOOL_LINE replaces it with SHAPE_LINE.
    view->m_edit.m_nShapeKind = SHAPE_ELLIPSE;
    if (c.withSelection) {
        view->m_edit.m_selection.AddHead(PlaceRect(10, 10, 50, 50));
        view->m_edit.m_selection.AddHead(PlaceRect(60, 60, 90, 90));
        view->m_edit.m_nState = STATE_SELECTED;
    }
    const auto before = Shapes(view->m_edit.m_selection);
    Cmd(c.command);
    EXPECT_EQ(view->m_edit.m_nState, c.state);
    EXPECT_EQ(view->m_edit.m_nShapeKind, c.kind);
    EXPECT_EQ(Shapes(view->m_edit.m_selection), before);
}

// Select has no fixed resulting state: it gives STATE_SELECTED when something is selected and
// STATE_IDLE otherwise. The drawing tools give STATE_CREATING either way.
INSTANTIATE_TEST_SUITE_P(Tools, ToolCommand,
                         ::testing::Values(ToolCase{ID_TOOL_SELECT, false, STATE_IDLE, SHAPE_ELLIPSE},
                                           ToolCase{ID_TOOL_SELECT, true, STATE_SELECTED, SHAPE_ELLIPSE},
                                           ToolCase{ID_TOOL_LINE, true, STATE_CREATING, SHAPE_LINE},
                                           ToolCase{ID_TOOL_POLYLINE, false, STATE_CREATING, SHAPE_POLYLINE},
                                           ToolCase{ID_TOOL_RECTANGLE, true, STATE_CREATING, SHAPE_RECTANGLE},
                                           ToolCase{ID_TOOL_POLYGON, false, STATE_CREATING, SHAPE_POLYGON},
                                           ToolCase{ID_TOOL_ELLIPSE, true, STATE_CREATING, SHAPE_ELLIPSE}));

// Arming a tool leaves the selection in place while the state is STATE_CREATING, so choosing
// Select has only to restore the state for both shapes to be selected again.
TEST_F(ViewCommands, SelectModeAfterDrawingToolBringsSelectionBack) {
    view->m_edit.m_selection.AddHead(PlaceRect(10, 10, 50, 50));
    view->m_edit.m_selection.AddHead(PlaceRect(60, 60, 90, 90));
    view->m_edit.m_nState = STATE_SELECTED;
    Cmd(ID_TOOL_LINE);
    Cmd(ID_TOOL_SELECT);
    EXPECT_EQ(view->m_edit.m_nState, STATE_SELECTED);
    EXPECT_EQ(view->m_edit.m_selection.GetCount(), 2);
}

struct DrawCase {
    const char* name;
    unsigned tool;
    std::vector<POINT> points;  ///< press, right clicks, release
    std::int32_t kind;
    std::vector<CPointF> vertices;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of DrawCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class Drawing : public CanvasFixture, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(Drawing, GestureMakesOneSelectedRecordedShape) {
    const DrawCase& c = GetParam();
    // A shape selected beforehand shows that the new one replaces the selection instead of joining
    // it.
    ShapePtr old = PlaceRect(500, 400, 600, 450);
    view->m_edit.m_selection.AddHead(old);
    view->m_edit.m_nState = STATE_SELECTED;

    ShapePtr s = Draw(c.tool, c.points);
    ASSERT_NE(s, old);
    EXPECT_EQ(s->m_nKind, c.kind);
    EXPECT_EQ(std::vector<CPointF>(s->m_vertices.begin(), s->m_vertices.end()), c.vertices);
    EXPECT_TRUE(s->HasRegion());
    EXPECT_EQ(view->m_edit.m_nState, STATE_SELECTED);
    EXPECT_EQ(Shapes(view->m_edit.m_selection), std::vector<CShape*>{s.get()});
    EXPECT_EQ(view->m_edit.m_pCurShape, s);
    EXPECT_EQ(view->m_edit.m_nShapeKind, c.kind);
    // PlaceRect leaves no undo record, so the single EDIT_ADD belongs to the gesture, however many
    // right clicks it had.
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_ADD});
    EXPECT_TRUE(view->m_edit.m_bCanUndo);
    EXPECT_TRUE(doc->IsModified());
}

// A rectangle stores four corners made from press and release: (10, 10) and (60, 40) give (10,
// 10), (60, 10), (60, 40), (10, 40). Lines and rectangles drop a right click such as (30, 30);
// polylines and polygons keep each one as a vertex between the two ends.
INSTANTIATE_TEST_SUITE_P(
    Tools, Drawing,
    ::testing::Values(
        DrawCase{"Line", ID_TOOL_LINE, {{10, 10}, {50, 60}}, SHAPE_LINE, {{10, 10}, {50, 60}}},
        DrawCase{"LineIgnoresRightClicks", ID_TOOL_LINE, {{10, 10}, {30, 30}, {50, 60}}, SHAPE_LINE,
                 {{10, 10}, {50, 60}}},
        DrawCase{"Rectangle", ID_TOOL_RECTANGLE, {{10, 10}, {60, 40}}, SHAPE_RECTANGLE,
                 {{10, 10}, {60, 10}, {60, 40}, {10, 40}}},
        DrawCase{"RectangleIgnoresRightClicks", ID_TOOL_RECTANGLE, {{10, 10}, {30, 30}, {60, 40}}, SHAPE_RECTANGLE,
                 {{10, 10}, {60, 10}, {60, 40}, {10, 40}}},
        DrawCase{"PolylineVerticesInClickOrder", ID_TOOL_POLYLINE, {{10, 10}, {50, 10}, {50, 50}, {10, 50}},
                 SHAPE_POLYLINE, {{10, 10}, {50, 10}, {50, 50}, {10, 50}}},
        DrawCase{"PolylinePressAndReleaseOnly", ID_TOOL_POLYLINE, {{10, 10}, {40, 20}}, SHAPE_POLYLINE,
                 {{10, 10}, {40, 20}}},
        DrawCase{"Polygon", ID_TOOL_POLYGON, {{100, 100}, {200, 100}, {150, 200}}, SHAPE_POLYGON,
                 {{100, 100}, {200, 100}, {150, 200}}}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

using Creating = CanvasFixture;

TEST_F(Creating, ToolIsOneShot) {
    DrawRect(10, 10, 60, 40);
    // No command comes before this press, so if the tool were still armed it would start a second
    // shape. It lands on empty canvas and starts a rubber band instead.
    LDown(300, 300);
    EXPECT_EQ(view->m_edit.m_nState, STATE_RUBBER_BAND);
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
}

TEST_F(Creating, EventsBeforeTheCreationPressTouchNoShape) {
    ShapePtr picked = PlaceRect(10, 10, 60, 40);
    // An existing shape is made the current one, so a handler that wrote to the current shape
    // before the creating press would change its vertices and be noticed.
    view->m_edit.m_pCurShape = picked;
    const auto before = std::vector<CPointF>(picked->m_vertices.begin(), picked->m_vertices.end());
    Cmd(ID_TOOL_POLYLINE);
    // With a tool armed but no shape begun, the right button neither adds a vertex nor opens the
    // object menu, though the point lies inside the shape.
    view->OnRButtonDown(MK_RBUTTON, Client(30, 30));
    view->OnRButtonUp(0, Client(30, 30));
    LMove(35, 35);
    LUp(35, 35);
    EXPECT_EQ(std::vector<CPointF>(picked->m_vertices.begin(), picked->m_vertices.end()), before);
    EXPECT_EQ(view->m_edit.m_nState, STATE_CREATING);
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
    EXPECT_TRUE(services.popupMenu.shown.empty());
}

TEST_F(Creating, FailedCreationKeepsCreatingWithoutShape) {
    Cmd(ID_TOOL_LINE);
    // Must follow the tool command, which sets the kind itself and would overwrite this value.
    view->m_edit.m_nShapeKind = 9;  // no such kind: the factory refuses it
    LDown(10, 10);
    // The rest of the gesture still arrives after the refused press. It must cope with there being
    // no shape, and must not bring up a second message.
    LMove(20, 20);
    view->OnRButtonUp(MK_LBUTTON, Client(20, 20));
    LUp(30, 30);
    ASSERT_EQ(services.messageBox.shown.size(), 1u);
    EXPECT_EQ(services.messageBox.shown[0].text, "Not enough memory to create the object");
    EXPECT_EQ(view->m_edit.m_nState, STATE_CREATING);
    EXPECT_TRUE(doc->m_shapes.IsEmpty());
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());

    // Only the kind is put right, with no new tool command: the line drawn next proves that the
    // tool stayed armed through the failure.
    view->m_edit.m_nShapeKind = SHAPE_LINE;
    LDown(10, 10);
    LUp(30, 30);
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
    EXPECT_EQ(view->m_edit.m_nState, STATE_SELECTED);
}

/// A window whose client area starts at a screen offset.
class OffsetHost : public IWindowHost {
public:
    // The two offsets differ, so swapped axes would show: client (5, 5) becomes screen (1005,
    // 2005).
    POINT ClientToScreen(POINT client) const override { return {client.x + kX, client.y + kY}; }
    void Show() override {}
    bool IsVisible() const override { return true; }
    void Invalidate() override {}
    static constexpr int kX = 1000;
    static constexpr int kY = 2000;
};

struct ConfineCase {
    int clientWidth, clientHeight, canvasWidth, canvasHeight;
    RECT want;  ///< in screen coordinates
};

class Confinement : public CanvasFixture, public ::testing::WithParamInterface<ConfineCase> {};

TEST_P(Confinement, PressConfinesToCanvasAndEveryReleaseLifts) {
    const ConfineCase& c = GetParam();
    OffsetHost host;
    view->SetHost(&host);
    doc->SetCanvas(c.canvasWidth, c.canvasHeight);
    view->OnSize(0, c.clientWidth, c.clientHeight);
    view->m_rcCanvas = CZarvoView::PlaceCanvas(c.clientWidth, c.clientHeight, c.canvasWidth, c.canvasHeight);

    LDown(5, 5);
    ASSERT_EQ(services.pointer.clips.size(), 1u);
    EXPECT_EQ(services.pointer.clips[0], c.want);
    EXPECT_TRUE(services.pointer.confined);
    LUp(5, 5);
    EXPECT_FALSE(services.pointer.confined);
    view->OnLButtonUp(0, Client(5, 5));  // a stray release lifts it too
    // One release for the real button-up and one for the stray: the view lifts the confinement
    // without checking whether a press came first.
    EXPECT_EQ(services.pointer.releases, 2);
    // The host is a local of this test, so the view has to let go of its pointer before the test
    // returns.
    view->SetHost(nullptr);
}

constexpr int kX = OffsetHost::kX;
constexpr int kY = OffsetHost::kY;
// First case across: (801 - 640) / 2 = 80 leaves the canvas at 80, and 80 + 640 + 1 = 721 is the
// exclusive right edge, so the screen range is 1080 to 1721. Down: (600 - 480) / 2 = 60, and 60 +
// 480 + 1 = 541.
INSTANTIATE_TEST_SUITE_P(
    Windows, Confinement,
    // The canvas's pixels and one more column and row, where the pointer gives its far
    // edges (x = width, y = 0).
    ::testing::Values(ConfineCase{801, 600, 640, 480, {80 + kX, 60 + kY, 721 + kX, 541 + kY}},
                      // An odd height leaves the spare row above the canvas, not below.
                      ConfineCase{801, 601, 640, 480, {80 + kX, 61 + kY, 721 + kX, 542 + kY}},
                      // Smaller than the canvas: the part that shows, which is the whole
                      // window; a drag reaches the rest by scrolling at the edge.
                      ConfineCase{500, 400, 2048, 2048, {kX, kY, 500 + kX, 400 + kY}}));

class Popups : public CanvasFixture {
protected:
    // One shape is enough to reach both menus: a right press at (150, 150) hits it and opens the
    // object menu, one at (300, 300) misses and opens the background menu.
    void SetUp() override { a = PlaceRect(100, 100, 200, 200); }
    ShapePtr a;
};

TEST_F(Popups, BackgroundMenuChecksTransparencyAndRunsThePick) {
    OffsetHost host;
    view->SetHost(&host);
    for (bool transparent : {true, false}) {
        doc->SetBackground(doc->m_crBackground, transparent);
        // The pick is queued first because the menu opens, returns its choice and has it run
        // inside OnRButtonDown. By the checks below the transparency has already flipped, while
        // the recorded check mark shows the value before.
        services.popupMenu.picks = {ID_TRANSPARENT_BACKGROUND};
        const POINT at = Client(300, 300);
        view->OnRButtonDown(MK_RBUTTON, at);
        const ShownPopup& shown = services.popupMenu.shown.back();
        EXPECT_EQ(shown.texts,
                  (std::vector<std::string>{"Transparent Background", "Select Bkgnd. Color", "", "Canvas Size..."}));
        // A checkedId of 0 means that no item was checked when the menu opened.
        EXPECT_EQ(shown.checkedId, transparent ? ID_TRANSPARENT_BACKGROUND : 0u);
        EXPECT_EQ(shown.screen, (POINT{at.x + OffsetHost::kX, at.y + OffsetHost::kY}));
        EXPECT_EQ(doc->m_bTransparent, !transparent);
    }
    // The resource itself keeps no check mark.
    EXPECT_FALSE(FindMenu(IDR_POPUPS)->items[1].items[0].checked);
    view->SetHost(nullptr);
}

TEST_F(Popups, ObjectMenuPickGoesToTheView) {
    services.popupMenu.picks = {ID_EDIT_DELETE};
    // Nothing is selected beforehand, yet Delete works on the shape: the right press itself
    // selects what lies under the pointer before the pick runs.
    view->OnRButtonDown(MK_RBUTTON, Client(150, 150));
    ASSERT_EQ(services.popupMenu.shown.size(), 1u);
    EXPECT_EQ(services.popupMenu.shown[0].texts,
              (std::vector<std::string>{"Properties", "", "Bring To Front", "Send To Back", "", "Delete"}));
    EXPECT_TRUE(doc->m_shapes.IsEmpty());
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_DELETE});
}

TEST_F(Popups, DismissedMenuRunsNothing) {
    // No pick is queued, which counts as dismissing the menu.
    view->OnRButtonDown(MK_RBUTTON, Client(150, 150));
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
}

TEST_F(Popups, DoubleClickOnUnselectedShapeSelectsThenOpensProperties) {
    // Windows sends a double-click as press, release, double-click, release. Click supplies the
    // first two and selects the shape; the double-click message then opens the properties.
    Click(150, 150);
    view->OnLButtonDblClk(MK_LBUTTON, Client(150, 150));
    LUp(150, 150);
    EXPECT_EQ(services.dialogs.opened.size(), 1u);
    EXPECT_EQ(services.pointer.clips.size(), 1u);  // only the first press confined
    EXPECT_EQ(view->m_edit.m_nState, STATE_SELECTED);
}

TEST_F(Popups, DoubleClickWithTwoSelectedDoesNothing) {
    view->m_edit.m_selection.AddHead(a);
    view->m_edit.m_selection.AddHead(PlaceRect(300, 300, 350, 350));
    // The current shape is set and lies under the pointer, so the second selected shape is the one
    // thing that keeps the dialog from opening.
    view->m_edit.m_pCurShape = a;
    view->m_edit.m_nState = STATE_SELECTED;
    view->OnLButtonDblClk(MK_LBUTTON, Client(150, 150));
    EXPECT_TRUE(services.dialogs.opened.empty());
}

}  // namespace
