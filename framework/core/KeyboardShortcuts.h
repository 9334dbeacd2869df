#pragma once
// The keyboard shortcuts as Help lists them: one row per command of an accelerator
// table, in the table's order, with every key that runs it.
#include <string>
#include <vector>

struct Accelerator;

struct ShortcutRow {
    unsigned command = 0;
    std::vector<std::string> keys;  ///< "Ctrl+Z", "Alt+Backspace": the table's order
    std::string name;               ///< the command's tool tip, or else its menu item's words
    std::string prompt;             ///< the command's status bar prompt
    friend bool operator==(const ShortcutRow&, const ShortcutRow&) = default;
};

/// "Ctrl+Shift+Alt+Key", the form menus and Qt's portable key text use.
std::string AcceleratorText(const Accelerator& accelerator);

/// The rows of accelerator table `tableId`; empty when there is no such table.
std::vector<ShortcutRow> KeyboardShortcuts(unsigned tableId);
