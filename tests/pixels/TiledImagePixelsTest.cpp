// The drawing's image drawn in tiles on several contexts at once, against the same
// image drawn on one context: byte for byte, whatever crosses the tiles' seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/offscreen/OffscreenGLBinding.h"
#include "pixels/OneContextImage.h"
#include "pixels/PixelShapes.h"
#include "support/ScriptedServices.h"
#include "view/TiledImage.h"

namespace {

// The drawing functions below call this before they add shapes, so canvas size and paper are
// settled first. The colour is handed over for clear paper too: ExportClearPaper passes red
// together with transparent = true.
void SetPaper(CZarvoDoc& doc, int width, int height, COLORREF background, bool transparent) {
    doc.SetCanvas(width, height);
    doc.SetBackground(background, transparent);
}

// The angle is written to the shape before the document receives it. Callers pass degrees-sized
// values, 30.0 and 45.0.
void AddTurned(CZarvoDoc& doc, ShapePtr shape, double angle) {
    shape->m_dAngle = angle;
    doc.InsertShapeAtFront(shape);
}

/// The headless export's own drawings: every kind on coloured and on clear paper.
void EveryKind(CZarvoDoc& doc, bool transparent) {
    SetPaper(doc, 120, 90, RGB(255, 240, 224), transparent);
    // This goes to the back of a still empty drawing, and the others go to the front, so the
    // rectangle ends up underneath. Its .5 coordinates put the outline on pixel centres.
    doc.InsertShapeAtBack(MakeShape(SHAPE_RECTANGLE, {{10.5f, 10.5f}, {50.5f, 10.5f}, {50.5f, 40.5f}, {10.5f, 40.5f}},
                                   FILL_SOLID, RGB(0, 192, 0), RGB(192, 0, 0)));
    doc.InsertShapeAtFront(MakeShape(SHAPE_ELLIPSE, {{40, 30}, {110, 30}, {110, 80}, {40, 80}}, FILL_TEXTURE,
                                   RGB(40, 80, 250), RGB(0, 0, 0)));
    doc.InsertShapeAtFront(MakeShape(SHAPE_POLYGON, {{60, 5}, {100, 5}, {100, 25}, {80, 12}, {60, 25}}, FILL_TEXTURE,
                                   RGB(250, 150, 0), RGB(0, 0, 90)));
    doc.InsertShapeAtFront(MakeShape(SHAPE_POLYLINE, {{5, 85}, {40, 60}, {75, 85}}, FILL_EMPTY, 0, RGB(120, 0, 120)));
    doc.InsertShapeAtFront(MakeShape(SHAPE_LINE, {{5, 5}, {115, 70}}, FILL_EMPTY, 0, RGB(0, 128, 255)));
    AddTurned(doc, MakeShape(SHAPE_ELLIPSE, {{15, 50}, {35, 50}, {35, 80}, {15, 80}}, FILL_EMPTY, 0, RGB(64, 64, 64)),
              30.0);
}

/// What is hard at a seam: 1-pixel outlines along and across it at pixel centres and
/// edges, wide outlines, a concave textured star whose stencil fill spans four tiles, a
/// shape partly off the canvas and one whose point is not a number.
void Seams(CZarvoDoc& doc) {
    // 96 and 80 are both multiples of 16, so for the 16-pixel case the seams fall on the same
    // coordinates whichever edge they are counted from. With 5-pixel tiles, 19 tiles cover 95
    // columns and one column is left over.
    SetPaper(doc, 96, 80, RGB(250, 250, 250), false);
    doc.InsertShapeAtFront(MakeShape(SHAPE_LINE, {{0, 16}, {96, 16}}, FILL_EMPTY, 0, RGB(255, 0, 0)));
    // x = 15.5 is the centre of column 15, the last column before the seam at 16. The line above
    // lies exactly on the seam at y = 16.
    doc.InsertShapeAtFront(MakeShape(SHAPE_LINE, {{15.5f, 0}, {15.5f, 80}}, FILL_EMPTY, 0, RGB(0, 0, 255)));
    // It drifts one unit sideways over 79, so the step from one pixel column to the next falls
    // somewhere inside a tile and has to fall on the same row in both images.
    doc.InsertShapeAtFront(MakeShape(SHAPE_LINE, {{32, 0.5f}, {33, 79.5f}}, FILL_EMPTY, 0, RGB(0, 160, 0)));
    doc.InsertShapeAtFront(MakeShape(SHAPE_POLYLINE, {{2, 30}, {47.5f, 33}, {49, 62}, {90, 47}}, FILL_EMPTY, 0,
                                   RGB(90, 0, 90), 7.0f));
    doc.InsertShapeAtFront(MakeShape(SHAPE_POLYGON, {{48, 70}, {35, 20}, {75, 52}, {22, 52}, {62, 20}}, FILL_TEXTURE,
                                   RGB(250, 120, 0), RGB(0, 0, 0), 2.0f));
    // Of this rectangle just x 0..20 and y 60..80 lie on the 96 x 80 canvas; the rest hangs over
    // the left edge and past y = 80.
    doc.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{-20, 60}, {20, 60}, {20, 100}, {-20, 100}}, FILL_SOLID,
                                   RGB(0, 200, 200), RGB(30, 30, 30), 3.0f));
    doc.InsertShapeAtFront(MakeShape(SHAPE_POLYLINE, {{10, 10}, {std::nanf(""), 40}, {80, 70}}, FILL_EMPTY, 0,
                                   RGB(0, 0, 0), 1.0f));
    // The box, 64..80 by 48..64, is exactly one cell of the 16-pixel grid, so a 5-wide outline
    // along it touches the neighbouring tiles.
    AddTurned(doc, MakeShape(SHAPE_ELLIPSE, {{64, 48}, {80, 48}, {80, 64}, {64, 64}}, FILL_SOLID, RGB(20, 20, 200),
                             RGB(200, 200, 20), 5.0f), 45.0);
}

