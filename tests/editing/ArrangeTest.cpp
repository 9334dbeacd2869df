// The commands on the whole selection: what each makes of the drawing, that it is one
// step which Undo takes back to the bit and Redo gives again, and when it does nothing.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "view/CanvasFixture.h"

namespace {

// One shape as it stood at a moment. The values are copied, so later commands leave a snapshot
// unchanged.
struct Facts {
    // Held for identity: Same compares the address and does not look through it.
    const CShape* shape;
    std::vector<CPointF> vertices;
    double angle;
    CPointF boundsMin;
    CPointF boundsMax;
};

// Entries follow the document's own order, so a change of stacking alone makes two snapshots
// differ.
std::vector<Facts> Snapshot(const CZarvoDoc& doc) {
    std::vector<Facts> out;
    for (const ShapePtr& s : doc.m_shapes)
        out.push_back({s.get(), {s->m_vertices.begin(), s->m_vertices.end()}, s->m_dAngle, s->m_ptBoundsMin,
                       s->m_ptBoundsMax});
    return out;
}

// The size test comes first because the loop indexes b by a's length. Shapes are matched by place
// and by object, so an equal copy in an original's place counts as a difference.
bool Same(const std::vector<Facts>& a, const std::vector<Facts>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // memcmp holds the angle to its exact bits: 0.0 and -0.0 differ here, though == calls them
        // equal.
        if (a[i].shape != b[i].shape || a[i].vertices != b[i].vertices ||
            std::memcmp(&a[i].angle, &b[i].angle, sizeof(double)) != 0 || !(a[i].boundsMin == b[i].boundsMin) ||
            !(a[i].boundsMax == b[i].boundsMax))
            return false;
    }
    return true;
}

class Arrange : public CanvasFixture {
public:
    /// Rectangles, the first given frontmost; those flagged are selected.
    void Scene(const std::vector<RECT>& rects, const std::vector<bool>& selected) {
        // Placed from the back forwards, so that the first rectangle is placed last and ends in
        // front. Each insert at the start keeps shapes[i] matched to rects[i]. The test before the
        // decrement lets an unsigned index run down to 0 and skips an empty list.
        for (std::size_t i = rects.size(); i-- > 0;)
            shapes.insert(shapes.begin(), PlaceRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom));
        // selected needs a flag for each rectangle, since the index is unchecked. shapes is not
        // cleared first, so a second call in one test would shift the flags against the
        // rectangles.
        for (std::size_t i = 0; i < shapes.size(); ++i)
            if (selected[i]) view->m_edit.m_selection.AddTail(shapes[i]);
        // The selection was filled directly, without mouse input, so the state is set by hand,
        // even when no flag was true.
        view->m_edit.m_nState = STATE_SELECTED;
    }
    // i is the place in the scene, not in the document, so it names the same shape after a Raise
    // or Lower.
    CBoxF Box(std::size_t i) const { return *ShapeBox(*shapes[i]); }
    /// The places of the scene's shapes in the document, front first.
    std::vector<std::size_t> Order() const {
        // Shapes that are not in the scene, such as the copies Duplicate makes, are left out. An
        // untouched scene of four gives 0, 1, 2, 3.
        std::vector<std::size_t> out;
        for (const ShapePtr& s : doc->m_shapes)
            for (std::size_t i = 0; i < shapes.size(); ++i)
                if (s == shapes[i]) out.push_back(i);
        return out;
    }
    // Keeps the order given to Scene while commands reorder the document; Box and Order rely on
    // that.
    std::vector<ShapePtr> shapes;
};

// The sizes differ, so aligning edges and aligning centres give different results. The first two
// span (0,0)-(60,70), all three (0,0)-(140,70); the expected numbers below come from these boxes.
const std::vector<RECT> kThree = {{0, 0, 20, 10}, {50, 30, 60, 70}, {100, 5, 140, 15}};
// Equal squares on one line with gaps of 10: already aligned and evenly spread, which the cases
// without a step use.
const std::vector<RECT> kFour = {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {60, 0, 70, 10}};

