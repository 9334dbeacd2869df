#pragma once
#include <cstdint>
#include <vector>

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
};

/// One history record. It shares ownership of the shapes it names (see ShapeList.h), so
/// a shape an edit took out of the document lives while any record still needs it.
class CEditAction {
public:
    virtual ~CEditAction() = default;

    std::vector<ShapePtr> m_targets;
    std::int32_t m_nTargets = 0;
    double m_dOldValue = 0.0;
    double m_dNewValue = 0.0;
    CPointF m_ptOld;
    CPointF m_ptNew;
    std::int32_t m_nKind = EDIT_NONE;
};
