// The arrow keys' command: the selection moves by whole canvas pixels, one record a press.
#include "editing/EditContext.h"

void CEditContext::OnNudge(int dx, int dy) {
    DropRemovedShapes();
    // A press, drag or creation in progress records its own gesture from where it began;
    // a move in between would make its Undo land elsewhere.
    if (m_nState != STATE_SELECTED || m_selection.IsEmpty()) return;
    for (const ShapePtr& shape : m_selection) {
        shape->Move(dx, dy);
        shape->RebuildRegion();
    }
    RecordAction(EDIT_MOVE, 0.0, 0.0, CPointF{0, 0}, CPointF{float(dx), float(dy)});
}
