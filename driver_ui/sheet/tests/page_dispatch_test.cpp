// The dispatcher and the page life cycle: the message map and slot tables, control messages
// routed to their items, broadcasts, activation with the rules' states, leaving, and an apply
// over several pages that does the sheet's work once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_core/settings/dm_option_list.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/page_life_cycle.h"
#include "driver_ui/sheet/setting_ids.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_windows.h"
#include "driver_ui/sheet/slot_handlers.h"
#include "driver_ui/sheet/tests/recording_handlers.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/ui/common_controls.h"

namespace {

using sheet_test::Recorder;
using sheet_test::record_item;
using ::testing::ElementsAre;

// A page's own handler for a slot. Its 42 is not an answer expected from any default here, so the
// result shows that this function was the one called.
LONG_PTR my_apply(HWND, UINT, WPARAM, LPARAM, int, SlotArgs*)
{
    return 42;
}

TEST(MsgDispatch, TheMessageMapAndTheSlotTables)
{
    struct Case {
        const char* what;
        UINT message;
        UINT code;
        SHORT type;
        int found;
        int slot;
        SlotHandler handler;
    };
    // The window type takes part in the lookup as well as the message: WM_COMMAND leads to
    // OnPageCommand on a main page and to OnCtrlMessage in a sub-dialog, both in slot 0. A row can
    // be found without having a default, as for TCN_SELCHANGE; found is then 1 and the handler
    // null.
    const Case cases[] = {
        {"a notification without a row", WM_NOTIFY, PSN_QUERYCANCEL, WINDOW_MAIN_PAGE, 0, -1, nullptr},
        {"apply", WM_NOTIFY, PSN_APPLY, WINDOW_MAIN_PAGE, 1, 5, OnPageApply},
        {"the tab control's change has no default", WM_NOTIFY, TCN_SELCHANGE, WINDOW_MAIN_PAGE, 1, 7, nullptr},
        {"finish", WM_NOTIFY, PSN_WIZFINISH, WINDOW_NESTED_PAGE, 1, 8, FilterWizFinish},
        {"a main page's command", WM_COMMAND, 0, WINDOW_MAIN_PAGE, 1, 0, OnPageCommand},
        {"a sub-dialog's command", WM_COMMAND, 0, WINDOW_SUB_DIALOG, 1, 0, OnCtrlMessage},
        {"a sub-dialog starts active", WM_INITDIALOG, 0, WINDOW_SUB_DIALOG, 1, 1, OnSubDialogInitActivate},
        {"a nested page starts", WM_INITDIALOG, 0, WINDOW_NESTED_PAGE, 1, 1, OnSubDialogInit},
        {"a main page's end", WM_DESTROY, 0, WINDOW_MAIN_PAGE, 1, 21, OnPageDestroy},
        {"a nested page's end", WM_DESTROY, 0, WINDOW_NESTED_PAGE, 1, 21, nullptr},
        {"the last row", WM_CTLCOLORLISTBOX, 0, WINDOW_MAIN_PAGE, 1, 30, OnCtlColor},
        {"a message without a row", WM_TIMER, 0, WINDOW_MAIN_PAGE, 0, -1, nullptr},
        {"another window type", WM_COMMAND, 0, 2, 0, -1, nullptr},
    };
    for (const Case& c : cases) {
        // For WM_NOTIFY the code in the header picks the row. The other messages pass the same
        // header with code 0.
        NMHDR header{nullptr, 0, c.code};
        // Handler and slot start from values that no row expects, so the lookup must really have
        // written them. A message without a row has to turn 99 into -1.
        SlotHandler handler = my_apply;
        int slot = 99;
        EXPECT_EQ(LookupMsgHandler(c.message, 0, reinterpret_cast<LPARAM>(&header), c.type, &handler, &slot), c.found)
            << c.what;
        EXPECT_EQ(slot, c.slot) << c.what;
        if (c.found) {
            EXPECT_EQ(handler, c.handler) << c.what;
        }
    }
    // WM_NOTIFY with a zero lParam has no code to look up. The call must end before it reads the
    // header, and it also has to accept null output pointers.
    EXPECT_EQ(LookupMsgHandler(WM_NOTIFY, 0, 0, WINDOW_MAIN_PAGE, nullptr, nullptr), 0) << "no header";

    // An override belongs to one slot and replaces the default only when that slot is the
    // message's own: 4 against 5 changes nothing yet still answers 1, and 5 against 5 puts
    // my_apply in. Slot 31, one past the table's last row at 30, is refused with 0, as is a null
    // place for the handler.
    SlotHandler handler = OnPageApply;
    EXPECT_EQ(OverrideSlotHandler(my_apply, 4, &handler, 5), 1);
    EXPECT_EQ(handler, OnPageApply) << "another slot keeps the default";
    EXPECT_EQ(SelectSlotHandler(my_apply, 5, &handler, 5), 1);
    EXPECT_EQ(handler, my_apply);
    EXPECT_EQ(OverrideSlotHandler(my_apply, 31, &handler, 5), 0);
    EXPECT_EQ(OverrideSlotHandler(my_apply, 5, nullptr, 5), 0);
    // Without a handler the call answers 0, which reads as not handled; with one, the handler's
    // own answer comes back unchanged.
    EXPECT_EQ(CallPageHandler(nullptr, WM_COMMAND, 0, 0, 1, WINDOW_MAIN_PAGE, nullptr), 0);
    EXPECT_EQ(CallPageHandler(nullptr, WM_COMMAND, 0, 0, 1, WINDOW_MAIN_PAGE, my_apply), 42);
}

// Three items with different answers, so the result of a broadcast tells which item it was taken
// from.
LONG_PTR answer_5(MsgContext*, UINT, WPARAM, LPARAM, const CtrlInfo*, void*)
{
    return 5;
}
LONG_PTR answer_7(MsgContext*, UINT, WPARAM, LPARAM, const CtrlInfo*, void*)
{
    return 7;
}
LONG_PTR answer_9(MsgContext*, UINT, WPARAM, LPARAM, const CtrlInfo*, void*)
{
    return 9;
}

TEST(MsgDispatch, BroadcastsTakeTheLastDifferentAnswerAndValidationTheFirst)
{
    // The order of the records decides the results: recorder, 5, nothing, 7, 9. The third has
    // neither a handler nor a served kind and has to be passed over without ending the broadcast.
    const CtrlInfo ctrls[] = {
        {1, 0, nullptr, 7, record_item, nullptr, kNoControl, kNoControl, nullptr},
        {2, 0, nullptr, 7, answer_5, nullptr, kNoControl, kNoControl, nullptr},
        {3, 0, nullptr, CTRL_KIND_NONE, nullptr, nullptr, kNoControl, kNoControl, nullptr},  // nothing serves it
        {4, 0, nullptr, 7, answer_7, nullptr, kNoControl, kNoControl, nullptr},
        {kNoControl, 0, nullptr, CTRL_KIND_NONE, answer_9, nullptr, kNoControl, kNoControl, nullptr},
    };
    MsgContext context{};
    Recorder::get().clear();
    // With 0 as the initial answer, each different answer replaces the one before: 5, then 7, then
    // 9 from the last record.
    EXPECT_EQ(BroadcastToCtrls(&context, UIM_RESTORE, 0, 0, ctrls, 5, 0), 9) << "the control-less record takes part";
    EXPECT_EQ(context.message, UIM_RESTORE);
    // Validation stops at the first item that objects, so the 5 stands and the items behind it are
    // not asked.
    EXPECT_EQ(BroadcastToCtrls(&context, UIM_VALIDATE, 0, 0, ctrls, 5, 0), 5);
    // The last record's 9 equals the initial answer and so does not count as a different one; the
    // 7 before it remains.
    EXPECT_EQ(BroadcastToCtrls(&context, UIM_RESTORE, 0, 0, ctrls, 5, 9), 7) << "9 is the initial answer here";
    // An entry reads tab, control and message. The tab is 0 here because the context was zeroed.
    // The recorder comes first in the table, so it sees all three broadcasts, the validation
    // included.
    EXPECT_THAT(Recorder::get().log, ElementsAre("0:1 restore", "0:1 validate", "0:1 restore"));
}

// Page tables of the tests: a control-less recorder and the controls of the layout page.
const CtrlLink kDuplexLink[] = {{FUNC_DM_DUPLEX, LINK_PASS_ACTIVATE | LINK_PASS_REFRESH}};
// The flags are 0, so this link joins neither the activation pass nor the refresh pass. The
// activation test relies on that to show a state that stays untouched.
const CtrlLink kCollateLink[] = {{FUNC_DM_COLLATE, 0}};
// The control-less record has no links and appears in the log as -3, ahead of the two controls
// because the log follows the table's order.
const CtrlInfo kLayoutCtrls[] = {
    {kNoControl, 0, nullptr, CTRL_KIND_NONE, record_item, nullptr, kNoControl, kNoControl, nullptr},
    {1501, 1, kCollateLink, 7, record_item, nullptr, kNoControl, kNoControl, nullptr},
    {1503, 1, kDuplexLink, 7, record_item, nullptr, kNoControl, kNoControl, nullptr},
};
// Shared by the second and third pages; the tab number in the log keeps their entries apart.
const CtrlInfo kRecorderOnly[] = {
    {kNoControl, 0, nullptr, CTRL_KIND_NONE, record_item, nullptr, kNoControl, kNoControl, nullptr},
};
const CtrlTable kLayoutTable = {kLayoutCtrls, 3, kTabHelpId, nullptr, nullptr, 0};
const CtrlTable kRecorderTable = {kRecorderOnly, 1, kTabHelpId, nullptr, nullptr, 0};
const WndInfo kLayout = {1, &kLayoutTable, nullptr};
const WndInfo kSecond = {2, &kRecorderTable, nullptr};
const WndInfo kThird = {3, &kRecorderTable, nullptr};

class PageDispatch : public sheet_test::SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the pages are registered.
        if (HasFatalFailure())
            return;
        // The recorder is one object for all tests, and entries of an earlier test would break the
        // exact log comparisons.
        Recorder::get().clear();
        use_pages({&kLayout, &kSecond, &kThird});
    }
    // A failed open is reported but does not end the test, since ASSERT cannot be used in a
    // function that returns a value; the caller then gets null.
    HWND layout_page()
    {
        HWND page = open_page(sheet_test::kLayoutPage, FrameworkDialogProc<1, WINDOW_MAIN_PAGE>);
        EXPECT_NE(page, nullptr);
        return page;
    }
    // The state code of duplex's option of the value, as the last activation left it.
    SHORT duplex_option_state(HWND page, LONG value)
    {
        const OptionList* list = GetCtrlOptionList(page, &kLayoutCtrls[2], 0);
        // States are kept by option index, not by value, so the value is first looked up in the
        // list linked to the duplex control. The 2 stands where other calls pass the link's
        // value_type.
        const LONG index = FindOptionIndex(list, &value, 2);
        SHORT code = -1;
        EXPECT_GE(index, 0) << value;
        EXPECT_EQ(GetOptionAvailability(page, FUNC_DM_DUPLEX, index, &code, nullptr), 1);
        return code;
    }
};

