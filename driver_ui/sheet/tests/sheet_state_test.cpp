// The runtime records of a sheet: the record and its copies, control and setting states, the
// option lists pages share, availability with the model's overrides, ranges, page stores and
// the services of the sheet state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "driver_core/base/keyed_list.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_ui/common/font_faces.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/page_life_cycle.h"
#include "driver_ui/sheet/page_stores.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"

namespace {

using sheet_test::kLayoutPage;

// The tests run the sheet's runtime records on real pages whose dialog procedure does nothing but
// store the sheet record. The fixture opens one page and builds by hand the message context the
// services expect, so each test makes its own control states, setting states and option lists.
// Objects that live on a test's stack, such as override sets and font tables, are hooked into the
// shared sheet state and unhooked before the test returns. Many calls answer with a code rather
// than a flag: for the Create and Add calls 0 means made and 2 means it was there already.
const CtrlLink kDuplexLink[] = {{FUNC_DM_DUPLEX, 3}};
const CtrlLink kTwoLinks[] = {{FUNC_DM_DUPLEX, 3}, {FUNC_DM_COLLATE, 3}};
// The second number of each row is the length of its link array and has to be kept in step with
// it. One control with a single link and one with two are enough to tell an implied current link
// from a chosen one.
const CtrlInfo kCtrls[] = {
    {1501, 1, kDuplexLink, 7, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1503, 2, kTwoLinks, 7, nullptr, nullptr, kNoControl, kNoControl, nullptr},
};
const CtrlTable kTable = {kCtrls, 2, kTabHelpId, nullptr, nullptr, 0};
const WndInfo kPage = {1, &kTable, nullptr};

// A page that only carries the sheet record: the tests make its states themselves.
INT_PTR carrier_proc(HWND page, UINT message, WPARAM, LPARAM lparam)
{
    // For a property sheet page the lparam of WM_INITDIALOG points to its PROPSHEETPAGEW, whose
    // lParam carries the sheet record. Without this store the services given only the page window
    // would have no way from it to the sheet.
    if (message == WM_INITDIALOG)
        SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lparam)->lParam);
    // FALSE leaves every message to the default dialog handling.
    return FALSE;
}

class SheetRecords : public sheet_test::SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        // An ASSERT in the base SetUp returns from that function alone, so its failure has to be
        // asked for here before state and record are used.
        if (HasFatalFailure())
            return;
        // The page descriptions are set before open_page.
        use_pages({&kPage});
        page = open_page(kLayoutPage, carrier_proc);
        ASSERT_NE(page, nullptr);
        // The context is filled from the record's current copy, so calls by context and calls by
        // window see the same settings.
        context.window = page;
        context.tab_id = 1;
        context.model = state->model;
        context.devmode = record->current.devmode;
        context.settings = record->current.settings;
    }
    HWND page = nullptr;
    MsgContext context{};
};

