// The view's OpenGL canvas: its context, the background pattern texture, the placement
// of the canvas in the client area, and the render pass that draws one complete frame.
// Everything platform-specific goes through the view's IGLBinding, so the editor's
// windows and the offscreen export run this same code.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "document/ZarvoDoc.h"
#include "resources/Resources.h"
#include "shapes/GLColor.h"
#include "shapes/ShapeDraw.h"
#include "view/DrawingImage.h"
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
/// The ground the above picture is drawn on: alpha 0 where no shape covers it.
constexpr GLclampf kNoCoverage = 0.0f;
/// Spreads an address over all 64 bits before the live shapes' addresses are summed.
constexpr std::uint64_t kAddressMixer = 0x9E3779B97F4A7C15ull;

/// Canvas units onto the part of the client area that shows the canvas. At 100 % with a
/// canvas that fits this is the whole canvas: viewport at its corner, one unit per pixel.
void CanvasProjection(const CCanvasViewport& v) {
    glViewport(v.x, v.y, v.width, v.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Nothing of the canvas shows: an empty projection would be refused anyway.
    if (!v.IsEmpty()) gluOrtho2D(v.left, v.right, v.bottom, v.top);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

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
    InvalidateSceneCache();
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
        InvalidateSceneCache();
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
    const int clientWidth = m_rcClient.right - m_rcClient.left;
    const int clientHeight = m_rcClient.bottom - m_rcClient.top;
    glViewport(0, 0, clientWidth, clientHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, double(clientWidth), 0.0, double(clientHeight));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CZarvoView::DrawBackground() {
    const CZarvoDoc* doc = GetDocument();
    if (!doc) return;
    // Each frame takes its own context again, so several views can take turns.
    if (IGLBinding* binding = GetGLBinding()) binding->MakeCurrent(m_hDC, m_hRC);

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

    CanvasProjection(m_transform.Viewport());
}

bool CZarvoView::RenderScene() {
    m_bNeedsFrame = false;
    ++m_nFrames;
    const CZarvoDoc* doc = GetDocument();
    IGLBinding* binding = GetGLBinding();
    // A view whose context failed stays open and draws nothing.
    if (!m_bGLReady || !doc || !binding) return true;

    // This view's context first: with several views another one may be current.
    binding->MakeCurrent(m_hDC, m_hRC);
    // The texture fills' stencil bit starts every frame clear.
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Texture fills paint with this context's pattern, one texel per canvas unit.
    SetShapeFillPattern({m_nTexWidth > 0 ? m_nTexture : 0u, m_nTexWidth, m_nTexHeight});
    // Outlines scale with the canvas; handles and the band stay in screen pixels.
    const float scale = HitScale();
    // Outside gestures nothing is kept: the next gesture's first frame takes it afresh.
    if (!GestureInProgress()) InvalidateSceneCache();
    m_bLastFrameCached = GestureInProgress() && m_bSceneCacheEnabled && DrawCachedShapes(*doc, scale);
    if (!m_bLastFrameCached) {
        DrawBackground();
        for (auto it = doc->m_shapes.rbegin(); it != doc->m_shapes.rend(); ++it) (*it)->Draw(scale);
    }

    switch (m_nState) {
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
        for (const ShapePtr& shape : m_selection)
            if (doc->m_shapes.Contains(shape.get())) shape->DrawHandles(scale);
        break;
    case STATE_RESIZING:
        if (m_pCurShape && doc->m_shapes.Contains(m_pCurShape.get())) m_pCurShape->DrawHandles(scale);
        break;
    case STATE_IDLE:
    case STATE_CREATING:
        break;
    }

    glFlush();
    binding->SwapBuffers(m_hDC);
    return true;
}

void CZarvoView::EnableSceneCache(bool on) {
    // The pictures stay: a full frame in between draws over the frame, not over them.
    m_bSceneCacheEnabled = on;
}

template <class Visit>
void CZarvoView::ForEachLiveShape(Visit visit) const {
    // What each gesture changes: the shapes that move, the vertex dragged, the shape
    // being drawn. A press on the selection counts it live before it starts to move,
    // so that the move's first motion finds the pictures it needs.
    switch (m_nState) {
    case STATE_MOVING:
        for (const ShapePtr& shape : m_gestureShapes) visit(shape.get());
        break;
    case STATE_SELECTED:
        for (const ShapePtr& shape : m_selection) visit(shape.get());
        break;
    case STATE_RESIZING:
        if (m_pCurShape) visit(m_pCurShape.get());
        break;
    case STATE_CREATING:
        if (m_bShapeUnderConstruction && m_pCurShape) visit(m_pCurShape.get());
        break;
    case STATE_IDLE:
    case STATE_RUBBER_BAND: break;
    }
}

CZarvoView::CSceneKey CZarvoView::SceneKey(const CZarvoDoc& doc) const {
    CSceneKey key;
    key.doc = &doc;
    key.shapes = doc.m_shapes.GetCount();
    key.removals = doc.GetRemovalCount();
    key.background = doc.m_crBackground;
    key.transparent = doc.m_bTransparent;
    key.width = doc.m_nWidth;
    key.height = doc.m_nHeight;
    key.clientWidth = m_rcClient.right - m_rcClient.left;
    key.clientHeight = m_rcClient.bottom - m_rcClient.top;
    key.zoom = m_transform.Zoom();
    key.originX = m_transform.OriginX();
    key.originY = m_transform.OriginY();
    key.pattern = m_nTexWidth > 0 ? m_nTexture : 0u;
    ForEachLiveShape([&key](const CShape* shape) {
        ++key.liveCount;
        // A sum of well-spread values: the same set gives the same mix in any order.
        key.liveMix += (std::uint64_t(reinterpret_cast<std::uintptr_t>(shape)) | 1u) * kAddressMixer;
    });
    return key;
}


bool CZarvoView::BuildSceneCache(const CZarvoDoc& doc, float scale, CSceneKey key) {
    if (!m_sceneCache.Reserve(key.clientWidth, key.clientHeight)) return false;
    ++m_nSceneCacheBuilds;
    std::vector<const CShape*> liveShapes;
    liveShapes.reserve(key.liveCount);
    ForEachLiveShape([&liveShapes](const CShape* shape) { liveShapes.push_back(shape); });
    std::sort(liveShapes.begin(), liveShapes.end());
    const auto live = [&liveShapes](const ShapePtr& shape) {
        return std::binary_search(liveShapes.begin(), liveShapes.end(), shape.get());
    };
    // The frame up to the lowest live shape, as a full frame draws it.
    DrawBackground();
    const auto rend = doc.m_shapes.rend();
    auto it = doc.m_shapes.rbegin();
    for (; it != rend && !live(*it); ++it) (*it)->Draw(scale);
    m_itLiveBegin = it;
    m_itLiveEnd = it;
    for (; it != rend; ++it)
        if (live(*it)) m_itLiveEnd = std::next(it);
    glGetFloatv(GL_CURRENT_COLOR, m_colourAfterBelow);
    m_sceneCache.Capture(CSceneCache::LAYER_BELOW);

    // The shapes above the span on a ground of no coverage. No shape blends, so each
    // pixel a shape covers ends as the topmost one's colour whatever lies below it.
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    m_bAboveCached = m_itLiveEnd != rend && alphaBits > 0;
    if (m_bAboveCached) {
        glClearColor(kNoCoverage, kNoCoverage, kNoCoverage, kNoCoverage);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(kSurroundGrey, kSurroundGrey, kSurroundGrey, kOpaque);
        for (auto above = m_itLiveEnd; above != rend; ++above) (*above)->Draw(scale);
        glGetFloatv(GL_CURRENT_COLOR, m_colourAfterAbove);
        m_sceneCache.Capture(CSceneCache::LAYER_ABOVE);
    }
    m_sceneKey = std::move(key);
    m_bSceneCacheValid = true;
    return true;
}

bool CZarvoView::DrawCachedShapes(const CZarvoDoc& doc, float scale) {
    // Each frame takes its own context again, so several views can take turns.
    if (IGLBinding* binding = GetGLBinding()) binding->MakeCurrent(m_hDC, m_hRC);
    CSceneKey key = SceneKey(doc);
    if (!m_bSceneCacheValid || !(key == m_sceneKey)) {
        m_bSceneCacheValid = false;
        if (!BuildSceneCache(doc, scale, std::move(key))) return false;
    }
    // The surround beyond the client area too, as a full frame clears it; the build
    // left the above picture's ground there.
    glClear(GL_COLOR_BUFFER_BIT);
    ClientProjection();
    m_sceneCache.Draw(CSceneCache::LAYER_BELOW);
    glColor4fv(m_colourAfterBelow);
    CanvasProjection(m_transform.Viewport());
    for (auto it = m_itLiveBegin; it != m_itLiveEnd; ++it) (*it)->Draw(scale);
    if (m_bAboveCached) {
        ClientProjection();
        m_sceneCache.Draw(CSceneCache::LAYER_ABOVE);
        glColor4fv(m_colourAfterAbove);
        CanvasProjection(m_transform.Viewport());
    } else {
        for (auto it = m_itLiveEnd; it != doc.m_shapes.rend(); ++it) (*it)->Draw(scale);
    }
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
