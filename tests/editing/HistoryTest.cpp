// Undo and Redo of every kind of record, the history limit, what discarded records let
// go of, and the document's modified flag.
#include <cmath>
#include <filesystem>
#include <limits>
#include <functional>

#include "view/CanvasFixture.h"
#include "support/TempFolder.h"

namespace {

// A copy by value of what one shape looks like. Nothing here points back into the shape, so a
// later edit cannot change a state taken before it.
struct ShapeState {
    std::vector<CPointF> vertices;
    double angle;
    float lineWidth;
    COLORREF border;
    COLORREF fill;
    std::int32_t fillStyle;
};
// Pairs each state with the address of its shape. The raw pointer does not keep the shape alive
// and serves only to check identity, so compare snapshots while their shapes still exist.
struct DocState {
    std::vector<std::pair<const CShape*, ShapeState>> shapes;
    COLORREF background;
    bool transparent;
};

// Walks m_shapes from its head, so index 0 is the frontmost shape and a change of stacking shows
// up as a different object at some index. Selection and history are not part of the snapshot.
DocState Snapshot(const CZarvoDoc& doc) {
    DocState out{{}, doc.m_crBackground, doc.m_bTransparent};
    for (const ShapePtr& s : doc.m_shapes)
        out.shapes.push_back({s.get(),
                              {{s->m_vertices.begin(), s->m_vertices.end()}, s->m_dAngle, s->m_fLineWidth,
                               s->m_crBorder, s->m_crFill, s->m_nFillStyle}});
    return out;
}

/// Equal shapes in equal order, vertex for vertex to the bit, and the same background.
::testing::AssertionResult Same(const DocState& gotState, const DocState& wantState) {
    if (gotState.background != wantState.background || gotState.transparent != wantState.transparent)
        return ::testing::AssertionFailure() << "another background";
    const auto& got = gotState.shapes;
    const auto& want = wantState.shapes;
    // Must come before the loop, which indexes both lists by the same i.
    if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " shapes, want " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i) {
        const auto& [gs, g] = got[i];
        const auto& [ws, w] = want[i];
        // Compares addresses, not contents: an Undo that put back an equal copy of a deleted shape
        // would fail here. It also catches two shapes that swapped places.
        if (gs != ws) return ::testing::AssertionFailure() << "shape " << i << " is another object";
        // Exact comparison without tolerance, since a restored value has to be the old one and not
        // a recomputed near miss. A NaN angle never equals itself, so a shape with one is always
        // reported as different.
        if (g.angle != w.angle || g.lineWidth != w.lineWidth || g.border != w.border || g.fill != w.fill ||
            g.fillStyle != w.fillStyle)
            return ::testing::AssertionFailure() << "shape " << i << " has other attributes";
        if (g.vertices.size() != w.vertices.size()) return ::testing::AssertionFailure() << "shape " << i << " vertices";
        for (std::size_t v = 0; v < g.vertices.size(); ++v)
            if (g.vertices[v].x != w.vertices[v].x || g.vertices[v].y != w.vertices[v].y)
                return ::testing::AssertionFailure() << "shape " << i << " vertex " << v << " at ("
                                                     << g.vertices[v].x << ", " << g.vertices[v].y << ")";
    }
    return ::testing::AssertionSuccess();
}

// Adds a ready scene and a scripted Properties dialog to the canvas fixture. Tests that watch
// shapes expire must not call Scene(), because the members below own their shapes and would keep
// them alive.
class HistoryFixture : public CanvasFixture {
public:
    /// A rectangle A (100,100)-(200,200) selected and current, and a line L below it.
    void Scene() {
        // The line goes in first so that the rectangle ends up in front of it. Tests rely on this
        // order: a is shapes[0] in a snapshot, and raising the line or lowering a really changes
        // the stacking.
        line = CreateShape(SHAPE_LINE);
        line->AddPoint(300, 300);
        line->AddPoint(340, 330);
        // Bounds and region are rebuilt by hand because the points were added directly. Tests
        // later select the line by a click at (320, 315), its middle.
        line->RecalcBounds();
        line->RebuildRegion();
        // Inserted straight into the document, past the edit commands, so the scene leaves the
        // undo stack empty and the document unmodified. NoStep depends on that.
        doc->InsertShapeAtFront(line);
        a = PlaceRect(100, 100, 200, 200);
        // Selects a, which the cut, delete, stacking and Properties cases then act on without a
        // click of their own.
        Click(150, 150);
    }
    // Runs the Properties command with the given steps and closes the dialog with OK. An empty
    // list therefore means opening the dialog and confirming it untouched.
    void Properties(std::vector<DialogStep> steps) {
        steps.push_back(DialogStep::OK());
        // The script has to be queued before the command, because the dialog runs inside it.
        services.dialogs.scripts.push_back(std::move(steps));
        Cmd(ID_PROPERTIES);
    }
    ShapePtr a;
    ShapePtr line;
};

