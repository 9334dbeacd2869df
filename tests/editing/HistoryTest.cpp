// Undo and Redo of every kind of record, the history limit, what discarded records let
// go of, and the document's modified flag.
#include <filesystem>
#include <functional>

#include "view/CanvasFixture.h"

namespace {

struct ShapeState {
    std::vector<CPointF> vertices;
    double angle;
    float lineWidth;
    COLORREF border;
    COLORREF fill;
    std::int32_t fillStyle;
};
using DocState = std::vector<std::pair<const CShape*, ShapeState>>;

DocState Snapshot(const CZarvoDoc& doc) {
    DocState out;
    for (const ShapePtr& s : doc.m_shapes)
        out.push_back({s.get(),
                       {{s->m_vertices.begin(), s->m_vertices.end()}, s->m_dAngle, s->m_fLineWidth, s->m_crBorder,
                        s->m_crFill, s->m_nFillStyle}});
    return out;
}

/// Equal shapes in equal order; vertices within a rounding of a turn and back.
::testing::AssertionResult Same(const DocState& got, const DocState& want) {
    constexpr float kTolerance = 1e-3f;
    if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " shapes, want " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i) {
        const auto& [gs, g] = got[i];
        const auto& [ws, w] = want[i];
        if (gs != ws) return ::testing::AssertionFailure() << "shape " << i << " is another object";
        if (g.angle != w.angle || g.lineWidth != w.lineWidth || g.border != w.border || g.fill != w.fill ||
            g.fillStyle != w.fillStyle)
            return ::testing::AssertionFailure() << "shape " << i << " has other attributes";
        if (g.vertices.size() != w.vertices.size()) return ::testing::AssertionFailure() << "shape " << i << " vertices";
        for (std::size_t v = 0; v < g.vertices.size(); ++v)
            if (std::fabs(g.vertices[v].x - w.vertices[v].x) > kTolerance ||
                std::fabs(g.vertices[v].y - w.vertices[v].y) > kTolerance)
                return ::testing::AssertionFailure() << "shape " << i << " vertex " << v << " at ("
                                                     << g.vertices[v].x << ", " << g.vertices[v].y << ")";
    }
    return ::testing::AssertionSuccess();
}

class HistoryFixture : public CanvasFixture {
public:
    /// A rectangle A (100,100)-(200,200) selected and current, and a line L below it.
    void Scene() {
        line = CreateShape(SHAPE_LINE);
        line->AddPoint(300, 300);
        line->AddPoint(340, 330);
        line->RecalcBounds();
        line->RebuildRegion();
        doc->m_shapes.AddHead(line);
        a = PlaceRect(100, 100, 200, 200);
        Click(150, 150);
    }
    void Properties(std::vector<DialogStep> steps) {
        steps.push_back(DialogStep::OK());
        services.dialogs.scripts.push_back(std::move(steps));
        Cmd(ID_PROPERTIES);
    }
    ShapePtr a;
    ShapePtr line;
};

