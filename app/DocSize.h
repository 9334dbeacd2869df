#pragma once
#include <cstdint>

#include "framework/core/Dialog.h"

/// "Enter Document Size": the canvas size of the next new drawing, 1 to 2048 each way.
class CDocSize : public CDialog {
public:
    explicit CDocSize(CWnd* parent = nullptr);
    /// Names the sizes the fields take, under them.
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::int32_t m_nDocHeight = 480;
    std::int32_t m_nDocWidth = 640;
};
