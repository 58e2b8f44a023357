// Paper margins of a user, stamps, favourites' values and the tray table.
#include <gmock/gmock.h>

#include <cstring>

#include "driver_core/model/ddd_reader.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_default_pass.h"
#include "driver_core/settings/dm_option_list.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/tray_links.h"
#include "driver_core/tests/user_store/user_store_fixture.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/win32/devmode.h"
#include "platform/win32/last_error.h"
#include "settings_items/item_types.h"

namespace user_store_test {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

// The tests store a user's paper margins, stamps and favourites in the registry and read them
// back, at times opening the key itself to check the bytes. Printers do not share these values.
// Margins and stamps start from the machine's key under this base path when it holds some, and
// stamps otherwise from a built-in set. restart() stands between write and read where a value must
// survive it. The rules and the option lists reach the stamps through services registered
// globally, which their tests take away again at the end. The last tests collect font names for
// stamps.
constexpr const WCHAR* kSeedBase = u"Software\\QUARN\\QX-M470";

// Margins are stored in another order than the items have, and the orientation picks it. With 10,
// 20, 30, 40 orientation 1 swaps the last two (10, 20, 40, 30) and orientation 2 swaps the halves
// (30, 40, 10, 20). Orientations 0 and 3 are refused with -5.
TEST(MarginOrder, ByOrientation)
{
    const struct {
        int orientation;
        LONG stored[4];
        int code;
    } cases[] = {
        {1, {10, 20, 40, 30}, 1},
        {2, {30, 40, 10, 20}, 1},
        {0, {}, -5},
        {3, {}, -5},
    };
    const LONG margin[4] = {10, 20, 30, 40};  // items 1827, 1828, 1826, 1825
    for (const auto& c : cases) {
        LONG stored[4] = {}, back[4] = {};
        ASSERT_EQ(mrg_ToStoredOrder(margin, c.orientation, stored), c.code) << c.orientation;
        if (c.code != 1)
            continue;
        EXPECT_EQ(std::vector<LONG>(stored, stored + 4), std::vector<LONG>(c.stored, c.stored + 4));
        ASSERT_EQ(mrg_FromStoredOrder(stored, c.orientation, back), 1);
        EXPECT_EQ(std::vector<LONG>(back, back + 4), std::vector<LONG>(margin, margin + 4));
    }
    LONG defaults[4];
    EXPECT_EQ(mrg_GetDefaultMargins(defaults, 2), 1);
    EXPECT_EQ(std::vector<LONG>(defaults, defaults + 4), std::vector<LONG>(4, 46));
}

// The error codes tell the cases apart: -2 means that no value is stored for this paper and
// printer, -5 that the orientation is not accepted.
TEST_F(UserStore, UserMarginsPerPaperSurviveARestartAndStayPerPrinter)
{
    LONG margin[4];
    EXPECT_EQ(mrg_GetUserMargin(printer, context, kSeedBase, 9, margin, 1), -2) << "no value yet";
    const LONG mine[4] = {1, 2, 3, 4};
    // Orientation 2 stores 1, 2, 3, 4 as 3, 4, 1, 2. Reading with orientation 2 undoes this, while
    // mrg_ReadUserMargin returns the stored order, hence the 3 at its start.
    ASSERT_EQ(mrg_WriteUserMargin(printer, context, kSeedBase, 9, mine, 2), 1);
    EXPECT_EQ(mrg_WriteUserMargin(printer, context, kSeedBase, 9, mine, 7), -5);
    restart();
    ASSERT_EQ(mrg_GetUserMargin(printer, context, kSeedBase, 9, margin, 2), 1);
    EXPECT_EQ(std::vector<LONG>(margin, margin + 4), std::vector<LONG>(mine, mine + 4));
    LONG stored[4];
    ASSERT_EQ(mrg_ReadUserMargin(printer, context, kSeedBase, 9, stored), 1);
    EXPECT_EQ(stored[0], 3);
    EXPECT_EQ(mrg_GetUserMargin(other, context, kSeedBase, 9, margin, 2), -2);
    // The value is the 20-byte entry: paper number, two zero bytes, the stored rectangle.
    HKEY key = nullptr;
    ASSERT_EQ(mrg_OpenUserMarginKey(printer, context, kSeedBase, &key), 1);
    BYTE entry[32] = {};
    DWORD type = 0, size = sizeof entry;
    ASSERT_EQ(RegQueryValueExW(key, u"9", nullptr, &type, entry, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(size, kMarginEntryBytes);
    // The paper number 9 stands at byte 0, and the first of the four LONGs starts at byte 4 with
    // the stored 3: 4 + 4 * 4 = 20 bytes.
    EXPECT_EQ(entry[0], 9);
    EXPECT_EQ(entry[4], 3);
}

// The first read of a user without margins takes over the machine's values. A reset must empty the
// margins for good: if the seed were copied whenever no value is found, 11 to 14 would come back
// after it.
TEST_F(UserStore, MarginKeyIsSeededFromTheMachineOnceAndAResetLeavesItEmpty)
{
    HKEY seed = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\QUARN\\QX-M470\\Paper Margin", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &seed, nullptr),
              ERROR_SUCCESS);
    BYTE entry[kMarginEntryBytes] = {5, 0, 0, 0, 11, 0, 0, 0, 12, 0, 0, 0, 13, 0, 0, 0, 14, 0, 0, 0};
    ASSERT_EQ(RegSetValueExW(seed, u"5", 0, REG_BINARY, entry, sizeof entry), ERROR_SUCCESS);
    RegCloseKey(seed);
    LONG stored[4];
    ASSERT_EQ(mrg_ReadUserMargin(printer, context, kSeedBase, 5, stored), 1);
    EXPECT_EQ(stored[0], 11);
    EXPECT_EQ(stored[3], 14);
    EXPECT_EQ(mrg_ResetUserMargins(printer, context, kSeedBase), 1);
    EXPECT_EQ(mrg_ReadUserMargin(printer, context, kSeedBase, 5, stored), -2) << "empty after the reset";
    restart();
    EXPECT_EQ(mrg_ReadUserMargin(printer, context, kSeedBase, 5, stored), -2) << "and the seed stays out";
}

// Counting the stamps is what fills a fresh user's key, so it has to come before the key is opened
// directly. The count is only bounded here; the exact number is checked where the resource module
// is in use.
TEST_F(UserStore, FreshUserGetsTheBuiltInStampsAndTheVersionText)
{
    int count = 0;
    ASSERT_EQ(stamp_CountStamps(printer, &count, context, kSeedBase), STAMP_DONE);
    EXPECT_GE(count, 1);
    EXPECT_LE(count, kBuiltInStampCount);
    HKEY others = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (key_path(printer) + u"\\Stamps\\Others").c_str(), 0, KEY_READ,
                            &others),
              ERROR_SUCCESS);
    BYTE text[16] = {};
    DWORD type = 0, size = sizeof text;
    ASSERT_EQ(RegQueryValueExW(others, u"Stamp Version", nullptr, &type, text, &size), ERROR_SUCCESS);
    RegCloseKey(others);
    EXPECT_EQ(type, REG_SZ);
    ASSERT_EQ(size, 8u) << "four characters and no terminator";
    EXPECT_EQ(std::memcmp(text, u"0.01", 8), 0);
}