TEST_F(SheetRecords, CopiesAreRestoredFromTheCommittedOneElseTheInitial)
{
    // The fixture's settings start with collate at 1. Writing 0 first makes the restore visible,
    // since otherwise a call that did nothing would pass too.
    set_current(FUNC_DM_COLLATE, 0);
    ASSERT_TRUE(RestorePageSettings(record, 0));
    EXPECT_EQ(current(FUNC_DM_COLLATE), 1) << "no committed copy yet: the initial one";
    set_current(FUNC_DM_COLLATE, 0);
    ASSERT_TRUE(CommitPageSettings(record));
    // Current is now 1 and committed 0, so the value read after the restore tells which copy was
    // used.
    set_current(FUNC_DM_COLLATE, 1);
    ASSERT_TRUE(RestorePageSettings(record, 0));
    EXPECT_EQ(current(FUNC_DM_COLLATE), 0) << "the committed copy";
    // The second argument asks for the initial copy even though a committed one exists. The 1 that
    // comes back also shows that the commit left the initial copy alone.
    ASSERT_TRUE(RestorePageSettings(record, 1));
    EXPECT_EQ(current(FUNC_DM_COLLATE), 1) << "asked for the initial one";

    // Extra blocks are copied with their size.
    BYTE extra[] = {1, 2, 3};
    // Three bytes are passed as both copies. The record must hold blocks of its own: the committed
    // pointer differs from the array, and the last byte of the current copy is still 3.
    SettingsCopy with_extra{devmode.data(), settings.data(), sizeof extra, extra};
    SheetRecord* other = CreateSheetRecord(nullptr, state, &with_extra, &with_extra);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->committed.extra_size, 3u);
    EXPECT_NE(other->committed.extra, extra);
    EXPECT_EQ(static_cast<BYTE*>(other->current.extra)[2], 3);
    // A copy without a devmode is refused as a whole, and no record is made.
    SettingsCopy invalid{nullptr, settings.data(), 0, nullptr};
    EXPECT_EQ(CreateSheetRecord(nullptr, state, &invalid, nullptr), nullptr);

    // A record freed with states, setting states and store nodes still in it leaves nothing.
    ASSERT_EQ(CreateCtrlState(page, &kCtrls[0], other->runtime->ctrl_states), 0);
    // The zeroed node is handed over to the store, so the test does not free it. The same holds
    // for the setting state and its change list below.
    ASSERT_TRUE(KeyedListAdd(other->page_stores[PAGE_STORE_ICONS], 1, 2, std::calloc(1, sizeof(PageStoreNode))));
    ChangeList* whole = rule_CreateChangeList();
    auto* setting = static_cast<SettingState*>(std::calloc(1, sizeof(SettingState)));
    setting->func_id = 16;
    setting->whole = whole;
    ASSERT_TRUE(KeyedListAdd(other->runtime->setting_states, 16, KEYED_LIST_ANY_SUBKEY, setting));
    // The record is passed by address so that the caller's pointer can be cleared along with it.
    FreeSheetRecord(&other);
    EXPECT_EQ(other, nullptr);
}

TEST_F(SheetRecords, ControlStatesAndTheirCurrentLinks)
{
    // With one link there is nothing to choose, so 0 is given without a state. With two the answer
    // depends on a state, and -1 says that there is none.
    EXPECT_EQ(GetCtrlCurLink(page, &kCtrls[0]), 0) << "one link: link 0 before any state";
    EXPECT_EQ(GetCtrlCurLink(page, &kCtrls[1]), -1) << "two links and no state";
    EXPECT_EQ(GetCtrlCurFuncId(page, &kCtrls[1]), 0);
    ASSERT_EQ(CreateCtrlState(page, &kCtrls[1], record->runtime->ctrl_states), 0);
    // A second state for the same control is not made. The 2 tells the caller so, and the first
    // state stays in use.
    EXPECT_EQ(CreateCtrlState(page, &kCtrls[1], record->runtime->ctrl_states), 2);
    // A new state has no link chosen yet, even though the control has two.
    EXPECT_EQ(GetCtrlCurLink(page, &kCtrls[1]), kNoLink);
    EXPECT_EQ(CtrlCurLink(page, &kCtrls[1]), nullptr);
    // Links count from 0, so two links allow 0 and 1, and 2 is refused with 0. The setter gives 1
    // on success, unlike the Create calls.
    EXPECT_EQ(SetCtrlCurLink(page, &kCtrls[1], 2), 0) << "out of range";
    EXPECT_EQ(SetCtrlCurLink(page, &kCtrls[1], 1), 1);
    EXPECT_EQ(GetCtrlCurFuncId(page, &kCtrls[1]), FUNC_DM_COLLATE);
    // Link 0 is fetched by its index while link 1 is the current one, so the lookup does not
    // depend on the choice.
    LinkState* link = CtrlLinkAt(&context, &kCtrls[1], 0);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(LinkGetFuncId(link), FUNC_DM_DUPLEX);
    EXPECT_EQ(GetCtrlLinkOption(page, &kCtrls[1], 0), -1);
    FreeCtrlState(page, kCtrls[1].ctrl_id, record->runtime->ctrl_states);
    EXPECT_EQ(FindCtrlState(page, &kCtrls[1]), nullptr);
    EXPECT_EQ(CtrlInfoLinkAt(&kCtrls[1], 2), nullptr);
    // Starting from -1 shows that both searches write the index. The failed one leaves 0, which is
    // also a valid index, so a caller has to test the result and not the index.
    int at = -1;
    EXPECT_TRUE(CtrlInfoFindLink(&kCtrls[1], FUNC_DM_COLLATE, &at));
    EXPECT_EQ(at, 1);
    EXPECT_FALSE(CtrlInfoFindLink(&kCtrls[1], 99, &at));
    EXPECT_EQ(at, 0);
}

