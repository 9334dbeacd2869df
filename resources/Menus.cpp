// Menu resources: the two menu bars (no document window, a document window active)
// and the two context menus of the canvas.
#include <map>

#include "resources/Resources.h"

namespace {

// Builds menus as trees in which a node is a command, a separator or a popup holding further
// nodes. Small helpers make the nodes, the menu functions nest them under a root without text, and
// FindMenu hands out the finished trees by resource number. In a caption, & marks the mnemonic
// letter and a tab sets off the shortcut. That shortcut is only text: the key itself works through
// AcceleratorTable, so the two have to be changed together.
MenuResource Item(const char* text, unsigned id, bool grayed = false) {
    MenuResource m;
    m.text = text;
    m.id = id;
    m.grayed = grayed;
    return m;
}

// Takes up a place in its parent's list like any other entry, so it shifts the positions after it:
// in the Help menu, About is at index 2, not 1.
MenuResource Separator() {
    MenuResource m;
    m.separator = true;
    return m;
}

// Sets no id, since a popup opens its children and sends no command of its own. The order of items
// is the order shown.
MenuResource Popup(const char* text, std::vector<MenuResource> items) {
    MenuResource m;
    m.text = text;
    m.items = std::move(items);
    return m;
}

// Used by both menu bars, so an edit here changes both; each bar gets its own copy.
MenuResource HelpMenu() {
    return Popup("&Help", {Item("&Keyboard Shortcuts", ID_HELP_SHORTCUTS), Separator(), Item("&About Zarvo...", ID_APP_ABOUT)});
}

/// One entry per file the list can hold; the frame shows those that name a file.
MenuResource RecentFilesMenu() {
    std::vector<MenuResource> items;
    // Both ends are included: 57616 to 57623 gives eight entries. The numbers between them must
    // stay free of other commands, or those would turn up in this list. The entries start grayed,
    // with a placeholder caption.
    for (unsigned id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_LAST_SHOWN; ++id) items.push_back(Item("Recent File", id, true));
    return Popup("Recent &Files", std::move(items));
}

// Offers only what makes sense with no drawing open, so there is no Save, Edit or Arrange. File,
// View and Toolbars are written out again in DocumentMenu, so a change to a shared entry has to be
// made in both.
MenuResource MainMenu() {
    MenuResource bar;
    bar.items = {
        Popup("&File", {Item("&New\tCtrl+N", ID_FILE_NEW), Item("&Open...\tCtrl+O", ID_FILE_OPEN), Separator(),
                        RecentFilesMenu(), Separator(), Item("&Close", ID_FILE_CLOSE), Item("E&xit", ID_APP_EXIT)}),
        Popup("&View", {Popup("&Toolbars", {Item("Standard", ID_VIEW_STANDARD)}),
                        Item("&Status Bar", ID_VIEW_STATUS_BAR)}),
        HelpMenu(),
    };
    return bar;
}

// Where a first letter is taken, the mnemonic moves into the word: in Arrange, Lower holds L and
// Raise holds R, so the two Rotate entries use E and G. The degree sign is written as an escape,
// which keeps the source plain ASCII; in a UTF-8 string it takes two bytes, so byte length and
// character count differ there.
MenuResource DocumentMenu() {
    // The root stands for the bar itself and only its items matter. Save Screenshot, Objects and
    // Tools are the entries created grayed here, apart from the recent files.
    MenuResource bar;
    bar.items = {
        Popup("&File", {Item("&New\tCtrl+N", ID_FILE_NEW), Item("&Open...\tCtrl+O", ID_FILE_OPEN),
                        Item("&Import...", ID_FILE_IMPORT),
                        Item("&Close", ID_FILE_CLOSE), Item("&Save\tCtrl+S", ID_FILE_SAVE),
                        Item("Save &As...", ID_FILE_SAVE_AS), Item("&Export...", ID_FILE_EXPORT), Separator(),
                        Item("&Print...\tCtrl+P", ID_FILE_PRINT), Item("Print Pre&view", ID_FILE_PRINT_PREVIEW),
                        Separator(), RecentFilesMenu(), Separator(), Item("E&xit", ID_APP_EXIT),
                        Item("Save Screenshot", ID_FILE_SAVE_SCREENSHOT, true)}),
        Popup("&Edit", {Item("&Undo\tCtrl+Z", ID_EDIT_UNDO), Item("&Redo\tCtrl+Y", ID_EDIT_REDO), Separator(),
                        Item("Cu&t\tCtrl+X", ID_EDIT_CUT), Item("&Copy\tCtrl+C", ID_EDIT_COPY),
                        Item("&Paste\tCtrl+V", ID_EDIT_PASTE), Item("D&uplicate\tCtrl+D", ID_EDIT_DUPLICATE),
                        Item("&Delete\tDel", ID_EDIT_DELETE), Separator(),
                        Item("Select &All\tCtrl+A", ID_EDIT_SELECT_ALL), Separator(),
                        Item("Canvas &Size...", ID_CANVAS_SIZE)}),
        Popup("&View", {Popup("&Toolbars", {Item("Standard", ID_VIEW_STANDARD), Item("Objects", ID_VIEW_OBJECTS, true),
                                            Item("Tools", ID_VIEW_TOOLS, true)}),
                        Item("&Status Bar", ID_VIEW_STATUS_BAR), Separator(),
                        Item("Zoom &In\tCtrl++", ID_VIEW_ZOOM_IN), Item("Zoom &Out\tCtrl+-", ID_VIEW_ZOOM_OUT),
                        Item("&Actual Size\tCtrl+0", ID_VIEW_ZOOM_ACTUAL),
                        Item("&Fit in Window\tCtrl+9", ID_VIEW_ZOOM_FIT),
                        Item("Zoom to Se&lection\tCtrl+8", ID_VIEW_ZOOM_SELECTION), Separator(),
                        Item("Show &Grid", ID_VIEW_GRID), Item("S&nap to Grid", ID_VIEW_SNAP_GRID),
                        Item("Grid S&pacing...", ID_VIEW_GRID_SPACING)}),
        Popup("&Arrange", {Item("Bring to &Front", ID_BRING_TO_FRONT), Item("&Raise\tPgUp", ID_ARRANGE_RAISE),
                           Item("&Lower\tPgDown", ID_ARRANGE_LOWER), Item("Send to &Back", ID_SEND_TO_BACK),
                           Separator(), Item("Rotate 90\u00b0 L&eft", ID_ARRANGE_ROTATE_LEFT),
                           Item("Rotate 90\u00b0 Ri&ght", ID_ARRANGE_ROTATE_RIGHT),
                           Item("Flip &Horizontal", ID_ARRANGE_FLIP_HORIZONTAL),
                           Item("Flip &Vertical", ID_ARRANGE_FLIP_VERTICAL), Separator(),
                           Popup("&Align", {Item("&Left", ID_ARRANGE_ALIGN_LEFT), Item("&Centre", ID_ARRANGE_ALIGN_CENTRE),
                                            Item("&Right", ID_ARRANGE_ALIGN_RIGHT), Separator(),
                                            Item("&Top", ID_ARRANGE_ALIGN_TOP), Item("&Middle", ID_ARRANGE_ALIGN_MIDDLE),
                                            Item("&Bottom", ID_ARRANGE_ALIGN_BOTTOM)}),
                           Popup("&Distribute", {Item("&Horizontally", ID_ARRANGE_DISTRIBUTE_HORIZONTAL),
                                                 Item("&Vertically", ID_ARRANGE_DISTRIBUTE_VERTICAL)})}),
        Popup("&Window", {Item("&New Window", ID_WINDOW_NEW), Item("&Cascade", ID_WINDOW_CASCADE),
                          Item("&Tile", ID_WINDOW_TILE_HORZ), Item("&Arrange Icons", ID_WINDOW_ARRANGE)}),
        HelpMenu(),
    };
    return bar;
}

// Holds two separate popups under one root, the object menu at index 0 and the background menu at
// index 1. ObjPopup and BkgndPopup label the popups within the resource and are not worded for
// users. The commands reuse the numbers of the menu bar where both offer them, such as
// ID_EDIT_DELETE and ID_CANVAS_SIZE, so one handler can serve both places.
MenuResource ContextMenus() {
    MenuResource menus;
    menus.items = {
        Popup("ObjPopup", {Item("Properties", ID_PROPERTIES), Separator(), Item("Bring To Front", ID_BRING_TO_FRONT),
                           Item("Send To Back", ID_SEND_TO_BACK), Separator(), Item("Delete", ID_EDIT_DELETE)}),
        Popup("BkgndPopup", {Item("Transparent Background", ID_TRANSPARENT_BACKGROUND),
                             Item("Select Bkgnd. Color", ID_BACKGROUND_COLOR), Separator(),
                             Item("Canvas Size...", ID_CANVAS_SIZE)}),
    };
    return menus;
}

}  // namespace

// Gives a pointer to a shared, constant tree that stays valid until the program ends. State that
// varies, such as a check mark or the name of a recent file, has to be kept outside it or in a
// copy.
const MenuResource* FindMenu(unsigned id) {
    // All three trees are built on the first call, whichever one is asked for. C++ guarantees that
    // this happens once, even if two threads arrive together.
    static const std::map<unsigned, MenuResource> menus = {
        {IDR_MAINFRAME, MainMenu()},
        {IDR_ZARVOTYPE, DocumentMenu()},
        {IDR_POPUPS, ContextMenus()},
    };
    auto it = menus.find(id);
    // Not every resource number has a menu: IDR_OBJECTS, a tool bar, gives null here, so callers
    // must check.
    return it == menus.end() ? nullptr : &it->second;
}
