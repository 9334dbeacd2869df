// The editor reaching the whole canvas with real input: scrolling to the corners of the
// largest canvas, zoomed picking, the arrow keys, the status bar, the captions and the
// window commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <set>

#include "app/MainFrame.h"
#include "gui/ShellFixture.h"
#include "app/ZarvoApp.h"
#include "document/ZarvoDoc.h"
#include "framework/qt/MDIChildWnd.h"
#include "framework/qt/ViewScroller.h"
#include "framework/qt/ViewWidget.h"
#include "resources/Resources.h"
#include "shapes/ShapeFactory.h"
#include "view/ZarvoView.h"

namespace {

// One wheel notch as QWheelEvent counts it, in eighths of a degree: 120 is 15 degrees.
constexpr int kNotch = 120;

/// A rectangle record's box as the file holds it: the smallest and largest corner.
struct SavedBox {
    float x0, y0, x1, y1;
    // std::set needs an order; comparing field by field makes two boxes equivalent only when all
    // four coordinates match.
    friend bool operator<(const SavedBox& a, const SavedBox& b) {
        return std::tie(a.x0, a.y0, a.x1, a.y1) < std::tie(b.x0, b.y0, b.x1, b.y1);
    }
    // Exact float comparison is enough here, since the expected coordinates are whole numbers that
    // a float holds exactly.
    friend bool operator==(const SavedBox&, const SavedBox&) = default;
};
// Lets a failed comparison print the boxes as coordinates instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const SavedBox& b) {
    return os << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

class ScrollZoom : public Shell {
protected:
    void SetUp() override {
        Start();
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_frame
        // without checking it.
        ASSERT_NE(m_frame, nullptr);
    }

