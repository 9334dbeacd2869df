// Randomized editing over two views of one document. Each seed plays a few hundred
// gestures and commands (drawing by drags and by clicks, tools kept armed, snapping to
// the grid, picking, toggling, rubber bands, moves, handle drags,
// clipboard, stacking, Properties with valid and invalid entries, the Arrange commands,
// Canvas Size, undo and redo, a view closed and another opened) and after every single
// event checks what must always hold:
// selections only name shapes of the document, the document holds no shape twice, the
// undo and redo flags follow their stacks, the undo stack keeps its limit, and saving
// then opening reproduces the drawing. The Arrange commands and Canvas Size are checked
// against a small model of their own, worked out from the drawing before them, and each
// is undone and redone at once, which must give back the drawing before and after it.
//
// A failing seed prints itself with the events that led there. To replay one seed:
//   ZARVO_MODEL_SEED=<seed> test_model --gtest_filter='EditingModel*'
// ZARVO_MODEL_SEEDS=<n> and ZARVO_MODEL_FIRST_SEED=<s> choose the seeds of a longer hunt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/ZarvoDoc.h"
#include "framework/core/Archive.h"
#include "framework/core/FrameTarget.h"
#include "model/DocumentComparison.h"
#include "resources/ResourceIds.h"
#include "support/ScriptedServices.h"
#include "view/ZarvoView.h"
#include "support/TempFolder.h"

namespace {

constexpr std::int32_t kCanvasWidth = 640;
constexpr std::int32_t kCanvasHeight = 480;
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;
constexpr int kViewCount = 2;
constexpr int kStepsPerSeed = 300;
constexpr int kProbePercent = 8;
constexpr int kDefaultSeeds = 150;
constexpr int kLogLinesShown = 60;
constexpr int kNearVertex = 4;       ///< how far from a vertex a "near" point may fall
constexpr int kOffCanvas = 40;       ///< how far outside the canvas a stray point may fall
constexpr int kMaxDragMotions = 6;
constexpr int kMaxRightClicks = 3;
constexpr int kMaxVertexClicks = 4;
constexpr int kMaxAngle = 360;
constexpr int kMaxBox = 2000;
constexpr int kLineWidthTenths = 10;
constexpr int kMinLineWidthTenths = 10;
constexpr int kMaxLineWidthTenths = 50;
constexpr COLORREF kColourMask = 0x00FFFFFF;
/// The smallest canvas side the model usually asks for, so that shapes still land on it.
constexpr int kMinModelCanvas = 50;
/// How far a moved vertex may lie from the model's, relative to its size: float rounding.
constexpr double kModelTolerance = 1e-3;

/// splitmix64: the same sequence on every platform, so a seed means the same run everywhere.
class CRandom {
public:
    explicit CRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
    bool Percent(int p) { return Below(100) < p; }
    template <class T>
    const T& Pick(const std::vector<T>& v) { return v[static_cast<std::size_t>(Below(static_cast<int>(v.size())))]; }

private:
    std::uint64_t m_state;
};

/// The notices a document posts go nowhere; the stand-in queue would keep them all.
class CDiscardNotices : public CFrameTarget {
public:
    void PostMessage(unsigned, std::uintptr_t, std::intptr_t) override {}
};

struct ModelEvent {
    enum Kind { LeftDown, LeftUp, Motion, RightDown, RightUp, DoubleClick, Command, ReopenView, SaveAndOpenFile, UndoRedoProbe };
    Kind kind;
    int view = 0;
    unsigned flags = 0;
    POINT client;
    unsigned command = 0;
};

const std::vector<unsigned> kToolCommands = {ID_TOOL_SELECT, ID_TOOL_LINE, ID_TOOL_POLYLINE,
                                             ID_TOOL_RECTANGLE, ID_TOOL_POLYGON, ID_TOOL_ELLIPSE};
const std::vector<unsigned> kDrawingTools = {ID_TOOL_LINE, ID_TOOL_POLYLINE, ID_TOOL_RECTANGLE,
                                             ID_TOOL_POLYGON, ID_TOOL_ELLIPSE};
const std::vector<unsigned> kEditCommands = {
    ID_EDIT_UNDO,       ID_EDIT_UNDO,      ID_EDIT_REDO,         ID_EDIT_CUT,          ID_EDIT_COPY,
    ID_EDIT_PASTE,      ID_EDIT_PASTE,     ID_EDIT_DELETE,       ID_EDIT_SELECT_ALL,   ID_BRING_TO_FRONT,
    ID_SEND_TO_BACK,    ID_PROPERTIES,     ID_PROPERTIES,        ID_TRANSPARENT_BACKGROUND,
    ID_BACKGROUND_COLOR, ID_FILE_SAVE_SCREENSHOT, ID_CANCEL_GESTURE, ID_CANCEL_GESTURE, ID_TOOL_KEEP_ARMED,
    ID_VIEW_SNAP_GRID, ID_VIEW_GRID, ID_SHAPE_FINISH, ID_SHAPE_BACK};
/// How a shape drawn by clicks ends, or does not.
/// (0: left open, so that the next gesture's presses land in it.)
const std::vector<unsigned> kClickDrawingEnds = {ID_SHAPE_FINISH, ID_SHAPE_FINISH, ID_SHAPE_BACK, ID_CANCEL_GESTURE,
                                                 ID_EDIT_UNDO,    ID_TOOL_RECTANGLE, 0};
/// Commands on the selection as a whole and Canvas Size, whose effect the model predicts.
const std::vector<unsigned> kPredictedCommands = {
    ID_EDIT_DUPLICATE,          ID_ARRANGE_RAISE,          ID_ARRANGE_LOWER,
    ID_ARRANGE_ROTATE_LEFT,     ID_ARRANGE_ROTATE_RIGHT,   ID_ARRANGE_FLIP_HORIZONTAL,
    ID_ARRANGE_FLIP_VERTICAL,   ID_ARRANGE_ALIGN_LEFT,     ID_ARRANGE_ALIGN_CENTRE,
    ID_ARRANGE_ALIGN_RIGHT,     ID_ARRANGE_ALIGN_TOP,      ID_ARRANGE_ALIGN_MIDDLE,
    ID_ARRANGE_ALIGN_BOTTOM,    ID_ARRANGE_DISTRIBUTE_HORIZONTAL, ID_ARRANGE_DISTRIBUTE_VERTICAL,
    ID_CANVAS_SIZE,             ID_CANVAS_SIZE};
const std::vector<unsigned> kPopupPicks = {0, ID_PROPERTIES, ID_BRING_TO_FRONT, ID_SEND_TO_BACK, ID_EDIT_DELETE,
                                           ID_TRANSPARENT_BACKGROUND, ID_BACKGROUND_COLOR};

std::string Describe(const ModelEvent& e) {
    static const char* const names[] = {"left-down", "left-up", "motion", "right-down", "right-up",
                                        "double-click", "command", "reopen-view", "save-and-open-file",
                                        "undo-redo-probe"};
    std::ostringstream out;
    out << "view " << e.view << ' ' << names[e.kind];
    if (e.kind == ModelEvent::Command) out << ' ' << e.command;
    if (e.kind <= ModelEvent::DoubleClick) out << " flags " << e.flags << " at (" << e.client.x << ", " << e.client.y << ')';
    return out.str();
}

/// One seed's run: the document, its views, the scripted desktop, and the event log.
class CModelRun {
public:
    /// Two views share the document, and no view's step brings back what the other took
    /// out; one view alone also checks, now and then, that an Undo followed by a Redo
    /// gives back the drawing it started from.
    enum Mode { TwoViews, OneViewWithUndoRedoProbe };

