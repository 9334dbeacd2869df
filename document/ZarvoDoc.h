#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Document.h"
#include "framework/core/Types.h"
#include "shapes/ShapeList.h"

/// Canvas sizes a document may have, on each axis. A file outside them is refused.
inline constexpr std::int32_t kMinCanvasSize = 1;
inline constexpr std::int32_t kMaxCanvasSize = 2048;

/// The memory the shapes of one input (a file, a pasted payload) may take: this many
/// times its size, plus the allowance, never more than the ceiling. An honest drawing
/// needs a few times its size; a file of empty records would need fifteen.
inline constexpr std::uint64_t kLoadMemoryPerInputByte = 8;
inline constexpr std::uint64_t kLoadMemoryAllowance = std::uint64_t(256) << 20;
inline constexpr std::uint64_t kLoadMemoryCeiling = std::uint64_t(2) << 30;

/// The budget of an input of `inputBytes`.
constexpr std::uint64_t LoadMemoryBudget(std::uint64_t inputBytes) {
    const std::uint64_t headroom = kLoadMemoryCeiling - kLoadMemoryAllowance;
    return inputBytes >= headroom / kLoadMemoryPerInputByte
               ? kLoadMemoryCeiling
               : inputBytes * kLoadMemoryPerInputByte + kLoadMemoryAllowance;
}

/// What a notice to the views says changed (CView::OnDocumentChanged), as bits.
enum DocChange : unsigned {
    DOC_SHAPES_ADDED = 1u << 0,
    DOC_SHAPES_REMOVED = 1u << 1,
    DOC_SHAPES_CHANGED = 1u << 2,
    DOC_ORDER_CHANGED = 1u << 3,
    DOC_BACKGROUND_CHANGED = 1u << 4,
    /// The document now equals its file: every history's present state is its clean point.
    DOC_CLEAN_POINT = 1u << 5,
};

/// A chunk of the file's extension block that this version does not know but keeps: its
/// tag says it is safe to copy, so it goes back into the file unchanged on save.
struct CExtensionChunk {
    std::array<std::uint8_t, 4> tag{};
    std::vector<std::uint8_t> payload;
    friend bool operator==(const CExtensionChunk&, const CExtensionChunk&) = default;
};

/// A drawing as a file holds it, read apart from any document.
struct CDrawingContents {
    std::int32_t width = 0;
    std::int32_t height = 0;
    COLORREF background = 0;
    bool transparent = false;
    std::vector<ShapePtr> frontToBack;
    /// Unknown chunks that are safe to copy, in the file's order.
    std::vector<CExtensionChunk> keptChunks;
    /// Unknown chunks that depend on the shape records were left out: a save drops them.
    bool droppedChunks = false;
    /// Shapes whose coordinates are not all finite numbers: kept, but never drawn.
    int undrawable = 0;
};

class CZarvoDoc : public CDocument {
public:
    CZarvoDoc();
    ~CZarvoDoc() override;

    bool OnNewDocument() override;
    void OnCloseDocument() override;

    /// Takes `shape` out of m_shapes; false when it is not there. Every removal counts,
    /// so views can drop shapes from their selection that left the document.
    bool RemoveShape(const CShape* shape);
    /// Grows whenever a shape leaves m_shapes.
    std::uint64_t GetRemovalCount() const { return m_nRemovals; }

    /// Writes the drawing, or reads it into a fresh document. A load that fails leaves
    /// the document as it was and says why through the archive: FailReason, and
    /// Abandoned when the user chose to stop. Storing leaves the modified flag alone.
    void Serialize(CArchive& ar) override;

    /// What a record of unknown kind does to a read: ask the user whether to go on (a file
    /// the user opens), or refuse the bytes as damaged (data from another program).
    enum class UnknownKinds { ask, refuse };
    /// Writes a drawing of these shapes (front first) as a file holds it.
    static void WriteDrawing(CArchive& ar, std::int32_t width, std::int32_t height, COLORREF background,
                             bool transparent, const CShapeList& shapes,
                             const std::vector<CExtensionChunk>& keptChunks = {});
    /// Reads a whole drawing with every check of a file open, touching no document and
    /// telling nobody. The shapes are held to LoadMemoryBudget of the archive's size. On
    /// failure the archive says why; `abandoned` is the user's No.
    static void ReadDrawing(CArchive& ar, CDrawingContents& out, UnknownKinds unknownKinds, bool& abandoned);

    /// Tells every view what changed; the one place views learn of changes.
    void NotifyChanged(unsigned what) { NotifyViews(what); }

    // The modified flag follows the histories' clean points: the document is unmodified
    // exactly when no history of its views stands away from its clean point and nothing
    // changed that no history can take back.
    /// A history (a view's) says whether it stands away from its clean point.
    void SetHistoryAway(const void* history, bool away);
    /// A history goes away with its view. Edits it held stay in the document.
    void ForgetHistory(const void* history);
    /// Outside the histories, false marks a clean point (a save or an open: every history
    /// hears DOC_CLEAN_POINT), and true a change no history can take back.
    void SetModifiedFlag(bool modified = true) override;

    /// What the last load found worth telling once: shapes that cannot be drawn, data of a
    /// later version that a save drops. Empty when there is nothing; whoever shows it
    /// clears it.
    std::string m_strLoadNotice;
    /// The file's unknown chunks that are safe to copy, written back after the known ones.
    std::vector<CExtensionChunk> m_keptChunks;
    /// The user declined to go on loading a file with shapes that cannot be made.
    bool m_bLoadAbandoned = false;
    /// The drawing, head = frontmost. Shapes leave it through RemoveShape (or the list's
    /// own Remove followed by NoteRemoval) so that the removal count stays right.
    CShapeList m_shapes;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    COLORREF m_crBackground = 0x00FFFFFF;
    bool m_bTransparent = true;

    void NoteRemoval() { ++m_nRemovals; }

private:
    void UpdateModifiedFlag();

    std::vector<const void*> m_awayHistories;
    /// Edits are in the document that no history can undo: a view closed away from its
    /// clean point, two views' edits interleaved, or a change outside any history.
    bool m_bBeyondHistory = false;
    bool m_bReadyNoticePosted = false;
    std::uint64_t m_nRemovals = 0;
};
