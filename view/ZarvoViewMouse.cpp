// The mouse state machine: picking, toggling, rubber bands, creating, moving and vertex
// drags, the two popups, and the records the gestures leave. Every handler works in
// canvas coordinates and never draws; the next render pass shows what changed.
#include "document/ZarvoDoc.h"
#include "framework/core/Services.h"
#include "shapes/ShapeFactory.h"
#include "view/ZarvoView.h"

namespace {

// Band corners: 0 the press point, 2 the pointer, 1 and 3 the other two.
constexpr int kPress = 0;
constexpr int kPressYPointerX = 1;
constexpr int kPointer = 2;
constexpr int kPressXPointerY = 3;
constexpr int kBandCorners = 4;
constexpr unsigned kCtrlClick = MK_LBUTTON | MK_CONTROL;

CPointF ToFloat(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

/// Truncated to whole canvas units, then back to float, as the records keep it.
CPointF Truncated(CPointF p) { return ToFloat(TruncToInt(p.x), TruncToInt(p.y)); }

}  // namespace

void CZarvoView::ConfinePointer() {
    // The client rectangle spanned by the canvas's edges, as the canvas rectangle keeps them.
    const RECT client{m_rcCanvas.left, m_rcCanvas.bottom, m_rcCanvas.right, m_rcCanvas.top};
    AfxServices().pointer->ClipCursor(ClientToScreen(client));
}

void CZarvoView::MoveSelectionTo(int cx, int cy) {
    const POINT from = ToInt(m_band[kPointer]);
    const int dx = cx - from.x;
    const int dy = cy - from.y;
    for (const ShapePtr& shape : m_selection) shape->Move(dx, dy);
}

void CZarvoView::OnLButtonDown(unsigned flags, POINT point) {
    DropRemovedShapes();
    const int selectedBefore = m_selection.GetCount();
    ConfinePointer();
    const POINT canvas = WindowToCanvas(point);
    const int cx = canvas.x;
    const int cy = canvas.y;
    for (int i = 0; i < kBandCorners; ++i) m_band[i] = ToFloat(cx, cy);

    CZarvoDoc* doc = GetDocument();
    if (!doc) return;
    switch (m_nState) {
    case STATE_IDLE:
        if (ShapePtr shape = ShapeAt(cx, cy, doc->m_shapes)) {
            m_pCurShape = shape;
            m_selection.AddHead(shape);
            m_nState = STATE_SELECTED;
        } else {
            m_nState = STATE_RUBBER_BAND;
        }
        break;
    case STATE_SELECTED: LeftPressSelected(flags, cx, cy, selectedBefore); break;
    case STATE_CREATING: {
        ShapePtr shape = CreateShape(m_nShapeKind);
        m_pCurShape = shape;
        // The factory has told the user; the next press tries again.
        if (!shape) break;
        shape->AddPoint(cx, cy);
        m_selection.RemoveAll();
        doc->m_shapes.AddHead(shape);
        m_selection.AddHead(shape);
        m_bShapeUnderConstruction = true;
        RecordAction(EDIT_ADD, 0.0, 0.0, {}, {});
        break;
    }
    case STATE_RUBBER_BAND:
    case STATE_MOVING:
    case STATE_RESIZING: break;
    }
}

void CZarvoView::LeftPressSelected(unsigned flags, int cx, int cy, int selectedBefore) {
    const CZarvoDoc* doc = GetDocument();
    if (flags == kCtrlClick) {
        if (ShapePtr shape = ShapeAt(cx, cy, m_selection)) {
            m_selection.Remove(shape.get());
            return;
        }
        if (ShapePtr shape = ShapeAt(cx, cy, doc->m_shapes)) {
            m_selection.AddHead(shape);
            return;
        }
    }
    const ShapePtr top = ShapeAt(cx, cy, doc->m_shapes);
    if (selectedBefore == 1) {
        const ShapePtr only = m_selection.GetHead();
        m_pCurShape = only;
        m_nHandle = only->HitTestHandle(cx, cy);
        if (m_nHandle >= 0) {
            if (const CPointF* vertex = only->m_vertices.GetAt(m_nHandle)) m_ptVertexAtPress = Truncated(*vertex);
            m_nState = STATE_RESIZING;
            return;
        }
        if (only->HitTest(cx, cy) && only == top) {
            m_nState = STATE_MOVING;
            return;
        }
    } else {
        const ShapePtr hit = ShapeAt(cx, cy, m_selection);
        if (hit && hit == top) {
            m_nState = STATE_MOVING;
            return;
        }
    }
    m_selection.RemoveAll();
    if (top) {
        m_pCurShape = top;
        m_selection.AddHead(top);
        m_nState = STATE_SELECTED;
    } else {
        m_nState = STATE_RUBBER_BAND;
    }
}

void CZarvoView::OnMouseMove(unsigned flags, POINT point) {
    DropRemovedShapes();
    const POINT canvas = WindowToCanvas(point);
    const int cx = canvas.x;
    const int cy = canvas.y;
    if (!(flags & MK_LBUTTON)) return;

    switch (m_nState) {
    case STATE_SELECTED: {
        const POINT press = ToInt(m_band[kPress]);
        if (cx == press.x && cy == press.y) break;
        // The selection follows the pointer from the press point on, this event included.
        m_nState = STATE_MOVING;
        MoveSelectionTo(cx, cy);
        break;
    }
    case STATE_CREATING:
        if (m_bShapeUnderConstruction && m_pCurShape) m_pCurShape->TrackPoint(cx, cy);
        break;
    case STATE_MOVING: MoveSelectionTo(cx, cy); break;
    case STATE_RESIZING:
        if (m_pCurShape) m_pCurShape->SetVertex(m_nHandle, cx, cy);
        break;
    case STATE_IDLE:
    case STATE_RUBBER_BAND: break;
    }
    m_band[kPointer] = ToFloat(cx, cy);
    m_band[kPressYPointerX].x = static_cast<float>(cx);
    m_band[kPressXPointerY].y = static_cast<float>(cy);
}

void CZarvoView::OnLButtonUp(unsigned /*flags*/, POINT point) {
    DropRemovedShapes();
    const POINT canvas = WindowToCanvas(point);
    const int cx = canvas.x;
    const int cy = canvas.y;
    const CZarvoDoc* doc = GetDocument();

    switch (m_nState) {
    case STATE_RUBBER_BAND: {
        const POINT press = ToInt(m_band[kPress]);
        RECT box;
        box.left = press.x < cx ? press.x : cx;
        box.right = press.x < cx ? cx : press.x;
        box.top = press.y < cy ? press.y : cy;
        box.bottom = press.y < cy ? cy : press.y;
        if (doc) {
            for (const ShapePtr& shape : doc->m_shapes.Candidates(box)) {
                if (!shape->HitTestRect(box)) continue;
                m_selection.AddTail(shape);
                m_pCurShape = shape;
            }
        }
        m_nState = m_selection.IsEmpty() ? STATE_IDLE : STATE_SELECTED;
        break;
    }
    case STATE_CREATING:
        if (m_bShapeUnderConstruction && m_pCurShape) {
            m_pCurShape->AddPoint(cx, cy);
            m_pCurShape->RecalcBounds();
            m_pCurShape->RebuildRegion();
            m_bShapeUnderConstruction = false;
            m_nState = STATE_SELECTED;
        }
        break;
    case STATE_MOVING:
        // The record says the selection went from the press to the release point; a
        // release away from the last motion takes it there, so Undo returns exactly.
        MoveSelectionTo(cx, cy);
        for (const ShapePtr& shape : m_selection) shape->RebuildRegion();
        m_nState = STATE_SELECTED;
        RecordAction(EDIT_MOVE, 0.0, 0.0, Truncated(m_band[kPress]), ToFloat(cx, cy));
        break;
    case STATE_RESIZING:
        if (m_pCurShape) {
            // As for a move, a release away from the last motion takes the vertex there.
            // A click on a handle without motion leaves the shape as it is.
            const POINT last = ToInt(m_band[kPointer]);
            if (cx != last.x || cy != last.y) m_pCurShape->SetVertex(m_nHandle, cx, cy);
            m_pCurShape->RecalcBounds();
            m_pCurShape->RebuildRegion();
        }
        m_nState = STATE_SELECTED;
        RecordAction(EDIT_VERTEX, m_nHandle, 0.0, m_ptVertexAtPress, ToFloat(cx, cy));
        break;
    case STATE_IDLE:
    case STATE_SELECTED: break;
    }
    AfxServices().pointer->ReleaseCursor();
}

void CZarvoView::OnRButtonDown(unsigned /*flags*/, POINT point) {
    DropRemovedShapes();
    const POINT canvas = WindowToCanvas(point);
    const int cx = canvas.x;
    const int cy = canvas.y;
    const CZarvoDoc* doc = GetDocument();
    if (!doc) return;

    switch (m_nState) {
    case STATE_IDLE:
        if (ShapePtr shape = ShapeAt(cx, cy, doc->m_shapes)) {
            m_selection.AddHead(shape);
            m_nState = STATE_SELECTED;
            m_pCurShape = shape;
            ShowPopup(kObjectPopup, point);
        } else {
            ShowPopup(kBackgroundPopup, point);
        }
        break;
    case STATE_SELECTED:
        if (ShapeAt(cx, cy, m_selection)) {
            ShowPopup(kObjectPopup, point);
            break;
        }
        m_selection.RemoveAll();
        if (ShapePtr shape = ShapeAt(cx, cy, doc->m_shapes)) {
            m_selection.AddHead(shape);
            m_pCurShape = shape;
            ShowPopup(kObjectPopup, point);
        } else {
            m_nState = STATE_IDLE;
            ShowPopup(kBackgroundPopup, point);
        }
        break;
    case STATE_CREATING: break;
    case STATE_RUBBER_BAND:
    case STATE_MOVING:
    case STATE_RESIZING: ShowPopup(kBackgroundPopup, point); break;
    }
}

void CZarvoView::OnRButtonUp(unsigned /*flags*/, POINT point) {
    DropRemovedShapes();
    const POINT canvas = WindowToCanvas(point);
    if (m_nState != STATE_CREATING || !m_bShapeUnderConstruction || !m_pCurShape) return;
    if (m_nShapeKind == SHAPE_POLYLINE || m_nShapeKind == SHAPE_POLYGON) m_pCurShape->AddPoint(canvas.x, canvas.y);
}

void CZarvoView::OnLButtonDblClk(unsigned /*flags*/, POINT /*point*/) {
    DropRemovedShapes();
    if (m_selection.GetCount() == 1) OnProperties();
}
