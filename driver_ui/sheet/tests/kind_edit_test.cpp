// The edit controls, the up-down control beside one and the number lists: reading typed
// numbers, checks at focus loss and page leave, steps from the edit's value, and the lists'
// texts and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_core/base/runtime_base64.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/sheet/control_kinds.h"
#include "driver_ui/sheet/ctrl_states.h"
#include "driver_ui/sheet/edit_engine.h"
#include "driver_ui/sheet/page_stores.h"
#include "driver_ui/sheet/setting_states.h"
#include "driver_ui/sheet/tests/sheet_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/scroll_controls.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/message_box.h"

namespace {

constexpr int kListsPage = 9008;
constexpr int kTab = 9;
using sheet_test::kBothPasses;

const CtrlLink kCopies[] = {{FUNC_DM_COPIES, kBothPasses}};
const CtrlLink kUser[] = {{FUNC_USER_NAME, kBothPasses}};
// Not const, because SetUp fills in the setting ids. The table row of the number list points here,
// so a single edit control spans all the slots.
CtrlLink kPages[kNumberListSlots];

EditDesc kCopiesEdit = {EDIT_NUMERIC, 4, nullptr, nullptr, 0x1C, nullptr};
EditRef kCopiesRef = {&kCopiesEdit};
const UINT kNameChars[] = {9235, 0};
const CharRuleSet kNameRules = {kNameChars, nullptr, nullptr, nullptr, 737};
EditDesc kUserEdit = {EDIT_TEXT | EDIT_OBSCURED | EDIT_LENIENT, 20, &kNameRules, nullptr, 0x1C, nullptr};
EditRef kUserRef = {&kUserEdit};
const UINT kDigits[] = {9221, 0};
const CharRuleSet kListRules = {nullptr, nullptr, nullptr, nullptr, kNoControl};
EditDesc kPagesEdit = {EDIT_NUMERIC, 99, &kListRules, nullptr, 0x1C, nullptr};
EditRef kPagesRef = {&kPagesEdit};

enum Row { kCopiesRow, kSpinRow, kPagesRow, kUserRow };
// The edit 2005 and the up-down control 2006 share the link kCopies, which is how a step on one
// and a typed number in the other reach the same setting. The number list is the row with a
// handler of its own and one link for each slot, so its numbers are spread over that many
// settings.
CtrlInfo kCtrls[] = {
    {2005, 1, kCopies, CTRL_KIND_EDIT, nullptr, &kCopiesRef, kNoControl, kNoControl, nullptr},
    {2006, 1, kCopies, CTRL_KIND_SPIN, nullptr, nullptr, kNoControl, kNoControl, nullptr},
    {2007, kNumberListSlots, kPages, CTRL_KIND_EDIT, NumberListItemHandler, &kPagesRef, kNoControl, kNoControl,
     nullptr},
    {2008, 1, kUser, CTRL_KIND_EDIT, nullptr, &kUserRef, kNoControl, kNoControl, nullptr},
};
const CtrlTable kTable = {kCtrls, sizeof kCtrls / sizeof kCtrls[0], kTabHelpId, nullptr, nullptr, 0};
const WndInfo kPage = {kTab, &kTable, nullptr};

class EditKinds : public sheet_test::PageFixture {
protected:
    void SetUp() override
    {
        // Slot 0 gets setting 1834 and slot 19 gets 1853. The ids are in place before the page is
        // made, since its table already refers to kPages.
        for (int i = 0; i < kNumberListSlots; ++i)
            kPages[i] = {static_cast<WORD>(1834 + i), kBothPasses};
        if (!set_up_page(&kPage, kListsPage, FrameworkDialogProc<kTab, WINDOW_MAIN_PAGE>))
            return;
        // Drops whatever the page's creation may have raised, so that boxes() counts the test's
        // own messages.
        win32::message_box_take();
    }
    LRESULT command(int id, WORD code)
    {
        return SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
    void set_text(int id, const std::u16string& text) { SetDlgItemTextW(page, id, text.c_str()); }
    std::vector<std::u16string> boxes()
    {
        // Taking the boxes also empties the record, so a second call reports just what came after
        // the first.
        std::vector<std::u16string> texts;
        for (const auto& box : win32::message_box_take())
            texts.push_back(box.text);
        return texts;
    }
    LONG range_high(Row row)
    {
        auto context = page_context(page, kTab);
        LONG low = 0, high = 0;
        EXPECT_TRUE(GetCtrlRange(context.get(), &kCtrls[row], &low, &high));
        return high;
    }
};

// Fixed-point texts read against their decimals and flags.
TEST_F(EditKinds, FixedPointTextsReadAsScaledNumbers)
{
    activate();
    NumberFormat format{0, 0};
    EditDesc edit{EDIT_NUMERIC | EDIT_FIXED_POINT | EDIT_SIGNED, 8, nullptr, &format, 0, nullptr};
    // The value is the number times ten to the power of decimals: 3 with two decimals is 300, -1.5
    // with one is -15. EDIT_HALVES lowers the first decimal digit to 0 or 5 and keeps the digits
    // after it, so 1.37 gives 107, 1.77 gives 157 and 2.7 with one decimal gives 25. A decimal too
    // many makes 1.25 invalid with one decimal, but EDIT_LENIENT cuts it off and gives 12.
    struct Case {
        const char16_t* text;
        int decimals;
        WORD flags;
        int answer;
        LONG value;
    } cases[] = {
        {u"1.37", 2, EDIT_HALVES, EDIT_VALUE_VALID, 107},
        {u"1.77", 2, EDIT_HALVES, EDIT_VALUE_VALID, 157},
        {u"2.7", 1, EDIT_HALVES, EDIT_VALUE_VALID, 25},
        {u"1.25", 1, 0, EDIT_VALUE_INVALID, 0},
        {u"1.25", 1, EDIT_LENIENT, EDIT_VALUE_VALID, 12},
        {u"-1.5", 1, 0, EDIT_VALUE_VALID, -15},
        {u"3", 2, 0, EDIT_VALUE_VALID, 300},
        {u"1.-5", 1, 0, EDIT_VALUE_INVALID, 0},  // the fraction takes digits only
        {u"1.+5", 1, EDIT_LENIENT, EDIT_VALUE_INVALID, 0},
        {u"1.5.0", 2, 0, EDIT_VALUE_INVALID, 0},
        {u"a", 1, 0, EDIT_VALUE_INVALID, 0},
    };
    auto context = page_context(page, kTab);
    // A refused text sets the value to one above the range's top, which cannot be confused with a
    // number inside the range.
    const LONG invalid = range_high(kCopiesRow) + 1;
    for (const Case& c : cases) {
        format.decimals = c.decimals;
        edit.flags = static_cast<WORD>(EDIT_NUMERIC | EDIT_FIXED_POINT | EDIT_SIGNED | c.flags);
        set_text(2005, c.text);
        for (int check : {0, 1}) {
            // A start value that no case expects shows that the call writes the value on refusal
            // too.
            LONG value = -99;
            // The descriptor passed here overrules the row's own, which is plain numeric and has
            // no number format.
            EXPECT_EQ(ReadEditValue(context.get(), &kCtrls[kCopiesRow], &value, nullptr, &edit, check), c.answer)
                << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " check " << check;
            EXPECT_EQ(value, c.answer == EDIT_VALUE_VALID ? c.value : invalid);
        }
    }
}

TEST_F(EditKinds, ATypedNumberOutOfRangeShowsTheMessageAndTheStoredValue)
{
    set_current(FUNC_DM_COPIES, 2);
    activate();
    EXPECT_EQ(text_of(2005), u"2");
    EXPECT_EQ(SendDlgItemMessageW(page, 2005, EM_GETLIMITTEXT, 0, 0), 4);
    set_text(2005, u"1000");
    command(2005, EN_KILLFOCUS);
    EXPECT_EQ(boxes().size(), 1u) << "the range message";
    EXPECT_EQ(current(FUNC_DM_COPIES), 2);
    EXPECT_EQ(text_of(2005), u"2");
    set_text(2005, u"7");
    command(2005, EN_KILLFOCUS);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(current(FUNC_DM_COPIES), 7);
    // During Cancel nothing is checked.
    set_text(2005, u"x");
    auto context = page_context(page, kTab);
    // The handler is called directly with the cancel action set. The x in the edit is no number,
    // yet the answer is 0, no box appears and the setting keeps 7.
    MsgCtxSetAction(context.get(), kCancelAction);
    EXPECT_EQ(EditItemHandler(context.get(), UIM_VALIDATE, 0, 0, &kCtrls[kCopiesRow], &kCopiesRef), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(current(FUNC_DM_COPIES), 7);
}

// A thumb position counts here as a direction and not as the new value: the step of one starts
// from the number in the edit, if that is valid.
TEST_F(EditKinds, AStepAtTheBoundMovesFromTheEditsValidValue)
{
    const LONG high = 999;
    set_current(FUNC_DM_COPIES, high);
    activate();
    ASSERT_EQ(range_high(kSpinRow), high);
    HWND spin = GetDlgItem(page, 2006);
    // A whole step as the page receives it: the new position first, then the end of the scroll.
    auto scroll = [&](LONG position) {
        SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(position)),
                     reinterpret_cast<LPARAM>(spin));
        SendMessageW(page, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(spin));
    };
    set_text(2005, u"5");
    scroll(high);  // up at the bound: the position stays
    // The setting was 999 and the edit said 5, so 5 + 1 is stored, neither 999 nor 1000.
    EXPECT_EQ(current(FUNC_DM_COPIES), 6);
    EXPECT_EQ(text_of(2005), u"6");
    set_text(2005, u"6");
    scroll(5);  // down
    EXPECT_EQ(current(FUNC_DM_COPIES), 5);
    // An edit that holds nothing valid: the step goes from the stored value.
    set_text(2005, u"abc");
    scroll(6);
    EXPECT_EQ(current(FUNC_DM_COPIES), 6);
    // A read-only edit takes no steps.
    SendDlgItemMessageW(page, 2005, EM_SETREADONLY, TRUE, 0);
    scroll(7);
    EXPECT_EQ(current(FUNC_DM_COPIES), 6);
    SendDlgItemMessageW(page, 2005, EM_SETREADONLY, FALSE, 0);
    // The edit's focus loss while it spins checks nothing.
    PendingEdit* pending = nullptr;
    {
        auto context = page_context(page, kTab);
        pending = FindPendingEdit(context.get(), &kCtrls[kCopiesRow]);
    }
    ASSERT_NE(pending, nullptr);
    // Set by hand, this puts the edit in the state of a step in progress: the 9 typed next is not
    // stored at focus loss and the setting stays 6.
    pending->spinning = 1;
    set_text(2005, u"9");
    command(2005, EN_KILLFOCUS);
    EXPECT_EQ(current(FUNC_DM_COPIES), 6);
    pending->spinning = 0;
}

TEST_F(EditKinds, SecretTextsAreShownInPasswordEditsAndCheckedAgainstTheirRules)
{
    activate();
    HWND user = GetDlgItem(page, 2008);
    EXPECT_NE(GetWindowLongW(user, GWL_STYLE) & ES_PASSWORD, 0);
    set_text(2008, u"Pat");
    command(2008, EN_CHANGE);
    command(2008, EN_KILLFOCUS);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(text_of(2008), u"Pat");
    // The setting holds the secret only in its obscured form.
    const std::u16string stored = dm_TextOf(FUNC_USER_NAME, record->current.devmode, record->current.settings);
    EXPECT_NE(stored, u"Pat");
    WCHAR* plain = nullptr;
    // The call with 2 turns the stored form back into plain text and hands over a buffer that the
    // caller releases with GlobalFree.
    ASSERT_TRUE(TranscodeObscuredString(2, stored.c_str(), &plain));
    EXPECT_EQ(std::u16string(plain), u"Pat");
    GlobalFree(plain);
    set_text(2008, u"P\u00E9t");  // outside the allowed 20 to 7E
    command(2008, EN_KILLFOCUS);
    EXPECT_EQ(boxes().size(), 1u);
    // After the refusal the edit gets the last accepted name in plain form, not the obscured
    // string that the setting holds.
    EXPECT_EQ(text_of(2008), u"Pat");
    notify(page, PSN_APPLY);
    auto context = page_context(page, kTab);
    EXPECT_EQ(FindPendingEdit(context.get(), &kCtrls[kUserRow]), nullptr);
}

TEST_F(EditKinds, ASecretIsTypedIntoAPasswordEditAndItsTextsAreDroppedWithThePage)
{
    activate();
    EXPECT_NE(GetWindowLongW(GetDlgItem(page, 2008), GWL_STYLE) & ES_PASSWORD, 0);
    EXPECT_EQ(GetWindowLongW(GetDlgItem(page, 2005), GWL_STYLE) & ES_PASSWORD, 0);
    auto context = page_context(page, kTab);
    PendingEdit* pending = FindPendingEdit(context.get(), &kCtrls[kUserRow]);
    ASSERT_NE(pending, nullptr);
    EXPECT_NE(pending->current_text, nullptr);
    EXPECT_NE(pending->activation_text, nullptr);
    // A text the rules refuse is never stored: the edit shows the stored one again.
    set_text(2008, u"P\u00E9t");
    command(2008, EN_KILLFOCUS);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(text_of(2008), u"");
    notify(page, PSN_APPLY);
    // The pending edit is gone after the apply, so the pointer taken above must not be used from
    // here on. The copies edit, which holds no secret, loses its own as well.
    EXPECT_EQ(FindPendingEdit(context.get(), &kCtrls[kUserRow]), nullptr);
    EXPECT_EQ(FindPendingEdit(context.get(), &kCtrls[kCopiesRow]), nullptr);
}

TEST(NumberLists, TextsParseIntoTwentySlots)
{
    // The level decides about repeated numbers and order: at 0 the list 5,5 is kept as typed, at 1
    // it is refused, and at 2 the list 9,3,5 comes back as 3,5,9. A gap between numbers is
    // skipped, but commas alone are a bad text, unlike an empty text, which gives an empty list.
    // Cut to 16 bits, 1234567890 would become 722 and fit into 1 to 999, so the range has to be
    // judged before the number is stored as a WORD.
    struct Case {
        const char16_t* text;
        int level;
        int answer;
        std::vector<WORD> numbers;
    } cases[] = {
        {u"3,,5", 0, NUMBER_LIST_OK, {3, 5}},
        {u"", 0, NUMBER_LIST_OK, {}},
        {u",,", 0, NUMBER_LIST_BAD_TEXT, {}},
        {u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", 0, NUMBER_LIST_OK,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", 0, NUMBER_LIST_TOO_MANY, {}},
        {u"1234567890", 0, NUMBER_LIST_OUT_OF_RANGE, {}},
        {u"5,5", 1, NUMBER_LIST_TWICE, {}},
        {u"5,5", 0, NUMBER_LIST_OK, {5, 5}},
        {u"9,3,5", 2, NUMBER_LIST_OK, {3, 5, 9}},
        {u"4,x", 0, NUMBER_LIST_NOT_A_NUMBER, {}},
        {u"1000", 0, NUMBER_LIST_OUT_OF_RANGE, {}},
        {u"\u3042", 0, NUMBER_LIST_BAD_TEXT, {}},
    };
    for (const Case& c : cases) {
        NumberListRules rules{nullptr, 1, 999, c.level};
        // Nothing is set beforehand, so the comparison below also proves that a good parse writes
        // zeros into the slots it does not need.
        WORD slots[kNumberListSlots];
        EXPECT_EQ(ParseNumberList(reinterpret_cast<const WCHAR*>(c.text), &rules, slots), c.answer)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        if (c.answer != NUMBER_LIST_OK)
            continue;
        std::vector<WORD> expected = c.numbers;
        expected.resize(kNumberListSlots, 0);
        EXPECT_EQ(std::vector<WORD>(slots, slots + kNumberListSlots), expected);
    }
}

TEST(NumberLists, ListsShowTheirNumbersWithoutZeros)
{
    // A zero marks an unused slot wherever it stands, so 3,0,5 still gives both numbers. When all
    // slots are zero the result is an empty string and not a null pointer, and 65535 shows that
    // slots are read as unsigned.
    const struct {
        std::vector<WORD> slots;
        const char16_t* text;
    } cases[] = {{{0, 4}, u"4"}, {{3, 5}, u"3,5"}, {{3, 0, 5}, u"3,5"}, {{}, u""}, {{65535}, u"65535"}};
    for (const auto& c : cases) {
        std::vector<WORD> slots = c.slots;
        slots.resize(kNumberListSlots, 0);
        WCHAR* text = FormatNumberList(slots.data());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), c.text);
        GlobalFree(text);
    }
    WORD values[] = {9, 1, 5};
    SortValues16(values, 3);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[2], 9);
}