// One row of the UndoRedo table. The name becomes part of the test name, so it must be unique and
// made of letters, digits or underscores; kind is the m_nKind expected on the new record.
struct EditCase {
    const char* name;
    int kind;
    std::function<void(HistoryFixture&)> edit;     ///< makes exactly one record
    std::function<void(HistoryFixture&)> prepare;  ///< runs before, may record too
};

// GoogleTest finds this overload by argument-dependent lookup. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class UndoRedo : public HistoryFixture, public ::testing::WithParamInterface<EditCase> {};

TEST_P(UndoRedo, UndoRestoresAndRedoReapplies) {
    const EditCase& c = GetParam();
    Scene();
    // Most cases have no preparation, and calling an empty std::function throws.
    if (c.prepare) c.prepare(*this);
    // Taken after prepare, so the state and the record count include whatever it did. In PasteCut
    // the preparing cut is already one record, and the paste has to bring the count to two.
    const DocState before = Snapshot(*doc);
    const std::size_t records = view->m_edit.m_undoStack.size();
    c.edit(*this);
    const DocState after = Snapshot(*doc);
    // Has to stop the test on failure, since the next lines read front(), where the newest record
    // sits.
    ASSERT_EQ(view->m_edit.m_undoStack.size(), records + 1);
    EXPECT_EQ(view->m_edit.m_undoStack.front()->m_nKind, c.kind);
    // Made and applied in this window alone: its shapes stand as it left them.
    EXPECT_TRUE(view->m_edit.m_undoStack.front()->Applies(*doc, EditSide::before));
    // Guards against an empty success: if the edit did nothing, before and after would be equal
    // and the Undo and Redo checks below would pass without proving anything.
    ASSERT_FALSE(Same(after, before)) << "the edit changed nothing";

    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(Same(Snapshot(*doc), before));
    EXPECT_TRUE(view->m_edit.m_bCanRedo);
    Cmd(ID_EDIT_REDO);
    EXPECT_TRUE(Same(Snapshot(*doc), after));
    // The test undid one step, so one Redo must use up everything there was to redo.
    EXPECT_FALSE(view->m_edit.m_bCanRedo);
    EXPECT_TRUE(view->m_edit.m_bCanUndo);
    EXPECT_TRUE(doc->IsModified());
    // And once more, from the redone state.
    Cmd(ID_EDIT_UNDO);
    // Shows that a record can be used again: Redo must leave it with all it needs to restore the
    // old state a second time.
    EXPECT_TRUE(Same(Snapshot(*doc), before));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UndoRedo,
    ::testing::Values(
        EditCase{"Cut", EDIT_CUT, [](HistoryFixture& f) { f.Cmd(ID_EDIT_CUT); }, {}},
        EditCase{"PasteCut", EDIT_PASTE_CUT, [](HistoryFixture& f) { f.Cmd(ID_EDIT_PASTE); },
                 [](HistoryFixture& f) { f.Cmd(ID_EDIT_CUT); }},
        EditCase{"Draw", EDIT_ADD, [](HistoryFixture& f) { f.DrawRect(400, 50, 450, 90); }, {}},
        EditCase{"PasteCopies", EDIT_ADD,
                 [](HistoryFixture& f) {
                     // The test demands exactly one new record, so Copy itself must add none. The
                     // paste counts as EDIT_ADD, like a drawing, whereas a paste after Cut is
                     // EDIT_PASTE_CUT.
                     f.Cmd(ID_EDIT_COPY);
                     f.Cmd(ID_EDIT_PASTE);
                 }, {}},
        EditCase{"Delete", EDIT_DELETE, [](HistoryFixture& f) { f.Cmd(ID_EDIT_DELETE); }, {}},
        EditCase{"VertexDrag", EDIT_VERTEX, [](HistoryFixture& f) { f.Drag(199, 199, 230, 240); }, {}},
        EditCase{"Move", EDIT_MOVE, [](HistoryFixture& f) { f.Drag(150, 150, 180, 130); }, {}},
        EditCase{"Resize", EDIT_RESIZE, [](HistoryFixture& f) { f.Properties({DialogStep::Type(IDC_WIDTH, "150")}); }, {}},
        EditCase{"Length", EDIT_LENGTH,
                 [](HistoryFixture& f) {
                     // Moves the selection from a to the line. The line is 50 long (40 across, 30
                     // up), so typing 100 into the width field doubles its length, and the record
                     // is of kind EDIT_LENGTH, not EDIT_RESIZE.
                     f.Click(320, 315);
                     f.Properties({DialogStep::Type(IDC_WIDTH, "100")});
                 }, {}},
        EditCase{"LineWidth", EDIT_LINE_WIDTH,
                 [](HistoryFixture& f) { f.Properties({DialogStep::Type(IDC_LINE_WIDTH, "3.5")}); }, {}},
        EditCase{"BorderColor", EDIT_BORDER_COLOR,
                 [](HistoryFixture& f) {
                     // The answer must be waiting before the button step opens the colour dialog.
                     f.services.colorDialog.answers = {{true, 0x00123456}};
                     f.Properties({DialogStep::ClickButton(IDC_BORDER_COLOR)});
                 }, {}},
        EditCase{"FillColor", EDIT_FILL_COLOR,
                 [](HistoryFixture& f) {
                     f.services.colorDialog.answers = {{true, 0x00FF8000}};
                     f.Properties({DialogStep::ClickButton(IDC_FILL_COLOR)});
                 }, {}},
        EditCase{"FillStyle", EDIT_FILL_STYLE,
                 [](HistoryFixture& f) { f.Properties({DialogStep::Select(IDC_FILL_STYLE, FILL_TEXTURE)}); }, {}},
        EditCase{"Angle", EDIT_ANGLE, [](HistoryFixture& f) { f.Properties({DialogStep::Type(IDC_ANGLE, "30")}); }, {}},
        EditCase{"BringToFront", EDIT_BRING_TO_FRONT,
                 [](HistoryFixture& f) {
                     // The line is selected first because a is already in front, and raising the
                     // frontmost shape makes no record.
                     f.Click(320, 315);
                     f.Cmd(ID_BRING_TO_FRONT);
                 }, {}},
        EditCase{"SendToBack", EDIT_SEND_TO_BACK, [](HistoryFixture& f) { f.Cmd(ID_SEND_TO_BACK); }, {}},
        EditCase{"BackgroundColor", EDIT_BACKGROUND_COLOR,
                 [](HistoryFixture& f) {
                     f.services.colorDialog.answers = {{true, 0x00336699}};
                     f.Cmd(ID_BACKGROUND_COLOR);
                 }, {}},
        EditCase{"TransparentBackground", EDIT_TRANSPARENT_BACKGROUND,
                 [](HistoryFixture& f) { f.Cmd(ID_TRANSPARENT_BACKGROUND); }, {}},
        // Shapes an operation cannot take back by itself: the record keeps their states.
        EditCase{"VertexDragOnOnePixelWideRectangle", EDIT_VERTEX, [](HistoryFixture& f) { f.Drag(151, 101, 170, 120); },
                 [](HistoryFixture& f) {
                     // Changes the shape directly, so this preparation adds no record. Bounds and
                     // region must follow by hand, or the press at (151, 101) would be tested
                     // against the old outline.
                     f.a->Resize(1.0f, 100.0f);  // (149.5..150.5) x (100..200)
                     f.a->RecalcBounds();
                     f.a->RebuildRegion();
                 }},
        EditCase{"VertexDragOfAFractionalVertex", EDIT_VERTEX, [](HistoryFixture& f) { f.Drag(201, 201, 230, 240); },
                 [](HistoryFixture& f) {
                     // Goes through the dialog and so leaves a record of its own, which the test
                     // counts before the drag. Width 101 about the middle x = 150 gives 150 - 50.5
                     // and 150 + 50.5.
                     f.Properties({DialogStep::Type(IDC_WIDTH, "101")});  // corners at 99.5 and 200.5
                 }},
        EditCase{"ResizeOfATurnedShape", EDIT_RESIZE,
                 [](HistoryFixture& f) { f.Properties({DialogStep::Type(IDC_WIDTH, "60")}); },
                 [](HistoryFixture& f) { f.Properties({DialogStep::Type(IDC_ANGLE, "30")}); }},
        EditCase{"MoveOfFractionalShapes", EDIT_MOVE, [](HistoryFixture& f) { f.Drag(150, 150, 173, 131); },
                 [](HistoryFixture& f) { f.Properties({DialogStep::Type(IDC_ANGLE, "17")}); }}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Both values are held as unsigned 32-bit numbers for colours and fill styles alike; the test
// casts them to int where a fill style is wanted.
struct ValueCase {
    int kind;
    std::uint32_t oldValue, newValue;
};

class ExtremeValues : public HistoryFixture, public ::testing::WithParamInterface<ValueCase> {};

// Colours over the whole unsigned range and every fill style come back exactly.
TEST_P(ExtremeValues, RoundTripExactly) {
    const ValueCase& c = GetParam();
    Scene();
    // Reads the attribute under test afresh at each call, so the same lambda serves after the
    // edit, the Undo and the Redo.
    auto read = [&]() -> std::uint32_t {
        switch (c.kind) {
        case EDIT_BORDER_COLOR: return a->m_crBorder;
        case EDIT_FILL_COLOR: return a->m_crFill;
        default: return std::uint32_t(a->m_nFillStyle);
        }
    };
    // The old value is set on the shape directly and leaves no record. The dialog edit is then the
    // sole step, and one Undo must lead back to exactly this value.
    if (c.kind == EDIT_BORDER_COLOR) a->SetBorderColor(c.oldValue);
    else if (c.kind == EDIT_FILL_COLOR) a->SetFillColor(c.oldValue);
    else a->SetFillStyle(int(c.oldValue));
    if (c.kind == EDIT_FILL_STYLE) {
        Properties({DialogStep::Select(IDC_FILL_STYLE, int(c.newValue))});
    } else {
        services.colorDialog.answers = {{true, c.newValue}};
        Properties({DialogStep::ClickButton(c.kind == EDIT_BORDER_COLOR ? IDC_BORDER_COLOR : IDC_FILL_COLOR)});
    }
    // If the new value never arrived, the Undo check could pass with nothing undone, so the test
    // stops here.
    ASSERT_EQ(read(), c.newValue);
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(read(), c.oldValue);
    Cmd(ID_EDIT_REDO);
    EXPECT_EQ(read(), c.newValue);
}

// The colours use the high bits on purpose of range: 0xFEDCBA98 needs 29 significant bits, more
// than the 24 of a float, so a record that passed it through one would return another colour.
INSTANTIATE_TEST_SUITE_P(Values, ExtremeValues,
                         ::testing::Values(ValueCase{EDIT_BORDER_COLOR, 0xFFFFFFFFu, 0u},
                                           ValueCase{EDIT_BORDER_COLOR, 0x00FFFFFFu, 0x80000001u},
                                           ValueCase{EDIT_FILL_COLOR, 0xFEDCBA98u, 0x00000001u},
                                           ValueCase{EDIT_FILL_STYLE, FILL_TEXTURE, FILL_EMPTY}));

// An edit that moves an outline, with a point that tells the old outline from the new one.
struct RegionCase {
    const char* name;
    std::function<void(HistoryFixture&)> edit;
    POINT probe;  ///< inside the edited shape only after the edit
};

void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

class RegionAfterUndo : public HistoryFixture, public ::testing::WithParamInterface<RegionCase> {};

// The steps that change geometry bring the hit region along at once.
TEST_P(RegionAfterUndo, FollowsUndoAndRedo) {
    const RegionCase& c = GetParam();
    Scene();
    // Asks for a hit on any shape in the document, not just the edited one. A probe must therefore
    // miss both a and the line before the edit, which the first assertion checks.
    auto hit = [&] { return CZarvoView::ShapeAt(c.probe.x, c.probe.y, doc->m_shapes) != nullptr; };
    ASSERT_FALSE(hit());
    c.edit(*this);
    ASSERT_TRUE(hit());
    Cmd(ID_EDIT_UNDO);
    EXPECT_FALSE(hit());
    Cmd(ID_EDIT_REDO);
    EXPECT_TRUE(hit());
}

// The probes lie between the old and new outlines. Turned by 45 degrees, the square reaches 50 *
// sqrt(2), about 70.7, above its middle, so y = 215 is under the corner at 220.7. At width 150 the
// rectangle spans x from 75 to 225, which takes in 215.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RegionAfterUndo,
    ::testing::Values(
        // A turned by 45 degrees about (150, 150) reaches above its old top edge.
        RegionCase{"Angle", [](HistoryFixture& f) { f.Properties({DialogStep::Type(IDC_ANGLE, "45")}); }, {150, 215}},
        RegionCase{"Resize", [](HistoryFixture& f) { f.Properties({DialogStep::Type(IDC_WIDTH, "150")}); }, {215, 150}},
        // The line (300, 300)-(340, 330) lengthened to 100 about its middle ends at (360, 345).
        RegionCase{"Length",
                   [](HistoryFixture& f) {
                       f.Click(320, 315);
                       f.Properties({DialogStep::Type(IDC_WIDTH, "100")});
                   },
                   {355, 341}}),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

using History = HistoryFixture;

TEST_F(History, KeepsTheLastTwentyEdits) {
    constexpr int kEdits = 25;
    // The rectangles are 15 wide and start 20 apart, so neighbours never touch. Each drawing adds
    // one shape and one record, which ties the shape count to the history.
    for (int i = 0; i < kEdits; ++i) DrawRect(10 + 20 * i, 10, 25 + 20 * i, 30);
    EXPECT_EQ(view->m_edit.m_undoStack.size(), std::size_t(kHistoryLimit));
    for (int i = 0; i < kHistoryLimit; ++i) {
        EXPECT_TRUE(view->m_edit.m_bCanUndo);
        Cmd(ID_EDIT_UNDO);
    }
    EXPECT_FALSE(view->m_edit.m_bCanUndo);
    // The shapes whose records were dropped stay in the document for good: 25 drawings less the
    // number that could be undone.
    EXPECT_EQ(doc->m_shapes.GetCount(), kEdits - kHistoryLimit);
    // One Undo more than there are records must do nothing, neither removing a shape nor adding to
    // the redo stack.
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(doc->m_shapes.GetCount(), kEdits - kHistoryLimit);
    EXPECT_EQ(view->m_edit.m_redoStack.size(), std::size_t(kHistoryLimit));
}

TEST_F(History, NewEditDropsShapesOfDiscardedAdds) {
    // Weak pointers watch the shapes without owning them, so expired() tells whether the document,
    // a record or the clipboard still holds one.
    std::weak_ptr<CShape> drawn = DrawRect(10, 10, 50, 50);
    std::weak_ptr<CShape> copied = DrawRect(100, 100, 150, 150);
    // Copies the second rectangle, which is still selected from being drawn. From here on the
    // clipboard is an owner besides the history.
    Cmd(ID_EDIT_COPY);
    Cmd(ID_EDIT_UNDO);
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(doc->m_shapes.IsEmpty());
    // The document is empty, so the shape now lives through its record on the redo stack, where
    // Redo would need it.
    EXPECT_FALSE(drawn.expired());

    // A new edit clears the redo stack, and with it goes the last owner of the first rectangle.
    DrawRect(300, 300, 350, 350);
    EXPECT_TRUE(view->m_edit.m_redoStack.empty());
    EXPECT_TRUE(drawn.expired());
    // The clipboard still holds the other one, and it still pastes.
    ASSERT_FALSE(copied.expired());
    Cmd(ID_EDIT_PASTE);
    EXPECT_EQ(doc->m_shapes.GetCount(), 2);
    // The pasted shape is at the head of the list, shifted from the copied x = 100 by the paste
    // offset.
    EXPECT_EQ(doc->m_shapes.GetHead()->m_vertices.GetAt(0)->x, 100.0f + kPasteOffsetX);
}

TEST_F(History, PasteOfCutShapeAfterUndoingItsDrawingKeepsItOnce) {
    std::weak_ptr<CShape> s = DrawRect(10, 10, 50, 50);
    Cmd(ID_EDIT_CUT);
    Cmd(ID_EDIT_UNDO);  // the cut
    Cmd(ID_EDIT_UNDO);  // the drawing
    EXPECT_TRUE(doc->m_shapes.IsEmpty());
    Cmd(ID_EDIT_PASTE);  // discards the redo stack, which still names the shape
    ASSERT_FALSE(s.expired());
    // The very object that was cut comes back, once. Discarding the redo records for its drawing
    // and its cut must not take it away from the document.
    EXPECT_EQ(Shapes(doc->m_shapes), std::vector<CShape*>{s.lock().get()});
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_PASTE_CUT});
    // Removes the owners one after another: the view with its history, the document, then the
    // clipboard, which belongs to the application and outlives both. If the shape still existed
    // after that, something else would be holding it.
    view.reset();
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
    doc.reset();
    AppClipboard().Clear();
    EXPECT_TRUE(s.expired());
}