/// Many shapes of every kind, style and width, seeded so every run draws the same.
void Seeded(CZarvoDoc& doc, int count) {
    SetPaper(doc, 1024, 768, RGB(255, 255, 255), false);
    std::uint64_t state = 19;
    // A linear congruential generator whose 64-bit product wraps by design. The result comes from
    // the high 31 bits, because the low bits of such a generator repeat after short periods. It
    // yields 0..n-1, so n must be positive. The state is shared by reference: adding or removing
    // one call changes the shapes that follow.
    auto below = [&](int n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((state >> 33) % std::uint64_t(n));
    };
    for (int i = 0; i < count; ++i) {
        // Relies on the five kinds having consecutive codes from SHAPE_LINE on.
        const int kind = SHAPE_LINE + below(5);
        // x runs from -40 to 1059.75 and y from -40 to 799.75 on a 1024 x 768 canvas, so some
        // shapes are cut by an edge or miss the canvas. The quarter steps put points on pixel
        // edges, on centres and between them.
        const float x = float(below(1100) - 40) + float(below(4)) * 0.25f;
        const float y = float(below(840) - 40) + float(below(4)) * 0.25f;
        const float w = float(2 + below(60));
        const float h = float(2 + below(60));
        std::vector<CPointF> points;
        if (kind == SHAPE_LINE) {
            points = {{x, y}, {x + w, y + h}};
        } else if (kind == SHAPE_POLYLINE || kind == SHAPE_POLYGON) {
            // The fourth point is the exact midpoint between the third and the first. A polygon
            // thus gets a redundant vertex on its closing edge, and a polyline ends halfway back
            // to its start.
            points = {{x, y}, {x + w, y + h / 3}, {x + w / 2, y + h}, {x + w / 4, y + h / 2}};
        } else {
            points = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        }
        const int fill = kind == SHAPE_LINE || kind == SHAPE_POLYLINE ? FILL_EMPTY : below(3);
        // One shape in four draws a width from 1 to 8; the others keep the 1-pixel outline.
        const float width = below(4) == 0 ? float(1 + below(8)) : 1.0f;
        ShapePtr shape = MakeShape(kind, points, fill, RGB(below(256), below(256), below(256)),
                                   RGB(below(256), below(256), below(256)), width);
        if (kind == SHAPE_ELLIPSE) shape->m_dAngle = double(below(360));
        doc.InsertShapeAtFront(shape);
    }
}

struct TiledCase {
    const char* name;
    std::function<void(CZarvoDoc&)> fill;
    double scale;
    int tileSize;
    int workers;
};

class TiledImage : public ::testing::TestWithParam<TiledCase> {
protected:
    ScriptedServices services;
};

