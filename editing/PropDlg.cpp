#include "editing/PropDlg.h"

#include "document/ZarvoDoc.h"
#include "resources/ResourceIds.h"
#include "shapes/Shape.h"

namespace {

constexpr std::int32_t kMinAngle = 0;
constexpr std::int32_t kMaxAngle = 360;
constexpr float kMinLineWidth = 1.0f;
constexpr float kMaxLineWidth = 5.0f;
constexpr std::int32_t kMinBoxSize = 1;
/// A shape may be as large as the largest canvas.
constexpr std::int32_t kMaxBoxSize = kMaxCanvasSize;
constexpr int kNoSelection = -1;

/// A size box: 1 to kMaxBoxSize, except that a box opened on a flat extent may keep its 0.
void ValidateSize(CDataExchange* pDX, std::int32_t value, bool mayStayZero) {
    if (mayStayZero && value == 0) return;
    DDV_MinMaxInt(pDX, value, kMinBoxSize, kMaxBoxSize);
}

}  // namespace

CPropDlg::CPropDlg(CWnd* parent) : CDialog(IDD_PROPERTIES, parent) {}

bool CPropDlg::KindHasFill(std::int32_t kind) { return kind != SHAPE_LINE && kind != SHAPE_POLYLINE; }

bool CPropDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_comboFillStyle.SetCurSel(m_nFillStyle);
    OnFillStyleChange();
    for (unsigned id : {IDC_FILL_STYLE_LABEL, IDC_FILL_STYLE, IDC_FILL_COLOR_LABEL, IDC_FILL_COLOR})
        if (!m_bFillEnabled) EnableItem(id, false);
    SetItemSwatch(IDC_BORDER_COLOR, m_crBorder);
    SetItemSwatch(IDC_FILL_COLOR, m_crFill);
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
    SetItemSwatch(IDC_BORDER_COLOR, m_crBorder);
}

void CPropDlg::OnFillColorChoose() {
    CColorDialog chooser(m_crFill, this);
    if (chooser.DoModal() != IDOK) return;
    m_crFill = chooser.GetColor();
    m_bFillColorChosen = true;
    SetItemSwatch(IDC_FILL_COLOR, m_crFill);
}

void CPropDlg::OnFillStyleChange() {
    const int index = m_comboFillStyle.GetCurSel();
    // No entry chosen (a style the list does not have): the shape's style is kept, so
    // OK cannot write a style that does not exist.
    if (index == kNoSelection) return;
    m_nFillStyle = index;
    // The pattern is tinted with the fill colour, as a solid fill is coloured by it.
    const bool coloured = m_bFillEnabled && (index == FILL_SOLID || index == FILL_TEXTURE);
    EnableItem(IDC_FILL_COLOR_LABEL, coloured);
    EnableItem(IDC_FILL_COLOR, coloured);
}
