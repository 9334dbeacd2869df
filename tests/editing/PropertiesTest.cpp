// The Properties command through the scripted dialog runner, and CPropDlg's own logic.
#include "editing/PropDlg.h"
#include "framework/core/Archive.h"
#include "resources/Resources.h"
#include "shapes/LineShape.h"
#include "shapes/ShapeExtent.h"
#include "shapes/ShapeFactory.h"
#include "view/CanvasFixture.h"

namespace {

// Runs the Properties command on shapes placed in a canvas fixture and checks what the dialog
// showed, what reached the shapes and what the undo stack recorded. A test fills the view's
// selection, queues a script of dialog steps and sends the command, so the script has to be in
// place before the command is sent. The scripted services keep the controls as they were when the
// dialog opened, the message boxes shown and the colours the chooser started from. Some tests
// drive the dialog object directly instead. Parameterised suites cover entry ranges, fill styles,
// shape kinds, mixed selections and sizes at several angles.
constexpr COLORREF kBlack = 0x00000000;
// A COLORREF holds red in its lowest byte and blue in its third, so 0x000000FF is red and
// 0x00FF0000 is blue.
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kGreen = 0x0000FF00;
constexpr COLORREF kBlue = 0x00FF0000;

class Properties : public CanvasFixture {
public:
    ShapePtr PlaceLine(int x0, int y0, int x1, int y1) { return Place(SHAPE_LINE, {{x0, y0}, {x1, y1}}); }
    ShapePtr PlacePolyline(const std::vector<POINT>& points) { return Place(SHAPE_POLYLINE, points); }
    // Writes the edit state directly, without mouse input. Shapes are appended to whatever is
    // already selected, so a test that selects twice has to empty the list itself. `current` need
    // not be among `shapes`; one test relies on that.
    void Select(std::initializer_list<ShapePtr> shapes, ShapePtr current) {
        for (const ShapePtr& s : shapes) view->m_edit.m_selection.AddTail(s);
        view->m_edit.m_pCurShape = std::move(current);
        view->m_edit.m_nState = STATE_SELECTED;
    }
    /// Runs Properties with the steps; OK is pressed last unless `ok` is false.
    void Run(std::vector<DialogStep> steps, bool ok = true) {
        if (ok) steps.push_back(DialogStep::OK());
        // Queued before the command goes out, because the dialog plays its steps while the command
        // is running.
        services.dialogs.scripts.push_back(std::move(steps));
        Cmd(ID_PROPERTIES);
    }
    // Gives a control of the latest dialog as it stood at opening, before the script's steps:
    // after typing 10 over a length of 5 it still reads "5". Valid only once a dialog has opened.
    const CDlgItem& Opened(unsigned id) { return services.dialogs.opened.back().at(id); }
    // The cast is to a reference, so a shape that is not a line throws std::bad_cast instead of
    // giving a wrong length.
    static float Length(const ShapePtr& s) { return float(dynamic_cast<CLineShape&>(*s).GetLength()); }
};

TEST_F(Properties, LineShowsItsLengthAndSetsANewOne) {
    // Sides 3 and 4 give a length of exactly 5, so the text in the box involves no rounding.
    ShapePtr line = PlaceLine(0, 0, 3, 4);
    Select({line}, line);
    Run({DialogStep::Type(IDC_WIDTH, "10")});

    EXPECT_EQ(Opened(IDC_WIDTH_LABEL).text, "Length:");
    EXPECT_EQ(Opened(IDC_WIDTH).text, "5");
    EXPECT_EQ(Opened(IDC_HEIGHT).text, "1");
    EXPECT_FALSE(Opened(IDC_HEIGHT).enabled);
    EXPECT_FALSE(Opened(IDC_HEIGHT_LABEL).enabled);
    EXPECT_EQ(services.dialogs.openedFocus.back(), unsigned(IDOK));

    EXPECT_FLOAT_EQ(Length(line), 10.0f);
    // The sum of the two x values is twice the midpoint's x. Doubling the length moves the ends
    // from 0 and 3 to -1.5 and 4.5, and the sum stays 3.
    EXPECT_FLOAT_EQ(line->m_vertices.GetAt(0)->x + line->m_vertices.GetAt(1)->x, 3.0f);  // same midpoint
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_LENGTH});
    // The region follows: the line is hit beyond its old ends.
    int hitsBeyond = 0;
    // The grid surrounds the lengthened line, which runs from (-1.5, -2) to (4.5, 6). Only points
    // with x outside 0..3 count, so a region left at the old length would have to reach past its
    // ends to score.
    for (int x = -3; x <= 6; ++x)
        for (int y = -4; y <= 8; ++y)
            if ((x < 0 || x > 3) && line->HitTest(x, y)) ++hitsBeyond;
    EXPECT_GT(hitsBeyond, 0);
    Cmd(ID_EDIT_UNDO);
    EXPECT_NEAR(Length(line), 5.0f, 1e-4f);
}