struct StepCase {
    const char* name;
    std::vector<RECT> rects;
    std::vector<bool> selected;
    unsigned command;
    int kind;
    // Runs before Undo. It gets the fixture as Arrange, so it can use what is public there.
    std::function<void(Arrange&)> check;  ///< what the drawing looks like after the step
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StepCase. Without it a failure would print the parameter's raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// The parameter is mixed in here rather than in Arrange, so that plain TEST_F tests can use
// Arrange too.
class ArrangeOneStep : public Arrange, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ArrangeOneStep, MakesItsResultAndUndoesExactly) {
    const StepCase& c = GetParam();
    Scene(c.rects, c.selected);
    const auto before = Snapshot(*doc);
    Cmd(c.command);
    // Exactly one step, however many shapes were selected; it also shows that Scene recorded none.
    // It is an ASSERT because front() on an empty stack is undefined.
    ASSERT_EQ(view->m_edit.m_undoStack.size(), 1u);
    EXPECT_EQ(view->m_edit.m_undoStack.front()->m_nKind, c.kind);
    c.check(*this);
    const auto after = Snapshot(*doc);
    // Were the two equal, the Undo and Redo checks below would pass without anything being undone.
    ASSERT_FALSE(Same(before, after));
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(Same(Snapshot(*doc), before));
    Cmd(ID_EDIT_REDO);
    // Same compares addresses, so Redo must bring back the very same shape objects, for instance
    // the copies made by Duplicate.
    EXPECT_TRUE(Same(Snapshot(*doc), after));
}

