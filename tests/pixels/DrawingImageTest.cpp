// The drawing's image against the view's own picture, and Texture fills, read back
// through the offscreen context.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "document/ZarvoDoc.h"
#include "framework/offscreen/OffscreenGLBinding.h"
#include "shapes/EllipseShape.h"
#include "shapes/ShapeFactory.h"
#include "pixels/PixelShapes.h"
#include "support/ScriptedServices.h"
#include "view/DrawingImage.h"
#include "resources/Resources.h"
#include "view/ZarvoView.h"
#include "support/TempFolder.h"

namespace {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};
std::ostream& operator<<(std::ostream& os, Rgba c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}


/// A five-pointed star drawn in one stroke: its middle pentagon is crossed twice.
std::vector<CPointF> Star(float cx, float cy, float r) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr int kPoints = 5;
    constexpr int kStep = 2;  // every second corner
    std::vector<CPointF> points;
    for (int i = 0; i < kPoints; ++i) {
        const double t = kPi / 2 + double(i * kStep) * 2 * kPi / kPoints;
        points.push_back({float(cx + r * std::cos(t)), float(cy + r * std::sin(t))});
    }
    return points;
}

/// One of every kind and style, with a wide line and a concave textured polygon.
void AddAssortedShapes(CZarvoDoc& doc) {
    doc.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{5.5f, 5.5f}, {40.5f, 5.5f}, {40.5f, 30.5f}, {5.5f, 30.5f}},
                                   FILL_SOLID, RGB(0, 200, 0), RGB(200, 0, 0)));
    doc.InsertShapeAtFront(MakeShape(SHAPE_ELLIPSE, {{30, 20}, {90, 20}, {90, 60}, {30, 60}}, FILL_TEXTURE,
                                   RGB(40, 80, 250), RGB(0, 0, 0), 2.0f));
    doc.InsertShapeAtFront(MakeShape(SHAPE_POLYGON, Star(70, 45, 22), FILL_TEXTURE, RGB(250, 150, 0), RGB(0, 0, 90)));
    doc.InsertShapeAtFront(MakeShape(SHAPE_POLYLINE, {{2, 70}, {50, 40}, {98, 70}}, FILL_EMPTY, 0, RGB(120, 0, 120),
                                   3.0f));
    doc.InsertShapeAtFront(MakeShape(SHAPE_LINE, {{10, 10}, {95, 75}}, FILL_EMPTY, 0, RGB(0, 128, 255), 1.0f));
    doc.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{60, 5}, {95, 5}, {95, 15}, {60, 15}}, FILL_EMPTY, 0,
                                   RGB(255, 255, 0), 4.0f));
}

class DrawingImage : public ::testing::Test {
protected:
    void SetCanvas(int width, int height, bool transparent, COLORREF background) {
        doc.SetCanvas(width, height);
        doc.SetBackground(background, transparent);
    }
    /// The drawing's image at `scale`, rendered in a context of its own.
    void RenderImage(double scale = 1.0) {
        int width = 0, height = 0;
        DrawingImageSize(doc, scale, width, height);
        imageBinding = std::make_unique<COffscreenGLBinding>(width, height);
        GLSurface* surface = imageBinding->GetSurface();
        ASSERT_NE(surface, nullptr) << imageBinding->GetProblem();
        ASSERT_TRUE(imageBinding->SetPixelFormat(surface, {}));
        GLContext* context = imageBinding->CreateContext(surface);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(imageBinding->MakeCurrent(surface, context));
        ASSERT_TRUE(RenderDrawingImage(doc, scale, image));
        imageBinding->DeleteContext(context);
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
    }
    /// The view's frame on a client area larger than the canvas, with the given state.
    void RenderView(int clientWidth, int clientHeight) {
        doc.AddView(&view);
        viewBinding = std::make_unique<COffscreenGLBinding>(clientWidth, clientHeight);
        view.SetGLBinding(viewBinding.get());
        view.OnSize(0, clientWidth, clientHeight);
        view.InitGL();
        ASSERT_TRUE(view.m_bGLReady) << viewBinding->GetProblem();
        view.RenderScene();
        ASSERT_TRUE(viewBinding->ReadPixels(viewPixels));
    }
    /// Image pixel in canvas coordinates (origin bottom-left, y upward).
    Rgba Image(int x, int y) const {
        const std::size_t i = (std::size_t(image.height - 1 - y) * std::size_t(image.width) + std::size_t(x)) * 4;
        return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
    }
    /// The view's pixel at the same canvas point, alpha reported as opaque.
    Rgba View(int x, int y) const {
        const int cx = view.m_rcCanvas.left + x;
        const int cy = viewBinding->GetHeight() - 1 - (view.m_rcCanvas.bottom + y);
        const std::size_t i = (std::size_t(cy) * std::size_t(viewBinding->GetWidth()) + std::size_t(cx)) * 3;
        return {viewPixels[i], viewPixels[i + 1], viewPixels[i + 2], 255};
    }

