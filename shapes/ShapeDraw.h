#pragma once
// The geometry rules every picture of a shape shares, and the ellipse's drawn outline
// for writers that need the same points in another form.
#include <vector>

#include "shapes/PointF.h"

class CEllipseShape;

/// A point of a figure as drawing computes it, before it goes to OpenGL as floats.
struct CPointD {
    double x = 0.0;
    double y = 0.0;
};

/// Fills and outlines are cut to -kDrawGuardBand..kDrawGuardBand on both axes before
/// they reach OpenGL or a picture file: far past any canvas, near enough that a
/// rasteriser keeps its precision.
inline constexpr double kDrawGuardBand = 65536.0;
/// Longest mitre of a wide outline's join, in outline widths; a longer one is bevelled.
inline constexpr double kMitreLimit = 4.0;

/// Cuts the segment a..b to the guard band; false when none of it lies inside.
bool ClipSegmentToGuardBand(CPointD& a, CPointD& b);
/// The closed figure cut to the guard band, with the same even-odd inside on the canvas.
std::vector<CPointD> ClipFigureToGuardBand(const std::vector<CPointD>& figure);

/// The points the canvas draws for an ellipse, in drawing order, as floats; empty when
/// the shape has no frame of four vertices.
std::vector<CPointF> EllipseOutline(const CEllipseShape& ellipse);
