// Reactions to a rule outcome, range checks, prompts, the poster check, derived settings and the consistency pass.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "driver_core/base/setting_ids.h"
#include "driver_core/rules/rule_reactions.h"
#include "driver_core/tests/settings/sheet_page.h"
#include "driver_core/tests/rules/rule_test_support.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"

namespace {

// Handed to the calls that take a printer; no test here opens it or reads through it.
HANDLE const kPrinter = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x52));

// Result 13 means the poster is too large, 14 that paper stays unused, and 0 that it fits.
TEST(RulePoster, FitByGridScaleAndPrintableSizes)
{
    struct Case {
        WORD grid;
        LONG scale, pw, ph, ow, oh;
        WORD expected;
    };
    // With sheets of 2000 x 2800, a 2 x 2 grid offers 4000 x 5600. At 250 % the page becomes 5000
    // x 7000 and is too large, at 100 % it fills a single sheet, and 150 % gives 3000 x 4200,
    // which lies between. On one sheet 101 % is already too much, since 2020 exceeds 2000.
    const Case cases[] = {
        {0x0202, 100, 2000, 2800, 2000, 2800, 14}, {0x0202, 250, 2000, 2800, 2000, 2800, 13},
        {0x0202, 150, 2000, 2800, 2000, 2800, 0},  {0x0101, 100, 2000, 2800, 2000, 2800, 0},
        {0x0101, 101, 2000, 2800, 2000, 2800, 13}, {0x0102, 100, 2000, 2800, 2000, 2800, 0},   {0x0102, 50, 2000, 2800, 2000, 2800, 14},
        {0x0102, 300, 2000, 2800, 2000, 2800, 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rule_PosterFitResult(c.grid, c.scale, c.pw, c.ph, c.ow, c.oh), c.expected)
            << std::hex << c.grid << std::dec << " at " << c.scale;
}

// One value is worked out from nine inputs, and the rows pin down which input wins when several
// are set.
TEST(RuleDerived, Item266FromTheFinishingSettings)
{
    struct Case {
        OutputTrayInputs in;
        WORD expected;
    };
    // Takes the six numbers first and the three flags last, in the order the struct is
    // initialised, so a table row has to be read by position.
    auto with = [](LONG a, LONG b, LONG d, LONG e, LONG f, LONG h, bool c, bool g, bool i) {
        return OutputTrayInputs{a, b, d, e, f, h, c, g, i};
    };
    // The second number counts only while the first is 0: with 13 and the last flag set the result
    // is 25, but raising the first number to 1 gives 1. Likewise a first and third number of 1
    // give 12 until the first flag is set, which brings the result back to 1.
    const Case cases[] = {
        {with(0, 3, 0, 0, 0, 0, false, false, false), 2},  {with(0, 14, 0, 0, 0, 0, false, false, false), 23},
        {with(0, 0, 0, 0, 0, 0, false, false, true), 26},  {with(0, 0, 0, 0, 0, 0, false, false, false), 1},
        {with(0, 1, 0, 0, 0, 0, false, false, false), 12}, {with(0, 2, 0, 0, 0, 0, false, false, false), 15},
        {with(0, 12, 0, 0, 0, 0, false, false, false), 11}, {with(0, 13, 0, 0, 0, 0, false, false, true), 25},
        {with(1, 13, 0, 0, 0, 0, false, false, true), 1},  {with(0, 15, 0, 0, 0, 0, false, false, false), 1},
        {with(1, 0, 0, 5, 0, 0, false, false, false), 12}, {with(1, 0, 1, 0, 0, 0, false, false, false), 12},
        {with(1, 0, 1, 0, 0, 0, true, false, false), 1},   {with(2, 0, 0, 11, 0, 0, false, false, false), 24},
        {with(3, 0, 0, 11, 0, 0, false, false, false), 21}, {with(3, 0, 0, 0, 2, 0, false, true, false), 21},
        {with(3, 0, 0, 0, 0, 4, false, false, false), 21}, {with(3, 0, 0, 0, 0, 0, false, false, false), 23},
        {with(3, 0, 0, 7, 0, 0, false, false, false), 12}, {with(4, 0, 0, 0, 0, 2, false, false, false), 20},
        {with(4, 0, 0, 0, 0, 5, false, false, false), 21}, {with(4, 0, 1, 0, 0, 0, false, false, false), 12},
        {with(4, 0, 0, 0, 0, 0, false, false, false), 1},  {with(4, 0, 0, 3, 0, 0, false, false, false), 12},
        {with(5, 0, 0, 0, 0, 0, false, false, true), 1},
    };
    // The rows have no label, so the loop runs by index and a failure reports its row number.
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k)
        EXPECT_EQ(rule_DeriveOutputTrayValue(&cases[k].in), cases[k].expected) << "case " << k;
}

