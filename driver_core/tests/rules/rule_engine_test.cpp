// The setting rule engine: outcome priorities, comparisons, id lists, the fixed rules and our model's own rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_default_pass.h"
#include "driver_core/tests/settings/dm_test_support.h"

namespace {

// The stamp callbacks below ignore the handle, so any non-null number will do. Null will not:
// rule_ApplySetting returns 1 for a null printer, as MissingArgumentsFail checks.
HANDLE const kPrinter = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x51));

// Weight is not the numeric order of the codes. The rows place 6 above 1 and 1 above 3, and 9
// above 4 and 4 above 0, so a new outcome code needs its own place in that order.
TEST(RulePriority, KeepsTheCodeOfHigherWeight)
{
    struct Case {
        WORD current, next, expected;
    };
    // The pairs {3, 1} and {1, 3} both end at 1, and {0, 4} and {4, 0} both end at 4, so the
    // result must not depend on the order of arrival. In the last row 21 does not even displace 0.
    const Case cases[] = {{3, 1, 1}, {1, 3, 1}, {0, 4, 4}, {4, 0, 4}, {20, 9, 9}, {6, 1, 6}, {15, 14, 15},
                          {12, 10, 12}, {9, 4, 9}, {2, 2, 2}, {0, 21, 0}};
    for (const Case& c : cases) {
        // The function overwrites the code in place, so each row works on a copy and the failure
        // message can still print the original pair.
        WORD code = c.current;
        rule_KeepHigherPriority(&code, c.next);
        EXPECT_EQ(code, c.expected) << c.current << " then " << c.next;
    }
}

