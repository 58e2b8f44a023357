// Rule texts: numbers with sign and scale, custom sizes, resource formats, box texts and boxes without a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_core/model/dme_config.h"
#include "driver_core/rules/rule_texts.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/tests/rules/rule_test_support.h"
#include "driver_core/tests/settings/sheet_page.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"

namespace {

std::u16string text_of(const WCHAR* t) { return t ? std::u16string(t) : std::u16string(u"<none>"); }

class RuleTexts : public rule_test::OnResources {
protected:
    // The unit pair most tests pass; CustomSizesInTheShownUnit shows that {0, 0} gives
    // millimetres.
    const DWORD metric[2] = {0, 0};
};

TEST_F(RuleTexts, ScaledNumbersKeepTheirSign)
{
    struct Case {
        int whole;
        WORD scale;
        WORD type;
        LONG value;
        const char16_t* expected;
    };
    // The number of decimals follows the scale: 100 gives two, 1000 gives three, 1 gives none.
    // With whole set the fraction is cut, not rounded, so -15 / 10 is "-1", and -5 / 10 is "0"
    // without a minus. The hard case is -19 / 100: its integer quotient is 0 and carries no sign,
    // so the minus has to be written separately to get "-0.19".
    const Case cases[] = {
        {0, 100, 3, 5, u"0.05"},   {0, 100, 3, 250, u"2.50"}, {0, 100, 2, -19, u"-0.19"}, {0, 100, 4, 19, u"0.19"},
        {0, 10, 4, -15, u"-1.5"},  {1, 10, 4, -15, u"-1"},    {1, 10, 4, -5, u"0"},       {1, 1, 2, -7, u"-7"},
        {0, 1, 3, 600, u"600"},    {0, 100, 5, 100, u"1.00"}, {0, 1000, 4, -1005, u"-1.005"},
    };
    for (const Case& c : cases) {
        WCHAR out[RULE_TEXT_CHARS];
        // Values are read in the width of their type.
        BYTE cell[8] = {};
        // The low bytes come first, so a narrower read still finds the value: -19 is stored as ED
        // FF FF FF, and its first two bytes alone are -19 again. The zeroed rest of the cell keeps
        // a wider read defined.
        std::memcpy(cell, &c.value, 4);
        ASSERT_EQ(rule_FormatScaledValue(resources, c.whole, out, c.scale, c.type, cell), 1) << c.value;
        EXPECT_EQ(text_of(out), std::u16string(c.expected)) << c.value << " / " << c.scale;
    }
    WCHAR out[RULE_TEXT_CHARS];
    LONG v = 1;
    EXPECT_EQ(rule_FormatScaledValue(resources, 0, out, 10, 6, &v), 0) << "strings have no scale";
}

TEST_F(RuleTexts, TenthsKeepTheSignInFrontOfTheNumber)
{
    struct Case {
        WORD divisor;
        WORD type;
        LONG value;
        const char16_t* expected;
    };
    // Same sign problem as above, in a function without the whole flag or the resource module: -5
    // / 10 has the quotient 0 and must still become "-0.5". A divisor of 1 leaves out the decimal
    // point.
    const Case cases[] = {{10, 4, -15, u"-1.5"}, {10, 4, 15, u"1.5"}, {10, 2, -5, u"-0.5"},
                          {10, 3, 15, u"1.5"},   {1, 4, -15, u"-15"}, {1, 3, 15, u"15"}};
    for (const Case& c : cases) {
        WCHAR out[RULE_TEXT_CHARS];
        BYTE cell[8] = {};
        std::memcpy(cell, &c.value, 4);
        ASSERT_EQ(rule_FormatItemNumber(out, c.divisor, c.type, cell), 1);
        EXPECT_EQ(text_of(out), std::u16string(c.expected));
    }
}

TEST_F(RuleTexts, FormatStringRefusesATextThatFillsItsBuffer)
{
    // Has to match the text that resource 711 puts before its argument, because the argument's
    // length is worked out from it. The prefix has 37 characters, so 985 x's make a text of 1022
    // and 986 make one of 1023.
    const std::u16string prefix = u"These settings were changed as well:\n";
    // Both sides of the limit: 1022 characters are the longest text accepted, and one more is
    // refused as a whole, with the pointer left null, rather than cut short.
    for (int total : {1022, 1023}) {
        std::u16string arg(total - prefix.size(), u'x');
        WCHAR* text = nullptr;
        int ok = rule_FormatString(resources, &text, 0, 711, arg.c_str());
        EXPECT_EQ(ok, total == 1022 ? 1 : 0) << total;
        if (ok)
            EXPECT_EQ(std::u16string(text).size(), 1022u);
        else
            EXPECT_EQ(text, nullptr);
        // Also runs after the refused call, where text is null and free does nothing.
        std::free(text);
    }
    WCHAR* text = nullptr;
    EXPECT_EQ(rule_FormatString(resources, &text, 0, 9999), 0) << "a missing resource";
}

TEST_F(RuleTexts, CustomSizesInTheShownUnit)
{
    // Custom sizes are stored in tenths of a millimetre, so 2100 by 2970 is an A4 sheet.
    const WORD code = static_cast<WORD>(dm_CustomPaperCode(0));
    set(5889, 2100);
    set(5909, 2970);
    struct Case {
        DWORD units[2];
        const char16_t* expected;
    };
    // Two decimals are rounded: 2100 / 254 = 8.267 becomes 8.27. The one-decimal form chosen by
    // the second unit value is cut instead: 8.26 becomes 8.2 and 11.69 becomes 11.6, where
    // rounding would give 8.3 and 11.7.
    const Case cases[] = {{{0, 0}, u"210 x 297 mm"}, {{1, 0}, u"8.27 x 11.69 in"}, {{1, 1}, u"8.2 x 11.6 in"}};
    for (const Case& c : cases) {
        WCHAR out[RULE_TEXT_CHARS];
        ASSERT_EQ(rule_FormatCustomSize(resources, &ctx, code, c.units, out), 1);
        EXPECT_EQ(text_of(out), std::u16string(c.expected));
    }
    WCHAR out[RULE_TEXT_CHARS];
    EXPECT_EQ(rule_FormatCustomSize(resources, &ctx, 9, metric, out), 0) << "A4 is no custom paper";
}

TEST_F(RuleTexts, PosterTextByTheKindOfFlags)
{
    set(8, 9);
    // Setting lists are plain id arrays ended by 0, so 0 can't be used as an id in them.
    const WORD ids[] = {8, 0};
    SHORT duplex = 2;
    SettingValueRef changed{16, 2, &duplex};
    // Flags 19 (16 + 2 + 1) give a lead sentence followed by the lines of the listed settings; the
    // changed setting doesn't open the text.
    WCHAR* lines_only = rule_BuildPosterText(resources, &ctx, 19, &changed, ids, metric);
    ASSERT_NE(lines_only, nullptr);
    std::u16string t = lines_only;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(t.rfind(u"The poster does not fit the paper with:\n", 0), 0u) << win32::wide_to_utf8(t);
    EXPECT_NE(t.find(u"Paper Size: "), std::u16string::npos);
    std::free(lines_only);
    // With 16 alone the text opens with the name of the changed setting instead.
    WCHAR* named = rule_BuildPosterText(resources, &ctx, 16, &changed, ids, metric);
    ASSERT_NE(named, nullptr);
    t = named;
    EXPECT_EQ(t.rfind(u"2-sided Printing: ", 0), 0u) << win32::wide_to_utf8(t);
    EXPECT_NE(t.find(u"leaves paper unused"), std::u16string::npos);
    std::free(named);
    // Flags that select no text give null, which callers must expect besides a built text.
    EXPECT_EQ(rule_BuildPosterText(resources, &ctx, 4, &changed, ids, metric), nullptr);
    const WORD none[] = {0};
    EXPECT_EQ(rule_BuildPosterText(resources, &ctx, 19, &changed, none, metric), nullptr) << "no lines, no text";
}

TEST_F(RuleTexts, RangeWarningShowsNegativeBounds)
{
    // The bounds go through the scale like any other value: -19 and 19 over 100 read "-0.19" and
    // "0.19".
    RangeCheckInfo info{};
    info.lower = -19;
    info.upper = 19;
    info.value_type = 4;
    info.scale = 100;
    WCHAR* text = rule_BuildRangeWarning(resources, &ctx, 268, u"Adjustment", &info, metric);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text_of(text), std::u16string(u"Adjustment must be between -0.19 and 0.19."));
    std::free(text);
}