// Fixture for the steps after a rule outcome: range checks, boxes, prompts and the consistency
// pass. `ctx`, `resources` and the setting buffers come from the base; the sheet page is opened
// only by tests that expect a box, since without a page the same calls just return a result.
class RuleReactions : public rule_test::OnResources {
protected:
    // The page is detached first because it was given a pointer to `state`, whose model belongs to
    // the base that is torn down next.
    void TearDown() override
    {
        sheet_page.open(nullptr);
        OnResources::TearDown();
    }
    // A failed read is reported here, and a null text becomes an empty string so that the caller's
    // comparison stays valid.
    std::u16string text_of(WORD id)
    {
        const WCHAR* t = nullptr;
        EXPECT_TRUE(rule_ReadText(&ctx, id, &t));
        return t ? t : u"";
    }
    // The range warning of a setting in metric units, empty when none could be built.
    std::u16string range_warning(WORD id, const RangeCheckInfo& range)
    {
        const DWORD units[2] = {0, 0};
        // The warning is allocated for the caller. It is copied into a string and freed here, so
        // tests need not track it.
        WCHAR* text = rule_BuildRangeWarning(resources, &ctx, id, nullptr, &range, units);
        const std::u16string shown = text ? text : u"";
        std::free(text);
        return shown;
    }
    void open_page()
    {
        // The model must be in place before the page receives the state.
        state.model = context;
        sheet_page.open(&state);
    }
    // Must stay declared ahead of `page`, which is initialised from its window; members are built
    // in declaration order.
    sheet_test::SheetPage sheet_page;
    HWND page = sheet_page.window;
    SheetState state{};
};

// Result 9 means within range, 11 outside, 3 no value to check, and 1 that the setting has no
// range of its own.
TEST_F(RuleReactions, FixedRangesByTheirLimits)
{
    struct Case {
        WORD id;
        WORD type;
        LONG value;
        WORD expected;
        LONG lower, upper;
        UINT text;
        WORD scale;
    };
    // Limits are inclusive: 306 accepts 600 but refuses 601 and 6, with a range of 7 to 600. A
    // scale of 10 means the limits are held in tenths, so -900 to 900 stands for -90 to 90.
    const Case cases[] = {
        {306, 3, 601, 11, 7, 600, 301, 1}, {306, 3, 600, 9, 0, 0, 0, 0},    {306, 3, 6, 11, 7, 600, 301, 1},
        {385, 3, 300, 11, 5, 24, 301, 1},  {359, 3, 24, 9, 0, 0, 0, 0},     {309, 4, -901, 11, -900, 900, 300, 10},
        {1856, 4, 10000, 9, 0, 0, 0, 0},   {1856, 4, 10001, 11, 0, 10000, 300, 10},
    };
    for (const Case& c : cases) {
        RangeCheckInfo range{};
        range.input_flags = 4;
        WORD action = 0;
        SettingValueRef ref{c.id, c.type, &c.value};
        ASSERT_EQ(rule_CheckRange(&ctx, &ref, nullptr, &action, &range), c.expected) << c.id << " " << c.value;
        // A value within range has no limits to report, so the remaining checks apply to refusals
        // only.
        if (c.expected != 11)
            continue;
        EXPECT_EQ(action, RULE_ACTION_RANGE_WARNING);
        EXPECT_EQ(range.lower, c.lower);
        EXPECT_EQ(range.upper, c.upper);
        EXPECT_EQ(range.text_id, c.text);
        EXPECT_EQ(range.scale, c.scale);
        EXPECT_EQ(range.whole_number, 1);
    }
    RangeCheckInfo range{};
    range.input_flags = 4;
    WORD action = 0;
    // A null value pointer is not an error but its own result, 3, even for a setting that has a
    // range.
    SettingValueRef none{306, 3, nullptr};
    EXPECT_EQ(rule_CheckRange(&ctx, &none, nullptr, &action, &range), 3);
    LONG v = 1;
    SettingValueRef other{8, 2, &v};
    EXPECT_EQ(rule_CheckRange(&ctx, &other, nullptr, &action, &range), 1) << "no fixed range of its own";
}

