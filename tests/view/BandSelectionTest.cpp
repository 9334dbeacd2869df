// What a rubber band's release selects, on a fixed scene:
//   F = filled rectangle (100,100)-(150,150), bottom of the stack
//   R = unfilled rectangle (300,100)-(500,300): only its outline is hit
//   G = filled rectangle (200,200)-(260,260), topmost
// A shape is caught when its hit region meets the band, whether the band holds all of it
// or a part; a box that meets the band is not enough. The caught shapes keep the stack's
// order, and the lowest of them becomes the current one.
#include "view/CanvasFixture.h"

namespace {

struct BandCase {
    const char* name;
    int pressX, pressY, releaseX, releaseY;  ///< the press lies on empty canvas
    const char* want;                        ///< head first, by shape letter
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class BandSelection : public CanvasFixture, public ::testing::WithParamInterface<BandCase> {
protected:
    void SetUp() override {
        m_f = PlaceRect(100, 100, 150, 150);
        m_r = PlaceRect(300, 100, 500, 300);
        m_r->SetFillStyle(FILL_EMPTY);
        m_r->RebuildRegion();
        m_g = PlaceRect(200, 200, 260, 260);
    }
    std::string Letters() const {
        std::string out;
        for (const ShapePtr& s : view->m_edit.m_selection) out += s == m_f ? 'F' : s == m_r ? 'R' : s == m_g ? 'G' : '?';
        return out;
    }
    ShapePtr Named(char c) const { return c == 'F' ? m_f : c == 'R' ? m_r : c == 'G' ? m_g : nullptr; }
    ShapePtr m_f, m_r, m_g;
};

TEST_P(BandSelection, CatchesTheShapesWhoseRegionMeetsTheBand) {
    const BandCase& c = GetParam();
    LDown(c.pressX, c.pressY);
    ASSERT_EQ(view->m_edit.m_nState, STATE_RUBBER_BAND);
    LMove(c.releaseX, c.releaseY);
    LUp(c.releaseX, c.releaseY);
    const std::string want = c.want;
    EXPECT_EQ(Letters(), want);
    EXPECT_EQ(view->m_edit.m_nState, want.empty() ? STATE_IDLE : STATE_SELECTED);
    EXPECT_EQ(view->m_edit.m_pCurShape, want.empty() ? nullptr : Named(want.back()));
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bands, BandSelection,
    ::testing::Values(BandCase{"HoldsOneWhole", 90, 90, 160, 160, "F"},
                      BandCase{"OverACornerOfOne", 170, 170, 140, 140, "F"},
                      BandCase{"CatchingNothing", 20, 20, 60, 60, ""},
                      BandCase{"InTheHollowOfAnOutline", 350, 150, 450, 250, ""},
                      BandCase{"AcrossAnOutline", 280, 150, 320, 250, "R"},
                      BandCase{"OverEverything", 90, 90, 520, 320, "GRF"},
                      BandCase{"OverPartsOfEverything", 310, 310, 120, 120, "GRF"}),
    [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

}  // namespace
