// Printing: the page image, the key and the menu items that start a print, and the preview.
#include "gui/ShellFixture.h"

#include <QMenuBar>
#include <QPrintPreviewWidget>

namespace {

// What a printed page shows: the canvas at its own size, in the document's colours,
// without the grey surround, handles or the rubber band.
TEST_F(Shell, PrintedPageShowsTheCanvasAlone) {
    Start();
    CZarvoDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(DrawRectangle(QPoint(100, 100), QPoint(200, 150)), nullptr);
    ASSERT_EQ(ActiveView()->m_edit.m_nState, STATE_SELECTED);  // handles on screen
    doc->SetBackground(RGB(0, 255, 0), false);

    const QImage page = m_frame->MDIGetActive()->PageImage();
    ASSERT_EQ(page.size(), QSize(640, 480));
    const auto at = [&](int x, int canvasY) { return page.pixelColor(x, 480 - 1 - canvasY); };
    EXPECT_EQ(at(5, 240), QColor(0, 255, 0));       // paper, not the grey surround
    EXPECT_EQ(at(150, 125), QColor(255, 0, 0));     // the rectangle's red fill
    EXPECT_EQ(at(97, 103), QColor(0, 255, 0));      // where a handle would be: paper
    EXPECT_EQ(doc->GetViews().size(), 1u);          // the page's own view is gone again
}

TEST_F(Shell, CtrlPStartsPrinting) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    QString kind;
    ModalScript script;
    script.Then([&](QWidget* w) {
        kind = QString::fromLatin1(w->metaObject()->className());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    Key(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(kind, "QPrintDialog");
    EXPECT_NE(ActiveDoc(), nullptr);
}

}  // namespace

namespace {

QAction* FileMenuItem(CMainFrame* frame, unsigned id) {
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu() && top->text() == "&File")
            for (QAction* a : top->menu()->actions())
                if (a->property("zarvoCommand").toUInt() == id) return a;
    return nullptr;
}

struct PrintItemCase {
    unsigned command;
    const char* dialog;
};

class PrintItems : public Shell, public ::testing::WithParamInterface<PrintItemCase> {};

// Both are in the File menu of a drawing, and open the desktop's own dialogs.
TEST_P(PrintItems, FileMenuOpensTheDialog) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    QAction* item = FileMenuItem(m_frame, GetParam().command);
    ASSERT_NE(item, nullptr);
    m_frame->UpdateAction(GetParam().command);
    ASSERT_TRUE(item->isEnabled());
    QString kind;
    ModalScript script;
    script.Then([&](QWidget* w) {
        kind = QString::fromLatin1(w->metaObject()->className());
        if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
    });
    item->trigger();
    Settle();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(kind, GetParam().dialog);
}

INSTANTIATE_TEST_SUITE_P(Items, PrintItems,
                         ::testing::Values(PrintItemCase{ID_FILE_PRINT, "QPrintDialog"},
                                           PrintItemCase{ID_FILE_PRINT_PREVIEW, "QPrintPreviewDialog"}));

// The preview shows one page, drawn by the same routine as the printed one: the shape's
// red fill shows on it.
TEST_F(Shell, PrintPreviewShowsThePrintedPage) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(DrawRectangle(QPoint(40, 40), QPoint(600, 440)), nullptr);
    int pages = 0;
    int redPixels = 0;
    ModalScript script;
    script.Then([&](QWidget* w) {
        auto* preview = w->findChild<QPrintPreviewWidget*>();
        if (preview) {
            preview->updatePreview();
            Settle();
            pages = preview->pageCount();
            const QImage shown = preview->grab().toImage();
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixelColor(x, y) == QColor(255, 0, 0)) ++redPixels;
        }
        if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
    });
    ASSERT_TRUE(Command(ID_FILE_PRINT_PREVIEW));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(pages, 1);
    EXPECT_GT(redPixels, 0);
}

TEST_F(Shell, PrintItemsAreGreyWithoutADrawing) {
    Start();
    EXPECT_EQ(FileMenuItem(m_frame, ID_FILE_PRINT), nullptr);  // the bar without a drawing has none
    EXPECT_FALSE(Command(ID_FILE_PRINT));
    EXPECT_FALSE(Command(ID_FILE_PRINT_PREVIEW));
}

}  // namespace
