// Two windows on one document editing the same shapes. Each keeps its own selection and
// history, and they share the application's clipboard; none may ever reach a destroyed shape, the document never holds
// a shape twice, and every shape goes exactly when nothing holds it (the sanitizer build
// checks the "never reach" and "goes" parts).
#include <functional>
#include <unordered_set>

#include "view/CanvasFixture.h"

namespace {

class TwoViews : public CanvasFixture {
public:
    void SetUp() override { other = OpenView(); }

    ::testing::AssertionResult Consistent() {
        for (CZarvoView* v : {view.get(), other.get()}) {
            if (!v) continue;
            v->m_edit.DropRemovedShapes();
            for (const ShapePtr& s : v->m_edit.m_selection)
                if (!doc->m_shapes.Contains(s.get()))
                    return ::testing::AssertionFailure() << "a selection names a shape outside the document";
            if (v->m_edit.m_bCanUndo != !v->m_edit.m_undoStack.empty() || v->m_edit.m_bCanRedo != !v->m_edit.m_redoStack.empty())
                return ::testing::AssertionFailure() << "flags disagree with the stacks";
        }
        std::unordered_set<const CShape*> seen;
        for (const ShapePtr& s : doc->m_shapes)
            if (!seen.insert(s.get()).second) return ::testing::AssertionFailure() << "a shape is listed twice";
        return ::testing::AssertionSuccess();
    }

    /// Every shape ever made: those in the document live, the others are gone.
    ::testing::AssertionResult OnlyDocumentShapesLive() {
        for (const std::weak_ptr<CShape>& w : made) {
            const ShapePtr s = w.lock();
            if (s && !doc->m_shapes.Contains(s.get()))
                return ::testing::AssertionFailure() << "a shape outside the document outlived every view";
        }
        for (const ShapePtr& s : doc->m_shapes)
            if (s.use_count() != 1) return ::testing::AssertionFailure() << "a document shape is still held elsewhere";
        return ::testing::AssertionSuccess();
    }
    void Remember() {
        for (const ShapePtr& s : doc->m_shapes) made.push_back(s);
    }
    std::vector<std::weak_ptr<CShape>> made;
};

class TwoViewsConflict : public TwoViews, public ::testing::WithParamInterface<bool> {};

// One view cuts what the other has selected, copied and in its history; then both go
// on working with their own lists, and both are closed, in either order.
TEST_P(TwoViewsConflict, ListsStayValidAndShapesGoOnce) {
    const bool cutterClosesFirst = GetParam();
    DrawRect(10, 10, 60, 60);
    const std::weak_ptr<CShape> s2 = DrawRect(100, 100, 160, 160);
    DrawRect(300, 300, 360, 360);
    Remember();
    CZarvoView* b = other.get();
    Cmd(ID_EDIT_SELECT_ALL, b);
    Cmd(ID_EDIT_COPY, b);
    Drag(110, 110, 120, 100, b);  // b moves all three: one record naming them
    ASSERT_EQ(Kinds(b->m_edit.m_undoStack), std::vector<int>{EDIT_MOVE});
    ASSERT_TRUE(Consistent());

    Click(115, 105);
    Cmd(ID_EDIT_CUT);  // s2 leaves the document
    EXPECT_FALSE(doc->m_shapes.Contains(s2.lock().get()));
    EXPECT_TRUE(Consistent());
    EXPECT_EQ(b->m_edit.m_selection.GetCount(), 2);

    Cmd(ID_EDIT_UNDO, b);  // moves s2 as well, outside the document
    EXPECT_EQ(*s2.lock()->m_vertices.GetAt(0), (CPointF{100, 100}));
    Cmd(ID_EDIT_PASTE, b);  // the clipboard holds s2, cut by the other window: b pastes a copy
    EXPECT_EQ(doc->m_shapes.GetCount(), 3);
    EXPECT_FALSE(doc->m_shapes.Contains(s2.lock().get()));
    Remember();
    EXPECT_TRUE(Consistent());

    Cmd(ID_EDIT_UNDO);  // the cut: s2 back
    EXPECT_TRUE(doc->m_shapes.Contains(s2.lock().get()));
    Cmd(ID_EDIT_UNDO, b);  // b's paste: the copy leaves
    Cmd(ID_EDIT_SELECT_ALL, b);
    Cmd(ID_EDIT_DELETE, b);  // b deletes everything the cutter has in its history
    EXPECT_TRUE(doc->m_shapes.IsEmpty());
    EXPECT_TRUE(Consistent());
    Cmd(ID_EDIT_REDO);  // the cut again: s2 is not in the document, so the step goes
    EXPECT_EQ(view->m_edit.EditNotice(), kChangedElsewhere);
    EXPECT_FALSE(view->m_edit.m_bCanRedo);
    Cmd(ID_EDIT_PASTE);  // the clipboard still holds b's copy: a copy of it comes in
    ASSERT_EQ(doc->m_shapes.GetCount(), 1);
    EXPECT_NE(doc->m_shapes.GetHead().get(), s2.lock().get());
    Remember();
    EXPECT_TRUE(Consistent());

    (cutterClosesFirst ? view : other).reset();
    EXPECT_TRUE(Consistent());
    CZarvoView* left = cutterClosesFirst ? other.get() : view.get();
    Cmd(ID_EDIT_UNDO, left);
    EXPECT_TRUE(Consistent());
    // b's Undo puts back the three it deleted beside the copy; the cutter's takes its paste out.
    EXPECT_EQ(doc->m_shapes.GetCount(), cutterClosesFirst ? 4 : 0);
    (cutterClosesFirst ? other : view).reset();

    // The clipboard is the application's and outlives the windows; emptied, it lets go.
    AppClipboard().Clear();
    EXPECT_TRUE(OnlyDocumentShapesLive());
    doc.reset();
    for (const std::weak_ptr<CShape>& w : made) EXPECT_TRUE(w.expired());
}

INSTANTIATE_TEST_SUITE_P(CloseOrder, TwoViewsConflict, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "CutterClosesFirst" : "OtherClosesFirst");
                         });

