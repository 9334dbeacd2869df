#pragma once
// The framework's view: a window attached to one document, with the hooks the
// platform calls. The view's logic runs without a platform window: tests call the
// handlers directly with button flags and client points.
#include "framework/core/Wnd.h"

class CDocument;
class IGLBinding;

// Mouse button and key flags of mouse events.
enum : unsigned {
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,
};

class CView : public CWnd {
public:
    CView() = default;
    ~CView() override;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    CDocument* GetDocument() const { return m_pDocument; }

    /// Routes to the view first, then to its document.
    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdMsg(CCmdUI& ui) override;

    // Hooks the platform calls.
    virtual void OnInitialUpdate() {}
    virtual void OnDraw() {}
    /// True: the background counts as erased and nothing is painted.
    virtual bool OnEraseBkgnd() { return false; }
    virtual void OnSize(unsigned /*type*/, int /*cx*/, int /*cy*/) {}
    virtual void OnLButtonDown(unsigned /*flags*/, POINT /*point*/) {}
    virtual void OnLButtonUp(unsigned /*flags*/, POINT /*point*/) {}
    virtual void OnMouseMove(unsigned /*flags*/, POINT /*point*/) {}
    virtual void OnRButtonDown(unsigned /*flags*/, POINT /*point*/) {}
    virtual void OnRButtonUp(unsigned /*flags*/, POINT /*point*/) {}
    virtual void OnLButtonDblClk(unsigned /*flags*/, POINT /*point*/) {}
    /// The pointer left the window.
    virtual void OnMouseLeave() {}
    /// A wheel turn of `delta` (120 a notch, positive away from the user, or to the left
    /// for the sideways wheel); true when the view used it.
    virtual bool OnMouseWheel(unsigned /*flags*/, int /*delta*/, POINT /*point*/) { return false; }
    virtual bool OnMouseHWheel(unsigned /*flags*/, int /*delta*/, POINT /*point*/) { return false; }
    /// The user moved a scroll bar to `pos`.
    virtual void OnHScroll(int /*pos*/) {}
    virtual void OnVScroll(int /*pos*/) {}
    /// Asked repeatedly while a button is held and the pointer stays put: true when the
    /// view scrolled, and the same motion should then be delivered again.
    virtual bool OnDragScroll(unsigned /*flags*/, POINT /*point*/) { return false; }
    /// Printing: the canvas the page shows is rendered by the platform; this only says
    /// whether the view prints at all.
    virtual bool OnPreparePrinting() { return true; }
    /// Size in pixels of what a printed page shows; false when the view prints nothing.
    virtual bool GetPageSize(int& /*width*/, int& /*height*/) const { return false; }
    /// The view was attached to GetDocument(): the place to subscribe to its notices.
    virtual void OnDocumentAttached() {}
    /// The view leaves `doc`, which is still alive unless it is being destroyed as a
    /// plain CDocument (a derived document detaches its views while it is whole).
    virtual void OnDocumentDetached(CDocument* /*doc*/) {}
    /// A pointer gesture in progress ends now, as its release would end it: a command is
    /// about to run, a popup opens, or the window loses the pointer.
    virtual void FinishGesture() {}

    void SetGLBinding(IGLBinding* binding) { m_pGLBinding = binding; }
    IGLBinding* GetGLBinding() const { return m_pGLBinding; }

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
    IGLBinding* m_pGLBinding = nullptr;
};
