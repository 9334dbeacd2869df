#include "framework/qt/ViewScroller.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include "framework/core/View.h"
#include "framework/qt/ViewWidget.h"

namespace {

/// Length a bar scrolls over: one past its last position plus a page.
int Extent(const SCROLLINFO& info) { return info.nMax - info.nMin + 1; }

/// A click on a bar's arrow moves this part of a page.
constexpr int kStepsPerPage = 10;
/// Showing one bar can make the other needed; after this many rounds nothing changes.
constexpr int kLayoutRounds = 4;

}  // namespace

CViewScroller::CViewScroller(CViewWidget* viewWidget, QWidget* parent)
    : QWidget(parent),
      m_pViewWidget(viewWidget),
      m_pBars{new QScrollBar(Qt::Horizontal, this), new QScrollBar(Qt::Vertical, this)} {
    m_pViewWidget->setParent(this);
    for (int bar : {SB_HORZ, SB_VERT}) {
        m_pBars[bar]->hide();
        // The bars take no focus: keys stay with the accelerators.
        m_pBars[bar]->setFocusPolicy(Qt::NoFocus);
        connect(m_pBars[bar], &QScrollBar::valueChanged, this, [this, bar](int value) {
            CView* view = View();
            if (!view) return;
            if (bar == SB_HORZ) view->OnHScroll(value);
            else view->OnVScroll(value);
        });
    }
    m_pViewWidget->SetScrollHandler([this](int bar, const SCROLLINFO& info) { OnScrollInfo(bar, info); });
}

CView* CViewScroller::View() const { return m_pViewWidget ? m_pViewWidget->View() : nullptr; }

void CViewScroller::OnScrollInfo(int bar, const SCROLLINFO& info) {
    if (bar != SB_HORZ && bar != SB_VERT) return;
    const bool extentChanged = Extent(info) != Extent(m_info[bar]);
    m_info[bar] = info;
    if (extentChanged) Relayout();
    ShowInfo(bar);
}

void CViewScroller::ShowInfo(int bar) {
    const SCROLLINFO& info = m_info[bar];
    QScrollBar* scroll = m_pBars[bar];
    // Setting what the view already holds must not come back to it as a scroll.
    const QSignalBlocker quiet(scroll);
    scroll->setRange(info.nMin, std::max(info.nMin, info.nMax - info.nPage + 1));
    scroll->setPageStep(std::max(1, info.nPage));
    scroll->setSingleStep(std::max(1, info.nPage / kStepsPerPage));
    scroll->setValue(info.nPos);
}

void CViewScroller::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void CViewScroller::Relayout() {
    // The view answers a resize with new infos, which ask for another layout; that one
    // runs when this one is done, and a few rounds always settle.
    if (m_bLayingOut) {
        m_bRelayoutPending = true;
        return;
    }
    m_bLayingOut = true;
    for (int round = 0; round < kLayoutRounds; ++round) {
        m_bRelayoutPending = false;
        LayOut();
        if (!m_bRelayoutPending) break;
    }
    m_bLayingOut = false;
    for (int bar : {SB_HORZ, SB_VERT}) ShowInfo(bar);
}

void CViewScroller::LayOut() {
    const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int width = this->width();
    const int height = this->height();
    const int wide = Extent(m_info[SB_HORZ]);
    const int tall = Extent(m_info[SB_VERT]);
    bool horizontal = wide > width;
    bool vertical = tall > height;
    if (horizontal && !vertical) vertical = tall > height - thickness;
    if (vertical && !horizontal) horizontal = wide > width - thickness;
    const int clientWidth = std::max(1, width - (vertical ? thickness : 0));
    const int clientHeight = std::max(1, height - (horizontal ? thickness : 0));
    m_pBars[SB_HORZ]->setGeometry(0, clientHeight, clientWidth, thickness);
    m_pBars[SB_VERT]->setGeometry(clientWidth, 0, thickness, clientHeight);
    m_pBars[SB_HORZ]->setVisible(horizontal);
    m_pBars[SB_VERT]->setVisible(vertical);
    m_pViewWidget->setGeometry(0, 0, clientWidth, clientHeight);
}
