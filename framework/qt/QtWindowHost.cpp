#include "framework/qt/QtWindowHost.h"

#include <QApplication>

POINT CQtWindowHost::ClientToScreen(POINT client) const {
    if (!m_pWidget) return client;
    const QPoint p = m_pWidget->mapToGlobal(QPoint(client.x, client.y));
    return POINT{p.x(), p.y()};
}

void CQtWindowHost::Show() {
    if (m_pWidget) m_pWidget->show();
}

bool CQtWindowHost::IsVisible() const { return m_pWidget && m_pWidget->isVisible(); }

void CQtWindowHost::Invalidate() {
    if (m_pWidget) m_pWidget->update();
}

void CQtWindowHost::SetScrollInfo(int bar, const SCROLLINFO& info) {
    if (m_scrollHandler) m_scrollHandler(bar, info);
}

QWidget* CQtWindowHost::WidgetOf(const CWnd* wnd) {
    if (!wnd) return nullptr;
    auto* host = dynamic_cast<CQtWindowHost*>(wnd->GetHost());
    return host ? host->Widget() : nullptr;
}

QWidget* CQtWindowHost::ParentFor(const CWnd* owner) {
    if (QWidget* w = WidgetOf(owner)) return w->window();
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}