TEST_F(RuleReactions, OptionRangesComeFromTheFirstTwoOptions)
{
    // The scale's options are 25 % and 400 %; it is checked only while scaling is on.
    struct Case {
        LONG scaling;
        LONG value;
        WORD flags;
        LONG decimals;
        WORD expected;
        WORD scale;
        LONG whole_number;
    };
    // Both limits pass, and 401 passes too while scaling is off. The last row asks for one
    // decimal: the scale becomes 10 and whole_number drops to 0, yet the reported limits stay 25
    // and 400.
    const Case cases[] = {
        {0, 401, 0, 0, 9, 0, 0},  {1, 400, 0, 0, 9, 0, 0}, {1, 25, 0, 0, 9, 0, 0},
        {1, 401, 0, 0, 11, 1, 1}, {1, 24, 0, 0, 11, 1, 1}, {1, 401, 1, 1, 11, 10, 0},
    };
    for (const Case& c : cases) {
        set(1281, c.scaling);
        RangeCheckInfo range{};
        range.input_flags = c.flags;
        range.decimals = c.decimals;
        WORD action = 0;
        SettingValueRef ref{263, 3, &c.value};
        ASSERT_EQ(rule_CheckRange(&ctx, &ref, nullptr, &action, &range), c.expected) << c.value;
        if (c.expected != 11)
            continue;
        EXPECT_EQ(action, RULE_ACTION_RANGE_WARNING);
        EXPECT_EQ(range.lower, 25);
        EXPECT_EQ(range.upper, 400);
        EXPECT_EQ(range.scale, c.scale);
        EXPECT_EQ(range.whole_number, c.whole_number);
        // The limits are reported as type 4 although the value was passed as type 3.
        EXPECT_EQ(range.value_type, 4);
    }
    set(1281, 1);
    RangeCheckInfo range{};
    WORD action = 0;
    LONG v = 500;
    SettingValueRef ref{263, 3, &v};
    ASSERT_EQ(rule_CheckRange(&ctx, &ref, nullptr, &action, &range), 11);
    // The text takes the setting's name and both limits from the filled range record, so the check
    // has to run before the warning is built.
    EXPECT_EQ(range_warning(263, range), u"Scale must be between 25 and 400.");
    SettingValueRef unknown{266, 3, &v};
    EXPECT_EQ(rule_CheckRange(&ctx, &unknown, nullptr, &action, &range), 1) << "a setting the model does not know";
}

// The copies are bounded by their first two options, which must agree with the model's copy limit.
TEST_F(RuleReactions, CopiesAreCheckedAgainstTheModelsCopyLimit)
{
    // Read from the model so that the rows follow it. The warning expected at the end is fixed
    // text, however, and ties this model's limit to 999.
    const LONG limit = ddd_GetCopyLimit(context);
    // With a limit of 1 the row for half the limit would become 0 and fall below the lower bound.
    ASSERT_GT(limit, 1);
    struct Case {
        LONG value;
        WORD expected;
    };
    // With a limit of 999 the third row tests 499 and the fourth 1000. Zero and -3 cover the lower
    // side, where the bound is 1.
    const Case cases[] = {{1, 9}, {limit, 9}, {limit / 2, 9}, {limit + 1, 11}, {1000, 11}, {0, 11}, {-3, 11}};
    for (const Case& c : cases) {
        RangeCheckInfo range{};
        WORD action = 0;
        // Copies are a signed 16-bit setting, so the value is narrowed first; -3 has to arrive as
        // a negative number, not as a large unsigned one.
        const SHORT value = static_cast<SHORT>(c.value);
        SettingValueRef ref{FUNC_DM_COPIES, 2, &value};
        ASSERT_EQ(rule_CheckRange(&ctx, &ref, nullptr, &action, &range), c.expected) << c.value;
        if (c.expected != 11)
            continue;
        EXPECT_EQ(action, RULE_ACTION_RANGE_WARNING);
        EXPECT_EQ(range.lower, 1);
        EXPECT_EQ(range.upper, limit);
        EXPECT_EQ(range.whole_number, 1);
        EXPECT_EQ(range.scale, 1);
    }
    // Through the policy of a typed value, as the sheet asks.
    const SHORT typed = 1000;
    SettingValueRef ref{FUNC_DM_COPIES, 2, &typed};
    RangeCheckInfo range{};
    WORD action = 0;
    // Policy 12 leads to the same range check, so the result, action and limits must match those
    // of the direct call.
    EXPECT_EQ(rule_ResolveFlags(kPrinter, &ctx, &ref, nullptr, 12, &action, &range), 11);
    EXPECT_EQ(action, RULE_ACTION_RANGE_WARNING);
    EXPECT_EQ(range_warning(FUNC_DM_COPIES, range), u"Copies must be between 1 and 999.");
}

