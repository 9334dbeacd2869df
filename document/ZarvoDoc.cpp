#include "document/ZarvoDoc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <ranges>
#include <string>
#include <vector>

#include "framework/core/Archive.h"
#include "framework/core/FrameTarget.h"
#include "framework/core/Services.h"
#include "shapes/ShapeFactory.h"

namespace {

/// Even a record the reader skips takes its kind code, so a count of records can never
/// exceed the remaining bytes divided by this.
constexpr std::size_t kKindCodeBytes = 4;
constexpr std::uint8_t kFlagOn = 1;
constexpr std::uint8_t kFlagOff = 0;

constexpr const char* kContinueQuestion = "Some objects couldn't be loaded, continue loading the document?";
constexpr const char* kErrorCaption = "Error";

// The extension block after the last record keeps what the records have no field for:
// a mark, then chunks of a tag, a payload length and the payload. A chunk this version
// does not know is kept and written back when its tag's fourth letter is lower case
// (safe to copy whatever else changes); otherwise it depends on the shape records and
// is left out, and the load says so. A known tag may appear once.
constexpr std::size_t kTagBytes = 4;
using ChunkTag = std::array<std::uint8_t, kTagBytes>;
constexpr ChunkTag kExtensionMark = {'Z', 'R', 'V', 'X'};
constexpr ChunkTag kLineWidthTag = {'L', 'W', 'I', 'D'};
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
void StoreExtensions(CArchive& ar, const CShapeList& shapes, const std::vector<CExtensionChunk>& keptChunks) {
    std::vector<float> widths;
    widths.reserve(static_cast<std::size_t>(shapes.GetCount()));
    bool needed = false;
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        widths.push_back(FileLineWidth((*it)->m_fLineWidth));
        needed = needed || widths.back() != kDefaultLineWidth;
    }
    if (!needed && keptChunks.empty()) return;
    ar.Write(kExtensionMark.data(), kTagBytes);
    if (needed) {
        ar.Write(kLineWidthTag.data(), kTagBytes);
        ar.WriteUInt32(static_cast<std::uint32_t>(widths.size() * kLineWidthBytes));
        for (float width : widths) ar.WriteFloat(width);
    }
    for (const CExtensionChunk& chunk : keptChunks) {
        ar.Write(chunk.tag.data(), kTagBytes);
        ar.WriteUInt32(static_cast<std::uint32_t>(chunk.payload.size()));
        if (!chunk.payload.empty()) ar.Write(chunk.payload.data(), chunk.payload.size());
    }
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
std::string LoadNotice(const CDrawingContents& contents) {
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

}  // namespace

CZarvoDoc::CZarvoDoc() { m_shapes.EnableIndex(); }

CZarvoDoc::~CZarvoDoc() { m_shapes.RemoveAll(); }

bool CZarvoDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    CFrameTarget& frame = AfxGetMainTarget();
    m_nWidth = frame.m_nNewDocWidth;
    m_nHeight = frame.m_nNewDocHeight;
    frame.PostMessage(WM_DOC_CREATED);
    m_bReadyNoticePosted = true;
    return true;
}

void CZarvoDoc::OnCloseDocument() {
    // Only a document that was counted as open may be counted as closed, and only once.
    if (m_bReadyNoticePosted) {
        m_bReadyNoticePosted = false;
        AfxGetMainTarget().PostMessage(WM_DOC_CLOSED);
    }
    CDocument::OnCloseDocument();
}

void CZarvoDoc::WriteDrawing(CArchive& ar, std::int32_t width, std::int32_t height, COLORREF background,
                             bool transparent, const CShapeList& shapes,
                             const std::vector<CExtensionChunk>& keptChunks) {
    ar.WriteInt32(width);
    ar.WriteInt32(height);
    ar.WriteInt32(shapes.GetCount());
    ar.WriteUInt32(background);
    ar.WriteByte(transparent ? kFlagOn : kFlagOff);
    // Back to front, so that reading, which inserts each shape at the head, restores the
    // stacking order.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) (*it)->Store(ar);
    StoreExtensions(ar, shapes, keptChunks);
}

void CZarvoDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        WriteDrawing(ar, m_nWidth, m_nHeight, m_crBackground, m_bTransparent, m_shapes, m_keptChunks);
        return;
    }

    CDrawingContents contents;
    ReadDrawing(ar, contents, UnknownKinds::ask, m_bLoadAbandoned);
    if (ar.Failed()) return;
    m_nWidth = contents.width;
    m_nHeight = contents.height;
    m_crBackground = contents.background;
    m_bTransparent = contents.transparent;
    m_shapes.AddHeadKeepOrder(contents.frontToBack);
    m_keptChunks = std::move(contents.keptChunks);
    m_strLoadNotice = LoadNotice(contents);
    // The size goes to the frame only with a complete load: a refused file must not
    // change the size the next new drawing gets.
    CFrameTarget& frame = AfxGetMainTarget();
    frame.m_nNewDocWidth = contents.width;
    frame.m_nNewDocHeight = contents.height;
    frame.PostMessage(WM_DOC_LOADED);
    m_bReadyNoticePosted = true;
}

void CZarvoDoc::ReadDrawing(CArchive& ar, CDrawingContents& out, UnknownKinds unknownKinds, bool& abandoned) {
    abandoned = false;
    out.keptChunks.clear();
    out.droppedChunks = false;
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
            if (unknownKinds == UnknownKinds::refuse) {
                ar.Fail(why);
                break;
            }
            // The length of a record depends on its kind, so going on reads the next
            // four bytes as the next kind code.
            if (asked) continue;
            asked = true;
            if (AfxShowMessage(nullptr, kContinueQuestion, kErrorCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
                continue;
            abandoned = true;
            ar.Abandon(why);
            return;
        }
        shape->Load(ar);
        if (ar.Failed()) break;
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

bool CZarvoDoc::RemoveShape(const CShape* shape) {
    if (!m_shapes.Remove(shape)) return false;
    NoteRemoval();
    return true;
}

void CZarvoDoc::SetModifiedFlag(bool modified) {
    if (!modified) {
        m_awayHistories.clear();
        m_bBeyondHistory = false;
        CDocument::SetModifiedFlag(false);
        NotifyChanged(DOC_CLEAN_POINT);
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