TEST_F(PageDispatch, InitialisationMakesStatesTipsAndTheCaption)
{
    // Has to come before the page is opened: initialisation takes the pending setting for the
    // caption and sets it back to 0.
    SetPendingCaptionId(state, FUNC_DM_DUPLEX);
    HWND page = layout_page();
    EXPECT_EQ(GetPageData(page), record);
    EXPECT_EQ(record->sheet_window, sheet_window) << "the first page's parent is the sheet";
    WCHAR caption[64] = {};
    GetWindowTextW(page, caption, 64);
    EXPECT_EQ(std::u16string(caption), u"2-sided Printing") << "the pending caption setting's name";
    EXPECT_EQ(GetPendingCaptionId(state), 0);
    HWND tip = GetSheetWindow(state, WINDOW_MAIN_PAGE);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 256);
    EXPECT_NE(FindCtrlState(page, &kLayoutCtrls[2]), nullptr);
    EXPECT_EQ(FindCtrlState(page, &kLayoutCtrls[0]), nullptr) << "a record without links has no state";
    EXPECT_THAT(Recorder::get().log, ElementsAre("1:-3 init", "1:1501 init", "1:1503 init"));
    // Starts as the mark for no table, so the 1 must have been written by the page through lParam.
    int tab = kNoCtrlTable;
    SendMessageW(page, UIM_GETTABID, 0, reinterpret_cast<LPARAM>(&tab));
    EXPECT_EQ(tab, 1);
    MEASUREITEMSTRUCT measure{};
    SendMessageW(page, WM_MEASUREITEM, 1503, reinterpret_cast<LPARAM>(&measure));
    EXPECT_EQ(measure.itemHeight, 15u) << "15 pixels at 96 dots per inch";
}

