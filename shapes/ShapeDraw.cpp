// Shape drawing with OpenGL 1.1 immediate mode, in canvas coordinates (one unit per
// pixel, y upward). Nothing here allocates or caches beyond the shared tables of ellipse
// angles, built once per segment count: every frame recomputes what it draws from the
// shape's fields, so a frame costs the same whatever was edited.
//
// Every output paints a shape by one rule: a pixel is filled when its centre lies inside
// the figure under the even-odd rule, as the hit region decides, and an outline wider
// than one unit is the figure's band of that width with mitred joins and butt ends.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "shapes/EllipsePoints.h"
#include "shapes/EllipseShape.h"
#include "shapes/GLColor.h"
#include "shapes/Shape.h"
#include "shapes/ShapeBatch.h"
#include "shapes/ShapeDraw.h"

namespace {

constexpr float kHandleFrameWidth = 1.0f;
/// The one stencil bit the even-odd fill flips.
constexpr GLuint kOddBit = 1;
/// Outlines up to this width are OpenGL's own lines, as they always were.
constexpr float kThinOutline = 1.0f;
/// Sides of the guard band a figure is cut to.
constexpr int kBandSides = 4;
/// Most corners a band segment or a join has before it is cut to the guard band.
constexpr int kPieceCorners = 4;

void Vertex(float x, float y) {
    const GLfloat v[2] = {x, y};
    glVertex2fv(v);
}

void VertexD(CPointD p) { Vertex(float(p.x), float(p.y)); }

bool InBand(CPointD p) { return std::fabs(p.x) <= kDrawGuardBand && std::fabs(p.y) <= kDrawGuardBand; }

int Sign(double v) { return (v > 0.0) - (v < 0.0); }

/// True when the closed figure turns one way only and goes round once: then every pixel
/// lies under at most one triangle of its fan, and a plain polygon fills exactly what
/// the even-odd passes would, at half the cost.
template <class Points>
bool IsConvexFigure(const Points& points) {
    const int n = points.Count();
    int turn = 0, xFlips = 0, yFlips = 0, xSign = 0, ySign = 0, firstX = 0, firstY = 0;
    CPointD previousEdge{};
    bool haveEdge = false;
    CPointD firstEdge{};
    auto edgeAt = [&](int i) {
        const CPointD a = points.At(i), b = points.At(i + 1 == n ? 0 : i + 1);
        return CPointD{b.x - a.x, b.y - a.y};
    };
    auto flips = [](int sign, int& last, int& first, int& count) {
        if (sign == 0) return;
        if (last != 0 && sign != last) ++count;
        if (first == 0) first = sign;
        last = sign;
    };
    for (int i = 0; i < n; ++i) {
        const CPointD e = edgeAt(i);
        if (e.x == 0.0 && e.y == 0.0) continue;
        if (!haveEdge) firstEdge = e;
        if (haveEdge) {
            const double cross = previousEdge.x * e.y - previousEdge.y * e.x;
            const int s = Sign(cross);
            // Straight back along itself is no turn either way: not convex.
            if (s == 0 && previousEdge.x * e.x + previousEdge.y * e.y < 0.0) return false;
            if (s != 0 && turn != 0 && s != turn) return false;
            if (s != 0) turn = s;
        }
        flips(Sign(e.x), xSign, firstX, xFlips);
        flips(Sign(e.y), ySign, firstY, yFlips);
        previousEdge = e;
        haveEdge = true;
    }
    if (!haveEdge) return true;
    const double cross = previousEdge.x * firstEdge.y - previousEdge.y * firstEdge.x;
    if (Sign(cross) != 0 && turn != 0 && Sign(cross) != turn) return false;
    if (Sign(cross) == 0 && previousEdge.x * firstEdge.x + previousEdge.y * firstEdge.y < 0.0) return false;
    // Round the loop, the direction of travel changes sign at most twice on each axis.
    if (xSign != 0 && firstX != 0 && xSign != firstX) ++xFlips;
    if (ySign != 0 && firstY != 0 && ySign != firstY) ++yFlips;
    return xFlips <= 2 && yFlips <= 2;
}

/// The points of a shape as its fill and outline run over them: the vertices, with the
/// rubber-band point of a figure under construction after the last.
class CVertexPoints {
public:
    explicit CVertexPoints(const CShape& shape)
        : m_shape(shape), m_nCount(shape.m_vertices.GetCount() + (shape.m_bTracking ? 1 : 0)) {}
    int Count() const { return m_nCount; }
    CPointD At(int i) const {
        const CPointF p = i < m_shape.m_vertices.GetCount() ? m_shape.m_vertices.data()[i] : m_shape.m_ptTrack;
        return {p.x, p.y};
    }
    bool InGuardBand() const {
        for (int i = 0; i < m_nCount; ++i)
            if (!InBand(At(i))) return false;
        return true;
    }
    bool IsConvex() const { return IsConvexFigure(*this); }

private:
    const CShape& m_shape;
    int m_nCount;
};

/// The points the canvas draws for an ellipse: `drawn` of its stored points, as
/// ForEachEllipsePoint gives them, each the float the full polygon computes.
class CEllipsePoints {
public:
    CEllipsePoints(const EllipseFrame& frame, int drawn)
        : m_frame(frame), m_nCount(std::clamp(drawn, 0, frame.stored)), m_pTable(CTrigTable::ForCount(frame.stored)) {}
    int Count() const { return m_nCount; }
    CPointD At(int i) const {
        const int n = m_frame.stored;
        // The same index choice as ForEachEllipsePoint, so both give one polygon.
        const int k = int(std::int64_t(i) * n / m_nCount);
        const double cosT = m_pTable ? m_pTable->Cos(k) : std::cos(CTrigTable::Angle(k, n));
        const double sinT = m_pTable ? m_pTable->Sin(k) : std::sin(CTrigTable::Angle(k, n));
        const EllipseFrame& f = m_frame;
        return {float(f.cx + f.a * cosT * f.cosA - f.b * sinT * f.sinA),
                float(f.cy + f.a * cosT * f.sinA + f.b * sinT * f.cosA)};
    }
    /// Points on an ellipse in the order of their angle always turn one way.
    bool IsConvex() const { return true; }
    bool InGuardBand() const {
        const double reach = double(m_frame.a) + double(m_frame.b);
        return InBand({double(m_frame.cx) + reach, double(m_frame.cy) + reach}) &&
               InBand({double(m_frame.cx) - reach, double(m_frame.cy) - reach});
    }

private:
    EllipseFrame m_frame;
    int m_nCount;
    const CTrigTable* m_pTable;
};

/// Cuts a closed figure, fed point by point, to the guard band, one side after the
/// other, and hands the points of the cut figure to `sink`. It keeps two points per side
/// and nothing else, so cutting allocates nothing. The cut figure runs along the band
/// where the original ran outside it; those edges lie far off the canvas, so what shows
/// is what the original shows.
template <class Sink>
class CBandClip {
public:
    explicit CBandClip(Sink& sink) : m_sink(sink) {}
    void Add(CPointD p) { Feed(0, p); }
    /// Closes the figure; each side closes after the one before has fed it all.
    void Close() {
        for (int side = 0; side < kBandSides; ++side)
            if (m_sides[side].started) Edge(side, m_sides[side].previous, m_sides[side].first);
    }

private:
    struct Side {
        bool started = false;
        CPointD first{}, previous{};
    };
    static bool Inside(int side, CPointD p) {
        switch (side) {
        case 0: return p.x >= -kDrawGuardBand;
        case 1: return p.x <= kDrawGuardBand;
        case 2: return p.y >= -kDrawGuardBand;
        default: return p.y <= kDrawGuardBand;
        }
    }
    static CPointD Crossing(int side, CPointD a, CPointD b) {
        const double limit = side % 2 == 0 ? -kDrawGuardBand : kDrawGuardBand;
        if (side < 2) {
            const double t = (limit - a.x) / (b.x - a.x);
            return {limit, a.y + t * (b.y - a.y)};
        }
        const double t = (limit - a.y) / (b.y - a.y);
        return {a.x + t * (b.x - a.x), limit};
    }
    void Feed(int side, CPointD p) {
        if (side == kBandSides) {
            m_sink(p);
            return;
        }
        Side& s = m_sides[side];
        if (!s.started) {
            // The first point comes out with the closing edge.
            s.started = true;
            s.first = s.previous = p;
            return;
        }
        Edge(side, s.previous, p);
        s.previous = p;
    }
    void Edge(int side, CPointD a, CPointD b) {
        const bool inA = Inside(side, a);
        const bool inB = Inside(side, b);
        if (inA != inB) Feed(side + 1, Crossing(side, a, b));
        if (inB) Feed(side + 1, b);
    }

