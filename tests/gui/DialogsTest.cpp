// The size, About and Properties dialogs: their checks, focus, font and tab order.
#include "gui/ShellFixture.h"

#include <QLabel>

namespace {

// The sizes are kept as text, just as they are typed, so that a case can hold something that is
// not a number.
struct SizeCase {
    const char* width;
    const char* height;
    unsigned refocused;  ///< the edit the refusal puts the focus in; 0 when accepted
};

class SizeDialog : public Shell, public ::testing::WithParamInterface<SizeCase> {};

// The order of the checks shows in the case "0" by "abc": both edits are wrong, and the focus must
// land in the height.
TEST_P(SizeDialog, RefusesOutOfRangeAndNonNumbersHeightFirst) {
    const SizeCase c = GetParam();
    Start();
    QString reportCaption;
    QString focused;
    bool stillOpen = false;
    // The steps are queued before the command is issued, because the dialog is modal and has to be
    // answered while the command is still running.
    ModalScript script;
    script.Then([&](QWidget* w) {
        TypeInto(w, IDC_DOC_WIDTH, c.width);
        TypeInto(w, IDC_DOC_HEIGHT, c.height);
        Button(w, IDOK)->click();
    });
    // A refusal adds two steps: one closes the report, the next finds the size dialog again and
    // cancels it, without which the command could not finish.
    if (c.refocused) {
        script.Then([&](QWidget* box) {
            reportCaption = box->windowTitle();
            PressEnter(box);
        });
        script.Then([&](QWidget* w) {
            stillOpen = w->isVisible();
            // Read before Cancel is clicked, since the dialog may be gone once the step ends.
            QWidget* f = w->focusWidget();
            focused = f ? f->objectName() : QString();
            Button(w, IDCANCEL)->click();
        });
    }
    Command(ID_FILE_NEW);
    // Proves that every queued step ran. Otherwise the captured values could simply be the ones
    // they started with.
    EXPECT_TRUE(script.Done());
    if (c.refocused) {
        EXPECT_EQ(reportCaption, "Zarvo");
        EXPECT_TRUE(stillOpen);
        // Controls are named "IDC_" plus their number, so the id of the expected edit gives the
        // name to compare.
        EXPECT_EQ(focused, QStringLiteral("IDC_%1").arg(c.refocused));
        EXPECT_EQ(ActiveDoc(), nullptr);
    } else {
        ASSERT_NE(ActiveDoc(), nullptr);
        EXPECT_EQ(ActiveDoc()->m_nWidth, QByteArray(c.width).toInt());
        EXPECT_EQ(ActiveDoc()->m_nHeight, QByteArray(c.height).toInt());
        // The child window opens at the same size for a drawing of 1 by 2048 and for one of 2048
        // by 2048.
        EXPECT_EQ(m_frame->MDIGetActive()->size(), QSize(800, 600));
    }
}

// The values sit on both sides of each limit: 0 and 2049 are refused, 1 and 2048 are accepted.
INSTANTIATE_TEST_SUITE_P(Cases, SizeDialog,
                         ::testing::Values(SizeCase{"0", "480", IDC_DOC_WIDTH}, SizeCase{"2049", "480", IDC_DOC_WIDTH},
                                           SizeCase{"abc", "480", IDC_DOC_WIDTH}, SizeCase{"-5", "480", IDC_DOC_WIDTH},
                                           SizeCase{"0", "abc", IDC_DOC_HEIGHT}, SizeCase{"640", "2049", IDC_DOC_HEIGHT},
                                           SizeCase{"1", "2048", 0}, SizeCase{"2048", "2048", 0}));

TEST_F(Shell, SizeDialogNamesTheSizesItTakes) {
    Start();
    QString range;
    bool fits = false;
    ModalScript script;
    script.Then([&](QWidget* w) {
        // If the label is missing, range stays empty and fits stays false, so both checks at the
        // end fail without a null pointer being used.
        if (auto* label = w->findChild<QLabel*>(QStringLiteral("IDC_%1").arg(IDC_DOC_RANGE_LABEL))) {
            range = label->text();
            // The text fits when the width it asks for is no more than the label has, and the
            // label ends above the dialog's lower edge.
            fits = label->isVisible() && label->sizeHint().width() <= label->width() &&
                   label->geometry().bottom() < w->height();
        }
        Button(w, IDCANCEL)->click();
    });
    Command(ID_FILE_NEW);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(range.contains(QStringLiteral("1 to 2048"))) << range.toStdString();
    EXPECT_TRUE(fits);
}

TEST_F(Shell, CancelledSizeDialogMakesNothing) {
    Start();
    ModalScript script;
    script.Then([](QWidget* w) {
        TypeInto(w, IDC_DOC_WIDTH, "100");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    Command(ID_FILE_NEW);
    EXPECT_EQ(ActiveDoc(), nullptr);
    // The remembered width keeps its default: the 100 typed before Escape must not be carried
    // over.
    EXPECT_EQ(m_frame->m_nNewDocWidth, 640);
    Settle();
    EXPECT_EQ(m_frame->m_nOpenDocs, 0);
}

/// The dialog's tab stops from its focused control on, in the order Tab visits them.
QStringList TabOrder(QWidget* dialog) {
    QStringList out;
    QWidget* start = dialog->focusWidget();
    QWidget* w = start;
    // The limit of 32 ends the walk if Tab never leads back to the first control. A dialog without
    // a focused control gives an empty list.
    for (int i = 0; w && i < 32; ++i) {
        out << w->objectName();
        QTest::keyClick(w, Qt::Key_Tab);
        w = dialog->focusWidget();
        // Checked after the move, so the first control is listed once. With four stops the fourth
        // Tab returns to the start and the list has four names. The focus is then back where it
        // was.
        if (w == start) break;
    }
    return out;
}

TEST_F(Shell, SizeDialogStartsFreshAfterCancel) {
    Start();
    QStringList shown;
    ModalScript script;
    script.Then([&](QWidget* w) {
        TypeInto(w, IDC_DOC_WIDTH, "100");
        TypeInto(w, IDC_DOC_HEIGHT, "90");
        Button(w, IDCANCEL)->click();
    });
    Command(ID_FILE_NEW);
    // A second script for the second dialog; the first one's single step is used up by the
    // cancelled dialog.
    ModalScript again;
    again.Then([&](QWidget* w) {
        shown << Edit(w, IDC_DOC_WIDTH)->text() << Edit(w, IDC_DOC_HEIGHT)->text();
        // TabOrder() starts from the focused control, so it also shows that a fresh dialog puts
        // the focus on IDC_1.
        shown << TabOrder(w);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    Command(ID_FILE_NEW);
    EXPECT_EQ(shown, (QStringList{"640", "480", "IDC_1", "IDC_2", "IDC_1025", "IDC_1026"}));
    EXPECT_EQ(ActiveDoc(), nullptr);
}

TEST_F(Shell, AboutBoxShowsTheVersionAndClosesWithOkOrEscape) {
    Start();
    QStringList texts;
    QString caption;
    QString focused;
    ModalScript script;
    script.Then([&](QWidget* w) {
        caption = w->windowTitle();
        // Labels without text, such as one that only holds a picture, are left out, so the list
        // below is just the wording.
        for (const QLabel* l : w->findChildren<QLabel*>())
            if (!l->text().isEmpty()) texts << l->text();
        QWidget* f = w->focusWidget();
        focused = f ? f->objectName() : QString();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    ASSERT_TRUE(Command(ID_APP_ABOUT));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(caption, "About Zarvo");
    EXPECT_EQ(texts, (QStringList{"Zarvo Version 1.0", "A vector drawing editor"}));
    EXPECT_EQ(focused, "IDC_1");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Shell, DialogsUseTheTemplatesFontAndTabOrder) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(DrawRectangle(QPoint(100, 100), QPoint(200, 150)), nullptr);
    ASSERT_TRUE(Command(ID_TOOL_SELECT));
    // The top edge of the rectangle runs from (100, 100) to (200, 100), and this is its middle.
    // ClientOf() turns the canvas point into a point of the view's widget.
    const QPoint onEdge = ClientOf(150, 100);
    // The first click selects the shape; the double click further down then opens its properties.
    QTest::mouseClick(ActiveViewWidget(), Qt::LeftButton, {}, onEdge);
    Settle();
    QStringList order;
    int points = 0;
    ModalScript script;
    script.Then([&](QWidget* w) {
        points = w->font().pointSize();
        // Must come before Cancel, as it sends Tab keys to the open dialog.
        order = TabOrder(w);
        Button(w, IDCANCEL)->click();
    });
    QTest::mouseDClick(ActiveViewWidget(), Qt::LeftButton, {}, onEdge);
    Settle();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(points, 8);
    // Every control that takes input, in the template's order.
    EXPECT_EQ(order, (QStringList{"IDC_1", "IDC_2", "IDC_1004", "IDC_1005", "IDC_1006", "IDC_1011", "IDC_1012",
                                  "IDC_1013", "IDC_1024"}));
}

TEST_F(Shell, PropertiesByDoubleClickChangeAndUndo) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    CShape* shape = DrawRectangle(QPoint(100, 100), QPoint(200, 150));
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(Command(ID_TOOL_SELECT));
    const QPoint onEdge = ClientOf(150, 100);
    QTest::mouseClick(ActiveViewWidget(), Qt::LeftButton, {}, onEdge);
    Settle();
    QString caption;
    ModalScript script;
    script.Then([&](QWidget* w) {
        caption = w->windowTitle();
        TypeInto(w, IDC_ANGLE, "45");
        Button(w, IDOK)->click();
    });
    QTest::mouseDClick(ActiveViewWidget(), Qt::LeftButton, {}, onEdge);
    Settle();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(caption, "Properties");
    EXPECT_DOUBLE_EQ(shape->m_dAngle, 45.0);
    ASSERT_TRUE(Command(ID_EDIT_UNDO));
    // Read through the same pointer as before, so the change and its undo are both expected to act
    // on this very shape and not on a replacement.
    EXPECT_DOUBLE_EQ(shape->m_dAngle, 0.0);
}

struct PropertiesLookCase {
    const char* name;
    unsigned tool;
    QPoint pick;  ///< a canvas point on the drawn shape's outline
    bool fill;
};

class PropertiesLook : public Shell, public ::testing::WithParamInterface<PropertiesLookCase> {};

// The colour buttons show the shape's colours; the fill controls are grey for a kind
// that has no inside; there is no texture button.
TEST_P(PropertiesLook, ShowsColoursAndOnlyWhatTheShapeHas) {
    const PropertiesLookCase& c = GetParam();
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_TRUE(Command(c.tool));
    Drag(ActiveViewWidget(), ClientOf(100, 100), ClientOf(200, 150));
    // The drawing holds just this one shape, so the head of the list is the one drawn. The
    // document keeps ownership of it.
    CShape* shape = ActiveDoc()->m_shapes.GetHead().get();
    ASSERT_NE(shape, nullptr);
    // Pure blue shows a mix-up of channels: a COLORREF keeps red in its lowest byte, so reading it
    // the wrong way round would give red.
    shape->SetBorderColor(RGB(0, 0, 255));
    ASSERT_TRUE(Command(ID_TOOL_SELECT));
    QColor border, fill;
    // hasTexture starts as true, so the final check can pass only if the script has run and
    // cleared it.
    bool fillStyleEnabled = true, fillColourEnabled = true, hasTexture = true;
    ModalScript script;
    script.Then([&](QWidget* w) {
        border = Button(w, IDC_BORDER_COLOR)->property("zarvoSwatch").value<QColor>();
        fill = Button(w, IDC_FILL_COLOR)->property("zarvoSwatch").value<QColor>();
        fillColourEnabled = Button(w, IDC_FILL_COLOR)->isEnabled();
        auto* style = w->findChild<QWidget*>(QStringLiteral("IDC_%1").arg(IDC_FILL_STYLE));
        // A missing fill style control counts as disabled, which fails the rectangle case.
        fillStyleEnabled = style && style->isEnabled();
        hasTexture = false;
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text().contains("Texture")) hasTexture = true;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text().contains("Texture")) hasTexture = true;
        Button(w, IDCANCEL)->click();
    });
    QTest::mouseDClick(ActiveViewWidget(), Qt::LeftButton, {}, ClientOf(c.pick.x(), c.pick.y()));
    Settle();
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(border, QColor(0, 0, 255));
    // Compared with the colour the shape holds, not a fixed one, so a new default fill does not
    // break the test.
    EXPECT_EQ(fill, QColor(GetRValue(shape->m_crFill), GetGValue(shape->m_crFill), GetBValue(shape->m_crFill)));
    EXPECT_EQ(fillStyleEnabled, c.fill);
    EXPECT_EQ(fillColourEnabled, c.fill);
    EXPECT_FALSE(hasTexture);
}

// The line from (100, 100) to (200, 150) has its middle at (150, 125). The rectangle drawn by the
// same drag is picked on its top edge, at (150, 100).
INSTANTIATE_TEST_SUITE_P(Kinds, PropertiesLook,
                         ::testing::Values(PropertiesLookCase{"Rectangle", ID_TOOL_RECTANGLE, QPoint(150, 100), true},
                                           PropertiesLookCase{"Line", ID_TOOL_LINE, QPoint(150, 125), false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
