// The view's context life, canvas placement and render pass, as OpenGL call sequences.
// The platform is a fake binding that writes its own steps into the same log.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/ZarvoDoc.h"
#include "render/ExpectedCalls.h"
#include "render/GLCallLog.h"
#include "resources/Resources.h"
#include "shapes/ShapeFactory.h"
#include "support/ScriptedServices.h"
#include "view/ZarvoView.h"

namespace {

/// The binding step that fails, if any.
enum class FailAt { Nothing, Surface, PixelFormat, Context, MakeCurrent };

// Each step notes itself before it decides its result, so a failing step still appears in the log
// as the last one tried. The surface and context it returns are the addresses of two ints of its
// own: non-null and distinct, but good only for comparing and passing back, never for reading
// through.
class FakeGLBinding : public IGLBinding {
public:
    GLSurface* GetSurface() override {
        GLCallLog::Note("GetSurface");
        return failAt == FailAt::Surface ? nullptr : reinterpret_cast<GLSurface*>(&m_surface);
    }
    bool SetPixelFormat(GLSurface*, const GLPixelFormatRequest&) override {
        GLCallLog::Note("SetPixelFormat");
        return failAt != FailAt::PixelFormat;
    }
    GLContext* CreateContext(GLSurface*) override {
        GLCallLog::Note("CreateContext");
        return failAt == FailAt::Context ? nullptr : reinterpret_cast<GLContext*>(&m_context);
    }
    bool MakeCurrent(GLSurface*, GLContext*) override {
        GLCallLog::Note("MakeCurrent");
        return failAt != FailAt::MakeCurrent;
    }
    // The release steps have no result and cannot be made to fail; they are logged so that a test
    // can check which of them ran and in what order.
    void DoneCurrent() override { GLCallLog::Note("DoneCurrent"); }
    void DeleteContext(GLContext*) override { GLCallLog::Note("DeleteContext"); }
    void ReleaseSurface(GLSurface*) override { GLCallLog::Note("ReleaseSurface"); }
    void SwapBuffers(GLSurface*) override { GLCallLog::Note("SwapBuffers"); }

    // Set it before InitGL; the steps read it at the moment they are called.
    FailAt failAt = FailAt::Nothing;

private:
    int m_surface = 0;
    int m_context = 0;
};

// Replaces the vertices the factory supplied with four corners in order round the rectangle, so
// that the closed outline has no crossing edges. The vertex count is kept apart from the list and
// has to be set to match it. Bounds and region are refreshed last, once the new corners are in
// place.
ShapePtr Rect(float x0, float y0, float x1, float y1, COLORREF border) {
    ShapePtr r = CreateShape(SHAPE_RECTANGLE);
    r->m_vertices.RemoveAll();
    for (CPointF p : {CPointF{x0, y0}, CPointF{x1, y0}, CPointF{x1, y1}, CPointF{x0, y1}}) r->m_vertices.AddTail(p);
    r->m_nVertexCount = 4;
    // No fill: StateOverlay takes the first glEnd after the border colour as the end of the shape.
    r->m_nFillStyle = FILL_EMPTY;
    // The border colour doubles as a tag by which tests find the shape in the log.
    r->m_crBorder = border;
    r->RecalcBounds();
    r->RebuildRegion();
    return r;
}

// Viewport and projection have the same size, so one drawing unit is one pixel and the origin
// lands at (left, bottom) of the client area. With (80, 60, 640, 480), canvas point (0, 0) shows
// at client point (80, 60). The sequence ends in modelview mode, ready for drawing.
Seq Projection(int left, int bottom, int width, int height) {
    using GLCallLog::Call;
    return {Call("glViewport", {double(left), double(bottom), double(width), double(height)}),
            "glMatrixMode(GL_PROJECTION)",
            "glLoadIdentity()",
            Call("gluOrtho2D", {0, double(width), 0, double(height)}),
            "glMatrixMode(GL_MODELVIEW)",
            "glLoadIdentity()"};
}

/// The entries after the last shape's outline: what the state adds, then glFlush.
Seq AfterIndex(const Seq& log, std::size_t from) { return Seq(log.begin() + long(from), log.end()); }

// Gives each test a 640 x 480 canvas in an 801 x 600 client area. The odd width makes the centring
// round: (801 - 640) / 2 is 80, and (600 - 480) / 2 is 60, hence the canvas rectangle 80, 60, 720,
// 540 in the expectations.
class RenderPass : public ::testing::Test {
protected:
    void SetUp() override {
        // The log and its flag are global, so both are put back to a known state in case an
        // earlier test changed them.
        GLCallLog::SetRecording(true);
        GLCallLog::Clear();
        doc.SetCanvas(640, 480);
        doc.AddView(&view);
        view.SetGLBinding(&binding);
        // Runs before there is a context and after the log was cleared. The InitGL tests compare
        // the whole log, so they also rely on this call adding nothing to it.
        view.OnSize(0, 801, 600);
    }
    // Drops the set-up entries, so that a test sees only what its own steps add.
    void StartGL() {
        view.InitGL();
        GLCallLog::Clear();
    }
    const Seq& Log() { return GLCallLog::Calls(); }

