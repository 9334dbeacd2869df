#include "view/KeptFrame.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "view/SceneCache.h"

namespace {

constexpr int kQuadCorners = 4;
constexpr int kColourParts = 4;
/// Two rectangles become one when their union covers at most 5/4 of their areas.
constexpr long long kJoinNumerator = 5;
constexpr long long kJoinDenominator = 4;

}  // namespace

RECT DamageBox(float minX, float minY, float maxX, float maxY) {
    // A box that is not a number, or far off, may be anywhere: all of the canvas.
    constexpr float kFar = 1.0e7f;
    const auto near = [](float v) { return std::isfinite(v) && std::fabs(v) < kFar; };
    if (!near(minX) || !near(minY) || !near(maxX) || !near(maxY))
        return RECT{-std::int32_t(kFar), -std::int32_t(kFar), std::int32_t(kFar), std::int32_t(kFar)};
    return RECT{std::int32_t(std::floor(minX)), std::int32_t(std::floor(minY)), std::int32_t(std::ceil(maxX)),
                std::int32_t(std::ceil(maxY))};
}

CPixelRect CPixelRect::Union(const CPixelRect& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return {std::min(left, o.left), std::min(bottom, o.bottom), std::max(right, o.right), std::max(top, o.top)};
}

CPixelRect CPixelRect::Clipped(const CPixelRect& o) const {
    const CPixelRect r{std::max(left, o.left), std::max(bottom, o.bottom), std::min(right, o.right),
                       std::min(top, o.top)};
    return r.IsEmpty() ? CPixelRect{} : r;
}

void CDamageList::Add(const CPixelRect& rect) {
    if (rect.IsEmpty()) return;
    // A rectangle takes in those whose union with it covers little more than the two,
    // and may then take in more. Others may overlap it: a rectangle drawn twice comes
    // out the same, so only the cost counts.
    CPixelRect joined = rect;
    const auto worthJoining = [](const CPixelRect& a, const CPixelRect& b) {
        const long long both = a.Union(b).Area();
        return both * kJoinDenominator <= (a.Area() + b.Area()) * kJoinNumerator;
    };
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < m_rects.size();) {
            if (worthJoining(m_rects[i], joined)) {
                joined = joined.Union(m_rects[i]);
                m_rects[i] = m_rects.back();
                m_rects.pop_back();
                grew = true;
            } else {
                ++i;
            }
        }
    }
    m_rects.push_back(joined);
    if (m_rects.size() > kMaxRects) {
        CPixelRect all;
        for (const CPixelRect& r : m_rects) all = all.Union(r);
        m_rects.assign(1, all);
    }
}

long long CDamageList::Area() const {
    long long area = 0;
    for (const CPixelRect& r : m_rects) area += r.Area();
    return area;
}

bool CKeptFrame::Reserve(int width, int height) {
    int texWidth = 0;
    int texHeight = 0;
    if (!ClientTextureSize(width, height, texWidth, texHeight)) return false;
    m_nWidth = width;
    m_nHeight = height;
    if (m_texture != 0 && texWidth == m_nTexWidth && texHeight == m_nTexHeight) return true;
    if (m_texture == 0) glGenTextures(1, &m_texture);
    m_nTexWidth = texWidth;
    m_nTexHeight = texHeight;
    m_bValid = false;
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Nearest texels and no mipmaps: one texel lands on one pixel unchanged.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texWidth, texHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void CKeptFrame::Capture(const CKeptPlacement& placement, const float colour[4]) {
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_nWidth, m_nHeight);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_placement = placement;
    std::copy(colour, colour + kColourParts, m_colour);
    m_bValid = true;
}

void CKeptFrame::CaptureRects(const std::vector<CPixelRect>& rects, const float colour[4]) {
    glBindTexture(GL_TEXTURE_2D, m_texture);
    for (const CPixelRect& r : rects)
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, r.left, r.bottom, r.left, r.bottom, r.right - r.left, r.top - r.bottom);
    glBindTexture(GL_TEXTURE_2D, 0);
    std::copy(colour, colour + kColourParts, m_colour);
}

void CKeptFrame::Draw(int dx, int dy) const {
    const bool wasTextured = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    if (!wasTextured) glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const GLfloat s = GLfloat(m_nWidth) / GLfloat(m_nTexWidth);
    const GLfloat t = GLfloat(m_nHeight) / GLfloat(m_nTexHeight);
    const GLfloat x0 = GLfloat(dx);
    const GLfloat y0 = GLfloat(dy);
    const GLfloat x1 = GLfloat(dx + m_nWidth);
    const GLfloat y1 = GLfloat(dy + m_nHeight);
    const GLfloat corners[kQuadCorners][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const GLfloat texCoords[kQuadCorners][2] = {{0.0f, 0.0f}, {s, 0.0f}, {s, t}, {0.0f, t}};
    glBegin(GL_QUADS);
    for (int i = 0; i < kQuadCorners; ++i) {
        glTexCoord2f(texCoords[i][0], texCoords[i][1]);
        glVertex2fv(corners[i]);
    }
    glEnd();
    // The paper and the texture fills take the default environment.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!wasTextured) glDisable(GL_TEXTURE_2D);
}

void CKeptFrame::Delete() {
    if (m_texture != 0) glDeleteTextures(1, &m_texture);
    Forget();
}

void CKeptFrame::Forget() {
    m_bValid = false;
    m_texture = 0;
    m_nTexWidth = m_nTexHeight = 0;
    m_nWidth = m_nHeight = 0;
}
