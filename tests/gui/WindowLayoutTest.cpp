// How document windows lie in the frame: captions of maximised windows, Cascade with
// many windows, and windows recovered at start-up.
#include "gui/ShellFixture.h"

#include <QMdiArea>
#include <QRegion>
#include <QStyle>
#include <filesystem>
#include <set>

#include "framework/core/RecoveryStore.h"

namespace {

/// The part of each window's title bar that no window above it covers.
std::vector<std::pair<QString, QRegion>> VisibleTitleBars(CMainFrame* frame) {
    std::vector<std::pair<QString, QRegion>> out;
    const QList<QMdiSubWindow*> stack = frame->MdiArea()->subWindowList(QMdiArea::StackingOrder);
    for (int i = 0; i < stack.size(); ++i) {
        auto* child = dynamic_cast<CMDIChildWnd*>(stack[i]);
        if (!child || child->isMinimized()) continue;
        const int bar = child->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, child);
        QRegion visible(QRect(child->x(), child->y(), child->width(), bar));
        visible &= QRegion(QRect(QPoint(0, 0), frame->MdiArea()->viewport()->size()));
        for (int j = i + 1; j < stack.size(); ++j)
            if (!stack[j]->isMinimized() && stack[j]->isVisible()) visible -= QRegion(stack[j]->geometry());
        out.emplace_back(child->Caption(), visible);
    }
    return out;
}

struct CascadeCountCase {
    int windows;
};

class CascadeMany : public Shell, public ::testing::WithParamInterface<CascadeCountCase> {};

// However many windows there are, each one's caption shows some of its width after Cascade.
TEST_P(CascadeMany, EveryCaptionCanBeSeen) {
    Start();
    for (int i = 0; i < GetParam().windows; ++i) ASSERT_NE(NewDrawing(), nullptr);
    ASSERT_TRUE(Command(ID_WINDOW_CASCADE));
    const auto bars = VisibleTitleBars(m_frame);
    ASSERT_EQ(int(bars.size()), GetParam().windows);
    for (const auto& [caption, visible] : bars) {
        EXPECT_FALSE(visible.isEmpty()) << caption.toStdString();
        EXPECT_GE(visible.boundingRect().width(), 40) << caption.toStdString();
    }
    for (CMDIChildWnd* w : m_frame->ChildFrames())
        EXPECT_TRUE(QRect(QPoint(0, 0), m_frame->MdiArea()->viewport()->size()).contains(w->geometry()))
            << w->Caption().toStdString();
}

// Two fit at the default size; nine and fourteen only when the windows are made smaller.
INSTANTIATE_TEST_SUITE_P(Counts, CascadeMany, ::testing::Values(CascadeCountCase{2}, CascadeCountCase{9}, CascadeCountCase{14}),
                         [](const auto& info) { return std::to_string(info.param.windows) + "Windows"; });

class MaximisedCaption;

struct MaximisedCase {
    const char* name;
    std::function<void(MaximisedCaption&)> change;  ///< what happens while the window is maximised
    const char* title;
};

class MaximisedCaption : public Shell, public ::testing::WithParamInterface<MaximisedCase> {
public:
    void SaveAs(const QString& name) {
        const QString path = m_dir.filePath(name);
        ModalScript script;
        script.Then([&](QWidget* w) { TypeFileName(w, path); });
        Command(ID_FILE_SAVE_AS);
    }
    void New() { NewDrawing(); }
    void Rect() { DrawRectangle(QPoint(10, 10), QPoint(50, 40)); }
    void NewWindow() { Command(ID_WINDOW_NEW); }
};

// The frame names the drawing once; the maximised window adds no bracketed caption.
TEST_P(MaximisedCaption, IsTheProgramAndTheDrawing) {
    Start();
    ASSERT_NE(NewDrawing(), nullptr);
    m_frame->MDIGetActive()->showMaximized();
    Settle();
    GetParam().change(*this);
    m_app->RunIdlePass();
    Settle();
    EXPECT_EQ(m_frame->windowTitle(), GetParam().title);
    EXPECT_TRUE(m_frame->MDIGetActive()->isMaximized());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, MaximisedCaption,
    ::testing::Values(MaximisedCase{"Nothing", [](MaximisedCaption&) {}, "Zarvo - Zarvo1[*]"},
                      MaximisedCase{"Modified", [](MaximisedCaption& s) { s.Rect(); }, "Zarvo - Zarvo1[*]"},
                      MaximisedCase{"AnotherDrawing", [](MaximisedCaption& s) { s.New(); }, "Zarvo - Zarvo2[*]"},
                      MaximisedCase{"SavedUnderANewName", [](MaximisedCaption& s) { s.SaveAs("plan.zrv"); },
                                    "Zarvo - plan.zrv[*]"},
                      MaximisedCase{"SecondWindow", [](MaximisedCaption& s) { s.NewWindow(); }, "Zarvo - Zarvo1:2[*]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Copies of two drawings of an ended session come back in windows that do not lie on
// top of each other.
TEST_F(Shell, RecoveredWindowsAreCascaded) {
    const std::string folder = CRecoveryStore::DefaultFolder();
    {
        CRecoveryStore ended(folder);
        ASSERT_TRUE(ended.Open());
        const QByteArray drawing = EmptyDrawing();
        const std::vector<std::uint8_t> bytes(drawing.begin(), drawing.end());
        for (unsigned slot = 1; slot <= 3; ++slot) {
            RecoveryCopyInfo info;
            info.title = "Lost" + std::to_string(slot);
            int error = 0;
            ASSERT_TRUE(ended.WriteCopy(slot, bytes, info, error)) << error;
        }
    }  // the session ends with its copies left behind
    ModalScript script;
    script.Then([](QWidget* w) {
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text().remove('&').startsWith("Recover")) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no Recover button";
    });
    Start();
    EXPECT_TRUE(script.Done());
    const auto windows = m_frame->ChildFrames();
    ASSERT_EQ(windows.size(), 3u);
    std::set<std::pair<int, int>> places;
    for (CMDIChildWnd* w : windows) places.insert({w->x(), w->y()});
    EXPECT_EQ(places.size(), 3u);
    for (const auto& [caption, visible] : VisibleTitleBars(m_frame)) EXPECT_FALSE(visible.isEmpty()) << caption.toStdString();
    // Nothing is left for the tests after this one to recover.
    m_app->ShutDown();
    m_app.reset();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) std::filesystem::remove(entry.path(), error);
}

}  // namespace
