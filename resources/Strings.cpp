// The string table: titles, the template string, command prompts and tool tips
// ("prompt\ntip"), window-menu prompts and the status bar's key indicators.
#include <unordered_map>

#include "resources/Resources.h"

namespace {

// Answers every text lookup from one table that maps a number to a string. BuildTable fills it
// from a literal list and then a loop, LoadString keeps the single copy and searches it, and
// CommandPrompt and CommandTip each call LoadString and cut the result at its first newline.
// Nothing changes the table once it is built, so lookups may come in any order. A number without
// an entry gives an empty string through all three functions, never an error.
constexpr unsigned ID_FILE_PAGE_SETUP = 57605;
constexpr unsigned ID_FILE_PRINT_SETUP = 57606;
// First and last number of the run that BuildTable fills in its loop; both ends are included, so
// 57617 to 57631 makes 15 entries. The entry before them, ID_FILE_MRU_FILE1, stands in the literal
// list instead.
constexpr unsigned ID_FILE_MRU_FILE2 = 57617;
constexpr unsigned ID_FILE_MRU_LAST = 57631;
constexpr unsigned ID_EDIT_CLEAR = 57632;
constexpr unsigned ID_EDIT_CLEAR_ALL = 57633;
constexpr unsigned ID_EDIT_FIND = 57636;
constexpr unsigned ID_EDIT_REPEAT = 57640;
constexpr unsigned ID_EDIT_REPLACE = 57641;
constexpr unsigned ID_EDIT_SELECT_ALL_STD = 57642;
constexpr unsigned ID_WINDOW_TILE_VERT = 57652;
constexpr unsigned ID_WINDOW_SPLIT = 57653;
// The key indicators' texts hold no newline, so CommandPrompt gives them whole and CommandTip
// gives an empty string.
constexpr unsigned ID_INDICATOR_EXT = 59136;
constexpr unsigned ID_INDICATOR_OVR = 59140;
constexpr unsigned ID_INDICATOR_REC = 59141;
constexpr unsigned ID_PREVIEW_CLOSE = 61445;

// Shared by the ID_FILE_MRU_FILE1 entry and the loop in BuildTable, so that all the entries of the
// run read alike. Each table entry makes its own std::string from it. Having no newline, it serves
// as a prompt and yields no tip.
const char* const kOpenThisDocument = "Open this document";

// Builds the whole table by value for the static in LoadString. Keys must be unique across the
// list: the map keeps one entry per number, and a second entry with the same number is dropped
// without a compile error or a run-time sign. The texts must keep the prompt before the first
// newline and the tip after it, since the two command functions rely on that order.
std::unordered_map<unsigned, std::string> BuildTable() {
    std::unordered_map<unsigned, std::string> t = {
        {IDR_MAINFRAME, "Zarvo"},
        // Shown when start-up cannot get the desktop's component services.
        {IDP_OLE_INIT_FAILED, "Zarvo could not start: the desktop's component services are not available."},
        {AFX_IDS_APP_TITLE, "Zarvo"},
        {AFX_IDS_IDLEMESSAGE, "Ready"},
        {IDR_ZARVOTYPE, "\nZarvo\nZarvo\nZarvo drawings (*.zrv)\n.zrv\nZarvo.Document\nZarvo.Document"},
        {ID_VIEW_STANDARD, "Show or hide the Standard toolbar\nToggle ToolBar"},
        {ID_TOOL_LINE, "Draw a line\nLine"},
        {ID_TOOL_POLYLINE, "Draw a poliline\nPoliline"},
        {ID_TOOL_RECTANGLE, "Draw a rectangle\nRectangle"},
        {ID_TOOL_SELECT, "Allows selection of objects in the canvas\nSelect mode"},
        {ID_TOOL_POLYGON, "Draw a polygon\nPolygon"},
        {ID_TOOL_ELLIPSE, "Draw an ellipse\nEllipse"},
        {ID_VIEW_ZOOM_IN, "Show the canvas larger\nZoom In"},
        {ID_VIEW_ZOOM_OUT, "Show the canvas smaller\nZoom Out"},
        {ID_VIEW_ZOOM_ACTUAL, "Show the canvas at one pixel per canvas pixel\nActual Size"},
        {ID_VIEW_ZOOM_FIT, "Show the whole canvas in the window\nFit in Window"},
        {ID_EDIT_DUPLICATE, "Put copies of the selection in front of the drawing\nDuplicate"},
        {ID_ARRANGE_RAISE, "Move the selection one place toward the front\nRaise"},
        {ID_ARRANGE_LOWER, "Move the selection one place toward the back\nLower"},
        {ID_ARRANGE_ROTATE_LEFT, "Turn the selection a quarter turn counter-clockwise\nRotate Left"},
        {ID_ARRANGE_ROTATE_RIGHT, "Turn the selection a quarter turn clockwise\nRotate Right"},
        {ID_ARRANGE_FLIP_HORIZONTAL, "Mirror the selection left to right\nFlip Horizontal"},
        {ID_ARRANGE_FLIP_VERTICAL, "Mirror the selection top to bottom\nFlip Vertical"},
        {ID_ARRANGE_ALIGN_LEFT, "Line the selected shapes up on the left edge of the selection\nAlign Left"},
        {ID_ARRANGE_ALIGN_CENTRE, "Line the selected shapes up on the selection's vertical centre line\nAlign Centre"},
        {ID_ARRANGE_ALIGN_RIGHT, "Line the selected shapes up on the right edge of the selection\nAlign Right"},
        {ID_ARRANGE_ALIGN_TOP, "Line the selected shapes up on the top edge of the selection\nAlign Top"},
        {ID_ARRANGE_ALIGN_MIDDLE, "Line the selected shapes up on the selection's horizontal centre line\nAlign Middle"},
        {ID_ARRANGE_ALIGN_BOTTOM, "Line the selected shapes up on the bottom edge of the selection\nAlign Bottom"},
        {ID_ARRANGE_DISTRIBUTE_HORIZONTAL, "Space the selected shapes' centres evenly from left to right\nDistribute Horizontally"},
        {ID_ARRANGE_DISTRIBUTE_VERTICAL, "Space the selected shapes' centres evenly from bottom to top\nDistribute Vertically"},
        {ID_VIEW_ZOOM_SELECTION, "Zoom so that the selection fills the window\nZoom to Selection"},
        {ID_CANVAS_SIZE, "Change the width and height of the drawing's canvas\nCanvas Size"},
        {ID_NUDGE_LEFT, "Move the selection one pixel left\nNudge Left"},
        {ID_NUDGE_RIGHT, "Move the selection one pixel right\nNudge Right"},
        {ID_NUDGE_UP, "Move the selection one pixel up\nNudge Up"},
        {ID_NUDGE_DOWN, "Move the selection one pixel down\nNudge Down"},
        {ID_NUDGE_LEFT_FAR, "Move the selection ten pixels left\nNudge Left"},
        {ID_NUDGE_RIGHT_FAR, "Move the selection ten pixels right\nNudge Right"},
        {ID_NUDGE_UP_FAR, "Move the selection ten pixels up\nNudge Up"},
        {ID_NUDGE_DOWN_FAR, "Move the selection ten pixels down\nNudge Down"},
        {ID_INDICATOR_ZOOM, "100%"},
        {ID_INDICATOR_POSITION, "0000, 0000"},
        {IDS_HINT_LINE, "Line: press the left button at one end, drag, release at the other end"},
        {IDS_HINT_POLYLINE, "Polyline: click each vertex, double-click or Enter to finish, Backspace takes one back"},
        {IDS_HINT_RECTANGLE, "Rectangle: press the left button at one corner, drag, release at the opposite corner"},
        {IDS_HINT_POLYGON, "Polygon: click each corner, double-click or Enter to close it, Backspace takes one back"},
        {IDS_HINT_ELLIPSE, "Ellipse: press the left button at one corner of its box, drag, release at the opposite corner"},
        {ID_SHAPE_FINISH, "Finish the polyline or polygon being drawn\nFinish Shape"},
        {ID_SHAPE_BACK, "Take back the last vertex of the shape being drawn\nTake Back Vertex"},
        {ID_TOOL_KEEP_ARMED, "Keep the tool for several shapes\nKeep Tool"},
        {ID_VIEW_GRID, "Show or hide the drawing's grid\nShow Grid"},
        {ID_VIEW_SNAP_GRID, "Put drawn points and dragged shapes on the grid\nSnap to Grid"},
        {ID_VIEW_GRID_SPACING, "Set the distance between the grid lines\nGrid Spacing"},
        {ID_FILE_NEW, "Create a new document\nNew"},
        {ID_FILE_OPEN, "Open an existing document\nOpen"},
        {ID_FILE_CLOSE, "Close the active document\nClose"},
        {ID_FILE_SAVE, "Save the active document\nSave"},
        {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
        {ID_FILE_EXPORT, "Export the drawing as a PNG or SVG image\nExport"},
        {ID_FILE_IMPORT, "Add the shapes of an SVG drawing to this one\nImport"},
        {ID_FILE_PRINT, "Print the active document\nPrint"},
        {ID_FILE_PRINT_PREVIEW, "Show the printed page as it will come out\nPrint Preview"},
        {ID_HELP_SHORTCUTS, "List every keyboard shortcut\nKeyboard Shortcuts"},
        {ID_FILE_MRU_FILE1, kOpenThisDocument},
        {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
        {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
        {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
        {ID_EDIT_UNDO, "Undo the last action\nUndo"},
        {ID_CANCEL_GESTURE, "Cancel the drawing or dragging in progress\nCancel"},
        {ID_EDIT_REDO, "Redo the previously undone action\nRedo"},
        {ID_WINDOW_NEW, "Open another window for the active document\nNew Window"},
        {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window\nArrange Icons"},
        {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
        {ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles\nTile Windows"},
        {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
        {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
        {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
        {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
        {ID_INDICATOR_CAPS, "CAP"},
        {ID_INDICATOR_NUM, "NUM"},
        {ID_INDICATOR_SCRL, "SCRL"},
        {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
        {ID_SC_SIZE, "Change the window size"},
        {ID_SC_MOVE, "Change the window position"},
        {ID_SC_MINIMIZE, "Reduce the window to an icon"},
        {ID_SC_MAXIMIZE, "Enlarge the window to full size"},
        {ID_SC_NEXTWINDOW, "Switch to the next document window"},
        {ID_SC_PREVWINDOW, "Switch to the previous document window"},
        {ID_SC_CLOSE, "Close the active window and prompts to save the documents"},
        {ID_SC_RESTORE, "Restore the window to normal size"},
        {ID_SC_TASKLIST, "Activate Task List"},
        {ID_MDI_ACTIVATE, "Activate this window"},
        // Prompts of framework commands that no menu, bar or key of the program reaches.
        {ID_FILE_PAGE_SETUP, "Change the printing options\nPage Setup"},
        {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
        {ID_EDIT_CLEAR, "Erase the selection\nErase"},
        {ID_EDIT_CLEAR_ALL, "Erase everything\nErase All"},
        {ID_EDIT_FIND, "Find the specified text\nFind"},
        {ID_EDIT_REPEAT, "Repeat the last action\nRepeat"},
        {ID_EDIT_REPLACE, "Replace specific text with different text\nReplace"},
        {ID_EDIT_SELECT_ALL_STD, "Select the entire document\nSelect All"},
        {ID_WINDOW_TILE_VERT, "Arrange windows side by side\nTile Windows"},
        {ID_WINDOW_SPLIT, "Split the active window into panes\nSplit"},
        {ID_INDICATOR_EXT, "EXT"},
        {ID_INDICATOR_OVR, "OVR"},
        {ID_INDICATOR_REC, "REC"},
        {ID_PREVIEW_CLOSE, "Close print preview mode\nCancel Preview"},
    };
    // Runs after the list is in place, and the assignment through t[id] adds a missing number but
    // overwrites one already there. A text listed above for a number in this run would therefore
    // be lost. The test is <= because ID_FILE_MRU_LAST is itself a valid entry.
    for (unsigned id = ID_FILE_MRU_FILE2; id <= ID_FILE_MRU_LAST; ++id) t[id] = kOpenThisDocument;
    return t;
}

}  // namespace

// Returns a copy, so callers may change the result without touching the table. An empty result
// means that the number has no entry.
std::string LoadString(unsigned id) {
    // Built on the first call and kept until the program ends; the language makes that first
    // initialization happen once even if several threads arrive together. Being const, the table
    // can then only be read.
    static const std::unordered_map<unsigned, std::string> table = BuildTable();
    // Searches with find because operator[] would insert an empty entry for each unknown number,
    // and does not compile on a const map.
    auto it = table.find(id);
    return it == table.end() ? std::string() : it->second;
}

// Keeps the text before the first newline. "Draw a line\nLine" has its newline at index 11, so the
// first 11 characters, "Draw a line", come back. IDR_ZARVOTYPE's text starts with a newline and so
// gives an empty prompt.
std::string CommandPrompt(unsigned id) {
    std::string s = LoadString(id);
    // Without a newline find returns npos, and substr then takes everything: "Ready" stays
    // "Ready". An empty string passes through as well, since position 0 is valid there.
    return s.substr(0, s.find('\n'));
}

// Keeps what follows the first newline only; later newlines stay in the result. From "Draw a
// line\nLine" it takes index 12 onward, "Line".
std::string CommandTip(unsigned id) {
    std::string s = LoadString(id);
    auto nl = s.find('\n');
    // The npos test must come first: npos + 1 wraps to 0, and substr(0) would return the whole
    // prompt as the tip. When the newline is the last character, nl + 1 equals the length, which
    // substr accepts and answers with an empty string.
    return nl == std::string::npos ? std::string() : s.substr(nl + 1);
}
