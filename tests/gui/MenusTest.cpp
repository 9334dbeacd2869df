// Menu bars, popup menus and the window menu: their items, enabling and prompts.
#include "gui/ShellFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <map>
#include <set>

#include "shapes/ShapeFactory.h"

namespace {

/// A menu as its items read: "text id", "-" for a separator, "text{...}" for a submenu.
QStringList Describe(const QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) {
        // Separators are sorted out first and submenus second, so only plain items reach the
        // zarvoCommand property. An item without that property reads as id 0.
        if (a->isSeparator()) out << QStringLiteral("-");
        else if (a->menu()) out << a->text() + "{" + Describe(a->menu()).join(QStringLiteral(", ")) + "}";
        else out << QStringLiteral("%1 %2").arg(a->text()).arg(a->property("zarvoCommand").toUInt());
    }
    return out;
}

// Puts the top-level entries in the same notation as Describe, so a File menu holding only New
// reads "&File{&New\tCtrl+N 57600}". Each entry of the bar has to own a menu, because Describe
// reads its actions straight away.
QStringList DescribeBar(const QMenuBar* bar) {
    QStringList out;
    for (QAction* a : bar->actions()) out << a->text() + "{" + Describe(a->menu()).join(QStringLiteral(", ")) + "}";
    return out;
}

/// The commands of a menu resource that start grayed, depth first.
std::set<unsigned> GrayedAtStart(const MenuResource& menu) {
    std::set<unsigned> out;
    for (const MenuResource& item : menu.items) {
        if (item.grayed) out.insert(item.id);
        // The item's own flag was taken above; this adds the flags of its children. A plain
        // command has no items, so the recursion ends there with an empty set.
        const std::set<unsigned> inner = GrayedAtStart(item);
        out.insert(inner.begin(), inner.end());
    }
    return out;
}

// Compares whole bars as text, which fixes the order, separators, mnemonics, key hints and command
// ids in one go, first without a drawing and then with one. Describe does not record enabling, so
// the grayed flags are checked separately, from the menu resources.
TEST_F(Shell, MenuBarsReadAsTheResourcesGiveThem) {
    Start();
    const QStringList help{"&Help{&Keyboard Shortcuts 32830, -, &About Zarvo... 57664}"};
    QString recent = QStringLiteral("Recent &Files{");
    std::set<unsigned> recentIds;
    for (unsigned id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_LAST_SHOWN; ++id) {
        // Builds the placeholders in Describe's notation, the text "Recent File" followed by the
        // command id. The first gets no leading comma, to match how join separates the items.
        recent += QStringLiteral("%1Recent File %2").arg(id == ID_FILE_MRU_FILE1 ? "" : ", ").arg(id);
        recentIds.insert(id);
    }
    recent += "}";
    EXPECT_EQ(DescribeBar(m_frame->menuBar()),
              QStringList({"&File{&New\tCtrl+N 57600, &Open...\tCtrl+O 57601, -, " + recent + ", -, &Close 57602, "
                           "E&xit 57665}",
                           "&View{&Toolbars{Standard 131}, &Status Bar 59393}"}) +
                  help);
    // The frame changes to the longer menu bar once a drawing is open, so the bar has to be read
    // again.
    ASSERT_NE(NewDrawing(), nullptr);
    EXPECT_EQ(DescribeBar(m_frame->menuBar()),
              QStringList({"&File{&New\tCtrl+N 57600, &Open...\tCtrl+O 57601, &Import... 190, &Close 57602, "
                           "&Save\tCtrl+S 57603, Save &As... 57604, &Export... 153, -, &Print...\tCtrl+P 57607, "
                           "Print Pre&view 57609, -, " +
                               recent + ", -, E&xit 57665, Save Screenshot 146}",
                           "&Edit{&Undo\tCtrl+Z 57643, &Redo\tCtrl+Y 57644, -, Cu&t\tCtrl+X 57635, &Copy\tCtrl+C 57634, "
                           "&Paste\tCtrl+V 57637, D&uplicate\tCtrl+D 32840, &Delete\tDel 32775, -, "
                           "Select &All\tCtrl+A 32776, -, Canvas &Size... 32906}",
                           "&View{&Toolbars{Standard 131, Objects 132, Tools 133}, &Status Bar 59393, -, "
                           "Zoom &In\tCtrl++ 32790, Zoom &Out\tCtrl+- 32791, &Actual Size\tCtrl+0 32792, "
                           "&Fit in Window\tCtrl+9 32793, Zoom to Se&lection\tCtrl+8 32855, -, Show &Grid 32903, "
                           "S&nap to Grid 32904, Grid S&pacing... 32905}",
                           "&Arrange{Bring to &Front 138, &Raise\tPgUp 32841, &Lower\tPgDown 32842, "
                           "Send to &Back 139, -, Rotate 90\u00b0 L&eft 32843, Rotate 90\u00b0 Ri&ght 32844, "
                           "Flip &Horizontal 32845, Flip &Vertical 32846, -, &Align{&Left 32847, &Centre 32848, "
                           "&Right 32849, -, &Top 32850, &Middle 32851, &Bottom 32852}, "
                           "&Distribute{&Horizontally 32853, &Vertically 32854}}",
                           "&Window{&New Window 57648, &Cascade 57650, &Tile 57651, &Arrange Icons 57649}"}) +
                  help);
    EXPECT_EQ(GrayedAtStart(*FindMenu(IDR_MAINFRAME)), recentIds);
    // Beyond the recent file entries, the drawing's menu starts with these three grayed. That is
    // only the starting state: the tests below find ID_VIEW_OBJECTS and ID_FILE_SAVE_SCREENSHOT
    // enabled once a drawing is open.
    std::set<unsigned> docGrayed{ID_FILE_SAVE_SCREENSHOT, ID_VIEW_OBJECTS, ID_VIEW_TOOLS};
    docGrayed.insert(recentIds.begin(), recentIds.end());
    EXPECT_EQ(GrayedAtStart(*FindMenu(IDR_ZARVOTYPE)), docGrayed);
}

