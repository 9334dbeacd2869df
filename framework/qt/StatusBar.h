#pragma once
// The status bar: a message pane ("Ready" or a prompt), panes whose text the command
// chain gives (like the view's zoom), and key indicator panes that are lit while their
// lock key is on.
#include <QPointer>
#include <QStatusBar>
#include <vector>

class CMDIFrameWnd;
class QLabel;

class CStatusBar {
public:
    bool Create(CMDIFrameWnd* frame);
    /// Panes by string number; 0 is the message pane.
    bool SetIndicators(const std::vector<unsigned>& ids);
    void SetMessageText(const QString& text);
    QString MessageText() const;
    /// Lights the indicators from the keyboard's lock state; the other panes show the
    /// text their enabling handler sets, or nothing when no handler answers.
    void UpdateIndicators();
    QStatusBar* Bar() const { return m_pBar; }
    /// Shown, even while the main window itself is not.
    bool IsWindowVisible() const;
    /// The indicator's text as shown: its name when lit, empty otherwise.
    QString IndicatorText(unsigned id) const;

private:
    CMDIFrameWnd* m_pFrame = nullptr;
    QPointer<QStatusBar> m_pBar;
    QLabel* m_pMessage = nullptr;
    std::vector<std::pair<unsigned, QLabel*>> m_indicators;
};
