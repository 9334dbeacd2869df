/*
 * Checks how a command id travels from a view to its document, how the two stay linked, and how a
 * window maps client coordinates to the screen. Commands enter at the view, whose own handlers
 * win, and reach the document through the link that AddView makes. The handlers write to one
 * shared log, from which the tests read who ran and in what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/Document.h"
#include "framework/core/View.h"
#include "framework/core/Wnd.h"

namespace {

constexpr unsigned kViewOnly = 100;
constexpr unsigned kBoth = 101;
constexpr unsigned kDocOnly = 102;
constexpr unsigned kUpdateOnly = 103;
constexpr unsigned kNobody = 104;

class CLogDoc : public CDocument {
public:
    explicit CLogDoc(std::vector<std::string>& log) {
        MapCommand(kBoth, [&log] { log.push_back("doc both"); });
        MapCommand(kDocOnly, [&log] { log.push_back("doc only"); });
        MapUpdate(kDocOnly, [](CCmdUI& ui) { ui.Enable(false); ui.SetCheck(); });
    }
    void Serialize(CArchive&) override {}
};

class CLogView : public CView {
public:
    explicit CLogView(std::vector<std::string>& log) {
        MapCommand(kViewOnly, [&log] { log.push_back("view only"); });
        MapCommand(kBoth, [&log] { log.push_back("view both"); });
        MapUpdate(kUpdateOnly, [](CCmdUI& ui) { ui.SetCheck(); });
    }
};

class Routing : public ::testing::Test {
protected:
    // Declared before the document and the view because their handlers keep a reference to it;
    // members are built in this order and destroyed in reverse.
    std::vector<std::string> log;
    CLogDoc doc{log};
    CLogView view{log};
    void SetUp() override { doc.AddView(&view); }
};

TEST_F(Routing, ViewFirstThenDocument) {
    EXPECT_TRUE(view.OnCmdMsg(kBoth));
    EXPECT_TRUE(view.OnCmdMsg(kDocOnly));
    EXPECT_TRUE(view.OnCmdMsg(kViewOnly));
    EXPECT_FALSE(view.OnCmdMsg(kNobody));
    // An update handler alone does not make an id a command that can run.
    EXPECT_FALSE(view.OnCmdMsg(kUpdateOnly));
    EXPECT_EQ(log, (std::vector<std::string>{"view both", "doc only", "view only"}));
}

struct UpdateCase {
    unsigned id;
    bool answered;
    bool enabled;
    int check;
};
class RoutingUpdate : public Routing, public ::testing::WithParamInterface<UpdateCase> {};

TEST_P(RoutingUpdate, ReportsTheAnsweringTargetsState) {
    const UpdateCase c = GetParam();
    CCmdUI ui(c.id);
    // Being answered is separate from being enabled: kDocOnly and kUpdateOnly are both answered,
    // yet end up disabled.
    EXPECT_EQ(view.OnUpdateCmdMsg(ui), c.answered);
    EXPECT_EQ(ui.m_bEnabled, c.enabled);
    EXPECT_EQ(ui.m_nCheck, c.check);
}
INSTANTIATE_TEST_SUITE_P(Commands, RoutingUpdate,
                         ::testing::Values(UpdateCase{kViewOnly, true, true, 0},   // plain handler: enabled
                                           UpdateCase{kDocOnly, true, false, 1},   // document's own handler
                                           UpdateCase{kUpdateOnly, true, false, 1},  // nothing would run it
                                           UpdateCase{kNobody, false, false, 0}));

TEST(ViewLifetime, DestroyedViewLeavesItsDocument) {
    std::vector<std::string> log;
    CLogDoc doc{log};
    {
        CLogView first{log};
        CLogView second{log};
        doc.AddView(&first);
        doc.AddView(&second);
        doc.AddView(&first);  // already attached: no second entry
        EXPECT_EQ(doc.GetViews().size(), 2u);
        EXPECT_EQ(first.GetDocument(), &doc);
    }
    // Both views were destroyed at the end of the block while the document lives on, so an entry
    // left here would be a dangling pointer.
    EXPECT_TRUE(doc.GetViews().empty());
}

TEST(ViewLifetime, ViewOutlivingItsDocumentRoutesNowhere) {
    std::vector<std::string> log;
    CLogView view{log};
    {
        CLogDoc doc{log};
        doc.AddView(&view);
    }
    // The document's end has to clear the view's pointer, or the routing call below would follow
    // it into a destroyed object.
    EXPECT_EQ(view.GetDocument(), nullptr);
    EXPECT_FALSE(view.OnCmdMsg(kDocOnly));
}

class COffsetHost : public IWindowHost {
public:
    // The offsets differ per axis, so mixing up x and y would show: (1, 2) becomes (101, 52) and
    // (30, 40) becomes (130, 90).
    POINT ClientToScreen(POINT p) const override { return {p.x + 100, p.y + 50}; }
    void Show() override {}
    bool IsVisible() const override { return true; }
    void Invalidate() override {}
};

TEST(Wnd, ClientToScreenMovesBothCorners) {
    CWnd wnd;
    const RECT client{1, 2, 30, 40};
    EXPECT_EQ(wnd.ClientToScreen(client), client);  // no platform window: unchanged
    COffsetHost host;
    wnd.SetHost(&host);
    EXPECT_EQ(wnd.ClientToScreen(client), (RECT{101, 52, 130, 90}));
}

}  // namespace
