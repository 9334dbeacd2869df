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
constexpr int kNumberChars = 64;
constexpr double kPi = 3.14159265358979323846;
/// Generous text of one point ("1234.567,678.25 ") and of an element without its points:
/// a guess too small would double the whole text at the end.
constexpr std::size_t kApproxPointText = 24;
constexpr std::size_t kApproxElementText = 112;
/// The frame of an ellipse is its four corners.
constexpr int kEllipseCorners = 4;
/// How far, in pixels, the canvas's chords of an ellipse may stray from the curve for the
/// SVG to write the curve itself; a coarser ellipse is written as the canvas's polygon.
constexpr double kEllipseChordSlack = 0.25;
/// Decimal places a flipped y may carry exactly; past them the flip is done in double.
constexpr int kMaxExactPlaces = 30;
/// The outline width every element has unless it says otherwise.
constexpr float kDefaultStrokeWidth = 1.0f;

__extension__ typedef __int128 Int128;

/// The shortest text that reads back as the same float.
std::string Number(float value) {
    char text[kNumberChars];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

/// A value computed in double, written as the float it stands for when it is one, and
/// otherwise with the fewest digits that read back as the same double.
std::string Number(double value) {
    const float single = float(value);
    if (double(single) == value) return Number(single);
    char text[kNumberChars];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string Number(int value) { return std::to_string(value); }

/// `height - y` for a y the file holds as a float: the shortest decimal that reads back
/// as y, subtracted from the height in exact decimal arithmetic. Read back and flipped
/// again, it gives y itself: y = 1e-6 on a 2048 canvas is 2047.999999, not 2048.
std::string FlippedY(float y, int height) {
    char text[kNumberChars];
    const auto result = std::to_chars(text, text + sizeof text, y, std::chars_format::scientific);
    // "-d.ddde+XX": the digits as one integer m and the power of ten of its last digit.
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) ++p;
    Int128 m = 0;
    int digits = 0;
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (*p == '.') continue;
        m = m * 10 + (*p - '0');
        ++digits;
    }
    int exponent = 0;
    if (p < result.ptr) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, exponent);
    int places = digits - 1 - exponent;  // decimal places of y
    if (places > kMaxExactPlaces) return Number(double(height) - double(y));
    for (; places < 0; ++places) m *= 10;
    Int128 scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    Int128 r = Int128(height) * scale - (negative ? -m : m);
    std::string out;
    const bool below = r < 0;
    if (below) r = -r;
    // Digits from the last; the point goes after `places` of them, trailing zeros drop.
    std::string reversed;
    for (int i = 0; r > 0 || i <= places; ++i) {
        reversed += char('0' + int(r % 10));
        r /= 10;
        if (i + 1 == places) reversed += '.';
    }
    std::string number(reversed.rbegin(), reversed.rend());
    if (places > 0) {
        while (number.back() == '0') number.pop_back();
        if (number.back() == '.') number.pop_back();
    }
    if (number.empty()) number = "0";
    if (below && number != "0") number.insert(number.begin(), '-');
    return number;
}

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

/// About how many points an element of the shape lists, without making them.
std::size_t ApproxPointCount(const CShape& shape) {
    if (dynamic_cast<const CEllipseShape*>(&shape)) return kEllipseCorners;
    return std::size_t(shape.m_vertices.GetCount()) + 1;
}

/// The fill and outline paint of an element, after its geometry.
std::string Paint(const CShape& shape, bool texturePainted, bool withFill, bool withStroke) {
    std::string fill = "none";
    if (withFill) {
        if (shape.m_nFillStyle == FILL_SOLID || (shape.m_nFillStyle == FILL_TEXTURE && !texturePainted))
            fill = Colour(shape.m_crFill);
        else if (shape.m_nFillStyle == FILL_TEXTURE)
            fill = "url(#" + PatternId(shape.m_crFill) + ")";
    }
    std::string out = " fill=\"" + fill + "\"";
    if (!withStroke) return out + " stroke=\"none\"";
    out += " stroke=\"" + Colour(shape.m_crBorder) + "\"";
    if (shape.m_fLineWidth != kDefaultStrokeWidth) out += " stroke-width=\"" + Number(shape.m_fLineWidth) + "\"";
    return out;
}

class CSvgWriter {
public:
    CSvgWriter(std::string& out, int height, bool texturePainted)
        : m_out(out), m_nHeight(height), m_bTexturePainted(texturePainted) {}

    void Shape(const CShape& shape) {
        // A coordinate that is not a number has no picture in any output.
        if (!shape.IsDrawable()) return;
        if (const auto* ellipse = dynamic_cast<const CEllipseShape*>(&shape)) {
            Ellipse(*ellipse);
            return;
        }
        std::vector<CPointD> points;
        points.reserve(std::size_t(shape.m_vertices.GetCount()) + 1);
        for (const CPointF& p : shape.m_vertices) points.push_back({p.x, p.y});
        if (shape.m_bTracking) points.push_back({shape.m_ptTrack.x, shape.m_ptTrack.y});
        Figure(shape, points, shape.m_bClosed);
    }

private:
    static bool InBand(CPointD p) { return std::fabs(p.x) <= kDrawGuardBand && std::fabs(p.y) <= kDrawGuardBand; }

    std::string PointText(CPointD p, char separator) const {
        // Points that are the file's floats flip exactly; points made by cutting, in double.
        const float y = float(p.y);
        return Number(p.x) + separator +
               (double(y) == p.y ? FlippedY(y, m_nHeight) : Number(double(m_nHeight) - p.y));
    }

