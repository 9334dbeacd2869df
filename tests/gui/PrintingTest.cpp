// Printing: the page image and the key that starts a print.
#include "gui/ShellFixture.h"

namespace {

// What a printed page shows: the canvas at its own size, in the document's colours,
// without the grey surround, handles or the rubber band.
TEST_F(Shell, PrintedPageShowsTheCanvasAlone) {
    Start();
    CZarvoDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(DrawRectangle(QPoint(100, 100), QPoint(200, 150)), nullptr);
    ASSERT_EQ(ActiveView()->m_nState, STATE_SELECTED);  // handles on screen
    doc->m_bTransparent = false;
    doc->m_crBackground = RGB(0, 255, 0);

    const QImage page = m_frame->MDIGetActive()->PageImage();
    ASSERT_EQ(page.size(), QSize(640, 480));
    const auto at = [&](int x, int canvasY) { return page.pixelColor(x, 480 - 1 - canvasY); };
    EXPECT_EQ(at(5, 240), QColor(0, 255, 0));       // paper, not the grey surround
    EXPECT_EQ(at(150, 125), QColor(255, 0, 0));     // the rectangle's red fill
    EXPECT_EQ(at(97, 103), QColor(0, 255, 0));      // where a handle would be: paper
    EXPECT_EQ(doc->GetViews().size(), 1u);          // the page's own view is gone again
}

TEST_F(Shell, CtrlPStartsPrintingAlthoughNoMenuOffersIt) {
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
