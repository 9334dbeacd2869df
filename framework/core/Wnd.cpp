/*
 * Maps a rectangle by its two corners; without a host it comes back unchanged.
 */
#include "framework/core/Wnd.h"

RECT CWnd::ClientToScreen(const RECT& r) const {
    const POINT topLeft = ClientToScreen(POINT{r.left, r.top});
    const POINT bottomRight = ClientToScreen(POINT{r.right, r.bottom});
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}
