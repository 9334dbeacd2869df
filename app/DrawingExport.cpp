#include "app/DrawingExport.h"

#include <cstring>
#include <span>
#include <vector>

#include "document/ZarvoDoc.h"
#include "framework/core/SafeFile.h"
#include "framework/offscreen/OffscreenGLBinding.h"
#include "app/SvgExport.h"

bool RenderDrawingOffscreen(const CZarvoDoc& doc, double scale, DrawingPixels& out, std::string& problem) {
    int width = 0;
    int height = 0;
    DrawingImageSize(doc, scale, width, height);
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
    if (format == ExportFormat::Svg) {
        const std::string svg = DrawingToSvg(doc);
        bytes.assign(svg.begin(), svg.end());
    } else {
        DrawingPixels pixels;
        if (!RenderDrawingOffscreen(doc, 1.0, pixels, problem)) return false;
        if (!EncodePng(pixels, bytes, problem)) return false;
    }
    int error = 0;
    if (!WriteFileSafely(path, std::span<const std::uint8_t>(bytes), error)) {
        problem = "cannot write \"" + path + "\": " + std::strerror(error);
        return false;
    }
    return true;
}