struct EditCase {
    const char* name;
    int kind;
    std::function<void(HistoryFixture&)> edit;     ///< makes exactly one record
    std::function<void(HistoryFixture&)> prepare;  ///< runs before, may record too
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class UndoRedo : public HistoryFixture, public ::testing::WithParamInterface<EditCase> {};

TEST_P(UndoRedo, UndoRestoresAndRedoReapplies) {
    const EditCase& c = GetParam();
    Scene();
    if (c.prepare) c.prepare(*this);
    const DocState before = Snapshot(*doc);
    const std::size_t records = view->m_undoStack.size();
    c.edit(*this);
    const DocState after = Snapshot(*doc);
    ASSERT_EQ(view->m_undoStack.size(), records + 1);
    EXPECT_EQ(view->m_undoStack.front()->m_nKind, c.kind);
    EXPECT_EQ(view->m_undoStack.front()->m_nTargets, int(view->m_undoStack.front()->m_targets.size()));
    ASSERT_FALSE(Same(after, before)) << "the edit changed nothing";

    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(Same(Snapshot(*doc), before));
    EXPECT_TRUE(view->m_bCanRedo);
    Cmd(ID_EDIT_REDO);
    EXPECT_TRUE(Same(Snapshot(*doc), after));
    EXPECT_FALSE(view->m_bCanRedo);
    EXPECT_TRUE(view->m_bCanUndo);
    EXPECT_TRUE(doc->IsModified());
    // And once more, from the redone state.
    Cmd(ID_EDIT_UNDO);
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
                     f.Cmd(ID_EDIT_COPY);
                     f.Cmd(ID_EDIT_PASTE);
                 }, {}},
        EditCase{"Delete", EDIT_DELETE, [](HistoryFixture& f) { f.Cmd(ID_EDIT_DELETE); }, {}},
        EditCase{"VertexDrag", EDIT_VERTEX, [](HistoryFixture& f) { f.Drag(199, 199, 230, 240); }, {}},
        EditCase{"Move", EDIT_MOVE, [](HistoryFixture& f) { f.Drag(150, 150, 180, 130); }, {}},
        EditCase{"Resize", EDIT_RESIZE, [](HistoryFixture& f) { f.Properties({DialogStep::Type(IDC_WIDTH, "150")}); }, {}},
        EditCase{"Length", EDIT_LENGTH,
                 [](HistoryFixture& f) {
                     f.Click(320, 315);
                     f.Properties({DialogStep::Type(IDC_WIDTH, "100")});
                 }, {}},
        EditCase{"LineWidth", EDIT_LINE_WIDTH,
                 [](HistoryFixture& f) { f.Properties({DialogStep::Type(IDC_LINE_WIDTH, "3.5")}); }, {}},
        EditCase{"BorderColor", EDIT_BORDER_COLOR,
                 [](HistoryFixture& f) {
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
        EditCase{"Angle", EDIT_ANGLE, [](HistoryFixture& f) { f.Properties({DialogStep::Type(IDC_ANGLE, "30")}); }, {}}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

struct ValueCase {
    int kind;
    double oldValue, newValue;
};

class RecordedValues : public HistoryFixture, public ::testing::WithParamInterface<ValueCase> {};

// Colours as unsigned, styles and vertex indices as integers: exact through the doubles.
TEST_P(RecordedValues, RoundTripExactly) {
    const ValueCase& c = GetParam();
    Scene();
    auto read = [&] {
        switch (c.kind) {
        case EDIT_BORDER_COLOR: return double(a->m_crBorder);
        case EDIT_FILL_COLOR: return double(a->m_crFill);
        default: return double(a->m_nFillStyle);
        }
    };
    auto write = [&](double v) {
        if (c.kind == EDIT_BORDER_COLOR) a->SetBorderColor(TruncToUInt(v));
        else if (c.kind == EDIT_FILL_COLOR) a->SetFillColor(TruncToUInt(v));
        else a->SetFillStyle(TruncToInt(v));
    };
    write(c.newValue);
    view->RecordAction(c.kind, c.oldValue, c.newValue, {}, {});
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(read(), c.oldValue);
    Cmd(ID_EDIT_REDO);
    EXPECT_EQ(read(), c.newValue);
}

INSTANTIATE_TEST_SUITE_P(Values, RecordedValues,
                         ::testing::Values(ValueCase{EDIT_BORDER_COLOR, 0xFFFFFFFFu, 0.0},
                                           ValueCase{EDIT_BORDER_COLOR, 0x00FFFFFFu, 0x80000001u},
                                           ValueCase{EDIT_FILL_COLOR, 0xFEDCBA98u, 0x00000001u},
                                           ValueCase{EDIT_FILL_STYLE, FILL_TEXTURE, FILL_EMPTY}));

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
    auto hit = [&] { return CZarvoView::ShapeAt(c.probe.x, c.probe.y, doc->m_shapes) != nullptr; };
    ASSERT_FALSE(hit());
    c.edit(*this);
    ASSERT_TRUE(hit());
    Cmd(ID_EDIT_UNDO);
    EXPECT_FALSE(hit());
    Cmd(ID_EDIT_REDO);
    EXPECT_TRUE(hit());
}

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
    for (int i = 0; i < kEdits; ++i) DrawRect(10 + 20 * i, 10, 25 + 20 * i, 30);
    EXPECT_EQ(view->m_undoStack.size(), std::size_t(kHistoryLimit));
    for (int i = 0; i < kHistoryLimit; ++i) {
        EXPECT_TRUE(view->m_bCanUndo);
        Cmd(ID_EDIT_UNDO);
    }
    EXPECT_FALSE(view->m_bCanUndo);
    EXPECT_EQ(doc->m_shapes.GetCount(), kEdits - kHistoryLimit);
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(doc->m_shapes.GetCount(), kEdits - kHistoryLimit);
    EXPECT_EQ(view->m_redoStack.size(), std::size_t(kHistoryLimit));
}

TEST_F(History, NewEditDropsShapesOfDiscardedAdds) {
    std::weak_ptr<CShape> drawn = DrawRect(10, 10, 50, 50);
    std::weak_ptr<CShape> copied = DrawRect(100, 100, 150, 150);
    Cmd(ID_EDIT_COPY);
    Cmd(ID_EDIT_UNDO);
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(doc->m_shapes.IsEmpty());
    EXPECT_FALSE(drawn.expired());

    DrawRect(300, 300, 350, 350);
    EXPECT_TRUE(view->m_redoStack.empty());
    EXPECT_TRUE(drawn.expired());
    // The clipboard still holds the other one, and it still pastes.
    ASSERT_FALSE(copied.expired());
    Cmd(ID_EDIT_PASTE);
    EXPECT_EQ(doc->m_shapes.GetCount(), 2);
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
    EXPECT_EQ(Shapes(doc->m_shapes), std::vector<CShape*>{s.lock().get()});
    EXPECT_EQ(Kinds(view->m_undoStack), std::vector<int>{EDIT_PASTE_CUT});
    view.reset();
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
    doc.reset();
    EXPECT_TRUE(s.expired());
}

