#include "view/SceneCache.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "document/ZarvoDoc.h"
#include "shapes/ShapeList.h"
#include "view/DrawingPass.h"

namespace {

/// Coverage of the above layer: shapes draw with alpha 1 on a ground cleared to 0.
constexpr GLfloat kCoveredAlpha = 0.5f;
constexpr int kQuadCorners = 4;
/// The ground the above picture is drawn on: alpha 0 where no shape covers it.
constexpr GLclampf kNoCoverage = 0.0f;
/// Spreads an address over all 64 bits before the live shapes' addresses are summed.
constexpr std::uint64_t kAddressMixer = 0x9E3779B97F4A7C15ull;
constexpr int kColourParts = 4;

int PowerOfTwoAtLeast(int n) {
    int p = 1;
    while (p < n) p *= 2;
    return p;
}

/// Textures of any size, where the driver has them; OpenGL 1.1 itself has only powers of two.
bool HasAnySizeTextures() {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!text) return false;
    const std::string_view all(text);
    const std::string_view name = "GL_ARB_texture_non_power_of_two";
    for (std::size_t at = all.find(name); at != std::string_view::npos; at = all.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || all[at - 1] == ' ') && (end == all.size() || all[end] == ' ')) return true;
    }
    return false;
}

}  // namespace

CSceneKey CSceneKey::Of(const CZarvoDoc& doc) {
    CSceneKey key;
    key.doc = &doc;
    key.background = doc.m_crBackground;
    key.transparent = doc.m_bTransparent;
    key.width = doc.m_nWidth;
    key.height = doc.m_nHeight;
    return key;
}

void CSceneKey::AddLive(const CShape* shape) {
    ++liveCount;
    // A sum of well-spread values: the same set gives the same mix in any order.
    liveMix += (std::uint64_t(reinterpret_cast<std::uintptr_t>(shape)) | 1u) * kAddressMixer;
}

void ProjectClientPixels(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, double(width), 0.0, double(height));
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

bool ClientTextureSize(int width, int height, int& texWidth, int& texHeight) {
    if (width <= 0 || height <= 0) return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A window the size of a large canvas would otherwise hold textures of twice its
    // area each.
    const bool anySize = HasAnySizeTextures();
    texWidth = anySize ? width : PowerOfTwoAtLeast(width);
    texHeight = anySize ? height : PowerOfTwoAtLeast(height);
    return texWidth <= maxSize && texHeight <= maxSize;
}

bool CSceneCache::Build(const CShapeList& shapes, const CDrawingPass& pass, std::vector<const CShape*> live,
                        CSceneKey key, const std::function<void()>& drawGround) {
    m_bValid = false;
    if (!Reserve(key.clientWidth, key.clientHeight)) return false;
    std::sort(live.begin(), live.end());
    const auto isLive = [&live](const CShape* shape) { return std::binary_search(live.begin(), live.end(), shape); };
    // Live shapes draw wherever they have moved to; the shape just below the lowest one
    // draws too, since it leaves the colour the frame's live span starts from.
    std::vector<const CShape*> keep = live;
    const CShape* lowest = nullptr;
    std::int64_t lowestKey = 0;
    for (const CShape* shape : live) {
        const std::int64_t at = shapes.StackKey(shape);
        if (at == CShapeList::kNoKey || (lowest && at >= lowestKey)) continue;
        lowest = shape;
        lowestKey = at;
    }
    if (lowest)
        if (const CShape* below = shapes.Below(lowest)) keep.push_back(below);
    const std::vector<CShape*> shown = pass.ShapesIn(shapes, pass.ShownRect(), keep);
    std::size_t begin = 0;
    while (begin < shown.size() && !isLive(shown[begin])) ++begin;
    std::size_t end = begin;
    for (std::size_t i = begin; i < shown.size(); ++i)
        if (isLive(shown[i])) end = i + 1;

    // The frame up to the lowest live shape, as a full frame draws it.
    drawGround();
    pass.Project();
    pass.Draw(shown, 0, begin);
    glGetFloatv(GL_CURRENT_COLOR, m_colourAfterBelow);
    Capture(LAYER_BELOW);

    // The shapes above the span on a ground of no coverage. No shape blends, so each
    // pixel a shape covers ends as the topmost one's colour whatever lies below it.
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    m_bAboveCached = end != shown.size() && alphaBits > 0;
    if (m_bAboveCached) {
        GLfloat clear[kColourParts] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glClearColor(kNoCoverage, kNoCoverage, kNoCoverage, kNoCoverage);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        pass.Draw(shown, end, shown.size());
        glGetFloatv(GL_CURRENT_COLOR, m_colourAfterAbove);
        Capture(LAYER_ABOVE);
    } else {
        end = shown.size();
    }
    m_span.assign(shown.begin() + long(begin), shown.begin() + long(end));
    m_key = std::move(key);
    m_bValid = true;
    return true;
}