// One machine stamp is enough to keep the whole built-in set out, so the count must be exactly 1.
TEST_F(UserStore, MachineStampsSeedTheUserKeyInsteadOfTheBuiltInSet)
{
    HKEY seed = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\QUARN\\QX-M470\\Stamps", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &seed, nullptr),
              ERROR_SUCCESS);
    BYTE record[kStampRecordBytes] = {};
    std::memcpy(record, u"Company", 16);
    ASSERT_EQ(RegSetValueExW(seed, u"Company", 0, REG_BINARY, record, sizeof record), ERROR_SUCCESS);
    RegCloseKey(seed);
    int count = 0;
    ASSERT_EQ(stamp_CountStamps(printer, &count, context, kSeedBase), STAMP_DONE);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(stamp_Exists(printer, u"Company", context, kSeedBase), 1);
}

// Adds a maker of stamp records and a count of the stamps stored for the first printer.
class Stamps : public UserStore {
protected:
    // The copies leave out the terminators, so the zero after each text comes from the zeroed
    // record. Lengths are not checked: a name has to end before kStampTextOffset and a text before
    // the field that follows it.
    static std::vector<BYTE> stamp(const std::u16string& name, const std::u16string& text)
    {
        std::vector<BYTE> r(kStampRecordBytes, 0);
        std::memcpy(r.data(), name.c_str(), name.size() * 2);
        std::memcpy(r.data() + kStampTextOffset, text.c_str(), text.size() * 2);
        r[196] = 0xFF;
        LOGFONTW font{};
        font.lfHeight = 40;
        font.lfQuality = 2;
        std::memcpy(font.lfFaceName, u"Serif", 12);
        std::memcpy(r.data() + kStampFontOffset, &font, sizeof font);
        return r;
    }
    int stored_count()
    {
        // -1 is no possible count, so a failed call cannot pass for an empty store. EXPECT is used
        // because ASSERT needs a function returning void.
        int count = -1;
        EXPECT_EQ(stamp_CountStamps(printer, &count, context, kSeedBase), STAMP_DONE);
        return count;
    }
};

