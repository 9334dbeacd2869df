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

/// Emits a convex piece of a wide outline as triangles, cut to the guard band when
/// `inBand` does not hold for the whole outline.
void EmitConvex(const CPointD* corners, int count, bool inBand) {
    if (inBand) {
        for (int i = 1; i + 1 < count; ++i) {
            VertexD(corners[0]);
            VertexD(corners[i]);
            VertexD(corners[i + 1]);
        }
        return;
    }
    int seen = 0;
    CPointD first{}, previous{};
    auto fan = [&](CPointD p) {
        if (seen == 0) first = p;
        if (seen >= 2) {
            VertexD(first);
            VertexD(previous);
            VertexD(p);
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
template <class Points>
void EmitWideOutline(const Points& points, bool closed, float width, bool inBand) {
    const double half = double(width) * 0.5;
    struct Segment {
        CPointD from, to, normal;  // normal: unit, to the left of the direction of travel
    };
    auto bandOf = [&](const Segment& s) {
        const CPointD corners[kPieceCorners] = {Plus(s.from, s.normal, half), Plus(s.to, s.normal, half),
                                                Plus(s.to, s.normal, -half), Plus(s.from, s.normal, -half)};
        EmitConvex(corners, kPieceCorners, inBand);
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
            EmitConvex(corners, kPieceCorners, inBand);
        } else {
            const CPointD corners[3] = {p, a, b};
            EmitConvex(corners, 3, inBand);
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
        EmitWideOutline(points, closed, width, inBand);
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