TEST_F(RuleTexts, BoxesNeedAPageAndNeverWaitWithoutOne)
{
    set(4097, 0);
    SHORT duplex = 2;
    SettingValueRef ref{16, 2, &duplex};
    ChangeList* list = rule_CreateChangeList();
    rule_AddToList1(list, 1);
    list->outcome = 2;
    // A caller without a window (rendering): nothing is shown and nothing waits.
    EXPECT_EQ(rule_ShowConflictWarning(nullptr, resources, &ctx, &ref, list, nullptr, nullptr), 1);
    // Without a page the question gives 1, the same result as a cancelled box further down.
    EXPECT_EQ(rule_AskConflict(nullptr, resources, &ctx, &ref, list, nullptr, nullptr), 1);
    EXPECT_TRUE(win32::message_box_take().empty());

    sheet_test::SheetPage sheet_page;
    HWND page = sheet_page.window;
    SheetState state{};
    // The page's state needs its model before the page is opened with it.
    state.model = context;
    sheet_page.open(&state);
    EXPECT_EQ(rule_ShowConflictWarning(page, resources, &ctx, &ref, list, nullptr, nullptr), 0);
    // Set only after the warning has returned, so the scripted Cancel answers the question box.
    win32::message_box_script({IDCANCEL});
    EXPECT_EQ(rule_AskConflict(page, resources, &ctx, &ref, list, nullptr, nullptr), 1);
    auto boxes = win32::message_box_take();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"Printer Settings");
    // The low four bits of a box style hold the button set; masking drops the icon and other
    // flags.
    EXPECT_EQ(boxes[0].style & 0xF, MB_OK);
    EXPECT_NE(boxes[0].text.find(u"Duplex Unit: "), std::u16string::npos) << win32::wide_to_utf8(boxes[0].text);
    EXPECT_EQ(boxes[1].style & 0xF, MB_OKCANCEL);
    EXPECT_NE(boxes[1].text.find(u"These settings will change:\n2-sided Printing: "), std::u16string::npos)
        << win32::wide_to_utf8(boxes[1].text);
    rule_FreeChangeList(list);
}