// A policy is a set of bits that decides whether the range is looked at and which action follows.
// The value 300 is valid for setting 306 and 601 is not, so the first two rows differ by value
// alone.
TEST_F(RuleReactions, PolicyFlagsTurnIntoActions)
{
    struct Case {
        WORD policy;
        LONG value;
        WORD expected;
        WORD action;
    };
    // Bit 4 is shared by the rows that return 11, and adding 64 to it gives action 4, with 32
    // (100) or without it (68). Under policy 12 the result is 11 for both values, so the caller
    // has to read the action to learn that 601 was out of range.
    const Case cases[] = {{12, 300, 11, 1}, {12, 601, 11, 2}, {8, 300, 9, 1}, {1, 300, 3, 1},
                          {36, 300, 11, 1}, {68, 300, 11, 4}, {100, 300, 11, 4}, {2, 300, 1, 1}};
    for (const Case& c : cases) {
        RangeCheckInfo range{};
        range.input_flags = 4;
        WORD action = 0;
        SettingValueRef ref{306, 3, &c.value};
        EXPECT_EQ(rule_ResolveFlags(kPrinter, &ctx, &ref, nullptr, c.policy, &action, &range), c.expected) << c.policy;
        EXPECT_EQ(action, c.action) << c.policy;
    }
}

TEST_F(RuleReactions, RangeWarningOfAFixedRangeNamesItsRange)
{
    RangeCheckInfo range{};
    range.input_flags = 4;
    WORD action = 0;
    LONG v = -901;
    SettingValueRef ref{309, 4, &v};
    ASSERT_EQ(rule_CheckRange(&ctx, &ref, nullptr, &action, &range), 11);
    // The stored limits of -900 and 900 are divided by the scale of 10 before they are shown.
    EXPECT_EQ(range_warning(309, range), u"Adjustment must be between -90 and 90.");
}

// Without a page nothing is shown and the outcome alone decides the result. With a page one box
// appears, and for outcomes 3 and 8 pressing OK turns the refusal into 9, while Cancel gives the
// result of the silent case.
TEST_F(RuleReactions, OutcomesMapToBoxesAndResults)
{
    struct Case {
        WORD outcome;
        bool with_page;
        int answer;  // scripted button, 0 for none
        WORD expected;
        size_t boxes;
    };
    const Case cases[] = {
        {0, false, 0, 9, 0},  {4, false, 0, 9, 0},         {9, false, 0, 9, 0},          {1, false, 0, 1, 0},
        {6, false, 0, 1, 0},  {14, false, 0, 1, 0},        {2, false, 0, 3, 0},          {3, false, 0, 3, 0},
        {8, false, 0, 10, 0}, {7, false, 0, 10, 0},        {2, true, 0, 3, 1},           {3, true, IDOK, 9, 1},
        {3, true, IDCANCEL, 3, 1}, {8, true, IDOK, 9, 1},  {8, true, IDCANCEL, 10, 1},   {7, true, 0, 10, 1},
    };
    set(4097, 0);
    SHORT duplex = 2;
    SettingValueRef ref{16, 2, &duplex};
    for (const Case& c : cases) {
        ChangeList* list = rule_CreateChangeList();
        // Each row names the same rule in a new record, so only the outcome, the page and the
        // answer vary.
        rule_AddToList1(list, 1);
        list->outcome = c.outcome;
        if (c.with_page)
            open_page();
        else
            sheet_page.open(nullptr);
        // The answer is queued before the call, because the box is answered while rule_RunAction
        // is still running.
        if (c.answer)
            win32::message_box_script({c.answer});
        EXPECT_EQ(rule_RunAction(page, resources, &ctx, &ref, nullptr, nullptr, list), c.expected)
            << "outcome " << c.outcome << (c.with_page ? " on a page" : " without a page");
        // Taking the boxes also empties the record, so the count belongs to this row alone.
        EXPECT_EQ(win32::message_box_take().size(), c.boxes) << "outcome " << c.outcome;
        rule_FreeChangeList(list);
    }
}

