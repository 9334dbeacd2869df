// Tool bars, the status bar, command prompts, the string table and the keys.
#include "gui/ShellFixture.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusTipEvent>
#include <QToolBar>
#include <set>

namespace {

/// A bar's commands in order, 0 for a separator.
std::vector<unsigned> ButtonsOf(const CToolBar& bar) {
    std::vector<unsigned> out;
    // An action without the "zarvoCommand" property yields an invalid variant, which reads as 0,
    // so in the result it would look the same as a separator.
    for (QAction* a : bar.Bar()->actions()) out.push_back(a->isSeparator() ? 0 : a->property("zarvoCommand").toUInt());
    return out;
}

// The bars are checked before any document exists; the prompt part then needs one, so NewDrawing()
// comes first there. Start() must run before m_frame is used.
TEST_F(Shell, ToolBarsAndStatusBar) {
    Start();
    // Comparing whole vectors checks order, grouping and count in one go, so a command that is
    // added, moved or dropped has to be changed here too.
    EXPECT_EQ(ButtonsOf(m_frame->m_standardBar),
              (std::vector<unsigned>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
                                     0, ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_APP_ABOUT}));
    EXPECT_EQ(ButtonsOf(m_frame->m_objectsBar),
              (std::vector<unsigned>{ID_TOOL_SELECT, 0, ID_TOOL_LINE, ID_TOOL_POLYLINE, 0, ID_TOOL_RECTANGLE,
                                     ID_TOOL_POLYGON, ID_TOOL_ELLIPSE}));
    for (const CToolBar* bar : {&m_frame->m_standardBar, &m_frame->m_objectsBar}) {
        // Docking area and icon size are held equal for both bars, so that they line up in one row
        // style at the top.
        EXPECT_EQ(m_frame->toolBarArea(bar->Bar()), Qt::TopToolBarArea);
        EXPECT_EQ(bar->Bar()->iconSize(), QSize(16, 15));
    }
    // The message pane takes the free width, left of the zoom and pointer panes and the
    // three indicators.
    const auto panes = m_frame->m_statusBar.Bar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    // One message pane, the zoom and pointer panes and three indicators make six. This is an
    // ASSERT because front() and mid(1) below rely on the list being filled.
    ASSERT_EQ(panes.size(), 6);
    const QLabel* message = panes.front();
    EXPECT_EQ(message->text(), "Ready");
    for (const QLabel* pane : panes.mid(1)) {
        // QRect::right() is left + width - 1, so panes that touch still pass: a message pane at 0
        // with width 300 ends at 299, and its neighbour may start at 300.
        EXPECT_LT(message->geometry().right(), pane->geometry().left());
        EXPECT_GT(message->width(), pane->width());
    }

    // A tool button shows its prompt while the pointer is over it, and "Ready" again after.
    ASSERT_NE(NewDrawing(), nullptr);
    // widgetForAction() gives the button the bar made for this action, or null when the action is
    // not on the bar, hence the check before events are sent to it.
    QWidget* button = m_frame->m_objectsBar.Bar()->widgetForAction(m_frame->CommandAction(ID_TOOL_POLYLINE));
    ASSERT_NE(button, nullptr);
    // The event is built by hand from the action's own status tip, so the test needs no real
    // pointer and still covers the way from the action's text to the message pane.
    QStatusTipEvent over(m_frame->CommandAction(ID_TOOL_POLYLINE)->statusTip());
    QApplication::sendEvent(button, &over);
    // Compared letter for letter. The same string stands in the CommandPrompts table below, so the
    // two change together.
    EXPECT_EQ(m_frame->m_statusBar.MessageText(), "Draw a poliline");
    // Qt signals that the pointer has left by a status tip event with an empty string; the pane
    // must then fall back to its idle text instead of going blank.
    QStatusTipEvent away{QString()};
    QApplication::sendEvent(button, &away);
    EXPECT_EQ(m_frame->m_statusBar.MessageText(), "Ready");
}

