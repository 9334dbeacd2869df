// The keyboard shortcuts list: key texts, and one row per command holding all its keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/core/KeyboardShortcuts.h"
#include "resources/Resources.h"

namespace {

struct TextCase {
    Accelerator accelerator;
    const char* text;
};

class AcceleratorTextOf : public ::testing::TestWithParam<TextCase> {};

// Ctrl comes first, then Shift, then Alt. Each modifier is followed by a plus sign and the key
// text is added as it stands, so Ctrl with the "+" key gives "Ctrl++".
TEST_P(AcceleratorTextOf, NamesModifiersInMenuOrder) {
    EXPECT_EQ(AcceleratorText(GetParam().accelerator), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AcceleratorTextOf,
    ::testing::Values(TextCase{{Accelerator::None, "Delete", 0}, "Delete"}, TextCase{{Accelerator::Ctrl, "+", 0}, "Ctrl++"},
                      TextCase{{Accelerator::Shift, "F6", 0}, "Shift+F6"},
                      TextCase{{Accelerator::Alt, "Backspace", 0}, "Alt+Backspace"},
                      TextCase{{Accelerator::Ctrl | Accelerator::Shift | Accelerator::Alt, "Z", 0}, "Ctrl+Shift+Alt+Z"}));

// Searches the rows in order and returns nullptr when the command has none. The pointer aims into
// the caller's vector, so that vector must be a named object that outlives it and is not changed
// meanwhile.
const ShortcutRow* RowOf(const std::vector<ShortcutRow>& rows, unsigned command) {
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const ShortcutRow& r) { return r.command == command; });
    return it == rows.end() ? nullptr : &*it;
}

// Compares the list with the accelerator table in both directions: each accelerator must be found
// in the row of its command, and the totals must agree, so a row cannot hold an extra or repeated
// key.
TEST(KeyboardShortcuts, EveryAcceleratorIsListedOnceUnderItsNamedCommand) {
    const std::vector<ShortcutRow> rows = KeyboardShortcuts(IDR_MAINFRAME);
    ASSERT_FALSE(rows.empty());
    std::size_t keys = 0;
    for (const ShortcutRow& row : rows) {
        keys += row.keys.size();
        EXPECT_FALSE(row.name.empty()) << "command " << row.command << " has no name to list";
        // Counting over the whole list, the row itself included, gives exactly 1 unless a command
        // was split over two rows.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const ShortcutRow& r) { return r.command == row.command; }), 1)
            << "command " << row.command;
    }
    for (const Accelerator& a : AcceleratorTable(IDR_MAINFRAME)) {
        const ShortcutRow* row = RowOf(rows, a.command);
        // Has to be an ASSERT, because the next line dereferences the row.
        ASSERT_NE(row, nullptr) << a.key;
        EXPECT_NE(std::find(row->keys.begin(), row->keys.end(), AcceleratorText(a)), row->keys.end()) << a.key;
    }
    // The loop above only proves that no key is missing; equal totals rule out surplus ones.
    EXPECT_EQ(keys, AcceleratorTable(IDR_MAINFRAME).size());
}

struct RowCase {
    unsigned command;
    std::vector<std::string> keys;
    const char* name;
};

class ShortcutRowOf : public ::testing::TestWithParam<RowCase> {};

TEST_P(ShortcutRowOf, HoldsEveryKeyOfTheCommand) {
    const std::vector<ShortcutRow> rows = KeyboardShortcuts(IDR_MAINFRAME);
    const ShortcutRow* row = RowOf(rows, GetParam().command);
    ASSERT_NE(row, nullptr);
    // Vector equality also fixes the order, so Undo must list "Ctrl+Z" before "Alt+Backspace".
    EXPECT_EQ(row->keys, GetParam().keys);
    EXPECT_EQ(row->name, GetParam().name);
    EXPECT_EQ(row->prompt, CommandPrompt(GetParam().command));
}

INSTANTIATE_TEST_SUITE_P(Commands, ShortcutRowOf,
                         ::testing::Values(RowCase{ID_EDIT_UNDO, {"Ctrl+Z", "Alt+Backspace"}, "Undo"},
                                           RowCase{ID_EDIT_PASTE, {"Ctrl+V", "Shift+Insert"}, "Paste"},
                                           RowCase{ID_VIEW_ZOOM_IN, {"Ctrl++", "Ctrl+="}, "Zoom In"},
                                           RowCase{ID_FILE_PRINT, {"Ctrl+P"}, "Print"},
                                           // No tool tip: the menu item's words.
                                           RowCase{ID_EDIT_SELECT_ALL, {"Ctrl+A"}, "Select All"},
                                           RowCase{ID_NUDGE_LEFT_FAR, {"Shift+Left"}, "Nudge Left"}));

// A resource id without an accelerator table gives an empty list, not an error.
TEST(KeyboardShortcuts, NoTableNoRows) { EXPECT_TRUE(KeyboardShortcuts(IDR_ZARVOTYPE).empty()); }

}  // namespace
