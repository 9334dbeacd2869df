#pragma once
// Everything the program's logic asks of the desktop goes through these interfaces.
// The Qt binding implements them for the editor; tests install scripted doubles
// (tests/support/ScriptedServices.h); the headless default answers without a display.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Types.h"

class CWnd;
class CDialog;
struct MenuResource;

// Message box styles and results (values follow the classic numbering).
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct IMessageBoxService {
    virtual ~IMessageBoxService() = default;
    /// Shows a modal message box; `owner` may be null (no owner window).
    virtual int MessageBox(CWnd* owner, const std::string& text, const std::string& caption,
                           unsigned type) = 0;
    /// Asks a question whose answers are the program's own words ("Overwrite", "Cancel"):
    /// the index of the button pressed. `cancelButton` is what Escape or closing the box
    /// gives, and `defaultButton` what Enter gives. Base: the question cannot be put, so
    /// the answer is `cancelButton`.
    virtual int AskChoice(CWnd* owner, const std::string& text, const std::string& caption,
                          const std::vector<std::string>& buttons, int defaultButton, int cancelButton);
};

struct IPointerService {
    virtual ~IPointerService() = default;
    /// Confines the pointer to a rectangle in screen coordinates.
    virtual void ClipCursor(const RECT& screenRect) = 0;
    /// Lifts the confinement.
    virtual void ReleaseCursor() = 0;
};

struct IPopupMenuService {
    virtual ~IPopupMenuService() = default;
    /// Opens `popup` (one submenu, with its check marks already set) at a screen point and
    /// returns the picked command, or 0 when the menu was dismissed.
    virtual unsigned TrackPopupMenu(const MenuResource& popup, POINT screen, CWnd* owner) = 0;
};

struct IColorDialogService {
    virtual ~IColorDialogService() = default;
    /// Opens the colour chooser at `initial`; true and the colour after OK.
    virtual bool ChooseColor(CWnd* owner, COLORREF initial, COLORREF& chosen) = 0;
};

struct IDialogService {
    virtual ~IDialogService() = default;
    /// Runs a dialog modally and returns IDOK or IDCANCEL. The runner calls the dialog's
    /// OnInitDialog, lets the user edit its controls, and closes it through OnOK/OnCancel.
    virtual int RunModal(CDialog& dialog) = 0;
};

/// One form of the desktop clipboard's content: a MIME type and its bytes, given at once
/// or made by `make` when a program first asks for them, so that a large picture costs
/// only when it is pasted.
struct ClipboardForm {
    using Maker = std::function<std::vector<std::uint8_t>()>;
    ClipboardForm(std::string type, std::vector<std::uint8_t> given)
        : mimeType(std::move(type)), bytes(std::move(given)) {}
    ClipboardForm(std::string type, Maker maker) : mimeType(std::move(type)), make(std::move(maker)) {}

    std::string mimeType;
    std::vector<std::uint8_t> bytes;
    Maker make;

    /// The bytes, made on the first call when they come from `make`.
    const std::vector<std::uint8_t>& Bytes() {
        if (make) {
            bytes = make();
            make = nullptr;
        }
        return bytes;
    }
};

/// What asking the clipboard for one form gave.
enum class ClipboardRead {
    none,      ///< the clipboard holds no such form
    taken,     ///< the bytes are there
    tooLarge,  ///< the form is larger than the caller takes; nothing was copied
};

struct IClipboardService {
    virtual ~IClipboardService() = default;
    /// Replaces the desktop clipboard's content with these forms of one thing.
    virtual void SetData(const std::vector<ClipboardForm>& forms) = 0;
    /// The bytes of one form, when the clipboard holds it and it is no larger than
    /// `maxBytes`; a larger one is not copied at all.
    virtual ClipboardRead GetData(const std::string& mimeType, std::vector<std::uint8_t>& bytes,
                                  std::size_t maxBytes) = 0;
    /// True when the clipboard offers the form, without fetching its bytes.
    virtual bool HasData(const std::string& mimeType) = 0;
    /// True while the clipboard's content is what this process put there last.
    virtual bool OwnsData() = 0;
};

/// One recovery copy as the start-up question lists it.
struct RecoveryListItem {
    std::string name;        ///< the drawing's title
    std::string path;        ///< its file, empty for an untitled drawing
    std::string time;        ///< when the copy was made, as local time
    bool changedSince = false;  ///< the file was changed (or removed) after the copy's edits began
    bool damaged = false;       ///< the copy does not load; it is never opened
};

enum class RecoveryChoice { Recover, Discard, Later };
using RecoveryChoices = std::vector<RecoveryChoice>;

struct IRecoveryDialogService {
    virtual ~IRecoveryDialogService() = default;
    /// Lists the copies left by ended sessions and asks what to do with each of them:
    /// one choice per item, in their order (anything else counts as Later for all).
    virtual RecoveryChoices AskRecovery(const std::vector<RecoveryListItem>& items) = 0;
};
/// One entry of a file dialog's type list: "PNG images" with the extension "png".
struct FileFilter {
    std::string label;
    std::string extension;  ///< without the dot
};

struct IFileDialogService {
    virtual ~IFileDialogService() = default;
    /// Asks for the name of a file to write, offering `filters` (the first one selected)
    /// and starting at `suggested`. True after OK, with the name as typed in `chosen` and
    /// the index of the filter in force in `filter`.
    virtual bool GetSaveFileName(CWnd* owner, const std::string& title, const std::vector<FileFilter>& filters,
                                 const std::string& suggested, std::string& chosen, int& filter) = 0;
};

/// `path` with a known extension: when its file name ends in one of the filters'
/// extensions (any letter case) it stays as it is and `format` is that filter's index;
/// otherwise the extension of filter `selected` (0 when out of range) is added.
std::string WithFilterExtension(const std::string& path, const std::vector<FileFilter>& filters, int selected,
                                int& format);

/// The services in force. Each pointer is never null: the headless defaults answer
/// when nothing else was installed (message boxes print to stderr and take the
/// safest answer: OK, No, Cancel; menus and dialogs are dismissed).
struct CServices {
    IMessageBoxService* messageBox;
    IPointerService* pointer;
    IPopupMenuService* popupMenu;
    IColorDialogService* colorDialog;
    IDialogService* dialogs;
    IClipboardService* clipboard = nullptr;
    /// Headless default: Later, which keeps the copies.
    IRecoveryDialogService* recovery = nullptr;
    IFileDialogService* fileDialog = nullptr;
};

CServices& AfxServices();
/// Restores the headless defaults (tests call it in teardown).
void AfxResetServices();

/// Message box captioned with the application title "Zarvo" (the framework's reports).
int AfxMessageBox(const std::string& text, unsigned type = MB_OK | MB_ICONWARNING);
/// A question with the program's own answers, captioned "Zarvo" (see AskChoice).
int AfxAskChoice(const std::string& text, const std::vector<std::string>& buttons, int defaultButton,
                 int cancelButton);
/// Message box with an explicit caption and owner (the program's own "Error" boxes).
int AfxShowMessage(CWnd* owner, const std::string& text, const std::string& caption, unsigned type);

inline constexpr const char* kAppTitle = "Zarvo";
