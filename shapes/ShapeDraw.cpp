// Shape drawing with OpenGL 1.1 immediate mode, in canvas coordinates (one unit per
// pixel, y upward). Nothing here allocates or caches beyond the shared tables of ellipse
// angles, built once per segment count: every frame recomputes what it draws from the
// shape's fields, so a frame costs the same whatever was edited.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "shapes/EllipsePoints.h"
#include "shapes/EllipseShape.h"
#include "shapes/GLColor.h"
#include "shapes/Shape.h"
#include "shapes/ShapeDraw.h"

namespace {

constexpr float kHandleFrameWidth = 1.0f;
/// The one stencil bit the even-odd fill flips.
constexpr GLuint kOddBit = 1;

void Vertex(float x, float y) {
    const GLfloat v[2] = {x, y};
    glVertex2fv(v);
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

}  // namespace

std::vector<CPointF> EllipseOutline(const CEllipseShape& ellipse) {
    std::vector<CPointF> points;
    EllipseFrame frame;
    if (!GetEllipseFrame(ellipse, frame)) return points;
    ForEachEllipsePoint(frame, frame.stored, [&](float x, float y) { points.push_back({x, y}); });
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
    EllipseFrame frame;
    if (!GetEllipseFrame(*this, frame)) return;
    const int drawn = EllipseDrawnPoints(frame, scale);
    auto emitPoints = [&] { ForEachEllipsePoint(frame, drawn, Vertex); };
    if (m_nFillStyle == FILL_SOLID) {
        SetGLColor(m_crFill);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBegin(GL_POLYGON);
        emitPoints();
        glEnd();
    } else if (m_nFillStyle == FILL_TEXTURE) {
        FillWithPattern(pattern, m_crFill, [&](auto vertex) { ForEachEllipsePoint(frame, drawn, vertex); });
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
