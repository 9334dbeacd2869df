#pragma once
// The ellipse's drawn outline, for writers that need the same points in another form.
#include <vector>

#include "shapes/PointF.h"

class CEllipseShape;

/// The points the canvas draws for an ellipse, in drawing order, as floats; empty when
/// the shape has no frame of four vertices.
std::vector<CPointF> EllipseOutline(const CEllipseShape& ellipse);