TEST_F(Shell, OpeningAMenuDecidesEnablingAndCheckMarks) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    QMenu* view = nullptr;
    for (QAction* a : m_frame->menuBar()->actions())
        if (a->text() == "&View") view = a->menu();
    ASSERT_NE(view, nullptr);
    // Relies on Toolbars being the first item of the View menu, which the menu bar test above pins
    // down.
    QMenu* toolbars = view->actions().front()->menu();
    ASSERT_NE(toolbars, nullptr);
    // What a menu shows when it opens, whatever the resource said at the start.
    auto opened = [&](QMenu* menu, unsigned id) {
        // Emitting the signal by hand runs the update that opening the menu would, without a popup
        // that would have to be closed again. The pair returned is enabled first, checked second,
        // and an action that cannot be checked counts as unchecked.
        emit menu->aboutToShow();
        QAction* a = m_frame->CommandAction(id);
        return std::make_pair(a->isEnabled(), a->isCheckable() && a->isChecked());
    };
    EXPECT_EQ(opened(toolbars, ID_VIEW_STANDARD), std::make_pair(true, true));
    EXPECT_EQ(opened(toolbars, ID_VIEW_OBJECTS), std::make_pair(true, true));
    EXPECT_EQ(opened(toolbars, ID_VIEW_TOOLS), std::make_pair(false, false));
    EXPECT_EQ(opened(view, ID_VIEW_STATUS_BAR), std::make_pair(true, true));
    // The command flips the bar's visibility, and the item stays enabled so that the bar can be
    // brought back. Running it a second time restores the bar before the status bar gets its turn.
    Command(ID_VIEW_STANDARD);
    EXPECT_FALSE(m_frame->m_standardBar.IsWindowVisible());
    EXPECT_EQ(opened(toolbars, ID_VIEW_STANDARD), std::make_pair(true, false));
    Command(ID_VIEW_STANDARD);
    EXPECT_TRUE(m_frame->m_standardBar.IsWindowVisible());
    Command(ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(m_frame->m_statusBar.IsWindowVisible());
    EXPECT_EQ(opened(view, ID_VIEW_STATUS_BAR), std::make_pair(true, false));
}

