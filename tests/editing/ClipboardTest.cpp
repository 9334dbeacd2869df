// Delete, Select All, Copy, Cut, Paste, the stacking order and the background commands.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>

#include "view/CanvasFixture.h"

namespace {

class Clipboard : public CanvasFixture {
public:
    void SetUp() override {
        c = PlaceRect(300, 300, 350, 350);
        b = PlaceRect(200, 200, 250, 250);
        a = PlaceRect(100, 100, 150, 150);  // frontmost
    }
    void SelectAB() {
        Click(110, 110);
        Click(210, 210, MK_LBUTTON | MK_CONTROL);  // selection b, a
    }
    static CPointF Corner(const ShapePtr& s) { return *s->m_vertices.GetAt(0); }
    ShapePtr a, b, c;
};

TEST_F(Clipboard, CopyPasteTwiceOffsetsEachTimeOneStepEach) {
    SelectAB();
    Cmd(ID_EDIT_COPY);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
    Cmd(ID_EDIT_PASTE);
    ASSERT_EQ(doc->m_shapes.GetCount(), 5);
    const ShapePtr copyB = doc->m_shapes.GetAt(0);
    const ShapePtr copyA = doc->m_shapes.GetAt(1);
    EXPECT_EQ(Corner(copyB), Corner(b) + (CPointF{10, -10}));
    EXPECT_EQ(Corner(copyA), Corner(a) + (CPointF{10, -10}));
    EXPECT_EQ(Shapes(view->m_edit.m_selection), (std::vector<CShape*>{copyB.get(), copyA.get()}));
    EXPECT_EQ(view->m_edit.m_pCurShape, copyB);
    EXPECT_EQ(view->m_edit.m_nState, STATE_SELECTED);
    EXPECT_TRUE(copyB->HitTest(215, 195));

    Cmd(ID_EDIT_PASTE);
    ASSERT_EQ(doc->m_shapes.GetCount(), 7);
    EXPECT_EQ(Corner(doc->m_shapes.GetAt(0)), Corner(b) + (CPointF{20, -20}));
    EXPECT_EQ(Corner(doc->m_shapes.GetAt(1)), Corner(a) + (CPointF{20, -20}));
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), (std::vector<int>{EDIT_ADD, EDIT_ADD}));
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(doc->m_shapes.GetCount(), 5);
}

TEST_F(Clipboard, CutThenPasteBringsTheSameShapesBackThenCopies) {
    SelectAB();
    const CPointF where = Corner(b);
    Cmd(ID_EDIT_CUT);
    EXPECT_EQ(Shapes(doc->m_shapes), std::vector<CShape*>{c.get()});
    EXPECT_TRUE(view->m_edit.ClipboardCut());
    EXPECT_EQ(view->m_edit.m_nState, STATE_IDLE);
    EXPECT_EQ(view->m_edit.m_pCurShape, a);

    Cmd(ID_EDIT_PASTE);
    EXPECT_EQ(Shapes(doc->m_shapes), (std::vector<CShape*>{b.get(), a.get(), c.get()}));
    EXPECT_EQ(Corner(b), where);
    EXPECT_FALSE(view->m_edit.ClipboardCut());
    EXPECT_EQ(view->m_edit.m_pCurShape, b);
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), (std::vector<int>{EDIT_PASTE_CUT, EDIT_CUT}));

    Cmd(ID_EDIT_PASTE);
    ASSERT_EQ(doc->m_shapes.GetCount(), 5);
    EXPECT_EQ(Corner(doc->m_shapes.GetHead()), where + (CPointF{10, -10}));
}

TEST_F(Clipboard, CutPasteUndoUndoTakesOutThenPutsBack) {
    Cmd(ID_EDIT_SELECT_ALL);
    Cmd(ID_EDIT_CUT);
    Cmd(ID_EDIT_PASTE);
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(doc->m_shapes.IsEmpty());
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(Shapes(doc->m_shapes), (std::vector<CShape*>{a.get(), b.get(), c.get()}));
}