TEST_F(SheetRecords, AnOverriddenSettingNeedsNoRules)
{
    // Our model's configuration, with one display override of each kind put in its place.
    ItemOverride items[] = {{FUNC_DM_DUPLEX, 0, DME_HIDE}, {FUNC_DM_COLLATE, 0, DME_DIMOUT}, {FUNC_DM_COPIES, 0, DME_SHOW}};
    // The set and its items live on this stack frame, so the model's own pointer is kept and put
    // back below. The checks in between are EXPECTs, which do not return early, so the restoring
    // line is reached.
    OverrideSet overrides{3, items, 0, nullptr};
    OverrideSet* kept = state->model->overrides;
    state->model->overrides = &overrides;
    SHORT code = -1;
    DWORD word = 0;
    EXPECT_EQ(GetSettingAvailability(page, FUNC_DM_DUPLEX, &code, &word), 1);
    EXPECT_EQ(code, STATE_HIDDEN) << "no setting state exists, and none is needed";
    EXPECT_EQ(GetSettingAvailability(page, FUNC_DM_COLLATE, &code, &word), 1);
    EXPECT_EQ(code, STATE_DISABLED);
    EXPECT_EQ(GetSettingAvailability(page, FUNC_DM_COPIES, &code, &word), 1);
    EXPECT_EQ(code, STATE_AVAILABLE);
    // A result of 0 means that neither an override nor a setting state could answer, so the code
    // is not to be read.
    EXPECT_EQ(GetSettingAvailability(page, FUNC_DM_ORIENTATION, &code, &word), 0) << "no override, no state";
    state->model->overrides = kept;

    // The state is made for two options, which count from 0. Option 1 can therefore be set below,
    // while option 2 is already past the end.
    ASSERT_EQ(CreateSettingState(page, FUNC_DM_ORIENTATION, 2), 0);
    EXPECT_EQ(CreateSettingState(page, FUNC_DM_ORIENTATION, 2), 2);
    ASSERT_EQ(SetSettingAvailability(page, FUNC_DM_ORIENTATION, STATE_READ_ONLY), 1);
    EXPECT_EQ(GetSettingAvailability(page, FUNC_DM_ORIENTATION, &code, &word), 1);
    EXPECT_EQ(code, STATE_READ_ONLY);
    ASSERT_EQ(SetOptionAvailability(page, FUNC_DM_ORIENTATION, 1, STATE_HIDDEN), 1);
    EXPECT_EQ(GetOptionAvailability(page, FUNC_DM_ORIENTATION, 1, &code, &word), 1);
    EXPECT_EQ(code, STATE_HIDDEN);
    EXPECT_EQ(GetOptionAvailability(page, FUNC_DM_ORIENTATION, 2, &code, &word), 0) << "past the options";
    FreeSheetSettingState(FUNC_DM_ORIENTATION, record->runtime->setting_states);
    EXPECT_EQ(SheetFindSettingState(page, FUNC_DM_ORIENTATION), nullptr);
}

