#pragma once
// Resource and command numbers. The code and the resources refer to each other by these.

// Resources.
inline constexpr unsigned IDR_MAINFRAME = 128;    ///< menu, accelerators, icon, Standard bar, title
inline constexpr unsigned IDR_ZARVOTYPE = 129;    ///< document menu, icon, template string
inline constexpr unsigned IDR_OBJECTS = 130;      ///< Objects tool bar
inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDD_PROPERTIES = 147;
inline constexpr unsigned IDD_DOCSIZE = 150;
inline constexpr unsigned IDR_POPUPS = 145;       ///< "ObjPopup" and "BkgndPopup"
inline constexpr unsigned IDB_PATTERN = 136;      ///< 16 x 16 checkered background

// Commands of the program.
inline constexpr unsigned ID_PROPERTIES = 137;
inline constexpr unsigned ID_BRING_TO_FRONT = 138;
inline constexpr unsigned ID_SEND_TO_BACK = 139;
inline constexpr unsigned ID_VIEW_STANDARD = 131;
inline constexpr unsigned ID_VIEW_OBJECTS = 132;
inline constexpr unsigned ID_VIEW_TOOLS = 133;
inline constexpr unsigned ID_FILE_SAVE_SCREENSHOT = 146;
inline constexpr unsigned ID_TRANSPARENT_BACKGROUND = 151;
inline constexpr unsigned ID_BACKGROUND_COLOR = 152;
inline constexpr unsigned ID_FILE_EXPORT = 153;  ///< the drawing as a PNG or SVG image
inline constexpr unsigned ID_FILE_IMPORT = 190;  ///< adds the shapes of an SVG file to the drawing
inline constexpr unsigned ID_TOOL_LINE = 32771;
inline constexpr unsigned ID_TOOL_POLYLINE = 32772;
inline constexpr unsigned ID_TOOL_RECTANGLE = 32773;
inline constexpr unsigned ID_TOOL_SELECT = 32774;
inline constexpr unsigned ID_EDIT_DELETE = 32775;
inline constexpr unsigned ID_EDIT_SELECT_ALL = 32776;
inline constexpr unsigned ID_TOOL_POLYGON = 32782;
inline constexpr unsigned ID_TOOL_ELLIPSE = 32785;
inline constexpr unsigned ID_CANCEL_GESTURE = 32802;  ///< Escape: cancels a drag or drawing in progress
inline constexpr unsigned ID_VIEW_ZOOM_IN = 32790;
inline constexpr unsigned ID_VIEW_ZOOM_OUT = 32791;
inline constexpr unsigned ID_VIEW_ZOOM_ACTUAL = 32792;
inline constexpr unsigned ID_VIEW_ZOOM_FIT = 32793;
/// Arrow keys: the selection moves one canvas pixel, or ten with Shift.
inline constexpr unsigned ID_NUDGE_LEFT = 32794;
inline constexpr unsigned ID_NUDGE_RIGHT = 32795;
inline constexpr unsigned ID_NUDGE_UP = 32796;
inline constexpr unsigned ID_NUDGE_DOWN = 32797;
inline constexpr unsigned ID_NUDGE_LEFT_FAR = 32798;
inline constexpr unsigned ID_NUDGE_RIGHT_FAR = 32799;
inline constexpr unsigned ID_NUDGE_UP_FAR = 32800;
inline constexpr unsigned ID_NUDGE_DOWN_FAR = 32801;
/// Status bar panes of the view: the zoom and the pointer's canvas point.
inline constexpr unsigned ID_INDICATOR_ZOOM = 32810;
inline constexpr unsigned ID_INDICATOR_POSITION = 32811;