TEST_F(History, UndoDeleteBringsShapesBackToTheirPlacesAddedToSelection) {
    ShapePtr p = PlaceRect(10, 10, 50, 50);
    ShapePtr q = PlaceRect(100, 10, 150, 50);
    ShapePtr r = PlaceRect(200, 10, 250, 50);
    ShapePtr s = PlaceRect(300, 10, 350, 50);  // stacking s, r, q, p
    Click(20, 20);
    Click(210, 20, MK_LBUTTON | MK_CONTROL);  // selection r, p: second and last
    Cmd(ID_EDIT_DELETE);
    EXPECT_EQ(view->m_edit.m_nState, STATE_IDLE);
    // Selects q, so that Undo meets a selection it has to extend rather than replace.
    Click(110, 20);
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(Shapes(doc->m_shapes), (std::vector<CShape*>{s.get(), r.get(), q.get(), p.get()}));
    // The restored shapes come ahead of q in their old order, while q stays the current shape.
    EXPECT_EQ(Shapes(view->m_edit.m_selection), (std::vector<CShape*>{r.get(), p.get(), q.get()}));
    EXPECT_EQ(view->m_edit.m_pCurShape, q);
    EXPECT_EQ(view->m_edit.m_nState, STATE_SELECTED);
}

TEST_F(History, UndoAndRedoOfAddSetSelectionAndState) {
    ShapePtr s = DrawRect(10, 10, 50, 50);
    // A click on an empty spot clears the selection, so the selection seen after Redo must come
    // from the Redo itself.
    Click(300, 300);
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(view->m_edit.m_selection.IsEmpty());
    EXPECT_EQ(view->m_edit.m_nState, STATE_IDLE);
    Cmd(ID_EDIT_REDO);
    EXPECT_EQ(Shapes(view->m_edit.m_selection), std::vector<CShape*>{s.get()});
    EXPECT_EQ(view->m_edit.m_pCurShape, s);
    EXPECT_EQ(view->m_edit.m_nState, STATE_SELECTED);
}