    Sink& m_sink;
    Side m_sides[kBandSides];
};

/// Calls `vertex(x, y)` for each point of the figure, cut to the guard band when some
/// point lies past it.
template <class Points, class VertexFn>
void EmitFigure(const Points& points, bool inBand, VertexFn vertex) {
    if (inBand) {
        for (int i = 0; i < points.Count(); ++i) {
            const CPointD p = points.At(i);
            vertex(float(p.x), float(p.y));
        }
        return;
    }
    auto sink = [&](CPointD p) { vertex(float(p.x), float(p.y)); };
    CBandClip<decltype(sink)> clip(sink);
    for (int i = 0; i < points.Count(); ++i) clip.Add(points.At(i));
    clip.Close();
}

/// Fills a figure in `fill` under the even-odd rule, with `pattern` when one is given and
/// it has a picture: a first pass flips a stencil bit under each triangle of
/// a fan, so only pixels covered an odd number of times keep it, and a second pass
/// paints exactly those and clears the bit again under the whole fan, so the next fill
/// finds it clear without clearing the whole buffer. The render pass clears it once at
/// the start of a frame. A convex figure, or any without a stencil buffer, is filled as
/// one polygon, which is right for convex ones.
template <class Points>
void FillEvenOdd(COLORREF fill, const ShapeFillPattern* pattern, const Points& points, bool inBand) {
    const bool textured = pattern && pattern->texture != 0 && pattern->width > 0 && pattern->height > 0;
    const float sScale = textured ? 1.0f / float(pattern->width) : 0.0f;
    const float tScale = textured ? 1.0f / float(pattern->height) : 0.0f;
    // One texel per canvas unit, the pattern's bottom-left corner at the canvas origin.
    auto texturedVertex = [&](float x, float y) {
        if (textured) glTexCoord2f(x * sScale, y * tScale);
        Vertex(x, y);
    };
    SetGLColor(fill);
    glBindTexture(GL_TEXTURE_2D, textured ? pattern->texture : 0);
    if (textured) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    GLint stencilBits = 0;
    if (!points.IsConvex()) glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    if (stencilBits > 0) {
        // The bit is clear here: each frame starts with it clear, and the second pass
        // clears it again wherever the first one set it.
        glStencilMask(kOddBit);
        glEnable(GL_STENCIL_TEST);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glStencilFunc(GL_ALWAYS, 0, kOddBit);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
        glBegin(GL_TRIANGLE_FAN);
        EmitFigure(points, inBand, Vertex);
        glEnd();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_EQUAL, GLint(kOddBit), kOddBit);
        glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
        glBegin(GL_TRIANGLE_FAN);
        EmitFigure(points, inBand, texturedVertex);
        glEnd();
        glDisable(GL_STENCIL_TEST);
    } else {
        glBegin(GL_POLYGON);
        EmitFigure(points, inBand, texturedVertex);
        glEnd();
    }
    // The outline after a pattern is drawn in its plain colour.
    if (pattern) glBindTexture(GL_TEXTURE_2D, 0);
}