    CModelRun(std::uint64_t seed, Mode mode)
        : m_rng(seed), m_nViews(mode == TwoViews ? kViewCount : 1), m_bProbe(mode == OneViewWithUndoRedoProbe) {
        AfxSetMainTarget(&m_notices);
        m_notices.m_nNewDocWidth = kCanvasWidth;
        m_notices.m_nNewDocHeight = kCanvasHeight;
        m_doc.OnNewDocument();
        m_doc.SetCanvas(kCanvasWidth, kCanvasHeight);
        for (int i = 0; i < m_nViews; ++i) OpenView(i);
    }
    ~CModelRun() {
        for (auto& view : m_views) view.reset();
        AfxSetMainTarget(nullptr);
    }

    /// Plays one event (planning a new gesture when the last one is done) and checks.
    ::testing::AssertionResult Step() {
        if (m_pending.empty()) Plan();
        const ModelEvent event = m_pending.front();
        m_pending.pop_front();
        ScriptDesktop(event);
        std::string line = Describe(event);
        const std::vector<ShapePtr> shapesBefore(m_doc.m_shapes.begin(), m_doc.m_shapes.end());
        const bool predicted = event.kind == ModelEvent::Command &&
                               std::find(kPredictedCommands.begin(), kPredictedCommands.end(), event.command) !=
                                   kPredictedCommands.end();
        std::optional<Expectation> expected;
        if (predicted) {
            // The command ends a gesture in progress first; the model starts from there.
            View(event.view).FinishGesture();
            expected = Predict(View(event.view), event.command);
        }
        const CEditRecord* topBefore = TopRecord(View(event.view));
        ::testing::AssertionResult played = Play(event);
        if (played && expected) {
            if (event.command == ID_CANVAS_SIZE) line += "  [canvas: " + m_dialogScript + "]";
            ++m_coverage.predicted;
            if (TopRecord(View(event.view)) != topBefore) ++m_coverage.predictedSteps;
            played = CheckPrediction(View(event.view), *expected, topBefore);
        }
        if (!m_services.dialogs.opened.empty() && !predicted) {
            line += "  [properties: " + m_dialogScript + "]";
            ++m_coverage.dialogsOpened;
        }
        if (event.kind == ModelEvent::ReopenView) ++m_coverage.viewsReopened;
        if (event.kind == ModelEvent::SaveAndOpenFile) ++m_coverage.fileRoundTrips;
        m_coverage.maxShapes = std::max(m_coverage.maxShapes, m_doc.m_shapes.GetCount());
        m_coverage.maxUndo = std::max(m_coverage.maxUndo, int(View(event.view).m_edit.m_undoStack.size()));
        ++m_coverage.states[View(event.view).m_edit.m_nState];
        m_log.push_back(line);
        UnscriptDesktop();
        if (!played) return played;
        if (::testing::AssertionResult back = NothingBroughtBack(event.view, shapesBefore); !back) return back;
        return Check();
    }

    /// What the run got to do, so that a change that starves a part of the model shows.
    struct Coverage {
        int maxShapes = 0;
        int maxUndo = 0;
        int dialogsOpened = 0;
        int viewsReopened = 0;
        int fileRoundTrips = 0;
        /// Predicted commands played, and those that made a step the model checked back and forth.
        int predicted = 0;
        int predictedSteps = 0;
        int states[STATE_RESIZING + 1] = {};
    };
    const Coverage& GetCoverage() const { return m_coverage; }

    std::string Log() const {
        std::ostringstream out;
        const std::size_t first = m_log.size() > std::size_t(kLogLinesShown) ? m_log.size() - kLogLinesShown : 0;
        for (std::size_t i = first; i < m_log.size(); ++i) out << "  " << i << ": " << m_log[i] << '\n';
        return out.str();
    }

private:
    // Building the views.

    void OpenView(int i) {
        m_views[i] = std::make_unique<CZarvoView>();
        m_doc.AddView(m_views[i].get());
        m_views[i]->OnSize(0, kClientWidth, kClientHeight);
        // The resize places the canvas as the window would, at the drawing's size now.
        if (!(m_views[i]->m_rcCanvas == CZarvoView::PlaceCanvas(kClientWidth, kClientHeight, m_doc.m_nWidth, m_doc.m_nHeight)))
            ADD_FAILURE() << "a new view does not centre the canvas";
        m_plannedLeftHeld[i] = false;
    }

    CZarvoView& View(int i) { return *m_views[i]; }

    // Choosing points.

    POINT ToClient(int cx, int cy) const {
        const CanvasRect& c = m_views[0]->m_rcCanvas;
        return {cx + c.left, c.top - cy};
    }

    /// Mostly points on or near shapes, so that picks, toggles, handles and moves happen.
    POINT RandomPoint() {
        const int roll = m_rng.Below(100);
        if (roll < 55 && !m_doc.m_shapes.IsEmpty()) {
            const ShapePtr shape = m_doc.m_shapes.GetAt(m_rng.Below(m_doc.m_shapes.GetCount()));
            const int n = shape->m_vertices.GetCount();
            if (n > 0) {
                const POINT v = ToInt(*shape->m_vertices.GetAt(m_rng.Below(n)));
                const bool exact = m_rng.Percent(50);
                return ToClient(v.x + (exact ? 0 : m_rng.Between(-kNearVertex, kNearVertex)),
                                v.y + (exact ? 0 : m_rng.Between(-kNearVertex, kNearVertex)));
            }
        }
        const int width = m_doc.m_nWidth;
        const int height = m_doc.m_nHeight;
        if (roll < 90) return ToClient(m_rng.Below(width), m_rng.Below(height));
        return ToClient(m_rng.Between(-kOffCanvas, width + kOffCanvas), m_rng.Between(-kOffCanvas, height + kOffCanvas));
    }

