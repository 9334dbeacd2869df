#pragma once
// Help > Keyboard Shortcuts: every key of an accelerator table, one row per command.
#include <QDialog>

class QTableWidget;

class CShortcutsDialog : public QDialog {
public:
    CShortcutsDialog(unsigned tableId, QWidget* parent);
    QTableWidget* Table() const { return m_pTable; }

    enum Column { KeysColumn, CommandColumn, PromptColumn, ColumnCount };

private:
    QTableWidget* m_pTable = nullptr;
};
