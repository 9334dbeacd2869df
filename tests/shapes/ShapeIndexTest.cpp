#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "shapes/ShapeFactory.h"
#include "shapes/ShapeList.h"
#include "support/ScriptedServices.h"

namespace {

constexpr int kArea = 300;      ///< shapes and probes stay in this square, so they overlap often
constexpr int kMaxSpan = 60;
constexpr int kUnknownStyle = 7;
constexpr int kSteps = 600;
constexpr int kPointProbes = 40;
constexpr int kRectProbes = 6;

/// Edits a drawing held in an indexed list the way the editor does, and after every step
/// holds the indexed answers against a walk of the whole list.
class IndexedDrawing : public ::testing::Test {
protected:
    void SetUp() override { list.EnableIndex(); }

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    ShapePtr NewShape() {
        const int kind = SHAPE_LINE + Below(SHAPE_ELLIPSE);
        ShapePtr s = CreateShape(kind);
        const int x = Below(kArea), y = Below(kArea);
        s->AddPoint(x, y);
        if (kind == SHAPE_POLYLINE || kind == SHAPE_POLYGON)
            for (int i = Below(4); i > 0; --i) s->AddPoint(x + Below(kMaxSpan) - kMaxSpan / 2, y + Below(kMaxSpan));
        s->AddPoint(x + Below(kMaxSpan), y + Below(kMaxSpan));
        const int styles[] = {FILL_EMPTY, FILL_SOLID, FILL_TEXTURE, kUnknownStyle};
        s->m_nFillStyle = styles[Below(4)];
        s->m_fLineWidth = static_cast<float>(1 + Below(4));
        s->RecalcBounds();
        if (Below(8) != 0) s->RebuildRegion();  // some are still being drawn: no region
        return s;
    }

    ShapePtr AnyIn() {
        if (list.IsEmpty()) return nullptr;
        return list.GetAt(Below(list.GetCount()));
    }

    ShapePtr TakeOut() {
        if (removed.empty()) return nullptr;
        const auto at = removed.begin() + Below(static_cast<int>(removed.size()));
        ShapePtr s = *at;
        removed.erase(at);
        return s;
    }

    void AddAtEitherEnd(const ShapePtr& s) {
        if (Below(2))
            list.AddHead(s);
        else
            list.AddTail(s);
    }

    void Remove(const ShapePtr& s) {
        if (s && list.Remove(s.get())) removed.push_back(s);
    }

    /// One editing step, picked by the generator.
    void Step() {
        switch (Below(12)) {
        case 0: list.AddHead(NewShape()); break;
        case 1: list.AddTail(NewShape()); break;
        case 2: Remove(AnyIn()); break;
        case 3:  // undo of a removal puts it back at either end
            if (ShapePtr s = TakeOut()) AddAtEitherEnd(s);
            break;
        case 4: {  // a paste or a load: several at the head, in order
            std::vector<ShapePtr> batch;
            for (int i = Below(4); i >= 0; --i) batch.push_back(Below(2) ? NewShape() : TakeOut());
            if (Below(3) == 0 && !list.IsEmpty()) batch.push_back(list.GetHead());  // already in: stays
            list.AddHeadKeepOrder(batch);
            break;
        }
        case 5:  // a finished move drag
            if (ShapePtr s = AnyIn()) {
                s->Move(Below(41) - 20, Below(41) - 20);
                s->RebuildRegion();
            }
            break;
        case 6:  // a move drag still in progress: the region has not followed yet
            if (ShapePtr s = AnyIn()) s->Move(Below(41) - 20, Below(41) - 20);
            break;
        case 7:  // a finished vertex drag
            if (ShapePtr s = AnyIn()) {
                s->SetVertex(Below(s->m_vertices.GetCount()), Below(kArea), Below(kArea));
                s->RecalcBounds();
                s->RebuildRegion();
            }
            break;
        case 8:
            if (ShapePtr s = AnyIn()) {
                float w = 0, h = 0;
                s->GetSize(w, h);
                s->Resize(w + static_cast<float>(Below(30)), h + 1);
            }
            break;
        case 9:
            if (ShapePtr s = AnyIn()) s->SetFillStyle(Below(2) ? FILL_EMPTY : FILL_SOLID);
            break;
        case 10:  // a shape out of the drawing changes (an undo record), then returns
            if (!removed.empty()) {
                ShapePtr s = removed[std::size_t(Below(static_cast<int>(removed.size())))];
                s->Move(Below(81) - 40, Below(81) - 40);
                s->RebuildRegion();
            }
            break;
        case 11:  // bring to front or send to back
            if (ShapePtr s = AnyIn()) {
                list.Remove(s.get());
                AddAtEitherEnd(s);
            }
            break;
        }
    }