/// Emits a convex piece of a wide outline as triangles through `put`, cut to the guard
/// band when `inBand` does not hold for the whole outline.
template <class PutFn>
void EmitConvex(const CPointD* corners, int count, bool inBand, PutFn& put) {
    if (inBand) {
        for (int i = 1; i + 1 < count; ++i) {
            put(corners[0]);
            put(corners[i]);
            put(corners[i + 1]);
        }
        return;
    }
    int seen = 0;
    CPointD first{}, previous{};
    auto fan = [&](CPointD p) {
        if (seen == 0) first = p;
        if (seen >= 2) {
            put(first);
            put(previous);
            put(p);
        }
        previous = p;
        ++seen;
    };
    CBandClip<decltype(fan)> clip(fan);
    for (int i = 0; i < count; ++i) clip.Add(corners[i]);
    clip.Close();
}

CPointD Plus(CPointD a, CPointD b, double k) { return {a.x + b.x * k, a.y + b.y * k}; }

/// The outline of `width` canvas units as triangles: a band of the width centred on each
/// segment, and where two segments meet the outer corner filled by a mitre, or by a
/// bevel where the mitre would reach past kMitreLimit widths. Segments of no length
/// have no direction and are passed over. An open figure's ends are cut square at its
/// first and last points.
template <class Points, class PutFn>
void EmitWideOutline(const Points& points, bool closed, float width, bool inBand, PutFn& put) {
    const double half = double(width) * 0.5;
    struct Segment {
        CPointD from, to, normal;  // normal: unit, to the left of the direction of travel
    };
    auto bandOf = [&](const Segment& s) {
        const CPointD corners[kPieceCorners] = {Plus(s.from, s.normal, half), Plus(s.to, s.normal, half),
                                                Plus(s.to, s.normal, -half), Plus(s.from, s.normal, -half)};
        EmitConvex(corners, kPieceCorners, inBand, put);
    };
    auto join = [&](const Segment& in, const Segment& out) {
        const CPointD p = out.from;
        const CPointD dIn{in.normal.y, -in.normal.x};
        const CPointD dOut{out.normal.y, -out.normal.x};
        const double cross = dIn.x * dOut.y - dIn.y * dOut.x;
        const double dot = dIn.x * dOut.x + dIn.y * dOut.y;
        if (cross == 0.0) return;  // straight on, or turned right back: no outer corner
        // The outer corner is on the right of a left turn and on the left of a right one.
        const double side = cross > 0.0 ? -half : half;
        const CPointD a = Plus(p, in.normal, side);
        const CPointD b = Plus(p, out.normal, side);
        // A mitre is 1 / cos(turn / 2) widths long, measured along the bisector.
        const double cosHalfTurn = std::sqrt(std::max(0.0, (1.0 + dot) * 0.5));
        if (cosHalfTurn * kMitreLimit >= 1.0) {
            CPointD bisector{in.normal.x + out.normal.x, in.normal.y + out.normal.y};
            const double length = std::hypot(bisector.x, bisector.y);
            const CPointD tip = Plus(p, bisector, side / (length * cosHalfTurn));
            const CPointD corners[kPieceCorners] = {p, a, tip, b};
            EmitConvex(corners, kPieceCorners, inBand, put);
        } else {
            const CPointD corners[3] = {p, a, b};
            EmitConvex(corners, 3, inBand, put);
        }
    };
    const int n = points.Count();
    bool haveFirst = false, havePrevious = false;
    Segment first{}, previous{};
    CPointD from{};
    int start = 0;
    if (n > 0) from = points.At(0);
    for (int i = 1; i <= n; ++i) {
        if (i == n && !closed) break;
        const CPointD to = points.At(i == n ? 0 : i);
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        if (!(length > 0.0)) continue;
        const Segment s{from, to, {-(to.y - from.y) / length, (to.x - from.x) / length}};
        bandOf(s);
        if (havePrevious) join(previous, s);
        if (!haveFirst) first = s;
        haveFirst = havePrevious = true;
        previous = s;
        from = to;
        ++start;
    }
    if (closed && haveFirst && start > 1) join(previous, first);
}