TEST_F(Properties, AngleTurnsAboutTheShapesOwnCentreAfterAVertexDrag) {
    // A triangle turned, then reshaped by a vertex drag: the next turn is about the centre
    // of what the drag left, not the centre the box had before it.
    ShapePtr triangle = Place(SHAPE_POLYGON, {{200, 200}, {280, 200}, {200, 260}});
    Select({triangle}, triangle);
    Run({DialogStep::Type(IDC_ANGLE, "30")});
    // Read after the turn, since the 30 degrees moved the vertex, and converted to whole pixels
    // because the mouse can only press there.
    const POINT corner = ToInt(*triangle->m_vertices.GetAt(1));
    Drag(corner.x, corner.y, corner.x + 30, corner.y + 20);
    // The newest step comes first: the drag was made after the turn. This also proves that the
    // drag took hold of a vertex and did not move the whole shape.
    ASSERT_EQ(Kinds(view->m_edit.m_undoStack), (std::vector<int>{EDIT_VERTEX, EDIT_ANGLE}));
    // Measured along the present 30 degrees, before the next turn. A turn about this point leaves
    // it in place, so the same measurement at 0 degrees must give it again.
    const CPointF centre = ExtentAlongAngle(triangle->m_vertices, triangle->m_dAngle).centre;
    Run({DialogStep::Type(IDC_ANGLE, "0")});
    const CPointF turnedAbout = ExtentAlongAngle(triangle->m_vertices, triangle->m_dAngle).centre;
    EXPECT_NEAR(turnedAbout.x, centre.x, 1e-3f);
    EXPECT_NEAR(turnedAbout.y, centre.y, 1e-3f);
}

TEST_F(Properties, OkWithoutChangesChangesAndRecordsNothing) {
    // A length that is not a whole number: writing a rounded text back on OK would change the
    // line, and the comparison below would catch it.
    ShapePtr line = PlaceLine(0, 0, 3, 5);  // length 5.83
    ShapePtr rect = PlaceRect(100, 100, 200, 180);
    rect->Rotate(30.0);
    rect->RebuildRegion();
    for (const ShapePtr& s : {line, rect}) {
        // Select appends, so without this the second pass would have both shapes selected and
        // would test the dialog for several shapes.
        view->m_edit.m_selection.RemoveAll();
        Select({s}, s);
        const std::vector<CPointF> before(s->m_vertices.begin(), s->m_vertices.end());
        Run({});
        // Compared exactly, with no tolerance, so that even a tiny drift from scaling by a factor
        // near 1 or turning by 0 fails.
        EXPECT_EQ(std::vector<CPointF>(s->m_vertices.begin(), s->m_vertices.end()), before);
    }
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(Properties, UnchangedDimensionKeepsItsExactValue) {
    ShapePtr rect = CreateShape(SHAPE_RECTANGLE);
    rect->m_vertices.RemoveAll();
    // The vertices are set by hand because the placing helpers take integer points and the test
    // needs a width of 120.5. Bounds and region are then brought up to date before the shape
    // enters the document.
    for (CPointF p : {CPointF{0, 0}, CPointF{120.5f, 0}, CPointF{120.5f, 80}, CPointF{0, 80}}) rect->m_vertices.AddTail(p);
    rect->RecalcBounds();
    rect->RebuildRegion();
    doc->InsertShapeAtFront(rect);
    Select({rect}, rect);
    Run({DialogStep::Type(IDC_HEIGHT, "100")});

    EXPECT_EQ(Opened(IDC_WIDTH).text, "120");
    EXPECT_EQ(Opened(IDC_HEIGHT).text, "80");
    float w = 0, h = 0;
    rect->GetSize(w, h);
    // The box showed 120 but the width stays 120.5: an untouched box must not be read back into
    // the shape when its neighbour changes.
    EXPECT_EQ(w, 120.5f);
    EXPECT_EQ(h, 100.0f);
    ASSERT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_RESIZE});
    const auto& record = dynamic_cast<const CShapeStatesRecord&>(*view->m_edit.m_undoStack.front());
    // Size of the first recorded shape on either side of the edit, taken from its stored bounds.
    // It shows that the record holds the exact 120.5 too.
    auto size = [&](EditSide side) {
        const CShapeState& state = record.State(0, side);
        return state.boundsMax - state.boundsMin;
    };
    EXPECT_EQ(size(EditSide::before), (CPointF{120.5f, 80}));
    EXPECT_EQ(size(EditSide::after), (CPointF{120.5f, 100}));
}

