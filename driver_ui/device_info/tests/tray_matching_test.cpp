// What a reported tray becomes: the paper for its dimensions, the media type for its name, the
// feed direction, and the tray rules' conditions and comparisons.
#include <gtest/gtest.h>

#include <cstring>

#include "driver_ui/device_info/tray_config.h"
#include "settings_items/item_types.h"

namespace {

const std::vector<ModelPaper> kPapers = {
    {262, 2100, 2970},  // a user form's code is never a model paper, whatever its size
    {9, 2100, 2970},
    {11, 1480, 2100},
    {10, 2100, 2970},  // a second paper of the first one's size
    {1, 2159, 2794},
};

TrayBin bin_of(std::initializer_list<WORD> papers)
{
    TrayBin bin{};
    bin.code = 257;
    bin.min_width = 900;
    bin.min_length = 1480;
    bin.max_width = 2970;
    bin.max_length = 4572;
    for (WORD p : papers)
        bin.papers[bin.paper_count++] = p;
    return bin;
}

DeviceTray tray_of(LONG feed, LONG cross, const char16_t* media = u"stationery", DWORD direction = 1)
{
    DeviceTray t{};
    t.number = 1;
    t.media_direction = direction;
    t.feed = feed;
    t.cross = cross;
    std::memcpy(t.media_type, media, (std::char_traits<char16_t>::length(media) + 1) * sizeof(WCHAR));
    return t;
}

}  // namespace

// The paper of a tray: a model paper the bin takes (exact, then within a millimetre), a user
// form within a millimetre, a custom size within the bin's range, or none; edges in tenths.
TEST(TrayPaper, ModelPaperThenUserFormThenCustomSize)
{
    const UserFormSize forms[] = {{287, 2120, 2970}, {288, 1000, 1500}};
    struct Case {
        const char* what;
        LONG feed, cross;
        std::vector<WORD> accepts;
        WORD code, short_edge, long_edge;
    };
    const Case cases[] = {
        {"exact", 297000, 210000, {9, 11}, 9, 2100, 2970},
        {"exact across", 210000, 297000, {9, 11}, 9, 2100, 2970},
        {"half a millimetre wider", 297000, 210500, {9, 11}, 9, 2105, 2970},
        {"one millimetre wider", 297000, 211000, {9, 11}, 9, 2110, 2970},
        {"two millimetres wider: a user form", 297000, 212000, {9, 11}, 287, 2120, 2970},
        {"within a millimetre of a user form", 150900, 100000, {9}, 288, 1000, 1509},
        {"the bin refuses the first paper of the size", 297000, 210000, {10, 11}, 275, 2100, 2970},
        {"a custom size in range", 300000, 250000, {9}, 275, 2500, 3000},
        {"the bin's smallest size", 148000, 90000, {9}, 275, 900, 1480},
        {"narrower than the bin takes", 148000, 89900, {9}, 273, 899, 1480},
        {"longer than the bin takes", 457300, 200000, {9}, 273, 2000, 4573},
        {"truncated to tenths", 279499, 215999, {1}, 1, 2159, 2794},
        {"no size", -1, 210000, {9}, 273, 0, 0},
        {"no size across", 297000, -1000, {9}, 273, 0, 0},
        {"beyond a 16-bit edge", 7000000, 210000, {9}, 273, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrayBin bin{};
        bin = bin_of({});
        for (WORD p : c.accepts)
            bin.papers[bin.paper_count++] = p;
        const PaperMatch m = FindPaperForTray(tray_of(c.feed, c.cross), bin, kPapers, 2, forms);
        EXPECT_EQ(m.code, c.code);
        EXPECT_EQ(m.short_edge, c.short_edge);
        EXPECT_EQ(m.long_edge, c.long_edge);
    }
    // Without user forms the two-millimetre tray is a custom size.
    EXPECT_EQ(FindPaperForTray(tray_of(297000, 212000), bin_of({9}), kPapers, 0, nullptr).code, kPaperCustomSize);
}

// The tolerance of one pass, in thousandths of a millimetre, on both edges.
TEST(TrayPaper, ModelPaperWithinTolerance)
{
    const TrayBin bin = bin_of({9, 11});
    struct Case {
        LONG short_edge, long_edge, tolerance;
        int found;
    };
    const Case cases[] = {{210000, 297000, 0, 1}, {210001, 297000, 0, 0}, {211000, 297000, 1000, 1},
                          {211001, 297000, 1000, 0}, {210000, 296000, 1000, 1}, {209000, 298000, 1000, 1},
                          {148000, 210000, 0, 1}, {148000, 211500, 1000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.short_edge) + "x" + std::to_string(c.long_edge) + " +-" +
                     std::to_string(c.tolerance));
        WORD code = 0;
        EXPECT_EQ(MatchModelPaper(kPapers, bin, c.short_edge, c.long_edge, c.tolerance, &code), c.found);
        if (c.found)
            EXPECT_EQ(code, c.short_edge < 200000 ? 11 : 9);
    }
}

