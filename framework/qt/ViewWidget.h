#pragma once
// The window of one view: it feeds the view its size, paint requests and mouse input,
// and is the view's OpenGL binding. Each view owns one context; the context draws into
// a framebuffer object whose picture is shown on the widget at every SwapBuffers.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "framework/core/GLBinding.h"
#include "framework/qt/QtWindowHost.h"

class CView;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

class CViewWidget : public QWidget, public IGLBinding {
public:
    CViewWidget(CView* view, QWidget* parent);
    ~CViewWidget() override;

    CView* View() const { return m_pView; }
    /// The view is going away: no more calls into it.
    void Detach();
    /// Forgets a view that is already destroyed (it released its context through this
    /// binding while it went), without touching it.
    void ForgetView() { m_pView = nullptr; }

    /// Renders the view once into a picture of `size` pixels (the view sees that client
    /// size meanwhile) and returns it; the window keeps its own size and picture.
    QImage RenderAtSize(QSize size);
    /// The picture last presented.
    const QImage& LastFrame() const { return m_frame; }
    /// Who shows the view's scroll bars (the window around this one).
    void SetScrollHandler(std::function<void(int, const SCROLLINFO&)> handler);
    /// The milliseconds between two scroll steps of a drag held at the edge.
    static constexpr int kDragScrollMs = 30;

    // IGLBinding.
    GLSurface* GetSurface() override;
    bool SetPixelFormat(GLSurface* surface, const GLPixelFormatRequest& request) override;
    GLContext* CreateContext(GLSurface* surface) override;
    bool MakeCurrent(GLSurface* surface, GLContext* context) override;
    void DoneCurrent() override;
    void DeleteContext(GLContext* context) override;
    void ReleaseSurface(GLSurface* surface) override;
    void SwapBuffers(GLSurface* surface) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    /// The pointer is gone elsewhere: a drag ends as its release would.
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QSize RenderSize() const;
    /// One step of a drag held at the edge: the view scrolls and sees the same motion again.
    void DragScrollStep();
    bool BindFramebuffer(QOpenGLContext* context);

    CView* m_pView;
    CQtWindowHost m_host;
    std::unique_ptr<QOffscreenSurface> m_surface;
    /// A context this widget made and the framebuffer it draws into; the framebuffer goes
    /// first, while its context is current.
    struct CContextEntry {
        std::unique_ptr<QOpenGLContext> context;
        std::unique_ptr<QOpenGLFramebufferObject> fbo;
    };
    /// The widget owns every context it made, found by the handle the view holds.
    std::map<QOpenGLContext*, CContextEntry> m_contexts;
    QOpenGLContext* m_pCurrent = nullptr;
    int m_nDepthBits = 16;
    QImage m_frame;
    QSize m_renderOverride;
    bool m_bPainting = false;      ///< inside paintEvent: presenting needs no further repaint
    bool m_bFramePending = false;  ///< a presented picture waits for its repaint
    QTimer m_dragScroll;
    bool m_bLeftHeld = false;
    unsigned m_nDragFlags = 0;
    POINT m_ptDrag;
};