struct NoStepCase {
    const char* name;
    std::function<void(HistoryFixture&)> act;
};

void PrintTo(const NoStepCase& c, std::ostream* os) { *os << c.name; }

class NoStep : public HistoryFixture, public ::testing::WithParamInterface<NoStepCase> {};

// What changes nothing leaves no step: the edits before it stay within reach of Undo and
// an unchanged drawing is not offered for saving.
TEST_P(NoStep, LeavesHistoryAndFlagAlone) {
    Scene();
    const DocState before = Snapshot(*doc);
    GetParam().act(*this);
    // The stack can be checked for being empty, not just unchanged, because Scene() records
    // nothing.
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
    EXPECT_FALSE(view->m_edit.m_bCanUndo);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(Same(Snapshot(*doc), before));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoStep,
    ::testing::Values(
        NoStepCase{"ClickOnSelectedShape", [](HistoryFixture& f) { f.Click(150, 150); }},
        NoStepCase{"ClickOnHandle", [](HistoryFixture& f) { f.Click(199, 199); }},
        NoStepCase{"DragBackToThePressPoint",
                   [](HistoryFixture& f) {
                       // The shape really leaves its place during the drag and returns before the
                       // button is released. What counts is the total shift, here zero, not that
                       // the mouse moved.
                       f.LDown(150, 150);
                       f.LMove(170, 160);
                       f.LMove(150, 150);
                       f.LUp(150, 150);
                   }},
        NoStepCase{"SingleClickWithATool", [](HistoryFixture& f) { f.Draw(ID_TOOL_RECTANGLE, {{400, 50}, {400, 50}}); }},
        NoStepCase{"SingleClickWithThePolylineToolThenEnter",
                   [](HistoryFixture& f) {
                       // Both points are the same, so the polyline has no extent when the finish
                       // command ends it, and no shape may be added.
                       f.Draw(ID_TOOL_POLYLINE, {{400, 50}, {400, 50}});
                       f.Cmd(ID_SHAPE_FINISH);
                   }},
        NoStepCase{"UntouchedProperties", [](HistoryFixture& f) { f.Properties({}); }},
        NoStepCase{"DeleteWithNothingSelected",
                   [](HistoryFixture& f) {
                       // Clicks an empty spot to drop the selection made by Scene(), leaving
                       // Delete with nothing to act on.
                       f.Click(600, 50);
                       f.Cmd(ID_EDIT_DELETE);
                   }},
        // The same colour again is no step on opaque paper only (CanvasAndPaperTest.cpp).
        NoStepCase{"BringToFrontOfTheFrontmost", [](HistoryFixture& f) { f.Cmd(ID_BRING_TO_FRONT); }}),
    [](const ::testing::TestParamInfo<NoStepCase>& info) { return std::string(info.param.name); });

