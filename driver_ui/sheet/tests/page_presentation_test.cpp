// What a page shows beside its controls: the value texts and which of them a change writes
// again, their look on an editable and a read-only sheet, the look of a read-only sheet, and
// the setting warnings of a sheet that opens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_core/rules/setting_ids.h"
#include "driver_ui/common/setting_warnings.h"
#include "driver_ui/common/value_text.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/page_life_cycle.h"
#include "driver_ui/sheet/page_presentation.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/win32/message_box.h"

namespace {

constexpr int kKindsPage = 9004;
constexpr int kTab = 5;

using sheet_test::kCollateLink;
using sheet_test::kJobTypeLink;
using sheet_test::kOrientationLink;
// Rows with this mask take part in both the activation pass and the refresh pass, which is why a
// text can be written again without the page being activated anew.
constexpr WORD kBoth = sheet_test::kBothPasses;
// Two links make row 1821 a control of several settings: its text is named after the current link,
// here the first one, and it is written again after a change of any setting.
const CtrlLink kPaperOrSource[] = {{FUNC_DM_PAPER_SIZE, kBoth}, {FUNC_DM_DEFAULT_SOURCE, kBoth}};

const int kJobButtons[] = {1811, 1812, 1813};
// The three buttons share one group, but only row 1811 names a value text, so the group has the
// single label 1815.
RadioDesc kJobGroup = {3, kJobButtons};
StaticDesc kStateOnly = {STATIC_STATE_ONLY, kNoControl};
const DWORD kKeepEnabled = CTRL_FLAG_KEEP_ENABLED;
const DWORD kTextFollows = CTRL_FLAG_TEXT_FOLLOWS_STATE;
const DWORD kNoDefaults = CTRL_FLAG_NO_DEFAULTS;
// The list ends with kNoControl. 1831 has no row in kCtrls, so this list alone accounts for its
// being disabled on a read-only sheet.
const int kLocked[] = {1831, kNoControl};

// The rows differ in their flags so that one read-only sheet shows each case: 1801 and 1821 have
// none, the job type buttons let the text follow them, and 1841 stays enabled. The seventh field
// is the id of the value text.
const CtrlInfo kCtrls[] = {
    {1801, 1, kCollateLink, CTRL_KIND_CHECK, nullptr, nullptr, 1802, kNoControl, nullptr},
    {1811, 1, kJobTypeLink, CTRL_KIND_RADIO, nullptr, &kJobGroup, 1815, kNoControl, &kTextFollows},
    {1812, 1, kJobTypeLink, CTRL_KIND_RADIO, nullptr, &kJobGroup, kNoControl, kNoControl, &kTextFollows},
    {1813, 1, kJobTypeLink, CTRL_KIND_RADIO, nullptr, &kJobGroup, kNoControl, kNoControl, &kTextFollows},
    {1821, 2, kPaperOrSource, CTRL_KIND_STATIC, nullptr, &kStateOnly, 1822, kNoControl, nullptr},
    {1841, 1, kOrientationLink, CTRL_KIND_STATE_ONLY, nullptr, nullptr, 1842, kNoControl, &kKeepEnabled},
};
const CtrlTable kTable = {kCtrls, sizeof kCtrls / sizeof kCtrls[0], kTabHelpId, nullptr, kLocked, 0};
const WndInfo kPage = {kTab, &kTable, nullptr};

// The page is not opened in SetUp, because a sheet collects its warnings and takes its look while
// it opens. A test first stores settings or changes the sheet state, then calls open(), and then
// activate() where it needs the value texts.
class PagePresentation : public sheet_test::PageFixture {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be asked for before going on.
        PageFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Taking the boxes also empties the record, so a test counts only the boxes it causes
        // itself.
        win32::message_box_take();
    }
    // Opened by each test, after it set the settings the sheet opens with.
    void open() { open_one(&kPage, kKindsPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>); }
    // Looks for a queued UIM_WARN and removes it without dispatching it, so the warning is not
    // shown by asking. A second call for the same post answers false.
    bool warning_posted()
    {
        MSG message{};
        return PeekMessageW(&message, page, UIM_WARN, UIM_WARN, PM_REMOVE) != FALSE;
    }
};

TEST_F(PagePresentation, EachValueTextIsItsSettingsLabel)
{
    open();
    activate();
    EXPECT_EQ(text_of(1802), u"Collate") << "a check box's label has no colon";
    EXPECT_EQ(text_of(1815), u"Job Type:");
    EXPECT_EQ(text_of(1822), u"Paper Size:") << "the current link's setting";
    EXPECT_EQ(text_of(1842), u"Orientation:");
}