TEST_F(SheetRecords, PagesShareOptionListsAndGiveThemBackOnce)
{
    // Two pages bind the same settings; freeing one page's states twice (apply, then reset)
    // must not take the list from the other.
    HWND second = open_page(kLayoutPage, carrier_proc);
    // The second context differs in its window alone. Model, settings and sheet record are shared,
    // which is what lets both pages meet on one list.
    MsgContext other = context;
    other.window = second;
    ASSERT_EQ(InitCtrlStates(page, &context, record, kCtrls, 2), 1);
    ASSERT_EQ(InitCtrlStates(second, &other, record, kCtrls, 2), 1);
    // The pointer is kept to compare identities later: equal pointers show one shared list and not
    // two equal ones.
    OptionList* duplex = CtxFindOptionList(&context, FUNC_DM_DUPLEX);
    ASSERT_NE(duplex, nullptr);
    EXPECT_EQ(GetCtrlOptionList(second, &kCtrls[0], 0), duplex) << "one list for the sheet";
    FreeCtrlStates(&context, kCtrls, 2);
    // Both pages hold the list here. If this repeated call gave back another hold, the two calls
    // would use up both holds and the list would vanish under the second page.
    FreeCtrlStates(&context, kCtrls, 2);
    EXPECT_EQ(CtxFindOptionList(&other, FUNC_DM_DUPLEX), duplex) << "the other page still holds it";
    FreeCtrlStates(&other, kCtrls, 2);
    EXPECT_EQ(CtxFindOptionList(&other, FUNC_DM_DUPLEX), nullptr) << "the last holder gave it back";

    // A list still held when the sheet ends goes with the framework.
    OptionList* held = nullptr;
    // The list is taken twice and released once, so one hold is left and the lookup below must
    // still find it.
    ASSERT_EQ(GetOptionList(page, nullptr, state->model, FUNC_DM_COLLATE, nullptr, &held), 0);
    ASSERT_EQ(GetOptionList(page, nullptr, state->model, FUNC_DM_COLLATE, nullptr, &held), 0);
    ReleaseOptionList(page, FUNC_DM_COLLATE);
    EXPECT_EQ(CtxFindOptionList(&context, FUNC_DM_COLLATE), held);
    // A setting the model does not have gives a code of its own.
    EXPECT_EQ(GetOptionList(page, nullptr, state->model, 60000, nullptr, &held), OPTION_LIST_NONE);

    const OptionItem* item = nullptr;
    ASSERT_EQ(CtxGetCurOptionItem(&context, FUNC_DM_DUPLEX, &item), 1);
    const WCHAR* text = nullptr;
    ASSERT_EQ(CtxGetCurOption(&context, FUNC_DM_DUPLEX, &text), 1);
    // Both sides are pointers, so this compares addresses: the text is the item's own name and not
    // a copy.
    EXPECT_EQ(text, item->name);
}

TEST_F(SheetRecords, RangesOfFixedRangeCombosAndOfLists)
{
    // Each of these settings has fixed limits of its own, so the expected range follows from the
    // func id in the link.
    static const CtrlLink kHeight[] = {{FUNC_FIXED_RANGE_STAMP_HEIGHT, 3}};
    static const CtrlLink kFont[] = {{FUNC_FIXED_RANGE_FONT_SIZE, 3}};
    static const CtrlLink kTenths[] = {{FUNC_FIXED_RANGE_TENTHS, 3}};
    struct Case {
        const CtrlLink* link;
        LONG low, high;
    };
    for (const Case& c : {Case{kHeight, 7, 600}, Case{kFont, 5, 24}, Case{kTenths, 50, 240}}) {
        // Every round describes the same control id, 1501, with another link.
        const CtrlInfo combo = {1501, 1, c.link, 1, nullptr, nullptr, kNoControl, kNoControl, nullptr};
        // No InitCtrlStates is needed here, a bare control state is enough for a fixed range.
        ASSERT_EQ(CreateCtrlState(page, &combo, record->runtime->ctrl_states), 0);
        LONG low = 0, high = 0;
        EXPECT_EQ(GetCtrlRange(&context, &combo, &low, &high), 1);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        // The state has to go before the next round. Otherwise CreateCtrlState would find the id
        // taken, return 2 and end the test at the ASSERT.
        FreeCtrlState(page, combo.ctrl_id, record->runtime->ctrl_states);
    }
    // A list of texts ranges over its options.
    ASSERT_EQ(InitCtrlStates(page, &context, record, kCtrls, 1), 1);
    LONG low = 0, high = 0;
    ASSERT_EQ(GetCtrlRange(&context, &kCtrls[0], &low, &high), 1);
    // The range counts options from 1, not their values: a list of three options ranges from 1 to
    // 3.
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, GetCtrlCurOptionList(page, &kCtrls[0])->count);
    FreeCtrlStates(&context, kCtrls, 1);
}

