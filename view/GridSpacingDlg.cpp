/*
 * Exchanges the spacing field with m_nSpacing first, so that the range check sees the new value.
 */
#include "view/GridSpacingDlg.h"

#include "resources/ResourceIds.h"

CGridSpacingDlg::CGridSpacingDlg(CWnd* parent) : CDialog(IDD_GRID_SPACING, parent) {}

void CGridSpacingDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_GRID_SPACING, m_nSpacing);
    DDV_MinMaxInt(pDX, m_nSpacing, kMinGridSpacing, kMaxGridSpacing);
}
