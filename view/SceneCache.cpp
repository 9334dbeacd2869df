#include "view/SceneCache.h"

#include <GL/gl.h>

#include <cstddef>
#include <string_view>

namespace {

/// Coverage of the above layer: shapes draw with alpha 1 on a ground cleared to 0.
constexpr GLfloat kCoveredAlpha = 0.5f;
constexpr int kQuadCorners = 4;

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

bool CSceneCache::Reserve(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A window the size of a large canvas would otherwise hold two textures of twice its
    // area each.
    const bool anySize = HasAnySizeTextures();
    const int texWidth = anySize ? width : PowerOfTwoAtLeast(width);
    const int texHeight = anySize ? height : PowerOfTwoAtLeast(height);
    if (texWidth > maxSize || texHeight > maxSize) return false;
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
    for (GLuint& texture : m_textures) texture = 0;
    m_nTexWidth = m_nTexHeight = 0;
    m_nWidth = m_nHeight = 0;
}
