// Help > Keyboard Shortcuts: a dialog listing every key of the accelerator table.
#include "gui/ShellFixture.h"

#include <QKeySequence>
#include <QTableWidget>

#include "framework/core/KeyboardShortcuts.h"
#include "framework/qt/ShortcutsDialog.h"

namespace {

// Opens the shortcuts dialog through its menu command, once with no drawing and once with one. A
// scripted step copies the dialog's table into string lists while it is up. After it closes, the
// lists are checked against the accelerator table of IDR_MAINFRAME.
TEST_F(Shell, KeyboardShortcutsListsEveryAcceleratorWithOrWithoutADrawing) {
    Start();
    for (bool drawing : {false, true}) {
        if (drawing) {
            ASSERT_NE(NewDrawing(), nullptr);
        }
        QStringList keys;
        QStringList names;
        ModalScript script;
        // Queued before the command runs, because the dialog is modal. The cells are copied out as
        // text since they are compared after the dialog has closed.
        script.Then([&](QWidget* w) {
            auto* table = w->findChild<QTableWidget*>(QStringLiteral("shortcuts"));
            ASSERT_NE(table, nullptr);
            for (int r = 0; r < table->rowCount(); ++r) {
                keys << table->item(r, CShortcutsDialog::KeysColumn)->text();
                names << table->item(r, CShortcutsDialog::CommandColumn)->text();
            }
            qobject_cast<QDialog*>(w)->reject();
        });
        ASSERT_TRUE(Command(ID_HELP_SHORTCUTS)) << drawing;
        EXPECT_TRUE(script.Done());
        const std::vector<ShortcutRow> rows = KeyboardShortcuts(IDR_MAINFRAME);
        ASSERT_EQ(keys.size(), int(rows.size()));
        for (const Accelerator& a : AcceleratorTable(IDR_MAINFRAME)) {
            const QString key = QKeySequence::fromString(QString::fromStdString(AcceleratorText(a)), QKeySequence::PortableText)
                                    .toString(QKeySequence::NativeText);
            // One row can hold several keys joined by ", ". Splitting compares whole keys; a
            // substring search would find Ctrl+D inside Ctrl+Del.
            const bool listed = std::any_of(keys.begin(), keys.end(), [&](const QString& k) {
                return k.split(", ").contains(key);
            });
            EXPECT_TRUE(listed) << key.toStdString();
        }
        EXPECT_TRUE(names.contains("Undo"));
        EXPECT_TRUE(names.contains("Zoom In"));
    }
}

}  // namespace