// Several shapes: the dialog shows the fixed values, and only what the user changed
// reaches the shapes; every other attribute stays each shape's own.
TEST_F(Properties, TwoShapesTakeOnlyTheChangedFieldAndUndoGivesEachItsOwn) {
    ShapePtr a = PlaceRect(100, 100, 200, 200);
    ShapePtr b = PlaceRect(300, 100, 400, 200);
    const COLORREF borders[] = {kBlack, kRed};
    int i = 0;
    for (const ShapePtr& s : {a, b}) {
        // The angles differ, 45 and 46, so a value copied from one shape to the other would show.
        s->Rotate(45.0 + i);
        s->RebuildRegion();
        s->SetBorderColor(borders[i]);
        s->SetFillColor(kGreen);
        s->SetFillStyle(FILL_SOLID);
        ++i;
    }
    Select({a, b}, a);
    services.colorDialog.answers = {{true, kBlue}};
    Run({DialogStep::ClickButton(IDC_BORDER_COLOR)});

    EXPECT_FALSE(Opened(IDC_WIDTH).enabled);
    EXPECT_FALSE(Opened(IDC_HEIGHT).enabled);
    EXPECT_EQ(Opened(IDC_WIDTH_LABEL).text, "Width:");
    // Neither shape stands at 0. With several selected the box shows a fixed value, and confirming
    // the dialog must not turn them to it.
    EXPECT_EQ(Opened(IDC_ANGLE).text, "0");
    EXPECT_EQ(services.colorDialog.initials, std::vector<COLORREF>{kBlack});
    EXPECT_EQ(a->m_dAngle, 45.0);
    EXPECT_EQ(b->m_dAngle, 46.0);
    for (const ShapePtr& s : {a, b}) {
        EXPECT_EQ(s->m_crBorder, kBlue);
        EXPECT_EQ(s->m_crFill, kGreen);
    }
    // Two shapes changed in one confirmation make one step, so the single Undo below restores
    // both.
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_BORDER_COLOR});

    Cmd(ID_EDIT_UNDO);
    EXPECT_EQ(a->m_crBorder, kBlack);
    EXPECT_EQ(b->m_crBorder, kRed);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(Properties, AngleIsAbsolute) {
    ShapePtr rect = PlaceRect(100, 100, 200, 200);
    rect->Rotate(30.0);
    Select({rect}, rect);
    Run({DialogStep::Type(IDC_ANGLE, "90")});
    // Typing 90 on a shape already at 30 gives 90, not 120.
    EXPECT_EQ(rect->m_dAngle, 90.0);
    const auto& record = dynamic_cast<const CShapeStatesRecord&>(*view->m_edit.m_undoStack.front());
    EXPECT_EQ(record.State(0, EditSide::before).angle, 30.0);
}

// One text typed into one control, and whether OK should take it.
struct EntryCase {
    unsigned id;
    const char* text;
    bool accepted;
};

