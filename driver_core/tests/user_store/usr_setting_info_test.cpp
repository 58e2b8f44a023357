// The UserSettingInfo record: layout, apply, upgrade of old records, and the save and load modes.
#include <cstring>

#include "driver_core/settings/dm_settings.h"
#include "driver_core/tests/user_store/user_store_fixture.h"
#include "settings_items/item_engine.h"
#include "settings_items/item_types.h"
#include "settings_items/user_setting_info.h"

namespace user_store_test {
namespace {

// Settings go from a block to a flat record and back in these tests, with the record checked
// through fixed byte offsets. Record gives each test a default devmode and settings block with
// four known texts, and built() turns the block into a record. A test then edits the record's
// bytes, applies, saves or loads it, and reads the result back with word_at and text_at. The last
// test leaves the record aside and follows paper margins through the user's value, the printer's
// array and the default.
WORD word_at(const std::vector<BYTE>& r, std::size_t offset) { return static_cast<WORD>(r[offset] | r[offset + 1] << 8); }

// Joins byte pairs, low byte first, and stops at the first zero character or at the end of the
// field. A field of 10 bytes therefore yields at most five characters, even when it has no
// terminator.
std::u16string text_at(const std::vector<BYTE>& r, std::size_t offset, std::size_t bytes)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        auto c = static_cast<char16_t>(r[offset + i] | r[offset + i + 1] << 8);
        if (!c)
            break;
        text.push_back(c);
    }
    return text;
}

// Copies the terminator too, so "bob" writes 8 bytes. Over "alice" that leaves the old e behind
// the terminator, where text_at no longer sees it. Nothing checks the field's length, so the
// caller must pick a text that fits.
void put_text(std::vector<BYTE>& r, std::size_t offset, const std::u16string& text)
{
    std::memcpy(r.data() + offset, text.c_str(), (text.size() + 1) * 2);
}

class Record : public UserStore {
protected:
    void SetUp() override
    {
        UserStore::SetUp();
        reset_block();
    }
    // The order matters: the buffers are zeroed, the defaults are built over them, and the four
    // known texts go in last so that the defaults can't replace them. Tests may call it again to
    // drop whatever they applied to the block.
    void reset_block()
    {
        devmode.assign(kDevmodeBufferSize, 0);
        block.assign(kSettingsBlockSize, 0);
        BuildDefaultDevmode(context, devmode.data(), block.data(), kFirstPrinter);
        set_text(5150, u"alice");
        set_text(5129, u"Sales");
        set_text(5159, u"secret-a");
        set_text(5161, u"secret-b");
    }
    void set_text(WORD id, const std::u16string& text)
    {
        // A VALUE_WTEXT value is passed as the address of a pointer to the text, and its size
        // counts bytes with the terminator: "alice" gives 12. A failed ASSERT here leaves only
        // this helper, so the test itself runs on.
        const WCHAR* pointer = text.c_str();
        ASSERT_EQ(dm_SetValue(id, nullptr, block.data(), VALUE_WTEXT, static_cast<LONG>((text.size() + 1) * 2), &pointer),
                  ITEM_DONE)
            << id;
    }
    std::vector<BYTE> built()
    {
        // The 0xEE fill makes a byte that the build leaves unwritten stand out, where a zero could
        // pass for an empty field.
        std::vector<BYTE> r(kUserSettingInfoSize, 0xEE);
        EXPECT_EQ(usr_BuildUserSettingInfo(context, block.data(), r.data()), 1);
        return r;
    }
    std::vector<BYTE> stored_user_record()
    {
        std::vector<BYTE> r(kUserSettingInfoSize, 0);
        DWORD size = 0;
        // This read reports success as 0, whereas the build, apply, save and load calls report it
        // as 1.
        EXPECT_EQ(usr_ReadUserValue(printer, context, r.data(), kUserSettingInfoSize, nullptr, u"UserSettingInfo", &size), 0);
        EXPECT_EQ(size, kUserSettingInfoSize);
        return r;
    }
    std::vector<BYTE> devmode;
    std::vector<BYTE> block;
};

TEST_F(Record, BuiltRecordLayout)
{
    std::vector<BYTE> r = built();
    EXPECT_EQ(word_at(r, 0), 3);
    EXPECT_EQ(word_at(r, 72), 354);
    EXPECT_EQ(word_at(r, 428), 548);
    EXPECT_EQ(text_at(r, 432, 66), u"alice");
    EXPECT_EQ(text_at(r, 74, 50), u"Sales");
    // This field belongs to 5161. The text of 5159 sits at 394, the offset that the shared-record
    // test reads.
    EXPECT_EQ(text_at(r, 524, 34), u"secret-b");
    EXPECT_FALSE(text_at(r, 8, 64).empty()) << "the model name";
    EXPECT_EQ(word_at(r, 2), 4103) << "item 8203";
    EXPECT_EQ(word_at(r, 4), 21048) << "item 8204";
    EXPECT_EQ(usr_BuildUserSettingInfo(nullptr, block.data(), r.data()), 0);
}

