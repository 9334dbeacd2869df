// Canvas Size and the background colour: each is one step that Undo and Redo take back
// and give again whole, in every window of the drawing and in its file.
#include <string>
#include <vector>

#include "editing/CanvasSizeDlg.h"
#include "support/TempFolder.h"
#include "view/CanvasFixture.h"

namespace {

// Runs the two commands against a fixture document, with scripted dialogs standing in for the
// user, then compares the document, the undo stack and the modified flag with what was expected. A
// dialog's answers are queued before its command is sent, because the command uses them up while
// it runs. Table-driven suites take their rows through GetParam, and the plain tests cover a
// cancelled dialog, an unchanged size and two windows resizing in turn. Shapes, views and stacks
// come from the shared fixture, so a test that needs a second window opens it first.
class CanvasAndPaper : public CanvasFixture {
public:
    /// Opens Canvas Size with these entries, then OK (and Cancel if the dialog stays open).
    void CanvasSize(const std::string& width, const std::string& height, CZarvoView* v = nullptr) {
        services.dialogs.scripts.push_back({DialogStep::Type(IDC_CANVAS_WIDTH, width),
                                            DialogStep::Type(IDC_CANVAS_HEIGHT, height), DialogStep::OK()});
        Cmd(ID_CANVAS_SIZE, v);
    }
    // Copies the points by value, so a list taken before a command can be compared with the live
    // shape afterwards.
    std::vector<CPointF> Vertices(const ShapePtr& s) const { return {s->m_vertices.begin(), s->m_vertices.end()}; }
};

// Sizes are strings on the way in, as typed into the dialog, and integers on the way out, as the
// document holds them.
struct SizeCase {
    const char* name;
    const char* width;
    const char* height;
    int expectWidth;
    int expectHeight;
};

// GoogleTest finds this overload by argument type and prints the row's name in failure messages
// instead of its raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class CanvasSizeStep : public CanvasAndPaper, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CanvasSizeStep, IsOneStepThatEveryWindowAndTheFileFollow) {
    const SizeCase& c = GetParam();
    // The second window must exist before the resize, since the test is about it following a
    // change made in the first.
    other = OpenView();
    // One shape inside the old canvas and past any small one: it is neither moved nor cut.
    const ShapePtr rect = PlaceRect(500, 400, 600, 470);
    const std::vector<CPointF> vertices = Vertices(rect);
    // Taken before the resize, to check after Undo that the second window's paper returns to
    // exactly this place.
    const CanvasRect placedBefore = other->m_rcCanvas;

    CanvasSize(c.width, c.height);
    EXPECT_EQ(doc->m_nWidth, c.expectWidth);
    EXPECT_EQ(doc->m_nHeight, c.expectHeight);
    // Comparing the whole list, not just its front, also proves that width and height went into a
    // single record.
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_CANVAS_SIZE});
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Vertices(rect), vertices);
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
    // Both windows place the new paper at once, centred in their client areas.
    for (CZarvoView* v : {view.get(), other.get()}) {
        const CanvasRect placed = v->m_rcCanvas;
        EXPECT_EQ(placed.right - placed.left, c.expectWidth);
        // Height is top minus bottom because y grows upward in view coordinates; the other way
        // round it would be negative.
        EXPECT_EQ(placed.top - placed.bottom, c.expectHeight);
        EXPECT_EQ(placed, CZarvoView::PlaceCanvas(kClientWidth, kClientHeight, c.expectWidth, c.expectHeight));
    }

    // The file keeps the new size.
    CTempFolder temp("zarvo-canvas");
    ASSERT_TRUE(temp.IsValid());
    const std::string path = (temp.Path() / "sized.zrv").string();
    ASSERT_TRUE(doc->OnSaveDocument(path)) << doc->GetLastError();
    // A fresh document, so the size read below can only have come from the file.
    CZarvoDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path)) << reopened.GetLastError();
    EXPECT_EQ(reopened.m_nWidth, c.expectWidth);
    EXPECT_EQ(reopened.m_nHeight, c.expectHeight);

    // Saving does not clear the history: the resize can still be undone after OnSaveDocument.
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(doc->m_nWidth, kCanvasWidth);
    EXPECT_EQ(doc->m_nHeight, kCanvasHeight);
    EXPECT_EQ(other->m_rcCanvas, placedBefore);
    EXPECT_EQ(Vertices(rect), vertices);
    Cmd(ID_EDIT_REDO);
    EXPECT_EQ(doc->m_nWidth, c.expectWidth);
    EXPECT_EQ(doc->m_nHeight, c.expectHeight);
    EXPECT_EQ(other->m_rcCanvas.right - other->m_rcCanvas.left, c.expectWidth);
}

