/*
 * Checks the replaceable user interface services, the main message target and the file name helper
 * for save filters. AfxServices holds the service pointers in use: AfxResetServices puts the
 * headless defaults there, while a ScriptedServices object installs recording doubles for its
 * lifetime and puts the defaults back when it goes. Because that table and the main target are
 * global state shared by the tests, each test that changes them has to leave them restored. The
 * doubles hand out queued answers in order and record what they were asked, so a test queues
 * answers first, makes the calls and then reads the records.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/core/FrameTarget.h"
#include "framework/core/Services.h"
#include "framework/core/Wnd.h"
#include "support/ScriptedServices.h"

namespace {

struct HeadlessCase {
    unsigned type;
    int answer;
};
class HeadlessMessageBox : public ::testing::TestWithParam<HeadlessCase> {};

// With no user to ask, the answer is the one that commits to least: Cancel where the box offers
// it, otherwise No, and OK when that is the only button. Icon flags do not affect the choice.
TEST_P(HeadlessMessageBox, PrintsOneLineAndTakesTheSafestAnswer) {
    // An explicit reset makes the test independent of services that an earlier test may have
    // installed.
    AfxResetServices();
    ::testing::internal::CaptureStderr();
    const int answer = AfxShowMessage(nullptr, "Some text", "Error", GetParam().type);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, GetParam().answer);
    EXPECT_EQ(printed, "Error: Some text\n");
}
INSTANTIATE_TEST_SUITE_P(Types, HeadlessMessageBox,
                         ::testing::Values(HeadlessCase{MB_OK, IDOK}, HeadlessCase{MB_OK | MB_ICONERROR, IDOK},
                                           HeadlessCase{MB_YESNO | MB_ICONQUESTION, IDNO},
                                           HeadlessCase{MB_OKCANCEL, IDCANCEL},
                                           HeadlessCase{MB_YESNOCANCEL, IDCANCEL}));

TEST(HeadlessServices, DismissEverything) {
    AfxResetServices();
    CServices& s = AfxServices();
    COLORREF chosen = 5;
    // False is the answer of a dismissed dialog, and 0 from the menu below means that nothing was
    // picked.
    EXPECT_FALSE(s.colorDialog->ChooseColor(nullptr, 1, chosen));
    EXPECT_EQ(s.popupMenu->TrackPopupMenu(MenuResource{}, POINT{}, nullptr), 0u);
    // The two pointer calls return nothing to check; they only have to work without a window.
    s.pointer->ClipCursor(RECT{0, 0, 1, 1});
    s.pointer->ReleaseCursor();
}

TEST(Services, AfxMessageBoxIsCaptionedWithTheTitleAndHasNoOwner) {
    ScriptedServices services;
    // Only one answer is queued, so the first box takes it. The second and third find the script
    // empty and get the fallback for their type, OK and No.
    services.messageBox.answers.push_back(IDYES);
    CWnd owner;
    EXPECT_EQ(AfxMessageBox("Cannot open", MB_YESNO), IDYES);
    EXPECT_EQ(AfxShowMessage(&owner, "Boom", "Error", MB_OK), IDOK);
    EXPECT_EQ(AfxShowMessage(nullptr, "Again?", "Error", MB_YESNO), IDNO);  // script empty: fallback
    ASSERT_EQ(services.messageBox.shown.size(), 3u);
    EXPECT_EQ(services.messageBox.shown[0].caption, "Zarvo");
    EXPECT_FALSE(services.messageBox.shown[0].hadOwner);
    EXPECT_EQ(services.messageBox.shown[1].caption, "Error");
    EXPECT_TRUE(services.messageBox.shown[1].hadOwner);
}

TEST(Services, ScriptedServicesRestoreTheDefaults) {
    IMessageBoxService* headless = AfxServices().messageBox;
    {
        // The inner scope ends the double's life before the last check, which compares addresses
        // to see that the earlier service is back.
        ScriptedServices services;
        EXPECT_EQ(AfxServices().messageBox, &services.messageBox);
    }
    EXPECT_EQ(AfxServices().messageBox, headless);
}

TEST(Services, PopupDoubleRecordsTheSubmenu) {
    ScriptedServices services;
    MenuResource popup;
    popup.items = {MenuResource{"&Cut", 1, false, false, false, {}}, MenuResource{"", 0, true, false, false, {}},
                   MenuResource{"&Transparent", 7, false, false, true, {}}};
    // One pick for two calls: the first returns 7, the second finds none left and returns 0 as a
    // dismissed menu does. Both are recorded.
    services.popupMenu.picks.push_back(7);
    EXPECT_EQ(AfxServices().popupMenu->TrackPopupMenu(popup, POINT{3, 4}, nullptr), 7u);
    EXPECT_EQ(AfxServices().popupMenu->TrackPopupMenu(popup, POINT{3, 4}, nullptr), 0u);
    ASSERT_EQ(services.popupMenu.shown.size(), 2u);
    // The separator keeps its place with an empty text and id 0, so texts and ids stay aligned by
    // index.
    EXPECT_EQ(services.popupMenu.shown[0].texts, (std::vector<std::string>{"&Cut", "", "&Transparent"}));
    EXPECT_EQ(services.popupMenu.shown[0].ids, (std::vector<unsigned>{1, 0, 7}));
    EXPECT_EQ(services.popupMenu.shown[0].checkedId, 7u);
    EXPECT_EQ(services.popupMenu.shown[0].screen, (POINT{3, 4}));
}

TEST(MainTarget, StandInUntilAFrameIsInstalled) {
    CFrameTarget& standIn = AfxGetMainTarget();
    CNoticeQueue frame;
    AfxSetMainTarget(&frame);
    AfxGetMainTarget().PostMessage(WM_DOC_CREATED);
    EXPECT_EQ(frame.m_posted.size(), 1u);
    AfxSetMainTarget(nullptr);
    EXPECT_EQ(&AfxGetMainTarget(), &standIn);
}

// The selected and format members are indexes into the filter list of the test: 0 is png, 1 is
// svg.
struct ExtensionCase {
    const char* name;
    const char* typed;
    int selected;
    const char* path;
    int format;
};

class FilterExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(FilterExtension, KeepsAKnownExtensionAndOtherwiseAddsTheSelectedOne) {
    const std::vector<FileFilter> filters{{"PNG images", "png"}, {"SVG images", "svg"}};
    // Starts at a value that no case expects, so a call that fails to set the format is noticed.
    int format = -2;
    EXPECT_EQ(WithFilterExtension(GetParam().typed, filters, GetParam().selected, format), GetParam().path);
    EXPECT_EQ(format, GetParam().format);
}

// A known extension in the typed name wins over the selection, in any letter case, and the name
// stays as typed. Only a dot inside the last path component counts, and a leading dot does not
// start an extension, so "/tmp/.png" under svg becomes "/tmp/.png.svg". The out-of-range selection
// 7 falls back to the first filter.
INSTANTIATE_TEST_SUITE_P(
    Names, FilterExtension,
    ::testing::Values(ExtensionCase{"Bare", "/tmp/a", 0, "/tmp/a.png", 0},
                      ExtensionCase{"BareUnderSvg", "/tmp/a", 1, "/tmp/a.svg", 1},
                      ExtensionCase{"KnownOverridesTheSelection", "/tmp/a.svg", 0, "/tmp/a.svg", 1},
                      ExtensionCase{"AnyLetterCase", "/tmp/a.PnG", 1, "/tmp/a.PnG", 0},
                      ExtensionCase{"OtherExtensionGetsOneAdded", "/tmp/a.zrv", 0, "/tmp/a.zrv.png", 0},
                      ExtensionCase{"DotInTheFolderOnly", "/tmp/x.svg/a", 0, "/tmp/x.svg/a.png", 0},
                      ExtensionCase{"HiddenFileNamedLikeAnExtension", "/tmp/.png", 1, "/tmp/.png.svg", 1},
                      ExtensionCase{"SelectionOutOfRange", "b", 7, "b.png", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
