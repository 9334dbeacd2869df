// The Properties command: fills CPropDlg from the current shape (or with the fixed
// values when several shapes are selected), runs it, and applies and records each value
// that changed.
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

/// What the current shape was when the dialog opened.
struct ShapeValues {
    double angle = 0.0;
    std::int32_t fillStyle = FILL_EMPTY;
    COLORREF fill = 0;
    COLORREF border = 0;
    float lineWidth = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float length = 0.0f;
};

}  // namespace

void CEditContext::OnProperties() {
    DropRemovedShapes();
    const int count = m_selection.GetCount();
    // With one shape selected the dialog is about that shape, whichever was picked last.
    if (count == 1) m_pCurShape = m_selection.GetHead();
    const ShapePtr current = m_pCurShape;
    if (!current) return;
    CLineShape* line = current->m_nKind == SHAPE_LINE ? dynamic_cast<CLineShape*>(current.get()) : nullptr;

    ShapeValues was;
    was.angle = current->m_dAngle;
    was.fillStyle = current->m_nFillStyle;
    was.fill = current->m_crFill;
    was.border = current->m_crBorder;
    was.lineWidth = current->m_fLineWidth;
    current->GetSize(was.width, was.height);

    CPropDlg dialog(EditOwner());
    if (count == 1) {
        dialog.m_nAngle = TruncToInt(was.angle);
        dialog.m_nFillStyle = was.fillStyle;
        dialog.m_crBorder = was.border;
        dialog.m_crFill = was.fill;
        dialog.m_fLineWidth = was.lineWidth;
        if (line) {
            was.length = static_cast<float>(line->GetLength());
            dialog.m_bHeightBoxEnabled = false;
            dialog.m_strWidthLabel = kLengthLabel;
            dialog.m_nWidthBox = TruncToInt(was.length);
            dialog.m_nHeightBox = kFixedBox;
        } else {
            dialog.m_nWidthBox = TruncToInt(was.width);
            dialog.m_nHeightBox = TruncToInt(was.height);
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

    if (dialog.DoModal() != IDOK) return;

    if (count == 1) {
        if (line) {
            if (dialog.m_nWidthBox != TruncToInt(was.length)) {
                line->SetLength(static_cast<float>(dialog.m_nWidthBox));
                line->RebuildRegion();
                // A line whose ends meet has no direction to lengthen along: no change, no record.
                if (static_cast<float>(line->GetLength()) != was.length)
                    RecordAction(EDIT_LENGTH, was.length, dialog.m_nWidthBox, {}, {});
            }
        } else {
            // An unchanged dimension keeps its exact value.
            CPointF size{was.width, was.height};
            if (dialog.m_nWidthBox != TruncToInt(was.width)) size.x = static_cast<float>(dialog.m_nWidthBox);
            if (dialog.m_nHeightBox != TruncToInt(was.height)) size.y = static_cast<float>(dialog.m_nHeightBox);
            if (size.x != was.width || size.y != was.height) {
                current->Resize(size.x, size.y);
                // Resize keeps a flat extent flat; when nothing could change, nothing is recorded.
                float width = 0.0f;
                float height = 0.0f;
                current->GetSize(width, height);
                if (width != was.width || height != was.height)
                    RecordAction(EDIT_RESIZE, 0.0, 0.0, {was.width, was.height}, size);
            }
        }
    }

    if (m_selection.IsEmpty()) return;
    if (static_cast<double>(dialog.m_nAngle) != was.angle) {
        for (const ShapePtr& shape : m_selection) {
            shape->Rotate(dialog.m_nAngle);
            shape->RebuildRegion();
        }
        RecordAction(EDIT_ANGLE, was.angle, dialog.m_nAngle, {}, {});
    }
    if (dialog.m_nFillStyle != was.fillStyle) {
        for (const ShapePtr& shape : m_selection) shape->SetFillStyle(dialog.m_nFillStyle);
        RecordAction(EDIT_FILL_STYLE, was.fillStyle, dialog.m_nFillStyle, {}, {});
    }
    if (dialog.m_crBorder != was.border) {
        for (const ShapePtr& shape : m_selection) shape->SetBorderColor(dialog.m_crBorder);
        RecordAction(EDIT_BORDER_COLOR, was.border, dialog.m_crBorder, {}, {});
    }
    if (dialog.m_crFill != was.fill) {
        for (const ShapePtr& shape : m_selection) shape->SetFillColor(dialog.m_crFill);
        RecordAction(EDIT_FILL_COLOR, was.fill, dialog.m_crFill, {}, {});
    }
    if (dialog.m_fLineWidth != was.lineWidth) {
        for (const ShapePtr& shape : m_selection) shape->SetLineWidth(dialog.m_fLineWidth);
        RecordAction(EDIT_LINE_WIDTH, was.lineWidth, dialog.m_fLineWidth, {}, {});
    }
}