TEST_F(History, SingleClickWithAToolLeavesTheToolArmed) {
    Draw(ID_TOOL_ELLIPSE, {{400, 50}, {400, 50}});
    EXPECT_EQ(doc->m_shapes.GetCount(), 0);
    EXPECT_EQ(view->m_edit.m_nState, STATE_CREATING);
    // The earlier click must have left nothing behind: the stack holds the one record of this
    // drawing, and its middle (425, 70) is hit.
    ShapePtr s = Draw(ID_TOOL_ELLIPSE, {{400, 50}, {450, 90}});
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_ADD});
    EXPECT_TRUE(s->HitTest(425, 70));
}

// Properties on several shapes applies only what the user changed, and Undo gives every
// shape back its own value.
TEST_F(History, PropertiesOnSeveralShapesKeepEachShapesOwnValues) {
    Scene();
    // Gives the two shapes different colours and angles. If OK wrote back every value the dialog
    // shows, one shape would take over the other's.
    a->SetBorderColor(0x00112233);
    a->Rotate(12.5);
    a->RebuildRegion();
    line->SetBorderColor(0x00445566);
    Cmd(ID_EDIT_SELECT_ALL);
    const DocState before = Snapshot(*doc);
    Properties({DialogStep::Type(IDC_LINE_WIDTH, "4")});
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_LINE_WIDTH});
    EXPECT_EQ(a->m_crBorder, 0x00112233u);
    EXPECT_EQ(line->m_crBorder, 0x00445566u);
    EXPECT_EQ(a->m_dAngle, 12.5);
    EXPECT_EQ(a->m_fLineWidth, 4.0f);
    EXPECT_EQ(line->m_fLineWidth, 4.0f);

    // Picking a colour counts as a change even when it equals the one on display, so both shapes
    // must turn black.
    services.colorDialog.answers = {{true, 0x00000000}};  // the colour the dialog shows
    Properties({DialogStep::ClickButton(IDC_BORDER_COLOR)});
    EXPECT_EQ(a->m_crBorder, 0u);
    EXPECT_EQ(line->m_crBorder, 0u);
    // One record covers both shapes, yet it must return a different old colour to each.
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(a->m_crBorder, 0x00112233u);
    EXPECT_EQ(line->m_crBorder, 0x00445566u);
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(Same(Snapshot(*doc), before));
}

