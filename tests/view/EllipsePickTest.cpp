// Clicks near a turned ellipse pick it where it is painted: not in the corners of the box
// of its turned frame, and for an unfilled one only near its curve.
#include <cmath>
#include <string>

#include "view/CanvasFixture.h"

namespace {

struct PickCase {
    const char* name;
    int fillStyle;
    /// Where the click lands, along the ellipse's long and short axes from its centre.
    double along;
    double across;
    bool picked;
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class TurnedEllipsePick : public CanvasFixture, public ::testing::WithParamInterface<PickCase> {};

constexpr double kTurn = 30.0;
constexpr int kCentreX = 320;
constexpr int kCentreY = 240;

TEST_P(TurnedEllipsePick, SelectsOnlyWhereItIsPainted) {
    const PickCase& c = GetParam();
    // 200 x 100, turned by 30 degrees about its centre.
    ShapePtr ellipse = Place(SHAPE_ELLIPSE, {{kCentreX - 100, kCentreY - 50}, {kCentreX + 100, kCentreY + 50}});
    ellipse->m_nFillStyle = c.fillStyle;
    ellipse->Rotate(kTurn);
    ellipse->RecalcBounds();
    ellipse->RebuildRegion();
    Cmd(ID_TOOL_SELECT);
    const double t = kTurn * M_PI / 180.0;
    const int x = int(std::lround(kCentreX + c.along * std::cos(t) - c.across * std::sin(t)));
    const int y = int(std::lround(kCentreY + c.along * std::sin(t) + c.across * std::cos(t)));
    Click(x, y);
    const bool picked = view->m_edit.m_selection.GetCount() == 1 && view->m_edit.m_selection.GetHead() == ellipse;
    EXPECT_EQ(picked, c.picked) << "click at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, TurnedEllipsePick,
    ::testing::Values(
        // Just past the short axis' ends: outside the painted curve, inside the ellipse of
        // the frame's box.
        PickCase{"FilledJustOutsideOneSide", FILL_SOLID, 0, 56, false},
        PickCase{"FilledJustOutsideTheOtherSide", FILL_SOLID, 0, -56, false},
        PickCase{"FilledPastTheLongEnd", FILL_SOLID, 106, 0, false},
        PickCase{"FilledInsideNearTheLongEnd", FILL_SOLID, 92, 0, true},
        PickCase{"FilledInsideNearOneSide", FILL_SOLID, 0, 46, true},
        PickCase{"UnfilledOnItsCurve", FILL_EMPTY, 0, 49, true},
        PickCase{"UnfilledJustOutside", FILL_EMPTY, 0, 56, false},
        PickCase{"UnfilledInTheHollow", FILL_EMPTY, 0, 0, false},
        PickCase{"UnfilledOnTheLongEnd", FILL_EMPTY, -100, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
