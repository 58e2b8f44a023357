// The model-data query context on our printer's model data: queries, locale defaults and the spooler open.
#include <gtest/gtest.h>

#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/ddd_locale.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/tests/model/ddd_test_support.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/state_dir.h"
#include "settings_items/item_engine.h"

using namespace ddd_test;

namespace {

// Locale answers a test chooses.
struct FakeLocale {
    // Answer 1 makes setting 8 default to Letter (1) and 2 makes it A4 (9). These statics live as
    // long as the process, so a value left by one test is still there in the next unless it is set
    // again.
    static inline WORD letter = 2;
    static inline BYTE country_class = 254;
    static inline BYTE country_flag = 254;
    static inline int language_known = 0;
    static inline DWORD language = 0;
    // With the rule not enabled the answer is 2 whatever letter holds, so a test can set letter to
    // 1 and still see A4 when the model does not ask for the rule.
    static WORD is_letter_region(int enabled) { return enabled ? letter : 2; }
    static BYTE get_class(int) { return country_class; }
    static BYTE get_flag() { return country_flag; }
    // The language is written even when the result says it is not known; the return value alone
    // tells whether it counts.
    static int ui_language(DWORD* out)
    {
        *out = language;
        return language_known;
    }
    static const DddLocaleServices* table()
    {
        // Static, because the installed pointer is used long after this call returns. The
        // initialisers go by position and must keep the field order of DddLocaleServices.
        static const DddLocaleServices services{is_letter_region, get_class, get_flag, ui_language};
        return &services;
    }
};

// Runs each test against the built DVC5200.DDD with the chosen locale answers. The fixture owns
// the context and closes it; strings and records obtained through it are released by the test
// itself.
class DddContextOnModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory is set before the open, since the files that belong to the model data are
        // looked for beside the modules.
        ddd_SetModuleDirectory(wide(bin_dir().string()));
        // Put back for each test, because an earlier one may have left letter at 1 or the language
        // marked as known.
        FakeLocale::letter = 2;
        FakeLocale::language_known = 0;
        ddd_SetLocaleServices(FakeLocale::table());
        std::u16string path = wide((bin_dir() / "DVC5200.DDD").string());
        context = ddd_OpenContextForFile(path.c_str());
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even when an assertion in SetUp failed, so the context can be
        // null here.
        ddd_CloseContext(context);
        ddd_SetLocaleServices(nullptr);
    }
    // Fits numeric defaults only: a text default comes back as a pointer in the cell, which the
    // cast would cut short and nobody would free.
    LONG default_of(WORD func_id)
    {
        ULONG_PTR cell = 0;
        // Status starts at 9, so the check for DDD_STATUS_OK passes only if the call really wrote
        // it. Other tests here use the same starting value.
        WORD type = 0, status = 9;
        EXPECT_TRUE(ddd_GetDefaultValue(context, func_id, &cell, &type, &status)) << func_id;
        EXPECT_EQ(status, DDD_STATUS_OK);
        return static_cast<LONG>(cell);
    }
    DddContext* context = nullptr;
};