TEST_F(Clipboard, RedoOfCutRefillsTheClipboardForAPasteOfTheSameShapes) {
    SelectAB();
    Cmd(ID_EDIT_CUT);
    view->m_edit.m_clipboard.RemoveAll();
    Cmd(ID_EDIT_UNDO);
    Cmd(ID_EDIT_REDO);
    EXPECT_EQ(Shapes(view->m_edit.m_clipboard), (std::vector<CShape*>{b.get(), a.get()}));
    EXPECT_TRUE(view->m_edit.ClipboardCut());
    EXPECT_EQ(view->m_edit.m_nState, STATE_IDLE);
    Cmd(ID_EDIT_PASTE);
    EXPECT_EQ(Shapes(doc->m_shapes), (std::vector<CShape*>{b.get(), a.get(), c.get()}));
}

// After the cut was undone the clipboard's shapes are in the document again; pasting
// the same objects would list them twice, so copies come instead.
TEST_F(Clipboard, PasteOfCutShapesBackInTheDocumentPastesCopies) {
    SelectAB();
    Cmd(ID_EDIT_CUT);
    Cmd(ID_EDIT_UNDO);
    EXPECT_TRUE(view->m_edit.ClipboardCut());
    Cmd(ID_EDIT_PASTE);
    ASSERT_EQ(doc->m_shapes.GetCount(), 5);
    EXPECT_NE(doc->m_shapes.GetHead(), b);
    EXPECT_EQ(Corner(doc->m_shapes.GetHead()), Corner(b) + (CPointF{10, -10}));
    EXPECT_FALSE(view->m_edit.ClipboardCut());
    EXPECT_EQ(view->m_edit.m_undoStack.front()->m_nKind, EDIT_ADD);
}

TEST_F(Clipboard, PasteOfEmptyClipboardOnlyEmptiesTheSelection) {
    SelectAB();
    Cmd(ID_EDIT_PASTE);
    EXPECT_TRUE(view->m_edit.m_selection.IsEmpty());
    EXPECT_EQ(view->m_edit.m_pCurShape, nullptr);
    EXPECT_EQ(view->m_edit.m_nState, STATE_SELECTED);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
    EXPECT_EQ(doc->m_shapes.GetCount(), 3);
}

// With nothing selected there is nothing to take: no step, no change to save, and the
// clipboard keeps what it had.
TEST_F(Clipboard, CutCopyAndDeleteWithNothingSelectedChangeNothing) {
    SelectAB();
    Cmd(ID_EDIT_COPY);
    Click(500, 50);
    for (unsigned id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_DELETE}) {
        Cmd(id);
        EXPECT_EQ(Shapes(view->m_edit.m_clipboard), (std::vector<CShape*>{b.get(), a.get()})) << id;
        EXPECT_FALSE(view->m_edit.ClipboardCut()) << id;
        EXPECT_TRUE(view->m_edit.m_undoStack.empty()) << id;
        EXPECT_FALSE(doc->IsModified()) << id;
        EXPECT_EQ(doc->m_shapes.GetCount(), 3) << id;
    }
}

TEST_F(Clipboard, SelectAllTakesEveryShapeFrontmostCurrent) {
    Cmd(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(Shapes(view->m_edit.m_selection), (std::vector<CShape*>{a.get(), b.get(), c.get()}));
    EXPECT_EQ(view->m_edit.m_pCurShape, a);
    EXPECT_EQ(view->m_edit.m_nState, STATE_SELECTED);
}

TEST_F(Clipboard, SelectAllOnEmptyDocumentChangesNothing) {
    doc->RemoveShapes(doc->Order());
    view->m_edit.m_pCurShape = a;
    Cmd(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(view->m_edit.m_nState, STATE_IDLE);
    EXPECT_EQ(view->m_edit.m_pCurShape, a);
}

TEST_F(Clipboard, StackingFollowsSelectionOrder) {
    view->m_edit.m_selection.AddTail(a);
    view->m_edit.m_selection.AddTail(b);
    view->m_edit.m_nState = STATE_SELECTED;
    Cmd(ID_BRING_TO_FRONT);
    EXPECT_EQ(Shapes(doc->m_shapes), (std::vector<CShape*>{b.get(), a.get(), c.get()}));
    Cmd(ID_SEND_TO_BACK);
    EXPECT_EQ(Shapes(doc->m_shapes), (std::vector<CShape*>{c.get(), a.get(), b.get()}));
    EXPECT_EQ(Shapes(view->m_edit.m_selection), (std::vector<CShape*>{a.get(), b.get()}));
    // Each change of order is a step of its own, and marks the drawing changed.
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), (std::vector<int>{EDIT_SEND_TO_BACK, EDIT_BRING_TO_FRONT}));
    EXPECT_TRUE(doc->IsModified());
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(Shapes(doc->m_shapes), (std::vector<CShape*>{b.get(), a.get(), c.get()}));
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(Shapes(doc->m_shapes), (std::vector<CShape*>{a.get(), b.get(), c.get()}));
    EXPECT_FALSE(doc->IsModified());
    // Already in front: nothing changes, nothing is recorded.
    view->m_edit.m_selection.RemoveAll();
    view->m_edit.m_selection.AddTail(a);
    Cmd(ID_BRING_TO_FRONT);
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{});
}

