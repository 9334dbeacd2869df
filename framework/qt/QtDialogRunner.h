#pragma once
// Runs a CDialog modally as a QDialog built from its template. The widgets and the
// dialog's control model are kept in step: user edits go into the model, the logic's
// changes come back through IDialogSite.
#include "framework/core/Dialog.h"

class CQtDialogRunner : public IDialogService {
public:
    int RunModal(CDialog& dialog) override;
};
