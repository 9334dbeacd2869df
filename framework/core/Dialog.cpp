/*
 * Keeps the state of a dialog as a table of items keyed by control id, and copies values between
 * that table and the program's variables. UpdateData starts each pass: it hands one CDataExchange
 * to DoDataExchange, whose DDX and DDV calls share its direction, last control and first failure.
 * Setters change the table first and then tell m_pSite, if there is one. A DDV check must directly
 * follow the DDX call of its control, because it blames whichever control was exchanged last.
 */
#include "framework/core/Dialog.h"

#include <cfloat>
#include <charconv>
#include <cstdio>
#include <limits>
#include <system_error>

#include "resources/Resources.h"

namespace {

/// Controls without a number (plain labels) share this id; the logic never addresses them.
constexpr unsigned kStaticControlId = 0xFFFF;
constexpr int kComboError = -1;
constexpr std::size_t kNumberTextSize = 64;

constexpr const char* kMsgWholeNumber = "Please enter a whole number.";
constexpr const char* kMsgNumber = "Please enter a number.";

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// The text without the spaces around it.
std::string_view Trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    // The view points into `text`, which must outlive it. Text of nothing but spaces gives an
    // empty view.
    return std::string_view(text).substr(begin, end - begin);
}

/// Optional spaces and sign, decimal digits, and a value that fits int32.
bool ParseInt32(const std::string& text, std::int32_t& value) {
    std::string_view s = Trimmed(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Catches both an empty box and a sign with nothing after it.
    if (s.empty()) return false;
    constexpr std::int64_t kLimitPositive = std::numeric_limits<std::int32_t>::max();
    // Widened before it is negated, because 2147483648 does not fit in an int32.
    constexpr std::int64_t kLimitNegative = -std::int64_t(std::numeric_limits<std::int32_t>::min());
    const std::int64_t limit = negative ? kLimitNegative : kLimitPositive;
    constexpr int kBase = 10;
    std::int64_t magnitude = 0;
    for (char c : s) {
        if (!IsDigit(c)) return false;
        magnitude = magnitude * kBase + (c - '0');
        // Checking after every digit keeps the magnitude small enough that the next step cannot
        // overflow 64 bits, however long the text. "2147483648" is refused at its last digit,
        // while "-2147483648" is accepted.
        if (magnitude > limit) return false;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

/// A full decimal number: optional sign, digits with an optional point (at least one
/// digit), an optional exponent; nothing else, and within the range of a float.
bool ParseFloat(const std::string& text, float& value) {
    std::string_view s = Trimmed(text);
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a plus. Only one is
    // removed, so "+-5" fails for want of a digit.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // The form is checked before from_chars sees it, since from_chars would also accept words such
    // as "inf" and "nan".
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) { ++i; ++digits; }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) { ++i; ++digits; }
    }
    // Digits on either side of the point count together, so "5." and ".5" pass and "." does not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) { ++i; ++expDigits; }
        // An exponent needs a digit of its own: "1e" and "1e+" are refused.
        if (expDigits == 0) return false;
    }
    if (i != s.size()) return false;
    double d = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // The form is right by now, so this catches a value that does not fit a double, such as 1e999.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    // The sign is already off, so one comparison covers both ends of the range. It must precede
    // the cast, which is undefined for a value beyond the float range.
    if (d > FLT_MAX) return false;
    value = static_cast<float>(negative ? -d : d);
    return true;
}

std::string FormatFloat(double value) {
    char buffer[kNumberTextSize];
    // Rounds to six significant digits, so 1234567 becomes "1.23457e+06". It serves for the limits
    // in messages; values in boxes use FormatExactFloat.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

/// The shortest text that reads back as exactly `value`, so confirming a dialog without
/// touching a box gives back the very value it showed.
std::string FormatExactFloat(float value) {
    char buffer[kNumberTextSize];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return FormatFloat(value);
    // to_chars writes no terminating zero, so the string is built from the two ends.
    return std::string(buffer, end);
}

}  // namespace