    ShapePtr LinearAt(int x, int y, float scale = 1.0f) const {
        for (const ShapePtr& s : list)
            if (s->HitTest(x, y, scale)) return s;
        return nullptr;
    }

    std::vector<CShape*> LinearMeeting(const RECT& r) const {
        std::vector<CShape*> hits;
        for (const ShapePtr& s : list)
            if (s->HitTestRect(r)) hits.push_back(s.get());
        return hits;
    }

    std::vector<CShape*> IndexedMeeting(const RECT& r) const {
        std::vector<CShape*> hits;
        for (const ShapePtr& s : list.Candidates(r))
            if (s->HitTestRect(r)) hits.push_back(s.get());
        return hits;
    }

    void ExpectSameAnswers(int step) {
        for (int i = 0; i < kPointProbes; ++i) {
            const int x = Below(kArea + kMaxSpan) - kMaxSpan / 2, y = Below(kArea + kMaxSpan) - kMaxSpan / 2;
            ASSERT_EQ(list.FindAt(x, y), LinearAt(x, y)) << "step " << step << " at " << x << "," << y;
        }
        for (int i = 0; i < kRectProbes; ++i) {
            RECT r{Below(kArea), Below(kArea), 0, 0};
            r.right = r.left + Below(i == 0 ? 2 * kArea : kMaxSpan);
            r.bottom = r.top + Below(i == 0 ? 2 * kArea : kMaxSpan);
            if (i == 1) r = {-kArea, -kArea, 2 * kArea, 2 * kArea};  // the whole canvas: walked in order
            ASSERT_EQ(IndexedMeeting(r), LinearMeeting(r)) << "step " << step << " rect " << i;
        }
    }

