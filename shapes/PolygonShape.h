/*
 * A CShape that adds no data, only construction and destruction.
 */
#pragma once
#include "shapes/Shape.h"

class CPolygonShape : public CShape {
public:
    CPolygonShape();
    explicit CPolygonShape(const CPolygonShape& source);
    ~CPolygonShape() override;
};
