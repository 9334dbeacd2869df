#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <vector>

#include "shapes/PolygonShape.h"
#include "shapes/ShapeList.h"

namespace {

constexpr int kPool = 3000;   ///< enough shapes for the slot table to grow and probe runs to wrap
constexpr int kSteps = 20000;

/// Random list operations against a std::list of the same pointers: order both ways,
/// membership, positions, and the removal pattern of a walk that drops entries behind it.
class ListAgainstModel : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) list.EnableIndex();
        for (int i = 0; i < kPool; ++i) pool.push_back(std::make_shared<CPolygonShape>());
    }

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    void ExpectSame(int step) {
        ASSERT_EQ(list.GetCount(), static_cast<int>(model.size())) << "step " << step;
        ASSERT_TRUE(std::equal(list.begin(), list.end(), model.begin(), model.end())) << "step " << step;
        ASSERT_TRUE(std::equal(list.rbegin(), list.rend(), model.rbegin(), model.rend())) << "step " << step;
        ASSERT_EQ(list.GetHead(), model.empty() ? nullptr : model.front()) << "step " << step;
        ASSERT_EQ(list.GetTail(), model.empty() ? nullptr : model.back()) << "step " << step;
        for (int k = 0; k < 5; ++k) {
            const ShapePtr& s = pool[std::size_t(Below(kPool))];
            ASSERT_EQ(list.Contains(s.get()), std::find(model.begin(), model.end(), s) != model.end()) << "step " << step;
            // The indexed list answers from the shape's watcher instead.
            ASSERT_EQ(list.Holds(*s), list.Contains(s.get())) << "step " << step;
        }
        if (!model.empty()) {
            const int i = Below(static_cast<int>(model.size()));
            ASSERT_EQ(list.GetAt(i), *std::next(model.begin(), i)) << "step " << step;
        }
    }

    /// A copy, and a list assigned over, take the entries as they stand, free slots and
    /// all: they hold the same shapes in the same order, and change apart from the list.
    void ExpectCopiesAlike(int step) {
        CShapeList copied(list);
        CShapeList assigned;
        assigned.AddHead(pool[0]);
        assigned = list;
        for (CShapeList* c : {&copied, &assigned}) {
            ASSERT_FALSE(c->HasIndex()) << "step " << step;
            ASSERT_EQ(c->GetCount(), static_cast<int>(model.size())) << "step " << step;
            ASSERT_TRUE(std::equal(c->begin(), c->end(), model.begin(), model.end())) << "step " << step;
            ASSERT_TRUE(std::equal(c->rbegin(), c->rend(), model.rbegin(), model.rend())) << "step " << step;
            std::int64_t last = INT64_MAX;
            for (const ShapePtr& shape : *c) {
                const std::int64_t key = c->StackKey(shape.get());
                ASSERT_LT(key, last) << "step " << step;
                last = key;
            }
            for (const ShapePtr& shape : pool) {
                ASSERT_EQ(c->Contains(shape.get()), list.Contains(shape.get())) << "step " << step;
            }
            // The copy's free slots and ends are its own.
            const ShapePtr fresh = std::make_shared<CPolygonShape>();
            ASSERT_TRUE(c->AddHead(fresh));
            ASSERT_TRUE(c->AddTail(std::make_shared<CPolygonShape>()));
            if (!model.empty()) {
                ASSERT_TRUE(c->Remove(model.front().get()));
            }
            ASSERT_EQ(c->GetHead(), fresh) << "step " << step;
        }
        ExpectSame(step);
    }

    std::mt19937 rng{77};
    std::vector<ShapePtr> pool;
    CShapeList list;
    std::list<ShapePtr> model;
};

TEST_P(ListAgainstModel, KeepsOrderAndMembershipThroughRandomEdits) {
    for (int step = 0; step < kSteps; ++step) {
        const ShapePtr s = pool[std::size_t(Below(kPool))];
        const bool in = std::find(model.begin(), model.end(), s) != model.end();
        switch (Below(step < kSteps / 2 ? 4 : 6)) {  // grow first, then shrink as well
        case 0:
            ASSERT_EQ(list.AddHead(s), !in);
            if (!in) model.push_front(s);
            break;
        case 1:
            ASSERT_EQ(list.AddTail(s), !in);
            if (!in) model.push_back(s);
            break;
        case 2: {
            std::vector<ShapePtr> batch;
            for (int i = Below(5); i >= 0; --i) batch.push_back(pool[std::size_t(Below(kPool))]);
            list.AddHeadKeepOrder(batch);
            auto pos = model.begin();
            for (const ShapePtr& b : batch)
                if (std::find(model.begin(), model.end(), b) == model.end()) model.insert(pos, b);
            break;
        }
        default:
            ASSERT_EQ(list.Remove(s.get()), in);
            model.remove(s);
            break;
        }
        // Room made ahead, as a band does before it adds its shapes, moves nothing.
        if (step % 1009 == 0) list.Reserve(std::size_t(list.GetCount()) + std::size_t(Below(kPool)));
        if (step % 97 == 0) ExpectSame(step);
        if (step % 2003 == 0) ExpectCopiesAlike(step);
        if (HasFatalFailure()) return;
        if (step % 4999 == 4998) {
            // Drop every other entry while walking, the way a view drops removed shapes.
            bool drop = false;
            for (auto it = list.begin(); it != list.end();) {
                const ShapePtr shape = *it++;
                if ((drop = !drop)) {
                    list.Remove(shape.get());
                    model.remove(shape);
                }
            }
            ExpectSame(step);
        }
    }
    list.RemoveAll();
    model.clear();
    ExpectSame(kSteps);
}

INSTANTIATE_TEST_SUITE_P(Lists, ListAgainstModel, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "indexed" : "plain"); });

}  // namespace
