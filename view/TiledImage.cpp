#include "view/TiledImage.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "document/ZarvoDoc.h"
#include "framework/core/GLBinding.h"
#include "shapes/EllipsePoints.h"
#include "shapes/GLColor.h"
#include "shapes/ShapeDraw.h"

namespace {

constexpr int kRgbaBytes = 4;
constexpr GLint kPackAlignment = 1;
constexpr GLclampf kClear = 0.0f;
constexpr GLclampf kOpaque = 1.0f;
/// As the one-context image: a software renderer's queue stays short.
constexpr int kShapesPerFlush = 1000;
/// Past a shape's vertices its pixels reach at most half its outline's width, and the
/// rasteriser's rounding one more pixel; a full width and two pixels leave room to spare.
constexpr double kReachPixels = 2.0;

/// Contexts of one display share the software rasteriser's threads, and with several of
/// them drawing at once the driver this was built against (Mesa 22.3) crashes now and
/// then inside a fill. The workers take turns at the driver, each with its context from
/// start to end.
std::mutex& DriverTurn() {
    static std::mutex turn;
    return turn;
}

/// A shape's drawn box in image pixels, OpenGL's way up; everywhere when a coordinate or
/// the width is not a number.
struct PixelBox {
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
    double top = 0.0;
    bool everywhere = false;
};

PixelBox DrawnBox(CShape& shape, double pixelsPerUnitX, double pixelsPerUnitY, double scale) {
    PixelBox box;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto take = [&](const CPointF& p) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) box.everywhere = true;
        x0 = std::min(x0, double(p.x));
        y0 = std::min(y0, double(p.y));
        x1 = std::max(x1, double(p.x));
        y1 = std::max(y1, double(p.y));
    };
    EllipseFrame frame;
    if (const auto* ellipse = dynamic_cast<const CEllipseShape*>(&shape)) {
        // Drawn about the frame's centre at the shape's angle, which a file need not
        // match to the frame's corners: within the larger semi-axis of the centre.
        // Without a frame it draws nothing, and its box meets no tile.
        if (GetEllipseFrame(*ellipse, frame)) {
            const float r = std::max(std::abs(frame.a), std::abs(frame.b));
            take({frame.cx - r, frame.cy - r});
            take({frame.cx + r, frame.cy + r});
        }
    } else {
        for (const CPointF& p : shape.m_vertices) take(p);
        if (shape.m_bTracking) take(shape.m_ptTrack);
    }
    const double reach = std::abs(double(shape.m_fLineWidth) * scale) + kReachPixels;
    if (!std::isfinite(reach)) box.everywhere = true;
    box.left = x0 * pixelsPerUnitX - reach;
    box.right = x1 * pixelsPerUnitX + reach;
    box.bottom = y0 * pixelsPerUnitY - reach;
    box.top = y1 * pixelsPerUnitY + reach;
    return box;
}

/// The tiles of one axis, `count` of `size` pixels, that [low, high] meets: none when
/// `last` < `first`.
void TileRange(double low, double high, int size, int count, int& first, int& last) {
    first = int(std::clamp(std::floor(low / size), 0.0, double(count)));
    last = int(std::clamp(std::floor(high / size), -1.0, double(count - 1)));
}

}  // namespace

CTiledImage::CTiledImage(const CZarvoDoc& doc, double scale, int tileSize) : m_doc(doc), m_dScale(scale) {
    DrawingImageSize(doc, scale, m_nWidth, m_nHeight);
    const int size = std::max(tileSize, 1);
    const int columns = (m_nWidth + size - 1) / size;
    const int rows = (m_nHeight + size - 1) / size;
    m_tiles.resize(std::size_t(columns) * std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Tile& tile = m_tiles[std::size_t(r) * std::size_t(columns) + std::size_t(c)];
            tile.left = c * size;
            tile.bottom = r * size;
            tile.right = std::min(tile.left + size, m_nWidth);
            tile.top = std::min(tile.bottom + size, m_nHeight);
        }
    }
    // The projection maps the canvas onto the image's pixels.
    const double perUnitX = double(m_nWidth) / double(std::max(doc.m_nWidth, 1));
    const double perUnitY = double(m_nHeight) / double(std::max(doc.m_nHeight, 1));
    for (auto it = doc.m_shapes.rbegin(); it != doc.m_shapes.rend(); ++it) {
        CShape* shape = it->get();
        const PixelBox box = DrawnBox(*shape, perUnitX, perUnitY, scale);
        int c0 = 0, c1 = columns - 1, r0 = 0, r1 = rows - 1;
        if (!box.everywhere) {
            TileRange(box.left, box.right, size, columns, c0, c1);
            TileRange(box.bottom, box.top, size, rows, r0, r1);
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                m_tiles[std::size_t(r) * std::size_t(columns) + std::size_t(c)].shapes.push_back(shape);
    }
}

