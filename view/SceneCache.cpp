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
                        CSceneKey key, const std::function<void()>& drawGround) {
    m_bValid = false;
    if (!Reserve(key.clientWidth, key.clientHeight)) return false;
    std::sort(live.begin(), live.end());
    const auto isLive = [&live](const CShape* shape) { return std::binary_search(live.begin(), live.end(), shape); };
    // Live shapes draw wherever they have moved to; the shape just below the lowest one
    // draws too, since it leaves the colour the frame's live span starts from.
    std::vector<const CShape*> keep = live;
    const CShape* lowest = nullptr;
    std::int64_t lowestKey = 0;
    for (const CShape* shape : live) {
        const std::int64_t at = shapes.StackKey(shape);
        if (at == CShapeList::kNoKey || (lowest && at >= lowestKey)) continue;
        lowest = shape;
        lowestKey = at;
    }
    if (lowest)
        if (const CShape* below = shapes.Below(lowest)) keep.push_back(below);
    const std::vector<CShape*> shown = pass.ShapesIn(shapes, pass.ShownRect(), keep);
    std::size_t begin = 0;
    while (begin < shown.size() && !isLive(shown[begin])) ++begin;
    std::size_t end = begin;
    for (std::size_t i = begin; i < shown.size(); ++i)
        if (isLive(shown[i])) end = i + 1;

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
        end = shown.size();
    }
    m_span.assign(shown.begin() + long(begin), shown.begin() + long(end));
    m_key = std::move(key);
    m_bValid = true;
    return true;
}

void CSceneCache::Compose(const CDrawingPass& pass) const {
    // The surround beyond the client area too, as a full frame clears it; the build
    // left the above picture's ground there.
    glClear(GL_COLOR_BUFFER_BIT);
    ProjectClientPixels(m_nWidth, m_nHeight);
    Draw(LAYER_BELOW);
    glColor4fv(m_colourAfterBelow);
    pass.Project();
    pass.Draw(m_span, 0, m_span.size());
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
