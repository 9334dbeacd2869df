// The view's OpenGL canvas: its context, the background pattern texture, the placement
// of the canvas in the client area, and the render pass that draws one complete frame.
// Everything platform-specific goes through the view's IGLBinding, so the editor's
// windows and the offscreen export run this same code. The shapes themselves are drawn
// by CDrawingPass, as every other picture of the drawing is; the view adds the surround,
// the paper, the handles and the band.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/ZarvoDoc.h"
#include "resources/Resources.h"
#include "shapes/GLColor.h"
#include "view/DrawingImage.h"
#include "view/DrawingPass.h"
#include "view/ZarvoView.h"

namespace {

constexpr GLclampf kSurroundGrey = 0.75f;
constexpr GLclampf kOpaque = 1.0f;
constexpr GLint kStippleFactor = 1;
constexpr GLushort kStipplePattern = 0xCCCC;  // two pixels drawn, two skipped
constexpr GLfloat kBorderWidth = 1.0f;
constexpr GLfloat kBandWidth = 1.0f;
constexpr int kBandCorners = 4;
constexpr int kCanvasCorners = 4;
/// Grid lines: a quiet blue over whatever they cross, never closer on the screen than
/// kMinGridPixels (farther lines are skipped when zoomed out).
constexpr GLfloat kGridColour[4] = {0.15f, 0.35f, 0.85f, 0.6f};
constexpr GLfloat kGridLineWidth = 1.0f;
constexpr double kMinGridPixels = 6.0;
/// Lines fall on pixel centres: half a screen pixel, in canvas units at zoom 1.
constexpr double kPixelCentre = 0.5;
constexpr int kColourParts = 4;
/// Client pixels a frame's projection reaches past each edge of the window, within the
/// canvas: shapes smaller than this that cross the window's edge are drawn uncut.
constexpr int kFrameMarginPixels = 64;
/// What std::frexp leaves of a power of two.
constexpr double kExactZoomMantissa = 0.5;
/// Boxes of damage kept one by one before they become their union.
constexpr std::size_t kMaxDamageBoxes = 64;
/// Client pixels a damaged box grows by beyond its outlines' reach, for the pixel a
/// rasterised edge may reach past it.
constexpr int kDamageSlackPixels = 2;
/// A frame whose damage covers more of the client area than this is drawn in full.
constexpr double kMostOfTheFrame = 0.7;
/// The frame of a handle, as a shape draws it.
constexpr GLfloat kHandleFrameWidth = 1.0f;
/// The depth buffer orders the handles of a batch: below this many bits it cannot keep
/// enough of them apart, and handles draw one by one.
constexpr GLint kMinDepthBitsForHandles = 12;
/// Levels in use are exact in a double's arithmetic, and two apart per handle.
constexpr int kMaxDepthBitsUsed = 24;
constexpr int kDepthLevelsPerHandle = 2;
/// Fewer handles than this in view are drawn as quads and lines: the picture of all of
/// them costs a client area's pixels however few there are.
constexpr std::size_t kManyHandles = 512;
/// Handle centres past this many pixels are not taken to lie on whole pixels.
constexpr double kFarPixels = 1 << 22;
/// How many shapes ahead of its turn a walk of a large selection asks for a shape's memory.
constexpr std::size_t kShapesAhead = 16;

/// Asks for the lines of `shape` that a walk of its bounds and vertices reads.
void PrefetchShape(const CShape& shape) {
    __builtin_prefetch(&shape.m_ptBoundsMin);
    __builtin_prefetch(&shape.m_vertices);
}

/// Canvas units onto the part of the client area that shows the canvas. At 100 % with a
/// canvas that fits this is the whole canvas: viewport at its corner, one unit per pixel.
void CanvasProjection(const CCanvasViewport& v) { CDrawingPass(v, 1.0f, {}).Project(); }

}  // namespace

CanvasRect CZarvoView::PlaceCanvas(int clientWidth, int clientHeight, int width, int height) {
    // In 64 bits so that no client or canvas size can overflow the difference; the
    // results fit 32 bits for any 32-bit inputs.
    const std::int64_t left = (std::int64_t(clientWidth) - width) / 2;
    const std::int64_t bottom = (std::int64_t(clientHeight) - height) / 2;
    CanvasRect rc;
    rc.left = std::int32_t(left);
    rc.right = std::int32_t(left + width);
    rc.bottom = std::int32_t(bottom);
    rc.top = std::int32_t(bottom + height);
    return rc;
}

