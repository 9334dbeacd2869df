// The arrow keys' command: the selection moves by whole canvas pixels, one record a press.
#include "editing/EditContext.h"

void CEditContext::OnNudge(int dx, int dy) {
    // A drag in progress has ended before any command runs; only a selection at rest moves.
    if (m_nState != STATE_SELECTED || m_selection.IsEmpty()) return;
    std::vector<ShapePtr> shapes(m_selection.begin(), m_selection.end());
    CGeometryStates before(shapes);
    PushMove(EDIT_MOVE, std::move(shapes), std::move(before), dx, dy);
}
