#pragma once
// The multiple-document main window: the client area with the document windows, menus
// built from menu resources, one action per command number, tool bars, the status bar,
// the frame's timers and posted notices. Commands go to the active document window
// (view, document, child frame), then to the frame, then to the application.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/core/Wnd.h"
#include "framework/qt/QtWindowHost.h"

class CCmdUI;
class CDocument;
class CMDIChildWnd;
class CToolBar;
class CStatusBar;
class CView;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
struct MenuResource;

class CMDIFrameWnd : public QMainWindow, public CWnd {
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    /// Builds the window from resource `id`: menu bar, accelerators, icon, title; then
    /// OnCreate. False when OnCreate failed.
    bool LoadFrame(unsigned id);
    /// Base: nothing more to make; 0 on success, -1 on failure.
    virtual int OnCreate() { return 0; }
    /// Every posted notice passes here first; true when it was handled.
    virtual bool OnWndMsg(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    virtual void OnTimer(unsigned /*id*/) {}

    /// Starts a periodic timer; the identifier on success, 0 on failure.
    unsigned SetTimer(unsigned id, unsigned elapseMs);
    /// A notice event for postEvent to this window.
    static QEvent* NewNoticeEvent(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    // The document windows.
    QMdiArea* MdiArea() const { return m_pMdiArea; }
    CMDIChildWnd* MDIGetActive() const;
    CView* GetActiveView() const;
    CDocument* GetActiveDocument() const;
    std::vector<CMDIChildWnd*> ChildFrames() const;
    void AddChild(CMDIChildWnd* child);
    void OnChildDestroyed(CMDIChildWnd* child);
    /// The menu bar of a document window (its template's); null falls back to the frame's.
    void SetDocumentMenu(const MenuResource* menu);
    void OnUpdateFrameTitle();

    // Commands.
    bool RouteCommand(unsigned id);
    /// Asks who answers `ui.m_nID` and how; false when nothing does.
    bool RouteUpdate(CCmdUI& ui);
    /// Brings an action's state up to date; true when the command is enabled.
    bool UpdateAction(unsigned id);
    /// The idle pass: every command's action, the bars and the key indicators.
    virtual void OnIdleUpdateCmdUI();
    QAction* CommandAction(unsigned id);
    const std::map<unsigned, QAction*>& CommandActions() const { return m_actions; }
    bool IsDocumentMenuShown() const { return m_bDocMenuShown; }

    // Bars.
    void ShowControlBar(CToolBar* bar, bool show);
    /// None: the bars are shown and hidden by the program's own commands alone.
    QMenu* createPopupMenu() override { return nullptr; }
    void SetMessageText(const std::string& text);
    /// What the message pane shows while no prompt does. Base: "Ready".
    virtual std::string IdleMessage() const;
    void ShowIdleMessage();

    /// Window > Cascade: every window that is not minimised gets its default size, or the
    /// largest that lets every one fit, each one title bar further down and right, so that
    /// every caption shows.
    void Cascade();

    /// Offers to save every modified document, closes them all and the window. False
    /// when the user cancelled.
    bool CloseFrame();

protected:
    /// An enabling handler of the frame that decides before anything else in the chain.
    void MapFrameUpdate(unsigned id, std::function<void(CCmdUI&)> update);
    void SetStatusBar(CStatusBar* bar);

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus(const MenuResource& resource, std::vector<QMenu*>& out);
    QMenu* BuildMenu(const MenuResource& resource);
    void ShowMenus(const std::vector<QMenu*>& menus);
    void UpdateMenu(QMenu* menu);
    void FillWindowList();
    /// File > Recent Files as it opens: the list read again, an entry per file, and the
    /// submenu grey only while the list is empty.
    void RefreshRecentMenu(QMenu* menu);
    void OnSubWindowActivated(QMdiSubWindow* window);
    void ArrangeIcons();
    void NewWindow();

    CQtWindowHost m_host;
    QMdiArea* m_pMdiArea = nullptr;
    QPointer<QMdiSubWindow> m_pActive;
    std::map<unsigned, QAction*> m_actions;
    std::map<unsigned, std::function<void(CCmdUI&)>> m_frameUpdates;
    std::vector<QMenu*> m_mainMenus;
    std::vector<QMenu*> m_docMenus;
    const MenuResource* m_pDocMenuResource = nullptr;
    QMenu* m_pWindowMenu = nullptr;
    std::vector<QMenu*> m_recentMenus;  ///< the main and the document menu bar have one each
    std::vector<QAction*> m_windowListActions;
    bool m_bDocMenuShown = false;
    CStatusBar* m_pStatusBarCtl = nullptr;
    std::map<int, unsigned> m_timers;  ///< Qt timer id to our identifier
    QString m_strTitle;                ///< the caption the frame keeps, whatever a maximised window sets
    bool m_bSettingTitle = false;
    std::string m_strIdleShown;        ///< the idle message last put in the message pane
};