// Raise and Lower move each run of selected shapes past one unselected neighbour. A run already at
// the end stays: with 0 and 2 raised, 0 is in front already and 2 passes 1, giving 0, 2, 1, 3.
// With 0, 1 and 3 lowered, 3 stays at the back while 0 and 1 pass 2, giving 2, 0, 1, 3.
INSTANTIATE_TEST_SUITE_P(
    Commands, ArrangeOneStep,
    ::testing::Values(
        StepCase{"Duplicate", kThree, {true, false, true}, ID_EDIT_DUPLICATE, EDIT_ADD,
                 [](Arrange& f) {
                     // Three originals and two copies. A failed ASSERT leaves this lambda only;
                     // the test body still goes on to Undo and Redo.
                     ASSERT_EQ(f.doc->m_shapes.GetCount(), 5);
                     // The copies stand in front, in the originals' order, moved as Paste moves.
                     const std::vector<ShapePtr> order = f.doc->Order();
                     // Box knows only the scene's shapes, so the copies are measured through the
                     // document: order[0] is the copy of shape 0, order[1] that of shape 2.
                     const CBoxF first = *ShapeBox(*order[0]);
                     const CBoxF second = *ShapeBox(*order[1]);
                     EXPECT_EQ(first.min.x, f.Box(0).min.x + kPasteOffsetX);
                     EXPECT_EQ(first.min.y, f.Box(0).min.y + kPasteOffsetY);
                     EXPECT_EQ(second.min.x, f.Box(2).min.x + kPasteOffsetX);
                     // A count of two with both copies contained means the originals are no longer
                     // selected.
                     EXPECT_EQ(f.view->m_edit.m_selection.GetCount(), 2);
                     EXPECT_TRUE(f.view->m_edit.m_selection.Contains(order[0].get()));
                     EXPECT_TRUE(f.view->m_edit.m_selection.Contains(order[1].get()));
                     EXPECT_TRUE(AppClipboard().m_shapes.IsEmpty());
                 }},
        StepCase{"RaisePassesOneShape", kFour, {false, false, true, false}, ID_ARRANGE_RAISE, EDIT_RAISE,
                 [](Arrange& f) { EXPECT_EQ(f.Order(), (std::vector<std::size_t>{0, 2, 1, 3})); }},
        StepCase{"RaiseMovesARunTogether", kFour, {false, false, true, true}, ID_ARRANGE_RAISE, EDIT_RAISE,
                 [](Arrange& f) { EXPECT_EQ(f.Order(), (std::vector<std::size_t>{0, 2, 3, 1})); }},
        StepCase{"RaiseKeepsTheFrontmostInFront", kFour, {true, false, true, false}, ID_ARRANGE_RAISE, EDIT_RAISE,
                 [](Arrange& f) { EXPECT_EQ(f.Order(), (std::vector<std::size_t>{0, 2, 1, 3})); }},
        StepCase{"LowerPassesOneShape", kFour, {false, true, false, false}, ID_ARRANGE_LOWER, EDIT_LOWER,
                 [](Arrange& f) { EXPECT_EQ(f.Order(), (std::vector<std::size_t>{0, 2, 1, 3})); }},
        StepCase{"LowerMovesARunTogether", kFour, {true, true, false, true}, ID_ARRANGE_LOWER, EDIT_LOWER,
                 [](Arrange& f) { EXPECT_EQ(f.Order(), (std::vector<std::size_t>{2, 0, 1, 3})); }},
        StepCase{"RotateLeft", kThree, {true, true, false}, ID_ARRANGE_ROTATE_LEFT, EDIT_ROTATE,
                 [](Arrange& f) {
                     // Box (0,0)-(60,70), centre (30,35): (0,0)-(20,10) turns to (55,5)-(65,25).
                     const CBoxF b = f.Box(0);
                     // The turn is about the centre of the whole selection, not of each shape:
                     // (x,y) goes to (65-y, x+5), so corner (0,0) lands on (65,5) and (20,10) on
                     // (55,25).
                     EXPECT_EQ(b.min.x, 55.0f);
                     EXPECT_EQ(b.min.y, 5.0f);
                     EXPECT_EQ(b.max.x, 65.0f);
                     EXPECT_EQ(b.max.y, 25.0f);
                     EXPECT_EQ(f.shapes[0]->m_dAngle, 90.0);
                     // The unturned size stays what Properties shows.
                     float w = 0, h = 0;
                     // The box is now 10 wide and 20 high, yet GetSize still answers 20 by 10.
                     f.shapes[0]->GetSize(w, h);
                     EXPECT_EQ(w, 20.0f);
                     EXPECT_EQ(h, 10.0f);
                     EXPECT_EQ(f.Box(2).min.x, 100.0f);  // not selected
                 }},
        StepCase{"RotateRight", kThree, {true, true, false}, ID_ARRANGE_ROTATE_RIGHT, EDIT_ROTATE,
                 [](Arrange& f) {
                     // The opposite turn about (30,35) takes (x,y) to (y-5, 65-x): (0,0) lands on
                     // (-5,65) and (20,10) on (5,45).
                     const CBoxF b = f.Box(0);
                     EXPECT_EQ(b.min.x, -5.0f);
                     EXPECT_EQ(b.min.y, 45.0f);
                     EXPECT_EQ(b.max.x, 5.0f);
                     EXPECT_EQ(b.max.y, 65.0f);
                     // The angle is not wrapped into 0 to 360: it is -90, not 270.
                     EXPECT_EQ(f.shapes[0]->m_dAngle, -90.0);
                 }},
        StepCase{"FlipHorizontal", kThree, {true, true, false}, ID_ARRANGE_FLIP_HORIZONTAL, EDIT_FLIP,
                 [](Arrange& f) {
                     // Mirrored within the selection's box, x goes to 60-x: 0..20 becomes 40..60,
                     // and the second shape's 50..60 becomes 0..10.
                     EXPECT_EQ(f.Box(0).min.x, 40.0f);
                     EXPECT_EQ(f.Box(0).max.x, 60.0f);
                     EXPECT_EQ(f.Box(0).min.y, 0.0f);
                     EXPECT_EQ(f.Box(1).min.x, 0.0f);
                 }},
        StepCase{"FlipVertical", kThree, {true, true, false}, ID_ARRANGE_FLIP_VERTICAL, EDIT_FLIP,
                 [](Arrange& f) {
                     // Here y goes to 70-y: 0..10 becomes 60..70, and 30..70 becomes 0..40.
                     EXPECT_EQ(f.Box(0).min.y, 60.0f);
                     EXPECT_EQ(f.Box(0).max.y, 70.0f);
                     EXPECT_EQ(f.Box(0).min.x, 0.0f);
                     EXPECT_EQ(f.Box(1).min.y, 0.0f);
                 }},
        StepCase{"AlignLeft", kThree, {true, true, true}, ID_ARRANGE_ALIGN_LEFT, EDIT_ALIGN,
                 [](Arrange& f) {
                     for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(f.Box(i).min.x, 0.0f) << i;
                     EXPECT_EQ(f.Box(1).min.y, 30.0f);
                 }},
        StepCase{"AlignCentre", kThree, {true, true, true}, ID_ARRANGE_ALIGN_CENTRE, EDIT_ALIGN,
                 [](Arrange& f) {
                     // The sum of the edges is twice the centre, which spares a division. The
                     // common centre is 70, so the first shape goes to 60..80.
                     for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(f.Box(i).min.x + f.Box(i).max.x, 140.0f) << i;
                 }},
        StepCase{"AlignRight", kThree, {true, true, true}, ID_ARRANGE_ALIGN_RIGHT, EDIT_ALIGN,
                 [](Arrange& f) {
                     for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(f.Box(i).max.x, 140.0f) << i;
                 }},
        StepCase{"AlignTop", kThree, {true, true, true}, ID_ARRANGE_ALIGN_TOP, EDIT_ALIGN,
                 [](Arrange& f) {
                     // Canvas y runs upward: the top is the greatest y.
                     for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(f.Box(i).max.y, 70.0f) << i;
                 }},
        StepCase{"AlignMiddle", kThree, {true, true, true}, ID_ARRANGE_ALIGN_MIDDLE, EDIT_ALIGN,
                 [](Arrange& f) {
                     // Twice the common centre of 35: the first shape goes to 30..40, the second
                     // to 15..55.
                     for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(f.Box(i).min.y + f.Box(i).max.y, 70.0f) << i;
                 }},
        StepCase{"AlignBottom", kThree, {true, true, false}, ID_ARRANGE_ALIGN_BOTTOM, EDIT_ALIGN,
                 [](Arrange& f) {
                     EXPECT_EQ(f.Box(1).min.y, 0.0f);
                     EXPECT_EQ(f.Box(2).min.y, 5.0f);  // not selected
                 }},
        StepCase{"DistributeHorizontally", {{0, 0, 10, 10}, {15, 0, 25, 10}, {90, 0, 110, 10}, {200, 0, 210, 10}},
                 {true, true, true, true}, ID_ARRANGE_DISTRIBUTE_HORIZONTAL, EDIT_DISTRIBUTE,
                 [](Arrange& f) {
                     // Centres 5 and 205 stay; the others go to 71.67 and 138.33.
                     EXPECT_EQ(f.Box(0).min.x, 0.0f);
                     EXPECT_EQ(f.Box(3).min.x, 200.0f);
                     // Centres are spaced evenly, not gaps: 200 is split into three steps of
                     // 66.67. Thirds are not exact in binary, hence the tolerance.
                     EXPECT_NEAR((f.Box(1).min.x + f.Box(1).max.x) / 2, 5 + 200.0 / 3, 1e-3);
                     EXPECT_NEAR((f.Box(2).min.x + f.Box(2).max.x) / 2, 5 + 400.0 / 3, 1e-3);
                     EXPECT_EQ(f.Box(2).max.x - f.Box(2).min.x, 20.0f);
                 }},
        StepCase{"DistributeVertically", {{0, 100, 10, 110}, {0, 0, 10, 10}, {0, 20, 10, 30}}, {true, true, true},
                 ID_ARRANGE_DISTRIBUTE_VERTICAL, EDIT_DISTRIBUTE,
                 [](Arrange& f) {
                     // Shapes are taken by position, not stacking. The centres are 105, 5 and 25,
                     // so the third shape is the middle one and goes to 55, midway between the
                     // outer two.
                     EXPECT_EQ(f.Box(2).min.y, 50.0f);
                     EXPECT_EQ(f.Box(1).min.y, 0.0f);
                     EXPECT_EQ(f.Box(0).min.y, 100.0f);
                 }}));