// Holds both sides of the rule with a drawing open: commands without a handler are disabled, and
// those with one are enabled even where the resource grays them at the start.
TEST_F(Shell, CommandsNobodyAnswersAreDisabled) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    for (unsigned id : {ID_VIEW_TOOLS, ID_FILE_MRU_FILE1, ID_NEXT_PANE, ID_PREV_PANE}) EXPECT_FALSE(Enabled(id)) << id;
    for (unsigned id : {ID_VIEW_OBJECTS, ID_FILE_SAVE_SCREENSHOT, ID_WINDOW_NEW, ID_FILE_PRINT}) EXPECT_TRUE(Enabled(id)) << id;
}

// Grows the selection one shape at a time and checks three groups of commands, which need at least
// one, two and three selected shapes. With two selected, for example, duplicate and align are
// enabled while distribute is still disabled.
TEST_F(Shell, SelectionCommandsWaitForEnoughShapes) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    const std::vector<unsigned> any{ID_EDIT_DUPLICATE,          ID_ARRANGE_RAISE,        ID_ARRANGE_LOWER,
                                    ID_ARRANGE_ROTATE_LEFT,     ID_ARRANGE_ROTATE_RIGHT, ID_ARRANGE_FLIP_HORIZONTAL,
                                    ID_ARRANGE_FLIP_VERTICAL,   ID_VIEW_ZOOM_SELECTION};
    const std::vector<unsigned> two{ID_ARRANGE_ALIGN_LEFT, ID_ARRANGE_ALIGN_CENTRE, ID_ARRANGE_ALIGN_RIGHT,
                                    ID_ARRANGE_ALIGN_TOP,  ID_ARRANGE_ALIGN_MIDDLE, ID_ARRANGE_ALIGN_BOTTOM};
    const std::vector<unsigned> three{ID_ARRANGE_DISTRIBUTE_HORIZONTAL, ID_ARRANGE_DISTRIBUTE_VERTICAL};
    // Enabled from how many selected shapes on: none, one, two, three.
    for (int selected = 0; selected <= 3; ++selected) {
        // The first round adds nothing and so tests the empty selection. Later rounds keep the
        // earlier shapes, so the selection always holds exactly `selected` of them.
        if (selected > 0) {
            CZarvoView* view = ActiveView();
            ASSERT_NE(view, nullptr);
            ShapePtr s = CreateShape(SHAPE_RECTANGLE);
            // The corners depend on the round: (10,10) to (15,20) for the first shape, (20,10) to
            // (25,20) for the second, so the shapes never overlap. Bounds and region are derived
            // from the points and are rebuilt once both are in.
            s->AddPoint(10 * selected, 10);
            s->AddPoint(10 * selected + 5, 20);
            s->RecalcBounds();
            s->RebuildRegion();
            // The shape goes into the document before it is selected, so the selection never
            // refers to a shape the document does not hold.
            view->GetDocument()->InsertShapeAtFront(s);
            view->m_edit.m_selection.AddTail(s);
        }
        for (unsigned id : any) EXPECT_EQ(Enabled(id), selected >= 1) << id << " with " << selected;
        for (unsigned id : two) EXPECT_EQ(Enabled(id), selected >= 2) << id << " with " << selected;
        for (unsigned id : three) EXPECT_EQ(Enabled(id), selected >= 3) << id << " with " << selected;
    }
}