TEST(DddRangeMatch, ToleratesOneMillimetreInEitherOrientation)
{
    // Sizes are in tenths of a millimetre, a x b against c x d, so the tolerance is 10 units and
    // includes 10 itself. 2100x2970 matches 2975x2105 turned round, 5 off on each side; 2110x2980
    // is exactly 10 off and matches; 2111 or 2981 is 11 off on one side and fails.
    struct Case {
        LONG a, b, c, d;
        BOOL match;
    } cases[] = {
        {2100, 2970, 2975, 2105, TRUE}, {2100, 2970, 2111, 2970, FALSE}, {2100, 2970, 2110, 2980, TRUE},
        {2970, 2100, 2980, 2090, TRUE}, {2100, 2970, 2970, 2100, TRUE},  {2100, 2100, 2105, 2095, TRUE},
        {2100, 2970, 2100, 2981, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ddd_RangeMatch(c.a, c.b, c.c, c.d), c.match) << c.a << "x" << c.b << " " << c.c << "x" << c.d;
}

TEST_F(DddContextOnModel, ModelFactsComeFromTheInfoBlock)
{
    WORD status = 9;
    WCHAR* name = ddd_GetModelName(context, &status);
    EXPECT_EQ(utf8(name), "QX-M470 Colour Laser");
    // The name is handed over to the caller, who releases it with free.
    std::free(name);
    EXPECT_EQ(ddd_GetCopyLimit(context), 999);
    EXPECT_EQ(ddd_GetExtraFieldsFlag(context), 1);
    EXPECT_EQ(ddd_GetMeasureKind(context), 2);
    // A null context is answered with 0xFFFF, which keeps it apart from a real kind such as 2.
    EXPECT_EQ(ddd_GetMeasureKind(nullptr), 0xFFFF);
    EXPECT_EQ(ddd_GetModelClass(&context->primary), 1);
    // With 0xFFFF in the high half, the low half is a bit number counted across the flag words: 22
    // is bit 22 of word 0, 32 is bit 0 of word 1, and 33 is bit 1 of word 1, which is clear.
    EXPECT_TRUE(ddd_HasModelFlag(context, 0xFFFF0000u + 22));
    EXPECT_TRUE(ddd_HasModelFlag(context, 0xFFFF0000u + 32));  // word 1, bit 0
    EXPECT_FALSE(ddd_HasModelFlag(context, 0xFFFF0000u + 33));
    EXPECT_TRUE(ddd_HasModelFlag(context, 0x1));
    EXPECT_EQ(ddd_GetInfoCount(&context->primary, 36), 17);

    // The numbers have gaps: 14, 15 and 25 name no file in this model and must give DDD_BAD with
    // no text, while the numbers after a gap still resolve.
    struct FileCase {
        WORD number;
        WORD code;
        const char* name;
    } files[] = {{0, DDD_OK, "dorvkziu.dll"}, {2, DDD_OK, "dorvkzim.dll"}, {6, DDD_OK, "dvstatus.exe"},
                 {12, DDD_OK, "dvhbre.dll"},  {13, DDD_OK, "dvcolor.dll"}, {14, DDD_BAD, ""},
                 {15, DDD_BAD, ""},           {16, DDD_OK, "dvdocmon.dll"}, {24, DDD_OK, "tqzkmv.dll"},
                 {25, DDD_BAD, ""}};
    for (const FileCase& f : files) {
        // Starts at null in each round, so that after a lookup that stores nothing the free below
        // has nothing to do.
        WCHAR* text = nullptr;
        EXPECT_EQ(ddd_GetFileName(&context->primary, f.number, &text), f.code) << f.number;
        EXPECT_EQ(utf8(text), f.name) << f.number;
        std::free(text);
    }
    WCHAR* key = nullptr;
    ASSERT_EQ(ddd_GetRegistryKeyName(&context->primary, 1, &key), DDD_OK);
    EXPECT_EQ(utf8(key), "Software\\QUARN\\QX-M470\\UserSettings");
    std::free(key);
    // The key was already released above, so it must not be freed again after this failing lookup.
    EXPECT_EQ(ddd_GetRegistryKeyName(&context->primary, 2, &key), DDD_BAD);
    // A string item given as a resource reference reads the module's text.
    WCHAR* shown = nullptr;
    ASSERT_EQ(ddd_GetInfoString(&context->primary, 31, 0, &shown), DDD_OK);
    EXPECT_EQ(utf8(shown), "QX-M470 Colour Laser");
    std::free(shown);
    WCHAR* profile = ddd_GetInfoStringPtr(&context->primary, 13, 0);
    EXPECT_EQ(utf8(profile), "DVC5200.ICM");
    std::free(profile);
    // Item 13 holds a single string, so index 1 is past its end and gives null.
    EXPECT_EQ(ddd_GetInfoStringPtr(&context->primary, 13, 1), nullptr);
    EXPECT_EQ(ddd_GetInfoStringPtr(&context->primary, 4, 0), nullptr);  // not a string item
    WORD width = 0, height = 0;
    DWORD size = 0;
    // The bitmap is returned as a block the caller frees, with its dimensions in the out
    // parameters.
    BYTE* logo = ddd_GetInfoText(&context->primary, &context->base, 1, &width, &height, &size);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(logo[0], 40);  // a packed bitmap starts with its info header
    std::free(logo);
}

TEST_F(DddContextOnModel, DeviceMaskBits)
{
    // Item 12 holds bits 0, 1 and 3.
    struct Case {
        // Functions from 4097 count up from bit 0, and a set bit gives answer 0. 4097, 4098 and
        // 4100 are bits 0, 1 and 3, hence 0; 4099 is bit 2, hence 1. From 4129 the count starts
        // again at bit 0, so 4129 and 4132 give 0 and 4131 gives 1. Functions outside these
        // ranges, such as 8 and 4096, answer 1.
        WORD func;
        WORD answer;
    } cases[] = {{4097, 0}, {4098, 0}, {4099, 1}, {4100, 0}, {4129, 0}, {4131, 1}, {4132, 0},
                 {4113, 1}, {4160, 1}, {4161, 1}, {4368, 1}, {4096, 1}, {8, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ddd_TestDeviceMask(&context->primary, &context->base, c.func), c.answer) << c.func;
    // Both ranges share the same 32 bits: 4129 is 4097 + 32 and falls on bit 0 again, and 4145 is
    // 4129 + 16, bit 16.
    EXPECT_EQ(ddd_DeviceSettingBit(4129), ddd_DeviceSettingBit(4097));
    EXPECT_EQ(ddd_DeviceSettingBit(4145), 1u << 16);
}

TEST_F(DddContextOnModel, LocaleRulesReplaceSomeDefaults)
{
    // The model sets bit 22 of item 26, so the letter-region rule applies.
    EXPECT_EQ(default_of(8), 9);  // A4 where letter sizes are not used
    // The context was opened while letter was 2, yet the next query follows the new answer: the
    // rule is applied at each query and not fixed at the open.
    FakeLocale::letter = 1;
    EXPECT_EQ(default_of(8), 1);
    // Setting 327 follows the same rule: 3 is the Windows code for Tabloid, the counterpart of A3
    // where letter sizes are used.
    EXPECT_EQ(default_of(327), 3);
    FakeLocale::letter = 2;
    EXPECT_EQ(default_of(327), 8);  // A3, the finishing paper of A4 pages

    // With no known language the default is 0. Japanese (1041) also gives 0, while US English
    // (1033) turns it into 1.
    EXPECT_EQ(default_of(1804), 0);
    FakeLocale::language_known = 1;
    FakeLocale::language = 1041;
    EXPECT_EQ(default_of(1804), 0);
    FakeLocale::language = 1033;
    EXPECT_EQ(default_of(1804), 1);
}

TEST(DddDefaults, LetterRuleNeedsTheModelFlag)
{
    TempDir dir;
    json model = small_model();
    // Clearing item 26 removes bit 22, the one that switches on the letter-region rule, so the
    // default must come from the records alone.
    model["info"]["26"] = 0;
    // The default is a position in items counted from 1, not a value: position 1 leads to option
    // 1, and that option's record in group 14 holds 9, the value expected below.
    model["records"]["4"] = json::array({{{"id", 8}, {"name", "Paper"}, {"value_type", 2}, {"default", 1}, {"items", {1}}}});
    model["records"]["14"] = json::array({{{"id", 1}, {"name", "A4"}, {"value", {{"type", 2}, {"value", 9}}}}});
    auto path = dir.write("m.ddd", ddd_writer::compile(model).file);
    // With the rule in force this answer would give Letter (1), so reading 9 proves that it was
    // not applied.
    FakeLocale::letter = 1;
    ddd_SetLocaleServices(FakeLocale::table());
    std::u16string p = wide(path.string());
    DddContext* context = ddd_OpenContextForFile(p.c_str());
    ASSERT_NE(context, nullptr);
    ULONG_PTR cell = 0;
    WORD type = 0, status = 0;
    EXPECT_TRUE(ddd_GetDefaultValue(context, 8, &cell, &type, &status));
    EXPECT_EQ(cell, 9u);
    // The cell still holds 9 from the query before, so the zero checked below shows that a failed
    // query clears it.
    EXPECT_FALSE(ddd_GetDefaultValue(context, 300, &cell, &type, &status));
    EXPECT_EQ(status, DDD_STATUS_ABSENT);
    EXPECT_EQ(cell, 0u);
    ddd_CloseContext(context);
    ddd_SetLocaleServices(nullptr);
}

// A setting that names no default option (position 0) has no default, as one the model does
// not know, so that the default builder leaves it at 0 and goes on with the settings after it;
// a position past the list or an option without a value is malformed data.
TEST(DddDefaults, NoDefaultOptionIsAbsentAndABadOneFails)
{
    TempDir dir;
    json model = small_model();
    // Setting 7 names no default; 15 names position 2 in a list of one; 16 leads to option 2,
    // which has a value type but no value.
    model["records"]["4"] = json::array({{{"id", 7}, {"name", "a"}, {"default", 0}, {"items", {1}}},
                                         {{"id", 15}, {"name", "b"}, {"default", 2}, {"items", {1}}},
                                         {{"id", 16}, {"name", "c"}, {"default", 1}, {"items", {2}}}});
    model["records"]["14"] = json::array({{{"id", 1}, {"name", "o"}, {"value", {{"type", 2}, {"value", 1}}}},
                                          {{"id", 2}, {"name", "empty"}, {"value", {{"type", 2}}}}});
    Model m(dir.write("m.ddd", ddd_writer::compile(model).file));
    ASSERT_EQ(m.code, DDD_OK);
    const struct {
        WORD func;
        WORD code;
    } cases[] = {{7, DDD_ABSENT}, {15, DDD_BAD}, {16, DDD_BAD}};
    for (const auto& c : cases) {
        // Null again for each row, so the check below shows that a failing call hands out nothing
        // that would need freeing.
        void* value = nullptr;
        WORD type = 0;
        EXPECT_EQ(ddd_GetSettingDefault(&m.primary, &m.base, c.func, &value, &type, nullptr), c.code) << c.func;
        EXPECT_EQ(value, nullptr);
    }
    void* value = nullptr;
    WORD type = 0;
    // A pseudo setting, which stands for a whole group of records, is reported as DDD_BAD and not
    // as absent.
    EXPECT_EQ(ddd_GetSettingDefault(&m.primary, &m.base, 0x8001, &value, &type, nullptr), DDD_BAD);
}

TEST_F(DddContextOnModel, TextDefaultsAreHandedOutAsStrings)
{
    ULONG_PTR cell = 0;
    WORD type = 0, status = 9;
    ASSERT_TRUE(ddd_GetDefaultValue(context, 1816, &cell, &type, &status));
    // Type 6 marks text: the cell then carries a pointer, and it goes back together with its type
    // to ddd_FreeDefaultValue.
    EXPECT_EQ(type, 6);
    EXPECT_EQ(utf8(reinterpret_cast<const WCHAR*>(cell)), "Document");
    EXPECT_TRUE(ddd_FreeDefaultValue(cell, type));
    EXPECT_EQ(default_of(4097), 1);  // a device setting: installed
}

TEST_F(DddContextOnModel, SettingsAndOptionsAsValueRecords)
{
    DddRecord* record = nullptr;
    WORD type = 0, count = 0, status = 9;
    const WCHAR* name = nullptr;
    // The record belongs to the caller and is given back with ddd_FreeRecord.
    ASSERT_TRUE(ddd_GetSettingRecord(context, 270, &type, &count, &name, &record, &status));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(utf8(name), "Color Mode");
    EXPECT_TRUE(ddd_FreeRecord(record));
    EXPECT_FALSE(ddd_GetSettingRecord(context, 9999, &type, &count, &name, &record, &status));
    EXPECT_EQ(status, DDD_STATUS_ABSENT);
    // The pointer still held the record freed above, so null here means the failing call cleared
    // it.
    EXPECT_EQ(record, nullptr);

    DddValueRecord* option = nullptr;
    // Positions count from 1. Position 0 answers the setting itself, with its own name and value
    // type 0, and a position past the last option is absent, as the calls below show.
    ASSERT_TRUE(ddd_GetOptionItem(context, 16, 1, &option, &status));
    const void* value = nullptr;
    const WCHAR* option_name = nullptr;
    const DddBlobRecord* blob = nullptr;
    // Value, name and blob are not released one by one; they are read before the option record is
    // freed and must not be used after it.
    ASSERT_TRUE(ddd_GetOptionItemInfo(option, &value, &option_name, &type, &blob));
    EXPECT_EQ(utf8(option_name), "Off");
    EXPECT_EQ(type, 2);
    EXPECT_EQ(*static_cast<const SHORT*>(value), 1);
    ASSERT_NE(blob, nullptr);  // "Off" names an icon
    EXPECT_EQ(blob->bytes[0], 40) << "a packed DIB, starting with its header's size";
    // A value record can be released through its head, whose kind tells what it is part of. The
    // call takes the address of the pointer and sets that pointer to null; option itself is not
    // touched and gets a new record next.
    DddRecord* head = &option->head;
    EXPECT_EQ(head->kind, DDD_KIND_VALUE_RECORD);
    EXPECT_TRUE(ddd_FreeRecordRef(&head));
    EXPECT_EQ(head, nullptr);

    ASSERT_TRUE(ddd_GetOptionItem(context, 16, 2, &option, &status));
    EXPECT_EQ(option->blob, nullptr);
    ddd_FreeValueRecord(option);
    ASSERT_TRUE(ddd_GetOptionItem(context, 16, 0, &option, &status));
    EXPECT_EQ(utf8(option->name), "2-sided Printing");
    EXPECT_EQ(option->value_type, 0);
    ddd_FreeValueRecord(option);
    EXPECT_FALSE(ddd_GetOptionItem(context, 16, 4, &option, &status));
    EXPECT_EQ(status, DDD_STATUS_ABSENT);
    // Pseudo settings answer the records of their kind by position.
    ASSERT_TRUE(ddd_GetOptionItem(context, 0x8001, 2, &option, &status));
    EXPECT_EQ(utf8(option->name), "Letter");
    EXPECT_EQ(*static_cast<WORD*>(option->value), 1);
    ddd_FreeValueRecord(option);

    WCHAR* item_name = nullptr;
    void* item_value = nullptr;
    // Here name and value come as two separate blocks, each freed by the caller.
    ASSERT_EQ(ddd_GetSettingItemValue(&context->primary, &context->base, 270, 3, &item_name, &item_value, &type), DDD_OK);
    EXPECT_EQ(utf8(item_name), "Grayscale");
    std::free(item_name);
    std::free(item_value);
    WCHAR* model_name = nullptr;
    EXPECT_EQ(ddd_GetSettingValueRecord(DDD_SHORT, &context->primary, &context->base, 259, nullptr, nullptr, &record,
                                        &model_name), DDD_OK);
    EXPECT_EQ(utf8(model_name), "QX-M470 Colour Laser");
    std::free(model_name);
    // Setting 2 is absent, and model_name, freed just above, must come back as null and not keep
    // its old address.
    EXPECT_EQ(ddd_GetSettingValueRecord(DDD_SHORT, &context->primary, &context->base, 2, nullptr, nullptr, &record,
                                        &model_name), DDD_ABSENT);
    EXPECT_EQ(model_name, nullptr);
}

TEST_F(DddContextOnModel, SearchByValueComparesByTheOptionType)
{
    // The same LONG is passed for options of different types; for a 16-bit option only its first
    // two bytes count, which on a little-endian machine are the low half.
    struct Case {
        WORD func;
        LONG value;
        BOOL found;
    } cases[] = {{16, 2, TRUE}, {16, 7, FALSE}, {18, 1, TRUE}, {4355, 6, TRUE}, {4355, 4, FALSE},
                 {270, 2, TRUE}, {8, 27, TRUE}, {0x8001, 5, TRUE}, {0x8001, 6, FALSE}, {0x800B, 2, TRUE}};
    for (const Case& c : cases)
        EXPECT_EQ(ddd_IsValueInModel(context, c.func, &c.value), c.found) << c.func << "=" << c.value;
    std::u16string text = u"Document";
    EXPECT_TRUE(ddd_IsValueInModel(context, 1816, text.c_str()));
    // Text is compared with regard to case, so a lower-case first letter is enough to miss.
    std::u16string other = u"document";
    EXPECT_FALSE(ddd_IsValueInModel(context, 1816, other.c_str()));
    // Font options never match a search by value.
    BYTE font[92] = {};
    EXPECT_FALSE(ddd_IsValueInModel(context, 304, font));

    WCHAR* text_out = nullptr;
    // The value 3 is looked up among the options of setting 16, and the name of the matching one
    // is returned as a string to free.
    LONG duplex = 3;
    ASSERT_EQ(ddd_GetValueText(&context->primary, &context->base, 16, &duplex, &text_out), DDD_OK);
    EXPECT_EQ(utf8(text_out), "Short Edge");
    std::free(text_out);
}

TEST_F(DddContextOnModel, PaperQueries)
{
    WORD kind = 0, status = 9;
    // The value is passed by address as a SHORT, the width of this setting's options. The record
    // found is of kind 10 and carries the paper's own number, 9 for A4, as its id.
    SHORT a4 = 9;
    DddRecord* paper = ddd_FindValueRecord(context, 8, &a4, &kind, &status);
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(kind, 10);
    EXPECT_EQ(paper->id, 9);
    ddd_FreeRecord(paper);
    SHORT duplex = 2;
    EXPECT_EQ(ddd_FindValueRecord(context, 16, &duplex, &kind, &status), nullptr);  // names no record
    EXPECT_EQ(status, DDD_STATUS_ABSENT);

    DddPair a{}, b{};
    // For 256, the Windows code for a user-defined size, the two pairs differ: the first has width
    // 900 (90 mm) and the second height 4572 (457.2 mm).
    SHORT custom = 256;
    ASSERT_TRUE(ddd_GetPaperSizes(context, 8, &custom, &a, &b, &status));
    EXPECT_EQ(a.width, 900);
    EXPECT_EQ(b.height, 4572);
    ASSERT_TRUE(ddd_GetDefaultPaperSizes(context, 8, &a, &status));
    EXPECT_EQ(a.width, 2100);
    EXPECT_EQ(a.height, 2970);
    WCHAR* name = ddd_GetValueName(context, 8, &status);
    EXPECT_EQ(utf8(name), "A4");
    std::free(name);

    std::u16string letter = u"Letter";
    struct Case {
        // Mode 1 searches by id, 2 by size and 3 by name, each reading only its own fields of the
        // query. 2975x2105 finds A4 turned round and within 10 units, and 2200x1100 finds 27, the
        // DL envelope. An id not in the list or an unknown mode is absent, whereas a name search
        // without a name fails.
        int mode;
        DddPaperQuery wanted;
        BOOL found;
        WORD status;
        WORD id;
    } cases[] = {
        {1, {5, 0, 0, nullptr}, TRUE, DDD_STATUS_OK, 5},
        {2, {0, 2975, 2105, nullptr}, TRUE, DDD_STATUS_OK, 9},
        {2, {0, 2200, 1100, nullptr}, TRUE, DDD_STATUS_OK, 27},
        {3, {0, 0, 0, letter.data()}, TRUE, DDD_STATUS_OK, 1},
        {1, {99, 0, 0, nullptr}, FALSE, DDD_STATUS_ABSENT, 0},
        {3, {0, 0, 0, nullptr}, FALSE, DDD_STATUS_FAILED, 0},
        {4, {9, 0, 0, nullptr}, FALSE, DDD_STATUS_ABSENT, 0},
    };
    for (const Case& c : cases) {
        // Zeroed for each row, so a row that finds nothing must show id 0, and the free at the end
        // of the loop can run for every row.
        DddPaperQuery found{};
        EXPECT_EQ(ddd_FindPaperOption(context, 8, c.mode, &c.wanted, &found, &status), c.found) << c.mode;
        EXPECT_EQ(status, c.status) << c.mode;
        EXPECT_EQ(found.id, c.id);
        if (c.found) {
            EXPECT_NE(found.name, nullptr);
        }
        ddd_FreePaperOption(&found);
    }
    DddPaperQuery found{};
    DddPaperQuery wanted{1, 0, 0, nullptr};
    EXPECT_FALSE(ddd_FindPaperOption(context, 16, 1, &wanted, &found, &status));  // not a paper setting
    EXPECT_EQ(status, DDD_STATUS_FAILED);
}

TEST(DddModelClass, ClassesFromItem23)
{
    TempDir dir;
    struct Case {
        // Codes 0 to 3 become classes 1 to 4, and an unknown code such as 7 gives 0, no class.
        int code;
        WORD model_class;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {7, 0}};
    for (const Case& c : cases) {
        json model = small_model();
        model["info"]["23"] = c.code;
        Model m(dir.write("m.ddd", ddd_writer::compile(model).file));
        EXPECT_EQ(ddd_GetModelClass(&m.primary), c.model_class) << c.code;
        // Compared with a truth value, so the answer has to be exactly 0 or 1; another non-zero
        // number would not pass.
        EXPECT_EQ(ddd_IsModelClass34(&m.primary), c.model_class == 3 || c.model_class == 4);
    }
    // A file whose info block ends before item 23 is of the first class.
    auto full = ddd_writer::compile(small_model()).file;
    // At 300 bytes the file still opens, as the DDD_OK below confirms, but item 23 lies beyond its
    // end.
    full.resize(300);
    Model cut(dir.write("cut.ddd", full));
    ASSERT_EQ(cut.code, DDD_OK);
    EXPECT_EQ(ddd_GetModelClass(&cut.primary), 1);
    // An image with nothing loaded gives 0, unlike a loaded file that merely lacks the item, which
    // gives 1.
    DddImage empty{};
    EXPECT_EQ(ddd_GetModelClass(&empty), 0);
}

// Our printer is the colour laser printer; its fax sibling of the same family, built beside
// it, is the model that takes the fax paths.
TEST(DddModelClass, OurPrinterIsClassOneAndTheFaxModelClassTwo)
{
    struct Case {
        const char* file;
        const char* name;
        WORD model_class;
    } cases[] = {{"DVC5200.DDD", "QX-M470 Colour Laser", 1}, {"DVC52FAX.DDD", "QX-M470F Colour Laser Fax", 2}};
    for (const Case& c : cases) {
        // This test has no fixture, so it sets the directory itself before each open.
        ddd_SetModuleDirectory(wide(bin_dir().string()));
        // The temporary path string lives until the end of this statement, which covers the whole
        // call; the pointer must not be kept beyond it.
        DddContext* context = ddd_OpenContextForFile(wide((bin_dir() / c.file).string()).c_str());
        ASSERT_NE(context, nullptr) << c.file;
        WORD status = 9;
        WCHAR* name = ddd_GetModelName(context, &status);
        EXPECT_EQ(utf8(name), c.name);
        std::free(name);
        EXPECT_EQ(ddd_GetModelClass(&context->primary), c.model_class) << c.file;
        // Null stands for no job settings: the answer for classes 1 and 2 does not depend on them.
        EXPECT_EQ(ddd_IsModelClass2(&context->primary, nullptr), c.model_class == 2 ? 1 : 0) << c.file;
        EXPECT_EQ(ddd_IsModelClass34(&context->primary), 0) << c.file;
        ddd_CloseContext(context);
    }
}

TEST(DddModelClass, ClassFourCountsAsTwoOnlyForFaxJobs)
{
    TempDir dir;
    json model = small_model();
    // Code 3 is class 4, whose answer depends on the job.
    model["info"]["23"] = 3;
    Model m(dir.write("m.ddd", ddd_writer::compile(model).file));
    // A zeroed buffer large enough for the setting written below; dma_SetValue works in place on
    // it.
    std::vector<BYTE> devmode(5552);
    // Job type 5 is the fax job. Trying 4 after it shows that the answer drops back to 0 when the
    // same buffer is changed.
    for (LONG job_type : {1, 5, 4}) {
        ASSERT_EQ(dma_SetValue(334, devmode.data(), nullptr, 3, 2, &job_type), 0);
        EXPECT_EQ(ddd_IsModelClass2(&m.primary, devmode.data()), job_type == 5 ? 1 : 0) << job_type;
    }
    // Code 1 is class 2, which answers 1 even without job settings.
    model["info"]["23"] = 1;
    Model two(dir.write("two.ddd", ddd_writer::compile(model).file));
    EXPECT_EQ(ddd_IsModelClass2(&two.primary, nullptr), 1);
}

TEST(DddInfo, ReadingPastAnItemsCountFails)
{
    TempDir dir;
    json model = small_model();
    model["info"]["39"] = json::array({0x12345678});
    Model m(dir.write("m.ddd", ddd_writer::compile(model).file));
    // The pattern shows whether a failed read touches the buffer: index 1 is past the single value
    // and must leave it as it is, while index 0 fills it.
    DWORD buffer = 0xAAAAAAAA;
    EXPECT_EQ(ddd_ReadInfoItem(&m.primary, 39, 4, 1, &buffer), DDD_BAD);
    EXPECT_EQ(buffer, 0xAAAAAAAAu);
    EXPECT_EQ(ddd_ReadInfoItem(&m.primary, 39, 4, 0, &buffer), DDD_OK);
    EXPECT_EQ(buffer, 0x12345678u);
    WORD count = 0;
    void* array = nullptr;
    ASSERT_EQ(ddd_GetInfoArray(&m.primary, 39, 4, &count, &array), DDD_OK);
    EXPECT_EQ(count, 1);
    std::free(array);
    // This form has no result code: an index past the end reads as 0, the same as a stored 0, so
    // callers who must tell them apart need ddd_ReadInfoItem.
    EXPECT_EQ(ddd_GetInfoValue(&m.primary, 39, 4, 3), 0u);
}

// The spooler open: a printer whose driver names the model-data file.
class DddContextThroughSpooler : public ::testing::Test {
protected:
    void SetUp() override
    {
        state = win32::create_temporary_directory("ddd_context");
        ASSERT_FALSE(state.empty());
        // Drivers and printers installed by a test go into this temporary directory, so it has to
        // be set before any spooler call.
        win32::set_state_directory(state);
        ddd_SetModuleDirectory(wide(bin_dir().string()));
    }
    void TearDown() override
    {
        // The handle is closed while the state it was opened on is still in place; the directory
        // is deleted last.
        if (printer)
            ClosePrinter(printer);
        win32::set_state_directory("");
        win32::remove_directory_tree(state);
    }
    // Registers a driver that names data_file, stores a printer that uses the driver, and opens
    // it. This gives the chain from printer handle to model data that ddd_OpenContext follows.
    void install(const std::u16string& data_file)
    {
        // Local copies, because the Windows structure takes pointers to writable text; they must
        // outlive the AddPrinterDriverW call.
        std::u16string name = u"QX-M470", env = u"Windows x64",
                       driver = win32::windows_path((bin_dir() / "dorvkziu.dll").string());
        std::u16string data = data_file;
        // The same module serves as driver file and as configuration file; data sits between them
        // as the data file.
        DRIVER_INFO_2W info{3, name.data(), env.data(), driver.data(), data.data(), driver.data()};
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&info)));
        spooler::PrinterRecord record;
        record.name = u"Colour Office";
        // Must equal the name the driver was registered under, or the printer would not lead to
        // its data file.
        record.driver = name;
        spooler::store_put_printer(record);
        std::u16string printer_name = record.name;
        // A failed assertion here ends only install, not the test that called it, which then goes
        // on with whatever printer holds.
        ASSERT_TRUE(OpenPrinterW(printer_name.data(), &printer, nullptr));
    }
    std::string state;
    HANDLE printer = nullptr;
};

