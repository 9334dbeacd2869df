// The handles of a selection, drawn by the view in one batch (or, for many handles on
// whole pixels, as one picture put together in memory), against the same handles drawn
// one shape at a time over a frame without them: overlapping handles must cover each
// other in the selection's order, fill and frame alike.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>
#include <vector>

#include "document/ZarvoDoc.h"
#include "PixelShapes.h"
#include "support/OffscreenView.h"
#include "view/DrawingPass.h"
#include "view/ZarvoView.h"

namespace {

constexpr int kClientWidth = 240;
constexpr int kClientHeight = 180;
constexpr int kCanvasWidth = 300;
constexpr int kCanvasHeight = 220;
/// Of a selection with strangers, every this many of the drawing's shapes are taken out.
constexpr std::size_t kEveryStrangerTakenOut = 5;

struct HandlesCase {
    const char* name;
    CZarvoView::CViewport viewport;
    /// Canvas units between the shapes: less than a handle's width makes them overlap.
    float spacing;
    /// Whether the handles come as one picture: many of them, each on a whole pixel and
    /// clear of the projection's edges inside the window.
    bool asImage;
    /// Whether the selection also holds shapes the drawing does not: some taken out of it
    /// after they were selected, one of another indexed list and one of no list. They
    /// show no handles.
    bool strangers = false;
};

void PrintTo(const HandlesCase& c, std::ostream* os) { *os << c.name; }

class SelectionHandles : public COffscreenView, public ::testing::WithParamInterface<HandlesCase> {
public:
    SelectionHandles() { AfxSetMainTarget(&m_notices); }
    ~SelectionHandles() override { AfxSetMainTarget(nullptr); }

    CDiscardNotices m_notices;
};

TEST_P(SelectionHandles, InOneBatchEqualTheHandlesDrawnShapeByShape) {
    const HandlesCase& c = GetParam();
    doc.SetCanvas(kCanvasWidth, kCanvasHeight);
    doc.SetBackground(RGB(255, 255, 255), false);
    // Rows of small shapes whose corners crowd together, so that one handle's fill lies
    // over the frame of the one before it, and some lie off the window.
    std::vector<ShapePtr> shapes;
    for (float y = -6.0f; y < float(kCanvasHeight) + 6.0f; y += c.spacing * 1.5f)
        for (float x = -6.0f; x < float(kCanvasWidth) + 6.0f; x += c.spacing * 2.0f) {
            ShapePtr s = MakeShape(shapes.size() % 2 ? SHAPE_POLYLINE : SHAPE_RECTANGLE,
                                   {{x, y}, {x + c.spacing, y + c.spacing * 0.5f}}, FILL_EMPTY, 0, RGB(0, 0, 0));
            doc.InsertShapeAtFront(s);
            shapes.push_back(s);
        }
    ASSERT_NO_FATAL_FAILURE(OpenView(kClientWidth, kClientHeight));
    view.SetViewport(c.viewport);

    // Selected in another order than the stack's: the selection's order decides.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) view.m_edit.m_selection.AddTail(*it);
    CShapeList otherDrawing;
    otherDrawing.EnableIndex();
    if (c.strangers) {
        for (std::size_t i = 0; i < shapes.size(); i += kEveryStrangerTakenOut) doc.RemoveShape(shapes[i].get());
        const ShapePtr elsewhere = MakeShape(SHAPE_RECTANGLE, {{40.0f, 40.0f}, {60.0f, 50.0f}}, FILL_EMPTY, 0, RGB(0, 0, 0));
        otherDrawing.AddTail(elsewhere);
        const ShapePtr nowhere = MakeShape(SHAPE_POLYLINE, {{80.0f, 60.0f}, {90.0f, 75.0f}}, FILL_EMPTY, 0, RGB(0, 0, 0));
        view.m_edit.m_selection.AddTail(elsewhere);
        view.m_edit.m_selection.AddTail(nowhere);
    }
    view.m_edit.m_nState = STATE_SELECTED;
    view.RenderScene();
    EXPECT_EQ(view.LastHandlesAsImage(), c.asImage);
    std::vector<std::uint8_t> batched;
    ASSERT_TRUE(binding->ReadPixels(batched));

    view.m_edit.m_nState = STATE_IDLE;
    view.RenderScene();
    CDrawingPass(view.FrameViewport(), view.HitScale(), {}).Project();
    for (const ShapePtr& s : view.m_edit.m_selection)
        if (doc.m_shapes.Contains(s.get())) s->DrawHandles(view.HitScale());
    glFinish();
    std::vector<std::uint8_t> oneByOne;
    ASSERT_TRUE(binding->ReadPixels(oneByOne));
    std::size_t differ = 0;
    for (std::size_t i = 0; i < batched.size(); ++i) differ += batched[i] != oneByOne[i];
    EXPECT_EQ(differ, 0u) << "bytes differ";
}

INSTANTIATE_TEST_SUITE_P(
    Placements, SelectionHandles,
    ::testing::Values(HandlesCase{"ActualSizeCrowded", {1.0, 30, 20, false}, 5.0f, false},
                      HandlesCase{"ActualSizeApart", {1.0, 0, 0, false}, 14.0f, false},
                      HandlesCase{"ZoomedInScrolled", {2.0, 130, 70, false}, 4.0f, false},
                      HandlesCase{"ZoomedOut", {0.5, 0, 0, true}, 6.0f, false},
                      // Whole pixels, the window within the canvas's projection: its edges
                      // cut the handles across them.
                      HandlesCase{"ActualSizeWholePixels", {1.0, 30, 20, false}, 4.0f, true},
                      HandlesCase{"ZoomedInWholePixels", {2.0, 130, 70, false}, 2.0f, true},
                      // Handles across the canvas's edge inside the window, and vertices
                      // between pixels: quads and lines.
                      HandlesCase{"CanvasEdgeInWindow", {1.0, 0, 0, false}, 4.0f, false},
                      HandlesCase{"ZoomedOutHalfPixels", {0.5, 0, 0, true}, 2.0f, false},
                      HandlesCase{"WholePixelsWithStrangers", {1.0, 30, 20, false}, 4.0f, true, true},
                      HandlesCase{"ApartWithStrangers", {1.0, 0, 0, false}, 14.0f, false, true}),
    [](const ::testing::TestParamInfo<HandlesCase>& info) { return info.param.name; });

}  // namespace
