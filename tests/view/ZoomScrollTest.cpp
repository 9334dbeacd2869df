// What the view does with zoom and scrolling: picking in screen pixels at every zoom, the
// wheel, scrolling at the edge during a drag, the arrow keys' nudges, and what the status
// bar and the tool buttons are told.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "view/CanvasFixture.h"

namespace {

/// Records what the view tells its window's scroll bars.
class ScrollBarHost : public IWindowHost {
public:
    POINT ClientToScreen(POINT client) const override { return client; }
    void Show() override {}
    bool IsVisible() const override { return true; }
    void Invalidate() override {}
    void SetScrollInfo(int bar, const SCROLLINFO& info) override { shown[bar] = info; }
    SCROLLINFO shown[2];
};

class ZoomedView : public CanvasFixture {
protected:
    /// The client point where a canvas point is drawn (zoom and scroll included).
    POINT At(int cx, int cy) const {
        const CCanvasPoint c = view->Transform().CanvasToClient({double(cx), double(cy)});
        return {int(std::floor(c.x)), int(std::floor(c.y))};
    }
    /// `dx`, `dy` screen pixels away from where a canvas point is drawn (dy upward).
    POINT Off(int cx, int cy, int dx, int dy) const {
        const POINT p = At(cx, cy);
        return {p.x + dx, p.y - dy};
    }
    void ClickAt(POINT client, unsigned flags = MK_LBUTTON) {
        view->OnLButtonDown(flags, client);
        view->OnLButtonUp(flags & ~MK_LBUTTON, client);
    }
    void SetZoom(double zoom) { view->ZoomAbout(zoom, {kClientWidth / 2, kClientHeight / 2}); }
    /// An unfilled rectangle: only its outline, widened by the hit tolerance, picks it.
    ShapePtr Outline(int x0, int y0, int x1, int y1) {
        ShapePtr s = PlaceRect(x0, y0, x1, y1);
        s->SetFillStyle(FILL_EMPTY);
        return s;
    }
};

struct PickCase {
    const char* name;
    double zoom;
    int screenOff;  ///< screen pixels right of the rectangle's left edge, at its middle height
    bool picked;
};

class OutlinePick : public ZoomedView, public ::testing::WithParamInterface<PickCase> {};

TEST_P(OutlinePick, ToleranceIsScreenPixelsAtEveryZoom) {
    const PickCase& c = GetParam();
    // Near the middle of the canvas, so that it shows at every zoom.
    ShapePtr s = Outline(300, 220, 340, 260);
    SetZoom(c.zoom);
    ClickAt(Off(300, 240, c.screenOff, 0));
    EXPECT_EQ(view->m_edit.m_selection.Contains(s.get()), c.picked);
    EXPECT_EQ(view->m_edit.m_nState, c.picked ? STATE_SELECTED : STATE_IDLE);
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, OutlinePick,
    ::testing::Values(PickCase{"HundredOn", 1.0, 2, true}, PickCase{"HundredOff", 1.0, 5, false},
                      // Zoomed in, 2 screen pixels are half a canvas unit: still within reach.
                      PickCase{"FourOn", 4.0, 2, true}, PickCase{"FourOutside", 4.0, -2, true},
                      PickCase{"FourOff", 4.0, 8, false},
                      // Zoomed out, 2 screen pixels are 8 canvas units: beyond the stored
                      // tolerance of 3, yet on the screen as close as at 100 %.
                      PickCase{"QuarterOn", 0.25, 2, true}, PickCase{"QuarterOff", 0.25, 6, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScaledHitCase {
    const char* name;
    int kind;
    std::vector<POINT> points;
    int fill;
    float scale;
    POINT probe;
    bool hit;
};

class ScaledHit : public ::testing::TestWithParam<ScaledHitCase> {};

TEST_P(ScaledHit, OutlinesTakeTheirToleranceInScreenPixels) {
    const ScaledHitCase& c = GetParam();
    ShapePtr s = CreateShape(c.kind);
    for (POINT p : c.points) s->AddPoint(p.x, p.y);
    s->SetFillStyle(c.fill);
    s->RecalcBounds();
    s->RebuildRegion();
    EXPECT_EQ(s->HitTest(c.probe.x, c.probe.y, c.scale), c.hit);
}

// Tolerance 3 screen pixels: 0.375 + 0.5 canvas units at 8x, 24 at 1/8.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ScaledHit,
    ::testing::Values(
        ScaledHitCase{"PolylineNear", SHAPE_POLYLINE, {{0, 0}, {100, 0}, {100, 100}}, FILL_EMPTY, 8.0f, {50, 0}, true},
        ScaledHitCase{"PolylineAcross", SHAPE_POLYLINE, {{0, 0}, {100, 0}, {100, 100}}, FILL_EMPTY, 8.0f, {50, 1}, false},
        // An open polyline has no closing segment; a polygon has.
        ScaledHitCase{"PolylineNoClosing", SHAPE_POLYLINE, {{0, 0}, {100, 0}, {100, 100}}, FILL_EMPTY, 8.0f, {50, 50},
                      false},
        ScaledHitCase{"PolygonClosing", SHAPE_POLYGON, {{0, 0}, {100, 0}, {100, 100}}, FILL_EMPTY, 8.0f, {50, 50}, true},
        // The vertex itself, where two segments meet.
        ScaledHitCase{"Corner", SHAPE_POLYGON, {{0, 0}, {100, 0}, {100, 100}}, FILL_EMPTY, 8.0f, {100, 0}, true},
        ScaledHitCase{"PastTheEnd", SHAPE_POLYLINE, {{0, 0}, {100, 0}}, FILL_EMPTY, 8.0f, {102, 0}, false},
        ScaledHitCase{"FarOutZoomed", SHAPE_LINE, {{0, 0}, {1000, 0}}, FILL_EMPTY, 0.125f, {500, 20}, true},
        ScaledHitCase{"BeyondZoomedOut", SHAPE_LINE, {{0, 0}, {1000, 0}}, FILL_EMPTY, 0.125f, {500, 30}, false},
        // A filled shape is hit inside, whatever the zoom, and not near its outside.
        ScaledHitCase{"FilledInside", SHAPE_POLYGON, {{0, 0}, {100, 0}, {100, 100}}, FILL_SOLID, 0.125f, {90, 10}, true},
        ScaledHitCase{"FilledOutside", SHAPE_POLYGON, {{0, 0}, {100, 0}, {100, 100}}, FILL_SOLID, 0.125f, {50, -5},
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

struct HandleCase {
    const char* name;
    double zoom;
    int screenOff;  ///< screen pixels right of and above the top-right vertex, inside the shape
    ViewState after;
};

class HandlePick : public ZoomedView, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(HandlePick, HandleSquareIsTheSameOnTheScreenAtEveryZoom) {
    const HandleCase& c = GetParam();
    ShapePtr s = PlaceRect(300, 220, 340, 260);
    view->m_edit.m_selection.AddHead(s);
    view->m_edit.m_pCurShape = s;
    view->m_edit.m_nState = STATE_SELECTED;
    SetZoom(c.zoom);
    view->OnLButtonDown(MK_LBUTTON, Off(340, 260, -c.screenOff, -c.screenOff));
    EXPECT_EQ(view->m_edit.m_nState, c.after);
}

INSTANTIATE_TEST_SUITE_P(Zooms, HandlePick,
                         ::testing::Values(HandleCase{"HundredOnHandle", 1.0, 2, STATE_RESIZING},
                                           HandleCase{"HundredInside", 1.0, 6, STATE_MOVING},
                                           HandleCase{"EightOnHandle", 8.0, 2, STATE_RESIZING},
                                           HandleCase{"EightInside", 8.0, 6, STATE_MOVING},
                                           HandleCase{"EighthOnHandle", 0.125, 2, STATE_RESIZING}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZoomedView, DrawingZoomedInPutsVerticesAtTheCanvasPointsUnderThePointer) {
    SetZoom(4.0);
    Cmd(ID_TOOL_RECTANGLE);
    view->OnLButtonDown(MK_LBUTTON, At(300, 200));
    view->OnMouseMove(MK_LBUTTON, At(310, 205));
    view->OnLButtonUp(0, At(310, 205));
    ShapePtr s = doc->m_shapes.GetHead();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_ptBoundsMin, (CPointF{300, 200}));
    EXPECT_EQ(s->m_ptBoundsMax, (CPointF{310, 205}));
}

TEST_F(ZoomedView, CtrlWheelZoomsAboutThePointer) {
    ScrollBarHost host;
    view->SetHost(&host);
    const POINT pointer{300, 250};
    const CCanvasPoint under = view->Transform().ClientToCanvasExact(pointer);
    EXPECT_TRUE(view->OnMouseWheel(MK_CONTROL, 120, pointer));
    EXPECT_DOUBLE_EQ(view->Zoom(), 1.5);
    EXPECT_TRUE(view->OnMouseWheel(MK_CONTROL, 240, pointer));
    EXPECT_DOUBLE_EQ(view->Zoom(), 3.0);
    const CCanvasPoint there = view->Transform().CanvasToClient(under);
    EXPECT_NEAR(there.x, pointer.x, 0.5);
    EXPECT_NEAR(there.y, pointer.y, 0.5);
    // Small turns add up to a notch before they zoom.
    EXPECT_TRUE(view->OnMouseWheel(MK_CONTROL, -60, pointer));
    EXPECT_DOUBLE_EQ(view->Zoom(), 3.0);
    EXPECT_TRUE(view->OnMouseWheel(MK_CONTROL, -60, pointer));
    EXPECT_DOUBLE_EQ(view->Zoom(), 2.0);
    // The bars know the new extent.
    // Its pixels and the far edge.
    EXPECT_EQ(host.shown[SB_HORZ].nMax + 1, 640 * 2 + 1);
    EXPECT_EQ(host.shown[SB_VERT].nMax + 1, 480 * 2 + 1);
    EXPECT_EQ(host.shown[SB_HORZ].nPage, kClientWidth);
    view->SetHost(nullptr);
}

struct WheelCase {
    const char* name;
    unsigned flags;
    int delta;
    bool sideways;  ///< through the sideways wheel
    int scrollX, scrollY;
};

class Wheel : public ZoomedView, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(Wheel, ScrollsTheWayItTurns) {
    const WheelCase& c = GetParam();
    SetZoom(4.0);  // 2560 x 1920, centred at first
    view->OnHScroll(1000);
    view->OnVScroll(700);
    if (c.sideways) view->OnMouseHWheel(c.flags, c.delta, {10, 10});
    else view->OnMouseWheel(c.flags, c.delta, {10, 10});
    EXPECT_EQ(view->Transform().ScrollX(), c.scrollX);
    EXPECT_EQ(view->Transform().ScrollY(), c.scrollY);
}

INSTANTIATE_TEST_SUITE_P(Turns, Wheel,
                         ::testing::Values(WheelCase{"AwayShowsAbove", 0, 120, false, 1000, 700 - 48},
                                           WheelCase{"TowardShowsBelow", 0, -240, false, 1000, 700 + 96},
                                           WheelCase{"ShiftScrollsAcross", MK_SHIFT, 120, false, 1000 - 48, 700},
                                           WheelCase{"SidewaysWheel", 0, -120, true, 1000 + 48, 700}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZoomedView, WheelOverACanvasThatFitsChangesNothing) {
    view->OnMouseWheel(0, -120, {10, 10});
    view->OnMouseWheel(MK_SHIFT, 120, {10, 10});
    EXPECT_EQ(view->m_rcCanvas, (CanvasRect{80, 60, 720, 540}));
    // Nothing scrolled, so a smaller window still shows the middle.
    view->OnSize(0, 500, 400);
    EXPECT_EQ(view->m_rcCanvas, (CanvasRect{-70, -40, 570, 440}));
}

TEST_F(ZoomedView, ResizingKeepsALargeCanvasCentredUntilTheUserScrolls) {
    doc->SetCanvas(2048, 2048);
    view->OnSize(0, 500, 400);
    EXPECT_EQ(view->m_rcCanvas, (CanvasRect{-774, -824, 1274, 1224}));
    view->OnSize(0, 600, 500);
    EXPECT_EQ(view->m_rcCanvas.left, -724);
    view->OnVScroll(0);
    view->OnSize(0, 500, 400);
    // Scrolled to the top: the canvas's top edge stays at the client's.
    EXPECT_EQ(view->m_rcCanvas.top, 400);
}

struct DragScrollCase {
    const char* name;
    POINT pointer;
    int dx, dy;  ///< the scroll step expected
};

class EdgeScroll : public ZoomedView, public ::testing::WithParamInterface<DragScrollCase> {};

TEST_P(EdgeScroll, AHeldRubberBandAtTheEdgeScrollsThatWayAndFollows) {
    const DragScrollCase& c = GetParam();
    doc->SetCanvas(2048, 2048);
    view->OnSize(0, 500, 400);
    const int x0 = view->Transform().ScrollX();
    const int y0 = view->Transform().ScrollY();
    view->OnLButtonDown(MK_LBUTTON, {250, 200});
    ASSERT_EQ(view->m_edit.m_nState, STATE_RUBBER_BAND);
    view->OnMouseMove(MK_LBUTTON, c.pointer);
    ASSERT_TRUE(view->OnDragScroll(MK_LBUTTON, c.pointer));
    EXPECT_EQ(view->Transform().ScrollX(), x0 + c.dx);
    EXPECT_EQ(view->Transform().ScrollY(), y0 + c.dy);
    // The same motion again: the band's corner follows the canvas under the pointer.
    view->OnMouseMove(MK_LBUTTON, c.pointer);
    const POINT corner = ToInt(view->m_band[2]);
    EXPECT_EQ(corner, view->WindowToCanvas(c.pointer));
    view->OnLButtonUp(0, c.pointer);
    // Released: nothing scrolls any more.
    EXPECT_FALSE(view->OnDragScroll(0, c.pointer));
}

INSTANTIATE_TEST_SUITE_P(Edges, EdgeScroll,
                         ::testing::Values(DragScrollCase{"Right", {499, 200}, 16, 0},
                                           DragScrollCase{"Left", {0, 200}, -16, 0},
                                           DragScrollCase{"Top", {250, 0}, 0, -16},
                                           DragScrollCase{"BottomLeft", {3, 398}, -16, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZoomedView, ZoomingDuringADragConfinesThePointerToWhatShowsNow) {
    view->OnLButtonDown(MK_LBUTTON, At(10, 10));
    ASSERT_EQ(services.pointer.clips.size(), 1u);
    EXPECT_EQ(services.pointer.clips.back(), (RECT{80, 60, 721, 541}));
    view->OnMouseWheel(MK_LBUTTON | MK_CONTROL, 120, At(10, 10));
    ASSERT_EQ(services.pointer.clips.size(), 2u);
    EXPECT_EQ(services.pointer.clips.back(), view->ConfinementRect());
    EXPECT_EQ(services.pointer.clips.back(), (RECT{0, 0, kClientWidth, kClientHeight}));
    view->OnLButtonUp(0, At(10, 10));
    // Without a drag, zooming confines nothing.
    view->OnMouseWheel(MK_CONTROL, 120, {400, 300});
    EXPECT_EQ(services.pointer.clips.size(), 2u);
}

TEST_F(ZoomedView, EdgeScrollNeedsAGestureAndRoomToScroll) {
    // The canvas fits: nothing to scroll even during a band.
    view->OnLButtonDown(MK_LBUTTON, At(10, 10));
    EXPECT_FALSE(view->OnDragScroll(MK_LBUTTON, {0, 0}));
    view->OnLButtonUp(0, At(10, 10));
    doc->SetCanvas(2048, 2048);
    view->OnSize(0, 500, 400);
    // Idle, or a tool chosen but no press yet: the pointer merely passes the edge.
    EXPECT_FALSE(view->OnDragScroll(MK_LBUTTON, {0, 0}));
    Cmd(ID_TOOL_LINE);
    EXPECT_FALSE(view->OnDragScroll(MK_LBUTTON, {0, 0}));
}

struct NudgeCase {
    unsigned command;
    CPointF offset;
};

class Nudge : public ZoomedView, public ::testing::WithParamInterface<NudgeCase> {};

TEST_P(Nudge, MovesTheSelectionByWholeCanvasPixelsAsOneRecord) {
    const NudgeCase& c = GetParam();
    ShapePtr a = PlaceRect(100, 100, 150, 150);
    ShapePtr b = PlaceRect(200, 200, 220, 240);
    Click(120, 120);
    view->OnLButtonDown(MK_LBUTTON | MK_CONTROL, Client(210, 210));
    view->OnLButtonUp(MK_CONTROL, Client(210, 210));
    ASSERT_EQ(view->m_edit.m_selection.GetCount(), 2);
    Cmd(c.command);
    EXPECT_EQ(a->m_ptBoundsMin, (CPointF{100 + c.offset.x, 100 + c.offset.y}));
    EXPECT_EQ(b->m_ptBoundsMin, (CPointF{200 + c.offset.x, 200 + c.offset.y}));
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), (std::vector<int>{EDIT_MOVE}));
    // The region moved too: the shape is picked just inside its new edge, outside the old one.
    const int dx = int(c.offset.x), dy = int(c.offset.y);
    const int px = dx > 0 ? 219 + dx : (dx < 0 ? 200 + dx : 210);
    const int py = dy > 0 ? 239 + dy : (dy < 0 ? 200 + dy : 220);
    EXPECT_EQ(CZarvoView::ShapeAt(px, py, doc->m_shapes), b);
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(a->m_ptBoundsMin, (CPointF{100, 100}));
    EXPECT_EQ(b->m_ptBoundsMin, (CPointF{200, 200}));
}

INSTANTIATE_TEST_SUITE_P(Keys, Nudge,
                         ::testing::Values(NudgeCase{ID_NUDGE_LEFT, {-1, 0}}, NudgeCase{ID_NUDGE_RIGHT, {1, 0}},
                                           NudgeCase{ID_NUDGE_UP, {0, 1}}, NudgeCase{ID_NUDGE_DOWN, {0, -1}},
                                           NudgeCase{ID_NUDGE_LEFT_FAR, {-10, 0}},
                                           NudgeCase{ID_NUDGE_RIGHT_FAR, {10, 0}},
                                           NudgeCase{ID_NUDGE_UP_FAR, {0, 10}},
                                           NudgeCase{ID_NUDGE_DOWN_FAR, {0, -10}}));

TEST_F(ZoomedView, NudgesUndoOneByOne) {
    ShapePtr a = PlaceRect(100, 100, 150, 150);
    Click(120, 120);
    for (unsigned id : {ID_NUDGE_RIGHT, ID_NUDGE_RIGHT, ID_NUDGE_UP_FAR}) Cmd(id);
    EXPECT_EQ(a->m_ptBoundsMin, (CPointF{102, 110}));
    EXPECT_EQ(view->m_edit.m_undoStack.size(), 3u);
    for (CPointF want : {CPointF{102, 100}, CPointF{101, 100}, CPointF{100, 100}}) {
        Cmd(ID_EDIT_UNDO);
        EXPECT_EQ(a->m_ptBoundsMin, want);
    }
    EXPECT_FALSE(view->m_edit.m_bCanUndo);
}

TEST_F(ZoomedView, NudgeWithoutSelectionDoesNothingAndDuringADragEndsItFirst) {
    ShapePtr a = PlaceRect(100, 100, 150, 150);
    Cmd(ID_NUDGE_RIGHT);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
    EXPECT_FALSE(doc->IsModified());
    // Mid-drag the drag ends first, as before any command: each is a step of its own.
    Click(120, 120);
    LDown(150, 150);
    ASSERT_EQ(view->m_edit.m_nState, STATE_RESIZING);
    LMove(160, 170);
    Cmd(ID_NUDGE_LEFT);
    LMove(170, 180);  // the drag is over: nothing follows the pointer now
    LUp(170, 180);
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), (std::vector<int>{EDIT_MOVE, EDIT_VERTEX}));
    EXPECT_EQ(a->m_ptBoundsMax, (CPointF{159, 170}));
    Cmd(ID_EDIT_UNDO);
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(a->m_ptBoundsMax, (CPointF{150, 150}));
    EXPECT_EQ(a->m_ptBoundsMin, (CPointF{100, 100}));
}

struct ToolHintCase {
    unsigned command;
    unsigned hint;
};

class ArmedTool : public ZoomedView, public ::testing::WithParamInterface<ToolHintCase> {};

TEST_P(ArmedTool, ButtonStaysDownAndTheHintShowsUntilTheShapeIsMade) {
    const ToolHintCase& c = GetParam();
    auto checked = [&](unsigned id) {
        CCmdUI ui(id);
        EXPECT_TRUE(view->OnUpdateCmdMsg(ui));
        EXPECT_TRUE(ui.m_bEnabled);
        return ui.m_nCheck != 0;
    };
    EXPECT_EQ(view->ToolHint(), 0u);
    Cmd(c.command);
    EXPECT_EQ(view->ToolHint(), c.hint);
    for (unsigned tool : {ID_TOOL_LINE, ID_TOOL_POLYLINE, ID_TOOL_RECTANGLE, ID_TOOL_POLYGON, ID_TOOL_ELLIPSE})
        EXPECT_EQ(checked(tool), tool == c.command) << tool;
    EXPECT_FALSE(checked(ID_TOOL_SELECT));
    LDown(100, 100);
    LMove(150, 130);
    EXPECT_TRUE(checked(c.command));  // still drawing
    LUp(150, 130);
    EXPECT_FALSE(checked(c.command));
    EXPECT_EQ(view->ToolHint(), 0u);
    EXPECT_FALSE(LoadString(c.hint).empty());
}

INSTANTIATE_TEST_SUITE_P(Tools, ArmedTool,
                         ::testing::Values(ToolHintCase{ID_TOOL_LINE, IDS_HINT_LINE},
                                           ToolHintCase{ID_TOOL_POLYLINE, IDS_HINT_POLYLINE},
                                           ToolHintCase{ID_TOOL_RECTANGLE, IDS_HINT_RECTANGLE},
                                           ToolHintCase{ID_TOOL_POLYGON, IDS_HINT_POLYGON},
                                           ToolHintCase{ID_TOOL_ELLIPSE, IDS_HINT_ELLIPSE}));

TEST_F(ZoomedView, StatusTextsGiveTheZoomAndThePointerOverTheCanvasOnly) {
    auto text = [&](unsigned id) {
        CCmdUI ui(id);
        EXPECT_TRUE(view->OnUpdateCmdMsg(ui));
        EXPECT_TRUE(ui.m_bTextSet);
        return ui.m_strText;
    };
    EXPECT_EQ(text(ID_INDICATOR_ZOOM), "100%");
    EXPECT_EQ(text(ID_INDICATOR_POSITION), "");
    view->OnMouseMove(0, Client(12, 34));
    EXPECT_EQ(text(ID_INDICATOR_POSITION), "12, 34");
    view->OnMouseMove(0, {5, 5});  // the grey surround
    EXPECT_EQ(text(ID_INDICATOR_POSITION), "");
    view->OnMouseMove(0, Client(640, 0));
    EXPECT_EQ(text(ID_INDICATOR_POSITION), "640, 0");
    view->OnMouseLeave();
    EXPECT_EQ(text(ID_INDICATOR_POSITION), "");
    for (int i = 0; i < 3; ++i) Cmd(ID_VIEW_ZOOM_OUT);
    EXPECT_EQ(text(ID_INDICATOR_ZOOM), "25%");
    Cmd(ID_VIEW_ZOOM_OUT);
    EXPECT_EQ(text(ID_INDICATOR_ZOOM), "12.5%");
    CCmdUI out(ID_VIEW_ZOOM_OUT);
    view->OnUpdateCmdMsg(out);
    EXPECT_FALSE(out.m_bEnabled);  // at the limit
    Cmd(ID_VIEW_ZOOM_ACTUAL);
    EXPECT_EQ(text(ID_INDICATOR_ZOOM), "100%");
    EXPECT_EQ(view->m_rcCanvas, (CanvasRect{80, 60, 720, 540}));
}

TEST_F(ZoomedView, FitShowsTheWholeCanvasCentred) {
    doc->SetCanvas(2048, 2048);
    view->OnSize(0, 800, 600);
    view->OnVScroll(0);
    Cmd(ID_VIEW_ZOOM_FIT);
    // 599 pixels high, so the far edge still has a row of its own.
    EXPECT_DOUBLE_EQ(view->Zoom(), 599.0 / 2048);
    EXPECT_EQ(view->m_rcCanvas, (CanvasRect{100, 0, 699, 599}));
    EXPECT_EQ(view->ConfinementRect(), (RECT{100, 1, 700, 600}));
}

}  // namespace

namespace {

struct StillPointerCase {
    const char* name;
    std::vector<unsigned> commands;
};

class StillPointer : public ZoomedView, public ::testing::WithParamInterface<StillPointerCase> {};

// The pointer stays where it is while the canvas zooms under it: the status bar gives the
// canvas point now under the pointer, the one a click there would reach, without waiting
// for the pointer to move.
TEST_P(StillPointer, PositionFollowsAZoomAtOnce) {
    auto text = [&] {
        CCmdUI ui(ID_INDICATOR_POSITION);
        EXPECT_TRUE(view->OnUpdateCmdMsg(ui));
        return ui.m_strText;
    };
    const POINT client = At(100, 80);
    view->OnMouseMove(0, client);
    ASSERT_EQ(text(), "100, 80");
    for (unsigned id : GetParam().commands) Cmd(id);
    const POINT now = view->WindowToCanvas(client);
    EXPECT_NE(now, (POINT{100, 80}));
    EXPECT_EQ(text(), std::to_string(now.x) + ", " + std::to_string(now.y));
}

INSTANTIATE_TEST_SUITE_P(Zooms, StillPointer,
                         ::testing::Values(StillPointerCase{"In", {ID_VIEW_ZOOM_IN}},
                                           StillPointerCase{"Out", {ID_VIEW_ZOOM_OUT}},
                                           StillPointerCase{"InTwice", {ID_VIEW_ZOOM_IN, ID_VIEW_ZOOM_IN}},
                                           StillPointerCase{"Fit", {ID_VIEW_ZOOM_FIT}},
                                           StillPointerCase{"BackToActual",
                                                            {ID_VIEW_ZOOM_OUT, ID_VIEW_ZOOM_ACTUAL, ID_VIEW_ZOOM_IN}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Zoomed out far enough, the canvas no longer reaches the still pointer: the pane empties.
TEST_F(ZoomedView, PositionEmptiesWhenTheCanvasShrinksAwayFromTheStillPointer) {
    view->OnMouseMove(0, At(630, 470));
    for (int i = 0; i < 3; ++i) Cmd(ID_VIEW_ZOOM_OUT);
    CCmdUI ui(ID_INDICATOR_POSITION);
    EXPECT_TRUE(view->OnUpdateCmdMsg(ui));
    EXPECT_EQ(ui.m_strText, "");
}

}  // namespace

namespace {

struct ZoomSelectionCase {
    const char* name;
    int canvasWidth;
    int canvasHeight;
    std::vector<RECT> selected;  ///< rectangles, left, bottom, right, top in canvas units
};

class ZoomToSelection : public ZoomedView, public ::testing::WithParamInterface<ZoomSelectionCase> {};

// Ctrl+8: the selection's box shows whole, and as large as the window allows (or at the
// largest zoom), wherever it lies on the canvas.
TEST_P(ZoomToSelection, ShowsTheSelectionWholeAndAsLargeAsFits) {
    const ZoomSelectionCase& c = GetParam();
    doc->SetCanvas(c.canvasWidth, c.canvasHeight);
    double left = c.canvasWidth, bottom = c.canvasHeight, right = 0, top = 0;
    for (const RECT& r : c.selected) {
        view->m_edit.m_selection.AddTail(PlaceRect(r.left, r.top, r.right, r.bottom));
        left = std::min(left, double(r.left));
        bottom = std::min(bottom, double(r.top));
        right = std::max(right, double(r.right));
        top = std::max(top, double(r.bottom));
    }
    view->m_edit.m_nState = STATE_SELECTED;
    Cmd(ID_VIEW_ZOOM_SELECTION);

    for (const CCanvasPoint corner : {CCanvasPoint{left, bottom}, CCanvasPoint{right, top}}) {
        const CCanvasPoint client = view->Transform().CanvasToClient(corner);
        EXPECT_GE(client.x, 0.0) << corner.x << ", " << corner.y;
        EXPECT_LE(client.x, double(kClientWidth)) << corner.x << ", " << corner.y;
        EXPECT_GE(client.y, 0.0) << corner.x << ", " << corner.y;
        EXPECT_LE(client.y, double(kClientHeight)) << corner.x << ", " << corner.y;
    }
    // No larger zoom would still show it: one side fills the window, or the zoom is at its limit.
    const double zoom = view->Zoom();
    const bool fillsWidth = (right - left) * zoom >= kClientWidth - 2;
    const bool fillsHeight = (top - bottom) * zoom >= kClientHeight - 2;
    EXPECT_TRUE(zoom == CCanvasTransform::kMaxZoom || fillsWidth || fillsHeight) << "zoom " << zoom;
}

INSTANTIATE_TEST_SUITE_P(
    Selections, ZoomToSelection,
    ::testing::Values(ZoomSelectionCase{"OneSmallShape", 640, 480, {{300, 220, 310, 226}}},
                      ZoomSelectionCase{"WideSelection", 640, 480, {{10, 200, 20, 210}, {600, 250, 630, 260}}},
                      ZoomSelectionCase{"ShapeAtTheTopRightCorner", 640, 480, {{560, 400, 640, 480}}},
                      ZoomSelectionCase{"ShapeAtTheBottomLeftCorner", 640, 480, {{0, 0, 100, 50}}},
                      ZoomSelectionCase{"CornerOfALargeCanvas", 2048, 2048, {{1948, 1998, 2048, 2048}}},
                      ZoomSelectionCase{"TallSelectionOnALargeCanvas", 2048, 2048, {{20, 10, 40, 2000}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
