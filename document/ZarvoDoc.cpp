#include "document/ZarvoDoc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <ranges>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/FileSignature.h"
#include "framework/core/Archive.h"
#include "framework/core/FrameTarget.h"
#include "shapes/ShapeFactory.h"

namespace {

/// Even a record the reader skips takes its kind code, so a count of records can never
/// exceed the remaining bytes divided by this.
constexpr std::size_t kKindCodeBytes = 4;
constexpr std::uint8_t kFlagOn = 1;
constexpr std::uint8_t kFlagOff = 0;


// The extension block after the last record keeps what the records have no field for:
// a mark, then chunks of a tag, a payload length and the payload. A chunk this version
// does not know is kept and written back when its tag's fourth letter is lower case
// (safe to copy whatever else changes); otherwise it depends on the shape records and
// is left out, and the load says so. A known tag may appear once.
constexpr std::size_t kTagBytes = 4;
using ChunkTag = std::array<std::uint8_t, kTagBytes>;
constexpr ChunkTag kExtensionMark = {'Z', 'R', 'V', 'X'};
constexpr ChunkTag kLineWidthTag = {'L', 'W', 'I', 'D'};
/// The grid: its spacing (uint32) and a byte of flags. The lower-case last letter tells an
/// editor that does not know it to keep it as it is.
constexpr ChunkTag kGridTag = {'G', 'R', 'D', 's'};
constexpr std::size_t kGridBytes = sizeof(std::uint32_t) + sizeof(std::uint8_t);
constexpr std::uint8_t kGridShown = 1u << 0;
constexpr std::uint8_t kGridSnap = 1u << 1;
constexpr std::size_t kChunkHeaderBytes = kTagBytes + sizeof(std::uint32_t);
/// The line width chunk holds one float32 per shape record, in record order.
constexpr std::size_t kLineWidthBytes = sizeof(float);
/// The widths the editor lets the user set; a width of 1 needs no chunk.
constexpr float kDefaultLineWidth = 1.0f;
constexpr float kMinLineWidth = 1.0f;
constexpr float kMaxLineWidth = 5.0f;
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kLastPrintable = 0x7E;
constexpr std::size_t kNumberText = 32;
/// The letter of a tag that says whether a chunk is safe to copy.
constexpr std::size_t kCopyLetter = 3;

constexpr int kMebiShift = 20;

std::string MebiText(std::uint64_t bytes) { return std::to_string(bytes >> kMebiShift) + " MiB"; }

/// The reason a budget refusal gives: the limit, and where it comes from.
std::string BudgetText(std::uint64_t inputBytes) {
    return "the shapes would take more memory than the " + MebiText(LoadMemoryBudget(inputBytes)) +
           " allowed for " + (inputBytes >> kMebiShift ? MebiText(inputBytes) : std::to_string(inputBytes) + " bytes") +
           " of data (" + std::to_string(kLoadMemoryPerInputByte) + " times the size plus " +
           MebiText(kLoadMemoryAllowance) + ", at most " + MebiText(kLoadMemoryCeiling) + ")";
}

bool IsCanvasSize(std::int32_t size) { return size >= kMinCanvasSize && size <= kMaxCanvasSize; }

/// The width field, the first of a drawing.
constexpr std::size_t kHeaderWidthBytes = sizeof(std::int32_t);
constexpr unsigned kBitsPerByte = 8;

/// True when these first bytes may be the width of a drawing (or are too few to tell).
bool CouldStartDrawing(std::span<const std::uint8_t> head) {
    if (head.size() < kHeaderWidthBytes) return true;
    std::uint32_t width = 0;
    for (std::size_t i = 0; i < kHeaderWidthBytes; ++i) width |= std::uint32_t(head[i]) << (kBitsPerByte * i);
    return IsCanvasSize(static_cast<std::int32_t>(width));
}

bool IsKnownKind(std::int32_t kind) { return kind >= SHAPE_LINE && kind <= SHAPE_ELLIPSE; }

bool IsLineWidth(float width) { return std::isfinite(width) && width >= kMinLineWidth && width <= kMaxLineWidth; }

/// The width as the file holds it. Anything the reader would refuse becomes the nearest
/// width it takes, so that a saved drawing always opens again.
float FileLineWidth(float width) {
    if (!std::isfinite(width)) return kDefaultLineWidth;
    return std::clamp(width, kMinLineWidth, kMaxLineWidth);
}

std::string TagText(const ChunkTag& tag) {
    std::string text = "\"";
    for (std::uint8_t byte : tag) {
        if (byte >= kFirstPrintable && byte <= kLastPrintable) {
            text += static_cast<char>(byte);
            continue;
        }
        char escaped[kNumberText];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(byte));
        text += escaped;
    }
    return text + "\"";
}

