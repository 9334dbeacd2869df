/*
 * Checks how a drawing document is stored, opened, refused and changed, mostly by comparing exact
 * bytes and exact messages. The fixture ties a document to a notice queue and scripted message
 * boxes; tests build file bytes by hand or through an archive, write them to a temporary folder,
 * open them, and then look at the shapes, the posted notices, the boxes shown and the last error.
 * The later tests work on documents in memory and listen to the change notices, and the last ones
 * hold loading to its memory budget.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "document/ZarvoDoc.h"
#include "framework/core/Archive.h"
#include "framework/core/FrameTarget.h"
#include "shapes/EllipseShape.h"
#include "shapes/ShapeFactory.h"
#include "support/ScriptedServices.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The fixture's question callback shows this text itself, whatever problem the document passes to
// it, so tests can recognise the box by one fixed string.
constexpr const char* kQuestion = "Some objects couldn't be loaded, continue loading the document?";
// The pending size is preset to 111 x 222, which no file in these tests carries. If a failed load
// wrote its own size to the frame, the comparison with these two values would show it.
constexpr std::int32_t kSentinelWidth = 111;
constexpr std::int32_t kSentinelHeight = 222;
// Width and height take four bytes each, so the shape count starts at byte 8.
constexpr std::size_t kCountOffset = 8;
// Width, height, count and background at four bytes each plus one transparency byte: 4 * 4 + 1 =
// 17. The first shape record starts here.
constexpr std::size_t kHeaderSize = 17;
constexpr std::size_t kTagBytes = 4;
/// The mark, a chunk's tag and its length.
constexpr std::size_t kExtensionHeader = 3 * kTagBytes;
// A width chunk holds one 32-bit float per shape record, counting records of unknown kind too.
constexpr std::size_t kWidthBytes = 4;

// The two documents of the file layout, byte for byte.
const Bytes kEmpty640x480 = {0x80, 0x02, 0x00, 0x00, 0xE0, 0x01, 0x00, 0x00, 0x00,
                             0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x01};
const Bytes kOneLine640x480 = {
    0x80, 0x02, 0x00, 0x00, 0xE0, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x01,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x70, 0x42, 0x00, 0x00, 0x8C, 0x42, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x20, 0x41};

// A file that cannot be opened reads as no bytes, so a missing fixture fails the comparison that
// follows instead of stopping the program.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is closed when the function returns, so the bytes are in the file before a caller
// opens it for reading.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The folder comes from a macro the build has to define; the files in it are compared byte for
// byte with what the tests expect, so changing one means changing the matching bytes here.
fs::path Fixture(const char* name) { return fs::path(ZARVO_TEST_DATA) / name; }

// Builds a shape the way a finished one looks: the vertices the factory may have put in are
// cleared and the given ones added. Because the list is filled directly, the stored count, the
// bounds and the region have to be brought up to date by hand, and after the last vertex, or they
// would describe the old list.
ShapePtr MakeShape(int kind, std::vector<CPointF> vertices) {
    ShapePtr shape = CreateShape(kind);
    shape->m_vertices.RemoveAll();
    for (CPointF p : vertices) shape->m_vertices.AddTail(p);
    shape->m_nVertexCount = shape->m_vertices.GetCount();
    shape->RecalcBounds();
    shape->RebuildRegion();
    return shape;
}

// A default-made archive stores and one made over a span loads; Serialize serves both directions.
// Going through memory leaves the document's path and title out of the matter.
Bytes Store(CZarvoDoc& doc) {
    CArchive ar;
    doc.Serialize(ar);
    return ar.Bytes();
}

// Overwrites four bytes in place and does not grow the vector, so offset + 4 must lie within it.
void PutInt32(Bytes& bytes, std::size_t offset, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    std::memcpy(&bytes[offset], &u, sizeof u);  // the test machine is little-endian like the file
}

// Comparing the bits instead of the values tells -0.0 from 0.0 and lets a NaN equal itself, which
// the plain float comparison does not.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

/// A fresh document with scripted services, a frame that collects notices, and a
/// temporary folder.
class DocFixture : public ::testing::Test {
protected:
    // Runs before each test body. The sentinels go in first so that a later change of the pending
    // size can be put down to the document under test.
    void SetUp() override {
        frame.m_nNewDocWidth = kSentinelWidth;
        frame.m_nNewDocHeight = kSentinelHeight;
        // As the editor makes its documents: the frame listens, the user is asked.
        ConnectToFrame(doc, frame);
        // The answer comes from the scripted message box: a test that expects the question sets
        // services.messageBox.answers before it opens the file. The null owner is what the test of
        // the box's hadOwner flag sees.
        doc.SetGoOnQuestion([](const std::string&) {
            return AfxShowMessage(nullptr, kQuestion, "Error", MB_YESNO | MB_ICONQUESTION) == IDYES;
        });
        ASSERT_TRUE(temp.IsValid());
    }
    // Goes through a real file because opening takes a path. The name matters: the error messages
    // quote it, so a test that compares a message passes the name it expects to read, otherwise
    // "test.zrv".
    bool OpenBytes(CZarvoDoc& target, const Bytes& bytes, const char* name = "test.zrv") {
        const fs::path path = dir / name;
        WriteFile(path, bytes);
        return target.OnOpenDocument(path.string());
    }
    // Reduces the posted notices to their message numbers, in the order they were posted, so a
    // test can compare the whole sequence and notice an extra one.
    std::vector<unsigned> Posted() const {
        std::vector<unsigned> messages;
        for (const auto& n : frame.m_posted) messages.push_back(n.message);
        return messages;
    }
    // The texts of the boxes shown so far, oldest first. Tests that load several files clear the
    // list between loads, since it keeps growing.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& m : services.messageBox.shown) texts.push_back(m.text);
        return texts;
    }
    /// Forgets what earlier loads told the frame.
    void ResetFrame() {
        // Needed by tests that open many files in one body: without it a notice or size from an
        // earlier load would be taken for the work of the next.
        frame.m_posted.clear();
        frame.m_nNewDocWidth = kSentinelWidth;
        frame.m_nNewDocHeight = kSentinelHeight;
    }
    /// A failed open keeps nothing, counts nothing and leaves the frame's pending size.
    void ExpectNothingKept(const CZarvoDoc& target) {
        // Fits a document that has not opened a file before, since it expects an empty path and no
        // shapes. A document that held a drawing keeps it when a later open fails, which is
        // checked separately.
        EXPECT_TRUE(target.m_shapes.IsEmpty());
        EXPECT_TRUE(frame.m_posted.empty());
        EXPECT_EQ(frame.m_nNewDocWidth, kSentinelWidth);
        EXPECT_EQ(frame.m_nNewDocHeight, kSentinelHeight);
        EXPECT_EQ(target.GetPathName(), "");
    }

    // The order of these members matters. The services and the frame are made before the document
    // that uses them and destroyed after it, and dir is initialised from temp, so temp has to
    // stand before it.
    ScriptedServices services;
    CNoticeQueue frame;
    CZarvoDoc doc;
    CTempFolder temp{"zarvo-zrv"};
    const fs::path dir = temp.Path();
};

// The new document takes its size from the frame's pending fields, here 111 x 222, and starts with
// no shapes, a white background marked transparent, and a clear modified flag.
TEST_F(DocFixture, NewDocumentTakesThePendingSizeAndPostsCreated) {
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_nWidth, kSentinelWidth);
    EXPECT_EQ(doc.m_nHeight, kSentinelHeight);
    EXPECT_TRUE(doc.m_shapes.IsEmpty());
    EXPECT_EQ(doc.m_crBackground, 0x00FFFFFFu);
    EXPECT_TRUE(doc.m_bTransparent);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(Posted(), std::vector<unsigned>{WM_DOC_CREATED});
}

// A document that was neither created nor opened closes silently. After OnNewDocument the first
// close posts WM_DOC_CLOSED and the second posts nothing, while the m_onClose callback runs on
// both calls, hence the count of 2.
TEST_F(DocFixture, CloseNoticeOnlyForAReadyDocumentAndOnlyOnce) {
    CZarvoDoc never;
    never.OnCloseDocument();
    EXPECT_TRUE(frame.m_posted.empty());

    ASSERT_TRUE(doc.OnNewDocument());
    int closed = 0;
    doc.m_onClose = [&closed](CDocument*) { ++closed; };
    doc.OnCloseDocument();
    doc.OnCloseDocument();
    EXPECT_EQ(Posted(), (std::vector<unsigned>{WM_DOC_CREATED, WM_DOC_CLOSED}));
    EXPECT_EQ(closed, 2);
}

// The file lacks its last byte, so the open fails. The document did not become ready, and closing
// it must not announce the end of a drawing that was not announced as loaded.
TEST_F(DocFixture, FailedOpenClosesWithoutNotice) {
    EXPECT_FALSE(OpenBytes(doc, Bytes(kOneLine640x480.begin(), kOneLine640x480.end() - 1)));
    doc.OnCloseDocument();
    EXPECT_TRUE(frame.m_posted.empty());
}

// Three things have to agree: the bytes the document stores, the constant above, and the fixture
// on disk. The fixture is then opened to show that the same 17 bytes also load.
TEST_F(DocFixture, EmptyDocumentIsSeventeenBytes) {
    doc.SetCanvas(640, 480);
    doc.SetModifiedFlag(true);
    EXPECT_EQ(Store(doc), kEmpty640x480);
    // Storing is not saving: a copy taken through Serialize must not mark the drawing saved.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadFile(Fixture("empty-640x480.zrv")), kEmpty640x480);

    CZarvoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(Fixture("empty-640x480.zrv").string()));
    EXPECT_TRUE(loaded.m_shapes.IsEmpty());
    EXPECT_EQ(loaded.m_nWidth, 640);
    EXPECT_EQ(loaded.m_nHeight, 480);
}

// The length is the 17-byte header plus one record: kind 4, angle 8, two colours 8, tolerance 4,
// style 4, vertex count 4 and two vertices of 8 bytes, 48 in all, so 17 + 48 = 65. No extension
// block follows, because the line has the default width.
TEST_F(DocFixture, OneLineDocumentIsSixtyFiveBytes) {
    doc.SetCanvas(640, 480);
    doc.InsertShapeAtFront(MakeShape(SHAPE_LINE, {{10, 10}, {60, 70}}));
    EXPECT_EQ(Store(doc), kOneLine640x480);
    EXPECT_EQ(ReadFile(Fixture("one-line-640x480.zrv")), kOneLine640x480);
}

// The modified flag is raised first so that finding it clear at the end proves the open cleared
// it. A successful open also passes its size to the frame as the next pending size and takes the
// file's name as the title.
TEST_F(DocFixture, OpeningTheOneLineFileFillsEverythingAndPostsLoaded) {
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnOpenDocument(Fixture("one-line-640x480.zrv").string()));
    EXPECT_EQ(doc.m_nWidth, 640);
    EXPECT_EQ(doc.m_nHeight, 480);
    EXPECT_EQ(doc.m_crBackground, 0x00FFFFFFu);
    EXPECT_TRUE(doc.m_bTransparent);
    ASSERT_EQ(doc.m_shapes.GetCount(), 1);
    const ShapePtr line = doc.m_shapes.GetHead();
    EXPECT_EQ(line->m_nKind, SHAPE_LINE);
    ASSERT_EQ(line->m_vertices.GetCount(), 2);
    EXPECT_EQ(*line->m_vertices.GetAt(0), (CPointF{10, 10}));
    EXPECT_EQ(*line->m_vertices.GetAt(1), (CPointF{60, 70}));
    EXPECT_EQ(frame.m_nNewDocWidth, 640);
    EXPECT_EQ(frame.m_nNewDocHeight, 480);
    EXPECT_EQ(Posted(), std::vector<unsigned>{WM_DOC_LOADED});
    EXPECT_EQ(doc.GetTitle(), "one-line-640x480.zrv");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetLastError(), "");
}

/// One shape of every kind with attributes of its own, front to back.
void FillEveryKind(CZarvoDoc& d) {
    // The canvas takes both ends of the allowed range at once, 2048 and 1, and the background and
    // transparency differ from those of a new document, so a header field that was not read back
    // would be noticed.
    d.SetCanvas(2048, 1);
    d.SetBackground(0x00123456, false);
    struct Fields {
        int kind;
        std::vector<CPointF> vertices;
        double angle;
        COLORREF fill, border;
        float tolerance;
        int style;
        float width;
    };
    // The values are picked to expose loss: a negative zero, a very small and a very large float,
    // angles beyond one turn or below zero, and a different line width for each shape. Widths
    // other than 1 also make a stored file carry the extension block, which the truncation test
    // counts on.
    const std::vector<Fields> shapes = {
        {SHAPE_LINE, {{0.1f, -0.0f}, {1e-30f, 3.4e38f}}, 12.5, 0x00ABCDEF, 0x00010203, 2.5f, FILL_SOLID, 5.0f},
        {SHAPE_POLYLINE, {{1, 2}, {3, 4}, {5, 6}}, -720.25, 0, 0x00FFFFFF, 3.0f, FILL_EMPTY, 1.0f},
        {SHAPE_RECTANGLE, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 0.0, 0x000000FF, 0, 0.0f, FILL_TEXTURE, 1.1f},
        {SHAPE_POLYGON, {{7, 8}, {9.75f, 10}, {11, -12}}, 359.999, 0x00FF0000, 0x0000FF00, 7.0f, FILL_SOLID, 4.0f},
        {SHAPE_ELLIPSE, {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, 45.0, 0x00777777, 0x00888888, 1.0f, FILL_EMPTY, 2.75f},
    };
    // Each insertion goes to the front, so walking the table from its end leaves the list in table
    // order, with the line at the head.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        ShapePtr s = MakeShape(it->kind, it->vertices);
        s->m_dAngle = it->angle;
        s->m_crFill = it->fill;
        s->m_crBorder = it->border;
        s->m_fHitTolerance = it->tolerance;
        s->m_nFillStyle = it->style;
        s->m_fLineWidth = it->width;
        // Only ellipses carry a segment count, and their records hold it as an extra integer after
        // the vertices. 37 is an arbitrary value that shows the count travels with the file.
        if (auto* e = dynamic_cast<CEllipseShape*>(s.get())) e->m_nSegments = 37;
        d.InsertShapeAtFront(s);
    }
}

// Saves to a real file and opens it in a second document, then compares the two shape by shape in
// list order. Saving clears the modified flag, unlike storing into an archive. Numbers are
// compared by their bits, so no rounding can slip through.
TEST_F(DocFixture, SaveAndOpenKeepEveryKindExactly) {
    FillEveryKind(doc);
    doc.SetModifiedFlag(true);
    const fs::path path = dir / "every-kind.zrv";
    ASSERT_TRUE(doc.OnSaveDocument(path.string()));
    EXPECT_FALSE(doc.IsModified());

    CZarvoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path.string()));
    EXPECT_EQ(loaded.m_nWidth, 2048);
    EXPECT_EQ(loaded.m_nHeight, 1);
    EXPECT_EQ(loaded.m_crBackground, 0x00123456u);
    EXPECT_FALSE(loaded.m_bTransparent);
    ASSERT_EQ(loaded.m_shapes.GetCount(), doc.m_shapes.GetCount());
    for (int i = 0; i < doc.m_shapes.GetCount(); ++i) {
        SCOPED_TRACE(i);
        const ShapePtr a = doc.m_shapes.GetAt(i);
        const ShapePtr b = loaded.m_shapes.GetAt(i);
        EXPECT_EQ(b->m_nKind, a->m_nKind);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(b->m_dAngle), std::bit_cast<std::uint64_t>(a->m_dAngle));
        EXPECT_EQ(b->m_crFill, a->m_crFill);
        EXPECT_EQ(b->m_crBorder, a->m_crBorder);
        EXPECT_EQ(Bits(b->m_fHitTolerance), Bits(a->m_fHitTolerance));
        EXPECT_EQ(b->m_nFillStyle, a->m_nFillStyle);
        EXPECT_EQ(Bits(b->m_fLineWidth), Bits(a->m_fLineWidth));
        ASSERT_EQ(b->m_vertices.GetCount(), a->m_vertices.GetCount());
        for (int v = 0; v < a->m_vertices.GetCount(); ++v) {
            EXPECT_EQ(Bits(b->m_vertices.GetAt(v)->x), Bits(a->m_vertices.GetAt(v)->x));
            EXPECT_EQ(Bits(b->m_vertices.GetAt(v)->y), Bits(a->m_vertices.GetAt(v)->y));
        }
        if (auto* e = dynamic_cast<CEllipseShape*>(a.get())) {
            // The kinds were compared above, so the loaded shape is expected to be an ellipse as
            // well.
            EXPECT_EQ(dynamic_cast<CEllipseShape*>(b.get())->m_nSegments, e->m_nSegments);
        }
    }
    // The line's fill style 1 came back although a line refuses to change its style.
    EXPECT_EQ(loaded.m_shapes.GetHead()->m_nFillStyle, FILL_SOLID);
}

// The file runs opposite to the lists in memory: the shape at the back comes first, and within a
// shape the last vertex comes first. The test reads the stored bytes field by field, so a reader
// and a writer that were both turned round could not hide the change from it.
TEST_F(DocFixture, RecordsRunBackToFrontAndVerticesLastToFirst) {
    doc.SetCanvas(10, 10);
    doc.InsertShapeAtFront(MakeShape(SHAPE_POLYGON, {{1, 1}, {2, 2}, {3, 3}}));  // A, B, C: the back
    doc.InsertShapeAtFront(MakeShape(SHAPE_LINE, {{4, 4}, {5, 5}}));             // the front
    const Bytes bytes = Store(doc);
    CArchive ar{std::span<const std::uint8_t>(bytes)};
    std::uint8_t header[kHeaderSize];
    ar.Read(header, sizeof header);
    std::int32_t kind = 0;
    ar.ReadInt32(kind);
    EXPECT_EQ(kind, SHAPE_POLYGON);
    // The kind has been read already; what is left before the vertices is 8 + 4 + 4 + 4 + 4 + 4 =
    // 28 bytes.
    std::uint8_t skip[28];  // angle, colours, tolerance, style, count
    ar.Read(skip, sizeof skip);
    float xs[3] = {};
    // Each turn has to take the y as well as the x. Three vertices use up 24 bytes, which leaves
    // the archive at the kind of the next record.
    for (float& x : xs) {
        float y = 0;
        ar.ReadFloat(x);
        ar.ReadFloat(y);
    }
    EXPECT_EQ(xs[0], 3.0f);  // C, B, A
    EXPECT_EQ(xs[2], 1.0f);
    ar.ReadInt32(kind);
    EXPECT_EQ(kind, SHAPE_LINE);
}

// Opens each proper prefix of a five-shape file, from no bytes up to one byte less than the whole.
// Apart from the few lengths that end around the extension mark, a prefix has to be refused with
// nothing kept and exactly one message shown.
TEST_F(DocFixture, TruncationAtEveryByteFailsCleanly) {
    FillEveryKind(doc);
    const Bytes whole = Store(doc);
    // The block is the mark, one chunk header and five widths: 12 + 4 * 5 = 32 bytes at the end of
    // the file. What comes before it is the header and the records.
    const std::size_t recordsEnd = whole.size() - (kExtensionHeader + kWidthBytes * 5);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        services.messageBox.shown.clear();
        ResetFrame();
        // A new document for each length, so nothing left by one load can help the next.
        CZarvoDoc cut;
        const bool opened = OpenBytes(cut, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)), "cut.zrv");
        // Cut inside the mark, the rest is not a block and the records load as a file
        // without one; a bare mark is a block without chunks.
        if (size >= recordsEnd && size <= recordsEnd + kTagBytes) {
            // Five lengths come here, recordsEnd to recordsEnd + 4. The records are whole, so the
            // shapes are kept, but no width chunk was read and the line falls back to width 1
            // instead of its 5.
            EXPECT_TRUE(opened) << cut.GetLastError();
            EXPECT_EQ(cut.m_shapes.GetCount(), 5);
            EXPECT_EQ(cut.m_shapes.GetHead()->m_fLineWidth, 1.0f);
            continue;
        }
        EXPECT_FALSE(opened);
        ExpectNothingKept(cut);
        // Where the cut falls decides who notices (the header, the count check, a shape's
        // vertex count, the extension block): whoever does, the open fails with the
        // reason in one message.
        const std::string report = cut.GetLastError();
        // rfind with position 0 tests whether the text starts with this prefix; the reason after
        // it differs with the place of the cut.
        EXPECT_EQ(report.rfind("Cannot open \"cut.zrv\": ", 0), 0u) << report;
        EXPECT_EQ(Shown(), std::vector<std::string>{report});
    }
}

// With a Yes the unknown record is skipped and the line after it loads as usual. The question has
// to be the one box shown, with its caption, its buttons and no owner window.
TEST_F(DocFixture, UnknownKindAnsweredYesReadsOn) {
    services.messageBox.answers = {IDYES};
    ASSERT_TRUE(doc.OnOpenDocument(Fixture("kind-7-then-valid.zrv").string()));
    // An unknown code never reaches the factory, so no "Not enough memory" box.
    EXPECT_EQ(Shown(), std::vector<std::string>{kQuestion});
    const ShownMessage& question = services.messageBox.shown[0];
    EXPECT_EQ(question.caption, "Error");
    EXPECT_EQ(question.type, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_FALSE(question.hadOwner);
    ASSERT_EQ(doc.m_shapes.GetCount(), 1);
    EXPECT_EQ(doc.m_shapes.GetHead()->m_nKind, SHAPE_LINE);
    EXPECT_EQ(Posted(), std::vector<unsigned>{WM_DOC_LOADED});
}

/// `unknown` records of one unknown kind code each, then the one-line record.
Bytes UnknownKindsThenLine(std::int32_t unknown, std::int32_t code) {
    Bytes bytes = kOneLine640x480;
    // The header must announce the added records plus the line, or the reader would stop before
    // reaching it.
    PutInt32(bytes, kCountOffset, unknown + 1);
    // A record of unknown kind is its four-byte code and nothing more, so after skipping it the
    // reader finds the next kind right behind. For 5000 of them 20000 bytes go in at offset 17.
    Bytes codes(std::size_t(unknown) * sizeof code);
    for (std::int32_t i = 0; i < unknown; ++i) std::memcpy(&codes[std::size_t(i) * sizeof code], &code, sizeof code);
    bytes.insert(bytes.begin() + kHeaderSize, codes.begin(), codes.end());
    return bytes;
}

// One file of unknown records followed by a good line, and the answer the user gives when asked
// about them.
struct UnknownKindsCase {
    const char* what;
    std::int32_t unknown;  ///< records of unknown kind before the line
    std::int32_t code;
    int answer;
};
class UnknownKinds : public DocFixture, public ::testing::WithParamInterface<UnknownKindsCase> {};

// One answer stands for the whole file, whether it holds one unknown record or 5000. A Yes skips
// them all and loads the line; a No ends the load at record 1, keeps nothing, and adds no error
// box to the question the user has just answered.
TEST_P(UnknownKinds, AskOncePerFile) {
    const UnknownKindsCase c = GetParam();
    // One scripted answer matches the one expected question.
    services.messageBox.answers = {c.answer};
    services.messageBox.fallback = IDYES;  // a second question would be answered, and seen
    const Bytes bytes = UnknownKindsThenLine(c.unknown, c.code);
    const bool opened = OpenBytes(doc, bytes, "unknown.zrv");
    EXPECT_EQ(Shown(), std::vector<std::string>{kQuestion});
    if (c.answer == IDYES) {
        ASSERT_TRUE(opened);
        ASSERT_EQ(doc.m_shapes.GetCount(), 1);
        EXPECT_EQ(doc.m_shapes.GetHead()->m_nKind, SHAPE_LINE);
        EXPECT_EQ(Posted(), std::vector<unsigned>{WM_DOC_LOADED});
        EXPECT_EQ(doc.GetTitle(), "unknown.zrv");
        return;
    }
    EXPECT_FALSE(opened);
    // The No is the archive's abandoned state, and nothing else.
    CArchive ar{std::span<const std::uint8_t>(bytes)};
    // Reads the same bytes again without a document around them. A question that returns false
    // leaves the archive both failed and abandoned; the second state is what separates the user's
    // No from damage in the file.
    CDrawingContents contents;
    CZarvoDoc::ReadDrawing(ar, contents, [](const std::string&) { return false; });
    EXPECT_TRUE(ar.Failed());
    EXPECT_TRUE(ar.Abandoned());
    // The user ended the load: it is reported nowhere but in the document's last error.
    EXPECT_EQ(doc.GetLastError(),
              "Cannot open \"unknown.zrv\": shape record 1 has the unknown kind code " + std::to_string(c.code) + ".");
    // The document held nothing before this open, so the check for an untouched empty document
    // applies.
    ExpectNothingKept(doc);
}
// The codes cover zero, a negative number and values above the known kinds. The long runs show
// that the number of questions does not grow with the number of records.
INSTANTIATE_TEST_SUITE_P(
    Codes, UnknownKinds,
    ::testing::Values(UnknownKindsCase{"one_seven_yes", 1, 7, IDYES}, UnknownKindsCase{"one_seven_no", 1, 7, IDNO},
                      UnknownKindsCase{"many_zeros_yes", 5000, 0, IDYES},
                      UnknownKindsCase{"many_negative_yes", 5000, -1, IDYES},
                      UnknownKindsCase{"many_six_no", 5000, 6, IDNO}),
    [](const auto& info) { return std::string(info.param.what); });

// A good record stands on either side of the bad one. No answer is scripted, and the load is
// expected to end at record 2; the line already read from record 1 must not reach the document.
// The message counts records from 1.
TEST_F(DocFixture, AbandonAfterGoodRecordsKeepsNone) {
    Bytes bytes = kOneLine640x480;
    PutInt32(bytes, kCountOffset, 3);
    bytes.insert(bytes.end(), {0x09, 0, 0, 0});  // record 2: kind 9
    // Copies the line's 48-byte record without its header, which makes it the third of the three
    // announced records.
    bytes.insert(bytes.end(), kOneLine640x480.begin() + kHeaderSize, kOneLine640x480.end());
    EXPECT_FALSE(OpenBytes(doc, bytes));
    EXPECT_EQ(doc.GetLastError(), "Cannot open \"test.zrv\": shape record 2 has the unknown kind code 9.");
    ExpectNothingKept(doc);
}

// A document that already holds a drawing keeps its path, title, modified flag and shape when a
// later open is abandoned. Both states of the flag are tried, since a load that simply cleared or
// set it would pass with one of them.
TEST_F(DocFixture, AbandonedLoadLeavesPathTitleAndModifiedFlag) {
    ASSERT_TRUE(OpenBytes(doc, kOneLine640x480, "first.zrv"));
    const std::string path = doc.GetPathName();
    for (bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        doc.SetModifiedFlag(modified);
        // Set again in each round, so that the question of this load finds its own No.
        services.messageBox.answers = {IDNO};
        EXPECT_FALSE(OpenBytes(doc, UnknownKindsThenLine(1, 7), "second.zrv"));
        EXPECT_EQ(doc.GetPathName(), path);
        EXPECT_EQ(doc.GetTitle(), "first.zrv");
        EXPECT_EQ(doc.IsModified(), modified);
        EXPECT_EQ(doc.m_shapes.GetCount(), 1);
    }
}

// One four-byte field of the 65-byte file is overwritten with value at offset; everything else
// stays correct, so the message can be due to that field alone.
struct DamagedCase {
    const char* what;
    std::size_t offset;
    std::int32_t value;
    const char* problem;  ///< empty: the file loads
};
class DamagedFile : public DocFixture, public ::testing::WithParamInterface<DamagedCase> {};

// A refused file shows one box, the last error repeats its text, and nothing is kept. The full
// stop is added here, so the problem texts in the table go without one.
TEST_P(DamagedFile, IsRefusedNamingTheProblem) {
    const DamagedCase c = GetParam();
    Bytes bytes = kOneLine640x480;
    PutInt32(bytes, c.offset, c.value);
    const bool opened = OpenBytes(doc, bytes, "damaged.zrv");
    if (std::string(c.problem).empty()) {
        EXPECT_TRUE(opened);
        EXPECT_TRUE(Shown().empty());
        return;
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(Shown(), std::vector<std::string>{std::string("Cannot open \"damaged.zrv\": ") + c.problem + "."});
    EXPECT_EQ(doc.GetLastError(), Shown().at(0));
    ExpectNothingKept(doc);
}
constexpr std::size_t kWidthOffset = 0;
constexpr std::size_t kHeightOffset = 4;
// From the start of the record: kind 4, angle 8, two colours 8, tolerance 4 and style 4 make 28,
// which puts the vertex count of the first record at byte 45.
constexpr std::size_t kVertexCountOffset = kHeaderSize + 28;
// The count checks compare a claim with the bytes left: after the header 65 - 17 = 48 remain,
// after the vertex count 65 - 45 - 4 = 16. A count of 2 gets past the first check and fails when
// the second record turns out to be missing. Sizes 1 and 2048 are the accepted ends of the range.
INSTANTIATE_TEST_SUITE_P(
    Fields, DamagedFile,
    ::testing::Values(
        DamagedCase{"zero width", kWidthOffset, 0, "the canvas size 0 x 480 is outside 1 to 2048 pixels"},
        DamagedCase{"wide", kWidthOffset, 5000, "the canvas size 5000 x 480 is outside 1 to 2048 pixels"},
        DamagedCase{"negative height", kHeightOffset, -1, "the canvas size 640 x -1 is outside 1 to 2048 pixels"},
        DamagedCase{"tall", kHeightOffset, 2049, "the canvas size 640 x 2049 is outside 1 to 2048 pixels"},
        DamagedCase{"smallest", kHeightOffset, 1, ""}, DamagedCase{"largest", kWidthOffset, 2048, ""},
        DamagedCase{"negative count", kCountOffset, -1, "the shape count -1 is not valid"},
        DamagedCase{"huge count", kCountOffset, INT32_MAX,
                    "the file announces 2147483647 shapes but holds only 48 more bytes"},
        DamagedCase{"count past the records", kCountOffset, 2,
                    "the file ends before the drawing it announces is complete"},
        DamagedCase{"huge vertex count", kVertexCountOffset, INT32_MAX,
                    "shape record 1 of 1: it holds 2147483647 vertices but only 16 bytes remain"},
        DamagedCase{"negative vertex count", kVertexCountOffset, -2,
                    "shape record 1 of 1: its vertex count is negative (-2)"}),
    [](const auto& info) {
        // GoogleTest accepts letters, digits and underscores in the name of a parameterised test,
        // so the spaces of the description are replaced.
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

/// A file of another kind under our extension is named for what it is, not read as a
/// canvas size; an empty file says so. The bytes are each format's real opening.
struct ForeignCase {
    // The text after the file name in the error message is compared in full, so a change of its
    // wording in the reader needs the same change in the table.
    const char* what;
    std::string bytes;
    const char* problem;
};
// GoogleTest finds this overload by the argument's type and uses it to print the parameter. It
// prints the short name in place of the raw bytes, some of which are zeros or control characters.
void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.what; }
class ForeignFile : public DocFixture, public ::testing::WithParamInterface<ForeignCase> {};

// The bytes are stored under the drawing extension, so the reader has to go by the content. The
// answer is one box that names the kind of file, and nothing is kept.
TEST_P(ForeignFile, IsRefusedSayingWhatItIs) {
    const ForeignCase& c = GetParam();
    const Bytes bytes(c.bytes.begin(), c.bytes.end());
    EXPECT_FALSE(OpenBytes(doc, bytes, "picture.zrv"));
    EXPECT_EQ(Shown(), std::vector<std::string>{std::string("Cannot open \"picture.zrv\": ") + c.problem + "."});
    ExpectNothingKept(doc);
}

using namespace std::string_literals;
// Openings that contain zero bytes need the s suffix: a std::string made from a plain literal
// would end at the first \0 and the reader would see a shorter file.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ForeignFile,
    ::testing::Values(
        ForeignCase{"empty", "", "the file is empty"},
        ForeignCase{"png", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x04\xac\0\0\x03\x20\x08\x06\0\0\0"s,
                    "it is a PNG image, not a Zarvo drawing"},
        ForeignCase{"jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0"s,
                    "it is a JPEG image, not a Zarvo drawing"},
        ForeignCase{"gif", "GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff!"s, "it is a GIF image, not a Zarvo drawing"},
        ForeignCase{"pdf", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"s, "it is a PDF document, not a Zarvo drawing"},
        ForeignCase{"zip", "PK\x03\x04\x14\0\0\0\x08\0\0\0!\0\x12\x34\x56\x78"s,
                    "it is a ZIP archive, not a Zarvo drawing"},
        ForeignCase{"svg", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">\n",
                    "it is an SVG image, not a Zarvo drawing"},
        ForeignCase{"svg_with_bom", "\xEF\xBB\xBF<svg width=\"10\" height=\"10\"></svg>", "it is an SVG image, not a Zarvo drawing"},
        ForeignCase{"xml", "<?xml version=\"1.0\"?>\n<items><item/></items>\n", "it is an XML document, not a Zarvo drawing"},
        ForeignCase{"text", "width 640, height 480\n", "it is a text file, not a Zarvo drawing"},
        ForeignCase{"webp", "RIFF\x24\0\0\0WEBPVP8 \x18\0\0\0"s, "it is a WebP image, not a Zarvo drawing"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DocFixture, ADrawingIsNeverTakenForAnotherKindOfFile) {
    // The smallest and largest widths start with bytes that, read as text, are control
    // bytes or a letter: they still open as drawings.
    for (const std::int32_t width : {1, 9, 0x41, 0x4D42 & 0xFF, 2048}) {
        // The file is little-endian, so a small width puts its value into the first byte: 9 gives
        // a tab, 0x41 the letter A, and 0x4D42 & 0xFF is 0x42, the letter B. The zero bytes after
        // it are part of an ordinary header.
        Bytes bytes = kEmpty640x480;
        PutInt32(bytes, 0, width);
        CZarvoDoc target;
        EXPECT_TRUE(OpenBytes(target, bytes)) << width << ": " << target.GetLastError();
    }
}

/// Files whose vertex counts are honest, every byte present, but very large: up to the
/// per-shape limit the polyline loads whole; one vertex more and the file is refused with
/// a message naming the limit, before the vertices are read.
struct HugeCase {
    // The two cases at the limit and one past it differ by a single vertex, so an off-by-one in
    // the check shows up in one or the other.
    const char* what;
    std::int32_t vertices;
    const char* problem;  ///< empty: the file loads
};
class HugeShape : public DocFixture, public ::testing::WithParamInterface<HugeCase> {
protected:
    // Writes the file field by field in the order the reader takes it: the header, one record,
    // then the vertices. Vertex i lies at x = i % 640 and y = i / 640 % 480, so a place in the
    // list can be checked without keeping the points.
    static Bytes OnePolyline(std::int32_t count) {
        CArchive ar;
        ar.WriteInt32(640);
        ar.WriteInt32(480);
        ar.WriteInt32(1);
        ar.WriteUInt32(0x00FFFFFF);
        ar.WriteByte(1);
        ar.WriteInt32(SHAPE_POLYLINE);
        ar.WriteDouble(0.0);
        ar.WriteUInt32(0);
        ar.WriteUInt32(0);
        ar.WriteFloat(3.0f);
        ar.WriteInt32(FILL_EMPTY);
        ar.WriteInt32(count);
        for (std::int32_t i = count - 1; i >= 0; --i) {  // last to first, as the format keeps them
            ar.WriteFloat(static_cast<float>(i % 640));
            ar.WriteFloat(static_cast<float>(i / 640 % 480));
        }
        return ar.Bytes();
    }
};

// Up to 4000000 vertices the polyline must arrive complete, with its stored count equal to the
// length of its list. With one more it is refused by its count, although the bytes for it are
// there.
TEST_P(HugeShape, LoadsUpToTheLimitAndIsRefusedPastIt) {
    const HugeCase c = GetParam();
    const bool opened = OpenBytes(doc, OnePolyline(c.vertices), "huge.zrv");
    if (std::string(c.problem).empty()) {
        ASSERT_TRUE(opened);
        ASSERT_EQ(doc.m_shapes.GetCount(), 1);
        const ShapePtr polyline = doc.m_shapes.GetHead();
        ASSERT_EQ(polyline->m_vertices.GetCount(), c.vertices);
        EXPECT_EQ(polyline->m_nVertexCount, c.vertices);
        // The first, middle and last vertex are enough to show a shift or a reversal. In the case
        // of two million the middle is i = 1000000, with x = 320 and y = 1562 % 480 = 122.
        for (std::int32_t i : {0, c.vertices / 2, c.vertices - 1})
            EXPECT_EQ(*polyline->m_vertices.GetAt(i), (CPointF{float(i % 640), float(i / 640 % 480)})) << i;
        EXPECT_TRUE(Shown().empty());
        return;
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(Shown(), std::vector<std::string>{std::string("Cannot open \"huge.zrv\": ") + c.problem + "."});
    ExpectNothingKept(doc);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, HugeShape,
    ::testing::Values(HugeCase{"two_million", 2000000, ""}, HugeCase{"at_the_limit", kMaxShapeVertices, ""},
                      HugeCase{"one_past_the_limit", kMaxShapeVertices + 1,
                               "shape record 1 of 1: it holds 4000001 vertices, more than the limit of 4000000 per shape"}),
    [](const auto& info) { return std::string(info.param.what); });

// NaN and infinite angles, tolerances and coordinates are allowed in a file: the drawing opens and
// the values come back as they were. The segment count of the ellipse is set to the largest int32,
// so code that sizes a buffer or a loop by it is exercised too.
TEST_F(DocFixture, NonFiniteNumbersLoadWithoutHarm) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    doc.SetCanvas(640, 480);
    ShapePtr line = MakeShape(SHAPE_LINE, {{nan, 1}, {inf, -inf}});
    line->m_dAngle = std::numeric_limits<double>::quiet_NaN();
    line->m_fHitTolerance = inf;
    ShapePtr ellipse = MakeShape(SHAPE_ELLIPSE, {{nan, nan}, {inf, 0}, {0, -inf}, {1e38f, -1e38f}});
    static_cast<CEllipseShape*>(ellipse.get())->m_nSegments = INT32_MAX;
    ShapePtr polygon = MakeShape(SHAPE_POLYGON, {{inf, inf}, {-inf, nan}, {3e38f, 3e38f}});
    doc.InsertShapeAtFront(line);
    doc.InsertShapeAtFront(ellipse);
    doc.InsertShapeAtFront(polygon);

    CZarvoDoc loaded;
    ASSERT_TRUE(OpenBytes(loaded, Store(doc), "odd.zrv"));
    ASSERT_EQ(loaded.m_shapes.GetCount(), 3);
    // The line was inserted first and the other two went in front of it, so it is now the tail.
    const ShapePtr back = loaded.m_shapes.GetTail();
    // A NaN does not equal itself, so isnan is asked instead of comparing with the stored value.
    EXPECT_TRUE(std::isnan(back->m_dAngle));
    EXPECT_TRUE(std::isnan(back->m_vertices.GetAt(0)->x));
    EXPECT_EQ(back->m_vertices.GetAt(1)->y, -inf);
    // Hit tests on such shapes answer without crashing.
    for (const auto& s : loaded.m_shapes) {
        // The results are ignored; reaching the end of the loop is what counts here.
        s->HitTest(0, 0);
        s->HitTestRect(RECT{0, 0, 10, 10});
    }
}


/// The tail of a file after its last record: bytes put together from tags, lengths and
/// floats.
class Tail {
public:
    // The terminating zero is not written. strlen stops at the first zero byte, so a tag that
    // contains one cannot be written this way.
    Tail& Text(const char* text) {
        m_bytes.insert(m_bytes.end(), text, text + std::strlen(text));
        return *this;
    }
    // The value goes out in the machine's own byte order, which matches the file on a
    // little-endian machine, as in PutInt32.
    Tail& U32(std::uint32_t v) { return Raw(&v, sizeof v); }
    Tail& F32(float v) { return Raw(&v, sizeof v); }
    Tail& Byte(std::uint8_t v) { return Raw(&v, 1); }
    /// A chunk whose length is its payload's.
    Tail& Chunk(const char* tag, const Bytes& payload) {
        // Tag, length, payload, with no padding: the next tag follows directly even after an odd
        // number of bytes. For a length that disagrees with its payload, a test writes Text and
        // U32 itself.
        Text(tag).U32(std::uint32_t(payload.size()));
        m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
        return *this;
    }
    // Writes a width chunk with a correct length: one float gives the tag, the length 4 and four
    // bytes of value, 12 bytes together. The values are not checked, so NaN and numbers out of
    // range can be written on purpose.
    Tail& Widths(std::initializer_list<float> widths) {
        Text("LWID").U32(std::uint32_t(widths.size() * kWidthBytes));
        for (float w : widths) F32(w);
        return *this;
    }
    const Bytes& Get() const { return m_bytes; }

private:
    Tail& Raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
        return *this;
    }
    Bytes m_bytes;
};

// Takes head by value and appends to that copy, so shared constants such as the one-line file stay
// as they are.
Bytes Concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

/// The one-line file with a width of 5: the 65 bytes, then the block.
const Bytes kLineWidth5 = Concat(kOneLine640x480, Tail().Text("ZRVX").Widths({5.0f}).Get());

// With width 1 the file is the plain 65 bytes; changing the same line to 5 adds the block and
// leaves the 65 bytes in front of it untouched. The fixture on disk has to match and to load with
// the width 5.
TEST_F(DocFixture, WidthsAreStoredOnlyWhenSomeShapeNeedsThem) {
    doc.SetCanvas(640, 480);
    const ShapePtr line = MakeShape(SHAPE_LINE, {{10, 10}, {60, 70}});
    doc.InsertShapeAtFront(line);
    EXPECT_EQ(Store(doc), kOneLine640x480);
    line->m_fLineWidth = 5.0f;
    EXPECT_EQ(Store(doc), kLineWidth5);
    EXPECT_EQ(ReadFile(Fixture("line-width-5-640x480.zrv")), kLineWidth5);

    CZarvoDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(Fixture("line-width-5-640x480.zrv").string()));
    ASSERT_EQ(loaded.m_shapes.GetCount(), 1);
    EXPECT_EQ(loaded.m_shapes.GetHead()->m_fLineWidth, 5.0f);
}

// The widths are listed in the order of the file, back to front, which is the reverse of the order
// in the document's list.
struct WidthsCase {
    const char* what;
    std::vector<float> backToFront;
    bool block;  ///< whether the file carries the extension block
};
class WidthRoundTrip : public DocFixture, public ::testing::WithParamInterface<WidthsCase> {};

// A second document with the same shapes at their default width supplies the bytes expected before
// the block, so the test also shows that widths leave no trace in the records themselves.
TEST_P(WidthRoundTrip, ComesBackForEveryShapeInItsPlace) {
    const WidthsCase c = GetParam();
    doc.SetCanvas(640, 480);
    CZarvoDoc plain;
    plain.SetCanvas(640, 480);
    for (std::size_t i = 0; i < c.backToFront.size(); ++i) {
        const float x = float(i) * 10;
        doc.InsertShapeAtFront(MakeShape(SHAPE_POLYLINE, {{x, 0}, {x + 5, 5}, {x, 9}}));
        // The shape just inserted is at the head, so the first width of the table ends up on the
        // shape at the back.
        doc.m_shapes.GetHead()->m_fLineWidth = c.backToFront[i];
        plain.InsertShapeAtFront(MakeShape(SHAPE_POLYLINE, {{x, 0}, {x + 5, 5}, {x, 9}}));
    }
    const Bytes bytes = Store(doc);
    const Bytes records = Store(plain);
    if (c.block) {
        Tail widths;
        // One shape with a width other than 1 is enough to store the widths of all: for four
        // shapes the chunk's length is 4 * 4 = 16.
        widths.Text("ZRVX").Text("LWID").U32(std::uint32_t(c.backToFront.size() * kWidthBytes));
        for (float w : c.backToFront) widths.F32(w);
        EXPECT_EQ(bytes, Concat(records, widths.Get()));
    } else {
        EXPECT_EQ(bytes, records);
    }

    CZarvoDoc loaded;
    ASSERT_TRUE(OpenBytes(loaded, bytes)) << loaded.GetLastError();
    ASSERT_EQ(loaded.m_shapes.GetCount(), int(c.backToFront.size()));
    int fromTheBack = 0;
    // Walks the list from its tail to match the back-to-front order of the table.
    for (auto it = loaded.m_shapes.rbegin(); it != loaded.m_shapes.rend(); ++it, ++fromTheBack)
        EXPECT_EQ(Bits((*it)->m_fLineWidth), Bits(c.backToFront[std::size_t(fromTheBack)])) << fromTheBack;
    // Storing what was loaded gives the same bytes again, with or without the block.
    EXPECT_EQ(Store(loaded), bytes);
}
// The neighbours of 1 and 5 in float show that the test for the default width is exact and that no
// rounding happens on the way: the value just above 1 already calls for a block.
INSTANTIATE_TEST_SUITE_P(
    Widths, WidthRoundTrip,
    ::testing::Values(WidthsCase{"all_one", {1.0f, 1.0f, 1.0f}, false},
                      WidthsCase{"only_the_back", {2.5f, 1.0f, 1.0f}, true},
                      WidthsCase{"only_the_front", {1.0f, 1.0f, 5.0f}, true},
                      WidthsCase{"each_its_own", {1.5f, 3.0f, 4.75f, 1.0f}, true},
                      WidthsCase{"just_above_one", {std::nextafter(1.0f, 2.0f)}, true},
                      WidthsCase{"just_below_five", {std::nextafter(5.0f, 0.0f)}, true}),
    [](const auto& info) { return std::string(info.param.what); });

// The writer brings a width into the range the reader accepts, so a saved drawing can be opened
// again. Numbers below 1 become 1 and numbers above 5 become 5, but an infinite width becomes 1
// like NaN, not 5.
TEST_F(DocFixture, WidthsTheReaderWouldRefuseAreStoredAsTheNearestItTakes) {
    doc.SetCanvas(640, 480);
    const std::vector<std::pair<float, float>> widths = {
        {std::numeric_limits<float>::quiet_NaN(), 1.0f}, {std::numeric_limits<float>::infinity(), 1.0f},
        {0.25f, 1.0f}, {9.0f, 5.0f}, {3.0f, 3.0f}};
    for (const auto& [held, stored] : widths) {
        // Inserting at the back keeps the list in the order of the table, so index i means the
        // same in both.
        doc.InsertShapeAtBack(MakeShape(SHAPE_LINE, {{0, 0}, {9, 9}}));
        doc.m_shapes.GetTail()->m_fLineWidth = held;
    }
    CZarvoDoc loaded;
    ASSERT_TRUE(OpenBytes(loaded, Store(doc))) << loaded.GetLastError();
    ASSERT_EQ(loaded.m_shapes.GetCount(), int(widths.size()));
    for (std::size_t i = 0; i < widths.size(); ++i)
        EXPECT_EQ(loaded.m_shapes.GetAt(int(i))->m_fLineWidth, widths[i].second) << i;
}

/// What follows the one-line file's record, and what the reader makes of it.
struct ExtensionCase {
    // The tail is appended to the 65-byte file, which holds one record; a correct width chunk
    // therefore has a length of 4.
    const char* what;
    Bytes tail;
    const char* problem;  ///< empty: the file loads
    float width;          ///< the line's width when it loads
};
class ExtensionBlock : public DocFixture, public ::testing::WithParamInterface<ExtensionCase> {};

// Either the file loads with the expected width and one loaded notice, or it is refused with one
// message and nothing is kept. Damage in the block costs the whole drawing, even though the
// records before it were complete.
TEST_P(ExtensionBlock, IsReadOrRefusedWhole) {
    const ExtensionCase c = GetParam();
    const bool opened = OpenBytes(doc, Concat(kOneLine640x480, c.tail), "block.zrv");
    if (std::string(c.problem).empty()) {
        ASSERT_TRUE(opened) << doc.GetLastError();
        EXPECT_TRUE(Shown().empty());
        ASSERT_EQ(doc.m_shapes.GetCount(), 1);
        EXPECT_EQ(doc.m_shapes.GetHead()->m_fLineWidth, c.width);
        EXPECT_EQ(Posted(), std::vector<unsigned>{WM_DOC_LOADED});
        return;
    }
    EXPECT_FALSE(opened);
    EXPECT_EQ(Shown(), std::vector<std::string>{std::string("Cannot open \"block.zrv\": ") + c.problem + "."});
    EXPECT_EQ(doc.GetLastError(), Shown().at(0));
    ExpectNothingKept(doc);
}
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// Trailing bytes that do not start with the exact mark are ignored; after the mark the block has
// to be well formed to its end. Unknown tags are skipped by their length, and a tag has to match
// in all four bytes. Unprintable tag bytes appear as \x escapes in messages. A second width chunk
// is refused before its values are looked at, as the case with -3 shows. The width column has no
// meaning for cases that are refused.
INSTANTIATE_TEST_SUITE_P(
    Forms, ExtensionBlock,
    ::testing::Values(
        ExtensionCase{"no_tail", {}, "", 1.0f},
        ExtensionCase{"other_trailing_bytes", Tail().Text("hello").Widths({5.0f}).Get(), "", 1.0f},
        ExtensionCase{"part_of_the_mark", Tail().Text("ZRV").Get(), "", 1.0f},
        ExtensionCase{"mark_in_lower_case", Tail().Text("zrvx").Widths({5.0f}).Get(), "", 1.0f},
        ExtensionCase{"mark_without_chunks", Tail().Text("ZRVX").Get(), "", 1.0f},
        ExtensionCase{"widths", Tail().Text("ZRVX").Widths({2.5f}).Get(), "", 2.5f},
        ExtensionCase{"lowest_width", Tail().Text("ZRVX").Widths({1.0f}).Get(), "", 1.0f},
        ExtensionCase{"highest_width", Tail().Text("ZRVX").Widths({5.0f}).Get(), "", 5.0f},
        ExtensionCase{"unknown_chunks_around_the_widths",
                      Tail().Text("ZRVX").Chunk("NOTE", {1, 2, 3}).Widths({3.0f}).Chunk("ZZZZ", {}).Get(), "", 3.0f},
        ExtensionCase{"unknown_chunk_alone", Tail().Text("ZRVX").Chunk("LWI\x01", {0, 0, 0xA0, 0x40}).Get(), "",
                      1.0f},
        ExtensionCase{"chunk_header_cut", Tail().Text("ZRVX").Text("LWID").Byte(4).Get(),
                      "the extension block ends inside a chunk header", 0.0f},
        ExtensionCase{"tag_only", Tail().Text("ZRVX").Widths({2.0f}).Text("NOTE").Get(),
                      "the extension block ends inside a chunk header", 0.0f},
        ExtensionCase{"widths_cut", Tail().Text("ZRVX").Text("LWID").U32(4).Byte(0).Byte(0).Get(),
                      "the extension chunk \"LWID\" announces 4 bytes but only 2 remain", 0.0f},
        ExtensionCase{"unknown_chunk_past_the_end", Tail().Text("ZRVX").Text("NOTE").U32(100).Text("abc").Get(),
                      "the extension chunk \"NOTE\" announces 100 bytes but only 3 remain", 0.0f},
        ExtensionCase{"huge_length_odd_tag", Tail().Text("ZRVX").Text("\x01Q\x7F").Byte(0xFF).U32(0xFFFFFFFFu).Get(),
                      "the extension chunk \"\\x01Q\\x7F\\xFF\" announces 4294967295 bytes but only 0 remain", 0.0f},
        ExtensionCase{"widths_for_two_shapes", Tail().Text("ZRVX").Widths({2.0f, 3.0f}).Get(),
                      "the line width chunk holds 8 bytes, not 4 (4 per shape record)", 0.0f},
        ExtensionCase{"no_widths", Tail().Text("ZRVX").Chunk("LWID", {}).Get(),
                      "the line width chunk holds 0 bytes, not 4 (4 per shape record)", 0.0f},
        ExtensionCase{"half_a_width", Tail().Text("ZRVX").Chunk("LWID", {0, 0}).Get(),
                      "the line width chunk holds 2 bytes, not 4 (4 per shape record)", 0.0f},
        ExtensionCase{"width_nan", Tail().Text("ZRVX").Widths({kNaN}).Get(),
                      "the line width of shape record 1 is nan, outside 1 to 5", 0.0f},
        ExtensionCase{"width_infinite", Tail().Text("ZRVX").Widths({kInf}).Get(),
                      "the line width of shape record 1 is inf, outside 1 to 5", 0.0f},
        ExtensionCase{"width_minus_infinite", Tail().Text("ZRVX").Widths({-kInf}).Get(),
                      "the line width of shape record 1 is -inf, outside 1 to 5", 0.0f},
        ExtensionCase{"width_zero", Tail().Text("ZRVX").Widths({0.0f}).Get(),
                      "the line width of shape record 1 is 0, outside 1 to 5", 0.0f},
        ExtensionCase{"width_below_one", Tail().Text("ZRVX").Widths({0.5f}).Get(),
                      "the line width of shape record 1 is 0.5, outside 1 to 5", 0.0f},
        ExtensionCase{"width_above_five", Tail().Text("ZRVX").Widths({5.5f}).Get(),
                      "the line width of shape record 1 is 5.5, outside 1 to 5", 0.0f},
        ExtensionCase{"bad_width_after_good_chunk", Tail().Text("ZRVX").Widths({2.0f}).Widths({-3.0f}).Get(),
                      "the extension block holds a second line width chunk", 0.0f},
        ExtensionCase{"two_width_chunks", Tail().Text("ZRVX").Widths({2.0f}).Chunk("NOTe", {1}).Widths({3.0f}).Get(),
                      "the extension block holds a second line width chunk", 0.0f}),
    [](const auto& info) { return std::string(info.param.what); });

/// Unknown chunks after the one-line file's record: which a save writes back, and whether
/// the load says that data of a later version is dropped.
struct UnknownChunkCase {
    // The fourth byte of the tag decides: a lower-case letter, as in NOTe, keeps the chunk for the
    // next save, while a capital, as in NOTE, or a byte that is not a letter drops it.
    const char* what;
    Bytes tail;
    Bytes saved;  ///< the block as a save writes it; empty: no block
    bool dropped;
};
class UnknownChunks : public DocFixture, public ::testing::WithParamInterface<UnknownChunkCase> {};

// Opening shows no box in either case; dropped chunks are mentioned in the document's load notice.
// A save writes the known chunks first and the kept ones after them, in the order they were read.
TEST_P(UnknownChunks, SafeToCopyComeBackAfterTheKnownOnesAndTheRestAreSaidToBeDropped) {
    const UnknownChunkCase& c = GetParam();
    ASSERT_TRUE(OpenBytes(doc, Concat(kOneLine640x480, c.tail), "later.zrv")) << doc.GetLastError();
    EXPECT_TRUE(Shown().empty());
    const bool said = doc.m_strLoadNotice.find("later version") != std::string::npos;
    EXPECT_EQ(said, c.dropped) << doc.m_strLoadNotice;
    EXPECT_EQ(Store(doc), Concat(kOneLine640x480, c.saved));
    // What was kept survives the next round trip as well.
    CZarvoDoc again;
    ASSERT_TRUE(OpenBytes(again, Store(doc))) << again.GetLastError();
    // The dropped chunks were left out of the stored bytes, so the second load has nothing to
    // report.
    EXPECT_EQ(again.m_strLoadNotice, "");
    EXPECT_EQ(Store(again), Store(doc));
}
// When each chunk was dropped and the width is 1, no block is written at all, not even the mark.
// Lengths of 0, 1, 2 and 3 bytes show that payloads are copied without padding.
INSTANTIATE_TEST_SUITE_P(
    Tags, UnknownChunks,
    ::testing::Values(
        UnknownChunkCase{"safe_alone", Tail().Text("ZRVX").Chunk("NOTe", {1, 2, 3}).Get(),
                         Tail().Text("ZRVX").Chunk("NOTe", {1, 2, 3}).Get(), false},
        UnknownChunkCase{"safe_empty", Tail().Text("ZRVX").Chunk("abcd", {}).Get(),
                         Tail().Text("ZRVX").Chunk("abcd", {}).Get(), false},
        UnknownChunkCase{"safe_before_widths_goes_after_them",
                         Tail().Text("ZRVX").Chunk("NOTe", {9}).Widths({2.0f}).Chunk("TAGz", {7, 7}).Get(),
                         Tail().Text("ZRVX").Widths({2.0f}).Chunk("NOTe", {9}).Chunk("TAGz", {7, 7}).Get(), false},
        UnknownChunkCase{"unsafe_dropped", Tail().Text("ZRVX").Chunk("NOTE", {1, 2, 3}).Get(), {}, true},
        UnknownChunkCase{"unsafe_with_widths", Tail().Text("ZRVX").Chunk("SHPX", {1}).Widths({3.0f}).Get(),
                         Tail().Text("ZRVX").Widths({3.0f}).Get(), true},
        UnknownChunkCase{"fourth_byte_not_a_letter", Tail().Text("ZRVX").Chunk("LWI\x01", {0, 0}).Get(), {}, true},
        UnknownChunkCase{"safe_and_unsafe",
                         Tail().Text("ZRVX").Chunk("keep", {5}).Chunk("DROP", {6}).Get(),
                         Tail().Text("ZRVX").Chunk("keep", {5}).Get(), true}),
    [](const auto& info) { return std::string(info.param.what); });

// Two of the three shapes have a coordinate that is not finite, the polygon a NaN and the front
// line an infinity. They are counted per shape, reported in the load notice without a box, and
// stored again byte for byte.
TEST_F(DocFixture, ShapesThatCannotBeDrawnAreCountedOnceAndKeptAsTheyAre) {
    doc.SetCanvas(640, 480);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    doc.InsertShapeAtFront(MakeShape(SHAPE_POLYGON, {{1, 1}, {nan, 5}, {9, 9}}));
    doc.InsertShapeAtFront(MakeShape(SHAPE_LINE, {{0, 0}, {10, 10}}));
    doc.InsertShapeAtFront(MakeShape(SHAPE_LINE, {{0, -std::numeric_limits<float>::infinity()}, {10, 10}}));
    const Bytes bytes = Store(doc);

    CZarvoDoc loaded;
    ASSERT_TRUE(OpenBytes(loaded, bytes)) << loaded.GetLastError();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(loaded.m_strLoadNotice, "2 shapes cannot be drawn: a coordinate is not a finite number.");
    ASSERT_EQ(loaded.m_shapes.GetCount(), 3);
    EXPECT_EQ(Store(loaded), bytes);
    // A shape that can be drawn has a region and one that cannot has none; the two answers must
    // not part after a load.
    for (const ShapePtr& shape : loaded.m_shapes) EXPECT_EQ(shape->IsDrawable(), shape->HasRegion());
}

// The same rules as in the table of blocks, applied to files kept on disk, so a change of the
// format that the tests followed by changing their own writer would still be caught here.
TEST_F(DocFixture, FixturesWithABlock) {
    struct Case {
        const char* file;
        const char* problem;  ///< empty: loads, with `width` for the line
        float width;
    };
    const Case cases[] = {
        {"line-width-5-640x480.zrv", "", 5.0f},
        {"unknown-chunk-before-widths.zrv", "", 3.0f},
        {"widths-chunk-past-the-end.zrv", "the extension chunk \"LWID\" announces 4 bytes but only 2 remain", 0.0f},
        {"width-nan.zrv", "the line width of shape record 1 is nan, outside 1 to 5", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        services.messageBox.shown.clear();
        ResetFrame();
        // Made anew for each file, so the last error and the shapes belong to this load.
        CZarvoDoc loaded;
        const bool opened = loaded.OnOpenDocument(Fixture(c.file).string());
        if (std::string(c.problem).empty()) {
            ASSERT_TRUE(opened) << loaded.GetLastError();
            ASSERT_EQ(loaded.m_shapes.GetCount(), 1);
            EXPECT_EQ(loaded.m_shapes.GetHead()->m_fLineWidth, c.width);
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_EQ(loaded.GetLastError(), std::string("Cannot open \"") + c.file + "\": " + c.problem + ".");
        EXPECT_TRUE(loaded.m_shapes.IsEmpty());
    }
}

TEST_F(DocFixture, WidthsFollowTheRecordsPastAnUnknownKind) {
    // Record 1 is an unknown kind code alone, record 2 the line: the second width is the line's.
    Bytes bytes = UnknownKindsThenLine(1, 7);
    // The header announces two records, so the chunk needs 2 * 4 = 8 bytes even though one shape
    // comes out. The width 4 belongs to the skipped record and 2 to the line. A bad width refuses
    // the file even when it belongs to a skipped record.
    for (const auto& [widths, problem] : std::vector<std::pair<Bytes, std::string>>{
             {Tail().Text("ZRVX").Widths({4.0f, 2.0f}).Get(), ""},
             {Tail().Text("ZRVX").Widths({2.0f}).Get(), "the line width chunk holds 4 bytes, not 8 (4 per shape record)"},
             {Tail().Text("ZRVX").Widths({kNaN, 2.0f}).Get(), "the line width of shape record 1 is nan, outside 1 to 5"}}) {
        SCOPED_TRACE(problem);
        services.messageBox.shown.clear();
        ResetFrame();
        CZarvoDoc loaded;
        // This document gets a question of its own that says yes without showing a box, so no
        // scripted answer is needed.
        loaded.SetGoOnQuestion([](const std::string&) { return true; });
        const bool opened = OpenBytes(loaded, Concat(bytes, widths), "skipped.zrv");
        if (problem.empty()) {
            ASSERT_TRUE(opened) << loaded.GetLastError();
            ASSERT_EQ(loaded.m_shapes.GetCount(), 1);
            EXPECT_EQ(loaded.m_shapes.GetHead()->m_fLineWidth, 2.0f);
            continue;
        }
        EXPECT_FALSE(opened);
        EXPECT_EQ(loaded.GetLastError(), "Cannot open \"skipped.zrv\": " + problem + ".");
        ExpectNothingKept(loaded);
    }
}

// The grid chunk: spacing (uint32) and flags (bit 0 shown, bit 1 snap).
Bytes GridPayload(std::uint32_t spacing, std::uint8_t flags) {
    // Four bytes of spacing and one of flags make a payload of 5 bytes. The spacing is unsigned
    // here so that tests can write values no grid would hold.
    Tail t;
    t.U32(spacing).Byte(flags);
    return t.Get();
}

// Sets the fields directly and checks nothing, so a test can make grids with a spacing such as 0.
CDrawingGrid Grid(std::int32_t spacing, bool shown, bool snap) {
    CDrawingGrid grid;
    grid.m_nSpacing = spacing;
    grid.m_bShown = shown;
    grid.m_bSnap = snap;
    return grid;
}

// A grid to set, the width of the one line, and the bytes both together should add to the plain
// file.
struct GridFileCase {
    const char* what;
    CDrawingGrid grid;
    float lineWidth;
    Bytes wantTail;  ///< after the one-line file's record
};
class GridRoundTrip : public DocFixture, public ::testing::WithParamInterface<GridFileCase> {};

// The expected tail is compared first, then read back. Loading a grid must leave the modified flag
// clear, although setting a different one on an open drawing raises it.
TEST_P(GridRoundTrip, IsStoredOnlyWhenSetAndComesBack) {
    const GridFileCase& c = GetParam();
    doc.SetCanvas(640, 480);
    doc.InsertShapeAtFront(MakeShape(SHAPE_LINE, {{10, 10}, {60, 70}}));
    doc.m_shapes.GetHead()->m_fLineWidth = c.lineWidth;
    doc.SetGrid(c.grid);
    const Bytes bytes = Store(doc);
    EXPECT_EQ(bytes, Concat(kOneLine640x480, c.wantTail));

    CZarvoDoc loaded;
    ASSERT_TRUE(OpenBytes(loaded, bytes)) << loaded.GetLastError();
    EXPECT_TRUE(loaded.GetGrid() == c.grid);
    EXPECT_FALSE(loaded.IsModified());
    ASSERT_EQ(loaded.m_shapes.GetCount(), 1);
    EXPECT_EQ(loaded.m_shapes.GetHead()->m_fLineWidth, c.lineWidth);
    EXPECT_EQ(Store(loaded), bytes);
}

// A grid equal to the default adds no bytes. Showing it at the default spacing is enough to store
// it, and so is a different spacing on a hidden grid. Shown counts 1 and snapping 2, so both
// together give 3. The grid chunk comes after the widths.
INSTANTIATE_TEST_SUITE_P(
    Grids, GridRoundTrip,
    ::testing::Values(
        GridFileCase{"untouched_adds_nothing", CDrawingGrid{}, 1.0f, {}},
        GridFileCase{"shown", Grid(kDefaultGridSpacing, true, false), 1.0f,
                     Tail().Text("ZRVX").Chunk("GRDs", GridPayload(20, 1)).Get()},
        GridFileCase{"snapping_at_37", Grid(37, false, true), 1.0f,
                     Tail().Text("ZRVX").Chunk("GRDs", GridPayload(37, 2)).Get()},
        GridFileCase{"hidden_but_spaced", Grid(kMaxGridSpacing, false, false), 1.0f,
                     Tail().Text("ZRVX").Chunk("GRDs", GridPayload(1024, 0)).Get()},
        GridFileCase{"with_widths", Grid(kMinGridSpacing, true, true), 3.0f,
                     Tail().Text("ZRVX").Widths({3.0f}).Chunk("GRDs", GridPayload(2, 3)).Get()}),
    [](const auto& info) { return std::string(info.param.what); });

// The drawing itself is the one-line file; what differs is the tail and the grid that should come
// out of it.
struct GridReadCase {
    const char* what;
    Bytes tail;
    CDrawingGrid want;
};
class GridChunk : public DocFixture, public ::testing::WithParamInterface<GridReadCase> {};

// A grid the reader cannot take costs the grid, never the drawing.
TEST_P(GridChunk, OpensTheDrawingWithWhatGridItCan) {
    // No box appears and the line is there in each case. A complete chunk whose contents make no
    // sense leaves the default grid in place.
    const GridReadCase& c = GetParam();
    ASSERT_TRUE(OpenBytes(doc, Concat(kOneLine640x480, c.tail))) << doc.GetLastError();
    EXPECT_TRUE(doc.GetGrid() == c.want) << doc.GetGrid().m_nSpacing;
    EXPECT_EQ(doc.m_shapes.GetCount(), 1);
    EXPECT_TRUE(Shown().empty());
}

// A longer payload is read by its first 5 bytes. Of the flags 0xF5, which is 1111 0101 in binary,
// bit 0 is set and bit 1 clear, so the grid is shown and does not snap. Spacings of 1 and 1025 lie
// just outside the range of 2 to 1024, and 0xFFFFFFEC would be -20 if taken as a signed number.
INSTANTIATE_TEST_SUITE_P(
    Reads, GridChunk,
    ::testing::Values(
        GridReadCase{"before_the_widths",
                     Tail().Text("ZRVX").Chunk("GRDs", GridPayload(50, 3)).Widths({2.0f}).Get(), Grid(50, true, true)},
        GridReadCase{"longer_from_a_later_version",
                     Tail().Text("ZRVX").Chunk("GRDs", Concat(GridPayload(40, 1), {9, 9, 9})).Get(),
                     Grid(40, true, false)},
        GridReadCase{"unknown_flags_ignored", Tail().Text("ZRVX").Chunk("GRDs", GridPayload(40, 0xF5)).Get(),
                     Grid(40, true, false)},
        GridReadCase{"too_short", Tail().Text("ZRVX").Chunk("GRDs", {40, 0, 0}).Get(), CDrawingGrid{}},
        GridReadCase{"spacing_zero", Tail().Text("ZRVX").Chunk("GRDs", GridPayload(0, 1)).Get(), CDrawingGrid{}},
        GridReadCase{"spacing_one", Tail().Text("ZRVX").Chunk("GRDs", GridPayload(1, 1)).Get(), CDrawingGrid{}},
        GridReadCase{"spacing_too_large", Tail().Text("ZRVX").Chunk("GRDs", GridPayload(1025, 1)).Get(),
                     CDrawingGrid{}},
        GridReadCase{"spacing_negative_as_int", Tail().Text("ZRVX").Chunk("GRDs", GridPayload(0xFFFFFFECu, 1)).Get(),
                     CDrawingGrid{}}),
    [](const auto& info) { return std::string(info.param.what); });

// The chunk announces 5 bytes and the file ends after 4, so the block itself is broken and the
// file is refused. A chunk that is complete but holds too few bytes for a grid is a different
// matter and still lets the drawing open.
TEST_F(DocFixture, AGridChunkCutShortIsRefusedLikeAnyChunk) {
    const Bytes tail = Tail().Text("ZRVX").Text("GRDs").U32(5).U32(20).Get();
    EXPECT_FALSE(OpenBytes(doc, Concat(kOneLine640x480, tail), "cut.zrv"));
    EXPECT_EQ(doc.GetLastError(),
              "Cannot open \"cut.zrv\": the extension chunk \"GRDs\" announces 5 bytes but only 4 remain.");
}

// Both chunks are good by themselves; having two is what refuses the file, since nothing says
// which of them counts.
TEST_F(DocFixture, ASecondGridChunkIsRefusedLikeASecondWidthChunk) {
    const Bytes tail =
        Tail().Text("ZRVX").Chunk("GRDs", GridPayload(20, 1)).Chunk("GRDs", GridPayload(40, 1)).Get();
    EXPECT_FALSE(OpenBytes(doc, Concat(kOneLine640x480, tail), "two.zrv"));
    EXPECT_EQ(doc.GetLastError(), "Cannot open \"two.zrv\": the extension block holds a second grid chunk.");
}

// The grid is read as the grid, not kept as a chunk of unknown meaning beside it.
TEST_F(DocFixture, TheGridIsNotKeptTwiceBesideUnknownChunks) {
    // The unknown chunk comes first in the file and is kept because its tag ends in a lower-case
    // letter. On saving, the grid goes before it, and a grid chunk kept as unknown as well would
    // show up as extra bytes.
    const Bytes tail = Tail().Text("ZRVX").Chunk("abcd", {1, 2}).Chunk("GRDs", GridPayload(40, 1)).Get();
    ASSERT_TRUE(OpenBytes(doc, Concat(kOneLine640x480, tail))) << doc.GetLastError();
    EXPECT_EQ(doc.GetGrid().m_nSpacing, 40);
    EXPECT_EQ(Store(doc),
              Concat(kOneLine640x480,
                     Tail().Text("ZRVX").Chunk("GRDs", GridPayload(40, 1)).Chunk("abcd", {1, 2}).Get()));
}

TEST_F(DocFixture, ChangingTheGridModifiesTheDrawingUntilSaved) {
    ASSERT_TRUE(OpenBytes(doc, kOneLine640x480, "grid.zrv"));
    // Setting the grid the document already has is no change and must not raise the flag.
    doc.SetGrid(doc.GetGrid());
    EXPECT_FALSE(doc.IsModified());
    doc.SetGrid(Grid(30, true, false));
    EXPECT_TRUE(doc.IsModified());
    // A history going back to its clean point does not hide the change.
    const int history = 0;
    // The address of the local serves as the key that tells one history from another. Moving away
    // and back makes the history clean again, but the grid was changed outside it, so the document
    // stays modified until it is saved.
    doc.SetHistoryAway(&history, true);
    doc.SetHistoryAway(&history, false);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.OnSaveDocument((dir / "grid.zrv").string()));
    EXPECT_FALSE(doc.IsModified());
}

// A coordinate v and the grid line it should move to; with snapping off the coordinate should come
// back as it is.
struct SnapCase {
    std::int32_t spacing;
    bool snap;
    std::int32_t v, want;
};
class GridSnap : public ::testing::TestWithParam<SnapCase> {};

// The grid is hidden in these cases, so snapping does not depend on the grid being shown.
TEST_P(GridSnap, GoesToTheNearestLine) {
    const SnapCase c = GetParam();
    EXPECT_EQ(Grid(c.spacing, false, c.snap).Snap(c.v), c.want);
}

// A value halfway between two lines goes to the higher one: at spacing 20, 10 becomes 20 and -10
// becomes 0, while -11 becomes -20. At spacing 7, 2047 goes to 292 * 7 = 2044. A spacing of 0
// returns the value unchanged. For the largest int32 the nearest multiple of 1024 would be one
// more than the type can hold, so the result stays at the largest value.
INSTANTIATE_TEST_SUITE_P(Values, GridSnap,
                         ::testing::Values(SnapCase{20, true, 0, 0}, SnapCase{20, true, 9, 0}, SnapCase{20, true, 10, 20},
                                           SnapCase{20, true, 29, 20}, SnapCase{20, true, -9, 0},
                                           SnapCase{20, true, -11, -20}, SnapCase{20, true, -10, 0},
                                           SnapCase{7, true, 2047, 2044}, SnapCase{20, false, 9, 9},
                                           SnapCase{0, true, 9, 9},
                                           SnapCase{1024, true, std::numeric_limits<std::int32_t>::max(),
                                                    std::numeric_limits<std::int32_t>::max()}));

// A shape's anchor, the distance it is dragged, and the distance it should be moved so that the
// anchor lands on a grid line.
struct OffsetCase {
    float anchor;
    std::int32_t offset, want;
};
class GridSnapOffset : public ::testing::TestWithParam<OffsetCase> {};

// The offset is corrected, not the anchor, so a whole selection can be moved by one amount and
// keep its layout.
TEST_P(GridSnapOffset, TakesTheAnchorOntoALine) {
    const OffsetCase c = GetParam();
    EXPECT_EQ(Grid(20, false, true).SnapOffset(c.anchor, c.offset), c.want);
}

INSTANTIATE_TEST_SUITE_P(Values, GridSnapOffset,
                         ::testing::Values(OffsetCase{103.0f, 41, 37}, OffsetCase{103.0f, 0, -3},
                                           OffsetCase{100.0f, 7, 0}, OffsetCase{100.0f, -11, -20},
                                           OffsetCase{10.5f, 0, 10}, OffsetCase{std::nanf(""), 5, 5}));

// The second call finds the shape gone, returns false and sends nothing. In the notice a removed
// shape had a box before and has none after, which tells a view what to repaint.
TEST_F(DocFixture, RemoveShapeTellsOnlyRealRemovals) {
    const ShapePtr line = MakeShape(SHAPE_LINE, {{0, 0}, {1, 1}});
    doc.InsertShapeAtFront(line);
    std::vector<CDocNotice> heard;
    doc.Changed().Connect([&heard](const CDocNotice& n) { heard.push_back(n); });
    // The local pointer keeps the shape alive after its removal, so its address can still be
    // compared below.
    EXPECT_TRUE(doc.RemoveShape(line.get()));
    EXPECT_FALSE(doc.RemoveShape(line.get()));
    EXPECT_TRUE(doc.m_shapes.IsEmpty());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].what, unsigned(DOC_SHAPES_REMOVED));
    ASSERT_EQ(heard[0].shapes.size(), 1u);
    EXPECT_EQ(heard[0].shapes[0].shape, line.get());
    EXPECT_TRUE(heard[0].shapes[0].hadBox);
    EXPECT_FALSE(heard[0].shapes[0].hasBox);
}

}  // namespace

namespace {

// Each mutator changes the drawing and sends one notice that says what it changed; a
// call that changes nothing says nothing.
struct MutatorCase {
    const char* name;
    // The action receives the document and three shapes: 0 and 1 are in the drawing already, 2 is
    // not yet.
    std::function<void(CZarvoDoc&, const std::vector<ShapePtr>&)> act;
    unsigned what;          ///< 0: no notice at all
    std::size_t shapes;     ///< shapes the notice names
    bool hadBox, hasBox;    ///< boxes before and after, for each named shape
    std::vector<int> order; ///< the stack afterwards, by index into the two placed shapes (2: a new one)
};

class Mutators : public ::testing::TestWithParam<MutatorCase> {};

// Each case gets a fresh document, runs one call and checks three things: the number of notices,
// what the notice says, and the order of the shapes afterwards. The order is checked for the calls
// without a notice as well, since they must leave it alone.
TEST_P(Mutators, SendOneNoticeOfWhatChanged) {
    const MutatorCase& c = GetParam();
    CZarvoDoc doc;
    doc.SetCanvas(100, 100);
    const std::vector<ShapePtr> placed{MakeShape(SHAPE_LINE, {{1, 1}, {5, 5}}), MakeShape(SHAPE_RECTANGLE, {{10, 10}, {20, 30}}),
                                       MakeShape(SHAPE_LINE, {{40, 40}, {50, 60}})};
    // The shapes go in as a group and keep their order, so shape 0 is at the front. The listener
    // is connected after this, which keeps the notices of the setup out of the list.
    doc.InsertShapesAtFront({placed[0], placed[1]});
    std::vector<CDocNotice> heard;
    doc.Changed().Connect([&heard](const CDocNotice& n) { heard.push_back(n); });
    c.act(doc, placed);
    if (c.what == 0) {
        EXPECT_TRUE(heard.empty());
    } else {
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].what, c.what);
        ASSERT_EQ(heard[0].shapes.size(), c.shapes);
        for (const CShapeBox& box : heard[0].shapes) {
            EXPECT_EQ(box.hadBox, c.hadBox);
            EXPECT_EQ(box.hasBox, c.hasBox);
            if (box.hasBox) {
                // The box after the change has to match the bounds the shape holds now, so the
                // notice cannot be sent with values from before the bounds were updated.
                EXPECT_EQ(box.afterMin, box.shape->m_ptBoundsMin);
                EXPECT_EQ(box.afterMax, box.shape->m_ptBoundsMax);
            }
        }
    }
    std::vector<int> order;
    // Turns each shape into its index in placed. A shape that is not among them would give 3,
    // which no expected order contains.
    for (const ShapePtr& s : doc.m_shapes)
        order.push_back(int(std::find(placed.begin(), placed.end(), s) - placed.begin()));
    EXPECT_EQ(order, c.order);
}

// Remove is given one shape that is in the drawing and one that is not, and names just the first.
// InsertShapes takes pairs of a shape and its place counted from the front, so place 1 gives the
// order 0, 2, 1. Changes of order, background or canvas name no shapes.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mutators,
    ::testing::Values(
        MutatorCase{"InsertAtFront", [](CZarvoDoc& d, const auto& p) { d.InsertShapeAtFront(p[2]); }, DOC_SHAPES_ADDED, 1,
                    false, true, {2, 0, 1}},
        MutatorCase{"InsertAtBack", [](CZarvoDoc& d, const auto& p) { d.InsertShapeAtBack(p[2]); }, DOC_SHAPES_ADDED, 1,
                    false, true, {0, 1, 2}},
        MutatorCase{"InsertAtAPlace", [](CZarvoDoc& d, const auto& p) { d.InsertShapes({{p[2], 1}}); },
                    DOC_SHAPES_ADDED, 1, false, true, {0, 2, 1}},
        MutatorCase{"InsertWhatIsThereAlready", [](CZarvoDoc& d, const auto& p) { d.InsertShapes({{p[1], 0}}); }, 0, 0,
                    false, false, {0, 1}},
        MutatorCase{"Remove", [](CZarvoDoc& d, const auto& p) { d.RemoveShapes({p[0], p[2]}); }, DOC_SHAPES_REMOVED, 1,
                    true, false, {1}},
        MutatorCase{"RemoveWhatIsNotThere", [](CZarvoDoc& d, const auto& p) { d.RemoveShapes({p[2]}); }, 0, 0, false,
                    false, {0, 1}},
        MutatorCase{"Reorder", [](CZarvoDoc& d, const auto& p) { d.SetOrder({p[1], p[0]}); }, DOC_ORDER_CHANGED, 0,
                    false, false, {1, 0}},
        MutatorCase{"ReorderAsItIs", [](CZarvoDoc& d, const auto& p) { d.SetOrder({p[0], p[1]}); }, 0, 0, false, false,
                    {0, 1}},
        MutatorCase{"ReplaceAState",
                    [](CZarvoDoc& d, const auto& p) {
                        // The geometry of the third shape is put on the second. The shape keeps
                        // its identity and its place in the stack; what changes is its state.
                        CShapeState moved = CShapeState::Geometry(*p[2]);
                        d.SetShapeStates({p[1]}, {moved});
                    },
                    DOC_SHAPES_CHANGED, 1, true, true, {0, 1}},
        MutatorCase{"Background", [](CZarvoDoc& d, const auto&) { d.SetBackground(0x00123456, false); },
                    DOC_BACKGROUND_CHANGED, 0, false, false, {0, 1}},
        MutatorCase{"BackgroundAsItIs", [](CZarvoDoc& d, const auto&) { d.SetBackground(d.m_crBackground, d.m_bTransparent); },
                    0, 0, false, false, {0, 1}},
        MutatorCase{"Canvas", [](CZarvoDoc& d, const auto&) { d.SetCanvas(200, 50); }, DOC_CANVAS_CHANGED, 0, false,
                    false, {0, 1}}),
    [](const ::testing::TestParamInfo<MutatorCase>& info) { return std::string(info.param.name); });

// Uses plain numbers instead of comparing with the shape's own bounds: the box goes from 10,10 -
// 20,30 to 50,60 - 70,90. A listener needs both to refresh the place the shape left and the place
// it moved to.
TEST(DocumentNotices, ReplacedStateReportsTheBoxBeforeAndAfter) {
    CZarvoDoc doc;
    const ShapePtr rect = MakeShape(SHAPE_RECTANGLE, {{10, 10}, {20, 30}});
    doc.InsertShapeAtFront(rect);
    // The shape the state is taken from is gone after this statement, so the state must not depend
    // on it.
    CShapeState state = CShapeState::Geometry(*MakeShape(SHAPE_RECTANGLE, {{50, 60}, {70, 90}}));
    std::vector<CDocNotice> heard;
    doc.Changed().Connect([&heard](const CDocNotice& n) { heard.push_back(n); });
    doc.SetShapeStates({rect}, {state});
    ASSERT_EQ(heard.size(), 1u);
    ASSERT_EQ(heard[0].shapes.size(), 1u);
    EXPECT_EQ(heard[0].shapes[0].beforeMin, (CPointF{10, 10}));
    EXPECT_EQ(heard[0].shapes[0].beforeMax, (CPointF{20, 30}));
    EXPECT_EQ(heard[0].shapes[0].afterMin, (CPointF{50, 60}));
    EXPECT_EQ(heard[0].shapes[0].afterMax, (CPointF{70, 90}));
}

/// Walks over many shapes go in whichever order the shapes lie in memory; each shape
/// still takes its own state, is taken by its own index, and is named in its place in the
/// notice. Both orders of the same shapes run, so both ways of walking do.
TEST(DocumentNotices, ManyStatesGoEachToItsOwnShapeWhicheverWayTheyLie) {
    // A mix-up between shapes can be seen because each has its own size: polygon i reaches to x =
    // 10 + i and y = 20 + i.
    constexpr int kShapes = 5;
    std::vector<ShapePtr> made;
    for (int i = 0; i < kShapes; ++i)
        made.push_back(MakeShape(SHAPE_POLYGON, {{0, 0}, {float(10 + i), 0}, {0, float(20 + i)}}));
    for (const bool reversed : {false, true}) {
        CZarvoDoc doc;
        std::vector<ShapePtr> shapes = made;
        // The same shapes stay where they are in memory; reversing the list of pointers turns
        // their order in memory against their order in the call.
        if (reversed) std::reverse(shapes.begin(), shapes.end());
        doc.InsertShapesAtFront(shapes);
        // Takes the geometry of all five shapes in one go; each entry is then compared with the
        // state taken from its shape alone.
        const CGeometryStates taken(shapes);
        std::vector<CShapeState> states;
        for (int i = 0; i < kShapes; ++i) {
            EXPECT_EQ(taken.State(std::size_t(i)).vertices, CShapeState::Geometry(*shapes[std::size_t(i)]).vertices)
                << reversed << " " << i;
            const float x = float(100 * i);
            states.push_back(CShapeState::Geometry(*MakeShape(SHAPE_POLYGON, {{x, 5}, {x + 7, 5}, {x, 9}})));
        }
        std::vector<CDocNotice> heard;
        doc.Changed().Connect([&heard](const CDocNotice& n) { heard.push_back(n); });
        std::vector<std::pair<CPointF, CPointF>> was;
        // The old boxes have to be copied before the next call, which overwrites the bounds in the
        // shapes.
        for (const ShapePtr& s : shapes) was.emplace_back(s->m_ptBoundsMin, s->m_ptBoundsMax);
        doc.SetShapeStates(shapes, states);
        ASSERT_EQ(heard.size(), 1u);
        // The second round starts with the shapes as the first one left them. Reversed, the middle
        // shape is given the geometry at x = 200 that it already has, and the notice is still
        // expected to name all five.
        ASSERT_EQ(heard[0].shapes.size(), std::size_t(kShapes));
        for (std::size_t i = 0; i < std::size_t(kShapes); ++i) {
            EXPECT_TRUE(states[i].SameAs(*shapes[i])) << reversed << " " << i;
            const CShapeBox& box = heard[0].shapes[i];
            EXPECT_EQ(box.shape, shapes[i].get()) << reversed << " " << i;
            EXPECT_EQ(box.beforeMin, was[i].first) << reversed << " " << i;
            EXPECT_EQ(box.beforeMax, was[i].second) << reversed << " " << i;
            EXPECT_EQ(box.afterMin, states[i].boundsMin) << reversed << " " << i;
            EXPECT_EQ(box.afterMax, states[i].boundsMax) << reversed << " " << i;
        }
    }
}

/// `count` records of one kind, each with `vertices` vertices spread over a 640 x 480
/// canvas, as a whole file.
Bytes Records(std::int32_t kind, std::int32_t vertices, std::int32_t count, std::int32_t style = FILL_EMPTY) {
    // The record layout is the one the reader expects: 32 bytes from the kind to the vertex count,
    // 8 per vertex and, for an ellipse, 4 more for the segments.
    constexpr std::int32_t kSegments = 64;
    CArchive ar;
    ar.WriteInt32(640);
    ar.WriteInt32(480);
    ar.WriteInt32(count);
    ar.WriteUInt32(0x00FFFFFF);
    ar.WriteByte(1);
    for (std::int32_t record = 0; record < count; ++record) {
        ar.WriteInt32(kind);
        ar.WriteDouble(0.0);
        ar.WriteUInt32(0);
        ar.WriteUInt32(255);
        ar.WriteFloat(3.0f);
        ar.WriteInt32(style);
        ar.WriteInt32(vertices);
        for (std::int32_t i = 0; i < vertices; ++i) {
            // Remainders by 600 and 440 keep the points within the canvas of 640 x 480, and the
            // factors of record and i keep neighbouring shapes and vertices apart.
            ar.WriteFloat(static_cast<float>((record * 7 + i * 13) % 600));
            ar.WriteFloat(static_cast<float>((record * 3 + i * 29) % 440));
        }
        // Without this integer the reader would take the start of the next record for the segment
        // count.
        if (kind == SHAPE_ELLIPSE) ar.WriteInt32(kSegments);
    }
    return ar.Bytes();
}

std::string BudgetRefusal(std::size_t inputBytes) {
    // Shifting by 20 turns bytes into whole MiB and rounds down. The text stops after "for"
    // because callers compare it as a prefix and leave the end of the sentence open.
    return "the shapes would take more memory than the " + std::to_string(LoadMemoryBudget(inputBytes) >> 20) +
           " MiB allowed for ";
}

// A file given by the number of records and of vertices in each, and whether the budget has room
// for it.
struct BudgetCase {
    const char* what;
    std::int32_t kind;
    std::int32_t vertices;
    std::int32_t count;
    bool loads;
};
class MemoryBudget : public DocFixture, public ::testing::WithParamInterface<BudgetCase> {};

// Records that cost far more in memory than on disk are refused by their count (empty
// ones) or as their vertices arrive (one-vertex ones), naming the limit; drawings whose
// memory stays near their size load.
TEST_P(MemoryBudget, RefusesWhatWouldOutgrowItsInputAndLoadsTheRest) {
    // The expected limit is worked out from the size of the file by the same function the loader's
    // budget is named after, so the test follows a change of the constants. What stays fixed is
    // which of the files load.
    const BudgetCase c = GetParam();
    const Bytes bytes = Records(c.kind, c.vertices, c.count);
    const bool opened = OpenBytes(doc, bytes, "budget.zrv");
    if (c.loads) {
        ASSERT_TRUE(opened) << (Shown().empty() ? "" : Shown().front());
        EXPECT_EQ(doc.m_shapes.GetCount(), c.count);
        return;
    }
    // Nothing may remain of the shapes that were read before the limit was reached.
    EXPECT_FALSE(opened);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown().front().rfind("Cannot open \"budget.zrv\": " + BudgetRefusal(bytes.size()), 0), 0u)
        << Shown().front();
    ExpectNothingKept(doc);
}

// Size on disk does not decide. At 32 bytes a record, 2400000 empty polylines take about 77 MB and
// are refused; a million rectangles at 64 bytes take 64 MB and load. 300000 empty polylines are
// the same kind of record as the refused ones, but few enough to fit.
INSTANTIATE_TEST_SUITE_P(
    Inputs, MemoryBudget,
    ::testing::Values(BudgetCase{"empty_polylines", SHAPE_POLYLINE, 0, 2400000, false},
                      BudgetCase{"one_vertex_polylines", SHAPE_POLYLINE, 1, 2000000, false},
                      BudgetCase{"many_empty_polylines_in_the_allowance", SHAPE_POLYLINE, 0, 300000, true},
                      BudgetCase{"many_rectangles", SHAPE_RECTANGLE, 4, 1000000, true},
                      BudgetCase{"many_lines", SHAPE_LINE, 2, 1000000, true},
                      BudgetCase{"long_polygons", SHAPE_POLYGON, 1000, 2000, true}),
    [](const auto& info) { return std::string(info.param.what); });

// The budget is a fixed allowance plus a multiple of the input size, cut off at a ceiling. The
// largest 64-bit size is tried because a multiplication that wrapped round could give a small
// budget where the ceiling is due.
TEST(LoadMemoryBudget, GrowsWithTheInputUpToTheCeiling) {
    EXPECT_EQ(LoadMemoryBudget(0), kLoadMemoryAllowance);
    EXPECT_EQ(LoadMemoryBudget(1000), 1000 * kLoadMemoryPerInputByte + kLoadMemoryAllowance);
    EXPECT_EQ(LoadMemoryBudget(std::uint64_t(1) << 30), kLoadMemoryCeiling);
    EXPECT_EQ(LoadMemoryBudget(std::numeric_limits<std::uint64_t>::max()), kLoadMemoryCeiling);
}

// One kind of shape with its number of vertices and its fill style, since these decide what is
// allocated for it.
struct ShapeCostCase {
    const char* what;
    std::int32_t kind;
    std::int32_t vertices;
    std::int32_t style;
};
class ShapeMemory : public DocFixture, public ::testing::WithParamInterface<ShapeCostCase> {};

// The budget counts with fixed costs per shape and vertex; a shape that grows past them
// would let a file through that takes more than the budget says.
TEST_P(ShapeMemory, ALoadedShapeTakesNoMoreThanTheBudgetCounts) {
#ifdef ZARVO_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator keeps its own books";
#endif
    // Dividing by 20000 shapes makes the fixed cost of the document and the archive too small to
    // matter in the figure per shape.
    constexpr std::int32_t kCount = 20000;
    const ShapeCostCase c = GetParam();
    const Bytes bytes = Records(c.kind, c.vertices, kCount, c.style);
    // Taken after the input bytes were made, so they are part of the starting value and not
    // counted as memory of the shapes.
    const std::size_t before = ::mallinfo2().uordblks;
    {
        CZarvoDoc loaded;
        CArchive ar{std::span<const std::uint8_t>(bytes)};
        // Loads straight from memory; going through a file would add buffers of its own to the
        // measurement.
        loaded.Serialize(ar);
        ASSERT_FALSE(ar.Failed()) << ar.FailReason();
        // Measured while the loaded document is still alive, so the difference is what its shapes
        // hold on to, including what the allocator adds to each block. Memory used during the load
        // and given back before this line is not seen.
        const double perShape = double(::mallinfo2().uordblks - before) / kCount;
        EXPECT_LE(perShape, double(kShapeMemoryBytes + VertexMemory(std::uint64_t(c.vertices))));
    }
}

// The kinds range from no vertices, where the fixed part per shape has to cover everything, to
// 100, where the cost per vertex dominates. The solid styles take in whatever a filled shape holds
// besides its vertices.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ShapeMemory,
    ::testing::Values(ShapeCostCase{"empty_polyline", SHAPE_POLYLINE, 0, FILL_EMPTY},
                      ShapeCostCase{"one_vertex_polyline", SHAPE_POLYLINE, 1, FILL_EMPTY},
                      ShapeCostCase{"line", SHAPE_LINE, 2, FILL_EMPTY},
                      ShapeCostCase{"solid_rectangle", SHAPE_RECTANGLE, 4, FILL_SOLID},
                      ShapeCostCase{"ellipse", SHAPE_ELLIPSE, 2, FILL_SOLID},
                      ShapeCostCase{"polygon_of_100", SHAPE_POLYGON, 100, FILL_SOLID},
                      ShapeCostCase{"polyline_of_100", SHAPE_POLYLINE, 100, FILL_EMPTY}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