TEST_F(Record, ApplyWritesOnlyTheChosenGroups)
{
    std::vector<BYTE> r = built();
    put_text(r, 432, u"bob");    // group B: 5150
    put_text(r, 74, u"Finance"); // group A: 5129
    // Selector 1 takes group B alone, 2 and 3 take group A, and 0 takes both. Selectors 2 and 3
    // look the same in these two fields, so this table doesn't tell them apart.
    const struct {
        int selector;
        const char16_t* user;
        const char16_t* section;
    } cases[] = {
        {1, u"bob", u"Sales"},
        {2, u"alice", u"Finance"},
        {3, u"alice", u"Finance"},
        {0, u"bob", u"Finance"},
    };
    for (const auto& c : cases) {
        // Without the reset, the "bob" applied by selector 1 would still be in the block when
        // selector 2 expects "alice".
        reset_block();
        ASSERT_EQ(usr_ApplyUserSettingInfo(block.data(), r.data(), c.selector), 1);
        std::vector<BYTE> now = built();
        EXPECT_EQ(text_at(now, 432, 66), c.user) << c.selector;
        EXPECT_EQ(text_at(now, 74, 50), c.section) << c.selector;
    }
}

TEST_F(Record, TextsThatFillTheirFieldsApplyCutWithinThem)
{
    // A stored record (another program's, or a damaged one) whose texts run to the end of
    // their fields: each is taken up to its field's last character, and the items after it
    // are still applied.
    std::vector<BYTE> r = built();
    // Only the low byte of each character is set. The high bytes must already be zero in the built
    // record for the field to read as sevens.
    for (std::size_t i = 0; i < 10; i += 2)
        r[124 + i] = '7';  // 5130: five characters in a field of 10 bytes
    for (std::size_t i = 0; i < 66; i += 2)
        r[432 + i] = 'b';  // 5150: 33 characters in a field of 66 bytes
    // 5148 starts at 498, which is 432 + 66, directly behind the filled 5150 field. A read that
    // ran past the end of 5150 would pick up this text.
    put_text(r, 498, u"Dept");  // 5148, after both
    ASSERT_EQ(usr_ApplyUserSettingInfo(block.data(), r.data(), 0), 1);
    std::vector<BYTE> now = built();
    // The last character of each field goes to the terminator: 10 bytes hold five characters, so
    // four sevens remain, and 66 bytes hold 33, so 32 letters remain.
    EXPECT_EQ(text_at(now, 124, 10), u"7777");
    EXPECT_EQ(text_at(now, 432, 66), std::u16string(32, u'b'));
    EXPECT_EQ(text_at(now, 498, 26), u"Dept");
}

TEST_F(Record, ClearedFieldsHoldTheDefaults)
{
    std::vector<BYTE> r = built();
    ASSERT_EQ(usr_ClearPersonalFields(1, r.data()), 1);
    EXPECT_EQ(text_at(r, 432, 66), u"");
    EXPECT_EQ(text_at(r, 524, 34), u"");
    EXPECT_EQ(text_at(r, 74, 50), u"");
    // Cleared doesn't mean zero everywhere: these three bytes go back to 1, while the word at 640
    // goes to 0.
    EXPECT_EQ(r[628], 1);
    EXPECT_EQ(r[632], 1);
    EXPECT_EQ(r[636], 1);
    EXPECT_EQ(word_at(r, 640), 0);
    EXPECT_EQ(word_at(r, 0), 3) << "the header stays";
    // Both job-owner names get the resource module's default user name unless the switch empties it.
    use_resource_module();
    for (int name_empty : {0, 1}) {
        std::vector<BYTE> cleared = built();
        ASSERT_EQ(usr_ClearPersonalFields(name_empty, cleared.data()), 1);
        const std::u16string expected = name_empty ? u"" : u"User";
        EXPECT_EQ(text_at(cleared, 432, 66), expected) << name_empty;
        EXPECT_EQ(text_at(cleared, 642, 66), expected) << name_empty;
        EXPECT_EQ(text_at(cleared, 498, 26), u"") << "other texts stay empty";
    }
}

