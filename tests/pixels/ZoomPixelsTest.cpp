// Renders at 100 % against the placement the view has always had, and renders zoomed
// and scrolled, read back pixel by pixel.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>
#include <string>

#include "document/ZarvoDoc.h"
#include "shapes/GLColor.h"
#include "shapes/ShapeFactory.h"
#include "pixels/PixelShapes.h"
#include "support/OffscreenView.h"
#include "view/DrawingPass.h"
#include "view/SceneCache.h"
#include "view/ZarvoView.h"

namespace {


/// The frame as the view drew it before it could scroll or zoom: the canvas where
/// PlaceCanvas centres it, its viewport the canvas's own rectangle, one unit per pixel.
/// The paper is drawn here as it was; the shapes go through the one drawing pass.
void DrawAtTheFixedPlacement(const CZarvoView& view, const CZarvoDoc& doc, int clientWidth, int clientHeight) {
    const CanvasRect rc = CZarvoView::PlaceCanvas(clientWidth, clientHeight, doc.m_nWidth, doc.m_nHeight);
    glClear(GL_DEPTH_BUFFER_BIT);
    ProjectClientPixels(clientWidth, clientHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    if (doc.m_bTransparent) {
        glBindTexture(GL_TEXTURE_2D, view.m_nTexture);
        glColor3f(1.0f, 1.0f, 1.0f);
    } else {
        glBindTexture(GL_TEXTURE_2D, 0);
        SetGLColor(doc.m_crBackground);
    }
    const float s = float(doc.m_nWidth) / float(view.m_nTexWidth);
    const float t = float(doc.m_nHeight) / float(view.m_nTexHeight);
    const GLfloat corners[4][2] = {{float(rc.left), float(rc.bottom)},
                                   {float(rc.right), float(rc.bottom)},
                                   {float(rc.right), float(rc.top)},
                                   {float(rc.left), float(rc.top)}};
    const GLfloat tex[4][2] = {{0.0f, t}, {s, t}, {s, 0.0f}, {0.0f, 0.0f}};
    glBegin(GL_POLYGON);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(tex[i][0], tex[i][1]);
        glVertex2fv(corners[i]);
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor3f(0.0f, 0.0f, 0.0f);
    glLineWidth(1.0f);
    glBegin(GL_LINE_LOOP);
    for (const auto& c : corners) glVertex2fv(c);
    glEnd();
    CCanvasViewport placement;
    placement.x = rc.left;
    placement.y = rc.bottom;
    placement.width = doc.m_nWidth;
    placement.height = doc.m_nHeight;
    placement.right = double(doc.m_nWidth);
    placement.top = double(doc.m_nHeight);
    CDrawingPass pass(placement, 1.0f, {view.m_nTexture, view.m_nTexWidth, view.m_nTexHeight});
    pass.EnableCulling(false);
    pass.DrawShown(doc.m_shapes);
    for (const ShapePtr& shape : view.m_edit.m_selection) shape->DrawHandles();
    glFlush();
}

class ZoomPixels : public COffscreenView {
protected:
    void Open(int canvasWidth, int canvasHeight, int clientWidth, int clientHeight) {
        doc.SetCanvas(canvasWidth, canvasHeight);
        doc.SetBackground(RGB(255, 255, 255), false);
        ASSERT_NO_FATAL_FAILURE(OpenView(clientWidth, clientHeight));
    }
    std::vector<std::uint8_t> Render() { return Frame(); }
    /// Client pixel, row 0 at the top.
    static int Red(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
        return rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    }
    static int Blue(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
        return rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3 + 2];
    }

};

struct SameCase {
    const char* name;
    int canvasWidth, canvasHeight, clientWidth, clientHeight;
    bool transparent;
    bool selected;
};

class HundredPercent : public ZoomPixels, public ::testing::WithParamInterface<SameCase> {};

TEST_P(HundredPercent, EveryPixelIsWhereTheFixedPlacementPutsIt) {
    const SameCase& c = GetParam();
    // Shapes with edges on pixel edges and on pixel centres, an unfilled outline, a
    // wide line, and handles, so that any shift or scale of a pixel shows.
    ShapePtr solid = MakeShape(SHAPE_RECTANGLE, {{3, 4}, {20, 4}, {20, 19}, {3, 19}}, FILL_SOLID, RGB(0, 200, 0),
                               RGB(200, 0, 0));
    ShapePtr outline = MakeShape(SHAPE_POLYGON, {{25.5f, 5.5f}, {45.5f, 9.5f}, {30.5f, 30.5f}}, FILL_EMPTY, 0,
                                 RGB(0, 0, 255));
    ShapePtr wide = MakeShape(SHAPE_LINE, {{2, 35}, {55, 28}}, FILL_EMPTY, 0, RGB(90, 40, 10), 3.0f);
    doc.InsertShapeAtFront(solid);
    doc.InsertShapeAtFront(outline);
    doc.InsertShapeAtFront(wide);
    Open(c.canvasWidth, c.canvasHeight, c.clientWidth, c.clientHeight);
    doc.SetBackground(doc.m_crBackground, c.transparent);
    if (c.selected) {
        view.m_edit.m_selection.AddHead(outline);
        view.m_edit.m_selection.AddHead(solid);
        view.m_edit.m_nState = STATE_SELECTED;
    }
    const std::vector<std::uint8_t> now = Render();

    ASSERT_TRUE(binding->MakeCurrent(view.m_hDC, view.m_hRC));
    DrawAtTheFixedPlacement(view, doc, c.clientWidth, c.clientHeight);
    binding->SwapBuffers(view.m_hDC);
    std::vector<std::uint8_t> fixed;
    ASSERT_TRUE(binding->ReadPixels(fixed));

    ASSERT_EQ(now.size(), fixed.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < now.size(); ++i) differing += now[i] != fixed[i];
    EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, HundredPercent,
    ::testing::Values(SameCase{"Even", 60, 40, 80, 60, false, false}, SameCase{"OddBoth", 60, 40, 81, 61, false, true},
                      SameCase{"OddHeightTransparent", 60, 40, 80, 63, true, true},
                      SameCase{"Exact", 60, 40, 60, 40, false, true},
                      SameCase{"OneSpare", 60, 40, 61, 41, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZoomPixels, ZoomedInEveryCanvasPixelIsASquareAndOutlinesWiden) {
    // A 3 x 2 red block at canvas (4..7, 4..6) and a one-unit black outline.
    doc.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{4, 4}, {7, 4}, {7, 6}, {4, 6}}, FILL_SOLID, RGB(255, 0, 0),
                                   RGB(255, 0, 0)));
    Open(20, 10, 100, 60);
    view.ZoomAbout(4.0, {50, 30});
    ASSERT_DOUBLE_EQ(view.Zoom(), 4.0);
    const std::vector<std::uint8_t> rgb = Render();
    // 80 x 40 pixels, centred: canvas (0, 0) at client column 10, row 60 - 10 = 50.
    ASSERT_EQ(view.m_rcCanvas, (CanvasRect{10, 10, 90, 50}));
    auto red = [&](int x, int y) { return Red(rgb, 100, x, y) > 200 && Blue(rgb, 100, x, y) < 50; };
    // Canvas x 4..7 is client 26..38; canvas y 4..6 is client rows 50 - 24 .. 50 - 16.
    EXPECT_TRUE(red(30, 30));
    EXPECT_TRUE(red(28, 32));
    EXPECT_TRUE(red(36, 28));
    EXPECT_FALSE(red(22, 30));
    EXPECT_FALSE(red(42, 30));
    EXPECT_FALSE(red(30, 37));
    EXPECT_FALSE(red(30, 21));
}

