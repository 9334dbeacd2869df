#include "view/SceneCache.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstddef>

#include "document/ZarvoDoc.h"
#include "shapes/ShapeList.h"
#include "view/DrawingPass.h"

namespace {

/// The ground the above picture is drawn on: alpha 0 where no shape covers it.
constexpr GLclampf kNoCoverage = 0.0f;
/// Spreads an address over all 64 bits before the live shapes' addresses are summed.
constexpr std::uint64_t kAddressMixer = 0x9E3779B97F4A7C15ull;
constexpr int kColourParts = 4;

}  // namespace

CSceneKey CSceneKey::Of(const CZarvoDoc& doc) {
    CSceneKey key;
    key.doc = &doc;
    key.background = doc.m_crBackground;
    key.transparent = doc.m_bTransparent;
    key.width = doc.m_nWidth;
    key.height = doc.m_nHeight;
    return key;
}

void CSceneKey::AddLive(const CShape* shape) {
    ++liveCount;
    // A sum of well-spread values: the same set gives the same mix in any order.
    liveMix += (std::uint64_t(reinterpret_cast<std::uintptr_t>(shape)) | 1u) * kAddressMixer;
}

bool CSceneCache::Build(const CShapeList& shapes, const CDrawingPass& pass, std::vector<const CShape*> live,
                        CSceneKey key, const std::function<void()>& drawGround, const CMovedShapes* moved) {
    m_bValid = false;
    if (!Reserve(key.clientWidth, key.clientHeight)) return false;
    // The span of the stack the frame draws anew: from the lowest live shape to the highest.
    const CShape* lowest = nullptr;
    m_lowestKey = INT64_MAX;
    m_highestKey = INT64_MIN;
    for (const CShape* shape : live) {
        const std::int64_t at = shapes.StackKey(shape);
        if (at == CShapeList::kNoKey) continue;
        if (at < m_lowestKey) {
            lowest = shape;
            m_lowestKey = at;
        }
        m_highestKey = std::max(m_highestKey, at);
    }
    // Live shapes draw wherever they have moved to: those a move carries are found by
    // their boxes moved along, the others wherever they lie. The shape just below the
    // lowest one draws too, since it leaves the colour the frame's live span starts from.
    std::vector<const CShape*> keep;
    if (!moved) keep = live;
    if (lowest)
        if (const CShape* below = shapes.Below(lowest)) keep.push_back(below);
    m_keep = keep;
    const std::vector<CShape*> shown = pass.ShapesIn(shapes, pass.ShownRect(), keep, moved);
    const auto [begin, end] = SpanOf(shapes, shown);

    // The frame up to the lowest live shape, as a full frame draws it.
    drawGround();
    pass.Project();
    pass.Draw(shown, 0, begin);
    glGetFloatv(GL_CURRENT_COLOR, m_colourAfterBelow);
    Capture(LAYER_BELOW);

    // The shapes above the span on a ground of no coverage. No shape blends, so each
    // pixel a shape covers ends as the topmost one's colour whatever lies below it.
    GLint alphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
    m_bAboveCached = end != shown.size() && alphaBits > 0;
    std::size_t spanEnd = end;
    if (m_bAboveCached) {
        GLfloat clear[kColourParts] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        glClearColor(kNoCoverage, kNoCoverage, kNoCoverage, kNoCoverage);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clear[0], clear[1], clear[2], clear[3]);
        pass.Draw(shown, end, shown.size());
        glGetFloatv(GL_CURRENT_COLOR, m_colourAfterAbove);
        Capture(LAYER_ABOVE);
    } else {
        // Without the above picture the span reaches the top of the stack.
        spanEnd = shown.size();
        m_highestKey = INT64_MAX;
    }
    m_span.assign(shown.begin() + long(begin), shown.begin() + long(spanEnd));
    m_key = std::move(key);
    m_bValid = true;
    return true;
}

std::pair<std::size_t, std::size_t> CSceneCache::SpanOf(const CShapeList& shapes,
                                                        const std::vector<CShape*>& shown) const {
    // `shown` is in stacking order, so each end is a search of a few keys, not a walk of
    // every shape in view at each motion.
    const auto from = std::partition_point(shown.begin(), shown.end(),
                                           [&](const CShape* s) { return shapes.StackKey(s) < m_lowestKey; });
    const auto to =
        std::partition_point(from, shown.end(), [&](const CShape* s) { return shapes.StackKey(s) <= m_highestKey; });
    return {std::size_t(from - shown.begin()), std::size_t(to - shown.begin())};
}

void CSceneCache::Compose(const CShapeList& shapes, const CDrawingPass& pass, const CMovedShapes* moved) const {
    // The surround beyond the client area too, as a full frame clears it; the build
    // left the above picture's ground there.
    glClear(GL_COLOR_BUFFER_BIT);
    ProjectClientPixels(m_nWidth, m_nHeight);
    Draw(LAYER_BELOW);
    glColor4fv(m_colourAfterBelow);
    pass.Project();
    if (moved) {
        // A move takes other shapes into view and out of it at each motion.
        const std::vector<CShape*> shown = pass.ShapesIn(shapes, pass.ShownRect(), m_keep, moved);
        const auto [begin, end] = SpanOf(shapes, shown);
        pass.Draw(shown, begin, end);
    } else {
        pass.Draw(m_span, 0, m_span.size());
    }
    if (m_bAboveCached) {
        ProjectClientPixels(m_nWidth, m_nHeight);
        Draw(LAYER_ABOVE);
        glColor4fv(m_colourAfterAbove);
        pass.Project();
    }
}

bool CSceneCache::Reserve(int width, int height) {
    for (CKeptTexture& layer : m_layers) {
        bool lost = false;
        if (!layer.Reserve(width, height, lost)) return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

void CSceneCache::Capture(Layer layer) const { m_layers[layer].Capture(); }

void CSceneCache::Draw(Layer layer) const { m_layers[layer].Draw(0, 0, layer == LAYER_ABOVE); }

void CSceneCache::Delete() {
    for (CKeptTexture& layer : m_layers) layer.Delete();
    Forget();
}

void CSceneCache::Forget() {
    m_bValid = false;
    m_span.clear();
    for (CKeptTexture& layer : m_layers) layer.Forget();
    m_nWidth = m_nHeight = 0;
}
