// Shape drawing with OpenGL 1.1 immediate mode, in canvas coordinates (one unit per
// pixel, y upward). Nothing here allocates or caches: every frame recomputes what it
// draws from the shape's fields, so a frame costs the same whatever was edited.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "shapes/EllipseShape.h"
#include "shapes/GLColor.h"
#include "shapes/Shape.h"
#include "shapes/ShapeDraw.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;
constexpr float kHalf = 0.5f;
constexpr float kHandleFrameWidth = 1.0f;
/// The ellipse is framed by the rectangle's four corners.
constexpr int kEllipseCorners = 4;
/// The one stencil bit the even-odd fill flips.
constexpr GLuint kOddBit = 1;

void Vertex(float x, float y) {
    const GLfloat v[2] = {x, y};
    glVertex2fv(v);
}

/// Length of a frame side, formed from the float point difference and in float, like
/// every other length of the shape code, so the drawn points match the frame exactly.
float SideLength(CPointF from, CPointF to) {
    const CPointF d = to - from;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

/// Fills a figure with the pattern, tinted by `fill`, under the even-odd rule: a first
/// pass flips a stencil bit under each triangle of a fan, so only pixels covered an odd
/// number of times keep it, and a second pass paints exactly those and clears the bit
/// again under the whole fan, so the next fill finds it clear without clearing the
/// whole buffer. The render pass clears it once at the start of a frame. `emit(vertex)` calls vertex(x, y) for each point of the figure. Without a
/// stencil buffer the figure is filled as one polygon, which is right for convex ones.
template <class Emit>
void FillWithPattern(const ShapeFillPattern& pattern, COLORREF fill, Emit emit) {
    const bool textured = pattern.texture != 0 && pattern.width > 0 && pattern.height > 0;
    const float sScale = textured ? 1.0f / float(pattern.width) : 0.0f;
    const float tScale = textured ? 1.0f / float(pattern.height) : 0.0f;
    // One texel per canvas unit, the pattern's bottom-left corner at the canvas origin.
    auto texturedVertex = [&](float x, float y) {
        if (textured) glTexCoord2f(x * sScale, y * tScale);
        Vertex(x, y);
    };
    SetGLColor(fill);
    glBindTexture(GL_TEXTURE_2D, textured ? pattern.texture : 0);
    if (textured) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    if (stencilBits > 0) {
        // The bit is clear here: each frame starts with it clear, and the second pass
        // clears it again wherever the first one set it.
        glStencilMask(kOddBit);
        glEnable(GL_STENCIL_TEST);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilFunc(GL_ALWAYS, 0, kOddBit);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
        glBegin(GL_TRIANGLE_FAN);
        emit(Vertex);
        glEnd();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_EQUAL, GLint(kOddBit), kOddBit);
        glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
        glBegin(GL_TRIANGLE_FAN);
        emit(texturedVertex);
        glEnd();
        glDisable(GL_STENCIL_TEST);
    } else {
        glBegin(GL_POLYGON);
        emit(texturedVertex);
        glEnd();
    }
    // The outline after it is drawn in its plain colour.
    glBindTexture(GL_TEXTURE_2D, 0);
}

/// Calls `vertex(x, y)` for each of the ellipse's drawn points.
template <class VertexFn>
void EmitEllipsePoints(const CEllipseShape& e, VertexFn vertex) {
    if (e.m_vertices.GetCount() < kEllipseCorners) return;
    const CPointF c0 = *e.m_vertices.GetAt(0);
    const CPointF c1 = *e.m_vertices.GetAt(1);
    const CPointF c2 = *e.m_vertices.GetAt(2);
    const CPointF c3 = *e.m_vertices.GetAt(3);

    const float a = SideLength(c0, c1) * kHalf;
    const float b = SideLength(c0, c3) * kHalf;
    const float cx = (c0.x + c2.x) * kHalf;
    const float cy = (c0.y + c2.y) * kHalf;
    const double angle = e.m_dAngle * kRadiansPerDegree;
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    // Files may hold any count; the clamp keeps a damaged value from stalling a frame.
    const int n = std::clamp(e.m_nSegments, 0, kMaxEllipseSegments);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) * kTwoPi / double(n);
        const double cosT = std::cos(t);
        const double sinT = std::sin(t);
        vertex(float(cx + a * cosT * cosA - b * sinT * sinA), float(cy + a * cosT * sinA + b * sinT * cosA));
    }
}

}  // namespace

std::vector<CPointF> EllipseOutline(const CEllipseShape& ellipse) {
    std::vector<CPointF> points;
    EmitEllipsePoints(ellipse, [&](float x, float y) { points.push_back({x, y}); });
    return points;
}

void CShape::Draw(float scale, const ShapeFillPattern& pattern) {
    // The rubber-band point of a polyline or polygon under construction follows the
    // last vertex in the fill and in the outline alike.
    auto emitVertices = [this] {
        for (const CPointF& p : m_vertices) Vertex(p.x, p.y);
        if (m_bTracking) Vertex(m_ptTrack.x, m_ptTrack.y);
    };
    if (m_nFillStyle == FILL_SOLID) {
        SetGLColor(m_crFill);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBegin(GL_POLYGON);
        emitVertices();
        glEnd();
    } else if (m_nFillStyle == FILL_TEXTURE) {
        FillWithPattern(pattern, m_crFill, [this](auto vertex) {
            for (const CPointF& p : m_vertices) vertex(p.x, p.y);
            if (m_bTracking) vertex(m_ptTrack.x, m_ptTrack.y);
        });
    }
    // The outline keeps whatever texture binding it finds.
    SetGLColor(m_crBorder);
    glLineWidth(m_fLineWidth * scale);
    glBegin(m_bClosed ? GL_LINE_LOOP : GL_LINE_STRIP);
    emitVertices();
    glEnd();
}

void CShape::DrawHandles(float scale) {
    for (const CPointF& p : m_vertices) DrawHandle(p.x, p.y, scale);
}

void CShape::DrawHandle(float x, float y, float scale) {
    const float h = float(m_nHandleSize) / scale;
    const GLfloat corners[4][2] = {{x - h, y + h}, {x + h, y + h}, {x + h, y - h}, {x - h, y - h}};
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_POLYGON);
    for (const auto& c : corners) glVertex2fv(c);
    glEnd();
    glColor3f(0.0f, 0.0f, 0.0f);
    glLineWidth(kHandleFrameWidth);
    glBegin(GL_LINE_LOOP);
    for (const auto& c : corners) glVertex2fv(c);
    glEnd();
}

void CEllipseShape::Draw(float scale, const ShapeFillPattern& pattern) {
    // A record may announce fewer vertices than the frame needs; such an ellipse has no
    // frame to draw in.
    if (m_vertices.GetCount() < kEllipseCorners) return;
    auto emitPoints = [this] { EmitEllipsePoints(*this, Vertex); };
    if (m_nFillStyle == FILL_SOLID) {
        SetGLColor(m_crFill);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBegin(GL_POLYGON);
        emitPoints();
        glEnd();
    } else if (m_nFillStyle == FILL_TEXTURE) {
        FillWithPattern(pattern, m_crFill, [this](auto vertex) { EmitEllipsePoints(*this, vertex); });
    }
    SetGLColor(m_crBorder);
    glLineWidth(m_fLineWidth * scale);
    glBegin(GL_LINE_LOOP);
    emitPoints();
    glEnd();
}

void SetGLColor(COLORREF color) {
    glColor3f(float(GetRValue(color)) * kColorScale, float(GetGValue(color)) * kColorScale,
              float(GetBValue(color)) * kColorScale);
}