TEST_F(SheetRecords, PageStoresOwnTheirNodes)
{
    // The node keeps the address it is given, so the data must outlive it. The store owns the
    // node, not what it points to.
    int data = 7;
    EXPECT_EQ(PageStoreAdd(PAGE_STORE_EDITS, page, 1501, page, &data), 0);
    EXPECT_EQ(PageStoreAdd(PAGE_STORE_EDITS, page, 1501, page, &data), 2);
    // An unknown store number is refused with -1, apart from the 2 for an entry that exists.
    EXPECT_EQ(PageStoreAdd(3, page, 1501, page, &data), -1);
    PageStoreNode* node = PageStoreFind(PAGE_STORE_EDITS, page, 1501, page);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->data, &data);
    EXPECT_EQ(PageStoreFind(PAGE_STORE_ICONS, page, 1501, page), nullptr) << "each store is its own";
    EXPECT_EQ(PageStoreRemove(PAGE_STORE_EDITS, page, 1501, page), 1);
    // Removing an entry that is gone is harmless and gives 0.
    EXPECT_EQ(PageStoreRemove(PAGE_STORE_EDITS, page, 1501, page), 0);
}

TEST_F(SheetRecords, SheetStateServices)
{
    EXPECT_EQ(GetPageModel(page), state->model);
    // Without a window the answer is -1.
    EXPECT_EQ(GetMainTabId(nullptr), -1);
    // 128 characters at most, measured in ANSI bytes.
    EXPECT_EQ(SetSheetTextBuffer(state, u"Paper"), 1);
    EXPECT_EQ(std::u16string(GetSheetTextBuffer(state)), u"Paper");
    // The limit includes the terminator: 128 letters need 129 places and are refused, while 127
    // fit. A refused text leaves the earlier one in place.
    EXPECT_EQ(SetSheetTextBuffer(state, std::u16string(128, u'x').c_str()), 0);
    EXPECT_EQ(std::u16string(GetSheetTextBuffer(state)), u"Paper");
    EXPECT_EQ(SetSheetTextBuffer(state, std::u16string(127, u'x').c_str()), 1);

    // 0 means that the copy was made now, 1 that an earlier one was kept.
    EXPECT_EQ(CacheSheetPortName(state), 0);
    ASSERT_NE(state->port_name, nullptr);
    EXPECT_EQ(std::u16string(state->port_name), u"LPT1:");
    EXPECT_EQ(CacheSheetPortName(state), 1) << "a copy exists";
    FreeSheetPortName(state);

    SetSheetWindow(state, WINDOW_MAIN_PAGE, page);
    EXPECT_EQ(GetSheetWindow(state, WINDOW_MAIN_PAGE), page);
    EXPECT_EQ(GetSheetWindow(state, WINDOW_SUB_DIALOG), nullptr);
    // The slot is emptied again so that the state does not keep this page as its main page window.
    SetSheetWindow(state, WINDOW_MAIN_PAGE, nullptr);

    // The sheet's font table.
    int status = -1;
    // A missing table has its own status, so a caller can tell it from a font that is not in the
    // table.
    EXPECT_EQ(FindSheetFont(state, u"Arial", &status), nullptr);
    EXPECT_EQ(status, FONT_NO_TABLE);
    LOGFONTW arial{};
    std::u16string face = u"Arial";
    // The terminator is copied too: five letters and the zero make six characters.
    std::memcpy(arial.lfFaceName, face.c_str(), (face.size() + 1) * sizeof(WCHAR));
    FontFaceNode node{nullptr, face.data(), &arial};
    FontNameList fonts{1, &node, 0, nullptr};
    // Table, node and font are all locals of this test, which is why the pointer is cleared after
    // the last lookup.
    state->fonts = &fonts;
    EXPECT_EQ(FindSheetFont(state, u"Arial", &status), &arial);
    EXPECT_EQ(status, FONT_FOUND);
    EXPECT_EQ(FindSheetFont(state, u"Aria", &status), nullptr) << "exact names only";
    EXPECT_EQ(status, FONT_NOT_FOUND);
    EXPECT_EQ(FindSheetFont(nullptr, u"Arial", &status), nullptr);
    EXPECT_EQ(status, FONT_BAD_ARGUMENT);
    state->fonts = nullptr;

    // Captured backgrounds: found by the control, deleted last first.
    HWND box = GetDlgItem(page, 1501);
    ASSERT_TRUE(AddBitmapEntry(box, nullptr, nullptr, 1, 2));
    ASSERT_TRUE(AddBitmapEntry(GetDlgItem(page, 1503), nullptr, nullptr, 3, 4));
    ASSERT_NE(FindBitmapEntry(box), nullptr);
    EXPECT_EQ(FindBitmapEntry(box)->value2, 2);
    EXPECT_EQ(state->bitmap_entries->next->ctrl_id, 1503) << "appended at the end";
    // This removes the head of the list. The entry of 1503 has to survive as the new head until
    // FreeBitmapEntries takes it.
    EXPECT_EQ(RemoveBitmapEntry(state, 1501), 1);
    EXPECT_EQ(FindBitmapEntry(box), nullptr);
    FreeBitmapEntries(state);
    EXPECT_EQ(state->bitmap_entries, nullptr);
}