TEST_F(Clipboard, BackgroundColourFromTheChooserOnlyOnOk) {
    doc->SetBackground(0x00FFFFFF, doc->m_bTransparent);
    services.colorDialog.answers = {{false, 0x000000FF}, {true, 0x000000FF}};
    Cmd(ID_BACKGROUND_COLOR);
    EXPECT_EQ(doc->m_crBackground, 0x00FFFFFFu);
    Cmd(ID_BACKGROUND_COLOR);
    EXPECT_EQ(doc->m_crBackground, 0x000000FFu);
    EXPECT_EQ(services.colorDialog.initials, (std::vector<COLORREF>{0x00FFFFFF, 0x00FFFFFF}));
    const bool transparent = doc->m_bTransparent;
    Cmd(ID_TRANSPARENT_BACKGROUND);
    EXPECT_EQ(doc->m_bTransparent, !transparent);
    // Both are steps: Save is offered, and Undo takes them back in turn.
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), (std::vector<int>{EDIT_TRANSPARENT_BACKGROUND, EDIT_BACKGROUND_COLOR}));
    EXPECT_TRUE(doc->IsModified());
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(doc->m_bTransparent, transparent);
    EXPECT_EQ(doc->m_crBackground, 0x000000FFu);
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(doc->m_crBackground, 0x00FFFFFFu);
    EXPECT_FALSE(doc->IsModified());
}

// The clipboard is the application's: what one document copies or cuts, another pastes,
// as copies with the usual offset, and each window's history records its own step.
TEST_F(Clipboard, CopyOrCutInOneDocumentPastesCopiesInAnother) {
    CZarvoDoc second;
    second.OnNewDocument();
    CZarvoView secondView;
    second.AddView(&secondView);
    secondView.OnSize(0, kClientWidth, kClientHeight);
    secondView.m_rcCanvas = CZarvoView::PlaceCanvas(kClientWidth, kClientHeight, kCanvasWidth, kCanvasHeight);

    for (unsigned take : {ID_EDIT_COPY, ID_EDIT_CUT}) {
        SelectAB();
        const CPointF corner = Corner(b);
        const std::size_t records = view->m_edit.m_undoStack.size();
        Cmd(take);
        Cmd(ID_EDIT_PASTE, &secondView);
        ASSERT_GE(second.m_shapes.GetCount(), 2) << take;
        // Never the same object in two drawings.
        EXPECT_NE(second.m_shapes.GetHead(), b) << take;
        const CPointF want = corner + CPointF{kPasteOffsetX, kPasteOffsetY};
        EXPECT_TRUE(std::any_of(second.m_shapes.begin(), second.m_shapes.end(),
                                [&](const ShapePtr& s) { return Corner(s) == want; }))
            << take;
        EXPECT_EQ(secondView.m_edit.m_undoStack.front()->m_nKind, EDIT_ADD) << take;
        EXPECT_EQ(view->m_edit.m_undoStack.size(), records + (take == ID_EDIT_CUT ? 1 : 0)) << take;
        if (take == ID_EDIT_CUT) {
            // The cut is the first window's own step, and its Undo puts the shapes back.
            Cmd(ID_EDIT_UNDO);
            EXPECT_TRUE(doc->m_shapes.Contains(b.get()));
        }
    }
    EXPECT_TRUE(second.IsModified());
    second.RemoveView(&secondView);
}

