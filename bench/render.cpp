// The cost of one frame on the offscreen context: the render pass as the editor runs it
// (immediate mode, the points of every shape in view sent again), against the same shapes
// sent from vertex arrays built once. Every frame ends with the driver finishing its work, so the
// times cover the rasterising as well as the submission.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "BenchDrawing.h"
#include "framework/offscreen/OffscreenGLBinding.h"
#include "shapes/EllipseShape.h"
#include "shapes/GLColor.h"
#include "resources/ResourceIds.h"
#include "view/DrawingImage.h"
#include "view/TiledImage.h"
#include "view/DrawingPass.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;
constexpr int kEllipseCorners = 4;

/// A document of mixed shapes on the 2048 x 2048 canvas, shown by a view whose client
/// area is exactly the canvas, on its own offscreen context.
class RenderRig {
public:
    explicit RenderRig(int shapes, int clientWidth = bench::kCanvasSize, int clientHeight = bench::kCanvasSize) {
        bench::InstallDiscardingFrame();
        bench::FillDrawing(m_doc, shapes);
        m_doc.AddView(&m_view);
        m_binding = std::make_unique<COffscreenGLBinding>(clientWidth, clientHeight);
        m_view.SetGLBinding(m_binding.get());
        m_view.OnSize(0, clientWidth, clientHeight);
        m_view.InitGL();
    }
    bool Ready() const { return m_view.m_bGLReady; }
    CZarvoDoc& Doc() { return m_doc; }
    CZarvoView& View() { return m_view; }
    void Present() { m_binding->SwapBuffers(m_view.m_hDC); }

private:
    CZarvoDoc m_doc;
    std::unique_ptr<COffscreenGLBinding> m_binding;  // outlives the view
    CZarvoView m_view;
};

struct Rgb {
    GLfloat r, g, b;
};

Rgb ToRgb(COLORREF c) {
    return {float(GetRValue(c)) * kColorScale, float(GetGValue(c)) * kColorScale, float(GetBValue(c)) * kColorScale};
}

/// The points a shape draws: its vertices, or the ellipse's outline points.
std::vector<CPointF> Outline(const CShape& shape) {
    const auto* ellipse = dynamic_cast<const CEllipseShape*>(&shape);
    if (!ellipse) return {shape.m_vertices.begin(), shape.m_vertices.end()};
    std::vector<CPointF> points;
    if (shape.m_vertices.GetCount() < kEllipseCorners) return points;
    const CPointF c0 = *shape.m_vertices.GetAt(0), c1 = *shape.m_vertices.GetAt(1);
    const CPointF c2 = *shape.m_vertices.GetAt(2), c3 = *shape.m_vertices.GetAt(3);
    const float a = float(std::hypot(c1.x - c0.x, c1.y - c0.y)) * 0.5f;
    const float b = float(std::hypot(c3.x - c0.x, c3.y - c0.y)) * 0.5f;
    const float cx = (c0.x + c2.x) * 0.5f, cy = (c0.y + c2.y) * 0.5f;
    const double angle = shape.m_dAngle * kRadiansPerDegree;
    const int n = std::clamp(ellipse->m_nSegments, 0, kMaxEllipseSegments);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) * kTwoPi / double(n);
        points.push_back({float(cx + a * std::cos(t) * std::cos(angle) - b * std::sin(t) * std::sin(angle)),
                          float(cy + a * std::cos(t) * std::sin(angle) + b * std::sin(t) * std::cos(angle))});
    }
    return points;
}

bool Filled(const CShape& shape) { return shape.m_nFillStyle == FILL_SOLID; }
bool Closed(const CShape& shape) { return shape.m_bClosed || dynamic_cast<const CEllipseShape*>(&shape); }

/// The drawing as one vertex array with one draw per fill and per outline, in stacking
/// order: the picture the render pass makes.
struct PerShapeArrays {
    struct Draw {
        GLenum mode;
        GLint first;
        GLsizei count;
        Rgb colour;
    };
    std::vector<CPointF> points;
    std::vector<Draw> draws;

