#include "app/ChildFrame.h"

#include "document/ZarvoDoc.h"
#include "framework/qt/ViewWidget.h"
#include "view/ZarvoView.h"

bool CChildFrame::PreCreateWindow(CREATESTRUCT& cs) {
    cs.lpszName = "Hola";
    cs.cx = kWidth;
    cs.cy = kHeight;
    return CMDIChildWnd::PreCreateWindow(cs);
}

QImage CChildFrame::PageImage() {
    const auto* doc = dynamic_cast<const CZarvoDoc*>(GetActiveDocument());
    if (!doc || !ViewWidget()) return CMDIChildWnd::PageImage();
    // With a client area the size of the canvas, the centred canvas fills it exactly; at
    // 100 %, whatever the window's zoom, which is put back afterwards.
    auto* view = dynamic_cast<CZarvoView*>(GetActiveView());
    if (!view) return ViewWidget()->RenderAtSize(QSize(doc->m_nWidth, doc->m_nHeight));
    const CZarvoView::CViewport shown = view->GetViewport();
    view->SetViewport(CZarvoView::CViewport{});
    QImage page = ViewWidget()->RenderAtSize(QSize(doc->m_nWidth, doc->m_nHeight));
    view->SetViewport(shown);
    return page;
}