TEST_F(TwoViews, HistoriesAreSeparate) {
    DrawRect(10, 10, 60, 60);
    DrawRect(100, 100, 160, 160, other.get());
    EXPECT_EQ(view->m_edit.m_undoStack.size(), 1u);
    EXPECT_EQ(other->m_edit.m_undoStack.size(), 1u);
    Cmd(ID_EDIT_UNDO, other.get());
    EXPECT_EQ(doc->m_shapes.GetCount(), 1);
    EXPECT_TRUE(view->m_edit.m_bCanUndo);
    EXPECT_FALSE(view->m_edit.m_bCanRedo);
}

TEST_F(TwoViews, RemovalByTheOtherViewLeavesTheSelectionAtOnce) {
    const ShapePtr s = DrawRect(10, 10, 60, 60);
    Click(20, 20, MK_LBUTTON, other.get());
    Cmd(ID_EDIT_DELETE);
    // Every entry point drops it first: a right press on the empty spot finds no selection.
    other->OnRButtonDown(MK_RBUTTON, Client(20, 20, other.get()));
    EXPECT_TRUE(other->m_edit.m_selection.IsEmpty());
    EXPECT_EQ(other->m_edit.m_nState, STATE_IDLE);
}

// A step whose shape another view has already taken out, or put back, no longer
// applies: Undo or Redo drops it, and the window says so, instead of bringing back a
// state nobody has now.
TEST_F(TwoViews, ShapeBackInTheDocumentIsNotInsertedAgain) {
    const ShapePtr s = DrawRect(10, 10, 60, 60);
    const ShapePtr t = DrawRect(100, 100, 160, 160);
    Click(20, 20, MK_LBUTTON, other.get());
    Cmd(ID_EDIT_CUT, other.get());  // other: cut s
    Cmd(ID_EDIT_UNDO, other.get());  // s back
    Click(20, 20);
    Cmd(ID_EDIT_DELETE);  // view: delete s
    Cmd(ID_EDIT_REDO, other.get());  // other: cut again, s already out: dropped
    EXPECT_EQ(other->m_edit.EditNotice(), kChangedElsewhere);
    EXPECT_FALSE(other->m_edit.m_bCanRedo);
    Cmd(ID_EDIT_PASTE, other.get());  // other: s back as the same object, its own cut
    EXPECT_EQ(Shapes(doc->m_shapes), (std::vector<CShape*>{s.get(), t.get()}));
    EXPECT_EQ(other->m_edit.EditNotice(), "");
    Cmd(ID_SEND_TO_BACK, other.get());
    Cmd(ID_EDIT_UNDO);  // view: undo the delete, s is there already: dropped
    EXPECT_EQ(Shapes(doc->m_shapes), (std::vector<CShape*>{t.get(), s.get()}));
    EXPECT_TRUE(view->m_edit.m_selection.IsEmpty());
    EXPECT_EQ(view->m_edit.EditNotice(), kChangedElsewhere);
    EXPECT_FALSE(view->m_edit.m_bCanRedo);
    EXPECT_TRUE(Consistent());
}

