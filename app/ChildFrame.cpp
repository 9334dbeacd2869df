#include "app/ChildFrame.h"

#include "document/ZarvoDoc.h"
#include "framework/qt/ViewWidget.h"

bool CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
    cs.lpszName = "Hola";
    cs.cx = kWidth;
    cs.cy = kHeight;
    return CMDIChildWnd::PreCreateWindow(cs);
}

QImage CChildFrame::PageImage() {
    const auto* doc = dynamic_cast<const CZarvoDoc*>(GetActiveDocument());
    if (!doc || !ViewWidget()) return CMDIChildWnd::PageImage();
    // With a client area the size of the canvas, the centred canvas fills it exactly.
    return ViewWidget()->RenderAtSize(QSize(doc->m_nWidth, doc->m_nHeight));
}
