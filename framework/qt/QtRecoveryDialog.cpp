#include "framework/qt/QtRecoveryDialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/qt/QtWindowHost.h"

namespace {

enum Column { kNameColumn, kPathColumn, kTimeColumn, kNoteColumn, kColumnCount };
enum Answer { kAnswerLater = QDialog::Rejected, kAnswerRecover = QDialog::Accepted, kAnswerDiscard };

QString NoteOf(const RecoveryListItem& item) {
    QStringList notes;
    if (item.damaged) notes << QStringLiteral("damaged, cannot be recovered");
    if (item.changedSince) notes << QStringLiteral("the file has changed since");
    return notes.join(QStringLiteral("; "));
}

}  // namespace

RecoveryChoice CQtRecoveryDialog::AskRecovery(const std::vector<RecoveryListItem>& items) {
    QDialog dialog(CQtWindowHost::ParentFor(nullptr));
    dialog.setObjectName(QString::fromLatin1(kDialogName));
    dialog.setWindowTitle(QString::fromStdString(kAppTitle));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Zarvo ended without saving these drawings. "
                                                "Recover opens them, Discard deletes the copies, "
                                                "Later keeps them for the next start."),
                                 &dialog));
    auto* list = new QTreeWidget(&dialog);
    list->setColumnCount(kColumnCount);
    list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("File"), QStringLiteral("Copy made"),
                           QStringLiteral("Note")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    for (const RecoveryListItem& item : items) {
        auto* row = new QTreeWidgetItem(list);
        row->setText(kNameColumn, QString::fromStdString(item.name));
        row->setText(kPathColumn, item.path.empty() ? QStringLiteral("(never saved)") : QString::fromStdString(item.path));
        row->setText(kTimeColumn, QString::fromStdString(item.time));
        row->setText(kNoteColumn, NoteOf(item));
    }
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(list);

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* recover = buttons->addButton(QStringLiteral("&Recover"), QDialogButtonBox::AcceptRole);
    QPushButton* discard = buttons->addButton(QStringLiteral("&Discard"), QDialogButtonBox::DestructiveRole);
    QPushButton* later = buttons->addButton(QStringLiteral("&Later"), QDialogButtonBox::RejectRole);
    recover->setObjectName(QString::fromLatin1(kRecoverName));
    discard->setObjectName(QString::fromLatin1(kDiscardName));
    later->setObjectName(QString::fromLatin1(kLaterName));
    recover->setDefault(true);
    QObject::connect(recover, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kAnswerRecover); });
    QObject::connect(discard, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kAnswerDiscard); });
    QObject::connect(later, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kAnswerLater); });
    layout->addWidget(buttons);

    switch (dialog.exec()) {
    case kAnswerRecover: return RecoveryChoice::Recover;
    case kAnswerDiscard: return RecoveryChoice::Discard;
    default: return RecoveryChoice::Later;
    }
}
