#pragma once
// Modal dialogs as a model of their controls. The dialog's logic (data exchange,
// validation, enabling) works on the model; the platform's runner shows real widgets
// built from the dialog template and keeps them and the model in step through
// IDialogSite; tests run dialogs with a scripted runner that edits the model.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/core/Services.h"
#include "framework/core/Wnd.h"

class CDialog;

enum : unsigned { BN_CLICKED = 0, CBN_SELCHANGE = 1 };

/// The state of one control.
struct CDlgItem {
    std::string text;                ///< edit text, label or button caption
    bool enabled = true;
    std::vector<std::string> items;  ///< combo box entries, in display order
    int curSel = -1;                 ///< combo box selection, -1 for none
    bool hasSwatch = false;          ///< a button that shows a colour beside its caption
    COLORREF swatch = 0;
};

/// The platform side of a running dialog; told whenever the logic changes a control.
struct IDialogSite {
    virtual ~IDialogSite() = default;
    virtual void OnItemChanged(unsigned id) = 0;
    virtual void OnFocusItem(unsigned id) = 0;
};

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    /// Ends the exchange: shows nothing itself, keeps the failing control for the focus.
    void Fail(unsigned id, const std::string& message);

    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
    bool m_bFailed = false;       ///< sticky: every exchange after a failure does nothing
    unsigned m_idLastControl = 0;  ///< the control of the last exchange, for range checks
    unsigned m_idFailed = 0;
    std::string m_strMessage;
};

/// Integer, float and text exchange with a control, and the range checks that follow
/// them. A failure shows the framework's message titled "Zarvo", puts the focus on the
/// control and keeps the dialog open.
void DDX_Text(CDataExchange* pDX, unsigned id, std::int32_t& value);
void DDX_Text(CDataExchange* pDX, unsigned id, float& value);
void DDX_Text(CDataExchange* pDX, unsigned id, std::string& value);
void DDV_MinMaxInt(CDataExchange* pDX, std::int32_t value, std::int32_t minVal, std::int32_t maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, float value, float minVal, float maxVal);

class CComboBox {
public:
    void Attach(CDialog* dialog, unsigned id) { m_pDialog = dialog; m_nID = id; }
    bool IsAttached() const { return m_pDialog != nullptr; }
    int GetCurSel() const;
    int SetCurSel(int index);  ///< returns the index, or -1 (CB_ERR) when out of range
    int GetCount() const;

private:
    CDialog* m_pDialog = nullptr;
    unsigned m_nID = 0;
};
void DDX_Control(CDataExchange* pDX, unsigned id, CComboBox& control);

class CDialog : public CWnd {
public:
    /// The controls start as the template `templateId` of the resources describes them.
    explicit CDialog(unsigned templateId, CWnd* parent = nullptr);
    ~CDialog() override = default;

    unsigned GetTemplateId() const { return m_nIDTemplate; }
    CWnd* GetParent() const { return m_pParent; }

    /// Runs the dialog through the dialog service; IDOK or IDCANCEL.
    virtual int DoModal();

    /// Base: fills the controls from the members; true lets the focus go to the first
    /// tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange* /*pDX*/) {}
    /// Base: validates and takes the values (UpdateData(true)); closes with IDOK only
    /// when every exchange passed.
    virtual void OnOK();
    virtual void OnCancel();
    /// A button click or combo notification; IDOK and IDCANCEL go to OnOK and OnCancel.
    virtual void OnCommand(unsigned id, unsigned code);

    /// Fills the controls (false) or reads and validates them (true).
    bool UpdateData(bool saveAndValidate = true);
    void EndDialog(int result);
    bool IsEnded() const { return m_bEnded; }
    int GetResult() const { return m_nResult; }

    // The control model.
    bool HasItem(unsigned id) const { return m_items.count(id) != 0; }
    CDlgItem& Item(unsigned id);
    const std::map<unsigned, CDlgItem>& Items() const { return m_items; }
    void SetDlgItemText(unsigned id, const std::string& text);
    std::string GetDlgItemText(unsigned id) const;
    void EnableItem(unsigned id, bool enable);
    /// Makes button `id` show `color`, as colour choosers' buttons do.
    void SetItemSwatch(unsigned id, COLORREF color);
    bool IsItemEnabled(unsigned id) const;
    void SetComboSel(unsigned id, int index);
    void SetFocusItem(unsigned id);
    unsigned GetFocusItem() const { return m_nFocusId; }

    void SetSite(IDialogSite* site) { m_pSite = site; }

private:
    void Changed(unsigned id);

    unsigned m_nIDTemplate;
    CWnd* m_pParent;
    std::map<unsigned, CDlgItem> m_items;
    unsigned m_nFocusId = 0;
    IDialogSite* m_pSite = nullptr;
    bool m_bEnded = false;
    int m_nResult = IDCANCEL;
};

/// The framework's colour chooser: opens at an initial colour, yields the chosen one.
class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, CWnd* parent = nullptr) : m_cr(initial), m_pParent(parent) {}
    int DoModal();
    COLORREF GetColor() const { return m_cr; }

private:
    COLORREF m_cr;
    CWnd* m_pParent;
};