// The store starts with seeded stamps, so the loop adds only what is missing: with six seeded, S6
// to S31. When the store is full a new name is refused, but writing under a stored name replaces
// that stamp and needs no room.
TEST_F(Stamps, ThirtyTwoAtMostAndRewritingByExactNameStillWorks)
{
    int n = stored_count();
    for (int i = n; i < kStampMaxCount; ++i) {
        std::u16string name = u"S" + win32::utf8_to_wide(std::to_string(i));
        ASSERT_EQ(stamp_WriteStamp(printer, stamp(name, u"t").data(), context, kSeedBase), STAMP_DONE) << i;
    }
    EXPECT_EQ(stored_count(), kStampMaxCount);
    EXPECT_EQ(stamp_WriteStamp(printer, stamp(u"One more", u"t").data(), context, kSeedBase), STAMP_NO_ROOM);
    EXPECT_EQ(stamp_FindStamp(printer, u"One more", context, 0, kSeedBase), STAMP_NO_ROOM);
    std::u16string last = u"S" + win32::utf8_to_wide(std::to_string(kStampMaxCount - 1));
    EXPECT_EQ(stamp_WriteStamp(printer, stamp(last, u"new").data(), context, kSeedBase), STAMP_DONE);
    BYTE read[kStampRecordBytes];
    ASSERT_EQ(stamp_ReadStamp(printer, last.c_str(), read, 0, context, kSeedBase), STAMP_DONE);
    EXPECT_EQ(std::memcmp(read + kStampTextOffset, u"new", 8), 0);
    // The list holds every stored name, and a short buffer gets what fits whole and 12.
    DWORD size = 0;
    int count = 0;
    // A null buffer yields STAMP_BUFFER_SMALL together with the size needed, in bytes; that is why
    // the vector takes size / 2 characters.
    EXPECT_EQ(stamp_ListNames(printer, nullptr, &count, &size, context, kSeedBase), STAMP_BUFFER_SMALL);
    // Filled with 0xFFFF, so that a 0 in the last place proves that the list wrote its closing
    // zero and used the full size.
    std::vector<WCHAR> names(size / 2, 0xFFFF);
    ASSERT_EQ(stamp_ListNames(printer, names.data(), &count, &size, context, kSeedBase), STAMP_DONE);
    EXPECT_EQ(count, kStampMaxCount);
    EXPECT_EQ(names.back(), 0);
    DWORD small = 6;
    std::vector<WCHAR> few(3, 0xFFFF);
    EXPECT_EQ(stamp_ListNames(printer, few.data(), &count, &small, context, kSeedBase), STAMP_BUFFER_SMALL);
    EXPECT_EQ(small, size);
}

// Reading and deleting take only the exact name, while writing and finding also notice one that
// differs in case alone.
TEST_F(Stamps, NamesThatDifferOnlyInCase)
{
    ASSERT_EQ(stamp_WriteStamp(printer, stamp(u"ABC", u"kept").data(), context, kSeedBase), STAMP_DONE);
    // The registry's value names are case-blind: "abc" would overwrite "ABC".
    EXPECT_EQ(stamp_WriteStamp(printer, stamp(u"abc", u"lost").data(), context, kSeedBase), STAMP_NAME_TAKEN);
    BYTE read[kStampRecordBytes];
    ASSERT_EQ(stamp_ReadStamp(printer, u"ABC", read, 0, context, kSeedBase), STAMP_DONE);
    EXPECT_EQ(std::memcmp(read + kStampTextOffset, u"kept", 10), 0);
    EXPECT_EQ(stamp_ReadStamp(printer, u"abc", read, 0, context, kSeedBase), STAMP_MISSING);
    EXPECT_EQ(stamp_DeleteStamp(printer, u"abc", context, kSeedBase), STAMP_MISSING);
    // The kind and the stored text together select the code. Kind 1 singles out a stamp with text
    // and kind 2 one without; the other rows give plain STAMP_NAME_TAKEN. For example, aBc with
    // kind 2 meets ABC with an empty text and gives STAMP_TAKEN_EMPTY.
    const struct {
        int kind;
        const char16_t* text;
        int code;
    } cases[] = {
        {1, u"kept", STAMP_TAKEN_WITH_TEXT}, {2, u"kept", STAMP_NAME_TAKEN}, {0, u"kept", STAMP_NAME_TAKEN},
        {1, u"", STAMP_NAME_TAKEN},          {2, u"", STAMP_TAKEN_EMPTY},    {0, u"", STAMP_NAME_TAKEN},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(stamp_WriteStamp(printer, stamp(u"ABC", c.text).data(), context, kSeedBase), STAMP_DONE);
        EXPECT_EQ(stamp_FindStamp(printer, u"aBc", context, c.kind, kSeedBase), c.code) << c.kind;
    }
    EXPECT_EQ(stamp_FindStamp(printer, u"Fresh", context, 1, kSeedBase), STAMP_DONE);
    EXPECT_EQ(stamp_FindStamp(printer, nullptr, context, 1, kSeedBase), STAMP_DONE);
    EXPECT_EQ(stamp_DeleteStamp(printer, u"ABC", context, kSeedBase), STAMP_DONE);
    EXPECT_EQ(stamp_Exists(printer, u"ABC", context, kSeedBase), 0);
}

// Kind 1 reports a built-in name with a code of its own, while kind 2 answers as it does for a
// stored stamp with text.
TEST_F(Stamps, BuiltInNamesCannotBeDeletedOrTaken)
{
    BYTE builtin[kStampRecordBytes];
    ASSERT_EQ(stamp_LoadBuiltIn(builtin, 1), 1);
    std::u16string name(reinterpret_cast<const char16_t*>(builtin));
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(stamp_IsBuiltInName(name.c_str()), 1);
    EXPECT_EQ(stamp_DeleteStamp(printer, name.c_str(), context, kSeedBase), STAMP_BUILT_IN);
    EXPECT_EQ(stamp_FindStamp(printer, name.c_str(), context, 1, kSeedBase), STAMP_BUILT_IN_NAME);
    EXPECT_EQ(stamp_FindStamp(printer, name.c_str(), context, 2, kSeedBase), STAMP_NAME_TAKEN);
    BYTE read[kStampRecordBytes];
    ASSERT_EQ(stamp_ReadStamp(printer, name.c_str(), read, 1, context, kSeedBase), STAMP_DONE);
    EXPECT_EQ(std::memcmp(read, builtin, kStampRecordBytes), 0);
    EXPECT_EQ(read[308] | read[309] << 8, 1000);
    EXPECT_EQ(read[210] | read[211] << 8, 514);
    // No name: the default stamp.
    BYTE fallback[kStampRecordBytes];
    ASSERT_EQ(stamp_ReadStamp(printer, nullptr, read, 0, context, kSeedBase), STAMP_DONE);
    ASSERT_EQ(stamp_LoadBuiltIn(fallback, 0), 1);
    EXPECT_EQ(std::memcmp(read, fallback, kStampRecordBytes), 0);
    LOGFONTW font;
    ASSERT_EQ(stamp_InitDefault(&font), 1);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfQuality, 2);
}

