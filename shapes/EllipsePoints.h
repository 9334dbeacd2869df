#pragma once
// The points an ellipse is drawn with. The stored segment count says how fine its
// polygon is; at the scale it is drawn, a small ellipse keeps every few of those points
// only, as many as hold the drawn outline within kEllipseTolerancePixels of the stored
// polygon. The hit region and the file always keep the stored count.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "shapes/EllipseShape.h"
#include "shapes/TrigTable.h"

/// How far, in pixels, the drawn polygon may stray from the stored one.
inline constexpr double kEllipseTolerancePixels = 0.25;

/// What the points are worked out from: the semi-axes and the centre from the frame's
/// sides in float, the turn, and the stored count clamped to 0 .. kMaxEllipseSegments.
struct EllipseFrame {
    float a = 0.0f;
    float b = 0.0f;
    float cx = 0.0f;
    float cy = 0.0f;
    double cosA = 1.0;
    double sinA = 0.0;
    int stored = 0;
};

/// False when the shape has no frame of four vertices, and so nothing to draw.
bool GetEllipseFrame(const CEllipseShape& ellipse, EllipseFrame& frame);

/// How many of the stored points are drawn at `scale` pixels per canvas unit: the fewest
/// whose polygon stays within the tolerance of the stored one, never more than the stored
/// count, and at least a triangle when the stored count has that many.
int EllipseDrawnPoints(const EllipseFrame& frame, double scale);

/// Calls vertex(x, y) for `drawn` of the stored points, evenly spread and starting with
/// the first, in drawing order. Every point is one of the stored polygon's, computed as
/// the full polygon computes it, so the stored count gives the stored polygon exactly.
template <class VertexFn>
void ForEachEllipsePoint(const EllipseFrame& f, int drawn, VertexFn vertex) {
    const int n = f.stored;
    drawn = std::clamp(drawn, 0, n);
    const CTrigTable* table = CTrigTable::ForCount(n);
    for (int j = 0; j < drawn; ++j) {
        // Gaps between the chosen indices differ by at most one stored step.
        const int k = int(std::int64_t(j) * n / drawn);
        const double cosT = table ? table->Cos(k) : std::cos(CTrigTable::Angle(k, n));
        const double sinT = table ? table->Sin(k) : std::sin(CTrigTable::Angle(k, n));
        vertex(float(f.cx + f.a * cosT * f.cosA - f.b * sinT * f.sinA),
               float(f.cy + f.a * cosT * f.sinA + f.b * sinT * f.cosA));
    }
}
