// The mouse state machine: picking, toggling, rubber bands, creating, moving and vertex
// drags, the two popups, and the records the gestures leave. Every handler works in
// canvas coordinates and never draws; the next render pass shows what changed.
#include <algorithm>
#include <memory>
#include <vector>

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
/// How many candidates ahead of its test a band's release asks for a shape's memory.
constexpr std::size_t kShapesAhead = 16;
constexpr unsigned kCtrlClick = MK_LBUTTON | MK_CONTROL;
constexpr unsigned kShiftClick = MK_LBUTTON | MK_SHIFT;
/// A polyline or polygon drawn by clicks needs this many vertices to be kept.
constexpr int kMinClickVertices = 2;

CPointF ToFloat(int x, int y) { return {static_cast<float>(x), static_cast<float>(y)}; }

constexpr const char* kErrorCaption = "Error";

}  // namespace

void CZarvoView::ConfinePointer() {
    // The part of the canvas that shows: a drag reaches the rest by scrolling at the edge.
    m_bPointerConfined = true;
    AfxServices().pointer->ClipCursor(ClientToScreen(ConfinementRect()));
}

void CZarvoView::ReleasePointer() {
    m_bPointerConfined = false;
    AfxServices().pointer->ReleaseCursor();
}

POINT CZarvoView::Confined(POINT client) const {
    // Where the pointer cannot be held (no warping), the points are held instead, by the
    // same rule: right and bottom edges lie just outside.
    if (!m_bPointerConfined) return client;
    const RECT r = ConfinementRect();
    const int right = std::max(r.left, r.right - 1);
    const int bottom = std::max(r.top, r.bottom - 1);
    return {std::clamp(client.x, r.left, right), std::clamp(client.y, r.top, bottom)};
}

void CZarvoView::BeginShapeGesture(const CShapeList& shapes) {
    m_gestureShapes.assign(shapes.begin(), shapes.end());
    m_gestureBefore = CGeometryStates(m_gestureShapes);
    m_moveOffset = {0, 0};
    m_bGestureSortedValid = false;
    m_bGestureBoxesUnsure = false;
    // The last frame kept shows them here; the step's notice names where they end. The
    // boxes are read from the states, which lie together, not from each shape.
    for (std::size_t i = 0; i < m_gestureBefore.size(); ++i) {
        const CPointF low = m_gestureBefore.BoundsMin(i), high = m_gestureBefore.BoundsMax(i);
        AddDamage(DamageBox(low.x, low.y, high.x, high.y));
    }
}

void CZarvoView::RestoreGestureShapes(bool rebuildRegions) {
    for (std::size_t i = 0; i < m_gestureShapes.size(); ++i) {
        m_gestureBefore.WriteTo(i, *m_gestureShapes[i]);
        if (rebuildRegions) m_gestureShapes[i]->RebuildRegion();
    }
}

void CZarvoView::PushGesture(EditKind kind) {
    // The states were taken at the press, for the shapes the gesture touches; the step's
    // "after" side is where the gesture left them.
    std::vector<CShapeState> before;
    std::vector<CShapeState> after;
    before.reserve(m_gestureShapes.size());
    after.reserve(m_gestureShapes.size());
    for (std::size_t i = 0; i < m_gestureShapes.size(); ++i) {
        before.push_back(m_gestureBefore.State(i));
        after.push_back(CShapeState::Geometry(*m_gestureShapes[i]));
    }
    m_edit.PushStates(kind, std::move(m_gestureShapes), std::move(before), std::move(after));
}

void CZarvoView::MoveSelectionTo(int cx, int cy) {
    // From where the gesture began, in one step: the shapes do not drift by the float
    // rounding of many small moves, and a return to the press point is exact.
    const POINT from = ToInt(m_band[kPress]);
    m_moveOffset = {cx - from.x, cy - from.y};
    for (std::size_t i = 0; i < m_gestureShapes.size(); ++i)
        m_gestureBefore.WriteMovedTo(i, *m_gestureShapes[i], m_moveOffset.x, m_moveOffset.y);
    InvalidatePicture();
}