TEST_F(Stamps, BuiltInStampsComeFromTheResourceModule)
{
    use_resource_module();
    struct Row {
        const char16_t* name;
        const char16_t* text;
        DWORD light_color;
        WORD frame_style, position;
        LONG height, escapement, weight;
        const char16_t* face;
    };
    // Indexed by the number given to stamp_LoadBuiltIn: 0 is the default stamp, and 1 to 6 are the
    // built-in ones. That is why the loop below includes kBuiltInStampCount itself; one more
    // built-in stamp needs a row here, or the loop reads past the table.
    const Row rows[] = {
        {u"New Stamp", u"Stamp", 1, 0, 514, 72, 0, 700, u"Arial"},
        {u"Confidential", u"CONFIDENTIAL", 1, 2, 514, 72, 450, 0, u"Times New Roman"},
        {u"Draft", u"DRAFT", 0, 1, 769, 96, 450, 700, u"Arial"},
        {u"Copy", u"COPY", 0, 1, 769, 96, 0, 700, u"Arial"},
        {u"Urgent", u"URGENT", 0, 1, 769, 96, 0, 700, u"Arial"},
        {u"Approved", u"APPROVED", 1, 0, 514, 48, 0, 0, u"Courier New"},
        {u"Do Not Copy", u"DO NOT COPY", 1, 0, 514, 48, 0, 0, u"Courier New"},
    };
    // Fields are put together byte by byte, low byte first, so neither alignment nor the machine's
    // byte order matters. The 13311 checked below is 0x33FF, stored as FF 33 00 00.
    auto u16 = [](const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); };
    auto u32 = [](const BYTE* at) { return static_cast<DWORD>(at[0] | at[1] << 8 | at[2] << 16 | at[3] << 24); };
    for (int row = 0; row <= kBuiltInStampCount; ++row) {
        const Row& r = rows[row];
        BYTE record[kStampRecordBytes];
        ASSERT_EQ(stamp_LoadBuiltIn(record, row), 1);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(record)), r.name);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(record + kStampTextOffset)), r.text);
        EXPECT_EQ(u32(record + 196), 13311u);
        EXPECT_EQ(u16(record + 200), 1);
        EXPECT_EQ(u32(record + 204), r.light_color) << row;
        EXPECT_EQ(u16(record + 208), r.frame_style) << row;
        EXPECT_EQ(u16(record + 210), r.position) << row;
        EXPECT_EQ(u32(record + 212), 0u);
        EXPECT_EQ(u16(record + 308), 1000);
        EXPECT_EQ(u16(record + 310), 0);
        LOGFONTW font;
        std::memcpy(&font, record + kStampFontOffset, sizeof font);
        EXPECT_EQ(font.lfHeight, r.height) << row;
        // Both angles are in tenths of a degree, so 450 is text rising at 45 degrees, and the two
        // must agree.
        EXPECT_EQ(font.lfEscapement, r.escapement) << row;
        EXPECT_EQ(font.lfOrientation, r.escapement) << row;
        EXPECT_EQ(font.lfWeight, r.weight) << row;
        EXPECT_EQ(font.lfCharSet, 1);
        EXPECT_EQ(font.lfQuality, 2);
        EXPECT_EQ(std::u16string(font.lfFaceName), r.face) << row;
        EXPECT_EQ(stamp_IsBuiltInName(r.name), row == 0 ? 0 : 1) << "the default stamp is not one of the six";
    }
    LOGFONTW font;
    ASSERT_EQ(stamp_InitDefault(&font), 1);
    EXPECT_EQ(font.lfHeight, 72) << "a size in points";
    // The default font is not the default stamp's font: that one has weight 700 in row 0, this one
    // 400.
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(std::u16string(font.lfFaceName), u"Arial");
    EXPECT_EQ(stamp_IsBuiltInName(u"draft"), 0) << "built-in names compare exactly";

    // A fresh user's key holds the six built-in stamps under their names, and their list is the same.
    EXPECT_EQ(stored_count(), kBuiltInStampCount);
    DWORD size = 0;
    int count = 0;
    ASSERT_EQ(stamp_ListBuiltInNames(nullptr, nullptr, &size), 1);
    std::vector<WCHAR> names(size / 2);
    ASSERT_EQ(stamp_ListBuiltInNames(names.data(), &count, &size), 1);
    EXPECT_EQ(count, kBuiltInStampCount);
    const WCHAR* name = names.data();
    // Names follow one another, each with its zero, so a step is the length plus one: past
    // Confidential it is 12 + 1 = 13 characters. After the sixth name the pointer stands on the
    // closing zero.
    for (int row = 1; row <= kBuiltInStampCount; ++row, name += std::char_traits<char16_t>::length(name) + 1) {
        EXPECT_EQ(std::u16string(name), rows[row].name);
        BYTE stored[kStampRecordBytes], builtin[kStampRecordBytes];
        ASSERT_EQ(stamp_ReadStamp(printer, name, stored, 0, context, kSeedBase), STAMP_DONE) << row;
        ASSERT_EQ(stamp_LoadBuiltIn(builtin, row), 1);
        EXPECT_EQ(std::memcmp(stored, builtin, kStampRecordBytes), 0) << row;
    }
    EXPECT_EQ(*name, 0) << "the list ends with one more zero";
}

