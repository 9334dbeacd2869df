#pragma once
// What shape drawing takes from whoever renders a frame, and the ellipse's drawn outline
// for writers that need the same points in another form.
#include <vector>

#include "shapes/PointF.h"

class CEllipseShape;

/// The texture a Texture fill paints with, tinted by the fill colour. A texture of 0 or
/// a size below 1 leaves the fill in its plain colour.
struct ShapeFillPattern {
    unsigned texture = 0;
    int width = 0;
    int height = 0;
};

/// In force for every Draw on the calling thread until changed; each render pass sets
/// its own context's pattern, since texture names belong to one context.
void SetShapeFillPattern(const ShapeFillPattern& pattern);
const ShapeFillPattern& GetShapeFillPattern();

/// The points the canvas draws for an ellipse, in drawing order, as floats; empty when
/// the shape has no frame of four vertices.
std::vector<CPointF> EllipseOutline(const CEllipseShape& ellipse);
