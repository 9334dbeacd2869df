// Placeholder bodies until the drawing code lands.
#include "shapes/EllipseShape.h"
#include "shapes/Shape.h"

void CShape::Draw() {}
void CShape::DrawHandles() {}
void CShape::DrawHandle(float, float) {}
void CEllipseShape::Draw() {}
