/*
 * Paints a drawing into an in-memory PDF page with Qt and hands back the bytes; without
 * ZARVO_WITH_GUI, stubs report that PDF is unavailable. The background goes down first, then each
 * shape's outline is turned into one path that is filled and afterwards stroked. All painting is
 * in canvas units, because a single transform set before it applies the scale and turns y upward.
 * The output vector is written only after the painter has finished, so a failure leaves it
 * untouched.
 */
#include "app/PdfExport.h"

#ifdef ZARVO_WITH_GUI
#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#endif

#include "document/ZarvoDoc.h"
#include "resources/Resources.h"
#include "shapes/EllipseShape.h"
#include "shapes/ShapeDraw.h"

#ifdef ZARVO_WITH_GUI
namespace {

constexpr int kPdfDpi = 96;
constexpr double kPointsPerInch = 72.0;
constexpr int kPatternBytesPerPixel = 3;
constexpr int kPatternRowAlignment = 4;
constexpr int kFullByte = 255;
/// SVG's default miter limit, so that corners look as in the SVG export.
constexpr double kMiterLimit = 4.0;

QColor Colour(COLORREF c, double opacity = 1.0) {
    QColor colour(GetRValue(c), GetGValue(c), GetBValue(c));
    colour.setAlphaF(float(opacity));
    return colour;
}

/// The program's pattern tinted by `fill`, as the canvas's texture environment tints it;
/// row 0 is the pattern's bottom row, which the canvas puts at its bottom edge.
QImage Tile(COLORREF fill, const BitmapResource& bitmap) {
    QImage tile(bitmap.width, bitmap.height, QImage::Format_RGB32);
    // Stored rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes of pixels
    // and a stride of 16.
    const int stride =
        (bitmap.width * kPatternBytesPerPixel + kPatternRowAlignment - 1) / kPatternRowAlignment * kPatternRowAlignment;
    for (int row = 0; row < bitmap.height; ++row)
        for (int col = 0; col < bitmap.width; ++col) {
            // The third byte of the pixel stands for the whole texel, which suits a grey pattern
            // with equal channels.
            const int texel = bitmap.bits[std::size_t(row) * std::size_t(stride) +
                                          std::size_t(col) * kPatternBytesPerPixel + 2];
            // A fill channel of 200 under a texel of 128 gives 100.39, stored as 100; a texel of
            // 255 keeps the fill colour.
            auto channel = [texel](int byte) { return int(std::lround(double(byte) * texel / kFullByte)); };
            tile.setPixel(col, row, qRgb(channel(GetRValue(fill)), channel(GetGValue(fill)), channel(GetBValue(fill))));
        }
    return tile;
}

QPainterPath PathOf(const CShape& shape, bool& closed) {
    const auto* ellipse = dynamic_cast<const CEllipseShape*>(&shape);
    std::vector<CPointF> points =
        ellipse ? EllipseOutline(*ellipse) : std::vector<CPointF>(shape.m_vertices.begin(), shape.m_vertices.end());
    // An ellipse is closed whatever its flag says, since its outline is a polygon made from the
    // frame.
    closed = ellipse || shape.m_bClosed;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0) path.moveTo(points[i].x, points[i].y);
        else path.lineTo(points[i].x, points[i].y);
    }
    // Closing gives the last corner a mitred join; an open path keeps two flat ends, though
    // filling still closes it implicitly.
    if (closed) path.closeSubpath();
    return path;
}

}  // namespace

bool PdfAvailable() { return true; }

bool DrawingToPdf(const CZarvoDoc& doc, const PdfOptions& options, std::vector<std::uint8_t>& pdf,
                  std::string& problem) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    const double width = doc.m_nWidth * options.scale;
    const double height = doc.m_nHeight * options.scale;
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Zarvo"));
        writer.setResolution(kPdfDpi);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // At 96 dots per inch a pixel is 0.75 points, so a page 800 pixels wide is 600 points.
        const double toPoints = kPointsPerInch / kPdfDpi;
        // The size has to be set before the painter begins, or it would not apply to the first
        // page.
        if (!writer.setPageSize(QPageSize(QSizeF(width * toPoints, height * toPoints), QPageSize::Point, QString(),
                                          QPageSize::ExactMatch))) {
            problem = "the PDF page cannot have that size";
            return false;
        }
        QPainter painter;
        if (!painter.begin(&writer)) {
            problem = "the PDF could not be started";
            return false;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        // Canvas y grows upward from the bottom edge.
        painter.setTransform(QTransform(options.scale, 0, 0, -options.scale, 0, height));
        const QRectF canvas(0, 0, doc.m_nWidth, doc.m_nHeight);
        // A transparent background paints nothing at all.
        if (options.background) {
            // A background given in the options replaces the drawing's own, even a transparent
            // one; zero opacity paints nothing.
            if (options.backgroundOpacity > 0) painter.fillRect(canvas, Colour(*options.background, options.backgroundOpacity));
        } else if (!doc.m_bTransparent) {
            painter.fillRect(canvas, Colour(doc.m_crBackground));
        }
        BitmapResource pattern;
        const bool havePattern = LoadBitmapResource(IDB_PATTERN, pattern) && pattern.width > 0 && pattern.height > 0;
        // Later painting covers earlier, so walking the list backwards leaves its first shape on
        // top.
        for (auto it = doc.m_shapes.rbegin(); it != doc.m_shapes.rend(); ++it) {
            const CShape& shape = **it;
            bool closed = false;
            const QPainterPath path = PathOf(shape, closed);
            if (shape.m_nFillStyle == FILL_SOLID || (shape.m_nFillStyle == FILL_TEXTURE && !havePattern))
                painter.fillPath(path, Colour(shape.m_crFill));
            else if (shape.m_nFillStyle == FILL_TEXTURE)
                painter.fillPath(path, QBrush(Tile(shape.m_crFill, pattern)));
            QPen pen(Colour(shape.m_crBorder), shape.m_fLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setMiterLimit(kMiterLimit);
            painter.strokePath(path, pen);
        }
        // Ending the painter completes the document in the buffer, which must happen before the
        // bytes are copied out.
        painter.end();
    }
    pdf.assign(data.begin(), data.end());
    return true;
}

#else

bool PdfAvailable() { return false; }

bool DrawingToPdf(const CZarvoDoc&, const PdfOptions&, std::vector<std::uint8_t>&, std::string& problem) {
    problem = "this build of Zarvo writes no PDF; it was built without Qt";
    return false;
}

#endif