// Properties is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class PropertiesEntry : public Properties, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(PropertiesEntry, OutOfRangeKeepsTheDialogOpenAndAppliesNothing) {
    const EntryCase& c = GetParam();
    ShapePtr rect = PlaceRect(100, 100, 200, 200);
    Select({rect}, rect);
    const std::vector<CPointF> before(rect->m_vertices.begin(), rect->m_vertices.end());
    // OK, then Cancel: a refused OK leaves the dialog open for the Cancel.
    Run({DialogStep::Type(c.id, c.text), DialogStep::OK(), DialogStep::Cancel()}, false);

    // An accepted entry must leave a step, so each accepted value in the list has to differ from
    // what the new rectangle holds. 360 counts as a change from 0.
    EXPECT_EQ(view->m_edit.m_undoStack.empty(), !c.accepted);
    EXPECT_EQ(services.messageBox.shown.size(), c.accepted ? 0u : 1u);
    if (!c.accepted) {
        EXPECT_EQ(services.messageBox.shown[0].caption, kAppTitle);
        EXPECT_EQ(std::vector<CPointF>(rect->m_vertices.begin(), rect->m_vertices.end()), before);
        EXPECT_EQ(rect->m_fLineWidth, 1.0f);
    }
}

// The values lie on both sides of the limits: 360 passes while 361 and -1 fail, and 2048 passes
// while 2049 and 0 fail. "abc" stands for text that is no number.
INSTANTIATE_TEST_SUITE_P(Ranges, PropertiesEntry,
                         ::testing::Values(EntryCase{IDC_ANGLE, "360", true}, EntryCase{IDC_ANGLE, "361", false},
                                           EntryCase{IDC_ANGLE, "-1", false}, EntryCase{IDC_LINE_WIDTH, "5.0", true},
                                           EntryCase{IDC_LINE_WIDTH, "0.5", false},
                                           EntryCase{IDC_WIDTH, "0", false}, EntryCase{IDC_WIDTH, "2049", false},
                                           EntryCase{IDC_HEIGHT, "2048", true}, EntryCase{IDC_HEIGHT, "abc", false}));

TEST_F(Properties, WiderThanTheRangeIsRefusedUntilCorrected) {
    // The width is 2110 - 10 = 2100, above the 2048 the box accepts, so the shape itself starts
    // out of range.
    ShapePtr rect = PlaceRect(10, 10, 2110, 50);
    Select({rect}, rect);
    // The first OK is refused although nothing was typed. The OK that Run appends comes after the
    // correction and goes through, which leaves exactly one message.
    Run({DialogStep::OK(), DialogStep::Type(IDC_WIDTH, "1500")});
    EXPECT_EQ(Opened(IDC_WIDTH).text, "2100");
    EXPECT_EQ(services.messageBox.shown.size(), 1u);
    float w = 0, h = 0;
    rect->GetSize(w, h);
    EXPECT_EQ(w, 1500.0f);
    EXPECT_EQ(h, 40.0f);
}

TEST_F(Properties, ColourIsAppliedOnlyWhenThePropertiesDialogIsConfirmed) {
    ShapePtr rect = PlaceRect(100, 100, 200, 200);
    Select({rect}, rect);
    // The second answer carries green together with a cancel, so code that took the colour without
    // looking at the flag would be caught.
    services.colorDialog.answers = {{true, kBlue}, {false, kGreen}};
    // Chosen blue, then a chooser cancelled: blue stays chosen, but the dialog is cancelled.
    Run({DialogStep::ClickButton(IDC_BORDER_COLOR), DialogStep::ClickButton(IDC_BORDER_COLOR), DialogStep::Cancel()},
        false);
    // The second chooser starts from blue, the colour pending in the dialog, while the shape
    // itself is still black.
    EXPECT_EQ(services.colorDialog.initials, (std::vector<COLORREF>{kBlack, kBlue}));
    EXPECT_EQ(rect->m_crBorder, kBlack);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
}

