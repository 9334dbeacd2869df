#pragma once
#include <cstdint>

#include "document/DrawingGrid.h"
#include "framework/core/Dialog.h"

/// "Grid Spacing": the distance between the drawing's grid lines, in canvas pixels.
class CGridSpacingDlg : public CDialog {
public:
    explicit CGridSpacingDlg(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    std::int32_t m_nSpacing = kDefaultGridSpacing;
};
