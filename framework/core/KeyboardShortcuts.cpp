/*
 * Builds the rows of a shortcut list by folding an accelerator table, so that a command with
 * several keys gets one row. KeyboardShortcuts walks the table once, adds a row when a command
 * first turns up and appends the text of each key to it. Names come from the command's tip, or
 * else from a search through the menu trees.
 */
#include "framework/core/KeyboardShortcuts.h"

#include <algorithm>

#include "resources/Resources.h"

namespace {

/// A menu item's caption without its mnemonic mark and key text; empty when no menu has it.
std::string MenuText(const MenuResource& menu, unsigned command) {
    for (const MenuResource& item : menu.items) {
        if (item.id == command && !item.separator) {
            std::string text;
            // Without a tab, find gives npos and the whole caption is kept; "&Undo\tCtrl+Z"
            // becomes "Undo".
            for (char c : item.text.substr(0, item.text.find('\t')))
                if (c != '&') text += c;
            return text;
        }
        // An empty result from a submenu means not found, so the search moves on to the next
        // sibling.
        if (std::string inner = MenuText(item, command); !inner.empty()) return inner;
    }
    return {};
}

/// The command's short name: its tool tip, or else what its menu item says.
std::string CommandName(unsigned command) {
    std::string name = CommandTip(command);
    for (unsigned menu : {IDR_ZARVOTYPE, IDR_MAINFRAME, IDR_POPUPS})
        if (const MenuResource* m = FindMenu(menu); name.empty() && m) name = MenuText(*m, command);
    return name;
}

}  // namespace

std::string AcceleratorText(const Accelerator& a) {
    std::string text;
    if (a.modifiers & Accelerator::Ctrl) text += "Ctrl+";
    if (a.modifiers & Accelerator::Shift) text += "Shift+";
    if (a.modifiers & Accelerator::Alt) text += "Alt+";
    return text + a.key;
}

std::vector<ShortcutRow> KeyboardShortcuts(unsigned tableId) {
    std::vector<ShortcutRow> rows;
    for (const Accelerator& a : AcceleratorTable(tableId)) {
        auto row = std::find_if(rows.begin(), rows.end(), [&](const ShortcutRow& r) { return r.command == a.command; });
        if (row == rows.end()) {
            ShortcutRow fresh;
            fresh.command = a.command;
            fresh.name = CommandName(a.command);
            fresh.prompt = CommandPrompt(a.command);
            rows.push_back(std::move(fresh));
            // push_back may have moved the rows, which makes older iterators invalid, so the new
            // row is looked up again.
            row = rows.end() - 1;
        }
        row->keys.push_back(AcceleratorText(a));
    }
    return rows;
}
