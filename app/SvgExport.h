#pragma once
// The drawing as an SVG 1.1 document: W x H user units, the background, then one element
// per shape from the bottom of the stack to the top. Canvas y grows upward from the
// bottom edge; SVG's grows downward from the top, so every y is flipped.
#include <string>

class CZarvoDoc;

std::string DrawingToSvg(const CZarvoDoc& doc);
