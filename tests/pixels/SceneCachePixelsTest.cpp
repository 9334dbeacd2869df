// Gesture frames composed from the kept pictures, read back and compared pixel for pixel
// with a full frame of the same state drawn by the same view with the pictures bypassed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/ZarvoDoc.h"
#include "resources/ResourceIds.h"
#include "shapes/ShapeFactory.h"
#include "support/OffscreenView.h"
#include "view/ZarvoView.h"

namespace {

// The canvas at actual size fits inside the client area, 200 by 150 in 260 by 200, so frames also
// hold the surround of the paper and the comparison covers it.
constexpr int kClientWidth = 260;
constexpr int kClientHeight = 200;
constexpr int kCanvasWidth = 200;
constexpr int kCanvasHeight = 150;
// One notch of a mouse wheel in the units Windows reports.
constexpr int kWheelNotch = 120;

// The region is rebuilt last, once points, fill and width are in place, because the tests pick
// shapes by clicking on them.
ShapePtr Made(int kind, const std::vector<POINT>& points, int fill, COLORREF fillColour, COLORREF border,
              float width = 1.0f) {
    ShapePtr s = CreateShape(kind);
    for (POINT p : points) s->AddPoint(p.x, p.y);
    s->SetFillStyle(fill);
    s->m_crFill = fillColour;
    s->m_crBorder = border;
    s->m_fLineWidth = width;
    s->RecalcBounds();
    s->RebuildRegion();
    return s;
}

/// A stack of overlapping shapes of every fill, one view on its own offscreen context
/// and a second view without one whose edits reach the first only through notices.
class ScenePixels : public COffscreenView {
public:
    ScenePixels() {
        // The notice target and the clipboard outlive one test, so both are set up here and put
        // back in the destructor. The target must be cleared there, while m_notices still exists,
        // or it would be left pointing at a dead member.
        AfxSetMainTarget(&m_notices);
        AppClipboard().Clear();
        doc.SetCanvas(kCanvasWidth, kCanvasHeight);
        doc.SetBackground(RGB(250, 240, 200), false);
        // Back to front.
        for (const ShapePtr& s : {bottom, textured, mid, line, front}) doc.InsertShapeAtFront(s);
    }
    ~ScenePixels() override {
        AppClipboard().Clear();
        AfxSetMainTarget(nullptr);
    }
    void Open() {
        ASSERT_NO_FATAL_FAILURE(OpenView(kClientWidth, kClientHeight));
        // The second view gets a size, which its clicks need to map canvas points to client
        // points, but no GL binding. It edits the shared document and is not rendered.
        doc.AddView(&other);
        other.OnSize(0, kClientWidth, kClientHeight);
    }

    // Gesture helpers take canvas coordinates and convert them with the view's present transform,
    // so the same numbers reach the same shape at any zoom or scroll.
    void LDown(int cx, int cy, unsigned flags = MK_LBUTTON) { view.OnLButtonDown(flags, Client(cx, cy, view)); }
    void LMove(int cx, int cy) { view.OnMouseMove(MK_LBUTTON, Client(cx, cy, view)); }
    void LUp(int cx, int cy) { view.OnLButtonUp(0, Client(cx, cy, view)); }
    void Click(int cx, int cy, unsigned flags = MK_LBUTTON) {
        LDown(cx, cy, flags);
        LUp(cx, cy);
    }
    void RightClick(int cx, int cy) {
        // The left button stays down in both flags, since the right click comes in the middle of a
        // left-button drag.
        view.OnRButtonDown(MK_LBUTTON | MK_RBUTTON, Client(cx, cy, view));
        view.OnRButtonUp(MK_LBUTTON, Client(cx, cy, view));
    }
    void Cmd(unsigned id, CZarvoView& v) { EXPECT_TRUE(v.OnCmdMsg(id)) << "command " << id; }
    void OtherClick(int cx, int cy) {
        other.OnLButtonDown(MK_LBUTTON, Client(cx, cy, other));
        other.OnLButtonUp(0, Client(cx, cy, other));
    }

