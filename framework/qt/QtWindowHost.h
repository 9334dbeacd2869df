#pragma once
// The platform side of a CWnd on a Qt widget: screen conversion, visibility, repaint.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "framework/core/Wnd.h"

class CQtWindowHost : public IWindowHost {
public:
    explicit CQtWindowHost(QWidget* widget) : m_pWidget(widget) {}

    POINT ClientToScreen(POINT client) const override;
    void Show() override;
    bool IsVisible() const override;
    void Invalidate() override;
    void SetScrollInfo(int bar, const SCROLLINFO& info) override;

    bool PictureAtSize(int width, int height, std::vector<std::uint8_t>& rgba) override;
    /// Who draws the window's picture at another size; without one there is none.
    void SetPictureMaker(std::function<QImage(QSize)> maker) { m_pictureMaker = std::move(maker); }

    /// Who shows the window's scroll bars; without one they are ignored.
    void SetScrollHandler(std::function<void(int, const SCROLLINFO&)> handler) { m_scrollHandler = std::move(handler); }

    QWidget* Widget() const { return m_pWidget; }
    /// The widget behind a CWnd, or null when it has none (tests, headless runs).
    static QWidget* WidgetOf(const CWnd* wnd);
    /// The widget a modal window opened for `owner` should sit on: its own widget, else
    /// the window that is modal or active now.
    static QWidget* ParentFor(const CWnd* owner);

private:
    QPointer<QWidget> m_pWidget;
    std::function<void(int, const SCROLLINFO&)> m_scrollHandler;
    std::function<QImage(QSize)> m_pictureMaker;
};
