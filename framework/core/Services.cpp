#include "framework/core/Services.h"

#include <cstdio>

namespace {

constexpr unsigned kButtonMask = 0xF;

/// Without a display a box cannot be answered, so it is printed and given the answer
/// that changes the least: OK where that is the only button, No for a question,
/// Cancel otherwise.
class CHeadlessMessageBox : public IMessageBoxService {
public:
    int MessageBox(CWnd* /*owner*/, const std::string& text, const std::string& caption,
                   unsigned type) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        switch (type & kButtonMask) {
        case MB_OK: return IDOK;
        case MB_YESNO: return IDNO;
        default: return IDCANCEL;
        }
    }
};

class CHeadlessPointer : public IPointerService {
public:
    void ClipCursor(const RECT& /*screenRect*/) override {}
    void ReleaseCursor() override {}
};

class CHeadlessPopupMenu : public IPopupMenuService {
public:
    unsigned TrackPopupMenu(const MenuResource& /*popup*/, POINT /*screen*/, CWnd* /*owner*/) override {
        return 0;
    }
};

class CHeadlessColorDialog : public IColorDialogService {
public:
    bool ChooseColor(CWnd* /*owner*/, COLORREF /*initial*/, COLORREF& /*chosen*/) override { return false; }
};

class CHeadlessDialogs : public IDialogService {
public:
    int RunModal(CDialog& /*dialog*/) override { return IDCANCEL; }
};

/// Without a desktop the clipboard lives in the process: what is set is what is got.
class CHeadlessClipboard : public IClipboardService {
public:
    void SetData(const std::vector<ClipboardForm>& forms) override { m_forms = forms; }
    bool GetData(const std::string& mimeType, std::vector<std::uint8_t>& bytes) override {
        for (const ClipboardForm& form : m_forms)
            if (form.first == mimeType) {
                bytes = form.second;
                return true;
            }
        return false;
    }
    bool OwnsData() override { return true; }

private:
    std::vector<ClipboardForm> m_forms;
};

class CHeadlessRecoveryDialog : public IRecoveryDialogService {
public:
    RecoveryChoice AskRecovery(const std::vector<RecoveryListItem>& /*items*/) override {
        return RecoveryChoice::Later;
    }
};

CHeadlessMessageBox g_headlessMessageBox;
CHeadlessClipboard g_headlessClipboard;
CHeadlessPointer g_headlessPointer;
CHeadlessPopupMenu g_headlessPopupMenu;
CHeadlessColorDialog g_headlessColorDialog;
CHeadlessDialogs g_headlessDialogs;
CHeadlessRecoveryDialog g_headlessRecovery;

CServices HeadlessServices() {
    return {&g_headlessMessageBox, &g_headlessPointer, &g_headlessPopupMenu, &g_headlessColorDialog,
            &g_headlessDialogs, &g_headlessClipboard, &g_headlessRecovery};
}

CServices g_services = HeadlessServices();

}  // namespace

CServices& AfxServices() {
    // A service left null by whoever installed the others falls back to its default,
    // so callers never have to check.
    if (!g_services.messageBox) g_services.messageBox = &g_headlessMessageBox;
    if (!g_services.pointer) g_services.pointer = &g_headlessPointer;
    if (!g_services.popupMenu) g_services.popupMenu = &g_headlessPopupMenu;
    if (!g_services.colorDialog) g_services.colorDialog = &g_headlessColorDialog;
    if (!g_services.dialogs) g_services.dialogs = &g_headlessDialogs;
    if (!g_services.clipboard) g_services.clipboard = &g_headlessClipboard;
    if (!g_services.recovery) g_services.recovery = &g_headlessRecovery;
    return g_services;
}

void AfxResetServices() { g_services = HeadlessServices(); }

int AfxMessageBox(const std::string& text, unsigned type) {
    return AfxServices().messageBox->MessageBox(nullptr, text, kAppTitle, type);
}

int AfxShowMessage(CWnd* owner, const std::string& text, const std::string& caption, unsigned type) {
    return AfxServices().messageBox->MessageBox(owner, text, caption, type);
}
