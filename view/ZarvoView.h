#pragma once
#include <cstdint>
#include <vector>
#include <string>

#include "editing/EditContext.h"
#include "framework/core/GLBinding.h"
#include "framework/core/Types.h"
#include "framework/core/View.h"
#include "shapes/PointF.h"
#include "view/CanvasTransform.h"
#include "view/HandleImage.h"
#include "view/KeptFrame.h"
#include "view/SceneCache.h"

class CDrawingPass;
class CZarvoDoc;

/// Where the canvas lies in the client area: x to the right, y counted upward from the
/// client area's bottom edge.
struct CanvasRect {
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    friend bool operator==(const CanvasRect&, const CanvasRect&) = default;
};

/// The drawing view of one document window. Its logic needs no window: the handlers take
/// button flags and client points, commands arrive by number through OnCmdMsg, and
/// everything it asks of the desktop goes through the framework's services.
class CZarvoView : public CView, private IEditHost {
public:
    CZarvoView();
    ~CZarvoView() override;

    CZarvoDoc* GetDocument() const;

    // Framework hooks.
    void OnInitialUpdate() override;
    void OnDraw() override;
    bool OnEraseBkgnd() override;
    void OnSize(unsigned type, int cx, int cy) override;
    void OnLButtonDown(unsigned flags, POINT point) override;
    void OnLButtonUp(unsigned flags, POINT point) override;
    void OnMouseMove(unsigned flags, POINT point) override;
    void OnRButtonDown(unsigned flags, POINT point) override;
    void OnRButtonUp(unsigned flags, POINT point) override;
    void OnLButtonDblClk(unsigned flags, POINT point) override;
    /// Every command ends a gesture in progress first, as its release would; Escape
    /// cancels it instead.
    bool OnCmdMsg(unsigned id) override;
    void OnDocumentAttached() override;
    void OnDocumentDetached(CDocument* doc) override;
    /// Hears every change of the document, the ones this view made included.
    void OnDocumentNotice(const CDocNotice& notice);
    /// The boxes a notice names become the kept picture's damage; a change it gives no
    /// box for (the order, the paper, the canvas) damages the whole picture.
    void DamageFrom(const CDocNotice& notice);
    void FinishGesture() override;
    /// Escape: a shape being drawn goes, a move or vertex drag returns to where it began,
    /// a band closes; nothing is recorded. Without a gesture it puts an armed tool down.
    void OnCancelGesture();
    /// A gesture is under way (a left-button drag, or a shape drawn by clicks); the
    /// commands that would end it (Undo, Save) are offered as if it had ended.
    bool GestureInProgress() const { return m_bLeftDown || m_bClickDrawing; }
    /// A polyline or polygon is being drawn by clicks: each click adds a vertex, a
    /// double-click or Enter ends it, Backspace takes back the last vertex, Escape drops it.
    bool DrawingByClicks() const { return m_bClickDrawing; }
    /// The armed tool stays armed after each shape, until Escape or another tool.
    bool KeepsTool() const { return m_bKeepTool; }

    /// Frames on demand: true while the picture differs from the last frame drawn.
    bool NeedsFrame() const { return m_bNeedsFrame; }
    /// Frames rendered so far.
    std::uint64_t FrameCount() const { return m_nFrames; }
    /// A resize or expose: the next tick draws.
    void InvalidatePicture() override { m_bNeedsFrame = true; }

    /// The view's selection, history and edit commands (EditContext.h).
    CEditContext m_edit{*this};
    /// During a gesture, frames take what does not move from pictures kept since the
    /// gesture's first frame; off, every frame is drawn in full (a reference picture)
    /// and the pictures are kept for when it is on again.
    void EnableSceneCache(bool on);
    /// Frames draw only the shapes that may show in the window; off, every shape is drawn
    /// (the reference picture, which the shapes in view must equal pixel for pixel).
    void EnableCulling(bool on);
    /// The pictures are taken again at the next gesture frame.
    void InvalidateSceneCache() { m_sceneCache.Invalidate(); }
    /// Times the pictures were taken, and whether the last frame was composed from them.
    std::uint64_t SceneCacheBuilds() const { return m_nSceneCacheBuilds; }
    bool LastFrameFromCache() const { return m_bLastFrameCached; }