// Paper 308 cannot go with a stamp, so the prompt carries the assignments that would remove it.
// Building the prompt changes nothing; the stamp goes only when the assignments are written.
TEST_F(RuleReactions, StampPromptClearsTheStampWhenTaken)
{
    set_text(297, u"Confidential");
    SHORT paper = 308;
    SettingValueRef ref{8, 2, &paper};
    ConflictPrompt prompt{};
    ASSERT_EQ(rule_BuildConflictPrompt(kPrinter, resources, &ctx, &ref, &prompt), 0);
    ASSERT_EQ(prompt.count, 3);
    EXPECT_EQ(std::u16string(prompt.first_text), u"Stamp: Confidential\n");
    EXPECT_EQ(std::u16string(prompt.second_text), u"Stamp: None\n");
    IdList changed;
    rule_InitIdList(&changed, 5);
    // Result 4 says that settings were changed. The three ids checked below show that clearing the
    // stamp touches 299 and 1857 along with 297.
    EXPECT_EQ(rule_SetItemList(&ctx, &changed, prompt.count, prompt.assignments), 4);
    EXPECT_EQ(text_of(297), u"");
    for (WORD id : {297, 299, 1857})
        EXPECT_TRUE(rule_ListHas(&changed, id)) << id;
    rule_FreeIdList(&changed);
    // The assignments and both texts belong to the prompt, so it is released only after they have
    // been applied and compared.
    rule_FreeConflictPrompt(&prompt);

    ASSERT_EQ(rule_BuildConflictPrompt(kPrinter, resources, &ctx, &ref, &prompt), 0);
    // Having nothing to ask is still a success: the build returns 0 and callers must look at the
    // count.
    EXPECT_EQ(prompt.count, 0) << "no stamp, no prompt";
    EXPECT_EQ(prompt.first_text, nullptr);
    // An empty list of assignments returns 3, the "nothing changed" answer, and then the missing
    // id list does no harm.
    EXPECT_EQ(rule_SetItemList(&ctx, nullptr, 0, nullptr), 3);
}

// Setting 320 is derived from 326, 7 and 295 together. From 0x0101 a value of 4 in 295 gives 3 and
// 8 gives 5, while 0x0606 with 4 gives 9; orientation 0 or the layout 0x0909 yields no value and
// code 1.
TEST_F(RuleReactions, LinkedLayoutsFollowTheOrientationState)
{
    struct Case {
        LONG from, orientation, item295;
        WORD expected_code;
        LONG expected;
    };
    const Case cases[] = {{0x0101, 1, 4, 0, 3}, {0x0101, 1, 8, 0, 5}, {0x0606, 1, 4, 0, 9}, {0x0101, 0, 4, 1, 0},
                          {0x0909, 1, 4, 1, 0}};
    for (const Case& c : cases) {
        set(326, c.from);
        set(7, c.orientation);
        set(295, c.item295);
        // Starts at -1, which no row expects, so a call that reports success without writing is
        // noticed.
        LONG out = -1;
        EXPECT_EQ(EvalFuncRule(&ctx, 320, &out), c.expected_code) << std::hex << c.from << " " << c.orientation;
        if (c.expected_code == 0)
            EXPECT_EQ(out, c.expected);
    }
    LONG out = 0;
    EXPECT_EQ(EvalFuncRule(&ctx, 321, &out), 1) << "only 320 and 341 are derived";
}