TEST_F(TwoViews, ClosingAViewNeverTakesShapesFromTheDocument) {
    const ShapePtr s = DrawRect(10, 10, 60, 60);
    Cmd(ID_EDIT_CUT);
    Cmd(ID_EDIT_PASTE);  // the cut record still names s, which is back in the document
    Click(20, 20, MK_LBUTTON, other.get());
    view.reset();
    EXPECT_EQ(Shapes(doc->m_shapes), std::vector<CShape*>{s.get()});
    EXPECT_EQ(Shapes(other->m_edit.m_selection), std::vector<CShape*>{s.get()});
}

TEST_F(TwoViews, ClosingFreesWhatOnlyThatViewHeldAndTheClipboardKeepsItsShapes) {
    std::weak_ptr<CShape> cut = DrawRect(10, 10, 60, 60);
    Cmd(ID_EDIT_CUT);
    std::weak_ptr<CShape> undrawn = DrawRect(100, 100, 160, 160);
    Cmd(ID_EDIT_UNDO);
    std::weak_ptr<CShape> kept = DrawRect(300, 300, 360, 360, other.get());
    EXPECT_FALSE(cut.expired());
    EXPECT_FALSE(undrawn.expired());
    view.reset();
    EXPECT_TRUE(undrawn.expired());
    EXPECT_EQ(Shapes(doc->m_shapes), std::vector<CShape*>{kept.lock().get()});
    // The cut shape is still on the clipboard: the other window pastes a copy of it, as
    // the window that could have put it back is gone.
    ASSERT_FALSE(cut.expired());
    Cmd(ID_EDIT_PASTE, other.get());
    EXPECT_EQ(doc->m_shapes.GetCount(), 2);
    EXPECT_NE(doc->m_shapes.GetHead().get(), cut.lock().get());
    EXPECT_TRUE(cut.expired());  // the clipboard now holds the copy
}

/// Window 1 makes a step; window 2 changes what it names (or not); then window 1's Undo
/// or Redo either applies or, when its shapes no longer stand as it left them, drops the
/// step without touching the drawing and says so.
struct StaleCase {
    const char* name;
    std::function<void(TwoViews&)> here;       ///< window 1's step (and its Undo, for a Redo case)
    std::function<void(TwoViews&)> elsewhere;  ///< window 2's change
    unsigned command;                          ///< window 1's Undo or Redo
    bool applies;
};

class StaleSteps : public TwoViews, public ::testing::WithParamInterface<StaleCase> {
public:
    /// What the drawing shows: each shape's place and vertices, and the background.
    struct Picture {
        std::vector<std::pair<const CShape*, std::vector<CPointF>>> shapes;
        COLORREF background;
        bool transparent;
        bool operator==(const Picture&) const = default;
    };
    Picture Now() const {
        Picture p{{}, doc->m_crBackground, doc->m_bTransparent};
        for (const ShapePtr& s : doc->m_shapes) p.shapes.emplace_back(s.get(), std::vector<CPointF>(s->m_vertices.begin(), s->m_vertices.end()));
        return p;
    }
};

TEST_P(StaleSteps, ApplyOnlyWhereTheyLeftTheShapes) {
    const StaleCase& c = GetParam();
    c.here(*this);
    c.elsewhere(*this);
    const Picture before = Now();
    const std::size_t undo = view->m_edit.m_undoStack.size();
    const std::size_t redo = view->m_edit.m_redoStack.size();
    Cmd(c.command);
    const bool wasUndo = c.command == ID_EDIT_UNDO;
    if (c.applies) {
        EXPECT_EQ(view->m_edit.EditNotice(), "");
        EXPECT_NE(Now(), before);
        EXPECT_EQ(view->m_edit.m_undoStack.size(), wasUndo ? undo - 1 : undo + 1);
        return;
    }
    EXPECT_EQ(view->m_edit.EditNotice(), kChangedElsewhere);
    EXPECT_EQ(Now(), before);
    // The step is gone from both stacks: nothing can bring it back later.
    EXPECT_EQ(view->m_edit.m_undoStack.size(), wasUndo ? undo - 1 : undo);
    EXPECT_EQ(view->m_edit.m_redoStack.size(), wasUndo ? redo : redo - 1);
    EXPECT_TRUE(Consistent());
    // The drawing is another window's edit away from its file.
    EXPECT_TRUE(doc->IsModified());
}