    /// The frame as the view draws it now, then a full frame of the same state.
    void RenderBoth() {
        view.RenderScene();
        // The flag and the pixels must be read before FullFrame, which renders again through the
        // same view and binding and would replace both.
        fromCache = view.LastFrameFromCache();
        ASSERT_TRUE(binding->ReadPixels(shown));
        full = FullFrame();
    }
    /// The frame shown and the full frame agree over the client area.
    ::testing::AssertionResult SameInClient() const {
        // Only the client part counts: some steps shrink the client below the size the view was
        // opened with, and what lies outside it is not compared.
        return SamePixels(ClientPart(shown), ClientPart(full), view.Transform().ClientWidth());
    }
    std::vector<std::uint8_t> FullFrame() {
        // The pictures are bypassed for one frame only. CachedGesture expects an unchanged build
        // count across these calls, so switching the cache off and on must neither drop the kept
        // pictures nor count as a build.
        view.EnableSceneCache(false);
        view.RenderScene();
        view.EnableSceneCache(true);
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(binding->ReadPixels(pixels));
        return pixels;
    }

    CDiscardNotices m_notices;
    ShapePtr bottom = Made(SHAPE_RECTANGLE, {{10, 10}, {150, 110}}, FILL_SOLID, RGB(0, 0, 255), RGB(0, 0, 0));
    ShapePtr textured =
        Made(SHAPE_ELLIPSE, {{40, 30}, {120, 100}}, FILL_TEXTURE, RGB(0, 200, 0), RGB(120, 0, 120), 2.0f);
    // The middle shape has neighbours over and under it: the front rectangle covers its part
    // 80..100 x 50..70, and the polyline's last leg crosses it, at about y 82 where x is 100.
    // Moving it therefore shows a wrong stacking order in the pixels.
    ShapePtr mid = Made(SHAPE_RECTANGLE, {{60, 50}, {100, 90}}, FILL_SOLID, RGB(255, 0, 0), RGB(0, 255, 0), 3.0f);
    ShapePtr line = Made(SHAPE_POLYLINE, {{20, 130}, {100, 140}, {180, 100}, {70, 75}}, FILL_EMPTY, 0,
                         RGB(255, 0, 255), 3.0f);
    ShapePtr front = Made(SHAPE_RECTANGLE, {{80, 20}, {130, 70}}, FILL_TEXTURE, RGB(0, 128, 255), RGB(255, 128, 0));
    CZarvoView other;
    std::vector<std::uint8_t> shown;
    std::vector<std::uint8_t> full;
    // Whether the frame in `shown`, not the one in `full`, was composed from the kept pictures.
    bool fromCache = false;
};

struct GestureCase {
    const char* name;
    bool transparent;
    CZarvoView::CViewport viewport;
    /// Selects what the gesture needs and presses; the press's own frame is compared too.
    std::function<void(ScenePixels&)> press;
    std::vector<POINT> motions;
    /// Right clicks at these motion steps add a vertex to the shape being drawn.
    std::vector<std::size_t> rightClickAt = {};
};

// GoogleTest calls this to describe a parameter, so a failure shows the case's name instead of the
// raw bytes of the struct.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

const CZarvoView::CViewport kActualSize{1.0, 0, 0, true};
// At twice the size the canvas is 400 by 300, larger than the client, so there is something to
// scroll.
const CZarvoView::CViewport kZoomedScrolled{2.0, 70, 60, false};

class CachedGesture : public ScenePixels, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(CachedGesture, EveryMotionFrameEqualsAFullFrame) {
    const GestureCase& c = GetParam();
    doc.SetBackground(doc.m_crBackground, c.transparent);
    Open();
    view.SetViewport(c.viewport);
    c.press(*this);
    // A press that missed its target would leave nothing to compare, so the case stops here
    // instead of passing on still frames.
    ASSERT_TRUE(view.GestureInProgress());
    // This frame may be the one that takes the pictures, so fromCache is not checked for it. The
    // build count is read only afterwards.
    RenderBoth();
    EXPECT_TRUE(SameInClient()) << "the press's frame";
    const std::uint64_t builds = view.SceneCacheBuilds();
    for (std::size_t i = 0; i < c.motions.size(); ++i) {
        LMove(c.motions[i].x, c.motions[i].y);
        // The click comes before the frame is rendered, so the new vertex must show in it, still
        // without new pictures being taken.
        for (std::size_t at : c.rightClickAt)
            if (at == i) RightClick(c.motions[i].x, c.motions[i].y);
        RenderBoth();
        EXPECT_TRUE(fromCache) << "motion " << i;
        EXPECT_TRUE(SameInClient()) << "motion " << i;
    }
    // The pictures of the first frame served every motion: nothing else changed.
    EXPECT_EQ(view.SceneCacheBuilds(), builds);
}

// No name generator is given, so the tests are numbered by their place in this list and a new case
// in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Gestures, CachedGesture,
    ::testing::Values(
        GestureCase{"MoveOfAMidStackShape", false, kActualSize, [](ScenePixels& f) { f.LDown(65, 85); },
                    {{70, 80}, {100, 40}, {140, 120}, {65, 85}}},
        GestureCase{"MoveOfTwoShapesWithAStillOneBetween", false, kActualSize,
                    [](ScenePixels& f) {
                        // (65, 85) lies on the middle shape and (15, 15) on the bottom one alone.
                        // With both selected, the textured ellipse stands still between two moving
                        // shapes in the stack.
                        f.Click(65, 85);
                        f.Click(15, 15, MK_LBUTTON | MK_CONTROL);
                        f.LDown(65, 85);
                    },
                    {{75, 80}, {40, 60}, {90, 100}}},
        GestureCase{"HandleDragOfAMidStackShape", false, kActualSize,
                    [](ScenePixels& f) {
                        f.Click(65, 85);
                        // (60, 50) is a corner of the selected rectangle, whose opposite corner is
                        // (100, 90). The motion to (120, 30) passes that corner in x, and (170,
                        // 130) passes it in both directions.
                        f.LDown(60, 50);
                    },
                    {{50, 40}, {120, 30}, {170, 130}}},
        GestureCase{"DrawingARectangle", false, kActualSize,
                    [](ScenePixels& f) {
                        f.Cmd(ID_TOOL_RECTANGLE, f.view);
                        f.LDown(30, 120);
                    },
                    {{60, 90}, {150, 40}, {190, 10}}},
        GestureCase{"DrawingAPolygonWithRightClicks", true, kActualSize,
                    [](ScenePixels& f) {
                        f.Cmd(ID_TOOL_POLYGON, f.view);
                        f.LDown(20, 20);
                    },
                    {{90, 30}, {120, 120}, {30, 140}},
                    {0, 1}},
        GestureCase{"RubberBand", false, kActualSize, [](ScenePixels& f) { f.LDown(195, 145); },
                    {{100, 60}, {20, 20}, {5, 140}}},
        GestureCase{"MoveOfATexturedShapeOnTransparentPaper", true, kActualSize,
                    [](ScenePixels& f) { f.LDown(45, 65); }, {{50, 70}, {97, 33}, {150, 120}}},
        GestureCase{"MoveOfTheFrontShapeOnTransparentPaper", true, kActualSize,
                    [](ScenePixels& f) { f.LDown(125, 25); }, {{120, 30}, {30, 110}}},
        GestureCase{"MoveZoomedAndScrolled", true, kZoomedScrolled, [](ScenePixels& f) { f.LDown(65, 85); },
                    {{70, 80}, {90, 60}, {66, 84}}},
        GestureCase{"HandleDragZoomedAndScrolled", false, kZoomedScrolled,
                    [](ScenePixels& f) {
                        f.Click(65, 85);
                        // The corner opposite to the one dragged at actual size.
                        f.LDown(100, 90);
                    },
                    {{110, 95}, {75, 70}}},
        GestureCase{"RubberBandZoomedAndScrolled", true, kZoomedScrolled, [](ScenePixels& f) { f.LDown(135, 115); },
                    {{100, 60}, {50, 40}}}));