TEST_F(PageDispatch, ActivationReadsTheLinksAndEvaluatesTheRules)
{
    HWND page = layout_page();
    // A 2-sided value with the unit absent is the combination that the rules reject, and it is
    // stored before the activation that evaluates them.
    set_current(FUNC_DM_DUPLEX, 2);
    set_current(FUNC_OPTION_DUPLEX_UNIT, 0);
    EXPECT_EQ(notify(page, PSN_SETACTIVE), 0);
    EXPECT_EQ(state->active_tab, 1);
    LinkState* link = CtrlCurLink(page, &kLayoutCtrls[2]);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(ValueAsLong(link->value, link->value_type), 2) << "the value was read";
    // The control's current index has to match a fresh search for the value just read; a stale
    // index would point at another option.
    EXPECT_EQ(GetCtrlCurOptionIndex(page, &kLayoutCtrls[2]),
              FindOptionIndex(GetCtrlOptionList(page, &kLayoutCtrls[2], 0), link->value, link->value_type));
    // Kept in a variable because the next activation overwrites the states. The check further down
    // compares this earlier result with the one that has the unit.
    const SHORT without_unit = duplex_option_state(page, 2);
    SHORT whole = -1;
    ASSERT_EQ(GetSettingAvailability(page, FUNC_DM_DUPLEX, &whole, nullptr), 1);
    EXPECT_EQ(whole, STATE_DISABLED) << "2-sided without its unit";

    set_current(FUNC_OPTION_DUPLEX_UNIT, 1);
    // Changing the unit's setting alone does not touch the states read here; the page is activated
    // again to evaluate the rules with the new value.
    EXPECT_EQ(notify(page, PSN_SETACTIVE), 0);
    EXPECT_EQ(without_unit, STATE_DISABLED);
    EXPECT_EQ(duplex_option_state(page, 2), STATE_AVAILABLE) << "with the duplex unit";
    EXPECT_EQ(duplex_option_state(page, 1), STATE_AVAILABLE);
    ASSERT_EQ(GetSettingAvailability(page, FUNC_DM_DUPLEX, &whole, nullptr), 1);
    EXPECT_EQ(whole, STATE_AVAILABLE);

    // Collate's link is not evaluated at activation: its record stays as it was made.
    SHORT collate = -1;
    // The call answers 1, so the record exists, and the code goes from -1 to 0, so it was read.
    // That 0 is the value the record was made with, as the link's flags are 0.
    ASSERT_EQ(GetOptionAvailability(page, FUNC_DM_COLLATE, 0, &collate, nullptr), 1);
    EXPECT_EQ(collate, 0);
    EXPECT_THAT(Recorder::get().log, ::testing::Contains("1:1503 setactive"));
}