    /// Frames outside gestures copy the last frame's picture and redraw only the damaged
    /// rectangles and the strips a scroll brings into view; off, every frame is drawn in
    /// full (the reference picture) and the picture and its damage are left for later.
    void EnableKeptFrame(bool on) { m_bKeptFrameEnabled = on; }
    /// The pixels of shapes whose vertices lie in `canvasBox` (canvas units, top the
    /// smaller y) changed, and so did their outlines around it: the next frame redraws
    /// them. Boxes of the picture before a change and after it both count.
    void AddDamage(const RECT& canvasBox);
    /// Nothing of the kept picture can be trusted: the next frame is drawn in full.
    void DamageAll();
    /// Whether the last frame came from the kept picture, and how many client pixels it
    /// drew afresh (every pixel for a full frame).
    bool LastFrameFromKeptFrame() const { return m_bLastFrameKept; }
    long long LastFrameRedrawnPixels() const { return m_nLastRedrawnPixels; }
    /// Whether the last frame drew the selection's handles as one picture put together in
    /// memory; off, they are drawn as quads and lines (the reference picture).
    bool LastHandlesAsImage() const { return m_bLastHandlesAsImage; }
    void EnableHandleImage(bool on) { m_bHandleImageEnabled = on; }

    void OnMouseLeave() override;
    /// The wheel scrolls (Shift: sideways); with Ctrl it zooms about the pointer.
    bool OnMouseWheel(unsigned flags, int delta, POINT point) override;
    bool OnMouseHWheel(unsigned flags, int delta, POINT point) override;
    void OnHScroll(int pos) override;
    void OnVScroll(int pos) override;
    /// A drag held at the client area's edge scrolls the canvas one step that way.
    bool OnDragScroll(unsigned flags, POINT point) override;
    /// A page shows the canvas: the document's width and height.
    bool GetPageSize(int& width, int& height) const override;

    // The view's own virtual operations.
    virtual bool RenderScene();
    virtual bool InitGL();
    virtual bool ReleaseGL();
    virtual void SetupProjection(int width, int height);
    virtual void DrawBackground();

    // Tool commands.
    void OnToolSelect();
    void OnToolLine();
    void OnToolPolyline();
    void OnToolRectangle();
    void OnToolPolygon();
    void OnToolEllipse();
    void OnSaveScreenshot();
    /// Enter and Backspace while a shape is drawn by clicks; nothing otherwise.
    void OnShapeFinish();
    void OnShapeBack();
    /// A tool button's double-click, after its click armed the tool.
    void OnToolKeepArmed();

    // The drawing's grid.
    void OnViewGrid();
    void OnViewSnapGrid();
    void OnGridSpacing();

    // Zoom and the keyboard.
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomActualSize();
    void OnZoomFit();
    /// Zooms so that the selection's box fills the window, and scrolls it to the middle.
    void OnZoomSelection();
    /// Sets the zoom (clamped to the limits) keeping the canvas point under the client
    /// point `anchor` where it is.
    void ZoomAbout(double zoom, POINT anchor);
    double Zoom() const { return m_transform.Zoom(); }
    const CCanvasTransform& Transform() const { return m_transform; }
    /// The viewport a frame's shapes, handles and band are projected onto outside a
    /// gesture: the part of the canvas that shows and a margin around it, as far as the
    /// canvas reaches. A shape across the window's edge is not cut there, so a scrolled
    /// picture equals a frame drawn afresh.
    CCanvasViewport FrameViewport() const;
    /// What a window shows, so that a page or a picture can be drawn at 100 % and the
    /// window put back as it was.
    struct CViewport {
        double zoom = 1.0;
        int scrollX = 0;
        int scrollY = 0;
        bool centred = true;
    };
    CViewport GetViewport() const;
    void SetViewport(const CViewport& viewport);

    /// The status bar's texts: the zoom, the pointer's canvas point (empty while the
    /// pointer is not over the canvas), and the armed tool's usage (string number, or 0
    /// when no tool is armed).
    std::string ZoomText() const;
    std::string PointerText() const;
    unsigned ToolHint() const;

    /// The client rectangle the pointer is held in during a drag: the part of the canvas
    /// that shows (right and bottom exclusive).
    RECT ConfinementRect() const;
    /// Hit tests take canvas units; tolerances and handles are screen pixels, so the
    /// shapes get the pixels per canvas unit.
    float HitScale() const { return float(m_transform.Zoom()); }

    /// Centres a canvas of `width` x `height` in a client area, truncating half of each
    /// difference toward zero; left or bottom is negative when the client area is smaller.
    static CanvasRect PlaceCanvas(int clientWidth, int clientHeight, int width, int height);

    POINT WindowToCanvas(POINT client) const;
    /// `scale`: screen pixels per canvas unit, for the shapes' pixel tolerances.
    static ShapePtr ShapeAt(int x, int y, const CShapeList& list, float scale = 1.0f);

