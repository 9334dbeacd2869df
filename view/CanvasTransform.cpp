#include "view/CanvasTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

/// The steps Zoom In and Zoom Out go through; all exact in binary, so 100 % stays exact.
constexpr double kZoomSteps[] = {0.125, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0};
/// Below this a zoom counts as equal to a step, so rounding never skips one.
constexpr double kZoomEpsilon = 1e-9;
/// A scaled length this close to a whole pixel is that pixel.
constexpr double kPixelEpsilon = 1e-6;
constexpr double kHalf = 0.5;

int SaturatedInt(double v) { return TruncToInt(v); }

/// Nearest whole number, halves upward, saturated to 32 bits.
int RoundToInt(double v) { return SaturatedInt(std::floor(v + kHalf)); }

}  // namespace

int CCanvasTransform::ScaledLength(int length, double zoom) {
    if (length <= 0 || !(zoom > 0.0)) return 0;
    const double scaled = double(length) * zoom;
    const double whole = std::round(scaled);
    if (std::fabs(scaled - whole) < kPixelEpsilon) return SaturatedInt(whole);
    return SaturatedInt(std::ceil(scaled));
}

double CCanvasTransform::NextZoom(double zoom, int direction) {
    if (direction > 0) {
        for (double step : kZoomSteps)
            if (step > zoom * (1.0 + kZoomEpsilon)) return step;
        return kMaxZoom;
    }
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < zoom * (1.0 - kZoomEpsilon)) return *it;
    return kMinZoom;
}

double CCanvasTransform::FitZoom(int clientWidth, int clientHeight, int canvasWidth, int canvasHeight) {
    if (clientWidth <= 1 || clientHeight <= 1 || canvasWidth <= 0 || canvasHeight <= 0) return 1.0;
    // One pixel is kept for the far edges, which lie just past the last canvas pixel.
    const double zoom = std::min(double(clientWidth - 1) / canvasWidth, double(clientHeight - 1) / canvasHeight);
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

void CCanvasTransform::Set(int clientWidth, int clientHeight, int canvasWidth, int canvasHeight, double zoom) {
    m_nClientWidth = std::max(0, clientWidth);
    m_nClientHeight = std::max(0, clientHeight);
    m_nCanvasWidth = std::max(0, canvasWidth);
    m_nCanvasHeight = std::max(0, canvasHeight);
    m_dZoom = std::isfinite(zoom) ? std::clamp(zoom, kMinZoom, kMaxZoom) : 1.0;
    m_nScaledWidth = ScaledLength(m_nCanvasWidth, m_dZoom);
    m_nScaledHeight = ScaledLength(m_nCanvasHeight, m_dZoom);
    Place();
}

void CCanvasTransform::ScrollTo(int x, int y) {
    m_nScrollX = x;
    m_nScrollY = y;
    Place();
}

void CCanvasTransform::ScrollToCentre() {
    // The left edge loses the smaller half and the top edge the larger, which is what
    // centring with truncation toward zero gives on each axis: the picture a window has
    // always opened with.
    const int spareX = std::max(0, m_nScaledWidth - m_nClientWidth);
    const int spareY = std::max(0, m_nScaledHeight - m_nClientHeight);
    ScrollTo(spareX / 2, spareY - spareY / 2);
}

void CCanvasTransform::ScrollToPlace(CCanvasPoint canvas, POINT client) {
    const int x = RoundToInt(canvas.x * m_dZoom - client.x);
    const int y = RoundToInt(double(m_nScaledHeight) - client.y - canvas.y * m_dZoom);
    ScrollTo(x, y);
}

void CCanvasTransform::Place() {
    // In 64 bits so that no size can overflow the differences.
    if (m_nScaledWidth < m_nClientWidth) {
        m_nScrollX = 0;
        m_nOriginX = int((std::int64_t(m_nClientWidth) - m_nScaledWidth) / 2);
    } else {
        m_nScrollX = std::clamp(m_nScrollX, 0, MaxScrollX());
        m_nOriginX = -m_nScrollX;
    }
    if (m_nScaledHeight < m_nClientHeight) {
        m_nScrollY = 0;
        m_nOriginY = int((std::int64_t(m_nClientHeight) - m_nScaledHeight) / 2);
    } else {
        m_nScrollY = std::clamp(m_nScrollY, 0, MaxScrollY());
        m_nOriginY = int(std::int64_t(m_nClientHeight) + m_nScrollY - m_nScaledHeight);
    }
}

CCanvasPoint CCanvasTransform::ClientToCanvasExact(POINT client) const {
    // A client point names the top-left corner of its pixel; upward, that corner lies
    // client height - y above the bottom edge.
    return {(double(client.x) - m_nOriginX) / m_dZoom,
            (double(m_nClientHeight) - client.y - m_nOriginY) / m_dZoom};
}

POINT CCanvasTransform::ClientToCanvas(POINT client) const {
    const CCanvasPoint p = ClientToCanvasExact(client);
    return {RoundToInt(p.x), RoundToInt(p.y)};
}

CCanvasPoint CCanvasTransform::CanvasToClient(CCanvasPoint canvas) const {
    return {m_nOriginX + canvas.x * m_dZoom, double(m_nClientHeight) - m_nOriginY - canvas.y * m_dZoom};
}

RECT CCanvasTransform::VisibleClientRect() const {
    if (Viewport().IsEmpty()) return {};
    // The canvas's points: its pixels and one more column and row for the far edges.
    const std::int64_t left = std::max<std::int64_t>(m_nOriginX, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t(m_nOriginX) + m_nScaledWidth + 1, m_nClientWidth);
    const std::int64_t top = std::max<std::int64_t>(std::int64_t(m_nClientHeight) - m_nOriginY - m_nScaledHeight, 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(m_nClientHeight) - m_nOriginY + 1, m_nClientHeight);
    return {int(left), int(top), int(right), int(bottom)};
}

RECT CCanvasTransform::VisibleCanvasRect() const {
    const CCanvasViewport v = Viewport();
    if (v.IsEmpty()) return {};
    const int left = std::max(0, SaturatedInt(std::floor(v.left)));
    const int right = std::min(m_nCanvasWidth, SaturatedInt(std::ceil(v.right)));
    const int bottom = std::max(0, SaturatedInt(std::floor(v.bottom)));
    const int top = std::min(m_nCanvasHeight, SaturatedInt(std::ceil(v.top)));
    return {left, bottom, right, top};
}

CCanvasViewport CCanvasTransform::Viewport() const {
    const std::int64_t x0 = std::max<std::int64_t>(m_nOriginX, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(m_nOriginX) + m_nScaledWidth, m_nClientWidth);
    const std::int64_t y0 = std::max<std::int64_t>(m_nOriginY, 0);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(m_nOriginY) + m_nScaledHeight, m_nClientHeight);
    CCanvasViewport v;
    if (x1 <= x0 || y1 <= y0) return v;
    v.x = int(x0);
    v.y = int(y0);
    v.width = int(x1 - x0);
    v.height = int(y1 - y0);
    v.left = double(x0 - m_nOriginX) / m_dZoom;
    v.right = double(x1 - m_nOriginX) / m_dZoom;
    v.bottom = double(y0 - m_nOriginY) / m_dZoom;
    v.top = double(y1 - m_nOriginY) / m_dZoom;
    return v;
}
