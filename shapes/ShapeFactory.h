#pragma once
#include <memory>

#include "shapes/Shape.h"

/// Makes a shape of `kind` (1..5), fresh or as a copy of `source`, which must be of the
/// same kind. For any other kind, a source of another kind, or a failed allocation it
/// returns null and tells nobody: the caller says so where it has a user to tell
/// (kCreateShapeFailed). The caller owns the result.
/// What a caller with a user shows when CreateShape gives null.
inline constexpr const char* kCreateShapeFailed = "Not enough memory to create the object";

std::shared_ptr<CShape> CreateShape(int kind, const CShape* source = nullptr);
