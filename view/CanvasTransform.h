#pragma once
// Where a view shows its canvas: the zoom, the scroll offset and the centring of a canvas
// that fits, in one place. Client points are pixels of the client area with y downward
// from its top edge; canvas points have y upward from the canvas's bottom-left corner.
// The mouse mapping, the render pass's viewport and the hit tests all take it from here.
#include <cstdint>

#include "framework/core/Types.h"

/// A point or length in canvas units, unrounded.
struct CCanvasPoint {
    double x = 0.0;
    double y = 0.0;
};

/// A viewport in client pixels (y upward from the client area's bottom edge, as OpenGL
/// counts) and the canvas rectangle it shows, for glViewport and gluOrtho2D.
struct CCanvasViewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
    bool IsEmpty() const { return width <= 0 || height <= 0; }
};

class CCanvasTransform {
public:
    /// Zoom limits and the steps Zoom In and Zoom Out go through.
    static constexpr double kMinZoom = 0.125;
    static constexpr double kMaxZoom = 8.0;

    /// Sets the sizes and the zoom, and clamps the scroll offset to what they allow. A
    /// canvas that fits in a direction, its far edge included, is centred there (half the
    /// difference, truncated toward zero) and does not scroll.
    void Set(int clientWidth, int clientHeight, int canvasWidth, int canvasHeight, double zoom);
    /// Scroll offset in client pixels: how far the scaled canvas's left edge lies left of
    /// the client area's, and its top edge above the client area's. Clamped.
    void ScrollTo(int x, int y);
    /// The offsets that centre the scaled canvas in the client area, as a canvas that is
    /// opened first shows.
    void ScrollToCentre();
    /// Scrolls so that the canvas point `canvas` lies at the client point `client`, as
    /// far as the limits allow.
    void ScrollToPlace(CCanvasPoint canvas, POINT client);

    double Zoom() const { return m_dZoom; }
    int ScrollX() const { return m_nScrollX; }
    int ScrollY() const { return m_nScrollY; }
    int MaxScrollX() const { return MaxScroll(m_nScaledWidth, m_nClientWidth); }
    int MaxScrollY() const { return MaxScroll(m_nScaledHeight, m_nClientHeight); }
    /// The scaled canvas's size in whole pixels (a part pixel counts).
    int ScaledWidth() const { return m_nScaledWidth; }
    int ScaledHeight() const { return m_nScaledHeight; }
    int ClientWidth() const { return m_nClientWidth; }
    int ClientHeight() const { return m_nClientHeight; }
    /// Client pixel (y upward from the bottom edge) where the canvas's origin lies.
    int OriginX() const { return m_nOriginX; }
    int OriginY() const { return m_nOriginY; }

    /// The client point as a canvas point, exactly inverting CanvasToClient.
    CCanvasPoint ClientToCanvasExact(POINT client) const;
    /// The canvas point nearest to the client point: at 100 % the exact one.
    POINT ClientToCanvas(POINT client) const;
    /// Where a canvas point is drawn, in client coordinates (y downward).
    CCanvasPoint CanvasToClient(CCanvasPoint canvas) const;

    /// The client pixels where a pointer gives a point of the canvas (its far edges
    /// included), clipped to the client area; right and bottom exclusive, y downward.
    /// Empty when nothing of the canvas shows.
    RECT VisibleClientRect() const;
    /// The part of the canvas that shows, in canvas units (top holds the smaller y).
    RECT VisibleCanvasRect() const;
    /// The viewport and projection for drawing in canvas units: the visible part only,
    /// so that no zoom asks the driver for a viewport beyond its limits.
    CCanvasViewport Viewport() const;

    /// Pixels a canvas of `length` units takes at `zoom`; a part pixel counts, and a
    /// product within a rounding error of a whole pixel is that pixel.
    static int ScaledLength(int length, double zoom);
    /// The zoom step after (`direction` > 0) or before `zoom`, within the limits.
    static double NextZoom(double zoom, int direction);
    /// The largest zoom, within the limits, at which the canvas fits the client area with
    /// its far edges.
    static double FitZoom(int clientWidth, int clientHeight, int canvasWidth, int canvasHeight);

private:
    /// The canvas's points run from 0 to its size, one more than its pixels, so that the
    /// pointer can reach the far edges: scrolling goes one pixel beyond the last one.
    static int MaxScroll(int scaled, int client) { return scaled >= client ? scaled + 1 - client : 0; }
    void Place();

    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    int m_nCanvasWidth = 0;
    int m_nCanvasHeight = 0;
    double m_dZoom = 1.0;
    int m_nScaledWidth = 0;
    int m_nScaledHeight = 0;
    int m_nScrollX = 0;
    int m_nScrollY = 0;
    int m_nOriginX = 0;
    int m_nOriginY = 0;
};