TEST_F(ScenePixels, ThePicturesAreTakenAgainWhenTheyWouldBeStale) {
    Open();
    // This one drag stays in progress through all the changes below, so every rebuild happens in
    // mid-gesture.
    LDown(65, 85);
    LMove(70, 80);
    view.RenderScene();
    std::uint64_t builds = view.SceneCacheBuilds();
    struct Change {
        const char* name;
        std::function<void()> act;
    };
    // The order matters: later entries use the selection, client size and zoom left by earlier
    // ones.
    const std::vector<Change> changes{
        {"another view recolours the paper",
         [&] {
             doc.SetBackground(RGB(10, 20, 30), doc.m_bTransparent);
         }},
        {"another view takes a shape out", [&] {
             // The second view starts from no selection and an idle state, so the click picks just
             // the bottom shape. The dragged shape is not touched.
             other.m_edit.m_selection.RemoveAll();
             other.m_edit.m_nState = STATE_IDLE;
             OtherClick(15, 15);
             Cmd(ID_EDIT_DELETE, other);
         }},
        {"another view nudges the front shape",
         [&] {
             OtherClick(125, 25);
             Cmd(ID_NUDGE_LEFT_FAR, other);
         }},
        {"another view sends the front shape to the back", [&] { Cmd(ID_SEND_TO_BACK, other); }},
        {"the view is resized", [&] { view.OnSize(0, kClientWidth - 10, kClientHeight); }},
        {"the view zooms by the wheel",
         [&] { view.OnMouseWheel(MK_LBUTTON | MK_CONTROL, 2 * kWheelNotch, Client(70, 80, view)); }},
        {"the drag scrolls at the edge",
         [&] {
             // Scrolling needs a canvas larger than the client, so this follows the zoom. If the
             // view cannot scroll towards the first corner, the opposite one is tried: after the
             // resize to 250 by 200 its last pixel is (249, 199).
             const bool scrolled = view.OnDragScroll(MK_LBUTTON, {1, 1}) ||
                                   view.OnDragScroll(MK_LBUTTON, {kClientWidth - 11, kClientHeight - 1});
             ASSERT_TRUE(scrolled);
         }},
    };
    for (const Change& change : changes) {
        change.act();
        LMove(72, 78);
        RenderBoth();
        // Exactly one build for each change: none would mean stale pictures, and more would mean
        // that the following motion or the full frame took them again.
        EXPECT_EQ(view.SceneCacheBuilds(), builds + 1) << change.name;
        EXPECT_TRUE(SameInClient()) << change.name;
        builds = view.SceneCacheBuilds();
    }
}

