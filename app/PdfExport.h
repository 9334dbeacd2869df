#pragma once
// The drawing as a one-page vector PDF, through Qt's PDF writer: the page is the canvas
// at 96 pixels per inch, each shape a path filled under the even-odd rule and outlined
// as in the SVG, Texture as a tiled pattern.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Types.h"

class CZarvoDoc;

struct PdfOptions {
    /// Page pixels per canvas unit.
    double scale = 1.0;
    /// A background to paint instead of the drawing's own, with its opacity.
    std::optional<COLORREF> background;
    double backgroundOpacity = 1.0;
};

/// False in a build without Qt, which cannot write PDF.
bool PdfAvailable();

/// The PDF's bytes; false with `problem` set when it cannot be made.
bool DrawingToPdf(const CZarvoDoc& doc, const PdfOptions& options, std::vector<std::uint8_t>& pdf,
                  std::string& problem);
