/*
 * Rounds coordinates and drag offsets to the nearest grid line, working in doubles and saturating
 * to int32 at the end; with snapping off or a spacing out of range the input comes back unchanged.
 */
#include "document/DrawingGrid.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

std::int32_t Clamped(double v) {
    constexpr double lo = double(std::numeric_limits<std::int32_t>::min());
    constexpr double hi = double(std::numeric_limits<std::int32_t>::max());
    return std::int32_t(v < lo ? lo : v > hi ? hi : v);
}

}  // namespace

std::int32_t CDrawingGrid::Snap(std::int32_t v) const {
    if (!m_bSnap || !IsSpacing(m_nSpacing)) return v;
    // In doubles: no pointer position can overflow on its way to the nearest line.
    const double s = double(m_nSpacing);
    return Clamped(std::floor(double(v) / s + 0.5) * s);
}

std::int32_t CDrawingGrid::SnapOffset(float anchor, std::int32_t offset) const {
    if (!m_bSnap || !IsSpacing(m_nSpacing) || !std::isfinite(anchor)) return offset;
    const double s = double(m_nSpacing);
    const double target = std::floor((double(anchor) + double(offset)) / s + 0.5) * s;
    return Clamped(std::round(target - double(anchor)));
}
