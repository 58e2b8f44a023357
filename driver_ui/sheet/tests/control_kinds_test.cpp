// The simple control kinds on a page of the tests' templates: the kind table, the look of each
// state code, the check box, the radio group, static texts, option notes and state-only
// controls on an editable and a read-only sheet, and the services the page handlers share.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/rules/setting_ids.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/ui_module/ui_services.h"
#include "driver_ui/common/display_units.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/message_box.h"

namespace {

constexpr int kKindsPage = 9004;
constexpr int kTab = 4;

using sheet_test::kBothPasses;
using sheet_test::kCollateLink;
using sheet_test::kJobTypeLink;
using sheet_test::kOrientationLink;
constexpr WORD kBoth = kBothPasses;
const CtrlLink kDuplex[] = {{FUNC_DM_DUPLEX, kBoth}};
const CtrlLink kHidden[] = {{FUNC_ALWAYS_HIDDEN, kBoth}};
const CtrlLink kJobStorage[] = {{FUNC_JOB_STORAGE, kBoth}};

// The position of an id is the option it stands for: 1811 shows option 0, stored as 1, and 1813
// shows option 2, stored as 3. Row 1814 of kCtrls uses the same group but is left out here, and
// the radio test depends on that.
const int kJobButtons[] = {1811, 1812, 1813};
RadioDesc kJobGroup = {3, kJobButtons};
// Not const, because tests rewrite it between activations. kCtrls holds its address, so the next
// activate() already works with the new mode.
StaticDesc kStaticMode = {STATIC_OPTION_NAME, kNoControl};
OptionNoteDesc kFollowNothing = {kNoControl};
// Flags that the read-only sheet's own pass leaves alone: the state-only controls keep their look.
const DWORD kOwnLook = CTRL_FLAG_NO_DEFAULTS;

// Indexes into kCtrls, in the same order: kOther is 4, the row of 1814. A row added to one has to
// be added to the other, or &kCtrls[kStatic] would hand a handler some other control's row.
enum Row { kCheck, kNormal, kSecure, kHold, kOther, kStatic, kNote, kAvailable, kDisabled, kHiddenRow, kNotAvailable };
// The null after the kind leaves each row to the default handler of its kind. The four state-only
// rows differ in their link alone, so that one pass can produce four different states: available,
// disabled, hidden and not available.
const CtrlInfo kCtrls[] = {
    {1801, 1, kCollateLink, CTRL_KIND_CHECK, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {1811, 1, kJobTypeLink, CTRL_KIND_RADIO, nullptr, &kJobGroup, kNoControl, kNoControl, nullptr},
    {1812, 1, kJobTypeLink, CTRL_KIND_RADIO, nullptr, &kJobGroup, kNoControl, kNoControl, nullptr},
    {1813, 1, kJobTypeLink, CTRL_KIND_RADIO, nullptr, &kJobGroup, kNoControl, kNoControl, nullptr},
    {1814, 1, kJobTypeLink, CTRL_KIND_RADIO, nullptr, &kJobGroup, kNoControl, kNoControl, nullptr},
    {1821, 1, kOrientationLink, CTRL_KIND_STATIC, nullptr, &kStaticMode, kNoControl, kNoControl, nullptr},
    {1822, 1, kOrientationLink, CTRL_KIND_OPTION_NOTE, nullptr, &kFollowNothing, kNoControl, kNoControl, nullptr},
    {1841, 1, kCollateLink, CTRL_KIND_STATE_ONLY, nullptr, nullptr, kNoControl, kNoControl, &kOwnLook},
    {1842, 1, kDuplex, CTRL_KIND_STATE_ONLY, nullptr, nullptr, kNoControl, kNoControl, &kOwnLook},
    {1843, 1, kHidden, CTRL_KIND_STATE_ONLY, nullptr, nullptr, kNoControl, kNoControl, &kOwnLook},
    {1844, 1, kJobStorage, CTRL_KIND_STATE_ONLY, nullptr, nullptr, kNoControl, kNoControl, &kOwnLook},
};
const CtrlTable kTable = {kCtrls, sizeof kCtrls / sizeof kCtrls[0], kTabHelpId, nullptr, nullptr, 0};
// The page info is null here, unlike in the property-sheet tests, because SetUp passes the
// template and the dialog procedure to set_up_page itself. The tab id is the one the dialog
// procedure is instantiated with.
const WndInfo kPage = {kTab, &kTable, nullptr};

// Runs one framework page without a property sheet around it. A typical test stores a value with
// set_current, calls activate() so that the controls take it up, and then compares the windows
// with the stored value. Where a test needs a message that a click would not produce, it builds a
// context with page_context and calls the item handler directly.
class ControlKinds : public sheet_test::PageFixture {
protected:
    void SetUp() override
    {
        // Undoes what the static text test wrote into this shared descriptor, so the tests can run
        // in any order. It has to precede the page's creation, which may already read the mode.
        kStaticMode = {STATIC_OPTION_NAME, kNoControl};
        if (!set_up_page(&kPage, kKindsPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>))
            return;
        win32::message_box_take();
    }
    // BM_CLICK is sent, not posted: the button has notified the page and the handler has finished
    // when this returns, so a test can check the setting on its next line.
    void click(int id) { SendMessageW(GetDlgItem(page, id), BM_CLICK, 0, 0); }
    UINT check_of(int id) { return static_cast<UINT>(SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0)); }
};

TEST(ControlKindTable, EachKindHasItsDefaultHandler)
{
    EXPECT_EQ(GetKindDefaultHandler(CTRL_KIND_CHECK), CheckItemHandler);
    EXPECT_EQ(GetKindDefaultHandler(CTRL_KIND_RADIO), RadioItemHandler);
    EXPECT_EQ(GetKindDefaultHandler(CTRL_KIND_STATIC), StaticItemHandler);
    EXPECT_EQ(GetKindDefaultHandler(CTRL_KIND_OPTION_NOTE), OptionNoteItemHandler);
    EXPECT_EQ(GetKindDefaultHandler(CTRL_KIND_STATE_ONLY), StateItemHandler);
    // The first two kinds have no default handler. 16 and -1 show that a number that is no kind at
    // all also gives null, so a caller has to be ready for it.
    for (SHORT kind : {CTRL_KIND_NONE, CTRL_KIND_OWN, SHORT{16}, SHORT{-1}})
        EXPECT_EQ(GetKindDefaultHandler(kind), nullptr) << kind;
    // A control of kind 0 or 3 that names no handler of its own hears nothing.
    const CtrlInfo own[] = {{1, 0, nullptr, CTRL_KIND_OWN, nullptr, nullptr, kNoControl, kNoControl, nullptr},
                            {2, 0, nullptr, CTRL_KIND_NONE, nullptr, nullptr, kNoControl, kNoControl, nullptr}};
    MsgContext context{};
    // 77 is the answer handed in for the case that no control responds. Getting it back shows that
    // neither row replaced it.
    EXPECT_EQ(BroadcastToCtrls(&context, UIM_VALIDATE, 0, 0, own, 2, 77), 77);
}

TEST_F(ControlKinds, EachStateCodeGivesEachKindItsLook)
{
    struct Look {
        SHORT state;
        bool shown, enabled, read_only;
    };
    // One window for each of the three state functions: an edit control, a combo box, and the
    // check box 1801 for the remaining kinds.
    HWND edit = GetDlgItem(page, 1831);
    HWND list = GetDlgItem(page, 1832);
    HWND button = GetDlgItem(page, 1801);
    // Read from the window's style, since an edit control can be enabled and still refuse typing.
    // enabled() alone could not tell code 14 from code 15 on the edit control.
    const auto read_only = [edit] { return (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0; };
    struct Case {
        SHORT state;
        Look edit, combo, other;
    };
    // Codes 14 and 15 are where the kinds part. For 14 the edit control stays enabled but
    // read-only, the combo box is disabled and the check box is fully usable. For 15 only the edit
    // control stays enabled. Code 6 disables a control as well as hiding it.
    const Case cases[] = {
        {0, {0, true, true, false}, {0, true, true, false}, {0, true, true, false}},
        {1, {1, true, false, false}, {1, true, false, false}, {1, true, false, false}},
        {6, {6, false, false, false}, {6, false, false, false}, {6, false, false, false}},
        {14, {14, true, true, true}, {14, true, false, false}, {14, true, true, false}},
        {15, {15, true, true, false}, {15, true, false, false}, {15, true, false, false}},
        {9, {9, true, true, false}, {9, true, true, false}, {9, true, true, false}},  // any other code
    };
    // The same three windows go through all the cases, so each call has to set the whole look and
    // not just add to the last one. After 6 the controls must be shown again for 14, and after 14
    // the edit control must lose its read-only style for 15.
    for (const Case& c : cases) {
        ASSERT_EQ(SetEditCtrlState(edit, 1831, c.state), 1);
        ASSERT_EQ(SetComboCtrlState(list, c.state), 1);
        ASSERT_EQ(SetCtrlState(button, c.state), 1);
        EXPECT_EQ(shown(1831), c.edit.shown) << c.state;
        EXPECT_EQ(enabled(1831), c.edit.enabled) << c.state;
        EXPECT_EQ(read_only(), c.edit.read_only) << c.state;
        EXPECT_EQ(shown(1832), c.combo.shown) << c.state;
        EXPECT_EQ(enabled(1832), c.combo.enabled) << c.state;
        EXPECT_EQ(shown(1801), c.other.shown) << c.state;
        EXPECT_EQ(enabled(1801), c.other.enabled) << c.state;
    }
    // The result tells the caller whether there was a window: 1 in the loop above, 0 for a null
    // handle.
    EXPECT_EQ(SetCtrlState(nullptr, 0), 0);
    EXPECT_EQ(SetEditCtrlState(nullptr, 1831, 0), 0);
}

TEST_F(ControlKinds, ACheckBoxShowsOptionZeroAsTickedAndAClickAppliesIt)
{
    // The option index runs against the stored number: stored 1 is option 0 and ticks the box,
    // stored 0 is option 1 and clears it. Treating the index as the value would turn the box
    // round.
    set_current(FUNC_DM_COLLATE, 0);  // option 1 of the on/off list
    activate();
    EXPECT_EQ(check_of(1801), BST_UNCHECKED);
    click(1801);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 1) << "option 0, the on state";
    EXPECT_EQ(check_of(1801), BST_CHECKED);
    click(1801);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 0);
    EXPECT_EQ(check_of(1801), BST_UNCHECKED);
    // Refused: the box shows the stored value again.
    enforce(FUNC_DM_COLLATE);
    click(1801);
    EXPECT_EQ(current(FUNC_DM_COLLATE), 0);
    EXPECT_EQ(check_of(1801), BST_UNCHECKED);
    // A notification other than a click is not the box's.
    auto ctx = page_context(page, kTab);
    EXPECT_EQ(CheckItemHandler(ctx.get(), WM_COMMAND, MAKEWPARAM(1801, BN_SETFOCUS), 0, &kCtrls[kCheck], nullptr), 1);
}