// The rules are asked before and after a stamp is stored, and the outcome has to follow the store.
// The services stay registered until the last line, since they are global and not part of the
// fixture.
TEST_F(Stamps, TheRulesSeeTheCurrentUsersStoredStamps)
{
    use_resource_module();
    // Our driver with its model data, so that the store finds each printer's seed of stamps.
    std::u16string driver = u"QX-M470", env = u"Windows x64", path = u"c:\\drivers\\dorvkziu.dll",
                   data = win32::windows_path((bin_dir() / "DVC5200.DDD").string());
    DRIVER_INFO_2W info{3, driver.data(), env.data(), path.data(), data.data(), path.data()};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
    stamp_RegisterRuleServices();
    std::vector<BYTE> devmode(kDevmodeBufferSize, 0), block(kSettingsBlockSize, 0);
    ASSERT_EQ(BuildDefaultDevmode(context, devmode.data(), block.data(), kFirstPrinter), 1);
    auto set_text = [&](WORD id, const std::u16string& text) {
        const WCHAR* p = text.c_str();
        ASSERT_EQ(dm_SetValue(id, devmode.data(), block.data(), VALUE_WTEXT, static_cast<LONG>((text.size() + 1) * 2), &p),
                  ITEM_DONE);
    };
    // Runs one setting through the rules for `printer` and returns the outcome left in the change
    // list. The call's own result must be 0 even where the outcome is not, so the two are checked
    // apart. The outcome is copied before the list is freed.
    auto outcome = [&](WORD func_id, WORD type, const void* value) {
        ChangeList* list = rule_CreateChangeList();
        EXPECT_EQ(rule_ApplySetting(RULE_MODE_SHEET, printer, context, devmode.data(), block.data(), nullptr, func_id,
                                    type, value, list, nullptr, 0),
                  0);
        WORD code = list->outcome;
        rule_FreeChangeList(list);
        return code;
    };
    ASSERT_TRUE(dm_WriteNumber(321, devmode.data(), block.data(), 0));
    set_text(297, u"Mine");
    EXPECT_EQ(outcome(0x9003, 0, nullptr), 1) << "no stored stamp of that name";
    std::vector<BYTE> mine = stamp(u"Mine", u"text");
    mine[310] = 1;
    ASSERT_EQ(stamp_WriteStamp(printer, mine.data(), context, kSeedBase), STAMP_DONE);
    EXPECT_EQ(outcome(0x9003, 0, nullptr), 0);
    set_text(297, u"Draft");
    EXPECT_EQ(outcome(0x9003, 0, nullptr), 1) << "a built-in name counts as none";
    // Another printer's stamps are not this printer's.
    set_text(297, u"Mine");
    ChangeList* list = rule_CreateChangeList();
    // Written out because the helper above is bound to `printer`. The name that gave 0 there gives
    // 1 here once it is looked up for the other printer.
    ASSERT_EQ(rule_ApplySetting(RULE_MODE_SHEET, other, context, devmode.data(), block.data(), nullptr, 0x9003, 0,
                                nullptr, list, nullptr, 0),
              0);
    EXPECT_EQ(list->outcome, 1);
    rule_FreeChangeList(list);

    // Choosing a stamp whose field at 310 is set while job storage is on asks first.
    ASSERT_TRUE(dm_WriteNumber(1333, devmode.data(), block.data(), 1));
    const std::u16string name = u"Mine";
    // The rules receive the address of this pointer, and it points into `name`, so both must live
    // until the last use below.
    const WCHAR* chosen = name.c_str();
    EXPECT_EQ(outcome(298, 6, &chosen), 3);
    mine[310] = 0;
    ASSERT_EQ(stamp_WriteStamp(printer, mine.data(), context, kSeedBase), STAMP_DONE);
    EXPECT_EQ(outcome(298, 6, &chosen), 0);

    // The stamp list is full at 32 stored stamps.
    EXPECT_EQ(outcome(0x9001, 0, nullptr), 0);
    // Filling starts from the present count, which already includes the seeded stamps and Mine,
    // and stops at the limit; the outcome then turns from 0 to 8.
    for (int i = stored_count(); i < kStampMaxCount; ++i)
        ASSERT_EQ(stamp_WriteStamp(printer, stamp(u"S" + win32::utf8_to_wide(std::to_string(i)), u"t").data(), context,
                                   kSeedBase),
                  STAMP_DONE);
    EXPECT_EQ(outcome(0x9001, 0, nullptr), 8);
    rule_SetStampServices(nullptr);
}

