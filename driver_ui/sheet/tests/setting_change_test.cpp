// Setting changes from controls: equal and enforced values, the conflict policy's table and its
// actions, the layout-kind rules, the change-in-progress flag, the page set back to its
// defaults, stepping to the next option and the page's refresh.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/model/setting_ids.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/rules/rule_reactions.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_ui/sheet/conflict_policy.h"
#include "driver_ui/sheet/edit_desc.h"
#include "driver_ui/sheet/option_states.h"
#include "driver_ui/sheet/setting_change.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/tests/recording_handlers.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/win32/message_box.h"

namespace {

using sheet_test::Recorder;
using sheet_test::record_item;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using sheet_test::kCollateLink;
using sheet_test::kJobTypeLink;
using sheet_test::kOrientationLink;
constexpr WORD kBoth = sheet_test::kBothPasses;
const CtrlLink kPoster[] = {{FUNC_POSTER_SIZE, kBoth}};
const CtrlLink kCopies[] = {{FUNC_DM_COPIES, kBoth}};
// Row 1506 can stand for either setting. The link tests switch between the two, and the reset test
// sees the source listed through it.
const CtrlLink kOrientationOrSource[] = {{FUNC_DM_ORIENTATION, kBoth}, {FUNC_DM_DEFAULT_SOURCE, kBoth}};
const CtrlLink kSource[] = {{FUNC_DM_DEFAULT_SOURCE, kBoth}};
const CtrlLink kFreeWidth[] = {{FUNC_FREE_WIDTH, kBoth}};
const CtrlLink kBrightness[] = {{FUNC_BRIGHTNESS_FIRST, kBoth}};
constexpr WORD kJobName = 1816;
const CtrlLink kJobNameLink[] = {{kJobName, kBoth}};
// Keeps row 1507 out of the reset to defaults, although its setting is also linked by row 1506.
const DWORD kNoDefaults = CTRL_FLAG_NO_DEFAULTS;

// An edit showing the copies in two decimals, converted, in the sheet's unit.
NumberFormat kTwoDecimals = {2, 1};
// The copies get an edit with two decimals only so that the lookup has something distinctive to
// find.
EditDesc kCopiesEdit = {EDIT_NUMERIC | EDIT_LENGTH_UNITS, 4, nullptr, &kTwoDecimals, 0, nullptr};
EditRef kCopiesEditRef = {&kCopiesEdit};


// The names are indexes into kCtrls, so a row added or moved there must be added or moved here at
// the same place.
enum Row {
    kRecorder, kCollateRow, kJobTypeRow, kOrientationRow, kPosterRow, kCopiesRow, kTwoLinksRow, kSourceRow,
    kFreeWidthRow, kBrightnessRow, kJobNameRow
};
// Every row answers through record_item, so a test can read which control was told what. The
// control kinds are given as plain numbers, and the rows keep the order of Row.
const CtrlInfo kCtrls[] = {
    {kNoControl, 0, nullptr, CTRL_KIND_NONE, record_item, nullptr, kNoControl, kNoControl, nullptr},
    {1501, 1, kCollateLink, 7, record_item, nullptr, kNoControl, kNoControl, nullptr},
    {1502, 1, kJobTypeLink, 5, record_item, nullptr, kNoControl, kNoControl, nullptr},
    {1503, 1, kOrientationLink, 1, record_item, nullptr, kNoControl, kNoControl, nullptr},
    {1504, 1, kPoster, 1, record_item, nullptr, kNoControl, kNoControl, nullptr},
    {1505, 1, kCopies, 4, record_item, &kCopiesEditRef, kNoControl, kNoControl, nullptr},
    {1506, 2, kOrientationOrSource, 2, record_item, nullptr, kNoControl, kNoControl, nullptr},
    {1507, 1, kSource, 1, record_item, nullptr, kNoControl, kNoControl, &kNoDefaults},
    {1508, 1, kFreeWidth, 4, record_item, nullptr, kNoControl, kNoControl, nullptr},
    {1509, 1, kBrightness, 4, record_item, nullptr, kNoControl, kNoControl, nullptr},
    {1510, 1, kJobNameLink, 4, record_item, nullptr, kNoControl, kNoControl, nullptr},
};
const CtrlTable kTable = {kCtrls, sizeof kCtrls / sizeof kCtrls[0], kTabHelpId, nullptr, nullptr, 0};
const WndInfo kPage = {1, &kTable, nullptr};

// Works on an open, activated page. Most tests store settings directly, activate the page again so
// that its control states match them, and then make one change through apply(). They look at the
// answer, the stored value, the list of changed settings and the message boxes.
class SettingChange : public sheet_test::PageFixture {
protected:
    void SetUp() override
    {
        if (!set_up_page(&kPage, sheet_test::kLayoutPage, FrameworkDialogProc<1, WINDOW_MAIN_PAGE>))
            return;
        // Activation comes before the clearing below, so that what it logs or shows is not counted
        // in the test.
        activate();
        win32::message_box_take();
        // The recorder is a single object shared by all tests, so entries and answers of an
        // earlier test would otherwise remain.
        Recorder::get().clear();
    }