    // The script is queued before the command because the size dialog is modal and has to be
    // filled in while Command is still running. Callers check the result, as it is null when no
    // document is active.
    CZarvoDoc* NewDrawing(int width = 640, int height = 480) {
        ModalScript script;
        script.Then([=](QWidget* w) {
            TypeInto(w, IDC_DOC_WIDTH, QString::number(width));
            TypeInto(w, IDC_DOC_HEIGHT, QString::number(height));
            QTest::keyClick(w, Qt::Key_Return);
        });
        Command(ID_FILE_NEW);
        EXPECT_TRUE(script.Done());
        return ActiveDoc();
    }
    // The scroller is the parent of the view's widget. Null when no view is active or the parent
    // is of another type.
    CViewScroller* Scroller() const { return ActiveViewWidget() ? dynamic_cast<CViewScroller*>(ActiveViewWidget()->parentWidget()) : nullptr; }
    /// Where a canvas point is drawn in the view's window now.
    QPoint ClientOf(int x, int y) const {
        // Rounds down rather than towards zero, so points scrolled off to the left or top keep the
        // same spacing: -0.5 becomes -1, not 0. The result holds only for the present zoom and
        // scroll position and has to be asked for again after either changes.
        const CCanvasPoint c = ActiveView()->Transform().CanvasToClient({double(x), double(y)});
        return QPoint(int(std::floor(c.x)), int(std::floor(c.y)));
    }
    // A positive `delta` turns the wheel away from the user. The turn is sent as a vertical one
    // even with Shift held, so scrolling sideways depends on the view reading the modifier. The
    // idle pass and Settle let bars and layout catch up before the caller measures anything.
    void Wheel(QPoint at, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = ActiveViewWidget();
        QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        m_app->RunIdlePass();
        Settle();
    }
    // `buttons` are those held during the move: NoButton makes it a hover, LeftButton a drag. It
    // does not settle, so callers that depend on the follow-up work do that themselves.
    void Move(QPoint to, Qt::MouseButtons buttons) {
        QWidget* w = ActiveViewWidget();
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(w->mapToGlobal(to)), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    /// A press or release of the left button; unlike QTest's, (0, 0) means that corner.
    void Button(QEvent::Type type, QPoint at) {
        QWidget* w = ActiveViewWidget();
        // An event's button state is the one after the event: a press already counts the left
        // button as held, a release no longer does.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // One press, a single move straight to the end and a release, in window pixels. There are no
    // steps in between.
    void Drag(QPoint from, QPoint to) {
        Button(QEvent::MouseButtonPress, from);
        Move(to, Qt::LeftButton);
        Button(QEvent::MouseButtonRelease, to);
        Settle();
    }
    // The points are window pixels, so what lands on the canvas depends on zoom and scroll. The
    // new shape is taken from the head of the document's list; the returned pointer does not own
    // it. Null when there is no document or it has no shapes.
    CShape* DrawRectangle(QPoint from, QPoint to) {
        EXPECT_TRUE(Command(ID_TOOL_RECTANGLE));
        Drag(from, to);
        return ActiveDoc() && !ActiveDoc()->m_shapes.IsEmpty() ? ActiveDoc()->m_shapes.GetHead().get() : nullptr;
    }
    // Works for a drawing that has no file yet, because only then does Save ask for a name, and
    // the script expects that dialog. The bytes come from the file on disk, not from the document
    // in memory.
    QByteArray SaveAs(const QString& name) {
        const QString path = m_dir.filePath(name);
        ModalScript script;
        script.Then([&](QWidget* w) { TypeFileName(w, path); });
        EXPECT_TRUE(Command(ID_FILE_SAVE));
        EXPECT_TRUE(script.Done());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    /// The boxes of the rectangle records of a saved drawing.
    static std::set<SavedBox> RectangleBoxes(const QByteArray& bytes) {
        // Layout in bytes: a 17-byte header, then records of 64 bytes whose last 32 are four
        // vertices of two floats each. The third vertex of the second record is at 17 + 64 + 32 +
        // 2 * 8 = 129.
        constexpr int kHeader = 17;
        constexpr int kRecord = 64;
        constexpr int kVertices = 32;
        std::set<SavedBox> out;
        // Stops at the last whole record; a shorter remainder is not read.
        for (int at = kHeader; at + kRecord <= bytes.size(); at += kRecord) {
            // Starts inside out, with the smallest corner far above any coordinate and the largest
            // far below, so the first vertex replaces both.
            SavedBox box{1e9f, 1e9f, -1e9f, -1e9f};
            for (int i = 0; i < 4; ++i) {
                float xy[2];
                // Copied rather than cast, because the offsets are not aligned for a float: the
                // first vertex is at byte 49.
                std::memcpy(xy, bytes.constData() + at + kVertices + 8 * i, sizeof xy);
                box = {std::min(box.x0, xy[0]), std::min(box.y0, xy[1]), std::max(box.x1, xy[0]),
                       std::max(box.y1, xy[1])};
            }
            // A set forgets the order of the records, so callers compare positions without caring
            // how the file lists the shapes.
            out.insert(box);
        }
        return out;
    }
    // The idle pass comes first so that the text read is that of the present state and not of the
    // one before the last input.
    QString Pane(unsigned id) {
        m_app->RunIdlePass();
        return m_frame->m_statusBar.IndicatorText(id);
    }

};

TEST_F(ScrollZoom, EveryCornerOfTheLargestCanvasIsDrawnOnByScrollingThere) {
    ASSERT_NE(NewDrawing(2048, 2048), nullptr);
    ASSERT_TRUE(Scroller()->HorizontalBar()->isVisible());
    ASSERT_TRUE(Scroller()->VerticalBar()->isVisible());
    const QPoint middle(ActiveViewWidget()->width() / 2, ActiveViewWidget()->height() / 2);
    // The last pixel column and row still inside the window; the width and height themselves are
    // one past it.
    const int right = ActiveViewWidget()->width() - 1;
    const int bottom = ActiveViewWidget()->height() - 1;
    // More than the whole canvas can scroll, so each turn ends at the limit wherever the previous
    // corner left the view.
    constexpr int kFar = 100 * kNotch;  // well past either end
    constexpr int kInset = 30;
    struct Corner {
        int vertical;    ///< wheel turn: away from the user shows the top
        int horizontal;  ///< Shift+wheel: away shows the left
        QPoint client;
        // Offset from the corner pixel to the point where the drag starts. For the bottom right it
        // is (-30, -30), up and to the left.
        QPoint inward;
    };
    for (const Corner& c : {Corner{kFar, kFar, {0, 0}, {kInset, kInset}},
                            Corner{kFar, -kFar, {right, 0}, {-kInset, kInset}},
                            Corner{-kFar, kFar, {0, bottom}, {kInset, -kInset}},
                            Corner{-kFar, -kFar, {right, bottom}, {-kInset, -kInset}}}) {
        // Both axes have to be at their ends before drawing, since the drag is given in window
        // pixels and only then meets the canvas corner.
        Wheel(middle, c.vertical);
        Wheel(middle, c.horizontal, Qt::ShiftModifier);
        ASSERT_NE(DrawRectangle(c.client + c.inward, c.client), nullptr);
    }
    EXPECT_EQ(ActiveDoc()->m_shapes.GetCount(), 4);
    // Canvas y grows upwards while window y grows downwards. The top left drag from (30, 30) to
    // (0, 0) therefore becomes x 0 to 30 and y 2018 to 2048, the first box here.
    const std::set<SavedBox> want = {{0, 2048 - kInset, kInset, 2048},
                                     {2048 - kInset, 2048 - kInset, 2048, 2048},
                                     {0, 0, kInset, kInset},
                                     {2048 - kInset, 0, 2048, kInset}};
    EXPECT_EQ(RectangleBoxes(SaveAs("corners.zrv")), want);
}

TEST_F(ScrollZoom, ScrollBarsFollowTheZoomAndMoveTheCanvas) {
    ASSERT_NE(NewDrawing(640, 480), nullptr);
    // At 100 % this canvas fits in the window, so neither bar is needed.
    EXPECT_FALSE(Scroller()->HorizontalBar()->isVisible());
    EXPECT_FALSE(Scroller()->VerticalBar()->isVisible());
    // Ctrl with = and Ctrl with + are the same zoom-in step; two of them lead from 100 % to 200 %.
    Key(Qt::Key_Equal, Qt::ControlModifier);
    Key(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(ActiveView()->Zoom(), 2.0);
    EXPECT_EQ(Pane(ID_INDICATOR_ZOOM), "200%");
    QScrollBar* bar = Scroller()->HorizontalBar();
    ASSERT_TRUE(bar->isVisible());
    // The bar and the view's transform each hold a range and a position, and they have to agree
    // after a zoom.
    EXPECT_EQ(bar->maximum(), ActiveView()->Transform().MaxScrollX());
    EXPECT_EQ(bar->value(), ActiveView()->Transform().ScrollX());
    // The user drags the bar: the view scrolls with it.
    bar->setValue(0);
    Settle();
    EXPECT_EQ(ActiveView()->Transform().ScrollX(), 0);
    // At scroll 0 the canvas starts right at the window's left edge, with no surround before it.
    EXPECT_EQ(ClientOf(0, 0).x(), 0);
    // Ctrl+9 fits the whole canvas into the window, which leaves nothing to scroll.
    Key(Qt::Key_9, Qt::ControlModifier);
    EXPECT_FALSE(Scroller()->HorizontalBar()->isVisible());
    EXPECT_FALSE(Scroller()->VerticalBar()->isVisible());
    Key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(Pane(ID_INDICATOR_ZOOM), "100%");
    Key(Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(Pane(ID_INDICATOR_ZOOM), "75%");
}

TEST_F(ScrollZoom, ZoomedClickSelectsTheShapeUnderThePointer) {
    ASSERT_NE(NewDrawing(640, 480), nullptr);
    // Drawn at 100 %, one pixel to a canvas unit. The boxes span x 300 to 320 and 321 to 341, so a
    // single unit lies between them.
    CShape* low = DrawRectangle(ClientOf(300, 230), ClientOf(320, 250));
    CShape* high = DrawRectangle(ClientOf(321, 230), ClientOf(341, 250));
    ASSERT_NE(low, nullptr);
    ASSERT_NE(high, nullptr);
    // Ctrl+wheel about the gap between them: it stays under the pointer.
    const QPoint gap = ClientOf(320, 240);
    for (int i = 0; i < 3; ++i) Wheel(gap, kNotch, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(ActiveView()->Zoom(), 3.0);
    // Points are rounded to whole pixels, so the gap may be off by a little: at most 2 pixels,
    // both axes added together.
    EXPECT_LE((ClientOf(320, 240) - gap).manhattanLength(), 2);
    // A click 2 screen pixels right of the gap is inside the right one, 2 left inside the
    // left one: a canvas unit is 3 pixels wide here.
    QTest::mouseClick(ActiveViewWidget(), Qt::LeftButton, {}, ClientOf(321, 240) + QPoint(1, 0));
    Settle();
    // Asserted and not just expected, because the next line takes the head of the list and needs
    // one to be there.
    ASSERT_EQ(ActiveView()->m_edit.m_selection.GetCount(), 1);
    EXPECT_EQ(ActiveView()->m_edit.m_selection.GetHead().get(), high);
    // With 3 pixels to a unit, one pixel left of where unit 319 begins belongs to unit 318, inside
    // the left box that ends at 320.
    QTest::mouseClick(ActiveViewWidget(), Qt::LeftButton, {}, ClientOf(319, 240) + QPoint(-1, 0));
    Settle();
    ASSERT_EQ(ActiveView()->m_edit.m_selection.GetCount(), 1);
    EXPECT_EQ(ActiveView()->m_edit.m_selection.GetHead().get(), low);
}

TEST_F(ScrollZoom, ArrowNudgesUndoOneByOne) {
    ASSERT_NE(NewDrawing(640, 480), nullptr);
    CShape* shape = DrawRectangle(ClientOf(100, 100), ClientOf(150, 140));
    ASSERT_NE(shape, nullptr);
    // A freshly drawn shape is left selected, and the arrow keys below rely on that.
    ASSERT_EQ(ActiveView()->m_edit.m_nState, STATE_SELECTED);
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    // A plain arrow moves by 1 and a shifted one by 10, with up adding to y. From (100, 100), two
    // to the right give (102, 100), Shift+Up (102, 110) and Shift+Left (92, 110).
    EXPECT_EQ(shape->m_ptBoundsMin, (CPointF{92, 110}));
    EXPECT_TRUE(m_frame->isWindowModified());
    // The same positions backwards. The two equal presses of Right must not merge into one record,
    // hence the separate stop at (101, 100).
    for (CPointF want : {CPointF{102, 110}, CPointF{102, 100}, CPointF{101, 100}, CPointF{100, 100}}) {
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(shape->m_ptBoundsMin, want);
    }
    // The creation is the one record left.
    EXPECT_EQ(ActiveView()->m_edit.m_undoStack.size(), 1u);
}

TEST_F(ScrollZoom, StatusBarTellsTheZoomThePointerAndHowToUseTheArmedTool) {
    ASSERT_NE(NewDrawing(640, 480), nullptr);
    EXPECT_EQ(Pane(ID_INDICATOR_ZOOM), "100%");
    // The pane shows canvas coordinates, so the window point made from (12, 34) has to come back
    // as exactly that.
    Move(ClientOf(12, 34), Qt::NoButton);
    EXPECT_EQ(Pane(ID_INDICATOR_POSITION), "12, 34");
    Move(QPoint(2, 2), Qt::NoButton);  // the grey surround
    EXPECT_EQ(Pane(ID_INDICATOR_POSITION), "");

    QAction* polyline = m_frame->CommandAction(ID_TOOL_POLYLINE);
    ASSERT_TRUE(Command(ID_TOOL_POLYLINE));
    m_app->RunIdlePass();
    EXPECT_TRUE(polyline->isChecked());
    EXPECT_EQ(m_frame->m_statusBar.MessageText(),
              "Polyline: click each vertex, double-click or Enter to finish, Backspace takes one back");
    // A single press, drag and release already finishes a polyline. The tool is then disarmed and
    // its hint gives way to the idle message.
    Drag(ClientOf(100, 100), ClientOf(200, 150));
    m_app->RunIdlePass();
    EXPECT_FALSE(polyline->isChecked());
    EXPECT_EQ(m_frame->m_statusBar.MessageText(), "Ready");
}

TEST_F(ScrollZoom, CaptionMarksTheModifiedDocumentAndAMaximisedWindowAddsNoBrackets) {
    ASSERT_NE(NewDrawing(640, 480), nullptr);
    CMDIChildWnd* child = m_frame->MDIGetActive();
    m_app->RunIdlePass();
    EXPECT_FALSE(m_frame->isWindowModified());
    ASSERT_NE(DrawRectangle(ClientOf(10, 10), ClientOf(50, 50)), nullptr);
    m_app->RunIdlePass();
    EXPECT_TRUE(child->isWindowModified());
    EXPECT_TRUE(m_frame->isWindowModified());
    child->showMaximized();
    Settle();
    m_app->RunIdlePass();
    // [*] is Qt's placeholder for the modified mark and windowTitle() returns it unreplaced. For a
    // maximised MDI child Qt would by default add the child's title in square brackets, which must
    // not show up here.
    EXPECT_EQ(m_frame->windowTitle(), "Zarvo - Zarvo1[*]");
    child->showNormal();
    Settle();
    EXPECT_EQ(m_frame->windowTitle(), "Zarvo - Zarvo1[*]");
    // Undoing the only edit brings the document back to its unmodified state, not just the shape
    // back out.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(m_frame->isWindowModified());
}

TEST_F(ScrollZoom, EdgeOfTheWindowScrollsAHeldDrag) {
    ASSERT_NE(NewDrawing(2048, 2048), nullptr);
    const int before = ActiveView()->Transform().ScrollX();
    const QPoint start(ActiveViewWidget()->width() / 2, ActiveViewWidget()->height() / 2);
    // The button goes down on empty canvas with no tool armed, which starts a rubber band; it
    // stays held until the release below.
    QTest::mousePress(ActiveViewWidget(), Qt::LeftButton, {}, start);
    ASSERT_EQ(ActiveView()->m_edit.m_nState, STATE_RUBBER_BAND);
    const QPoint edge(ActiveViewWidget()->width() - 1, start.y());
    // The only move sent. Any scrolling after it comes from the view's own timer while the pointer
    // rests at the edge.
    Move(edge, Qt::LeftButton);
    Settle();
    // Ten timer periods, long enough for several scroll steps.
    QTest::qWait(10 * CViewWidget::kDragScrollMs);
    const int during = ActiveView()->Transform().ScrollX();
    EXPECT_GT(during, before);
    // The band's far corner follows the canvas that scrolled in under the pointer.
    EXPECT_EQ(ToInt(ActiveView()->m_band[2]).x, ActiveView()->WindowToCanvas({edge.x(), edge.y()}).x);
    QTest::mouseRelease(ActiveViewWidget(), Qt::LeftButton, {}, edge);
    Settle();
    // The position must not change in the five periods after the release, which shows that letting
    // go stops the timed scrolling.
    QTest::qWait(5 * CViewWidget::kDragScrollMs);
    EXPECT_EQ(ActiveView()->Transform().ScrollX(), during);
}

TEST_F(ScrollZoom, PrintedPageIgnoresTheWindowsZoomAndKeepsIt) {
    CZarvoDoc* doc = NewDrawing(400, 300);
    ASSERT_NE(doc, nullptr);
    doc->SetBackground(RGB(0, 255, 0), false);
    ASSERT_NE(DrawRectangle(ClientOf(10, 10), ClientOf(20, 20)), nullptr);
    // Four zoom-in steps lead from 100 % to 400 %, at which the canvas is larger than the window.
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_DOUBLE_EQ(ActiveView()->Zoom(), 4.0);
    Wheel(QPoint(5, 5), 3 * kNotch);
    const int scrollY = ActiveView()->Transform().ScrollY();
    // With a scroll of 0 the last check could not tell a kept position from one that was reset.
    ASSERT_GT(scrollY, 0);
    const QImage page = m_frame->MDIGetActive()->PageImage();
    // The page has one pixel per canvas unit, whatever the window shows.
    ASSERT_EQ(page.size(), QSize(400, 300));
    // Image rows count from the top and canvas y from the bottom, so y 15 is row 300 - 1 - 15 =
    // 284. The point (15, 15) is the middle of the rectangle from 10 to 20.
    EXPECT_EQ(page.pixelColor(15, 300 - 1 - 15), QColor(255, 0, 0));  // the fill, at 100 %
    EXPECT_EQ(page.pixelColor(200, 150), QColor(0, 255, 0));
    // Rendering the page must leave the window's own zoom and scroll as they were.
    EXPECT_DOUBLE_EQ(ActiveView()->Zoom(), 4.0);
    EXPECT_EQ(ActiveView()->Transform().ScrollY(), scrollY);
}

struct CascadeCase {
    const char* name;
    bool minimiseOne;
};

class Cascade : public ScrollZoom, public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(Cascade, AfterTileEveryWindowHasAUsableSize) {
    for (int i = 0; i < 3; ++i) ASSERT_NE(NewDrawing(), nullptr);
    const auto windows = m_frame->ChildFrames();
    ASSERT_EQ(windows.size(), 3u);
    // The window in the middle is the one minimised, so the cascade has to step over it between
    // two open ones.
    if (GetParam().minimiseOne) {
        windows[1]->showMinimized();
        Settle();
    }
    // Tiling resizes the windows first, so a usable size afterwards has to be set by the cascade
    // and cannot be left over from before.
    ASSERT_TRUE(Command(ID_WINDOW_TILE_HORZ));
    ASSERT_TRUE(Command(ID_WINDOW_CASCADE));
    const QSize area = m_frame->MdiArea()->viewport()->size();
    // 800 by 600, cut in each direction to what the area offers: an area of 700 by 900 gives 700
    // by 600.
    const QSize usable = QSize(800, 600).boundedTo(area);
    std::set<int> lefts;
    for (CMDIChildWnd* w : windows) {
        // A minimised window has to stay that way; its size and position are not compared.
        if (GetParam().minimiseOne && w == windows[1]) {
            EXPECT_TRUE(w->isMinimized());
            continue;
        }
        EXPECT_EQ(w->size(), usable) << w->Caption().toStdString();
        EXPECT_TRUE(QRect(QPoint(0, 0), area).contains(w->geometry())) << w->Caption().toStdString();
        EXPECT_GT(w->ViewWidget()->height(), 100);
        // Equal left edges collapse in the set, so its size tells how many windows have a place of
        // their own.
        lefts.insert(w->x());
    }
    // Each one offset from the last, so every title bar shows.
    EXPECT_EQ(lefts.size(), GetParam().minimiseOne ? 2u : 3u);
}

// The generator names each case after its `name` field, in place of an index.
INSTANTIATE_TEST_SUITE_P(Windows, Cascade,
                         ::testing::Values(CascadeCase{"AllOpen", false}, CascadeCase{"OneMinimised", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST_F(ScrollZoom, CanvasSizeGrowsThePaperAndTheScrollBarsInOneUndoableStep) {
    CZarvoDoc* doc = NewDrawing(640, 480);
    ASSERT_NE(doc, nullptr);
    CShape* shape = DrawRectangle(ClientOf(500, 400), ClientOf(600, 450));
    ASSERT_NE(shape, nullptr);
    // Copied before the resize, since `shape` is the live object and would show any change made to
    // it.
    const std::vector<CPointF> vertices(shape->m_vertices.begin(), shape->m_vertices.end());
    QString range;
    ModalScript script;
    script.Then([&](QWidget* w) {
        // Dialog controls carry the object name IDC_ followed by their number. The text is read
        // now, while the dialog is still open.
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("IDC_%1").arg(IDC_CANVAS_RANGE_LABEL)))
            range = label->text();
        // The width grows while the height shrinks to 300, below the shape at y 400 to 450. The
        // shape thus ends up off the paper, and it still has to keep its vertices.
        TypeInto(w, IDC_CANVAS_WIDTH, "2048");
        TypeInto(w, IDC_CANVAS_HEIGHT, "300");
        QTest::keyClick(w, Qt::Key_Return);
    });
    ASSERT_TRUE(Command(ID_CANVAS_SIZE));
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(range.contains(QStringLiteral("1 to 2048"))) << range.toStdString();
    EXPECT_EQ(doc->m_nWidth, 2048);
    EXPECT_EQ(doc->m_nHeight, 300);
    // Wider than the window, not taller: one bar, and the shape where it was drawn.
    EXPECT_TRUE(Scroller()->HorizontalBar()->isVisible());
    EXPECT_FALSE(Scroller()->VerticalBar()->isVisible());
    EXPECT_EQ(Scroller()->HorizontalBar()->maximum(), ActiveView()->Transform().MaxScrollX());
    EXPECT_EQ(std::vector<CPointF>(shape->m_vertices.begin(), shape->m_vertices.end()), vertices);
    const QByteArray saved = SaveAs("wide.zrv");
    // Asserted before the copy, which reads 8 bytes.
    ASSERT_GE(saved.size(), 8);
    // The file begins with the width and then the height, as 32-bit integers.
    std::int32_t header[2];
    std::memcpy(header, saved.constData(), sizeof header);
    EXPECT_EQ(header[0], 2048);
    EXPECT_EQ(header[1], 300);

    // A single undo has to restore both width and height, as they were changed in one dialog.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(doc->m_nWidth, 640);
    EXPECT_EQ(doc->m_nHeight, 480);
    EXPECT_FALSE(Scroller()->HorizontalBar()->isVisible());
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);  // one step: the rectangle stays
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(doc->m_nWidth, 2048);
    EXPECT_TRUE(Scroller()->HorizontalBar()->isVisible());
}

TEST_F(ScrollZoom, CtrlEightBringsTheSelectionIntoViewAsLargeAsFits) {
    CZarvoDoc* doc = NewDrawing(2048, 2048);
    ASSERT_NE(doc, nullptr);
    // Far from what the window shows at first: the top-right corner of the largest canvas.
    ShapePtr corner = CreateShape(SHAPE_RECTANGLE);
    // The shape is built without the mouse from two opposite corners, 60 units wide and 40 high,
    // so its bounds and region have to be computed here before the view can use them.
    corner->AddPoint(1988, 2008);
    corner->AddPoint(2048, 2048);
    corner->RecalcBounds();
    corner->RebuildRegion();
    doc->InsertShapeAtFront(corner);
    // The selection and the edit state are set by hand and have to agree: a selected shape goes
    // with STATE_SELECTED.
    ActiveView()->m_edit.m_selection.AddTail(corner);
    ActiveView()->m_edit.m_nState = STATE_SELECTED;
    EXPECT_TRUE(Enabled(ID_VIEW_ZOOM_SELECTION));
    Key(Qt::Key_8, Qt::ControlModifier);
    EXPECT_GT(ActiveView()->Zoom(), 1.0);
    const QRect client = ActiveViewWidget()->rect();
    EXPECT_TRUE(client.contains(ClientOf(1988, 2008))) << ClientOf(1988, 2008).x() << ", " << ClientOf(1988, 2008).y();
    // 2047 is the last whole unit inside the box. Its outer edge at 2048 may already be drawn one
    // pixel beyond the window.
    EXPECT_TRUE(client.contains(ClientOf(2047, 2047))) << ClientOf(2047, 2047).x() << ", " << ClientOf(2047, 2047).y();
    // The window's own mapping agrees: a click in the middle of the box picks the shape.
    Command(ID_TOOL_SELECT);
    // The middle of the box: (1988 + 2048) / 2 = 2018 and (2008 + 2048) / 2 = 2028.
    Button(QEvent::MouseButtonPress, ClientOf(2018, 2028));
    Button(QEvent::MouseButtonRelease, ClientOf(2018, 2028));
    Settle();
    EXPECT_EQ(ActiveView()->m_edit.m_selection.GetCount(), 1);
    EXPECT_TRUE(ActiveView()->m_edit.m_selection.Contains(corner.get()));
}

}  // namespace
