// Accelerator table 128; there is no other, so it applies in every window.
#include "resources/Resources.h"

// Ties key presses to the command numbers that menus also send, so one command has one number
// however it is started. A static table is built on the first call and returned by reference, so
// callers can keep the reference until the program ends. Several keys may share a command: Ctrl+Z
// and Alt+Backspace both give ID_EDIT_UNDO.
const std::vector<Accelerator>& AcceleratorTable(unsigned id) {
    using A = Accelerator;
    // Static because the function returns a reference; a local empty vector would be gone before
    // the caller read it.
    static const std::vector<Accelerator> none;
    // The modifier is part of the match: Delete alone deletes, while Shift+Delete cuts.
    static const std::vector<Accelerator> main = {
        {A::Ctrl, "N", ID_FILE_NEW},
        {A::Ctrl, "O", ID_FILE_OPEN},
        {A::Ctrl, "S", ID_FILE_SAVE},
        {A::Ctrl, "P", ID_FILE_PRINT},
        {A::Ctrl, "Z", ID_EDIT_UNDO},
        {A::Alt, "Backspace", ID_EDIT_UNDO},
        {A::Ctrl, "Y", ID_EDIT_REDO},
        {A::Ctrl, "X", ID_EDIT_CUT},
        {A::Shift, "Delete", ID_EDIT_CUT},
        {A::Ctrl, "C", ID_EDIT_COPY},
        {A::Ctrl, "Insert", ID_EDIT_COPY},
        {A::Ctrl, "V", ID_EDIT_PASTE},
        {A::Shift, "Insert", ID_EDIT_PASTE},
        {A::None, "Delete", ID_EDIT_DELETE},
        {A::Ctrl, "A", ID_EDIT_SELECT_ALL},
        {A::None, "F6", ID_NEXT_PANE},
        {A::Shift, "F6", ID_PREV_PANE},
        {A::None, "Escape", ID_CANCEL_GESTURE},
        {A::Ctrl, "+", ID_VIEW_ZOOM_IN},
        {A::Ctrl, "=", ID_VIEW_ZOOM_IN},
        {A::Ctrl, "-", ID_VIEW_ZOOM_OUT},
        {A::Ctrl, "0", ID_VIEW_ZOOM_ACTUAL},
        {A::Ctrl, "9", ID_VIEW_ZOOM_FIT},
        {A::Ctrl, "D", ID_EDIT_DUPLICATE},
        {A::None, "PgUp", ID_ARRANGE_RAISE},
        {A::None, "PgDown", ID_ARRANGE_LOWER},
        {A::Ctrl, "8", ID_VIEW_ZOOM_SELECTION},
        {A::None, "Left", ID_NUDGE_LEFT},
        {A::None, "Right", ID_NUDGE_RIGHT},
        {A::None, "Up", ID_NUDGE_UP},
        {A::None, "Down", ID_NUDGE_DOWN},
        {A::Shift, "Left", ID_NUDGE_LEFT_FAR},
        {A::Shift, "Right", ID_NUDGE_RIGHT_FAR},
        {A::Shift, "Up", ID_NUDGE_UP_FAR},
        {A::Shift, "Down", ID_NUDGE_DOWN_FAR},
        // Drawing a polyline or polygon by clicks.
        {A::None, "Return", ID_SHAPE_FINISH},
        {A::None, "Enter", ID_SHAPE_FINISH},
        {A::None, "Backspace", ID_SHAPE_BACK},
    };
    // An unknown id gets the empty table, not an error; this includes IDR_ZARVOTYPE, although that
    // number does have a menu.
    return id == IDR_MAINFRAME ? main : none;
}