// An untouched OK keeps angles the dialog cannot show: fractional ones and NaN.
TEST_F(History, UntouchedPropertiesKeepAnAngleTheDialogCannotShow) {
    Scene();
    for (double angle : {12.75, std::numeric_limits<double>::quiet_NaN()}) {
        // Sets the field without turning the vertices. If OK applied an angle again, the vertices
        // would move, and with NaN their coordinates would become NaN too.
        a->m_dAngle = angle;
        const DocState before = Snapshot(*doc);
        Properties({DialogStep::Type(IDC_LINE_WIDTH, "2")});
        for (const CPointF& v : a->m_vertices) EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
        // Compares the vertices alone, since the line width was changed on purpose and a NaN angle
        // would make Same() fail.
        EXPECT_EQ(std::vector<CPointF>(a->m_vertices.begin(), a->m_vertices.end()), before.shapes[0].second.vertices);
        EXPECT_EQ(Kinds(view->m_edit.m_undoStack).front(), EDIT_LINE_WIDTH);
    }
}

class ModifiedFlag : public HistoryFixture {
protected:
    // Saves into a temporary folder created for each test. A failed assertion here leaves only
    // this helper, not the calling test, so the test goes on to its next check.
    void Save() {
        ASSERT_TRUE(m_temp.IsValid());
        m_path = (m_temp.Path() / "drawing.zrv").string();
        ASSERT_TRUE(doc->OnSaveDocument(m_path));
    }
    CTempFolder m_temp{"zarvo-history"};
    std::string m_path;
};

