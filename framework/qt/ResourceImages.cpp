/*
 * Draws the program's pictures with QPainter instead of loading them. Tool bar buttons are painted
 * directly in pixels, while the two icons are painted on a 32-unit grid and scaled, so one set of
 * coordinates serves every size. ToolButton and Icon keep their results in function-local caches
 * and return shared copies; IconImage draws afresh at each call. The caches have no lock and hold
 * pixmaps, so both methods belong on the GUI thread.
 */
#include "framework/qt/ResourceImages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include "resources/ResourceIds.h"

namespace {

constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 15;
constexpr int kIconSmall = 16;
constexpr int kIconLarge = 32;
constexpr int kIconHuge = 64;
/// Icons are drawn on a grid of 32 x 32 units, scaled to the size asked for; the installed
/// SVG icon uses the same grid as its view box.
constexpr double kIconGrid = 32.0;

const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kFolder(230, 190, 60);
const QColor kBlue(40, 90, 190);
const QColor kRed(200, 50, 40);
const QColor kGreen(40, 140, 60);

// Draws a sheet with its top right corner folded. The fold is 35% of the width: a page 9 wide from
// x 3.5 to 12.5 has a fold of 3.15 and its top edge ends at 9.35. Pen and brush are left changed,
// so callers set their own afterwards.
void Page(QPainter& p, const QRectF& r) {
    const qreal fold = r.width() * 0.35;
    QPolygonF outline{{r.left(), r.top()}, {r.right() - fold, r.top()}, {r.right(), r.top() + fold},
                      {r.right(), r.bottom()}, {r.left(), r.bottom()}};
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPolygon(outline);
    p.drawPolyline(QPolygonF{{r.right() - fold, r.top()}, {r.right() - fold, r.top() + fold}, {r.right(), r.top() + fold}});
}

// The two directions are mirror images about x = 8, the middle of the 16-pixel button, so each
// pair of x values adds up to 16: 12.5 and 3.5 for the tail, 2 and 14 for the tip. A change to one
// side needs the matching change to the other.
void Arrow(QPainter& p, bool toLeft) {
    QPainterPath path;
    path.moveTo(toLeft ? 12.5 : 3.5, 11.5);
    path.cubicTo(toLeft ? 13.5 : 2.5, 4.5, toLeft ? 7.5 : 8.5, 3.5, toLeft ? 4.5 : 11.5, 6.5);
    p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    const qreal x = toLeft ? 2.0 : 14.0;
    // Signed distance from the tip to the base of the arrowhead: 2 + 4.5 = 6.5 to the left, 14 -
    // 4.5 = 9.5 to the right.
    const qreal d = toLeft ? 4.5 : -4.5;
    p.drawPolygon(QPolygonF{{x, 8.5}, {x + d, 3.0}, {x + d, 9.5}});
}

// Coordinates are pixels of the 16 x 15 button. Many end in .5 because a pen one pixel wide is
// centred on its line: at x = 3.5 it fills the column from 3 to 4 instead of blurring over two.
// Later shapes cover earlier ones, so the order within a case matters.
void DrawButton(QPainter& p, unsigned command) {
    switch (command) {
    case ID_FILE_NEW: Page(p, QRectF(3.5, 1.5, 9, 12)); break;
    case ID_FILE_OPEN:
        p.setPen(QPen(kInk, 1));
        p.setBrush(kFolder.darker(115));
        p.drawRect(QRectF(1.5, 3.5, 12, 9));
        p.setBrush(kFolder);
        // The front flap comes after the back panel, so that it hides the lower part of it.
        p.drawPolygon(QPolygonF{{1.5, 12.5}, {4.5, 6.5}, {15.5, 6.5}, {12.5, 12.5}});
        break;
    case ID_FILE_SAVE:
        p.setPen(QPen(kInk, 1));
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 1.5, 12, 12));
        p.setBrush(kPaper);
        p.drawRect(QRectF(4.5, 1.5, 6, 4));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(3.5, 8.5, 8, 5));
        break;
    case ID_EDIT_CUT:
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(4.5, 1.5), QPointF(10, 9.5));
        p.drawLine(QPointF(11.5, 1.5), QPointF(6, 9.5));
        p.setPen(QPen(kRed, 1.5));
        p.drawEllipse(QRectF(2, 9.5, 4, 4));
        p.drawEllipse(QRectF(10, 9.5, 4, 4));
        break;
    case ID_EDIT_COPY:
        Page(p, QRectF(1.5, 1.5, 8, 9));
        // The second page is filled with paper colour and hides the corner of the first where they
        // overlap.
        Page(p, QRectF(6.5, 4.5, 8, 9));
        break;
    case ID_EDIT_PASTE:
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(170, 120, 60));
        p.drawRect(QRectF(1.5, 2.5, 10, 11));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 1.5, 4, 2));
        Page(p, QRectF(7.5, 5.5, 7, 8));
        break;
    case ID_EDIT_UNDO: Arrow(p, true); break;
    case ID_EDIT_REDO: Arrow(p, false); break;
    case ID_APP_ABOUT: {
        p.setPen(QPen(kBlue.darker(130), 1));
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(1.5, 1, 13, 13));
        QFont f = p.font();
        f.setBold(true);
        // A size in pixels keeps the question mark fitted to the 13 x 13 circle whatever the
        // screen's resolution.
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(kPaper);
        p.drawText(QRectF(1.5, 1, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case ID_TOOL_SELECT:
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawPolygon(QPolygonF{{4.5, 1.5}, {4.5, 12.5}, {7, 10}, {9, 14}, {10.5, 13}, {8.5, 9.5}, {12, 9.5}});
        break;
    case ID_TOOL_LINE:
        p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2, 13), QPointF(14, 2));
        break;
    case ID_TOOL_POLYLINE:
        p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF{{1.5, 12}, {5, 3}, {9, 11}, {14.5, 2.5}});
        break;
    case ID_TOOL_RECTANGLE:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2, 3, 12, 9));
        break;
    case ID_TOOL_POLYGON:
        p.setPen(QPen(kInk, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF{{8, 1.5}, {14.5, 6}, {12, 13.5}, {4, 13.5}, {1.5, 6}});
        break;
    case ID_TOOL_ELLIPSE:
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 3, 13, 9));
        break;
    default: break;
    }
}