// Copy puts our own records on the desktop clipboard; another Zarvo's records paste here
// as copies; damaged ones paste nothing and say so.
// A picture form costs nothing until a program asks for it, and then shows the shapes as
// they were copied, whatever happened to them since.
TEST_F(Clipboard, PictureFormsAreMadeWhenAskedFromTheShapesAsCopied) {
    int made = 0;
    std::vector<float> widths;
    SetClipboardPictureForms({{"image/x-test", [&](const CShapeList& shapes) {
                                   ++made;
                                   for (const ShapePtr& s : shapes) widths.push_back(s->m_fLineWidth);
                                   return std::vector<std::uint8_t>{1, 2, 3};
                               }}});
    a->SetLineWidth(4.0f);
    SelectAB();
    Cmd(ID_EDIT_COPY);
    EXPECT_EQ(made, 0);
    a->SetLineWidth(2.0f);  // changed after the copy
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(services.clipboard.GetData("image/x-test", bytes, kMaxPasteBytes), ClipboardRead::taken);
    ASSERT_EQ(services.clipboard.GetData("image/x-test", bytes, kMaxPasteBytes), ClipboardRead::taken);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(std::count(widths.begin(), widths.end(), 4.0f), 1);
    EXPECT_EQ(std::count(widths.begin(), widths.end(), 2.0f), 0);
    SetClipboardPictureForms({});
}

TEST_F(Clipboard, CopyOffersOurRecordsToTheDesktop) {
    a->SetLineWidth(4.0f);
    SelectAB();
    Cmd(ID_EDIT_COPY);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(services.clipboard.GetData(kShapesMimeType, bytes, kMaxPasteBytes), ClipboardRead::taken);
    CShapeList read;
    std::string problem;
    ASSERT_TRUE(ShapesFromBytes(bytes, read, problem)) << problem;
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(Corner(read.GetHead()), Corner(b));
    EXPECT_EQ(read.GetTail()->m_fLineWidth, 4.0f);
    // Our own content: the next Paste takes the application clipboard as it is.
    Cmd(ID_EDIT_PASTE);
    EXPECT_EQ(doc->m_shapes.GetCount(), 5);
}

TEST_F(Clipboard, RecordsFromAnotherProcessPasteAsCopies) {
    SelectAB();
    Cmd(ID_EDIT_COPY);
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(services.clipboard.GetData(kShapesMimeType, bytes, kMaxPasteBytes), ClipboardRead::taken);
    services.clipboard.FromElsewhere({{kShapesMimeType, bytes}, {"text/plain", {'x'}}});
    AppClipboard().Clear();
    Cmd(ID_EDIT_PASTE);
    ASSERT_EQ(doc->m_shapes.GetCount(), 5);
    EXPECT_EQ(Corner(doc->m_shapes.GetHead()), (Corner(b) + CPointF{kPasteOffsetX, kPasteOffsetY}));
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack).front(), EDIT_ADD);
    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(doc->m_shapes.GetCount(), 3);
}

std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(Clipboard, SvgFromAnotherProgramPastesItsShapesAsOneStep) {
    // A drawing program's copy: SVG, with y downward from the top of a 400 x 400 canvas.
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"400\">"
                            "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" fill=\"#ff0000\"/>"
                            "<line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\" stroke=\"blue\"/></svg>";
    for (bool withOurRecords : {false, true}) {
        Click(110, 110);
        Cmd(ID_EDIT_COPY);
        std::vector<std::uint8_t> ours;
        ASSERT_EQ(services.clipboard.GetData(kShapesMimeType, ours, kMaxPasteBytes), ClipboardRead::taken);
        std::vector<ClipboardForm> forms{{kSvgMimeType, Text(svg)}};
        // Our own records win over the SVG that comes with them.
        if (withOurRecords) forms.emplace_back(kShapesMimeType, ours);
        services.clipboard.FromElsewhere(forms);
        AppClipboard().Clear();
        const int before = doc->m_shapes.GetCount();
        Cmd(ID_EDIT_PASTE);
        ASSERT_EQ(doc->m_shapes.GetCount(), before + (withOurRecords ? 1 : 2)) << withOurRecords;
        EXPECT_EQ(Kinds(view->m_edit.m_undoStack).front(), EDIT_ADD);
        if (!withOurRecords) {
            EXPECT_EQ(doc->m_shapes.GetHead()->m_nKind, SHAPE_LINE);
            EXPECT_EQ(view->m_edit.m_selection.GetCount(), 2);
        }
        Cmd(ID_EDIT_UNDO);
        EXPECT_EQ(doc->m_shapes.GetCount(), before) << withOurRecords;
    }
}