std::string NumberText(float value) {
    char text[kNumberText];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

/// A shape read from the file, with the number of its record (from 0).
struct LoadedShape {
    std::size_t record;
    ShapePtr shape;
};

bool IsSafeToCopy(const ChunkTag& tag) { return tag[kCopyLetter] >= 'a' && tag[kCopyLetter] <= 'z'; }

/// Writes the extension block, only when some shape or a kept chunk needs it: a drawing
/// whose widths are all 1 is stored byte for byte as before the block existed.
void StoreExtensions(CArchive& ar, const CShapeList& shapes, const std::vector<CExtensionChunk>& keptChunks,
                     const CDrawingGrid& grid) {
    std::vector<float> widths;
    widths.reserve(static_cast<std::size_t>(shapes.GetCount()));
    bool needed = false;
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        widths.push_back(FileLineWidth((*it)->m_fLineWidth));
        needed = needed || widths.back() != kDefaultLineWidth;
    }
    // A grid as a new drawing has it needs no chunk either.
    const bool gridNeeded = !grid.IsDefault();
    if (!needed && !gridNeeded && keptChunks.empty()) return;
    ar.Write(kExtensionMark.data(), kTagBytes);
    if (needed) {
        ar.Write(kLineWidthTag.data(), kTagBytes);
        ar.WriteUInt32(static_cast<std::uint32_t>(widths.size() * kLineWidthBytes));
        for (float width : widths) ar.WriteFloat(width);
    }
    if (gridNeeded) {
        // A spacing the reader would refuse is saved as the one a new drawing has.
        const std::int32_t spacing = CDrawingGrid::IsSpacing(grid.m_nSpacing) ? grid.m_nSpacing : kDefaultGridSpacing;
        ar.Write(kGridTag.data(), kTagBytes);
        ar.WriteUInt32(static_cast<std::uint32_t>(kGridBytes));
        ar.WriteUInt32(static_cast<std::uint32_t>(spacing));
        ar.WriteByte(static_cast<std::uint8_t>((grid.m_bShown ? kGridShown : 0) | (grid.m_bSnap ? kGridSnap : 0)));
    }
    for (const CExtensionChunk& chunk : keptChunks) {
        ar.Write(chunk.tag.data(), kTagBytes);
        ar.WriteUInt32(static_cast<std::uint32_t>(chunk.payload.size()));
        if (!chunk.payload.empty()) ar.Write(chunk.payload.data(), chunk.payload.size());
    }
}

/// Reads a grid chunk of `length` bytes. A grid is only a help for drawing: one this reader
/// cannot take (too short, a spacing out of range) leaves the grid as a new drawing has it
/// rather than refuse the drawing. Bytes past the known fields are a later version's.
void LoadGrid(CArchive& ar, std::uint32_t length, CDrawingGrid& grid) {
    if (length < kGridBytes) {
        ar.Skip(length);
        return;
    }
    std::uint32_t spacing = 0;
    std::uint8_t flags = 0;
    ar.ReadUInt32(spacing);
    ar.ReadByte(flags);
    ar.Skip(length - kGridBytes);
    if (ar.Failed() || spacing > std::uint32_t(kMaxGridSpacing) || !CDrawingGrid::IsSpacing(std::int32_t(spacing)))
        return;
    grid.m_nSpacing = std::int32_t(spacing);
    grid.m_bShown = (flags & kGridShown) != 0;
    grid.m_bSnap = (flags & kGridSnap) != 0;
}