    ScriptedServices services;
    std::mt19937 rng{4242};
    CShapeList list;
    std::vector<ShapePtr> removed;
};

// A band over part of a large drawing gets hundreds of candidates, which come sorted
// another way than a few: their order must still be the list's, with keys on both sides
// of zero (shapes added at either end) and gaps where shapes left.
TEST_F(IndexedDrawing, ManyCandidatesComeInTheListsOrder) {
    constexpr int kShapes = 3000;
    constexpr std::size_t kManyCandidates = 500;  // well past where the list sorts by digits
    for (int i = 0; i < kShapes; ++i) AddAtEitherEnd(NewShape());
    for (int i = 0; i < kShapes / 4; ++i) Remove(AnyIn());
    for (int i = 0; i < kShapes / 8; ++i) AddAtEitherEnd(TakeOut());
    for (const RECT& r : {RECT{0, 0, kArea / 2, kArea}, RECT{kArea / 4, kArea / 4, kArea, kArea * 3 / 4},
                          RECT{kArea / 3, 0, kArea * 2 / 3, kArea + kMaxSpan}}) {
        const std::vector<CShape*> indexed = IndexedMeeting(r);
        EXPECT_GT(indexed.size(), kManyCandidates);
        EXPECT_EQ(indexed, LinearMeeting(r));
    }
}

TEST_F(IndexedDrawing, AnswersLikeAWalkOfTheWholeListThroughEveryEdit) {
    for (int i = 0; i < 40; ++i) list.AddHead(NewShape());
    for (int step = 0; step < kSteps; ++step) {
        Step();
        ExpectSameAnswers(step);
        if (HasFatalFailure()) return;
    }
}

// Zoomed in or out, an unfilled outline is hit within a tolerance in screen pixels, which
// reaches past its region; the tolerance comes from the file and may be large.
TEST_F(IndexedDrawing, ZoomedPicksAnswerLikeAWalk) {
    const float tolerances[] = {0.5f, 3.0f, 12.0f, 40.0f};
    for (int i = 0; i < 200; ++i) {
        ShapePtr s = NewShape();
        s->m_fHitTolerance = tolerances[Below(4)];
        s->RebuildRegion();
        list.AddHead(s);
    }
    for (float scale : {0.125f, 0.5f, 0.9f, 1.5f, 2.0f, 8.0f})
        for (int i = 0; i < 2000; ++i) {
            const int x = Below(kArea + kMaxSpan) - kMaxSpan / 2, y = Below(kArea + kMaxSpan) - kMaxSpan / 2;
            ASSERT_EQ(list.FindAt(x, y, scale), LinearAt(x, y, scale)) << x << "," << y << " scale " << scale;
        }
}

TEST_F(IndexedDrawing, EnablingOnAFilledListAndMovingTheListKeepTheIndex) {
    CShapeList plain;
    for (int i = 0; i < 50; ++i) plain.AddTail(NewShape());
    plain.EnableIndex();
    list = std::move(plain);
    ASSERT_TRUE(list.HasIndex());
    for (int step = 0; step < kSteps / 4; ++step) {
        Step();
        ExpectSameAnswers(step);
        if (HasFatalFailure()) return;
    }
}

TEST_F(IndexedDrawing, ShapesLeavingTheListAreNoLongerWatched) {
    const ShapePtr a = NewShape(), b = NewShape(), c = NewShape();
    a->RebuildRegion();
    list.AddHead(a);
    list.AddTail(b);
    list.AddHeadKeepOrder(std::vector<ShapePtr>{c});
    for (const ShapePtr& s : {a, b, c}) EXPECT_NE(s->GetRegionWatcher(), nullptr);
    list.Remove(a.get());
    EXPECT_EQ(a->GetRegionWatcher(), nullptr);
    // A plain copy of the list watches nothing of its own.
    {
        CShapeList copy(list);
        EXPECT_FALSE(copy.HasIndex());
    }
    EXPECT_NE(b->GetRegionWatcher(), nullptr);
    // Rebuilding a shape that left the list reaches no index.
    a->Move(500, 500);
    a->RebuildRegion();
    const POINT moved = ToInt(*a->m_vertices.GetAt(0));
    EXPECT_EQ(list.FindAt(moved.x, moved.y), LinearAt(moved.x, moved.y));
    {
        CShapeList other;
        other.EnableIndex();
        // One region has one watcher: a shape of this list cannot join a second index.
        EXPECT_FALSE(other.AddHead(b));
        EXPECT_TRUE(other.AddHead(a));
        EXPECT_FALSE(list.AddTail(a));
    }
    EXPECT_EQ(a->GetRegionWatcher(), nullptr);  // the other list is gone
    list.RemoveAll();
    for (const ShapePtr& s : {b, c}) EXPECT_EQ(s->GetRegionWatcher(), nullptr);
}

/// One way a gesture changes many shapes at once: `together` in 100 of the shapes move by
/// the round's offset, `apart` in 100 by an offset of their own, the rest stay; `restyle`
/// swaps the fill of every shape instead, which changes boxes without moving them.
struct ManyAtOnceCase {
    const char* name;
    int together;
    int apart;
    bool restyle;
};

void PrintTo(const ManyAtOnceCase& c, std::ostream* os) { *os << c.name; }

class IndexedDrawingManyAtOnce : public IndexedDrawing, public ::testing::WithParamInterface<ManyAtOnceCase> {};

// Select All and a drag replaces every region in one go; the index may shift its whole
// frame then instead of repacking, and must still answer like a walk, also through the
// single edits that come after.
TEST_P(IndexedDrawingManyAtOnce, AnswersLikeAWalk) {
    const ManyAtOnceCase c = GetParam();
    constexpr int kShapes = 120;
    constexpr int kRounds = 8;
    constexpr int kSingleEditsPerRound = 6;
    constexpr int kPercent = 100;
    for (int i = 0; i < kShapes; ++i) list.AddHead(NewShape());
    for (int round = 0; round < kRounds; ++round) {
        // Back and forth, so the drawing stays where the probes look.
        const int dx = (round % 2 == 0 ? 1 : -1) * (5 + round), dy = (round % 2 == 0 ? -1 : 1) * (3 + round);
        for (const ShapePtr& s : list) {
            if (c.restyle) {
                s->SetFillStyle(s->m_nFillStyle == FILL_EMPTY ? FILL_SOLID : FILL_EMPTY);
                continue;
            }
            const int pick = Below(kPercent);
            if (pick < c.together)
                s->Move(dx, dy);
            else if (pick < c.together + c.apart)
                s->Move(Below(21) - 10, Below(21) - 10);
            else
                continue;
            s->RebuildRegion();
        }
        ExpectSameAnswers(round);
        if (HasFatalFailure()) return;
        for (int i = 0; i < kSingleEditsPerRound; ++i) {
            Step();
            ExpectSameAnswers(round);
            if (HasFatalFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Gestures, IndexedDrawingManyAtOnce,
                         ::testing::Values(ManyAtOnceCase{"EverythingMovesTogether", 100, 0, false},
                                           ManyAtOnceCase{"AFewStay", 95, 0, false},
                                           ManyAtOnceCase{"AFewMoveTheirOwnWay", 95, 5, false},
                                           ManyAtOnceCase{"HalfMoveHalfStay", 50, 0, false},
                                           ManyAtOnceCase{"EachMovesItsOwnWay", 0, 100, false},
                                           ManyAtOnceCase{"EverythingRestyled", 0, 0, true}),
                         [](const ::testing::TestParamInfo<ManyAtOnceCase>& info) { return std::string(info.param.name); });

}  // namespace
