#pragma once
#include <cstdint>
#include <vector>

#include "framework/core/Types.h"
#include "shapes/PointF.h"
#include "shapes/ShapeList.h"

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
    // Changes of the drawing that are not shapes' own: they are edits like any other, so
    // they can be saved and undone.
    EDIT_BRING_TO_FRONT = 14,
    EDIT_SEND_TO_BACK = 15,
    EDIT_BACKGROUND_COLOR = 16,
    EDIT_TRANSPARENT_BACKGROUND = 17,
};

/// Which record side an apply step writes back.
enum class EditSide { before, after };

/// What of a shape an edit can change. A record keeps only the facet its kind touches,
/// so that a colour change on a large selection does not copy every vertex.
struct CShapeState {
    bool hasGeometry = false;
    std::vector<CPointF> vertices;
    double angle = 0.0;
    CPointF boundsMin;
    CPointF boundsMax;
    bool hasStyle = false;
    float lineWidth = 1.0f;
    COLORREF border = 0;
    COLORREF fill = 0;
    std::int32_t fillStyle = 0;

    static CShapeState Geometry(const CShape& shape);
    static CShapeState Style(const CShape& shape);
    /// Writes the captured facets back exactly, and the region that follows from them
    /// (a drag in progress leaves the region to its release).
    void WriteTo(CShape& shape, bool rebuildRegion = true) const;
    bool SameAs(const CShape& shape) const;
};

struct CShapeChange {
    ShapePtr shape;
    CShapeState before;
    CShapeState after;
};

/// The document's background, for the background kinds.
struct CBackgroundState {
    COLORREF color = 0;
    bool transparent = false;
    friend bool operator==(const CBackgroundState&, const CBackgroundState&) = default;
};

/// One history record. It holds the states it needs on both sides (each shape's value
/// before and after, the stacking order, the background), so Undo writes the before side
/// back and Redo the after side: nothing is replayed through an operation that could
/// refuse or round. It shares ownership of the shapes it names (see ShapeList.h), so a
/// shape an edit took out of the document lives while any record still needs it.
class CEditAction {
public:
    virtual ~CEditAction() = default;

    /// The shapes the edit applies to, in the order of the list they were taken from.
    std::vector<ShapePtr> m_targets;
    std::int32_t m_nTargets = 0;
    // What the user asked for, as the design keeps it; the apply steps use the states.
    double m_dOldValue = 0.0;
    double m_dNewValue = 0.0;
    CPointF m_ptOld;
    CPointF m_ptNew;
    std::int32_t m_nKind = EDIT_NONE;

    /// Shape-valued kinds (5 to 13): each target's state on both sides.
    std::vector<CShapeChange> m_changes;
    /// Stacking kinds: the whole document order, front first, on both sides.
    std::vector<ShapePtr> m_orderBefore;
    std::vector<ShapePtr> m_orderAfter;
    /// Delete and Cut: each target's place in the document (0 = frontmost) before it left,
    /// so Undo puts it back exactly there; -1 for a target that was not in the document.
    std::vector<std::int32_t> m_places;
    /// Background kinds.
    CBackgroundState m_backgroundBefore;
    CBackgroundState m_backgroundAfter;
};

/// True for the kinds whose records hold per-shape states.
bool IsShapeStateKind(int kind);