/// Reads the extension block after the last of `count` records, if the file has one, and
/// gives the loaded shapes their widths, keeping the unknown chunks that are safe to copy.
/// Bytes that do not start with the mark are not the block and are ignored; a block that
/// is damaged fails the archive.
void LoadExtensions(CArchive& ar, std::int32_t count, const std::vector<LoadedShape>& loaded, CDrawingContents& out) {
    if (ar.Remaining() < kTagBytes) return;
    ChunkTag mark{};
    ar.Read(mark.data(), kTagBytes);
    if (mark != kExtensionMark) return;

    const std::size_t records = static_cast<std::size_t>(count);
    std::vector<float> widths;
    bool haveWidths = false;
    bool haveGrid = false;
    while (!ar.Failed() && ar.Remaining() > 0) {
        if (ar.Remaining() < kChunkHeaderBytes) {
            ar.Fail("the extension block ends inside a chunk header");
            return;
        }
        ChunkTag tag{};
        std::uint32_t length = 0;
        ar.Read(tag.data(), kTagBytes);
        ar.ReadUInt32(length);
        if (length > ar.Remaining()) {
            ar.Fail("the extension chunk " + TagText(tag) + " announces " + std::to_string(length) +
                    " bytes but only " + std::to_string(ar.Remaining()) + " remain");
            return;
        }
        if (tag == kGridTag) {
            if (haveGrid) {
                ar.Fail("the extension block holds a second grid chunk");
                return;
            }
            haveGrid = true;
            LoadGrid(ar, length, out.grid);
            continue;
        }
        if (tag != kLineWidthTag) {
            if (!IsSafeToCopy(tag)) {
                out.droppedChunks = true;
                ar.Skip(length);
                continue;
            }
            CExtensionChunk chunk;
            chunk.tag = tag;
            chunk.payload.resize(length);
            if (length > 0) ar.Read(chunk.payload.data(), length);
            out.keptChunks.push_back(std::move(chunk));
            continue;
        }
        // Which of two would be right cannot be known.
        if (haveWidths) {
            ar.Fail("the extension block holds a second line width chunk");
            return;
        }
        haveWidths = true;
        if (length != records * kLineWidthBytes) {
            ar.Fail("the line width chunk holds " + std::to_string(length) + " bytes, not " +
                    std::to_string(records * kLineWidthBytes) + " (" + std::to_string(kLineWidthBytes) +
                    " per shape record)");
            return;
        }
        widths.assign(records, kDefaultLineWidth);
        for (std::size_t i = 0; i < records; ++i) {
            if (!ar.ReadFloat(widths[i])) return;
            if (!IsLineWidth(widths[i])) {
                ar.Fail("the line width of shape record " + std::to_string(i + 1) + " is " + NumberText(widths[i]) +
                        ", outside " + NumberText(kMinLineWidth) + " to " + NumberText(kMaxLineWidth));
                return;
            }
        }
    }
    if (ar.Failed() || widths.empty()) return;
    for (const LoadedShape& item : loaded) item.shape->SetLineWidth(widths[item.record]);
}

/// The one line a load says about what it keeps but cannot show or cannot keep.
std::string DescribeLoad(const CDrawingContents& contents) {
    std::string notice;
    if (contents.undrawable == 1)
        notice = "1 shape cannot be drawn: a coordinate is not a finite number.";
    else if (contents.undrawable > 1)
        notice = std::to_string(contents.undrawable) + " shapes cannot be drawn: a coordinate is not a finite number.";
    if (contents.droppedChunks) {
        if (!notice.empty()) notice += ' ';
        notice += "The file holds data of a later version that this version cannot keep; saving drops it.";
    }
    return notice;
}

CShapeBox BoxOf(const CShape& shape, bool before, bool after) {
    CShapeBox box;
    box.shape = &shape;
    box.hadBox = before;
    box.hasBox = after;
    if (before) box.beforeMin = shape.m_ptBoundsMin, box.beforeMax = shape.m_ptBoundsMax;
    if (after) box.afterMin = shape.m_ptBoundsMin, box.afterMax = shape.m_ptBoundsMax;
    return box;
}

}  // namespace

