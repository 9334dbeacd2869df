#pragma once
#include <cstdint>

#include "framework/core/FrameTarget.h"
#include "framework/qt/MDIFrameWnd.h"
#include "framework/qt/StatusBar.h"
#include "framework/qt/ToolBar.h"

class CCmdUI;
class CRecoveryManager;
class CZarvoDoc;
class CZarvoView;

/// The main window: counts the open documents from the notices it listens to and shows the Objects
/// bar while there are any, runs the frame timer that repaints the active view, decides
/// Undo, Redo and Save, toggles the bars, and answers File New and File Open.
class CMainFrame : public CMDIFrameWnd, public CFrameTarget {
public:
    /// The frame timer: its identifier and period.
    static constexpr unsigned kFrameTimerId = 1;
    static constexpr unsigned kFrameTimerMs = 15;

    CMainFrame();
    ~CMainFrame() override;

    /// Posted, never sent: the notice is handled after the current command has returned.
    void PostMessage(unsigned message, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) override;

    /// Listens to a document the template just made, and gives it the canvas size of the
    /// next new drawing: its ready and closed notices are counted (posted to this frame,
    /// so they are handled after the command that sent them), and a complete load's
    /// canvas size becomes the next new drawing's.
    void Listen(CZarvoDoc& doc);

    int OnCreate() override;
    bool OnWndMsg(unsigned message, std::uintptr_t wParam, std::intptr_t lParam) override;
    void OnTimer(unsigned id) override;
    std::string IdleMessage() const override;

    void OnFileNew();
    void OnFileOpen();
    void OnViewStandard();
    void OnViewObjects();
    void OnUpdateEditUndo(CCmdUI& ui);
    void OnUpdateEditRedo(CCmdUI& ui);
    void OnUpdateFileSave(CCmdUI& ui);
    void OnUpdateViewStandard(CCmdUI& ui);
    void OnUpdateViewObjects(CCmdUI& ui);

    CZarvoView* ActiveZarvoView() const;
    /// Shows in the status bar what a load had to say, and clears it from the document.
    void ShowLoadNotices();

    CStatusBar m_statusBar;
    CToolBar m_standardBar;
    CToolBar m_objectsBar;
    std::int32_t m_nOpenDocs = 0;
    std::uint32_t m_nTimerId = 0;
    /// Looked at on every tick of the frame timer; may be null (no recovery copies).
    CRecoveryManager* m_pRecovery = nullptr;
};
