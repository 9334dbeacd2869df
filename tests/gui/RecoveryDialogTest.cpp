// The recovery question as the user meets it: a choice on each row, and the buttons that
// answer for the rows or for all of them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "framework/qt/QtRecoveryDialog.h"

namespace {

// Interval in milliseconds between the looks that Ask takes for the dialog; a tick that finds no
// dialog yet does nothing and leaves it to the next one.
constexpr int kPollMs = 10;

/// Shows the dialog over `items`, lets `act` work on it and returns the answer.
RecoveryChoices Ask(const std::vector<RecoveryListItem>& items, const std::function<void(QWidget*)>& act) {
    // AskRecovery returns only once the dialog is answered, so the answer has to come from a timer
    // that fires inside the dialog's own event loop. It is started before the call for that
    // reason.
    QTimer poll;
    bool done = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (done || !modal || modal->objectName() != CQtRecoveryDialog::kDialogName) return;
        // Set before `act` runs, so that a tick arriving while `act` is still at work cannot enter
        // it a second time.
        done = true;
        act(modal);
    });
    poll.start(kPollMs);
    CQtRecoveryDialog dialog;
    return dialog.AskRecovery(items);
}

// Looks the combo box up by object name, the prefix followed by the row number counted from 0. It
// gives null when there is no such row, and the callers use the result unchecked.
QComboBox* RowChoice(QWidget* dialog, int row) {
    return dialog->findChild<QComboBox*>(QString::fromLatin1(CQtRecoveryDialog::kRowChoicePrefix) + QString::number(row));
}

// Expected answers are matched to these by position. Left alone, rows 0 and 2 start at Recover and
// the damaged row 1 at Keep, which is answered as Later.
const std::vector<RecoveryListItem> kThreeCopies = {
    {"first.zrv", "/home/u/first.zrv", "2026-01-01 10:00:00", false, false},
    {"second.zrv", "/home/u/second.zrv", "2026-01-01 10:01:00", false, true},  // damaged
    {"Untitled drawing", "", "2026-01-01 10:02:00", false, false},
};

struct ButtonCase {
    const char* name;
    const char* button;
    /// Row entries set before the press, one per row (-1: left as it starts).
    std::vector<int> rows;
    RecoveryChoices expected;
};
class RecoveryButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(RecoveryButtons, AnswerForEachRowOrForAll) {
    const ButtonCase c = GetParam();
    const RecoveryChoices answer = Ask(kThreeCopies, [&c](QWidget* dialog) {
        // `rows` may be shorter than the list: rows past its end stay as they start, just like a
        // -1.
        for (std::size_t row = 0; row < c.rows.size(); ++row)
            if (c.rows[row] >= 0) RowChoice(dialog, int(row))->setCurrentIndex(c.rows[row]);
        dialog->findChild<QAbstractButton*>(c.button)->click();
    });
    EXPECT_EQ(answer, c.expected);
}

using R = RecoveryChoice;
// Only the Apply button reads the rows. The other three override them: RecoverAll first sets row 0
// to Discard and still expects Recover three times, the damaged row included.
INSTANTIATE_TEST_SUITE_P(
    Buttons, RecoveryButtons,
    ::testing::Values(
        ButtonCase{"OkAsTheRowsStart", CQtRecoveryDialog::kApplyName, {}, {R::Recover, R::Later, R::Recover}},
        ButtonCase{"OkWithEachRowChosen",
                   CQtRecoveryDialog::kApplyName,
                   {CQtRecoveryDialog::kRowKeep, CQtRecoveryDialog::kRowDiscard, CQtRecoveryDialog::kRowRecover},
                   {R::Later, R::Discard, R::Recover}},
        ButtonCase{"OkDiscardsOneAndKeepsTheRest",
                   CQtRecoveryDialog::kApplyName,
                   {CQtRecoveryDialog::kRowDiscard, -1, CQtRecoveryDialog::kRowKeep},
                   {R::Discard, R::Later, R::Later}},
        ButtonCase{"RecoverAll", CQtRecoveryDialog::kRecoverName, {CQtRecoveryDialog::kRowDiscard}, {R::Recover, R::Recover, R::Recover}},
        ButtonCase{"DiscardAll", CQtRecoveryDialog::kDiscardName, {}, {R::Discard, R::Discard, R::Discard}},
        ButtonCase{"Later", CQtRecoveryDialog::kLaterName, {CQtRecoveryDialog::kRowDiscard}, {R::Later, R::Later, R::Later}}),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged copy cannot be picked for recovery from its row, only discarded or kept.
TEST(RecoveryDialog, ADamagedRowOffersNoRecover) {
    // Both start at values that fail the checks below, so the test cannot pass if the dialog never
    // came up.
    bool recoverEnabled = true;
    int startsAt = -1;
    Ask(kThreeCopies, [&](QWidget* dialog) {
        QComboBox* damaged = RowChoice(dialog, 1);
        startsAt = damaged->currentIndex();
        auto* entries = qobject_cast<QStandardItemModel*>(damaged->model());
        recoverEnabled = entries && entries->item(CQtRecoveryDialog::kRowRecover)->isEnabled();
        // Pressed only to end the dialog; the answer is not looked at.
        dialog->findChild<QAbstractButton*>(CQtRecoveryDialog::kLaterName)->click();
    });
    EXPECT_FALSE(recoverEnabled);
    EXPECT_EQ(startsAt, CQtRecoveryDialog::kRowKeep);
}

}  // namespace
