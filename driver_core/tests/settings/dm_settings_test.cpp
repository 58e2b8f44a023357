// Setting descriptors, defaults, checks, the facade and the value helpers on our printer's model data.
#include <gtest/gtest.h>

#include <cstring>

#include "driver_core/model/dme_config.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/tests/settings/dm_test_support.h"
#include "platform/win32/devmode.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_engine.h"

using dm_test::OnModel;

namespace {

// Checks the setting descriptors, the defaults and validation built on them, the value facade,
// option lists, and the typed value helpers. Cases on the model fixture start with a freshly
// opened context and zeroed DEVMODE and settings images; they store an item, run its handler or a
// sync function, and look at the return value or the item afterwards. The helper cases work on
// plain values and need no model. Return conventions differ between the functions: dm_SetValueV
// gives 0 for success, while GetSettingDefault and BuildDefaultDevmode give 1.
TEST(SettingDescriptors, GroupsHoldTheirItemsAndLeaveTheUndescribedOut)
{
    // These counts add up to 769, which must equal kSettingDescriptorCount. Moving an item between
    // groups changes two entries here but not the sum.
    const WORD expected[kSettingGroupCount] = {80, 32, 77, 214, 23, 45, 34, 36, 27, 24, 95, 82};
    const WORD areas[kSettingGroupCount] = {2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 1};
    int total = 0;
    for (int g = 0; g < kSettingGroupCount; ++g) {
        const SettingDescriptor* d = nullptr;
        // Area starts at 9, which is no expected value, so a call that leaves it unwritten is
        // noticed.
        WORD count = 0, area = 9;
        ASSERT_TRUE(GetSettingGroup(g, &d, &count, &area));
        EXPECT_EQ(count, expected[g]) << g;
        EXPECT_EQ(area, areas[g]) << g;
        // Comparing addresses proves that the lookup returns this very entry, so an id described
        // twice would fail for one of its places.
        for (WORD i = 0; i < count; ++i)
            EXPECT_EQ(FindSettingDescriptor(d[i].func_id), &d[i]) << d[i].func_id;
        total += count;
    }
    EXPECT_EQ(total, kSettingDescriptorCount);
    // Valid group indexes run from 0 to 11; one past either end is refused even with no outputs
    // given.
    EXPECT_FALSE(GetSettingGroup(12, nullptr, nullptr, nullptr));
    EXPECT_FALSE(GetSettingGroup(-1, nullptr, nullptr, nullptr));

    ASSERT_NE(FindSettingDescriptor(14), nullptr);
    // An item can have a descriptor without a handler, which is different from the ids below that
    // have no descriptor at all.
    EXPECT_EQ(FindSettingDescriptor(14)->handler, nullptr);
    for (WORD id : {20, 21, 304, 309, 315, 329, 365, 442, 1295, 5640, 6200, 6270, 0, 26, 9000})
        EXPECT_EQ(FindSettingDescriptor(id), nullptr) << id;
}

TEST_F(OnModel, FixedAndRoutineDefaults)
{
    struct Case {
        WORD id;
        WORD type;
        LONG length;
        ULONG_PTR value;
    } cases[] = {{4, 3, 2, 220}, {8202, 3, 2, 5432}, {257, 3, 2, 21048}, {3, 3, 2, 21048}, {1793, 3, 2, 21048},
                 {8204, 3, 2, 21048}, {5, 3, 2, 1356}, {2, 3, 2, 0x0401}, {258, 3, 2, 4103}, {8203, 3, 2, 4103},
                 {12, 2, 2, 1}, {22, 5, 4, 1}, {439, 8, 1, 0}, {463, 8, 1, 0}};
    for (const Case& c : cases) {
        WORD type = 0;
        LONG length = 0;
        // Starts at 99 so that the defaults of 0, such as item 439, must really be written.
        ULONG_PTR value = 99;
        ASSERT_EQ(GetSettingDefault(context, c.id, &type, &length, &value), 1) << c.id;
        EXPECT_EQ(type, c.type) << c.id;
        EXPECT_EQ(length, c.length) << c.id;
        EXPECT_EQ(value, c.value) << c.id;
    }
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    // An item without a descriptor gives -1, which callers can tell from the 1 of a delivered
    // default.
    EXPECT_EQ(GetSettingDefault(context, 20, &type, &length, &value), -1);
}

TEST_F(OnModel, TextDefaultsAreNewCopiesInTheirFieldSize)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    ASSERT_EQ(GetSettingDefault(context, 259, &type, &length, &value), 1);
    EXPECT_EQ(type, VALUE_WTEXT);
    // The length is in bytes: 64 bytes hold 32 wide characters, so at most 31 characters of the
    // model name fit before the terminator.
    EXPECT_EQ(length, 64);
    WORD status = 0;
    WCHAR* model = ddd_GetModelName(context, &status);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(value)), std::u16string(model).substr(0, 31));
    std::free(model);
    // A text default is returned as an address in value and belongs to the caller. It goes back
    // through FreeSettingDefault, which needs the type to know that there is memory to release.
    EXPECT_TRUE(FreeSettingDefault(259, value, type));

    // Slot names start at item 5929, so an offset of 4 is the fifth slot. Its field of 30 bytes
    // holds 15 characters with the terminator.
    ASSERT_EQ(GetSettingDefault(context, 5929 + 4, &type, &length, &value), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const WCHAR*>(value)), u"Custom5");
    EXPECT_EQ(length, 30);
    EXPECT_TRUE(FreeSettingDefault(5933, value, type));
}