void CZarvoView::OnLButtonDown(unsigned flags, POINT point) {
    if (m_bClickDrawing && ClickDrawingPress(point)) return;
    // A press while a gesture is still open (its release was lost) ends that one first.
    FinishGesture();
    const int selectedBefore = m_edit.m_selection.GetCount();
    ConfinePointer();
    m_bLeftDown = true;
    InvalidatePicture();
    InvalidateSceneCache();
    const POINT canvas = SnapDrawn(WindowToCanvas(point));
    const int cx = canvas.x;
    const int cy = canvas.y;
    for (int i = 0; i < kBandCorners; ++i) m_band[i] = ToFloat(cx, cy);
    m_bSnapAnchorValid = false;

    CZarvoDoc* doc = GetDocument();
    if (!doc) return;
    switch (m_edit.m_nState) {
    case STATE_IDLE:
        if (ShapePtr shape = ShapeAt(cx, cy, doc->m_shapes, HitScale())) {
            m_edit.m_pCurShape = shape;
            m_edit.m_selection.AddHead(shape);
            m_edit.m_nState = STATE_SELECTED;
        } else {
            m_edit.m_nState = STATE_RUBBER_BAND;
        }
        break;
    case STATE_SELECTED: LeftPressSelected(flags, cx, cy, selectedBefore); break;
    case STATE_CREATING: {
        ShapePtr shape = CreateShape(m_edit.m_nShapeKind);
        m_edit.m_pCurShape = shape;
        if (!shape) {
            // The next press tries again.
            AfxShowMessage(this, kCreateShapeFailed, kErrorCaption, MB_OK | MB_ICONWARNING);
            break;
        }
        shape->AddPoint(cx, cy);
        m_edit.m_selection.RemoveAll();
        // In the drawing while it is made, so that it shows; its record comes with the
        // release, when it is known to be a shape at all.
        m_bShapeUnderConstruction = true;
        m_nCreationClicks = 0;
        doc->InsertShapeAtFront(shape);
        m_edit.m_selection.AddHead(shape);
        break;
    }
    case STATE_RUBBER_BAND:
    case STATE_MOVING:
    case STATE_RESIZING: break;
    }
}

void CZarvoView::LeftPressSelected(unsigned flags, int cx, int cy, int selectedBefore) {
    const CZarvoDoc* doc = GetDocument();
    // Shift adds and removes as Ctrl does.
    if (flags == kCtrlClick || flags == kShiftClick) {
        if (ShapePtr shape = ShapeAt(cx, cy, m_edit.m_selection, HitScale())) {
            m_edit.m_selection.Remove(shape.get());
            return;
        }
        if (ShapePtr shape = ShapeAt(cx, cy, doc->m_shapes, HitScale())) {
            m_edit.m_selection.AddHead(shape);
            return;
        }
    }
    const ShapePtr top = ShapeAt(cx, cy, doc->m_shapes, HitScale());
    if (selectedBefore == 1) {
        const ShapePtr only = m_edit.m_selection.GetHead();
        m_edit.m_pCurShape = only;
        m_nHandle = only->HitTestHandle(cx, cy, HitScale());
        if (m_nHandle >= 0) {
            BeginShapeGesture(m_edit.m_selection);
            m_edit.m_nState = STATE_RESIZING;
            return;
        }
        if (only->HitTest(cx, cy, HitScale()) && only == top) {
            BeginShapeGesture(m_edit.m_selection);
            m_edit.m_nState = STATE_MOVING;
            return;
        }
    } else if (top && m_edit.m_selection.Contains(top.get())) {
        // The selection's own hit test walks every selected shape; a press that finds
        // no shape, or one outside the selection, cannot start a move anyway.
        const ShapePtr hit = ShapeAt(cx, cy, m_edit.m_selection, HitScale());
        if (hit == top) {
            BeginShapeGesture(m_edit.m_selection);
            m_edit.m_nState = STATE_MOVING;
            return;
        }
    }
    m_edit.m_selection.RemoveAll();
    if (top) {
        m_edit.m_pCurShape = top;
        m_edit.m_selection.AddHead(top);
        m_edit.m_nState = STATE_SELECTED;
    } else {
        m_edit.m_nState = STATE_RUBBER_BAND;
    }
}

