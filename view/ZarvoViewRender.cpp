// Placeholder bodies until the render pass lands.
#include "view/ZarvoView.h"

bool CZarvoView::RenderScene() { return true; }
bool CZarvoView::InitGL() { return false; }
bool CZarvoView::ReleaseGL() { return true; }
void CZarvoView::SetupProjection(int, int) {}
void CZarvoView::DrawBackground() {}
void CZarvoView::OnDraw() { RenderScene(); }
bool CZarvoView::OnEraseBkgnd() { return true; }
void CZarvoView::OnSize(unsigned, int cx, int cy) { m_rcClient.right = cx; m_rcClient.bottom = cy; }
