// Frames drawn from the kept picture of the last frame, with only the damaged rectangles
// and the strips a scroll exposes drawn afresh, read back and compared pixel for pixel
// with a full frame of the same state, over a session of edits, scrolls and zooms in two
// views of one document.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/ZarvoDoc.h"
#include "PixelShapes.h"
#include "resources/ResourceIds.h"
#include "support/OffscreenView.h"
#include "view/ZarvoView.h"

namespace {

constexpr int kClientWidth = 400;
constexpr int kClientHeight = 300;
constexpr int kCanvasWidth = 760;
constexpr int kCanvasHeight = 560;
constexpr int kWheelNotch = 120;
// Less than the 27 or 30 units a shape is wide, so neighbours in a row overlap and redrawing one
// touches others.
constexpr int kGridStep = 23;

/// A canvas larger than the window, covered by a grid of overlapping shapes of every kind
/// and fill, some with wide outlines; one view on an offscreen context and a second one
/// without a context whose edits reach the first through the document.
class KeptFrames : public COffscreenView {
public:
    // The main target is handed a pointer to a member of this fixture, so the destructor has to
    // take it back. The clipboard lives outside the fixture and is emptied at both ends, so
    // nothing passes from one test to another.
    KeptFrames() {
        AfxSetMainTarget(&m_notices);
        AppClipboard().Clear();
        doc.SetCanvas(kCanvasWidth, kCanvasHeight);
        doc.SetBackground(RGB(250, 240, 200), false);
        const int kinds[] = {SHAPE_RECTANGLE, SHAPE_ELLIPSE, SHAPE_POLYGON, SHAPE_POLYLINE, SHAPE_LINE};
        const int fills[] = {FILL_SOLID, FILL_TEXTURE, FILL_EMPTY};
        int n = 0;
        for (int y = 5; y < kCanvasHeight; y += kGridStep)
            for (int x = 5; x < kCanvasWidth; x += kGridStep, ++n) {
                // n runs on from row to row. Kinds repeat every 5 shapes and fills every 3, so any
                // 15 in a row hold each pairing of kind and fill once.
                const int kind = kinds[n % 5];
                const float fx = float(x);
                const float fy = float(y);
                std::vector<CPointF> points{{fx, fy}, {fx + 27.0f, fy + 18.0f}};
                if (kind == SHAPE_POLYGON || kind == SHAPE_POLYLINE)
                    points = {{fx, fy}, {fx + 30.0f, fy + 6.0f}, {fx + 12.0f, fy + 26.0f}};
                // The odd factors keep neighbours' colours apart, so a piece of picture left in
                // the wrong place shows up: n = 10 gives (18, 202, 54).
                const COLORREF fill = RGB((n * 53) % 256, (n * 97) % 256, (n * 31) % 256);
                const COLORREF border = RGB((n * 17) % 256, (n * 71) % 256, (n * 113) % 256);
                ShapePtr s = MakeShape(kind, points, fills[n % 3], fill, border, n % 7 == 0 ? 4.0f : 1.0f + float(n % 3));
                doc.InsertShapeAtFront(s);
                shapes.push_back(s);
            }
    }
    ~KeptFrames() override {
        AppClipboard().Clear();
        AfxSetMainTarget(nullptr);
    }
    void Open() {
        ASSERT_NO_FATAL_FAILURE(OpenView(kClientWidth, kClientHeight));
        doc.AddView(&other);
        other.OnSize(0, kClientWidth, kClientHeight);
    }

