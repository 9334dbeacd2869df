#pragma once
#include <cstdint>
#include <string>

#include "framework/core/Dialog.h"

/// The line under a canvas size's fields that names the sizes they take.
std::string CanvasSizeRangeText();

/// "Canvas Size": the width and height of the open drawing's canvas, 1 to 2048 each way.
class CCanvasSizeDlg : public CDialog {
public:
    explicit CCanvasSizeDlg(CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
};
