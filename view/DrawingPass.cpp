#include "view/DrawingPass.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "shapes/ShapeList.h"

namespace {

/// A software renderer queues a whole frame's geometry before it rasterises any; a flush
/// now and then keeps that queue, and the memory of a large drawing, short.
constexpr std::size_t kShapesPerFlush = 1000;
/// Beyond the widest outline, a shape's pixels may lie past its hit extent by the
/// truncation of its vertices to whole units, and by the pixel a line's ends and a
/// rasterised edge may reach.
constexpr int kSlackUnits = 2;
constexpr double kSlackPixels = 2.0;
/// Past this the reach is the whole canvas anyway; it keeps the sums within int32.
constexpr double kMaxReach = 1 << 24;

/// `value` as a whole number within the range a RECT can be grown in without overflow.
std::int32_t Clamped(double value) {
    return std::int32_t(std::clamp(value, -kMaxReach * 4.0, kMaxReach * 4.0));
}

}  // namespace

CDrawingPass::CDrawingPass(const CCanvasViewport& viewport, float scale, const ShapeFillPattern& pattern)
    : m_viewport(viewport), m_fScale(scale), m_pattern(pattern) {}

void CDrawingPass::Project() const {
    const CCanvasViewport& v = Projected();
    glViewport(v.x, v.y, v.width, v.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Nothing of the canvas shows: an empty projection would be refused anyway.
    if (!v.IsEmpty()) gluOrtho2D(v.left, v.right, v.bottom, v.top);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

RECT CDrawingPass::ShownRect() const {
    if (m_viewport.IsEmpty()) return RECT{};
    // The pixel columns and rows any part of which shows.
    return RECT{Clamped(std::floor(m_viewport.left)), Clamped(std::floor(m_viewport.bottom)),
                Clamped(std::ceil(m_viewport.right)), Clamped(std::ceil(m_viewport.top))};
}

std::vector<CShape*> CDrawingPass::ShapesIn(const CShapeList& shapes, const RECT& rect,
                                            const std::vector<const CShape*>& keep,
                                            const CMovedShapes* moved) const {
    std::vector<CShape*> out;
    if (!m_bCulling) {
        out.reserve(std::size_t(shapes.GetCount()));
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) out.push_back(it->get());
        return out;
    }
    if (shapes.IsEmpty() || rect.left >= rect.right || rect.top >= rect.bottom) {
        // Nothing shows; the topmost shape still sets the colour a full walk leaves.
        if (const ShapePtr head = shapes.GetHead()) out.push_back(head.get());
        return out;
    }
    const std::int32_t by = Reach(WidestOutline(shapes));
    const RECT grown{Clamped(double(rect.left) - by), Clamped(double(rect.top) - by),
                     Clamped(double(rect.right) + by), Clamped(double(rect.bottom) + by)};

    std::vector<CShapeIndex::Item> items = shapes.ForPicture(grown);
    const std::size_t found = items.size();
    auto add = [&](const CShape* shape) {
        const std::int64_t key = shapes.StackKey(shape);
        if (key != CShapeList::kNoKey) items.push_back({const_cast<CShape*>(shape), 0, key});
    };
    for (const CShape* shape : keep) add(shape);
    if (moved && (moved->dx != 0 || moved->dy != 0)) {
        // Where the moved shapes' old boxes must have been to meet `rect` now. Those of
        // them the first answer found where they were draw too, for nothing: drawing a
        // shape elsewhere changes no pixel here.
        const RECT back{Clamped(double(grown.left) - moved->dx), Clamped(double(grown.top) - moved->dy),
                        Clamped(double(grown.right) - moved->dx), Clamped(double(grown.bottom) - moved->dy)};
        for (const CShapeIndex::Item& item : shapes.ForPicture(back))
            if (moved->contains(item.shape)) items.push_back(item);
    }
    if (const ShapePtr head = shapes.GetHead()) add(head.get());
    if (items.size() != found) {
        const auto byKey = [](const CShapeIndex::Item& a, const CShapeIndex::Item& b) { return a.key < b.key; };
        std::sort(items.begin() + long(found), items.end(), byKey);
        std::inplace_merge(items.begin(), items.begin() + long(found), items.end(), byKey);
        items.erase(std::unique(items.begin(), items.end(),
                                [](const CShapeIndex::Item& a, const CShapeIndex::Item& b) { return a.key == b.key; }),
                    items.end());
    }
    out.reserve(items.size());
    for (const CShapeIndex::Item& item : items) out.push_back(item.shape);
    return out;
}

float CDrawingPass::WidestOutline(const CShapeList& shapes) const {
    if (m_pWidestOf == &shapes) return m_fWidest;
    float widest = 0.0f;
    for (const ShapePtr& shape : shapes)
        if (shape->m_fLineWidth > widest) widest = shape->m_fLineWidth;
    m_pWidestOf = &shapes;
    m_fWidest = widest;
    return widest;
}

std::int32_t CDrawingPass::Reach(float widest) const {
    const double pixel = m_fScale > 0.0f ? kSlackPixels / double(m_fScale) : kMaxReach;
    const double grow = std::min(std::ceil(double(widest)) + kSlackUnits + std::ceil(pixel), kMaxReach);
    return std::int32_t(std::isfinite(grow) && grow >= 0.0 ? grow : kMaxReach);
}

void CDrawingPass::Draw(const std::vector<CShape*>& shapes, std::size_t from, std::size_t to) const {
    to = std::min(to, shapes.size());
    std::size_t sinceFlush = 0;
    std::size_t sinceWait = 0;
    for (std::size_t i = from; i < to; ++i) {
        shapes[i]->Draw(m_fScale, m_pattern);
        if (++sinceFlush == kShapesPerFlush) {
            sinceWait += sinceFlush;
            sinceFlush = 0;
            if (m_nShapesPerWait != 0 && sinceWait >= m_nShapesPerWait) {
                glFinish();
                sinceWait = 0;
            } else {
                glFlush();
            }
        }
    }
}

void CDrawingPass::DrawShown(const CShapeList& shapes, const std::vector<const CShape*>& keep,
                             const CMovedShapes* moved) const {
    Project();
    const std::vector<CShape*> shown = ShapesIn(shapes, ShownRect(), keep, moved);
    Draw(shown, 0, shown.size());
}