TEST_F(Clipboard, MalformedSvgFromAnotherProgramPastesNothingAndSaysWhy) {
    services.clipboard.FromElsewhere({{kSvgMimeType, Text("<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg>")}});
    AppClipboard().Clear();
    services.messageBox.shown.clear();
    Cmd(ID_EDIT_PASTE);
    EXPECT_EQ(doc->m_shapes.GetCount(), 3);
    ASSERT_EQ(services.messageBox.shown.size(), 1u);
    EXPECT_NE(services.messageBox.shown[0].text.find("line 1"), std::string::npos) << services.messageBox.shown[0].text;
}

TEST_F(Clipboard, DamagedRecordsFromAnotherProcessPasteNothing) {
    SelectAB();
    Cmd(ID_EDIT_COPY);
    std::vector<std::uint8_t> good;
    ASSERT_EQ(services.clipboard.GetData(kShapesMimeType, good, kMaxPasteBytes), ClipboardRead::taken);
    std::vector<std::uint8_t> unknownKind = good;
    unknownKind[17] = 9;  // the first record's kind code
    const std::vector<std::vector<std::uint8_t>> damaged = {
        {},
        {good.begin(), good.end() - 1},
        unknownKind,
        {good.begin(), good.begin() + 17},  // announces two shapes, holds none
    };
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        services.clipboard.FromElsewhere({{kShapesMimeType, damaged[i]}});
        services.messageBox.shown.clear();
        const std::size_t records = view->m_edit.m_undoStack.size();
        Cmd(ID_EDIT_PASTE);
        EXPECT_EQ(doc->m_shapes.GetCount(), 3) << i;
        EXPECT_EQ(view->m_edit.m_undoStack.size(), records) << i;
        ASSERT_EQ(services.messageBox.shown.size(), 1u) << i;
        EXPECT_NE(services.messageBox.shown[0].text.find("Nothing was pasted"), std::string::npos) << i;
    }
}

// Paste follows the desktop clipboard: what another program offers, or nothing, never
// the shapes copied here before it took the clipboard.
std::vector<std::uint8_t> RecordsOf(const CShapeList& shapes, const CZarvoDoc& from) { return ShapesToBytes(shapes, from); }

/// A form another program might offer, read as one rectangle.
constexpr const char* kOtherForm = "application/x-test-shapes";
bool ReadOneRectangle(std::span<const std::uint8_t> bytes, CShapeList& out, std::string& problem) {
    if (bytes.empty()) {
        problem = "no rectangle";
        return false;
    }
    ShapePtr rect = CreateShape(SHAPE_RECTANGLE);
    rect->AddPoint(400, 400);
    rect->AddPoint(410 + bytes[0], 420);
    rect->RecalcBounds();
    out.AddTail(rect);
    return true;
}

struct DesktopCase {
    const char* name;
    /// What is on the desktop clipboard when Paste is pressed; `copied` are our records of b.
    std::function<void(ScriptedClipboard&, const std::vector<std::uint8_t>& copied)> offer;
    bool enabled;
    int pasted;  ///< shapes Paste adds
    std::int32_t kindPasted;
};
void PrintTo(const DesktopCase& c, std::ostream* os) { *os << c.name; }

class DesktopPaste : public Clipboard, public ::testing::WithParamInterface<DesktopCase> {
public:
    void TearDown() override { SetPasteForms({}); }
    bool PasteEnabled() {
        CCmdUI ui(ID_EDIT_PASTE);
        EXPECT_TRUE(view->OnUpdateCmdMsg(ui));
        return ui.m_bEnabled;
    }
};

