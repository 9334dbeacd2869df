/*
 * Supports save-and-reopen checks: one function turns a document into the bytes of a save, the
 * other walks two documents side by side and reports the first difference it meets. The walk goes
 * from canvas settings to shape count to the shapes themselves. Each count is compared before the
 * elements it governs are visited, and that order must stay. Angles, hit tolerances and vertex
 * coordinates are compared by their bits, the other fields with their own operators.
 */
#include "model/DocumentComparison.h"

#include <cstring>
#include <sstream>

#include "framework/core/Archive.h"
#include "shapes/EllipseShape.h"

namespace {

// Stricter than ==: 0.0 and -0.0 differ, while a NaN equals a NaN with the same bits. Use it on
// plain numbers only, since padding bytes in a struct would be compared as well.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Shapes other than ellipses give 0, so the caller can compare any pair without a case of its own.
std::int32_t SegmentsOf(const CShape& shape) {
    const auto* ellipse = dynamic_cast<const CEllipseShape*>(&shape);
    return ellipse ? ellipse->m_nSegments : 0;
}

}  // namespace

std::vector<std::uint8_t> SaveToBytes(CZarvoDoc& doc) {
    // Read before serializing and put back afterwards, so a check that saves between edits does
    // not disturb the state it is checking.
    const bool wasModified = doc.IsModified();
    CArchive ar;
    doc.Serialize(ar);
    doc.SetModifiedFlag(wasModified);
    return ar.Bytes();
}

::testing::AssertionResult SameDrawing(const CZarvoDoc& original, const CZarvoDoc& loaded) {
    if (original.m_nWidth != loaded.m_nWidth || original.m_nHeight != loaded.m_nHeight)
        return ::testing::AssertionFailure() << "canvas " << original.m_nWidth << "x" << original.m_nHeight
                                             << " came back as " << loaded.m_nWidth << "x" << loaded.m_nHeight;
    if (original.m_crBackground != loaded.m_crBackground || original.m_bTransparent != loaded.m_bTransparent)
        return ::testing::AssertionFailure() << "background changed";
    if (!(original.GetGrid() == loaded.GetGrid()))
        return ::testing::AssertionFailure() << "the grid (spacing " << original.GetGrid().m_nSpacing
                                             << ") came back with spacing " << loaded.GetGrid().m_nSpacing;
    if (original.m_shapes.GetCount() != loaded.m_shapes.GetCount())
        return ::testing::AssertionFailure() << original.m_shapes.GetCount() << " shapes came back as "
                                             << loaded.m_shapes.GetCount();
    // Advanced by hand in step with the loop over the original. The equal counts established above
    // keep it from passing the end.
    auto theirs = loaded.m_shapes.begin();
    int index = 0;
    for (const ShapePtr& mine : original.m_shapes) {
        const CShape& a = *mine;
        const CShape& b = **theirs;
        std::ostringstream where;
        where << "shape " << index << " from the top (kind " << a.m_nKind << "): ";
        if (a.m_nKind != b.m_nKind) return ::testing::AssertionFailure() << where.str() << "kind " << b.m_nKind;
        if (!SameBits(a.m_dAngle, b.m_dAngle))
            return ::testing::AssertionFailure() << where.str() << "angle " << a.m_dAngle << " became " << b.m_dAngle;
        if (a.m_crFill != b.m_crFill || a.m_crBorder != b.m_crBorder)
            return ::testing::AssertionFailure() << where.str() << "colours changed";
        if (a.m_nFillStyle != b.m_nFillStyle)
            return ::testing::AssertionFailure() << where.str() << "fill style " << a.m_nFillStyle << " became "
                                                 << b.m_nFillStyle;
        if (!SameBits(a.m_fHitTolerance, b.m_fHitTolerance))
            return ::testing::AssertionFailure() << where.str() << "hit tolerance changed";
        if (SegmentsOf(a) != SegmentsOf(b))
            return ::testing::AssertionFailure() << where.str() << "segments " << SegmentsOf(a) << " became "
                                                 << SegmentsOf(b);
        if (a.m_vertices.GetCount() != b.m_vertices.GetCount() || a.m_nVertexCount != b.m_nVertexCount)
            return ::testing::AssertionFailure() << where.str() << a.m_vertices.GetCount() << " vertices came back as "
                                                 << b.m_vertices.GetCount();
        for (int v = 0; v < a.m_vertices.GetCount(); ++v) {
            const CPointF pa = *a.m_vertices.GetAt(v);
            const CPointF pb = *b.m_vertices.GetAt(v);
            // The message prints with the stream's default six digits, so coordinates that differ
            // only in their last bits can look the same in it.
            if (!SameBits(pa.x, pb.x) || !SameBits(pa.y, pb.y))
                return ::testing::AssertionFailure() << where.str() << "vertex " << v << " (" << pa.x << ", " << pa.y
                                                     << ") came back as (" << pb.x << ", " << pb.y << ")";
        }
        ++theirs;
        ++index;
    }
    return ::testing::AssertionSuccess();
}