void CZarvoView::OnMouseMove(unsigned flags, POINT point) {
    TrackPointer(point);
    if (m_bClickDrawing) {
        ClickDrawingTrack(point);
        return;
    }
    const POINT canvas = SnapPointer(WindowToCanvas(Confined(point)));
    const int cx = canvas.x;
    const int cy = canvas.y;
    if (!(flags & MK_LBUTTON) || !m_bLeftDown) return;
    InvalidatePicture();

    switch (m_edit.m_nState) {
    case STATE_SELECTED: {
        const POINT press = ToInt(m_band[kPress]);
        if (cx == press.x && cy == press.y) break;
        // The selection follows the pointer from the press point on, this event included.
        BeginShapeGesture(m_edit.m_selection);
        m_edit.m_nState = STATE_MOVING;
        MoveSelectionTo(cx, cy);
        break;
    }
    case STATE_CREATING:
        if (m_bShapeUnderConstruction && m_edit.m_pCurShape) m_edit.m_pCurShape->TrackPoint(cx, cy);
        break;
    case STATE_MOVING: MoveSelectionTo(cx, cy); break;
    case STATE_RESIZING:
        if (m_edit.m_pCurShape) m_edit.m_pCurShape->SetVertex(m_nHandle, cx, cy);
        break;
    case STATE_IDLE:
    case STATE_RUBBER_BAND: break;
    }
    m_band[kPointer] = ToFloat(cx, cy);
    m_band[kPressYPointerX].x = static_cast<float>(cx);
    m_band[kPressXPointerY].y = static_cast<float>(cy);
}

void CZarvoView::OnLButtonUp(unsigned /*flags*/, POINT point) {
    if (!m_bLeftDown) {
        ReleasePointer();
        return;
    }
    const POINT canvas = SnapPointer(WindowToCanvas(Confined(point)));
    m_bButtonRelease = true;
    ReleaseAt(canvas.x, canvas.y);
    m_bButtonRelease = false;
    RearmTool();
}

void CZarvoView::FinishGesture() {
    // A shape drawn by clicks ends as Enter ends it.
    EndClickDrawing();
    if (!m_bLeftDown) return;
    // As the release at the last motion point would end it.
    const POINT last = ToInt(m_band[kPointer]);
    ReleaseAt(last.x, last.y);
    RearmTool();
}

