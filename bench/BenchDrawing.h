#pragma once
// A large drawing for the benchmarks: small shapes of every kind spread over the inner
// part of a 2048 x 2048 canvas, with an empty margin so that a press in a corner lands
// on empty canvas. The topmost shape is a solid rectangle, so a press at its centre hits it.
#include <cstdint>
#include <memory>

#include "document/ZarvoDoc.h"
#include "framework/core/FrameTarget.h"
#include "shapes/ShapeFactory.h"
#include "view/ZarvoView.h"

namespace bench {

inline constexpr std::int32_t kCanvasSize = 2048;
inline constexpr std::int32_t kMargin = 100;
inline constexpr std::int32_t kClientSize = 2100;
inline constexpr int kShapeSpan = 30;
inline constexpr int kKinds = 5;

/// Notices posted by loads go nowhere; the stand-in queue would grow for the whole run.
class CDiscardNotices : public CFrameTarget {
public:
    void PostMessage(unsigned, std::uintptr_t, std::intptr_t) override {}
};

inline void InstallDiscardingFrame() {
    static CDiscardNotices notices;
    AfxSetMainTarget(&notices);
}

/// A small linear congruential generator: the same drawing on every run.
class CPlacement {
public:
    int Below(int n) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((m_state >> 33) % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t m_state = 1;
};

inline ShapePtr MakeShape(int kind, CPlacement& place) {
    const int x = kMargin + place.Below(kCanvasSize - 2 * kMargin - kShapeSpan);
    const int y = kMargin + place.Below(kCanvasSize - 2 * kMargin - kShapeSpan);
    const int w = 2 + place.Below(kShapeSpan - 2);
    const int h = 2 + place.Below(kShapeSpan - 2);
    ShapePtr shape = CreateShape(kind);
    shape->AddPoint(x, y);
    if (kind == SHAPE_POLYLINE || kind == SHAPE_POLYGON) shape->AddPoint(x + w, y + h / 2);
    shape->AddPoint(x + w / 2, y + h);
    shape->RecalcBounds();
    shape->RebuildRegion();
    return shape;
}

/// Fills `doc` with `count` shapes on the benchmark canvas.
inline void FillDrawing(CZarvoDoc& doc, int count) {
    doc.SetCanvas(kCanvasSize, kCanvasSize);
    CPlacement place;
    for (int i = 0; i + 1 < count; ++i) doc.InsertShapeAtFront(MakeShape(SHAPE_LINE + i % kKinds, place));
    ShapePtr top = MakeShape(SHAPE_RECTANGLE, place);
    top->SetFillStyle(FILL_SOLID);
    top->RebuildRegion();
    doc.InsertShapeAtFront(top);
}

/// Attaches `view` to `doc` with a client area that holds the whole canvas, placed as
/// the projection step would place it.
inline void AttachView(CZarvoDoc& doc, CZarvoView& view) {
    doc.AddView(&view);
    view.OnSize(0, kClientSize, kClientSize);
    CanvasRect canvas;
    canvas.left = (kClientSize - kCanvasSize) / 2;
    canvas.bottom = (kClientSize - kCanvasSize) / 2;
    canvas.right = canvas.left + kCanvasSize;
    canvas.top = canvas.bottom + kCanvasSize;
    view.m_rcCanvas = canvas;
}

inline POINT CanvasToClient(const CZarvoView& view, int cx, int cy) {
    return {cx + view.m_rcCanvas.left, view.m_rcCanvas.top - cy};
}

}  // namespace bench
