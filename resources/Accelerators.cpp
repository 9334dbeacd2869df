// Accelerator table 128; there is no other, so it applies in every window.
#include "resources/Resources.h"

const std::vector<Accelerator>& AcceleratorTable(unsigned id) {
    using A = Accelerator;
    static const std::vector<Accelerator> none;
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
    };
    return id == IDR_MAINFRAME ? main : none;
}
