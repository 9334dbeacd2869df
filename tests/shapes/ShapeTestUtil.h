#pragma once
// Small builders shared by the shape tests.
#include <gtest/gtest.h>

#include <vector>

#include "shapes/Shape.h"

/// Replaces the vertices of `shape` and brings its box up to date, as a finished edit would.
inline void SetVertices(CShape& shape, const std::vector<CPointF>& vertices) {
    shape.m_vertices.RemoveAll();
    for (CPointF p : vertices) shape.m_vertices.AddTail(p);
    shape.m_nVertexCount = shape.m_vertices.GetCount();
    shape.RecalcBounds();
}

inline std::vector<CPointF> Vertices(const CShape& shape) {
    return std::vector<CPointF>(shape.m_vertices.begin(), shape.m_vertices.end());
}

inline void ExpectNear(const std::vector<CPointF>& actual, const std::vector<CPointF>& expected,
                       float tolerance = 1e-4f) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "vertex " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "vertex " << i;
    }
}
