#pragma once
// The program's resources as plain data: menus, accelerators, strings, tool bars,
// dialog templates and the background pattern. No window system is needed to read them;
// the Qt binding builds its widgets from them.
#include <cstdint>
#include <string>
#include <vector>

#include "resources/ResourceIds.h"

struct MenuResource {
    std::string text;       ///< caption; "&" marks the mnemonic, "\t" precedes the key text
    unsigned id = 0;        ///< command; 0 for a submenu or a separator
    bool separator = false;
    bool grayed = false;    ///< starting state only (enabling handlers decide later)
    bool checked = false;
    std::vector<MenuResource> items;  ///< a submenu's entries
};

/// Menu resource by number (128, 129, 145); null when there is none. The returned
/// menu's items are its top-level entries (the menu bar's menus, or the popups).
const MenuResource* FindMenu(unsigned id);

struct Accelerator {
    enum Modifier : unsigned { None = 0, Ctrl = 1, Shift = 2, Alt = 4 };
    unsigned modifiers = None;
    std::string key;  ///< "N", "Insert", "Delete", "Backspace", "F6", ...
    unsigned command = 0;
};
const std::vector<Accelerator>& AcceleratorTable(unsigned id);

/// String table entry; empty when the number has none.
std::string LoadString(unsigned id);
/// Status-bar prompt and tool tip of a command: the parts before and after "\n".
std::string CommandPrompt(unsigned id);
std::string CommandTip(unsigned id);

struct ToolBarResource {
    unsigned id = 0;
    int buttonWidth = 16;
    int buttonHeight = 15;
    std::vector<unsigned> buttons;  ///< commands in order; 0 for a separator
    /// Sent after a button's own command when the button is double-clicked; 0 for none.
    unsigned doubleClickCommand = 0;
};
const ToolBarResource* FindToolBar(unsigned id);

struct DialogControl {
    enum Kind { DefPushButton, PushButton, Label, Edit, ComboDropDown, Icon };
    Kind kind = Label;
    unsigned id = 0;      ///< 0xFFFF for static controls without a number
    std::string text;
    int x = 0, y = 0, cx = 0, cy = 0;  ///< dialog units
    bool tabStop = false;
    bool disabled = false;
    std::vector<std::string> items;    ///< combo box entries
};

struct DialogTemplate {
    unsigned id = 0;
    std::string caption;
    int cx = 0, cy = 0;  ///< dialog units
    std::string fontName;
    int fontPoints = 8;
    std::vector<DialogControl> controls;  ///< template order, also the tab order
};
const DialogTemplate* FindDialog(unsigned id);

/// A bottom-up 24-bit picture, bytes blue, green, red, rows padded to 4 bytes.
struct BitmapResource {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;
};
/// Loads bitmap `id` (136, the pattern, is generated); false when there is none.
bool LoadBitmapResource(unsigned id, BitmapResource& out);