    // ApplyCtrlValue of the row's current link with a number.
    int apply(Row row, LONG number, std::vector<WORD>* changed = nullptr)
    {
        auto ctx = page_context(page, 1);
        LinkState* link = CtrlCurLink(page, &kCtrls[row]);
        EXPECT_NE(link, nullptr);
        // The value goes in the type the setting is stored with.
        const WORD type = LinkGetType(link);
        // Going through ULONG keeps the upper half zero on 64-bit: -45 becomes 0xFFFFFFD3 and not
        // a value with all upper bits set. The alignment lets the cell be read as any type up to
        // eight bytes.
        alignas(8) ULONG_PTR value = static_cast<ULONG_PTR>(static_cast<ULONG>(number));
        // The callee allocates the list and ends it with a zero id; the caller frees it. It stays
        // null unless a change was made, and free accepts null.
        WORD* made = nullptr;
        const int answer = ApplyCtrlValue(ctx.get(), &kCtrls[row], link, type, &value, &made);
        if (changed != nullptr)
            changed->clear();
        for (const WORD* id = made; id != nullptr && *id != 0; ++id)
            if (changed != nullptr)
                changed->push_back(*id);
        if (answer != CHANGE_MADE) {
            EXPECT_EQ(made, nullptr) << "a list only with a change";
        }
        std::free(made);
        return answer;
    }
    // Gives the rules' record for one option, found by the option's value. Tests put a marker in
    // it to see whether the rules have evaluated that option.
    ChangeList* option_record(WORD func_id, LONG value)
    {
        const LONG index = FindOptionIndex(CtxFindOptionList(page_context(page, 1).get(), func_id), &value, 3);
        return GetOptionState(page, func_id, index);
    }
};

TEST(ConflictPolicy, TheTableGivesEachChangeItsFlagWord)
{
    struct Case {
        WORD func_id;
        bool with_value;
        WORD word;
    };
    // The word can depend on whether a value comes with the change: 295 gives 0x84 with one and
    // 0x1 without. That is why some ids appear twice.
    const Case cases[] = {
        {11, true, 0xC},     {1864, true, 0x8},   {263, false, 0x8},    {36865, true, 0x10}, {296, true, 0x44},
        {296, false, 0x24},  {321, true, 0x64},   {262, true, 0x44},    {8, true, 0x64},     {295, false, 0x1},
        {295, true, 0x84},   {7, true, 0x84},     {7, false, 0x1},      {1333, true, 0x24},
        {18, true, 0x4},     // not in the table: flags 4 and value flags 2
        {18, false, 0x4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EffectivePolicyFlags(c.func_id, c.with_value), c.word) << c.func_id << " " << c.with_value;
}

TEST_F(SettingChange, TheValueItHasAnswersEqualAndRunsNoRule)
{
    const LONG collate = current(FUNC_DM_COLLATE);
    ChangeList* record = option_record(FUNC_DM_COLLATE, collate);
    ASSERT_NE(record, nullptr);
    // 77 is a marker. An evaluation would overwrite it, so finding it again shows that the equal
    // value was noticed before the rules were asked.
    record->outcome = 77;
    EXPECT_EQ(apply(kCollateRow, collate), CHANGE_EQUAL);
    EXPECT_EQ(record->outcome, 77) << "no rule ran";
    EXPECT_THAT(win32::message_box_take(), IsEmpty());
}

TEST_F(SettingChange, AnEnforcedSettingIsLeftAloneWithoutAMessage)
{
    enforce(FUNC_DM_COLLATE);
    const LONG collate = current(FUNC_DM_COLLATE);
    // The opposite of the stored value is asked for, so the answer cannot come from the check for
    // an equal value.
    EXPECT_EQ(apply(kCollateRow, collate ? 0 : 1), CHANGE_LEFT);
    EXPECT_EQ(current(FUNC_DM_COLLATE), collate);
    EXPECT_THAT(win32::message_box_take(), IsEmpty());
}

TEST_F(SettingChange, ARefusedOrEqualChangeNeverBlocksTheNext)
{
    enforce(FUNC_DM_COLLATE);
    EXPECT_EQ(apply(kCollateRow, 0), CHANGE_LEFT);
    // The busy mark has to be down again on every way out, including refusals. Left up, it would
    // make each later change answer CHANGE_LEFT, as the end of this test shows.
    EXPECT_EQ(state->change_busy, 0);
    // With the policy lifted, the same control is tried again on the same sheet, so a mark left
    // over from the refusal would show.
    stop_enforcing();
    EXPECT_EQ(apply(kCollateRow, current(FUNC_DM_COLLATE)), CHANGE_EQUAL);
    EXPECT_EQ(state->change_busy, 0);
    std::vector<WORD> changed;
    EXPECT_EQ(apply(kCollateRow, 0, &changed), CHANGE_MADE) << "the next change is made";
    EXPECT_EQ(current(FUNC_DM_COLLATE), 0);
    EXPECT_THAT(changed, ElementsAre(FUNC_DM_COLLATE));
    // While a change is being confirmed, another one is left alone.
    state->change_busy = 1;
    EXPECT_EQ(apply(kCollateRow, 1), CHANGE_LEFT);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 0);
}

TEST_F(SettingChange, AnUnlistedSettingGoesThroughTheRulesOwnReaction)
{
    // Job type is not in the table: the rules' reaction makes the change and what its rule
    // ("Sample jobs are collated.") assigns, and shows the rule's note of the assignment.
    set_current(FUNC_DM_COLLATE, 0);
    activate();
    // The note is a box that waits for an answer, so the answer is scripted before the change.
    win32::message_box_script({IDOK});
    std::vector<WORD> changed;
    EXPECT_EQ(apply(kJobTypeRow, 2, &changed), CHANGE_MADE);
    EXPECT_EQ(current(FUNC_JOB_TYPE), 2);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 1) << "sample jobs are collated";
    // The setting that was asked for comes first, and what the rule assigned follows it.
    EXPECT_THAT(changed, ElementsAre(FUNC_JOB_TYPE, FUNC_DM_COLLATE));
    const auto boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"These settings were changed as well:\nCollate: On\n");
    EXPECT_EQ(boxes[0].caption, u"Printer Settings");
}

