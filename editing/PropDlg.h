#pragma once
#include <cstdint>
#include <string>

#include "framework/core/Dialog.h"

/// The Properties dialog: angle, outline width, size or line length, colours and fill style.
class CPropDlg : public CDialog {
public:
    explicit CPropDlg(CWnd* parent = nullptr);

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCommand(unsigned id, unsigned code) override;

    void OnBorderColorChoose();
    void OnFillColorChoose();
    void OnFillStyleChange();

    /// Whether shapes of `kind` have an inside to fill: lines and polylines have none,
    /// and keep their style whatever is set.
    static bool KindHasFill(std::int32_t kind);

    CComboBox m_comboFillStyle;
    std::int32_t m_nAngle = 0;
    std::int32_t m_nFillStyle = 0;
    COLORREF m_crBorder = 0;
    COLORREF m_crFill = 0;
    float m_fLineWidth = 0.0f;
    std::int32_t m_nWidthBox = 0;
    std::int32_t m_nHeightBox = 0;
    /// False when no shape the dialog is about can be filled: the fill style and colour
    /// stay grey.
    bool m_bFillEnabled = true;
    bool m_bWidthBoxEnabled = true;
    bool m_bHeightBoxEnabled = true;
    std::string m_strWidthLabel = "Width:";
    /// The shape has no extent on that axis (its size truncates to 0): the box shows the
    /// true 0 and accepts it unchanged; any other entry must be a valid size.
    bool m_bWidthBoxMayStayZero = false;
    bool m_bHeightBoxMayStayZero = false;
    /// The user picked a colour (even the one shown): with several shapes selected, that
    /// colour goes to all of them.
    bool m_bBorderColorChosen = false;
    bool m_bFillColorChosen = false;
};
