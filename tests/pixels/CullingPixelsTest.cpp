// Frames that draw only the shapes in view, read back and compared pixel for pixel with
// frames of the same view that draw every shape, at zooms and scrolls where most of the
// drawing lies outside the window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/ZarvoDoc.h"
#include "pixels/PixelShapes.h"
#include "resources/ResourceIds.h"
#include "support/OffscreenView.h"
#include "view/ZarvoView.h"

namespace {

constexpr int kClientWidth = 240;
constexpr int kClientHeight = 180;
constexpr int kCanvasWidth = 600;
constexpr int kCanvasHeight = 400;
constexpr int kGridStep = 40;
constexpr int kGridColumns = kCanvasWidth / kGridStep;
constexpr int kGridRows = kCanvasHeight / kGridStep;
/// Not a fill style the program writes: such a shape has no hit region but draws its outline.
constexpr int kUnknownFillStyle = 7;

/// A canvas covered by a grid of mixed shapes, and near its middle the shapes whose
/// pixels reach past their hit boxes: a wide outline, a flat filled rectangle with no
/// area, an outline of a style that has no hit region, a turned textured ellipse, an
/// ellipse whose angle does not match its corners. The topmost shape lies far from them:
/// the band takes the colour it leaves.
class CullingPixels : public COffscreenView {
protected:
    CullingPixels() {
        doc.SetCanvas(kCanvasWidth, kCanvasHeight);
        doc.SetBackground(RGB(250, 245, 230), false);
        const int kinds[] = {SHAPE_RECTANGLE, SHAPE_ELLIPSE, SHAPE_POLYGON, SHAPE_POLYLINE, SHAPE_LINE};
        const int fills[] = {FILL_SOLID, FILL_TEXTURE, FILL_EMPTY};
        for (int i = 0; i < kGridColumns; ++i) {
            for (int j = 0; j < kGridRows; ++j) {
                const float x = float(i * kGridStep) + 3.5f;
                const float y = float(j * kGridStep) + 2.0f;
                const int n = i + j * kGridColumns;
                const int kind = kinds[n % 5];
                const int fill = kind == SHAPE_LINE || kind == SHAPE_POLYLINE ? FILL_EMPTY : fills[n % 3];
                const COLORREF colour = RGB(40 + n % 200, 255 - n % 180, 20 * (n % 12));
                std::vector<CPointF> points{{x, y}, {x + 31, y}, {x + 31, y + 27}, {x, y + 27}};
                if (kind == SHAPE_POLYGON || kind == SHAPE_POLYLINE) points = {{x, y}, {x + 33, y + 9}, {x + 12, y + 30}};
                if (kind == SHAPE_LINE) points = {{x, y + 30}, {x + 36, y + 1}};
                ShapePtr s = MakeShape(kind, points, fill, colour, RGB(n % 255, 30, 200 - n % 150), float(1 + n % 5));
                if (kind == SHAPE_ELLIPSE) Turn(*s, 15.0 * (n % 6));
                doc.InsertShapeAtFront(s);
            }
        }
        doc.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{330, 190}, {340, 190}, {340, 190}, {330, 190}}, FILL_SOLID,
                                       RGB(0, 0, 255), RGB(0, 120, 0), 3.0f));
        doc.InsertShapeAtFront(
            MakeShape(SHAPE_POLYLINE, {{320, 185}, {345, 195}, {326, 199}}, kUnknownFillStyle, 0, RGB(255, 0, 255), 2.0f));
        ShapePtr ellipse = MakeShape(SHAPE_ELLIPSE, {{300, 170}, {330, 170}, {330, 200}, {300, 200}}, FILL_TEXTURE,
                                     RGB(0, 180, 90), RGB(90, 0, 90), 4.0f);
        Turn(*ellipse, 30.0);
        doc.InsertShapeAtFront(ellipse);
        doc.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{250, 150}, {314, 150}, {314, 214}, {250, 214}}, FILL_EMPTY,
                                       0, RGB(200, 0, 0), 12.0f));
        // A file's ellipse whose angle does not match its corners: an upright 200 x 20 frame
        // at a quarter turn paints a 20 x 200 ellipse, mostly outside the frame's box.
        ShapePtr mismatched = MakeShape(SHAPE_ELLIPSE, {{400, 290}, {600, 290}, {600, 310}, {400, 310}}, FILL_SOLID,
                                        RGB(255, 140, 0), RGB(0, 0, 160), 2.0f);
        mismatched->m_dAngle = 90.0;
        mismatched->RebuildRegion();
        doc.InsertShapeAtFront(mismatched);
        doc.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{550, 350}, {560, 350}, {560, 360}, {550, 360}}, FILL_SOLID,
                                       RGB(10, 10, 10), RGB(1, 200, 77)));
    }
    static void Turn(CShape& shape, double angle) {
        shape.Rotate(angle);
        shape.RecalcBounds();
        shape.RebuildRegion();
    }
    void Open() {
        ASSERT_NO_FATAL_FAILURE(OpenView(kClientWidth, kClientHeight));
    }
    std::vector<std::uint8_t> Frame(bool culled) {
        view.EnableCulling(culled);
        view.RenderScene();
        view.EnableCulling(true);
        std::vector<std::uint8_t> rgb;
        EXPECT_TRUE(binding->ReadPixels(rgb));
        return rgb;
    }
    POINT Client(double cx, double cy) const {
        const CCanvasPoint c = view.Transform().CanvasToClient({cx, cy});
        return {int(c.x), int(c.y)};
    }

};