    ScriptedServices services;
    CZarvoDoc doc;
    std::unique_ptr<COffscreenGLBinding> viewBinding;  // outlives the view, which lets go of it
    std::unique_ptr<COffscreenGLBinding> imageBinding;
    CZarvoView view;
    std::vector<std::uint8_t> viewPixels;
    DrawingPixels image;
};

struct BackgroundCase {
    const char* name;
    bool transparent;
    COLORREF background;
};

class ImageAgainstView : public DrawingImage, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(ImageAgainstView, ShapesArePixelForPixelTheViewsWithoutBorderOrHandles) {
    constexpr int kWidth = 100, kHeight = 80;
    SetCanvas(kWidth, kHeight, GetParam().transparent, GetParam().background);
    AddAssortedShapes(doc);
    // Handles on every shape in the view; none may reach the image.
    for (const ShapePtr& shape : doc.m_shapes) view.m_edit.m_selection.AddTail(shape);
    view.m_edit.m_nState = STATE_SELECTED;
    RenderView(kWidth + 31, kHeight + 27);
    RenderImage();

    auto nearHandle = [&](int x, int y) {
        for (const ShapePtr& shape : doc.m_shapes)
            for (const CPointF& p : shape->m_vertices)
                if (std::abs(float(x) + 0.5f - p.x) <= 5 && std::abs(float(y) + 0.5f - p.y) <= 5) return true;
        return false;
    };
    int painted = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgba got = Image(x, y);
            const bool alphaRight = GetParam().transparent ? (got.a == 0 || got.a == 255) : got.a == 255;
            ASSERT_TRUE(alphaRight) << "alpha " << got.a << " at " << x << ", " << y;
            if (got.a == 0) {
                ASSERT_EQ(got, (Rgba{0, 0, 0, 0})) << "at " << x << ", " << y;
                continue;
            }
            ++painted;
            // The view's border runs along the canvas's edge pixels.
            if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1 || nearHandle(x, y)) continue;
            ASSERT_EQ(got, View(x, y)) << "at canvas " << x << ", " << y;
        }
    }
    EXPECT_GT(painted, 0);
    // Where the view shows its border the image shows the paper or a shape, never black.
    if (!GetParam().transparent) {
        EXPECT_EQ(View(kWidth - 1, kHeight / 2), (Rgba{0, 0, 0, 255}));
        EXPECT_EQ(View(kWidth / 3, kHeight - 1), (Rgba{0, 0, 0, 255}));
        EXPECT_NE(Image(kWidth - 1, kHeight / 2), (Rgba{0, 0, 0, 255}));
        EXPECT_NE(Image(kWidth / 3, kHeight - 1), (Rgba{0, 0, 0, 255}));
    }
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, ImageAgainstView,
                         ::testing::Values(BackgroundCase{"Transparent", true, RGB(255, 0, 0)},
                                           BackgroundCase{"White", false, RGB(255, 255, 255)},
                                           BackgroundCase{"Teal", false, RGB(0, 128, 128)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The grid is the window's help for drawing, not part of the picture.
TEST_F(DrawingImage, TheGridShowsInTheWindowAndNeverInTheImage) {
    constexpr int kWidth = 100, kHeight = 80;
    SetCanvas(kWidth, kHeight, false, RGB(255, 255, 255));
    CDrawingGrid grid;
    grid.m_bShown = true;
    doc.SetGrid(grid);
    RenderView(kWidth + 31, kHeight + 27);
    RenderImage();
    const Rgba white{255, 255, 255, 255};
    for (int x = 1; x < kWidth - 1; ++x) {
        const bool onLine = x % kDefaultGridSpacing == 0;
        const Rgba shown = View(x, 10);
        EXPECT_EQ(shown == white, !onLine) << "view at " << x;
        if (onLine) {
            EXPECT_GT(shown.b, shown.r) << "a blue line at " << x;
        }
        EXPECT_EQ(Image(x, 10), white) << "image at " << x;
    }
    for (int y = 1; y < kHeight - 1; ++y) {
        EXPECT_EQ(View(10, y) == white, y % kDefaultGridSpacing != 0) << "view at " << y;
        EXPECT_EQ(Image(10, y), white) << "image at " << y;
    }
}

TEST_F(DrawingImage, TransparentPaperIsAlphaZeroAndRowZeroIsTheCanvasTop) {
    SetCanvas(40, 30, true, RGB(255, 255, 255));
    // A solid square in the upper left corner of the canvas.
    doc.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{2.5f, 20.5f}, {10.5f, 20.5f}, {10.5f, 27.5f}, {2.5f, 27.5f}},
                                   FILL_SOLID, RGB(0, 0, 255), RGB(0, 0, 255)));
    RenderImage();

    EXPECT_FALSE(image.opaque);
    // Row 0 of the pixels is the canvas top: canvas y 25 is row 30 - 1 - 25 = 4.
    const std::size_t i = (std::size_t(4) * 40 + 6) * 4;
    EXPECT_EQ((Rgba{image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]}), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(Image(30, 5), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(Image(0, 29), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(Image(39, 0), (Rgba{0, 0, 0, 0}));
}

TEST_F(DrawingImage, ScaledImageDoublesTheGeometryAndTheLineWidths) {
    SetCanvas(40, 30, false, RGB(255, 255, 255));
    doc.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{10, 10}, {30, 10}, {30, 20}, {10, 20}}, FILL_SOLID,
                                   RGB(0, 255, 0), RGB(255, 0, 0), 2.0f));
    RenderImage(2.0);

    EXPECT_EQ(image.width, 80);
    EXPECT_EQ(image.height, 60);
    EXPECT_EQ(Image(40, 30), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(Image(15, 30), (Rgba{255, 255, 255, 255}));
    // The 2-unit outline on x = 10 is 4 pixels wide at x = 20 in the image.
    int red = 0;
    for (int x = 14; x < 26; ++x) red += Image(x, 30) == Rgba{255, 0, 0, 255};
    EXPECT_EQ(red, 4);
}