std::string CZarvoDoc::LoadNotice(const CDrawingContents& contents) { return DescribeLoad(contents); }

CZarvoDoc::CZarvoDoc() { m_list.EnableIndex(); }

CZarvoDoc::~CZarvoDoc() {
    // While the notice is whole: each view lets go of its subscription.
    while (!GetViews().empty()) RemoveView(GetViews().front());
    m_list.RemoveAll();
}

void CZarvoDoc::Notify(CDocNotice notice) {
    m_changed.Emit(notice);
    // Only what the drawing holds counts as an edit for the base's watchers.
    if (notice.what & ~(DOC_CLEAN_POINT | DOC_READY | DOC_LOADED | DOC_CLOSED)) NoteContentsChanged();
}

bool CZarvoDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    m_width = m_nNewWidth;
    m_height = m_nNewHeight;
    m_bReadyNoticeSent = true;
    Notify({DOC_READY | DOC_CANVAS_CHANGED, {}});
    return true;
}

void CZarvoDoc::OnCloseDocument() {
    // Only a document that was counted as open may be counted as closed, and only once.
    if (m_bReadyNoticeSent) {
        m_bReadyNoticeSent = false;
        Notify({DOC_CLOSED, {}});
    }
    CDocument::OnCloseDocument();
}

void CZarvoDoc::Relink(const std::vector<ShapePtr>& order) {
    m_list.RemoveAll();
    // In one run, so the index takes the whole drawing at once.
    m_list.AddHeadKeepOrder(order);
}

void CZarvoDoc::InsertShapesAtFront(const std::vector<ShapePtr>& shapes) {
    CDocNotice notice{DOC_SHAPES_ADDED, {}};
    std::vector<ShapePtr> fresh;
    fresh.reserve(shapes.size());
    for (const ShapePtr& shape : shapes)
        if (shape && !m_list.Contains(shape.get())) fresh.push_back(shape);
    if (fresh.empty()) return;
    m_list.AddHeadKeepOrder(fresh);
    notice.shapes.reserve(fresh.size());
    for (const ShapePtr& shape : fresh) notice.shapes.push_back(BoxOf(*shape, false, true));
    Notify(std::move(notice));
}