TEST_F(PageDispatch, APageThatRefusesToBeLeftIsActivatedAgainKeepingItsUnit)
{
    HWND page = layout_page();
    notify(page, PSN_SETACTIVE);
    Recorder::get().clear();
    // The two values differ on purpose. An ordinary activation copies the locale's 0 over the
    // unit, so a unit still at 1 proves that the re-activation went another way.
    state->locale_measure = 0;
    state->unit = 1;
    // Makes the control-less record answer 1 to the leaving message, which is enough for the whole
    // page to refuse.
    Recorder::get().answers[{kNoControl, "killactive"}] = 1;
    EXPECT_EQ(notify(page, PSN_KILLACTIVE), 1) << "the page keeps the sheet on it";
    EXPECT_EQ(state->unit, 1) << "a re-activation keeps the unit the user chose";
    EXPECT_EQ(Recorder::get().log[0], "1:-3 killactive");
    // This setactive comes from inside the refused PSN_KILLACTIVE; the test has sent no activation
    // since the log was cleared.
    EXPECT_THAT(Recorder::get().log, ::testing::Contains("1:-3 setactive"));
    // With no objection left the page can be left, and the activation that follows counts as an
    // ordinary one again: the unit goes from 1 to 0.
    Recorder::get().answers.clear();
    EXPECT_EQ(notify(page, PSN_KILLACTIVE), 0);
    notify(page, PSN_SETACTIVE);
    EXPECT_EQ(state->unit, 0) << "an activation sets the unit back to the locale's";
}

