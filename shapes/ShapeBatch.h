#pragma once
// Many shapes sent to OpenGL in a few vertex-array draws instead of immediate mode, with
// the pixels CShape::Draw gives them one by one. The code lives in ShapeDraw.cpp, beside
// the immediate drawing whose geometry it shares.
//
// A batch holds the triangles (solid fills of convex figures, wide outlines) and the thin
// outlines of consecutive shapes and draws all the triangles, then all the lines. Each
// shape gets a depth nearer than the shapes below it, and the depth test (less or equal)
// keeps the stacking order that the reordering would lose: a pixel ends with the colour
// of the topmost shape that covers it, its outline over its own fill. Shapes the batch
// cannot hold (Texture fills, fills that need the even-odd stencil passes) end the batch
// and are drawn at once by CShape::Draw, without the depth test.
#include <cstddef>
#include <vector>

#include <GL/gl.h>

#include "shapes/Shape.h"

class CShapeBatch {
public:
    /// Draws at `scale` with `pattern` for Texture fills, onto the current context. Without
    /// a depth buffer of kMinDepthBits every shape is drawn at once by CShape::Draw.
    CShapeBatch(float scale, const ShapeFillPattern& pattern);
    /// Draws what is still held.
    ~CShapeBatch();
    CShapeBatch(const CShapeBatch&) = delete;
    CShapeBatch& operator=(const CShapeBatch&) = delete;

    /// Adds the shape over those added before it.
    void Add(CShape& shape);
    /// Draws what is held. The depth test is off again afterwards, the current colour is
    /// the last shape's border colour and the line width the last thin outline's, as
    /// CShape::Draw would leave them.
    void Flush();
    /// True when the context lets shapes be batched at all.
    bool Batching() const { return m_nLevels > 0; }

    /// Fewest depth bits that keep the shapes of one batch apart.
    static constexpr int kMinDepthBits = 16;

    /// One vertex as the arrays hold it: position with the shape's depth, then colour.
    struct Vertex {
        float x, y, z;
        float r, g, b;
    };

private:
    /// The eye z of the next shape's depth, taking a level; clears the depth buffer
    /// first when the levels are used up or at the batch's first shape.
    float NextDepth();

    float m_fScale;
    ShapeFillPattern m_pattern;
    /// Depth levels one clear of the depth buffer gives, 0 when batching is off.
    long m_nLevels = 0;
    /// Levels taken since the depth buffer was last cleared; -1 before the first clear.
    long m_nUsed = -1;
    float m_fLineWidth = 0.0f;
    COLORREF m_crLastBorder = 0;
    bool m_bHaveBorder = false;
    std::vector<Vertex> m_vertices;
    /// Indices into m_vertices, three a triangle and two a line, in drawing order.
    std::vector<GLuint> m_triangles;
    std::vector<GLuint> m_lines;
};
