// What a user waits on while editing a large drawing: finding the shape under the
// pointer, a rubber band over the whole canvas, Select All with a move drag of
// everything, and rebuilding the hit region of a long polyline at the end of a drag.
#include <benchmark/benchmark.h>

#include "BenchDrawing.h"
#include "framework/core/View.h"
#include "resources/ResourceIds.h"

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 100000;
constexpr int kStep = 10;
constexpr int kCorner = 1;       ///< canvas corner inside the empty margin
constexpr int kDragDistance = 7;
constexpr int kPolylineRows = 50;

/// The pointer over the bottom shape: the walk from the top passes every other shape.
void ShapeAt_PointerOverBottomShape(benchmark::State& state) {
    CZarvoDoc doc;
    bench::FillDrawing(doc, int(state.range(0)));
    const ShapePtr bottom = doc.m_shapes.GetTail();
    const POINT at = ToInt(*bottom->m_vertices.GetAt(0));
    for (auto _ : state) benchmark::DoNotOptimize(CZarvoView::ShapeAt(at.x, at.y, doc.m_shapes));
}

/// The pointer over empty canvas: every shape is asked and none answers.
void ShapeAt_PointerOverEmptyCanvas(benchmark::State& state) {
    CZarvoDoc doc;
    bench::FillDrawing(doc, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(CZarvoView::ShapeAt(kCorner, kCorner, doc.m_shapes));
}

/// Left press in the empty corner and release in the opposite one: every shape is caught.
void RubberBand_WholeCanvasPressAndRelease(benchmark::State& state) {
    CZarvoDoc doc;
    bench::FillDrawing(doc, int(state.range(0)));
    CZarvoView view;
    bench::AttachView(doc, view);
    const POINT from = bench::CanvasToClient(view, kCorner, kCorner);
    const POINT to = bench::CanvasToClient(view, bench::kCanvasSize - kCorner, bench::kCanvasSize - kCorner);
    for (auto _ : state) {
        view.OnLButtonDown(MK_LBUTTON, from);
        view.OnMouseMove(MK_LBUTTON, to);
        view.OnLButtonUp(0, to);
    }
    if (view.m_edit.m_selection.GetCount() != doc.m_shapes.GetCount()) state.SkipWithError("the band missed shapes");
}

/// Select All, then press on the topmost shape, drag and release: every shape moves and
/// has its region rebuilt, and the move is recorded.
void SelectAllThenMoveDragOfEverything(benchmark::State& state) {
    CZarvoDoc doc;
    bench::FillDrawing(doc, int(state.range(0)));
    CZarvoView view;
    bench::AttachView(doc, view);
    int direction = 1;
    for (auto _ : state) {
        const ShapePtr top = doc.m_shapes.GetHead();
        const POINT centre = ToInt(CPointF{(top->m_ptBoundsMin.x + top->m_ptBoundsMax.x) / 2,
                                           (top->m_ptBoundsMin.y + top->m_ptBoundsMax.y) / 2});
        const POINT press = bench::CanvasToClient(view, centre.x, centre.y);
        const POINT release = bench::CanvasToClient(view, centre.x + direction * kDragDistance, centre.y);
        view.OnCmdMsg(ID_EDIT_SELECT_ALL);
        view.OnLButtonDown(MK_LBUTTON, press);
        view.OnMouseMove(MK_LBUTTON, release);
        view.OnLButtonUp(0, release);
        direction = -direction;
    }
    if (view.m_edit.m_nState != STATE_SELECTED) state.SkipWithError("the drag did not end in the selected state");
}

/// A zigzag polyline with `vertices` vertices across the canvas.
ShapePtr Zigzag(int vertices) {
    ShapePtr polyline = CreateShape(SHAPE_POLYLINE);
    const int columns = vertices / kPolylineRows + 1;
    const int dx = bench::kCanvasSize / columns > 0 ? bench::kCanvasSize / columns : 1;
    polyline->AddPoint(0, 0);
    for (int i = 1; i < vertices; ++i) {
        const int column = i / kPolylineRows;
        const int row = (column % 2 == 0) ? i % kPolylineRows : kPolylineRows - 1 - i % kPolylineRows;
        polyline->AddPoint(column * dx % bench::kCanvasSize, row * (bench::kCanvasSize / kPolylineRows));
    }
    polyline->RecalcBounds();
    return polyline;
}

/// The region of the zigzag rebuilt as at the end of a drag: the region keeps the points
/// and its extent, and builds its edges only when first asked.
void RegionRebuild_PolylineVertices(benchmark::State& state) {
    const ShapePtr polyline = Zigzag(int(state.range(0)));
    for (auto _ : state) polyline->RebuildRegion();
    state.counters["vertices"] = polyline->m_vertices.GetCount();
}

/// The rebuild and the first hit test after it, which builds the edges: the whole cost a
/// drag's end and the next press pay together.
void RegionRebuildAndFirstHitTest_PolylineVertices(benchmark::State& state) {
    const ShapePtr polyline = Zigzag(int(state.range(0)));
    const POINT at = ToInt(*polyline->m_vertices.GetAt(1));
    for (auto _ : state) {
        polyline->RebuildRegion();
        benchmark::DoNotOptimize(polyline->HitTest(at.x, at.y));
    }
    state.counters["vertices"] = polyline->m_vertices.GetCount();
}

}  // namespace

BENCHMARK(ShapeAt_PointerOverBottomShape)->ArgName("shapes")->RangeMultiplier(kStep)->Range(kSmall, kLarge);
BENCHMARK(ShapeAt_PointerOverEmptyCanvas)->ArgName("shapes")->RangeMultiplier(kStep)->Range(kSmall, kLarge);
BENCHMARK(RubberBand_WholeCanvasPressAndRelease)->ArgName("shapes")->RangeMultiplier(kStep)->Range(kSmall, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(SelectAllThenMoveDragOfEverything)->ArgName("shapes")->RangeMultiplier(kStep)->Range(kSmall, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(RegionRebuild_PolylineVertices)->ArgName("vertices")->RangeMultiplier(kStep)->Range(kSmall, kLarge)->Unit(benchmark::kMillisecond);
BENCHMARK(RegionRebuildAndFirstHitTest_PolylineVertices)->ArgName("vertices")->RangeMultiplier(kStep)->Range(kSmall, kLarge)->Unit(benchmark::kMillisecond);