TEST_F(Shell, BackgroundAndShapePopupMenus) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    CZarvoDoc* doc = ActiveDoc();
    QStringList texts;
    bool checked = false;
    auto pick = [&](const QString& wanted) {
        // Armed before the click, so that it fires while the menu is open. `wanted` is captured by
        // value because the parameter is gone by then; `texts` and `checked` live in the test body
        // and can be captured by reference.
        QTimer::singleShot(kSettleMs, [&, wanted] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            texts.clear();
            for (QAction* a : menu->actions()) {
                texts << a->text();
                // Read before Return triggers the item, so this is the mark the menu opened with
                // and not the one after the toggle.
                if (a->text() == wanted) checked = a->isChecked();
            }
            for (QAction* a : menu->actions())
                if (a->text() == wanted) menu->setActiveAction(a);
            QTest::keyClick(menu, Qt::Key_Return);
        });
    };
    // The test compares with the state it finds, so it holds whichever background a new drawing
    // starts with.
    const bool wasTransparent = doc->m_bTransparent;
    pick("Transparent Background");
    // Nothing has been drawn yet, so this click lands on bare canvas and brings up the background
    // menu.
    QTest::mousePress(ActiveViewWidget(), Qt::RightButton, {}, ClientOf(300, 300));
    QTest::mouseRelease(ActiveViewWidget(), Qt::RightButton, {}, ClientOf(300, 300));
    Settle();
    // The empty strings stand for separators, whose action text is empty.
    EXPECT_EQ(texts, (QStringList{"Transparent Background", "Select Bkgnd. Color", "", "Canvas Size..."}));
    EXPECT_EQ(checked, wasTransparent);
    EXPECT_NE(doc->m_bTransparent, wasTransparent);

    ASSERT_NE(DrawRectangle(QPoint(100, 100), QPoint(200, 150)), nullptr);
    pick("Delete");
    // The point (150,100) lies on the top edge of the rectangle, halfway between its corners, so
    // the shape's own menu opens instead of the background one.
    QTest::mousePress(ActiveViewWidget(), Qt::RightButton, {}, ClientOf(150, 100));
    QTest::mouseRelease(ActiveViewWidget(), Qt::RightButton, {}, ClientOf(150, 100));
    Settle();
    EXPECT_EQ(texts, (QStringList{"Properties", "", "Bring To Front", "Send To Back", "", "Delete"}));
    EXPECT_EQ(doc->m_shapes.GetCount(), 0);
}

TEST_F(Shell, PopupMenuOpensWithItsCornerAtThePointer) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    const QPoint at = ClientOf(300, 300);
    QPoint corner;
    QTimer::singleShot(kSettleMs, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        // The geometry of a top-level popup is in screen coordinates, which is why the click point
        // goes through mapToGlobal before the two are compared.
        corner = popup->geometry().topLeft();
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    QTest::mousePress(ActiveViewWidget(), Qt::RightButton, {}, at);
    QTest::mouseRelease(ActiveViewWidget(), Qt::RightButton, {}, at);
    Settle();
    EXPECT_EQ(corner, ActiveViewWidget()->mapToGlobal(at));
}

// Walks the child window's system menu item by item and collects the status bar text for each. The
// texts are compared only after the menu has closed.
TEST_F(Shell, WindowMenuItemsShowTheirPrompts) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    CMDIChildWnd* child = m_frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    QMenu* menu = child->systemMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::pair<QString, QString>> shown;
    QTimer::singleShot(kSettleMs, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(popup, menu);
        for (QAction* a : popup->actions()) {
            // Separators and disabled items are left out, so `shown` holds only items the user
            // could pick.
            if (a->isSeparator() || !a->isEnabled()) continue;
            // Making an item active is what puts its prompt in the status bar, so the message is
            // read right after, before the next item replaces it.
            popup->setActiveAction(a);
            shown.emplace_back(QString(a->text()).remove('&'), m_frame->m_statusBar.MessageText());
        }
        popup->close();
    });
    child->showSystemMenu();
    // Waits for both conditions, because the list is filled while the menu is still open, and the
    // last check needs the menu gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.empty() && !menu->isVisible(); }));
    Settle();
    const std::map<QString, QString> expected = {
        {"Move", "Change the window position"},  {"Size", "Change the window size"},
        {"Minimize", "Reduce the window to an icon"}, {"Maximize", "Enlarge the window to full size"},
        {"Close", "Close the active window and prompts to save the documents"},
    };
    for (const auto& [item, message] : shown) {
        const auto it = expected.find(item);
        // An item that is not in the table must show an empty message, so a prompt left over from
        // the previous item counts as a failure.
        const QString want = it != expected.end() ? it->second : QString();
        EXPECT_EQ(message.toStdString(), want.toStdString()) << item.toStdString();
    }
    // The loop above would pass with an empty or short list, so the number of items is checked
    // too.
    EXPECT_GE(shown.size(), expected.size());
    // Closing the menu must bring back the idle message in place of the last prompt.
    EXPECT_EQ(m_frame->m_statusBar.MessageText(), "Ready");
}

}  // namespace