// Walks through the parts of the consistency pass one by one and then runs the whole, so a failure
// points to the step that altered default settings.
TEST_F(RuleReactions, ConsistencyPassOnCleanSettingsChangesNothing)
{
    const DWORD units[2] = {0, 0};
    IdList changed;
    rule_InitIdList(&changed, 5);
    EXPECT_EQ(rule_CheckPaperAndMedia(0, kPrinter, &ctx, &changed), 0);
    // The list ends with a pair of zeros, which both this loop and rule_ValidateRanges rely on.
    static const WORD kListB[][2] = {{8, 8},     {16, 16},   {13, 13}, {7, 7},       {12, 12},
                                     {262, 262}, {265, 265}, {14, 14}, {18, 18}, {1321, 1321}, {0, 0}};
    for (int i = 0; kListB[i][0]; ++i) {
        // Each pair is checked as a terminated list of its own, so the message can name the
        // setting that failed.
        const WORD one[2][2] = {{kListB[i][0], kListB[i][1]}, {0, 0}};
        EXPECT_EQ(rule_ValidateRanges(kPrinter, &ctx, &changed, one), 0) << kListB[i][0];
    }
    RuleValue v;
    EXPECT_EQ(rule_ReadSetting(&ctx, 5129, &v), 0);
    EXPECT_EQ(v.type, 6);
    EXPECT_EQ(rule_ReapplyLinkedRules(context, devmode.data(), settings.data()), 1);
    rule_FreeIdList(&changed);
    // Filled before the full pass because an empty 5129 can itself cause a change, as the next
    // test shows.
    set_text(5129, u"Monthly report");
    // A junk start value proves that the pass sets the text to null when it has nothing to tell.
    WCHAR* text = reinterpret_cast<WCHAR*>(1);
    EXPECT_EQ(rule_ValidateAll(0, resources, kPrinter, context, devmode.data(), settings.data(), -3, units, &text), 3);
    EXPECT_EQ(text, nullptr);
}

// With 5129 empty, the pass resets 334 from 2 to 0 and returns 4, the result for changed settings,
// together with a text that the caller must free.
TEST_F(RuleReactions, ConsistencyPassTellsOfASecureJobTurnedNormal)
{
    const DWORD units[2] = {0, 0};
    set_text(5129, u"");
    set(334, 2);
    WCHAR* text = nullptr;
    ASSERT_EQ(rule_ValidateAll(0, resources, kPrinter, context, devmode.data(), settings.data(), -3, units, &text), 4);
    EXPECT_EQ(get(334), 0);
    ASSERT_NE(text, nullptr);
    // Only the line for the job type is looked for, so other lines in the message do not matter.
    EXPECT_NE(std::u16string(text).find(u"Job Type: "), std::u16string::npos) << win32::wide_to_utf8(text);
    std::free(text);
}

TEST_F(RuleReactions, ConsistencyPassAppliesTheModelRules)
{
    const DWORD units[2] = {0, 0};
    set_text(5129, u"Monthly report");
    set(4097, 0);  // no duplex unit, yet 2-sided
    set(16, 2);
    set(8, 27);    // envelopes from tray 1
    set(13, 1);
    WCHAR* text = nullptr;
    WORD result = rule_ValidateAll(0, resources, kPrinter, context, devmode.data(), settings.data(), 711, units, &text);
    ASSERT_EQ(result, 4);
    // 2-sided stays at 2 even though the unit is missing: the rule that refuses it as a user's
    // change is not applied in this mode.
    EXPECT_EQ(get(16), 2) << "the duplex rule stays out of consistency passes";
    ASSERT_NE(text, nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests the heading
    // and leaves the lines after it open.
    EXPECT_EQ(std::u16string(text).rfind(u"These settings were changed as well:\n", 0), 0u);
    std::free(text);
}

TEST_F(RuleReactions, PosterCheckOfTheStoredSettings)
{
    struct Case {
        LONG poster, scale;
        WORD expected;
    };
    // The last row repeats the scale that is too large, but with the poster off, which must switch
    // the whole check off.
    const Case cases[] = {{1, 100, 14}, {1, 250, 13}, {1, 150, 0}, {0, 250, 0}};
    for (const Case& c : cases) {
        set(321, c.poster);
        set(1281, 1);
        set(296, 0x0202);
        set(263, c.scale);
        set(8, 9);
        set(262, 267);  // the output paper is the paper itself
        WORD* ids = nullptr;
        ASSERT_EQ(rule_CheckPosterFit(&ctx, nullptr, &ids), c.expected) << c.scale;
        if (c.expected) {
            ASSERT_NE(ids, nullptr);
            EXPECT_EQ(ids[0], 8);
            // Five ids and then a zero: the paper, output size, poster size, scaling switch and
            // scale on which the fit depends.
            EXPECT_EQ(ids[5], 0);
        } else {
            EXPECT_EQ(ids, nullptr);
            const DWORD units[2] = {0, 0};
            WCHAR* text = nullptr;
            // When the settings fit, the message call returns 12 and leaves the text null; 11 is
            // the result that comes with a text.
            EXPECT_EQ(rule_GetConflictMessage(resources, kPrinter, context, devmode.data(), settings.data(), units,
                                              &text),
                      12);
            EXPECT_EQ(text, nullptr);
        }
        // The id array belongs to the caller. It is null when the poster fits, which free accepts.
        std::free(ids);
    }
    // The change's own setting is left out of the involved list.
    set(321, 1);
    LONG scale = 250;
    // Passing the pending change makes the check use its value and leave its id out, since the
    // user already knows which setting was touched.
    SettingValueRef changed{263, 3, &scale};
    WORD* ids = nullptr;
    ASSERT_EQ(rule_CheckPosterFit(&ctx, &changed, &ids), 13);
    for (int i = 0; ids[i]; ++i)
        EXPECT_NE(ids[i], 263);
    std::free(ids);
}

}  // namespace

