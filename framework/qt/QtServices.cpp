/*
 * Carries out the framework's Win32-style service calls with Qt. Message boxes, menus and choosers
 * translate their arguments into a Qt object, run it modally over the window ParentFor finds, and
 * translate the outcome back into an ID, an index or a colour. Pointer confinement rests on two
 * file-level variables shared by the static and the virtual methods: ClipCursor sets them, Confine
 * applies them and ReleaseCursor switches them off. Clipboard content goes out through a QMimeData
 * subclass that fetches a form's bytes on request.
 */
#include "framework/qt/QtServices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <QAction>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QStringList>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <utility>
#include <vector>

#include "framework/qt/QtWindowHost.h"
#include "resources/Resources.h"

namespace {

// A message box style packs its buttons into the lowest four bits and its icon into the next four.
// MB_YESNO | MB_ICONQUESTION is 0x24: the button mask leaves 0x4, the icon mask 0x20.
constexpr unsigned kButtonMask = 0xF;
constexpr unsigned kIconMask = 0xF0;

bool g_bConfined = false;
// Has a meaning only while g_bConfined is true; ReleaseCursor leaves the old values here.
RECT g_rcConfine;

QMessageBox::Icon IconFor(unsigned type) {
    switch (type & kIconMask) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

/// The buttons of a style, in the order shown; the first is the default.
std::vector<std::pair<QMessageBox::StandardButton, int>> ButtonsFor(unsigned type) {
    switch (type & kButtonMask) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

// Calls itself for an entry that has entries of its own, so submenus may nest to any depth. Only
// the leaves carry a command id.
void AddItems(QMenu& menu, const std::vector<MenuResource>& items) {
    for (const MenuResource& item : items) {
        if (item.separator) {
            menu.addSeparator();
        } else if (!item.items.empty()) {
            AddItems(*menu.addMenu(QString::fromStdString(item.text)), item.items);
        } else {
            QAction* action = menu.addAction(QString::fromStdString(item.text));
            action->setData(item.id);
            action->setEnabled(!item.grayed);
            // Must come before setChecked, which has no effect on an action that is not checkable.
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
        }
    }
}

}  // namespace

int CQtServices::MessageBox(CWnd* owner, const std::string& text, const std::string& caption, unsigned type) {
    QMessageBox box(IconFor(type), QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::NoButton, CQtWindowHost::ParentFor(owner));
    const auto buttons = ButtonsFor(type);
    for (const auto& [button, result] : buttons) box.addButton(button);
    box.setDefaultButton(buttons.front().first);
    box.exec();
    // Without a clicked button this is NoButton, which matches no entry below, so the code falls
    // through to the closing answer.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& [button, result] : buttons)
        if (button == clicked) return result;
    // Closed without a button: the answer that changes nothing.
    return (type & kButtonMask) == MB_OK ? IDOK : ((type & kButtonMask) == MB_YESNO ? IDNO : IDCANCEL);
}

// Returns the index of the pressed button within `buttons`, or cancelButton when the box closes
// without one of them. Indexes outside the list are tolerated: no default or escape button is then
// set here.
int CQtServices::AskChoice(CWnd* owner, const std::string& text, const std::string& caption,
                           const std::vector<std::string>& buttons, int defaultButton, int cancelButton) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::NoButton, CQtWindowHost::ParentFor(owner));
    std::vector<QPushButton*> pushButtons;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The role influences where the platform's layout places the button. The result does not
        // depend on that, because it is found by comparing pointers.
        const auto role = int(i) == cancelButton ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        pushButtons.push_back(box.addButton(QString::fromStdString(buttons[i]), role));
    }
    if (defaultButton >= 0 && std::size_t(defaultButton) < pushButtons.size())
        box.setDefaultButton(pushButtons[std::size_t(defaultButton)]);
    if (cancelButton >= 0 && std::size_t(cancelButton) < pushButtons.size())
        box.setEscapeButton(pushButtons[std::size_t(cancelButton)]);
    box.exec();
    for (std::size_t i = 0; i < pushButtons.size(); ++i)
        if (box.clickedButton() == pushButtons[i]) return int(i);
    return cancelButton;
}

// Replaces any earlier confinement and pulls the pointer in at once if it is outside, rather than
// waiting for the next move.
void CQtServices::ClipCursor(const RECT& screenRect) {
    g_rcConfine = screenRect;
    g_bConfined = true;
    QPoint p = QCursor::pos();
    if (Confine(p)) QCursor::setPos(p);
}

void CQtServices::ReleaseCursor() { g_bConfined = false; }

bool CQtServices::IsConfined() { return g_bConfined; }

