/*
 * Hosts one view in a Qt widget and gives it an OpenGL target that is not the screen. The view
 * makes a context current, which binds a framebuffer of the render size, draws, and calls
 * SwapBuffers, which copies the result into m_frame; paintEvent puts that picture on the widget.
 * m_bPainting and m_bFramePending keep the two ways of drawing apart: a repaint that makes the
 * view draw, and a picture the view presented by itself. Mouse events are turned into the view's
 * flags and points, with a timer that repeats the last drag motion.
 */
#include "framework/qt/ViewWidget.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <QScopedValueRollback>

#include "framework/core/View.h"
#include "framework/qt/QtServices.h"

namespace {

constexpr unsigned kSizeRestored = 0;
const QColor kNoPictureColor(128, 128, 128);

unsigned FlagsOf(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    unsigned flags = 0;
    if (b & Qt::LeftButton) flags |= MK_LBUTTON;
    if (b & Qt::RightButton) flags |= MK_RBUTTON;
    if (b & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (m & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (m & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

unsigned FlagsOf(const QMouseEvent* e) { return FlagsOf(e->buttons(), e->modifiers()); }

POINT PointOf(QPoint p) { return POINT{p.x(), p.y()}; }

QOpenGLContext* ToContext(GLContext* c) { return reinterpret_cast<QOpenGLContext*>(c); }

}  // namespace

CViewWidget::CViewWidget(CView* view, QWidget* parent) : QWidget(parent), m_pView(view), m_host(this) {
    // paintEvent covers the whole widget with picture or grey, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(1, 1);
    m_dragScroll.setInterval(kDragScrollMs);
    connect(&m_dragScroll, &QTimer::timeout, this, [this] { DragScrollStep(); });
    if (m_pView) {
        m_pView->SetHost(&m_host);
        m_pView->SetGLBinding(this);
    }
    m_host.SetPictureMaker([this](QSize size) { return RenderAtSize(size); });
}

// The view is let go first, so it no longer points at this binding or at m_host. OpenGL objects
// belong to a context, hence each framebuffer is freed with its own context current.
CViewWidget::~CViewWidget() {
    Detach();
    for (auto& [context, entry] : m_contexts) {
        if (m_surface) context->makeCurrent(m_surface.get());
        entry.fbo.reset();
        context->doneCurrent();
    }
    m_contexts.clear();
}

void CViewWidget::Detach() {
    if (!m_pView) return;
    m_pView->SetHost(nullptr);
    m_pView->SetGLBinding(nullptr);
    m_pView = nullptr;
}

void CViewWidget::SetScrollHandler(std::function<void(int, const SCROLLINFO&)> handler) {
    // A picture rendered at another size says nothing about the window's bars.
    m_host.SetScrollHandler([this, handler = std::move(handler)](int bar, const SCROLLINFO& info) {
        // While RenderAtSize runs, the override is valid and the view's scroll infos are dropped
        // here.
        if (!m_renderOverride.isValid() && handler) handler(bar, info);
    });
}

QSize CViewWidget::RenderSize() const { return m_renderOverride.isValid() ? m_renderOverride : size(); }

// Lets the view draw once as if its client area were `target`. The override changes the
// framebuffer size at the next MakeCurrent, and m_bPainting keeps SwapBuffers from asking for a
// repaint of the window. The drawn picture lands in m_frame, so the window's own is kept aside and
// put back.
QImage CViewWidget::RenderAtSize(QSize target) {
    if (!m_pView || target.isEmpty()) return QImage();
    const QImage shown = m_frame;
    {
        QScopedValueRollback<QSize> override(m_renderOverride, target);
        QScopedValueRollback<bool> quiet(m_bPainting, true);
        m_pView->OnSize(kSizeRestored, target.width(), target.height());
        m_pView->OnDraw();
    }
    QImage picture = m_frame;
    m_frame = shown;
    // Runs after the override is rolled back, so the scroll infos the view now sends for its real
    // size reach the handler again.
    m_pView->OnSize(kSizeRestored, width(), height());
    // A picture of any other size counts as a failure and gives a null image.
    return picture.size() == target ? picture : QImage();
}

// The handle is this widget's own address; the other binding methods only compare it.
GLSurface* CViewWidget::GetSurface() { return reinterpret_cast<GLSurface*>(this); }

bool CViewWidget::SetPixelFormat(GLSurface* surface, const GLPixelFormatRequest& request) {
    if (surface != GetSurface() || !request.rgba) return false;
    // The closest format: colours of 8 bits each and the depth asked for; the picture is
    // presented by copy, so double buffering and stereo have no meaning here.
    m_nDepthBits = request.depthBits;
    return true;
}

GLContext* CViewWidget::CreateContext(GLSurface* surface) {
    if (surface != GetSurface()) return nullptr;
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setDepthBufferSize(m_nDepthBits);
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    if (!context->create()) return nullptr;
    // One offscreen surface serves all contexts. It is made with the first one, from the format
    // that context really got, which may differ from the request.
    if (!m_surface) {
        m_surface = std::make_unique<QOffscreenSurface>();
        m_surface->setFormat(context->format());
        m_surface->create();
        if (!m_surface->isValid()) {
            m_surface.reset();
            return nullptr;
        }
    }
    // The raw pointer is taken before the move, since it becomes both the map key and the handle
    // given to the view.
    QOpenGLContext* handle = context.get();
    m_contexts.emplace(handle, CContextEntry{std::move(context), nullptr});
    return reinterpret_cast<GLContext*>(handle);
}

bool CViewWidget::BindFramebuffer(QOpenGLContext* context) {
    auto found = m_contexts.find(context);
    if (found == m_contexts.end()) return false;
    std::unique_ptr<QOpenGLFramebufferObject>& fbo = found->second.fbo;
    // A framebuffer needs at least one pixel each way, so a size of 0 x 40 becomes 1 x 40.
    const QSize want = RenderSize().expandedTo(QSize(1, 1));
    // Needs the context current. A change of size is noticed only here, so the view must make its
    // context current again before drawing at the new size.
    if (!fbo || fbo->size() != want) {
        fbo.reset();
        fbo = std::make_unique<QOpenGLFramebufferObject>(want, QOpenGLFramebufferObject::CombinedDepthStencil);
        if (!fbo->isValid()) {
            fbo.reset();
            return false;
        }
    }
    return fbo->bind();
}

bool CViewWidget::MakeCurrent(GLSurface* surface, GLContext* context) {
    // A null context means release, as in the window system calls this binding mirrors.
    if (!context) {
        DoneCurrent();
        return true;
    }
    QOpenGLContext* c = ToContext(context);
    // Handles not made by this widget are refused by lookup, before anything is called through
    // them.
    if (surface != GetSurface() || !m_surface || !m_contexts.count(c)) return false;
    if (!c->makeCurrent(m_surface.get())) return false;
    m_pCurrent = c;
    return BindFramebuffer(c);
}

void CViewWidget::DoneCurrent() {
    if (m_pCurrent) m_pCurrent->doneCurrent();
    m_pCurrent = nullptr;
}

void CViewWidget::DeleteContext(GLContext* context) {
    QOpenGLContext* c = ToContext(context);
    auto it = m_contexts.find(c);
    if (it == m_contexts.end()) return;
    if (m_surface) c->makeCurrent(m_surface.get());
    it->second.fbo.reset();
    c->doneCurrent();
    // Clears the pointer before the erase destroys the context, so DoneCurrent and SwapBuffers do
    // not follow a dead one.
    if (m_pCurrent == c) m_pCurrent = nullptr;
    m_contexts.erase(it);
}

void CViewWidget::ReleaseSurface(GLSurface*) {}

void CViewWidget::SwapBuffers(GLSurface* surface) {
    if (surface != GetSurface() || !m_pCurrent) return;
    auto it = m_contexts.find(m_pCurrent);
    if (it == m_contexts.end() || !it->second.fbo) return;
    // The canvas is opaque; whatever alpha the pass left must not show the widget through.
    m_frame = it->second.fbo->toImage().convertToFormat(QImage::Format_RGB32);
    // Bound again after the read-back, so whatever the view draws next still goes into the
    // framebuffer.
    it->second.fbo->bind();
    // A swap outside a paint or RenderAtSize comes from a view drawing on its own. The pending
    // mark tells the coming paintEvent to show this picture rather than draw another.
    if (!m_bPainting) {
        m_bFramePending = true;
        update();
    }
}

void CViewWidget::paintEvent(QPaintEvent*) {
    if (m_pView && !m_bFramePending) {
        // A repaint the windowing system asked for: the view draws afresh.
        QScopedValueRollback<bool> painting(m_bPainting, true);
        // When the view does not handle the erase, the old picture is dropped, so a draw that
        // presents nothing leaves plain grey instead of a stale image.
        if (!m_pView->OnEraseBkgnd()) m_frame = QImage();
        m_pView->OnDraw();
    }
    m_bFramePending = false;
    QPainter p(this);
    if (m_frame.isNull()) {
        p.fillRect(rect(), kNoPictureColor);
        return;
    }
    p.drawImage(0, 0, m_frame);
    // Until the view has drawn at a new size the picture may be smaller than the widget. A 300 x
    // 200 picture in a 400 x 250 widget leaves a strip 100 wide and 250 high on the right, and one
    // 300 wide and 50 high below.
    if (m_frame.width() < width()) p.fillRect(m_frame.width(), 0, width() - m_frame.width(), height(), kNoPictureColor);
    if (m_frame.height() < height())
        p.fillRect(0, m_frame.height(), m_frame.width(), height() - m_frame.height(), kNoPictureColor);
}

void CViewWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_pView) m_pView->OnSize(kSizeRestored, width(), height());
}

void CViewWidget::mousePressEvent(QMouseEvent* e) {
    if (!m_pView) return;
    const POINT pt = PointOf(e->position().toPoint());
    // Records that the press began here; a move with the button down but no press seen starts no
    // edge scrolling.
    if (e->button() == Qt::LeftButton) m_bLeftHeld = true;
    if (e->button() == Qt::LeftButton) m_pView->OnLButtonDown(FlagsOf(e), pt);
    else if (e->button() == Qt::RightButton) m_pView->OnRButtonDown(FlagsOf(e), pt);
}

void CViewWidget::mouseReleaseEvent(QMouseEvent* e) {
    // The held flag and the timer are cleared before the view is tested, so they end even after
    // the view has gone.
    if (e->button() == Qt::LeftButton) {
        m_bLeftHeld = false;
        m_dragScroll.stop();
    }
    if (!m_pView) return;
    const POINT pt = PointOf(e->position().toPoint());
    if (e->button() == Qt::LeftButton) m_pView->OnLButtonUp(FlagsOf(e), pt);
    else if (e->button() == Qt::RightButton) m_pView->OnRButtonUp(FlagsOf(e), pt);
}

void CViewWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!m_pView) return;
    QPoint local = e->position().toPoint();
    QPoint global = mapToGlobal(local);
    // Confine works in screen coordinates and may change the point; only then is it mapped back.
    if (CQtServices::Confine(global)) local = mapFromGlobal(global);
    m_pView->OnMouseMove(FlagsOf(e), PointOf(local));
    // A drag that stops at the edge goes on scrolling from the timer.
    if (m_bLeftHeld && (e->buttons() & Qt::LeftButton)) {
        // The flags and the point are saved on every move of the drag, because the timer has no
        // event of its own to take them from.
        m_nDragFlags = FlagsOf(e);
        m_ptDrag = PointOf(local);
        if (!m_dragScroll.isActive()) m_dragScroll.start();
    }
}

