/*
 * Checks the binary record that shapes write with Store and read back with Load. Round trips
 * compare values bit by bit, one test pins the exact bytes of a line, and damaged records must put
 * the archive into its failed state. Store writes the kind code itself but Load starts just after
 * it, so a reader has to take those four bytes first. Box and hit region aren't in the record; the
 * tests expect Load to rebuild both from the vertices.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/Archive.h"
#include "shapes/EllipseShape.h"
#include "shapes/LineShape.h"
#include "shapes/PolygonShape.h"
#include "shapes/ShapeFactory.h"
#include "shapes/ShapeTestUtil.h"
#include "support/ScriptedServices.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Lets tests compare floats by pattern, since == would take -0.0f for 0.0f although their bits are
// 0x80000000 and 0.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

/// Reads one record the way the document does: kind code, factory, Load.
std::shared_ptr<CShape> ReadRecord(CArchive& ar) {
    std::int32_t kind = 0;
    if (!ar.ReadInt32(kind)) return nullptr;
    auto shape = CreateShape(kind);
    // A non-null result says only that the kind was known; a record that breaks off inside Load
    // still gives a shape, so callers must check ar.Failed() too.
    if (shape) shape->Load(ar);
    return shape;
}

class ShapeRecord : public ::testing::TestWithParam<ShapeKind> {
protected:
    ScriptedServices services;
};

TEST_P(ShapeRecord, RoundTripKeepsEveryBit) {
    const ShapeKind kind = GetParam();
    auto shape = CreateShape(kind);
    ASSERT_NE(shape, nullptr);
    // 0.1f, 3.3f and 123.456f have no exact binary form and -0.0f differs from 0 only in its sign
    // bit, so rounding or a lost sign shows in the Bits comparisons below.
    const std::vector<CPointF> vertices = {{0.1f, -7.75f}, {1e7f, 3.3f}, {-0.0f, 2}, {17, 123.456f}};
    SetVertices(*shape, vertices);
    shape->m_dAngle = 33.3;
    shape->m_crFill = RGB(10, 20, 30);
    shape->m_crBorder = RGB(40, 50, 60);
    shape->m_fHitTolerance = 2.5f;
    shape->m_nFillStyle = FILL_TEXTURE;
    shape->m_fLineWidth = 4;
    if (kind == SHAPE_ELLIPSE) static_cast<CEllipseShape&>(*shape).m_nSegments = 123;

    CArchive out;
    shape->Store(out);
    // The fixed 32 bytes are kind 4, angle 8, then fill, border, tolerance, style and vertex count
    // at 4 each. Four vertices of two floats bring it to 64, and an ellipse's trailing segment
    // count to 68.
    const std::size_t expectedSize = 32 + 8 * vertices.size() + (kind == SHAPE_ELLIPSE ? 4 : 0);
    ASSERT_EQ(out.Bytes().size(), expectedSize);
    EXPECT_EQ(out.Bytes()[0], kind);

    CArchive in(out.Bytes());
    const auto loaded = ReadRecord(in);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(in.Failed()) << in.FailReason();
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(loaded->m_nKind, kind);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(loaded->m_dAngle), std::bit_cast<std::uint64_t>(33.3));
    EXPECT_EQ(loaded->m_crFill, shape->m_crFill);
    EXPECT_EQ(loaded->m_crBorder, shape->m_crBorder);
    EXPECT_EQ(Bits(loaded->m_fHitTolerance), Bits(2.5f));
    EXPECT_EQ(loaded->m_nFillStyle, FILL_TEXTURE);  // taken as read, even by kinds that refuse styles
    EXPECT_FLOAT_EQ(loaded->m_fLineWidth, 1);       // not in the record
    ASSERT_EQ(loaded->m_nVertexCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Bits(loaded->m_vertices.GetAt(i)->x), Bits(vertices[i].x)) << i;
        EXPECT_EQ(Bits(loaded->m_vertices.GetAt(i)->y), Bits(vertices[i].y)) << i;
    }
    EXPECT_EQ(loaded->m_ptBoundsMin, shape->m_ptBoundsMin);
    EXPECT_EQ(loaded->m_ptBoundsMax, shape->m_ptBoundsMax);
    EXPECT_TRUE(loaded->HasRegion());
    if (kind == SHAPE_ELLIPSE) {
        EXPECT_EQ(static_cast<CEllipseShape&>(*loaded).m_nSegments, 123);
    }

    CArchive again;
    loaded->Store(again);
    // Vertices go out last to first, so a Load that kept the file order would store different
    // bytes here.
    EXPECT_EQ(again.Bytes(), out.Bytes());
    EXPECT_TRUE(services.messageBox.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ShapeRecord,
                         ::testing::Values(SHAPE_LINE, SHAPE_POLYLINE, SHAPE_RECTANGLE, SHAPE_POLYGON, SHAPE_ELLIPSE));

TEST(ShapeRecordBytes, LineWithDefaultsHasTheDocumentedLayout) {
    CLineShape line;
    line.AddPoint(10, 10);
    line.AddPoint(60, 70);
    CArchive out;
    line.Store(out);
    // Numbers are little-endian, floats in IEEE form: 60 is 0x42700000 and so appears as 00 00 70
    // 42.
    const Bytes expected = {0x01, 0x00, 0x00, 0x00,                          // kind
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // angle 0.0
                            0xFF, 0x00, 0x00, 0x00,                          // fill: red
                            0x00, 0x00, 0x00, 0x00,                          // border: black
                            0x00, 0x00, 0x40, 0x40,                          // tolerance 3.0
                            0x00, 0x00, 0x00, 0x00,                          // style Empty
                            0x02, 0x00, 0x00, 0x00,                          // two vertices
                            0x00, 0x00, 0x70, 0x42, 0x00, 0x00, 0x8C, 0x42,  // (60, 70) first
                            0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x20, 0x41}; // then (10, 10)
    EXPECT_EQ(out.Bytes(), expected);
}

TEST(ShapeRecordBytes, VerticesAreStoredLastToFirstAndReadBackInOrder) {
    CPolygonShape polygon;
    for (int i = 1; i <= 3; ++i) polygon.AddPoint(i, 10 * i);  // A, B, C
    CArchive out;
    polygon.Store(out);
    CArchive peek(out.Bytes());
    std::vector<std::uint8_t> skip(32);
    peek.Read(skip.data(), skip.size());
    CPointF first;
    ASSERT_TRUE(ReadPoint(peek, first));
    EXPECT_EQ(first, (CPointF{3, 30}));

    CArchive in(out.Bytes());
    std::int32_t kind = 0;
    in.ReadInt32(kind);
    CPolygonShape loaded;
    loaded.Load(in);
    EXPECT_EQ(Vertices(loaded), (std::vector<CPointF>{{1, 10}, {2, 20}, {3, 30}}));
    EXPECT_EQ(loaded.m_nVertexCount, 3);
}

// Builds what Load sees once the kind is gone: a 28-byte header with style 1, then vertexBytes
// zero bytes. The count is written as given, so a caller can make the two disagree; (2, 16) is a
// consistent pair.
Bytes RecordAfterKind(std::int32_t count, std::size_t vertexBytes) {
    CArchive out;
    out.WriteDouble(0);
    out.WriteUInt32(0);
    out.WriteUInt32(0);
    out.WriteFloat(3);
    out.WriteInt32(1);
    out.WriteInt32(count);
    Bytes bytes = out.Bytes();
    bytes.resize(bytes.size() + vertexBytes, 0);
    return bytes;
}

struct DamagedCase {
    const char* name;
    Bytes bytes;
    bool ellipse;
    std::string reason;  ///< the expected failure reason; empty: the archive's own
    friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }
};
class DamagedRecord : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedRecord, FailsTheArchiveAndLeavesTheShapeAsItWas) {
    const DamagedCase& c = GetParam();
    std::unique_ptr<CShape> shape;
    if (c.ellipse) shape = std::make_unique<CEllipseShape>();
    else shape = std::make_unique<CPolygonShape>();
    SetVertices(*shape, {{1, 2}, {3, 4}, {5, 1}});
    // Differs from the style 1 in the records with a full header, so a Load that assigned fields
    // before checking the count would be caught.
    shape->m_nFillStyle = FILL_EMPTY;
    const auto before = Vertices(*shape);
    CArchive in(c.bytes);
    shape->Load(in);
    ASSERT_TRUE(in.Failed());
    if (!c.reason.empty()) {
        EXPECT_EQ(in.FailReason(), c.reason);
    }
    if (!c.ellipse) {
        EXPECT_EQ(Vertices(*shape), before);
        EXPECT_EQ(shape->m_nFillStyle, FILL_EMPTY);
        EXPECT_EQ(shape->m_nVertexCount, 3);
    }
    EXPECT_LE(in.Position(), 28u);  // nothing past the header was consumed
}

// A vertex needs 8 bytes, so a count of 3 with 23 bytes left is one byte short. The largest count
// needs 17179869176 bytes; in 32 bits that product would wrap to -8 and slip under the 8 that
// remain. header_cut_short ends two bytes into the fill colour, after the 8-byte angle.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedRecord,
    ::testing::Values(
        DamagedCase{"negative_count", RecordAfterKind(-5, 16), false, "its vertex count is negative (-5)"},
        DamagedCase{"count_beyond_the_file", RecordAfterKind(1000000, 24), false,
                    "it holds 1000000 vertices but only 24 bytes remain"},
        DamagedCase{"one_vertex_short", RecordAfterKind(3, 23), false, "it holds 3 vertices but only 23 bytes remain"},
        DamagedCase{"largest_count", RecordAfterKind(std::numeric_limits<std::int32_t>::max(), 8), false,
                    "it holds 2147483647 vertices but only 8 bytes remain"},
        DamagedCase{"header_cut_short", Bytes(10, 0), false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The 16 bytes cover both vertices exactly, so the failure comes from the segment count that an
// ellipse reads after them. A failed read must leave the old 77 in place.
TEST(DamagedRecord, EllipseWithoutItsSegmentCountFails) {
    CEllipseShape ellipse;
    ellipse.m_nSegments = 77;
    const Bytes bytes = RecordAfterKind(2, 16);
    CArchive in(bytes);
    ellipse.Load(in);
    EXPECT_TRUE(in.Failed());
    EXPECT_EQ(ellipse.m_nSegments, 77);
}

TEST(LoadedShape, LineKeepsTheStoredFillStyle) {
    const Bytes bytes = RecordAfterKind(2, 16);  // style 1
    CArchive in(bytes);
    CLineShape line;
    line.Load(in);
    ASSERT_FALSE(in.Failed());
    EXPECT_EQ(line.m_nFillStyle, FILL_SOLID);
    // Neither the creation step nor the closed flag is in the record, so a loaded line has 0 and
    // false even with two vertices.
    EXPECT_EQ(line.m_nCreationStep, 0);
    EXPECT_FALSE(line.m_bClosed);
}

}  // namespace

namespace {

// Store writes the vertices already turned, with the angle beside them, so Load must not turn them
// a second time. The square turns about (5, 5) with a half diagonal of about 7.07, which puts its
// left corner near x = -2.07.
TEST(LoadedShape, RotatedShapeGetsTheBoxOfItsTurnedVertices) {
    CPolygonShape square;
    SetVertices(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    square.Rotate(45);  // the box stays (0, 0)-(10, 10) until someone recomputes it
    ASSERT_EQ(square.m_ptBoundsMax, (CPointF{10, 10}));
    CArchive out;
    square.Store(out);

    CArchive in(out.Bytes());
    const auto loaded = ReadRecord(in);
    ASSERT_NE(loaded, nullptr);
    EXPECT_DOUBLE_EQ(loaded->m_dAngle, 45);
    EXPECT_EQ(Vertices(*loaded), Vertices(square));
    CPolygonShape reference;
    SetVertices(reference, Vertices(square));
    EXPECT_EQ(loaded->m_ptBoundsMin, reference.m_ptBoundsMin);
    EXPECT_EQ(loaded->m_ptBoundsMax, reference.m_ptBoundsMax);
    EXPECT_LT(loaded->m_ptBoundsMin.x, -2.0f);  // the turned square reaches 5 - 5 * sqrt(2)
    EXPECT_TRUE(loaded->HitTest(-1, 5));      // and its region follows the turned corners
}

}  // namespace