TEST_F(DddContextThroughSpooler, OpensTheDriversDataFileWithItsConfiguration)
{
    install(win32::windows_path((bin_dir() / "DVC5200.DDD").string()));
    WCHAR* data_file = ddd_GetDriverDataFile(printer);
    ASSERT_NE(data_file, nullptr);
    std::free(data_file);
    DddContext* context = ddd_OpenContext(printer);
    ASSERT_NE(context, nullptr);
    // Opening the primary file also loads the base file it is chained to.
    EXPECT_TRUE(context->base.loaded);
    ASSERT_NE(context->overrides, nullptr);
    WORD flags = 0;
    // The overrides come from the configuration file; setting 16 is among them, marked as a
    // changed default.
    EXPECT_TRUE(dme_FindOverride(16, context->overrides, &flags));
    EXPECT_EQ(flags, DME_DEFAULT);
    ASSERT_NE(context->dme, nullptr);
    EXPECT_TRUE(dme_IsFormDbMode(context->dme));
    EXPECT_TRUE(ddd_CloseContext(context));

    // Number 12 is the dvhbre.dll entry of the model's file list, here joined to the module
    // directory into a full path. Number 14 has no entry and gives null.
    WCHAR* engine = ddd_GetDLLName(printer, 12);
    ASSERT_NE(engine, nullptr);
    std::u16string expected = win32::windows_path(bin_dir().string()) + u"\\dvhbre.dll";
    EXPECT_EQ(std::u16string(engine), expected);
    std::free(engine);
    EXPECT_EQ(ddd_GetDLLName(printer, 14), nullptr);
}