// A straight polyline has no height: the box shows 0, takes 0 back, and the other
// properties still change; a number typed there cannot scale what is not there.
TEST_F(Properties, FlatShapeKeepsItsZeroDimension) {
    // All three points have y = 50, so the extent is 100 by 0.
    ShapePtr flat = PlacePolyline({{10, 50}, {60, 50}, {110, 50}});
    Select({flat}, flat);
    Run({DialogStep::Type(IDC_LINE_WIDTH, "2")});
    EXPECT_EQ(Opened(IDC_WIDTH).text, "100");
    EXPECT_EQ(Opened(IDC_HEIGHT).text, "0");
    EXPECT_TRUE(services.messageBox.shown.empty());
    EXPECT_EQ(flat->m_fLineWidth, 2.0f);
    EXPECT_EQ(Kinds(view->m_edit.m_undoStack), std::vector<int>{EDIT_LINE_WIDTH});

    Run({DialogStep::Type(IDC_HEIGHT, "30")});
    float w = 0, h = 0;
    flat->GetSize(w, h);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(w, 100.0f);
    // The one step is the line width from the first run; the 30 typed for the height recorded
    // nothing.
    EXPECT_EQ(view->m_edit.m_undoStack.size(), 1u);

    // Only a box that opened at 0 may keep it.
    Run({DialogStep::Type(IDC_WIDTH, "0"), DialogStep::OK(), DialogStep::Cancel()}, false);
    // The count covers the whole test, so this is the first message: a width that opened at 100
    // may not become 0.
    EXPECT_EQ(services.messageBox.shown.size(), 1u);
}

TEST_F(Properties, OneSelectedShapeThatIsNotCurrentIsTheOneShown) {
    ShapePtr picked = PlaceRect(100, 100, 200, 200);
    ShapePtr selected = PlaceRect(300, 300, 340, 320);
    // The current shape is deliberately outside the selection.
    Select({selected}, picked);
    Run({DialogStep::Type(IDC_WIDTH, "80")});
    EXPECT_EQ(Opened(IDC_WIDTH).text, "40");
    // The command also makes the one selected shape current, so view and dialog agree on which
    // shape is being edited.
    EXPECT_EQ(view->m_edit.m_pCurShape, selected);
    float w = 0, h = 0;
    selected->GetSize(w, h);
    EXPECT_EQ(w, 80.0f);
    picked->GetSize(w, h);
    EXPECT_EQ(w, 100.0f);
}

TEST_F(Properties, StyleOutsideTheListIsKept) {
    ShapePtr rect = PlaceRect(100, 100, 200, 200);
    rect->m_nFillStyle = 7;  // as a damaged file may hold it
    Select({rect}, rect);
    Run({});
    // -1 is a combo box with nothing chosen. Confirming in that state must not write -1, or any
    // listed style, over the 7.
    EXPECT_EQ(Opened(IDC_FILL_STYLE).curSel, -1);
    EXPECT_EQ(rect->m_nFillStyle, 7);
    EXPECT_TRUE(view->m_edit.m_undoStack.empty());
}

TEST_F(Properties, NothingWithoutACurrentShape) {
    // Sent without a script, as no dialog is expected to open and use one.
    Cmd(ID_PROPERTIES);
    EXPECT_TRUE(services.dialogs.opened.empty());
}

// A position in the style list, and whether the fill colour controls should be enabled for it.
struct FillCase {
    int index;
    bool fillColour;
};

class PropDlgFillStyle : public ::testing::TestWithParam<FillCase> {};

TEST_P(PropDlgFillStyle, EnablesTheMatchingControls) {
    const FillCase& c = GetParam();
    ScriptedServices services;
    CPropDlg dialog;
    // Set before OnInitDialog, which fills the controls from the members. Starting from solid
    // means that the empty case has to switch the colour controls off.
    dialog.m_nFillStyle = FILL_SOLID;
    dialog.OnInitDialog();
    dialog.SetComboSel(IDC_FILL_STYLE, c.index);
    // Sent by hand because selecting an entry from code raises no CBN_SELCHANGE in Windows; that
    // message reports a user's choice.
    dialog.OnCommand(IDC_FILL_STYLE, CBN_SELCHANGE);
    // Holds because the list is in the order of the FILL_ values, so an index can be used as a
    // style directly.
    EXPECT_EQ(dialog.m_nFillStyle, c.index);
    EXPECT_EQ(dialog.IsItemEnabled(IDC_FILL_COLOR), c.fillColour);
    EXPECT_EQ(dialog.IsItemEnabled(IDC_FILL_COLOR_LABEL), c.fillColour);
    // Picking a style neither closes the dialog nor opens the colour chooser.
    EXPECT_FALSE(dialog.IsEnded());
    EXPECT_TRUE(services.colorDialog.initials.empty());
}