// Commands on the selection as a whole: copies, one-step stacking, turns, alignment and
// the zoom that shows it.
inline constexpr unsigned ID_EDIT_DUPLICATE = 32840;
inline constexpr unsigned ID_ARRANGE_RAISE = 32841;
inline constexpr unsigned ID_ARRANGE_LOWER = 32842;
inline constexpr unsigned ID_ARRANGE_ROTATE_LEFT = 32843;
inline constexpr unsigned ID_ARRANGE_ROTATE_RIGHT = 32844;
inline constexpr unsigned ID_ARRANGE_FLIP_HORIZONTAL = 32845;
inline constexpr unsigned ID_ARRANGE_FLIP_VERTICAL = 32846;
inline constexpr unsigned ID_ARRANGE_ALIGN_LEFT = 32847;
inline constexpr unsigned ID_ARRANGE_ALIGN_CENTRE = 32848;
inline constexpr unsigned ID_ARRANGE_ALIGN_RIGHT = 32849;
inline constexpr unsigned ID_ARRANGE_ALIGN_TOP = 32850;
inline constexpr unsigned ID_ARRANGE_ALIGN_MIDDLE = 32851;
inline constexpr unsigned ID_ARRANGE_ALIGN_BOTTOM = 32852;
inline constexpr unsigned ID_ARRANGE_DISTRIBUTE_HORIZONTAL = 32853;
inline constexpr unsigned ID_ARRANGE_DISTRIBUTE_VERTICAL = 32854;
inline constexpr unsigned ID_VIEW_ZOOM_SELECTION = 32855;

// The keys list and the recent files, in the File and Help menus.
inline constexpr unsigned ID_HELP_SHORTCUTS = 32830;  ///< lists every key of the accelerator table
inline constexpr unsigned ID_FILE_MRU_LAST_SHOWN = 57623;  ///< the eighth and last recent file the menu shows

// Drawing by clicks, tools kept armed, and the grid.
inline constexpr unsigned ID_SHAPE_FINISH = 32900;       ///< Enter: ends a polyline or polygon drawn by clicks
inline constexpr unsigned ID_SHAPE_BACK = 32901;         ///< Backspace: takes back its last vertex
inline constexpr unsigned ID_TOOL_KEEP_ARMED = 32902;    ///< a tool button's double-click: the tool stays for more shapes
inline constexpr unsigned ID_VIEW_GRID = 32903;          ///< Show Grid
inline constexpr unsigned ID_VIEW_SNAP_GRID = 32904;     ///< Snap to Grid
inline constexpr unsigned ID_VIEW_GRID_SPACING = 32905;  ///< the grid spacing dialog
inline constexpr unsigned IDD_GRID_SPACING = 170;
inline constexpr unsigned IDC_GRID_SPACING = 1100;
inline constexpr unsigned IDC_GRID_SPACING_LABEL = 1101;

// Canvas Size: the size of the open drawing's canvas, as one step of Undo.
inline constexpr unsigned ID_CANVAS_SIZE = 32906;
inline constexpr unsigned IDD_CANVAS_SIZE = 171;
inline constexpr unsigned IDC_CANVAS_WIDTH = 1102;
inline constexpr unsigned IDC_CANVAS_HEIGHT = 1103;
inline constexpr unsigned IDC_CANVAS_WIDTH_LABEL = 1104;
inline constexpr unsigned IDC_CANVAS_HEIGHT_LABEL = 1105;
inline constexpr unsigned IDC_CANVAS_RANGE_LABEL = 1106;

