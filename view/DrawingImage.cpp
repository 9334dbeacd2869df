#include "view/DrawingImage.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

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
/// Shapes between the drawing's waits for the renderer: the picture of a large drawing
/// holds the memory of no more than this many shapes' queued work, and a wait is rare
/// enough to cost next to nothing.
constexpr std::size_t kShapesPerWait = 16000;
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

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kPngColourRgb = 2;
constexpr std::uint8_t kPngColourRgba = 6;
constexpr std::uint8_t kPngFilterNone = 0;
/// A zlib stream header for a 32 KiB window and the fastest level; its check bits make
/// the pair a multiple of 31, as the format asks.
constexpr std::uint8_t kZlibHeader[] = {0x78, 0x01};
constexpr int kRawDeflateWindowBits = -15;
constexpr int kDeflateMemLevel = 8;
/// Rows below which a strip is not worth a thread of its own.
constexpr int kMinRowsPerStrip = 64;
constexpr unsigned kMaxEncodeThreads = 8;
/// The longest IDAT chunk written; the format allows up to 2^31 - 1 bytes.
constexpr std::size_t kMaxChunkBytes = std::size_t(1) << 30;
constexpr std::size_t kDeflateChunk = std::size_t(1) << 16;

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

/// Appends one PNG chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t length) {
    PutBig32(out, std::uint32_t(length));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (length > 0) out.insert(out.end(), data, data + length);
    PutBig32(out, std::uint32_t(crc32(crc32(0, nullptr, 0), out.data() + typeAt, uInt(length + 4))));
}

/// One horizontal strip of the image's scanlines, deflated on its own: a raw deflate
/// stream that ends on a byte boundary (a sync flush), or with the final block for the
/// last strip, so that the strips joined in order are one zlib stream's body.
struct PngStrip {
    int firstRow = 0;
    int endRow = 0;
    bool last = false;
    std::vector<std::uint8_t> deflated;
    uLong adler = 0;
    std::size_t rawBytes = 0;
    bool ok = false;
};

/// Deflates the strip's scanlines (filter byte none, then the row's RGB or RGBA bytes).
void DeflateStrip(const DrawingPixels& pixels, PngStrip& strip) {
    const std::size_t width = std::size_t(pixels.width);
    const std::size_t channels = pixels.opaque ? kRgbBytes : kRgbaBytes;
    std::vector<std::uint8_t> line(1 + width * channels);
    line[0] = kPngFilterNone;
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, kRawDeflateWindowBits, kDeflateMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    strip.adler = adler32(0, nullptr, 0);
    bool ok = true;
    auto pump = [&](int flush) {
        do {
            const std::size_t at = strip.deflated.size();
            strip.deflated.resize(at + kDeflateChunk);
            z.next_out = strip.deflated.data() + at;
            z.avail_out = uInt(kDeflateChunk);
            const int result = deflate(&z, flush);
            strip.deflated.resize(at + kDeflateChunk - z.avail_out);
            if (result == Z_STREAM_ERROR) ok = false;
        } while (ok && z.avail_out == 0);
    };
    for (int row = strip.firstRow; ok && row < strip.endRow; ++row) {
        const std::uint8_t* from = &pixels.rgba[std::size_t(row) * width * kRgbaBytes];
        if (pixels.opaque) {
            // An opaque picture drops its alpha channel.
            for (std::size_t x = 0; x < width; ++x) std::memcpy(&line[1 + x * kRgbBytes], from + x * kRgbaBytes, kRgbBytes);
        } else {
            std::memcpy(&line[1], from, width * kRgbaBytes);
        }
        strip.adler = adler32(strip.adler, line.data(), uInt(line.size()));
        strip.rawBytes += line.size();
        z.next_in = line.data();
        z.avail_in = uInt(line.size());
        pump(Z_NO_FLUSH);
    }
    if (ok) pump(strip.last ? Z_FINISH : Z_SYNC_FLUSH);
    deflateEnd(&z);
    strip.ok = ok;
}

/// Deflates every strip, on up to kMaxEncodeThreads threads with this one among them;
/// a thread that cannot be started leaves its strips to the others.
void DeflateStrips(const DrawingPixels& pixels, std::vector<PngStrip>& strips) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < strips.size(); i = next++) DeflateStrip(pixels, strips[i]);
    };
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < strips.size(); ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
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
    CDrawingPass pass(placement, float(scale), {pattern, texWidth, texHeight});
    pass.WaitEvery(kShapesPerWait);
    pass.DrawShown(doc.m_shapes);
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
    out.rgba.resize(w * h * kRgbaBytes);
    glPixelStorei(GL_PACK_ALIGNMENT, kPackAlignment);
    glReadPixels(x0, y0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // OpenGL counts rows from the bottom; images count them from the top. The rows are
    // turned over in place, so the picture is held once.
    out.width = int(w);
    out.height = int(h);
    out.opaque = true;
    const std::size_t stride = w * kRgbaBytes;
    for (std::size_t row = 0; row < h / 2; ++row)
        std::swap_ranges(out.rgba.begin() + long(row * stride), out.rgba.begin() + long((row + 1) * stride),
                         out.rgba.begin() + long((h - 1 - row) * stride));
    return true;
}

bool EncodePng(const DrawingPixels& pixels, std::vector<std::uint8_t>& png, std::string& problem) {
    const std::size_t width = std::size_t(std::max(pixels.width, 0));
    const std::size_t height = std::size_t(std::max(pixels.height, 0));
    if (width == 0 || height == 0 || pixels.rgba.size() != width * height * kRgbaBytes) {
        problem = "the image is empty";
        return false;
    }
    // Strips of whole rows, one or a few per thread: a large picture's compression is
    // most of what its export waits on after the drawing.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxEncodeThreads);
    const int rows = int(height);
    const int count = std::clamp(rows / kMinRowsPerStrip, 1, int(threads));
    std::vector<PngStrip> strips(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        strips[std::size_t(i)].firstRow = int(std::int64_t(rows) * i / count);
        strips[std::size_t(i)].endRow = int(std::int64_t(rows) * (i + 1) / count);
    }
    strips.back().last = true;
    DeflateStrips(pixels, strips);

    png.clear();
    png.insert(png.end(), std::begin(kPngSignature), std::end(kPngSignature));
    std::vector<std::uint8_t> header;
    PutBig32(header, std::uint32_t(width));
    PutBig32(header, std::uint32_t(height));
    header.insert(header.end(), {std::uint8_t(kPngBitDepth), pixels.opaque ? kPngColourRgb : kPngColourRgba,
                                 0 /* deflate */, 0 /* adaptive filters */, 0 /* no interlace */});
    PutChunk(png, "IHDR", header.data(), header.size());
    PutChunk(png, "IDAT", kZlibHeader, sizeof kZlibHeader);
    uLong adler = adler32(0, nullptr, 0);
    for (const PngStrip& strip : strips) {
        if (!strip.ok) {
            problem = "zlib failed: out of memory";
            png.clear();
            return false;
        }
        adler = adler32_combine(adler, strip.adler, z_off_t(strip.rawBytes));
        for (std::size_t at = 0; at < strip.deflated.size(); at += kMaxChunkBytes)
            PutChunk(png, "IDAT", strip.deflated.data() + at, std::min(kMaxChunkBytes, strip.deflated.size() - at));
    }
    std::vector<std::uint8_t> trailer;
    PutBig32(trailer, std::uint32_t(adler));
    PutChunk(png, "IDAT", trailer.data(), trailer.size());
    PutChunk(png, "IEND", nullptr, 0);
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