struct TextureCase {
    const char* name;
    bool transparent;
};

class TextureFill : public DrawingImage, public ::testing::WithParamInterface<TextureCase> {};

TEST_P(TextureFill, PaintsThePatternTintedByTheFillColourUnderTheEvenOddRule) {
    constexpr COLORREF kFill = RGB(200, 100, 50);
    // White texels give the fill colour; the light grey ones (204) give 80 % of it.
    const Rgba kLight{200, 100, 50, 255};
    const Rgba kDark{160, 80, 40, 255};
    SetCanvas(100, 100, GetParam().transparent, RGB(255, 255, 255));
    doc.InsertShapeAtFront(MakeShape(SHAPE_POLYGON, Star(50, 50, 45), FILL_TEXTURE, kFill, kFill));
    RenderImage();
    RenderView(100, 100);

    auto tint = [&](Rgba c) { return c == kLight || c == kDark; };
    // The arms of the star are painted with both tints, in 8-pixel squares.
    int light = 0, dark = 0;
    for (int y = 66; y < 88; ++y)
        for (int x = 44; x < 57; ++x) {
            const Rgba c = Image(x, y);
            if (!tint(c)) continue;
            light += c == kLight;
            dark += c == kDark;
        }
    EXPECT_GT(light, 0);
    EXPECT_GT(dark, 0);
    EXPECT_TRUE(tint(Image(50, 85))) << Image(50, 85);
    // The middle is covered twice by the one outline: even-odd leaves it unfilled.
    const Rgba paper = GetParam().transparent ? Rgba{0, 0, 0, 0} : Rgba{255, 255, 255, 255};
    EXPECT_EQ(Image(50, 50), paper);
    EXPECT_FALSE(tint(View(50, 50))) << View(50, 50);
    EXPECT_TRUE(tint(View(50, 85))) << View(50, 85);
    // The pattern is anchored at the canvas's origin: squares of 8 from there.
    EXPECT_EQ(Image(49, 84), Image(50, 85));
    EXPECT_NE(Image(47, 84), Image(48, 84));
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, TextureFill,
                         ::testing::Values(TextureCase{"Transparent", true}, TextureCase{"Coloured", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stencil bit one texture fill leaves must not change the next: a star drawn over
// another paints exactly as it does alone.
TEST_F(DrawingImage, TextureFillOverAnotherPaintsAsItDoesAlone) {
    SetCanvas(120, 100, false, RGB(255, 255, 255));
    const ShapePtr top = MakeShape(SHAPE_POLYGON, Star(65, 50, 40), FILL_TEXTURE, RGB(0, 0, 250), RGB(0, 0, 250));
    doc.InsertShapeAtFront(top);
    RenderImage();
    const DrawingPixels alone = image;
    doc.InsertShapeAtBack(MakeShape(SHAPE_POLYGON, Star(50, 50, 45), FILL_TEXTURE, RGB(250, 0, 0), RGB(250, 0, 0)));
    RenderImage();
    int painted = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 120; ++x) {
            const std::size_t i = (std::size_t(99 - y) * 120 + std::size_t(x)) * 4;
            const Rgba was{alone.rgba[i], alone.rgba[i + 1], alone.rgba[i + 2], alone.rgba[i + 3]};
            if (was == Rgba{255, 255, 255, 255}) continue;  // the top star leaves it to the one below
            ++painted;
            ASSERT_EQ(Image(x, y), was) << x << ", " << y;
        }
    EXPECT_GT(painted, 1000);
}

TEST_F(DrawingImage, OutlinesOnTransparentPaperKeepTheirExactColour) {
    SetCanvas(40, 30, true, RGB(255, 255, 255));
    // Drawn first, right after the paper: nothing has unbound the pattern for it.
    doc.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{5.5f, 5.5f}, {30.5f, 5.5f}, {30.5f, 20.5f}, {5.5f, 20.5f}},
                                   FILL_EMPTY, 0, RGB(255, 0, 0)));
    RenderImage();
    RenderView(40, 30);

    EXPECT_EQ(Image(5, 10), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(View(5, 10), (Rgba{255, 0, 0, 255}));
}

