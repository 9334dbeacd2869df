#pragma once
#include "framework/core/Types.h"

/// The float nearest 1/255; each colour byte is multiplied by it on its way to OpenGL.
inline constexpr float kColorScale = 0.003921569f;

/// glColor3f with the bytes of `color`, red being the low byte.
void SetGLColor(COLORREF color);