void CZarvoView::ReleaseAt(int cx, int cy) {
    m_bLeftDown = false;
    ReleasePointer();
    InvalidatePicture();
    InvalidateSceneCache();
    CZarvoDoc* doc = GetDocument();
    const POINT press = ToInt(m_band[kPress]);
    const bool atPress = cx == press.x && cy == press.y;

    switch (m_edit.m_nState) {
    case STATE_RUBBER_BAND: {
        RECT box;
        box.left = press.x < cx ? press.x : cx;
        box.right = press.x < cx ? cx : press.x;
        box.top = press.y < cy ? press.y : cy;
        box.bottom = press.y < cy ? cy : press.y;
        if (doc) {
            const auto candidates = doc->m_shapes.Candidates(box);
            const std::size_t count = candidates.size();
            m_edit.m_selection.Reserve(std::size_t(m_edit.m_selection.GetCount()) + count);
            // The candidates lie all over memory: each one's object is asked for
            // kShapesAhead places before its test and its region half as far ahead, so
            // that their loads overlap instead of waiting one after another.
            const ShapePtr* last = nullptr;
            for (std::size_t i = 0; i < count; ++i) {
                if (i + 2 * kShapesAhead < count) __builtin_prefetch(&candidates[i + 2 * kShapesAhead].get());
                if (i + kShapesAhead < count) {
                    const CShape& ahead = *candidates[i + kShapesAhead].get();
                    __builtin_prefetch(&ahead);
                    __builtin_prefetch(&ahead.m_rgnHit);
                }
                if (i + kShapesAhead / 2 < count) __builtin_prefetch(candidates[i + kShapesAhead / 2].get()->m_rgnHit.get());
                const ShapePtr& shape = candidates[i];
                if (!shape->HitTestRect(box)) continue;
                m_edit.m_selection.AddTail(shape);
                last = &shape;
            }
            if (last) m_edit.m_pCurShape = *last;
        }
        m_edit.m_nState = m_edit.m_selection.IsEmpty() ? STATE_IDLE : STATE_SELECTED;
        break;
    }
    case STATE_CREATING:
        if (m_bShapeUnderConstruction && m_edit.m_pCurShape) {
            m_bShapeUnderConstruction = false;
            // A click alone, with no vertex added, draws nothing: no invisible shape of
            // no size is left in the drawing. The tool stays armed.
            if (atPress && m_nCreationClicks == 0) {
                if (!BeginClickDrawing()) DropShapeUnderConstruction();
                break;
            }
            const ShapePtr made = m_edit.m_pCurShape;
            made->AddPoint(cx, cy);
            made->RecalcBounds();
            made->RebuildRegion();
            // The press put the shape in the drawing so that it shows; the step that adds
            // it finds it there and leaves it in place.
            if (doc) doc->NoteShapesChanged({made});
            m_edit.Push(std::make_unique<CMembershipRecord>(EDIT_ADD, CMembershipRecord::Way::putIn,
                                                            std::vector<ShapePtr>{made}, std::vector<std::int32_t>{0},
                                                            false));
        }
        break;
    case STATE_MOVING:
        m_edit.m_nState = STATE_SELECTED;
        if (atPress) {
            // Back where it began: nothing moved, nothing to record.
            RestoreGestureShapes(true);
            break;
        }
        {
            // The step moves the shapes from where the press found them; where the
            // pointer took them already, only their regions follow.
            const POINT from = ToInt(m_band[kPress]);
            m_edit.PushMove(EDIT_MOVE, std::move(m_gestureShapes), std::move(m_gestureBefore), cx - from.x,
                            cy - from.y);
        }
        break;
    case STATE_RESIZING:
        m_edit.m_nState = STATE_SELECTED;
        if (!m_edit.m_pCurShape) break;
        if (atPress) {
            RestoreGestureShapes(true);
            break;
        }
        {
            // A release away from the last motion takes the vertex there.
            const POINT last = ToInt(m_band[kPointer]);
            if (cx != last.x || cy != last.y) m_edit.m_pCurShape->SetVertex(m_nHandle, cx, cy);
            m_edit.m_pCurShape->RecalcBounds();
            PushGesture(EDIT_VERTEX);
        }
        break;
    case STATE_IDLE:
    case STATE_SELECTED: break;
    }
    m_gestureBefore.clear();
    m_gestureShapes.clear();
}

void CZarvoView::DropShapeUnderConstruction() {
    CZarvoDoc* doc = GetDocument();
    const ShapePtr shape = m_edit.m_pCurShape;
    m_bShapeUnderConstruction = false;
    m_edit.m_selection.RemoveAll();
    m_edit.m_pCurShape.reset();
    m_edit.m_nState = STATE_CREATING;
    if (doc && shape) doc->RemoveShape(shape.get());
}

void CZarvoView::OnCancelGesture() {
    InvalidatePicture();
    InvalidateSceneCache();
    if (m_bClickDrawing) {
        CancelClickDrawing();
        return;
    }
    if (!m_bLeftDown) {
        // No gesture: Escape puts an armed tool down, kept or not, and then lets go of
        // the selection.
        m_bKeepTool = false;
        if (m_edit.m_nState == STATE_CREATING) {
            m_edit.m_nState = m_edit.m_selection.IsEmpty() ? STATE_IDLE : STATE_SELECTED;
        } else if (!m_edit.m_selection.IsEmpty()) {
            m_edit.m_selection.RemoveAll();
            m_edit.m_nState = STATE_IDLE;
        }
        return;
    }
    m_bLeftDown = false;
    ReleasePointer();
    switch (m_edit.m_nState) {
    case STATE_CREATING:
        if (m_bShapeUnderConstruction) DropShapeUnderConstruction();
        break;
    case STATE_MOVING:
    case STATE_RESIZING:
        // Everything back where the press found it; nothing is recorded.
        RestoreGestureShapes(true);
        if (CZarvoDoc* doc = GetDocument()) doc->NoteShapesChanged(m_gestureShapes);
        m_edit.m_nState = STATE_SELECTED;
        break;
    case STATE_RUBBER_BAND: m_edit.m_nState = m_edit.m_selection.IsEmpty() ? STATE_IDLE : STATE_SELECTED; break;
    case STATE_IDLE:
    case STATE_SELECTED: break;
    }
    m_gestureBefore.clear();
    m_gestureShapes.clear();
}

