/*
 * Asks for a canvas size: the dialog shows the permitted range, and its data exchange ties the
 * height and width fields to the members.
 */
#include "app/DocSize.h"

#include <string>

#include "document/ZarvoDoc.h"
#include "editing/CanvasSizeDlg.h"
#include "resources/ResourceIds.h"

CDocSize::CDocSize(CWnd* parent) : CDialog(IDD_DOCSIZE, parent) {}

bool CDocSize::OnInitDialog() {
    SetDlgItemText(IDC_DOC_RANGE_LABEL, CanvasSizeRangeText());
    return CDialog::OnInitDialog();
}

void CDocSize::DoDataExchange(CDataExchange* pDX) {
    // Height first: with both fields wrong, the user hears about the height.
    DDX_Text(pDX, IDC_DOC_HEIGHT, m_nDocHeight);
    // The check runs right after its own field's exchange, so it sees the value just read.
    DDV_MinMaxInt(pDX, m_nDocHeight, kMinCanvasSize, kMaxCanvasSize);
    DDX_Text(pDX, IDC_DOC_WIDTH, m_nDocWidth);
    DDV_MinMaxInt(pDX, m_nDocWidth, kMinCanvasSize, kMaxCanvasSize);
}