TEST_F(Arrange, FourQuarterTurnsAndTwoFlipsGiveTheShapesBackToTheBit) {
    Scene(kThree, {true, true, true});
    const auto before = Snapshot(*doc);
    for (int i = 0; i < 4; ++i) Cmd(ID_ARRANGE_ROTATE_LEFT);
    // The points come back exactly; the angle has gone a whole turn round.
    for (const ShapePtr& s : shapes) EXPECT_EQ(s->m_dAngle, 360.0);
    // Same compares the angle's bits and would tell 360 from 0, so the angle is reset by hand to
    // let the points be judged.
    for (const ShapePtr& s : shapes) s->m_dAngle = 0.0;
    EXPECT_TRUE(Same(Snapshot(*doc), before));
    // A flip reverses the angle's sign, so the second must also bring back the sign bit of zero.
    Cmd(ID_ARRANGE_FLIP_HORIZONTAL);
    Cmd(ID_ARRANGE_FLIP_HORIZONTAL);
    EXPECT_TRUE(Same(Snapshot(*doc), before));
}

TEST_F(Arrange, RotatedEllipseKeepsItsSizeAndTurnsItsAngle) {
    ShapePtr e = Place(SHAPE_ELLIPSE, {{0, 0}, {40, 20}});
    view->m_edit.m_selection.AddTail(e);
    Cmd(ID_ARRANGE_ROTATE_RIGHT);
    EXPECT_EQ(e->m_dAngle, -90.0);
    // Its drawing box keeps the unturned extent about the same centre.
    EXPECT_EQ(e->m_ptBoundsMin, (CPointF{0, 0}));
    // Had the box turned with the shape, it would be (10,-10)-(30,30); the turn is held in the
    // angle alone.
    EXPECT_EQ(e->m_ptBoundsMax, (CPointF{40, 20}));
    Cmd(ID_ARRANGE_FLIP_VERTICAL);
    // The flip negates the angle, so -90 becomes 90.
    EXPECT_EQ(e->m_dAngle, 90.0);
}