TEST_F(ControlKinds, ARadioGroupShowsAndAppliesItsOptions)
{
    set_current(FUNC_JOB_TYPE, 1);  // option 0, the group's first button
    activate();
    EXPECT_EQ(check_of(1811), BST_CHECKED);
    EXPECT_EQ(check_of(1812), BST_UNCHECKED);
    // The third button is position 2 in kJobButtons, option 2, which is stored as 3. The first
    // button has to lose its tick, as a group shows one option at a time.
    click(1813);
    EXPECT_EQ(current(FUNC_JOB_TYPE), 3);
    EXPECT_EQ(check_of(1813), BST_CHECKED);
    EXPECT_EQ(check_of(1811), BST_UNCHECKED);
    // A button whose id is not in the group shows nothing and changes nothing.
    SendDlgItemMessageW(page, 1814, BM_SETCHECK, BST_CHECKED, 0);
    auto ctx = page_context(page, kTab);
    // Called directly, with the group passed as the descriptor. The answer is 0 although nothing
    // changes: the click counts as handled, and the refresh flag checked below stays 0, so the
    // page has no reason to redraw.
    EXPECT_EQ(RadioItemHandler(ctx.get(), WM_COMMAND, MAKEWPARAM(1814, BN_CLICKED), 0, &kCtrls[kOther], &kJobGroup), 0);
    EXPECT_EQ(current(FUNC_JOB_TYPE), 3);
    EXPECT_EQ(MsgCtxGetRefresh(ctx.get()), 0);
    activate();
    EXPECT_EQ(check_of(1814), BST_CHECKED) << "left as it was";
    // A refused change shows the whole group as stored.
    enforce(FUNC_JOB_TYPE);
    // This click asks for option 1, stored as 2, while the setting is held at 3. Both buttons are
    // checked, because clearing 1812 without ticking 1813 again would leave the group with no
    // choice shown.
    click(1812);
    EXPECT_EQ(current(FUNC_JOB_TYPE), 3);
    EXPECT_EQ(check_of(1813), BST_CHECKED);
    EXPECT_EQ(check_of(1812), BST_UNCHECKED);
}