// Media types by exact name; a user type by its name and a bracketed user's name.
TEST(TrayMedia, ExactNamesAndBracketedUserNames)
{
    std::vector<MediaTypeRow> types;
    for (auto [code, name] : {std::pair<WORD, const char16_t*>{1, u"stationery"}, {2, u"recycled"},
                              {13, u"customPaper1"}, {14, u"customPaper2"}, {6, u"customPaper1(x)"}}) {
        MediaTypeRow row{};
        row.code = code;
        std::memcpy(row.name, name, (std::char_traits<char16_t>::length(name) + 1) * sizeof(WCHAR));
        types.push_back(row);
    }
    struct Case {
        const char16_t* name;
        WORD code;
        std::u16string custom;
    };
    const Case cases[] = {
        {u"stationery", 1, u""},
        {u"recycled", 2, u""},
        {u"Stationery", kMediaUnknown, u""},
        {u"stationery ", kMediaUnknown, u""},
        {u"customPaper1(Letterhead)", 13, u"Letterhead"},
        {u"customPaper2(Glossy (heavy))", 14, u"Glossy (heavy)"},
        {u"customPaper1()", 13, u""},
        {u"customPaper1(", kMediaUnknown, u""},
        {u"customPaper1(open", kMediaUnknown, u""},
        {u"customPaper1", kMediaUnknown, u""},
        {u"customPaper1 (x)", kMediaUnknown, u""},
        // The first match ends the walk: the user type before the exact name after it.
        {u"customPaper1(x)", 13, u"x"},
        {u"", kMediaUnknown, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        WCHAR custom[kDeviceTextChars];
        std::fill(std::begin(custom), std::end(custom), u'#');
        EXPECT_EQ(MatchMediaType(types, c.name, custom), c.code);
        EXPECT_EQ(std::u16string(custom), c.custom);
    }
}

// The feed direction setting from the media direction and dimensions; the sign of the model's
// flags word turns the rule round.
TEST(TrayFeed, DirectionFromMediaDirectionDimensionsAndSign)
{
    struct Case {
        DWORD direction;
        LONG feed, cross;
        WORD positive, negative;
    };
    const Case cases[] = {
        {1, 210000, 297000, 2, 1}, {1, 297000, 210000, 1, 2}, {1, 210000, 210000, 2, 2},
        {2, 210000, 297000, 2, 1}, {3, 210000, 297000, 1, 2}, {0, 210000, 297000, 1, 1},
        {4, 297000, 210000, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.direction) + " " + std::to_string(c.feed) + "/" + std::to_string(c.cross));
        EXPECT_EQ(TrayFeedDirection(c.direction, c.feed, c.cross, false), c.positive);
        EXPECT_EQ(TrayFeedDirection(c.direction, c.feed, c.cross, true), c.negative);
    }
}

// A rule's value, the left operand, against a setting of the same type and size.
TEST(TrayRules, TypedComparisons)
{
    const LONG four = 4, five = 5;
    const WORD word_four = 4, word_five = 5;
    const BYTE byte_four = 4;
    const DWORD on = 1, off = 0;
    struct Case {
        const char* what;
        WORD rule_type;
        const void* rule;
        BYTE op;
        WORD setting_type;
        const void* setting;
        LONG size;
        int result;
    };
    const Case cases[] = {
        {"equal", VALUE_INT32, &four, 1, VALUE_INT32, &four, 4, 1},
        {"not equal", VALUE_INT32, &four, 2, VALUE_INT32, &five, 4, 1},
        {"greater: the rule's value is", VALUE_INT32, &five, 3, VALUE_INT32, &four, 4, 1},
        {"greater: the rule's value is not", VALUE_INT32, &four, 3, VALUE_INT32, &five, 4, 0},
        {"greater or equal", VALUE_UINT32, &four, 4, VALUE_UINT32, &four, 4, 1},
        {"less", VALUE_UINT16, &word_four, 5, VALUE_UINT16, &word_five, 2, 1},
        {"less or equal", VALUE_INT16, &word_five, 6, VALUE_INT16, &word_four, 2, 0},
        {"7 is equal", VALUE_BYTE, &byte_four, 7, VALUE_BYTE, &byte_four, 1, 1},
        {"12 is equal", VALUE_FONT_FIELD, &four, 12, VALUE_FONT_FIELD, &five, 4, 0},
        {"operator 0", VALUE_INT32, &four, 0, VALUE_INT32, &four, 4, -1},
        {"operator 9", VALUE_INT32, &four, 9, VALUE_INT32, &four, 4, -1},
        {"operator 13", VALUE_INT32, &four, 13, VALUE_INT32, &four, 4, -1},
        {"types differ", VALUE_INT32, &four, 1, VALUE_UINT32, &four, 4, -1},
        {"size differs", VALUE_INT32, &four, 1, VALUE_INT32, &four, 2, -1},
        {"boolean equal", VALUE_BOOL, &on, 1, VALUE_BOOL, &on, 4, 1},
        {"boolean not equal", VALUE_BOOL, &on, 2, VALUE_BOOL, &off, 4, 1},
        {"boolean has no order", VALUE_BOOL, &on, 3, VALUE_BOOL, &off, 4, -1},
        {"boolean of a byte", VALUE_BOOL, &on, 1, VALUE_BOOL, &on, 1, -1},
        {"text equal", VALUE_WTEXT, u"Duplex", 1, VALUE_WTEXT, u"Duplex", 14, 1},
        {"text not equal", VALUE_WTEXT, u"Duplex", 2, VALUE_WTEXT, u"Simplex", 16, 1},
        {"text has no order", VALUE_WTEXT, u"Duplex", 5, VALUE_WTEXT, u"Simplex", 16, -1},
        {"a type without comparison", VALUE_LOGFONT, &four, 1, VALUE_LOGFONT, &four, 92, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CompareTypedValue(c.rule_type, c.rule, c.op, c.setting_type, c.setting, c.size), c.result);
    }
}