TEST_F(Record, SavingOneGroupKeepsTheOtherAndEverythingSurvivesARestart)
{
    std::vector<BYTE> first = built();
    // The whole record is stored first so that the single-group saves below have an existing
    // record to merge into.
    ASSERT_EQ(usr_SaveUserSettingInfo(printer, context, first.data(), USI_SAVE_WHOLE), 1);
    std::vector<BYTE> second = first;
    put_text(second, 432, u"bob");
    put_text(second, 74, u"Finance");
    // The record passed in has both texts changed, so "Sales" can survive only if the save takes
    // group A from what is already stored.
    ASSERT_EQ(usr_SaveUserSettingInfo(printer, context, second.data(), USI_SAVE_GROUP_B), 1);
    restart();
    std::vector<BYTE> stored = stored_user_record();
    EXPECT_EQ(text_at(stored, 432, 66), u"bob") << "group B replaced";
    EXPECT_EQ(text_at(stored, 74, 50), u"Sales") << "group A kept";
    // A third name goes into group B before group A is saved. If the save let group B through, the
    // store would show "carol" and not "bob".
    put_text(second, 432, u"carol");
    ASSERT_EQ(usr_SaveUserSettingInfo(printer, context, second.data(), USI_SAVE_GROUP_A), 1);
    stored = stored_user_record();
    EXPECT_EQ(text_at(stored, 432, 66), u"bob") << "group B kept";
    EXPECT_EQ(text_at(stored, 74, 50), u"Finance") << "group A replaced";
    // A save mode outside the known ones is refused with 0.
    EXPECT_EQ(usr_SaveUserSettingInfo(printer, context, second.data(), 9), 0);

    // The other printer's user key knows nothing of it.
    std::vector<BYTE> mine = built();
    // A load that finds nothing stored still returns 1. The caller's record is not left as it was:
    // its "Sales" is cleared.
    ASSERT_EQ(usr_LoadUserSettingInfo(other, context, mine.data(), 0, 0), 1);
    EXPECT_EQ(text_at(mine, 74, 50), u"") << "cleared, nothing stored for that printer";
    // The fresh record holds "alice" and "Sales" from the block, so "bob" and "Finance" can come
    // only from the store.
    std::vector<BYTE> loaded = built();
    ASSERT_EQ(usr_LoadUserSettingInfo(printer, context, loaded.data(), 0, 0), 1);
    EXPECT_EQ(text_at(loaded, 432, 66), u"bob");
    EXPECT_EQ(text_at(loaded, 74, 50), u"Finance");
}

TEST_F(Record, SharedRecordNeverCarriesPersonalValues)
{
    std::vector<BYTE> r = built();
    ASSERT_EQ(usr_SaveUserSettingInfo(printer, context, r.data(), USI_SAVE_SHARED), 1);
    EXPECT_EQ(usr_HasUserSettingInfo(printer, context), 0) << "the user's key is not written";
    std::vector<BYTE> shared(kUserSettingInfoSize, 0xEE);
    ASSERT_EQ(usr_ReadSharedRecord(printer, shared.data()), 1);
    EXPECT_EQ(text_at(shared, 74, 50), u"Sales") << "group A is shared";
    // 5159 lies below 432, among the group A fields, so blanking group B alone would not remove
    // it. It has to be blanked by itself.
    EXPECT_EQ(text_at(shared, 394, 34), u"") << "5159 blanked";
    for (std::size_t i = 432; i < kUserSettingInfoSize; ++i)
        ASSERT_EQ(shared[i], 0) << "group B blanked at " << i;
    // Loading from it: group B holds the cleared defaults, whatever the shared blob held.
    std::vector<BYTE> loaded = built();
    ASSERT_EQ(usr_LoadUserSettingInfo(printer, context, loaded.data(), USI_SAVE_SHARED, 0), 1);
    EXPECT_EQ(text_at(loaded, 74, 50), u"Sales");
    EXPECT_EQ(text_at(loaded, 524, 34), u"");
    // The loop above found this byte to be 0 in the shared record, so the 1 comes from the cleared
    // defaults.
    EXPECT_EQ(loaded[628], 1);
}

