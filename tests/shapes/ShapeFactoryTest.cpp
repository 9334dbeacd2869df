/*
 * Tests that CreateShape returns the exact class for each kind, copies a source of the same kind,
 * and gives null without a message box for an unknown kind, a mismatched source or a failed
 * allocation. To force that last case, global operator new and delete are replaced and a one-shot
 * flag makes the next allocation throw. The replacement holds for the whole test program, not just
 * these tests.
 */
#include <gtest/gtest.h>

#include <limits>
#include <new>
#include <typeinfo>

#include "shapes/EllipseShape.h"
#include "shapes/LineShape.h"
#include "shapes/PolygonShape.h"
#include "shapes/PolylineShape.h"
#include "shapes/RectShape.h"
#include "shapes/ShapeFactory.h"
#include "shapes/ShapeTestUtil.h"
#include "support/ScriptedServices.h"

namespace {
bool g_failNextNew = false;
/// The replaced operators hand out the library's aligned blocks, which they can free again.
constexpr std::align_val_t kPlainAlignment{__STDCPP_DEFAULT_NEW_ALIGNMENT__};
}

// Lets a test make the next allocation fail, the factory's own; otherwise the ordinary
// allocator serves.
void* operator new(std::size_t size) {
    if (g_failNextNew) {
        // Cleared before the throw so that only one allocation fails and the code handling the
        // failure can allocate again.
        g_failNextNew = false;
        throw std::bad_alloc();
    }
    return ::operator new(size, kPlainAlignment);
}
// Blocks come from the aligned operator new, so the plain and the sized delete must both pass them
// to the aligned delete to keep the pair matched.
void operator delete(void* block) noexcept { ::operator delete(block, kPlainAlignment); }
void operator delete(void* block, std::size_t) noexcept { ::operator delete(block, kPlainAlignment); }

namespace {

constexpr const char* kNoMemory = "Not enough memory to create the object";

class Factory : public ::testing::Test {
protected:
    /// The factory has no user to tell: its callers say kCreateShapeFailed.
    void ExpectNoMessage() {
        EXPECT_TRUE(services.messageBox.shown.empty());
        EXPECT_STREQ(kCreateShapeFailed, kNoMemory);
    }
    ScriptedServices services;
};

TEST_F(Factory, MakesTheClassOfEachKind) {
    const std::type_info* classes[] = {&typeid(CLineShape), &typeid(CPolylineShape), &typeid(CRectShape),
                                       &typeid(CPolygonShape), &typeid(CEllipseShape)};
    for (int kind = SHAPE_LINE; kind <= SHAPE_ELLIPSE; ++kind) {
        const auto shape = CreateShape(kind);
        ASSERT_NE(shape, nullptr);
        const CShape& made = *shape;
        // typeid on a reference gives the dynamic type, so even a class derived from the right one
        // would fail. Kinds run from 1 without gaps: kind 3 is checked against classes[2],
        // CRectShape.
        EXPECT_EQ(typeid(made), *classes[kind - 1]);
    }
    EXPECT_TRUE(services.messageBox.shown.empty());
}

class UnknownKind : public Factory, public ::testing::WithParamInterface<int> {};

TEST_P(UnknownKind, GivesNothingAndTellsNobody) {
    EXPECT_EQ(CreateShape(GetParam()), nullptr);
    ExpectNoMessage();
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnknownKind,
                         ::testing::Values(0, 6, 7, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()));

TEST_F(Factory, SourceOfAnotherKindIsRefusedLikeAnUnknownKind) {
    CEllipseShape ellipse;
    EXPECT_EQ(CreateShape(SHAPE_RECTANGLE, &ellipse), nullptr);
    ExpectNoMessage();
    CRectShape rect;
    EXPECT_EQ(CreateShape(SHAPE_ELLIPSE, &rect), nullptr);
    EXPECT_EQ(CreateShape(SHAPE_LINE, &rect), nullptr);
    EXPECT_EQ(CreateShape(SHAPE_NONE, &rect), nullptr);
    ExpectNoMessage();
}

TEST_F(Factory, FailedAllocationGivesNothingAndTellsNobody) {
    g_failNextNew = true;
    const auto shape = CreateShape(SHAPE_POLYGON);
    // Disarms the flag in case the factory never allocated; otherwise a later allocation, perhaps
    // GoogleTest's own, would throw.
    g_failNextNew = false;
    EXPECT_EQ(shape, nullptr);
    ExpectNoMessage();
}

TEST_F(Factory, CopyIsIndependentWithItsOwnRegion) {
    CRectShape source;
    source.AddPoint(0, 0);
    source.AddPoint(40, 30);
    source.RecalcBounds();
    source.RebuildRegion();
    source.m_crBorder = RGB(9, 8, 7);
    source.m_dAngle = 15;
    const auto copy = CreateShape(SHAPE_RECTANGLE, &source);
    ASSERT_NE(copy, nullptr);
    auto& rect = static_cast<CRectShape&>(*copy);
    EXPECT_EQ(Vertices(rect), Vertices(source));
    EXPECT_EQ(rect.m_nCreationStep, 2);
    EXPECT_EQ(rect.m_crBorder, RGB(9, 8, 7));
    EXPECT_DOUBLE_EQ(rect.m_dAngle, 15);
    ASSERT_TRUE(rect.HasRegion());
    EXPECT_NE(rect.m_rgnHit.get(), source.m_rgnHit.get());
    EXPECT_TRUE(rect.HitTest(20, 15));
    // Shifts the copy to x from 100 to 140, so (20, 15) leaves its region; with a shared region
    // the source would lose the point too.
    rect.Move(100, 0);
    rect.RebuildRegion();
    EXPECT_TRUE(source.HitTest(20, 15));
    EXPECT_FALSE(rect.HitTest(20, 15));
    EXPECT_TRUE(services.messageBox.shown.empty());
}

// The box holds a circle of radius 20 about (20, 20), and (1, 1) lies about 26.9 from that centre.
// The test never calls RebuildRegion, so the copy must answer hit tests just as the factory
// returns it.
TEST_F(Factory, EllipseCopyUsesTheEllipticRegion) {
    CEllipseShape source;
    source.AddPoint(0, 0);
    source.AddPoint(40, 40);
    source.RecalcBounds();
    const auto copy = CreateShape(SHAPE_ELLIPSE, &source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<CEllipseShape&>(*copy).m_nSegments, kEllipseSegments);
    EXPECT_TRUE(copy->HitTest(20, 20));
    EXPECT_FALSE(copy->HitTest(1, 1));  // a filled rectangle would hold its corner
}

}  // namespace
