/*
 * Holds a picture of the client area in an OpenGL texture and puts it back on screen pixel for
 * pixel. Reserve has to succeed first, since it creates the texture and records two sizes: the
 * picture's and the possibly larger texture's. Capturing or uploading then fills the picture's
 * corner, and Draw uses the ratio of the two sizes to show that corner alone. All of this needs
 * the context that owns the texture to be current.
 */
#include "view/KeptTexture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstddef>
#include <string_view>

namespace {

constexpr int kQuadCorners = 4;
/// Where a picture drawn with `coveredOnly` counts as covered: pictures are drawn with
/// alpha 1 on a ground cleared to 0.
constexpr GLfloat kCoveredAlpha = 0.5f;

// Doubles from 1, so 800 gives 1024, 1024 stays 1024, and anything below 2 gives 1.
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
    // The name must stand as a whole word between spaces or the string's ends, as it could also be
    // part of a longer extension's name; the search then resumes one character on.
    for (std::size_t at = all.find(name); at != std::string_view::npos; at = all.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || all[at - 1] == ' ') && (end == all.size() || all[end] == ' ')) return true;
    }
    return false;
}

}  // namespace

// Replaces both matrices without saving them, so a caller that goes on to draw in canvas units
// must set its own projection again.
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
    // The sizes are written even when they prove too large, so they count only on true.
    return texWidth <= maxSize && texHeight <= maxSize;
}

bool CKeptTexture::Reserve(int width, int height, bool& lost) {
    lost = false;
    int texWidth = 0;
    int texHeight = 0;
    if (!ClientTextureSize(width, height, texWidth, texHeight)) return false;
    // The picture's size changes even when the texture stays: going from 1000 to 900 wide within a
    // 1024 texture keeps the old pixels and reports nothing lost.
    m_nWidth = width;
    m_nHeight = height;
    if (m_texture != 0 && texWidth == m_nTexWidth && texHeight == m_nTexHeight) return true;
    if (m_texture == 0) glGenTextures(1, &m_texture);
    lost = true;
    m_nTexWidth = texWidth;
    m_nTexHeight = texHeight;
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Nearest texels and no mipmaps: one texel lands on one pixel unchanged.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // The null pointer allocates storage with undefined contents, so the picture must be filled
    // before it is drawn.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texWidth, texHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void CKeptTexture::CaptureRect(int left, int bottom, int width, int height) const {
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, left, bottom, left, bottom, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void CKeptTexture::Upload(const std::uint8_t* rgba) const {
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_nWidth, m_nHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void CKeptTexture::Draw(int dx, int dy, bool coveredOnly) const {
    // Without the pattern texturing is off for the whole pass; the picture needs it.
    const bool wasTextured = glIsEnabled(GL_TEXTURE_2D) == GL_TRUE;
    if (!wasTextured) glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // Replacing takes the texel's colour as it is; modulating would tint it with the current
    // colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    if (coveredOnly) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, kCoveredAlpha);
    }
    // An 800-wide picture in a 1024 texture ends at s = 0.78125, so the centre of pixel i samples
    // (i + 0.5) / 1024, the centre of texel i.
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
    if (coveredOnly) glDisable(GL_ALPHA_TEST);
    // The paper and the texture fills take the default environment.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!wasTextured) glDisable(GL_TEXTURE_2D);
}

void CKeptTexture::Delete() {
    if (m_texture != 0) glDeleteTextures(1, &m_texture);
    Forget();
}

// With the name at 0, the next Reserve makes a new texture and reports the picture lost.
void CKeptTexture::Forget() {
    m_texture = 0;
    m_nTexWidth = m_nTexHeight = 0;
    m_nWidth = m_nHeight = 0;
}