namespace {

// The poster texts name every setting the fit depends on, with our printer's names and values.
TEST_F(RuleReactions, PosterTextsNameTheSettingsOfTheFit)
{
    set(321, 1);
    set(1281, 1);
    set(296, 0x0202);
    set(8, 9);
    set(262, 267);
    // Four lines in the order of the involved ids, without the scale, which is last. The
    // stored-settings message appends it, whereas the box for a change of scale names it in the
    // heading instead.
    const std::u16string lines_without_scale =
        u"Paper Size: A4\nOutput Size: Same as Paper Size\nPoster Size: 2 x 2 pages\nScaling: On\n";
    struct Case {
        LONG scale;
        const char16_t* stored_text;   // the conflict message of the stored settings
        const char16_t* changed_text;  // the box when the scale is the change
    };
    const Case cases[] = {
        {250, u"The poster does not fit the paper with:\n", u"Scale: 250 makes the poster too large for the paper with:\n"},
        {100, u"The poster leaves paper unused with:\n", u"Scale: 100 leaves paper unused with:\n"},
    };
    // Needed for the box in the second half of each row; the message for the stored settings is
    // built without a window.
    open_page();
    for (const Case& c : cases) {
        set(263, c.scale);
        const DWORD units[2] = {0, 0};
        WCHAR* text = nullptr;
        ASSERT_EQ(rule_GetConflictMessage(resources, kPrinter, context, devmode.data(), settings.data(), units, &text),
                  11)
            << c.scale;
        ASSERT_NE(text, nullptr);
        const std::u16string scale_line = u"Scale: " + win32::utf8_to_wide(std::to_string(c.scale)) + u"\n";
        // The scale line is built from the row's number, so both texts follow the table.
        EXPECT_EQ(std::u16string(text), c.stored_text + lines_without_scale + scale_line)
            << win32::wide_to_utf8(text);
        std::free(text);
        // The same fit as a change of the scale: a box that names the change and leaves it out of the lines.
        LONG scale = c.scale;
        SettingValueRef changed{263, 3, &scale};
        // The box only informs: the change goes ahead although the poster does not fit.
        EXPECT_EQ(rule_CheckConflicts(page, resources, &ctx, &changed), RULE_GO_AHEAD);
        auto boxes = win32::message_box_take();
        ASSERT_EQ(boxes.size(), 1u) << c.scale;
        EXPECT_EQ(boxes[0].text, c.changed_text + lines_without_scale) << win32::wide_to_utf8(boxes[0].text);
        // The low four bits of the style select the buttons. A lone OK button matches the result
        // above, as there is nothing to decline.
        EXPECT_EQ(boxes[0].style & 0xF, MB_OK);
    }
}

}  // namespace
