// A gesture that something interrupts (a command, a popup, the window losing the
// pointer) ends exactly as its release at the last motion point would; Escape cancels
// it instead; and the release point is held on the canvas like the motion points.
#include <functional>

#include "view/CanvasFixture.h"

namespace {

struct Probe {
    POINT hitAfter;  ///< a point of the drawing only after the gesture
    POINT hitBefore;  ///< a point of the drawing only before it (or {-1,-1} for none)
};

struct GestureCase {
    const char* name;
    std::function<void(CanvasFixture&)> start;  ///< leaves the left button down
    int wantRecord;                              ///< EDIT_NONE for a gesture that records nothing
    Probe probe;
};

void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

/// A rectangle A (100,100)-(200,200); the gestures work on it or beside it.
class GestureFixture : public CanvasFixture {
public:
    void SetUp() override { a = PlaceRect(100, 100, 200, 200); }
    bool Hit(POINT p) { return CZarvoView::ShapeAt(p.x, p.y, doc->m_shapes) != nullptr; }
    std::vector<std::vector<CPointF>> Geometry() {
        std::vector<std::vector<CPointF>> out;
        for (const ShapePtr& s : doc->m_shapes) out.emplace_back(s->m_vertices.begin(), s->m_vertices.end());
        return out;
    }
    ShapePtr a;
};

const std::vector<GestureCase> kGestures = {
    {"Move",
     [](CanvasFixture& f) {
         f.Click(150, 150);
         f.LDown(150, 150);
         f.LMove(180, 170);
     },
     EDIT_MOVE, {{225, 215}, {105, 105}}},
    {"VertexDrag",
     [](CanvasFixture& f) {
         f.Click(150, 150);
         f.LDown(199, 199);
         f.LMove(240, 230);
     },
     EDIT_VERTEX, {{235, 225}, {-1, -1}}},
    {"DrawingARectangle",
     [](CanvasFixture& f) {
         f.Cmd(ID_TOOL_RECTANGLE);
         f.LDown(300, 300);
         f.LMove(350, 340);
     },
     EDIT_ADD, {{340, 330}, {-1, -1}}},
    {"DrawingAPolyline",
     [](CanvasFixture& f) {
         f.Cmd(ID_TOOL_POLYLINE);
         f.LDown(300, 300);
         f.LMove(340, 300);
         f.view->OnRButtonDown(MK_LBUTTON | MK_RBUTTON, f.Client(340, 300));
         f.view->OnRButtonUp(MK_LBUTTON, f.Client(340, 300));
         f.LMove(340, 340);
     },
     EDIT_ADD, {{340, 320}, {-1, -1}}},
    {"RubberBand",
     [](CanvasFixture& f) {
         f.LDown(90, 90);
         f.LMove(120, 120);
     },
     EDIT_NONE, {{150, 150}, {-1, -1}}},
};

struct Interruption {
    const char* name;
    std::function<void(CanvasFixture&)> act;
};

const std::vector<Interruption> kInterruptions = {
    {"SelectAll", [](CanvasFixture& f) { f.Cmd(ID_EDIT_SELECT_ALL); }},
    {"Copy", [](CanvasFixture& f) { f.Cmd(ID_EDIT_COPY); }},
    {"ToolCommand", [](CanvasFixture& f) { f.Cmd(ID_TOOL_SELECT); }},
    {"PopupOverEmptyCanvas", [](CanvasFixture& f) { f.view->OnRButtonDown(MK_LBUTTON | MK_RBUTTON, f.Client(600, 450)); }},
    {"WindowLosesThePointer", [](CanvasFixture& f) { f.view->FinishGesture(); }},
};

class Interrupted : public GestureFixture,
                    public ::testing::WithParamInterface<std::tuple<GestureCase, Interruption>> {};

TEST_P(Interrupted, EndsAsTheReleaseWould) {
    const auto& [gesture, interruption] = GetParam();
    if (gesture.wantRecord == EDIT_ADD && std::string(interruption.name) == "PopupOverEmptyCanvas")
        GTEST_SKIP() << "a right click while drawing adds a vertex; no popup opens";
    gesture.start(*this);
    ASSERT_TRUE(services.pointer.confined);
    interruption.act(*this);

    EXPECT_FALSE(services.pointer.confined) << "the pointer stays held";
    if (gesture.wantRecord == EDIT_NONE) {
        EXPECT_TRUE(view->m_edit.m_undoStack.empty());
        EXPECT_FALSE(doc->IsModified());
    } else {
        ASSERT_EQ(view->m_edit.m_undoStack.size(), 1u);
        EXPECT_EQ(view->m_edit.m_undoStack.front()->m_nKind, gesture.wantRecord);
        EXPECT_TRUE(doc->IsModified());
    }
    // The hit regions follow what the drawing shows.
    EXPECT_TRUE(Hit(gesture.probe.hitAfter));
    if (gesture.probe.hitBefore.x >= 0) {
        EXPECT_FALSE(Hit(gesture.probe.hitBefore));
    }

    // The release that was lost arrives late: it changes nothing more.
    const auto geometry = Geometry();
    const std::size_t records = view->m_edit.m_undoStack.size();
    LUp(500, 50);
    EXPECT_EQ(Geometry(), geometry);
    EXPECT_EQ(view->m_edit.m_undoStack.size(), records);
}

INSTANTIATE_TEST_SUITE_P(
    All, Interrupted, ::testing::Combine(::testing::ValuesIn(kGestures), ::testing::ValuesIn(kInterruptions)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

class GestureThenUndo : public GestureFixture, public ::testing::WithParamInterface<GestureCase> {};

// Ctrl+Z in the middle of a drag: the drag is finished and recorded, then undone, so the
// drawing is exactly what it was before the press; Redo brings the finished drag back.
TEST_P(GestureThenUndo, UndoesTheFinishedGestureExactly) {
    const GestureCase& gesture = GetParam();
    if (gesture.wantRecord == EDIT_NONE) GTEST_SKIP() << "nothing to undo";
    const auto before = Geometry();
    gesture.start(*this);
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(Geometry(), before);
    EXPECT_FALSE(doc->IsModified());
    Cmd(ID_EDIT_REDO);
    EXPECT_TRUE(Hit(gesture.probe.hitAfter));
}

INSTANTIATE_TEST_SUITE_P(All, GestureThenUndo, ::testing::ValuesIn(kGestures),
                         [](const auto& info) { return std::string(info.param.name); });

class Escaped : public GestureFixture, public ::testing::WithParamInterface<GestureCase> {};

// Escape puts everything back where the press found it and records nothing.
TEST_P(Escaped, LeavesTheDrawingAsItWas) {
    const GestureCase& gesture = GetParam();
    const auto before = Geometry();
    gesture.start(*this);
    Cmd(ID_CANCEL_GESTURE);
    EXPECT_EQ(Geometry(), before);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(services.pointer.confined);
    EXPECT_TRUE(Hit({105, 105}));
    if (gesture.wantRecord != EDIT_NONE) {
        EXPECT_FALSE(Hit(gesture.probe.hitAfter));
    }
    // A late release does nothing either.
    LUp(400, 400);
    EXPECT_EQ(Geometry(), before);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
}

INSTANTIATE_TEST_SUITE_P(All, Escaped, ::testing::ValuesIn(kGestures),
                         [](const auto& info) { return std::string(info.param.name); });

using GestureEnd = GestureFixture;

TEST_F(GestureEnd, EscapeWithoutAGesturePutsTheToolDown) {
    Cmd(ID_TOOL_LINE);
    Cmd(ID_CANCEL_GESTURE);
    EXPECT_EQ(view->m_edit.m_nState, STATE_IDLE);
    Drag(300, 300, 350, 350);  // a band now, not a line
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
}

// Where the pointer cannot be held (no warping), a release past the canvas edge is held
// like the motion points: the shape stays on the canvas.
TEST_F(GestureEnd, ReleasePastTheCanvasEdgeIsHeldOnTheCanvas) {
    Click(150, 150);
    LDown(150, 150);
    LMove(300, 150);
    view->OnLButtonUp(0, POINT{kClientWidth + 500, Client(0, 150).y});
    const float right = kCanvasWidth;  // the canvas's far edge is the last point the pointer reaches
    // The pointer's last place on the canvas decides; the shape's far side may stick out.
    EXPECT_EQ(a->m_vertices.GetAt(0)->x, 100 + (right - 150));
}

TEST_F(GestureEnd, MotionPastTheCanvasEdgeIsHeldOnTheCanvas) {
    Cmd(ID_TOOL_LINE);
    LDown(300, 300);
    view->OnMouseMove(MK_LBUTTON, POINT{-400, -400});
    LUp(310, 300);
    ShapePtr line = doc->m_shapes.GetHead();
    for (const CPointF& v : line->m_vertices) {
        EXPECT_GE(v.x, 0.0f);
        EXPECT_LE(v.y, float(kCanvasHeight));
    }
}

}  // namespace
