/*
 * Stands in for the user in tests: a request is recorded, then answered from the front of a queue
 * the test filled beforehand. An empty queue mostly means a dismissal, so an unscripted question
 * cannot block a run. The dialog runner instead plays a list of steps against the real dialog
 * object. Constructing ScriptedServices points the global service table at these doubles, and
 * destroying it resets the table.
 */
#include "support/ScriptedServices.h"

namespace {
// The button set sits in the low four bits of a box's type, so flags above them do not disturb the
// comparison with MB_OK.
constexpr unsigned kButtonMask = 0xF;
}

int ScriptedMessageBox::MessageBox(CWnd* owner, const std::string& text, const std::string& caption,
                                   unsigned type) {
    shown.push_back({text, caption, type, owner != nullptr, {}});
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return (type & kButtonMask) == MB_OK ? IDOK : fallback;
}

// Draws on the same queue as MessageBox, so a test that meets both must queue answers in the order
// asked.
int ScriptedMessageBox::AskChoice(CWnd* owner, const std::string& text, const std::string& caption,
                                  const std::vector<std::string>& buttons, int /*defaultButton*/, int cancelButton) {
    shown.push_back({text, caption, 0, owner != nullptr, buttons});
    if (answers.empty()) return cancelButton;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

unsigned ScriptedPopupMenu::TrackPopupMenu(const MenuResource& popup, POINT screen, CWnd* /*owner*/) {
    ShownPopup record;
    record.screen = screen;
    for (const MenuResource& item : popup.items) {
        // A separator still adds an entry, which keeps texts and ids aligned by index.
        record.texts.push_back(item.separator ? std::string() : item.text);
        record.ids.push_back(item.id);
        if (item.checked && record.checkedId == 0) record.checkedId = item.id;
    }
    shown.push_back(std::move(record));
    if (picks.empty()) return 0;
    const unsigned pick = picks.front();
    picks.pop_front();
    return pick;
}

bool ScriptedColorDialog::ChooseColor(CWnd* /*owner*/, COLORREF initial, COLORREF& chosen) {
    initials.push_back(initial);
    if (answers.empty()) return false;
    const auto [ok, colour] = answers.front();
    answers.pop_front();
    if (ok) chosen = colour;
    return ok;
}

int ScriptedDialogRunner::RunModal(CDialog& dialog) {
    std::vector<DialogStep> steps;
    if (!scripts.empty()) {
        // The script leaves the queue before the dialog starts, so a dialog opened from within a
        // step takes the next one.
        steps = std::move(scripts.front());
        scripts.pop_front();
    }
    dialog.OnInitDialog();
    opened.push_back(dialog.Items());
    openedFocus.push_back(dialog.GetFocusItem());
    if (onOpen) onOpen(dialog);
    for (const DialogStep& step : steps) {
        // Steps left over once the dialog has ended are dropped, not passed on to the next dialog.
        if (dialog.IsEnded()) break;
        switch (step.kind) {
        case DialogStep::SetText: dialog.SetDlgItemText(step.id, step.text); break;
        case DialogStep::SelectCombo:
            dialog.SetComboSel(step.id, step.index);
            dialog.OnCommand(step.id, CBN_SELCHANGE);
            break;
        case DialogStep::Click: dialog.OnCommand(step.id, BN_CLICKED); break;
        case DialogStep::PressOK: dialog.OnOK(); break;
        case DialogStep::PressCancel: dialog.OnCancel(); break;
        }
    }
    if (!dialog.IsEnded()) dialog.OnCancel();
    // OnCancel may leave the dialog open; this ends it regardless.
    if (!dialog.IsEnded()) dialog.EndDialog(IDCANCEL);
    return dialog.GetResult();
}

RecoveryChoices ScriptedRecoveryDialog::AskRecovery(const std::vector<RecoveryListItem>& items) {
    shown.push_back(items);
    if (decide) return decide(items);
    if (!answersPerItem.empty()) {
        RecoveryChoices each = answersPerItem.front();
        answersPerItem.pop_front();
        return each;
    }
    if (answers.empty()) return RecoveryChoices(items.size(), RecoveryChoice::Later);
    const RecoveryChoice answer = answers.front();
    answers.pop_front();
    // One queued answer covers the whole list: with three items it is returned three times.
    return RecoveryChoices(items.size(), answer);
}

ScriptedServices::ScriptedServices() {
    AfxServices() = CServices{&messageBox, &pointer, &popupMenu, &colorDialog, &dialogs, &clipboard, &recovery, &fileDialog};
}

// The destructor body runs before the members are destroyed, so the table lets go of them while
// they still exist.
ScriptedServices::~ScriptedServices() { AfxResetServices(); }

bool ScriptedFileDialog::GetSaveFileName(CWnd* /*owner*/, const std::string& title,
                                         const std::vector<FileFilter>& filters, const std::string& suggested,
                                         std::string& chosen, int& filter) {
    asked.push_back({title, filters, suggested});
    if (answers.empty()) return false;
    // On Cancel neither output is touched.
    chosen = answers.front().first;
    filter = answers.front().second;
    answers.pop_front();
    return true;
}