bool CZarvoView::InitGL() {
    IGLBinding* binding = GetGLBinding();
    if (!binding) return false;
    m_hDC = binding->GetSurface();
    if (!m_hDC) return false;
    const GLPixelFormatRequest request;
    if (!binding->SetPixelFormat(m_hDC, request)) {
        ReleaseGL();
        return false;
    }
    m_hRC = binding->CreateContext(m_hDC);
    if (!m_hRC) {
        ReleaseGL();
        return false;
    }
    if (!binding->MakeCurrent(m_hDC, m_hRC)) {
        ReleaseGL();
        return false;
    }
    ShowWindow();

    m_bGLReady = true;
    // Texture names of an earlier context mean nothing in this one.
    m_sceneCache.Forget();
    m_keptFrame.Forget();
    m_handleImage.Forget();
    DamageAll();
    if (const CZarvoDoc* doc = GetDocument()) SetupProjection(doc->m_nWidth, doc->m_nHeight);

    glClearColor(kSurroundGrey, kSurroundGrey, kSurroundGrey, kOpaque);
    glLineStipple(kStippleFactor, kStipplePattern);
    glGenTextures(1, &m_nTexture);

    // Without the pattern, texturing stays off and a transparent background is plain white.
    if (!LoadPatternTexture(m_nTexture, m_nTexWidth, m_nTexHeight)) return true;
    // Stays on for the context's life; shapes and handles bind texture 0 where they fill.
    glEnable(GL_TEXTURE_2D);
    return true;
}

bool CZarvoView::ReleaseGL() {
    IGLBinding* binding = GetGLBinding();
    if (m_hDC && binding) {
        if (m_hRC && m_bGLReady && binding->MakeCurrent(m_hDC, m_hRC)) {
            m_sceneCache.Delete();
            m_keptFrame.Delete();
            m_handleImage.Delete();
        }
        m_sceneCache.Forget();
        m_keptFrame.Forget();
        m_handleImage.Forget();
        binding->DoneCurrent();
        if (m_hRC) {
            binding->DeleteContext(m_hRC);
            m_hRC = nullptr;
        }
        binding->ReleaseSurface(m_hDC);
        m_hDC = nullptr;
    }
    return true;
}

void CZarvoView::SetupProjection(int width, int height) {
    if (!m_bGLReady) return;
    PlaceCanvasInClient(width, height);
    CanvasProjection(m_transform.Viewport());
}

void CZarvoView::ClientProjection() const {
    ProjectClientPixels(m_rcClient.right - m_rcClient.left, m_rcClient.bottom - m_rcClient.top);
}

ShapeFillPattern CZarvoView::FillPattern() const {
    // Without a pattern a Texture fill is its plain colour.
    return {m_nTexWidth > 0 ? m_nTexture : 0u, m_nTexWidth, m_nTexHeight};
}