void CDataExchange::Fail(unsigned id, const std::string& message) {
    // Only the first failure is kept, so the message and the focus belong to the same control.
    if (m_bFailed) return;
    m_bFailed = true;
    m_idFailed = id;
    m_strMessage = message;
}

void DDX_Text(CDataExchange* pDX, unsigned id, std::int32_t& value) {
    if (pDX->m_bFailed) return;
    pDX->m_idLastControl = id;
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlgWnd->SetDlgItemText(id, std::to_string(value));
        return;
    }
    // Parsed into a local, so text that is no number leaves the caller's value as it was.
    std::int32_t parsed = 0;
    if (!ParseInt32(pDX->m_pDlgWnd->GetDlgItemText(id), parsed)) {
        pDX->Fail(id, kMsgWholeNumber);
        return;
    }
    value = parsed;
}

void DDX_Text(CDataExchange* pDX, unsigned id, float& value) {
    if (pDX->m_bFailed) return;
    pDX->m_idLastControl = id;
    if (!pDX->m_bSaveAndValidate) {
        pDX->m_pDlgWnd->SetDlgItemText(id, FormatExactFloat(value));
        return;
    }
    float parsed = 0.0f;
    if (!ParseFloat(pDX->m_pDlgWnd->GetDlgItemText(id), parsed)) {
        pDX->Fail(id, kMsgNumber);
        return;
    }
    value = parsed;
}

void DDX_Text(CDataExchange* pDX, unsigned id, std::string& value) {
    if (pDX->m_bFailed) return;
    pDX->m_idLastControl = id;
    // Any text is acceptable here, so this exchange cannot fail by itself.
    if (pDX->m_bSaveAndValidate) value = pDX->m_pDlgWnd->GetDlgItemText(id);
    else pDX->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDV_MinMaxInt(CDataExchange* pDX, std::int32_t value, std::int32_t minVal, std::int32_t maxVal) {
    // Limits apply only to what the user entered; a value on its way to the control is shown even
    // when it is out of range. On saving, DDX_Text has already stored the number, so a refused one
    // remains in the variable.
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate) return;
    if (value < minVal || value > maxVal)
        pDX->Fail(pDX->m_idLastControl, "Please enter a whole number from " + std::to_string(minVal) + " to " +
                                            std::to_string(maxVal) + ".");
}

void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal) {
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate) return;
    // The negated test also refuses a NaN, which would slip through `value < minVal || value >
    // maxVal`.
    if (!(value >= minVal && value <= maxVal))
        pDX->Fail(pDX->m_idLastControl,
                  "Please enter a number from " + FormatFloat(minVal) + " to " + FormatFloat(maxVal) + ".");
}

int CComboBox::GetCurSel() const {
    if (!m_pDialog) return kComboError;
    const auto& items = m_pDialog->Items();
    const auto found = items.find(m_nID);
    return found == items.end() ? kComboError : found->second.curSel;
}

int CComboBox::SetCurSel(int index) {
    if (!m_pDialog) return kComboError;
    // Like the platform's combo box: an index out of range clears the selection.
    const bool valid = index >= 0 && index < GetCount();
    // An invalid index is still passed on, as -1, so the site hears that the selection was
    // cleared. With three entries, index 3 does this.
    m_pDialog->SetComboSel(m_nID, valid ? index : kComboError);
    return valid ? index : kComboError;
}

int CComboBox::GetCount() const {
    if (!m_pDialog) return 0;
    const auto& items = m_pDialog->Items();
    const auto found = items.find(m_nID);
    return found == items.end() ? 0 : static_cast<int>(found->second.items.size());
}

void DDX_Control(CDataExchange* pDX, unsigned id, CComboBox& control) {
    if (pDX->m_bFailed) return;
    pDX->m_idLastControl = id;
    // The exchange runs again on every UpdateData, so a control that is already attached is left
    // alone.
    if (!control.IsAttached()) control.Attach(pDX->m_pDlgWnd, id);
}

