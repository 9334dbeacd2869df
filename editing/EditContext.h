#pragma once
// The editing state of one view and the edits that work on it: the history (record,
// undo, redo, teardown), the edit commands and the Properties command. CZarvoView
// derives from it and supplies the document and the owner window.
#include <cstdint>
#include <list>
#include <memory>

#include "editing/EditAction.h"
#include "shapes/ShapeList.h"

class CZarvoDoc;
class CWnd;

enum ViewState : std::int32_t {
    STATE_IDLE = 0,
    STATE_RUBBER_BAND = 1,
    STATE_SELECTED = 2,
    STATE_CREATING = 3,
    STATE_MOVING = 4,
    STATE_RESIZING = 5,
};

/// Records a view can undo; more are dropped from the back at each recording.
inline constexpr int kHistoryLimit = 20;
/// Where Paste puts copies relative to their originals, in canvas units.
inline constexpr int kPasteOffsetX = 10;
inline constexpr int kPasteOffsetY = -10;

using ActionStack = std::list<std::unique_ptr<CEditAction>>;

class CEditContext {
public:
    CEditContext() = default;
    virtual ~CEditContext();
    CEditContext(const CEditContext&) = delete;
    CEditContext& operator=(const CEditContext&) = delete;

    /// Records an edit: the shapes are taken from the lists by kind.
    virtual void RecordAction(int kind, double oldValue, double newValue, CPointF ptOld, CPointF ptNew);

    void OnEditUndo();
    void OnEditRedo();
    void OnEditDelete();
    void OnEditSelectAll();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnBringToFront();
    void OnSendToBack();
    void OnBackgroundColor();
    void OnTransparentBackground();
    void OnProperties();
    /// Moves the selection by (dx, dy) canvas units as one undoable move. Only between
    /// gestures: a drag in progress keeps its own record of where it started.
    void OnNudge(int dx, int dy);

    /// Destroys both stacks and empties the clipboard and the selection. Shapes are
    /// never taken out of the document here: closing a view loses nothing.
    void DestroyHistory();

    /// Drops from the selection every shape that left the document since the last call,
    /// whoever took it out. Cheap when nothing left. m_pCurShape is kept, as a Delete
    /// keeps it; being a shared reference it stays valid.
    void DropRemovedShapes();

    bool m_bCanUndo = false;
    bool m_bCanRedo = false;
    bool m_bClipboardCut = false;
    ViewState m_nState = STATE_IDLE;
    std::int32_t m_nShapeKind = 1;  ///< ShapeKind of the next creation press
    // Ownership: these, like the document's m_shapes and every record's m_targets, hold
    // shared references (ShapeList.h). A shape is destroyed once, when the last of them
    // lets go; none of them can refer to a destroyed shape, whatever another view of the
    // document does. The selection only names shapes of the document (DropRemovedShapes);
    // the clipboard and the records keep theirs alive outside it.
    ShapePtr m_pCurShape;
    CShapeList m_selection;
    CShapeList m_clipboard;
    ActionStack m_undoStack;  ///< newest first, at most kHistoryLimit after a recording
    ActionStack m_redoStack;  ///< most recently undone first

protected:
    virtual CZarvoDoc* EditDocument() const = 0;
    /// Owner window of the dialogs the edits open; may be null.
    virtual CWnd* EditOwner() = 0;

private:
    /// True when an Undo that empties the stack may clear the modified flag: no record
    /// fell off since the document was created, opened or saved, and no other view of
    /// the document holds edits of its own.
    bool MayClearModifiedFlag() const;
    /// A record fell off this view's stack (or a closed view left edits behind) since
    /// the save that `saveCount` counts.
    bool HasUnsavedLoss(unsigned saveCount) const;
    /// Applies the undo (or redo) step of one record.
    void UndoStep(const CEditAction& action);
    void RedoStep(const CEditAction& action);

    /// Edits that no Undo of this view can take back are in the document: a record fell
    /// off the back of the undo stack, or another view closed with unsaved edits.
    bool m_bHistoryLost = false;
    unsigned m_nHistoryLostAtSave = 0;  ///< the document's save count when that happened
    std::uint64_t m_nSeenRemovals = 0;
};
