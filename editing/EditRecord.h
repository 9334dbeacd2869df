#pragma once
// The records of the edit history. Each family of edit has one small record type that
// holds the states it needs on both sides and its own apply step: the edit itself and
// its Redo write the "after" side, Undo the "before" side, and nothing is replayed
// through an operation that could refuse or round. A new edit is a new record type, or
// a new use of one of these, plus its command; the history never asks which kind a
// record is.
//
// Records share ownership of the shapes they name (see ShapeList.h), so a shape an edit
// took out of the document lives while any record still needs it.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "document/ShapeState.h"
#include "framework/core/Types.h"
#include "shapes/ShapeList.h"

class CEditContext;
class CZarvoDoc;

/// What the user did, as the history names its steps. A label only: no apply step or
/// check looks at it.
enum EditKind : std::int32_t {
    EDIT_NONE = 0,
    EDIT_CUT = 1,
    EDIT_PASTE_CUT = 2,
    EDIT_ADD = 3,
    EDIT_DELETE = 4,
    EDIT_VERTEX = 5,
    EDIT_MOVE = 6,
    EDIT_RESIZE = 7,
    EDIT_LENGTH = 8,
    EDIT_LINE_WIDTH = 9,
    EDIT_BORDER_COLOR = 10,
    EDIT_FILL_COLOR = 11,
    EDIT_FILL_STYLE = 12,
    EDIT_ANGLE = 13,
    EDIT_BRING_TO_FRONT = 14,
    EDIT_SEND_TO_BACK = 15,
    EDIT_BACKGROUND_COLOR = 16,
    EDIT_TRANSPARENT_BACKGROUND = 17,
    EDIT_RAISE = 18,
    EDIT_LOWER = 19,
    EDIT_ROTATE = 20,
    EDIT_FLIP = 21,
    EDIT_ALIGN = 22,
    EDIT_DISTRIBUTE = 23,
    EDIT_CANVAS_SIZE = 24,
};

/// Which side of a record an apply step writes.
enum class EditSide { before, after };

inline EditSide Opposite(EditSide side) { return side == EditSide::before ? EditSide::after : EditSide::before; }

class CEditRecord {
public:
    explicit CEditRecord(EditKind kind) : m_nKind(kind) {}
    virtual ~CEditRecord() = default;
    CEditRecord(const CEditRecord&) = delete;
    CEditRecord& operator=(const CEditRecord&) = delete;

    /// Writes `side` into the document and the editing lists of `edit`.
    virtual void Apply(CEditContext& edit, EditSide side) const = 0;
    /// True when the shapes it names stand as the other side left them, so that writing
    /// `side` gives exactly that side. Another window's edit can make this false: the
    /// record then no longer applies.
    virtual bool Applies(const CZarvoDoc& doc, EditSide side) const = 0;
    /// The shapes the edit is about, in the order of the list they were taken from.
    virtual const std::vector<ShapePtr>& Shapes() const = 0;

    const EditKind m_nKind;
};

/// Which facets of a shape an edit changes.
enum class Facets { geometry, style };
CShapeState StateOf(const CShape& shape, Facets facets);
/// The state `shape` would have after `change`, in `facets`, worked out on a scratch
/// copy: a command builds its record from it and the push applies it, so the shape
/// itself is never changed before it is recorded. Null when no copy can be made.
std::optional<CShapeState> StateAfter(const CShape& shape, Facets facets, const std::function<void(CShape&)>& change);

/// Shape-valued edits (a move, a vertex, a size, an angle, colours, style, width): each
/// shape's state on both sides. A side holds one state per shape, or one state that
/// every shape takes (a colour given to a whole selection is kept once).
class CShapeStatesRecord final : public CEditRecord {
public:
    CShapeStatesRecord(EditKind kind, std::vector<ShapePtr> shapes, std::vector<CShapeState> before,
                       std::vector<CShapeState> after);
    void Apply(CEditContext& edit, EditSide side) const override;
    bool Applies(const CZarvoDoc& doc, EditSide side) const override;
    const std::vector<ShapePtr>& Shapes() const override { return m_shapes; }
    /// False when every shape's two sides are bitwise equal: nothing to undo.
    bool Changes() const;
    const CShapeState& State(std::size_t i, EditSide side) const;

private:
    std::vector<ShapePtr> m_shapes;
    std::vector<CShapeState> m_before;
    std::vector<CShapeState> m_after;
};

