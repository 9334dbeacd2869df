/*
 * Forwards the window calls of the framework to a Qt widget. The widget may be absent, so each use
 * tests the pointer first and otherwise does nothing or returns a neutral value. Scroll bars and
 * pictures go to the handlers that were set.
 */
#include "framework/qt/QtWindowHost.h"

#include <cstring>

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

bool CQtWindowHost::PictureAtSize(int width, int height, std::vector<std::uint8_t>& rgba) {
    // On failure `rgba` is left as it was.
    if (!m_pictureMaker || width <= 0 || height <= 0) return false;
    const QImage picture = m_pictureMaker(QSize(width, height)).convertToFormat(QImage::Format_RGBA8888);
    // Also catches a null picture from the maker, whose size is 0 x 0.
    if (picture.size() != QSize(width, height)) return false;
    const std::size_t row = std::size_t(width) * 4;
    rgba.resize(row * std::size_t(height));
    // Copied row by row so that the result is tightly packed whatever the image's line stride; a
    // width of 10 gives 40 bytes a row.
    for (int y = 0; y < height; ++y) std::memcpy(rgba.data() + row * std::size_t(y), picture.constScanLine(y), row);
    return true;
}

QWidget* CQtWindowHost::WidgetOf(const CWnd* wnd) {
    if (!wnd) return nullptr;
    // A host of another kind fails the cast and counts as having no widget.
    auto* host = dynamic_cast<CQtWindowHost*>(wnd->GetHost());
    return host ? host->Widget() : nullptr;
}

QWidget* CQtWindowHost::ParentFor(const CWnd* owner) {
    if (QWidget* w = WidgetOf(owner)) return w->window();
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}