void CZarvoView::OnRButtonDown(unsigned /*flags*/, POINT point) {
    const POINT canvas = WindowToCanvas(point);
    const int cx = canvas.x;
    const int cy = canvas.y;
    const CZarvoDoc* doc = GetDocument();
    if (!doc) return;

    switch (m_edit.m_nState) {
    case STATE_IDLE:
        if (ShapePtr shape = ShapeAt(cx, cy, doc->m_shapes, HitScale())) {
            m_edit.m_selection.AddHead(shape);
            m_edit.m_nState = STATE_SELECTED;
            m_edit.m_pCurShape = shape;
            ShowPopup(kObjectPopup, point);
        } else {
            ShowPopup(kBackgroundPopup, point);
        }
        break;
    case STATE_SELECTED:
        if (ShapeAt(cx, cy, m_edit.m_selection, HitScale())) {
            ShowPopup(kObjectPopup, point);
            break;
        }
        m_edit.m_selection.RemoveAll();
        if (ShapePtr shape = ShapeAt(cx, cy, doc->m_shapes, HitScale())) {
            m_edit.m_selection.AddHead(shape);
            m_edit.m_pCurShape = shape;
            ShowPopup(kObjectPopup, point);
        } else {
            m_edit.m_nState = STATE_IDLE;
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
    const POINT canvas = SnapDrawn(WindowToCanvas(Confined(point)));
    if (m_edit.m_nState != STATE_CREATING || !m_bShapeUnderConstruction || !m_edit.m_pCurShape) return;
    if (m_edit.m_nShapeKind == SHAPE_POLYLINE || m_edit.m_nShapeKind == SHAPE_POLYGON) {
        m_edit.m_pCurShape->AddPoint(canvas.x, canvas.y);
        ++m_nCreationClicks;
        InvalidatePicture();
    }
}

void CZarvoView::OnLButtonDblClk(unsigned /*flags*/, POINT /*point*/) {
    // The double-click's first click already added its vertex.
    if (m_bClickDrawing) {
        EndClickDrawing();
        return;
    }
    if (m_edit.m_selection.GetCount() == 1) m_edit.OnProperties();
}

// Drawing by clicks. The shape is in the drawing from the first press, as a dragged one
// is, and becomes an edit only when it ends; until then it is the shape under construction.

bool CZarvoView::BeginClickDrawing() {
    if (!m_bButtonRelease || !m_edit.m_pCurShape) return false;
    if (m_edit.m_nShapeKind != SHAPE_POLYLINE && m_edit.m_nShapeKind != SHAPE_POLYGON) return false;
    m_bClickDrawing = true;
    m_bShapeUnderConstruction = true;
    return true;
}

bool CZarvoView::ClickDrawingPress(POINT client) {
    const CZarvoDoc* doc = GetDocument();
    if (!doc || !m_edit.m_pCurShape || !doc->m_shapes.Contains(m_edit.m_pCurShape.get())) {
        m_bClickDrawing = false;
        m_bShapeUnderConstruction = false;
        return false;
    }
    InvalidatePicture();
    const POINT canvas = SnapDrawn(WindowToCanvas(client));
    // A second click on the last vertex (a slow double-click) adds nothing.
    const CPointF* last = m_edit.m_pCurShape->m_vertices.GetAt(m_edit.m_pCurShape->m_vertices.GetCount() - 1);
    if (last && ToInt(*last) == canvas) return true;
    m_edit.m_pCurShape->AddPoint(canvas.x, canvas.y);
    ++m_nCreationClicks;
    return true;
}

void CZarvoView::ClickDrawingTrack(POINT client) {
    if (!m_edit.m_pCurShape) return;
    const POINT canvas = SnapDrawn(WindowToCanvas(client));
    m_edit.m_pCurShape->TrackPoint(canvas.x, canvas.y);
    InvalidatePicture();
}

void CZarvoView::EndClickDrawing() {
    if (!m_bClickDrawing) return;
    m_bClickDrawing = false;
    InvalidatePicture();
    InvalidateSceneCache();
    const ShapePtr shape = m_edit.m_pCurShape;
    CZarvoDoc* doc = GetDocument();
    if (!doc || !shape || !doc->m_shapes.Contains(shape.get())) {
        m_bShapeUnderConstruction = false;
        return;
    }
    shape->m_bTracking = false;
    if (shape->m_vertices.GetCount() < kMinClickVertices) {
        DropShapeUnderConstruction();
        return;
    }
    m_bShapeUnderConstruction = false;
    shape->RecalcBounds();
    shape->RebuildRegion();
    m_edit.m_selection.RemoveAll();
    m_edit.m_selection.AddHead(shape);
    // The first press put the shape in the drawing so that it shows; the step that adds
    // it finds it there and leaves it in place.
    doc->NoteShapesChanged({shape});
    m_edit.Push(std::make_unique<CMembershipRecord>(EDIT_ADD, CMembershipRecord::Way::putIn, std::vector<ShapePtr>{shape},
                                                    std::vector<std::int32_t>{0}, false));
    RearmTool();
}

void CZarvoView::CancelClickDrawing() {
    m_bClickDrawing = false;
    InvalidatePicture();
    DropShapeUnderConstruction();
}

void CZarvoView::OnShapeFinish() { EndClickDrawing(); }

void CZarvoView::OnShapeBack() {
    if (!m_bClickDrawing || !m_edit.m_pCurShape) return;
    const int count = m_edit.m_pCurShape->m_vertices.GetCount();
    // Taking back the first vertex takes back the shape; the tool stays armed.
    if (count <= 1) {
        CancelClickDrawing();
        return;
    }
    std::vector<CPointF> kept(m_edit.m_pCurShape->m_vertices.begin(), m_edit.m_pCurShape->m_vertices.end() - 1);
    m_edit.m_pCurShape->m_vertices.Assign(std::move(kept));
    m_edit.m_pCurShape->m_nVertexCount = m_edit.m_pCurShape->m_vertices.GetCount();
    if (m_nCreationClicks > 0) --m_nCreationClicks;
    InvalidatePicture();
}

// The grid.

POINT CZarvoView::SnapDrawn(POINT canvas) const {
    const CZarvoDoc* doc = GetDocument();
    if (!doc || m_edit.m_nState != STATE_CREATING) return canvas;
    return doc->GetGrid().Snap(canvas);
}

POINT CZarvoView::SnapPointer(POINT canvas) {
    const CZarvoDoc* doc = GetDocument();
    if (!doc || !doc->GetGrid().m_bSnap || !m_bLeftDown) return canvas;
    const CDrawingGrid& grid = doc->GetGrid();
    switch (m_edit.m_nState) {
    case STATE_CREATING:
    case STATE_RESIZING: return grid.Snap(canvas);
    case STATE_SELECTED:
    case STATE_MOVING: {
        const POINT press = ToInt(m_band[kPress]);
        const CPointF anchor = SnapAnchor();
        return {press.x + grid.SnapOffset(anchor.x, canvas.x - press.x),
                press.y + grid.SnapOffset(anchor.y, canvas.y - press.y)};
    }
    case STATE_IDLE:
    case STATE_RUBBER_BAND: break;
    }
    return canvas;
}

CPointF CZarvoView::SnapAnchor() {
    // Taken at the first motion, before anything moved, and kept for the whole drag.
    if (m_bSnapAnchorValid) return m_ptSnapAnchor;
    const CPointF press = m_band[kPress];
    const CShapeList& shapes = m_edit.m_selection;
    bool found = false;
    float best = 0.0f;
    m_ptSnapAnchor = press;
    for (const ShapePtr& shape : shapes) {
        for (const CPointF& v : shape->m_vertices) {
            const CPointF d = v - press;
            const float distance = d.x * d.x + d.y * d.y;
            if (found && !(distance < best)) continue;
            found = true;
            best = distance;
            m_ptSnapAnchor = v;
        }
    }
    m_bSnapAnchorValid = true;
    return m_ptSnapAnchor;
}