bool CQtServices::Confine(QPoint& global) {
    if (!g_bConfined) return false;
    // The rectangle's right and bottom edges lie just outside it.
    const int right = std::max(g_rcConfine.left, g_rcConfine.right - 1);
    // With left 100 and right 200, x may run from 100 to 199. The max keeps the range valid for
    // std::clamp when the rectangle is empty: left and right both 100 give an upper bound of 100,
    // not 99.
    const int bottom = std::max(g_rcConfine.top, g_rcConfine.bottom - 1);
    const QPoint inside(std::clamp(global.x(), g_rcConfine.left, right), std::clamp(global.y(), g_rcConfine.top, bottom));
    if (inside == global) return false;
    global = inside;
    // The corrected position passes the test above, so a move event caused by this call brings no
    // further correction.
    QCursor::setPos(inside);
    return true;
}

// Blocks until the menu closes and returns the id stored by AddItems, or 0 if the menu was
// dismissed. A command with id 0 could not be told from a dismissal.
unsigned CQtServices::TrackPopupMenu(const MenuResource& popup, POINT screen, CWnd* owner) {
    QMenu menu(CQtWindowHost::ParentFor(owner));
    AddItems(menu, popup.items);
    QAction* picked = menu.exec(QPoint(screen.x, screen.y));
    return picked ? picked->data().toUInt() : 0;
}

// `chosen` is written only when the dialog is accepted; after a cancel it keeps the caller's
// value.
bool CQtServices::ChooseColor(CWnd* owner, COLORREF initial, COLORREF& chosen) {
    const QColor start(GetRValue(initial), GetGValue(initial), GetBValue(initial));
    QColorDialog dialog(start, CQtWindowHost::ParentFor(owner));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QColor c = dialog.selectedColor();
    chosen = RGB(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
    return true;
}

namespace {

/// Clipboard content whose forms with a maker are made when a program first asks.
class CLazyMimeData : public QMimeData {
public:
    // Holds its own list of the forms, since the clipboard may ask for them long after SetData has
    // returned.
    explicit CLazyMimeData(std::vector<ClipboardForm> forms) : m_forms(std::move(forms)) {}

    // Names the types without touching the bytes, so a program that only looks at what is on offer
    // does not cause a form to be made.
    QStringList formats() const override {
        QStringList types;
        for (const ClipboardForm& form : m_forms) types << QString::fromStdString(form.mimeType);
        return types;
    }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override {
        for (ClipboardForm& form : m_forms)
            if (QString::fromStdString(form.mimeType) == type) {
                // This is the point where a form's content is requested. The QByteArray then takes
                // a copy of it.
                const std::vector<std::uint8_t>& bytes = form.Bytes();
                return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
            }
        return QVariant();
    }

private:
    // Mutable because Qt declares retrieveData const, while the forms are used there through
    // non-const references.
    mutable std::vector<ClipboardForm> m_forms;
};

}  // namespace

void CQtServices::SetData(const std::vector<ClipboardForm>& forms) {
    // The clipboard takes the data over.
    QGuiApplication::clipboard()->setMimeData(new CLazyMimeData(forms));
}

// `bytes` changes only when the result is `taken`. A payload of exactly maxBytes is still
// accepted; one byte more is tooLarge.
ClipboardRead CQtServices::GetData(const std::string& mimeType, std::vector<std::uint8_t>& bytes,
                                   std::size_t maxBytes) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    const QString type = QString::fromStdString(mimeType);
    if (!data || !data->hasFormat(type)) return ClipboardRead::none;
    // The toolkit hands a payload over whole; the size is checked before our own copy of
    // it, which is what would hold it a second time while the shapes are made.
    const QByteArray raw = data->data(type);
    if (std::size_t(raw.size()) > maxBytes) return ClipboardRead::tooLarge;
    bytes.assign(raw.begin(), raw.end());
    return ClipboardRead::taken;
}

bool CQtServices::HasData(const std::string& mimeType) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasFormat(QString::fromStdString(mimeType));
}

bool CQtServices::OwnsData() { return QGuiApplication::clipboard()->ownsClipboard(); }
bool CQtServices::GetSaveFileName(CWnd* owner, const std::string& title, const std::vector<FileFilter>& filters,
                                  const std::string& suggested, std::string& chosen, int& filter) {
    QFileDialog dialog(CQtWindowHost::ParentFor(owner), QString::fromStdString(title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList names;
    for (const FileFilter& f : filters)
        names << QStringLiteral("%1 (*.%2)").arg(QString::fromStdString(f.label), QString::fromStdString(f.extension));
    dialog.setNameFilters(names);
    if (!suggested.empty()) dialog.selectFile(QString::fromStdString(suggested));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    chosen = dialog.selectedFiles().front().toStdString();
    // The index counts in the order of `filters`. A filter text that is not found gives -1, which
    // is raised to 0, the first filter.
    filter = std::max(0, int(names.indexOf(dialog.selectedNameFilter())));
    return true;
}
