// The Properties command: fills CPropDlg from the current shape (or with the fixed
// values when several shapes are selected), runs it, and makes one step of each value
// that changed.
#include <algorithm>
#include <optional>
#include <vector>

#include "document/ZarvoDoc.h"
#include "editing/EditContext.h"
#include "editing/PropDlg.h"
#include "shapes/LineShape.h"

namespace {

constexpr const char* kLengthLabel = "Length:";
// What the dialog shows when several shapes (or none) are selected: the shape defaults.
constexpr std::int32_t kMultiAngle = 0;
constexpr std::int32_t kMultiFillStyle = FILL_SOLID;
constexpr COLORREF kMultiBorder = 0x00000000;
constexpr COLORREF kMultiFill = 0x000000FF;
constexpr float kMultiLineWidth = 1.0f;
constexpr std::int32_t kFixedBox = 1;
/// A turned shape's extent comes back from its float vertices a hair off the size that
/// was set (199.99998 for 200); the box shows the whole number the user set.
constexpr float kExtentNoise = 1.0f / 1024.0f;

std::int32_t SizeBoxValue(float size) { return TruncToInt(size + kExtentNoise); }

/// The current shape's extent along its angle when the dialog opened.
struct ShapeValues {
    float width = 0.0f;
    float height = 0.0f;
    float length = 0.0f;
};

}  // namespace

void CEditContext::OnProperties() {
    const int count = m_selection.GetCount();
    // With one shape selected the dialog is about that shape, whichever was picked last.
    if (count == 1) m_pCurShape = m_selection.GetHead();
    const ShapePtr current = m_pCurShape;
    if (!current) return;
    CLineShape* line = current->m_nKind == SHAPE_LINE ? dynamic_cast<CLineShape*>(current.get()) : nullptr;

    ShapeValues was;
    current->GetSize(was.width, was.height);
    if (line) was.length = static_cast<float>(line->GetLength());

    CPropDlg dialog(EditOwner());
    // The fill controls stay usable while any shape the dialog is about has an inside.
    dialog.m_bFillEnabled = CPropDlg::KindHasFill(current->m_nKind) ||
                            std::any_of(m_selection.begin(), m_selection.end(),
                                        [](const ShapePtr& s) { return CPropDlg::KindHasFill(s->m_nKind); });
    if (count == 1) {
        dialog.m_nAngle = TruncToInt(current->m_dAngle);
        dialog.m_nFillStyle = current->m_nFillStyle;
        dialog.m_crBorder = current->m_crBorder;
        dialog.m_crFill = current->m_crFill;
        dialog.m_fLineWidth = current->m_fLineWidth;
        if (line) {
            dialog.m_bHeightBoxEnabled = false;
            dialog.m_strWidthLabel = kLengthLabel;
            dialog.m_nWidthBox = SizeBoxValue(was.length);
            dialog.m_nHeightBox = kFixedBox;
        } else {
            dialog.m_nWidthBox = SizeBoxValue(was.width);
            dialog.m_nHeightBox = SizeBoxValue(was.height);
        }
        // A flat extent (a straight horizontal or vertical polyline, a line whose ends
        // meet) shows its true 0, which the dialog then takes back unchanged.
        dialog.m_bWidthBoxMayStayZero = dialog.m_nWidthBox == 0;
        dialog.m_bHeightBoxMayStayZero = dialog.m_nHeightBox == 0;
    } else {
        dialog.m_bWidthBoxEnabled = false;
        dialog.m_bHeightBoxEnabled = false;
        dialog.m_nAngle = kMultiAngle;
        dialog.m_nFillStyle = kMultiFillStyle;
        dialog.m_crBorder = kMultiBorder;
        dialog.m_crFill = kMultiFill;
        dialog.m_fLineWidth = kMultiLineWidth;
        dialog.m_nWidthBox = kFixedBox;
        dialog.m_nHeightBox = kFixedBox;
    }
    // What the dialog showed: a field the user left as it was applies nothing, so a
    // fractional or NaN angle, or several shapes' own values, survive an untouched OK.
    struct {
        std::int32_t m_nAngle, m_nFillStyle, m_nWidthBox, m_nHeightBox;
        COLORREF m_crBorder, m_crFill;
        float m_fLineWidth;
    } const shown{dialog.m_nAngle, dialog.m_nFillStyle, dialog.m_nWidthBox, dialog.m_nHeightBox,
                  dialog.m_crBorder, dialog.m_crFill, dialog.m_fLineWidth};

    if (dialog.DoModal() != IDOK) return;

    // Each changed field is one step: its record is built from what the field gives each
    // shape, worked out apart, and the push applies it.
    auto change = [this](EditKind kind, const std::vector<ShapePtr>& shapes, Facets facets, auto&& apply) {
        std::vector<ShapePtr> changed;
        std::vector<CShapeState> before;
        std::vector<CShapeState> after;
        for (const ShapePtr& shape : shapes) {
            std::optional<CShapeState> state = StateAfter(*shape, facets, apply);
            if (!state) continue;
            changed.push_back(shape);
            before.push_back(StateOf(*shape, facets));
            after.push_back(std::move(*state));
        }
        PushStates(kind, std::move(changed), std::move(before), std::move(after));
    };
    if (count == 1) {
        if (line) {
            if (dialog.m_nWidthBox != shown.m_nWidthBox) {
                const float length = static_cast<float>(dialog.m_nWidthBox);
                change(EDIT_LENGTH, {current}, Facets::geometry, [length](CShape& s) {
                    if (auto* l = dynamic_cast<CLineShape*>(&s)) l->SetLength(length);
                });
            }
        } else if (dialog.m_nWidthBox != shown.m_nWidthBox || dialog.m_nHeightBox != shown.m_nHeightBox) {
            // An unchanged dimension keeps its exact value.
            CPointF size{was.width, was.height};
            if (dialog.m_nWidthBox != shown.m_nWidthBox) size.x = static_cast<float>(dialog.m_nWidthBox);
            if (dialog.m_nHeightBox != shown.m_nHeightBox) size.y = static_cast<float>(dialog.m_nHeightBox);
            change(EDIT_RESIZE, {current}, Facets::geometry, [size](CShape& s) { s.Resize(size.x, size.y); });
        }
    }

    if (m_selection.IsEmpty()) return;
    // One record per changed field; each selected shape keeps its own old value in it.
    const std::vector<ShapePtr> selected(m_selection.begin(), m_selection.end());
    const double angle = dialog.m_nAngle;
    if (dialog.m_nAngle != shown.m_nAngle)
        change(EDIT_ANGLE, selected, Facets::geometry, [angle](CShape& s) { s.Rotate(angle); });
    const std::int32_t style = dialog.m_nFillStyle;
    if (style != shown.m_nFillStyle)
        change(EDIT_FILL_STYLE, selected, Facets::style, [style](CShape& s) { s.SetFillStyle(style); });
    const COLORREF border = dialog.m_crBorder;
    if (border != shown.m_crBorder || (count > 1 && dialog.m_bBorderColorChosen))
        change(EDIT_BORDER_COLOR, selected, Facets::style, [border](CShape& s) { s.SetBorderColor(border); });
    const COLORREF fill = dialog.m_crFill;
    if (fill != shown.m_crFill || (count > 1 && dialog.m_bFillColorChosen))
        change(EDIT_FILL_COLOR, selected, Facets::style, [fill](CShape& s) { s.SetFillColor(fill); });
    const float width = dialog.m_fLineWidth;
    if (width != shown.m_fLineWidth)
        change(EDIT_LINE_WIDTH, selected, Facets::style, [width](CShape& s) { s.SetLineWidth(width); });
}