    void Points(const std::vector<CPointD>& points) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i > 0) m_out += ' ';
            m_out += PointText(points[i], ',');
        }
    }

    /// A polygon or polyline through `points`. A figure that reaches past the guard band
    /// is cut to it as the canvas cuts it.
    void Figure(const CShape& shape, const std::vector<CPointD>& points, bool closed) {
        const bool inBand = std::all_of(points.begin(), points.end(), InBand);
        if (inBand) {
            m_out += closed ? "<polygon points=\"" : "<polyline points=\"";
            Points(points);
            m_out += "\"" + Paint(shape, m_bTexturePainted, IsFilled(shape), true) + "/>\n";
            return;
        }
        // The cut figure runs along the band where the shape ran past it: far off the
        // canvas, so its outline there shows nowhere.
        if (closed || IsFilled(shape)) {
            m_out += "<polygon points=\"";
            Points(ClipFigureToGuardBand(points));
            m_out += "\"" + Paint(shape, m_bTexturePainted, IsFilled(shape), closed) + "/>\n";
            if (closed) return;
        }
        // An open outline: each segment cut on its own, and joined to the one before where
        // both kept their common point, so the joins stay mitred as on the canvas.
        std::string path;
        bool joinable = false;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            CPointD a = points[i], b = points[i + 1];
            const bool startKept = InBand(a);
            if (!ClipSegmentToGuardBand(a, b)) {
                joinable = false;
                continue;
            }
            if (!(joinable && startKept)) path += (path.empty() ? "M" : " M") + PointText(a, ' ');
            path += " L" + PointText(b, ' ');
            joinable = InBand(points[i + 1]);
        }
        if (path.empty()) return;
        m_out += "<path d=\"" + path + "\"" + Paint(shape, m_bTexturePainted, false, true) + "/>\n";
    }

    void Ellipse(const CEllipseShape& e) {
        if (e.m_vertices.GetCount() < kEllipseCorners) return;  // no frame: the canvas draws nothing
        const CPointF c0 = *e.m_vertices.GetAt(0);
        const CPointF c1 = *e.m_vertices.GetAt(1);
        const CPointF c2 = *e.m_vertices.GetAt(2);
        const CPointF c3 = *e.m_vertices.GetAt(3);
        const double a = std::hypot(double(c1.x) - c0.x, double(c1.y) - c0.y) * 0.5;
        const double b = std::hypot(double(c3.x) - c0.x, double(c3.y) - c0.y) * 0.5;
        const double cx = (double(c0.x) + c2.x) * 0.5;
        const double cy = (double(c0.y) + c2.y) * 0.5;
        const int segments = std::clamp(e.m_nSegments, 0, kMaxEllipseSegments);
        if (segments == 0) return;
        // The canvas draws the ellipse as a polygon of `segments` chords; when they keep
        // close to the curve, the curve is the same picture in a few bytes.
        const double sag = std::max(a, b) * (1.0 - std::cos(kPi / double(segments)));
        const double reach = a + b;
        const bool inBand = InBand({cx + reach, cy + reach}) && InBand({cx - reach, cy - reach});
        if (!(sag <= kEllipseChordSlack) || !inBand) {
            std::vector<CPointD> points;
            for (const CPointF& p : EllipseOutline(e)) points.push_back({p.x, p.y});
            Figure(e, points, true);
            return;
        }
        const std::string x = Number(cx);
        const std::string y = Number(double(m_nHeight) - cy);
        m_out += "<ellipse cx=\"" + x + "\" cy=\"" + y + "\" rx=\"" + Number(a) + "\" ry=\"" + Number(b) + "\"";
        // Counter-clockwise with y upward is clockwise with SVG's y downward.
        if (e.m_dAngle != 0.0) m_out += " transform=\"rotate(" + Number(-e.m_dAngle) + " " + x + " " + y + ")\"";
        m_out += Paint(e, m_bTexturePainted, IsFilled(e), true) + "/>\n";
    }

    std::string& m_out;
    int m_nHeight;
    bool m_bTexturePainted;
};

}  // namespace

std::string DrawingToSvg(const CZarvoDoc& doc) {
    const int width = doc.m_nWidth;
    const int height = doc.m_nHeight;
    // Without antialiasing a renderer paints the pixels whose centres are inside, as the
    // canvas does.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
                      Number(width) + "\" height=\"" + Number(height) + "\" viewBox=\"0 0 " + Number(width) + " " +
                      Number(height) + "\" shape-rendering=\"crispEdges\">\n";

    BitmapResource pattern;
    const bool havePattern = LoadBitmapResource(IDB_PATTERN, pattern) && pattern.width > 0 && pattern.height > 0;
    std::map<COLORREF, bool> tints;
    for (const ShapePtr& shape : doc.m_shapes)
        if (shape->m_nFillStyle == FILL_TEXTURE && shape->IsDrawable()) tints[shape->m_crFill] = true;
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
    // The canvas's rules for every shape, said once: even-odd fills, mitred joins up to
    // four widths, square-cut ends, one-unit outlines.
    out += "<g fill-rule=\"evenodd\" stroke-width=\"1\" stroke-linejoin=\"miter\" stroke-miterlimit=\"" +
           Number(float(kMitreLimit)) + "\" stroke-linecap=\"butt\">\n";
    CSvgWriter writer(out, height, havePattern);
    for (auto it = doc.m_shapes.rbegin(); it != doc.m_shapes.rend(); ++it) writer.Shape(**it);
    out += "</g>\n</svg>\n";
    return out;
}