TEST_F(OnModel, HeaderChecks)
{
    // Sizes and versions are compared with particular accepted values, not with a range: item 4
    // takes 212, 220 and 1576 but not 300, and item 5 takes 1356 and 5356 but not 1400.
    struct Case {
        WORD id;
        LONG value;
        bool valid;
    } cases[] = {{4, 220, true},   {4, 212, true},   {4, 1576, true}, {4, 300, false}, {5, 1356, true},
                 {5, 5356, true},  {5, 1400, false}, {2, 0x0401, true}, {2, 0x0400, false}, {258, 4103, true},
                 {258, 4102, false}, {7, 2, true},   {7, 3, false}, {17, 4, true}, {17, 5, false}};
    for (const Case& c : cases) {
        set(c.id, c.value);
        EXPECT_EQ(InvokeSettingHandler(context, c.id, devmode.data(), settings.data(), HANDLER_VALIDATE) != 0, c.valid)
            << c.id << " " << c.value;
    }
}

TEST_F(OnModel, CopiesAreCheckedAgainstTheModelLimitOrJustPositive)
{
    LONG limit = ddd_GetCopyLimit(context);
    // A limit above 1 keeps the rows for one copy and for the limit distinct.
    ASSERT_GT(limit, 1);
    // Operation 2 holds the count to 1 up to the model's limit, while operation 16 only asks for a
    // positive number, so limit + 1 fails the first and passes the second.
    struct Case {
        LONG copies;
        WORD operation;
        bool valid;
    } cases[] = {{1, 2, true},     {limit, 2, true},      {limit + 1, 2, false}, {0, 2, false},
                 {-1, 16, false},  {limit + 1, 16, true}, {0, 16, false}};
    for (const Case& c : cases) {
        set(12, c.copies);
        EXPECT_EQ(InvokeSettingHandler(context, 12, devmode.data(), settings.data(), c.operation) != 0, c.valid)
            << c.copies << " op " << c.operation;
    }
}

TEST_F(OnModel, IcmChecksDependOnTheSystem)
{
    set(22, 9);
    use_system(513);
    // The same stored value 9 passes on NT 4 and fails on 2000, so the answer depends on the
    // running system at the time of the call. Value 4 is accepted on 2000 too.
    EXPECT_TRUE(InvokeSettingHandler(context, 22, devmode.data(), settings.data(), HANDLER_CHECK_FIELD));
    use_system(514);
    EXPECT_FALSE(InvokeSettingHandler(context, 22, devmode.data(), settings.data(), HANDLER_CHECK_FIELD));
    set(22, 4);
    EXPECT_TRUE(InvokeSettingHandler(context, 22, devmode.data(), settings.data(), HANDLER_CHECK_FIELD));
}

