// The view's OpenGL canvas: its context, the background pattern texture, the placement
// of the canvas in the client area, and the render pass that draws one complete frame.
// Everything platform-specific goes through the view's IGLBinding, so the editor's
// windows and the offscreen export run this same code. The shapes themselves are drawn
// by CDrawingPass, as every other picture of the drawing is; the view adds the surround,
// the paper, the handles and the band.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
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
        if (m_hRC && m_bGLReady && binding->MakeCurrent(m_hDC, m_hRC)) m_sceneCache.Delete();
        m_sceneCache.Forget();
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
    pass.EnableCulling(m_bCullingEnabled);
    // Outside gestures nothing is kept: the next gesture's first frame takes it afresh.
    if (!GestureInProgress()) InvalidateSceneCache();
    m_bLastFrameCached = GestureInProgress() && m_bSceneCacheEnabled && DrawCachedShapes(*doc, pass);
    if (!m_bLastFrameCached) {
        DrawBackground();
        // A drag moves vertices ahead of the boxes the index knows; those shapes draw
        // wherever they are.
        std::vector<const CShape*> moving;
        if (GestureInProgress()) ForEachLiveShape([&moving](const CShape* shape) { moving.push_back(shape); });
        pass.DrawShown(doc->m_shapes, moving);
    }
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
        // Only shapes of the drawing show handles, however the selection came to be.
        for (const ShapePtr& shape : m_edit.m_selection)
            if (doc->m_shapes.Contains(shape.get())) shape->DrawHandles(scale);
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

bool CZarvoView::DrawCachedShapes(const CZarvoDoc& doc, const CDrawingPass& pass) {
    CSceneKey key = SceneKey(doc);
    if (!m_sceneCache.Shows(key)) {
        std::vector<const CShape*> live;
        live.reserve(key.liveCount);
        ForEachLiveShape([&live](const CShape* shape) { live.push_back(shape); });
        if (!m_sceneCache.Build(doc.m_shapes, pass, std::move(live), std::move(key), [this] { DrawBackground(); }))
            return false;
        ++m_nSceneCacheBuilds;
    }
    m_sceneCache.Compose(pass);
    return true;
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
