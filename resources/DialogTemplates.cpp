// Dialog templates: the About box (100), Properties (147), the document size dialog
// (150), Grid Spacing (170) and Canvas Size (171). Positions and sizes are dialog units;
// the order is the tab order.
#include <map>

#include "resources/Resources.h"

namespace {

// Describes the program's dialogs as plain data and finds them by number. Ctl fills in one
// control, Template wraps a list of them with the caption, size and shared font, and one function
// per dialog lays out its contents. FindDialog builds all the templates together on its first call
// and afterwards only looks them up. Controls that share IDC_STATIC cannot be told apart by
// number, so text that code has to reach needs an id of its own.
constexpr unsigned IDC_STATIC = 0xFFFF;
// The buttons that end a dialog carry the numbers of its two results.
constexpr unsigned IDOK_BUTTON = 1;
// On Windows these are the standard IDOK and IDCANCEL values, 1 and 2.
constexpr unsigned IDCANCEL_BUTTON = 2;
constexpr const char* kDialogFont = "MS Shell Dlg";
// Dialog units scale with the font, so changing the face or the point size resizes every dialog
// built here.
constexpr int kDialogFontPoints = 8;

using K = DialogControl::Kind;

// Leaves the items list untouched, so a combo box needs its choices added afterwards, as
// Properties does.
DialogControl Ctl(K kind, unsigned id, const char* text, int x, int y, int cx, int cy) {
    DialogControl c;
    c.kind = kind;
    c.id = id;
    c.text = text;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    // Derived from the kind, so the layouts never state it: the IDC_ANGLE edit box is a stop, its
    // label is not. A new kind that takes input must be added here or the Tab key will pass it by.
    c.tabStop = kind == K::DefPushButton || kind == K::PushButton || kind == K::Edit || kind == K::ComboDropDown;
    return c;
}

// Takes the controls by value and moves them into the template, keeping their order.
DialogTemplate Template(unsigned id, const char* caption, int cx, int cy, std::vector<DialogControl> controls) {
    DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.cx = cx;
    t.cy = cy;
    t.fontName = kDialogFont;
    t.fontPoints = kDialogFontPoints;
    t.controls = std::move(controls);
    return t;
}

// The icon is named by the text "128", which matches IDR_MAINFRAME but does not follow it;
// renumbering that constant means editing this string too.
DialogTemplate AboutBox() {
    // The icon control's text names the icon resource it shows.
    return Template(IDD_ABOUTBOX, "About Zarvo", 235, 55,
                    {Ctl(K::Icon, IDC_STATIC, "128", 11, 17, 21, 20),
                     Ctl(K::Label, IDC_STATIC, "Zarvo Version 1.0", 40, 10, 119, 8),
                     Ctl(K::Label, IDC_STATIC, "A vector drawing editor", 40, 25, 119, 8),
                     Ctl(K::DefPushButton, IDOK_BUTTON, "OK", 178, 7, 50, 16)});
}

// Laid out in columns at x 7, 67, 137, 197 and 267; the last is 50 wide, which leaves a margin of
// 7 in the width of 324. List order is not reading order: the line width box sits in the second
// row but comes last.
DialogTemplate Properties() {
    // Built ahead of the list because its items must be set first: the braces below copy
    // fillStyle, so later changes to it would not reach the template. Its height of 48 runs past
    // the row at y 47, since a drop-down's height in a Windows template includes the opened list.
    DialogControl fillStyle = Ctl(K::ComboDropDown, IDC_FILL_STYLE, "", 197, 27, 50, 48);
    // Counted from 0 in this order, Empty is 0, Solid 1 and Texture 2, so reordering changes the
    // index of a choice.
    fillStyle.items = {"Empty", "Solid", "Texture"};
    return Template(IDD_PROPERTIES, "Properties", 324, 86,
                    {Ctl(K::DefPushButton, IDOK_BUTTON, "OK", 267, 6, 50, 14),
                     Ctl(K::PushButton, IDCANCEL_BUTTON, "Cancel", 267, 24, 50, 14),
                     Ctl(K::Label, IDC_ANGLE_LABEL, "Angle:", 7, 6, 50, 12),
                     Ctl(K::Label, IDC_LINE_WIDTH_LABEL, "Line Width:", 7, 27, 50, 12),
                     Ctl(K::Edit, IDC_ANGLE, "", 67, 6, 50, 12),
                     Ctl(K::Edit, IDC_WIDTH, "", 67, 47, 50, 12),
                     Ctl(K::Edit, IDC_HEIGHT, "", 67, 67, 50, 12),
                     Ctl(K::Label, IDC_WIDTH_LABEL, "Width:", 7, 47, 50, 12),
                     Ctl(K::Label, IDC_HEIGHT_LABEL, "Height:", 7, 67, 50, 12),
                     Ctl(K::Label, IDC_BORDER_COLOR_LABEL, "Border Color:", 137, 6, 50, 12),
                     Ctl(K::Label, IDC_FILL_STYLE_LABEL, "Fill Style:", 137, 27, 50, 12),
                     Ctl(K::PushButton, IDC_BORDER_COLOR, "Choose...", 197, 6, 50, 12),
                     Ctl(K::PushButton, IDC_FILL_COLOR, "Choose...", 197, 47, 50, 12),
                     fillStyle,
                     Ctl(K::Label, IDC_FILL_COLOR_LABEL, "Fill Color:", 137, 47, 50, 12),
                     Ctl(K::Edit, IDC_LINE_WIDTH, "", 67, 27, 50, 12)});
}

// The range label has its own id, so code can find it and set its text when the dialog opens.
DialogTemplate DocSize() {
    return Template(IDD_DOCSIZE, "Enter Document Size", 184, 58,
                    {Ctl(K::DefPushButton, IDOK_BUTTON, "OK", 127, 7, 50, 14),
                     Ctl(K::PushButton, IDCANCEL_BUTTON, "Cancel", 127, 24, 50, 14),
                     Ctl(K::Edit, IDC_DOC_WIDTH, "", 82, 7, 38, 13),
                     Ctl(K::Edit, IDC_DOC_HEIGHT, "", 82, 24, 38, 14),
                     Ctl(K::Label, IDC_DOC_WIDTH_LABEL, "Document Width:", 7, 7, 65, 13),
                     Ctl(K::Label, IDC_DOC_HEIGHT_LABEL, "Document Height:", 7, 26, 65, 13),
                     Ctl(K::Label, IDC_DOC_RANGE_LABEL, "", 7, 42, 170, 10)});
}

// Here the range is fixed text under IDC_STATIC, so a change to the accepted spacing has to be
// repeated in that string.
DialogTemplate GridSpacing() {
    return Template(IDD_GRID_SPACING, "Grid Spacing", 184, 46,
                    {Ctl(K::DefPushButton, IDOK_BUTTON, "OK", 127, 7, 50, 14),
                     Ctl(K::PushButton, IDCANCEL_BUTTON, "Cancel", 127, 24, 50, 14),
                     Ctl(K::Edit, IDC_GRID_SPACING, "", 82, 7, 38, 13),
                     Ctl(K::Label, IDC_GRID_SPACING_LABEL, "Spacing (pixels):", 7, 7, 70, 13),
                     Ctl(K::Label, IDC_STATIC, "From 2 to 1024", 7, 26, 110, 13)});
}

// Shares its outer size with DocSize but uses separate control ids, so code written for one dialog
// will not find the controls of the other.
DialogTemplate CanvasSize() {
    return Template(IDD_CANVAS_SIZE, "Canvas Size", 184, 58,
                    {Ctl(K::DefPushButton, IDOK_BUTTON, "OK", 127, 7, 50, 14),
                     Ctl(K::PushButton, IDCANCEL_BUTTON, "Cancel", 127, 24, 50, 14),
                     Ctl(K::Edit, IDC_CANVAS_WIDTH, "", 82, 7, 38, 13),
                     Ctl(K::Edit, IDC_CANVAS_HEIGHT, "", 82, 24, 38, 13),
                     Ctl(K::Label, IDC_CANVAS_WIDTH_LABEL, "Width:", 7, 7, 70, 13),
                     Ctl(K::Label, IDC_CANVAS_HEIGHT_LABEL, "Height:", 7, 26, 70, 13),
                     Ctl(K::Label, IDC_CANVAS_RANGE_LABEL, "", 7, 42, 170, 10)});
}

}  // namespace

// The result points into a table that lives until the program ends: callers must not free it, and
// may keep it.
const DialogTemplate* FindDialog(unsigned id) {
    // Each number appears here and again inside its builder, and the two must agree. If a key were
    // listed twice, the map would keep the first entry and drop the second without a word.
    static const std::map<unsigned, DialogTemplate> dialogs = {
        {IDD_ABOUTBOX, AboutBox()},
        {IDD_PROPERTIES, Properties()},
        {IDD_DOCSIZE, DocSize()},
        {IDD_GRID_SPACING, GridSpacing()},
        {IDD_CANVAS_SIZE, CanvasSize()},
    };
    auto it = dialogs.find(id);
    // Null means no dialog has this number, so callers must check before using the result.
    return it == dialogs.end() ? nullptr : &it->second;
}