TEST_F(ZoomPixels, OutlineWidthScalesButHandlesStaySixPixels) {
    ShapePtr line = MakeShape(SHAPE_LINE, {{2, 5}, {18, 5}}, FILL_EMPTY, 0, RGB(255, 0, 0));
    doc.InsertShapeAtFront(line);
    Open(20, 10, 200, 100);
    view.ZoomAbout(8.0, {100, 50});
    view.m_edit.m_selection.AddHead(line);
    view.m_edit.m_nState = STATE_SELECTED;
    const std::vector<std::uint8_t> rgb = Render();
    // 160 x 80, centred at (20, 10): the line runs at client row 100 - 10 - 40 = 50.
    ASSERT_EQ(view.m_rcCanvas, (CanvasRect{20, 10, 180, 90}));
    int redRows = 0;
    for (int y = 30; y < 70; ++y) redRows += Red(rgb, 200, 100, y) > 200 && Blue(rgb, 200, 100, y) < 50;
    EXPECT_EQ(redRows, 8);  // one unit wide at eight pixels a unit
    // The handle at canvas (2, 5), client (36, 50): blue within 3 pixels of it, not beyond.
    auto blue = [&](int x, int y) { return Blue(rgb, 200, x, y) > 200 && Red(rgb, 200, x, y) < 50; };
    int blueColumns = 0;
    for (int x = 26; x < 46; ++x) blueColumns += blue(x, 49);
    EXPECT_GE(blueColumns, 4);
    EXPECT_LE(blueColumns, 6);
}