void CZarvoDoc::InsertShapes(const std::vector<std::pair<ShapePtr, std::int32_t>>& placed) {
    std::vector<std::pair<std::int32_t, ShapePtr>> fresh;
    std::unordered_set<const CShape*> moving;
    for (const auto& [shape, place] : placed)
        if (shape && !m_list.Contains(shape.get()) && moving.insert(shape.get()).second)
            fresh.emplace_back(std::max(place, 0), shape);
    if (fresh.empty()) return;
    std::stable_sort(fresh.begin(), fresh.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ShapePtr> order;
    order.reserve(std::size_t(m_list.GetCount()) + fresh.size());
    // One merge: each shape lands at its place, the others fill the gaps in order.
    auto next = fresh.begin();
    for (const ShapePtr& shape : m_list) {
        while (next != fresh.end() && next->first <= std::int32_t(order.size())) order.push_back((next++)->second);
        order.push_back(shape);
    }
    for (; next != fresh.end(); ++next) order.push_back(next->second);
    Relink(order);
    CDocNotice notice{DOC_SHAPES_ADDED, {}};
    notice.shapes.reserve(fresh.size());
    for (const auto& item : fresh) notice.shapes.push_back(BoxOf(*item.second, false, true));
    Notify(std::move(notice));
}

bool CZarvoDoc::RemoveShapes(const std::vector<ShapePtr>& shapes) {
    CDocNotice notice{DOC_SHAPES_REMOVED, {}};
    for (const ShapePtr& shape : shapes) {
        if (!shape || !m_list.Contains(shape.get())) continue;
        notice.shapes.push_back(BoxOf(*shape, true, false));
        m_list.Remove(shape.get());
    }
    if (notice.shapes.empty()) return false;
    Notify(std::move(notice));
    return true;
}

bool CZarvoDoc::RemoveShape(const CShape* shape) {
    if (!shape || !m_list.Contains(shape)) return false;
    CDocNotice notice{DOC_SHAPES_REMOVED, {BoxOf(*shape, true, false)}};
    m_list.Remove(shape);
    Notify(std::move(notice));
    return true;
}

void CZarvoDoc::SetOrder(const std::vector<ShapePtr>& order) {
    // Already so: a large drawing is not relinked for nothing.
    if (std::equal(order.begin(), order.end(), m_list.begin(), m_list.end())) return;
    std::unordered_set<const CShape*> named;
    named.reserve(order.size());
    for (const ShapePtr& shape : order) named.insert(shape.get());
    std::vector<ShapePtr> next;
    next.reserve(std::size_t(m_list.GetCount()));
    for (const ShapePtr& shape : m_list)
        if (!named.contains(shape.get())) next.push_back(shape);
    for (const ShapePtr& shape : order)
        if (m_list.Contains(shape.get())) next.push_back(shape);
    if (std::equal(next.begin(), next.end(), m_list.begin(), m_list.end())) return;
    Relink(next);
    Notify({DOC_ORDER_CHANGED, {}});
}

void CZarvoDoc::ReplaceStates(const std::vector<ShapePtr>& shapes,
                              const std::function<void(std::size_t, CShape&)>& write) {
    if (shapes.empty()) return;
    CDocNotice notice{DOC_SHAPES_CHANGED, {}};
    // The notice names the shapes in their order, whichever way the walk goes.
    notice.shapes.resize(shapes.size());
    ForEachShapeInMemoryOrder(shapes, [&](std::size_t i) {
        CShape& shape = *shapes[i];
        CShapeBox box = BoxOf(shape, true, false);
        write(i, shape);
        shape.RebuildRegion();
        box.hasBox = true;
        box.afterMin = shape.m_ptBoundsMin;
        box.afterMax = shape.m_ptBoundsMax;
        notice.shapes[i] = box;
    });
    Notify(std::move(notice));
}

void CZarvoDoc::SetShapeStates(const std::vector<ShapePtr>& shapes, const std::vector<CShapeState>& states) {
    if (states.empty() || (states.size() != 1 && states.size() != shapes.size())) return;
    ReplaceStates(shapes, [&states](std::size_t i, CShape& shape) {
        const CShapeState& state = states.size() == 1 ? states.front() : states[i];
        // A shape already so (a drag's release) keeps its vertices; its region follows.
        if (!state.SameAs(shape)) state.WriteTo(shape, false);
    });
}

void CZarvoDoc::NoteShapesChanged(const std::vector<ShapePtr>& shapes) {
    CDocNotice notice{DOC_SHAPES_CHANGED, {}};
    for (const ShapePtr& shape : shapes) notice.shapes.push_back(BoxOf(*shape, false, true));
    Notify(std::move(notice));
}

void CZarvoDoc::SetBackground(COLORREF color, bool transparent) {
    if (color == m_background && transparent == m_transparent) return;
    m_background = color;
    m_transparent = transparent;
    Notify({DOC_BACKGROUND_CHANGED, {}});
}

void CZarvoDoc::SetCanvas(std::int32_t width, std::int32_t height) {
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    Notify({DOC_CANVAS_CHANGED, {}});
}

void CZarvoDoc::WriteDrawing(CArchive& ar, std::int32_t width, std::int32_t height, COLORREF background,
                             bool transparent, const CShapeList& shapes,
                             const std::vector<CExtensionChunk>& keptChunks, const CDrawingGrid& grid) {
    ar.WriteInt32(width);
    ar.WriteInt32(height);
    ar.WriteInt32(shapes.GetCount());
    ar.WriteUInt32(background);
    ar.WriteByte(transparent ? kFlagOn : kFlagOff);
    // Back to front, so that reading, which inserts each shape at the head, restores the
    // stacking order.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) (*it)->Store(ar);
    StoreExtensions(ar, shapes, keptChunks, grid);
}

void CZarvoDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        WriteDrawing(ar, m_nWidth, m_nHeight, m_crBackground, m_bTransparent, m_shapes, m_keptChunks, m_grid);
        return;
    }

    CDrawingContents contents;
    ReadDrawing(ar, contents, m_goOn);
    if (ar.Failed()) return;
    m_width = contents.width;
    m_height = contents.height;
    m_background = contents.background;
    m_transparent = contents.transparent;
    m_list.AddHeadKeepOrder(contents.frontToBack);
    m_keptChunks = std::move(contents.keptChunks);
    m_grid = contents.grid;
    m_strLoadNotice = DescribeLoad(contents);
    // Ready only with a complete load: a refused file must not change the size the next
    // new drawing gets.
    m_bReadyNoticeSent = true;
    CDocNotice notice{DOC_READY | DOC_LOADED | DOC_CANVAS_CHANGED | DOC_BACKGROUND_CHANGED, {}};
    if (!m_list.IsEmpty()) notice.what |= DOC_SHAPES_ADDED;
    notice.shapes.reserve(std::size_t(m_list.GetCount()));
    for (const ShapePtr& shape : m_list) notice.shapes.push_back(BoxOf(*shape, false, true));
    Notify(std::move(notice));
}

