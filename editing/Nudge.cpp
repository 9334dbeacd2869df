// The arrow keys' command: the selection moves by whole canvas pixels, one record a press.
#include "editing/EditContext.h"

void CEditContext::OnNudge(int dx, int dy) {
    // A drag in progress has ended before any command runs; only a selection at rest moves.
    if (m_nState != STATE_SELECTED || m_selection.IsEmpty()) return;
    std::vector<ShapePtr> shapes;
    std::vector<CShapeState> before;
    std::vector<CShapeState> after;
    for (const ShapePtr& shape : m_selection) {
        std::optional<CShapeState> moved = StateAfter(*shape, Facets::geometry, [dx, dy](CShape& s) { s.Move(dx, dy); });
        if (!moved) continue;
        shapes.push_back(shape);
        before.push_back(CShapeState::Geometry(*shape));
        after.push_back(std::move(*moved));
    }
    PushStates(EDIT_MOVE, std::move(shapes), std::move(before), std::move(after));
}