TEST_F(Record, OldRecordsAreUpgradedOnLoad)
{
    // The version 1 layout keeps the field widths but not their order: 5150 takes 66 bytes from
    // 72, 5148 takes 26 from 138, 5129 takes 50 from 164 and 5130 takes 10 from 214. Each must
    // move to its own offset in the current record, for example 5129 from 164 to 74.
    std::vector<BYTE> v1(kOldUserSettingInfoSize, 0);
    v1[0] = 1;
    put_text(v1, 72, u"dave");   // 5150
    put_text(v1, 138, u"Dept");  // 5148
    put_text(v1, 164, u"Ops");   // 5129
    put_text(v1, 214, u"42");    // 5130
    v1[224] = 7;                 // 5146
    put_text(v1, 226, u"Notes"); // 5147
    ASSERT_EQ(usr_WriteUserValue(printer, context, v1.data(), static_cast<DWORD>(v1.size()), REG_BINARY, nullptr,
                                 u"UserSettingInfo"),
              1);
    std::vector<BYTE> loaded = built();
    ASSERT_EQ(usr_LoadUserSettingInfo(printer, context, loaded.data(), 0, 1), 1);
    EXPECT_EQ(text_at(loaded, 432, 66), u"dave");
    EXPECT_EQ(text_at(loaded, 498, 26), u"Dept");
    EXPECT_EQ(text_at(loaded, 74, 50), u"Ops");
    EXPECT_EQ(text_at(loaded, 124, 10), u"42");
    EXPECT_EQ(word_at(loaded, 134), 7);
    EXPECT_EQ(text_at(loaded, 136, 258), u"Notes");
    // The 7 stored at 224 in the old record shows up twice after the load, at 134 as 5146 and
    // here.
    EXPECT_EQ(word_at(loaded, 640), 7) << "the old-record switch";

    // An unknown version is ignored: the current values with the personal fields cleared.
    std::vector<BYTE> bad(kUserSettingInfoSize, 0);
    // The size is that of a current record, so only the version word marks this one as unusable.
    bad[0] = 9;
    put_text(bad, 432, u"eve");
    ASSERT_EQ(usr_WriteUserValue(printer, context, bad.data(), kUserSettingInfoSize, REG_BINARY, nullptr,
                                 u"UserSettingInfo"),
              1);
    // Built again so that the values loaded from the version 1 record can't hide what this load
    // does.
    loaded = built();
    ASSERT_EQ(usr_LoadUserSettingInfo(printer, context, loaded.data(), 0, 1), 1);
    EXPECT_EQ(text_at(loaded, 432, 66), u"");
    EXPECT_EQ(word_at(loaded, 0), 3);
}

TEST_F(UserStore, EffectiveMarginOfAPaper)
{
    constexpr const WCHAR* kSeedBase = u"Software\\QUARN\\QX-M470";
    MarginArray* array = mrg_LoadMarginArray(printer);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->count, 0u);
    LONG margin[4];
    // The user has no value and the array is empty, so both lookups miss and the default of 46 on
    // each side is used. The call returns 1 whichever source answers.
    ASSERT_EQ(mrg_GetMarginForPaper(printer, context, 9, margin, kSeedBase, array, 1, 1), 1);
    EXPECT_EQ(std::vector<LONG>(margin, margin + 4), std::vector<LONG>(4, 46)) << "neither value nor entry";
    EXPECT_EQ(mrg_SaveMarginArray(printer, array), -5) << "empty";
    const LONG shared[4] = {5, 6, 7, 8};
    ASSERT_EQ(mrg_PutMargin(array, 9, shared, 1), 1);
    // Putting the same paper again overwrites its entry and appends nothing.
    ASSERT_EQ(mrg_PutMargin(array, 9, shared, 1), 1);
    EXPECT_EQ(array->count, 1u) << "one entry per paper";
    ASSERT_EQ(mrg_SaveMarginArray(printer, array), 1);
    mrg_FreeMarginArray(array);
    EXPECT_EQ(mrg_FreeMarginArray(nullptr), -100);
    const LONG own[4] = {1, 2, 3, 4};
    ASSERT_EQ(mrg_WriteUserMargin(printer, context, kSeedBase, 9, own, 1), 1);

    restart();
    array = mrg_LoadMarginArray(printer);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->count, 1u);
    EXPECT_EQ(array->size, kMarginEntryBytes);
    // Both sources now hold paper 9, so per_user alone decides: 1 finds the user's own margin
    // first, 0 goes straight to the array.
    const struct {
        int per_user;
        LONG expected[4];
    } cases[] = {{1, {1, 2, 3, 4}}, {0, {5, 6, 7, 8}}};
    for (const auto& c : cases) {
        ASSERT_EQ(mrg_GetMarginForPaper(printer, context, 9, margin, kSeedBase, array, c.per_user, 1), 1);
        EXPECT_EQ(std::vector<LONG>(margin, margin + 4), std::vector<LONG>(c.expected, c.expected + 4)) << c.per_user;
    }
    LONG stored[4];
    // This lookup sees only the array and reports a missing paper as -100, with no default put in
    // its place.
    EXPECT_EQ(mrg_GetMargin(array, 10, stored), -100);
    mrg_FreeMarginArray(array);
    EXPECT_EQ(mrg_ResetMargins(printer, context, 0, kSeedBase), 1);
    // The reset deletes the stored blob and doesn't touch an array in memory, so only a new load
    // can show its effect.
    array = mrg_LoadMarginArray(printer);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->count, 0u);
    mrg_FreeMarginArray(array);
}

}  // namespace
}  // namespace user_store_test