struct ScreenshotCase {
    const char* name;
    int clientWidth, clientHeight;
    double zoom;  ///< the window's zoom when the screenshot is taken
};

class Screenshot : public DrawingImage, public ::testing::WithParamInterface<ScreenshotCase> {
protected:
    void SetUp() override { ASSERT_TRUE(temp.IsValid()); }
    CTempFolder temp{"zarvo-shot"};
    const std::filesystem::path folder = temp.Path();
};

TEST_P(Screenshot, WritesTheCanvasAsTheWindowShowsItWithHandles) {
    const ScreenshotCase& c = GetParam();
    SetCanvas(100, 80, false, RGB(0, 255, 0));
    ShapePtr rect = MakeShape(SHAPE_RECTANGLE, {{40.5f, 30.5f}, {60.5f, 30.5f}, {60.5f, 50.5f}, {40.5f, 50.5f}},
                              FILL_SOLID, RGB(255, 0, 0), RGB(255, 0, 0));
    doc.InsertShapeAtFront(rect);
    view.m_edit.m_selection.AddHead(rect);
    view.m_edit.m_nState = STATE_SELECTED;
    RenderView(c.clientWidth, c.clientHeight);
    // Where the window showed the canvas at 100 %.
    const int left = std::max(view.m_rcCanvas.left, 0);
    const int top = std::max(c.clientHeight - view.m_rcCanvas.top, 0);
    view.SetViewport({c.zoom, 0, 0, true});
    services.fileDialog.answers.push_back({(folder / "shot").string(), 0});

    view.OnCmdMsg(ID_FILE_SAVE_SCREENSHOT);
    // The window's own zoom is kept.
    EXPECT_EQ(view.GetViewport().zoom, c.zoom);

    ASSERT_EQ(services.fileDialog.asked.size(), 1u);
    EXPECT_TRUE(services.messageBox.shown.empty());
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, (folder / "shot.png").c_str()));
    EXPECT_EQ(png.format & PNG_FORMAT_FLAG_ALPHA, 0u);
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr));
    const int shotWidth = 100, shotHeight = 80;  // the whole canvas, whatever the zoom
    ASSERT_EQ(int(png.width), shotWidth);
    ASSERT_EQ(int(png.height), shotHeight);
    // Every pixel is the window's own at 100 % at the same place of the canvas.
    int handle = 0;
    for (int y = 0; y < shotHeight; ++y)
        for (int x = 0; x < shotWidth; ++x) {
            const std::size_t i = (std::size_t(y) * png.width + std::size_t(x)) * 3;
            const std::size_t j = (std::size_t(top + y) * std::size_t(c.clientWidth) + std::size_t(left + x)) * 3;
            ASSERT_TRUE(std::equal(&rgb[i], &rgb[i] + 3, &viewPixels[j])) << "at " << x << ", " << y;
            handle += rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 255;
        }
    EXPECT_GT(handle, 0);
}

INSTANTIATE_TEST_SUITE_P(Clients, Screenshot,
                         ::testing::Values(ScreenshotCase{"CanvasInsideTheWindow", 131, 97, 1.0},
                                           ScreenshotCase{"ZoomedPastTheWindow", 131, 97, 2.0},
                                           ScreenshotCase{"ZoomedOut", 131, 97, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawingImage, ScreenshotThatCannotBeWrittenSaysSoAndNothingElseChanges) {
    SetCanvas(20, 20, true, 0);
    RenderView(30, 30);
    services.fileDialog.answers.push_back({"/nonexistent-folder/shot.png", 0});

    view.OnCmdMsg(ID_FILE_SAVE_SCREENSHOT);

    ASSERT_EQ(services.messageBox.shown.size(), 1u);
    EXPECT_EQ(services.messageBox.shown[0].caption, "Error");
    EXPECT_NE(services.messageBox.shown[0].text.find("/nonexistent-folder/shot.png"), std::string::npos);
    EXPECT_FALSE(doc.IsModified());
}

}  // namespace
