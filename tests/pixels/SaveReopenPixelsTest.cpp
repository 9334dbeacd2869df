// What the user sets survives a save and an open, pixel for pixel: line widths, a new
// stacking order and a new background, all made through the editor's own commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "document/ZarvoDoc.h"
#include "framework/core/FrameTarget.h"
#include "framework/offscreen/OffscreenGLBinding.h"
#include "resources/ResourceIds.h"
#include "shapes/ShapeFactory.h"
#include "support/ScriptedServices.h"
#include "view/ZarvoView.h"
#include "support/TempFolder.h"

namespace {

constexpr int kWidth = 120;
constexpr int kHeight = 90;

/// One document window rendered offscreen at the canvas's own size.
struct Window {
    explicit Window(CZarvoDoc& doc) : binding(kWidth, kHeight) {
        doc.AddView(&view);
        view.SetGLBinding(&binding);
        view.OnSize(0, kWidth, kHeight);
        view.InitGL();
    }
    std::vector<std::uint8_t> Picture() {
        view.RenderScene();
        std::vector<std::uint8_t> rgb;
        EXPECT_TRUE(binding.ReadPixels(rgb));
        return rgb;
    }
    COffscreenGLBinding binding;  // outlives the view, which lets go of it
    CZarvoView view;
};

ShapePtr Rect(int x0, int y0, int x1, int y1) {
    ShapePtr s = CreateShape(SHAPE_RECTANGLE);
    s->AddPoint(x0, y0);
    s->AddPoint(x1, y1);
    s->RecalcBounds();
    s->RebuildRegion();
    return s;
}

TEST(SaveReopenPixels, EverythingTheUserSetComesBack) {
    ScriptedServices services;
    CNoticeQueue notices;
    AfxSetMainTarget(&notices);
    const CTempFolder temp("zarvo-save-reopen");
    ASSERT_TRUE(temp.IsValid());
    const std::filesystem::path path = temp.Path() / "drawing.zrv";
    {
        CZarvoDoc doc;
        doc.SetCanvas(kWidth, kHeight);
        doc.SetBackground(doc.m_crBackground, true);
        const ShapePtr back = Rect(10, 10, 70, 60);
        const ShapePtr front = Rect(40, 30, 100, 80);
        doc.InsertShapeAtFront(back);
        doc.InsertShapeAtFront(front);
        Window window(doc);
        ASSERT_TRUE(window.view.m_bGLReady) << window.binding.GetProblem();
        CZarvoView& view = window.view;

        // The front rectangle goes to the back and gets a wide outline and a border colour;
        // the background becomes an opaque colour.
        view.m_edit.m_selection.AddHead(front);
        view.m_edit.m_pCurShape = front;
        view.m_edit.m_nState = STATE_SELECTED;
        services.dialogs.scripts.push_back({DialogStep::Type(IDC_LINE_WIDTH, "5"), DialogStep::OK()});
        ASSERT_TRUE(view.OnCmdMsg(ID_PROPERTIES));
        ASSERT_TRUE(view.OnCmdMsg(ID_SEND_TO_BACK));
        services.colorDialog.answers = {{true, RGB(30, 120, 200)}};
        // The colour makes the transparent paper opaque in the same step.
        ASSERT_TRUE(doc.m_bTransparent);
        ASSERT_TRUE(view.OnCmdMsg(ID_BACKGROUND_COLOR));
        EXPECT_FALSE(doc.m_bTransparent);
        EXPECT_TRUE(doc.IsModified());
        view.m_edit.m_selection.RemoveAll();
        view.m_edit.m_nState = STATE_IDLE;
        const std::vector<std::uint8_t> before = window.Picture();

        ASSERT_TRUE(doc.OnSaveDocument(path.string())) << doc.GetLastError();
        CZarvoDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(path.string())) << reopened.GetLastError();
        EXPECT_EQ(reopened.m_shapes.GetHead()->m_fLineWidth, 1.0f);  // the back one, now in front
        EXPECT_EQ(reopened.m_shapes.GetTail()->m_fLineWidth, 5.0f);
        EXPECT_FALSE(reopened.m_bTransparent);
        Window again(reopened);
        EXPECT_TRUE(again.Picture() == before) << "the reopened drawing looks different";
    }
    AfxSetMainTarget(nullptr);
}

}  // namespace
