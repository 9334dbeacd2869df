#include "framework/core/Services.h"

#include <cctype>
#include <cstdio>

namespace {

// The button style sits in the low four bits and the icon above them, so MB_YESNO |
// MB_ICONQUESTION, 0x24, masks to 0x4 and is answered as MB_YESNO.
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
        // Reached by MB_OKCANCEL and MB_YESNOCANCEL, which both offer a Cancel button.
        default: return IDCANCEL;
        }
    }
    int AskChoice(CWnd* owner, const std::string& text, const std::string& caption,
                  const std::vector<std::string>& buttons, int defaultButton, int cancelButton) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        // The qualified name calls the base version directly, which returns cancelButton; an
        // unqualified call would dispatch back here and recurse without end.
        return IMessageBoxService::AskChoice(owner, text, caption, buttons, defaultButton, cancelButton);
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
    // The forms are copied with their makers not yet run, so a costly form is still made only when
    // GetData asks for it.
    void SetData(const std::vector<ClipboardForm>& forms) override { m_forms = forms; }
    ClipboardRead GetData(const std::string& mimeType, std::vector<std::uint8_t>& bytes,
                          std::size_t maxBytes) override {
        // The loop variable is not const because Bytes() runs the maker and keeps its result in
        // the stored form, so a second read does not make it again.
        for (ClipboardForm& form : m_forms)
            if (form.mimeType == mimeType) {
                // The size is known only once the bytes exist, so a lazy form is made even if it
                // is then refused; the caller's `bytes` stay as they were.
                if (form.Bytes().size() > maxBytes) return ClipboardRead::tooLarge;
                bytes = form.Bytes();
                return ClipboardRead::taken;
            }
        return ClipboardRead::none;
    }
    bool HasData(const std::string& mimeType) override {
        for (const ClipboardForm& form : m_forms)
            if (form.mimeType == mimeType) return true;
        return false;
    }
    bool OwnsData() override { return true; }

private:
    std::vector<ClipboardForm> m_forms;
};

class CHeadlessRecoveryDialog : public IRecoveryDialogService {
public:
    RecoveryChoices AskRecovery(const std::vector<RecoveryListItem>& items) override {
        // One answer per item, as the interface asks; an empty list gives an empty result.
        return RecoveryChoices(items.size(), RecoveryChoice::Later);
    }
};
class CHeadlessFileDialog : public IFileDialogService {
public:
    bool GetSaveFileName(CWnd* /*owner*/, const std::string& /*title*/, const std::vector<FileFilter>& /*filters*/,
                         const std::string& /*suggested*/, std::string& /*chosen*/, int& /*filter*/) override {
        return false;
    }
};

// Compares without regard to case and needs a name before the dot: "a.PNG" matches "png", while
// ".png" fails the length test and "dir/.png" fails the slash test. The length test also keeps
// `dot` at 1 or more, so reading path[dot - 1] stays in bounds.
bool EndsWithExtension(const std::string& path, const std::string& extension) {
    if (extension.empty() || path.size() <= extension.size() + 1) return false;
    const std::size_t dot = path.size() - extension.size() - 1;
    if (path[dot] != '.' || path[dot - 1] == '/') return false;
    // The casts matter because std::tolower is undefined for negative values, which a plain char
    // may hold for non-ASCII bytes.
    for (std::size_t i = 0; i < extension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(path[dot + 1 + i])) !=
            std::tolower(static_cast<unsigned char>(extension[i])))
            return false;
    return true;
}

CHeadlessMessageBox g_headlessMessageBox;
CHeadlessClipboard g_headlessClipboard;
CHeadlessPointer g_headlessPointer;
CHeadlessPopupMenu g_headlessPopupMenu;
CHeadlessColorDialog g_headlessColorDialog;
CHeadlessDialogs g_headlessDialogs;
CHeadlessFileDialog g_headlessFileDialog;
CHeadlessRecoveryDialog g_headlessRecovery;

CServices HeadlessServices() {
    return {&g_headlessMessageBox, &g_headlessPointer, &g_headlessPopupMenu, &g_headlessColorDialog,
            &g_headlessDialogs, &g_headlessClipboard, &g_headlessRecovery, &g_headlessFileDialog};
}

CServices g_services = HeadlessServices();

}  // namespace

// The reference is to the live table, so services are installed by assigning to its members. Null
// slots are refilled only during this call, so fetch the table again after changing it instead of
// keeping an old reference.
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
    if (!g_services.fileDialog) g_services.fileDialog = &g_headlessFileDialog;
    return g_services;
}

// Only the pointers are put back; forms already held by the headless clipboard stay until the next
// SetData.
void AfxResetServices() { g_services = HeadlessServices(); }

int AfxMessageBox(const std::string& text, unsigned type) {
    return AfxServices().messageBox->MessageBox(nullptr, text, kAppTitle, type);
}

int IMessageBoxService::AskChoice(CWnd* /*owner*/, const std::string& /*text*/, const std::string& /*caption*/,
                                  const std::vector<std::string>& /*buttons*/, int /*defaultButton*/,
                                  int cancelButton) {
    return cancelButton;
}

int AfxAskChoice(const std::string& text, const std::vector<std::string>& buttons, int defaultButton,
                 int cancelButton) {
    return AfxServices().messageBox->AskChoice(nullptr, text, kAppTitle, buttons, defaultButton, cancelButton);
}

int AfxShowMessage(CWnd* owner, const std::string& text, const std::string& caption, unsigned type) {
    return AfxServices().messageBox->MessageBox(owner, text, caption, type);
}

// An extension already typed wins over the selected filter. With filters png and jpg and
// `selected` 0, "a.JPG" is returned unchanged with format 1; "a.txt" with `selected` 5 falls back
// to filter 0 and becomes "a.txt.png".
std::string WithFilterExtension(const std::string& path, const std::vector<FileFilter>& filters, int selected,
                                int& format) {
    for (std::size_t i = 0; i < filters.size(); ++i) {
        if (EndsWithExtension(path, filters[i].extension)) {
            format = int(i);
            return path;
        }
    }
    // Must come before the fallback below, which would index filter 0 of an empty list; -1 tells
    // the caller that no filter applies.
    if (filters.empty()) {
        format = -1;
        return path;
    }
    format = selected >= 0 && std::size_t(selected) < filters.size() ? selected : 0;
    return path + "." + filters[std::size_t(format)].extension;
}
