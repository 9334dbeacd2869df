#pragma once
// The one way a drawing's shapes reach the screen, a file or a page: the view's frames, the
// kept pictures of a gesture, the export and the print all draw them through a
// CDrawingPass, onto whichever OpenGL context is current. It lives with the view because
// its placement is the view's own CCanvasViewport; the export and the print reach it
// through the drawing's image, which is here too.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/core/Types.h"
#include "shapes/Shape.h"
#include "view/CanvasTransform.h"

class CShapeList;

/// Shapes a move has carried by whole canvas units since the drawing's index last saw
/// them: the index still holds their boxes from before the move. `contains` tells them
/// from the other shapes.
struct CMovedShapes {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::function<bool(const CShape*)> contains;
};

class CDrawingPass {
public:
    /// `viewport`: the framebuffer pixels drawn into and the canvas rectangle they show;
    /// `scale`: the pixels per canvas unit that outlines widen by; `pattern`: the current
    /// context's texture for Texture fills.
    CDrawingPass(const CCanvasViewport& viewport, float scale, const ShapeFillPattern& pattern);

    /// Sets the viewport and the canvas projection, the modelview the identity.
    void Project() const;
    /// Projects onto `grown` instead, a viewport around the one shown with the same
    /// scale, so that shapes across the edges of what shows are not cut there; the
    /// shapes drawn stay those the shown viewport needs.
    void ProjectOnto(const CCanvasViewport& grown) { m_projected = grown; m_bGrown = true; }
    /// The viewport Project sets.
    const CCanvasViewport& Projected() const { return m_bGrown ? m_projected : m_viewport; }
    /// The canvas pixels the viewport shows (right and bottom exclusive, top the smaller y).
    RECT ShownRect() const;
    /// The shapes of `shapes` that may put a pixel into `rect` (canvas pixels, as
    /// ShownRect), bottom first, which is the order they are drawn: what the index finds in
    /// `rect` grown by the widest outline, and the topmost shape, so that the pass leaves
    /// the colour a walk of every shape leaves. `keep` is drawn wherever it lies: shapes
    /// whose vertices may have run ahead of their boxes, such as those a drag moves.
    /// Shapes of `keep` that are not in `shapes` are left out. The shapes of `moved` are
    /// found where the move has taken them: by their old boxes moved along.
    std::vector<CShape*> ShapesIn(const CShapeList& shapes, const RECT& rect,
                                  const std::vector<const CShape*>& keep = {},
                                  const CMovedShapes* moved = nullptr) const;
    /// Draws `shapes[from, to)` in that order.
    void Draw(const std::vector<CShape*>& shapes, std::size_t from, std::size_t to) const;
    /// Projects, then draws the shapes the viewport shows (with `keep` and those `moved`
    /// into view), in stacking order.
    void DrawShown(const CShapeList& shapes, const std::vector<const CShape*>& keep = {},
                   const CMovedShapes* moved = nullptr) const;

    /// Waits for the renderer after about every `shapes` shapes drawn (0, the default:
    /// never). A software renderer queues the flushed work of a large drawing while its
    /// threads are busy, and on a loaded machine that queue, and the memory it holds,
    /// grows; the wait bounds it, at the price of a short pause for the renderer.
    void WaitEvery(std::size_t shapes) { m_nShapesPerWait = shapes; }

    /// Off, ShapesIn answers every shape of the list, in order: the reference picture that
    /// a picture of the shapes in view must equal.
    void EnableCulling(bool on) { m_bCulling = on; }

    /// The widest outline of `shapes`, looked up once per pass: widths change without a
    /// word to the index.
    float WidestOutline(const CShapeList& shapes) const;
    /// Canvas units a picture of a shape may reach beyond its vertices at this pass's
    /// scale, with outlines up to `widest` wide.
    std::int32_t Reach(float widest) const;

    const CCanvasViewport& Viewport() const { return m_viewport; }
    float Scale() const { return m_fScale; }

private:
    CCanvasViewport m_viewport;
    CCanvasViewport m_projected;
    bool m_bGrown = false;
    float m_fScale;
    ShapeFillPattern m_pattern;
    bool m_bCulling = true;
    std::size_t m_nShapesPerWait = 0;
    mutable const CShapeList* m_pWidestOf = nullptr;
    mutable float m_fWidest = 0.0f;
};