TEST_F(SettingChange, OrientationAndPagesPerSheetRunTheLayoutKindRules)
{
    // Without a value the policy has nothing to do.
    WORD* changed = nullptr;
    ChangeList* change = rule_CreateChangeList();
    for (WORD func_id : {FUNC_DM_ORIENTATION, FUNC_PAGES_PER_SHEET}) {
        // A null value is not an error: the answer is POLICY_UNCHANGED and no list is allocated.
        EXPECT_EQ(CheckConflictPolicy(page, printer, EDIT_SEARCH_CURRENT, context, record->current.devmode,
                                      record->current.settings, func_id, 2, nullptr, &changed, change),
                  POLICY_UNCHANGED)
            << func_id;
        EXPECT_EQ(changed, nullptr);
    }
    // The change list belongs to whoever created it, whatever the policy answered.
    rule_FreeChangeList(change);

    // Portrait on one page per sheet is the link's first state; landscape its second.
    set_current(FUNC_DM_ORIENTATION, 1);
    set_current(FUNC_PAGES_PER_SHEET, 1);
    // The settings are stored directly, past the rules, to give both steps a known start. The
    // activation below brings the control states in line with them.
    set_current(FUNC_LAYOUT_KIND_SHOWN, 1);
    set_current(FUNC_STAPLE_SHOWN, 0x0101);
    set_current(FUNC_PUNCH_SHOWN, 0x0101);
    activate();
    // One change of orientation sets three more values: layout kind 5, staple 5 and punch 3.
    EXPECT_EQ(apply(kOrientationRow, 2), CHANGE_MADE);
    EXPECT_EQ(current(FUNC_LAYOUT_KIND), 5);
    EXPECT_EQ(current(FUNC_STAPLE), 5);
    EXPECT_EQ(current(FUNC_PUNCH), 3);
    // The stored values have moved on, so the page is activated again before the step back; the
    // link's states then match landscape.
    activate();
    // The way back has results of its own, 6, 3 and 2, so it is checked separately.
    EXPECT_EQ(apply(kOrientationRow, 1), CHANGE_MADE);
    EXPECT_EQ(current(FUNC_LAYOUT_KIND), 6);
    EXPECT_EQ(current(FUNC_STAPLE), 3);
    EXPECT_EQ(current(FUNC_PUNCH), 2);
}

