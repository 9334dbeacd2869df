#pragma once
// Writes the drawing's image as a PNG, SVG or PDF file, for the command line and File > Export
// alike, and renders it offscreen for printing. No window system is needed.
#include <cstdint>
#include <string>
#include <vector>

#include "view/DrawingImage.h"

class CWnd;
class CZarvoDoc;

enum class ExportFormat { Png, Svg, Pdf };

/// Renders the drawing's image at `scale` in an offscreen OpenGL context of its own.
/// False with `problem` set when there is no context or the picture cannot be read.
bool RenderDrawingOffscreen(const CZarvoDoc& doc, double scale, DrawingPixels& out, std::string& problem);

/// Puts a pHYs chunk into PNG bytes after their header: `dpi` pixels per inch, so that
/// programs show the image at its size.
void AddPngResolution(std::vector<std::uint8_t>& png, double dpi);

/// Writes the drawing to `path` through the safe-write rule: a failure leaves any file
/// at `path` as it was and sets `problem`.
bool ExportDrawing(const CZarvoDoc& doc, const std::string& path, ExportFormat format, std::string& problem);

/// File > Export...: asks for a file name with the PNG, SVG and PDF types and adds the type's
/// extension when the name has neither. False when the user cancelled.
bool AskExportPath(CWnd* owner, const CZarvoDoc& doc, std::string& path, ExportFormat& format);

/// Reports a failed export in an "Error" box owned by `owner`.
void ReportExportFailure(CWnd* owner, const std::string& problem);
