#pragma once
// The client area of a document window: the view's window and the two scroll bars it
// needs. The view decides the ranges and the position (SetScrollInfo); this only shows
// them, lays the bars out as needed and hands the user's scrolling back to the view.
#include <QWidget>

#include "framework/core/Wnd.h"

class CView;
class CViewWidget;
class QScrollBar;

class CViewScroller : public QWidget {
public:
    /// Takes `viewWidget` as its child.
    CViewScroller(CViewWidget* viewWidget, QWidget* parent);

    QScrollBar* HorizontalBar() const { return m_pBars[SB_HORZ]; }
    QScrollBar* VerticalBar() const { return m_pBars[SB_VERT]; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnScrollInfo(int bar, const SCROLLINFO& info);
    /// Shows a bar where the scaled canvas is longer than the room left for the view,
    /// which the other bar's presence shrinks.
    void Relayout();
    void LayOut();
    void ShowInfo(int bar);
    CView* View() const;

    CViewWidget* m_pViewWidget;
    QScrollBar* m_pBars[2];
    SCROLLINFO m_info[2];
    bool m_bLayingOut = false;
    bool m_bRelayoutPending = false;
};
