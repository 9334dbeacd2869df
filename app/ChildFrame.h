#pragma once
#include "framework/qt/MDIChildWnd.h"

/// The document window: 800 x 600 whatever the canvas size, captioned "Hola" until the
/// document's title replaces it. It answers File > Export for its document.
class CChildFrame : public CMDIChildWnd {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    CChildFrame();
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    /// The printed page shows the drawing's image, whatever the window shows: no handles,
    /// and a transparent background is the paper's white.
    QImage PageImage() override;
    QImage PageImageAtSize(QSize pixels) override;
    void OnFileExport();
    /// File > Import...: the shapes of an SVG file join the drawing, selected, as one step.
    void OnFileImport();
};
