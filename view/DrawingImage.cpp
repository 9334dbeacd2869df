#include "view/DrawingImage.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "document/ZarvoDoc.h"
#include "resources/Resources.h"
#include "shapes/GLColor.h"
#include "view/DrawingPass.h"

namespace {

constexpr int kRgbaBytes = 4;
constexpr int kRgbBytes = 3;
constexpr GLint kPackAlignment = 1;
constexpr GLfloat kUnpackAlignment = 4.0f;
constexpr GLint kPatternComponents = 3;
constexpr int kPngBitDepth = 8;
constexpr GLclampf kClear = 0.0f;
constexpr GLclampf kOpaque = 1.0f;

/// The pattern texture in the current context, built as the view builds its own.
GLuint MakePatternTexture(int& width, int& height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (LoadPatternTexture(texture, width, height)) return texture;
    glDeleteTextures(1, &texture);
    return 0;
}

struct PngWriteState {
    std::vector<std::uint8_t>* bytes = nullptr;
    char message[256] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngWriteState*>(png_get_error_ptr(png));
    if (state) std::snprintf(state->message, sizeof state->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngWriteState*>(png_get_io_ptr(png));
    state->bytes->insert(state->bytes->end(), data, data + length);
}

void OnPngFlush(png_structp) {}

/// libpng reports errors by a long jump back into this function; nothing between the
/// setjmp and the writes owns resources, so the jump skips no destructor.
bool WritePngRows(PngWriteState& state, int width, int height, int colorType, const std::uint8_t* const* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, OnPngWrite, OnPngFlush);
    // Export favours speed: the lightest compression and no row filters.
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), kPngBitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int row = 0; row < height; ++row) png_write_row(png, rows[row]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void DrawingImageSize(const CZarvoDoc& doc, double scale, int& width, int& height) {
    width = std::max(1, int(std::lround(double(doc.m_nWidth) * scale)));
    height = std::max(1, int(std::lround(double(doc.m_nHeight) * scale)));
}

bool RenderDrawingImage(const CZarvoDoc& doc, double scale, DrawingPixels& out) {
    int width = 0;
    int height = 0;
    DrawingImageSize(doc, scale, width, height);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);

    if (doc.m_bTransparent) {
        glClearColor(kClear, kClear, kClear, kClear);
    } else {
        glClearColor(float(GetRValue(doc.m_crBackground)) * kColorScale,
                     float(GetGValue(doc.m_crBackground)) * kColorScale,
                     float(GetBValue(doc.m_crBackground)) * kColorScale, kOpaque);
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    int texWidth = 0;
    int texHeight = 0;
    const GLuint pattern = MakePatternTexture(texWidth, texHeight);
    if (pattern != 0) glEnable(GL_TEXTURE_2D);
    // As after the view's paper: no texture bound, so outlines are their plain colour.
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor3f(0.0f, 0.0f, 0.0f);
    // The view's canvas projection, with the canvas at the framebuffer's corner; outlines
    // widen with the image, as they do with a view's zoom.
    CCanvasViewport placement;
    placement.width = width;
    placement.height = height;
    placement.right = double(doc.m_nWidth);
    placement.top = double(doc.m_nHeight);
    CDrawingPass(placement, float(scale), {pattern, texWidth, texHeight}).DrawShown(doc.m_shapes);
    glFinish();

    const bool ok = ReadFramebuffer(0, 0, width, height, width, height, out);
    out.opaque = !doc.m_bTransparent;
    glBindTexture(GL_TEXTURE_2D, 0);
    if (pattern != 0) glDeleteTextures(1, &pattern);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return ok;
}

bool ReadFramebuffer(int left, int bottom, int width, int height, int bufferWidth, int bufferHeight,
                     DrawingPixels& out) {
    const int x0 = std::max(left, 0);
    const int y0 = std::max(bottom, 0);
    const int x1 = std::min(left + width, bufferWidth);
    const int y1 = std::min(bottom + height, bufferHeight);
    if (x1 <= x0 || y1 <= y0) return false;
    const std::size_t w = std::size_t(x1 - x0);
    const std::size_t h = std::size_t(y1 - y0);
    std::vector<std::uint8_t> raw(w * h * kRgbaBytes);
    glPixelStorei(GL_PACK_ALIGNMENT, kPackAlignment);
    glReadPixels(x0, y0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // OpenGL counts rows from the bottom; images count them from the top.
    out.width = int(w);
    out.height = int(h);
    out.opaque = true;
    out.rgba.resize(raw.size());
    const std::size_t stride = w * kRgbaBytes;
    for (std::size_t row = 0; row < h; ++row)
        std::memcpy(&out.rgba[row * stride], &raw[(h - 1 - row) * stride], stride);
    return true;
}

bool EncodePng(const DrawingPixels& pixels, std::vector<std::uint8_t>& png, std::string& problem) {
    const std::size_t width = std::size_t(std::max(pixels.width, 0));
    const std::size_t height = std::size_t(std::max(pixels.height, 0));
    if (width == 0 || height == 0 || pixels.rgba.size() != width * height * kRgbaBytes) {
        problem = "the image is empty";
        return false;
    }
    // An opaque picture drops its alpha channel: RGB rows are built from the RGBA ones.
    std::vector<std::uint8_t> rgb;
    std::vector<const std::uint8_t*> rows(height);
    if (pixels.opaque) {
        rgb.resize(width * height * kRgbBytes);
        for (std::size_t i = 0; i < width * height; ++i)
            std::memcpy(&rgb[i * kRgbBytes], &pixels.rgba[i * kRgbaBytes], kRgbBytes);
        for (std::size_t row = 0; row < height; ++row) rows[row] = &rgb[row * width * kRgbBytes];
    } else {
        for (std::size_t row = 0; row < height; ++row) rows[row] = &pixels.rgba[row * width * kRgbaBytes];
    }
    png.clear();
    PngWriteState state;
    state.bytes = &png;
    if (!WritePngRows(state, int(width), int(height), pixels.opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                      rows.data())) {
        problem = std::string("libpng failed: ") + (state.message[0] ? state.message : "out of memory");
        png.clear();
        return false;
    }
    return true;
}

bool LoadPatternTexture(unsigned texture, int& width, int& height) {
    BitmapResource pattern;
    if (!LoadBitmapResource(IDB_PATTERN, pattern)) return false;
    width = pattern.width;
    height = pattern.height;
    glPixelStoref(GL_UNPACK_ALIGNMENT, kUnpackAlignment);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    gluBuild2DMipmaps(GL_TEXTURE_2D, kPatternComponents, pattern.width, pattern.height, GL_BGR_EXT, GL_UNSIGNED_BYTE,
                      pattern.bits.data());
    return true;
}
