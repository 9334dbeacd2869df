/*
 * Checks the dialog layer without a window system: typed text is parsed into members or refused
 * with a message, and members are formatted back into text. UpdateData runs DoDataExchange in one
 * direction, true from the items to the members and false the other way, and the first exchange or
 * range check that refuses ends the pass and puts the focus on its field. ScriptedServices plays
 * the user: a test queues steps and answers before DoModal and reads the recorded message boxes
 * and opened dialogs afterwards. A dialog site is told of item and focus changes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Dialog.h"
#include "resources/ResourceIds.h"
#include "support/ScriptedServices.h"

namespace {

// An id with no template behind it. Such a dialog starts with no items, yet text set on kEdit can
// still be exchanged.
constexpr unsigned kNoTemplate = 9999;
constexpr unsigned kEdit = 1100;
constexpr std::int32_t kMinSize = 1;
constexpr std::int32_t kMaxSize = 2048;

/// Exchanges one control with no range check, to see what the parsers accept.
class CIntDialog : public CDialog {
public:
    CIntDialog() : CDialog(kNoTemplate) {}
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kEdit, m_nValue); }
    std::int32_t m_nValue = 0;
};

class CFloatDialog : public CDialog {
public:
    CFloatDialog() : CDialog(kNoTemplate) {}
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kEdit, m_fValue); }
    float m_fValue = 0.0f;
};

/// The shape of the size dialog: height first, then width, both 1..2048, on its real template.
class CSizeDialog : public CDialog {
public:
    CSizeDialog() : CDialog(IDD_DOCSIZE) {}
    // Each range check must directly follow the exchange of its own field: it is given no control
    // id, so the field it focuses on refusal is the one exchanged last. It also checks the member
    // itself, so an out-of-range number is already stored there when it is refused; only a pass
    // that returns true leaves members within range.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, IDC_DOC_HEIGHT, m_nHeight);
        DDV_MinMaxInt(pDX, m_nHeight, kMinSize, kMaxSize);
        DDX_Text(pDX, IDC_DOC_WIDTH, m_nWidth);
        DDV_MinMaxInt(pDX, m_nWidth, kMinSize, kMaxSize);
    }
    std::int32_t m_nHeight = 480;
    std::int32_t m_nWidth = 640;
};

struct IntCase {
    const char* text;
    bool accepted;
    // Compared only for accepted texts; the refused rows just carry 0.
    std::int32_t value;
};
class IntEntry : public ::testing::TestWithParam<IntCase> {
protected:
    // Not handed to the dialog anywhere: its existence is what redirects message boxes and modal
    // runs, so it has to be there before the dialog acts.
    ScriptedServices services;
};

TEST_P(IntEntry, ParsesOrRefusesWithTheWholeNumberMessage) {
    const IntCase c = GetParam();
    CIntDialog dlg;
    // A value that no row uses, so the test can tell an untouched member from one that was
    // overwritten or zeroed.
    dlg.m_nValue = -99;
    dlg.SetDlgItemText(kEdit, c.text);
    EXPECT_EQ(dlg.UpdateData(true), c.accepted);
    if (c.accepted) {
        EXPECT_EQ(dlg.m_nValue, c.value);
        EXPECT_TRUE(services.messageBox.shown.empty());
    } else {
        EXPECT_EQ(dlg.m_nValue, -99);
        ASSERT_EQ(services.messageBox.shown.size(), 1u);
        EXPECT_EQ(services.messageBox.shown[0].text, "Please enter a whole number.");
        EXPECT_EQ(services.messageBox.shown[0].caption, "Zarvo");
        EXPECT_EQ(dlg.GetFocusItem(), kEdit);
    }
}
// The limits are exact: 2147483647 fits, and 2147483648 is refused rather than wrapped. Blanks
// around the number, one sign and leading zeros are allowed, but the rest of the text must be
// digits, so "12abc" does not pass as 12.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntEntry,
    ::testing::Values(IntCase{"12", true, 12}, IntCase{"  -3", true, -3}, IntCase{"+5 ", true, 5},
                      IntCase{"007", true, 7}, IntCase{"2147483647", true, 2147483647},
                      IntCase{"-2147483648", true, INT32_MIN}, IntCase{"2147483648", false, 0},
                      IntCase{"99999999999999999999", false, 0}, IntCase{"", false, 0}, IntCase{"  ", false, 0},
                      IntCase{"-", false, 0}, IntCase{"1.5", false, 0}, IntCase{"12abc", false, 0},
                      IntCase{"0x10", false, 0}, IntCase{"1 2", false, 0}, IntCase{"+-1", false, 0}));

struct FloatCase {
    const char* text;
    bool accepted;
    float value;
};
class FloatEntry : public ::testing::TestWithParam<FloatCase> {
protected:
    ScriptedServices services;
};

TEST_P(FloatEntry, ParsesOnlyAFullDecimalNumber) {
    const FloatCase c = GetParam();
    CFloatDialog dlg;
    dlg.SetDlgItemText(kEdit, c.text);
    EXPECT_EQ(dlg.UpdateData(true), c.accepted);
    if (c.accepted) {
        // Exact equality on purpose: "0.1" has to give the same float as the literal 0.1f.
        EXPECT_EQ(dlg.m_fValue, c.value);
    } else {
        ASSERT_EQ(services.messageBox.shown.size(), 1u);
        EXPECT_EQ(services.messageBox.shown[0].text, "Please enter a number.");
    }
}
// "1e39" is well formed but beyond the largest float, about 3.4e38, and is refused instead of
// becoming infinity. "inf", "nan" and hexadecimal are refused too, although the C library's strtof
// would take them. A digit is needed on only one side of the point, but an exponent mark needs
// digits after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, FloatEntry,
    ::testing::Values(FloatCase{"2.5", true, 2.5f}, FloatCase{" -1e2 ", true, -100.0f}, FloatCase{".5", true, 0.5f},
                      FloatCase{"5.", true, 5.0f}, FloatCase{"+1E-3", true, 0.001f}, FloatCase{"0.1", true, 0.1f},
                      FloatCase{"", false, 0}, FloatCase{".", false, 0}, FloatCase{"abc", false, 0},
                      FloatCase{"1e", false, 0}, FloatCase{"inf", false, 0}, FloatCase{"nan", false, 0},
                      FloatCase{"0x1p3", false, 0}, FloatCase{"1,5", false, 0}, FloatCase{"1e39", false, 0},
                      FloatCase{"--1", false, 0}, FloatCase{"2.5x", false, 0}));

struct ShownFloat {
    float value;
    const char* text;
};
class FloatDisplay : public ::testing::TestWithParam<ShownFloat> {};

TEST_P(FloatDisplay, ShowsTheShortForm) {
    CFloatDialog dlg;
    dlg.m_fValue = GetParam().value;
    dlg.UpdateData(false);
    EXPECT_EQ(dlg.GetDlgItemText(kEdit), GetParam().text);
    // What is shown reads back as the very same value.
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_fValue, GetParam().value);
}
INSTANTIATE_TEST_SUITE_P(Values, FloatDisplay,
                         ::testing::Values(ShownFloat{1.0f, "1"}, ShownFloat{2.5f, "2.5"}, ShownFloat{0.1f, "0.1"},
                                           ShownFloat{-3.0f, "-3"}, ShownFloat{1.2345678f, "1.2345678"}));

/// Records what the platform side is told.
class CRecordingSite : public IDialogSite {
public:
    void OnItemChanged(unsigned id) override { changed.push_back(id); }
    void OnFocusItem(unsigned id) override { focused.push_back(id); }
    std::vector<unsigned> changed;
    std::vector<unsigned> focused;
};

class SizeDialog : public ::testing::Test {
protected:
    // Declared before the dialog, so it is in place before the dialog is built and is destroyed
    // after it.
    ScriptedServices services;
    CSizeDialog dlg;
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& m : services.messageBox.shown) texts.push_back(m.text);
        return texts;
    }
};

TEST_F(SizeDialog, OpensWithTheValuesAndTheFocusOnOK) {
    // An empty script opens the dialog and does nothing; running out of steps with the dialog
    // still open gives IDCANCEL.
    services.dialogs.scripts.push_back({});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(services.dialogs.opened.size(), 1u);
    const auto& items = services.dialogs.opened[0];
    EXPECT_EQ(items.at(IDC_DOC_WIDTH).text, "640");
    EXPECT_EQ(items.at(IDC_DOC_HEIGHT).text, "480");
    EXPECT_EQ(items.at(IDC_DOC_WIDTH_LABEL).text, "Document Width:");
    EXPECT_EQ(services.dialogs.openedFocus[0], unsigned(IDOK));
}

TEST_F(SizeDialog, RefusesInTheExchangeOrderAndStaysOpen) {
    // Both entries are bad and the width is typed first, but the height is exchanged first, so its
    // message is the only one. The "0" in the width would have given the range message instead.
    services.dialogs.scripts.push_back({DialogStep::Type(IDC_DOC_WIDTH, "0"), DialogStep::Type(IDC_DOC_HEIGHT, "x"),
                                        DialogStep::OK()});
    std::string heightWhenOpened;
    // Called once the fields are filled but before the first step, the only moment at which the
    // initial text can be seen here.
    services.dialogs.onOpen = [&](CDialog& d) { heightWhenOpened = d.GetDlgItemText(IDC_DOC_HEIGHT); };
    CRecordingSite site;
    dlg.SetSite(&site);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);  // the script runs out with the dialog still open
    EXPECT_EQ(heightWhenOpened, "480");  // seen before the steps typed over it
    EXPECT_EQ(Messages(), std::vector<std::string>{"Please enter a whole number."});
    EXPECT_EQ(dlg.GetFocusItem(), IDC_DOC_HEIGHT);
    // The last entry is taken because the site is also told of the focus set when the dialog
    // opens.
    EXPECT_EQ(site.focused.back(), IDC_DOC_HEIGHT);
    EXPECT_FALSE(services.messageBox.shown[0].hadOwner);
    // Nothing after the failing exchange ran: the width member is untouched.
    EXPECT_EQ(dlg.m_nWidth, 640);
}

struct RangeCase {
    const char* height;
    const char* width;
    unsigned focus;
    const char* message;
};
class SizeDialogRange : public SizeDialog, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SizeDialogRange, NamesTheRangeAndFocusesTheField) {
    const RangeCase c = GetParam();
    services.dialogs.scripts.push_back(
        {DialogStep::Type(IDC_DOC_HEIGHT, c.height), DialogStep::Type(IDC_DOC_WIDTH, c.width), DialogStep::OK()});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(dlg.GetFocusItem(), c.focus);
}
// The first row has both fields out of range and still expects one message, for the height. 2049
// is one above the upper limit. "six" already fails in the parser, so its message names no range.
INSTANTIATE_TEST_SUITE_P(
    Fields, SizeDialogRange,
    ::testing::Values(RangeCase{"0", "2049", IDC_DOC_HEIGHT, "Please enter a whole number from 1 to 2048."},
                      RangeCase{"480", "2049", IDC_DOC_WIDTH, "Please enter a whole number from 1 to 2048."},
                      RangeCase{"-5", "640", IDC_DOC_HEIGHT, "Please enter a whole number from 1 to 2048."},
                      RangeCase{"480", "six", IDC_DOC_WIDTH, "Please enter a whole number."}));

TEST_F(SizeDialog, CorrectedEntryClosesWithOK) {
    // The first OK refuses 2049 with one message and leaves the dialog open. The second accepts
    // 2048 and 1, which shows that both limits are inclusive. The step after it must not run, or
    // the width field would read "5".
    services.dialogs.scripts.push_back({DialogStep::Type(IDC_DOC_WIDTH, "2049"), DialogStep::OK(),
                                        DialogStep::Type(IDC_DOC_WIDTH, "2048"), DialogStep::Type(IDC_DOC_HEIGHT, "1"),
                                        DialogStep::OK(), DialogStep::Type(IDC_DOC_WIDTH, "5")});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(dlg.m_nWidth, 2048);
    EXPECT_EQ(dlg.m_nHeight, 1);
    // The runner stopped once the dialog ended.
    EXPECT_EQ(dlg.GetDlgItemText(IDC_DOC_WIDTH), "2048");
}

TEST_F(SizeDialog, CancelTakesNothing) {
    services.dialogs.scripts.push_back({DialogStep::Type(IDC_DOC_WIDTH, "100"), DialogStep::Cancel()});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Cancelling runs no exchange back into the members, so the typed 100 stays behind in the
    // item.
    EXPECT_EQ(dlg.m_nWidth, 640);
    EXPECT_TRUE(Messages().empty());
}

TEST(DialogDefaults, HeadlessRunnerCancels) {
    CSizeDialog dlg;
    // No ScriptedServices exists here, so the default runner answers, and it returns at once
    // instead of waiting for input.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

/// A float range check, a combo and a button, on the Properties template.
class CComboDialog : public CDialog {
public:
    CComboDialog() : CDialog(IDD_PROPERTIES) {}
    void DoDataExchange(CDataExchange* pDX) override {
        // Ties m_combo to its item. The exchange that fills the fields on opening does this before
        // any step runs, which lets OnCommand query the combo.
        DDX_Control(pDX, IDC_FILL_STYLE, m_combo);
        DDX_Text(pDX, IDC_LINE_WIDTH, m_fWidth);
        DDV_MinMaxFloat(pDX, m_fWidth, 1.0f, 5.0f);
    }
    void OnCommand(unsigned id, unsigned code) override {
        if (id == IDC_FILL_STYLE && code == CBN_SELCHANGE) m_selections.push_back(m_combo.GetCurSel());
        else if (id == IDC_BORDER_COLOR && code == BN_CLICKED) ++m_nClicks;
        else CDialog::OnCommand(id, code);
    }
    CComboBox m_combo;
    float m_fWidth = 1.0f;
    std::vector<int> m_selections;
    int m_nClicks = 0;
};

TEST(DialogControls, TemplateComboAndButtons) {
    ScriptedServices services;
    CComboDialog dlg;
    EXPECT_EQ(dlg.Item(IDC_FILL_STYLE).items, (std::vector<std::string>{"Empty", "Solid", "Texture"}));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_ANGLE_LABEL), "Angle:");
    // The width 0.5 is below 1 and gives the one message expected below. The 5 is exactly the
    // upper limit and passes, and clicking the IDOK button closes the dialog just as the OK step
    // does.
    services.dialogs.scripts.push_back({DialogStep::Select(IDC_FILL_STYLE, 2), DialogStep::ClickButton(IDC_BORDER_COLOR),
                                        DialogStep::Type(IDC_LINE_WIDTH, "0.5"), DialogStep::OK(),
                                        DialogStep::Type(IDC_LINE_WIDTH, "5"), DialogStep::ClickButton(IDOK)});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(services.dialogs.opened[0].at(IDC_LINE_WIDTH).text, "1");
    EXPECT_EQ(dlg.m_selections, std::vector<int>{2});
    EXPECT_EQ(dlg.m_nClicks, 1);
    ASSERT_EQ(services.messageBox.shown.size(), 1u);
    EXPECT_EQ(services.messageBox.shown[0].text, "Please enter a number from 1 to 5.");
    EXPECT_EQ(dlg.m_fWidth, 5.0f);

    ASSERT_TRUE(dlg.m_combo.IsAttached());
    EXPECT_EQ(dlg.m_combo.GetCount(), 3);
    EXPECT_EQ(dlg.m_combo.SetCurSel(1), 1);
    // With three items, index 3 is one past the end: the call returns -1 and also clears the
    // selection of item 1 made just before.
    EXPECT_EQ(dlg.m_combo.SetCurSel(3), -1);
    EXPECT_EQ(dlg.m_combo.GetCurSel(), -1);
}

TEST(DialogControls, FocusSkipsADisabledFirstStop) {
    CComboDialog dlg;
    // Has to come before OnInitDialog, which picks the first focus. OK would normally get it, so
    // disabling it moves the focus on to Cancel.
    dlg.EnableItem(IDOK, false);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.GetFocusItem(), unsigned(IDCANCEL));
}

TEST(DialogControls, WorksWithoutATemplate) {
    ScriptedServices services;
    CIntDialog dlg;
    EXPECT_TRUE(dlg.Items().empty());
    services.dialogs.scripts.push_back({DialogStep::Type(kEdit, "17"), DialogStep::OK()});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nValue, 17);
    // With no items there is nothing to focus, and 0 stands for no item.
    EXPECT_EQ(services.dialogs.openedFocus[0], 0u);
}

TEST(DialogControls, SiteHearsEveryChange) {
    CSizeDialog dlg;
    CRecordingSite site;
    dlg.SetSite(&site);
    dlg.OnInitDialog();
    // Filling the two fields reports them in exchange order, height first; the labels keep their
    // template text and are not reported.
    EXPECT_EQ(site.changed, (std::vector<unsigned>{IDC_DOC_HEIGHT, IDC_DOC_WIDTH}));
    EXPECT_EQ(site.focused, std::vector<unsigned>{unsigned(IDOK)});
    dlg.EnableItem(IDC_DOC_WIDTH_LABEL, false);
    dlg.SetComboSel(IDC_DOC_WIDTH, 0);
    // Two from opening, one for disabling the label and one for the selection call, which is
    // reported even though its target is a text field.
    EXPECT_EQ(site.changed.size(), 4u);
}

struct ColourCase {
    bool ok;
    int result;
    COLORREF expected;
};
class ColorDialog : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColorDialog, YieldsTheChosenColourOnlyAfterOK) {
    const ColourCase c = GetParam();
    ScriptedServices services;
    // Blue is queued in both cases, so the ok flag alone decides whether it replaces the initial
    // colour.
    services.colorDialog.answers.push_back({c.ok, RGB(0, 0, 255)});
    CColorDialog dlg(RGB(1, 2, 3));
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(dlg.GetColor(), c.expected);
    // The colour given to the constructor is what the picker is opened with.
    EXPECT_EQ(services.colorDialog.initials, std::vector<COLORREF>{RGB(1, 2, 3)});
}
INSTANTIATE_TEST_SUITE_P(Answers, ColorDialog,
                         ::testing::Values(ColourCase{true, IDOK, RGB(0, 0, 255)},
                                           ColourCase{false, IDCANCEL, RGB(1, 2, 3)}));

}  // namespace