TEST_F(ControlKinds, StaticTextsShowANameAResourceTextOrOnlyTheState)
{
    set_current(FUNC_DM_ORIENTATION, 2);
    activate();
    EXPECT_EQ(text_of(1821), u"Landscape");
    // With no string id the handler has nothing to write. The marker text set next would be lost
    // if it wrote an empty string instead.
    kStaticMode = {STATIC_RESOURCE_TEXT, kNoControl};
    SetDlgItemTextW(page, 1821, u"kept");
    activate();
    EXPECT_EQ(text_of(1821), u"kept") << "no string: only the state";
    kStaticMode = {STATIC_RESOURCE_TEXT, 265};
    activate();
    EXPECT_EQ(text_of(1821), u"Printer Settings");
    // The string id 265 stays in the descriptor on purpose: in this mode it must be ignored, or
    // the marker text would turn into "Printer Settings" again.
    kStaticMode = {STATIC_STATE_ONLY, 265};
    SetDlgItemTextW(page, 1821, u"kept");
    ASSERT_EQ(SetSettingAvailability(page, FUNC_DM_ORIENTATION, STATE_DISABLED), 1);
    auto ctx = page_context(page, kTab, UIM_REFRESH);
    // Only this row is handled, with a refresh context, so the disabled state set just above is
    // what it has to show. The text and the state are checked separately, since this mode touches
    // one and not the other.
    StaticItemHandler(ctx.get(), UIM_REFRESH, 0, 0, &kCtrls[kStatic], &kStaticMode);
    EXPECT_EQ(text_of(1821), u"kept");
    EXPECT_FALSE(enabled(1821)) << "the state applied";
}