namespace {

// Conditions on settings of list A: FuncID 4098 is 1, FuncID 4097 is 0.
struct Conditions {
    LONG values[8];
    std::vector<DddElement> items;

    void add(WORD func_id, LONG value, BYTE connector, BYTE op = 1)
    {
        values[items.size()] = value;
        DddElement e{};
        e.kind = 521;
        e.op = op;
        e.func_id = static_cast<SHORT>(func_id);
        e.value.type = VALUE_BOOL;
        e.value.length = 4;
        e.value.data = &values[items.size()];
        e.value_count = 1;
        e.connector = connector;
        items.push_back(e);
    }
    int eval(const std::vector<SettingEntry>& list_a) const
    {
        return EvalTrayConditions(static_cast<WORD>(items.size()), items.data(), static_cast<DWORD>(list_a.size()),
                                  list_a.data());
    }
};

SettingEntry bool_setting(WORD func_id, DWORD value)
{
    SettingEntry e{};
    e.func_id = func_id;
    e.value_type = VALUE_BOOL;
    e.value_size = 4;
    std::memcpy(e.value, &value, 4);
    return e;
}

}  // namespace

// Alternatives (connector 2), groups ended by connector 3 or 4, conditions that must all hold
// (any other connector); the count of conditions that held, 0 when no group held, -1 on error.
TEST(TrayRules, ConditionGroups)
{
    const std::vector<SettingEntry> list_a = {bool_setting(4098, 1), bool_setting(4097, 0)};
    struct Cond {
        WORD func_id;
        LONG value;
        BYTE connector;
    };
    struct Case {
        const char* what;
        std::vector<Cond> conditions;
        int result;
    };
    const Case cases[] = {
        {"none", {}, 1},
        {"A true or B: holds at once", {{4098, 1, 2}, {4097, 1, 3}}, 1},
        {"A false or B true", {{4098, 0, 2}, {4097, 0, 3}}, 1},
        {"A false or B false", {{4098, 0, 2}, {4097, 1, 3}}, 0},
        {"A and B", {{4098, 1, 1}, {4097, 0, 3}}, 2},
        {"A and B false", {{4098, 1, 1}, {4097, 1, 3}}, 0},
        {"a failed group, the next holds", {{4098, 0, 1}, {4097, 0, 3}, {4097, 0, 4}}, 1},
        {"alternatives then one more", {{4098, 1, 2}, {4097, 1, 2}, {4097, 1, 1}, {4097, 0, 3}}, 2},
        {"the conditions run out", {{4098, 1, 1}, {4097, 0, 1}}, 2},
        {"a FuncID not in list A", {{4099, 1, 3}}, -1},
        {"after a group holds, later errors are not seen", {{4098, 1, 3}, {4099, 1, 3}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Conditions conditions;
        for (const Cond& cond : c.conditions)
            conditions.add(cond.func_id, cond.value, cond.connector);
        EXPECT_EQ(conditions.eval(list_a), c.result);
    }
    // A condition without a value is false, one whose value has no comparable size an error.
    Conditions empty;
    empty.add(4098, 1, 3);
    empty.items[0].value_count = 0;
    EXPECT_EQ(empty.eval(list_a), 0);
    Conditions short_value;
    short_value.add(4098, 1, 3);
    short_value.items[0].value.length = 2;
    EXPECT_EQ(short_value.eval(list_a), -1);
}
