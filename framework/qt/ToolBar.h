#pragma once
// A tool bar from a tool bar resource: the frame's command actions with their images,
// tips and status-bar prompts.
#include <QPointer>
#include <QToolBar>

class CMDIFrameWnd;

class CToolBar {
public:
    /// Makes the bar in `frame`, docked at the top; shown or hidden at once.
    bool CreateEx(CMDIFrameWnd* frame, const QString& title, bool visible);
    bool LoadToolBar(unsigned id);
    QToolBar* Bar() const { return m_pBar; }
    /// Shown, even while the main window itself is not.
    bool IsWindowVisible() const;

private:
    CMDIFrameWnd* m_pFrame = nullptr;
    QPointer<QToolBar> m_pBar;
};