TEST_F(ZoomPixels, ZoomedInAFarRectangleStillCoversTheCanvasAndAWideLineKeepsItsWidth) {
    doc.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{-1e10f, -1e10f}, {1e10f, -1e10f}, {1e10f, 1e10f}, {-1e10f, 1e10f}},
                                   FILL_SOLID, RGB(255, 0, 0), RGB(255, 0, 0)));
    // A 2-unit blue line across the middle: 16 pixels at eight pixels a unit.
    doc.InsertShapeAtFront(MakeShape(SHAPE_LINE, {{-1e9f, 5}, {1e9f, 5}}, FILL_EMPTY, 0, RGB(0, 0, 255), 2.0f));
    Open(20, 10, 200, 100);
    view.ZoomAbout(8.0, {100, 50});
    const std::vector<std::uint8_t> rgb = Render();
    ASSERT_EQ(view.m_rcCanvas, (CanvasRect{20, 10, 180, 90}));
    int blueRows = 0;
    for (int y = 12; y < 88; ++y) {
        const bool blue = Blue(rgb, 200, 100, y) > 200 && Red(rgb, 200, 100, y) < 50;
        blueRows += blue ? 1 : 0;
        if (!blue) {
            EXPECT_GT(Red(rgb, 200, 100, y), 200) << y;
        }
    }
    EXPECT_EQ(blueRows, 16);
    for (int x = 22; x < 178; x += 7) EXPECT_GT(Red(rgb, 200, x, 20), 200) << x;
}

TEST_F(ZoomPixels, ScrolledToTheFarCornerShowsTheCanvasThere) {
    // A blue block in the canvas's bottom-right corner, which a centred window never shows.
    doc.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{2038, 0}, {2048, 0}, {2048, 10}, {2038, 10}}, FILL_SOLID,
                                   RGB(0, 0, 255), RGB(0, 0, 255)));
    Open(2048, 2048, 300, 200);
    view.OnHScroll(2048 - 300);
    view.OnVScroll(2048 - 200);
    const std::vector<std::uint8_t> rgb = Render();
    auto blue = [&](int x, int y) { return Blue(rgb, 300, x, y) > 200 && Red(rgb, 300, x, y) < 50; };
    EXPECT_TRUE(blue(295, 195));
    EXPECT_TRUE(blue(291, 191));
    EXPECT_FALSE(blue(285, 195));
    EXPECT_FALSE(blue(295, 185));
}

}  // namespace