TEST_P(TiledImage, IsByteForByteTheOneContextImage) {
    const TiledCase& c = GetParam();
    CZarvoDoc doc;
    c.fill(doc);
    DrawingPixels one;
    // A fatal failure inside a helper returns from that helper alone; the wrapper ends the test
    // too, before an unfinished image serves as the reference.
    ASSERT_NO_FATAL_FAILURE(RenderOneContextImage(doc, c.scale, one));

    const CTiledImage tiles(doc, c.scale, c.tileSize);
    DrawingPixels tiled;
    // The factory captures nothing, so calls from several workers share no state through it, and
    // each call returns a binding of its own in the size asked for.
    const bool drawn = tiles.Render(c.workers, [](int w, int h) -> std::unique_ptr<IGLBinding> {
        return std::make_unique<COffscreenGLBinding>(w, h);
    }, tiled);
    ASSERT_TRUE(drawn);
    // Sizes are asserted, not just expected, because the loop below indexes the reference image
    // with offsets taken from the tiled one.
    ASSERT_EQ(tiled.width, one.width);
    ASSERT_EQ(tiled.height, one.height);
    EXPECT_EQ(tiled.opaque, one.opaque);
    ASSERT_EQ(tiled.rgba.size(), one.rgba.size());
    std::size_t differing = 0, first = tiled.rgba.size();
    for (std::size_t i = 0; i < tiled.rgba.size(); i += 4) {
        // Compares one pixel, four bytes, at a time. The first mismatch is kept as a pixel index:
        // at width 96, index 200 is reported as x 8, row 2.
        if (std::equal(&tiled.rgba[i], &tiled.rgba[i + 4], &one.rgba[i])) continue;
        if (differing++ == 0) first = i / 4;
    }
    EXPECT_EQ(differing, 0u) << "first at x " << first % std::size_t(one.width) << ", row "
                             << first / std::size_t(one.width);
}

// The three numbers closing each case are scale, tile size and workers. Sizes 7, 5 and 100 do not
// divide their images evenly, 1 makes every pixel a tile, and 4096 exceeds the whole 96 x 80
// image.
INSTANTIATE_TEST_SUITE_P(
    Drawings, TiledImage,
    ::testing::Values(
        TiledCase{"ExportRedWithBlueTopLeft",
                  [](CZarvoDoc& d) {
                      SetPaper(d, 64, 48, RGB(255, 0, 0), false);
                      d.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE, {{4, 30}, {20, 30}, {20, 44}, {4, 44}}, FILL_SOLID,
                                                   RGB(0, 0, 255), RGB(0, 0, 255)));
                  },
                  1.0, 16, 3},
        TiledCase{"ExportClearPaper", [](CZarvoDoc& d) { SetPaper(d, 32, 24, RGB(255, 0, 0), true); }, 1.0, 7, 2},
        TiledCase{"ExportSquareOnClear",
                  [](CZarvoDoc& d) {
                      SetPaper(d, 40, 30, 0, true);
                      // The square reaches from 10.5 to 20.5, so with 8-pixel tiles the seam at 16
                      // runs through it both ways.
                      d.InsertShapeAtFront(MakeShape(SHAPE_RECTANGLE,
                                                   {{10.5f, 10.5f}, {20.5f, 10.5f}, {20.5f, 20.5f}, {10.5f, 20.5f}},
                                                   FILL_SOLID, RGB(0, 255, 0), RGB(0, 255, 0)));
                  },
                  1.0, 8, 4},
        TiledCase{"ExportEveryKind", [](CZarvoDoc& d) { EveryKind(d, false); }, 1.0, 16, 3},
        TiledCase{"ExportEveryKindClear", [](CZarvoDoc& d) { EveryKind(d, true); }, 1.0, 7, 5},
        TiledCase{"EveryKindAtTwice", [](CZarvoDoc& d) { EveryKind(d, false); }, 2.0, 64, 3},
        TiledCase{"EveryKindPixelTiles", [](CZarvoDoc& d) { EveryKind(d, false); }, 1.0, 1, 4},
        TiledCase{"Seams", Seams, 1.0, 16, 4},
        TiledCase{"SeamsOddTiles", Seams, 1.0, 5, 3},
        TiledCase{"SeamsOneTile", Seams, 1.0, 4096, 2},
        TiledCase{"SeamsAtAThird", Seams, 1.0 / 3.0, 9, 2},
        TiledCase{"Seeded10000", [](CZarvoDoc& d) { Seeded(d, 10000); }, 1.0, 256, 4},
        TiledCase{"Seeded10000OddTiles", [](CZarvoDoc& d) { Seeded(d, 10000); }, 1.0, 100, 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