TEST_F(OnModel, FacadeAnswersConstantsWithoutBuffersAndPointsIntoTexts)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR value = 0;
    // These ids are answered without reading a buffer, so null images are fine. The output
    // pointers are still required: a null length turns the same request into a failure.
    ASSERT_EQ(dm_GetValue(0x9031, nullptr, nullptr, &type, &length, &value), ITEM_DONE);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(value, 4u);
    ASSERT_EQ(dm_GetValue(0x9029, nullptr, nullptr, &type, &length, &value), ITEM_DONE);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(dm_GetValue(0x9029, nullptr, nullptr, &type, nullptr, &value), ITEM_FAILURE);

    ASSERT_EQ(dm_GetValue(259, devmode.data(), settings.data(), &type, &length, &value), ITEM_DONE);
    // For texts the value is an address inside the caller's DEVMODE, here at byte 224, and not a
    // copy. It must not be freed and lives only as long as that buffer.
    EXPECT_EQ(value, reinterpret_cast<ULONG_PTR>(devmode.data() + 224));
    ASSERT_EQ(dm_GetValue(1795, devmode.data(), settings.data(), &type, &length, &value), ITEM_DONE);
    EXPECT_EQ(value, reinterpret_cast<ULONG_PTR>(devmode.data() + 1580));
}

TEST_F(OnModel, SetValueVReportsARefusedWrite)
{
    // A missing image gives -1. The numbers after the item id are the type, the size in bytes and
    // the value.
    EXPECT_EQ(dm_SetValueV(nullptr, settings.data(), 12, 2, 2, 3), -1);
    EXPECT_EQ(dm_SetValueV(devmode.data(), settings.data(), 12, 2, 2, 3), 0);
    EXPECT_EQ(get(12), 3);
    // Wrong size and wrong type are refused and reported as such, not as done.
    EXPECT_NE(dm_SetValueV(devmode.data(), settings.data(), 12, 2, 4, 5), 0);
    EXPECT_NE(dm_SetValueV(devmode.data(), settings.data(), 12, 6, 2, 5), 0);
    // The refused writes of 5 left the earlier 3 in place.
    EXPECT_EQ(get(12), 3);
    EXPECT_EQ(dm_GetValueOfType(devmode.data(), settings.data(), 12, 2), 3u);
    // A type of another width gives 0 and not a converted value, so 0 can mean either a mismatch
    // or a stored zero.
    EXPECT_EQ(dm_GetValueOfType(devmode.data(), settings.data(), 12, 4), 0u);  // width differs
    EXPECT_EQ(dm_GetValueOfType(devmode.data(), settings.data(), 12, 7), 0u);
}

TEST_F(OnModel, DefaultImageIsCompleteAndValid)
{
    // Every default of our printer's model data fits its item, so every group completes.
    EXPECT_EQ(build_default(), 1);
    // Reading through the structure, and not through get(), checks that the items land at the
    // offsets Windows expects.
    const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
    EXPECT_EQ(std::u16string(dm->dmDeviceName), u"Office Colour");
    EXPECT_EQ(dm->dmSpecVersion, 0x0401);
    EXPECT_EQ(dm->dmDriverVersion, 21048);
    EXPECT_EQ(dm->dmSize, 220);
    EXPECT_EQ(dm->dmDriverExtra, 1356);
    EXPECT_EQ(dm->dmCopies, 1);
    EXPECT_NE(dm->dmFields & DM_PAPERSIZE, 0u);
    EXPECT_EQ(get(257), 21048);
    EXPECT_EQ(get(258), 4103);
    EXPECT_EQ(get(8202), 5432);
    EXPECT_EQ(get(8203), 4103);
    EXPECT_EQ(get(8204), 21048);
    // The defaults have to pass the same handlers that check images coming from outside.
    for (WORD id : {2, 4, 5, 258, 259, 7, 12})
        EXPECT_TRUE(InvokeSettingHandler(context, id, devmode.data(), settings.data(), HANDLER_VALIDATE)) << id;
}

