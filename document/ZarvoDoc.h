#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "document/DrawingGrid.h"
#include "document/ShapeState.h"
#include "framework/core/Document.h"
#include "framework/core/Signal.h"
#include "framework/core/Types.h"
#include "shapes/ShapeList.h"

/// Canvas sizes a document may have, on each axis. A file outside them is refused.
inline constexpr std::int32_t kMinCanvasSize = 1;
inline constexpr std::int32_t kMaxCanvasSize = 2048;
/// What a new drawing gets until the user chooses another size.
inline constexpr std::int32_t kDefaultCanvasWidth = 640;
inline constexpr std::int32_t kDefaultCanvasHeight = 480;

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

/// What a notice says changed, as bits of CDocNotice::what.
enum DocChange : unsigned {
    DOC_SHAPES_ADDED = 1u << 0,
    DOC_SHAPES_REMOVED = 1u << 1,
    DOC_SHAPES_CHANGED = 1u << 2,
    DOC_ORDER_CHANGED = 1u << 3,
    DOC_BACKGROUND_CHANGED = 1u << 4,
    /// The document now equals its file: every history's present state is its clean point.
    DOC_CLEAN_POINT = 1u << 5,
    DOC_CANVAS_CHANGED = 1u << 6,
    /// A new drawing, or one read completely from a file, is ready: the frame counts it,
    /// and after a load takes its canvas size for the next new drawing.
    DOC_READY = 1u << 7,
    DOC_LOADED = 1u << 8,
    /// A ready drawing closes (told once, only after DOC_READY).
    DOC_CLOSED = 1u << 9,
    /// The grid's spacing, or whether it shows or snaps.
    DOC_GRID_CHANGED = 1u << 10,
};

/// A chunk of the file's extension block that this version does not know but keeps: its
/// tag says it is safe to copy, so it goes back into the file unchanged on save.
struct CExtensionChunk {
    std::array<std::uint8_t, 4> tag{};
    std::vector<std::uint8_t> payload;
    friend bool operator==(const CExtensionChunk&, const CExtensionChunk&) = default;
};

/// A shape a change touched, with its box before and after it (an added shape has no
/// box before, a removed one none after). The notice is heard at once, while the shape
/// is alive, so it names it without a reference.
struct CShapeBox {
    const CShape* shape = nullptr;
    bool hadBox = false;
    CPointF beforeMin, beforeMax;
    bool hasBox = false;
    CPointF afterMin, afterMax;
};

/// One notice: what one mutator changed.
struct CDocNotice {
    unsigned what = 0;
    /// The shapes added, removed or changed, in no particular order.
    std::vector<CShapeBox> shapes;
};

class CFrameTarget;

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
    CDrawingGrid grid;
};

/// The drawing: the stack of shapes, the canvas and the background.
///
/// Changes go through the mutators below and nowhere else: each changes the drawing and
/// then sends one notice (Changed()) saying what it changed. Views, their kept pictures
/// and the recovery store subscribe to it; nobody polls the document. The list's
/// spatial index is kept by the list itself on every insert and removal. Who may destroy
/// a shape: nobody directly; the document's stack holds shared references (ShapeList.h),
/// and a shape goes when the last list, record or view member lets go of it.
class CZarvoDoc : public CDocument {
public:
    CZarvoDoc();
    ~CZarvoDoc() override;

    bool OnNewDocument() override;
    void OnCloseDocument() override;

    // Read-only views of the drawing; m_shapes' head is the frontmost shape.
    const CShapeList& m_shapes = m_list;
    const std::int32_t& m_nWidth = m_width;
    const std::int32_t& m_nHeight = m_height;
    const COLORREF& m_crBackground = m_background;
    const bool& m_bTransparent = m_transparent;