    explicit PerShapeArrays(const CZarvoDoc& doc) {
        for (auto it = doc.m_shapes.rbegin(); it != doc.m_shapes.rend(); ++it) {
            const CShape& s = **it;
            const std::vector<CPointF> outline = Outline(s);
            const GLint first = GLint(points.size());
            points.insert(points.end(), outline.begin(), outline.end());
            const GLsizei count = GLsizei(outline.size());
            if (Filled(s)) draws.push_back({GL_POLYGON, first, count, ToRgb(s.m_crFill)});
            draws.push_back({Closed(s) ? GLenum(GL_LINE_LOOP) : GLenum(GL_LINE_STRIP), first, count, ToRgb(s.m_crBorder)});
        }
    }
    void Render() const {
        glBindTexture(GL_TEXTURE_2D, 0);
        glLineWidth(1.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, sizeof(CPointF), points.data());
        for (const Draw& d : draws) {
            glColor3f(d.colour.r, d.colour.g, d.colour.b);
            glDrawArrays(d.mode, d.first, d.count);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
    }
};

/// The drawing as two draws: every fill as triangles, then every outline as separate
/// segments, colours per vertex. The fewest calls the driver allows; overlapping shapes
/// then show their outlines above every fill, so the picture may differ.
struct BatchedArrays {
    struct Vertex {
        CPointF p;
        Rgb colour;
    };
    std::vector<Vertex> triangles;
    std::vector<Vertex> segments;