    unsigned PressModifiers() {
        unsigned flags = 0;
        if (m_rng.Percent(20)) flags |= MK_CONTROL;
        if (m_rng.Percent(5)) flags |= MK_SHIFT;
        return flags;
    }

    // Planning gestures.

    /// Queues an event. The pointer moves continuously, as a real one does: a button event
    /// away from the last pointer position comes after a motion there, so a release always
    /// happens where the last motion left the pointer.
    void Push(ModelEvent::Kind kind, int view, unsigned flags = 0, POINT p = {}, unsigned command = 0) {
        const bool pointerEvent = kind <= ModelEvent::DoubleClick;
        if (pointerEvent && kind != ModelEvent::Motion && !(p == m_plannedPointer[view]))
            m_pending.push_back({ModelEvent::Motion, view, m_plannedLeftHeld[view] ? unsigned(MK_LBUTTON) : 0U, p, 0});
        if (pointerEvent) m_plannedPointer[view] = p;
        if (kind == ModelEvent::LeftDown) m_plannedLeftHeld[view] = true;
        if (kind == ModelEvent::LeftUp) m_plannedLeftHeld[view] = false;
        m_pending.push_back({kind, view, flags, p, command});
    }

    void PushDrag(int view, unsigned modifiers, bool polyRightClicks) {
        Push(ModelEvent::LeftDown, view, MK_LBUTTON | modifiers, RandomPoint());
        const int motions = m_rng.Below(kMaxDragMotions + 1);
        int rightClicks = polyRightClicks ? m_rng.Below(kMaxRightClicks + 1) : 0;
        for (int i = 0; i < motions; ++i) {
            Push(ModelEvent::Motion, view, MK_LBUTTON | modifiers, RandomPoint());
            if (rightClicks > 0 && m_rng.Percent(50)) {
                const POINT p = RandomPoint();
                Push(ModelEvent::RightDown, view, MK_LBUTTON | MK_RBUTTON, p);
                Push(ModelEvent::RightUp, view, MK_LBUTTON, p);
                --rightClicks;
            }
        }
        Push(ModelEvent::LeftUp, view, modifiers, RandomPoint());
    }

    void Plan() {
        const int view = m_rng.Below(m_nViews);
        if (m_bProbe && m_rng.Percent(kProbePercent)) {
            Push(ModelEvent::UndoRedoProbe, view);
            return;
        }
        const int roll = m_rng.Below(100);
        if (roll < 18) {  // draw a shape with a tool
            const unsigned tool = m_rng.Pick(kDrawingTools);
            Push(ModelEvent::Command, view, 0, {}, tool);
            PushDrag(view, 0, tool == ID_TOOL_POLYLINE || tool == ID_TOOL_POLYGON);
        } else if (roll < 24) {  // a polyline or polygon by clicks, ended by a double-click or a key
            Push(ModelEvent::Command, view, 0, {}, m_rng.Percent(50) ? ID_TOOL_POLYLINE : ID_TOOL_POLYGON);
            const int clicks = 1 + m_rng.Below(kMaxVertexClicks);
            for (int i = 0; i < clicks; ++i) {
                const POINT p = RandomPoint();
                Push(ModelEvent::LeftDown, view, MK_LBUTTON, p);
                Push(ModelEvent::LeftUp, view, 0, p);
                if (m_rng.Percent(30)) Push(ModelEvent::Command, view, 0, {}, ID_SHAPE_BACK);
            }
            if (m_rng.Percent(40)) {
                const POINT p = RandomPoint();
                Push(ModelEvent::LeftDown, view, MK_LBUTTON, p);
                Push(ModelEvent::LeftUp, view, 0, p);
                Push(ModelEvent::DoubleClick, view, MK_LBUTTON, p);
                Push(ModelEvent::LeftUp, view, 0, p);
            } else if (const unsigned end = m_rng.Pick(kClickDrawingEnds)) {
                Push(ModelEvent::Command, view, 0, {}, end);
            }
        } else if (roll < 38) {  // click, Ctrl+click, drag: picks, toggles, moves, handle drags, bands
            PushDrag(view, PressModifiers(), false);
        } else if (roll < 42) {  // a click where nothing may be, starting a rubber band
            Push(ModelEvent::LeftDown, view, MK_LBUTTON,
                 ToClient(m_rng.Below(m_doc.m_nWidth), m_rng.Below(m_doc.m_nHeight)));
            Push(ModelEvent::Motion, view, MK_LBUTTON, RandomPoint());
            Push(ModelEvent::LeftUp, view, 0, RandomPoint());
        } else if (roll < 50) {  // a lone event, in whatever state the view is
            static const std::vector<ModelEvent::Kind> lone = {
                ModelEvent::LeftDown, ModelEvent::LeftUp,    ModelEvent::Motion,
                ModelEvent::RightDown, ModelEvent::RightUp, ModelEvent::DoubleClick};
            const ModelEvent::Kind kind = m_rng.Pick(lone);
            unsigned flags = PressModifiers();
            if (kind == ModelEvent::LeftDown || kind == ModelEvent::DoubleClick || m_rng.Percent(50)) flags |= MK_LBUTTON;
            if (kind == ModelEvent::RightDown) flags |= MK_RBUTTON;
            Push(kind, view, flags, RandomPoint());
        } else if (roll < 56) {  // right click: the popup picks a command
            const POINT p = RandomPoint();
            Push(ModelEvent::RightDown, view, MK_RBUTTON, p);
            Push(ModelEvent::RightUp, view, 0, p);
        } else if (roll < 59) {
            Push(ModelEvent::Command, view, 0, {}, m_rng.Pick(kToolCommands));
        } else if (roll < 85) {
            Push(ModelEvent::Command, view, 0, {}, m_rng.Pick(kEditCommands));
        } else if (roll < 95) {
            Push(ModelEvent::Command, view, 0, {}, m_rng.Pick(kPredictedCommands));
        } else if (roll < 97) {
            Push(ModelEvent::DoubleClick, view, MK_LBUTTON, RandomPoint());
        } else if (roll < 99) {
            Push(ModelEvent::ReopenView, view);
        } else {
            Push(ModelEvent::SaveAndOpenFile, view);
        }
    }

    // Scripting what the desktop answers during one event.