    // Members of the design not held by m_edit.
    RECT m_rcClient;
    CanvasRect m_rcCanvas;
    std::int32_t m_nHandle = -1;
    GLSurface* m_hDC = nullptr;
    GLContext* m_hRC = nullptr;
    bool m_bGLReady = false;
    CPointF m_band[4];
    std::int32_t m_nTexWidth = 0;
    std::int32_t m_nTexHeight = 0;
    std::uint32_t m_nTexture = 0;

private:
    CZarvoDoc* EditDocument() const override { return GetDocument(); }
    CWnd* EditOwner() override { return this; }

private:
    /// Positions of "ObjPopup" and "BkgndPopup" in menu resource 145.
    static constexpr int kObjectPopup = 0;
    static constexpr int kBackgroundPopup = 1;

    /// Opens one popup of menu 145 at a client point and runs the picked command.
    void ShowPopup(int submenu, POINT client);
    void ChooseTool(ShapeKind kind);
    /// Confines the pointer to the canvas's area on the screen until the left release.
    void ConfinePointer();
    void ReleasePointer();
    /// A client point held inside the confinement while it lasts.
    POINT Confined(POINT client) const;
    /// Ends the left-button gesture at canvas point (cx, cy), as its release does.
    void ReleaseAt(int cx, int cy);
    /// Takes the shape being drawn out of the drawing again; the tool stays armed.
    void DropShapeUnderConstruction();
    /// Keeps the shapes' geometry as a move or vertex drag finds it at its start.
    void BeginShapeGesture(const CShapeList& shapes);
    void RestoreGestureShapes(bool rebuildRegions);
    /// Brings the transform and m_rcCanvas up to date for a canvas of `width` x `height`
    /// and tells the window's scroll bars.
    void PlaceCanvasInClient(int width, int height);
    void PlaceCanvasInClient();
    void ScrollBy(int dx, int dy);
    void UpdateScrollBars();
    /// A left-button gesture is under way (a band, a move, a vertex drag, a creation).
    bool DragInProgress() const;
    /// Notes the pointer's canvas point for the status bar.
    void TrackPointer(POINT client);
    void LeftPressSelected(unsigned flags, int cx, int cy, int selectedBefore);
    /// Pushes the step of a vertex drag: the shape from where the press found it to
    /// where the gesture left it.
    void PushGesture(EditKind kind);
    /// Moves the selection from band corner 2 to (cx, cy).
    void MoveSelectionTo(int cx, int cy);

    // Drawing polylines and polygons by clicks (ZarvoViewMouse.cpp).
    /// At the release of a click that drew nothing: goes on drawing by clicks when the tool
    /// makes polylines or polygons. False when the shape is to be dropped instead.
    bool BeginClickDrawing();
    /// A press while drawing by clicks: the point is the next vertex. False when the shape
    /// is gone (another window took it) and the press is an ordinary one.
    bool ClickDrawingPress(POINT client);
    void ClickDrawingTrack(POINT client);
    /// Makes the shape drawn by clicks an edit, or drops it when it has too few vertices.
    void EndClickDrawing();
    void CancelClickDrawing();
    /// Puts a kept tool back after whatever put it down (a finished shape, a command).
    void RearmTool();

    // The grid.
    /// A point being drawn, on the grid when it snaps; other states take points as they come.
    POINT SnapDrawn(POINT canvas) const;
    /// A motion or release point of a drag, on the grid when it snaps: a drawn or dragged
    /// vertex goes to the nearest grid point, and a move takes the selection's vertex
    /// nearest to the press onto the grid.
    POINT SnapPointer(POINT canvas);
    /// The vertex of the moving shapes nearest to the press, as the press found it.
    CPointF SnapAnchor();
    void DrawGrid(const CZarvoDoc& doc) const;