void CSceneCache::Compose(const CDrawingPass& pass) const {
    // The surround beyond the client area too, as a full frame clears it; the build
    // left the above picture's ground there.
    glClear(GL_COLOR_BUFFER_BIT);
    ProjectClientPixels(m_nWidth, m_nHeight);
    Draw(LAYER_BELOW);
    glColor4fv(m_colourAfterBelow);
    pass.Project();
    pass.Draw(m_span, 0, m_span.size());
    if (m_bAboveCached) {
        ProjectClientPixels(m_nWidth, m_nHeight);
        Draw(LAYER_ABOVE);
        glColor4fv(m_colourAfterAbove);
        pass.Project();
    }
}

bool CSceneCache::Reserve(int width, int height) {
    int texWidth = 0;
    int texHeight = 0;
    if (!ClientTextureSize(width, height, texWidth, texHeight)) return false;
    m_nWidth = width;
    m_nHeight = height;
    if (m_textures[0] != 0 && texWidth == m_nTexWidth && texHeight == m_nTexHeight) return true;
    if (m_textures[0] == 0) glGenTextures(kLayers, m_textures);
    m_nTexWidth = texWidth;
    m_nTexHeight = texHeight;
    for (GLuint texture : m_textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        // Nearest texels and no mipmaps: one texel lands on one pixel unchanged.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texWidth, texHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void CSceneCache::Capture(Layer layer) const {
    glBindTexture(GL_TEXTURE_2D, m_textures[layer]);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_nWidth, m_nHeight);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void CSceneCache::Draw(Layer layer) const {
    // Without the pattern texturing is off for the whole pass; the picture needs it.
    const bool wasTextured = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    if (!wasTextured) glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_textures[layer]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    if (layer == LAYER_ABOVE) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, kCoveredAlpha);
    }
    const GLfloat s = GLfloat(m_nWidth) / GLfloat(m_nTexWidth);
    const GLfloat t = GLfloat(m_nHeight) / GLfloat(m_nTexHeight);
    const GLfloat w = GLfloat(m_nWidth);
    const GLfloat h = GLfloat(m_nHeight);
    const GLfloat corners[kQuadCorners][2] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    const GLfloat texCoords[kQuadCorners][2] = {{0.0f, 0.0f}, {s, 0.0f}, {s, t}, {0.0f, t}};
    glBegin(GL_QUADS);
    for (int i = 0; i < kQuadCorners; ++i) {
        glTexCoord2f(texCoords[i][0], texCoords[i][1]);
        glVertex2fv(corners[i]);
    }
    glEnd();
    if (layer == LAYER_ABOVE) glDisable(GL_ALPHA_TEST);
    // The paper and the texture fills take the default environment.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!wasTextured) glDisable(GL_TEXTURE_2D);
}

void CSceneCache::Delete() {
    if (m_textures[0] != 0) glDeleteTextures(kLayers, m_textures);
    Forget();
}

void CSceneCache::Forget() {
    m_bValid = false;
    m_span.clear();
    for (GLuint& texture : m_textures) texture = 0;
    m_nTexWidth = m_nTexHeight = 0;
    m_nWidth = m_nHeight = 0;
}