    std::string AngleText() {
        if (m_rng.Percent(80)) return std::to_string(m_rng.Between(0, kMaxAngle));
        static const std::vector<std::string> bad = {"361", "-1", "abc", "", "12x", "99999999999"};
        return m_rng.Pick(bad);
    }
    std::string LineWidthText() {
        if (m_rng.Percent(80)) {
            const int tenths = m_rng.Between(kMinLineWidthTenths, kMaxLineWidthTenths);
            return std::to_string(tenths / kLineWidthTenths) + "." + std::to_string(tenths % kLineWidthTenths);
        }
        static const std::vector<std::string> bad = {"0.5", "5.1", "x", "", "-2"};
        return m_rng.Pick(bad);
    }
    std::string BoxText() {
        if (m_rng.Percent(80)) return std::to_string(m_rng.Between(1, m_rng.Percent(70) ? kCanvasWidth : kMaxBox));
        static const std::vector<std::string> bad = {"0", "2001", "-5", "wide", ""};
        return m_rng.Pick(bad);
    }

    COLORREF RandomColour() { return static_cast<COLORREF>(m_rng.Next()) & kColourMask; }

    std::vector<DialogStep> PropertiesScript() {
        std::vector<DialogStep> steps;
        std::ostringstream text;
        const int rounds = m_rng.Percent(30) ? 2 : 1;  // a refused OK, then a second try
        for (int round = 0; round < rounds; ++round) {
            if (m_rng.Percent(50)) { steps.push_back(DialogStep::Type(IDC_ANGLE, AngleText())); text << "angle '" << steps.back().text << "' "; }
            if (m_rng.Percent(40)) { steps.push_back(DialogStep::Type(IDC_LINE_WIDTH, LineWidthText())); text << "width '" << steps.back().text << "' "; }
            if (m_rng.Percent(40)) { steps.push_back(DialogStep::Type(IDC_WIDTH, BoxText())); text << "w '" << steps.back().text << "' "; }
            if (m_rng.Percent(40)) { steps.push_back(DialogStep::Type(IDC_HEIGHT, BoxText())); text << "h '" << steps.back().text << "' "; }
            if (m_rng.Percent(40)) { steps.push_back(DialogStep::Select(IDC_FILL_STYLE, m_rng.Between(0, 2))); text << "style " << steps.back().index << ' '; }
            if (m_rng.Percent(30)) { steps.push_back(DialogStep::ClickButton(IDC_BORDER_COLOR)); text << "border "; }
            if (m_rng.Percent(30)) { steps.push_back(DialogStep::ClickButton(IDC_FILL_COLOR)); text << "fill "; }
            if (m_rng.Percent(85)) { steps.push_back(DialogStep::OK()); text << "OK "; }
            else { steps.push_back(DialogStep::Cancel()); text << "Cancel "; }
        }
        m_dialogScript = text.str();
        return steps;
    }

    /// Canvas Size's entries: mostly sizes the dialog takes, now and then one it refuses,
    /// sometimes a refused OK and a second try, and now and then Cancel. The model keeps
    /// the script to work out what the dialog gives.
    std::string CanvasText(int sideLimit) {
        const int roll = m_rng.Below(100);
        if (roll < 75) return std::to_string(m_rng.Between(kMinModelCanvas, sideLimit));
        if (roll < 85) return std::to_string(m_rng.Percent(50) ? kMinCanvasSize : kMaxCanvasSize);
        static const std::vector<std::string> bad = {"0", "2049", "-5", "wide", ""};
        return m_rng.Pick(bad);
    }
    std::vector<DialogStep> CanvasScript() {
        std::vector<DialogStep> steps;
        std::ostringstream text;
        const int rounds = m_rng.Percent(30) ? 2 : 1;
        for (int round = 0; round < rounds; ++round) {
            if (m_rng.Percent(80)) { steps.push_back(DialogStep::Type(IDC_CANVAS_WIDTH, CanvasText(kClientWidth))); text << "w '" << steps.back().text << "' "; }
            if (m_rng.Percent(80)) { steps.push_back(DialogStep::Type(IDC_CANVAS_HEIGHT, CanvasText(kClientHeight))); text << "h '" << steps.back().text << "' "; }
            if (m_rng.Percent(85)) { steps.push_back(DialogStep::OK()); text << "OK "; }
            else { steps.push_back(DialogStep::Cancel()); text << "Cancel "; }
        }
        m_dialogScript = text.str();
        m_canvasScript = steps;
        return steps;
    }

    void ScriptDesktop(const ModelEvent& event) {
        if (event.kind == ModelEvent::Command && event.command == ID_CANVAS_SIZE)
            m_services.dialogs.scripts.push_back(CanvasScript());
        else
            m_services.dialogs.scripts.push_back(PropertiesScript());
        for (int i = 0; i < 2; ++i) m_services.colorDialog.answers.push_back({m_rng.Percent(70), RandomColour()});
        m_services.popupMenu.picks.push_back(m_rng.Pick(kPopupPicks));
    }

    /// What an event did not use must not leak into the next one; the records grow otherwise.
    void UnscriptDesktop() {
        m_services.dialogs.scripts.clear();
        m_services.dialogs.opened.clear();
        m_services.dialogs.openedFocus.clear();
        m_services.colorDialog.answers.clear();
        m_services.colorDialog.initials.clear();
        m_services.popupMenu.picks.clear();
        m_services.popupMenu.shown.clear();
        m_services.pointer.clips.clear();
        m_services.messageBox.shown.clear();
        m_services.messageBox.answers.clear();
    }


    // Playing an event.

