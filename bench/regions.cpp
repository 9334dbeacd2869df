// Hit-test costs that must stay well inside one 15 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "shapes/Region.h"
#include "shapes/Shape.h"
#include "shapes/ShapeFactory.h"

namespace {

constexpr int kCanvas = 2048;
constexpr int kLongOutline = 10000;
constexpr int kMixedShapes = 3000;
constexpr int kProbes = 256;

/// A random walk across the canvas, as a long freehand polyline would be.
std::shared_ptr<CShape> LongShape(int kind, int fillStyle) {
    auto shape = CreateShape(kind);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(-20, 20);
    int x = kCanvas / 2, y = kCanvas / 2;
    for (int i = 0; i < kLongOutline; ++i) {
        x = std::clamp(x + step(rng), 0, kCanvas - 1);
        y = std::clamp(y + step(rng), 0, kCanvas - 1);
        shape->AddPoint(x, y);
    }
    shape->m_nFillStyle = fillStyle;
    shape->RecalcBounds();
    shape->RebuildRegion();
    return shape;
}

std::vector<POINT> Probes() {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(0, kCanvas - 1);
    std::vector<POINT> probes(kProbes);
    for (POINT& p : probes) p = {coord(rng), coord(rng)};
    return probes;
}

void HitTestPointOn10000VertexPolylineOutline(benchmark::State& state) {
    const auto shape = LongShape(SHAPE_POLYLINE, FILL_EMPTY);
    const auto probes = Probes();
    std::size_t i = 0;
    for (auto _ : state) {
        const POINT p = probes[i++ % probes.size()];
        benchmark::DoNotOptimize(shape->HitTest(p.x, p.y));
    }
}
BENCHMARK(HitTestPointOn10000VertexPolylineOutline);

void HitTestPointOn10000VertexFilledPolygon(benchmark::State& state) {
    const auto shape = LongShape(SHAPE_POLYGON, FILL_SOLID);
    const auto probes = Probes();
    std::size_t i = 0;
    for (auto _ : state) {
        const POINT p = probes[i++ % probes.size()];
        benchmark::DoNotOptimize(shape->HitTest(p.x, p.y));
    }
}
BENCHMARK(HitTestPointOn10000VertexFilledPolygon);

/// Lines, polylines, rectangles, polygons and ellipses of canvas-typical sizes, half of
/// them unfilled so that their regions are outline bands.
std::vector<std::shared_ptr<CShape>> MixedShapes() {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> coord(0, kCanvas - 1), size(5, 200), kind(SHAPE_LINE, SHAPE_ELLIPSE);
    std::vector<std::shared_ptr<CShape>> shapes;
    for (int i = 0; i < kMixedShapes; ++i) {
        auto s = CreateShape(kind(rng));
        const int x = coord(rng), y = coord(rng);
        s->AddPoint(x, y);
        s->AddPoint(x + size(rng), y + size(rng));
        if (s->m_nKind == SHAPE_POLYLINE || s->m_nKind == SHAPE_POLYGON) s->AddPoint(x - size(rng), y + size(rng));
        if (i % 2 == 0) s->m_nFillStyle = FILL_EMPTY;
        s->RecalcBounds();
        s->RebuildRegion();
        shapes.push_back(std::move(s));
    }
    return shapes;
}

void SelectionBox(benchmark::State& state, RECT box) {
    const auto shapes = MixedShapes();
    for (auto _ : state) {
        int hits = 0;
        for (const auto& s : shapes) hits += s->HitTestRect(box) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}

void HitTestRectCanvasWideBoxOver3000MixedShapes(benchmark::State& state) {
    SelectionBox(state, {0, 0, kCanvas, kCanvas});
}
BENCHMARK(HitTestRectCanvasWideBoxOver3000MixedShapes)->Unit(benchmark::kMicrosecond);

/// A thin box mostly misses, so every shape it crosses is scanned to the end.
void HitTestRectThinBoxOver3000MixedShapes(benchmark::State& state) {
    SelectionBox(state, {kCanvas / 2, 0, kCanvas / 2 + 2, kCanvas});
}
BENCHMARK(HitTestRectThinBoxOver3000MixedShapes)->Unit(benchmark::kMicrosecond);

void HitTestRectCanvasWideBoxOn10000VertexPolylineOutline(benchmark::State& state) {
    const auto shape = LongShape(SHAPE_POLYLINE, FILL_EMPTY);
    for (auto _ : state) benchmark::DoNotOptimize(shape->HitTestRect({0, 0, kCanvas, kCanvas}));
}
BENCHMARK(HitTestRectCanvasWideBoxOn10000VertexPolylineOutline)->Unit(benchmark::kMicrosecond);

void RebuildRegionOf10000VertexPolylineOutline(benchmark::State& state) {
    const auto shape = LongShape(SHAPE_POLYLINE, FILL_EMPTY);
    for (auto _ : state) shape->RebuildRegion();
}
BENCHMARK(RebuildRegionOf10000VertexPolylineOutline)->Unit(benchmark::kMicrosecond);

/// A comb of 4,405 vertices whose teeth run through 2,000 rows, with one lobe above them
/// that alone reaches into the box on the right. Every tooth is an edge the row scan must
/// carry through those rows before it reaches the lobe, more than its budget allows.
void HitTestRectContrived4405VertexPolygonPartlyCovered(benchmark::State& state) {
    constexpr int kTeeth = 2201;
    constexpr int kToothHeight = 2000;
    constexpr int kLobeTop = 2040;
    constexpr int kLobeRight = 5100;
    constexpr RECT kBox{5000, 0, 5100, kCanvas};
    std::vector<POINT> comb;
    for (int k = 0; k < kTeeth; ++k) {
        comb.push_back({2 * k, 0});
        comb.push_back({2 * k + 1, kToothHeight});
    }
    comb.push_back({kLobeRight, kToothHeight});
    comb.push_back({kLobeRight, kLobeTop});
    comb.push_back({0, kLobeTop});
    const auto region = CreatePolygonRegion(comb);
    bool hit = false;
    for (auto _ : state) benchmark::DoNotOptimize(hit = region->IntersectsRect(kBox));
    state.counters["vertices"] = static_cast<double>(comb.size());
    state.counters["hit"] = hit ? 1 : 0;
}
BENCHMARK(HitTestRectContrived4405VertexPolygonPartlyCovered)->Unit(benchmark::kMillisecond);

}  // namespace