void CZarvoDoc::ReadDrawing(CArchive& ar, CDrawingContents& out, const GoOnQuestion& goOn) {
    out.keptChunks.clear();
    out.grid = CDrawingGrid{};
    out.droppedChunks = false;
    if (!ar.Failed() && ar.Remaining() == 0) {
        ar.Fail("the file is empty");
        return;
    }
    // A picture or a document under our extension is named for what it is, instead of
    // having its first bytes read as a canvas size. Only bytes that cannot start a
    // drawing are looked at, so no drawing is ever taken for something else.
    if (!ar.Failed() && !CouldStartDrawing(ar.Peek(kHeaderWidthBytes))) {
        const std::string kind = ForeignFileKind(ar.Peek(kSignatureBytes));
        if (!kind.empty()) {
            ar.Fail("it is " + kind + ", not a Zarvo drawing");
            return;
        }
    }
    const std::uint64_t inputBytes = ar.Position() + ar.Remaining();
    ar.SetMemoryBudget(LoadMemoryBudget(inputBytes), BudgetText(inputBytes));
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t count = 0;
    COLORREF background = 0;
    std::uint8_t flag = 0;
    ar.ReadInt32(width);
    ar.ReadInt32(height);
    ar.ReadInt32(count);
    ar.ReadUInt32(background);
    ar.ReadByte(flag);
    if (!ar.Failed() && (!IsCanvasSize(width) || !IsCanvasSize(height)))
        ar.Fail("the canvas size " + std::to_string(width) + " x " + std::to_string(height) + " is outside " +
                std::to_string(kMinCanvasSize) + " to " + std::to_string(kMaxCanvasSize) + " pixels");
    if (!ar.Failed() && count < 0) ar.Fail("the shape count " + std::to_string(count) + " is not valid");
    if (!ar.Failed() && static_cast<std::size_t>(count) > ar.Remaining() / kKindCodeBytes)
        ar.Fail("the file announces " + std::to_string(count) + " shapes but holds only " +
                std::to_string(ar.Remaining()) + " more bytes");
    // Every record makes a shape at least as large as an empty one: a count that cannot
    // fit is refused before the first shape is made. Vertices are charged as they come.
    if (!ar.Failed()) ar.ChargeMemory(static_cast<std::uint64_t>(count) * kShapeMemoryBytes);

    // The shapes are gathered apart and only join the drawing once the whole file was
    // read, so a failed or abandoned load keeps nothing and changes nothing.
    std::vector<LoadedShape> loaded;
    if (!ar.Failed()) loaded.reserve(static_cast<std::size_t>(count));
    bool asked = false;
    for (std::int32_t record = 0; record < count && !ar.Failed(); ++record) {
        std::int32_t kind = SHAPE_NONE;
        if (!ar.ReadInt32(kind)) break;
        // An unknown code is the file's fault, not a lack of memory: it goes to the
        // question alone, so a file full of them asks once and shows nothing else.
        ShapePtr shape = IsKnownKind(kind) ? CreateShape(kind) : nullptr;
        if (!shape) {
            const std::string which = "shape record " + std::to_string(record + 1);
            const std::string why = IsKnownKind(kind) ? which + " of kind " + std::to_string(kind) + " could not be created"
                                                      : which + " has the unknown kind code " + std::to_string(kind);
            if (!goOn) {
                ar.Fail(why);
                break;
            }
            // The length of a record depends on its kind, so going on reads the next
            // four bytes as the next kind code.
            if (asked) continue;
            asked = true;
            if (goOn(why)) continue;
            ar.Abandon(why);
            return;
        }
        shape->Load(ar);
        if (ar.Failed()) {
            // The memory budget is the whole file's, not this record's fault.
            if (!ar.OverBudget())
                ar.PlaceReason("shape record " + std::to_string(record + 1) + " of " + std::to_string(count) + ": ");
            break;
        }
        loaded.push_back({static_cast<std::size_t>(record), shape});
    }
    if (!ar.Failed()) LoadExtensions(ar, count, loaded, out);
    if (ar.Failed()) return;

    // The last record read is the frontmost shape.
    out.frontToBack.clear();
    out.frontToBack.reserve(loaded.size());
    out.undrawable = 0;
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        out.frontToBack.push_back(it->shape);
        if (!it->shape->IsDrawable()) ++out.undrawable;
    }
    out.width = width;
    out.height = height;
    out.background = background;
    out.transparent = flag != kFlagOff;
}