    ::testing::AssertionResult Play(const ModelEvent& e) {
        CZarvoView& view = View(e.view);
        switch (e.kind) {
        case ModelEvent::LeftDown: view.OnLButtonDown(e.flags, e.client); break;
        case ModelEvent::LeftUp: view.OnLButtonUp(e.flags, e.client); break;
        case ModelEvent::Motion: view.OnMouseMove(e.flags, e.client); break;
        case ModelEvent::RightDown: view.OnRButtonDown(e.flags, e.client); break;
        case ModelEvent::RightUp: view.OnRButtonUp(e.flags, e.client); break;
        case ModelEvent::DoubleClick: view.OnLButtonDblClk(e.flags, e.client); break;
        case ModelEvent::Command:
            if (!view.OnCmdMsg(e.command))
                return ::testing::AssertionFailure() << "the view does not answer command " << e.command;
            break;
        case ModelEvent::ReopenView: OpenView(e.view); break;
        case ModelEvent::SaveAndOpenFile: return SaveAndOpenFile();
        case ModelEvent::UndoRedoProbe: return UndoRedoProbe(view);
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult SaveAndOpenFile() {
        // A folder of its own: runs of the model in other processes save at the same time.
        if (!m_temp.IsValid()) return ::testing::AssertionFailure() << "no temporary folder";
        if (m_savePath.empty()) m_savePath = m_temp.Path() / "drawing.zrv";
        if (!m_doc.OnSaveDocument(m_savePath.string()))
            return ::testing::AssertionFailure() << "save failed: " << m_doc.GetLastError();
        if (m_doc.IsModified()) return ::testing::AssertionFailure() << "a save left the document modified";
        CZarvoDoc reopened;
        if (!reopened.OnOpenDocument(m_savePath.string()))
            return ::testing::AssertionFailure() << "the saved file does not open: " << reopened.GetLastError();
        return SameDrawing(m_doc, reopened);
    }

    /// The drawing as the probe compares it: which shape objects, in which order, with
    /// their attributes exactly and their vertices up to float rounding.
    struct ShapeState {
        const CShape* shape;
        double angle;
        COLORREF fill, border;
        std::int32_t style;
        float lineWidth;
        std::vector<CPointF> vertices;
    };
    std::vector<ShapeState> Snapshot() const {
        std::vector<ShapeState> out;
        for (const ShapePtr& s : m_doc.m_shapes)
            out.push_back({s.get(), s->m_dAngle, s->m_crFill, s->m_crBorder, s->m_nFillStyle, s->m_fLineWidth,
                           std::vector<CPointF>(s->m_vertices.begin(), s->m_vertices.end())});
        return out;
    }
    /// Records keep both sides, so undo then redo gives every vertex back to the bit.
    static bool Near(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

    static std::string Vertices(const std::vector<CPointF>& vertices) {
        std::ostringstream out;
        for (const CPointF& p : vertices) out << '(' << p.x << ", " << p.y << ") ";
        return out.str();
    }
    static std::string DescribeRecord(const CEditRecord& r) {
        std::ostringstream out;
        out << "a kind " << r.m_nKind << " record (" << r.Shapes().size() << " shapes)";
        return out.str();
    }

    /// Position of `shape` among the record's shapes; the others sort after them all.
    static std::size_t TargetIndex(const CEditRecord& record, const CShape* shape) {
        const std::vector<ShapePtr>& shapes = record.Shapes();
        for (std::size_t i = 0; i < shapes.size(); ++i)
            if (shapes[i].get() == shape) return i;
        return shapes.size();
    }

    ::testing::AssertionResult UndoRedoProbe(CZarvoView& view) {
        if (view.m_edit.m_undoStack.empty() || view.m_edit.m_nState == STATE_CREATING || view.m_edit.m_nState == STATE_MOVING ||
            view.m_edit.m_nState == STATE_RESIZING || view.m_edit.m_nState == STATE_RUBBER_BAND)
            return ::testing::AssertionSuccess();  // only between gestures, with something to undo
        const CEditRecord& record = *view.m_edit.m_undoStack.front();
        const int kind = record.m_nKind;
        std::vector<ShapeState> before = Snapshot();
        if (kind == EDIT_ADD || kind == EDIT_PASTE_CUT) {
            // The redo puts the shapes back at the front, wherever a stacking command had
            // moved them since (those make no record).
            std::stable_partition(before.begin(), before.end(), [&](const ShapeState& st) {
                return std::any_of(record.Shapes().begin(), record.Shapes().end(),
                                   [&](const ShapePtr& t) { return t.get() == st.shape; });
            });
            std::stable_sort(before.begin(), before.end(), [&](const ShapeState& a, const ShapeState& b) {
                return TargetIndex(record, a.shape) < TargetIndex(record, b.shape);
            });
        }
        view.m_edit.OnEditUndo();
        view.m_edit.OnEditRedo();
        const std::vector<ShapeState> after = Snapshot();
        const std::string recordText = DescribeRecord(record);
        auto failure = [&] { return ::testing::AssertionFailure() << "undo then redo of " << recordText << ": "; };
        if (before.size() != after.size()) return failure() << before.size() << " shapes became " << after.size();
        for (std::size_t i = 0; i < before.size(); ++i) {
            const ShapeState& a = before[i];
            const ShapeState& b = after[i];
            if (a.shape != b.shape) return failure() << "another shape object at position " << i;
            if (a.angle != b.angle || a.fill != b.fill || a.border != b.border || a.style != b.style ||
                a.lineWidth != b.lineWidth)
                return failure() << "attributes of shape " << i << " changed";
            if (a.vertices.size() != b.vertices.size()) return failure() << "vertex count of shape " << i << " changed";
            for (std::size_t v = 0; v < a.vertices.size(); ++v) {
                if (!Near(a.vertices[v].x, b.vertices[v].x) || !Near(a.vertices[v].y, b.vertices[v].y))
                    return failure() << "shape " << i << " (kind " << a.shape->m_nKind << ", angle " << a.angle
                                     << ") vertex " << v << " moved; vertices " << Vertices(a.vertices)
                                     << " became " << Vertices(b.vertices);
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The model of the predicted commands: what each makes of the drawing, worked out
    // from the drawing and the selection before it, in double precision.

    struct Drawing {
        std::vector<ShapeState> shapes;
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    Drawing TakeDrawing() const { return {Snapshot(), m_doc.m_nWidth, m_doc.m_nHeight}; }

    /// What the command should leave. Copies that Duplicate makes have no object yet
    /// (null): they must be new ones. `step` says whether a record is due; unknown when
    /// the movement is too small for the model to tell zero from rounding.
    struct Expectation {
        enum Step { no, yes, unknown };
        Drawing start;    ///< the drawing the command found
        Drawing drawing;  ///< what the model makes of it
        Step step = no;
        bool exact = true;           ///< vertices to the bit (stacking, canvas), else to rounding
        std::size_t copies = 0;      ///< new shapes at the front, which become the selection
        unsigned command = 0;
    };

    struct Box {
        double minX, minY, maxX, maxY;
        double CentreX() const { return (minX + maxX) / 2; }
        double CentreY() const { return (minY + maxY) / 2; }
    };
    static std::optional<Box> BoxOf(const ShapeState& s) {
        if (s.vertices.empty()) return std::nullopt;
        Box b{s.vertices[0].x, s.vertices[0].y, s.vertices[0].x, s.vertices[0].y};
        for (const CPointF& v : s.vertices) {
            b.minX = std::min(b.minX, double(v.x));
            b.minY = std::min(b.minY, double(v.y));
            b.maxX = std::max(b.maxX, double(v.x));
            b.maxY = std::max(b.maxY, double(v.y));
        }
        return b;
    }

    /// The model's view of what Canvas Size's script gives: the size of the first OK
    /// whose two entries are whole numbers from 1 to 2048, or none.
    std::optional<std::pair<std::int32_t, std::int32_t>> CanvasFromScript() const {
        std::string width = std::to_string(m_doc.m_nWidth);
        std::string height = std::to_string(m_doc.m_nHeight);
        auto valid = [](const std::string& text, std::int32_t& out) {
            if (text.empty() || text.size() > 5) return false;
            std::size_t i = text[0] == '-' ? 1 : 0;
            if (i == text.size()) return false;
            for (std::size_t k = i; k < text.size(); ++k)
                if (text[k] < '0' || text[k] > '9') return false;
            out = std::stoi(text);
            return out >= kMinCanvasSize && out <= kMaxCanvasSize;
        };
        for (const DialogStep& step : m_canvasScript) {
            if (step.kind == DialogStep::SetText) (step.id == IDC_CANVAS_WIDTH ? width : height) = step.text;
            if (step.kind == DialogStep::PressCancel) return std::nullopt;
            if (step.kind != DialogStep::PressOK) continue;
            std::int32_t w = 0, h = 0;
            if (valid(width, w) && valid(height, h)) return std::make_pair(w, h);
        }
        return std::nullopt;
    }

    Expectation Predict(const CZarvoView& view, unsigned command) const {
        Expectation e;
        e.command = command;
        e.start = TakeDrawing();
        e.drawing = e.start;
        std::vector<ShapeState>& shapes = e.drawing.shapes;
        std::vector<std::size_t> selected;  // front first
        for (std::size_t i = 0; i < shapes.size(); ++i)
            if (view.m_edit.m_selection.Contains(shapes[i].shape)) selected.push_back(i);
        auto isSelected = [&](std::size_t i) { return std::find(selected.begin(), selected.end(), i) != selected.end(); };

        if (command == ID_CANVAS_SIZE) {
            if (const auto size = CanvasFromScript(); size && (size->first != e.drawing.width || size->second != e.drawing.height)) {
                e.drawing.width = size->first;
                e.drawing.height = size->second;
                e.step = Expectation::yes;
            }
            return e;
        }
        if (command == ID_EDIT_DUPLICATE) {
            std::vector<ShapeState> copies;
            for (std::size_t i : selected) {
                ShapeState copy = shapes[i];
                copy.shape = nullptr;
                for (CPointF& v : copy.vertices) v = {v.x + float(kPasteOffsetX), v.y + float(kPasteOffsetY)};
                copies.push_back(copy);
            }
            e.copies = copies.size();
            e.step = copies.empty() ? Expectation::no : Expectation::yes;
            shapes.insert(shapes.begin(), copies.begin(), copies.end());
            return e;
        }
        if (command == ID_ARRANGE_RAISE || command == ID_ARRANGE_LOWER) {
            // A run of selected shapes steps over the unselected shape on its far side.
            std::vector<ShapeState> order = shapes;
            std::vector<bool> flags(order.size());
            for (std::size_t i = 0; i < order.size(); ++i) flags[i] = isSelected(i);
            const bool lower = command == ID_ARRANGE_LOWER;
            if (lower) {
                std::reverse(order.begin(), order.end());
                std::reverse(flags.begin(), flags.end());
            }
            std::vector<ShapeState> out;
            std::size_t i = 0;
            while (i < order.size()) {
                std::size_t run = i + 1;
                while (!flags[i] && run < order.size() && flags[run]) ++run;
                if (!flags[i] && run > i + 1) {
                    out.insert(out.end(), order.begin() + std::ptrdiff_t(i + 1), order.begin() + std::ptrdiff_t(run));
                    out.push_back(order[i]);
                    i = run;
                } else {
                    out.push_back(order[i++]);
                }
            }
            if (lower) std::reverse(out.begin(), out.end());
            bool same = true;
            for (std::size_t k = 0; k < out.size(); ++k) same = same && out[k].shape == shapes[k].shape;
            e.step = same ? Expectation::no : Expectation::yes;
            shapes = out;
            return e;
        }

        e.exact = false;
        std::vector<std::size_t> boxed;
        std::vector<Box> boxes;
        for (std::size_t i : selected)
            if (const auto b = BoxOf(shapes[i])) {
                boxed.push_back(i);
                boxes.push_back(*b);
            }
        if (boxed.empty()) return e;
        Box all = boxes[0];
        for (const Box& b : boxes) all = {std::min(all.minX, b.minX), std::min(all.minY, b.minY),
                                          std::max(all.maxX, b.maxX), std::max(all.maxY, b.maxY)};
        auto moveBy = [&](std::size_t i, double dx, double dy) {
            for (CPointF& v : shapes[i].vertices) v = {float(v.x + dx), float(v.y + dy)};
            if (dx == 0 && dy == 0) return;
            const bool tiny = std::fabs(dx) < kModelTolerance && std::fabs(dy) < kModelTolerance;
            if (e.step != Expectation::yes) e.step = tiny ? Expectation::unknown : Expectation::yes;
        };

        const double cx = all.CentreX(), cy = all.CentreY();
        switch (command) {
        case ID_ARRANGE_ROTATE_LEFT:
        case ID_ARRANGE_ROTATE_RIGHT:
        case ID_ARRANGE_FLIP_HORIZONTAL:
        case ID_ARRANGE_FLIP_VERTICAL:
            for (std::size_t i : boxed) {
                ShapeState& st = shapes[i];
                for (CPointF& v : st.vertices) {
                    const double x = v.x - cx, y = v.y - cy;
                    // Counter-clockwise is to the left, with y upward.
                    if (command == ID_ARRANGE_ROTATE_LEFT) v = {float(cx - y), float(cy + x)};
                    if (command == ID_ARRANGE_ROTATE_RIGHT) v = {float(cx + y), float(cy - x)};
                    if (command == ID_ARRANGE_FLIP_HORIZONTAL) v = {float(cx - x), v.y};
                    if (command == ID_ARRANGE_FLIP_VERTICAL) v = {v.x, float(cy - y)};
                }
                if (command == ID_ARRANGE_ROTATE_LEFT) st.angle += 90.0;
                else if (command == ID_ARRANGE_ROTATE_RIGHT) st.angle -= 90.0;
                else st.angle = -st.angle;
            }
            e.step = Expectation::yes;
            return e;
        case ID_ARRANGE_DISTRIBUTE_HORIZONTAL:
        case ID_ARRANGE_DISTRIBUTE_VERTICAL: {
            if (boxed.size() < 3) return e;
            const bool horizontal = command == ID_ARRANGE_DISTRIBUTE_HORIZONTAL;
            // Ordered by centre, ties front first; the outermost two stay.
            std::vector<std::size_t> rank(boxed.size());
            for (std::size_t k = 0; k < rank.size(); ++k) rank[k] = k;
            auto centre = [&](std::size_t k) {
                const Box& b = boxes[k];
                return horizontal ? (float(b.minX) + float(b.maxX)) * 0.5f : (float(b.minY) + float(b.maxY)) * 0.5f;
            };
            std::stable_sort(rank.begin(), rank.end(), [&](std::size_t a, std::size_t b) { return centre(a) < centre(b); });
            const double first = centre(rank.front());
            const double step = (double(centre(rank.back())) - first) / double(rank.size() - 1);
            for (std::size_t k = 1; k + 1 < rank.size(); ++k) {
                const double shift = first + step * double(k) - centre(rank[k]);
                moveBy(boxed[rank[k]], horizontal ? shift : 0.0, horizontal ? 0.0 : shift);
            }
            return e;
        }
        default: {
            if (boxed.size() < 2) return e;
            for (std::size_t k = 0; k < boxed.size(); ++k) {
                const Box& b = boxes[k];
                double dx = 0, dy = 0;
                if (command == ID_ARRANGE_ALIGN_LEFT) dx = all.minX - b.minX;
                if (command == ID_ARRANGE_ALIGN_CENTRE) dx = all.CentreX() - b.CentreX();
                if (command == ID_ARRANGE_ALIGN_RIGHT) dx = all.maxX - b.maxX;
                if (command == ID_ARRANGE_ALIGN_TOP) dy = all.maxY - b.maxY;  // y runs upward
                if (command == ID_ARRANGE_ALIGN_MIDDLE) dy = all.CentreY() - b.CentreY();
                if (command == ID_ARRANGE_ALIGN_BOTTOM) dy = all.minY - b.minY;
                moveBy(boxed[k], dx, dy);
            }
            return e;
        }
        }
    }

    static bool Close(float actual, float expected) {
        return std::fabs(double(actual) - double(expected)) <= kModelTolerance * std::max(1.0, std::fabs(double(expected)));
    }

    ::testing::AssertionResult SameAs(const Drawing& actual, const Drawing& expected, bool exact, std::size_t copies,
                                      const char* what) const {
        auto failure = [&] { return ::testing::AssertionFailure() << what << ": "; };
        if (actual.width != expected.width || actual.height != expected.height)
            return failure() << "canvas " << actual.width << "x" << actual.height << ", the model says "
                             << expected.width << "x" << expected.height;
        if (actual.shapes.size() != expected.shapes.size())
            return failure() << actual.shapes.size() << " shapes, the model says " << expected.shapes.size();
        for (std::size_t i = 0; i < actual.shapes.size(); ++i) {
            const ShapeState& a = actual.shapes[i];
            const ShapeState& b = expected.shapes[i];
            if (i < copies) {
                if (std::any_of(expected.shapes.begin() + std::ptrdiff_t(copies), expected.shapes.end(),
                                [&](const ShapeState& old) { return old.shape == a.shape; }))
                    return failure() << "position " << i << " holds an old shape, not a copy";
            } else if (a.shape != b.shape) {
                return failure() << "another shape object at position " << i;
            }
            if (a.angle != b.angle || a.fill != b.fill || a.border != b.border || a.style != b.style ||
                a.lineWidth != b.lineWidth)
                return failure() << "attributes of shape " << i << " (angle " << a.angle << ", the model says "
                                 << b.angle << ")";
            if (a.vertices.size() != b.vertices.size()) return failure() << "vertex count of shape " << i;
            for (std::size_t v = 0; v < a.vertices.size(); ++v) {
                const bool same = exact ? Near(a.vertices[v].x, b.vertices[v].x) && Near(a.vertices[v].y, b.vertices[v].y)
                                        : Close(a.vertices[v].x, b.vertices[v].x) && Close(a.vertices[v].y, b.vertices[v].y);
                if (!same)
                    return failure() << "shape " << i << " vertex " << v << " is (" << a.vertices[v].x << ", "
                                     << a.vertices[v].y << "), the model says (" << b.vertices[v].x << ", "
                                     << b.vertices[v].y << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    static const CEditRecord* TopRecord(const CZarvoView& view) {
        return view.m_edit.m_undoStack.empty() ? nullptr : view.m_edit.m_undoStack.front().get();
    }

    /// The command did what the model says, as one step or none; its Undo gives back the
    /// drawing before it to the bit, and its Redo the drawing after it.
    ::testing::AssertionResult CheckPrediction(CZarvoView& view, const Expectation& e, const CEditRecord* topBefore) {
        const Drawing after = TakeDrawing();
        const bool stepped = TopRecord(view) != topBefore;
        if (e.step == Expectation::yes && !stepped) return ::testing::AssertionFailure() << "the command made no step";
        if (e.step == Expectation::no && stepped) return ::testing::AssertionFailure() << "the command made a step";
        if (::testing::AssertionResult same = SameAs(after, e.drawing, e.exact, e.copies, "after the command"); !same)
            return same;
        if (e.copies) {
            if (view.m_edit.m_selection.GetCount() != int(e.copies))
                return ::testing::AssertionFailure() << "the selection is not the copies";
            for (std::size_t i = 0; i < e.copies; ++i)
                if (!view.m_edit.m_selection.Contains(after.shapes[i].shape))
                    return ::testing::AssertionFailure() << "copy " << i << " is not selected";
        }
        if (!stepped) return ::testing::AssertionSuccess();
        // Exactly back to where the command started, then exactly forward again.
        view.m_edit.OnEditUndo();
        if (view.m_edit.EditNotice() == kChangedElsewhere) return ::testing::AssertionFailure() << "its own undo was refused";
        if (::testing::AssertionResult same = SameAs(TakeDrawing(), e.start, true, 0, "after its undo"); !same)
            return same;
        view.m_edit.OnEditRedo();
        return SameAs(TakeDrawing(), after, true, 0, "after its redo");
    }

    // What must hold after every event.

    /// A shape one window took out of the drawing comes back only through that window (its
    /// Undo, or its Paste of what it cut): another window's Undo or Redo of a step that
    /// names it no longer applies.
    ::testing::AssertionResult NothingBroughtBack(int view, const std::vector<ShapePtr>& before) {
        std::unordered_set<const CShape*> was;
        for (const ShapePtr& s : before) was.insert(s.get());
        std::unordered_set<const CShape*> now;
        for (const ShapePtr& s : m_doc.m_shapes) {
            now.insert(s.get());
            if (was.count(s.get())) continue;
            const auto out = m_takenOutBy.find(s.get());
            if (out != m_takenOutBy.end() && out->second.view != view)
                return ::testing::AssertionFailure()
                       << "view " << view << " brought back a shape view " << out->second.view << " took out";
            if (out != m_takenOutBy.end()) m_takenOutBy.erase(out);
        }
        for (const ShapePtr& s : before)
            if (!now.count(s.get())) m_takenOutBy[s.get()] = {view, s};
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult Check() {
        std::unordered_set<const CShape*> inDocument;
        for (const ShapePtr& s : m_doc.m_shapes) {
            if (!inDocument.insert(s.get()).second)
                return ::testing::AssertionFailure() << "the document holds a shape twice";
        }
        if (int(inDocument.size()) != m_doc.m_shapes.GetCount())
            return ::testing::AssertionFailure() << "the document's count disagrees with its walk";

        for (int i = 0; i < m_nViews; ++i) {
            // No view is asked to tidy up: the document's notices alone must keep every
            // selection inside the drawing.
            CZarvoView& view = View(i);
            for (const ShapePtr& s : view.m_edit.m_selection) {
                if (!inDocument.count(s.get()))
                    return ::testing::AssertionFailure() << "view " << i << " has a selected shape that is not in the document";
            }
            if (view.m_edit.m_bCanUndo != !view.m_edit.m_undoStack.empty())
                return ::testing::AssertionFailure() << "view " << i << ": m_bCanUndo is " << view.m_edit.m_bCanUndo
                                                     << " with " << view.m_edit.m_undoStack.size() << " undo records";
            if (view.m_edit.m_bCanRedo != !view.m_edit.m_redoStack.empty())
                return ::testing::AssertionFailure() << "view " << i << ": m_bCanRedo is " << view.m_edit.m_bCanRedo
                                                     << " with " << view.m_edit.m_redoStack.size() << " redo records";
            if (view.m_edit.m_undoStack.size() > std::size_t(kHistoryLimit))
                return ::testing::AssertionFailure() << "view " << i << " holds " << view.m_edit.m_undoStack.size()
                                                     << " undo records";
        }

        const std::vector<std::uint8_t> bytes = SaveToBytes(m_doc);
        CZarvoDoc reopened;
        CArchive in{std::span<const std::uint8_t>(bytes)};
        reopened.Serialize(in);
        if (in.Failed())
            return ::testing::AssertionFailure() << "the saved bytes do not load: " << in.FailReason();
        return SameDrawing(m_doc, reopened);
    }

    /// Shapes out of the drawing and the window that took each out; the reference keeps
    /// the address from being reused by a new shape.
    struct TakenOut {
        int view;
        ShapePtr shape;
    };
    std::unordered_map<const CShape*, TakenOut> m_takenOutBy;
    CRandom m_rng;
    int m_nViews;
    bool m_bProbe;
    ScriptedServices m_services;
    CDiscardNotices m_notices;
    CZarvoDoc m_doc;  // before the views: they detach from it as they go
    std::unique_ptr<CZarvoView> m_views[kViewCount];
    POINT m_plannedPointer[kViewCount] = {};
    bool m_plannedLeftHeld[kViewCount] = {};
    std::deque<ModelEvent> m_pending;
    std::vector<std::string> m_log;
    std::string m_dialogScript;
    std::vector<DialogStep> m_canvasScript;
    Coverage m_coverage;
    CTempFolder m_temp{"zarvo-model"};
    std::filesystem::path m_savePath;
};

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

/// Plays one seed; on the first broken rule reports the seed, the step and the events.
::testing::AssertionResult PlaySeed(std::uint64_t seed, CModelRun::Mode mode, CModelRun::Coverage& total) {
    CModelRun run(seed, mode);
    for (int step = 0; step < kStepsPerSeed; ++step) {
        const ::testing::AssertionResult ok = run.Step();
        if (!ok)
            return ::testing::AssertionFailure() << "seed " << seed << " broke at step " << step << ": "
                                                 << ok.message() << "\nlast events:\n" << run.Log()
                                                 << "replay with ZARVO_MODEL_SEED=" << seed;
    }
    const CModelRun::Coverage& c = run.GetCoverage();
    total.maxShapes = std::max(total.maxShapes, c.maxShapes);
    total.maxUndo = std::max(total.maxUndo, c.maxUndo);
    total.dialogsOpened += c.dialogsOpened;
    total.viewsReopened += c.viewsReopened;
    total.fileRoundTrips += c.fileRoundTrips;
    total.predicted += c.predicted;
    total.predictedSteps += c.predictedSteps;
    for (int i = 0; i <= STATE_RESIZING; ++i) total.states[i] += c.states[i];
    return ::testing::AssertionSuccess();
}

void PlaySeeds(CModelRun::Mode mode) {
    CModelRun::Coverage total;
    if (const char* one = std::getenv("ZARVO_MODEL_SEED"); one && *one) {
        EXPECT_TRUE(PlaySeed(std::strtoull(one, nullptr, 10), mode, total));
    } else {
        const std::uint64_t first = EnvNumber("ZARVO_MODEL_FIRST_SEED", 1);
        const std::uint64_t seeds = EnvNumber("ZARVO_MODEL_SEEDS", kDefaultSeeds);
        for (std::uint64_t seed = first; seed < first + seeds; ++seed) ASSERT_TRUE(PlaySeed(seed, mode, total));
    }
    std::printf("model: up to %d shapes and %d undo records; %d Properties dialogs, %d views reopened, "
                "%d file round trips; %d arrange and canvas commands predicted, %d of them steps; events per state idle/band/selected/creating/moving/resizing:",
                total.maxShapes, total.maxUndo, total.dialogsOpened, total.viewsReopened, total.fileRoundTrips,
                total.predicted, total.predictedSteps);
    for (int n : total.states) std::printf(" %d", n);
    std::printf("\n");
}

}  // namespace

TEST(EditingModel, TwoViewsKeepDocumentSelectionsAndHistoriesConsistent) { PlaySeeds(CModelRun::TwoViews); }

TEST(EditingModel, OneViewUndoThenRedoGivesBackTheDrawing) { PlaySeeds(CModelRun::OneViewWithUndoRedoProbe); }