TEST_P(DesktopPaste, TakesWhatTheDesktopOffersOrNothing) {
    const DesktopCase& c = GetParam();
    SetPasteForms({{kOtherForm, ReadOneRectangle}});
    // b copied here first: the application clipboard holds it.
    Click(210, 210);
    Cmd(ID_EDIT_COPY);
    CShapeList justB;
    justB.AddTail(b);
    c.offer(services.clipboard, RecordsOf(justB, *doc));
    EXPECT_EQ(PasteEnabled(), c.enabled);
    Cmd(ID_EDIT_PASTE);
    EXPECT_TRUE(services.messageBox.shown.empty());
    ASSERT_EQ(doc->m_shapes.GetCount(), 3 + c.pasted);
    if (c.pasted > 0) {
        EXPECT_EQ(doc->m_shapes.GetHead()->m_nKind, c.kindPasted);
    }
    // Pasting again gives the same: the desktop decides each time.
    Cmd(ID_EDIT_PASTE);
    EXPECT_EQ(doc->m_shapes.GetCount(), 3 + 2 * c.pasted);
}

INSTANTIATE_TEST_SUITE_P(
    Offers, DesktopPaste,
    ::testing::Values(
        DesktopCase{"OurOwnCopy", [](ScriptedClipboard&, const auto&) {}, true, 1, SHAPE_RECTANGLE},
        DesktopCase{"TextFromAnotherProgram",
                    [](ScriptedClipboard& cb, const auto&) { cb.FromElsewhere({{"text/plain", {'h', 'i'}}}); }, false, 0,
                    SHAPE_NONE},
        DesktopCase{"NothingAfterTheOtherProgramQuit", [](ScriptedClipboard& cb, const auto&) { cb.FromElsewhere({}); },
                    false, 0, SHAPE_NONE},
        DesktopCase{"RecordsFromAnotherZarvo",
                    [](ScriptedClipboard& cb, const auto& copied) {
                        cb.FromElsewhere({{"text/plain", {'x'}}, {kShapesMimeType, copied}});
                    },
                    true, 1, SHAPE_RECTANGLE},
        DesktopCase{"AnotherFormatThroughItsReader",
                    [](ScriptedClipboard& cb, const auto&) { cb.FromElsewhere({{kOtherForm, {5}}}); }, true, 1,
                    SHAPE_RECTANGLE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Clipboard, PasteIsGreyWhileNothingWasCopied) {
    CCmdUI ui(ID_EDIT_PASTE);
    EXPECT_TRUE(view->OnUpdateCmdMsg(ui));
    EXPECT_FALSE(ui.m_bEnabled);
}

TEST_F(Clipboard, OurRecordsComeBeforeAnotherFormat) {
    SetPasteForms({{kOtherForm, ReadOneRectangle}});
    CShapeList justC;
    justC.AddTail(c);
    services.clipboard.FromElsewhere({{kOtherForm, {1}}, {kShapesMimeType, RecordsOf(justC, *doc)}});
    Cmd(ID_EDIT_PASTE);
    ASSERT_EQ(doc->m_shapes.GetCount(), 4);
    EXPECT_EQ(Corner(doc->m_shapes.GetHead()), (Corner(c) + CPointF{kPasteOffsetX, kPasteOffsetY}));
    SetPasteForms({});
}

TEST_F(Clipboard, APayloadPastTheLimitIsRefusedBeforeItIsCopied) {
    SelectAB();
    Cmd(ID_EDIT_COPY);
    // One line record followed by zeros up to one byte past the limit, made only when asked.
    CShapeList justA;
    justA.AddTail(a);
    const std::vector<std::uint8_t> records = RecordsOf(justA, *doc);
    services.clipboard.FromElsewhere({{kShapesMimeType, ClipboardForm::Maker([records] {
                                           std::vector<std::uint8_t> bytes(kMaxPasteBytes + 1, 0);
                                           std::copy(records.begin(), records.end(), bytes.begin());
                                           return bytes;
                                       })}});
    std::vector<std::uint8_t> fetched;
    EXPECT_EQ(services.clipboard.GetData(kShapesMimeType, fetched, kMaxPasteBytes), ClipboardRead::tooLarge);
    EXPECT_TRUE(fetched.empty());
    Cmd(ID_EDIT_PASTE);
    EXPECT_EQ(doc->m_shapes.GetCount(), 3);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
    ASSERT_EQ(services.messageBox.shown.size(), 1u);
    EXPECT_EQ(services.messageBox.shown[0].text,
              "Nothing was pasted: the shapes on the clipboard take more than 256 MiB, the most Zarvo pastes.");
    // Nothing of the earlier copy comes back in its place either.
    EXPECT_TRUE(AppClipboard().m_shapes.IsEmpty());
}

/// Our records as another program could offer them: a 640 x 480 header announcing
/// `count` shapes, then `count` empty polylines, then zeros up to `size` bytes.
std::vector<std::uint8_t> EmptyPolylinePayload(std::int32_t count, std::size_t size = 0) {
    constexpr std::size_t kHeader = 17;
    constexpr std::size_t kRecord = 32;
    std::vector<std::uint8_t> bytes(std::max(size, kHeader + kRecord * std::size_t(count)));
    const std::int32_t header[] = {640, 480, count, 0x00FFFFFF};
    std::memcpy(bytes.data(), header, sizeof header);
    bytes[16] = 1;
    std::uint8_t record[kRecord] = {};
    const std::int32_t kind = SHAPE_POLYLINE;
    const std::uint32_t border = 255;
    const float tolerance = 3.0f;
    std::memcpy(record, &kind, 4);
    std::memcpy(record + 16, &border, 4);
    std::memcpy(record + 20, &tolerance, 4);
    for (std::int32_t i = 0; i < count; ++i) std::memcpy(&bytes[kHeader + kRecord * std::size_t(i)], record, kRecord);
    return bytes;
}

struct RefusedPaste {
    const char* name;
    std::function<std::vector<std::uint8_t>()> make;
    const char* reason;
};
class PasteRefused : public Clipboard, public ::testing::WithParamInterface<RefusedPaste> {
protected:
    /// Pastes what another program offers; true when nothing changed and one message
    /// named `reason`.
    bool PastesNothingSaying(const char* reason) {
        services.messageBox.shown.clear();
        const std::size_t records = view->m_edit.m_undoStack.size();
        Cmd(ID_EDIT_PASTE);
        return doc->m_shapes.GetCount() == 3 && view->m_edit.m_undoStack.size() == records &&
               services.messageBox.shown.size() == 1 &&
               services.messageBox.shown[0].text.rfind("Nothing was pasted: ", 0) == 0 &&
               services.messageBox.shown[0].text.find(reason) != std::string::npos;
    }
};

// Payloads larger than a paste takes, or whose shapes would outgrow the memory budget,
// paste nothing and say why; the first is never copied out of the clipboard.
TEST_P(PasteRefused, PastesNothingAndSaysWhy) {
    services.clipboard.FromElsewhere({{kShapesMimeType, GetParam().make}});
    EXPECT_TRUE(PastesNothingSaying(GetParam().reason))
        << (services.messageBox.shown.empty() ? "" : services.messageBox.shown[0].text);
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, PasteRefused,
    ::testing::Values(RefusedPaste{"PastTheSizeLimit", [] { return EmptyPolylinePayload(1, kMaxPasteBytes + 1); },
                                   "more than 256 MiB, the most Zarvo pastes"},
                      RefusedPaste{"PastTheMemoryBudget", [] { return EmptyPolylinePayload(2400000); },
                                   "the shapes would take more memory than the "}),
    [](const auto& info) { return std::string(info.param.name); });

// A payload of the same kind as the largest a paste takes, in a process capped at 2 GiB
// of address space: refused by its count with a message, never an abort.
TEST_F(PasteRefused, APayloadOfEmptyRecordsIsRefusedUnderAMemoryCap) {
#ifdef ZARVO_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the cap";
#endif
    constexpr rlim_t kCap = rlim_t(2) << 30;
    const std::size_t records = (kMaxPasteBytes - 17) / 32;
    services.clipboard.FromElsewhere({{kShapesMimeType, EmptyPolylinePayload(std::int32_t(records))}});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit cap{kCap, kCap};
        if (::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(2);
        ::_exit(PastesNothingSaying("the shapes would take more memory than the ") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the paste ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
