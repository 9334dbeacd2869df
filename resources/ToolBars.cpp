// Tool bar resources: Standard (128) and Objects (130). 0 stands for a separator.
#include "resources/Resources.h"

// Matches the number against two constant descriptions, both built on the first call whichever is
// asked for. The pointer refers to static storage, so callers must not delete it; any other number
// gives null.
const ToolBarResource* FindToolBar(unsigned id) {
    static const ToolBarResource standard{
        IDR_MAINFRAME, 16, 15,
        {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_EDIT_UNDO,
         ID_EDIT_REDO, 0, ID_APP_ABOUT}};
    static const ToolBarResource objects{
        IDR_OBJECTS, 16, 15,
        {ID_TOOL_SELECT, 0, ID_TOOL_LINE, ID_TOOL_POLYLINE, 0, ID_TOOL_RECTANGLE, ID_TOOL_POLYGON, ID_TOOL_ELLIPSE},
        ID_TOOL_KEEP_ARMED};
    if (id == IDR_MAINFRAME) return &standard;
    if (id == IDR_OBJECTS) return &objects;
    return nullptr;
}
