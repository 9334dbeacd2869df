// The OpenGL call sequences of Draw, DrawHandles and DrawHandle, read from the recording
// layer that replaces the driver in this executable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "render/ExpectedCalls.h"
#include "render/GLCallLog.h"
#include "shapes/EllipseShape.h"
#include "shapes/ShapeDraw.h"
#include "shapes/ShapeFactory.h"

// Counts every allocation of the executable, so a test can show that drawing makes none.
namespace {
// Nothing resets this total, so a test reads it before and after the work it measures and compares
// the difference.
long g_allocations = 0;
void* Allocate(std::size_t n) {
    ++g_allocations;
    // malloc(0) may return null, which the next line would take for exhausted memory, so a request
    // for zero bytes asks for one.
    void* p = std::malloc(n ? n : 1);
    // Aborting here means no form of operator new below ever returns null, and the noexcept forms
    // have nothing to throw.
    if (!p) std::abort();
    return p;
}
}  // namespace
// The plain, array and nothrow forms share Allocate, so the count covers them alike. Since their
// memory comes from malloc, the matching delete forms must be replaced too and end in free.
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// Compilers may call the sized forms when they know the object's size. They must release memory
// the same way as the unsized ones.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// Called when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Replaces the whole vertex list and then brings the separate m_nVertexCount in line with it. A
// test that filled the list alone would leave the two disagreeing.
void SetVertices(CShape& shape, const std::vector<CPointF>& points) {
    shape.m_vertices.RemoveAll();
    for (const CPointF& p : points) shape.m_vertices.AddTail(p);
    shape.m_nVertexCount = shape.m_vertices.GetCount();
}

class DrawCalls : public ::testing::Test {
protected:
    // The log is static and shared by every test of the executable, so leftovers of an earlier
    // test must go before exact sequences can be compared.
    void SetUp() override {
        GLCallLog::SetRecording(true);
        GLCallLog::Clear();
    }
    const Seq& Log() { return GLCallLog::Calls(); }
};

// ---------------------------------------------------------------------------------------
// Base Draw: the four kinds without a drawing of their own, across the fill styles.

struct BaseDrawCase {
    const char* name;
    int kind;
    int fillStyle;  ///< -1: the kind's own default
    bool filled;
    // The glBegin mode expected for the outline: a loop joins the last vertex to the first, a
    // strip leaves the ends open.
    const char* outline;
};

class BaseDraw : public DrawCalls, public ::testing::WithParamInterface<BaseDrawCase> {};

// Builds the whole expected sequence and compares it with the log in one step, so a missing, extra
// or reordered call fails as surely as a wrong value.
TEST_P(BaseDraw, FillsOnlySolidThenOutlinesWithTheSameVertices) {
    const BaseDrawCase& c = GetParam();
    std::shared_ptr<CShape> shape = CreateShape(c.kind);
    ASSERT_TRUE(shape);
    // A line has two points, the other kinds get four corners. The fractional coordinates would
    // expose any rounding to whole units on the way to OpenGL.
    const std::vector<CPointF> points = c.kind == SHAPE_LINE
                                            ? std::vector<CPointF>{{10, 10}, {60.5f, 70.25f}}
                                            : std::vector<CPointF>{{0, 0}, {40, 0}, {40.5f, 30}, {0, 30.75f}};
    SetVertices(*shape, points);
    if (c.fillStyle >= 0) shape->m_nFillStyle = c.fillStyle;
    shape->m_crFill = RGB(10, 20, 30);
    shape->m_crBorder = RGB(200, 100, 50);
    // A one-unit outline zoomed: OpenGL's own line, widened by the view's scale.
    shape->m_fLineWidth = 1.0f;

    shape->Draw(2.5f);

    Seq expected;
    // Without a fill, neither the fill colour nor the texture unbinding may appear: the log then
    // starts with the border colour.
    if (c.filled) {
        expected = {ColorOf(RGB(10, 20, 30)), Unbind()};
        Append(expected, Figure("GL_POLYGON", points));
    }
    expected.push_back(ColorOf(RGB(200, 100, 50)));
    // The line width of 1 times the scale of 2.5 passed to Draw.
    expected.push_back(LineWidth(2.5f));
    Append(expected, Figure(c.outline, points));
    EXPECT_EQ(Log(), expected);
}

