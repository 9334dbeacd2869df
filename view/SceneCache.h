#pragma once
// Pictures of a view's client area kept in textures (KeptTexture.h) while a gesture goes
// on, so that a motion frame redraws only the shapes that move.
//
// The cache also knows what its pictures show (CSceneKey) and which shapes a frame draws
// anew between them, so that the view only says what is live and draws its ground.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "framework/core/Types.h"
#include "view/KeptTexture.h"

class CDrawingPass;
struct CMovedShapes;
class CShape;
class CShapeList;
class CZarvoDoc;

/// What the pictures show: any difference from the present state means they are stale.
/// Changes of the drawing's shapes are not in it: the view drops the pictures at each of
/// the document's notices.
struct CSceneKey {
    const CZarvoDoc* doc = nullptr;
    COLORREF background = 0;
    bool transparent = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    double zoom = 0.0;
    int originX = 0;
    int originY = 0;
    std::uint32_t pattern = 0;
    /// The shapes the gesture changes: how many, and a mix of their addresses that does
    /// not depend on their order, so a motion frame compares them without a copy.
    std::size_t liveCount = 0;
    std::uint64_t liveMix = 0;

    /// The document's part of the key; the caller adds the placement and the live shapes.
    static CSceneKey Of(const CZarvoDoc& doc);
    void AddLive(const CShape* shape);
    bool operator==(const CSceneKey&) const = default;
};

class CSceneCache {
public:
    /// The frame up to the lowest shape that moves, and the shapes above the highest one
    /// drawn on a ground of alpha 0.
    enum Layer : int { LAYER_BELOW = 0, LAYER_ABOVE = 1 };
    static constexpr int kLayers = 2;

    /// Makes the textures hold a client area of `width` x `height` in the current
    /// context; false when the context cannot, and the caller draws full frames.
    bool Reserve(int width, int height);
    /// The client area's pixels as drawn so far become the layer's picture. Leaves
    /// texture 0 bound, as the shapes' outlines expect.
    void Capture(Layer layer) const;
    /// Draws the layer over the client area in a client-pixel projection (set by the
    /// caller); the above layer only where a shape was drawn on it. Leaves texture 0
    /// bound, the texture environment modulating and texturing on or off as it found it.
    void Draw(Layer layer) const;
    /// Deletes the textures of the current context.
    void Delete();
    /// The textures' context is gone: the names mean nothing any more.
    void Forget();

    /// The pictures show what `key` describes.
    bool Shows(const CSceneKey& key) const { return m_bValid && key == m_key; }
    /// The pictures are taken again at the next Build.
    void Invalidate() { m_bValid = false; }
    /// Takes the pictures of `key`'s state: `drawGround` draws the frame's ground (the
    /// surround and the paper) over the client area, then `pass` draws the shapes below
    /// the lowest of `live` into the below picture, and those above the highest into the
    /// above one. False when the context cannot keep them; draw full frames then.
    /// `moved`: the live shapes are those a move carries, found by their old boxes moved
    /// along rather than drawn wherever they lie.
    bool Build(const CShapeList& shapes, const CDrawingPass& pass, std::vector<const CShape*> live, CSceneKey key,
               const std::function<void()>& drawGround, const CMovedShapes* moved = nullptr);
    /// A frame from the pictures: the below one, the shapes from the lowest live one to
    /// the highest drawn anew, then the above one. Leaves the canvas projection of `pass`
    /// and the colour a full frame's shapes leave. `moved` as for Build: the shapes of the
    /// span in view are looked up again, since the move has carried them on.
    void Compose(const CShapeList& shapes, const CDrawingPass& pass, const CMovedShapes* moved = nullptr) const;

private:
    /// Where the span begins and ends in `shown` (bottom first).
    std::pair<std::size_t, std::size_t> SpanOf(const CShapeList& shapes, const std::vector<CShape*>& shown) const;

    CKeptTexture m_layers[kLayers];
    int m_nWidth = 0;
    int m_nHeight = 0;

    CSceneKey m_key;
    bool m_bValid = false;
    /// The shapes a frame draws anew, bottom first: from the lowest live one to the
    /// highest, and those above it too when the frame has no alpha to keep them in.
    /// Valid while the key matches, since any change to the list changes the key.
    std::vector<CShape*> m_span;
    /// The stacking keys of the span's ends, and the shapes every frame draws wherever
    /// they lie.
    std::int64_t m_lowestKey = 0;
    std::int64_t m_highestKey = 0;
    std::vector<const CShape*> m_keep;
    bool m_bAboveCached = false;
    /// The colour the frame leaves after the below picture's shapes and after the above
    /// one's: the band takes the colour the last drawing left.
    float m_colourAfterBelow[4] = {};
    float m_colourAfterAbove[4] = {};
};