/// The outline through the figure's points, thin as OpenGL lines of one pixel, wide as
/// geometry; cut to the guard band when some point lies past it.
template <class Points>
void DrawOutline(COLORREF border, const Points& points, bool closed, float width, float scale, bool inBand) {
    // The outline keeps whatever texture binding it finds.
    SetGLColor(border);
    if (width > kThinOutline) {
        glBegin(GL_TRIANGLES);
        auto put = VertexD;
        EmitWideOutline(points, closed, width, inBand, put);
        glEnd();
        return;
    }
    glLineWidth(width * scale);
    if (inBand) {
        glBegin(closed ? GL_LINE_LOOP : GL_LINE_STRIP);
        EmitFigure(points, true, Vertex);
        glEnd();
        return;
    }
    // Each segment cut to the band on its own, so a far point cannot reach OpenGL.
    glBegin(GL_LINES);
    const int n = points.Count();
    for (int i = 0; i + 1 < n || (closed && i + 1 == n && n > 1); ++i) {
        CPointD a = points.At(i);
        CPointD b = points.At(i + 1 == n ? 0 : i + 1);
        if (ClipSegmentToGuardBand(a, b)) {
            VertexD(a);
            VertexD(b);
        }
    }
    glEnd();
}

/// Calls `segment(a, b)` for each segment OpenGL draws of the thin outline through the
/// figure's points, in its order, as GL_LINE_STRIP or GL_LINE_LOOP take them apart (the
/// loop closes from the last point to the first), cut to the guard band when some point
/// lies past it, as DrawOutline cuts them.
template <class Points, class SegmentFn>
void ForEachThinSegment(const Points& points, bool closed, bool inBand, SegmentFn segment) {
    const int n = points.Count();
    for (int i = 0; i + 1 < n || (closed && i + 1 == n && n > 1); ++i) {
        CPointD a = points.At(i);
        CPointD b = points.At(i + 1 == n ? 0 : i + 1);
        if (inBand || ClipSegmentToGuardBand(a, b)) segment(a, b);
    }
}