struct PlaceCase {
    const char* name;
    CZarvoView::CViewport viewport;
    bool transparent;
    ViewState state;
};

class CulledFrame : public CullingPixels, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(CulledFrame, EqualsTheFrameOfEveryShape) {
    const PlaceCase& c = GetParam();
    doc.SetBackground(doc.m_crBackground, c.transparent);
    Open();
    view.SetViewport(c.viewport);
    if (c.state == STATE_SELECTED) {
        for (const ShapePtr& s : doc.m_shapes) view.m_edit.m_selection.AddTail(s);
    } else if (c.state == STATE_RUBBER_BAND) {
        const CCanvasPoint a = view.Transform().ClientToCanvasExact({10, 10});
        const CCanvasPoint b = view.Transform().ClientToCanvasExact({kClientWidth - 20, kClientHeight - 15});
        view.m_band[0] = {float(a.x), float(a.y)};
        view.m_band[1] = {float(b.x), float(a.y)};
        view.m_band[2] = {float(b.x), float(b.y)};
        view.m_band[3] = {float(a.x), float(b.y)};
    }
    view.m_edit.m_nState = c.state;
    const std::vector<std::uint8_t> every = Frame(false);
    const std::vector<std::uint8_t> culled = Frame(true);
    EXPECT_TRUE(SamePixels(culled, every, kClientWidth));
}

// Scroll offsets are client pixels of the zoomed canvas from its top-left corner; the
// transform clamps those past the end.
INSTANTIATE_TEST_SUITE_P(
    Places, CulledFrame,
    ::testing::Values(
        // The left edge past the wide outline's hit box, which its width reaches over.
        PlaceCase{"EightTimesAtTheWideOutlinesEdge", {8.0, 318 * 8 + 4, (400 - 203) * 8, false}, false, STATE_IDLE},
        PlaceCase{"EightTimesWithTheBand", {8.0, 318 * 8 + 4, (400 - 203) * 8, false}, true, STATE_RUBBER_BAND},
        // Over the mismatched ellipse's painted part, far above its frame's box.
        PlaceCase{"EightTimesOverTheTurnedEllipsesTip", {8.0, 488 * 8, (400 - 384) * 8, false}, false, STATE_IDLE},
        PlaceCase{"FourTimesOverTheMiddle", {4.0, 270 * 4, (400 - 215) * 4, false}, false, STATE_SELECTED},
        PlaceCase{"FourTimesAtTheFarCorner", {4.0, 99999, 99999, false}, true, STATE_IDLE},
        PlaceCase{"ThreeTimesAtOddOffsets", {3.0, 517, 391, false}, false, STATE_RUBBER_BAND},
        PlaceCase{"TwiceAtTheOrigin", {2.0, 0, 99999, false}, true, STATE_SELECTED},
        PlaceCase{"ActualSizeScrolled", {1.0, 180, 110, false}, false, STATE_IDLE},
        PlaceCase{"ActualSizeWithTheBand", {1.0, 300, 200, false}, false, STATE_RUBBER_BAND},
        PlaceCase{"HalfSizeWhole", {0.5, 0, 0, true}, true, STATE_IDLE},
        PlaceCase{"EighthSize", {0.125, 0, 0, true}, false, STATE_SELECTED}),
    [](const auto& info) { return std::string(info.param.name); });