// Style 5 on a polygon must leave out the fill just as FILL_EMPTY does on a rectangle, while the
// polygon's default style fills. Polyline and line are expected as open strips with no fill.
INSTANTIATE_TEST_SUITE_P(
    KindsAndStyles, BaseDraw,
    ::testing::Values(BaseDrawCase{"RectangleSolid", SHAPE_RECTANGLE, FILL_SOLID, true, "GL_LINE_LOOP"},
                      BaseDrawCase{"RectangleEmpty", SHAPE_RECTANGLE, FILL_EMPTY, false, "GL_LINE_LOOP"},
                      BaseDrawCase{"PolygonDefault", SHAPE_POLYGON, -1, true, "GL_LINE_LOOP"},
                      BaseDrawCase{"PolygonStyleFive", SHAPE_POLYGON, 5, false, "GL_LINE_LOOP"},
                      BaseDrawCase{"PolylineDefault", SHAPE_POLYLINE, -1, false, "GL_LINE_STRIP"},
                      BaseDrawCase{"LineDefault", SHAPE_LINE, -1, false, "GL_LINE_STRIP"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Texture fill: the pattern, tinted by the fill colour, at one texel per canvas unit.

constexpr unsigned kPatternTexture = 12;
// Side of the pattern in texels, and so in canvas units: a vertex at x = 40 gets the texture
// coordinate 40 / 16 = 2.5, two and a half patterns across.
constexpr int kPatternSize = 16;

/// The vertices with their texture coordinates, as a Texture fill emits them.
Seq TexturedFigure(const std::string& mode, const std::vector<CPointF>& points) {
    Seq s{"glBegin(" + mode + ")"};
    for (const CPointF& p : points) {
        // The coordinate has to come before its vertex, because glVertex takes whatever texture
        // coordinate is current when it is called.
        s.push_back(GLCallLog::Call("glTexCoord2f", {p.x / kPatternSize, p.y / kPatternSize}));
        s.push_back(Vertex(p.x, p.y));
    }
    s.push_back("glEnd()");
    return s;
}

struct TextureCase {
    const char* name;
    int stencilBits;
    // Zero stands for no pattern: the fill is then drawn in the plain fill colour.
    unsigned texture;
};

class TextureDraw : public DrawCalls, public ::testing::WithParamInterface<TextureCase> {
protected:
    // The stencil depth is static state that SetUp does not restore, so without this a later test
    // would still see a stencil buffer and record other fill calls.
    void TearDown() override { GLCallLog::SetStencilBits(0); }
};

TEST_P(TextureDraw, FillsWithThePatternThenOutlinesUntextured) {
    const TextureCase& c = GetParam();
    GLCallLog::SetStencilBits(c.stencilBits);
    std::shared_ptr<CShape> rect = CreateShape(SHAPE_POLYGON);
    // Concave: only the even-odd passes fill it right.
    const std::vector<CPointF> points{{0, 0}, {40, 0}, {40, 30}, {20, 10}, {0, 30}};
    SetVertices(*rect, points);
    rect->m_nFillStyle = FILL_TEXTURE;
    rect->m_crFill = RGB(10, 20, 30);
    rect->m_crBorder = RGB(200, 100, 50);

    rect->Draw(1.0f, {c.texture, kPatternSize, kPatternSize});

    const bool textured = c.texture != 0;
    Seq expected{ColorOf(RGB(10, 20, 30)), "glBindTexture(GL_TEXTURE_2D, " + GLCallLog::Num(c.texture) + ")"};
    // GL_MODULATE multiplies each texel by the current colour, which is how the fill colour set
    // just before tints the pattern. With texture 0 the call is left out.
    if (textured) expected.push_back("glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE)");
    const auto fill = [&](const std::string& mode) { return textured ? TexturedFigure(mode, points) : Figure(mode, points); };
    if (c.stencilBits > 0) {
        // First pass: colour writes are off and each triangle of the fan inverts the one stencil
        // bit it covers. A pixel covered an odd number of times ends at 1, which is the even-odd
        // inside. The point (20, 14) in the notch lies in the fan's first two triangles, so its
        // bit goes 0, 1, 0 and it stays unpainted.
        Append(expected, {GLCallLog::Call("glStencilMask", {1}), "glEnable(GL_STENCIL_TEST)", GLCallLog::Call("glColorMask", {0, 0, 0, 0}),
                          "glStencilFunc(GL_ALWAYS, 0, 1)", "glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT)"});
        // This pass carries no texture coordinates even with a pattern, since it writes no colour.
        Append(expected, Figure("GL_TRIANGLE_FAN", points));
        // Second pass: paints where the bit is 1 and zeroes it on the way. A pixel under several
        // triangles is thus painted once, and the bits are back at 0 for the next shape.
        Append(expected, {GLCallLog::Call("glColorMask", {1, 1, 1, 1}), "glStencilFunc(GL_EQUAL, 1, 1)",
                          "glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO)"});
        Append(expected, fill("GL_TRIANGLE_FAN"));
        expected.push_back("glDisable(GL_STENCIL_TEST)");
    } else {
        Append(expected, fill("GL_POLYGON"));
    }
    // The texture must be unbound before the outline, whose vertices carry no texture coordinates
    // and would otherwise be tinted by one texel of the pattern.
    expected.push_back(Unbind());
    expected.push_back(ColorOf(RGB(200, 100, 50)));
    expected.push_back(LineWidth(1));
    Append(expected, Figure("GL_LINE_LOOP", points));
    EXPECT_EQ(Log(), expected);
}

INSTANTIATE_TEST_SUITE_P(Contexts, TextureDraw,
                         ::testing::Values(TextureCase{"StencilAndPattern", 8, kPatternTexture},
                                           TextureCase{"PatternWithoutStencil", 0, kPatternTexture},
                                           TextureCase{"StencilWithoutPattern", 8, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two stored vertices enclose no area. With m_bTracking set, m_ptTrack must follow them as the
// third corner, giving the same triangle to the fill and to the outline.
TEST_F(DrawCalls, PolygonUnderConstructionAddsTheRubberBandPointToFillAndOutline) {
    std::shared_ptr<CShape> polygon = CreateShape(SHAPE_POLYGON);
    SetVertices(*polygon, {{0, 0}, {50, 0}});
    polygon->m_ptTrack = {50, 40};
    polygon->m_bTracking = true;

    polygon->Draw();

    const std::vector<CPointF> triangle{{0, 0}, {50, 0}, {50, 40}};
    Seq expected{ColorOf(polygon->m_crFill), Unbind()};
    Append(expected, Figure("GL_POLYGON", triangle));
    expected.push_back(ColorOf(polygon->m_crBorder));
    expected.push_back(LineWidth(1));
    Append(expected, Figure("GL_LINE_LOOP", triangle));
    EXPECT_EQ(Log(), expected);
}

TEST_F(DrawCalls, ColourBytesGoRedFirstFromTheLowByte) {
    std::shared_ptr<CShape> rect = CreateShape(SHAPE_RECTANGLE);
    SetVertices(*rect, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The low byte is 255, so this is full red with no green or blue.
    rect->m_crFill = 0x000000FF;
    // From the low byte up the bytes are 00, 80 and FF: red 0, green 128, blue 255.
    rect->m_crBorder = 0x00FF8000;

    rect->Draw();

    ASSERT_GE(Log().size(), 1u);
    // The fill colour is the first call of a filled shape, so its place is known. The border
    // colour comes after the fill's vertices and is searched for instead.
    EXPECT_EQ(Log().front(), Color(255 * kByteToFloat, 0, 0));
    EXPECT_NE(std::find(Log().begin(), Log().end(), Color(0, 128 * kByteToFloat, 255 * kByteToFloat)), Log().end());
}

// ---------------------------------------------------------------------------------------
// Ellipse.

/// The vertices of each glBegin/glEnd pair, in order.
std::vector<std::vector<CPointF>> Figures(const Seq& log, std::vector<std::string>* modes = nullptr) {
    std::vector<std::vector<CPointF>> figures;
    bool inside = false;
    for (const std::string& e : log) {
        // Searching backwards from position 0 can match only at the start of the string, so this
        // is a prefix test.
        if (e.rfind("glBegin(", 0) == 0) {
            figures.emplace_back();
            if (modes) modes->push_back(e);
            inside = true;
        } else if (e == "glEnd()") {
            inside = false;
        } else if (float x, y; inside && ParseVertex(e, x, y)) {
            figures.back().push_back({x, y});
        }
    }
    return figures;
}

/// Zoomed in this far, the 100 x 50 ellipses below need every one of their 200 stored
/// points to stay within a quarter pixel of the stored polygon.
constexpr float kEveryPointScale = 64.0f;

// The frame holds the corners in drawing order: the side from corner 0 to corner 1 gives the first
// axis, the side from corner 0 to corner 3 the second. The angle is in degrees and is stored
// separately from the corners.
std::shared_ptr<CEllipseShape> MakeEllipse(const std::vector<CPointF>& frame, double angle, int segments) {
    auto ellipse = std::make_shared<CEllipseShape>();
    SetVertices(*ellipse, frame);
    ellipse->m_dAngle = angle;
    ellipse->m_nSegments = segments;
    return ellipse;
}

struct EllipseCase {
    const char* name;
    std::vector<CPointF> frame;
    double angle;
    CPointF first;   ///< i = 0
    CPointF fiftieth;  ///< i = 50, t = pi / 2
};

class EllipseDraw : public DrawCalls, public ::testing::WithParamInterface<EllipseCase> {};

TEST_P(EllipseDraw, FillsAndOutlinesTheSamePointsRecomputedFromTheFrameAndAngle) {
    const EllipseCase& c = GetParam();
    // With 200 segments, point 50 is a quarter of the way round, at the end of the second
    // semi-axis.
    auto ellipse = MakeEllipse(c.frame, c.angle, kEllipseSegments);
    ellipse->m_crFill = RGB(1, 2, 3);
    ellipse->m_crBorder = RGB(4, 5, 6);

    ellipse->Draw(kEveryPointScale);

    std::vector<std::string> modes;
    const auto figures = Figures(Log(), &modes);
    ASSERT_EQ(modes, (std::vector<std::string>{"glBegin(GL_POLYGON)", "glBegin(GL_LINE_LOOP)"}));
    ASSERT_EQ(figures[0].size(), std::size_t(kEllipseSegments));
    EXPECT_EQ(figures[0], figures[1]);
    // A small tolerance is needed because the cosine of a rounded pi / 2 is not exactly zero.
    EXPECT_NEAR(figures[0][0].x, c.first.x, 1e-4);
    EXPECT_NEAR(figures[0][0].y, c.first.y, 1e-4);
    EXPECT_NEAR(figures[0][50].x, c.fiftieth.x, 1e-4);
    EXPECT_NEAR(figures[0][50].y, c.fiftieth.y, 1e-4);
    // Fill colour, texture 0, fill; border colour, width, outline.
    EXPECT_EQ(Log()[0], ColorOf(RGB(1, 2, 3)));
    EXPECT_EQ(Log()[1], Unbind());
    // Index of the border colour: two calls for colour and texture, one glBegin, 200 vertices and
    // one glEnd put it at 204.
    const std::size_t outline = 2 + 1 + kEllipseSegments + 1;
    EXPECT_EQ(Log()[outline], ColorOf(RGB(4, 5, 6)));
    EXPECT_EQ(Log()[outline + 1], LineWidth(kEveryPointScale));
}

// Upright has its centre at (50, 25) and semi-axes 50 and 25, so it starts at (100, 25) and
// reaches (50, 50) at the quarter. Turned by 90 degrees, the first axis points along +y, giving
// (50, 75), and the second along -x, giving (25, 25).
INSTANTIATE_TEST_SUITE_P(
    Frames, EllipseDraw,
    ::testing::Values(EllipseCase{"Upright", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 0.0, {100, 25}, {50, 50}},
                      // The same ellipse turned a quarter about its centre (50, 25).
                      EllipseCase{"QuarterTurn", {{75, -25}, {75, 75}, {25, 75}, {25, -25}}, 90.0, {50, 75}, {25, 25}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawCalls, EllipseSemiAxesComeFromTheFloatSidesOfTheFrame) {
    // A skewed frame whose side lengths round differently in float and in double, so
    // the points show which precision the semi-axes were formed in.
    const CPointF c0{-99.9771271f, -39.5334854f}, c1{-74.3751068f, 99.8081055f};
    const CPointF c3{-71.9226074f, -60.3797035f}, c2{12.5f, 7.25f};
    // Four segments are far fewer than an ellipse of this size needs at scale 1, so no point is
    // thinned out and the four below can be compared directly.
    auto ellipse = MakeEllipse({c0, c1, c2, c3}, 30.0, 4);

    ellipse->Draw();

    const CPointF side1 = c1 - c0, side3 = c3 - c0;
    // The length is formed in float and halved in float. Computing it in double here could change
    // the last digits and break the exact comparison.
    const float a = std::sqrt(side1.x * side1.x + side1.y * side1.y) * 0.5f;
    const float b = std::sqrt(side3.x * side3.x + side3.y * side3.y) * 0.5f;
    // The centre is the middle of the diagonal from c0 to c2. In this skewed frame c2 affects
    // nothing else.
    const float cx = (c0.x + c2.x) * 0.5f, cy = (c0.y + c2.y) * 0.5f;
    const double angle = 30.0 * 0.017453292519943295;
    std::vector<CPointF> expected;
    for (int i = 0; i < 4; ++i) {
        const double t = double(i) * 2.0 * 3.141592653589793 / 4.0;
        // The sums run in double, because the cosines and sines are double, and are narrowed to
        // float once at the end.
        expected.push_back({float(cx + a * std::cos(t) * std::cos(angle) - b * std::sin(t) * std::sin(angle)),
                            float(cy + a * std::cos(t) * std::sin(angle) + b * std::sin(t) * std::cos(angle))});
    }
    Seq want{ColorOf(ellipse->m_crFill), Unbind()};
    Append(want, Figure("GL_POLYGON", expected));
    want.push_back(ColorOf(ellipse->m_crBorder));
    want.push_back(LineWidth(1));
    Append(want, Figure("GL_LINE_LOOP", expected));
    EXPECT_EQ(Log(), want);
}

TEST_F(DrawCalls, EmptyEllipseIsAClosedLoopWhateverClosureAndTrackingSay) {
    auto ellipse = MakeEllipse({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 0.0, kEllipseSegments);
    ellipse->m_nFillStyle = FILL_EMPTY;
    // An open shape with a tracking point far outside the frame. An ellipse must ignore both: the
    // loop stays closed, and it has 200 points rather than 201.
    ellipse->m_bClosed = false;
    ellipse->m_bTracking = true;
    ellipse->m_ptTrack = {999, 999};

    ellipse->Draw(kEveryPointScale);

    std::vector<std::string> modes;
    const auto figures = Figures(Log(), &modes);
    EXPECT_EQ(modes, std::vector<std::string>{"glBegin(GL_LINE_LOOP)"});
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0].size(), std::size_t(kEllipseSegments));
}

struct SegmentCase {
    int stored;
    float scale;
    int drawn;
};

class EllipseSegments : public DrawCalls, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(EllipseSegments, DrawnPointCountIsTheStoredCountClampedThenThinnedForTheScale) {
    auto ellipse = MakeEllipse({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 0.0, GetParam().stored);

    ellipse->Draw(GetParam().scale);

    const auto figures = Figures(Log());
    // Both glBegin/glEnd pairs are expected even when the point count is 0; they are then simply
    // empty.
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].size(), std::size_t(GetParam().drawn));
    EXPECT_EQ(figures[1].size(), std::size_t(GetParam().drawn));
}

INSTANTIATE_TEST_SUITE_P(FileValues, EllipseSegments,
                         ::testing::Values(SegmentCase{0, 1, 0}, SegmentCase{7, 1, 7}, SegmentCase{-5, 1, 0},
                                           SegmentCase{kMaxEllipseSegments, 1e6f, kMaxEllipseSegments},
                                           SegmentCase{2000000000, 1e6f, kMaxEllipseSegments},
                                           // At 100 % a 50-unit radius needs 32 of them.
                                           SegmentCase{kMaxEllipseSegments, 1, 32},
                                           SegmentCase{2000000000, 1, 32},
                                           SegmentCase{kEllipseSegments, 1, 34}));

TEST_F(DrawCalls, EllipseWithoutAFullFrameDrawsNothing) {
    for (int count = 0; count < 4; ++count) {
        std::vector<CPointF> frame;
        for (int i = 0; i < count; ++i) frame.push_back({float(i), float(i)});
        auto ellipse = MakeEllipse(frame, 0.0, kEllipseSegments);
        ellipse->Draw();
        // The log is not cleared between rounds, so this covers the calls of the smaller counts as
        // well.
        EXPECT_TRUE(Log().empty()) << count << " vertices";
    }
}

// ---------------------------------------------------------------------------------------
// Handles.

TEST_F(DrawCalls, HandleIsABlueSquareWithABlackFrameAroundTheExactPoint) {
    std::shared_ptr<CShape> rect = CreateShape(SHAPE_RECTANGLE);
    rect->DrawHandle(10, 20);
    // The size of 3 is the one a freshly created shape carries; the test sets none, and DrawHandle
    // is given its point directly.
    EXPECT_EQ(Log(), HandleCalls(10, 20, 3));
}

TEST_F(DrawCalls, HandlesFollowTheVerticesInOrderAtTheShapesHandleSize) {
    std::shared_ptr<CShape> line = CreateShape(SHAPE_LINE);
    SetVertices(*line, {{10.5f, 20}, {30, 40.25f}});
    line->m_nHandleSize = 5;

    line->DrawHandles();

    Seq expected = HandleCalls(10.5f, 20, 5);
    Append(expected, HandleCalls(30, 40.25f, 5));
    EXPECT_EQ(Log(), expected);
}

// ---------------------------------------------------------------------------------------

TEST_F(DrawCalls, DrawingAllocatesNothing) {
    std::vector<std::shared_ptr<CShape>> shapes;
    // The kind values must be consecutive with the ellipse last: the cast below and the warm-up
    // draw both rely on shapes.back() being the ellipse.
    for (int kind = SHAPE_LINE; kind <= SHAPE_ELLIPSE; ++kind) shapes.push_back(CreateShape(kind));
    for (auto& s : shapes) {
        if (s->m_nKind != SHAPE_LINE) SetVertices(*s, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
        // Tracking brings the extra rubber-band point into play, which must not cost a temporary
        // copy of the vertices.
        s->m_bTracking = s->m_nKind == SHAPE_POLYGON || s->m_nKind == SHAPE_POLYLINE;
        s->m_nFillStyle = FILL_SOLID;
    }
    // An extreme stored count: a buffer allocated for the points in each frame would show up in
    // the total.
    static_cast<CEllipseShape&>(*shapes.back()).m_nSegments = std::numeric_limits<std::int32_t>::max();

    // Recording builds strings, and those allocations would be counted with the drawing's own.
    GLCallLog::SetRecording(false);
    // The first ellipse of a segment count builds the shared table of its angles; frames
    // after it allocate nothing.
    shapes.back()->Draw();
    const long before = g_allocations;
    for (auto& s : shapes) {
        s->Draw();
        s->DrawHandles();
    }
    // Taken before recording resumes and before the assertion runs, so that neither can add to the
    // figure.
    const long made = g_allocations - before;
    GLCallLog::SetRecording(true);
    EXPECT_EQ(made, 0);
}

// Texture coordinates are dropped by Figures, so the textured fill and the bare outline can be
// compared vertex by vertex.
TEST_F(DrawCalls, TexturedEllipseFillsTheSamePointsItOutlines) {
    auto ellipse = std::make_shared<CEllipseShape>();
    SetVertices(*ellipse, {{0, 0}, {100, 0}, {100, 50}, {0, 50}});
    ellipse->m_nSegments = kEllipseSegments;
    ellipse->m_nFillStyle = FILL_TEXTURE;

    ellipse->Draw(kEveryPointScale, {kPatternTexture, kPatternSize, kPatternSize});

    std::vector<std::string> modes;
    const auto figures = Figures(Log(), &modes);
    ASSERT_EQ(modes, (std::vector<std::string>{"glBegin(GL_POLYGON)", "glBegin(GL_LINE_LOOP)"}));
    EXPECT_EQ(figures[0], figures[1]);
    EXPECT_EQ(figures[0].size(), std::size_t(kEllipseSegments));
}

}  // namespace

namespace {

struct StencilCase {
    const char* name;
    std::vector<CPointF> points;
    bool stencil;  ///< whether the fill needs the even-odd passes
};
class SolidFillPasses : public DrawCalls, public ::testing::WithParamInterface<StencilCase> {
protected:
    void TearDown() override { GLCallLog::SetStencilBits(0); }
};

// Looks for one marker of each method, enabling the stencil test and beginning a GL_POLYGON.
// Exactly one of them must appear, even though a stencil buffer is available in every case.
TEST_P(SolidFillPasses, TakeTheStencilOnlyWhereOnePolygonWouldFillWrong) {
    GLCallLog::SetStencilBits(8);
    std::shared_ptr<CShape> shape = CreateShape(SHAPE_POLYGON);
    SetVertices(*shape, GetParam().points);
    shape->m_nFillStyle = FILL_SOLID;
    shape->Draw();
    const bool stencil = std::find(Log().begin(), Log().end(), "glEnable(GL_STENCIL_TEST)") != Log().end();
    EXPECT_EQ(stencil, GetParam().stencil);
    const bool polygon = std::find(Log().begin(), Log().end(), "glBegin(GL_POLYGON)") != Log().end();
    EXPECT_EQ(polygon, !GetParam().stencil);
}

// GoogleTest finds this by argument-dependent lookup and uses it in its messages; without it, the
// struct would be printed as raw bytes.
void PrintTo(const StencilCase& c, std::ostream* os) { *os << c.name; }

// The star and the double square turn the same way at every corner, so a check of turn directions
// alone would pass them as convex; their corners add up to two full turns. Repeated points and
// points along a straight side must not count against a square, but a side that reverses must.
INSTANTIATE_TEST_SUITE_P(
    Figures, SolidFillPasses,
    ::testing::Values(StencilCase{"Triangle", {{0, 0}, {40, 0}, {20, 30}}, false},
                      StencilCase{"SquareClockwise", {{0, 0}, {0, 40}, {40, 40}, {40, 0}}, false},
                      StencilCase{"SquareWithRepeatedAndStraightPoints", {{0, 0}, {20, 0}, {40, 0}, {40, 0}, {40, 40}, {0, 40}}, false},
                      StencilCase{"Notch", {{0, 0}, {40, 0}, {40, 30}, {20, 10}, {0, 30}}, true},
                      StencilCase{"BowTie", {{0, 0}, {40, 40}, {40, 0}, {0, 40}}, true},
                      StencilCase{"StarTurnsOneWayButGoesRoundTwice", {{20, 40}, {32, 4}, {0, 26}, {40, 26}, {8, 4}}, true},
                      StencilCase{"DoublesBackOnItself", {{0, 0}, {40, 0}, {20, 0}, {20, 30}}, true},
                      StencilCase{"SquareTwiceAround", {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}, {40, 0}, {40, 40}, {0, 40}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
