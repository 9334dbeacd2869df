#pragma once
// The editing state of one view: its selection, its history (record, undo, redo,
// teardown), the edit commands and the Properties command. A view owns one as a member
// and gives it the document and the owner window through IEditHost.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editing/EditRecord.h"
#include "editing/ShapeClipboard.h"
#include "shapes/ShapeList.h"

class CZarvoDoc;
class CWnd;
struct CDocNotice;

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
/// What the status bar says when Undo or Redo finds its step's shapes changed by another
/// window of the same document, and drops the step.
inline constexpr const char* kChangedElsewhere = "changed in another window";

/// An axis-aligned box in canvas units.
struct CBoxF {
    CPointF min;
    CPointF max;
};
/// Where `shape` is drawn, from its vertices; null when a coordinate is not a finite number.
std::optional<CBoxF> ShapeBox(const CShape& shape);

/// The quarter turns and mirrors of the selection, about the centre of its box.
enum class TurnKind { rotateLeft, rotateRight, flipHorizontal, flipVertical };
/// Which edge or middle line of the selection's box the shapes line up on.
enum class AlignKind { left, centre, right, top, middle, bottom };

using ActionStack = std::list<std::unique_ptr<CEditRecord>>;

/// What the editing state needs of the view that owns it.
class IEditHost {
public:
    virtual ~IEditHost() = default;
    virtual CZarvoDoc* EditDocument() const = 0;
    /// Owner window of the dialogs the edits open; may be null.
    virtual CWnd* EditOwner() = 0;
    /// The picture of the view needs a new frame.
    virtual void InvalidatePicture() = 0;
};

class CEditContext {
public:
    explicit CEditContext(IEditHost& host) : m_host(host) {}
    ~CEditContext();
    CEditContext(const CEditContext&) = delete;
    CEditContext& operator=(const CEditContext&) = delete;

    /// Makes an edit: applies the record's "after" side and puts it on the undo stack,
    /// as Redo will apply it again.
    void Push(std::unique_ptr<CEditRecord> record);
    /// Pushes a shape-valued edit of `shapes` from `before` to `after` (one state each,
    /// or one for all); an edit that changes nothing makes no step. False then.
    bool PushStates(EditKind kind, std::vector<ShapePtr> shapes, std::vector<CShapeState> before,
                    std::vector<CShapeState> after);

    /// Pushes a move of `shapes` by (dx, dy) from their geometry `before` (one each); no
    /// step when the offset is zero. False then.
    bool PushMove(EditKind kind, std::vector<ShapePtr> shapes, CGeometryStates before, int dx, int dy);

    /// Puts shapes that are in no document yet in at the front, the first frontmost, as one
    /// add step; they become the selection. Nothing happens for none.
    void AddShapes(std::vector<ShapePtr> shapes);

    void OnEditUndo();
    void OnEditRedo();
    void OnEditDelete();
    void OnEditSelectAll();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnBringToFront();
    void OnSendToBack();
    /// A colour for the paper; transparent paper becomes opaque in the same step.
    void OnBackgroundColor();
    void OnTransparentBackground();
    /// Asks for the canvas's width and height and sets them as one step; the shapes stay
    /// where they are.
    void OnCanvasSize();
    void OnProperties();
    /// Moves the selection by (dx, dy) canvas units as one undoable move. Only between
    /// gestures: a drag in progress keeps its own record of where it started.
    void OnNudge(int dx, int dy);

    /// Copies of the selection, moved as Paste moves them, put in front and selected; the
    /// clipboard is left as it is.
    void OnDuplicate();
    /// Each selected shape moves one place toward the front (or the back), past the next
    /// unselected shape.
    void OnRaiseOrLower(bool raise);
    void OnTurn(TurnKind turn);
    /// Needs two shapes or more.
    void OnAlign(AlignKind align);
    /// Spaces the centres evenly between the outermost two; needs three shapes or more.
    void OnDistribute(bool horizontal);
    /// The box of the selected shapes that are in the document; null with none.
    std::optional<CBoxF> SelectionBox() const;
    /// At least `minimum` selected shapes are in the document.
    bool CanArrange(std::size_t minimum) const;

    /// Destroys both stacks and empties the clipboard and the selection. Shapes are
    /// never taken out of the document here: closing a view loses nothing.
    void DestroyHistory();

    /// Drops from the selection every shape that is no longer in the document, whoever
    /// took it out. m_pCurShape is kept, as a Delete keeps it; being a shared reference it
    /// stays valid.
    void DropRemovedShapes();
    /// Hears what changed in the document (the view forwards its notices here).
    void OnDocumentNotice(const CDocNotice& notice);

    /// What the last Undo or Redo has to tell (kChangedElsewhere), else empty; the next
    /// step clears it.
    const std::string& EditNotice() const { return m_strNotice; }

    CZarvoDoc* Document() const { return m_host.EditDocument(); }

    bool m_bCanUndo = false;
    bool m_bCanRedo = false;
    /// The clipboard holds the shapes this view cut, which a Paste here puts back as they are.
    bool ClipboardCut() const { return AppClipboard().m_pCutBy == this; }
    ViewState m_nState = STATE_IDLE;
    std::int32_t m_nShapeKind = 1;  ///< ShapeKind of the next creation press
    // Ownership: these, like the document's m_shapes and every record's shapes, hold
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

private:
    /// One geometry step: shape i takes what changes[i] makes of a copy of it.
    bool PushGeometry(EditKind kind, const std::vector<ShapePtr>& shapes,
                      const std::vector<std::function<void(CShape&)>>& changes);
    /// Says the histories' position to the document, which keeps the modified flag.
    void ReportCleanState();
    /// Takes one step from `from` to `to`, applying `side`; a record that no longer
    /// applies is dropped instead.
    void Step(ActionStack& from, ActionStack& to, EditSide side);
    void InvalidatePicture() { m_host.InvalidatePicture(); }
    CWnd* EditOwner() { return m_host.EditOwner(); }

    IEditHost& m_host;
    /// Records on the undo stack at this view's clean point (the last open or save); -1
    /// when that point can no longer be reached (it fell off the history, its redo side
    /// was discarded, or a step was dropped).
    int m_nCleanIndex = 0;
    CZarvoDoc* m_pReportedTo = nullptr;
    std::string m_strNotice;
};