// 1 and 2048 are the two ends of the accepted range. 300 x 200 leaves the rectangle at 500,400
// wholly outside the paper, and 1024 x 480 changes only the width of the 640 x 480 canvas.
// GoogleTest needs the names to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Sizes, CanvasSizeStep,
                         ::testing::Values(SizeCase{"Smallest", "1", "1", 1, 1},
                                           SizeCase{"Largest", "2048", "2048", 2048, 2048},
                                           SizeCase{"SmallerThanTheShapes", "300", "200", 300, 200},
                                           SizeCase{"WidthOnly", "1024", "480", 1024, 480}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    const char* width;
    const char* height;
    const char* said;  ///< part of what the refusal says
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class CanvasSizeRefused : public CanvasAndPaper, public ::testing::WithParamInterface<RefusedCase> {};

// The undo stack and modified flag are checked along with the size, so a refused entry may not
// leave even an empty step behind.
TEST_P(CanvasSizeRefused, KeepsTheDialogOpenAndChangesNothing) {
    const RefusedCase& c = GetParam();
    CanvasSize(c.width, c.height);
    // The refusal says why, and the script's end cancels the dialog it left open.
    ASSERT_EQ(services.messageBox.shown.size(), 1u);
    EXPECT_NE(services.messageBox.shown.front().text.find(c.said), std::string::npos)
        << services.messageBox.shown.front().text;
    EXPECT_EQ(doc->m_nWidth, kCanvasWidth);
    EXPECT_EQ(doc->m_nHeight, kCanvasHeight);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
    EXPECT_FALSE(doc->IsModified());
}

// Each row spoils one field and keeps the other valid, so the message can only be about that
// field. 0 and 2049 lie just outside the limits; -5 reads as a number and gets the range message,
// while "wide" and an empty entry get the whole-number one.
INSTANTIATE_TEST_SUITE_P(Entries, CanvasSizeRefused,
                         ::testing::Values(RefusedCase{"ZeroWidth", "0", "480", "from 1 to 2048"},
                                           RefusedCase{"WidthPastTheLimit", "2049", "480", "from 1 to 2048"},
                                           RefusedCase{"NegativeHeight", "640", "-5", "from 1 to 2048"},
                                           RefusedCase{"HeightPastTheLimit", "640", "2049", "from 1 to 2048"},
                                           RefusedCase{"WidthNotANumber", "wide", "480", "whole number"},
                                           RefusedCase{"HeightEmpty", "640", "", "whole number"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(CanvasAndPaper, CanvasSizeDialogShowsTheSizeAndNamesTheRange) {
    services.dialogs.scripts.push_back({DialogStep::Cancel()});
    Cmd(ID_CANVAS_SIZE);
    ASSERT_EQ(services.dialogs.opened.size(), 1u);
    const auto& opened = services.dialogs.opened.front();
    EXPECT_EQ(opened.at(IDC_CANVAS_WIDTH).text, std::to_string(kCanvasWidth));
    EXPECT_EQ(opened.at(IDC_CANVAS_HEIGHT).text, std::to_string(kCanvasHeight));
    EXPECT_EQ(opened.at(IDC_CANVAS_RANGE_LABEL).text, CanvasSizeRangeText());
    // The label is compared with the function's own text above, so this pins down the wording
    // itself.
    EXPECT_NE(CanvasSizeRangeText().find("1 to 2048"), std::string::npos);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
}

// OK is pressed here, not Cancel: an accepted size equal to the current one must still record
// nothing.
TEST_F(CanvasAndPaper, TheSameCanvasSizeIsNoStep) {
    CanvasSize(std::to_string(kCanvasWidth), std::to_string(kCanvasHeight));
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
    EXPECT_FALSE(doc->IsModified());
}

// The first window records 640 x 480 to 300 x 200, the second 300 x 200 to 400 x 100. Undo in the
// first finds 400 x 100 rather than the 300 x 200 it left, so it drops its step and gives a
// notice. The second window's step still matches and goes back to 300.
TEST_F(CanvasAndPaper, ACanvasSizeAnotherWindowChangedSinceIsDroppedByUndo) {
    other = OpenView();
    CanvasSize("300", "200");
    CanvasSize("400", "100", other.get());
    Cmd(ID_EDIT_UNDO);
    // This window's step would bring back 640 x 480 over the other window's size.
    EXPECT_EQ(doc->m_nWidth, 400);
    EXPECT_EQ(doc->m_nHeight, 100);
    EXPECT_EQ(view->m_edit.EditNotice(), kChangedElsewhere);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
    Cmd(ID_EDIT_UNDO, other.get());
    EXPECT_EQ(doc->m_nWidth, 300);
}

struct PaperCase {
    const char* name;
    bool transparentBefore;
    COLORREF colourBefore;
    COLORREF chosen;
    bool step;  ///< whether the choice is a step of Undo
};

void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.name; }

class BackgroundColour : public CanvasAndPaper, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(BackgroundColour, ChosenColourShowsOnOpaquePaperInOneStep) {
    const PaperCase& c = GetParam();
    // Sets the starting paper directly on the document, which records no step and leaves it
    // unmodified; the checks below rely on that.
    doc->SetBackground(c.colourBefore, c.transparentBefore);
    services.colorDialog.answers = {{true, c.chosen}};
    Cmd(ID_BACKGROUND_COLOR);
    EXPECT_EQ(doc->m_crBackground, c.chosen);
    EXPECT_FALSE(doc->m_bTransparent);
    // A row without a step has nothing to undo, so it ends here.
    if (!c.step) {
        EXPECT_TRUE(view->m_edit.m_undoStack.empty());
        EXPECT_FALSE(doc->IsModified());
        return;
    }
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_BACKGROUND_COLOR});
    // One Undo brings back both the colour and the transparency.
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(doc->m_crBackground, c.colourBefore);
    EXPECT_EQ(doc->m_bTransparent, c.transparentBefore);
    EXPECT_FALSE(doc->IsModified());
    Cmd(ID_EDIT_REDO);
    EXPECT_EQ(doc->m_crBackground, c.chosen);
    EXPECT_FALSE(doc->m_bTransparent);
}

// The two rows with equal colours differ only in transparency: on transparent paper the choice
// still makes it opaque, which is a step, while on opaque paper nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundColour,
    ::testing::Values(PaperCase{"TransparentPaperBecomesOpaque", true, 0x00FFFFFF, 0x00336699, true},
                      PaperCase{"TheSameColourOnTransparentPaperStillShowsIt", true, 0x00336699, 0x00336699, true},
                      PaperCase{"OpaquePaperTakesTheColour", false, 0x00FFFFFF, 0x00336699, true},
                      PaperCase{"TheSameColourOnOpaquePaperIsNoStep", false, 0x00336699, 0x00336699, false}),
    [](const ::testing::TestParamInfo<PaperCase>& info) { return std::string(info.param.name); });

TEST_F(CanvasAndPaper, CancelledColourLeavesTransparentPaperTransparent) {
    doc->SetBackground(0x00FFFFFF, true);
    // The cancelled answer carries a different colour, so using it by mistake would show.
    services.colorDialog.answers = {{false, 0x00336699}};
    Cmd(ID_BACKGROUND_COLOR);
    EXPECT_TRUE(doc->m_bTransparent);
    EXPECT_EQ(doc->m_crBackground, 0x00FFFFFFu);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
}

}  // namespace
