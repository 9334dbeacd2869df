// Frames on demand: a view draws only when its picture changed, and every change of the
// document or of a view's state marks the picture of every view that shows it.
#include <functional>

#include "view/CanvasFixture.h"

namespace {

// Makes one change at a time with two windows open on the same document and checks which of them
// then ask for a new frame. The fixture leaves both pictures drawn and unmarked, the case's
// function makes its change, and the test reads both marks. A change to one view's own state, such
// as its selection or tool, must mark that view alone, while a change to the document must mark
// both.
struct ChangeCase {
    const char* name;
    std::function<void(CanvasFixture&)> act;
    bool otherViewToo;  ///< the document changed, so the second window must draw as well
};

// GoogleTest finds this overload through the parameter's namespace and prints the case name in
// failures instead of the object's raw bytes.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class FramesOnDemand : public CanvasFixture, public ::testing::WithParamInterface<ChangeCase> {
public:
    // Opening the window and clicking come before DrawAll because they can mark pictures, and
    // every test relies on starting with both views unmarked.
    void SetUp() override {
        PlaceRect(400, 100, 500, 200);
        a = PlaceRect(100, 100, 200, 200);
        other = OpenView();
        Click(150, 150);
        DrawAll();
    }
    void DrawAll() {
        view->RenderScene();
        other->RenderScene();
    }
    ShapePtr a;
};

TEST_P(FramesOnDemand, ChangeMarksThePictures) {
    const ChangeCase& c = GetParam();
    // Without these two checks a mark left over from the setup would pass for one made by the
    // change.
    ASSERT_FALSE(view->NeedsFrame());
    ASSERT_FALSE(other->NeedsFrame());
    c.act(*this);
    EXPECT_TRUE(view->NeedsFrame());
    EXPECT_EQ(other->NeedsFrame(), c.otherViewToo);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FramesOnDemand,
    ::testing::Values(
        ChangeCase{"Selection", [](CanvasFixture& f) { f.Click(50, 50); }, false},
        ChangeCase{"BandMotion",
                   [](CanvasFixture& f) {
                       f.LDown(20, 20);
                       // Drawing here clears what the press marked, so only the motion below can
                       // mark the picture again.
                       f.view->RenderScene();
                       f.LMove(30, 30);
                   },
                   false},
        ChangeCase{"MoveMotion",
                   [](CanvasFixture& f) {
                       f.LDown(150, 150);
                       f.view->RenderScene();
                       f.LMove(160, 150);
                   },
                   false},
        ChangeCase{"MoveRelease",
                   [](CanvasFixture& f) {
                       f.LDown(150, 150);
                       f.LMove(160, 150);
                       // Only the first view is drawn before the release. MoveMotion shows that
                       // the same press and motion leave the other view unmarked, so its mark here
                       // comes from the release.
                       f.view->RenderScene();
                       f.LUp(160, 150);
                   },
                   true},
        ChangeCase{"DrawingMotion",
                   [](CanvasFixture& f) {
                       f.Cmd(ID_TOOL_LINE);
                       f.LDown(300, 300);
                       f.view->RenderScene();
                       // The second window is drawn too, so nothing before the motion can account
                       // for a mark in either view.
                       f.other->RenderScene();
                       f.LMove(320, 310);
                   },
                   false},
        ChangeCase{"Tool", [](CanvasFixture& f) { f.Cmd(ID_TOOL_RECTANGLE); }, false},
        ChangeCase{"SelectAll", [](CanvasFixture& f) { f.Cmd(ID_EDIT_SELECT_ALL); }, false},
        ChangeCase{"Delete", [](CanvasFixture& f) { f.Cmd(ID_EDIT_DELETE); }, true},
        ChangeCase{"Paste",
                   [](CanvasFixture& f) {
                       f.Cmd(ID_EDIT_COPY);
                       f.Cmd(ID_EDIT_PASTE);
                   },
                   true},
        ChangeCase{"UndoInTheOtherWindow",
                   [](CanvasFixture& f) {
                       f.DrawRect(300, 300, 350, 350, f.other.get());
                       // Adding the rectangle changed the document, so both marks are cleared
                       // before the undo that is being tested.
                       f.view->RenderScene();
                       f.other->RenderScene();
                       f.Cmd(ID_EDIT_UNDO, f.other.get());
                   },
                   true},
        ChangeCase{"Stacking", [](CanvasFixture& f) { f.Cmd(ID_SEND_TO_BACK); }, true},
        ChangeCase{"Background", [](CanvasFixture& f) { f.Cmd(ID_TRANSPARENT_BACKGROUND); }, true},
        ChangeCase{"Resize", [](CanvasFixture& f) { f.view->OnSize(0, 700, 500); }, false}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// Uses TEST_F, so it runs once without a parameter and must not call GetParam().
TEST_F(FramesOnDemand, NothingChangingDrawsNothing) {
    const auto frames = view->FrameCount();
    for (int tick = 0; tick < 20; ++tick)
        if (view->NeedsFrame()) view->RenderScene();
    EXPECT_EQ(view->FrameCount(), frames);
}

// A shape the other window deletes leaves this window's selection at once, so its
// handles never show again.
TEST_F(FramesOnDemand, ShapeDeletedElsewhereLeavesTheSelectionAtOnce) {
    // Selects the shape in the second window by hand, so that Delete has something to act on
    // there; the first window already selected it in SetUp.
    other->m_edit.m_selection.AddHead(a);
    other->m_edit.m_nState = STATE_SELECTED;
    Cmd(ID_EDIT_DELETE, other.get());
    EXPECT_TRUE(view->m_edit.m_selection.IsEmpty());
    EXPECT_TRUE(view->NeedsFrame());
}

}  // namespace
