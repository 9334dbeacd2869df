#pragma once
// The editing state of one view and the edits that work on it: the history (record,
// undo, redo, teardown), the edit commands and the Properties command. CZarvoView
// derives from it and supplies the document and the owner window.
#include <cstdint>
#include <list>
#include <memory>

#include "editing/EditAction.h"
#include "editing/ShapeClipboard.h"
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

    /// Records an edit that has been made: the shapes are taken from the lists by kind,
    /// and for the shape-valued kinds the "after" states are read from the shapes now and
    /// the "before" states from `before` (one per target, in the targets' order; when it
    /// is empty the targets are taken as unchanged and the record says only what the
    /// values say). Pushing runs the record's apply step, as Redo will.
    virtual void RecordAction(int kind, double oldValue, double newValue, CPointF ptOld, CPointF ptNew);
    /// Pushes a complete record: applies its "after" side and puts it on the undo stack.
    void PushRecord(std::unique_ptr<CEditAction> record);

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

    /// Drops from the selection every shape that is no longer in the document, whoever
    /// took it out. m_pCurShape is kept, as a Delete keeps it; being a shared reference it
    /// stays valid.
    void DropRemovedShapes();
    /// Hears what changed in the document (the view forwards its notices here).
    void OnEditDocumentChanged(unsigned what);

    bool m_bCanUndo = false;
    bool m_bCanRedo = false;
    /// The clipboard holds the shapes this view cut, which a Paste here puts back as they are.
    bool ClipboardCut() const { return AppClipboard().m_pCutBy == this; }
    ViewState m_nState = STATE_IDLE;
    std::int32_t m_nShapeKind = 1;  ///< ShapeKind of the next creation press
    // Ownership: these, like the document's m_shapes and every record's m_targets, hold
    // shared references (ShapeList.h). A shape is destroyed once, when the last of them
    // lets go; none of them can refer to a destroyed shape, whatever another view of the
    // document does. The selection only names shapes of the document (DropRemovedShapes);
    // the clipboard and the records keep theirs alive outside it.
    ShapePtr m_pCurShape;
    CShapeList m_selection;
    /// The application's clipboard (ShapeClipboard.h), shared by every view.
    CShapeList& m_clipboard = AppClipboard().m_shapes;
    ActionStack m_undoStack;  ///< newest first, at most kHistoryLimit after a recording
    ActionStack m_redoStack;  ///< most recently undone first

protected:
    virtual CZarvoDoc* EditDocument() const = 0;
    /// Owner window of the dialogs the edits open; may be null.
    virtual CWnd* EditOwner() = 0;
    /// The picture of the view needs a new frame; views that draw override it.
    virtual void InvalidatePicture() {}
    /// Before-states captured for the shape-valued record the next RecordAction makes.
    std::vector<CShapeState> m_pendingBefore;

private:
    /// Writes one side of a record into the document and the view's lists: the one apply
    /// step of every kind, used by the edit itself, Undo and Redo.
    void ApplyRecord(const CEditAction& record, EditSide side);
    /// Says the histories' position to the document, which keeps the modified flag.
    void ReportCleanState();
    /// Records the current stacking order change or background change, when there is one.
    void RecordOrder(int kind, std::vector<ShapePtr> before);
    void RecordBackground(int kind, CBackgroundState before, CBackgroundState after);

    /// Records on the undo stack at this view's clean point (the last open or save); -1
    /// when that point can no longer be reached (it fell off the history, or its redo
    /// side was discarded).
    int m_nCleanIndex = 0;
    CZarvoDoc* m_pReportedTo = nullptr;
};