struct DragCase {
    const char* name;
    bool keptPictures;
    /// Every other shape of the stack rather than all: still shapes lie between the moving ones.
    bool everyOther;
    /// At the third motion another window's edit (as its notice arrives) rebuilds the
    /// pressed shape's region where it is then, so that the index holds it there.
    bool editMidway;
    CZarvoView::CViewport viewport = {4.0, 295 * 4, (400 - 205) * 4, false};
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class CulledDrag : public CullingPixels, public ::testing::WithParamInterface<DragCase> {};

TEST_P(CulledDrag, EveryMotionFrameEqualsTheFrameOfEveryShape) {
    // A move drags the vertices ahead of the boxes the index knows until the release, so
    // shapes from far outside the window come into it on boxes that are still outside.
    const DragCase& c = GetParam();
    Open();
    view.SetViewport(c.viewport);
    view.EnableSceneCache(c.keptPictures);
    ASSERT_TRUE(view.OnCmdMsg(ID_EDIT_SELECT_ALL));
    if (c.everyOther) {
        bool odd = false;
        for (const ShapePtr& s : doc.m_shapes) {
            odd = !odd;
            if (odd && s.get() != doc.m_shapes.GetHead().get()) view.m_edit.m_selection.Remove(s.get());
        }
    }
    // The press lands on a selected shape near the middle of the window.
    POINT press{};
    ShapePtr pressed;
    bool found = false;
    for (int d = 0; d < 60 && !found; ++d) {
        for (const POINT at : {POINT{315 + d, 185}, POINT{315 - d, 185}, POINT{315, 185 + d}}) {
            const ShapePtr hit = CZarvoView::ShapeAt(at.x, at.y, doc.m_shapes, view.HitScale());
            if (hit && view.m_edit.m_selection.Contains(hit.get()) &&
                hit->HitTestHandle(at.x, at.y, view.HitScale()) < 0) {
                press = Client(at.x, at.y);
                pressed = hit;
                found = true;
                break;
            }
        }
    }
    ASSERT_TRUE(found);
    ASSERT_TRUE(press.x >= 0 && press.x < kClientWidth && press.y >= 0 && press.y < kClientHeight);
    view.OnLButtonDown(MK_LBUTTON, press);
    ASSERT_EQ(view.m_edit.m_nState, STATE_MOVING);
    int motion = 0;
    for (const POINT to : {POINT{press.x + 30, press.y}, POINT{press.x + 150, press.y + 90},
                           POINT{press.x + 155, press.y + 20}, POINT{press.x - 5, press.y - 3},
                           POINT{press.x - 160, press.y - 100}}) {
        view.OnMouseMove(MK_LBUTTON, to);
        if (c.editMidway && ++motion == 3) {
            // The pressed shape, far to the right now; the next motion brings it back.
            pressed->RebuildRegion();
            doc.NoteShapesChanged({pressed});
        }
        const std::vector<std::uint8_t> culled = Frame(true);
        view.EnableSceneCache(false);
        const std::vector<std::uint8_t> every = Frame(false);
        view.EnableSceneCache(c.keptPictures);
        EXPECT_TRUE(SamePixels(culled, every, kClientWidth)) << "to " << to.x << ", " << to.y;
    }
    view.OnLButtonUp(0, press);
}

INSTANTIATE_TEST_SUITE_P(Pictures, CulledDrag,
                         ::testing::Values(DragCase{"KeptPictures", true, false, false},
                                           DragCase{"FullFrames", false, false, false},
                                           DragCase{"KeptPicturesEveryOtherShape", true, true, false},
                                           DragCase{"FullFramesEveryOtherShape", false, true, false},
                                           DragCase{"KeptPicturesEditedMidway", true, false, true},
                                           DragCase{"FullFramesEditedMidway", false, false, true},
                                           // A zoom whose pixels are not whole canvas units.
                                           DragCase{"KeptPicturesAtThreeQuarters", true, false, false,
                                                    {0.75, 120, 80, false}},
                                           DragCase{"KeptPicturesEveryOtherShapeAtOneAndAHalf", true, true, false,
                                                    {1.5, 330, 200, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