TEST_F(EditKinds, ANumberListStoresItsSlotsAndRefusesWhatItCannot)
{
    activate();
    set_text(2007, u"3,,5");
    command(2007, EN_KILLFOCUS);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(current(1834), 3);
    EXPECT_EQ(current(1835), 5);
    // The two numbers close up into the first slots and the other eighteen are zero, so nothing of
    // a longer list could be left behind them.
    for (WORD id = 1836; id <= 1853; ++id)
        EXPECT_EQ(current(id), 0) << id;
    // Activating again writes the edit from the slots, which is why the doubled comma is gone.
    notify(page, PSN_SETACTIVE);
    EXPECT_EQ(text_of(2007), u"3,5");

    struct Case {
        const char16_t* text;
        std::u16string message;
    } cases[] = {
        {u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", u"At most 20 numbers can be entered."},
        {u"1234567890", u"Enter numbers within the allowed range, separated by commas."},
    };
    for (const Case& c : cases) {
        set_text(2007, c.text);
        EXPECT_EQ(notify(page, PSN_KILLACTIVE), 1) << "the page stays";
        EXPECT_EQ(boxes(), std::vector<std::u16string>{c.message});
        EXPECT_EQ(text_of(2007), u"3,5") << "the stored list again";
        // A refused list is not stored in part: slot 0 would otherwise hold 1 after the first
        // text.
        EXPECT_EQ(current(1834), 3);
    }
    // An empty list is stored as twenty zeros on focus loss, but the page does not let it go.
    set_text(2007, u"");
    command(2007, EN_KILLFOCUS);
    EXPECT_EQ(current(1834), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(notify(page, PSN_KILLACTIVE), 1);
    EXPECT_EQ(boxes(), std::vector<std::u16string>{u"Enter numbers within the allowed range, separated by commas."});
}

}  // namespace