template <class Points>
void DrawFigure(const CShape& shape, const Points& points, bool closed, float scale, const ShapeFillPattern& pattern) {
    const bool inBand = points.InGuardBand();
    if (shape.m_nFillStyle == FILL_SOLID || shape.m_nFillStyle == FILL_TEXTURE)
        FillEvenOdd(shape.m_crFill, shape.m_nFillStyle == FILL_TEXTURE ? &pattern : nullptr, points, inBand);
    DrawOutline(shape.m_crBorder, points, closed, shape.m_fLineWidth, scale, inBand);
}

}  // namespace

bool ClipSegmentToGuardBand(CPointD& a, CPointD& b) {
    // Liang and Barsky: the part of a + t (b - a), 0 <= t <= 1, inside every side. The
    // side that cuts an end gets that end's coordinate exactly, free of rounding.
    double t0 = 0.0, t1 = 1.0;
    int side0 = -1, side1 = -1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[kBandSides] = {-dx, dx, -dy, dy};
    const double q[kBandSides] = {a.x + kDrawGuardBand, kDrawGuardBand - a.x, a.y + kDrawGuardBand,
                                  kDrawGuardBand - a.y};
    for (int side = 0; side < kBandSides; ++side) {
        if (p[side] == 0.0) {
            if (q[side] < 0.0) return false;
            continue;
        }
        const double t = q[side] / p[side];
        if (p[side] < 0.0 && t > t0) {
            t0 = t;
            side0 = side;
        } else if (p[side] > 0.0 && t < t1) {
            t1 = t;
            side1 = side;
        }
    }
    if (t0 > t1) return false;
    auto cut = [&](double t, int side) {
        CPointD c{a.x + t * dx, a.y + t * dy};
        const double limit = side % 2 == 0 ? -kDrawGuardBand : kDrawGuardBand;
        (side < 2 ? c.x : c.y) = limit;
        return c;
    };
    const CPointD to = side1 >= 0 ? cut(t1, side1) : b;
    if (side0 >= 0) a = cut(t0, side0);
    b = to;
    return true;
}

std::vector<CPointD> ClipFigureToGuardBand(const std::vector<CPointD>& figure) {
    std::vector<CPointD> out;
    auto sink = [&](CPointD p) { out.push_back(p); };
    CBandClip<decltype(sink)> clip(sink);
    for (const CPointD& p : figure) clip.Add(p);
    clip.Close();
    return out;
}

std::vector<CPointF> EllipseOutline(const CEllipseShape& ellipse) {
    std::vector<CPointF> points;
    EllipseFrame frame;
    if (!GetEllipseFrame(ellipse, frame)) return points;
    const CEllipsePoints drawn(frame, frame.stored);
    points.reserve(std::size_t(drawn.Count()));
    for (int i = 0; i < drawn.Count(); ++i) {
        const CPointD p = drawn.At(i);
        points.push_back({float(p.x), float(p.y)});
    }
    return points;
}

void CShape::Draw(float scale, const ShapeFillPattern& pattern) {
    // A shape with a coordinate that is not a number has no picture anywhere.
    if (!IsDrawable()) return;
    DrawFigure(*this, CVertexPoints(*this), m_bClosed, scale, pattern);
}