// No texture can be stored in the file, so the dialog has no control to load one.
TEST(PropDlgTemplate, HasNoTextureControl) {
    const DialogTemplate* properties = FindDialog(IDD_PROPERTIES);
    // Asserted, not just expected, since the loop below goes through the pointer.
    ASSERT_NE(properties, nullptr);
    for (const DialogControl& c : properties->controls) EXPECT_EQ(c.text.find("Texture"), std::string::npos) << c.text;
}

// Only the empty style turns the colour off; a texture keeps it available, as solid does.
INSTANTIATE_TEST_SUITE_P(Styles, PropDlgFillStyle,
                         ::testing::Values(FillCase{FILL_EMPTY, false}, FillCase{FILL_SOLID, true},
                                           FillCase{FILL_TEXTURE, true}));

struct KindCase {
    const char* name;
    int kind;
    std::vector<POINT> points;
    bool fill;      ///< fill style and fill colour apply
    bool height;    ///< a second dimension; a line has only its length
    const char* widthLabel;
};

class PropertiesOfKind : public Properties, public ::testing::WithParamInterface<KindCase> {};

// What the dialog offers follows what the shape can hold: a control for something the
// kind does not have is grey, so nothing typed there is silently dropped.
TEST_P(PropertiesOfKind, OffersOnlyWhatTheKindHas) {
    const KindCase& c = GetParam();
    ShapePtr shape = Place(c.kind, c.points);
    // Two different colours, so that swapped swatches would be noticed.
    shape->SetFillColor(kGreen);
    shape->SetBorderColor(kBlue);
    Select({shape}, shape);
    // No steps and no OK: the dialog is opened only to look at its controls.
    Run({}, false);
    for (unsigned id : {IDC_FILL_STYLE, IDC_FILL_STYLE_LABEL, IDC_FILL_COLOR, IDC_FILL_COLOR_LABEL})
        EXPECT_EQ(Opened(id).enabled, c.fill) << id;
    for (unsigned id : {IDC_ANGLE, IDC_LINE_WIDTH, IDC_WIDTH, IDC_BORDER_COLOR}) EXPECT_TRUE(Opened(id).enabled) << id;
    EXPECT_EQ(Opened(IDC_HEIGHT).enabled, c.height);
    EXPECT_EQ(Opened(IDC_WIDTH_LABEL).text, c.widthLabel);
    // The colour buttons show the shape's colours.
    EXPECT_TRUE(Opened(IDC_BORDER_COLOR).hasSwatch);
    EXPECT_EQ(Opened(IDC_BORDER_COLOR).swatch, kBlue);
    // Checked for kinds without fill as well: their button is grey but still carries the colour.
    EXPECT_TRUE(Opened(IDC_FILL_COLOR).hasSwatch);
    EXPECT_EQ(Opened(IDC_FILL_COLOR).swatch, kGreen);
}