TEST_F(SettingChange, APosterSizeIsAskedAboutWithThePostersConflicts)
{
    // A poster at 25 per cent leaves paper unused: after the rules' reaction, the poster's own
    // question decides.
    set_current(FUNC_SPECIAL_LAYOUT, 1);
    set_current(FUNC_MANUAL_ZOOM, 1);
    set_current(FUNC_ZOOM_PERCENT, 25);
    set_current(FUNC_OUTPUT_PAPER, 267);
    activate();
    const LONG before = current(FUNC_POSTER_SIZE);
    // If the poster already had this size, the change would answer equal and no question would
    // come.
    ASSERT_NE(before, 0x0303);
    // Cancel must leave the setting as it was, and the answer is the same as for any other change
    // not made.
    win32::message_box_script({IDCANCEL});
    EXPECT_EQ(apply(kPosterRow, 0x0303), CHANGE_LEFT);
    EXPECT_EQ(current(FUNC_POSTER_SIZE), before);
    auto boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"leaves paper unused"), std::u16string::npos) << std::string(boxes[0].text.begin(), boxes[0].text.end());
    // The refused attempt left nothing behind: the same change asks its one question again, and OK
    // lets it through.
    win32::message_box_script({IDOK});
    EXPECT_EQ(apply(kPosterRow, 0x0303), CHANGE_MADE);
    EXPECT_EQ(current(FUNC_POSTER_SIZE), 0x0303);
    EXPECT_EQ(win32::message_box_take().size(), 1u);
}

TEST_F(SettingChange, AValueOutsideItsRangeIsRefusedWithAWarning)
{
    // The stamp's height has no edit on the tab: its fixed range decides.
    ChangeList* change = rule_CreateChangeList();
    // 900 lies above the upper limit of 600, so the check stops the change before anything is
    // stored and names both limits in the box.
    LONG height = 900;
    WORD* changed = nullptr;
    EXPECT_EQ(CheckConflictPolicy(page, printer, EDIT_SEARCH_CURRENT, context, record->current.devmode,
                                  record->current.settings, FUNC_STAMP_HEIGHT, 10, &height, &changed, change),
              POLICY_UNCHANGED);
    EXPECT_EQ(changed, nullptr);
    auto boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Value must be between 7 and 600.");
    EXPECT_EQ(boxes[0].style & MB_ICONWARNING, MB_ICONWARNING);
    // 120 lies between 7 and 600. The same change list serves again after the refusal.
    height = 120;
    EXPECT_EQ(CheckConflictPolicy(page, printer, EDIT_SEARCH_CURRENT, context, record->current.devmode,
                                  record->current.settings, FUNC_STAMP_HEIGHT, 10, &height, &changed, change),
              POLICY_CHANGED)
        << "inside the range: made without a question";
    // Fatal, because the lines below read through the pointer.
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed[0], FUNC_STAMP_HEIGHT);
    // A zero ends the list: one changed setting takes two entries.
    EXPECT_EQ(changed[1], 0);
    std::free(changed);
    EXPECT_EQ(current(FUNC_STAMP_HEIGHT), 120);
    EXPECT_THAT(win32::message_box_take(), IsEmpty());
    rule_FreeChangeList(change);
}