struct NoStepCase {
    const char* name;
    std::vector<RECT> rects;
    std::vector<bool> selected;
    unsigned command;
};

void PrintTo(const NoStepCase& c, std::ostream* os) { *os << c.name; }

class ArrangeNoStep : public Arrange, public ::testing::WithParamInterface<NoStepCase> {};

// A command could leave the shapes alone yet record an empty step or mark the document as
// modified, so all three are checked.
TEST_P(ArrangeNoStep, LeavesTheDrawingAndTheHistoryAlone) {
    const NoStepCase& c = GetParam();
    Scene(c.rects, c.selected);
    const auto before = Snapshot(*doc);
    Cmd(c.command);
    EXPECT_TRUE(Same(Snapshot(*doc), before));
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
    EXPECT_FALSE(doc->IsModified());
}

const std::vector<bool> kNone = {false, false, false};
const std::vector<bool> kOne = {false, true, false};
// A single shape is already aligned with its own box, and two shapes have none between them to
// spread. In kFour the bottoms are all 0 and the centres 5, 25, 45 and 65 are 20 apart, so a full
// selection still gives no step.
INSTANTIATE_TEST_SUITE_P(
    Commands, ArrangeNoStep,
    ::testing::Values(NoStepCase{"DuplicateNothing", kThree, kNone, ID_EDIT_DUPLICATE},
                      NoStepCase{"RaiseNothing", kThree, kNone, ID_ARRANGE_RAISE},
                      NoStepCase{"RaiseTheFrontmost", kThree, {true, false, false}, ID_ARRANGE_RAISE},
                      NoStepCase{"LowerTheBackmost", kThree, {false, false, true}, ID_ARRANGE_LOWER},
                      NoStepCase{"RotateNothing", kThree, kNone, ID_ARRANGE_ROTATE_LEFT},
                      NoStepCase{"FlipNothing", kThree, kNone, ID_ARRANGE_FLIP_VERTICAL},
                      NoStepCase{"AlignOneShape", kThree, kOne, ID_ARRANGE_ALIGN_LEFT},
                      NoStepCase{"AlignWhatIsAligned", kFour, {true, true, true, true}, ID_ARRANGE_ALIGN_BOTTOM},
                      NoStepCase{"DistributeTwoShapes", kThree, {true, true, false}, ID_ARRANGE_DISTRIBUTE_HORIZONTAL},
                      NoStepCase{"DistributeWhatIsEven", kFour, {true, true, true, true},
                                 ID_ARRANGE_DISTRIBUTE_HORIZONTAL}));

}  // namespace