TEST_F(SheetRecords, TheHelpPathOfTheDriverWhenItFits)
{
    struct Case {
        std::u16string help;
        std::u16string expected;
    };
    // The folder has 10 characters and the name 249. With the terminator that makes 260, which is
    // MAX_PATH, so one character more no longer fits.
    const std::u16string fits = u"c:\\driver\\" + std::u16string(249, u'h');  // 259 characters
    // A path that is too long is expected to give an empty text, not a shortened one.
    const Case cases[] = {{u"c:\\driver\\qx.chm", u"c:\\driver\\qx.chm"}, {fits, fits},
                          {fits + u"x", u""}, {u"", u""}};
    int n = 0;
    for (const Case& c : cases) {
        // A driver of its own each time: a replaced driver would upgrade its printers.
        std::u16string name = u"Helped " + std::u16string(1, static_cast<char16_t>(u'0' + n++)), env = u"Windows x64", driver = shell_test::in_bin("dorvkziu.dll"),
                       data = shell_test::in_bin("DVC5200.DDD"), help = c.help;
        // Level 3 is used because it carries the help file. The structure holds plain pointers, so
        // the strings have to live until AddPrinterDriverW returns.
        DRIVER_INFO_3W info{3, name.data(), env.data(), driver.data(), data.data(), driver.data(),
                            help.empty() ? nullptr : help.data(), nullptr, nullptr, nullptr};
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
        add_printer(name, name);
        HANDLE helped = open(name.c_str());
        ASSERT_NE(helped, nullptr);
        // The ASSERTs stand before this swap, so a failure there leaves the sheet with its own
        // printer.
        state->printer = helped;
        EXPECT_EQ(LoadSheetHelpPath(state), c.expected.empty() ? 0 : 1) << c.help.size();
        EXPECT_EQ(std::u16string(GetSheetHelpPath(state)), c.expected);
        // The fixture's printer is put back before the handle is closed, so the state does not
        // keep a closed handle.
        state->printer = printer;
        ClosePrinter(helped);
    }
}

}  // namespace