/// Moves of whole shapes (a drag of the selection, the arrow keys): each shape's geometry
/// before, taken once, and the offset. The "after" side is that geometry moved by the
/// offset, the same sums the move itself made, so it is exact without a second copy.
class CMoveRecord final : public CEditRecord {
public:
    CMoveRecord(EditKind kind, std::vector<ShapePtr> shapes, CGeometryStates before, int dx, int dy);
    void Apply(CEditContext& edit, EditSide side) const override;
    bool Applies(const CZarvoDoc& doc, EditSide side) const override;
    const std::vector<ShapePtr>& Shapes() const override { return m_shapes; }
    const CGeometryStates& Before() const { return m_before; }
    int Dx() const { return m_nDx; }
    int Dy() const { return m_nDy; }

private:
    std::vector<ShapePtr> m_shapes;
    CGeometryStates m_before;
    int m_nDx;
    int m_nDy;
};

/// Edits that put shapes into the document or take them out: add and paste put in on
/// the "after" side, delete and cut take out. Each shape keeps its place in the stack
/// (0 = frontmost), so putting it back puts it exactly there.
class CMembershipRecord final : public CEditRecord {
public:
    enum class Way { putIn, takeOut };
    /// `places` one per shape: where it stood before it left, or where it goes.
    CMembershipRecord(EditKind kind, Way afterWay, std::vector<ShapePtr> shapes, std::vector<std::int32_t> places,
                      bool toClipboard);
    void Apply(CEditContext& edit, EditSide side) const override;
    bool Applies(const CZarvoDoc& doc, EditSide side) const override;
    const std::vector<ShapePtr>& Shapes() const override { return m_shapes; }
    const std::vector<std::int32_t>& Places() const { return m_places; }

private:
    Way WayOf(EditSide side) const;

    Way m_afterWay;
    std::vector<ShapePtr> m_shapes;
    std::vector<std::int32_t> m_places;
    /// A cut: its "after" side also puts the shapes on the clipboard, as this window's cut.
    bool m_bToClipboard;
};

/// Stacking edits: the whole order of the document, front first, on both sides, and the
/// shapes the command moved.
class COrderRecord final : public CEditRecord {
public:
    COrderRecord(EditKind kind, std::vector<ShapePtr> moved, std::vector<ShapePtr> before, std::vector<ShapePtr> after);
    void Apply(CEditContext& edit, EditSide side) const override;
    bool Applies(const CZarvoDoc& doc, EditSide side) const override;
    const std::vector<ShapePtr>& Shapes() const override { return m_moved; }

private:
    std::vector<ShapePtr> m_moved;
    std::vector<ShapePtr> m_before;
    std::vector<ShapePtr> m_after;
};

/// The document's background, for the background edits.
struct CBackgroundState {
    COLORREF color = 0;
    bool transparent = false;
    friend bool operator==(const CBackgroundState&, const CBackgroundState&) = default;
};

class CBackgroundRecord final : public CEditRecord {
public:
    CBackgroundRecord(EditKind kind, CBackgroundState before, CBackgroundState after);
    void Apply(CEditContext& edit, EditSide side) const override;
    bool Applies(const CZarvoDoc& doc, EditSide side) const override;
    const std::vector<ShapePtr>& Shapes() const override { return m_none; }
    const CBackgroundState& State(EditSide side) const { return side == EditSide::before ? m_before : m_after; }

private:
    CBackgroundState m_before;
    CBackgroundState m_after;
    std::vector<ShapePtr> m_none;
};

/// The canvas's size, for Canvas Size. The shapes are not part of it: they keep their
/// places, inside the new canvas or not.
struct CCanvasState {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const CCanvasState&, const CCanvasState&) = default;
};

class CCanvasRecord final : public CEditRecord {
public:
    CCanvasRecord(EditKind kind, CCanvasState before, CCanvasState after);
    void Apply(CEditContext& edit, EditSide side) const override;
    bool Applies(const CZarvoDoc& doc, EditSide side) const override;
    const std::vector<ShapePtr>& Shapes() const override { return m_none; }
    const CCanvasState& State(EditSide side) const { return side == EditSide::before ? m_before : m_after; }

private:
    CCanvasState m_before;
    CCanvasState m_after;
    std::vector<ShapePtr> m_none;
};