void CViewWidget::DragScrollStep() {
    // The timer stops itself once the view has nothing to scroll; the next move of the drag starts
    // it again.
    if (!m_pView || !m_bLeftHeld || !m_pView->OnDragScroll(m_nDragFlags, m_ptDrag)) {
        m_dragScroll.stop();
        return;
    }
    m_pView->OnMouseMove(m_nDragFlags, m_ptDrag);
}

void CViewWidget::wheelEvent(QWheelEvent* e) {
    if (!m_pView) return;
    const QPoint delta = e->angleDelta();
    const unsigned flags = FlagsOf(e->buttons(), e->modifiers());
    const POINT pt = PointOf(e->position().toPoint());
    // A sideways turn alone (a tilt wheel, or Alt, which Qt turns sideways) scrolls across.
    const bool sideways = delta.y() == 0 && delta.x() != 0;
    // Deltas of (120, 0) go across and (0, 120) up or down; with (30, 120) the vertical part wins
    // and the 30 is ignored.
    const bool used = sideways ? m_pView->OnMouseHWheel(flags, delta.x(), pt) : m_pView->OnMouseWheel(flags, delta.y(), pt);
    if (!used) {
        // An ignored wheel event is offered by Qt to the parent widget.
        e->ignore();
        return;
    }
    e->accept();
    // What lies under a held drag moved: the drag follows as if the pointer had.
    if (m_bLeftHeld && (e->buttons() & Qt::LeftButton)) m_pView->OnMouseMove(flags, pt);
}

void CViewWidget::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (m_pView) m_pView->OnMouseLeave();
}

void CViewWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!m_pView) return;
    // Qt sends a double-click in place of the second press. For other buttons it is handled as
    // that press, so a quick second right click is not lost.
    if (e->button() == Qt::LeftButton) m_pView->OnLButtonDblClk(FlagsOf(e), PointOf(e->position().toPoint()));
    else mousePressEvent(e);
}

void CViewWidget::focusOutEvent(QFocusEvent* event) {
    // A popup of our own takes the focus while the view already finished the gesture.
    if (m_pView) m_pView->FinishGesture();
    QWidget::focusOutEvent(event);
}