CDialog::CDialog(unsigned templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParent(parent) {
    const DialogTemplate* dialogTemplate = FindDialog(templateId);
    // An unknown template leaves a dialog without items rather than failing the construction.
    if (!dialogTemplate) return;
    for (const DialogControl& control : dialogTemplate->controls) {
        // Labels share one id and would overwrite each other in the table.
        if (control.id == kStaticControlId) continue;
        CDlgItem& item = m_items[control.id];
        item.text = control.text;
        item.enabled = !control.disabled;
        item.items = control.items;
    }
}

int CDialog::DoModal() {
    // Both fields are reset on each run, so the same object can be shown again. The result stays
    // IDCANCEL until EndDialog sets another.
    m_bEnded = false;
    m_nResult = IDCANCEL;
    return AfxServices().dialogs->RunModal(*this);
}

bool CDialog::OnInitDialog() {
    // Comes before the search for the focus, so that an item disabled during the exchange is
    // passed over.
    UpdateData(false);
    // The tab order is the template's order; the focus goes to its first usable stop.
    if (const DialogTemplate* dialogTemplate = FindDialog(m_nIDTemplate)) {
        for (const DialogControl& control : dialogTemplate->controls) {
            if (control.tabStop && control.id != kStaticControlId && IsItemEnabled(control.id)) {
                SetFocusItem(control.id);
                break;
            }
        }
    }
    return true;
}

void CDialog::OnOK() {
    // When a check fails the dialog stays open, and UpdateData has already told the user why.
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnCommand(unsigned id, unsigned code) {
    // Notifications other than clicks are ignored, even from the OK and Cancel buttons.
    if (code != BN_CLICKED) return;
    if (id == static_cast<unsigned>(IDOK)) OnOK();
    else if (id == static_cast<unsigned>(IDCANCEL)) OnCancel();
}

bool CDialog::UpdateData(bool saveAndValidate) {
    // Every pass gets a fresh exchange, so a failure from the last attempt does not block this
    // one.
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    if (!dx.m_bFailed) return true;
    AfxMessageBox(dx.m_strMessage, MB_OK | MB_ICONWARNING);
    // After the message the focus goes to the refused control, so the user can correct it
    // directly.
    SetFocusItem(dx.m_idFailed);
    return false;
}

void CDialog::EndDialog(int result) {
    // This only records the end and the result; nothing is closed here.
    m_bEnded = true;
    m_nResult = result;
}

// An unknown id gets a new entry, and changes made through the reference do not reach the site.
CDlgItem& CDialog::Item(unsigned id) { return m_items[id]; }

void CDialog::SetDlgItemText(unsigned id, const std::string& text) {
    // Stored before the notice goes out, so a site that reads the item back sees the new text.
    m_items[id].text = text;
    Changed(id);
}

std::string CDialog::GetDlgItemText(unsigned id) const {
    const auto found = m_items.find(id);
    return found == m_items.end() ? std::string() : found->second.text;
}

void CDialog::EnableItem(unsigned id, bool enable) {
    m_items[id].enabled = enable;
    Changed(id);
}

void CDialog::SetItemSwatch(unsigned id, COLORREF color) {
    m_items[id].hasSwatch = true;
    m_items[id].swatch = color;
    Changed(id);
}

bool CDialog::IsItemEnabled(unsigned id) const {
    const auto found = m_items.find(id);
    // An id without an item counts as disabled, and asking does not create one.
    return found != m_items.end() && found->second.enabled;
}

void CDialog::SetComboSel(unsigned id, int index) {
    // The index is stored unchecked; the range test is in CComboBox::SetCurSel.
    m_items[id].curSel = index;
    Changed(id);
}

void CDialog::SetFocusItem(unsigned id) {
    // The id is remembered even without a site to tell.
    m_nFocusId = id;
    if (m_pSite) m_pSite->OnFocusItem(id);
}

void CDialog::Changed(unsigned id) {
    if (m_pSite) m_pSite->OnItemChanged(id);
}

int CColorDialog::DoModal() {
    // The service writes to a separate variable, so m_cr changes only when the user confirms a
    // colour.
    COLORREF chosen = m_cr;
    if (!AfxServices().colorDialog->ChooseColor(m_pParent, m_cr, chosen)) return IDCANCEL;
    m_cr = chosen;
    return IDOK;
}