QPixmap ButtonPixmap(unsigned command) {
    QPixmap pm(kButtonWidth, kButtonHeight);
    // A new pixmap has undefined content, so it must be cleared before shapes are drawn over only
    // part of it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    DrawButton(p, command);
    return pm;
}

}  // namespace

/// A canvas with a rectangle, an ellipse and a line; the document icon puts it on a page.
QImage CResourceImages::IconImage(unsigned id, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (id != IDR_MAINFRAME && id != IDR_ZARVOTYPE) return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on one unit is size / 32 pixels: 0.5 for a 16-pixel icon and 2 for a 64-pixel one.
    // Pen widths scale as well, so the proportions stay the same.
    p.scale(size / kIconGrid, size / kIconGrid);
    if (id == IDR_ZARVOTYPE) {
        Page(p, QRectF(4.5, 1.5, 23, 29));
        p.setPen(QPen(kBlue, 2));
        p.setBrush(kBlue.lighter(160));
        p.drawRect(QRectF(8, 12, 10, 8));
        p.setPen(QPen(kRed, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(13, 17, 11, 9));
        return image;
    }
    // What follows is the application icon, as the document icon has already returned. The ellipse
    // overlaps the rectangle and the line crosses both, so the drawing order shows.
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(250, 250, 245));
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 4, 4);
    p.setPen(QPen(kBlue, 2.5));
    p.setBrush(kBlue.lighter(165));
    p.drawRect(QRectF(5, 6, 13, 11));
    p.setPen(QPen(kRed, 2.5));
    p.setBrush(kRed.lighter(170));
    p.drawEllipse(QRectF(12, 13, 15, 12));
    p.setPen(QPen(kGreen, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 27), QPointF(27, 5));
    return image;
}

QIcon CResourceImages::ToolButton(unsigned command) {
    static QHash<unsigned, QIcon> cache;
    auto it = cache.find(command);
    // The button is drawn at the first request for its command; later requests find it in the
    // cache.
    if (it == cache.end()) it = cache.insert(command, QIcon(ButtonPixmap(command)));
    return *it;
}

QIcon CResourceImages::Icon(unsigned id) {
    // Unknown ids leave before the cache, so they get a null icon and add no entry.
    if (id != IDR_MAINFRAME && id != IDR_ZARVOTYPE) return QIcon();
    static QHash<unsigned, QIcon> cache;
    auto it = cache.find(id);
    if (it == cache.end()) {
        QIcon icon;
        // Each size is drawn separately rather than scaled from one bitmap, which keeps the lines
        // sharp; QIcon picks the size that suits the place.
        for (int size : {kIconSmall, kIconLarge, kIconHuge}) icon.addPixmap(QPixmap::fromImage(IconImage(id, size)));
        it = cache.insert(id, icon);
    }
    return *it;
}