    // Members are destroyed in reverse order: the view goes first, while the binding and the
    // document it was connected to still exist.
    ScriptedServices services;
    CZarvoDoc doc;
    FakeGLBinding binding;
    CZarvoView view;
};

TEST_F(RenderPass, InitGLCreatesTheContextPlacesTheCanvasAndBuildsThePatternTexture) {
    EXPECT_TRUE(view.InitGL());

    // The name is read back from the view because the texture counter runs on across tests.
    const std::string tex = GLCallLog::Num(view.m_nTexture);
    Seq expected{"GetSurface", "SetPixelFormat", "CreateContext", "MakeCurrent"};
    Append(expected, Projection(80, 60, 640, 480));
    // The stipple pattern is logged in decimal, as 52428; both sides go through the same
    // formatting, so the hex literal can stay here.
    Append(expected, {GLCallLog::Call("glClearColor", {0.75f, 0.75f, 0.75f, 1.0f}),
                      GLCallLog::Call("glLineStipple", {1, 0xCCCC}), GLCallLog::Call("glGenTextures", {1}),
                      "glPixelStoref(GL_UNPACK_ALIGNMENT, 4)", "glBindTexture(GL_TEXTURE_2D, " + tex + ")",
                      "glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT)",
                      "glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT)",
                      "gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 16, 16, GL_BGR_EXT, GL_UNSIGNED_BYTE)",
                      "glEnable(GL_TEXTURE_2D)"});
    EXPECT_EQ(Log(), expected);
    EXPECT_TRUE(view.m_bGLReady);
    EXPECT_NE(view.m_nTexture, 0u);
    EXPECT_EQ(view.m_rcCanvas, (CanvasRect{80, 60, 720, 540}));
    EXPECT_EQ(view.m_nTexWidth, 16);
    EXPECT_EQ(view.m_nTexHeight, 16);
    BitmapResource pattern;
    ASSERT_TRUE(LoadBitmapResource(IDB_PATTERN, pattern));
    // The log line holds only the size and format, so the pixels are compared separately: 16 rows
    // of 48 bytes.
    EXPECT_EQ(GLCallLog::LastMipmapSource(), pattern.bits);
}

struct InitFailureCase {
    const char* name;
    FailAt failAt;
    Seq steps;  ///< the binding's steps, the release included
};

// Takes WithParamInterface instead of TestWithParam because RenderPass already brings in
// ::testing::Test, and a second copy of that base would be ambiguous.
class InitFailure : public RenderPass, public ::testing::WithParamInterface<InitFailureCase> {};

TEST_P(InitFailure, LeavesTheViewWithoutAContextAndFramesDrawNothing) {
    binding.failAt = GetParam().failAt;

    EXPECT_FALSE(view.InitGL());

    // The log was last cleared in SetUp, so this covers every step from the first attempt to the
    // release.
    EXPECT_EQ(Log(), GetParam().steps);
    EXPECT_FALSE(view.m_bGLReady);
    EXPECT_EQ(view.m_hDC, nullptr);
    EXPECT_EQ(view.m_hRC, nullptr);
    // From here on the log must stay empty: a frame without a context still returns true, and a
    // resize issues no viewport calls.
    GLCallLog::Clear();
    EXPECT_TRUE(view.RenderScene());
    view.OnSize(0, 300, 200);
    EXPECT_TRUE(Log().empty());
}

// What gets released depends on how far the start came. Without a surface there is nothing to give
// back; once there is one, DoneCurrent and ReleaseSurface follow even if no context was ever made
// current. DeleteContext appears only where CreateContext succeeded, and comes before
// ReleaseSurface.
INSTANTIATE_TEST_SUITE_P(
    Steps, InitFailure,
    ::testing::Values(
        InitFailureCase{"NoSurface", FailAt::Surface, {"GetSurface"}},
        InitFailureCase{"PixelFormat", FailAt::PixelFormat, {"GetSurface", "SetPixelFormat", "DoneCurrent", "ReleaseSurface"}},
        InitFailureCase{"Context", FailAt::Context,
                        {"GetSurface", "SetPixelFormat", "CreateContext", "DoneCurrent", "ReleaseSurface"}},
        InitFailureCase{"MakeCurrent", FailAt::MakeCurrent,
                        {"GetSurface", "SetPixelFormat", "CreateContext", "MakeCurrent", "DoneCurrent",
                         "DeleteContext", "ReleaseSurface"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The document holds no shapes, so the second projection is followed directly by glFlush.
// Comparing the whole log means that an extra or repeated call fails the test just as a missing
// one does.
TEST_F(RenderPass, TransparentFrameIsSurroundCheckerboardBorderThenPresent) {
    StartGL();
    // Keeps the colour and only turns transparency on.
    doc.SetBackground(doc.m_crBackground, true);

    EXPECT_TRUE(view.RenderScene());

    const std::string tex = GLCallLog::Num(view.m_nTexture);
    // The frame takes its context once, before anything is drawn.
    Seq expected{"MakeCurrent", "glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)"};
    // The surround and the paper are drawn in client pixels over the whole window, which is why
    // the paper's corners below are 80, 60 and 720, 540 and not 0, 0 and 640, 480.
    Append(expected, Projection(0, 0, 801, 600));
    Append(expected, {"glClear(GL_COLOR_BUFFER_BIT)", "glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT)",
                      "glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT)",
                      "glBindTexture(GL_TEXTURE_2D, " + tex + ")", Color(1, 1, 1), "glBegin(GL_POLYGON)",
                      // 640 / 16 = 40 and 480 / 16 = 30 repeats; t = 0 at the canvas's top.
                      GLCallLog::Call("glTexCoord2f", {0, 30}), Vertex(80, 60), GLCallLog::Call("glTexCoord2f", {40, 30}),
                      Vertex(720, 60), GLCallLog::Call("glTexCoord2f", {40, 0}), Vertex(720, 540),
                      GLCallLog::Call("glTexCoord2f", {0, 0}), Vertex(80, 540), "glEnd()", Unbind(), Color(0, 0, 0),
                      LineWidth(1)});
    Append(expected, Figure("GL_LINE_LOOP", {{80, 60}, {720, 60}, {720, 540}, {80, 540}}));
    // Switches to canvas coordinates once the paper and its border are done, so that shapes can be
    // drawn at their own positions.
    Append(expected, Projection(80, 60, 640, 480));
    Append(expected, {"glFlush()", "SwapBuffers"});
    EXPECT_EQ(Log(), expected);
}

TEST_F(RenderPass, OpaquePaperUnbindsTheTextureAndTakesTheBackgroundColourRedFirst) {
    StartGL();
    // A COLORREF keeps red in its lowest byte, so 0x000000FF is pure red; reading it in the
    // opposite order would give blue.
    doc.SetBackground(0x000000FF, false);

    view.RenderScene();

    // With no shapes in the document, the first polygon in the log is the paper.
    const auto paper = std::find(Log().begin(), Log().end(), "glBegin(GL_POLYGON)");
    ASSERT_NE(paper, Log().end());
    // Keeps the two look-backs below inside the log.
    ASSERT_GE(paper - Log().begin(), 2);
    EXPECT_EQ(*(paper - 2), Unbind());
    // Computed with the byte factor instead of written as 1, because the texts match only if the
    // floats are identical.
    EXPECT_EQ(*(paper - 1), Color(255 * kByteToFloat, 0, 0));
}

// The three rectangles coincide and differ only in a border red of 1, 2 or 3, which identifies
// them in the log. After the inserts the list runs 3, 2, 1 from head to tail, so drawing from the
// tail must give 1, 2, 3.
TEST_F(RenderPass, ShapesDrawFromTheTailToTheHead) {
    StartGL();
    doc.InsertShapeAtBack(Rect(0, 0, 10, 10, RGB(1, 0, 0)));   // bottom
    doc.InsertShapeAtFront(Rect(0, 0, 10, 10, RGB(2, 0, 0)));
    doc.InsertShapeAtFront(Rect(0, 0, 10, 10, RGB(3, 0, 0)));   // top

    view.RenderScene();

    // Log positions of the three border colours, in the order they are expected to be drawn.
    std::vector<std::size_t> at;
    for (COLORREF c : {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0)}) {
        const auto found = std::find(Log().begin(), Log().end(), ColorOf(c));
        ASSERT_NE(found, Log().end());
        at.push_back(std::size_t(found - Log().begin()));
    }
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[1], at[2]);
}

// ---------------------------------------------------------------------------------------
// What each state draws on top of the shapes.

struct StateCase {
    const char* name;
    ViewState state;
    /// Built from the two shapes: `top` (head, selected, current) and `other`.
    Seq (*overlay)(const CShape& top, const CShape& other, const CPointF* band);
};

// For states that add nothing: the frame goes from the last outline straight to glFlush.
Seq NoOverlay(const CShape&, const CShape&, const CPointF*) { return {}; }

// One square per vertex, in list order, with half side 3: the corner (10, 10) gets a square from 7
// to 13 on both axes. Each handle is 16 log entries, so a rectangle gives 64.
Seq HandlesOf(const CShape& s) {
    Seq out;
    for (const CPointF& v : s.m_vertices) Append(out, HandleCalls(v.x, v.y, 3));
    return out;
}

Seq SelectionHandles(const CShape& top, const CShape& other, const CPointF*) {
    // The selection holds `top` at its head, then `other`.
    Seq out = HandlesOf(top);
    Append(out, HandlesOf(other));
    return out;
}

// Resizing shows the handles of the current shape alone, although both shapes are selected.
Seq CurrentHandles(const CShape&, const CShape& other, const CPointF*) { return HandlesOf(other); }

// Expects no colour call, so the band is drawn in whatever colour is current. The stipple is
// switched off again at the end, since it is OpenGL state that would otherwise make later lines
// dashed.
Seq Band(const CShape&, const CShape&, const CPointF* band) {
    Seq out{"glEnable(GL_LINE_STIPPLE)", LineWidth(1)};
    Append(out, Figure("GL_LINE_LOOP", {band[0], band[1], band[2], band[3]}));
    out.push_back("glDisable(GL_LINE_STIPPLE)");
    return out;
}

class StateOverlay : public RenderPass, public ::testing::WithParamInterface<StateCase> {};

// One scene serves all states. Both shapes are selected but only `other` is current, so the
// selection's eight handles and the four of a resize cannot be mistaken for each other.
TEST_P(StateOverlay, DrawsWhatTheStateShowsAfterTheShapes) {
    StartGL();
    ShapePtr other = Rect(100, 100, 150, 120, RGB(0, 0, 0));
    // Green sets this outline apart from the black of the paper's border, the other shape and the
    // handle outlines, so the search below finds the right entry. It is inserted last at the front
    // and therefore drawn last.
    ShapePtr top = Rect(10, 10, 40, 30, RGB(0, 200, 0));
    doc.InsertShapeAtFront(other);
    doc.InsertShapeAtFront(top);
    view.m_edit.m_selection.AddTail(top);
    view.m_edit.m_selection.AddTail(other);
    view.m_edit.m_pCurShape = other;  // the shape whose handle a resize drags
    view.m_band[0] = {5, 6};
    view.m_band[1] = {70, 6};
    view.m_band[2] = {70, 50};
    view.m_band[3] = {5, 50};
    // The state is set directly, without mouse input, so the frame depends only on the fields
    // filled in above.
    view.m_edit.m_nState = GetParam().state;

    view.RenderScene();

    // The overlay starts right after the topmost shape's outline.
    const auto topColour = std::find(Log().begin(), Log().end(), ColorOf(RGB(0, 200, 0)));
    ASSERT_NE(topColour, Log().end());
    // Searches from the colour onwards, because earlier figures have a glEnd too.
    const auto outlineEnd = std::find(topColour, Log().end(), "glEnd()");
    ASSERT_NE(outlineEnd, Log().end());
    Seq expected = GetParam().overlay(*top, *other, view.m_band);
    Append(expected, {"glFlush()", "SwapBuffers"});
    // The + 1 steps past the outline's glEnd. Everything up to the end of the log is compared, so
    // a stray call after the overlay fails as well.
    EXPECT_EQ(AfterIndex(Log(), std::size_t(outlineEnd - Log().begin()) + 1), expected);
}

INSTANTIATE_TEST_SUITE_P(States, StateOverlay,
                         ::testing::Values(StateCase{"Idle", STATE_IDLE, NoOverlay},
                                           StateCase{"Creating", STATE_CREATING, NoOverlay},
                                           // The band keeps the topmost shape's border colour.
                                           StateCase{"RubberBand", STATE_RUBBER_BAND, Band},
                                           StateCase{"Selected", STATE_SELECTED, SelectionHandles},
                                           StateCase{"Moving", STATE_MOVING, SelectionHandles},
                                           StateCase{"Resizing", STATE_RESIZING, CurrentHandles}),
                         [](const auto& info) { return std::string(info.param.name); });

// The removed shape was put in the selection and is taken out of the document afterwards; the
// frame must then show handles for the kept one only.
TEST_F(RenderPass, ShapeThatLeftTheDocumentShowsNoHandles) {
    StartGL();
    ShapePtr kept = Rect(10, 10, 40, 30, RGB(0, 0, 0));
    ShapePtr removed = Rect(100, 100, 150, 120, RGB(0, 0, 0));
    doc.InsertShapeAtFront(kept);
    doc.InsertShapeAtFront(removed);
    view.m_edit.m_selection.AddTail(kept);
    // Selected after `kept`, so its handles, if drawn, would come right behind the kept ones and
    // break the check on the tail of the log.
    view.m_edit.m_selection.AddTail(removed);
    view.m_edit.m_nState = STATE_SELECTED;
    doc.RemoveShape(removed.get());

    view.RenderScene();

    const Seq handles = HandlesOf(*kept);
    // Looks for the kept shape's handles as one unbroken run, not as scattered entries.
    const auto start = std::search(Log().begin(), Log().end(), handles.begin(), handles.end());
    ASSERT_NE(start, Log().end());
    EXPECT_EQ(AfterIndex(Log(), std::size_t(start - Log().begin()) + handles.size()),
              (Seq{"glFlush()", "SwapBuffers"}));
}

TEST_F(RenderPass, ResizeRecentresTheCanvasViewport) {
    StartGL();
    // Comes after StartGL has cleared the log, and the whole log is compared below, so the new
    // size by itself must not add any entries.
    doc.SetCanvas(2048, 2048);

    view.OnSize(0, 500, 400);

    // Only the middle shows: the viewport is the client area, the projection the canvas
    // part it shows, so no zoom can ask for a viewport beyond the driver's limits.
    using GLCallLog::Call;
    // The canvas would start at (500 - 2048) / 2 = -774 and (400 - 2048) / 2 = -824. The visible
    // part therefore begins at 774 and 824 and extends by the client size, to 1274 and 1224.
    EXPECT_EQ(Log(), (Seq{Call("glViewport", {0, 0, 500, 400}), "glMatrixMode(GL_PROJECTION)", "glLoadIdentity()",
                          Call("gluOrtho2D", {774, 1274, 824, 1224}), "glMatrixMode(GL_MODELVIEW)",
                          "glLoadIdentity()"}));
    EXPECT_EQ(view.m_rcClient, (RECT{0, 0, 500, 400}));
}

// Does without the fixture, so it clears the global log itself. The resize must still store the
// client size although nothing is drawn, so that the size is known by the time a context is
// created.
TEST(RenderBeforeInit, ResizeAndFramesDrawNothingUntilTheContextExists) {
    GLCallLog::Clear();
    CZarvoDoc doc;
    doc.SetCanvas(640, 480);
    FakeGLBinding binding;
    CZarvoView view;
    doc.AddView(&view);
    view.SetGLBinding(&binding);

    view.OnSize(0, 800, 600);
    view.OnDraw();

    EXPECT_TRUE(GLCallLog::Calls().empty());
    EXPECT_EQ(view.m_rcClient, (RECT{0, 0, 800, 600}));
}

// The expected rectangle lists the near corner first, then that corner plus the canvas size.
struct PlacementCase {
    int clientWidth, clientHeight, width, height;
    CanvasRect expected;
};

class CanvasPlacement : public ::testing::TestWithParam<PlacementCase> {};

// PlaceCanvas is static and works on the four sizes alone, so no view, document or context is
// needed here.
TEST_P(CanvasPlacement, CentresWithTruncationTowardZero) {
    const PlacementCase& c = GetParam();
    EXPECT_EQ(CZarvoView::PlaceCanvas(c.clientWidth, c.clientHeight, c.width, c.height), c.expected);
}

// The sizes cover spare room, a canvas far larger than the client, and differences of 1, -1 and -3
// pixels. C++ integer division drops the fraction, so -3 / 2 is -1 and the 640 wide canvas runs
// from -1 to 639; rounding down would give -2.
INSTANTIATE_TEST_SUITE_P(Sizes, CanvasPlacement,
                         ::testing::Values(PlacementCase{801, 600, 640, 480, {80, 60, 720, 540}},
                                           PlacementCase{500, 400, 2048, 2048, {-774, -824, 1274, 1224}},
                                           PlacementCase{641, 481, 640, 480, {0, 0, 640, 480}},
                                           // -1 / 2 truncates to 0, not down to -1.
                                           PlacementCase{639, 479, 640, 480, {0, 0, 640, 480}},
                                           PlacementCase{637, 477, 640, 480, {-1, -1, 639, 479}}));

}  // namespace
