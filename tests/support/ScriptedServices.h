#pragma once
// Test doubles for the framework's services: each records what the program asked and
// answers from a script. ScriptedServices installs all of them for its lifetime.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/Dialog.h"
#include "framework/core/Services.h"
#include "resources/Resources.h"

struct ShownMessage {
    std::string text;
    std::string caption;
    unsigned type = 0;
    bool hadOwner = false;
    std::vector<std::string> choices;  ///< the buttons of an AskChoice question
};

class ScriptedMessageBox : public IMessageBoxService {
public:
    int MessageBox(CWnd* owner, const std::string& text, const std::string& caption, unsigned type) override;
    /// Shown like a message box (its buttons in `choices`), answered from `answers` as a
    /// button index; the cancel button when the script is empty.
    int AskChoice(CWnd* owner, const std::string& text, const std::string& caption,
                  const std::vector<std::string>& buttons, int defaultButton, int cancelButton) override;
    /// Answers in order; when the script is empty the answer is IDOK for MB_OK boxes,
    /// `fallback` otherwise.
    std::deque<int> answers;
    int fallback = IDNO;
    std::vector<ShownMessage> shown;
};

class ScriptedPointer : public IPointerService {
public:
    void ClipCursor(const RECT& screenRect) override { clips.push_back(screenRect); confined = true; }
    void ReleaseCursor() override { ++releases; confined = false; }
    std::vector<RECT> clips;
    int releases = 0;
    bool confined = false;
};

/// The desktop clipboard: what was set, and whether another program has put something there.
class ScriptedClipboard : public IClipboardService {
public:
    void SetData(const std::vector<ClipboardForm>& set) override {
        forms = set;
        owned = true;
    }
    ClipboardRead GetData(const std::string& mimeType, std::vector<std::uint8_t>& bytes,
                          std::size_t maxBytes) override {
        for (ClipboardForm& form : forms)
            if (form.mimeType == mimeType) {
                if (form.Bytes().size() > maxBytes) return ClipboardRead::tooLarge;
                bytes = form.Bytes();
                return ClipboardRead::taken;
            }
        return ClipboardRead::none;
    }
    bool HasData(const std::string& mimeType) override {
        for (const ClipboardForm& form : forms)
            if (form.mimeType == mimeType) return true;
        return false;
    }
    bool OwnsData() override { return owned; }
    /// Another program (or another Zarvo) puts these forms on the clipboard.
    void FromElsewhere(std::vector<ClipboardForm> set) {
        forms = std::move(set);
        owned = false;
    }
    std::vector<ClipboardForm> forms;
    bool owned = false;
};

struct ShownPopup {
    std::vector<std::string> texts;  ///< item texts, "" for separators
    std::vector<unsigned> ids;
    unsigned checkedId = 0;          ///< the item with a check mark, 0 for none
    POINT screen;
};

class ScriptedPopupMenu : public IPopupMenuService {
public:
    unsigned TrackPopupMenu(const MenuResource& popup, POINT screen, CWnd* owner) override;
    std::deque<unsigned> picks;  ///< commands to pick; 0 or empty dismisses
    std::vector<ShownPopup> shown;
};

class ScriptedColorDialog : public IColorDialogService {
public:
    bool ChooseColor(CWnd* owner, COLORREF initial, COLORREF& chosen) override;
    /// Each entry: true with a colour for OK, false for Cancel. Empty: Cancel.
    std::deque<std::pair<bool, COLORREF>> answers;
    std::vector<COLORREF> initials;
};

struct AskedFile {
    std::string title;
    std::vector<FileFilter> filters;
    std::string suggested;
};

class ScriptedFileDialog : public IFileDialogService {
public:
    bool GetSaveFileName(CWnd* owner, const std::string& title, const std::vector<FileFilter>& filters,
                         const std::string& suggested, std::string& chosen, int& filter) override;
    /// Each entry: the name typed and the filter in force. Empty: Cancel.
    std::deque<std::pair<std::string, int>> answers;
    std::vector<AskedFile> asked;
};

/// One user action inside a dialog.
struct DialogStep {
    enum Kind { SetText, SelectCombo, Click, PressOK, PressCancel };
    Kind kind;
    unsigned id = 0;
    std::string text;
    int index = -1;

    static DialogStep Type(unsigned id, std::string text) { return {SetText, id, std::move(text), -1}; }
    static DialogStep Select(unsigned id, int index) { return {SelectCombo, id, {}, index}; }
    static DialogStep ClickButton(unsigned id) { return {Click, id, {}, -1}; }
    static DialogStep OK() { return {PressOK, 0, {}, -1}; }
    static DialogStep Cancel() { return {PressCancel, 0, {}, -1}; }
};

/// Runs each dialog with the next script: OnInitDialog, then the steps in order. A
/// PressOK that validation refuses leaves the dialog open and the script goes on; when
/// the steps run out with the dialog still open it is cancelled.
class ScriptedDialogRunner : public IDialogService {
public:
    int RunModal(CDialog& dialog) override;
    std::deque<std::vector<DialogStep>> scripts;
    /// Called after OnInitDialog, before the steps, so a test can look at the controls.
    std::function<void(CDialog&)> onOpen;
    /// The control model as it was after OnInitDialog, for each dialog run.
    std::vector<std::map<unsigned, CDlgItem>> opened;
    std::vector<unsigned> openedFocus;
};

/// Answers the start-up question about recovery copies from a script (Later when the
/// script is empty) and keeps each list it was shown.
class ScriptedRecoveryDialog : public IRecoveryDialogService {
public:
    RecoveryChoices AskRecovery(const std::vector<RecoveryListItem>& items) override;
    /// Answers given for every item alike...
    std::deque<RecoveryChoice> answers;
    /// ...unless one of these, item by item, comes first...
    std::deque<RecoveryChoices> answersPerItem;
    /// ...or this decides, seeing the list, when it is set.
    std::function<RecoveryChoices(const std::vector<RecoveryListItem>&)> decide;
    std::vector<std::vector<RecoveryListItem>> shown;
};

/// Installs every double for its lifetime and restores the headless defaults after.
class ScriptedServices {
public:
    ScriptedServices();
    ~ScriptedServices();
    ScriptedServices(const ScriptedServices&) = delete;
    ScriptedServices& operator=(const ScriptedServices&) = delete;

    ScriptedMessageBox messageBox;
    ScriptedPointer pointer;
    ScriptedPopupMenu popupMenu;
    ScriptedColorDialog colorDialog;
    ScriptedDialogRunner dialogs;
    ScriptedClipboard clipboard;
    ScriptedRecoveryDialog recovery;
    ScriptedFileDialog fileDialog;
};