void CZarvoDoc::SetModifiedFlag(bool modified) {
    if (!modified) {
        m_awayHistories.clear();
        m_bBeyondHistory = false;
        CDocument::SetModifiedFlag(false);
        Notify({DOC_CLEAN_POINT, {}});
        return;
    }
    // Restoring a flag that is already set (a failed save) says nothing new.
    if (IsModified()) return;
    m_bBeyondHistory = true;
    UpdateModifiedFlag();
}

void CZarvoDoc::SetHistoryAway(const void* history, bool away) {
    const auto found = std::find(m_awayHistories.begin(), m_awayHistories.end(), history);
    if (away && found == m_awayHistories.end()) {
        // Edits of two views interleaved: undoing each view to its own clean point need
        // not give back the file, so only a save can say the document is clean again.
        if (!m_awayHistories.empty()) m_bBeyondHistory = true;
        m_awayHistories.push_back(history);
    } else if (!away && found != m_awayHistories.end()) {
        m_awayHistories.erase(found);
    }
    UpdateModifiedFlag();
}

void CZarvoDoc::ForgetHistory(const void* history) {
    const auto found = std::find(m_awayHistories.begin(), m_awayHistories.end(), history);
    if (found == m_awayHistories.end()) return;
    m_awayHistories.erase(found);
    m_bBeyondHistory = true;
    UpdateModifiedFlag();
}

void CZarvoDoc::UpdateModifiedFlag() {
    CDocument::SetModifiedFlag(m_bBeyondHistory || !m_awayHistories.empty());
}

void ConnectToFrame(CZarvoDoc& doc, CFrameTarget& frame) {
    doc.SetNewCanvas(frame.m_nNewDocWidth, frame.m_nNewDocHeight);
    CZarvoDoc* const from = &doc;
    CFrameTarget* const to = &frame;
    doc.Changed().Connect([from, to, listening = std::weak_ptr<const bool>(frame.m_pListening)](const CDocNotice& n) {
        if (listening.expired()) return;
        if (n.what & DOC_READY) {
            if (n.what & DOC_LOADED) {
                to->m_nNewDocWidth = from->m_nWidth;
                to->m_nNewDocHeight = from->m_nHeight;
            }
            to->PostMessage(n.what & DOC_LOADED ? WM_DOC_LOADED : WM_DOC_CREATED);
        }
        if (n.what & DOC_CLOSED) to->PostMessage(WM_DOC_CLOSED);
    });
}

void CZarvoDoc::SetGrid(const CDrawingGrid& grid) {
    if (grid == m_grid) return;
    m_grid = grid;
    // No history takes it back, so only a save makes the drawing unmodified again, even
    // when the histories return to their clean points.
    m_bBeyondHistory = true;
    UpdateModifiedFlag();
    Notify({DOC_GRID_CHANGED, {}});
}
