/*
 * Shows the keyboard shortcuts of one accelerator table in a read-only grid. All the work is done
 * in the constructor: the rows are fetched once, written into the table with their keys in desktop
 * spelling, and then measured, so later changes to the shortcuts do not appear in an open dialog.
 */
#include "framework/qt/ShortcutsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/core/KeyboardShortcuts.h"

namespace {

constexpr int kMinWidth = 560;
constexpr int kMinHeight = 520;
const char* const kKeySeparator = ", ";

/// The key as the desktop spells it (menus show the same), from the table's portable text.
QString NativeKeyText(const std::string& portable) {
    const QKeySequence key = QKeySequence::fromString(QString::fromStdString(portable), QKeySequence::PortableText);
    // Text that yields no key sequence is shown as it stands, so the row does not lose its key.
    return key.isEmpty() ? QString::fromStdString(portable) : key.toString(QKeySequence::NativeText);
}

}  // namespace

CShortcutsDialog::CShortcutsDialog(unsigned tableId, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    const std::vector<ShortcutRow> rows = KeyboardShortcuts(tableId);
    // The row count is fixed here because setItem needs an existing cell. The table takes
    // ownership of the items put into it.
    m_pTable = new QTableWidget(int(rows.size()), ColumnCount, this);
    m_pTable->setObjectName(QStringLiteral("shortcuts"));
    m_pTable->setHorizontalHeaderLabels({QStringLiteral("Keys"), QStringLiteral("Command"), QStringLiteral("What it does")});
    m_pTable->verticalHeader()->hide();
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionMode(QAbstractItemView::NoSelection);
    m_pTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pTable->setWordWrap(false);
    for (int r = 0; r < int(rows.size()); ++r) {
        QStringList keys;
        for (const std::string& k : rows[std::size_t(r)].keys) keys << NativeKeyText(k);
        // A command with several keys stays on one row: "Ctrl+Z" and "Alt+Backspace" would read
        // "Ctrl+Z, Alt+Backspace".
        m_pTable->setItem(r, KeysColumn, new QTableWidgetItem(keys.join(QString::fromLatin1(kKeySeparator))));
        m_pTable->setItem(r, CommandColumn, new QTableWidgetItem(QString::fromStdString(rows[std::size_t(r)].name)));
        m_pTable->setItem(r, PromptColumn, new QTableWidgetItem(QString::fromStdString(rows[std::size_t(r)].prompt)));
    }
    // Must follow the filling loop, since the widths are taken from the cell contents present now.
    m_pTable->resizeColumnsToContents();
    m_pTable->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so it arrives as rejected and not as accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTable);
    layout->addWidget(buttons);
    setMinimumSize(kMinWidth, kMinHeight);
}