TEST_F(PageDispatch, CommandsScrollsAndTheCommonControls)
{
    HWND page = layout_page();
    notify(page, PSN_SETACTIVE);
    Recorder::get().clear();
    MsgContext context{};
    // The slot handlers are called directly below, so the context and arguments that the dialog
    // procedure would supply are filled in by hand. Checks on context.ctrl then show which record
    // a message was routed to.
    context.window = page;
    context.tab_id = 1;
    SlotArgs args{&context, kLayoutCtrls, 3, WINDOW_MAIN_PAGE};

    // A notification without a row is not the page's: the sheet's query to cancel goes on.
    EXPECT_EQ(notify(page, PSN_QUERYCANCEL), 0);
    // Esc on a main-sheet page is the sheet's; in a sub-dialog it reaches the common Cancel.
    EXPECT_EQ(OnPageCommand(page, WM_COMMAND, IDCANCEL, 0, 1, &args), 0);
    EXPECT_EQ(context.ctrl, nullptr);
    EXPECT_EQ(RunFrameworkDialog(page, WM_COMMAND, IDCANCEL, 0, 1, WINDOW_MAIN_PAGE), 0);
    args.window_type = WINDOW_SUB_DIALOG;
    EXPECT_EQ(OnCtrlMessage(page, WM_COMMAND, IDCANCEL, 0, 1, &args), 0);
    // IDCANCEL is not in the page's own table, so the search goes on to the common one, where
    // Cancel is the third record. Fatal because the descriptor is read next.
    ASSERT_EQ(context.ctrl, &kCommonCtrlTable[2]);
    EXPECT_EQ(*static_cast<int*>(context.ctrl->descriptor), 2) << "the cancel action";

    // A scroll from a window that is not in the table is not handled; one from a control is.
    EXPECT_EQ(OnCtrlMessage(page, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(page), 1, &args), 1);
    EXPECT_EQ(OnCtrlMessage(page, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(GetDlgItem(page, 1503)), 1, &args), 0);
    EXPECT_EQ(context.ctrl, &kLayoutCtrls[2]);
    EXPECT_EQ(context.default_handler, nullptr) << "cleared after the call";
    // A click reaches the control's item through the dialog procedure.
    SendMessageW(GetDlgItem(page, 1501), BM_CLICK, 0, 0);
    // The common Cancel ran: restored, left and reset (which restores as well), then the scroll
    // and the click.
    EXPECT_THAT(Recorder::get().log,
                ElementsAre("1:-3 restore", "1:1501 restore", "1:1503 restore", "1:-3 killactive", "1:1501 killactive",
                            "1:1503 killactive", "1:-3 restore", "1:1501 restore", "1:1503 restore", "1:-3 reset",
                            "1:1501 reset", "1:1503 reset", "1:1503 hscroll", "1:1501 command"));
    EXPECT_EQ(OnCtrlMessage(page, WM_TIMER, 0, 0, 1, &args), 1);
    EXPECT_EQ(OnCtlColor(page, WM_CTLCOLORSTATIC, 0, 0, 1, &args), 0);
    EXPECT_EQ(OnCtlColor(page, WM_CTLCOLORSCROLLBAR, 0, 0, 1, &args), 0);
    // OnCtlColor keeps the same convention: 0 for the colour messages, 1 for one that is not its
    // own.
    EXPECT_EQ(OnCtlColor(page, WM_PAINT, 0, 0, 1, &args), 1);
}