TEST_F(History, UndoDeleteBringsShapesFrontmostAddedToSelection) {
    ShapePtr p = PlaceRect(10, 10, 50, 50);
    ShapePtr q = PlaceRect(100, 10, 150, 50);
    ShapePtr r = PlaceRect(200, 10, 250, 50);
    Click(20, 20);
    Click(110, 20, MK_LBUTTON | MK_CONTROL);  // selection q, p
    Cmd(ID_EDIT_DELETE);
    EXPECT_EQ(view->m_nState, STATE_IDLE);
    Click(210, 20);
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(Shapes(doc->m_shapes), (std::vector<CShape*>{q.get(), p.get(), r.get()}));
    EXPECT_EQ(Shapes(view->m_selection), (std::vector<CShape*>{q.get(), p.get(), r.get()}));
    EXPECT_EQ(view->m_pCurShape, r);
    EXPECT_EQ(view->m_nState, STATE_SELECTED);
}

TEST_F(History, UndoAndRedoOfAddSetSelectionAndState) {
    ShapePtr s = DrawRect(10, 10, 50, 50);
    Click(300, 300);
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(view->m_selection.IsEmpty());
    EXPECT_EQ(view->m_nState, STATE_IDLE);
    Cmd(ID_EDIT_REDO);
    EXPECT_EQ(Shapes(view->m_selection), std::vector<CShape*>{s.get()});
    EXPECT_EQ(view->m_pCurShape, s);
    EXPECT_EQ(view->m_nState, STATE_SELECTED);
}

TEST_F(History, EmptyDeleteIsRecordedAndUndoesToNothing) {
    PlaceRect(10, 10, 50, 50);
    const DocState before = Snapshot(*doc);
    Cmd(ID_EDIT_DELETE);
    EXPECT_TRUE(view->m_bCanUndo);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(view->m_undoStack.front()->m_nTargets, 0);
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(Same(Snapshot(*doc), before));
}

class ModifiedFlag : public HistoryFixture {
protected:
    void TearDown() override {
        if (!m_path.empty()) std::filesystem::remove(m_path);
    }
    void Save() {
        m_path = ::testing::TempDir() + "zarvo-history-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".zrv";
        ASSERT_TRUE(doc->OnSaveDocument(m_path));
    }
    std::string m_path;
};

TEST_F(ModifiedFlag, ClearedOnlyWhenUndoEmptiesTheStack) {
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
    for (int i = 0; i <= kHistoryLimit; ++i) DrawRect(10 + 20 * i, 10, 25 + 20 * i, 30);
    for (int i = 0; i < kHistoryLimit; ++i) Cmd(ID_EDIT_UNDO);
    EXPECT_FALSE(view->m_bCanUndo);
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ModifiedFlag, SaveAfterTheLossLetsAFullUndoClearIt) {
    for (int i = 0; i <= kHistoryLimit; ++i) DrawRect(10 + 20 * i, 10, 25 + 20 * i, 30);
    Save();
    EXPECT_FALSE(doc->IsModified());
    DrawRect(10, 300, 50, 350);  // another falls off, after the save
    for (int i = 0; i < kHistoryLimit; ++i) Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ModifiedFlag, SaveThenFullUndoClearsAsBefore) {
    for (int i = 0; i <= kHistoryLimit; ++i) DrawRect(10 + 20 * i, 10, 25 + 20 * i, 30);
    Save();
    for (int i = 0; i < kHistoryLimit; ++i) Cmd(ID_EDIT_UNDO);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ModifiedFlag, OtherViewsEditsKeepItSet) {
    other = OpenView();
    DrawRect(10, 10, 50, 50);
    DrawRect(100, 100, 150, 150, other.get());
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(doc->IsModified());
    Cmd(ID_EDIT_UNDO, other.get());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->m_shapes.IsEmpty());
}

TEST_F(ModifiedFlag, ClosedViewsUnsavedEditsKeepItSet) {
    other = OpenView();
    DrawRect(100, 100, 150, 150, other.get());
    other.reset();
    DrawRect(10, 10, 50, 50);
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
}

TEST_F(ModifiedFlag, ClosedViewsSavedEditsDoNot) {
    other = OpenView();
    DrawRect(100, 100, 150, 150, other.get());
    Save();
    other.reset();
    DrawRect(10, 10, 50, 50);
    Cmd(ID_EDIT_UNDO);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ModifiedFlag, StackingAndBackgroundLeaveItAlone) {
    PlaceRect(10, 10, 50, 50);
    PlaceRect(100, 10, 150, 50);
    Cmd(ID_EDIT_SELECT_ALL);
    services.colorDialog.answers = {{true, 0x00FF0000}};
    for (unsigned id : {ID_BRING_TO_FRONT, ID_SEND_TO_BACK, ID_TRANSPARENT_BACKGROUND, ID_BACKGROUND_COLOR}) Cmd(id);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(view->m_undoStack.empty());
}

}  // namespace
