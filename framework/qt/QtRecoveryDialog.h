#pragma once
// The start-up question about recovery copies, as a Qt dialog: a list of the copies and
// the buttons Recover (the default), Discard and Later. Closing it is Later.
#include "framework/core/Services.h"

class CQtRecoveryDialog : public IRecoveryDialogService {
public:
    RecoveryChoice AskRecovery(const std::vector<RecoveryListItem>& items) override;

    /// Object names of the dialog and its buttons, for whoever drives it.
    static constexpr const char* kDialogName = "RecoveryDialog";
    static constexpr const char* kRecoverName = "RecoverButton";
    static constexpr const char* kDiscardName = "DiscardButton";
    static constexpr const char* kLaterName = "LaterButton";
};
