#pragma once
// A shape's own extent: its width and height measured along its angle, not the box the
// canvas axes put around it. It is computed from the vertices and the angle alone, so it
// is the same whatever happened to the shape before, and after a save and a reopen.
#include "shapes/PointF.h"

struct CShapeExtent {
    double width = 0.0;   ///< along the angle's direction
    double height = 0.0;  ///< across it
    CPointF centre;       ///< the centre of the turned box, on the canvas
};

/// The extent of `vertices` in the frame turned by `angleDegrees` (anticlockwise, the
/// way CShape::Rotate turns). An angle that is not finite counts as 0; no vertices
/// give an empty extent.
CShapeExtent ExtentAlongAngle(const CVertexList& vertices, double angleDegrees);

/// Scales `vertices` about the centre of their turned box, along the angle and across
/// it, to the extent `width` x `height`. An axis on which the vertices have no extent
/// keeps it, and only the other is scaled.
void ResizeAlongAngle(CVertexList& vertices, double angleDegrees, double width, double height);
