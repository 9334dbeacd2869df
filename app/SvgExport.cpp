#include "app/SvgExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "document/ZarvoDoc.h"
#include "resources/Resources.h"
#include "shapes/EllipseShape.h"
#include "shapes/ShapeDraw.h"

namespace {

constexpr int kPatternBytesPerPixel = 3;
constexpr int kPatternRowAlignment = 4;
constexpr int kFullByte = 255;
constexpr int kNumberChars = 32;
/// Generous text of one point ("1234.567,678.25 ") and of an element without its points:
/// a guess too small would double the whole text at the end.
constexpr std::size_t kApproxPointText = 24;
constexpr std::size_t kApproxElementText = 112;

/// The shortest text that reads back as the same float. A value that is not finite
/// would make the file unreadable, so it is written as 0.
std::string Number(float value) {
    if (!std::isfinite(value)) return "0";
    char text[kNumberChars];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string Number(int value) { return std::to_string(value); }

std::string Colour(COLORREF c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

std::string PatternId(COLORREF fill) { return "texture-" + Colour(fill).substr(1); }

/// The tint the view's texture environment gives: each channel of the fill colour times
/// the pattern's texel, rounded.
COLORREF Tinted(COLORREF fill, int texel) {
    auto channel = [texel](int byte) { return std::uint8_t(std::lround(double(byte) * double(texel) / kFullByte)); };
    return RGB(channel(GetRValue(fill)), channel(GetGValue(fill)), channel(GetBValue(fill)));
}

/// One <pattern> tile per fill colour: the program's pattern at one unit per texel,
/// anchored at the canvas's bottom-left corner as the view anchors it, each row as runs
/// of equal texels.
std::string PatternFor(COLORREF fill, const BitmapResource& bitmap, int canvasHeight) {
    std::string out = "<pattern id=\"" + PatternId(fill) + "\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"" +
                      Number(canvasHeight) + "\" width=\"" + Number(bitmap.width) + "\" height=\"" +
                      Number(bitmap.height) + "\">\n";
    const int stride =
        (bitmap.width * kPatternBytesPerPixel + kPatternRowAlignment - 1) / kPatternRowAlignment * kPatternRowAlignment;
    auto texel = [&](int storedRow, int col) {
        // Grey patterns have equal channels; the red byte stands for the texel.
        return int(bitmap.bits[std::size_t(storedRow) * std::size_t(stride) +
                               std::size_t(col) * kPatternBytesPerPixel + 2]);
    };
    for (int row = 0; row < bitmap.height; ++row) {
        // Rows are stored from the bottom of the picture; the tile is written from its top.
        const int stored = bitmap.height - 1 - row;
        for (int col = 0; col < bitmap.width;) {
            const int value = texel(stored, col);
            int end = col + 1;
            while (end < bitmap.width && texel(stored, end) == value) ++end;
            out += "  <rect x=\"" + Number(col) + "\" y=\"" + Number(row) + "\" width=\"" + Number(end - col) +
                   "\" height=\"1\" fill=\"" + Colour(Tinted(fill, value)) + "\"/>\n";
            col = end;
        }
    }
    return out + "</pattern>\n";
}

bool IsFilled(const CShape& shape) { return shape.m_nFillStyle == FILL_SOLID || shape.m_nFillStyle == FILL_TEXTURE; }

/// About how many points DrawnPoints gives, without making them.
std::size_t ApproxPointCount(const CShape& shape) {
    if (const auto* ellipse = dynamic_cast<const CEllipseShape*>(&shape))
        return std::size_t(std::clamp(ellipse->m_nSegments, 0, kMaxEllipseSegments));
    return std::size_t(shape.m_vertices.GetCount()) + 1;
}

/// The points the canvas draws for a shape, in canvas coordinates.
std::vector<CPointF> DrawnPoints(const CShape& shape) {
    if (const auto* ellipse = dynamic_cast<const CEllipseShape*>(&shape)) return EllipseOutline(*ellipse);
    std::vector<CPointF> points(shape.m_vertices.begin(), shape.m_vertices.end());
    if (shape.m_bTracking) points.push_back(shape.m_ptTrack);
    return points;
}

std::string ShapeElement(const CShape& shape, int canvasHeight, bool texturePainted) {
    // The ellipse is always closed; other kinds follow their closed flag. An open figure
    // with a fill is filled as if closed, in SVG as in OpenGL.
    const bool closed = shape.m_bClosed || dynamic_cast<const CEllipseShape*>(&shape) != nullptr;
    std::string points;
    for (const CPointF& p : DrawnPoints(shape)) {
        if (!points.empty()) points += ' ';
        points += Number(p.x) + "," + Number(float(canvasHeight) - p.y);
    }
    std::string fill = "none";
    if (shape.m_nFillStyle == FILL_SOLID || (shape.m_nFillStyle == FILL_TEXTURE && !texturePainted))
        fill = Colour(shape.m_crFill);
    else if (shape.m_nFillStyle == FILL_TEXTURE)
        fill = "url(#" + PatternId(shape.m_crFill) + ")";
    std::string out = std::string("<") + (closed ? "polygon" : "polyline") + " points=\"" + points + "\" fill=\"" +
                      fill + "\"";
    if (IsFilled(shape)) out += " fill-rule=\"evenodd\"";
    out += " stroke=\"" + Colour(shape.m_crBorder) + "\" stroke-width=\"" + Number(shape.m_fLineWidth) + "\"/>\n";
    return out;
}

}  // namespace

std::string DrawingToSvg(const CZarvoDoc& doc) {
    const int width = doc.m_nWidth;
    const int height = doc.m_nHeight;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
                      Number(width) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " +
                      Number(height) + "\">\n";

    BitmapResource pattern;
    const bool havePattern = LoadBitmapResource(IDB_PATTERN, pattern) && pattern.width > 0 && pattern.height > 0;
    std::map<COLORREF, bool> tints;
    for (const ShapePtr& shape : doc.m_shapes)
        if (shape->m_nFillStyle == FILL_TEXTURE) tints[shape->m_crFill] = true;
    if (havePattern && !tints.empty()) {
        out += "<defs>\n";
        for (const auto& [fill, used] : tints) out += PatternFor(fill, pattern, height);
        out += "</defs>\n";
    }
    // A transparent background is no element at all.
    if (!doc.m_bTransparent)
        out += "<rect x=\"0\" y=\"0\" width=\"" + Number(width) + "\" height=\"" + Number(height) + "\" fill=\"" +
               Colour(doc.m_crBackground) + "\"/>\n";
    // Room for every element at once, so the text is not copied as it grows.
    std::size_t points = 0;
    for (const ShapePtr& shape : doc.m_shapes) points += ApproxPointCount(*shape);
    out.reserve(out.size() + points * kApproxPointText + std::size_t(doc.m_shapes.GetCount()) * kApproxElementText);
    for (auto it = doc.m_shapes.rbegin(); it != doc.m_shapes.rend(); ++it)
        out += ShapeElement(**it, height, havePattern);
    out += "</svg>\n";
    return out;
}