// The dialog's rule agrees with the shape classes themselves: a kind without fill keeps
// its style whatever is set.
TEST_P(PropertiesOfKind, FillRuleAgreesWithTheShapeClass) {
    const KindCase& c = GetParam();
    EXPECT_EQ(CPropDlg::KindHasFill(c.kind), c.fill);
    for (int style : {FILL_EMPTY, FILL_SOLID, FILL_TEXTURE}) {
        // A fresh shape for each style, so `before` is the kind's default and not something left
        // by the previous pass.
        const auto shape = CreateShape(c.kind);
        ASSERT_NE(shape, nullptr);
        const int before = shape->m_nFillStyle;
        shape->SetFillStyle(style);
        EXPECT_EQ(shape->m_nFillStyle, c.fill ? style : before) << style;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PropertiesOfKind,
    ::testing::Values(KindCase{"Line", SHAPE_LINE, {{10, 10}, {60, 40}}, false, false, "Length:"},
                      KindCase{"Polyline", SHAPE_POLYLINE, {{10, 10}, {60, 40}, {90, 10}}, false, true, "Width:"},
                      KindCase{"Rectangle", SHAPE_RECTANGLE, {{10, 10}, {60, 40}}, true, true, "Width:"},
                      KindCase{"Polygon", SHAPE_POLYGON, {{10, 10}, {60, 40}, {90, 10}}, true, true, "Width:"},
                      KindCase{"Ellipse", SHAPE_ELLIPSE, {{10, 10}, {60, 40}}, true, true, "Width:"}),
    [](const auto& info) { return std::string(info.param.name); });

struct MixCase {
    const char* name;
    std::vector<int> kinds;
    bool fill;
};

class PropertiesOfSeveral : public Properties, public ::testing::WithParamInterface<MixCase> {};

// With several shapes selected, fill is offered when any of them can be filled.
TEST_P(PropertiesOfSeveral, OfferFillWhenAnyHasIt) {
    std::vector<ShapePtr> shapes;
    int offset = 0;
    for (int kind : GetParam().kinds) {
        // Each shape starts 100 further right than the last, so the spans 10..90 and 110..190 do
        // not overlap.
        shapes.push_back(Place(kind, {{10 + offset, 10}, {60 + offset, 40}, {90 + offset, 10}}));
        offset += 100;
    }
    // Written out because Select takes an initializer_list, which cannot be made from a vector
    // filled at run time.
    for (const ShapePtr& s : shapes) view->m_edit.m_selection.AddTail(s);
    view->m_edit.m_pCurShape = shapes.front();
    view->m_edit.m_nState = STATE_SELECTED;
    Run({}, false);
    EXPECT_EQ(Opened(IDC_FILL_STYLE).enabled, GetParam().fill);
    EXPECT_EQ(Opened(IDC_FILL_COLOR).enabled, GetParam().fill);
}

// The line-then-rectangle case matters most: the current shape is the line, which has no fill, so
// a rule that asked only the current shape would fail there.
INSTANTIATE_TEST_SUITE_P(Selections, PropertiesOfSeveral,
                         ::testing::Values(MixCase{"TwoLines", {SHAPE_LINE, SHAPE_LINE}, false},
                                           MixCase{"LineAndPolyline", {SHAPE_LINE, SHAPE_POLYLINE}, false},
                                           MixCase{"LineFirstThenRectangle", {SHAPE_LINE, SHAPE_RECTANGLE}, true},
                                           MixCase{"EllipseAndPolyline", {SHAPE_ELLIPSE, SHAPE_POLYLINE}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A chosen colour shows on its button at once; a cancelled chooser leaves it.
TEST_F(Properties, ChosenColourShowsOnItsButton) {
    services.colorDialog.answers = {{true, kBlue}, {false, kGreen}};
    std::vector<COLORREF> shown;
    CPropDlg dialog;
    dialog.m_crFill = kRed;
    dialog.OnInitDialog();
    shown.push_back(dialog.Item(IDC_FILL_COLOR).swatch);
    dialog.OnCommand(IDC_FILL_COLOR, BN_CLICKED);
    shown.push_back(dialog.Item(IDC_FILL_COLOR).swatch);
    dialog.OnCommand(IDC_FILL_COLOR, BN_CLICKED);
    shown.push_back(dialog.Item(IDC_FILL_COLOR).swatch);
    // Red from the start, blue once the first chooser is confirmed, and still blue after the
    // second is cancelled with green.
    EXPECT_EQ(shown, (std::vector<COLORREF>{kRed, kBlue, kBlue}));
}

// The size Properties shows and sets is the shape's own extent along its angle: the same
// right after the turn as after a save and a reopen, and what was set is read back.
struct ExtentKind {
    const char* name;
    int kind;
    std::vector<POINT> points;  ///< as the mouse gives them; each spans 200 x 100
    const char* height;         ///< what the height box shows (a line has none: "1")
};
struct ExtentAngle {
    const char* name;
    const char* angle;
};
// GoogleTest finds PrintTo through the parameter's namespace, so these stay beside their types.
// Without them a failure would print the parameter as raw bytes.
void PrintTo(const ExtentKind& c, std::ostream* os) { *os << c.name; }
void PrintTo(const ExtentAngle& c, std::ostream* os) { *os << c.angle << " degrees"; }

class PropertiesExtent : public Properties,
                         public ::testing::WithParamInterface<std::tuple<ExtentKind, ExtentAngle>> {
public:
    /// Saves the drawing and opens it again as a fresh document with a fresh view; the
    /// shape of the drawing is selected there.
    ShapePtr SaveAndReopen() {
        CArchive out;
        doc->Serialize(out);
        const std::vector<std::uint8_t> bytes = out.Bytes();
        // The view goes first, because the assignment below destroys the document it was working
        // on.
        view.reset();
        doc = std::make_unique<CZarvoDoc>();
        // The span does not own its data, so `bytes` has to outlive this archive.
        CArchive in{std::span<const std::uint8_t>(bytes)};
        // Serialize both writes and reads; an archive built over bytes makes it read.
        doc->Serialize(in);
        EXPECT_FALSE(in.Failed()) << in.FailReason();
        view = OpenView();
        ShapePtr shape = doc->m_shapes.GetHead();
        Select({shape}, shape);
        return shape;
    }
    /// Opens Properties, reads the size boxes and cancels.
    std::pair<std::string, std::string> ShownSize() {
        Run({}, false);
        return {Opened(IDC_WIDTH).text, Opened(IDC_HEIGHT).text};
    }
};

TEST_P(PropertiesExtent, SizeIsTheExtentAlongTheAngleBeforeAndAfterReopening) {
    const auto& [kind, angle] = GetParam();
    ShapePtr shape = Place(kind.kind, kind.points);
    Select({shape}, shape);
    Run({DialogStep::Type(IDC_ANGLE, angle.angle)});
    using Size = std::pair<std::string, std::string>;
    EXPECT_EQ(ShownSize(), (Size{"200", kind.height})) << "after the turn";

    shape = SaveAndReopen();
    EXPECT_EQ(ShownSize(), (Size{"200", kind.height})) << "after reopening";

    // Scaling works along the shape's own angle: at 45 degrees, stretching along the page's axes
    // would alter the height and skew the shape.
    Run({DialogStep::Type(IDC_WIDTH, "120")});
    EXPECT_EQ(ShownSize(), (Size{"120", kind.height})) << "after setting the width";
    // A line is checked by its length, since its height box shows a fixed "1" and not a measured
    // extent.
    if (kind.kind != SHAPE_LINE) {
        float w = 0, h = 0;
        shape->GetSize(w, h);
        EXPECT_NEAR(w, 120.0f, 1e-3f);
        EXPECT_NEAR(h, 100.0f, 1e-3f);
    } else {
        EXPECT_NEAR(Length(shape), 120.0f, 1e-3f);
    }
    EXPECT_EQ(shape->m_dAngle, std::stod(angle.angle));

    // The result can be dropped, as the call selects the reopened shape and ShownSize works from
    // the selection.
    SaveAndReopen();
    EXPECT_EQ(ShownSize(), (Size{"120", kind.height})) << "after setting, saving and reopening";
}

// Five kinds at six angles make 30 tests. Each set of points spans 200 along x; the line is level,
// the others span 100 along y.
INSTANTIATE_TEST_SUITE_P(
    KindsAndAngles, PropertiesExtent,
    ::testing::Combine(
        ::testing::Values(ExtentKind{"Rectangle", SHAPE_RECTANGLE, {{200, 150}, {400, 250}}, "100"},
                          ExtentKind{"Ellipse", SHAPE_ELLIPSE, {{200, 150}, {400, 250}}, "100"},
                          ExtentKind{"Polygon", SHAPE_POLYGON, {{200, 150}, {400, 200}, {300, 250}}, "100"},
                          ExtentKind{"Polyline", SHAPE_POLYLINE, {{200, 150}, {300, 250}, {400, 200}}, "100"},
                          ExtentKind{"Line", SHAPE_LINE, {{200, 150}, {400, 150}}, "1"}),
        ::testing::Values(ExtentAngle{"0", "0"}, ExtentAngle{"30", "30"}, ExtentAngle{"45", "45"},
                          ExtentAngle{"90", "90"}, ExtentAngle{"135", "135"}, ExtentAngle{"330", "330"})),
    [](const auto& info) {
        // Gives names such as RectangleAt30. GoogleTest accepts only letters, digits and
        // underscores here, and each name must be unique.
        return std::string(std::get<0>(info.param).name) + "At" + std::get<1>(info.param).name;
    });

}  // namespace