TEST_F(PagePresentation, ASettingTheModelDoesNotNameKeepsTheTemplatesLabel)
{
    open();
    activate();
    // Copies is a setting the model has no name for; the local row below borrows text 1822 to show
    // what happens to the label then.
    static const CtrlLink kCopies[] = {{FUNC_DM_COPIES, kBoth}};
    const CtrlInfo copies[] = {{1831, 1, kCopies, CTRL_KIND_STATE_ONLY, nullptr, nullptr, 1822, kNoControl, nullptr}};
    // Activation has already written "Paper Size:" here, so a template-like label is put in its
    // place before the texts are written again.
    SetDlgItemTextW(page, 1822, u"&Copies:");
    auto ctx = page_context(page, kTab);
    // The page's own states were made for kCtrls. The local row gets its states here, before
    // ShowValueTexts works on it.
    ASSERT_EQ(InitCtrlStates(page, ctx.get(), record, copies, 1), 1);
    ShowValueTexts(ctx.get(), copies, 1, 0);
    EXPECT_EQ(text_of(1822), u"&Copies:") << "not a bare colon";
}

TEST_F(PagePresentation, VirtualSettingsAreNamedByTheModel)
{
    open();
    activate();
    WCHAR text[64] = {};
    // The suffix argument decides the ending: the button suffix gives "Job Type..." where the
    // ordinary one gives "Job Type:".
    EXPECT_TRUE(ModelValueText(page, text, 64, FUNC_JOB_TYPE, kNoControl, kButtonValueTextSuffix, nullptr));
    EXPECT_EQ(std::u16string(text), u"Job Type...");
    EXPECT_FALSE(ModelValueText(page, text, 64, FUNC_NEW_STAMP, kNoControl, kValueTextSuffix, nullptr))
        << "our model names no virtual setting";
    // The buffer still held "Job Type..." from the call before, so the empty text shows that a
    // failed call clears it.
    EXPECT_EQ(text[0], 0);
    EXPECT_FALSE(ModelValueText(nullptr, text, 64, FUNC_JOB_TYPE, kNoControl, kValueTextSuffix, nullptr));

    // A virtual setting without a name keeps its text; 0x9039 clears its own.
    static const CtrlLink kNewStamp[] = {{FUNC_NEW_STAMP, kBoth}};
    static const CtrlLink kCleared[] = {{0x9039, kBoth}};
    const CtrlInfo virtuals[] = {
        {1832, 1, kNewStamp, CTRL_KIND_PUSH_BUTTON, nullptr, nullptr, 1802, kNoControl, nullptr},
        {1090, 1, kCleared, CTRL_KIND_PUSH_BUTTON, nullptr, nullptr, 1815, kNoControl, nullptr},
    };
    // Both texts get known words first, so that a text left alone can be told from one written as
    // empty.
    SetDlgItemTextW(page, 1802, u"kept");
    SetDlgItemTextW(page, 1815, u"cleared");
    auto ctx = page_context(page, kTab);
    ASSERT_EQ(InitCtrlStates(page, ctx.get(), record, virtuals, 2), 1);
    ShowValueTexts(ctx.get(), virtuals, 2, 0);
    EXPECT_EQ(text_of(1802), u"kept");
    EXPECT_EQ(text_of(1815), u"");
    // The rows are a local array, so their states are freed while the array still exists.
    FreeCtrlStates(ctx.get(), virtuals, 2);
}

TEST_F(PagePresentation, AfterAChangeOnlyTheChangedSettingsTextsAreWrittenAgain)
{
    // Collate starts off so that the one click below turns it on, a real change from 0 to 1.
    set_current(FUNC_DM_COLLATE, 0);
    open();
    activate();
    // Every text is overwritten after activation. Whatever still reads "stale" after the click was
    // not written again.
    for (int id : {1802, 1815, 1822, 1842})
        SetDlgItemTextW(page, id, u"stale");
    // SendMessageW returns after the click has been handled, so the setting and the texts can be
    // checked at once.
    SendMessageW(GetDlgItem(page, 1801), BM_CLICK, 0, 0);
    ASSERT_EQ(current(FUNC_DM_COLLATE), 1);
    EXPECT_EQ(text_of(1802), u"Collate") << "its setting changed";
    EXPECT_EQ(text_of(1822), u"Paper Size:") << "a control of several links is written again";
    EXPECT_EQ(text_of(1815), u"stale");
    EXPECT_EQ(text_of(1842), u"stale");
}