TEST_F(SettingChange, TypedFreeValuesReachTheSettingsWithinTheirRanges)
{
    // A free value is no option of its list: the setting's own change record takes it.
    struct Case {
        Row row;
        LONG value;
        int answer;
        LONG stored;
        bool warned;
    } cases[] = {
        {kFreeWidthRow, 2500, CHANGE_MADE, 2500, false},
        {kFreeWidthRow, 900, CHANGE_MADE, 900, false},
        {kFreeWidthRow, 2971, CHANGE_LEFT, 900, true},
        {kBrightnessRow, 2, CHANGE_MADE, 2, false},  // once a list's third option
        {kBrightnessRow, -45, CHANGE_MADE, -45, false},
        {kBrightnessRow, 101, CHANGE_LEFT, -45, true},
    };
    for (const Case& c : cases) {
        // Each of these rows has a single link, so the first one names the setting that is
        // changed.
        const WORD func_id = kCtrls[c.row].links[0].func_id;
        std::vector<WORD> changed;
        EXPECT_EQ(apply(c.row, c.value, &changed), c.answer) << func_id << " " << c.value;
        // The cast reads the low 16 bits as a signed number. -45 is 0xFFD3 there, which would be
        // 65491 if it were taken as unsigned.
        EXPECT_EQ(static_cast<SHORT>(current(func_id)), c.stored) << func_id << " " << c.value;
        if (c.answer == CHANGE_MADE) {
            EXPECT_THAT(changed, ElementsAre(func_id));
        }
        EXPECT_EQ(win32::message_box_take().size(), c.warned ? 1u : 0u) << func_id << " " << c.value;
        // The next case starts from what this one stored, so the page's states are brought up to
        // date in between.
        activate();
    }

    // A text: the typed name itself is stored, whatever the model's default option holds.
    auto ctx = page_context(page, 1);
    LinkState* link = CtrlCurLink(page, &kCtrls[kJobNameRow]);
    ASSERT_NE(link, nullptr);
    const char16_t name[] = u"Quarterly report";
    // For a text the cell holds the address of the characters, not the characters themselves, so
    // the name must stay alive during the call.
    alignas(8) ULONG_PTR cell = reinterpret_cast<ULONG_PTR>(name);
    WORD* made = nullptr;
    ASSERT_EQ(ApplyCtrlValue(ctx.get(), &kCtrls[kJobNameRow], link, LinkGetType(link), &cell, &made), CHANGE_MADE);
    std::free(made);
    EXPECT_EQ(dm_TextOf(kJobName, record->current.devmode, record->current.settings), name);
    EXPECT_THAT(win32::message_box_take(), IsEmpty());
}

TEST_F(SettingChange, NoMoreStampsIsToldInItsOwnBox)
{
    const RuleContext rules{context, record->current.devmode, record->current.settings};
    LONG value = 1;
    const SettingValueRef stamp{36865, 3, &value};
    ChangeList* change = rule_CreateChangeList();
    // The action only informs: whatever the box returns, the answer is that the change stops here.
    EXPECT_EQ(AskPolicyAction(page, printer, &rules, &stamp, change, RULE_ACTION_STAMP_LIMIT, nullptr, nullptr),
              RULE_STOPPED);
    rule_FreeChangeList(change);
    auto boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"No more stamps can be added.");
    EXPECT_EQ(boxes[0].caption, u"Printer Settings");
    // A missing page is reported as an error of its own and not as a stop. Neither a box nor a
    // change list is needed for that.
    EXPECT_EQ(AskPolicyAction(nullptr, printer, &rules, &stamp, nullptr, RULE_ACTION_STAMP_LIMIT, nullptr, nullptr),
              POLICY_ERROR)
        << "no sheet to show it on";
}