    /// What the kept pictures would show now: the document, this window's placement and
    /// the gesture's live shapes.
    CSceneKey SceneKey(const CZarvoDoc& doc) const;
    /// Calls `visit(shape)` for each shape the gesture in progress changes.
    template <class Visit>
    void ForEachLiveShape(Visit visit) const;
    /// Draws the shapes of the frame from the cached pictures, taking them first when
    /// they are stale; false when the context cannot keep them (draw in full then).
    bool DrawCachedShapes(const CZarvoDoc& doc, const CDrawingPass& pass, const CMovedShapes* moved);
    /// While a move goes on (pressed on the selection, or moving it), its live shapes and
    /// how far they have gone; false for other gestures, whose shapes draw wherever they lie.
    bool MovedLiveShapes(CMovedShapes& out) const;
    /// The frame from the kept picture: moved by a scroll, with the damaged rectangles
    /// redrawn; false when a full frame is due.
    bool DrawFromKeptFrame(const CZarvoDoc& doc, const CDrawingPass& pass);
    /// Takes the frame drawn so far as the kept picture, with the current colour.
    void KeepFullFrame(const CZarvoDoc& doc);
    CKeptPlacement KeptPlacement(const CZarvoDoc& doc) const;
    /// Draws the handles of the selected shapes of the drawing that show, in one batch
    /// where the context allows, one by one otherwise.
    void DrawSelectionHandles(const CZarvoDoc& doc, const CDrawingPass& pass) const;
    /// The client pixels of the handles a frame shows, in the order they are drawn, when
    /// there are many and each one's vertex lies on a whole pixel, so that the handles
    /// can be drawn as one picture (HandleImage.h); false otherwise.
    bool HandleCentres(const CZarvoDoc& doc, const CDrawingPass& pass, std::vector<CHandleImage::Centre>& out) const;
    /// The client area in pixels, for the background.
    void ClientProjection() const;
    /// This context's pattern texture, for the paper and the Texture fills.
    ShapeFillPattern FillPattern() const;

    /// A creation press made the shape in m_pCurShape and its release is still to come.
    /// Choosing a tool clears it: until the next press nothing is under construction.
    bool m_bShapeUnderConstruction = false;
    /// The left button went down in this view and its release has not been handled.
    bool m_bLeftDown = false;
    bool m_bPointerConfined = false;
    /// Vertices added by right clicks to the shape being drawn.
    int m_nCreationClicks = 0;
    /// See DrawingByClicks and KeepsTool.
    bool m_bClickDrawing = false;
    bool m_bKeepTool = false;
    /// The left release under way is the button's own (not a command's or a lost one's end).
    bool m_bButtonRelease = false;
    bool m_bSnapAnchorValid = false;
    CPointF m_ptSnapAnchor;
    std::vector<ShapePtr> m_gestureShapes;
    /// The geometry of m_gestureShapes at the press, taken once for the gesture.
    CGeometryStates m_gestureBefore;
    /// How far the move under way has carried m_gestureShapes, in canvas units.
    POINT m_moveOffset{0, 0};
    /// m_gestureShapes sorted by address, made by the first frame that asks which shapes
    /// the move carries.
    mutable std::vector<const CShape*> m_gestureSorted;
    mutable bool m_bGestureSortedValid = false;
    /// Another window changed shapes during the gesture, so the index may hold some of
    /// the moving ones where they are now rather than where the move began.
    bool m_bGestureBoxesUnsure = false;
    bool m_bNeedsFrame = true;
    std::uint64_t m_nFrames = 0;

    CSceneCache m_sceneCache;
    bool m_bSceneCacheEnabled = true;
    bool m_bCullingEnabled = true;
    bool m_bLastFrameCached = false;
    std::uint64_t m_nSceneCacheBuilds = 0;
    /// The subscription to the document's notices, and to which document.
    CZarvoDoc* m_pSubscribedTo = nullptr;
    std::uint64_t m_nSubscription = 0;

    CKeptFrame m_keptFrame;
    CHandleImage m_handleImage;
    /// Whether the last frame drew the handles as one picture.
    bool m_bLastHandlesAsImage = false;
    bool m_bHandleImageEnabled = true;
    bool m_bKeptFrameEnabled = true;
    bool m_bLastFrameKept = false;
    long long m_nLastRedrawnPixels = 0;
    /// Damage since the kept picture was taken, in canvas units; a few boxes, or their
    /// union once there are many.
    std::vector<RECT> m_damage;
    bool m_bDamageAll = true;
    /// The widest outline at the last frame: a box of the picture before a change grows
    /// by it, since the change may have narrowed the outline.
    float m_fWidestAtKeptFrame = 0.0f;

    CCanvasTransform m_transform;
    /// The canvas stays centred across resizes until the user scrolls or zooms at a point.
    bool m_bScrollCentred = true;
    SCROLLINFO m_scrollShown[2];
    bool m_bScrollInfoSent = false;
    /// Where the pointer was last seen, in window pixels. The canvas point is worked out
    /// from it when asked, so that a zoom or a scroll under a still pointer shows at once.
    POINT m_ptPointerClient;
    bool m_bPointerInClient = false;
    /// Wheel turns smaller than a notch (touchpads), kept until they add up to one.
    int m_nWheelZoomRest = 0;
};