TEST_F(PagePresentation, AValueTextTakesItsControlsState)
{
    open();
    activate();
    HWND text = GetDlgItem(page, 1802);
    // The owner's enabled look and the state number are separate inputs: the first is read from
    // control 1801, the second is passed in.
    struct Case {
        int editable;
        const DWORD* flags;
        BOOL owner_enabled;
        SHORT state;
        bool shown, enabled;
    };
    // State 0 shows the text, 1 and 15 show it disabled and 6 hides it. A read-only sheet disables
    // it as well, unless the flag makes it copy its owner: then {0, follows, FALSE, 0} is shown
    // but disabled, and state 6 hides it while it stays enabled.
    const Case cases[] = {
        {1, nullptr, TRUE, 0, true, true},        {1, nullptr, TRUE, 1, true, false},
        {1, nullptr, TRUE, 15, true, false},      {1, nullptr, TRUE, 6, false, false},
        {0, nullptr, TRUE, 0, true, false},       {0, nullptr, TRUE, 6, false, false},
        {0, &kTextFollows, TRUE, 0, true, true},  {0, &kTextFollows, FALSE, 0, true, false},
        {0, &kTextFollows, TRUE, 6, false, true},
    };
    for (const Case& c : cases) {
        // The owner is set before the call, because a text that follows its control takes the
        // enabled state from it.
        EnableWindow(GetDlgItem(page, 1801), c.owner_enabled);
        const CtrlInfo ctrl{1801, 1, kCollateLink, CTRL_KIND_CHECK, nullptr, nullptr, 1802, kNoControl, c.flags};
        ApplyValueTextState(text, &ctrl, c.editable, c.state);
        EXPECT_EQ(shown(1802), c.shown) << c.editable << " " << c.state;
        EXPECT_EQ(enabled(1802), c.enabled) << c.editable << " " << c.state;
    }
    // Flags that keep the text, or do not make it follow, leave it as it is.
    for (const DWORD* flags : {&kKeepEnabled, &kNoDefaults}) {
        // State 0 would show a text without flags, as the read-only rows above do. Hidden
        // beforehand, it can only stay hidden if the call leaves it alone.
        ShowWindow(text, SW_HIDE);
        const CtrlInfo ctrl{1801, 1, kCollateLink, CTRL_KIND_CHECK, nullptr, nullptr, 1802, kNoControl, flags};
        ApplyValueTextState(text, &ctrl, 0, 0);
        EXPECT_FALSE(shown(1802));
    }
}

TEST_F(PagePresentation, AReadOnlySheetKeepsOnlyTheControlsOfFlagOne)
{
    // Cleared before the page opens, so that opening and activation both run on a read-only sheet.
    state->editable = 0;
    open();
    activate();
    EXPECT_TRUE(enabled(1341)) << "the shared Help button";
    EXPECT_FALSE(enabled(1090)) << "the shared Defaults button has no flags";
    EXPECT_FALSE(enabled(1801));
    // Row 1811 has a flag word and row 1801 has none; only the missing word lets the read-only
    // look disable a control here.
    EXPECT_TRUE(enabled(1811)) << "other flags leave the control alone";
    EXPECT_TRUE(enabled(1841)) << "flag 1";
    EXPECT_FALSE(enabled(1831)) << "a locked id";
    EXPECT_TRUE(shown(1831));
    EXPECT_FALSE(enabled(1802)) << "the value text of a control without flags";
    EXPECT_TRUE(enabled(1842)) << "the value text of a control that keeps it";
    EXPECT_TRUE(enabled(1815)) << "follows its control";
}

TEST_F(PagePresentation, TheSettingsWarningsAreCollectedOncePerSheet)
{
    // Nothing to say: no UIM_WARN.
    open();
    // The mark is set even though nothing was found, and it keeps later dialogs of the sheet from
    // collecting again.
    EXPECT_EQ(GetWarningsShown(state), 1);
    EXPECT_EQ(state->pending_warnings, nullptr);
    EXPECT_FALSE(warning_posted());
    // Once per sheet: the next dialog's initialisation collects nothing again.
    set_current(FUNC_JOB_TYPE, 2);
    set_current(FUNC_DM_COLLATE, 0);
    HWND second = open_page(kKindsPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(state->pending_warnings, nullptr);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 0) << "the settings were not looked at again";
}

TEST_F(PagePresentation, AnAdjustedSettingIsToldWhenTheSheetOpens)
{
    // A sample job that is not collated: the consistency pass sets the job type back and says so.
    set_current(FUNC_JOB_TYPE, 2);
    set_current(FUNC_DM_COLLATE, 0);
    open();
    EXPECT_EQ(current(FUNC_JOB_TYPE), 0);
    ASSERT_NE(state->pending_warnings, nullptr);
    int kind = -1;
    EXPECT_EQ(std::u16string(TextPairGet(state->pending_warnings, 0, &kind)),
              u"These settings were changed as well:\nJob Type: Normal\n");
    // The posted message was taken off the queue here, so it is sent by hand below to have the box
    // shown.
    ASSERT_TRUE(warning_posted());
    win32::message_box_take();
    SendMessageW(page, UIM_WARN, 0, 0);
    const auto boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Printer Settings");
    EXPECT_EQ(boxes[0].style & MB_ICONWARNING, MB_ICONWARNING);
    EXPECT_EQ(state->pending_warnings, nullptr) << "shown and freed";
    // With the list already freed, another UIM_WARN finds nothing to tell and opens no box.
    SendMessageW(page, UIM_WARN, 0, 0);
    EXPECT_TRUE(win32::message_box_take().empty());
}

}  // namespace