// The stamp list's options as the settings core builds them without names of the caller's.
TEST_F(Stamps, TheStampListOffersTheStoredStampsInTheStoresOrder)
{
    use_resource_module();
    // Builds the options anew at each call, once as the header and once as the page's list, and
    // demands that both are missing or have the same count. -1 stands for a missing list, so a
    // header without a list fails.
    auto names_of = [&]() {
        std::vector<std::u16string> names;
        OptionList* header = BuildOptionList(printer, context, 298, GetResourceInstance(), nullptr);
        OptionList* list = BuildSheetOptionList(printer, context, 298, GetResourceInstance(), nullptr, nullptr,
                                                nullptr, 0);
        EXPECT_EQ(header == nullptr, list == nullptr) << "the list's header and the page's list agree";
        if (header != nullptr)
            EXPECT_EQ(header->count, list != nullptr ? list->count : -1);
        OptionList_Free(header);
        if (list == nullptr)
            return names;
        // The options hold pointers to their names; copying them into strings keeps them usable
        // after the list is freed.
        for (LONG i = 0; i < list->count; ++i)
            names.emplace_back(reinterpret_cast<const WCHAR*>(list->items[i].value));
        OptionList_Free(list);
        return names;
    };
    EXPECT_THAT(names_of(), IsEmpty()) << "without the store's source there are no names";
    stamp_RegisterNameSource();
    const std::vector<std::u16string> seeded = names_of();
    ASSERT_EQ(seeded.size(), 1u + kBuiltInStampCount) << "the built-in stamps of a user without a store";
    EXPECT_EQ(seeded[0], u"None");
    ASSERT_EQ(stamp_WriteStamp(printer, stamp(u"Mine", u"text").data(), context, kSeedBase), STAMP_DONE);
    ASSERT_EQ(stamp_WriteStamp(printer, stamp(u"Yours", u"text").data(), context, kSeedBase), STAMP_DONE);
    const std::vector<std::u16string> stored = names_of();
    EXPECT_EQ(stored.front(), u"None");
    EXPECT_THAT(stored, Contains(u"Mine"));
    EXPECT_THAT(stored, Contains(u"Yours"));
    EXPECT_EQ(stored.size(), seeded.size() + 2) << "the seeded stamps stay";
    dm_SetStampNameSource(nullptr);
}

// The given record is compared with the stamp stored under its name, and a name that is not stored
// gets a code of its own. Font quality and bytes behind the path's terminator do not count as
// changes.
TEST_F(Stamps, UnchangedIgnoresQualityButSeesTheScaleAndThePath)
{
    std::vector<BYTE> mine = stamp(u"Mine", u"text");
    ASSERT_EQ(stamp_WriteStamp(printer, mine.data(), context, kSeedBase), STAMP_DONE);
    EXPECT_EQ(stamp_IsUnchanged(printer, stamp(u"Other", u"text").data(), context, kSeedBase), STAMP_NOT_STORED);
    std::vector<BYTE> same = mine;
    same[kStampFontOffset + offsetof(LOGFONTW, lfQuality)] = 5;
    same[kStampPathOffset + 40] = 'x';  // past the empty path's end
    EXPECT_EQ(stamp_IsUnchanged(printer, same.data(), context, kSeedBase), STAMP_DONE);
    const struct {
        std::size_t offset;
        const char* what;
    } changes[] = {
        {kStampTextOffset, "text"},
        {196, "number at 196"},
        {212, "flag at 212"},
        {kStampFontOffset + offsetof(LOGFONTW, lfWeight), "weight"},
        {kStampFontOffset + offsetof(LOGFONTW, lfFaceName), "face name"},
        {kStampScaleOffset, "scale at 308"},
        {kStampScaleOffset + 1, "scale's high byte"},
        {kStampPathOffset, "path at 310"},
    };
    for (const auto& c : changes) {
        std::vector<BYTE> changed = mine;
        // XOR with 0x41 alters the byte whatever it held. On the empty path it gives the letter A,
        // so the path is no longer empty; on the scale's high byte it shows that both bytes are
        // compared.
        changed[c.offset] ^= 0x41;
        EXPECT_EQ(stamp_IsUnchanged(printer, changed.data(), context, kSeedBase), STAMP_CHANGED) << c.what;
    }
}

TEST_F(UserStore, StampsAndMarginsStayApartBetweenPrinters)
{
    BYTE record[kStampRecordBytes] = {};
    std::memcpy(record, u"Only here", 20);
    ASSERT_EQ(stamp_WriteStamp(printer, record, context, kSeedBase), STAMP_DONE);
    restart();
    EXPECT_EQ(stamp_Exists(printer, u"Only here", context, kSeedBase), 1);
    EXPECT_EQ(stamp_Exists(other, u"Only here", context, kSeedBase), 0);
}