TEST_F(OnModel, DefaultWithOnlyASettingsBlockLeavesTheDevmodeAlone)
{
    // A fill pattern is used because a stray write of zeros would not show in a zeroed buffer.
    std::vector<BYTE> untouched(kDevmodeBufferSize, 0xA5);
    EXPECT_EQ(BuildDefaultDevmode(context, nullptr, settings.data(), u"DummyName"), 1);
    EXPECT_EQ(get(8202), 5432);
    devmode.assign(kDevmodeBufferSize, 0xA5);
    EXPECT_EQ(BuildDefaultDevmode(context, nullptr, settings.data(), u"DummyName"), 1);
    EXPECT_EQ(devmode, untouched);
}

TEST_F(OnModel, DefaultReportsAGroupThatEndedEarly)
{
    // Without model data every model-backed default fails; a later group's success must not hide it.
    EXPECT_EQ(BuildDefaultDevmode(nullptr, devmode.data(), settings.data(), u"DummyName"), 0);
    // The later groups still ran: the fixed values that open groups 5 and 11 are there.
    EXPECT_EQ(get(257), 21048);
    EXPECT_EQ(get(1793), 21048);
}

TEST_F(OnModel, OptionListsFromHandlersAndModel)
{
    OptionList* list = OptionList_New();
    ASSERT_NE(list, nullptr);
    // A new list counts -1, which keeps "not filled yet" apart from a list that is filled but
    // empty.
    EXPECT_EQ(OptionList_GetCount(list), -1);
    // Filling sets the kind, the count and the item id but does not build the entries, so asking
    // for a name afterwards gives null although the count is 3.
    ASSERT_TRUE(OptionList_Fill(context, 12, nullptr, list, FindSettingDescriptor(12), nullptr, nullptr));
    EXPECT_EQ(list->kind, LIST_RANGE3);
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(list->func_id, 12);
    EXPECT_EQ(OptionList_GetName(list, 0), nullptr);  // items not built
    OptionList_Free(list);

    list = OptionList_New();
    ASSERT_TRUE(OptionList_Fill(context, 8, nullptr, list, FindSettingDescriptor(8), nullptr, nullptr));
    EXPECT_GT(list->count, 0);
    OptionList_Free(list);
    // Null is accepted by both calls, so cleanup code need not test for a list that was never
    // made.
    OptionList_Free(nullptr);
    EXPECT_EQ(OptionList_GetCount(nullptr), -1);
}

TEST(ValueHelpers, SizesWideningAndStoring)
{
    const char16_t text[] = u"abc";
    struct Case {
        WORD type;
        LONG size;
    } sizes[] = {{1, 4}, {4, 4}, {5, 4}, {10, 4}, {2, 2}, {3, 2}, {8, 1}, {9, 92}, {7, 0}, {11, 0}};
    for (const Case& c : sizes)
        EXPECT_EQ(ValueTypeSize(nullptr, c.type, -1), c.size) << c.type;
    // Without a fixed size, text is measured with its terminator: (3 + 1) x 2 = 8 bytes. A given
    // field size wins over the text, and a null text has size 0.
    EXPECT_EQ(ValueTypeSize(text, 6, -1), 8);
    EXPECT_EQ(ValueTypeSize(text, 6, 64), 64);
    EXPECT_EQ(ValueTypeSize(nullptr, 6, -1), 0);

    SHORT minus_one = -1;
    // The same 16 bits are sign-extended for type 2 and zero-extended for type 3, giving -1 and
    // 65535.
    EXPECT_EQ(ValueAsLong(&minus_one, 2), -1);
    EXPECT_EQ(ValueAsLong(&minus_one, 3), 65535);
    EXPECT_EQ(ValueAsLong(nullptr, 4), 0);
    EXPECT_EQ(ValueAsLong(&minus_one, 7), 0);

    // All bits start set, so the check also proves that the upper part of the cell is cleared when
    // 0x12345 is cut to its low 16 bits, 0x2345.
    ULONG_PTR cell = ~ULONG_PTR{0};
    ASSERT_TRUE(StoreValue(2, &cell, 0x12345));
    EXPECT_EQ(cell, 0x2345u);
    EXPECT_FALSE(StoreValue(9, &cell, 1));
}

