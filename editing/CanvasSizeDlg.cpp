/*
 * Edits a canvas width and height that the caller fills in beforehand and reads back after OK.
 */
#include "editing/CanvasSizeDlg.h"

#include "document/ZarvoDoc.h"
#include "resources/ResourceIds.h"

std::string CanvasSizeRangeText() {
    // DoDataExchange checks against these same constants, so the hint and the accepted range
    // change together.
    return "Width and height: " + std::to_string(kMinCanvasSize) + " to " + std::to_string(kMaxCanvasSize) +
           " pixels.";
}

CCanvasSizeDlg::CCanvasSizeDlg(CWnd* parent) : CDialog(IDD_CANVAS_SIZE, parent) {}

bool CCanvasSizeDlg::OnInitDialog() {
    SetDlgItemText(IDC_CANVAS_RANGE_LABEL, CanvasSizeRangeText());
    return CDialog::OnInitDialog();
}

void CCanvasSizeDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_CANVAS_WIDTH, m_nWidth);
    // Must follow the width's transfer, so that the number typed is what gets checked.
    DDV_MinMaxInt(pDX, m_nWidth, kMinCanvasSize, kMaxCanvasSize);
    DDX_Text(pDX, IDC_CANVAS_HEIGHT, m_nHeight);
    DDV_MinMaxInt(pDX, m_nHeight, kMinCanvasSize, kMaxCanvasSize);
}