TEST_F(PageDispatch, AnApplyOverThreePagesDoesTheSheetsWorkOnce)
{
    HWND pages[] = {layout_page(), open_page(sheet_test::kFinishingPage, FrameworkDialogProc<2, WINDOW_MAIN_PAGE>),
                    open_page(sheet_test::kThirdPage, FrameworkDialogProc<3, WINDOW_MAIN_PAGE>)};
    // Only the first page is activated. The other two are still sent the apply, as their log
    // entries below show.
    notify(pages[0], PSN_SETACTIVE);
    // What the apply takes away: the extension's data and the favourite last picked.
    BYTE initial_extra[] = {4, 5};
    record->initial.extra = std::malloc(sizeof initial_extra);
    std::memcpy(record->initial.extra, initial_extra, sizeof initial_extra);
    record->initial.extra_size = sizeof initial_extra;
    // One byte against the initial block's two, so the size alone shows whether the apply brought
    // the initial block back. The test does not free these blocks; they stay with the record.
    record->current.extra = std::malloc(1);
    record->current.extra_size = 1;
    set_current(FUNC_EXTENSION_DATA, 1);
    const DWORD position = 3;
    ASSERT_TRUE(usr_WriteUserValue(printer, context, &position, sizeof position, REG_DWORD, u"Favorite", u"SelPosition"));
    Recorder::get().clear();

    // The 0 marks an apply that leaves the sheet open; the second round passes 1, which PSN_APPLY
    // carries when the sheet is closing.
    for (HWND page : pages)
        EXPECT_EQ(notify(page, PSN_APPLY, 0), PSNRET_NOERROR);
    // The first page to be applied does the sheet's work and sets result_set; the second and third
    // find it set and run only their own items. The host therefore hears once, with the first
    // page's handle.
    EXPECT_EQ(sheet_test::set_result_calls(), 1);
    ASSERT_EQ(sheet_test::host_calls().size(), 1u);
    EXPECT_EQ(sheet_test::host_calls()[0].first, reinterpret_cast<LPARAM>(page_handles[0]));
    EXPECT_EQ(sheet_test::host_calls()[0].second, 1);
    EXPECT_EQ(state->result_set, 1);
    EXPECT_NE(record->committed.devmode, nullptr) << "applied with the sheet open: committed";
    EXPECT_EQ(current(FUNC_EXTENSION_DATA), 0);
    ASSERT_EQ(record->current.extra_size, 2u);
    EXPECT_EQ(static_cast<BYTE*>(record->current.extra)[1], 5) << "the initial extra block again";
    DWORD kept = 0;
    // Here 1 is the answer for a value that could not be read, which is the expected end of the
    // favourite written above.
    EXPECT_EQ(usr_ReadUserValue(printer, context, &kept, sizeof kept, u"Favorite", u"SelPosition"), 1) << "deleted";
    EXPECT_THAT(Recorder::get().log, ElementsAre("1:-3 apply", "1:1501 apply", "1:1503 apply", "2:-3 apply",
                                                 "3:-3 apply"));
    EXPECT_EQ(FindCtrlState(pages[0], &kLayoutCtrls[2]), nullptr) << "the states are freed";
    // Freeing the states and setting needs_init go together: the flag tells the next activation to
    // build them again before any control is looked up.
    EXPECT_EQ(GetTabCtrlTableHeader(pages[0], 1)->needs_init, 1u);

    // The next activation builds them again and opens the sheet's work to the next apply.
    notify(pages[0], PSN_SETACTIVE);
    EXPECT_NE(FindCtrlState(pages[0], &kLayoutCtrls[2]), nullptr);
    EXPECT_EQ(GetTabCtrlTableHeader(pages[0], 1)->needs_init, 0u);
    for (HWND page : pages)
        notify(page, PSN_APPLY, 1);
    // The counter runs through the whole test: one from the first round and one more from the
    // second, although six PSN_APPLY were sent in all.
    EXPECT_EQ(sheet_test::set_result_calls(), 2);
}

TEST_F(PageDispatch, TheSheetIsMarkedChangedOnlyWithAVisibleApply)
{
    HWND page = layout_page();
    EXPECT_EQ(NotifySheetChanged(page), 0) << "the stand-in sheet has no Apply";
    // Made without WS_VISIBLE, so the button is there but hidden, which is the case checked first.
    // For a child window the menu argument carries the control's id, by which Apply is found in
    // the sheet.
    HWND apply = CreateWindowExW(0, WC_BUTTON, u"Apply", WS_CHILD, 0, 0, 10, 10, sheet_window,
                                 reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kSheetApplyId)), nullptr, nullptr);
    EXPECT_EQ(NotifySheetChanged(page), 0) << "hidden";
    ShowWindow(apply, SW_SHOW);
    EXPECT_EQ(NotifySheetChanged(page), 1);
}

}  // namespace
