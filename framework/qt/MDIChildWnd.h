#pragma once
// A document window inside the main frame: one view filling it, the caption from the
// document's title, and the document commands (Close, Save, Save As, Print) for its
// document and view.
#include <QImage>
#include <QMdiSubWindow>
#include <memory>
#include <string>

#include "framework/core/Wnd.h"
#include "framework/qt/QtWindowHost.h"

class CCmdUI;
class CDocument;
class CMDIFrameWnd;
class CMultiDocTemplate;
class CView;
class CViewWidget;
class QPrinter;

/// Creation parameters a frame may change before its window is made.
struct CREATESTRUCT {
    std::string lpszName;
    int x = -1;  ///< -1: the next cascade position
    int y = -1;
    int cx = 0;  ///< 0: the framework's default size
    int cy = 0;
};

/// A document window. It owns its view. It is owned by Qt: the main frame's MDI area
/// holds it as a child window, and DestroyWindow ends it by Qt's deferred delete; nothing
/// else deletes a frame.
class CMDIChildWnd : public QMdiSubWindow, public CWnd {
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    /// Base: keeps the parameters; false stops the window from being made.
    virtual bool PreCreateWindow(CREATESTRUCT& cs);
    /// Makes the window around a new view of `doc`; the frame owns the view. False when
    /// PreCreateWindow refused.
    bool Create(CMDIFrameWnd* mainFrame, CMultiDocTemplate* docTemplate, CDocument* doc, std::unique_ptr<CView> view);
    /// Shows the window in the main frame, runs the view's initial update and sets the caption.
    void InitialUpdateFrame();
    /// Destroys the view and, later, the window. The document stays.
    void DestroyWindow();
    bool IsDestroying() const { return m_bDestroying; }

    CView* GetActiveView() const { return m_pView.get(); }
    CDocument* GetActiveDocument() const;
    CMultiDocTemplate* GetDocTemplate() const { return m_pTemplate; }
    CViewWidget* ViewWidget() const { return m_pViewWidget; }
    void OnUpdateFrameTitle();
    /// Marks the caption while the document is modified.
    void UpdateModifiedMark();
    /// The caption without the modified-state placeholder, for lists of windows.
    QString Caption() const;
    /// The size the window is made with: PreCreateWindow's, or the framework's default.
    QSize DefaultSize() const;

    bool RouteCommand(unsigned id);
    bool RouteUpdate(CCmdUI& ui);

    /// The picture a printed page shows: the document drawn by the one routine that draws
    /// every picture of it, which the application's frame knows. Base: none, and nothing
    /// is printed.
    virtual QImage PageImage();
    /// The same picture for a page area of `pixels` device pixels; it may be smaller, and
    /// is then scaled to fit. Base: PageImage.
    virtual QImage PageImageAtSize(QSize pixels);
    /// Draws the page's picture on every page of `printer`, scaled to fit and centred.
    void PrintTo(QPrinter* printer);
    void OnFilePrint();
    void OnFilePrintPreview();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    /// The window menu's items show their prompts in the frame's status bar; Close keeps
    /// only the window menu's own key.
    void SetUpWindowMenu();

    CMDIFrameWnd* m_pMainFrame = nullptr;
    CMultiDocTemplate* m_pTemplate = nullptr;
    CQtWindowHost m_host;
    std::unique_ptr<CView> m_pView;
    CViewWidget* m_pViewWidget = nullptr;
    CREATESTRUCT m_cs;
    bool m_bDestroying = false;
};