TEST_F(SettingChange, TheEditOfTheActiveTabTellsTheRangeCheckItsDecimals)
{
    LONG decimals = -1;
    WORD display = 0;
    // Both results come from the row's edit description: two decimals from its number format, and
    // a display word that adds up the unit and the conversion.
    EXPECT_EQ(FindEditForSetting(page, EDIT_SEARCH_CURRENT, FUNC_DM_COPIES, &decimals, &display), 1);
    EXPECT_EQ(decimals, 2);
    EXPECT_EQ(display, EDIT_SHOWN_IN_UNIT + EDIT_SHOWN_CONVERTED);
    EXPECT_EQ(FindEditForSetting(page, EDIT_SEARCH_ANY, FUNC_DM_COLLATE, &decimals, &display), 0)
        << "collate has no edit";
    // The lookup before left 2 here. A setting without an edit resets both outputs, so a caller
    // never goes on with old figures.
    EXPECT_EQ(decimals, 0);
    EXPECT_EQ(display, EDIT_NONE);
    // The page belongs to tab 1. With tab 2 active its edit is no longer found, even by a search
    // for any kind.
    state->active_tab = 2;
    EXPECT_EQ(FindEditForSetting(page, EDIT_SEARCH_ANY, FUNC_DM_COPIES, &decimals, &display), 0)
        << "only the active tab's edits count";
}

TEST_F(SettingChange, APageIsSetBackToItsDefaults)
{
    // Read before anything is changed, so these are the values the sheet opened with.
    const LONG collate_default = current(FUNC_DM_COLLATE);
    const LONG source_before = current(FUNC_DM_DEFAULT_SOURCE);
    // The opposite of the default, so the reset has something to undo for collate.
    set_current(FUNC_DM_COLLATE, collate_default ? 0 : 1);
    set_current(FUNC_DM_COPIES, 7);
    set_current(FUNC_JOB_TYPE, 3);
    auto ctx = page_context(page, 1);
    int count = -1;
    WORD* list = nullptr;
    ASSERT_EQ(ResetPageToDefaults(ctx.get(), record->current.devmode, record->current.settings, &count, &list), 1);
    // The count leaves out the terminator: the list has count ids and one more entry, the zero
    // checked below. It is copied here so that it can be freed before the comparisons.
    std::vector<WORD> set(list, list + count);
    EXPECT_EQ(list[count], 0);
    std::free(list);
    EXPECT_THAT(set, ::testing::IsSupersetOf({FUNC_DM_COLLATE, FUNC_DM_COPIES, FUNC_JOB_TYPE}));
    // The source is linked by rows 1506 and 1507. The flag keeps 1507 out, so the setting is
    // listed once and not twice.
    EXPECT_THAT(set, ::testing::Contains(FUNC_DM_DEFAULT_SOURCE).Times(1)) << "the row left out of defaults";
    EXPECT_EQ(current(FUNC_DM_COLLATE), collate_default);
    EXPECT_EQ(current(FUNC_DM_COPIES), 1);
    EXPECT_EQ(current(FUNC_JOB_TYPE), 0) << "the model's default job type";
    EXPECT_EQ(current(FUNC_DM_DEFAULT_SOURCE), source_before);
}

