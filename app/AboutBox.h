#pragma once
#include "framework/core/Dialog.h"

/// "About Zarvo": the icon, the version and OK; it exchanges nothing.
class CAboutBox : public CDialog {
public:
    explicit CAboutBox(CWnd* parent = nullptr);
};
