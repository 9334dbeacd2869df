#pragma once
#include <memory>

#include "shapes/Shape.h"

/// Makes a shape of `kind` (1..5), fresh or as a copy of `source`, which must be of the
/// same kind. For any other kind, a source of another kind, or a failed allocation it
/// shows "Not enough memory to create the object" (caption "Error", no owner) and
/// returns null. The caller owns the result.
std::shared_ptr<CShape> CreateShape(int kind, const CShape* source = nullptr);
