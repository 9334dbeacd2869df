// File > Export and Save Screenshot in the running editor, answered through the real
// file dialog, and the files they write read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "gui/ShellFixture.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/ZarvoApp.h"
#include "document/ZarvoDoc.h"
#include "framework/qt/MDIChildWnd.h"
#include "framework/qt/ViewWidget.h"
#include "resources/Resources.h"
#include "shapes/ShapeFactory.h"
#include "view/ZarvoView.h"

namespace {

/// Answers a file dialog with a name typed in the folder and the type at `filter`.
ModalScript::Step AnswerFileDialog(QString path, int filter, QStringList* offered = nullptr) {
    return [path, filter, offered](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
        if (offered) *offered = dialog->nameFilters();
        dialog->selectNameFilter(dialog->nameFilters().value(filter));
        // Typed as a user would: the name into the name field, then Enter.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

/// A textured five-pointed star drawn in one stroke, around the middle of a 640 x 480 canvas.
ShapePtr MakeStar() {
    constexpr double kPi = 3.14159265358979323846;
    ShapePtr star = CreateShape(SHAPE_POLYGON);
    star->m_vertices.RemoveAll();
    for (int i = 0; i < 5; ++i) {
        const double t = kPi / 2 + double(i * 2) * 2 * kPi / 5;
        star->m_vertices.AddTail({float(320 + 200 * std::cos(t)), float(240 + 200 * std::sin(t))});
    }
    star->m_nVertexCount = 5;
    star->m_nFillStyle = FILL_TEXTURE;
    star->m_crFill = RGB(200, 100, 50);
    star->RecalcBounds();
    star->RebuildRegion();
    return star;
}

class ExportMenu : public Shell {
protected:
    void SetUp() override {
        Start();
        ASSERT_NE(NewDrawing(), nullptr);
    }
    void TearDown() override {
        // The drawing was changed behind the history's back: closing asks nothing of it.
        if (m_frame && Doc()) Doc()->SetModifiedFlag(false);
        Shell::TearDown();
    }
    CZarvoDoc* Doc() const { return m_frame ? ActiveDoc() : nullptr; }
    CZarvoView* View() const { return ActiveView(); }
    /// A solid red rectangle from (100, 100) to (200, 150), selected, so its handles show.
    void AddSelectedRectangle() {
        ShapePtr rect = CreateShape(SHAPE_RECTANGLE);
        rect->m_vertices.RemoveAll();
        for (CPointF p : {CPointF{100.5f, 100.5f}, CPointF{200.5f, 100.5f}, CPointF{200.5f, 150.5f},
                          CPointF{100.5f, 150.5f}})
            rect->m_vertices.AddTail(p);
        rect->m_nVertexCount = 4;
        rect->m_nFillStyle = FILL_SOLID;
        rect->m_crFill = RGB(255, 0, 0);
        rect->m_crBorder = RGB(255, 0, 0);
        Doc()->InsertShapeAtFront(rect);
        View()->m_edit.m_selection.AddHead(rect);
        View()->m_edit.m_nState = STATE_SELECTED;
    }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
};

struct ExportCase {
    const char* name;
    const char* typed;
    int filter;  ///< 0 PNG, 1 SVG
    const char* written;
    bool svg;
};

class ExportMenuTypes : public ExportMenu, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportMenuTypes, WritesTheDrawingWithTheTypesExtension) {
    const ExportCase& c = GetParam();
    AddSelectedRectangle();
    Doc()->SetBackground(RGB(0, 255, 0), false);
    QStringList offered;
    ModalScript dialog;
    dialog.Then(AnswerFileDialog(Path(c.typed), c.filter, &offered));

    ASSERT_TRUE(Command(ID_FILE_EXPORT));

    EXPECT_TRUE(dialog.Done());
    EXPECT_EQ(offered, QStringList({"PNG images (*.png)", "SVG images (*.svg)", "PDF documents (*.pdf)"}));
    QFile file(Path(c.written));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.written;
    const QByteArray bytes = file.readAll();
    if (c.svg) {
        EXPECT_TRUE(bytes.startsWith("<?xml"));
        EXPECT_EQ(bytes.count("<polygon"), 1);
        EXPECT_TRUE(bytes.contains("fill=\"#00ff00\""));
        return;
    }
    QImage image;
    ASSERT_TRUE(image.loadFromData(bytes, "PNG"));
    EXPECT_EQ(image.size(), QSize(640, 480));
    EXPECT_FALSE(image.hasAlphaChannel());
    const auto at = [&](int x, int canvasY) { return image.pixelColor(x, 480 - 1 - canvasY); };
    EXPECT_EQ(at(150, 125), QColor(255, 0, 0));
    // Where the view shows a handle and its border, the image shows paper.
    EXPECT_EQ(at(98, 103), QColor(0, 255, 0));
    EXPECT_EQ(at(639, 240), QColor(0, 255, 0));
    EXPECT_EQ(at(320, 479), QColor(0, 255, 0));
}

INSTANTIATE_TEST_SUITE_P(Types, ExportMenuTypes,
                         ::testing::Values(ExportCase{"PngAdded", "drawing", 0, "drawing.png", false},
                                           ExportCase{"SvgAdded", "drawing", 1, "drawing.svg", true},
                                           ExportCase{"SvgTypedUnderThePngType", "art.SVG", 0, "art.SVG", true},
                                           ExportCase{"PngTypedUnderTheSvgType", "art.png", 1, "art.png", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportMenu, CopyOffersOtherProgramsAPictureOfTheSelectionsBox) {
    AddSelectedRectangle();
    ASSERT_TRUE(Command(ID_EDIT_COPY));

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("application/x-zarvo-shapes"));
    // The box of the outline, 100 to 201 by 100 to 151, with a pixel of room each side.
    QImage png;
    ASSERT_TRUE(png.loadFromData(data->data("image/png"), "PNG"));
    EXPECT_EQ(png.size(), QSize(103, 53));
    EXPECT_TRUE(png.hasAlphaChannel());
    EXPECT_EQ(png.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(png.pixelColor(51, 26), QColor(255, 0, 0));
    const QByteArray svg = data->data("image/svg+xml");
    EXPECT_TRUE(svg.contains("width=\"103\"")) << svg.toStdString();
    EXPECT_EQ(svg.count("<polygon"), 1);
    // The copy moved copies: the document's rectangle stays where it was.
    EXPECT_EQ(Doc()->m_shapes.GetHead()->m_vertices.GetAt(0)->x, 100.5f);
}

// The menu and the command line write the same files, byte for byte.
TEST_F(ExportMenu, MenuAndCommandLineWriteTheSameFiles) {
    AddSelectedRectangle();
    Doc()->InsertShapeAtBack(MakeStar());
    const QString drawing = Path("drawing.zrv");
    ASSERT_TRUE(Doc()->OnSaveDocument(drawing.toStdString()));
    for (const auto& [filter, ext] : {std::pair{0, "png"}, std::pair{1, "svg"}}) {
        ModalScript dialog;
        dialog.Then(AnswerFileDialog(Path(QString("menu.") + ext), filter));
        ASSERT_TRUE(Command(ID_FILE_EXPORT));
        ASSERT_TRUE(dialog.Done());
        const QString cli = Path(QString("cli.") + ext);
        const std::string command = std::string("env -u DISPLAY '") + ZARVO_EXE + "' --export-" + ext + " '" +
                                    cli.toStdString() + "' '" + drawing.toStdString() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        QFile menu(Path(QString("menu.") + ext)), line(cli);
        ASSERT_TRUE(menu.open(QIODevice::ReadOnly));
        ASSERT_TRUE(line.open(QIODevice::ReadOnly));
        EXPECT_EQ(menu.readAll(), line.readAll()) << ext;
    }
}

TEST_F(ExportMenu, CancelledExportWritesNothing) {
    ModalScript dialog;
    dialog.Then([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    ASSERT_TRUE(Command(ID_FILE_EXPORT));
    EXPECT_TRUE(dialog.Done());
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ExportMenu, SaveScreenshotWritesWhatTheWindowShowsOfTheCanvas) {
    AddSelectedRectangle();  // the background stays transparent: the checkerboard
    Settle();
    QStringList offered;
    ModalScript dialog;
    dialog.Then(AnswerFileDialog(Path("shot"), 0, &offered));

    ASSERT_TRUE(Command(ID_FILE_SAVE_SCREENSHOT));

    EXPECT_TRUE(dialog.Done());
    EXPECT_EQ(offered, QStringList({"PNG images (*.png)"}));
    QImage image;
    ASSERT_TRUE(image.load(Path("shot.png"), "PNG"));
    const CanvasRect& canvas = View()->m_rcCanvas;
    ASSERT_EQ(image.size(), QSize(canvas.right - canvas.left, canvas.top - canvas.bottom));
    EXPECT_EQ(image.size(), QSize(640, 480));
    const auto at = [&](int x, int canvasY) { return image.pixelColor(x, 480 - 1 - canvasY); };
    EXPECT_EQ(at(150, 125), QColor(255, 0, 0));
    EXPECT_EQ(at(100, 100), QColor(0, 0, 255));    // a handle
    EXPECT_EQ(at(4, 4), QColor(204, 204, 204));    // the checkerboard's grey
    EXPECT_EQ(at(12, 4), QColor(255, 255, 255));
    EXPECT_EQ(at(320, 479), QColor(0, 0, 0));      // the view's border along the top
    // The window's own picture, pixel for pixel.
    const QImage frame = m_frame->MDIGetActive()->ViewWidget()->LastFrame();
    const int top = frame.height() - canvas.top;
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32),
              frame.copy(canvas.left, top, image.width(), image.height()).convertToFormat(QImage::Format_RGB32));
}

// Zoomed in until the canvas no longer fits the window, the screenshot is still the
// whole canvas at 100 %, and the window keeps its zoom.
TEST_F(ExportMenu, SaveScreenshotIsTheSameWhateverTheZoom) {
    AddSelectedRectangle();
    Settle();
    ModalScript first;
    first.Then(AnswerFileDialog(Path("actual"), 0));
    ASSERT_TRUE(Command(ID_FILE_SAVE_SCREENSHOT));
    ASSERT_TRUE(Command(ID_VIEW_ZOOM_IN));
    ASSERT_TRUE(Command(ID_VIEW_ZOOM_IN));
    const double zoom = View()->Zoom();
    ASSERT_GT(zoom, 1.5);
    ModalScript second;
    second.Then(AnswerFileDialog(Path("zoomed"), 0));
    ASSERT_TRUE(Command(ID_FILE_SAVE_SCREENSHOT));

    QImage actual, zoomed;
    ASSERT_TRUE(actual.load(Path("actual.png"), "PNG"));
    ASSERT_TRUE(zoomed.load(Path("zoomed.png"), "PNG"));
    EXPECT_EQ(zoomed.size(), QSize(640, 480));
    EXPECT_EQ(zoomed.convertToFormat(QImage::Format_RGB32), actual.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(View()->Zoom(), zoom);
}

TEST_F(ExportMenu, PrintedPageIsTheDrawingRedrawnAtThePagesResolutionOnWhitePaper) {
    AddSelectedRectangle();  // transparent background, handles on screen
    Doc()->m_shapes.GetHead()->m_crBorder = RGB(0, 0, 255);
    auto* frame = dynamic_cast<CChildFrame*>(m_frame->MDIGetActive());
    ASSERT_NE(frame, nullptr);

    // A page area twice the canvas's size, and wider than its shape: fit to the height.
    const QImage page = frame->PageImageAtSize(QSize(1400, 960));

    ASSERT_EQ(page.size(), QSize(1280, 960));
    const auto at = [&](int x, int y) { return page.pixelColor(x, 960 - 1 - y); };
    EXPECT_EQ(at(300, 250), QColor(255, 0, 0));
    EXPECT_EQ(at(8, 8), QColor(255, 255, 255));      // paper, not the checkerboard
    EXPECT_EQ(at(196, 206), QColor(255, 255, 255));  // no handle
    // The one-unit outline is two printer pixels wide, as its geometry is.
    int outline = 0;
    for (int x = 190; x < 212; ++x) outline += at(x, 250) == QColor(0, 0, 255);
    EXPECT_EQ(outline, 2);
}

TEST_F(ExportMenu, WindowPaintsTextureFillsUnderTheEvenOddRule) {
    // A five-pointed star in one stroke: its middle is crossed twice and stays unfilled.
    ShapePtr star = MakeStar();
    Doc()->SetBackground(RGB(255, 255, 255), false);
    Doc()->InsertShapeAtFront(star);
    QTest::qWait(kSettleMs * 2);  // a few frames of the main frame's timer

    const QImage frame = m_frame->MDIGetActive()->ViewWidget()->LastFrame();
    const CanvasRect& canvas = View()->m_rcCanvas;
    const auto at = [&](int x, int y) { return frame.pixelColor(canvas.left + x, frame.height() - 1 - (canvas.bottom + y)); };
    const auto tinted = [](QColor c) { return c == QColor(200, 100, 50) || c == QColor(160, 80, 40); };
    EXPECT_TRUE(tinted(at(320, 400))) << at(320, 400).name().toStdString();  // the upper arm
    EXPECT_EQ(at(320, 240), QColor(255, 255, 255));                          // the middle
}

}  // namespace
