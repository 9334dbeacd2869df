#include "document/ZarvoDoc.h"

#include <cstddef>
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

bool IsCanvasSize(std::int32_t size) { return size >= kMinCanvasSize && size <= kMaxCanvasSize; }

bool IsKnownKind(std::int32_t kind) { return kind >= SHAPE_LINE && kind <= SHAPE_ELLIPSE; }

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

bool CZarvoDoc::OnOpenDocument(const std::string& path) {
    m_bLoadAbandoned = false;
    const std::string oldPath = GetPathName();
    const std::string oldTitle = GetTitle();
    const bool wasModified = IsModified();
    if (!CDocument::OnOpenDocument(path)) return false;
    if (m_bLoadAbandoned) {
        // The base step saw a clean archive and took the file over; an abandoned load
        // must leave the document as it was.
        SetPathName(oldPath);
        SetTitle(oldTitle);
        SetModifiedFlag(wasModified);
        return false;
    }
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

void CZarvoDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(m_nWidth);
        ar.WriteInt32(m_nHeight);
        ar.WriteInt32(m_shapes.GetCount());
        ar.WriteUInt32(m_crBackground);
        ar.WriteByte(m_bTransparent ? kFlagOn : kFlagOff);
        // Back to front, so that reading, which inserts each shape at the head, restores
        // the stacking order.
        for (auto it = m_shapes.rbegin(); it != m_shapes.rend(); ++it) (*it)->Store(ar);
        SetModifiedFlag(false);
        return;
    }

    m_bLoadAbandoned = false;
    m_strLoadProblem.clear();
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

    // The shapes are gathered apart and only join the drawing once the whole file was
    // read, so a failed or abandoned load keeps nothing and changes nothing.
    std::vector<ShapePtr> loaded;  // in file order: bottom of the stack first
    bool asked = false;
    for (std::int32_t record = 1; record <= count && !ar.Failed(); ++record) {
        std::int32_t kind = SHAPE_NONE;
        if (!ar.ReadInt32(kind)) break;
        ShapePtr shape = CreateShape(kind);
        if (!shape) {
            // The length of a record depends on its kind, so going on reads the next
            // four bytes as the next kind code.
            if (asked) continue;
            asked = true;
            if (AfxShowMessage(nullptr, kContinueQuestion, kErrorCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
                continue;
            m_bLoadAbandoned = true;
            m_strLoadProblem = IsKnownKind(kind)
                                   ? "shape record " + std::to_string(record) + " of kind " + std::to_string(kind) +
                                         " could not be created"
                                   : "shape record " + std::to_string(record) + " has the unknown kind code " +
                                         std::to_string(kind);
            return;
        }
        shape->Load(ar);
        if (ar.Failed()) break;
        loaded.push_back(shape);
    }
    if (ar.Failed()) {
        m_strLoadProblem = ar.FailReason();
        return;
    }

    m_nWidth = width;
    m_nHeight = height;
    m_crBackground = background;
    m_bTransparent = flag != kFlagOff;
    m_shapes.AddHeadKeepOrder(std::views::reverse(loaded));
    // The size goes to the frame only with a complete load: a refused file must not
    // change the size the next new drawing gets.
    CFrameTarget& frame = AfxGetMainTarget();
    frame.m_nNewDocWidth = width;
    frame.m_nNewDocHeight = height;
    frame.PostMessage(WM_DOC_LOADED);
    m_bReadyNoticePosted = true;
}

bool CZarvoDoc::RemoveShape(const CShape* shape) {
    if (!m_shapes.Remove(shape)) return false;
    NoteRemoval();
    return true;
}
