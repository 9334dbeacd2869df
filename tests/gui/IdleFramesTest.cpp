// The frame timer draws a view only when its picture changed: a still document costs no
// frames however long it stays open, and an edit costs one.
#include <gtest/gtest.h>

#include <QTest>

#include "app/MainFrame.h"
#include "gui/ShellFixture.h"
#include "view/ZarvoView.h"

namespace {

/// Ticks of the frame timer to watch for frames that nothing asked for.
constexpr int kWatchedTicks = 20;

class IdleFrames : public Shell {
protected:
    void SetUp() override {
        Start();
        ASSERT_NE(m_frame, nullptr);
    }
    /// Lets the timer tick kWatchedTicks times, then whatever it started settle.
    static void WatchTicks() {
        QTest::qWait(int(kWatchedTicks * CMainFrame::kFrameTimerMs));
        Settle();
    }
};

TEST_F(IdleFrames, AStillDrawingDrawsNoFrameAndAnEditDrawsOne) {
    ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_NE(DrawRectangle({40, 40}, {200, 150}), nullptr);
    ASSERT_NE(DrawRectangle({120, 100}, {300, 260}), nullptr);
    ASSERT_NE(DrawRectangle({250, 50}, {400, 200}), nullptr);
    ASSERT_TRUE(Command(ID_TOOL_SELECT));
    WatchTicks();
    CZarvoView* view = ActiveView();
    ASSERT_NE(view, nullptr);

    const std::uint64_t still = view->FrameCount();
    WatchTicks();
    EXPECT_EQ(view->FrameCount(), still) << "frames drawn while nothing changed";

    ASSERT_TRUE(Command(ID_EDIT_UNDO));
    WatchTicks();
    EXPECT_EQ(view->FrameCount(), still + 1) << "frames drawn for one edit";
    EXPECT_EQ(ActiveDoc()->m_shapes.GetCount(), 2);
}

}  // namespace
