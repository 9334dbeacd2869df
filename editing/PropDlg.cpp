#include "editing/PropDlg.h"

#include "resources/ResourceIds.h"
#include "shapes/Shape.h"

namespace {

constexpr std::int32_t kMinAngle = 0;
constexpr std::int32_t kMaxAngle = 360;
constexpr float kMinLineWidth = 1.0f;
constexpr float kMaxLineWidth = 5.0f;
constexpr std::int32_t kMinBoxSize = 1;
constexpr std::int32_t kMaxBoxSize = 2000;
constexpr int kNoSelection = -1;

/// A size box: 1 to 2000, except that a box opened on a flat extent may keep its 0.
void ValidateSize(CDataExchange* pDX, std::int32_t value, bool mayStayZero) {
    if (mayStayZero && value == 0) return;
    DDV_MinMaxInt(pDX, value, kMinBoxSize, kMaxBoxSize);
}

}  // namespace

CPropDlg::CPropDlg(CWnd* parent) : CDialog(IDD_PROPERTIES, parent) {}

bool CPropDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_comboFillStyle.SetCurSel(m_nFillStyle);
    OnFillStyleChange();
    if (!m_bWidthBoxEnabled) {
        EnableItem(IDC_WIDTH_LABEL, false);
        EnableItem(IDC_WIDTH, false);
    }
    if (!m_bHeightBoxEnabled) {
        EnableItem(IDC_HEIGHT_LABEL, false);
        EnableItem(IDC_HEIGHT, false);
    }
    UpdateData(false);
    return true;
}

void CPropDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ANGLE, m_nAngle);
    DDV_MinMaxInt(pDX, m_nAngle, kMinAngle, kMaxAngle);
    DDX_Control(pDX, IDC_FILL_STYLE, m_comboFillStyle);
    DDX_Text(pDX, IDC_LINE_WIDTH, m_fLineWidth);
    DDV_MinMaxFloat(pDX, m_fLineWidth, kMinLineWidth, kMaxLineWidth);
    DDX_Text(pDX, IDC_WIDTH, m_nWidthBox);
    ValidateSize(pDX, m_nWidthBox, m_bWidthBoxMayStayZero);
    DDX_Text(pDX, IDC_HEIGHT, m_nHeightBox);
    ValidateSize(pDX, m_nHeightBox, m_bHeightBoxMayStayZero);
    DDX_Text(pDX, IDC_WIDTH_LABEL, m_strWidthLabel);
}

void CPropDlg::OnCommand(unsigned id, unsigned code) {
    if (id == IDC_BORDER_COLOR && code == BN_CLICKED) OnBorderColorChoose();
    else if (id == IDC_FILL_COLOR && code == BN_CLICKED) OnFillColorChoose();
    else if (id == IDC_FILL_STYLE && code == CBN_SELCHANGE) OnFillStyleChange();
    else CDialog::OnCommand(id, code);
}

void CPropDlg::OnBorderColorChoose() {
    CColorDialog chooser(m_crBorder, this);
    if (chooser.DoModal() != IDOK) return;
    m_crBorder = chooser.GetColor();
    m_bBorderColorChosen = true;
}

void CPropDlg::OnFillColorChoose() {
    CColorDialog chooser(m_crFill, this);
    if (chooser.DoModal() != IDOK) return;
    m_crFill = chooser.GetColor();
    m_bFillColorChosen = true;
}

void CPropDlg::OnFillStyleChange() {
    const int index = m_comboFillStyle.GetCurSel();
    // No entry chosen (a style the list does not have): the shape's style is kept, so
    // OK cannot write a style that does not exist.
    if (index == kNoSelection) return;
    m_nFillStyle = index;
    const bool solid = index == FILL_SOLID;
    const bool texture = index == FILL_TEXTURE;
    // The pattern is tinted with the fill colour. No texture can be stored in the file yet,
    // so there is none to choose.
    EnableItem(IDC_FILL_COLOR_LABEL, solid || texture);
    EnableItem(IDC_FILL_COLOR, solid || texture);
    EnableItem(IDC_TEXTURE_LABEL, false);
    EnableItem(IDC_TEXTURE, false);
}