// Framework commands.
inline constexpr unsigned ID_FILE_NEW = 57600;
inline constexpr unsigned ID_FILE_OPEN = 57601;
inline constexpr unsigned ID_FILE_CLOSE = 57602;
inline constexpr unsigned ID_FILE_SAVE = 57603;
inline constexpr unsigned ID_FILE_SAVE_AS = 57604;
inline constexpr unsigned ID_FILE_PRINT = 57607;
inline constexpr unsigned ID_FILE_PRINT_DIRECT = 57608;
inline constexpr unsigned ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr unsigned ID_FILE_MRU_FILE1 = 57616;
inline constexpr unsigned ID_EDIT_COPY = 57634;
inline constexpr unsigned ID_EDIT_CUT = 57635;
inline constexpr unsigned ID_EDIT_PASTE = 57637;
inline constexpr unsigned ID_EDIT_UNDO = 57643;
inline constexpr unsigned ID_EDIT_REDO = 57644;
inline constexpr unsigned ID_WINDOW_NEW = 57648;
inline constexpr unsigned ID_WINDOW_ARRANGE = 57649;
inline constexpr unsigned ID_WINDOW_CASCADE = 57650;
inline constexpr unsigned ID_WINDOW_TILE_HORZ = 57651;
inline constexpr unsigned ID_APP_ABOUT = 57664;
inline constexpr unsigned ID_APP_EXIT = 57665;
inline constexpr unsigned ID_NEXT_PANE = 57680;
inline constexpr unsigned ID_PREV_PANE = 57681;
inline constexpr unsigned ID_INDICATOR_CAPS = 59137;
inline constexpr unsigned ID_INDICATOR_NUM = 59138;
inline constexpr unsigned ID_INDICATOR_SCRL = 59139;
inline constexpr unsigned ID_VIEW_STATUS_BAR = 59393;

// Window (system) menu commands; the string table holds their prompts.
inline constexpr unsigned ID_SC_SIZE = 61184;
inline constexpr unsigned ID_SC_MOVE = 61185;
inline constexpr unsigned ID_SC_MINIMIZE = 61186;
inline constexpr unsigned ID_SC_MAXIMIZE = 61187;
inline constexpr unsigned ID_SC_NEXTWINDOW = 61188;
inline constexpr unsigned ID_SC_PREVWINDOW = 61189;
inline constexpr unsigned ID_SC_CLOSE = 61190;
inline constexpr unsigned ID_SC_RESTORE = 61202;
inline constexpr unsigned ID_SC_TASKLIST = 61203;
inline constexpr unsigned ID_MDI_ACTIVATE = 61215;

// Strings.
inline constexpr unsigned AFX_IDS_APP_TITLE = 57344;
inline constexpr unsigned AFX_IDS_IDLEMESSAGE = 57345;
inline constexpr unsigned IDP_OLE_INIT_FAILED = 100;  ///< start-up failure message
/// How to use each drawing tool, shown while it is armed.
inline constexpr unsigned IDS_HINT_LINE = 160;
inline constexpr unsigned IDS_HINT_POLYLINE = 161;
inline constexpr unsigned IDS_HINT_RECTANGLE = 162;
inline constexpr unsigned IDS_HINT_POLYGON = 163;
inline constexpr unsigned IDS_HINT_ELLIPSE = 164;

// Controls of the Properties dialog.
inline constexpr unsigned IDC_ANGLE_LABEL = 1001;
inline constexpr unsigned IDC_LINE_WIDTH_LABEL = 1002;
inline constexpr unsigned IDC_ANGLE = 1004;
inline constexpr unsigned IDC_WIDTH = 1005;
inline constexpr unsigned IDC_HEIGHT = 1006;
inline constexpr unsigned IDC_WIDTH_LABEL = 1007;
inline constexpr unsigned IDC_HEIGHT_LABEL = 1008;
inline constexpr unsigned IDC_BORDER_COLOR_LABEL = 1009;
inline constexpr unsigned IDC_FILL_STYLE_LABEL = 1010;
inline constexpr unsigned IDC_BORDER_COLOR = 1011;
inline constexpr unsigned IDC_FILL_COLOR = 1012;
inline constexpr unsigned IDC_FILL_STYLE = 1013;
inline constexpr unsigned IDC_FILL_COLOR_LABEL = 1015;
inline constexpr unsigned IDC_LINE_WIDTH = 1024;

// Controls of the document size dialog.
inline constexpr unsigned IDC_DOC_WIDTH = 1025;
inline constexpr unsigned IDC_DOC_HEIGHT = 1026;
inline constexpr unsigned IDC_DOC_WIDTH_LABEL = 1027;
inline constexpr unsigned IDC_DOC_HEIGHT_LABEL = 1028;
inline constexpr unsigned IDC_DOC_RANGE_LABEL = 1029;
