/*
 * Turns copied shapes into pictures for other programs. MakeSelectionDrawing builds a temporary
 * drawing cut to the shapes' bounds, and SelectionSvg and SelectionPng each pass such a drawing to
 * the exporter for their format. RegisterClipboardPictures hands both functions to the clipboard
 * under their MIME types.
 */
#include "app/ClipboardPictures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/DrawingExport.h"
#include "app/SvgExport.h"
#include "document/ZarvoDoc.h"
#include "editing/ShapeClipboard.h"
#include "shapes/ShapeFactory.h"
#include "view/DrawingImage.h"

namespace {

/// A picture larger than this on a side is not offered: it would cost more to make than
/// any program pasting it could use.
constexpr int kMaxPictureSide = 8192;

}  // namespace

void MakeSelectionDrawing(const CShapeList& shapes, CZarvoDoc& out) {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    float halfWidth = 0.0f;
    for (const ShapePtr& shape : shapes) {
        for (const CPointF& v : shape->m_vertices) {
            // Infinite or NaN coordinates would spoil the box. With no finite vertex at all, minX
            // stays above maxX, which the test below takes for an empty selection.
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
            minX = std::min(minX, v.x);
            minY = std::min(minY, v.y);
            maxX = std::max(maxX, v.x);
            maxY = std::max(maxY, v.y);
        }
        halfWidth = std::max(halfWidth, shape->m_fLineWidth / 2.0f);
    }
    out.RemoveShapes(out.Order());
    out.SetBackground(out.m_crBackground, true);
    if (minX > maxX) {
        out.SetCanvas(1, 1);
        return;
    }
    // Whole canvas units, so the copies move by whole pixels and draw as they did; the
    // outline's half width and a pixel of room keep the edges inside.
    const double left = std::floor(double(minX) - halfWidth) - 1;
    const double bottom = std::floor(double(minY) - halfWidth) - 1;
    // Vertices from x 10.5 to 20 under a 3-unit outline give left 8 and right 23, so a canvas 15
    // wide and a dx of -8.
    const double right = std::ceil(double(maxX) + halfWidth) + 1;
    const double top = std::ceil(double(maxY) + halfWidth) + 1;
    out.SetCanvas(std::int32_t(std::clamp(right - left, 1.0, double(kMaxPictureSide))),
                  std::int32_t(std::clamp(top - bottom, 1.0, double(kMaxPictureSide))));
    // The clamp comes before the cast, since converting a double outside int's range is undefined.
    const int dx = int(std::clamp(-left, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    const int dy = int(std::clamp(-bottom, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    std::vector<ShapePtr> copies;
    for (const ShapePtr& shape : shapes) {
        // Copies are moved, so the caller's shapes keep their place; a kind the factory returns
        // null for is dropped.
        ShapePtr copy = CreateShape(shape->m_nKind, shape.get());
        if (!copy) continue;
        copy->Move(dx, dy);
        copies.push_back(std::move(copy));
    }
    out.InsertShapesAtFront(copies);
}

std::vector<std::uint8_t> SelectionSvg(const CShapeList& shapes) {
    CZarvoDoc drawing;
    MakeSelectionDrawing(shapes, drawing);
    const std::string svg = DrawingToSvg(drawing);
    return {svg.begin(), svg.end()};
}

// Either failing step gives an empty vector; the problem text is discarded.
std::vector<std::uint8_t> SelectionPng(const CShapeList& shapes) {
    CZarvoDoc drawing;
    MakeSelectionDrawing(shapes, drawing);
    DrawingPixels pixels;
    std::string problem;
    std::vector<std::uint8_t> png;
    if (!RenderDrawingOffscreen(drawing, 1.0, pixels, problem) || !EncodePng(pixels, png, problem)) return {};
    return png;
}

void RegisterClipboardPictures() {
    SetClipboardPictureForms({{"image/svg+xml", SelectionSvg}, {"image/png", SelectionPng}});
}