    /// A canvas point near the middle of what the view shows.
    POINT Shown() const {
        const RECT r = view.Transform().VisibleCanvasRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Takes canvas coordinates and converts them for the view that is clicked, as the two views
    // scroll and zoom separately.
    void Click(CZarvoView& v, int cx, int cy) {
        v.OnLButtonDown(MK_LBUTTON, Client(cx, cy, v));
        v.OnLButtonUp(0, Client(cx, cy, v));
    }
    void Cmd(unsigned id, CZarvoView& v) { EXPECT_TRUE(v.OnCmdMsg(id)) << "command " << id; }
    // By the steps below, negative notches go down and positive ones up; with MK_SHIFT a negative
    // notch goes to the right.
    void Wheel(int notches, unsigned flags = 0) { view.OnMouseWheel(flags, notches * kWheelNotch, {10, 10}); }

    /// A change of one shape through the document, whose notice names its boxes.
    void Change(const ShapePtr& s, const std::function<void(CShape&)>& change) {
        // The bounds are worked out again inside the change, after the caller's part of it; InView
        // measures from them, so stale ones would mislead later steps.
        doc.ReplaceStates({s}, [&change](std::size_t, CShape& shape) {
            change(shape);
            shape.RecalcBounds();
        });
    }
    void MoveBy(const ShapePtr& s, int dx, int dy) {
        Change(s, [dx, dy](CShape& shape) { shape.Move(dx, dy); });
    }
    /// The shape nearest the middle of the window.
    ShapePtr InView() const {
        // Measures from the lower corner of each shape's bounds, not from its middle. The first of
        // equally near shapes wins, and the result is null when the document holds none of the
        // list. Steps ask afresh, so two steps in a row may get different shapes.
        const POINT c = Shown();
        ShapePtr best;
        double bestDistance = 0.0;
        for (const ShapePtr& s : shapes) {
            // Shapes that earlier steps took out of the document keep their entries here.
            if (!doc.m_shapes.Contains(s.get())) continue;
            const double d = std::hypot(s->m_ptBoundsMin.x - c.x, s->m_ptBoundsMin.y - c.y);
            if (!best || d < bestDistance) best = s, bestDistance = d;
        }
        return best;
    }

    // Draws the present state once more with the kept picture switched off, then switches it back
    // on. This replaces the frame in the binding, so a caller must read its own frame first. The
    // next step may expect a partial frame, so the switching must leave a usable kept picture
    // behind.
    std::vector<std::uint8_t> FullFrame() {
        view.EnableKeptFrame(false);
        view.RenderScene();
        view.EnableKeptFrame(true);
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(binding->ReadPixels(pixels));
        return pixels;
    }

    CDiscardNotices m_notices;
    std::vector<ShapePtr> shapes;
    CZarvoView other;
};

/// What a step's frame must be: any frame, or one from the kept picture that draws only
/// part of the window afresh.
enum class Expect { anyFrame, partial };

struct SessionStep {
    const char* name;
    Expect expect;
    // Gets the fixture as an argument, which needs its members public: the test's class derives
    // from the fixture and could not reach protected ones through a plain KeptFrames reference.
    std::function<void(KeptFrames&)> act;
};

// One long session: each step starts from the state, selection and scroll position the steps
// before it left, so inserting or moving a step can change what later ones act on and whether they
// can be partial.
TEST_F(KeptFrames, EveryFrameFromTheKeptPictureEqualsAFullFrame) {
    Open();
    view.SetViewport({1.0, 120, 100, false});
    using F = KeptFrames;
    const std::vector<SessionStep> steps{
        {"the first frame", Expect::anyFrame, [](F&) {}},
        {"nothing happens", Expect::partial, [](F&) {}},
        {"a shape moves", Expect::partial, [](F& f) { f.MoveBy(f.InView(), 7, -5); }},
        {"a shape's outline changes colour", Expect::partial,
         [](F& f) { f.Change(f.InView(), [](CShape& s) { s.m_crBorder = RGB(255, 0, 0); }); }},
        {"an outline widens", Expect::partial,
         [](F& f) { f.Change(f.InView(), [](CShape& s) { s.m_fLineWidth = 11.0f; }); }},
        {"and narrows again", Expect::partial,
         [](F& f) { f.Change(f.InView(), [](CShape& s) { s.m_fLineWidth = 1.0f; }); }},
        {"a wheel step down", Expect::partial, [](F& f) { f.Wheel(-1); }},
        {"a wheel step up", Expect::partial, [](F& f) { f.Wheel(1); }},
        {"two wheel steps up", Expect::anyFrame, [](F& f) { f.Wheel(2); }},
        {"a wheel step to the right", Expect::partial, [](F& f) { f.Wheel(-1, MK_SHIFT); }},
        {"a shape moves out of the window", Expect::partial, [](F& f) { f.MoveBy(f.InView(), 150, 0); }},
        {"a click selects a shape", Expect::partial,
         [](F& f) {
             const ShapePtr s = f.InView();
             f.Click(f.view, int(s->m_ptBoundsMin.x) + 1, int(s->m_ptBoundsMin.y) + 1);
         }},
        {"a nudge", Expect::partial, [](F& f) { f.Cmd(ID_NUDGE_RIGHT_FAR, f.view); }},
        {"its undo", Expect::partial, [](F& f) { f.Cmd(ID_EDIT_UNDO, f.view); }},
        {"its redo", Expect::partial, [](F& f) { f.Cmd(ID_EDIT_REDO, f.view); }},
        {"a delete", Expect::partial, [](F& f) { f.Cmd(ID_EDIT_DELETE, f.view); }},
        {"its undo", Expect::partial, [](F& f) { f.Cmd(ID_EDIT_UNDO, f.view); }},
        {"the other view nudges a shape", Expect::partial,
         [](F& f) {
             const ShapePtr s = f.InView();
             // The point comes from the first view's middle but is converted with the second
             // view's own transform.
             f.Click(f.other, int(s->m_ptBoundsMin.x) + 1, int(s->m_ptBoundsMin.y) + 1);
             f.Cmd(ID_NUDGE_UP_FAR, f.other);
         }},
        {"the other view sends it to the back", Expect::anyFrame, [](F& f) { f.Cmd(ID_SEND_TO_BACK, f.other); }},
        {"a change and a scroll in one frame", Expect::partial,
         [](F& f) {
             // No frame is drawn between the two, so one frame has to deal with both the changed
             // boxes and the strip the scroll exposes.
             f.MoveBy(f.InView(), -9, 4);
             f.Wheel(-1);
         }},
        {"zoom in", Expect::anyFrame, [](F& f) { f.Cmd(ID_VIEW_ZOOM_IN, f.view); }},
        {"a wheel step at a zoom of 150 %", Expect::anyFrame, [](F& f) { f.Wheel(1); }},
        {"a shape moves at the zoom", Expect::partial, [](F& f) { f.MoveBy(f.InView(), 3, 3); }},
        {"zoom in to 200 %", Expect::anyFrame, [](F& f) { f.Cmd(ID_VIEW_ZOOM_IN, f.view); }},
        {"a wheel step at the zoom", Expect::partial, [](F& f) { f.Wheel(1); }},
        {"a sideways step at the zoom", Expect::partial, [](F& f) { f.Wheel(1, MK_SHIFT); }},
        {"actual size", Expect::anyFrame, [](F& f) { f.Cmd(ID_VIEW_ZOOM_ACTUAL, f.view); }},
        {"transparent paper", Expect::anyFrame, [](F& f) { f.Cmd(ID_TRANSPARENT_BACKGROUND, f.view); }},
        {"a textured shape moves on it", Expect::partial,
         [](F& f) {
             // The first textured shape in the list was built low on the canvas and may be outside
             // the window; the second move makes sure something near the middle changes too.
             for (const ShapePtr& s : f.shapes)
                 if (s->m_nFillStyle == FILL_TEXTURE && f.doc.m_shapes.Contains(s.get())) {
                     f.MoveBy(s, 5, 6);
                     break;
                 }
             f.MoveBy(f.InView(), 2, 1);
         }},
        {"a drag moves a shape", Expect::partial,
         [](F& f) {
             const ShapePtr s = f.InView();
             const int x = int(s->m_ptBoundsMin.x) + 1;
             const int y = int(s->m_ptBoundsMin.y) + 1;
             f.Click(f.view, x, y);
             f.view.OnLButtonDown(MK_LBUTTON, f.Client(x, y, f.view));
             f.view.OnMouseMove(MK_LBUTTON, f.Client(x + 20, y - 10, f.view));
             // A frame in the middle of the drag becomes the kept picture, so the frame after the
             // release has to start from the half-finished move.
             f.view.RenderScene();
             f.view.OnLButtonUp(0, f.Client(x + 20, y - 10, f.view));
         }},
        {"the window shrinks", Expect::anyFrame, [](F& f) { f.view.OnSize(0, kClientWidth - 30, kClientHeight - 20); }},
        {"and grows back", Expect::anyFrame, [](F& f) { f.view.OnSize(0, kClientWidth, kClientHeight); }},
        {"a scroll after the resize", Expect::partial, [](F& f) { f.Wheel(-1); }},
        {"a shape leaves the drawing", Expect::partial,
         [](F& f) {
             // The entry stays in `shapes`, where InView passes over it.
             f.doc.RemoveShape(f.InView().get());
         }},
        {"a shape comes in on top", Expect::partial,
         [](F& f) {
             const POINT c = f.Shown();
             const auto x = float(c.x);
             const auto y = float(c.y);
             ShapePtr s = MakeShape(SHAPE_ELLIPSE, {{x, y}, {x + 30.0f, y + 20.0f}}, FILL_TEXTURE, RGB(0, 90, 0),
                                    RGB(0, 0, 90), 4.0f);
             f.doc.InsertShapeAtFront(s);
             f.shapes.push_back(s);
         }},
        {"a scroll far down", Expect::anyFrame, [](F& f) { f.view.OnVScroll(f.view.Transform().MaxScrollY()); }},
        {"a scroll back a little", Expect::partial, [](F& f) { f.Wheel(1); }},
        {"ten shapes move", Expect::anyFrame,
         [](F& f) {
             // Ten separate changes pile up before one frame. The indices 0, 3, ... 27 all fall in
             // the first row, which has 33 shapes, and all are solid, being multiples of 3.
             for (std::size_t i = 0; i < 10; ++i) f.MoveBy(f.shapes[i * 3], 4, -4);
         }},
        {"select all", Expect::partial, [](F& f) { f.Cmd(ID_EDIT_SELECT_ALL, f.view); }},
        {"the other view deletes a shape", Expect::partial,
         [](F& f) {
             // The first view still has everything selected from the step before, so the shape's
             // handles must go from its picture as well.
             const ShapePtr s = f.InView();
             f.Click(f.other, int(s->m_ptBoundsMin.x) + 1, int(s->m_ptBoundsMin.y) + 1);
             f.Cmd(ID_EDIT_DELETE, f.other);
         }},
        {"nothing happens", Expect::partial, [](F&) {}},
        {"the other view undoes", Expect::partial, [](F& f) { f.Cmd(ID_EDIT_UNDO, f.other); }},
        {"a wheel step past the end", Expect::partial, [](F& f) { f.Wheel(-20); }},
        {"a long bar comes in on top", Expect::partial,
         [](F& f) {
             const POINT c = f.Shown();
             const auto x = float(c.x);
             const auto y = float(c.y);
             // 120 units long and 6 high about the window's middle, so a quarter turn puts most of
             // its pixels outside its old box.
             ShapePtr s = MakeShape(SHAPE_RECTANGLE, {{x - 60.0f, y - 3.0f}, {x + 60.0f, y + 3.0f}}, FILL_SOLID,
                                    RGB(200, 0, 0), RGB(0, 0, 0), 1.0f);
             f.doc.InsertShapeAtFront(s);
             f.shapes.push_back(s);
         }},
        // Its pixels now stand across the box it had: the step must redraw where they went.
        {"the other view turns it a quarter", Expect::partial,
         [](F& f) {
             // Nothing has scrolled since the bar came in centred here, and it is the topmost
             // shape, so the click lands on it.
             const POINT c = f.Shown();
             f.Click(f.other, c.x, c.y);
             f.Cmd(ID_ARRANGE_ROTATE_LEFT, f.other);
         }},
        {"and sets its angle to 45 degrees", Expect::partial,
         [](F& f) {
             // The answers are queued before the command that opens the dialog. The bar is still
             // the second view's selection from the turn.
             f.services.dialogs.scripts.push_back({DialogStep::Type(IDC_ANGLE, "45"), DialogStep::OK()});
             f.Cmd(ID_PROPERTIES, f.other);
         }},
    };
    // 400 * 300 = 120000; a partial frame must stay strictly below it, so redrawing the whole
    // window fails the step.
    const long long clientPixels = (long long)kClientWidth * kClientHeight;
    std::vector<std::uint8_t> shown;
    for (const SessionStep& step : steps) {
        step.act(*this);
        view.RenderScene();
        ASSERT_TRUE(binding->ReadPixels(shown));
        if (step.expect == Expect::partial) {
            // Asked before FullFrame below, which renders again and would change what the view
            // reports about its last frame.
            EXPECT_TRUE(view.LastFrameFromKeptFrame()) << step.name;
            EXPECT_LT(view.LastFrameRedrawnPixels(), clientPixels) << step.name;
        }
        EXPECT_TRUE(SamePixels(shown, FullFrame(), kClientWidth)) << "after: " << step.name;
    }
}

}  // namespace