// Two ways to a menu are tried: the one the main window would build through createPopupMenu(), and
// a right click on the bar itself.
TEST_F(Shell, BarsOfferNoMenuOfTheirOwn) {
    Start();
    // The Objects bar shows with documents only; no other way to show it must exist.
    QWidget* popup = nullptr;
    // Tells "no popup was open" from "the probe has not run yet". Without it a null popup would
    // pass in both cases.
    bool probed = false;
    // The probe is tied to a guard on this stack, so that it can never run after the test.
    QObject guard;
    // Scheduled before the click is sent, because a menu run by its own event loop would hold
    // sendEvent() until it closes. The timer still fires inside that loop, and Escape closes the
    // menu so that the test can go on.
    QTimer::singleShot(kSettleMs, &guard, [&] {
        popup = QApplication::activePopupWidget();
        if (popup) QTest::keyClick(popup, Qt::Key_Escape);
        probed = true;
    });
    QToolBar* bar = m_frame->m_standardBar.Bar();
    // Two pixels in from the right end at half height: on a bar 300 wide and 20 high this is (298,
    // 10). The point is mapped to the frame because the event is sent to the frame.
    const QPoint at = bar->mapTo(m_frame, QPoint(bar->width() - 2, bar->height() / 2));
    // The caller owns the menu that createPopupMenu() returns, so it is held by a unique_ptr. Null
    // and an empty menu both count as no menu.
    std::unique_ptr<QMenu> offered(m_frame->createPopupMenu());
    EXPECT_TRUE(!offered || offered->isEmpty());
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, m_frame->mapToGlobal(at));
    QApplication::sendEvent(m_frame, &menuEvent);
    Settle();
    // The result in popup means something only once the probe has run, so wait for the flag before
    // looking at it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return probed; }));
    EXPECT_EQ(popup, nullptr);
    EXPECT_FALSE(ObjectsBarShown());
}

TEST_F(Shell, TimerTicksDoNotRefreshTheBars) {
    Start();
    CZarvoDoc* doc = NewDrawing();
    ASSERT_NE(doc, nullptr);
    // Brings the buttons in line with the unmodified drawing. The check after it is an ASSERT,
    // since a Save button that is already enabled would make the rest of the test pointless.
    m_app->RunIdlePass();
    ASSERT_FALSE(m_frame->CommandAction(ID_FILE_SAVE)->isEnabled());
    // A change that no message reports: a dozen ticks later the button is as it was.
    doc->SetModifiedFlag(true);
    // qWait() keeps handling events, so the frame timer really fires during these twelve periods.
    // If a tick refreshed the bars, Save would be enabled by now.
    QTest::qWait(12 * int(CMainFrame::kFrameTimerMs));
    EXPECT_FALSE(m_frame->CommandAction(ID_FILE_SAVE)->isEnabled());
    // The next real input brings it up to date.
    QTest::mouseMove(ActiveViewWidget(), ClientOf(20, 20));
    Settle();
    // Shows that the earlier grey button was merely stale: the modified flag had been set all
    // along and needed an input to be picked up.
    EXPECT_TRUE(m_frame->CommandAction(ID_FILE_SAVE)->isEnabled());
}

struct PromptCase {
    unsigned command;
    const char* prompt;
    // Empty means that the tool tip is not checked; the prompt is compared even when it is empty.
    const char* tip;
};

class CommandPrompts : public Shell, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(CommandPrompts, ComeFromTheStringTable) {
    const PromptCase c = GetParam();
    Start();
    QAction* action = m_frame->CommandAction(c.command);
    EXPECT_EQ(action->statusTip(), QString::fromUtf8(c.prompt));
    // QAction::toolTip() falls back to the action's own text when no tip was set, so a command
    // without a tip cannot be compared with an empty string.
    if (*c.tip) {
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.tip));
    }
}