// The free number is the lowest from 1 on that does not stand before the list's first 0: 1, 2, 4
// leaves 3. A list with no place left gives -1, and so does a null list.
TEST(Favorites, FreeNumberAndPresetTextSplit)
{
    const WORD a[] = {1, 2, 4, 0, 0};
    EXPECT_EQ(fav_FindFreeIndex(a, 5), 3);
    const WORD b[] = {1, 2, 3};
    EXPECT_EQ(fav_FindFreeIndex(b, 3), -1);
    const WORD c[] = {0, 1};
    EXPECT_EQ(fav_FindFreeIndex(c, 2), 1) << "entries end at the first 0";
    EXPECT_EQ(fav_FindFreeIndex(nullptr, 3), -1);
    // The last carriage return divides the name from the comment, so an earlier one stays inside
    // the name. Without any, the whole text is the name.
    const struct {
        const char16_t* text;
        const char16_t* name;
        const char16_t* comment;
    } cases[] = {
        {u"A\rB\rC", u"A\rB", u"C"},
        {u"Just a name", u"Just a name", u""},
        {u"Name\r", u"Name", u""},
    };
    for (const auto& t : cases) {
        WCHAR name[kFavoriteNameChars], comment[kFavoriteCommentChars];
        fav_SplitPresetText(t.text, name, comment);
        EXPECT_EQ(std::u16string(name), t.name);
        EXPECT_EQ(std::u16string(comment), t.comment);
    }
    std::u16string longer(100, u'x');
    WCHAR name[kFavoriteNameChars];
    // The name is cut to leave room for the terminator, and the comment may be null.
    fav_SplitPresetText(longer.c_str(), name, nullptr);
    EXPECT_EQ(std::u16string(name).size(), kFavoriteNameChars - 1);
}

// Favourites 3 and 1 share the name Draft but differ in their flag, which shows that the search
// needs both to fit.
TEST_F(UserStore, FavoritesKeepTheirValuesOrderAndMargins)
{
    std::vector<BYTE> devmode(5552, 0x5A);
    DWORD flag = 1;
    ASSERT_EQ(fav_WriteFavorite(printer, context, 3, devmode.data(), u"Draft", u"Two-sided", &flag), 1);
    DWORD preset = 0;
    ASSERT_EQ(fav_WriteFavorite(printer, context, 1, nullptr, u"Draft", nullptr, &preset), 1);
    WORD order[4] = {1, 3, 0, 0};
    ASSERT_EQ(fav_WriteUserIndex(printer, context, order, 4), 1);
    restart();
    WORD read_order[4] = {9, 9, 9, 9};
    ASSERT_EQ(fav_ReadUserIndex(printer, context, read_order, 4), 1);
    EXPECT_EQ(std::vector<WORD>(read_order, read_order + 4), std::vector<WORD>(order, order + 4));
    WCHAR name[kFavoriteNameChars], comment[kFavoriteCommentChars];
    DWORD read_flag = 0;
    ASSERT_EQ(fav_ReadFavoriteValues(printer, context, 3, name, comment, &read_flag), 1);
    EXPECT_EQ(std::u16string(name), u"Draft");
    EXPECT_EQ(std::u16string(comment), u"Two-sided");
    EXPECT_EQ(read_flag, 1u);
    // The result is the favourite's number, not its place in the list: 3 stands at index 1.
    EXPECT_EQ(fav_FindByName(printer, context, order, 4, u"Draft", 1), 3);
    EXPECT_EQ(fav_FindByName(printer, context, order, 4, u"Draft", 0), 1);
    EXPECT_EQ(fav_FindByName(printer, context, order, 4, u"draft", 1), -1) << "names compare exactly";
    EXPECT_EQ(fav_ReadFavoriteValues(other, context, 3, name, nullptr, nullptr), 0);
    BYTE* raw = nullptr;
    DWORD size = 0;
    ASSERT_EQ(usr_ReadUserValueAlloc(printer, context, &raw, &size, u"Favorite\\UserSel03", u"DEVMODE"), 0);
    EXPECT_EQ(size, 5552u);
    std::free(raw);

    const LONG margin[4] = {10, 20, 30, 40};
    ASSERT_EQ(fav_WriteMargin(printer, context, 3, 2, u"9", margin), 1);
    ASSERT_EQ(fav_WriteMarginCount(printer, context, 3, 1), 1);
    EXPECT_EQ(fav_ReadMarginCount(printer, context, 3), 1u);
    HKEY key = nullptr;
    ASSERT_EQ(usr_OpenUserKey(printer, context, u"Favorite\\UserSel03\\PaperMargin", &key), 1);
    LONG back[4] = {};
    ASSERT_EQ(mrg_QueryMarginValue(key, u"9", 2, back), 1);
    EXPECT_EQ(std::vector<LONG>(back, back + 4), std::vector<LONG>(margin, margin + 4));
    // Of the two values only the rectangle enumerates; "Num" is not one.
    int rectangles = 0;
    // Index 2 lies past the two values. The call returns 0 there and for Num alike, so the loop
    // goes on instead of stopping; a stop at the first 0 could miss the rectangle when Num comes
    // first.
    for (DWORD index = 0; index < 3; ++index) {
        WCHAR value[256];
        if (!mrg_EnumMarginValue(key, index, 2, value, back))
            continue;
        ++rectangles;
        EXPECT_EQ(std::u16string(value), u"9");
    }
    EXPECT_EQ(rectangles, 1);
    RegCloseKey(key);
    EXPECT_EQ(fav_DeleteMarginKey(printer, context, 3), 1);
    EXPECT_EQ(fav_ReadMarginCount(printer, context, 3), 0u);
}

