// Writes the seed corpus of the document reader fuzzer: valid files of every kind, the
// damaged variants the reader has to refuse or survive, and every file of a fixture folder.
// Each seed carries the answer-script byte in front (see DocReaderFuzzer.cpp).
//
// Usage: zarvo_fuzz_seeds OUT_DIR [FIXTURE_DIR]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "document/ZarvoDoc.h"
#include "framework/core/Archive.h"
#include "shapes/EllipseShape.h"
#include "shapes/ShapeFactory.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Each bit answers one question of the reader, so these two bytes mean No to every question and
// Yes to every question.
constexpr std::uint8_t kAnswerNo = 0x00;
constexpr std::uint8_t kAnswerYes = 0xFF;
constexpr std::int32_t kCanvasWidth = 640;
constexpr std::int32_t kCanvasHeight = 480;
// These offsets repeat by hand the layout that CZarvoDoc::Serialize writes and must change with
// it: the width is at 0, the shape count at 8 and the first record at 17. The vertex count offset
// is relative to the start of a record, so for the first record it lies at 17 + 28 = 45.
constexpr std::size_t kHeaderSize = 17;
constexpr std::size_t kCountOffset = 8;
constexpr std::size_t kRecordVertexCountOffset = 28;
constexpr std::int32_t kUnknownKind = 7;
constexpr int kManyVertices = 500;
constexpr double kTiltDegrees = 30.0;
constexpr float kWideLine = 5.0f;
constexpr float kMidLine = 2.5f;
constexpr std::uint32_t kPastTheEnd = 0xFFFFFFFFu;

// Builds a finished shape from its points, with bounds and region computed. The list must hold at
// least one point, since front() on an empty vector is undefined.
ShapePtr Make(int kind, std::vector<POINT> points) {
    ShapePtr shape = CreateShape(kind);
    shape->AddPoint(points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i) shape->AddPoint(points[i].x, points[i].y);
    shape->RecalcBounds();
    shape->RebuildRegion();
    return shape;
}

// Stores the shapes as a complete file in memory. Each insert goes to the front, so the last shape
// of the list ends up topmost.
Bytes Save(const std::vector<ShapePtr>& bottomToTop) {
    CZarvoDoc doc;
    doc.SetCanvas(kCanvasWidth, kCanvasHeight);
    for (const ShapePtr& s : bottomToTop) doc.InsertShapeAtFront(s);
    CArchive ar;
    doc.Serialize(ar);
    return ar.Bytes();
}

// Overwrites four bytes in place, in the byte order of the machine. A position too close to the
// end is skipped without a message, so a wrong offset constant can yield an undamaged seed.
void PutInt32(Bytes& b, std::size_t at, std::int32_t v) {
    if (at + sizeof v <= b.size()) std::memcpy(b.data() + at, &v, sizeof v);
}

// Copies the characters without the terminating NUL, as the block and chunk tags have a fixed
// length of four bytes.
Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