INSTANTIATE_TEST_SUITE_P(
    Families, StaleSteps,
    ::testing::Values(
        StaleCase{"DrawnHereDeletedThereUndo", [](TwoViews& f) { f.DrawRect(100, 100, 160, 160); },
                  [](TwoViews& f) {
                      f.Click(130, 100, MK_LBUTTON, f.other.get());
                      f.Cmd(ID_EDIT_DELETE, f.other.get());
                  },
                  ID_EDIT_UNDO, false},
        StaleCase{"DeletedHereDrawnBackThereIsAnotherShapeUndo",
                  [](TwoViews& f) {
                      f.DrawRect(100, 100, 160, 160);
                      f.Cmd(ID_EDIT_DELETE);
                  },
                  [](TwoViews& f) { f.DrawRect(300, 300, 360, 360, f.other.get()); }, ID_EDIT_UNDO, true},
        StaleCase{"MovedHereNudgedThereUndo",
                  [](TwoViews& f) {
                      f.DrawRect(100, 100, 160, 160);
                      f.Drag(130, 100, 150, 90);
                  },
                  [](TwoViews& f) {
                      f.Click(150, 90, MK_LBUTTON, f.other.get());
                      f.Cmd(ID_NUDGE_LEFT, f.other.get());
                  },
                  ID_EDIT_UNDO, false},
        StaleCase{"MovedHereUndoneNudgedThereRedo",
                  [](TwoViews& f) {
                      f.DrawRect(100, 100, 160, 160);
                      f.Drag(130, 100, 150, 90);
                      f.Cmd(ID_EDIT_UNDO);
                  },
                  [](TwoViews& f) {
                      f.Click(130, 100, MK_LBUTTON, f.other.get());
                      f.Cmd(ID_NUDGE_UP, f.other.get());
                  },
                  ID_EDIT_REDO, false},
        StaleCase{"MovedHereAnotherShapeNudgedThereUndo",
                  [](TwoViews& f) {
                      f.DrawRect(300, 300, 360, 360, f.other.get());
                      f.DrawRect(100, 100, 160, 160);
                      f.Drag(130, 100, 150, 90);
                  },
                  [](TwoViews& f) {
                      f.Click(330, 300, MK_LBUTTON, f.other.get());
                      f.Cmd(ID_NUDGE_LEFT, f.other.get());
                  },
                  ID_EDIT_UNDO, true},
        StaleCase{"CornerDraggedHereNudgedThereUndo",
                  [](TwoViews& f) {
                      f.DrawRect(100, 100, 160, 160);
                      f.Drag(160, 160, 190, 180);
                  },
                  [](TwoViews& f) {
                      f.Click(130, 100, MK_LBUTTON, f.other.get());
                      f.Cmd(ID_NUDGE_RIGHT, f.other.get());
                  },
                  ID_EDIT_UNDO, false},
        StaleCase{"BroughtForwardHereSentBackThereUndo",
                  [](TwoViews& f) {
                      f.DrawRect(100, 100, 160, 160);
                      f.DrawRect(300, 300, 360, 360);
                      f.Click(130, 100);
                      f.Cmd(ID_BRING_TO_FRONT);
                  },
                  [](TwoViews& f) {
                      f.Click(130, 100, MK_LBUTTON, f.other.get());
                      f.Cmd(ID_SEND_TO_BACK, f.other.get());
                  },
                  ID_EDIT_UNDO, false},
        StaleCase{"BroughtForwardHereNewShapeThereUndo",
                  [](TwoViews& f) {
                      f.DrawRect(100, 100, 160, 160);
                      f.DrawRect(300, 300, 360, 360);
                      f.Click(130, 100);
                      f.Cmd(ID_BRING_TO_FRONT);
                  },
                  [](TwoViews& f) { f.DrawRect(400, 50, 450, 90, f.other.get()); }, ID_EDIT_UNDO, true},
        StaleCase{"OpaqueHereTransparentAgainThereUndo", [](TwoViews& f) { f.Cmd(ID_TRANSPARENT_BACKGROUND); },
                  [](TwoViews& f) { f.Cmd(ID_TRANSPARENT_BACKGROUND, f.other.get()); }, ID_EDIT_UNDO, false}),
    [](const ::testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

// The fault as a user meets it: a shape drawn in one window and deleted in the other
// never comes back through the first window's history.
TEST_F(TwoViews, RedoNeverBringsBackWhatTheOtherWindowDeleted) {
    const ShapePtr s = DrawRect(100, 100, 160, 160);
    Click(130, 100, MK_LBUTTON, other.get());
    Cmd(ID_EDIT_DELETE, other.get());
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(view->m_edit.EditNotice(), kChangedElsewhere);
    EXPECT_FALSE(view->m_edit.m_bCanRedo);
    view->OnCmdMsg(ID_EDIT_REDO);
    EXPECT_TRUE(doc->m_shapes.IsEmpty());
    // The window that deleted it still can.
    Cmd(ID_EDIT_UNDO, other.get());
    EXPECT_EQ(Shapes(doc->m_shapes), std::vector<CShape*>{s.get()});
    EXPECT_EQ(other->m_edit.EditNotice(), "");
}

}  // namespace