TEST_F(ControlKinds, AnOptionNoteShowsWhatFollowsTheNamesLastReturn)
{
    set_current(FUNC_DM_ORIENTATION, 1);
    activate();
    EXPECT_EQ(text_of(1822), u"") << "a name without a return has no note";
    // The option's name with a note after its last return.
    auto* list = GetCtrlCurOptionList(page, &kCtrls[kNote]);
    ASSERT_NE(list, nullptr);
    const LONG index = GetCtrlCurOptionIndex(page, &kCtrls[kNote]);
    // Two returns, so that the test can tell the last from the first: a search for the first one
    // would show "first" as part of the note.
    static const char16_t kNamed[] = u"Portrait\rfirst\rUpright pages";
    // Names in the list are heap blocks, as the std::free of the old one shows. The new name is
    // therefore allocated with malloc and not pointed at the static array. sizeof includes the
    // closing zero.
    auto* name = static_cast<WCHAR*>(std::malloc(sizeof kNamed));
    std::memcpy(name, kNamed, sizeof kNamed);
    std::free(list->items[index].name);
    list->items[index].name = name;
    activate();
    EXPECT_EQ(text_of(1822), u"Upright pages");
}

TEST_F(ControlKinds, StateOnlyControlsOnEditableAndReadOnlySheets)
{
    set_current(FUNC_OPTION_DUPLEX_UNIT, 0);  // 2-sided is disabled without its unit
    enforce(FUNC_JOB_TYPE, 2);                // job storage is not available with an enforced job type
    // Available (0), disabled (1), hidden (6), not available (15): alike on both sheets.
    const auto expect_looks = [this](const char* sheet) {
        EXPECT_TRUE(enabled(1841)) << sheet;
        EXPECT_FALSE(enabled(1842)) << sheet;
        EXPECT_FALSE(shown(1843)) << sheet;
        EXPECT_FALSE(enabled(1844)) << sheet;
        EXPECT_TRUE(shown(1844)) << sheet;
    };
    activate();
    expect_looks("editable");

    // Read-only: what is neither available nor hidden is disabled.
    struct Case {
        SHORT outcome, look;
    };
    // On a read-only sheet 14, 15 and the unknown 9 all become 1, while 0, 1 and 6 stay as they
    // are. On an editable sheet the outcome passes through unchanged.
    const Case cases[] = {{0, 0}, {1, 1}, {6, 6}, {14, 1}, {15, 1}, {9, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(StateOnlyLook(0, c.outcome), c.look) << c.outcome;
        EXPECT_EQ(StateOnlyLook(1, c.outcome), c.outcome) << c.outcome;
    }
    state->editable = 0;
    // The editable pass has left 1843 hidden. Showing all four again makes the read-only pass hide
    // it by itself; otherwise the check would pass on the old state.
    for (int id : {1841, 1842, 1843, 1844})
        ShowWindow(GetDlgItem(page, id), SW_SHOW);
    activate();
    expect_looks("read-only");
}

TEST_F(ControlKinds, TheServicesOfThePageHandlers)
{
    activate();
    auto ctx = page_context(page, kTab);
    // The changed list grows, ended by 0.
    const WORD first[] = {18, 334};
    ASSERT_EQ(AddChangedIds(ctx.get(), first, 2), 1);
    const WORD more[] = {7};
    ASSERT_EQ(AddChangedIds(ctx.get(), more, 1), 1);
    // Four entries are read for three ids, the last being the closing 0. The second call has to
    // write over the 0 that ended the first two ids and add a new one.
    EXPECT_THAT(std::vector<WORD>(ctx->changed, ctx->changed + 4), ::testing::ElementsAre(18, 334, 7, 0));

    // Conditions on a control's current setting and value.
    set_current(FUNC_DM_ORIENTATION, 2);
    activate();
    struct Case {
        const char* what;
        CtrlCondition condition;
        int answer, result;
    };
    // The third field of a condition says whether the value counts. With orientation at 2, {0, 1}
    // still holds because only the setting is compared, {1, 1} fails and {1, 2} holds. An unknown
    // control is no false condition: the answer is 0 and the result is not written.
    const Case cases[] = {
        {"the same setting", {1821, FUNC_DM_ORIENTATION, 0, 1}, 1, 1},
        {"another value", {1821, FUNC_DM_ORIENTATION, 1, 1}, 1, 0},
        {"the same value", {1821, FUNC_DM_ORIENTATION, 1, 2}, 1, 1},
        {"another setting", {1821, FUNC_DM_PAPER_SIZE, 0, 0}, 1, 0},
        {"an unknown control", {4242, FUNC_DM_ORIENTATION, 0, 0}, 0, -1},
    };
    for (const Case& c : cases) {
        // Reset for every case, as -1 is neither true nor false and so shows whether the function
        // wrote a result.
        int result = -1;
        EXPECT_EQ(EvalCtrlCondition(ctx.get(), page, nullptr, &c.condition, &result), c.answer) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }

    // Paper sizes in millimetres and in inches.
    LONG decimals = -1;
    WCHAR* text = nullptr;
    // Sizes come in tenths of a millimetre: 2100 gives 210.0 mm, and below 2159 / 254 gives 8.50
    // inch. The decimals follow the unit, 1 for millimetres and 2 for inches. The text is a global
    // memory block that the caller frees.
    ASSERT_EQ(FormatPaperSize(page, FUNC_SLOT_WIDTH_FIRST, 2100, 2970, UNIT_MM, &decimals, &text), 1);
    EXPECT_EQ(std::u16string(text), u"210.0 x 297.0 mm");
    EXPECT_EQ(decimals, 1);
    GlobalFree(text);
    ASSERT_EQ(FormatPaperSize(page, FUNC_SLOT_WIDTH_FIRST, 2159, 2794, UNIT_INCH, &decimals, &text), 1);
    EXPECT_EQ(std::u16string(text), u"8.50 x 11.00 inch");
    EXPECT_EQ(decimals, 2);
    GlobalFree(text);

    // Value records of kind 2 are copied with their value.
    const ValueRecord kept{2, 7, 1, 9};
    ValueRecord* copy = nullptr;
    // The value comes from the second argument: 42 replaces the 1 of the source, while kind,
    // reserved and extra are taken from it. The caller owns the copy and releases it with
    // FreeValueRecord.
    ASSERT_EQ(CopyValueRecord(&kept, 42, &copy), 1);
    EXPECT_EQ(copy->kind, 2);
    EXPECT_EQ(copy->reserved, 7);
    EXPECT_EQ(copy->value, 42);
    EXPECT_EQ(copy->extra, 9);
    EXPECT_EQ(FreeValueRecord(copy), 1);
    const ValueRecord other{3, 0, 0, 0};
    // A refused kind also sets the output to null, so the pointer of the record just freed does
    // not remain in it.
    EXPECT_EQ(CopyValueRecord(&other, 42, &copy), 0);
    EXPECT_EQ(copy, nullptr);
}

}  // namespace