TEST_F(RuleTexts, StopTextListsOnlyTheConditionsThatHold)
{
    set(270, 2);
    set(15, 1);
    set(18, 1);
    LONG on = 1;
    SettingValueRef ref{301, 1, &on};
    ChangeList* list = rule_CreateChangeList();
    // Rule 5 is the toner save rule spelled out in the next test. Here 270 = 2 and 18 = 1 hold,
    // while 15 = 1 misses its value of 2.
    rule_AddToList1(list, 5);
    list->outcome = 7;
    WCHAR* text = rule_BuildStopText(resources, &ctx, &ref, list, metric);
    ASSERT_NE(text, nullptr);
    const std::u16string t = text;
    EXPECT_EQ(t.rfind(u"Toner Save cannot be changed while these settings are in use:\n", 0), 0u)
        << win32::wide_to_utf8(t);
    EXPECT_NE(t.find(u"Color Mode: "), std::u16string::npos);
    EXPECT_NE(t.find(u"Collate: "), std::u16string::npos);
    EXPECT_EQ(t.find(u"Color: "), std::u16string::npos) << "a term that does not hold is not listed";
    std::free(text);
    rule_FreeChangeList(list);
}

TEST_F(RuleTexts, ConflictingSettingsAreTheGroupsThatHold)
{
    // Toner save's rule: (270 = 2 or 15 = 2) and 18 on, as one group.
    struct Case {
        const char* what;
        LONG s270, s15, s18;
        WORD changed;
        WORD skipped;
        int count;
        std::vector<std::u16string> listed;
    };
    // An or-run contributes only its first holding member, so with both 270 and 15 at 2 just
    // "Color Mode" is listed. With 18 off the whole group fails, and 15 = 2 is not listed although
    // its own term holds.
    const Case cases[] = {
        {"first of the or-run", 2, 1, 1, 301, 0, 2, {u"Color Mode: ", u"Collate: "}},
        {"second of the or-run", 0, 2, 1, 301, 0, 2, {u"Color: ", u"Collate: "}},
        {"the or-run's last member is not looked at", 2, 2, 1, 301, 0, 2, {u"Color Mode: ", u"Collate: "}},
        {"a term holds but its group does not", 0, 2, 0, 301, 0, 0, {}},
        {"the changed setting is left out", 2, 1, 1, 270, 0, 1, {u"Collate: "}},
        {"a setting already listed is left out", 2, 1, 1, 301, 18, 1, {u"Color Mode: "}},
    };
    const WORD rules[] = {5};
    for (const Case& c : cases) {
        set(270, c.s270);
        set(15, c.s15);
        set(18, c.s18);
        LONG on = 1;
        SettingValueRef changed{c.changed, 1, &on};
        // Fresh for each case, since the call adds the settings it lists and would otherwise hide
        // them from the next case.
        WORD skip[20] = {};
        if (c.skipped)
            rule_AddToZeroList(skip, c.skipped);
        WCHAR out[RULE_LIST_CHARS] = {};
        EXPECT_EQ(rule_ListConflictingSettings(0, resources, &ctx, &changed, rules, 1, skip, metric, out), c.count)
            << c.what;
        const std::u16string t = out;
        size_t at = 0;
        for (const std::u16string& name : c.listed) {
            // Searching onward from the last hit also checks the order of the names.
            size_t found = t.find(name, at);
            EXPECT_NE(found, std::u16string::npos) << c.what << ": " << win32::wide_to_utf8(name);
            at = found == std::u16string::npos ? at : found;
        }
        int lines = 0;
        // Each listed setting ends in one line break, so the count reveals extra entries the name
        // search would miss.
        for (char16_t ch : t)
            lines += ch == u'\n';
        EXPECT_EQ(lines, c.count) << c.what << ": " << win32::wide_to_utf8(t);
    }
    // Listed settings enter the skip list; a size-range term is never listed.
    set(270, 2);
    set(18, 1);
    LONG on = 1;
    SettingValueRef toner{301, 1, &on};
    WORD skip[20] = {};
    WCHAR out[RULE_LIST_CHARS] = {};
    ASSERT_EQ(rule_ListConflictingSettings(0, resources, &ctx, &toner, rules, 1, skip, metric, out), 2);
    EXPECT_EQ(skip[0], 270);
    EXPECT_EQ(skip[1], 18);
    const WORD range_rule[] = {7};
    set(8, 256);
    set(1863, 10);
    set(1864, 10);
    SHORT duplex = 2;
    SettingValueRef other{16, 2, &duplex};
    out[0] = 0;
    EXPECT_EQ(rule_ListConflictingSettings(0, resources, &ctx, &other, range_rule, 1, skip, metric, out), 0);
    const WORD missing[] = {99};
    // -1 sets an unreadable rule apart from 0, a readable rule with nothing to list.
    EXPECT_EQ(rule_ListConflictingSettings(0, resources, &ctx, &toner, missing, 1, skip, metric, out), -1)
        << "a rule that cannot be read gives no text";
}

