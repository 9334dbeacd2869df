// The arrow keys' command: the selection moves by whole canvas pixels, one record a press.
#include "editing/EditContext.h"

void CEditContext::OnNudge(int dx, int dy) {
    // A drag in progress has ended before any command runs; only a selection at rest moves.
    if (m_nState != STATE_SELECTED || m_selection.IsEmpty()) return;
    m_pendingBefore.clear();
    for (const ShapePtr& shape : m_selection) {
        m_pendingBefore.push_back(CShapeState::Geometry(*shape));
        shape->Move(dx, dy);
    }
    // The record's apply step brings the regions along.
    RecordAction(EDIT_MOVE, 0.0, 0.0, CPointF{0, 0}, CPointF{float(dx), float(dy)});
}