// A driver installed under a drive path: its model data, the chained base file and the
// configuration file beside the modules are the platform's files of that drive.
TEST_F(DddContextThroughSpooler, OpensADriverInstalledOnADrive)
{
    // Drive c: is kept as drives/c under the state directory, so files copied here are seen as
    // c:\drivers.
    const std::string drivers = state + "/drives/c/drivers";
    ASSERT_TRUE(win32::make_directories(drivers));
    // Everything the open needs has to be there: the model data, its base file, the configuration
    // beside it and the two string files.
    for (const char* file : {"DVC5200.DDD", "DVCBASE.DDD", "DVCBASE.cfg", "DVC52RES.STR", "DVC52EXT.STR"})
        std::filesystem::copy_file(bin_dir() / file, std::filesystem::path(drivers) / file);
    ddd_SetModuleDirectory(u"c:\\drivers");
    install(u"c:\\drivers\\DVC5200.DDD");
    DddContext* context = ddd_OpenContext(printer);
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->base.loaded);
    WORD flags = 0;
    ASSERT_NE(context->overrides, nullptr);
    EXPECT_TRUE(dme_FindOverride(16, context->overrides, &flags));
    EXPECT_TRUE(ddd_CloseContext(context));
    // The module directory is process-wide, and the one set above disappears with the state
    // directory, so it is set back.
    ddd_SetModuleDirectory(wide(bin_dir().string()));
}

TEST_F(DddContextThroughSpooler, NoContextForAMissingOrMisnamedFile)
{
    TempDir dir;
    // The content is a valid model under another extension, so only the file's name can be the
    // reason for the refusal.
    auto copy = dir.write("DVC5200.BIN", ddd_writer::compile(small_model()).file);
    for (std::u16string data : {win32::windows_path((bin_dir() / "ABSENT.DDD").string()), win32::windows_path(copy.string())}) {
        // On the second round the handle from the first is still open, and install would overwrite
        // it.
        if (printer)
            ClosePrinter(printer);
        install(data);
        EXPECT_EQ(ddd_OpenContext(printer), nullptr);
    }
    EXPECT_EQ(ddd_OpenContext(nullptr), nullptr);
}

}  // namespace