TEST(ValueHelpers, CompareByType)
{
    const char16_t abc[] = u"abc", abd[] = u"abd", ab[] = u"ab";
    EXPECT_EQ(CompareValues(6, abc, abd), -1);
    EXPECT_EQ(CompareValues(6, abd, abc), 1);
    EXPECT_EQ(CompareValues(6, abc, abc), 0);
    // A text that is the beginning of another sorts before it.
    EXPECT_EQ(CompareValues(6, ab, abc), -1);
    // 2 means the values cannot be compared, as with a null or type 9. Callers must not read it as
    // "greater".
    EXPECT_EQ(CompareValues(6, abc, nullptr), 2);
    // The same bits are 2147483648 for type 5 and -2147483648 for type 4, which reverses the order
    // against 1.
    DWORD big = 0x80000000u, small = 1;
    EXPECT_EQ(CompareValues(5, &big, &small), 1);   // unsigned
    EXPECT_EQ(CompareValues(4, &big, &small), -1);  // signed
    EXPECT_EQ(CompareValues(9, &big, &small), 2);
}

TEST(ValueHelpers, FormatShowsUnsignedValuesAboveTwoToThe31)
{
    WCHAR text[32];
    DWORD big = 3000000000u;
    ASSERT_TRUE(FormatValueText(5, &big, text, 32));
    EXPECT_EQ(std::u16string(text), u"3000000000");
    ASSERT_TRUE(FormatValueText(4, &big, text, 32));
    // Read as signed, 3000000000 becomes 3000000000 - 4294967296 = -1294967296.
    EXPECT_EQ(std::u16string(text), u"-1294967296");
    SHORT minus = -5;
    ASSERT_TRUE(FormatValueText(2, &minus, text, 32));
    EXPECT_EQ(std::u16string(text), u"-5");
    EXPECT_FALSE(FormatValueText(9, &big, text, 32));
}

TEST(ValueHelpers, ColourSamples)
{
    DWORD rgb = 0;
    ASSERT_TRUE(GetColorSampleRGB(3, &rgb, -1));
    EXPECT_EQ(rgb, 0x00CCFFu);
    // Sample 7 is black, so its colour is 0 and only the return value separates it from a failure.
    // The indexes on either side of 1 to 7 are refused.
    ASSERT_TRUE(GetColorSampleRGB(7, &rgb, -1));
    EXPECT_EQ(rgb, 0u);
    EXPECT_FALSE(GetColorSampleRGB(8, &rgb, -1));
    EXPECT_FALSE(GetColorSampleRGB(0, &rgb, -1));
    EXPECT_FALSE(GetColorSampleRGB(3, &rgb, 2));
}

TEST_F(OnModel, ModelOptionsAreTheItemsOfTheDmeSection)
{
    // Our configuration: collate merge 2, resolution merge 1, bin merge 1, media merge 1, color mode 0.
    const LONG expected[] = {0, 2, 1, 1, 1, 0, 0};
    // Options are addressed by position in the section, so reordering its items changes what each
    // number means.
    for (WORD n = 0; n <= 6; ++n)
        EXPECT_EQ(dm_GetModelOption(context, n), expected[n]) << n;
    EXPECT_EQ(dm_GetModelOption(nullptr, 1), 0);

    // With the form database and item 5201, bin option 1 lets any paper source through; collate
    // option 2 does not let any collation through.
    ASSERT_TRUE(dm_FormDatabaseOn(context));
    struct Case {
        WORD func_id;
        SHORT value;
        LONG item5201;
        bool valid;
    };
    // The first two rows differ only in item 5201, which alone makes source 9999 acceptable. The
    // last two show that collation is still checked with that item on.
    const Case cases[] = {{13, 9999, 0, false}, {13, 9999, 1, true}, {18, 5, 1, false}, {18, 1, 1, true}};
    for (const Case& c : cases) {
        set(5201, c.item5201);
        set(c.func_id, c.value);
        EXPECT_EQ(InvokeSettingHandler(context, c.func_id, devmode.data(), settings.data(), HANDLER_VALIDATE) != 0,
                  c.valid)
            << c.func_id << " " << c.value << " " << c.item5201;
    }
}