void CShape::DrawHandles(float scale) {
    for (const CPointF& p : m_vertices)
        if (std::isfinite(p.x) && std::isfinite(p.y)) DrawHandle(p.x, p.y, scale);
}

void CShape::DrawHandle(float x, float y, float scale) {
    const float h = float(m_nHandleSize) / scale;
    const GLfloat corners[4][2] = {{x - h, y + h}, {x + h, y + h}, {x + h, y - h}, {x - h, y - h}};
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor3f(0.0f, 0.0f, 1.0f);
    glBegin(GL_POLYGON);
    for (const auto& c : corners) glVertex2fv(c);
    glEnd();
    glColor3f(0.0f, 0.0f, 0.0f);
    glLineWidth(kHandleFrameWidth);
    glBegin(GL_LINE_LOOP);
    for (const auto& c : corners) glVertex2fv(c);
    glEnd();
}

void CEllipseShape::Draw(float scale, const ShapeFillPattern& pattern) {
    // A record may announce fewer vertices than the frame needs; such an ellipse has no
    // frame to draw in.
    EllipseFrame frame;
    if (!IsDrawable() || !GetEllipseFrame(*this, frame)) return;
    DrawFigure(*this, CEllipsePoints(frame, EllipseDrawnPoints(frame, scale)), true, scale, pattern);
}

void SetGLColor(COLORREF color) {
    glColor3f(float(GetRValue(color)) * kColorScale, float(GetGValue(color)) * kColorScale,
              float(GetBValue(color)) * kColorScale);
}

// ---------------------------------------------------------------------------------------
// CShapeBatch

namespace {

/// Depth bits past which a batch gains nothing: a float keeps 24 bits of a depth near 1.
constexpr int kMaxBatchDepthBits = 24;
/// Depth units between the levels of two shapes, so that no rounding of the depth buffer
/// can bring two levels together.
constexpr int kDepthUnitsPerLevelBits = 4;
/// Vertices a batch holds before it draws, to bound its arrays and the renderer's queue.
constexpr std::size_t kMaxBatchVertices = std::size_t(1) << 18;

/// Where a batch puts a shape's vertices, each once, and the triangles and the lines
/// that run over them.
struct CBatchSink {
    std::vector<CShapeBatch::Vertex>& vertices;
    std::vector<GLuint>& triangles;
    std::vector<GLuint>& lines;
    float z;

    GLuint Put(float x, float y, COLORREF colour) {
        vertices.push_back({x, y, z, float(GetRValue(colour)) * kColorScale, float(GetGValue(colour)) * kColorScale,
                            float(GetBValue(colour)) * kColorScale});
        return GLuint(vertices.size() - 1);
    }
};

/// The figure's fill as the triangles of a fan from its first point, which are the
/// triangles OpenGL splits a GL_POLYGON into.
template <class Points>
void AddFan(CBatchSink& sink, const Points& points, bool inBand, COLORREF colour) {
    int seen = 0;
    GLuint first = 0, previous = 0;
    EmitFigure(points, inBand, [&](float x, float y) {
        const GLuint v = sink.Put(x, y, colour);
        if (seen == 0) first = v;
        if (seen >= 2) sink.triangles.insert(sink.triangles.end(), {first, previous, v});
        previous = v;
        ++seen;
    });
}

/// True when the batch can hold the shape's fill: none, or a solid one that a plain
/// polygon fills exactly.
template <class Points>
bool BatchableFill(const CShape& shape, const Points& points) {
    if (shape.m_nFillStyle == FILL_TEXTURE) return false;
    return shape.m_nFillStyle != FILL_SOLID || points.IsConvex();
}

template <class Points>
void AddFigure(CBatchSink& sink, const CShape& shape, const Points& points, bool closed, bool inBand) {
    if (shape.m_nFillStyle == FILL_SOLID) AddFan(sink, points, inBand, shape.m_crFill);
    const COLORREF border = shape.m_crBorder;
    if (shape.m_fLineWidth > kThinOutline) {
        auto put = [&](CPointD p) { sink.triangles.push_back(sink.Put(float(p.x), float(p.y), border)); };
        EmitWideOutline(points, closed, shape.m_fLineWidth, inBand, put);
        return;
    }
    if (!inBand) {
        ForEachThinSegment(points, closed, false, [&](CPointD a, CPointD b) {
            sink.lines.push_back(sink.Put(float(a.x), float(a.y), border));
            sink.lines.push_back(sink.Put(float(b.x), float(b.y), border));
        });
        return;
    }
    // Each point once; the segments run over them as ForEachThinSegment orders them.
    const int n = points.Count();
    const auto base = GLuint(sink.vertices.size());
    for (int i = 0; i < n; ++i) {
        const CPointD p = points.At(i);
        sink.Put(float(p.x), float(p.y), border);
    }
    for (int i = 0; i + 1 < n || (closed && i + 1 == n && n > 1); ++i)
        sink.lines.insert(sink.lines.end(), {base + GLuint(i), base + GLuint(i + 1 == n ? 0 : i + 1)});
}

}  // namespace

