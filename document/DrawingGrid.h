#pragma once
#include <cstdint>

#include "framework/core/Types.h"

/// Grid spacings the user may set, in canvas pixels.
inline constexpr std::int32_t kMinGridSpacing = 2;
inline constexpr std::int32_t kMaxGridSpacing = 1024;
inline constexpr std::int32_t kDefaultGridSpacing = 20;

/// The drawing's grid: lines every m_nSpacing canvas pixels from the canvas's bottom-left
/// corner, whether the windows show them, and whether drawn points and drags snap to them.
/// It belongs to the drawing and is saved with it; a grid left as it starts is not saved.
class CDrawingGrid {
public:
    std::int32_t m_nSpacing = kDefaultGridSpacing;
    bool m_bShown = false;
    bool m_bSnap = false;

    static bool IsSpacing(std::int32_t spacing) { return spacing >= kMinGridSpacing && spacing <= kMaxGridSpacing; }
    /// Nothing to save: the grid is as a new drawing starts.
    bool IsDefault() const { return *this == CDrawingGrid{}; }

    /// The grid line nearest to `v` (a half-way point goes up); `v` itself without snapping.
    std::int32_t Snap(std::int32_t v) const;
    POINT Snap(POINT p) const { return {Snap(p.x), Snap(p.y)}; }
    /// The whole-pixel offset, near `offset`, that takes `anchor` onto the grid line nearest to
    /// where `offset` would take it; `offset` itself without snapping. Moves keep to whole
    /// pixels, so an anchor off whole pixels lands as near the line as they allow.
    std::int32_t SnapOffset(float anchor, std::int32_t offset) const;

    friend bool operator==(const CDrawingGrid&, const CDrawingGrid&) = default;
};