// The document was never saved, so its clean state is the empty start. One Undo of two is not
// enough, the second clears the flag, and Redo sets it again.
TEST_F(ModifiedFlag, ClearedExactlyAtTheCleanPoint) {
    DrawRect(10, 10, 50, 50);
    DrawRect(100, 10, 150, 50);
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(doc->IsModified());
    Cmd(ID_EDIT_UNDO);
    EXPECT_FALSE(doc->IsModified());
    Cmd(ID_EDIT_REDO);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ModifiedFlag, StaysSetWhenEditsFellOffTheStack) {
    // One drawing more than the limit, so the record of the first is lost. Its shape remains after
    // every possible Undo, and an empty undo stack alone must not count as unmodified.
    for (int i = 0; i <= kHistoryLimit; ++i) DrawRect(10 + 20 * i, 10, 25 + 20 * i, 30);
    for (int i = 0; i < kHistoryLimit; ++i) Cmd(ID_EDIT_UNDO);
    EXPECT_FALSE(view->m_edit.m_bCanUndo);
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ModifiedFlag, SaveAfterTheLossLetsAFullUndoClearIt) {
    for (int i = 0; i <= kHistoryLimit; ++i) DrawRect(10 + 20 * i, 10, 25 + 20 * i, 30);
    Save();
    EXPECT_FALSE(doc->IsModified());
    DrawRect(10, 300, 50, 350);  // another falls off, after the save
    // The first Undo returns to the saved state, and the following ones go past it, taking out
    // shapes the file contains. The document therefore ends up different from the file.
    for (int i = 0; i < kHistoryLimit; ++i) Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(doc->IsModified());
}

