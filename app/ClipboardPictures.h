#pragma once
// The picture forms Copy puts on the desktop clipboard beside our own records, so other
// programs can paste what was copied: an SVG and a PNG of the copied shapes' bounding box.
#include <cstdint>
#include <vector>

#include "shapes/ShapeList.h"

class CZarvoDoc;

/// A drawing just large enough for `shapes`, with copies of them moved so the box's
/// lower-left corner is the origin, on a transparent background. The shapes themselves
/// are not touched.
void MakeSelectionDrawing(const CShapeList& shapes, CZarvoDoc& out);

std::vector<std::uint8_t> SelectionSvg(const CShapeList& shapes);
/// Empty when no offscreen picture can be made.
std::vector<std::uint8_t> SelectionPng(const CShapeList& shapes);

/// Registers both forms with the application's clipboard (editing/ShapeClipboard.h).
void RegisterClipboardPictures();