TEST_F(RuleTexts, ListsSkipExcludedAndRepeatedSettings)
{
    set(8, 9);
    // Of the four ids, 342 is excluded and the second 8 is a repeat, which leaves 8 and 16.
    const WORD ids[] = {8, 342, 8, 16, 0};
    WCHAR out[RULE_LIST_CHARS];
    EXPECT_EQ(rule_ListSettingValues(resources, &ctx, ids, 0, metric, out), 2);
    const std::u16string t = out;
    EXPECT_EQ(t.find(u"Paper Size: "), 0u);
    EXPECT_EQ(t.find(u"Paper Size: ", 1), std::u16string::npos);
    EXPECT_NE(t.find(u"2-sided Printing: "), std::u16string::npos);
    WORD skip[20] = {};
    // Adds past the nineteenth are dropped, so the 20-entry array keeps its closing 0.
    for (WORD id = 1; id <= 25; ++id)
        rule_AddToZeroList(skip, id);
    EXPECT_EQ(skip[18], 19);
    EXPECT_EQ(skip[19], 0) << "19 entries and the terminator";
}

TEST_F(RuleTexts, PaperNamesComeFromTheFormListWhenThereIsOne)
{
    FormListEntry entry{};
    entry.index = 3;
    const std::u16string name = u"Office A4";
    std::memcpy(entry.name, name.c_str(), (name.size() + 1) * 2);
    entry.paper = 9;
    FormList forms{1, 0, &entry};
    // The context must not keep pointing at the local list after the test. The checks in between
    // are EXPECT, not ASSERT, so a failure still reaches the line that restores it.
    FormList* saved = context->forms;
    context->forms = &forms;
    WCHAR out[RULE_TEXT_CHARS];
    LONG a4 = 9, letter = 1;
    EXPECT_EQ(rule_GetDisplayText(0, resources, &ctx, out, 8, &a4, metric), 1);
    EXPECT_EQ(text_of(out), name);
    // While a form list is present there is no fallback to the resource names: Letter, missing
    // from the list, gets no text.
    EXPECT_EQ(rule_GetDisplayText(0, resources, &ctx, out, 8, &letter, metric), 0) << "a paper not in the list";
    context->forms = saved;
    EXPECT_EQ(rule_GetDisplayText(0, resources, &ctx, out, 8, &a4, metric), 1);
    EXPECT_EQ(text_of(out), u"A4");
}

}  // namespace
