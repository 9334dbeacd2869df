#pragma once
// The start-up question about recovery copies, as a Qt dialog: a list of the copies, each
// with its own choice (Recover, Discard or Keep for later), and the buttons OK (do what
// each row says), Recover All (the default), Discard All and Later. Closing it is Later.
// A damaged copy cannot be chosen for recovery; its row starts at Keep.
#include "framework/core/Services.h"

class CQtRecoveryDialog : public IRecoveryDialogService {
public:
    RecoveryChoices AskRecovery(const std::vector<RecoveryListItem>& items) override;

    /// Object names of the dialog, its buttons and each row's choice ("RowChoice0", ...),
    /// for whoever drives it.
    static constexpr const char* kDialogName = "RecoveryDialog";
    static constexpr const char* kApplyName = "ApplyButton";
    static constexpr const char* kRecoverName = "RecoverButton";
    static constexpr const char* kDiscardName = "DiscardButton";
    static constexpr const char* kLaterName = "LaterButton";
    static constexpr const char* kRowChoicePrefix = "RowChoice";
    /// The entries of each row's choice, in this order.
    enum RowEntry { kRowRecover, kRowDiscard, kRowKeep };
};