TEST_F(OnModel, ColorAndMediaItemsFollowTheirModelOptions)
{
    set(24, 0x10003);
    set(388, 0);
    set(453, 0);
    ASSERT_TRUE(SyncMediaTypeItems(context, devmode.data(), settings.data()));
    // 0x10003 is wider than 16 bits, so the cut to 3 is visible in both dependent items.
    EXPECT_EQ(get(388), 3) << "media option 1: the media type's low 16 bits";
    EXPECT_EQ(get(453), 3);

    struct Case {
        SHORT mode;
        SHORT color;
        LONG item270;
    };
    // Mode 0 leaves item 270 alone, so it keeps the 7 stored before each run. Mode 1 copies colour
    // 2 as it is, while mode 2 turns colour 2 into 0 and keeps colour 1.
    const Case cases[] = {{0, 2, 7}, {2, 2, 0}, {1, 2, 2}, {2, 1, 1}};
    std::vector<BYTE> source(kDevmodeBufferSize, 0);
    for (const Case& c : cases) {
        // Changes the open context in place. That stays within this test, since the fixture opens
        // a new context for each one.
        context->dme->items[5].mode = c.mode;
        set(270, 7);
        set(15, c.color, source.data());
        // The colour is read from the separate source image, so the source must be prepared before
        // the call.
        ASSERT_TRUE(SyncColorModeItem(context, devmode.data(), source.data(), settings.data())) << c.mode;
        EXPECT_EQ(get(270), c.item270) << c.mode << " " << c.color;
    }
}

TEST_F(OnModel, SupportedFieldsFollowTheSystem)
{
    DWORD nt = 0, win95 = 0;
    use_system(514);
    ASSERT_TRUE(GetSupportedDmFields(context, &nt, 1));
    use_system(257);
    ASSERT_TRUE(GetSupportedDmFields(context, &win95, 1));
    EXPECT_NE(nt & DM_FORMNAME, 0u);
    EXPECT_EQ(win95 & DM_FORMNAME, 0u);
    EXPECT_EQ(win95 & (DM_ICMMETHOD | DM_MEDIATYPE), 0u);  // extended rows need 98/2000 or later
    EXPECT_NE(nt & DM_COPIES, 0u);
    // A high byte of 3 selects neither Windows family, and the query then fails instead of
    // guessing a set of fields.
    use_system(0x300);
    EXPECT_FALSE(GetSupportedDmFields(context, &nt, 1));
}

TEST_F(OnModel, ScaleAndPaperDimensionBitsFollowTheirItems)
{
    set(1324, 1);
    // The field bit follows the item in both directions: 1 sets it and 0 clears a bit set earlier.
    ASSERT_TRUE(SyncScaleField(devmode.data()));
    EXPECT_NE(get(6) & DM_SCALE, 0);
    set(1324, 0);
    ASSERT_TRUE(SyncScaleField(devmode.data()));
    EXPECT_EQ(get(6) & DM_SCALE, 0);
    set(1331, 1);
    ASSERT_TRUE(SyncPaperDimFields(devmode.data()));
    // One item drives two bits at once, 0x4 for the length and 0x8 for the width.
    EXPECT_EQ(get(6) & 0xC, 0xC);
}

}  // namespace