// fav_SaveMargins keeps the papers whose margins differ from the defaults. One paper was given its
// own margins before the save, so one rectangle and a count of 1 are expected. The paper's number
// is taken from the model, not assumed.
TEST_F(UserStore, FavoriteMarginsAreThePapersThatDifferFromTheDefault)
{
    ASSERT_GT(ddd_GetRecordCount(&context->primary, 10), 0);
    DddRecord* record = nullptr;
    ASSERT_EQ(ddd_GetRecordByIndex(DDD_FULL, &context->primary, &context->base, 10, 1, &record), DDD_OK);
    const WORD paper = record->id;
    ddd_FreeRecordByKind(&record, 10);
    const LONG own[4] = {11, 12, 13, 14};
    ASSERT_EQ(mrg_WriteUserMargin(printer, context, kSeedBase, paper, own, 1), 1);
    ASSERT_EQ(fav_SaveMargins(printer, context, 1, 4, 1), 1);
    EXPECT_EQ(fav_ReadMarginCount(printer, context, 4), 1u);
    HKEY key = nullptr;
    ASSERT_EQ(usr_OpenUserKey(printer, context, u"Favorite\\UserSel04\\PaperMargin", &key), 1);
    LONG back[4] = {};
    std::u16string name = win32::utf8_to_wide(std::to_string(paper));
    ASSERT_EQ(mrg_QueryMarginValue(key, name.c_str(), 1, back), 1);
    RegCloseKey(key);
    EXPECT_EQ(std::vector<LONG>(back, back + 4), std::vector<LONG>(own, own + 4));
    // Without the per-user switch every paper has the default, and the old values go.
    ASSERT_EQ(fav_SaveMargins(printer, context, 0, 4, 1), 1);
    EXPECT_EQ(fav_ReadMarginCount(printer, context, 4), 0u);
    ASSERT_EQ(usr_OpenUserKey(printer, context, u"Favorite\\UserSel04\\PaperMargin", &key), 1);
    EXPECT_EQ(mrg_QueryMarginValue(key, name.c_str(), 1, back), 0);
    RegCloseKey(key);
    EXPECT_EQ(fav_SaveMargins(printer, context, 0, 4, 3), 0) << "orientation 3";
}

}  // namespace
}  // namespace user_store_test

namespace user_store_test {
namespace {

// Names are compared exactly, so serif bold counts beside Serif Bold. Type 4 is TrueType and is
// tested as a bit: 4 | 2 is taken, 1 is not.
TEST(StampFonts, DistinctTrueTypeNamesWithTheirTotalSize)
{
    StampFontList list{nullptr, 0, 0, 1, nullptr};
    const struct {
        const char16_t* name;
        DWORD type;
    } fonts[] = {
        {u"Serif Bold", 4}, {u"Serif Bold", 4}, {u"Raster", 1}, {u"serif bold", 4}, {u"Mono", 4 | 2},
    };
    for (const auto& f : fonts) {
        ENUMLOGFONTW record{};
        std::memcpy(record.elfFullName, f.name, std::char_traits<char16_t>::length(f.name) * 2);
        // A result of 1 tells the enumeration to go on; skipped fonts must return it as well, or
        // the fonts after them would not be seen.
        EXPECT_EQ(stamp_AddFontName(&record.elfLogFont, nullptr, f.type, reinterpret_cast<LPARAM>(&list)), 1);
    }
    ASSERT_EQ(list.count, 3u) << "exact duplicates once, raster fonts never";
    EXPECT_EQ(std::u16string(list.names[0]), u"Serif Bold");
    EXPECT_EQ(std::u16string(list.names[1]), u"serif bold");
    // Each name counts with its terminator, two bytes a character: 11 + 11 + 5 = 27 characters, 54
    // bytes.
    EXPECT_EQ(list.total_bytes, (11u + 11u + 5u) * 2);
    EXPECT_EQ(list.complete, 1);
    stamp_FreeFontList(&list);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.names, nullptr);
}

// Six fonts lead to three names: Fixed is a raster font, Printer a device font, and the second
// Sans Bold repeats a full name.
TEST(StampFonts, TheDesktopsTrueTypeFontsByFullName)
{
    gdi::set_installed_fonts({
        {u"Sans", u"Regular", u"Sans", TRUETYPE_FONTTYPE},
        {u"Sans", u"Bold", u"Sans Bold", TRUETYPE_FONTTYPE},
        {u"Fixed", u"Regular", u"Fixed", RASTER_FONTTYPE},
        {u"Mono", u"Book", u"Mono Book", TRUETYPE_FONTTYPE},
        {u"Mono", u"Bold", u"Sans Bold", TRUETYPE_FONTTYPE},  // a full name seen before
        {u"Printer", u"Regular", u"Printer", DEVICE_FONTTYPE},
    });
    // No field is set before the call, so stamp_ListFonts has to fill in the whole list itself.
    StampFontList list;
    EXPECT_EQ(stamp_ListFonts(&list), 1);
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < list.count; ++i)
        names.emplace_back(list.names[i]);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Sans", u"Sans Bold", u"Mono Book"}));
    EXPECT_EQ(list.total_bytes, (5u + 10u + 10u) * 2);
    EXPECT_EQ(list.complete, 1);
    EXPECT_EQ(list.dc, nullptr) << "the desktop's context is given back";
    stamp_FreeFontList(&list);
    gdi::set_installed_fonts({});
    EXPECT_EQ(stamp_ListFonts(&list), 1);
    EXPECT_EQ(list.count, 0u);
    // The installed fonts are global state, so the system's are put back for the tests that
    // follow.
    gdi::use_system_fonts();
}

}  // namespace
}  // namespace user_store_test