CShapeBatch::CShapeBatch(float scale, const ShapeFillPattern& pattern) : m_fScale(scale), m_pattern(pattern) {
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    if (depthBits >= kMinDepthBits)
        m_nLevels = (1L << (std::min(int(depthBits), kMaxBatchDepthBits) - kDepthUnitsPerLevelBits)) - 1;
}

CShapeBatch::~CShapeBatch() { Flush(); }

float CShapeBatch::NextDepth() {
    if (m_nUsed < 0 || m_nUsed == m_nLevels) {
        // Depths left by earlier batches or earlier drawing could hide these shapes.
        Flush();
        glClear(GL_DEPTH_BUFFER_BIT);
        m_nUsed = 0;
    }
    ++m_nUsed;
    // Level k is the window depth 1 - k / (levels + 1), each nearer than the last; under
    // the canvas projection the eye z is its mirror, 2 k / (levels + 1) - 1, exact in a float.
    return float(2.0 * double(m_nUsed) / double(m_nLevels + 1) - 1.0);
}

void CShapeBatch::Add(CShape& shape) {
    if (!shape.IsDrawable()) return;
    auto add = [&](const auto& points, bool closed) {
        if (!Batching() || !BatchableFill(shape, points)) {
            Flush();
            shape.Draw(m_fScale, m_pattern);
            return;
        }
        const bool thin = !(shape.m_fLineWidth > kThinOutline);
        const float lineWidth = shape.m_fLineWidth * m_fScale;
        // One batch draws its lines at one width.
        if (thin && !m_lines.empty() && lineWidth != m_fLineWidth) Flush();
        if (m_vertices.size() > kMaxBatchVertices) Flush();
        CBatchSink sink{m_vertices, m_triangles, m_lines, NextDepth()};
        AddFigure(sink, shape, points, closed, points.InGuardBand());
        if (thin) m_fLineWidth = lineWidth;
        m_crLastBorder = shape.m_crBorder;
        m_bHaveBorder = true;
    };
    if (shape.m_nKind == SHAPE_ELLIPSE) {
        EllipseFrame frame;
        if (!GetEllipseFrame(static_cast<const CEllipseShape&>(shape), frame)) return;
        add(CEllipsePoints(frame, EllipseDrawnPoints(frame, m_fScale)), true);
    } else {
        add(CVertexPoints(shape), shape.m_bClosed);
    }
}

void CShapeBatch::Flush() {
    if (m_vertices.empty()) {
        if (m_bHaveBorder) SetGLColor(m_crLastBorder);
        m_bHaveBorder = false;
        return;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &m_vertices[0].x);
    glColorPointer(3, GL_FLOAT, sizeof(Vertex), &m_vertices[0].r);
    if (!m_triangles.empty()) glDrawElements(GL_TRIANGLES, GLsizei(m_triangles.size()), GL_UNSIGNED_INT, m_triangles.data());
    if (m_fLineWidth > 0.0f) glLineWidth(m_fLineWidth);
    if (!m_lines.empty()) glDrawElements(GL_LINES, GLsizei(m_lines.size()), GL_UNSIGNED_INT, m_lines.data());
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    m_vertices.clear();
    m_triangles.clear();
    m_lines.clear();
    // The colour array leaves the current colour undefined.
    if (m_bHaveBorder) SetGLColor(m_crLastBorder);
    m_bHaveBorder = false;
}
