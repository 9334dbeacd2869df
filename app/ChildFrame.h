#pragma once
#include "framework/qt/MDIChildWnd.h"

/// The document window: 800 x 600 whatever the canvas size, captioned "Hola" until the
/// document's title replaces it.
class CChildFrame : public CMDIChildWnd {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    bool PreCreateWindow(CREATESTRUCT& cs) override;
    /// The printed page shows the whole canvas, however much of it the window shows.
    QImage PageImage() override;
};