// The file holds the edits: undoing them after the save leaves the document changed,
// and redoing back to the saved state makes it clean again.
TEST_F(ModifiedFlag, FollowsTheSavedStateThroughUndoAndRedo) {
    DrawRect(10, 10, 50, 50);
    DrawRect(100, 10, 150, 50);
    Save();
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(doc->IsModified());
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(doc->IsModified());
    Cmd(ID_EDIT_REDO);
    EXPECT_TRUE(doc->IsModified());
    Cmd(ID_EDIT_REDO);
    EXPECT_FALSE(doc->IsModified());
    Cmd(ID_EDIT_UNDO);
    DrawRect(300, 300, 350, 350);  // the saved state was on the redo side: out of reach now
    // Leaves one rectangle in the document while the file holds two, and no Redo leads there any
    // more.
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ModifiedFlag, EditsOfTwoViewsKeepItSetUntilSaved) {
    // Each view keeps its own undo stack over the shared document, so an Undo in one leaves the
    // drawing of the other in place.
    other = OpenView();
    DrawRect(10, 10, 50, 50);
    DrawRect(100, 100, 150, 150, other.get());
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(doc->IsModified());
    // Interleaved edits of two views: undoing each to its start need not give the file
    // back, so the flag stays set.
    Cmd(ID_EDIT_UNDO, other.get());
    EXPECT_TRUE(doc->IsModified());
    Save();
    EXPECT_FALSE(doc->IsModified());
    // After a save, an edit made and undone in the second view alone leads straight back to the
    // file, and the flag clears.
    DrawRect(100, 100, 150, 150, other.get());
    Cmd(ID_EDIT_UNDO, other.get());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ModifiedFlag, ClosedViewsUnsavedEditsKeepItSet) {
    other = OpenView();
    DrawRect(100, 100, 150, 150, other.get());
    // The history goes with the view, but its drawing stays in the document and can no longer be
    // undone. Undoing the first view's own edit then still leaves one unsaved shape.
    other.reset();
    DrawRect(10, 10, 50, 50);
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
}

TEST_F(ModifiedFlag, ClosedViewsSavedEditsDoNot) {
    other = OpenView();
    DrawRect(100, 100, 150, 150, other.get());
    // The save comes before the view closes, so its drawing is part of the clean state. Undoing
    // the later rectangle is then enough to return to the file.
    Save();
    other.reset();
    DrawRect(10, 10, 50, 50);
    Cmd(ID_EDIT_UNDO);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ModifiedFlag, StackingAndBackgroundSetItAndUndoClearsIt) {
    // Placed rather than drawn, so the two shapes add no records and the clean state already
    // contains them.
    PlaceRect(10, 10, 50, 50);
    PlaceRect(100, 10, 150, 50);
    Cmd(ID_EDIT_SELECT_ALL);
    services.colorDialog.answers = {{true, 0x00FF0000}};
    const std::vector<unsigned> commands{ID_BRING_TO_FRONT, ID_SEND_TO_BACK, ID_TRANSPARENT_BACKGROUND,
                                         ID_BACKGROUND_COLOR};
    for (unsigned id : commands) {
        Cmd(id);
        EXPECT_TRUE(doc->IsModified()) << id;
    }
    // Each command must have left one record, so undoing as many times as there are commands
    // returns to the start.
    EXPECT_EQ(view->m_edit.m_undoStack.size(), commands.size());
    for (std::size_t i = 0; i < commands.size(); ++i) Cmd(ID_EDIT_UNDO);
    EXPECT_FALSE(doc->IsModified());
}

}  // namespace
