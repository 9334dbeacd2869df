// Renders of a view through the offscreen context, read back pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "document/ZarvoDoc.h"
#include "framework/offscreen/OffscreenGLBinding.h"
#include "shapes/EllipseShape.h"
#include "shapes/ShapeFactory.h"
#include "pixels/PixelShapes.h"
#include "support/OffscreenView.h"
#include "view/ZarvoView.h"

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};
// Looks and the failure messages below stream an Rgb, so a failed check prints the colour as
// decimal channels, such as (204, 204, 204).
std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGrey{204, 204, 204};
constexpr Rgb kSurround{191, 191, 191};  // 0.75 of full
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
/// Rasterisers may round a channel by a step or two (the pattern is sampled linearly).
constexpr int kTolerance = 2;

// Channels are compared one by one, not summed. The two closest greys here, 204 and 191, differ by
// 13, so a tolerance of 2 still tells the pattern from the surround.
bool Near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= kTolerance && std::abs(a.g - b.g) <= kTolerance && std::abs(a.b - b.b) <= kTolerance;
}

::testing::AssertionResult Looks(Rgb got, Rgb want) {
    if (Near(got, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel is " << got << ", expected " << want;
}


/// A rectangle whose edges lie on pixel centres, so its one-pixel outline covers exactly
/// the columns x0, x1 and the rows y0, y1 (canvas coordinates).
ShapePtr PixelRect(int x0, int y0, int x1, int y1, int fill, COLORREF fillColour, COLORREF border) {
    // A pixel's centre lies half a unit past its index, so x0 = 5 gives the coordinate 5.5. With
    // x1 = 25 the outline takes columns 5 and 25 and leaves columns 6 to 24 to the fill. The
    // corners run anticlockwise from the lower left, since y points up.
    const float a = float(x0) + 0.5f, b = float(y0) + 0.5f, c = float(x1) + 0.5f, d = float(y1) + 0.5f;
    return MakeShape(SHAPE_RECTANGLE, {{a, b}, {c, b}, {c, d}, {a, d}}, fill, fillColour, border);
}

// Tests set the canvas and shapes first, then call Open and Render, and only then read through At
// or Canvas. Both readers index the buffer that Render fills and check no bounds.
class CanvasPixels : public COffscreenView {
protected:
    void SetCanvas(int width, int height, bool transparent, COLORREF background = RGB(255, 255, 255)) {
        doc.SetCanvas(width, height);
        doc.SetBackground(background, transparent);
    }
    /// Opens the view's context on a client area of the given size.
    void Open(int clientWidth, int clientHeight) {
        ASSERT_NO_FATAL_FAILURE(OpenView(clientWidth, clientHeight));
    }
    void Render() {
        view.RenderScene();
        ASSERT_TRUE(binding->ReadPixels(pixels));
    }
    /// Client pixel, row 0 at the top.
    Rgb At(int x, int y) const {
        // Rows are packed without padding, three bytes to a pixel. In a binding 40 wide, At(3, 2)
        // starts at byte (2 * 40 + 3) * 3 = 249.
        const std::size_t i = (std::size_t(y) * std::size_t(binding->GetWidth()) + std::size_t(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    /// Canvas pixel in canvas coordinates: origin bottom-left, y upward.
    Rgb Canvas(int x, int y) const {
        // m_rcCanvas.bottom counts upward from the client's bottom edge, while At counts rows down
        // from the top, hence the flip. In a client 51 high with left and bottom both 10,
        // Canvas(0, 0) reads At(10, 51 - 1 - 10), that is At(10, 40).
        return At(view.m_rcCanvas.left + x, binding->GetHeight() - 1 - (view.m_rcCanvas.bottom + y));
    }

    std::vector<std::uint8_t> pixels;
};

// The red paper colour is passed along with the transparent flag, so a pixel showing the paper
// instead of the pattern matches neither white nor grey.
TEST_F(CanvasPixels, CheckerboardRepeatsEveryEightPixelsFromAWhiteTopLeftSquare) {
    // 40 is not a multiple of 16: only a pattern anchored at the top-left gives white there.
    SetCanvas(40, 40, true, RGB(255, 0, 0));
    Open(40, 40);
    Render();
    // Inside the border, every pixel is the pattern at one texel per pixel.
    for (int y = 1; y < 39; ++y)
        for (int x = 1; x < 39; ++x) {
            // Integer division numbers the squares: (8, 1) gives 1 + 0, odd, so grey; (8, 8) gives
            // 1 + 1, even, so white.
            const Rgb want = (x / 8 + y / 8) % 2 == 0 ? kWhite : kGrey;
            ASSERT_TRUE(Looks(At(x, y), want)) << "at (" << x << ", " << y << ") from the top-left";
        }
}

struct PaperCase {
    COLORREF background;
    Rgb shown;
};

class PaperColour : public CanvasPixels, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(PaperColour, ReadsRedFromTheLowByte) {
    SetCanvas(20, 20, false, GetParam().background);
    Open(20, 20);
    Render();
    EXPECT_TRUE(Looks(Canvas(10, 10), GetParam().shown));
}

// The last case has three different channels: the low byte 0x99 is red, then 0x66 green, then 0x33
// blue. Swapping red and blue would show up there as well as in the pure colours.
INSTANTIATE_TEST_SUITE_P(Colours, PaperColour,
                         ::testing::Values(PaperCase{0x000000FF, kRed}, PaperCase{0x0000FF00, kGreen},
                                           PaperCase{0x00FF0000, kBlue}, PaperCase{0x00336699, {0x99, 0x66, 0x33}}));

// The four shapes do not overlap, so their stacking order has no effect on the pixels read.
TEST_F(CanvasPixels, SolidAndTextureShapesFillWhileEmptyOnesOnlyOutline) {
    SetCanvas(100, 60, false, RGB(255, 255, 255));
    doc.InsertShapeAtFront(PixelRect(5, 5, 25, 25, FILL_SOLID, RGB(0, 255, 0), RGB(255, 0, 0)));
    doc.InsertShapeAtFront(PixelRect(35, 5, 55, 25, FILL_EMPTY, RGB(0, 255, 0), RGB(255, 0, 0)));
    doc.InsertShapeAtFront(PixelRect(65, 5, 85, 25, FILL_TEXTURE, RGB(0, 255, 0), RGB(255, 0, 0)));
    doc.InsertShapeAtFront(MakeShape(SHAPE_ELLIPSE, {{5, 35}, {45, 35}, {45, 55}, {5, 55}}, FILL_SOLID, RGB(0, 0, 255),
                                   RGB(0, 0, 255)));
    Open(100, 60);
    Render();

    EXPECT_TRUE(Looks(Canvas(15, 15), kGreen));
    EXPECT_TRUE(Looks(Canvas(5, 15), kRed));
    // The empty rectangle also carries a green fill colour, so white here shows that its style,
    // not its colour, decides whether it is filled.
    EXPECT_TRUE(Looks(Canvas(45, 15), kWhite));
    EXPECT_TRUE(Looks(Canvas(35, 15), kRed));
    // Texture: the pattern tinted green, full green on its white squares.
    EXPECT_TRUE(Looks(Canvas(75, 15), kGreen) || Looks(Canvas(75, 15), {0, 204, 0})) << Canvas(75, 15);
    EXPECT_TRUE(Looks(Canvas(85, 15), kRed));
    // The ellipse fills its middle but not the corners of its frame.
    EXPECT_TRUE(Looks(Canvas(25, 45), kBlue));
    // The centre of this pixel is 17.5 and 7.5 units from the ellipse's centre (25, 45), whose
    // radii are 20 and 10: 0.77 + 0.56 exceeds 1, so it lies outside the curve though inside the
    // frame.
    EXPECT_TRUE(Looks(Canvas(7, 37), kWhite));
}

TEST_F(CanvasPixels, TheHeadOfTheListIsDrawnOnTop) {
    SetCanvas(40, 40, false);
    doc.InsertShapeAtFront(PixelRect(5, 5, 25, 25, FILL_SOLID, RGB(0, 255, 0), RGB(0, 255, 0)));
    doc.InsertShapeAtFront(PixelRect(15, 15, 35, 35, FILL_SOLID, RGB(0, 0, 255), RGB(0, 0, 255)));
    // The red square is inserted last but at the back, so the result depends on list position and
    // not on the order of insertion.
    doc.InsertShapeAtBack(PixelRect(0, 0, 39, 39, FILL_SOLID, RGB(255, 0, 0), RGB(255, 0, 0)));
    Open(40, 40);
    Render();

    // Pixel (20, 20) lies in all three squares, (10, 10) in green and red, and (30, 8) in red
    // alone, so the three reads together give the whole stacking order.
    EXPECT_TRUE(Looks(Canvas(20, 20), kBlue));
    EXPECT_TRUE(Looks(Canvas(10, 10), kGreen));
    EXPECT_TRUE(Looks(Canvas(30, 8), kRed));
}

struct StateCase {
    const char* name;
    ViewState state;
    bool handles;
    bool band;
};

class StatePixels : public CanvasPixels, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StatePixels, ShowHandlesOrTheStippledBandByState) {
    SetCanvas(80, 60, false);
    // Without a fill, the rectangle draws only its black outline. That keeps to rows 20 to 30, so
    // it adds nothing to the black pixels counted along row 5.
    ShapePtr rect = PixelRect(20, 20, 40, 30, FILL_EMPTY, 0, RGB(0, 0, 0));
    doc.InsertShapeAtFront(rect);
    // The selection, current shape and band corners are written straight into the view and are the
    // same for every case. Only m_nState differs, so it alone must decide what is shown.
    view.m_edit.m_selection.AddHead(rect);
    view.m_edit.m_pCurShape = rect;
    // The corners lie on pixel centres, so the band's lower edge runs exactly along row 5, from
    // column 5 to column 70.
    view.m_band[0] = {5.5f, 5.5f};
    view.m_band[1] = {70.5f, 5.5f};
    view.m_band[2] = {70.5f, 50.5f};
    view.m_band[3] = {5.5f, 50.5f};
    view.m_edit.m_nState = GetParam().state;
    Open(80, 60);
    Render();

    // A handle's middle sits on the vertex, which is a pixel centre.
    EXPECT_EQ(Near(Canvas(20, 20), kBlue), GetParam().handles) << Canvas(20, 20);
    // This is the corner opposite the one above. Where no handle is drawn, both pixels show the
    // black outline and so are not near blue.
    EXPECT_EQ(Near(Canvas(40, 30), kBlue), GetParam().handles) << Canvas(40, 30);
    // Along the band's lower edge: two pixels drawn, two skipped.
    int drawn = 0;
    int longestRun = 0;
    // Columns 10 to 65 are 56 pixels, or 14 whole periods of four, so 28 are drawn wherever in its
    // period the stipple starts. The range also keeps clear of the band's vertical sides at
    // columns 5 and 70.
    for (int x = 10, run = 0; x < 66; ++x) {
        const bool black = Near(Canvas(x, 5), kBlack);
        drawn += black;
        run = black ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    if (GetParam().band) {
        EXPECT_EQ(drawn, 28);
        // The count alone would also accept every second pixel being drawn; a longest run of 2
        // rules that out.
        EXPECT_EQ(longestRun, 2);
    } else {
        EXPECT_EQ(drawn, 0);
    }
}

// The names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(States, StatePixels,
                         ::testing::Values(StateCase{"Idle", STATE_IDLE, false, false},
                                           StateCase{"Creating", STATE_CREATING, false, false},
                                           StateCase{"RubberBand", STATE_RUBBER_BAND, false, true},
                                           StateCase{"Selected", STATE_SELECTED, true, false},
                                           StateCase{"Moving", STATE_MOVING, true, false},
                                           StateCase{"Resizing", STATE_RESIZING, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CanvasPixels, CanvasLargerThanTheClientAreaIsCutOffOnBothSidesWithoutSurround) {
    SetCanvas(100, 80, false, RGB(255, 0, 0));
    doc.InsertShapeAtFront(PixelRect(45, 35, 55, 45, FILL_SOLID, RGB(0, 0, 255), RGB(0, 0, 255)));
    Open(60, 50);
    Render();

    // Centring gives negative offsets here: (60 - 100) / 2 = -20 and (50 - 80) / 2 = -15. The
    // rectangle is listed as left, bottom, right, top.
    EXPECT_EQ(view.m_rcCanvas, (CanvasRect{-20, -15, 80, 65}));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_FALSE(Near(At(x, y), kSurround)) << "at (" << x << ", " << y << ")";
    // Canvas pixel (50, 40), the middle of the square, lands at client column 30, row
    // 50 - 1 - (40 - 15) = 24; the square spans canvas columns 45 to 55.
    EXPECT_TRUE(Looks(At(30, 24), kBlue));
    // The square covers client columns 25 to 35 and rows 19 to 29. This read and the next three
    // each fall two pixels outside one of its sides, which pins down its position and size.
    EXPECT_TRUE(Looks(At(23, 24), kRed));
    EXPECT_TRUE(Looks(At(37, 24), kRed));
    EXPECT_TRUE(Looks(At(30, 17), kRed));
    EXPECT_TRUE(Looks(At(30, 31), kRed));
    EXPECT_TRUE(Looks(At(0, 0), kRed));
    EXPECT_TRUE(Looks(At(59, 49), kRed));
}

TEST_F(CanvasPixels, CanvasSmallerThanTheClientAreaIsCentredInGrey) {
    SetCanvas(40, 30, false, RGB(255, 0, 0));
    Open(61, 51);
    Render();

    // The spare 21 columns and 21 rows are odd, so halving rounds down to 10 at the left and
    // bottom and leaves 11 at the right and top. The reads below rely on this placement, so a
    // mismatch ends the test.
    ASSERT_EQ(view.m_rcCanvas, (CanvasRect{10, 10, 50, 40}));
    // Client rows from the top: the canvas covers rows 11 to 40 and columns 10 to 49.
    EXPECT_TRUE(Looks(At(5, 25), kSurround));
    EXPECT_TRUE(Looks(At(55, 25), kSurround));
    EXPECT_TRUE(Looks(At(30, 5), kSurround));
    EXPECT_TRUE(Looks(At(30, 46), kSurround));
    // The red reads lie one pixel inside the canvas's edge lines, clear of any border drawn there.
    // The last two grey reads lie two columns outside, at 8 against 10 and at 51 against 49.
    EXPECT_TRUE(Looks(At(11, 12), kRed));
    EXPECT_TRUE(Looks(At(48, 39), kRed));
    EXPECT_TRUE(Looks(At(8, 25), kSurround));
    EXPECT_TRUE(Looks(At(51, 25), kSurround));
}

TEST_F(CanvasPixels, DamagedValuesReachTheDriverAndTheFrameStillCompletes) {
    SetCanvas(40, 40, false, RGB(255, 255, 255));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    const float inf = std::numeric_limits<float>::infinity();
    doc.InsertShapeAtFront(MakeShape(SHAPE_POLYGON, {{nan, 0}, {10, nan}, {nan, nan}}, FILL_SOLID, 0, 0));
    doc.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{-huge, -huge}, {huge, -huge}, {huge, huge}, {-huge, huge}},
                                   FILL_EMPTY, 0, 0));
    doc.InsertShapeAtFront(MakeShape(SHAPE_POLYLINE, {{inf, 0}, {0, -inf}}, FILL_EMPTY, 0, 0));
    ShapePtr spinning = MakeShape(SHAPE_ELLIPSE, {{0, 0}, {40, 0}, {40, 40}, {0, 40}}, FILL_SOLID, 0, 0);
    // The angle is set directly on the finished shape, so the NaN is first met when the shape is
    // used.
    spinning->m_dAngle = std::numeric_limits<double>::quiet_NaN();
    doc.InsertShapeAtFront(spinning);
    ShapePtr many = MakeShape(SHAPE_ELLIPSE, {{0, 0}, {huge, 0}, {huge, huge}, {0, huge}}, FILL_EMPTY, 0, 0);
    // The cast is unchecked and relies on MakeShape giving a CEllipseShape for SHAPE_ELLIPSE. The
    // count still fits a 32-bit int, but a frame that stepped through every segment would hold the
    // test up for a very long time.
    static_cast<CEllipseShape&>(*many).m_nSegments = 2000000000;
    many->m_dAngle = 1e300;
    doc.InsertShapeAtFront(many);
    doc.InsertShapeAtFront(PixelRect(10, 10, 30, 30, 5, RGB(0, 0, 255), RGB(0, 0, 255)));
    // Drawn last, on top of whatever the damaged shapes left.
    doc.InsertShapeAtFront(PixelRect(15, 15, 25, 25, FILL_SOLID, RGB(0, 255, 0), RGB(0, 255, 0)));
    Open(40, 40);
    Render();
    // The second frame starts from whatever state the damaged shapes left behind in the first, and
    // its pixels are the ones checked.
    Render();

    EXPECT_TRUE(Looks(Canvas(20, 20), kGreen));
    EXPECT_TRUE(Looks(Canvas(10, 20), kBlue));  // style 5: outline only
}

TEST(CanvasPixelsTwoViews, EachFrameDrawsIntoItsOwnViewsContext) {
    ScriptedServices services;
    CZarvoDoc red, blue;
    for (CZarvoDoc* d : {&red, &blue}) {
        d->SetCanvas(16, 16);
        d->SetBackground(d->m_crBackground, false);
    }
    // SetBackground takes colour and flag together, so each call passes back the current value of
    // the one it leaves alone.
    red.SetBackground(RGB(255, 0, 0), red.m_bTransparent);
    blue.SetBackground(RGB(0, 0, 255), blue.m_bTransparent);
    // Locals are destroyed in reverse order, so the views go before the bindings they point to,
    // and the bindings before the documents.
    COffscreenGLBinding redBinding(16, 16), blueBinding(16, 16);
    CZarvoView redView, blueView;
    red.AddView(&redView);
    blue.AddView(&blueView);
    redView.SetGLBinding(&redBinding);
    blueView.SetGLBinding(&blueBinding);
    redView.OnSize(0, 16, 16);
    blueView.OnSize(0, 16, 16);
    redView.InitGL();
    blueView.InitGL();

    // Whichever context was current last, each frame takes its own again.
    blueView.RenderScene();
    // Drawing alternates so that the context changes hands in both directions. If the last blue
    // frame stayed in the context of the red one, the red binding would read back blue.
    redView.RenderScene();
    blueView.RenderScene();

    std::vector<std::uint8_t> redPixels, bluePixels;
    ASSERT_TRUE(redBinding.ReadPixels(redPixels));
    ASSERT_TRUE(blueBinding.ReadPixels(bluePixels));
    // This is the byte offset of column 8, row 8 in a frame 16 wide, using the same layout as At:
    // (8 * 16 + 8) * 3 = 408.
    const std::size_t middle = (8 * 16 + 8) * 3;
    EXPECT_TRUE(Looks({redPixels[middle], redPixels[middle + 1], redPixels[middle + 2]}, kRed));
    EXPECT_TRUE(Looks({bluePixels[middle], bluePixels[middle + 1], bluePixels[middle + 2]}, kBlue));
    redView.ReleaseGL();
    blueView.ReleaseGL();
}

}  // namespace