// The operator reads as "value op condition", with the condition passed first. Operator 3 with
// condition 5 and value 4 holds because 4 < 5; swapping the two arguments would turn the ordering
// operators round.
TEST(RuleCompare, AnswersByOperatorAndType)
{
    // Each variable has the C type its type code stands for in the table: 2 is SHORT, 3 WORD, 4
    // LONG, 5 DWORD. The values travel as untyped pointers, so a mismatch would read the wrong
    // width or sign.
    SHORT c5 = 5, v4 = 4, v5 = 5;
    WORD u5 = 5, u9 = 9;
    LONG neg = -3, pos = 2;
    DWORD big = 0xFFFFFFFF, one = 1;
    // Type 6 takes the address of a string pointer, not the string itself, hence the named
    // variables whose addresses the table can hold.
    const WCHAR* abc = u"abc";
    const WCHAR* abd = u"abd";
    struct Case {
        int op;
        WORD ct;
        const void* c;
        WORD vt;
        const void* v;
        WORD expected;
    };
    // Differing type codes are reported even when both values are 5, and text accepts equal (1)
    // and not equal (2) but not less-than (3). A null operand and an unknown type code 9 each have
    // a result of their own, apart from a plain failure.
    const Case cases[] = {
        {3, 2, &c5, 2, &v4, RULE_CMP_HOLDS},
        {3, 2, &c5, 2, &v5, RULE_CMP_FAILS},
        {3, 2, &c5, 3, &u5, RULE_CMP_TYPES_DIFFER},
        {3, 6, &abc, 6, &abd, RULE_CMP_NOT_FOR_TYPE},
        {1, 6, &abc, 6, &abc, RULE_CMP_HOLDS},
        {2, 6, &abc, 6, &abd, RULE_CMP_HOLDS},
        {9, 2, &c5, 2, &v5, RULE_CMP_NOT_FOR_TYPE},
        {13, 2, &c5, 2, &v5, RULE_CMP_NOT_FOR_TYPE},
        {1, 2, nullptr, 2, &v5, RULE_CMP_MISSING},
        {1, 9, &c5, 9, &v5, RULE_CMP_BAD_TYPE},
        {6, 3, &u5, 3, &u9, RULE_CMP_HOLDS},
        {5, 4, &pos, 4, &neg, RULE_CMP_FAILS},      // signed: -3 > 2 does not hold
        {5, 5, &one, 5, &big, RULE_CMP_HOLDS},      // unsigned: 0xFFFFFFFF > 1
        {4, 2, &c5, 2, &v5, RULE_CMP_HOLDS},
        {12, 2, &c5, 2, &v5, RULE_CMP_HOLDS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rule_CompareValue(c.op, c.ct, c.c, c.vt, c.v), c.expected) << "op " << c.op << " type " << c.ct;
}

// An id list starts in room inside the record and moves to the heap once that is full. The test
// drives it past that point, then checks that copying, resetting and freeing keep the two kinds of
// storage apart.
TEST(RuleChangeList, ListsGrowWithoutDuplicatesAndCopiesOwnTheirStorage)
{
    ChangeList* list = rule_CreateChangeList();
    ASSERT_NE(list, nullptr);
    for (WORD id = 1; id <= 25; ++id) {
        ASSERT_EQ(rule_AddToList3(list, id), 0);
        ASSERT_EQ(rule_AddToList3(list, id), 0);  // a duplicate is not added
    }
    EXPECT_EQ(list->count3, 25);
    // 25 distinct ids do not fit the built-in room, so the pointer must have left it. Without this
    // check the copy test below might only cover the inline case.
    EXPECT_NE(list->list3, list->room3);
    list->outcome = 8;
    ChangeList* copy = rule_CreateChangeList();
    ASSERT_EQ(rule_CopyChangeList(copy, list), 0);
    // The source is freed before the copy is read, so a copy that merely shared the heap array
    // would fail here.
    EXPECT_EQ(rule_FreeChangeList(list), 1);
    ASSERT_EQ(copy->count3, 25);
    for (WORD i = 0; i < 25; ++i)
        EXPECT_EQ(copy->list3[i], i + 1);
    EXPECT_EQ(copy->outcome, 8);
    EXPECT_EQ(rule_ResetChangeList(copy), 0);
    EXPECT_EQ(copy->count3, 0);
    // Reset points the list back at its built-in room, so the record can be filled again without a
    // fresh allocation.
    EXPECT_EQ(copy->list3, copy->room3);
    EXPECT_EQ(rule_FreeChangeList(copy), 1);
    // Freeing null is allowed and is told apart by its result: 0 instead of the 1 given for a real
    // record.
    EXPECT_EQ(rule_FreeChangeList(nullptr), 0);

    WORD room[2];
    WORD* storage = room;
    WORD count = 0;
    const WORD ids[] = {4, 5, 4, 6};
    // The same growth with storage owned by the caller: 4, 5, 4, 6 holds three distinct ids, one
    // more than the room of two, so the third forces a move.
    EXPECT_EQ(rule_AddIds(room, 2, &storage, &count, ids, 4), 0);
    EXPECT_EQ(count, 3);
    // A missing counter is an error (1), while a missing id array counts as nothing to add (0),
    // even with a length of 4.
    EXPECT_EQ(rule_AddIds(room, 2, &storage, nullptr, ids, 4), 1);
    EXPECT_EQ(rule_AddIds(room, 2, &storage, &count, nullptr, 4), 0);
    // Only grown storage came from the heap. While the pointer still equals `room` it refers to
    // the stack and must not be freed.
    if (storage != room)
        std::free(storage);
}

// Stamp store stand-in: a number of stored stamps and the field of the one named "Secret".
int g_stamp_count = 0;
// The lambdas capture nothing, so a test steers the count through the global g_stamp_count. The
// name "Stored" is the one stamp reported as present, which the stored-stamp rows of the fixed
// rules depend on.
const RuleStampServices kStamps = {
    [](HANDLE) { return g_stamp_count; },
    [](HANDLE, const WCHAR* name, WORD* field) {
        *field = std::u16string(name) == u"Secret" ? 1 : 0;
        return true;
    },
    [](HANDLE, const WCHAR* name) { return std::u16string(name) == u"Stored"; },
};

// Fixture that gives each test default settings, an empty change record and the stamp callbacks
// above. Tests store settings first, call run() for one setting, then read the outcome and rule
// lists from `list` and the affected ids from `changed`.
class RuleEngine : public dm_test::OnModel {
protected:
    // The base goes first, since build_default and the buffers used by the tests belong to it.
    void SetUp() override
    {
        OnModel::SetUp();
        build_default();
        list = rule_CreateChangeList();
        rule_SetStampServices(&kStamps);
    }
    // The stamp services are registered through a free function, not held by the fixture, so they
    // are taken out again before the next test.
    void TearDown() override
    {
        rule_FreeChangeList(list);
        rule_SetStampServices(nullptr);
        OnModel::TearDown();
    }
    // Text goes in as type 6 with its length in bytes including the terminator: "Stored" is (6 +
    // 1) * 2 = 14. A failed ASSERT leaves only this helper, not the calling test.
    void set_text(WORD id, const std::u16string& text)
    {
        const WCHAR* p = text.c_str();
        ASSERT_EQ(dm_SetValue(id, devmode.data(), settings.data(), 6, static_cast<LONG>((text.size() + 1) * 2), &p), 0)
            << id;
    }
    // Runs one setting; value_set false is a state evaluation. The changed ids land in `changed`.
    WORD run(int mode, WORD id, WORD type, LONG value, bool value_set = true)
    {
        // Ids of an earlier run would otherwise satisfy changed_has in a loop over several cases.
        changed.clear();
        WORD* out = nullptr;
        // The value is a LONG whatever `type` says; a narrower type reads its low bytes, which on
        // a little-endian machine hold the small values used here.
        WORD code = rule_ApplySetting(mode, kPrinter, context, devmode.data(), settings.data(), nullptr, id, type,
                                      value_set ? static_cast<const void*>(&value) : nullptr, list, &out, 0);
        // The returned array ends with a zero id and may be null. The caller owns it, so it is
        // copied into `changed` and then freed.
        for (WORD* p = out; p && *p; ++p)
            changed.push_back(*p);
        std::free(out);
        return code;
    }
    bool changed_has(WORD id) const
    {
        for (WORD c : changed)
            if (c == id)
                return true;
        return false;
    }
    // The lists in the record come with a count and no terminating zero, unlike the array that
    // run() receives.
    bool list_has(const WORD* ids, WORD count, WORD id) const
    {
        for (WORD i = 0; i < count; ++i)
            if (ids[i] == id)
                return true;
        return false;
    }
    ChangeList* list = nullptr;
    std::vector<WORD> changed;
};

// These outcomes come from rules tied to certain ids and not from the model's records. All rows
// share one set of buffers, so each row writes every input it relies on: the stamp text 297, the
// poster switch 321 and the stamp count.
TEST_F(RuleEngine, FixedRulesGiveTheirOutcomeAndAffectedSettings)
{
    struct Case {
        const char* what;
        WORD id;
        bool with_value;
        LONG value;
        const char16_t* s297;
        LONG s321;
        int stamps;
        WORD outcome;
        WORD affected;  // 0: none listed
    };
    // Paper 308 or the poster conflicts with a chosen stamp (outcome 3), while paper 9 does not.
    // The stamp list reaches its limit at 32: 31 stamps give 0 and 32 give 8. Setting 1284 gives 6
    // with or without a value.
    const Case cases[] = {
        {"paper 308 with a stamp", 8, true, 308, u"Confidential", 0, 0, 3, 297},
        {"paper 308 without a stamp", 8, true, 308, u"", 0, 0, 0, 0},
        {"paper 9 with a stamp", 8, true, 9, u"Confidential", 0, 0, 0, 0},
        {"poster on with a stamp", 321, true, 1, u"Confidential", 0, 0, 3, 297},
        {"stamp list, poster on", 0x9001, false, 0, u"", 1, 0, 1, 296},
        {"stamp list, 32 stamps", 0x9001, false, 0, u"", 0, 32, 8, 297},
        {"stamp list, 31 stamps", 0x9001, false, 0, u"", 0, 31, 0, 0},
        {"stamp choice, none chosen", 1286, false, 0, u"", 0, 0, 1, 297},
        {"stamp choice, one chosen", 1286, false, 0, u"Confidential", 0, 0, 0, 0},
        {"stored stamp missing", 0x9003, false, 0, u"Confidential", 0, 0, 1, 296},
        {"stored stamp present", 0x9003, false, 0, u"Stored", 0, 0, 0, 0},
        {"hidden setting", 1284, false, 0, u"", 0, 0, 6, 0},
        {"hidden setting with a value", 1284, true, 1, u"", 0, 0, 6, 0},
        {"component not installed", 5186, false, 0, u"", 0, 0, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_text(297, c.s297);
        set(321, c.s321);
        g_stamp_count = c.stamps;
        ASSERT_EQ(run(0, c.id, 3, c.value, c.with_value), 0);
        EXPECT_EQ(list->outcome, c.outcome);
        if (c.affected) {
            EXPECT_TRUE(changed_has(c.affected));
            EXPECT_TRUE(changed_has(c.id)) << "the setting itself ends the list";
        } else {
            // Without an expected effect only the absence of 297 is checked, so the array may
            // still hold other ids.
            EXPECT_FALSE(changed_has(297));
        }
    }
}

// Dependents go to list 3 of the record, separate from the array of changed ids: with no stamp
// chosen, 0x9002 is disabled and names both 296 and 297.
TEST_F(RuleEngine, FixedRulesNameTheirDependents)
{
    set_text(297, u"");
    ASSERT_EQ(run(0, 0x9002, 3, 0, false), 0);
    EXPECT_EQ(list->outcome, 1);
    EXPECT_TRUE(list_has(list->list3, list->count3, 296));
    EXPECT_TRUE(list_has(list->list3, list->count3, 297));
}

// The outcome and list entry planted beforehand must survive. This differs from a setting that has
// rules of which none fires: there the outcome is written as 0, as the paper 9 row of the fixed
// rules shows.
TEST_F(RuleEngine, NothingAppliesLeavesTheRecordAsItCame)
{
    list->outcome = 5;
    rule_AddToList1(list, 77);
    // The stamp's face has no fixed rule of its own and no model record.
    ASSERT_EQ(run(0, 305, 3, 0, false), 0);
    EXPECT_EQ(list->outcome, 5);
    ASSERT_EQ(list->count1, 1);
    EXPECT_EQ(list->list1[0], 77);
}

// A null context and a null printer are each tried with everything else valid, so each check is
// proved by itself.
TEST_F(RuleEngine, MissingArgumentsFail)
{
    WORD v = 1;
    EXPECT_EQ(rule_ApplySetting(0, kPrinter, nullptr, devmode.data(), settings.data(), nullptr, 8, 2, &v, list,
                                nullptr, 0),
              1);
    EXPECT_EQ(rule_ApplySetting(0, nullptr, context, devmode.data(), settings.data(), nullptr, 8, 2, &v, list,
                                nullptr, 0),
              1);
}

// Each of our model's rules by the settings before the change and the outcome of the change.
TEST_F(RuleEngine, ModelRulesByTheSettingsBeforeAChange)
{
    struct Pre {
        WORD id;
        LONG value;
    };
    struct Case {
        const char* what;
        std::vector<Pre> before;
        int mode;
        WORD id;
        WORD type;
        LONG candidate;
        WORD outcome;
        WORD rule7;  // a kind 7 rule expected in list 1, or 0
        WORD rule8;  // a kind 8 rule expected in list 2, or 0
    };
    // Settings carry over from row to row, so each lists what its rule reads. Toner save needs
    // (270 is 2 or 15 is 2) and then 18 on: with 270 at 0, 15 at 2 and 18 at 1 rule 5 fires, while
    // 18 at 0 stops it although both alternatives hold. The envelope rule looks at the stored
    // paper, so going from 9 to 27 fires it and 27 to 27 does not.
    const std::vector<Case> cases = {
        {"2-sided without the duplex unit", {{4097, 0}}, 0, 16, 2, 2, 1, 1, 0},
        {"2-sided with the duplex unit", {{4097, 1}}, 0, 16, 2, 2, 0, 0, 0},
        {"2-sided without the unit, consistency pass skips it", {{4097, 0}}, 2, 16, 2, 2, 0, 0, 0},
        {"tray 3 not installed", {{4098, 0}}, 0, 13, 2, 260, 3, 3, 0},
        {"tray 3 installed", {{4098, 1}}, 0, 13, 2, 260, 0, 0, 0},
        {"toner save, first of the or-run", {{270, 2}, {15, 1}, {18, 1}}, 0, 301, 1, 1, 7, 5, 0},
        {"toner save, second of the or-run", {{270, 0}, {15, 2}, {18, 1}}, 0, 301, 1, 1, 7, 5, 0},
        {"toner save, neither of the or-run", {{270, 0}, {15, 1}, {18, 1}}, 0, 301, 1, 1, 0, 0, 0},
        {"toner save, group end fails", {{270, 2}, {15, 2}, {18, 0}}, 0, 301, 1, 1, 0, 0, 0},
        {"envelopes from another tray", {{8, 9}}, 0, 8, 2, 27, 5, 0, 2},
        {"envelopes already chosen", {{8, 27}}, 0, 8, 2, 27, 0, 0, 0},
        {"sample job, collate off", {{18, 0}}, 0, 334, 3, 2, 9, 6, 0},
        {"sample job, collate on", {{18, 1}}, 0, 334, 3, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Pre& p : c.before)
            set(p.id, p.value);
        ASSERT_EQ(run(c.mode, c.id, c.type, c.candidate), 0);
        EXPECT_EQ(list->outcome, c.outcome);
        // An expected rule only has to be present, but where none is expected the list must be
        // empty, so a stray rule is caught too.
        if (c.rule7)
            EXPECT_TRUE(list_has(list->list1, list->count1, c.rule7));
        else
            EXPECT_EQ(list->count1, 0);
        if (c.rule8)
            EXPECT_TRUE(list_has(list->list2, list->count2, c.rule8));
        else
            EXPECT_EQ(list->count2, 0);
    }
}

TEST_F(RuleEngine, StateEvaluationUsesTheStoredValue)
{
    set(4097, 0);
    set(16, 2);
    // No candidate is passed, so the 2 stored in setting 16 is judged by the same rule that
    // refuses it as a change.
    ASSERT_EQ(run(0, 16, 2, 0, false), 0);
    EXPECT_EQ(list->outcome, 1) << "2-sided shows disabled without the unit";
    EXPECT_TRUE(list_has(list->list3, list->count3, 4097)) << "the condition's setting is refreshed";
}

// Evaluation and effect are two steps: run() only records the numbers of the rules that fired, and
// rule_ApplyRuleRecords then writes their assignments. For tray 3, candidate 260 with 4098 at 0
// records the rule, and applying it moves 13 from 1 to 7.
TEST_F(RuleEngine, FiredRulesApplyTheirAssignments)
{
    struct Case {
        const char* what;
        std::vector<std::pair<WORD, LONG>> before;
        WORD id;
        WORD type;
        LONG candidate;
        WORD target;
        LONG after;
    };
    const std::vector<Case> cases = {
        {"tray 3 falls back to tray 7", {{4098, 0}, {13, 1}}, 13, 2, 260, 13, 7},
        {"envelopes move to the bypass tray", {{8, 9}, {13, 1}}, 8, 2, 27, 13, 4},
        {"a sample job collates", {{18, 0}}, 334, 3, 2, 18, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& [id, v] : c.before)
            set(id, v);
        ASSERT_EQ(run(0, c.id, c.type, c.candidate), 0);
        // The context refers to the fixture's own buffers, so what the rules write is visible to
        // get() afterwards.
        RuleContext ctx{context, devmode.data(), settings.data()};
        IdList written;
        rule_InitIdList(&written, 5);
        // Only result 1, the failure code, is ruled out. One of the two lists is often empty, as
        // list 1 is for the envelopes, and that must not count as a failure.
        EXPECT_EQ(rule_ApplyRuleRecords(1, &ctx, &written, list->count1, list->list1) == 1, false);
        EXPECT_EQ(rule_ApplyRuleRecords(0, &ctx, &written, list->count2, list->list2) == 1, false);
        EXPECT_EQ(get(c.target), c.after);
        EXPECT_TRUE(rule_ListHas(&written, c.target));
        rule_FreeIdList(&written);
    }
}

// The list of written ids protects earlier changes: with 13 already in it, rule 3 leaves the value
// at 1 and returns 4.
TEST_F(RuleEngine, FlagsThreeKeepASettingAlreadyChanged)
{
    RuleContext ctx{context, devmode.data(), settings.data()};
    set(13, 1);
    IdList written;
    rule_InitIdList(&written, 5);
    rule_ListAdd(&written, 13);
    const WORD rule3[] = {3};
    EXPECT_EQ(rule_ApplyRuleRecords(1, &ctx, &written, 1, rule3), 4);
    EXPECT_EQ(get(13), 1);
    rule_FreeIdList(&written);
    const WORD missing[] = {3, 999};
    // A fresh list without 13 lifts the protection, so rule 3 now writes 7 before 999 fails.
    // Effects are not rolled back when a later rule cannot be read.
    rule_InitIdList(&written, 5);
    EXPECT_EQ(rule_ApplyRuleRecords(1, &ctx, &written, 2, missing), 1) << "an unreadable rule stops the list";
    EXPECT_EQ(get(13), 7) << "the first rule's effect stays";
    rule_FreeIdList(&written);
}

TEST_F(RuleEngine, SetItemAndTestCondition)
{
    RuleContext ctx{context, devmode.data(), settings.data()};
    SHORT paper = 11;
    // The reference points at `paper`, so assigning 9 to the variable later changes the condition
    // without touching the stored 11.
    SettingValueRef ref{8, 2, &paper};
    EXPECT_EQ(rule_SetItem(&ctx, &ref), 0);
    EXPECT_EQ(get(8), 11);
    EXPECT_EQ(rule_TestCondition(&ctx, &ref), RULE_CMP_HOLDS);
    paper = 9;
    EXPECT_EQ(rule_TestCondition(&ctx, &ref), RULE_CMP_FAILS);
    // Type code 9 is refused when writing, just as rule_CompareValue rejects it when comparing.
    SettingValueRef bad{8, 9, &paper};
    EXPECT_EQ(rule_SetItem(&ctx, &bad), 1);
}

TEST_F(RuleEngine, DefaultsModeLeavesAHiddenSettingAlone)
{
    LONG value = 1;
    // Starts as a non-null junk pointer, so the null check below proves that the call itself
    // cleared it.
    WORD* out = reinterpret_cast<WORD*>(1);
    ASSERT_EQ(rule_ApplySetting(1, kPrinter, context, devmode.data(), settings.data(), nullptr, 1284, 1, &value, list,
                                &out, 0),
              0);
    EXPECT_EQ(list->outcome, 0);
    EXPECT_EQ(out, nullptr);
}

// Runs the default pass with the engine registered in place of a test double. Registration has to
// come before the first round, and it is undone before the results are checked.
TEST_F(RuleEngine, DefaultPassRunsTheRealRules)
{
    rule_RegisterEngine();
    set(4098, 0);
    set(13, 260);  // tray 3 chosen but not installed
    // The tracked items and the last id carry state from one round to the next, so they live
    // outside the loop.
    TrackedItem tracked[kTrackedItems] = {};
    WORD last = 0;
    int result = 2;
    // Result 2 asks for another round. The limit of five makes rules that keep triggering each
    // other fail the test instead of hanging it.
    for (int round = 0; round < 5 && result == 2; ++round)
        result = ResolveDriverDefaults(nullptr, kPrinter, context, devmode.data(), settings.data(), nullptr, nullptr,
                                       tracked, &last);
    dm_SetRuleEngine(nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(get(13), 7) << "the tray rule moved the source";
}

// Custom paper against the size range of its option and the sizes its source feeds.
TEST_F(RuleEngine, PaperChecksOfACustomSize)
{
    struct Case {
        const char* what;
        LONG width, length, source;
        WORD outcome;
        bool range_rule, source_rule;
        WORD involved;
    };
    // Sizes are in tenths of a millimetre, so A4 is 2100 x 2970. The small card breaks both the
    // range (rule 7) and the source's sizes (rule 8); source 9 breaks only rule 8, although the
    // paper itself is within range.
    const Case cases[] = {
        {"A4 from the manual feed", 2100, 2970, 7, 0, false, false, 0},
        {"a small card from the manual feed", 1000, 1500, 7, 12, true, true, 0x0B},
        {"A4 from a source without sizes", 2100, 2970, 9, 12, false, true, 0x0B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(262, 267);  // the output paper follows dmPaperSize
        set(1863, c.width);
        set(1864, c.length);
        set(265, c.source);
        ASSERT_EQ(run(0, 8, 2, 256), 0);
        EXPECT_EQ(list->outcome, c.outcome);
        EXPECT_EQ(list_has(list->list1, list->count1, 7), c.range_rule);
        EXPECT_EQ(list_has(list->list1, list->count1, 8), c.source_rule);
        // Only the low four bits are compared; higher bits may be set without failing the test.
        EXPECT_EQ(list->involved & 0x0F, c.involved);
    }
}

}  // namespace