Bytes UInt32(std::uint32_t v) {
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

Bytes Float(float v) {
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Int32(std::int32_t v) {
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

class CSeedDir {
public:
    explicit CSeedDir(fs::path dir) : m_dir(std::move(dir)) { fs::create_directories(m_dir); }

    // Writes two seeds for each file, so that damage which makes the reader ask is covered both
    // when loading stops and when it goes on.
    void Add(const std::string& name, const Bytes& file) {
        Write(name + "-no", kAnswerNo, file);
        Write(name + "-yes", kAnswerYes, file);
    }

private:
    // Puts the answer byte before the file, as the fuzzer expects. An existing file of the same
    // name is overwritten, so seed names must be unique within a run.
    void Write(const std::string& name, std::uint8_t answers, const Bytes& file) {
        std::ofstream out(m_dir / name, std::ios::binary);
        out.put(static_cast<char>(answers));
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    fs::path m_dir;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [FIXTURE_DIR]\n", argv[0]);
        return 2;
    }
    CSeedDir seeds{fs::path(argv[1])};

    const ShapePtr line = Make(SHAPE_LINE, {{10, 10}, {60, 70}});
    const ShapePtr polyline = Make(SHAPE_POLYLINE, {{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    const ShapePtr rect = Make(SHAPE_RECTANGLE, {{100, 100}, {220, 180}});
    const ShapePtr polygon = Make(SHAPE_POLYGON, {{300, 300}, {400, 320}, {350, 400}});
    const ShapePtr ellipse = Make(SHAPE_ELLIPSE, {{200, 200}, {300, 260}});
    // The styles and the rotation are set before the first Save, because the same shape objects go
    // into the single-shape seeds and into "every-kind".
    rect->SetFillStyle(FILL_SOLID);
    ellipse->SetFillStyle(FILL_TEXTURE);
    polygon->Rotate(kTiltDegrees);

    seeds.Add("empty-document", Save({}));
    seeds.Add("one-line", Save({line}));
    seeds.Add("one-polyline", Save({polyline}));
    seeds.Add("one-rectangle", Save({rect}));
    seeds.Add("one-polygon-rotated", Save({polygon}));
    seeds.Add("one-ellipse", Save({ellipse}));
    const Bytes mix = Save({line, polyline, rect, polygon, ellipse});
    seeds.Add("every-kind", mix);

    std::vector<POINT> zigzag;
    // With 500 points x is simply i, while y climbs by 7 and wraps at the canvas height: i = 68
    // gives 476 and i = 69 gives 3.
    for (int i = 0; i < kManyVertices; ++i) zigzag.push_back({i % kCanvasWidth, (i * 7) % kCanvasHeight});
    seeds.Add("long-polyline", Save({Make(SHAPE_POLYLINE, zigzag)}));

    // Damaged files.
    seeds.Add("nothing", {});
    // 17 / 2 is 8, so the file ends right before the shape count.
    seeds.Add("header-only-half", Bytes(mix.begin(), mix.begin() + kHeaderSize / 2));
    // The cuts fall right after the header, shortly into the first record, further into it,
    // halfway through the file and one byte before its end.
    for (std::size_t cut : {kHeaderSize, kHeaderSize + 3, kHeaderSize + 20, mix.size() / 2, mix.size() - 1})
        seeds.Add("every-kind-cut-at-" + std::to_string(cut), Bytes(mix.begin(), mix.begin() + std::ptrdiff_t(cut)));

    const Bytes oneLine = Save({line});
    // Raises the count to 2 and inserts just the four bytes of an unknown kind before the real
    // line. The count matches the records, so a reader that goes past the unknown kind can still
    // reach a valid shape.
    Bytes unknownFirst = oneLine;
    PutInt32(unknownFirst, kCountOffset, 2);
    const Bytes kind = Int32(kUnknownKind);
    unknownFirst.insert(unknownFirst.begin() + kHeaderSize, kind.begin(), kind.end());
    seeds.Add("kind-7-then-valid", unknownFirst);

    // The counts below promise far more data than the file holds, or a negative amount, and the
    // rest of the file stays valid, so the reader meets the bad count itself.
    Bytes hugeCount = oneLine;
    PutInt32(hugeCount, kCountOffset, std::numeric_limits<std::int32_t>::max());
    seeds.Add("count-max", hugeCount);
    Bytes negativeCount = oneLine;
    PutInt32(negativeCount, kCountOffset, -1);
    seeds.Add("count-negative", negativeCount);

    Bytes hugeVertices = oneLine;
    PutInt32(hugeVertices, kHeaderSize + kRecordVertexCountOffset, std::numeric_limits<std::int32_t>::max());
    seeds.Add("vertex-count-max", hugeVertices);
    Bytes negativeVertices = oneLine;
    PutInt32(negativeVertices, kHeaderSize + kRecordVertexCountOffset, -1);
    seeds.Add("vertex-count-negative", negativeVertices);

    // Only the width is replaced. The sizes are zero, negative, large and the smallest int32,
    // whose negation does not fit in an int32.
    for (std::int32_t size : {0, -640, 5000, std::numeric_limits<std::int32_t>::min()}) {
        Bytes odd = oneLine;
        PutInt32(odd, 0, size);
        seeds.Add("width-" + std::to_string(size), odd);
    }

    // The extension block after the records: widths, chunks the reader skips, and the
    // damaged forms it refuses.
    const ShapePtr wide = Make(SHAPE_LINE, {{10, 10}, {60, 70}});
    wide->SetLineWidth(kWideLine);
    const ShapePtr midRect = Make(SHAPE_RECTANGLE, {{100, 100}, {220, 180}});
    midRect->SetLineWidth(kMidLine);
    const Bytes withWidths = Save({line, polyline, midRect, polygon, wide});
    seeds.Add("every-kind-with-widths", withWidths);
    // Each cut is one more than a multiple of four, so it removes 0, 1 or 3 whole four-byte values
    // and one byte of the next.
    for (std::size_t back : {std::size_t(1), std::size_t(5), std::size_t(13)})
        seeds.Add("every-kind-with-widths-cut-" + std::to_string(back),
                  Bytes(withWidths.begin(), withWidths.end() - std::ptrdiff_t(back)));
    const Bytes lineWide = Save({wide});
    seeds.Add("one-line-wide", lineWide);
    const Bytes block = Text("ZRVX");
    const Bytes widthTag = Text("LWID");
    const Bytes oneWidth = UInt32(sizeof(float));
    // From here blocks are put together by hand behind a valid one-line file: the block tag, then
    // chunks of a four-byte tag, a length in bytes and the data.
    seeds.Add("block-without-chunks", Join({oneLine, block}));
    // The unknown chunk is three bytes long and is not padded, so the reader must skip exactly its
    // length to find the widths tag.
    seeds.Add("block-unknown-chunk-then-widths",
              Join({oneLine, block, Text("NOTE"), UInt32(3), Text("abc"), widthTag, oneWidth, Float(kMidLine)}));
    // Claims 0xFFFFFFFF bytes with none following; adding that length to a 32-bit position would
    // wrap around.
    seeds.Add("block-chunk-past-the-end", Join({oneLine, block, Text("NOTE"), UInt32(kPastTheEnd)}));
    // Two widths, 8 bytes, for a file with a single shape.
    seeds.Add("block-widths-wrong-length", Join({oneLine, block, widthTag, UInt32(2 * sizeof(float)),
                                                 Float(kMidLine), Float(kMidLine)}));
    seeds.Add("block-width-nan",
              Join({oneLine, block, widthTag, oneWidth, Float(std::numeric_limits<float>::quiet_NaN())}));
    seeds.Add("block-width-zero", Join({oneLine, block, widthTag, oneWidth, Float(0.0f)}));
    // The file counts two records, so the chunk holds two widths: the first falls to the unknown
    // record and the second, 2.5, to the line.
    seeds.Add("block-after-unknown-kind",
              Join({unknownFirst, block, widthTag, UInt32(2 * sizeof(float)), Float(kWideLine), Float(kMidLine)}));

    // The fixture folder is optional, and an argument that is not a folder is ignored. Only
    // regular files directly inside it are taken, and each gives a "-no" and a "-yes" seed.
    if (argc > 2 && fs::is_directory(argv[2])) {
        for (const fs::directory_entry& entry : fs::directory_iterator(argv[2])) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.Add("fixture-" + entry.path().filename().string(),
                      Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
    }
    return 0;
}