    explicit BatchedArrays(const CZarvoDoc& doc) {
        for (auto it = doc.m_shapes.rbegin(); it != doc.m_shapes.rend(); ++it) {
            const CShape& s = **it;
            const std::vector<CPointF> outline = Outline(s);
            const std::size_t n = outline.size();
            if (Filled(s)) {
                const Rgb fill = ToRgb(s.m_crFill);
                for (std::size_t i = 1; i + 1 < n; ++i)
                    for (std::size_t k : {std::size_t(0), i, i + 1}) triangles.push_back({outline[k], fill});
            }
            const Rgb border = ToRgb(s.m_crBorder);
            const std::size_t segmentCount = n < 2 ? 0 : (Closed(s) ? n : n - 1);
            for (std::size_t i = 0; i < segmentCount; ++i) {
                segments.push_back({outline[i], border});
                segments.push_back({outline[(i + 1) % n], border});
            }
        }
    }
    static void Submit(GLenum mode, const std::vector<Vertex>& v) {
        glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &v.data()->p);
        glColorPointer(3, GL_FLOAT, sizeof(Vertex), &v.data()->colour);
        glDrawArrays(mode, 0, GLsizei(v.size()));
    }
    void Render() const {
        glBindTexture(GL_TEXTURE_2D, 0);
        glLineWidth(1.0f);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        Submit(GL_TRIANGLES, triangles);
        Submit(GL_LINES, segments);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
};

void BM_RenderScene_ImmediateMode_MixedShapes(benchmark::State& state) {
    RenderRig rig(int(state.range(0)));
    if (!rig.Ready()) {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    // A frame drawn in full each time, not one copied from the last.
    rig.View().EnableKeptFrame(false);
    for (auto _ : state) rig.View().RenderScene();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// Wheel units of one notch.
constexpr int kWheelNotch = 120;
/// A window of the editor's default size.
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;

/// One frame of an 800 x 600 window showing the middle of the drawing: range(0) shapes,
/// range(1) the zoom in percent, range(2) 1 to draw only the shapes in view, 0 to draw
/// every shape (as every frame did before). The counter says how many shapes are drawn.
void BM_WindowFrame_ShapesInView(benchmark::State& state) {
    RenderRig rig(int(state.range(0)), kWindowWidth, kWindowHeight);
    if (!rig.Ready()) {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    CZarvoView& view = rig.View();
    view.ZoomAbout(double(state.range(1)) / 100.0, {kWindowWidth / 2, kWindowHeight / 2});
    view.EnableCulling(state.range(2) != 0);
    CDrawingPass pass(view.Transform().Viewport(), view.HitScale(), {});
    pass.EnableCulling(state.range(2) != 0);
    const std::size_t drawn = pass.ShapesIn(rig.Doc().m_shapes, pass.ShownRect()).size();
    view.EnableKeptFrame(false);
    for (auto _ : state) view.RenderScene();
    state.counters["drawn"] = double(drawn);
    state.SetItemsProcessed(state.iterations() * std::int64_t(drawn));
}

/// A window of the default size over the middle of the drawing at 100 %, its first frame
/// drawn; range(1) 1 to copy the kept picture of the last frame and draw only what
/// changed, 0 to draw every frame in full.
class WindowRig {
public:
    explicit WindowRig(benchmark::State& state) : rig(int(state.range(0)), kWindowWidth, kWindowHeight) {
        if (!rig.Ready()) {
            state.SkipWithError("no offscreen OpenGL context");
            return;
        }
        rig.View().ZoomAbout(1.0, {kWindowWidth / 2, kWindowHeight / 2});
        rig.View().EnableKeptFrame(state.range(1) != 0);
        rig.View().RenderScene();
    }
    bool Ready() const { return rig.Ready(); }
    CZarvoView& View() { return rig.View(); }
    CZarvoDoc& Doc() { return rig.Doc(); }
    /// The shape nearest the middle of the window.
    ShapePtr ShapeInView() {
        const RECT r = View().Transform().VisibleCanvasRect();
        const float cx = float(r.left + r.right) / 2.0f;
        const float cy = float(r.top + r.bottom) / 2.0f;
        ShapePtr best;
        float bestDistance = 0.0f;
        for (const ShapePtr& s : Doc().m_shapes) {
            const float d = std::abs(s->m_ptBoundsMin.x - cx) + std::abs(s->m_ptBoundsMin.y - cy);
            if (!best || d < bestDistance) best = s, bestDistance = d;
        }
        return best;
    }
    RenderRig rig;
};

/// The box of a shape's vertices, as a change notice names it.
RECT VertexBox(const CShape& s) {
    return RECT{int(std::floor(s.m_ptBoundsMin.x)), int(std::floor(s.m_ptBoundsMin.y)),
                int(std::ceil(s.m_ptBoundsMax.x)), int(std::ceil(s.m_ptBoundsMax.y))};
}

/// The frame after one wheel step, up and down in turn.
void BM_WindowFrame_AfterWheelStep(benchmark::State& state) {
    WindowRig w(state);
    if (!w.Ready()) return;
    int turn = 1;
    for (auto _ : state) {
        turn = -turn;
        w.View().OnMouseWheel(0, turn * kWheelNotch, {kWindowWidth / 2, kWindowHeight / 2});
        w.View().RenderScene();
    }
    state.counters["redrawn"] = double(w.View().LastFrameRedrawnPixels()) / (kWindowWidth * kWindowHeight);
}

/// The frame after a one-shape edit whose notice names the shape's boxes before and
/// after: a move by one unit, there and back, as a nudge, its undo or the release of a
/// drag leave it; a Properties change or a delete damage the same one box.
void BM_WindowFrame_AfterOneShapeMove(benchmark::State& state) {
    WindowRig w(state);
    if (!w.Ready()) return;
    const ShapePtr shape = w.ShapeInView();
    int turn = 1;
    for (auto _ : state) {
        turn = -turn;
        w.View().AddDamage(VertexBox(*shape));
        shape->Move(turn, 0);
        shape->RecalcBounds();
        shape->RebuildRegion();
        w.View().AddDamage(VertexBox(*shape));
        w.View().RenderScene();
    }
    state.counters["redrawn"] = double(w.View().LastFrameRedrawnPixels()) / (kWindowWidth * kWindowHeight);
}

/// Select All and its frame, then a click on empty canvas that deselects everything and
/// its frame: each iteration is one of the two, in turn.
void BM_WindowFrame_SelectAllAndDeselect(benchmark::State& state) {
    WindowRig w(state);
    if (!w.Ready()) return;
    CZarvoView& view = w.View();
    view.SetViewport({1.0, 0, 0, false});
    view.RenderScene();
    const POINT empty{bench::kMargin / 2, bench::kMargin / 2};
    bool select = true;
    for (auto _ : state) {
        if (select) {
            view.OnCmdMsg(ID_EDIT_SELECT_ALL);
        } else {
            view.OnLButtonDown(MK_LBUTTON, empty);
            view.OnLButtonUp(0, empty);
        }
        view.RenderScene();
        select = !select;
    }
}

/// A band from the empty margin over the whole window: the press, the motion to the far
/// corner, the release that selects what it holds, and the frame after the release.
void BM_WindowFrame_BandRelease(benchmark::State& state) {
    WindowRig w(state);
    if (!w.Ready()) return;
    CZarvoView& view = w.View();
    view.SetViewport({1.0, 0, 0, false});
    view.RenderScene();
    const POINT from{bench::kMargin / 2, bench::kMargin / 2};
    const POINT to{kWindowWidth - 1, kWindowHeight - 1};
    for (auto _ : state) {
        view.OnLButtonDown(MK_LBUTTON, from);
        view.OnMouseMove(MK_LBUTTON, to);
        view.OnLButtonUp(0, to);
        view.RenderScene();
    }
    state.counters["selected"] = double(view.m_edit.m_selection.GetCount());
}

/// Motion frames of a drag of every shape, after Select All: range(1) 1 to take the
/// still parts from the gesture's kept pictures.
void BM_MotionFrame_DragOfEverything(benchmark::State& state) {
    RenderRig rig(int(state.range(0)), kWindowWidth, kWindowHeight);
    if (!rig.Ready()) {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    CZarvoView& view = rig.View();
    view.EnableSceneCache(state.range(1) != 0);
    view.OnCmdMsg(ID_EDIT_SELECT_ALL);
    // A press on a shape near the middle of the window, away from its handles: the
    // whole selection moves.
    POINT from{kWindowWidth / 2, kWindowHeight / 2};
    for (int d = 0; d < kWindowWidth / 2; ++d) {
        const POINT c = view.WindowToCanvas({kWindowWidth / 2 + d, kWindowHeight / 2});
        const ShapePtr hit = CZarvoView::ShapeAt(c.x, c.y, rig.Doc().m_shapes, view.HitScale());
        if (hit && hit->HitTestHandle(c.x, c.y, view.HitScale()) < 0) {
            from = {kWindowWidth / 2 + d, kWindowHeight / 2};
            break;
        }
    }
    view.OnLButtonDown(MK_LBUTTON, from);
    view.RenderScene();
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 2;
        view.OnMouseMove(MK_LBUTTON, {from.x + 1 + step, from.y + 1});
        view.RenderScene();
    }
    if (view.m_edit.m_nState != STATE_MOVING) state.SkipWithError("the press did not start a move");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

/// Which shape a move drags: the front one, or the one halfway down the stack.
enum MovedShape { kFront = 0, kMidStack = 1 };

/// Client points of canvas points on the rig, whose client area is the canvas.
POINT ClientPoint(int x, int y) { return {x, bench::kCanvasSize - y}; }

/// One frame during a gesture, after the gesture's first frame: range(0) shapes, range(1)
/// 1 to take the still shapes from the kept pictures, 0 to draw every frame in full.
/// Each iteration moves the pointer by one pixel and draws.
template <class Press>
void MotionFrames(benchmark::State& state, Press press) {
    RenderRig rig(int(state.range(0)));
    if (!rig.Ready()) {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    CZarvoView& view = rig.View();
    view.EnableSceneCache(state.range(1) != 0);
    const POINT from = press(rig);
    view.RenderScene();
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 2;
        view.OnMouseMove(MK_LBUTTON, {from.x + 1 + step, from.y + 1});
        view.RenderScene();
    }
    if (state.range(1) != 0 && view.SceneCacheBuilds() != 1) state.SkipWithError("the pictures were taken again");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MotionFrame_MoveOfOneShape(benchmark::State& state, MovedShape which) {
    MotionFrames(state, [which, &state](RenderRig& rig) {
        CZarvoDoc& doc = rig.Doc();
        ShapePtr shape = doc.m_shapes.GetHead();
        if (which == kMidStack) {
            // The shape halfway down goes, filled, to the empty margin, where a press on
            // it finds nothing above it; it keeps its place in the stack.
            auto it = doc.m_shapes.begin();
            std::advance(it, doc.m_shapes.GetCount() / 2);
            shape = *it;
            shape->SetFillStyle(FILL_SOLID);
            const CPointF corner = *shape->m_vertices.GetAt(0);
            shape->Move(bench::kMargin / 4 - int(corner.x), bench::kMargin / 4 - int(corner.y));
            shape->RecalcBounds();
            shape->RebuildRegion();
        }
        // A press inside it, away from its handles: a move of it alone.
        float x = 0.0f, y = 0.0f;
        for (const CPointF& p : shape->m_vertices) {
            x += p.x;
            y += p.y;
        }
        const float n = float(shape->m_vertices.GetCount());
        const POINT at = ClientPoint(int(x / n), int(y / n));
        rig.View().OnLButtonDown(MK_LBUTTON, at);
        if (rig.View().m_edit.m_pCurShape != shape) state.SkipWithError("the press missed the shape");
        return at;
    });
}

void BM_MotionFrame_RubberBand(benchmark::State& state) {
    MotionFrames(state, [](RenderRig& rig) {
        // From the empty margin's corner over the whole canvas.
        const POINT corner = ClientPoint(bench::kMargin / 2, bench::kMargin / 2);
        rig.View().OnLButtonDown(MK_LBUTTON, corner);
        const POINT far = ClientPoint(bench::kCanvasSize - bench::kMargin, bench::kCanvasSize - bench::kMargin);
        rig.View().OnMouseMove(MK_LBUTTON, far);
        return far;
    });
}

/// The same frame with the shapes drawn from vertex arrays built once beforehand.
template <class Arrays>
void RenderFromArrays(benchmark::State& state) {
    RenderRig rig(int(state.range(0)));
    if (!rig.Ready()) {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    const Arrays arrays(rig.Doc());
    for (auto _ : state) {
        rig.View().DrawBackground();
        rig.View().SetupProjection(rig.Doc().m_nWidth, rig.Doc().m_nHeight);
        arrays.Render();
        glFlush();
        rig.Present();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SameFrame_PrebuiltVertexArrays_OneDrawPerFillAndOutline(benchmark::State& state) {
    RenderFromArrays<PerShapeArrays>(state);
}

void BM_SameShapes_PrebuiltVertexArrays_TwoBatchedDraws(benchmark::State& state) {
    RenderFromArrays<BatchedArrays>(state);
}

/// The drawing's image as the export draws it: one context, every shape in order.
void BM_DrawingImage_OneContext(benchmark::State& state) {
    bench::InstallDiscardingFrame();
    CZarvoDoc doc;
    bench::FillDrawing(doc, int(state.range(0)));
    COffscreenGLBinding binding(bench::kCanvasSize, bench::kCanvasSize);
    GLSurface* surface = binding.GetSurface();
    GLContext* context = surface && binding.SetPixelFormat(surface, {}) ? binding.CreateContext(surface) : nullptr;
    if (!context || !binding.MakeCurrent(surface, context)) {
        state.SkipWithError("no offscreen context");
        return;
    }
    DrawingPixels pixels;
    for (auto _ : state) {
        if (!RenderDrawingImage(doc, 1.0, pixels)) {
            state.SkipWithError("the image could not be read");
            break;
        }
    }
    binding.DeleteContext(context);
}

/// The same image in tiles on `workers` contexts at once, a thread each, the contexts'
/// start included: on a driver whose contexts share one rasteriser only the sending of
/// the shapes runs side by side.
void BM_DrawingImage_Tiled(benchmark::State& state) {
    bench::InstallDiscardingFrame();
    CZarvoDoc doc;
    bench::FillDrawing(doc, int(state.range(0)));
    const CTiledImage tiles(doc, 1.0, kImageTilePixels);
    auto makeBinding = [](int w, int h) -> std::unique_ptr<IGLBinding> {
        return std::make_unique<COffscreenGLBinding>(w, h);
    };
    DrawingPixels pixels;
    for (auto _ : state) {
        if (!tiles.Render(int(state.range(1)), makeBinding, pixels)) {
            state.SkipWithError("a tile could not be drawn");
            break;
        }
    }
}

}  // namespace

BENCHMARK(BM_RenderScene_ImmediateMode_MixedShapes)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrame_ShapesInView)
    ->ArgNames({"shapes", "zoom", "cull"})
    ->ArgsProduct({{10000, 100000}, {100, 800}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MotionFrame_MoveOfOneShape, Front, kFront)
    ->ArgNames({"shapes", "cache"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MotionFrame_MoveOfOneShape, MidStack, kMidStack)
    ->ArgNames({"shapes", "cache"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MotionFrame_RubberBand)
    ->ArgNames({"shapes", "cache"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrame_AfterWheelStep)
    ->ArgNames({"shapes", "kept"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrame_AfterOneShapeMove)
    ->ArgNames({"shapes", "kept"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrame_SelectAllAndDeselect)
    ->ArgNames({"shapes", "kept"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrame_BandRelease)
    ->ArgNames({"shapes", "kept"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MotionFrame_DragOfEverything)
    ->ArgNames({"shapes", "cache"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameFrame_PrebuiltVertexArrays_OneDrawPerFillAndOutline)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameShapes_PrebuiltVertexArrays_TwoBatchedDraws)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingImage_OneContext)->ArgName("shapes")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawingImage_Tiled)
    ->ArgNames({"shapes", "workers"})
    ->ArgsProduct({{10000, 100000}, {1, 2, 4, 8}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
