/*
 * Builds the recovery question as a modal dialog and turns its outcome into one RecoveryChoice for
 * each item. Rows are filled in the order of the items, and their combo boxes are collected in the
 * same order, so position alone ties an answer to its copy. The button pressed ends the dialog
 * with an Answer code; that code decides whether the combo boxes are read or a single choice is
 * used for the whole list.
 */
#include "framework/qt/QtRecoveryDialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/qt/QtWindowHost.h"

namespace {

enum Column { kNameColumn, kPathColumn, kTimeColumn, kNoteColumn, kChoiceColumn, kColumnCount };
// The first two values are Qt's own results, 0 and 1, so Discard becomes 2 and Apply 3. Closing
// the window or pressing Escape rejects the dialog, which gives 0 and therefore Later.
enum Answer { kAnswerLater = QDialog::Rejected, kAnswerRecover = QDialog::Accepted, kAnswerDiscard, kAnswerApply };

// An item with both flags set gets both notes, joined by a semicolon; one with neither gets empty
// text.
QString NoteOf(const RecoveryListItem& item) {
    QStringList notes;
    if (item.damaged) notes << QStringLiteral("damaged, cannot be recovered");
    if (item.changedSince) notes << QStringLiteral("the file has changed since");
    return notes.join(QStringLiteral("; "));
}

// Any index other than Recover or Discard, including -1 for no selection, becomes Later, so the
// copy is kept.
RecoveryChoice ChoiceOf(int entry) {
    switch (entry) {
    case CQtRecoveryDialog::kRowRecover: return RecoveryChoice::Recover;
    case CQtRecoveryDialog::kRowDiscard: return RecoveryChoice::Discard;
    default: return RecoveryChoice::Later;
    }
}

/// A row's own choice; a damaged copy's Recover entry is there but cannot be picked.
QComboBox* MakeRowChoice(const RecoveryListItem& item, std::size_t row, QWidget* parent) {
    auto* choice = new QComboBox(parent);
    choice->setObjectName(QString::fromLatin1(CQtRecoveryDialog::kRowChoicePrefix) + QString::number(row));
    // The order must match RowEntry, because ChoiceOf and the code below use the entries by index.
    choice->addItems({QStringLiteral("Recover"), QStringLiteral("Discard"), QStringLiteral("Keep for later")});
    if (item.damaged) {
        if (auto* entries = qobject_cast<QStandardItemModel*>(choice->model()))
            entries->item(CQtRecoveryDialog::kRowRecover)->setEnabled(false);
        // Disabling an entry does not deselect it, and a new combo box starts at its first entry,
        // Recover. The index is therefore moved to Keep explicitly.
        choice->setCurrentIndex(CQtRecoveryDialog::kRowKeep);
    }
    return choice;
}

}  // namespace

RecoveryChoices CQtRecoveryDialog::AskRecovery(const std::vector<RecoveryListItem>& items) {
    // There is no owner window to pass, so ParentFor picks the modal or the active window, if
    // there is one.
    QDialog dialog(CQtWindowHost::ParentFor(nullptr));
    dialog.setObjectName(QString::fromLatin1(kDialogName));
    dialog.setWindowTitle(QString::fromStdString(kAppTitle));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Zarvo ended without saving these drawings. Choose for each one, "
                                                "then press OK; or Recover All opens them, Discard All deletes the "
                                                "copies, Later keeps them for the next start."),
                                 &dialog));
    auto* list = new QTreeWidget(&dialog);
    list->setColumnCount(kColumnCount);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("File"), QStringLiteral("Copy made"),
                           QStringLiteral("Note"), QStringLiteral("Do")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    // The combo boxes belong to the list, and so to the dialog. These pointers stay valid until
    // the function returns, which lets the answers be read after exec().
    std::vector<QComboBox*> choices;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const RecoveryListItem& item = items[i];
        auto* row = new QTreeWidgetItem(list);
        row->setText(kNameColumn, QString::fromStdString(item.name));
        row->setText(kPathColumn, item.path.empty() ? QStringLiteral("(never saved)") : QString::fromStdString(item.path));
        row->setText(kTimeColumn, QString::fromStdString(item.time));
        row->setText(kNoteColumn, NoteOf(item));
        choices.push_back(MakeRowChoice(item, i, list));
        list->setItemWidget(row, kChoiceColumn, choices.back());
    }
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(list);

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* apply = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::ApplyRole);
    QPushButton* recover = buttons->addButton(QStringLiteral("&Recover All"), QDialogButtonBox::AcceptRole);
    QPushButton* discard = buttons->addButton(QStringLiteral("&Discard All"), QDialogButtonBox::DestructiveRole);
    QPushButton* later = buttons->addButton(QStringLiteral("&Later"), QDialogButtonBox::RejectRole);
    apply->setObjectName(QString::fromLatin1(kApplyName));
    recover->setObjectName(QString::fromLatin1(kRecoverName));
    discard->setObjectName(QString::fromLatin1(kDiscardName));
    later->setObjectName(QString::fromLatin1(kLaterName));
    recover->setDefault(true);
    // Each button calls done() with its own code. The button box's accepted and rejected signals
    // could not tell four answers apart, as Apply and Destructive buttons emit neither.
    QObject::connect(apply, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kAnswerApply); });
    QObject::connect(recover, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kAnswerRecover); });
    QObject::connect(discard, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kAnswerDiscard); });
    QObject::connect(later, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kAnswerLater); });
    layout->addWidget(buttons);

    const int answer = dialog.exec();
    RecoveryChoices chosen;
    // The result has the length and order of the items; no items give an empty result. With two
    // rows set to Discard and Keep, OK yields Discard and Later, while Discard All yields Discard
    // twice whatever the rows say.
    for (QComboBox* choice : choices) {
        switch (answer) {
        case kAnswerApply: chosen.push_back(ChoiceOf(choice->currentIndex())); break;
        case kAnswerRecover: chosen.push_back(RecoveryChoice::Recover); break;
        case kAnswerDiscard: chosen.push_back(RecoveryChoice::Discard); break;
        default: chosen.push_back(RecoveryChoice::Later); break;
        }
    }
    return chosen;
}