/// One step of a session.
struct SessionStep {
    const char* name;
    std::function<void(ScenePixels&)> act;
};

TEST_F(ScenePixels, FramesOnDemandEqualFullFramesThroughASession) {
    Open();
    view.RenderScene();
    // The loop below reads `shown` again only when the view asks for a frame, so it needs a first
    // picture here.
    ASSERT_TRUE(binding->ReadPixels(shown));
    // Each step starts from the state the one before it left. The move from (65, 85) to (110, 95)
    // shifts the middle shape by (45, 10), taking its corner (60, 90) to (105, 100); the nudge
    // then carries that corner right, towards the handle press at (115, 100).
    const std::vector<SessionStep> steps{
        {"select the middle shape", [](ScenePixels& f) { f.Click(65, 85); }},
        {"press on it", [](ScenePixels& f) { f.LDown(65, 85); }},
        {"move it", [](ScenePixels& f) { f.LMove(80, 60); }},
        {"move it on", [](ScenePixels& f) { f.LMove(120, 100); }},
        {"another view recolours the paper mid-move",
         [](ScenePixels& f) {
             f.doc.SetBackground(RGB(200, 255, 200), f.doc.m_bTransparent);
         }},
        {"move once more", [](ScenePixels& f) { f.LMove(110, 95); }},
        {"release", [](ScenePixels& f) { f.LUp(110, 95); }},
        {"undo the move", [](ScenePixels& f) { f.Cmd(ID_EDIT_UNDO, f.view); }},
        {"redo it", [](ScenePixels& f) { f.Cmd(ID_EDIT_REDO, f.view); }},
        {"bring it to the front", [](ScenePixels& f) { f.Cmd(ID_BRING_TO_FRONT, f.view); }},
        {"nudge it", [](ScenePixels& f) { f.Cmd(ID_NUDGE_RIGHT_FAR, f.view); }},
        {"press on a handle", [](ScenePixels& f) { f.LDown(115, 100); }},
        {"drag the handle", [](ScenePixels& f) { f.LMove(150, 130); }},
        {"another view takes the bottom shape out mid-drag",
         [](ScenePixels& f) {
             f.OtherClick(15, 15);
             f.Cmd(ID_EDIT_DELETE, f.other);
         }},
        {"drag the handle on", [](ScenePixels& f) { f.LMove(160, 20); }},
        {"Escape", [](ScenePixels& f) { f.view.OnCancelGesture(); }},
        {"transparent paper", [](ScenePixels& f) { f.Cmd(ID_TRANSPARENT_BACKGROUND, f.view); }},
        {"zoom in", [](ScenePixels& f) { f.Cmd(ID_VIEW_ZOOM_IN, f.view); }},
        {"band from empty canvas", [](ScenePixels& f) {
             // The band must start on empty canvas. The bottom shape is gone by now, and (45, 35)
             // is in the ellipse's box but outside its curve: (35/40)^2 + (30/35)^2 is about 1.5,
             // more than 1.
             f.view.m_edit.m_selection.RemoveAll();
             f.view.m_edit.m_nState = STATE_IDLE;
             f.LDown(45, 35);
         }},
        {"band over the shapes", [](ScenePixels& f) { f.LMove(100, 100); }},
        {"band scrolls at the edge", [](ScenePixels& f) { f.view.OnDragScroll(MK_LBUTTON, {kClientWidth - 1, 1}); }},
        {"band on", [](ScenePixels& f) { f.LMove(90, 110); }},
        {"release the band", [](ScenePixels& f) { f.LUp(90, 110); }},
        {"draw an ellipse", [](ScenePixels& f) {
             f.Cmd(ID_TOOL_ELLIPSE, f.view);
             f.LDown(30, 30);
         }},
        {"stretch it", [](ScenePixels& f) { f.LMove(70, 60); }},
        {"resize the window mid-draw", [](ScenePixels& f) { f.view.OnSize(0, kClientWidth, kClientHeight - 20); }},
        {"stretch it on", [](ScenePixels& f) { f.LMove(80, 50); }},
        {"finish it", [](ScenePixels& f) { f.LUp(80, 50); }},
        {"undo the ellipse", [](ScenePixels& f) { f.Cmd(ID_EDIT_UNDO, f.view); }},
        {"another view sends a shape back", [](ScenePixels& f) {
             f.OtherClick(125, 25);
             f.Cmd(ID_SEND_TO_BACK, f.other);
         }},
        {"nothing happens", [](ScenePixels&) {}},
    };
    for (const SessionStep& step : steps) {
        step.act(*this);
        // The window shows its last frame until the picture is marked as changed.
        if (view.NeedsFrame()) {
            view.RenderScene();
            ASSERT_TRUE(binding->ReadPixels(shown));
        }
        full = FullFrame();
        EXPECT_TRUE(SameInClient()) << "after: " << step.name;
    }
}

}  // namespace