// A row with two empty strings still tests something: the command must have an action, and that
// action must have no prompt.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandPrompts,
    ::testing::Values(
        PromptCase{ID_VIEW_STANDARD, "Show or hide the Standard toolbar", "Toggle ToolBar"},
        PromptCase{ID_TOOL_LINE, "Draw a line", "Line"},
        PromptCase{ID_TOOL_POLYLINE, "Draw a poliline", "Poliline"},
        PromptCase{ID_TOOL_RECTANGLE, "Draw a rectangle", "Rectangle"},
        PromptCase{ID_TOOL_SELECT, "Allows selection of objects in the canvas", "Select mode"},
        PromptCase{ID_TOOL_POLYGON, "Draw a polygon", "Polygon"},
        PromptCase{ID_TOOL_ELLIPSE, "Draw an ellipse", "Ellipse"},
        PromptCase{ID_FILE_NEW, "Create a new document", "New"},
        PromptCase{ID_FILE_OPEN, "Open an existing document", "Open"},
        PromptCase{ID_FILE_CLOSE, "Close the active document", "Close"},
        PromptCase{ID_FILE_SAVE, "Save the active document", "Save"},
        PromptCase{ID_FILE_SAVE_AS, "Save the active document with a new name", "Save As"},
        PromptCase{ID_FILE_PRINT, "Print the active document", "Print"},
        PromptCase{ID_FILE_MRU_FILE1, "Open this document", ""},
        PromptCase{ID_EDIT_COPY, "Copy the selection and put it on the Clipboard", "Copy"},
        PromptCase{ID_EDIT_CUT, "Cut the selection and put it on the Clipboard", "Cut"},
        PromptCase{ID_EDIT_PASTE, "Insert Clipboard contents", "Paste"},
        PromptCase{ID_EDIT_UNDO, "Undo the last action", "Undo"},
        PromptCase{ID_EDIT_REDO, "Redo the previously undone action", "Redo"},
        PromptCase{ID_WINDOW_NEW, "Open another window for the active document", "New Window"},
        PromptCase{ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window", "Arrange Icons"},
        PromptCase{ID_WINDOW_CASCADE, "Arrange windows so they overlap", "Cascade Windows"},
        PromptCase{ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles", "Tile Windows"},
        PromptCase{ID_APP_ABOUT, "Display program information, version number and copyright", "About"},
        PromptCase{ID_APP_EXIT, "Quit the application; prompts to save documents", "Exit"},
        PromptCase{ID_NEXT_PANE, "Switch to the next window pane", "Next Pane"},
        PromptCase{ID_PREV_PANE, "Switch back to the previous window pane", "Previous Pane"},
        PromptCase{ID_VIEW_STATUS_BAR, "Show or hide the status bar", "Toggle StatusBar"},
        PromptCase{ID_VIEW_OBJECTS, "", ""}, PromptCase{ID_VIEW_TOOLS, "", ""},
        PromptCase{ID_FILE_SAVE_SCREENSHOT, "", ""}, PromptCase{ID_EDIT_DELETE, "", ""},
        PromptCase{ID_EDIT_SELECT_ALL, "", ""}));

// A plain TEST without the Shell fixture: the strings are looked up directly, with no window open.
TEST(StringTable, TitlesTemplateAndIndicators) {
    EXPECT_EQ(LoadString(IDR_MAINFRAME), "Zarvo");
    EXPECT_EQ(LoadString(AFX_IDS_APP_TITLE), "Zarvo");
    EXPECT_EQ(LoadString(AFX_IDS_IDLEMESSAGE), "Ready");
    // One string holds seven fields parted by newlines. The leading newline makes the first field
    // empty, so removing it would shift every later field by one place.
    EXPECT_EQ(LoadString(IDR_ZARVOTYPE), "\nZarvo\nZarvo\nZarvo drawings (*.zrv)\n.zrv\nZarvo.Document\nZarvo.Document");
    EXPECT_EQ(LoadString(ID_INDICATOR_CAPS), "CAP");
    EXPECT_EQ(LoadString(ID_INDICATOR_NUM), "NUM");
    EXPECT_EQ(LoadString(ID_INDICATOR_SCRL), "SCRL");
    const std::vector<std::pair<unsigned, const char*>> windowMenu = {
        {61184, "Change the window size"},
        {61185, "Change the window position"},
        {61186, "Reduce the window to an icon"},
        {61187, "Enlarge the window to full size"},
        {61188, "Switch to the next document window"},
        {61189, "Switch to the previous document window"},
        {61190, "Close the active window and prompts to save the documents"},
        {61202, "Restore the window to normal size"},
        {61203, "Activate Task List"},
        {61215, "Activate this window"},
    };
    for (const auto& [id, text] : windowMenu) EXPECT_EQ(LoadString(id), text) << id;
    // Both ends are included, so fifteen ids must share this text. The id is streamed so that a
    // failure names the entry.
    for (unsigned id = 57617; id <= 57631; ++id) EXPECT_EQ(LoadString(id), "Open this document") << id;
}

// A command may stand in several rows, one for each key: ID_EDIT_UNDO has both Ctrl+Z and
// Alt+Backspace.
struct KeyCase {
    const char* keys;
    unsigned command;
};

TEST_F(Shell, AcceleratorTableIsTheOnlySourceOfKeys) {
    const std::vector<KeyCase> table = {
        {"Ctrl+N", ID_FILE_NEW},        {"Ctrl+O", ID_FILE_OPEN},         {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+P", ID_FILE_PRINT},      {"Ctrl+Z", ID_EDIT_UNDO},         {"Alt+Backspace", ID_EDIT_UNDO},
        {"Ctrl+Y", ID_EDIT_REDO},       {"Ctrl+X", ID_EDIT_CUT},          {"Shift+Del", ID_EDIT_CUT},
        {"Ctrl+C", ID_EDIT_COPY},       {"Ctrl+Ins", ID_EDIT_COPY},       {"Ctrl+V", ID_EDIT_PASTE},
        {"Shift+Ins", ID_EDIT_PASTE},   {"Del", ID_EDIT_DELETE},          {"Ctrl+A", ID_EDIT_SELECT_ALL},
        {"F6", ID_NEXT_PANE},           {"Shift+F6", ID_PREV_PANE},       {"Esc", ID_CANCEL_GESTURE},
        {"Ctrl++", ID_VIEW_ZOOM_IN},    {"Ctrl+=", ID_VIEW_ZOOM_IN},      {"Ctrl+-", ID_VIEW_ZOOM_OUT},
        {"Ctrl+0", ID_VIEW_ZOOM_ACTUAL}, {"Ctrl+9", ID_VIEW_ZOOM_FIT},
        {"Left", ID_NUDGE_LEFT},        {"Right", ID_NUDGE_RIGHT},        {"Up", ID_NUDGE_UP},
        {"Down", ID_NUDGE_DOWN},        {"Shift+Left", ID_NUDGE_LEFT_FAR}, {"Shift+Right", ID_NUDGE_RIGHT_FAR},
        {"Shift+Up", ID_NUDGE_UP_FAR},  {"Shift+Down", ID_NUDGE_DOWN_FAR},
        {"Ctrl+D", ID_EDIT_DUPLICATE},  {"PgUp", ID_ARRANGE_RAISE},       {"PgDown", ID_ARRANGE_LOWER},
        {"Ctrl+8", ID_VIEW_ZOOM_SELECTION},
        {"Return", ID_SHAPE_FINISH},    {"Enter", ID_SHAPE_FINISH},       {"Backspace", ID_SHAPE_BACK},
    };
    Start();
    // A multiset ignores the order of the rows but keeps duplicates, so a key bound twice to the
    // same command fails as well.
    std::multiset<std::pair<QString, unsigned>> expected;
    // Each key is parsed and written out again in portable form, as the actual shortcuts are
    // below, so that a difference in spelling cannot cause a mismatch.
    for (const KeyCase& k : table)
        expected.insert({QKeySequence(QString::fromLatin1(k.keys)).toString(QKeySequence::PortableText), k.command});
    std::multiset<std::pair<QString, unsigned>> actual;
    // Walks all command actions, not just those in the table, so a shortcut set anywhere else on
    // an action turns up as an extra pair.
    for (const auto& [id, action] : m_frame->CommandActions())
        for (const QKeySequence& key : action->shortcuts())
            actual.insert({key.toString(QKeySequence::PortableText), id});
    EXPECT_EQ(actual, expected);
}

TEST_F(Shell, PaneKeysDoNothing) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    CMDIChildWnd* second = m_frame->MDIGetActive();
    ASSERT_NE(NewDrawing(), nullptr);
    CMDIChildWnd* active = m_frame->MDIGetActive();
    // Two different windows are needed: with a single one, a pane switch would have nowhere to go
    // and the test would prove nothing.
    ASSERT_NE(active, second);
    const CZarvoView* view = ActiveView();
    // Taken before the keys are sent, so that a key that disturbs the current tool or gesture
    // shows up as well as one that changes the window.
    const auto state = view->m_edit.m_nState;
    Key(Qt::Key_F6, Qt::NoModifier);
    Key(Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(m_frame->MDIGetActive(), active);
    EXPECT_EQ(ActiveView(), view);
    EXPECT_EQ(view->m_edit.m_nState, state);
    EXPECT_EQ(m_frame->ChildFrames().size(), 2u);
}

}  // namespace