TEST_F(SettingChange, ALinkClickStepsToTheNextAvailableOption)
{
    set_current(FUNC_DM_ORIENTATION, 1);
    activate();
    // The other option is not available: nothing to step to.
    const LONG landscape = 2;
    // Availability is set by position in the option list, so the index of landscape is looked up
    // from its value first.
    const LONG index = FindOptionIndex(GetCtrlCurOptionList(page, &kCtrls[kTwoLinksRow]), &landscape, 2);
    ASSERT_EQ(SetOptionAvailability(page, FUNC_DM_ORIENTATION, index, STATE_DISABLED), 1);
    auto ctx = page_context(page, 1, UIM_LINKCLICK);
    // The answer 1 does not mean that something changed. The unchanged setting and the refresh
    // mark, still 0, show that there was nowhere to go.
    EXPECT_EQ(CycleCtrlOption(ctx.get(), UIM_LINKCLICK, 1506, 0, &kCtrls[kTwoLinksRow]), 1);
    EXPECT_EQ(current(FUNC_DM_ORIENTATION), 1);
    EXPECT_EQ(MsgCtxGetRefresh(ctx.get()), 0);
    // Available again: one step, with the page's refresh asked for.
    ASSERT_EQ(SetOptionAvailability(page, FUNC_DM_ORIENTATION, index, STATE_AVAILABLE), 1);
    EXPECT_EQ(CycleCtrlOption(ctx.get(), UIM_LINKCLICK, 1506, 0, &kCtrls[kTwoLinksRow]), 1);
    EXPECT_EQ(current(FUNC_DM_ORIENTATION), 2);
    // The step only asks for the refresh and notes the changed setting in the context; the dialog
    // does the refresh, as the last part of the test shows.
    EXPECT_EQ(MsgCtxGetRefresh(ctx.get()), 1);
    EXPECT_TRUE(MsgCtxIsChanged(ctx.get(), FUNC_DM_ORIENTATION));
    // Through the dialog: the page is refreshed after the step, every control told the changes.
    activate();
    Recorder::get().clear();
    SendMessageW(page, UIM_LINKCLICK, 1506, 0);
    EXPECT_EQ(current(FUNC_DM_ORIENTATION), 1);
    // The recorder writes a message it has no name for by its number, after the tab and the
    // control id.
    EXPECT_THAT(Recorder::get().log, ::testing::Contains("1:1506 message 2524"));
}

TEST_F(SettingChange, EveryOptionOfAListIsEvaluatedByTheRules)
{
    // Secure print is the option of job type whose rule fires while collate is off.
    set_current(FUNC_DM_COLLATE, 0);
    activate();
    ChangeList* normal = option_record(FUNC_JOB_TYPE, 1);
    ChangeList* secure = option_record(FUNC_JOB_TYPE, 2);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(secure, nullptr);
    // Both records get the marker, so the test sees that option 1 was evaluated too, although no
    // rule fires for it and its outcome becomes 0.
    normal->outcome = secure->outcome = 77;
    auto ctx = page_context(page, 1);
    ASSERT_EQ(EvalOptionStates(ctx.get(), &kCtrls[kJobTypeRow]), 1);
    EXPECT_EQ(normal->outcome, 0);
    // Evaluating an option only fills in its record: nothing is chosen here, and the note is kept
    // as the outcome instead of being shown.
    EXPECT_EQ(secure->outcome, RULE_GO_AHEAD) << "the rule's note";
    EXPECT_EQ(secure->count1, 1);
    EXPECT_EQ(EvalOptionStates(ctx.get(), nullptr), 0);
}

TEST_F(SettingChange, AControlsLinkFollowsAnother)
{
    auto ctx = page_context(page, 1);
    // Starts from orientation, the first link, so that the move to the source is a visible change.
    ASSERT_EQ(SetCtrlCurLink(page, &kCtrls[kTwoLinksRow], 0), 1);
    // Control 1507 stands for the source, which is the second link of 1506, so that link becomes
    // the current one.
    EXPECT_EQ(SelectLinkByCtrl(page, ctx.get(), &kCtrls[kTwoLinksRow], 1, 1507), 1);
    EXPECT_EQ(GetCtrlCurFuncId(page, &kCtrls[kTwoLinksRow]), FUNC_DM_DEFAULT_SOURCE);
    EXPECT_EQ(SelectLinkByCtrl(page, ctx.get(), &kCtrls[kTwoLinksRow], 1, 1501), 0) << "collate is not a link";
    EXPECT_EQ(SelectLinkByCtrl(page, ctx.get(), &kCtrls[kTwoLinksRow], 1, 4242), 0) << "no such control";
    // Neither failed call moved the selection: it is still the link chosen by the first one.
    EXPECT_EQ(GetCtrlCurFuncId(page, &kCtrls[kTwoLinksRow]), FUNC_DM_DEFAULT_SOURCE);
}

}  // namespace