bool CTiledImage::Render(int workers, const BindingMaker& makeBinding, DrawingPixels& out) const {
    out.width = m_nWidth;
    out.height = m_nHeight;
    out.opaque = !m_doc.m_bTransparent;
    out.rgba.assign(std::size_t(m_nWidth) * std::size_t(m_nHeight) * kRgbaBytes, 0);
    std::atomic<int> next{0};
    const int threads = std::clamp(workers, 1, std::max(GetTileCount(), 1));
    std::vector<char> ok(std::size_t(threads), 0);
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(threads));
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] { ok[std::size_t(t)] = RenderTiles(makeBinding, next, out) ? 1 : 0; });
    for (std::thread& thread : pool) thread.join();
    return std::all_of(ok.begin(), ok.end(), [](char good) { return good != 0; });
}

bool CTiledImage::RenderTiles(const BindingMaker& makeBinding, std::atomic<int>& next, DrawingPixels& out) const {
    const std::lock_guard<std::mutex> turn(DriverTurn());
    std::unique_ptr<IGLBinding> binding = makeBinding(m_nWidth, m_nHeight);
    GLSurface* surface = binding ? binding->GetSurface() : nullptr;
    if (!surface || !binding->SetPixelFormat(surface, GLPixelFormatRequest{})) return false;
    GLContext* context = binding->CreateContext(surface);
    if (!context) return false;
    bool ok = binding->MakeCurrent(surface, context);
    if (ok) {
        // The one-context image's projection, with the canvas at the framebuffer's corner.
        glViewport(0, 0, m_nWidth, m_nHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0.0, double(m_doc.m_nWidth), 0.0, double(m_doc.m_nHeight));
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (m_doc.m_bTransparent) {
            glClearColor(kClear, kClear, kClear, kClear);
        } else {
            glClearColor(float(GetRValue(m_doc.m_crBackground)) * kColorScale,
                         float(GetGValue(m_doc.m_crBackground)) * kColorScale,
                         float(GetBValue(m_doc.m_crBackground)) * kColorScale, kOpaque);
        }
        GLuint pattern = 0;
        int texWidth = 0;
        int texHeight = 0;
        glGenTextures(1, &pattern);
        if (!LoadPatternTexture(pattern, texWidth, texHeight)) {
            glDeleteTextures(1, &pattern);
            pattern = 0;
        }
        if (pattern != 0) glEnable(GL_TEXTURE_2D);
        // The pattern is this context's: texture names belong to one context.
        const ShapeFillPattern fill{pattern, texWidth, texHeight};
        glEnable(GL_SCISSOR_TEST);
        std::vector<std::uint8_t> rows;
        for (int t = next++; ok && t < GetTileCount(); t = next++) ok = RenderTile(m_tiles[std::size_t(t)], fill, rows, out);
        glDisable(GL_SCISSOR_TEST);
        glBindTexture(GL_TEXTURE_2D, 0);
        if (pattern != 0) glDeleteTextures(1, &pattern);
        binding->DoneCurrent();
    }
    binding->DeleteContext(context);
    return ok;
}

bool CTiledImage::RenderTile(const Tile& tile, const ShapeFillPattern& pattern, std::vector<std::uint8_t>& rows,
                             DrawingPixels& out) const {
    const int width = tile.right - tile.left;
    const int height = tile.top - tile.bottom;
    if (width <= 0 || height <= 0) return true;
    glScissor(tile.left, tile.bottom, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // As after the view's paper: no texture bound, so outlines are their plain colour.
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor3f(0.0f, 0.0f, 0.0f);
    int sinceFlush = 0;
    for (CShape* shape : tile.shapes) {
        shape->Draw(float(m_dScale), pattern);
        if (++sinceFlush == kShapesPerFlush) {
            glFlush();
            sinceFlush = 0;
        }
    }
    // Reading waits for the tile's pixels. OpenGL hands the rows over bottom row first,
    // and images count rows from the top.
    const std::size_t stride = std::size_t(width) * kRgbaBytes;
    rows.resize(stride * std::size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, kPackAlignment);
    glReadPixels(tile.left, tile.bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    if (glGetError() != GL_NO_ERROR) return false;
    const std::size_t outStride = std::size_t(m_nWidth) * kRgbaBytes;
    for (int r = 0; r < height; ++r) {
        const std::size_t outRow = std::size_t(m_nHeight - 1 - (tile.bottom + r));
        std::memcpy(&out.rgba[outRow * outStride + std::size_t(tile.left) * kRgbaBytes], &rows[std::size_t(r) * stride],
                    stride);
    }
    return true;
}