void CZarvoView::DrawBackground() {
    const CZarvoDoc* doc = GetDocument();
    if (!doc) return;
    ClientProjection();
    glClear(GL_COLOR_BUFFER_BIT);

    if (doc->m_bTransparent) {
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glBindTexture(GL_TEXTURE_2D, m_nTexture);
        glColor3f(1.0f, 1.0f, 1.0f);
    } else {
        glBindTexture(GL_TEXTURE_2D, 0);
        SetGLColor(doc->m_crBackground);
    }

    // One texel per pixel from the canvas's top-left corner. Without a pattern there is
    // no texture size, and no texturing either.
    const float s = m_nTexWidth > 0 ? float(doc->m_nWidth) / float(m_nTexWidth) : 0.0f;
    const float t = m_nTexHeight > 0 ? float(doc->m_nHeight) / float(m_nTexHeight) : 0.0f;
    // The canvas's edges at the zoom, in client pixels upward; whole pixels at 100 %.
    const float left = float(m_transform.OriginX());
    const float bottom = float(m_transform.OriginY());
    const float right = float(m_transform.OriginX() + doc->m_nWidth * m_transform.Zoom());
    const float top = float(m_transform.OriginY() + doc->m_nHeight * m_transform.Zoom());
    const GLfloat corners[kCanvasCorners][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
    const GLfloat texCoords[kCanvasCorners][2] = {{0.0f, t}, {s, t}, {s, 0.0f}, {0.0f, 0.0f}};
    glBegin(GL_POLYGON);
    for (int i = 0; i < kCanvasCorners; ++i) {
        glTexCoord2f(texCoords[i][0], texCoords[i][1]);
        glVertex2fv(corners[i]);
    }
    glEnd();
    // The pattern stays bound only for the paper: outlines keep the binding they find,
    // and would otherwise come out tinted by the pattern's corner texels.
    if (doc->m_bTransparent) glBindTexture(GL_TEXTURE_2D, 0);

    glColor3f(0.0f, 0.0f, 0.0f);
    glLineWidth(kBorderWidth);
    glBegin(GL_LINE_LOOP);
    for (const auto& corner : corners) glVertex2fv(corner);
    glEnd();
    // The shapes' pass sets its own projection.
}

bool CZarvoView::RenderScene() {
    m_bNeedsFrame = false;
    ++m_nFrames;
    const CZarvoDoc* doc = GetDocument();
    IGLBinding* binding = GetGLBinding();
    // A view whose context failed stays open and draws nothing.
    if (!m_bGLReady || !doc || !binding) return true;

    // This view's context, once for the whole frame: with several views another one may
    // have been current since the last frame.
    binding->MakeCurrent(m_hDC, m_hRC);
    // The texture fills' stencil bit starts every frame clear.
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Outlines scale with the canvas; handles and the band stay in screen pixels.
    const float scale = HitScale();
    CDrawingPass pass(m_transform.Viewport(), scale, FillPattern());
    // Every frame is projected past the window's edges: a kept frame moves under a
    // scroll without the cuts at its edges showing, and the handles of a large selection
    // can be one picture during a move too.
    pass.ProjectOnto(FrameViewport());
    pass.EnableCulling(m_bCullingEnabled);
    // Outside gestures nothing is kept: the next gesture's first frame takes it afresh.
    if (!GestureInProgress()) InvalidateSceneCache();
    // The stamp of a handle is drawn on the client area before anything of the frame.
    std::vector<CHandleImage::Centre> handleCentres;
    m_bLastHandlesAsImage = m_bHandleImageEnabled && HandleCentres(*doc, pass, handleCentres);
    if (m_bLastHandlesAsImage && !m_handleImage.HasStamp(m_edit.m_selection.GetHead()->m_nHandleSize)) {
        m_bLastHandlesAsImage = m_handleImage.TakeStamp(*m_edit.m_selection.GetHead(), m_transform.ClientWidth(),
                                                        m_transform.ClientHeight());
    }
    CMovedShapes moved;
    const bool isMove = GestureInProgress() && MovedLiveShapes(moved);
    m_bLastFrameCached =
        GestureInProgress() && m_bSceneCacheEnabled && DrawCachedShapes(*doc, pass, isMove ? &moved : nullptr);
    // The kept picture shows the drawing as the last frame outside a gesture left it: a
    // gesture's shapes move without notices, and their step's notice names the boxes
    // from before the gesture.
    const bool keep = m_bKeptFrameEnabled && !GestureInProgress();
    m_bLastFrameKept = !m_bLastFrameCached && keep && DrawFromKeptFrame(*doc, pass);
    if (!m_bLastFrameCached && !m_bLastFrameKept) {
        DrawBackground();
        // A drag moves vertices ahead of the boxes the index knows; those shapes draw
        // wherever they are.
        std::vector<const CShape*> moving;
        if (GestureInProgress() && !isMove)
            ForEachLiveShape([&moving](const CShape* shape) { moving.push_back(shape); });
        pass.DrawShown(doc->m_shapes, moving, isMove ? &moved : nullptr);
        m_nLastRedrawnPixels = (long long)m_transform.ClientWidth() * m_transform.ClientHeight();
        if (keep) KeepFullFrame(*doc);
    }
    if (keep) m_fWidestAtKeptFrame = pass.WidestOutline(doc->m_shapes);
    if (doc->GetGrid().m_bShown) DrawGrid(*doc);

    switch (m_edit.m_nState) {
    case STATE_RUBBER_BAND:
        // The band keeps the colour the last drawing left.
        glEnable(GL_LINE_STIPPLE);
        glLineWidth(kBandWidth);
        glBegin(GL_LINE_LOOP);
        for (int i = 0; i < kBandCorners; ++i) {
            const GLfloat v[2] = {m_band[i].x, m_band[i].y};
            glVertex2fv(v);
        }
        glEnd();
        glDisable(GL_LINE_STIPPLE);
        break;
    case STATE_SELECTED:
    case STATE_MOVING:
        if (m_bLastHandlesAsImage) {
            ClientProjection();
            m_bLastHandlesAsImage =
                m_handleImage.Draw(handleCentres, m_transform.ClientWidth(), m_transform.ClientHeight());
            pass.Project();
            // The colour the last handle's frame leaves.
            glColor3f(0.0f, 0.0f, 0.0f);
        }
        if (!m_bLastHandlesAsImage) DrawSelectionHandles(*doc, pass);
        break;
    case STATE_RESIZING:
        if (m_edit.m_pCurShape && doc->m_shapes.Contains(m_edit.m_pCurShape.get())) m_edit.m_pCurShape->DrawHandles(scale);
        break;
    case STATE_IDLE:
    case STATE_CREATING:
        break;
    }

    glFlush();
    binding->SwapBuffers(m_hDC);
    return true;
}

void CZarvoView::DrawGrid(const CZarvoDoc& doc) const {
    const CDrawingGrid& grid = doc.GetGrid();
    if (!CDrawingGrid::IsSpacing(grid.m_nSpacing)) return;
    const double zoom = m_transform.Zoom();
    // Every line while they are far enough apart on the screen; every second, fourth...
    // line when zoomed out, so the grid never becomes a wash of colour.
    std::int64_t step = grid.m_nSpacing;
    while (double(step) * zoom < kMinGridPixels) step *= 2;
    // The band and the handles take the colour and texture the last drawing left.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4fv(kGridColour);
    glLineWidth(kGridLineWidth);
    const double half = kPixelCentre / zoom;
    const double width = double(doc.m_nWidth);
    const double height = double(doc.m_nHeight);
    glBegin(GL_LINES);
    for (std::int64_t x = step; x < doc.m_nWidth; x += step) {
        glVertex2d(double(x) + half, 0.0);
        glVertex2d(double(x) + half, height);
    }
    for (std::int64_t y = step; y < doc.m_nHeight; y += step) {
        glVertex2d(0.0, double(y) + half);
        glVertex2d(width, double(y) + half);
    }
    glEnd();
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    glColor4fv(colour);
}

void CZarvoView::EnableSceneCache(bool on) {
    // The pictures stay: a full frame in between draws over the frame, not over them.
    m_bSceneCacheEnabled = on;
}

void CZarvoView::EnableCulling(bool on) {
    if (on == m_bCullingEnabled) return;
    m_bCullingEnabled = on;
    // The kept pictures hold what the other setting chose.
    InvalidateSceneCache();
    DamageAll();
    InvalidatePicture();
}

template <class Visit>
void CZarvoView::ForEachLiveShape(Visit visit) const {
    // What each gesture changes: the shapes that move, the vertex dragged, the shape
    // being drawn. A press on the selection counts it live before it starts to move,
    // so that the move's first motion finds the pictures it needs.
    switch (m_edit.m_nState) {
    case STATE_MOVING:
        for (const ShapePtr& shape : m_gestureShapes) visit(shape.get());
        break;
    case STATE_SELECTED:
        for (const ShapePtr& shape : m_edit.m_selection) visit(shape.get());
        break;
    case STATE_RESIZING:
        if (m_edit.m_pCurShape) visit(m_edit.m_pCurShape.get());
        break;
    case STATE_CREATING:
        if (m_bShapeUnderConstruction && m_edit.m_pCurShape) visit(m_edit.m_pCurShape.get());
        break;
    case STATE_IDLE:
    case STATE_RUBBER_BAND: break;
    }
}

CSceneKey CZarvoView::SceneKey(const CZarvoDoc& doc) const {
    CSceneKey key = CSceneKey::Of(doc);
    key.clientWidth = m_rcClient.right - m_rcClient.left;
    key.clientHeight = m_rcClient.bottom - m_rcClient.top;
    key.zoom = m_transform.Zoom();
    key.originX = m_transform.OriginX();
    key.originY = m_transform.OriginY();
    key.pattern = FillPattern().texture;
    ForEachLiveShape([&key](const CShape* shape) { key.AddLive(shape); });
    return key;
}

bool CZarvoView::DrawCachedShapes(const CZarvoDoc& doc, const CDrawingPass& pass, const CMovedShapes* moved) {
    CSceneKey key = SceneKey(doc);
    if (!m_sceneCache.Shows(key)) {
        std::vector<const CShape*> live;
        live.reserve(key.liveCount);
        ForEachLiveShape([&live](const CShape* shape) { live.push_back(shape); });
        if (!m_sceneCache.Build(doc.m_shapes, pass, std::move(live), std::move(key), [this] { DrawBackground(); },
                                moved))
            return false;
        ++m_nSceneCacheBuilds;
    }
    m_sceneCache.Compose(doc.m_shapes, pass, moved);
    return true;
}

bool CZarvoView::MovedLiveShapes(CMovedShapes& out) const {
    switch (m_edit.m_nState) {
    case STATE_SELECTED:
        // Pressed, not yet moved: the shapes are where the index has them.
        out.dx = out.dy = 0;
        out.contains = [this](const CShape* shape) { return m_edit.m_selection.Contains(shape); };
        return true;
    case STATE_MOVING:
        if (m_bGestureBoxesUnsure) return false;
        if (!m_bGestureSortedValid) {
            m_gestureSorted.clear();
            m_gestureSorted.reserve(m_gestureShapes.size());
            for (const ShapePtr& shape : m_gestureShapes) m_gestureSorted.push_back(shape.get());
            std::sort(m_gestureSorted.begin(), m_gestureSorted.end());
            m_bGestureSortedValid = true;
        }
        out.dx = m_moveOffset.x;
        out.dy = m_moveOffset.y;
        out.contains = [this](const CShape* shape) {
            return std::binary_search(m_gestureSorted.begin(), m_gestureSorted.end(), shape);
        };
        return true;
    default: return false;
    }
}

void CZarvoView::OnDraw() { RenderScene(); }

bool CZarvoView::OnEraseBkgnd() { return true; }

void CZarvoView::OnSize(unsigned, int cx, int cy) {
    InvalidatePicture();
    InvalidateSceneCache();
    m_rcClient.right = cx;
    m_rcClient.bottom = cy;
    // The mouse mapping needs the placement whether or not there is a context yet.
    PlaceCanvasInClient();
    if (const CZarvoDoc* doc = GetDocument()) SetupProjection(doc->m_nWidth, doc->m_nHeight);
}

CCanvasViewport CZarvoView::FrameViewport() const {
    CCanvasViewport v = m_transform.Viewport();
    if (v.IsEmpty()) return v;
    const double zoom = m_transform.Zoom();
    const std::int64_t canvasLeft = m_transform.OriginX();
    const std::int64_t canvasBottom = m_transform.OriginY();
    const std::int64_t canvasRight = canvasLeft + m_transform.ScaledWidth();
    const std::int64_t canvasTop = canvasBottom + m_transform.ScaledHeight();
    const std::int64_t x0 = std::max<std::int64_t>(canvasLeft, std::int64_t(v.x) - kFrameMarginPixels);
    const std::int64_t y0 = std::max<std::int64_t>(canvasBottom, std::int64_t(v.y) - kFrameMarginPixels);
    const std::int64_t x1 = std::min<std::int64_t>(canvasRight, std::int64_t(v.x) + v.width + kFrameMarginPixels);
    const std::int64_t y1 = std::min<std::int64_t>(canvasTop, std::int64_t(v.y) + v.height + kFrameMarginPixels);
    v.x = int(x0);
    v.y = int(y0);
    v.width = int(x1 - x0);
    v.height = int(y1 - y0);
    v.left = double(x0 - canvasLeft) / zoom;
    v.right = double(x1 - canvasLeft) / zoom;
    v.bottom = double(y0 - canvasBottom) / zoom;
    v.top = double(y1 - canvasBottom) / zoom;
    return v;
}

CKeptPlacement CZarvoView::KeptPlacement(const CZarvoDoc& doc) const {
    CKeptPlacement p;
    p.doc = &doc;
    p.clientWidth = m_rcClient.right - m_rcClient.left;
    p.clientHeight = m_rcClient.bottom - m_rcClient.top;
    p.zoom = m_transform.Zoom();
    p.originX = m_transform.OriginX();
    p.originY = m_transform.OriginY();
    p.pattern = FillPattern().texture;
    p.culling = m_bCullingEnabled;
    p.projected = FrameViewport();
    return p;
}

void CZarvoView::AddDamage(const RECT& canvasBox) {
    InvalidatePicture();
    if (m_bDamageAll) return;
    m_damage.push_back(canvasBox);
    if (m_damage.size() <= kMaxDamageBoxes) return;
    // Many boxes (a change of many shapes): their union is as good and far cheaper.
    RECT all = m_damage.front();
    for (const RECT& r : m_damage) {
        all.left = std::min(all.left, r.left);
        all.top = std::min(all.top, r.top);
        all.right = std::max(all.right, r.right);
        all.bottom = std::max(all.bottom, r.bottom);
    }
    m_damage.assign(1, all);
}

void CZarvoView::DamageAll() {
    InvalidatePicture();
    m_bDamageAll = true;
    m_damage.clear();
}

void CZarvoView::KeepFullFrame(const CZarvoDoc& doc) {
    m_damage.clear();
    m_bDamageAll = true;
    const CKeptPlacement placement = KeptPlacement(doc);
    if (!m_keptFrame.Reserve(placement.clientWidth, placement.clientHeight)) return;
    float colour[kColourParts] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    m_keptFrame.Capture(placement, colour);
    m_bDamageAll = false;
}

bool CZarvoView::DrawFromKeptFrame(const CZarvoDoc& doc, const CDrawingPass& pass) {
    const CKeptPlacement now = KeptPlacement(doc);
    if (m_bDamageAll || !m_keptFrame.IsValid() || !m_keptFrame.Placement().SameScale(now)) return false;
    const CKeptPlacement& was = m_keptFrame.Placement();
    const int w = now.clientWidth;
    const int h = now.clientHeight;
    // A scroll moves every pixel of the picture by the same whole number of pixels.
    const int dx = now.originX - was.originX;
    const int dy = now.originY - was.originY;
    if (std::abs(dx) >= w || std::abs(dy) >= h) return false;
    // Only at a zoom of a power of two do canvas units and pixels convert exactly, so
    // that a shape drawn further along equals its picture moved; at others a scroll
    // draws in full.
    int exponent = 0;
    if ((dx != 0 || dy != 0) && std::frexp(now.zoom, &exponent) != kExactZoomMantissa) return false;
    const CPixelRect client{0, 0, w, h};

    CDamageList damage;
    const float widest = std::max(m_fWidestAtKeptFrame, pass.WidestOutline(doc.m_shapes));
    const double zoom = now.zoom;
    // The boxes, grown by the widest outline before and after, in client pixels.
    const double reach = double(pass.Reach(widest));
    const auto clamp = [](double v) { return int(std::clamp(v, -1.0e6, 1.0e6)); };
    const auto toPixels = [&](double left, double bottom, double right, double top) {
        return CPixelRect{clamp(std::floor(now.originX + (left - reach) * zoom)) - kDamageSlackPixels,
                          clamp(std::floor(now.originY + (bottom - reach) * zoom)) - kDamageSlackPixels,
                          clamp(std::ceil(now.originX + (right + reach) * zoom)) + kDamageSlackPixels,
                          clamp(std::ceil(now.originY + (top + reach) * zoom)) + kDamageSlackPixels}
            .Clipped(client);
    };
    if (dx != 0 || dy != 0) {
        // The strips the scroll brings into view.
        if (dx > 0) damage.Add({0, 0, dx, h});
        if (dx < 0) damage.Add({w + dx, 0, w, h});
        if (dy > 0) damage.Add({0, 0, w, dy});
        if (dy < 0) damage.Add({0, h + dy, w, h});
        // A shape that crosses an edge of what the window shows is cut there, and the
        // cut moves its rasterised edges by rounding: shapes across the edges of the
        // picture as it was and as it is now are drawn afresh, whole.
        struct CEdges {
            double left, right, bottom, top;
        };
        const auto shown = [](const CKeptPlacement& p) {
            return CEdges{p.projected.left, p.projected.right, p.projected.bottom, p.projected.top};
        };
        const CEdges edgesNow = shown(now);
        const CEdges edgesWas = shown(was);
        const auto at = [](double v) { return std::int32_t(std::floor(v)); };
        const auto past = [](double v) { return std::int32_t(std::ceil(v)); };
        const auto across = [&](const RECT& edge) {
            CPixelRect box;
            for (const CShape* shape : pass.ShapesIn(doc.m_shapes, edge)) {
                const CPointF lo = shape->m_ptBoundsMin;
                const CPointF hi = shape->m_ptBoundsMax;
                // The topmost shape comes with every answer, wherever it lies.
                if (hi.x + reach < edge.left || lo.x - reach > edge.right || hi.y + reach < edge.top ||
                    lo.y - reach > edge.bottom)
                    continue;
                box = box.Union(toPixels(lo.x, lo.y, hi.x, hi.y));
            }
            // The canvas's border runs along an edge that is the canvas's own.
            damage.Add(box.Union(toPixels(edge.left, edge.top, edge.right, edge.bottom)));
        };
        const auto vertical = [&](double x) { across({at(x) - 1, at(edgesNow.bottom), past(x) + 1, past(edgesNow.top)}); };
        const auto horizontal = [&](double y) { across({at(edgesNow.left), at(y) - 1, past(edgesNow.right), past(y) + 1}); };
        vertical(edgesNow.left);
        vertical(edgesNow.right);
        horizontal(edgesNow.bottom);
        horizontal(edgesNow.top);
        // An edge of the picture as it was matters where it now lies in view.
        const auto inside = [](double v, double lo, double hi) { return v > lo && v < hi; };
        for (double x : {edgesWas.left, edgesWas.right})
            if (inside(x, edgesNow.left, edgesNow.right)) vertical(x);
        for (double y : {edgesWas.bottom, edgesWas.top})
            if (inside(y, edgesNow.bottom, edgesNow.top)) horizontal(y);
    }
    for (const RECT& box : m_damage)
        damage.Add(toPixels(double(box.left), double(box.top), double(box.right), double(box.bottom)));
    // Past this share of the client area a full frame costs hardly more.
    if (double(damage.Area()) > kMostOfTheFrame * double(w) * double(h)) return false;

    // The surround beyond the client area too, as a full frame clears it.
    glClear(GL_COLOR_BUFFER_BIT);
    ClientProjection();
    m_keptFrame.Draw(dx, dy);
    glEnable(GL_SCISSOR_TEST);
    for (const CPixelRect& r : damage.Rects()) {
        glScissor(r.left, r.bottom, r.right - r.left, r.top - r.bottom);
        DrawBackground();
        pass.Project();
        // The canvas pixels under the rectangle, whole units around it.
        const RECT canvas{int(std::floor((r.left - now.originX) / zoom)) - 1,
                          int(std::floor((r.bottom - now.originY) / zoom)) - 1,
                          int(std::ceil((r.right - now.originX) / zoom)) + 1,
                          int(std::ceil((r.top - now.originY) / zoom)) + 1};
        const std::vector<CShape*> shapes = pass.ShapesIn(doc.m_shapes, canvas);
        pass.Draw(shapes, 0, shapes.size());
    }
    glDisable(GL_SCISSOR_TEST);
    pass.Project();
    // Each rectangle ends with the topmost shape, as a full frame does; without any,
    // the colour is the one the kept picture's frame left.
    if (damage.IsEmpty()) glColor4fv(m_keptFrame.Colour());
    float colour[kColourParts] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    if (dx != 0 || dy != 0) m_keptFrame.Capture(now, colour);
    else m_keptFrame.CaptureRects(damage.Rects(), colour);
    m_damage.clear();
    m_nLastRedrawnPixels = damage.Area();
    return true;
}

void CZarvoView::DrawSelectionHandles(const CZarvoDoc& doc, const CDrawingPass& pass) const {
    const float scale = pass.Scale();
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    if (depthBits < kMinDepthBitsForHandles) {
        // Only shapes of the drawing show handles, however the selection came to be.
        for (const ShapePtr& shape : m_edit.m_selection)
            if (doc.m_shapes.Contains(shape.get())) shape->DrawHandles(scale);
        return;
    }
    // Handles overlap, and each one's frame is drawn after its fill and before the next
    // handle: one batch keeps that order by giving each later handle a nearer depth.
    const RECT shown = pass.ShownRect();
    const double levels = std::ldexp(1.0, std::min(int(depthBits), kMaxDepthBitsUsed)) - 1.0;
    const std::size_t perBatch = std::size_t(levels / kDepthLevelsPerHandle) - 1;
    std::vector<GLfloat> fills;
    std::vector<GLfloat> frames;
    std::size_t inBatch = 0;
    const auto flush = [&] {
        if (inBatch == 0) return;
        glVertexPointer(3, GL_FLOAT, 0, fills.data());
        glColor3f(0.0f, 0.0f, 1.0f);
        glDrawArrays(GL_QUADS, 0, GLsizei(fills.size() / 3));
        glVertexPointer(3, GL_FLOAT, 0, frames.data());
        glColor3f(0.0f, 0.0f, 0.0f);
        glDrawArrays(GL_LINES, 0, GLsizei(frames.size() / 3));
        fills.clear();
        frames.clear();
        inBatch = 0;
        // The next batch lies over this one whatever its depths.
        glClear(GL_DEPTH_BUFFER_BIT);
    };
    glBindTexture(GL_TEXTURE_2D, 0);
    glLineWidth(kHandleFrameWidth);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (const ShapePtr& shape : m_edit.m_selection) {
        if (!doc.m_shapes.Contains(shape.get())) continue;
        const float half = float(shape->m_nHandleSize) / scale;
        for (const CPointF& p : shape->m_vertices) {
            // A handle wholly off the window draws no pixel.
            if (double(p.x) + half < shown.left - 1 || double(p.x) - half > shown.right + 1 ||
                double(p.y) + half < shown.top - 1 || double(p.y) - half > shown.bottom + 1)
                continue;
            if (inBatch == perBatch) flush();
            // Depth from far to near, in steps the depth buffer keeps apart; the eye
            // coordinate is the depth's mirror under the canvas projection.
            const double depth = 1.0 - double(kDepthLevelsPerHandle) * double(inBatch + 1) / levels;
            const auto z = GLfloat(1.0 - 2.0 * depth);
            ++inBatch;
            const GLfloat corners[4][2] = {{p.x - half, p.y + half}, {p.x + half, p.y + half},
                                           {p.x + half, p.y - half}, {p.x - half, p.y - half}};
            for (const auto& c : corners) fills.insert(fills.end(), {c[0], c[1], z});
            for (int i = 0; i < 4; ++i) {
                const auto& a = corners[i];
                const auto& b = corners[(i + 1) % 4];
                frames.insert(frames.end(), {a[0], a[1], z, b[0], b[1], z});
            }
        }
    }
    flush();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
}

bool CZarvoView::HandleCentres(const CZarvoDoc& doc, const CDrawingPass& pass,
                               std::vector<CHandleImage::Centre>& out) const {
    out.clear();
    if ((m_edit.m_nState != STATE_SELECTED && m_edit.m_nState != STATE_MOVING) ||
        std::size_t(m_edit.m_selection.GetCount()) < kManyHandles)
        return false;
    // Only at a zoom of a power of two do the handles' corners land on the pixels their
    // vertices do, each handle the stamp moved by whole pixels.
    const double zoom = m_transform.Zoom();
    int exponent = 0;
    if (std::frexp(zoom, &exponent) != kExactZoomMantissa) return false;
    const int size = m_edit.m_selection.GetHead()->m_nHandleSize;
    const int reach = CHandleImage::ReachOf(size);
    const int width = m_transform.ClientWidth();
    const int height = m_transform.ClientHeight();
    // The handle's pixels must be the stamp's: OpenGL cuts a handle across an edge of
    // the projection its own way, and only where the projection reaches past the client
    // area do the framebuffer's edges alone cut it, as they cut the picture.
    const CCanvasViewport& v = pass.Projected();
    if (v.IsEmpty()) return false;
    const int cutLeft = v.x >= 0 ? v.x : INT32_MIN;
    const int cutBottom = v.y >= 0 ? v.y : INT32_MIN;
    const int cutRight = v.x + v.width <= width ? v.x + v.width : INT32_MAX;
    const int cutTop = v.y + v.height <= height ? v.y + v.height : INT32_MAX;
    const double originX = m_transform.OriginX();
    const double originY = m_transform.OriginY();
    const double half = double(reach) / zoom;
    const RECT shown = pass.ShownRect();
    // A large selection's shapes lie all over memory: each one's object is asked for
    // kShapesAhead shapes before its turn and its vertices half as far ahead, so that
    // their loads overlap instead of waiting one after another.
    const CShapeList& selection = m_edit.m_selection;
    auto objectAhead = selection.begin();
    auto verticesAhead = selection.begin();
    for (std::size_t i = 0; i < kShapesAhead && objectAhead != selection.end(); ++i, ++objectAhead) {
        if (i == kShapesAhead / 2) verticesAhead = objectAhead;
        PrefetchShape(**objectAhead);
    }
    for (const ShapePtr& shape : selection) {
        if (objectAhead != selection.end()) PrefetchShape(**objectAhead++);
        if (verticesAhead != selection.end()) __builtin_prefetch((*verticesAhead++)->m_vertices.data());
        const CShape& s = *shape;
        if (double(s.m_ptBoundsMax.x) + half < shown.left || double(s.m_ptBoundsMin.x) - half > shown.right ||
            double(s.m_ptBoundsMax.y) + half < shown.top || double(s.m_ptBoundsMin.y) - half > shown.bottom)
            continue;
        // Only shapes of the drawing show handles, however the selection came to be.
        if (!doc.m_shapes.Holds(s)) continue;
        if (s.m_nHandleSize != size) return false;
        for (const CPointF& p : s.m_vertices) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            const double x = originX + double(p.x) * zoom;
            const double y = originY + double(p.y) * zoom;
            if (x != std::floor(x) || y != std::floor(y) || std::fabs(x) > kFarPixels || std::fabs(y) > kFarPixels)
                return false;
            const int cx = int(x);
            const int cy = int(y);
            // Wholly off the window: no pixel.
            if (cx + reach < 0 || cx - reach >= width || cy + reach < 0 || cy - reach >= height) continue;
            if (cx - reach < cutLeft || cx + reach >= cutRight || cy - reach < cutBottom || cy + reach >= cutTop)
                return false;
            out.push_back({cx, cy});
        }
    }
    return out.size() >= kManyHandles;
}
