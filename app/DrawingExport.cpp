/*
 * Renders a drawing and writes it to a file as PNG, SVG or PDF. AskExportPath settles path and
 * format with the user, ExportDrawing builds the complete bytes in memory before handing them to
 * the safe writer, and ReportExportFailure shows the problem text a failure left. For PNG,
 * ExportDrawing goes through RenderDrawingOffscreen, which also serves callers that want pixels
 * rather than a file; SVG and PDF have converters of their own.
 */
#include "app/DrawingExport.h"

#ifdef ZARVO_WITH_GUI
#include <QOpenGLContext>
#endif
#include <cmath>
#include <cstring>
#include <zlib.h>
#include <span>
#include <vector>

#include "document/ZarvoDoc.h"
#include "framework/core/SafeFile.h"
#include "framework/core/Services.h"
#include "framework/offscreen/OffscreenGLBinding.h"
#include "app/PdfExport.h"
#include "app/SvgExport.h"

namespace {

// These index AskExportPath's filter list and are matched against the choice it gets back, so they
// must stay below the list's size of 3.
constexpr int kPngFilter = 0;
constexpr int kSvgFilter = 1;
constexpr int kPdfFilter = 2;

/// The document's title without the extension of its file, if it has one.
std::string SuggestedName(const CZarvoDoc& doc) {
    std::string name = doc.GetTitle();
    // "plan.v2.zrv" gives "plan.v2"; a title whose only dot comes first, such as ".zrv", is kept
    // whole rather than emptied.
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

constexpr double kMetresPerInch = 0.0254;
constexpr double kCanvasDpi = 96.0;

// Most significant byte first, as PNG stores integers: 3780 becomes 00 00 0E C4.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

}  // namespace

// Splices a 21-byte chunk in after byte 33, the end of the IHDR chunk, because PNG wants pHYs
// before the image data. Data shorter than that header is left alone.
void AddPngResolution(std::vector<std::uint8_t>& png, double dpi) {
    constexpr std::size_t kHeaderEnd = 8 + 4 + 4 + 13 + 4;  // signature, IHDR length, type, data, CRC
    if (png.size() < kHeaderEnd) return;
    // PNG counts pixels per metre: 96 / 0.0254 is about 3779.5, rounded to 3780.
    const auto perMetre = std::uint32_t(std::lround(dpi / kMetresPerInch));
    std::vector<std::uint8_t> chunk;
    Put32(chunk, 9);
    for (char c : std::string("pHYs")) chunk.push_back(std::uint8_t(c));
    Put32(chunk, perMetre);
    Put32(chunk, perMetre);
    chunk.push_back(1);  // the unit is the metre
    // The CRC covers type and data but not the four length bytes, hence the offset of 4.
    Put32(chunk, std::uint32_t(crc32(crc32(0, nullptr, 0), chunk.data() + 4, uInt(chunk.size() - 4))));
    png.insert(png.begin() + long(kHeaderEnd), chunk.begin(), chunk.end());
}


bool RenderDrawingOffscreen(const CZarvoDoc& doc, double scale, DrawingPixels& out, std::string& problem) {
#ifdef ZARVO_WITH_GUI
    // A thread holds one current context at a time, and the offscreen one cannot be made
    // current over a window's. Each view takes its own back at its next frame.
    if (QOpenGLContext* current = QOpenGLContext::currentContext()) current->doneCurrent();
#endif
    int width = 0;
    int height = 0;
    DrawingImageSize(doc, scale, width, height);
    // The steps build on each other: surface, pixel format, context, current context, then
    // drawing.
    COffscreenGLBinding binding(width, height);
    GLSurface* surface = binding.GetSurface();
    if (!surface || !binding.SetPixelFormat(surface, GLPixelFormatRequest{})) {
        problem = "no OpenGL context: " + binding.GetProblem();
        return false;
    }
    GLContext* context = binding.CreateContext(surface);
    if (!context || !binding.MakeCurrent(surface, context)) {
        problem = "no OpenGL context: " + binding.GetProblem();
        return false;
    }
    const bool ok = RenderDrawingImage(doc, scale, out);
    binding.DeleteContext(context);
    if (!ok) problem = "the image could not be read back";
    return ok;
}

bool ExportDrawing(const CZarvoDoc& doc, const std::string& path, ExportFormat format, std::string& problem) {
    std::vector<std::uint8_t> bytes;
    std::string svg;
    // A view into svg or bytes, which are declared out here so that they outlive the branches and
    // still hold the data at the write.
    std::span<const std::uint8_t> written;
    if (format == ExportFormat::Svg) {
        // Written straight from the text: a large drawing's SVG is tens of megabytes.
        svg = DrawingToSvg(doc);
        written = {reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()};
    } else if (format == ExportFormat::Pdf) {
        if (!DrawingToPdf(doc, PdfOptions{}, bytes, problem)) return false;
        written = bytes;
    } else {
        DrawingPixels pixels;
        if (!RenderDrawingOffscreen(doc, 1.0, pixels, problem)) return false;
        if (!EncodePng(pixels, bytes, problem)) return false;
        AddPngResolution(bytes, kCanvasDpi);
        written = bytes;
    }
    int error = 0;
    if (!WriteFileSafely(path, written, error)) {
        problem = "cannot write \"" + path + "\": " + std::strerror(error);
        return false;
    }
    return true;
}

bool AskExportPath(CWnd* owner, const CZarvoDoc& doc, std::string& path, ExportFormat& format) {
    std::vector<FileFilter> filters(3);
    filters[kPngFilter] = {"PNG images", "png"};
    filters[kSvgFilter] = {"SVG images", "svg"};
    filters[kPdfFilter] = {"PDF documents", "pdf"};
    int filter = kPngFilter;
    if (!AfxServices().fileDialog->GetSaveFileName(owner, "Export", filters, SuggestedName(doc), path, filter))
        return false;
    int chosen = kPngFilter;
    path = WithFilterExtension(path, filters, filter, chosen);
    // The format follows chosen, which WithFilterExtension sets while it completes the path, and
    // not the filter picked in the dialog.
    format = chosen == kSvgFilter ? ExportFormat::Svg : chosen == kPdfFilter ? ExportFormat::Pdf : ExportFormat::Png;
    return true;
}

void ReportExportFailure(CWnd* owner, const std::string& problem) {
    AfxShowMessage(owner, "Could not export the drawing: " + problem, "Error", MB_OK | MB_ICONERROR);
}