    /// Puts `shapes` into the stack, each at its place (0 = frontmost) in the stack as it
    /// is afterwards, the others keeping their order around them; a place past the back
    /// puts the shape at the back. Shapes already in the stack stay where they are.
    void InsertShapes(const std::vector<std::pair<ShapePtr, std::int32_t>>& placed);
    /// Puts `shapes` at the front, the first of them frontmost.
    void InsertShapesAtFront(const std::vector<ShapePtr>& shapes);
    void InsertShapeAtFront(const ShapePtr& shape) { InsertShapesAtFront({shape}); }
    /// A place past every shape: the back of the stack.
    static constexpr std::int32_t kBackPlace = INT32_MAX;
    void InsertShapeAtBack(const ShapePtr& shape) { InsertShapes({{shape, kBackPlace}}); }
    /// Takes shapes out of the stack; false when none was there.
    bool RemoveShapes(const std::vector<ShapePtr>& shapes);
    bool RemoveShape(const CShape* shape);
    /// Puts the stack in `order` (front first). Shapes of the stack that `order` does
    /// not name stay in front, in their own order; shapes it names that are not in the
    /// stack stay out.
    void SetOrder(const std::vector<ShapePtr>& order);
    /// Writes each state into its shape (in the stack or not) and rebuilds its region.
    /// `states` holds one state per shape, or one that all of them take.
    void SetShapeStates(const std::vector<ShapePtr>& shapes, const std::vector<CShapeState>& states);
    /// Replaces the state of each of `shapes` (in the stack or not) by what `write(i, shape)`
    /// writes into it, then rebuilds its region. One notice names them all, with their
    /// boxes before and after.
    void ReplaceStates(const std::vector<ShapePtr>& shapes, const std::function<void(std::size_t, CShape&)>& write);
    /// Says that shapes changed outside the mutators, as a gesture's own shapes do while
    /// they follow the pointer, once they are put back: the notice reports them changed.
    void NoteShapesChanged(const std::vector<ShapePtr>& shapes);
    void SetBackground(COLORREF color, bool transparent);
    void SetCanvas(std::int32_t width, std::int32_t height);
    const CDrawingGrid& GetGrid() const { return m_grid; }
    /// A new grid for the drawing: every window hears of it, and the drawing is modified,
    /// since the grid is saved with it. The same grid again changes nothing.
    void SetGrid(const CDrawingGrid& grid);
    /// The stack, front first, as a list of its own.
    std::vector<ShapePtr> Order() const { return {m_list.begin(), m_list.end()}; }

    /// Everything a change tells, as it happens.
    CSignal<const CDocNotice&>& Changed() { return m_changed; }

    /// The canvas size OnNewDocument gives a new drawing.
    void SetNewCanvas(std::int32_t width, std::int32_t height) {
        m_nNewWidth = width;
        m_nNewHeight = height;
    }

    /// Writes the drawing, or reads it into a fresh document. A load that fails leaves
    /// the document as it was and says why through the archive (FailReason, and
    /// Abandoned when the user chose to stop). Storing leaves the modified flag alone.
    void Serialize(CArchive& ar) override;

    /// Asked once per load when a record's kind is unknown or cannot be made, with why:
    /// true goes on past it, false abandons the load. Null refuses the bytes as damaged
    /// (data from another program).
    using GoOnQuestion = std::function<bool(const std::string& why)>;
    /// How this document's loads answer that question; the editor asks the user, the
    /// headless export and the fuzzer give a fixed answer. Unset, loads refuse.
    void SetGoOnQuestion(GoOnQuestion question) { m_goOn = std::move(question); }
    /// Writes a drawing of these shapes (front first) as a file holds it.
    static void WriteDrawing(CArchive& ar, std::int32_t width, std::int32_t height, COLORREF background,
                             bool transparent, const CShapeList& shapes,
                             const std::vector<CExtensionChunk>& keptChunks = {}, const CDrawingGrid& grid = {});
    /// Reads a whole drawing with every check of a file open, touching no document and
    /// telling nobody. The shapes are held to LoadMemoryBudget of the archive's size. On
    /// failure the archive says why, and Abandoned() when `goOn` said no.
    static void ReadDrawing(CArchive& ar, CDrawingContents& out, const GoOnQuestion& goOn);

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
    /// The one line a load of `contents` says (m_strLoadNotice's text); empty when all is well.
    static std::string LoadNotice(const CDrawingContents& contents);
    /// The file's unknown chunks that are safe to copy, written back after the known ones.
    std::vector<CExtensionChunk> m_keptChunks;
private:
    void UpdateModifiedFlag();
    void Notify(CDocNotice notice);
    /// Rebuilds the list in `order` in one run, so the index takes it at once.
    void Relink(const std::vector<ShapePtr>& order);

    CShapeList m_list;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    COLORREF m_background = 0x00FFFFFF;
    bool m_transparent = true;
    std::int32_t m_nNewWidth = kDefaultCanvasWidth;
    std::int32_t m_nNewHeight = kDefaultCanvasHeight;
    GoOnQuestion m_goOn;
    CSignal<const CDocNotice&> m_changed;

    std::vector<const void*> m_awayHistories;
    /// Edits are in the document that no history can undo: a view closed away from its
    /// clean point, two views' edits interleaved, or a change outside any history.
    bool m_bBeyondHistory = false;
    bool m_bReadyNoticeSent = false;
    CDrawingGrid m_grid;
};

/// Makes `frame` listen to `doc`: the document takes the frame's pending canvas size for
/// a new drawing; when it is ready the frame gets WM_DOC_CREATED or, after a complete
/// load, WM_DOC_LOADED and the loaded size for the next new drawing; when it closes,
/// WM_DOC_CLOSED. The document itself never looks for a frame.
void ConnectToFrame(CZarvoDoc& doc, CFrameTarget& frame);
