// The option settings of a device query: each device-information record of the model reads its
// attributes and maps them through its (device value, setting value) pairs; records of list
// code 3 go to list A (what the tray rules test), the others to list B.
#include <gtest/gtest.h>

#include "driver_ui/device_info/device_info.h"
#include "driver_ui/device_info/device_options.h"
#include "driver_ui/device_info/tests/device_fixture.h"
#include "settings_items/item_types.h"

using namespace device_test;

namespace {

using json = ddd_writer::json;

struct Pair {
    int device_type;
    long long device;
    int setting_type;
    long long setting;
};

// A device-information record: list code, FuncID and value type of its setting, the attribute
// kind (129 mapped), flags, tray index, attribute names and pairs.
json info_record(int id, int list, int func_id, int value_type, int value_length, int attribute_kind, int flags,
                 int tray_index, std::vector<std::string> names, std::vector<Pair> pairs)
{
    json values = json::array();
    for (const Pair& p : pairs) {
        values.push_back({{"type", p.device_type}, {"value", p.device}});
        values.push_back({{"type", p.setting_type}, {"value", p.setting}});
    }
    return {{"id", id},           {"field1", list},           {"field2", func_id},   {"value_type", value_type},
            {"value_length", value_length}, {"byte5", attribute_kind}, {"field6", flags}, {"field7", tray_index},
            {"strings", names},   {"values", values}};
}

class DeviceOptions : public DeviceInfoTest {
protected:
    void SetUp() override
    {
        DeviceInfoTest::SetUp();
        if (HasFatalFailure())
            return;
        parameters_ = parameters();
    }
    void TearDown() override
    {
        CloseDeviceConnection(connection_);
        FreeDeviceParameters(&parameters_);
        if (variant_ != nullptr)
            ddd_CloseContext(variant_);
        if (variant_printer_ != nullptr)
            ClosePrinter(variant_printer_);
        DeviceInfoTest::TearDown();
    }
    // Our model with these device-information records in place of its own.
    DddContext* model_with(const json& records)
    {
        json model = model_source("dvc5200.json");
        const json base = model_source(model["base_source"].get<std::string>().c_str());
        model["records"]["22"] = records;
        install_model("options", base, model, u"Options");
        variant_printer_ = open(u"Options");
        EXPECT_NE(variant_printer_, nullptr);
        variant_ = variant_printer_ != nullptr ? ddd_OpenContext(variant_printer_) : nullptr;
        EXPECT_NE(variant_, nullptr);
        return variant_;
    }
    HANDLE connection()
    {
        if (connection_ == nullptr)
            connection_ = OpenDeviceConnection(page, &parameters_, TQZKMV_MODE_QUERY, nullptr);
        EXPECT_NE(connection_, nullptr);
        return connection_;
    }

    DeviceParameters parameters_{};
    HANDLE connection_ = nullptr;
    DddContext* variant_ = nullptr;
    HANDLE variant_printer_ = nullptr;
};

constexpr int kBool = VALUE_BOOL, kWord = VALUE_UINT16, kLong = VALUE_INT32, kByte = VALUE_BYTE;

}  // namespace

// Each mapping of an answer to a setting value, and the records that yield no entry.
TEST_F(DeviceOptions, AnswersMapThroughTheRecordsPairs)
{
    const json records = json::array({
        // A version of three numbers: the first pair whose value is above it, else the last.
        info_record(1, 1, 4200, kWord, 2, 129, 0x40, 0, {"FwMajor", "FwMinor", "FwPatch"},
                    {{kLong, 66051, kWord, 1}, {kLong, 131072, kWord, 2}, {kLong, 0, kWord, 3}}),
        // Exact: the pair of the answer, none without one.
        info_record(2, 1, 4201, kWord, 2, 129, 0x80, 0, {"PaperDeck"}, {{kLong, 1, kWord, 10}, {kLong, 2, kWord, 20}}),
        // Threshold: the first pair at or above the answer, else the last.
        info_record(3, 1, 4202, kWord, 2, 129, 0x100, 0, {"MemorySizeInMByte"},
                    {{kLong, 512, kWord, 512}, {kLong, 1024, kWord, 1024}, {kLong, 2048, kWord, 2048}}),
        // A mask of booleans, bit n - 1 for name n; 0 when no pair has it.
        info_record(4, 1, 4203, kByte, 1, 129, 0x400, 0, {"OptA", "OptB"},
                    {{kLong, 0, kByte, 1}, {kLong, 1, kByte, 2}, {kLong, 2, kByte, 3}}),
        // Exact into a byte.
        info_record(5, 1, 4204, kByte, 1, 129, 0x200, 0, {"Finisher"}, {{kLong, 5, kByte, 7}}),
        // Typed: the answer read as the pairs' type and compared with each.
        info_record(6, 1, 4205, kWord, 2, 129, 0x800, 0, {"Stapler"}, {{kBool, 0, kWord, 8}, {kBool, 1, kWord, 9}}),
        // Read directly: a text, an integer, and an integer of the tray the record names.
        info_record(7, 1, 4206, VALUE_WTEXT, 64, DEVICE_KIND_TEXT, 0, 0, {"SysName"}, {}),
        info_record(8, 1, 4207, kLong, 4, DEVICE_KIND_INTEGER, 0, 0, {"PageCount"}, {}),
        info_record(9, 1, 4208, kLong, 4, DEVICE_KIND_INTEGER, 0x1, 2, {"TonerLevel"}, {}),
        // Present or not: the first pair's setting value, or 1 without pairs.
        info_record(10, 1, 4209, kWord, 2, DEVICE_KIND_INTEGER, 0x8, 0, {"PageCount"}, {{kLong, 0, kWord, 5}}),
        info_record(11, 1, 4210, kLong, 4, DEVICE_KIND_INTEGER, 0x8, 0, {"PageCount"}, {}),
        // List A.
        info_record(12, 3, 4098, kBool, 4, DEVICE_KIND_BOOLEAN, 0, 0, {"Stapler"}, {}),
        // Records that yield nothing: an answer the device refuses, two names for one answer,
        // an odd number of values, a text read into a number.
        info_record(13, 1, 4211, kLong, 4, DEVICE_KIND_INTEGER, 0, 0, {"NoSuchValue"}, {}),
        info_record(14, 1, 4212, kLong, 4, DEVICE_KIND_INTEGER, 0, 0, {"PageCount", "PaperDeck"}, {}),
        info_record(15, 1, 4213, kWord, 2, 129, 0x80, 0, {"PaperDeck"}, {{kLong, 1, kWord, 10}, {kLong, 2, kWord, 20}}),
        info_record(16, 1, 4214, kLong, 4, DEVICE_KIND_TEXT, 0, 0, {"SysName"}, {}),
    });
    json odd = records;
    odd[14]["values"].erase(odd[14]["values"].end() - 1);
    DddContext* model = model_with(odd);
    ASSERT_NE(model, nullptr);
    struct Device {
        const char* what;
        LONG major, minor, patch, deck, memory, a, b, finisher, stapler;
        std::vector<std::pair<WORD, LONG>> expected;  // FuncID and value; absent ones yield nothing
    };
    const Device devices[] = {
        {"one", 1, 2, 3, 2, 1000, 1, 0, 5, 1,
         {{4200, 2}, {4201, 20}, {4202, 1024}, {4203, 2}, {4204, 7}, {4205, 9}}},
        {"two", 2, 0, 0, 1, 4096, 1, 1, 4, 0, {{4200, 3}, {4201, 10}, {4202, 2048}, {4203, 0}, {4205, 8}}},
        {"three", 1, 0, 0, 3, 512, 0, 1, 5, 0, {{4200, 1}, {4202, 512}, {4203, 3}, {4204, 7}, {4205, 8}}},
    };
    for (const Device& d : devices) {
        SCOPED_TRACE(d.what);
        library.reset();
        CloseDeviceConnection(connection_);
        connection_ = nullptr;
        for (auto [name, value] : {std::pair<const char*, LONG>{"FwMajor", d.major}, {"FwMinor", d.minor},
                                   {"FwPatch", d.patch}, {"PaperDeck", d.deck}, {"MemorySizeInMByte", d.memory},
                                   {"Finisher", d.finisher}, {"PageCount", 4711}})
            library.set_value(name, 0, TQZKMV_KIND_INTEGER, value, nullptr);
        library.set_value("OptA", 0, TQZKMV_KIND_BOOLEAN, d.a, nullptr);
        library.set_value("OptB", 0, TQZKMV_KIND_BOOLEAN, d.b, nullptr);
        library.set_value("Stapler", 0, TQZKMV_KIND_BOOLEAN, d.stapler, nullptr);
        library.set_value("SysName", 0, TQZKMV_KIND_TEXT, 0, "QX-M470");
        library.set_value("TonerLevel", 2, TQZKMV_KIND_INTEGER, 550, nullptr);
        DeviceOptionLists lists{};
        ASSERT_EQ(BuildDeviceOptionLists(nullptr, connection(), model, &lists), 1);
        std::vector<std::pair<WORD, LONG>> mapped;
        for (DWORD i = 0; i < lists.list_b_count; ++i)
            if (lists.list_b[i].func_id >= 4200 && lists.list_b[i].func_id <= 4205)
                mapped.emplace_back(lists.list_b[i].func_id, lists.list_b[i].value_type == kByte
                                                                 ? lists.list_b[i].value[0]
                                                                 : entry_number(lists.list_b[i]));
        EXPECT_EQ(mapped, d.expected);
        // In directory order, each with its record's setting type and size.
        const SettingEntry* text = entry_of(lists.list_b, lists.list_b_count, 4206);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->value_type, VALUE_WTEXT);
        EXPECT_EQ(entry_text(*text), u"QX-M470");
        EXPECT_EQ(text->value_size, 16);
        const SettingEntry* count = entry_of(lists.list_b, lists.list_b_count, 4207);
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(entry_number(*count), 4711);
        EXPECT_EQ(count->value_size, 4);
        ASSERT_NE(entry_of(lists.list_b, lists.list_b_count, 4208), nullptr);
        EXPECT_EQ(entry_number(*entry_of(lists.list_b, lists.list_b_count, 4208)), 550);
        ASSERT_NE(entry_of(lists.list_b, lists.list_b_count, 4209), nullptr);
        EXPECT_EQ(entry_number(*entry_of(lists.list_b, lists.list_b_count, 4209)), 5);
        ASSERT_NE(entry_of(lists.list_b, lists.list_b_count, 4210), nullptr);
        EXPECT_EQ(entry_number(*entry_of(lists.list_b, lists.list_b_count, 4210)), 1);
        for (WORD none : {4211, 4212, 4213, 4214})
            EXPECT_EQ(entry_of(lists.list_b, lists.list_b_count, none), nullptr) << none;
        ASSERT_EQ(lists.list_a_count, 1u);
        EXPECT_EQ(lists.list_a[0].func_id, 4098);
        EXPECT_EQ(entry_number(lists.list_a[0]), d.stapler);
        FreeDeviceOptionLists(&lists);
        EXPECT_EQ(lists.list_a, nullptr);
        EXPECT_EQ(lists.list_b, nullptr);
    }
}

// Our model's records over the language monitor: the second optional tray and the duplex
// module in list A, the memory and the hard disk in list B.
TEST_F(DeviceOptions, OurModelsOptionsFromTheMonitor)
{
    place_printer(shell_test::kPrinter, u"USB001", PRINTER_ATTRIBUTE_ENABLE_BIDI);
    serve_scripted_monitor(u"USB001");
    std::string four_trays = le_words({4});
    for (LONG n = 1; n <= 4; ++n)
        four_trays += le_words({n, 3, 0, 1, 0, 2970, 2100, 1});
    monitor_answers()[u"LM_InputTray"] = {four_trays};
    monitor_answers()[u"LM_DuplexModule"] = {le_words({1}).substr(0, 2)};
    monitor_answers()[u"LM_MemorySizeInMByte"] = {le_words({768})};
    monitor_answers()[u"LM_HardDisk"] = {le_words({0}).substr(0, 2)};
    DeviceOptionLists lists{};
    ASSERT_EQ(BuildDeviceOptionLists(printer, nullptr, context, &lists), 1);
    ASSERT_EQ(lists.list_a_count, 2u);
    EXPECT_EQ(lists.list_a[0].func_id, 4098);
    EXPECT_EQ(entry_number(lists.list_a[0]), 1);
    EXPECT_EQ(lists.list_a[1].func_id, 4097);
    EXPECT_EQ(entry_number(lists.list_a[1]), 1);
    // 768 MB of memory is the option of the next size up, 1024 MB (value 6).
    ASSERT_NE(entry_of(lists.list_b, lists.list_b_count, 4355), nullptr);
    EXPECT_EQ(entry_number(*entry_of(lists.list_b, lists.list_b_count, 4355)) & 0xFF, 6);
    ASSERT_NE(entry_of(lists.list_b, lists.list_b_count, 4099), nullptr);
    EXPECT_EQ(entry_number(*entry_of(lists.list_b, lists.list_b_count, 4099)), 0);
    FreeDeviceOptionLists(&lists);

    // A monitor that has not heard from the device leaves the records out, not the query.
    monitor_answers().clear();
    ASSERT_EQ(BuildDeviceOptionLists(printer, nullptr, context, &lists), 1);
    EXPECT_EQ(lists.list_a_count, 0u);
    EXPECT_EQ(lists.list_b_count, 0u);
    FreeDeviceOptionLists(&lists);
}

// The FuncIDs of device options among a changed-settings list, and the user-defined paper slots.
TEST(DeviceOptionIds, RangesOfTheDeviceOptions)
{
    struct Case {
        std::vector<WORD> ids;
        int result;
    };
    const Case cases[] = {
        {{}, 0},           {{4096}, 0},       {{4097}, 1},       {{4368}, 1},       {{4369}, 0},
        {{6145}, 1},       {{6189}, 1},       {{6190}, 0},       {{6219}, 0},       {{6220}, 1},
        {{6264}, 1},       {{6265}, 0},       {{6401}, 1},       {{6410}, 1},       {{6411}, 0},
        {{1, 2, 6160}, 1}, {{1, 2, 3}, 0},
    };
    for (const Case& c : cases) {
        std::vector<WORD> list = c.ids;
        list.push_back(0);
        EXPECT_EQ(HasDeviceOptionIds(list.data()), c.result) << (c.ids.empty() ? 0 : c.ids.back());
    }
    EXPECT_EQ(HasDeviceOptionIds(nullptr), 0);
}

TEST_F(DeviceInfoTest, UserFormSlotsReadTheirSettings)
{
    int slot = 0;
    EXPECT_EQ(GetUserFormSlot(&slot, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(slot, kUserFormSlots);
    WORD code = 0, width = 0, length = 0;
    slot = 0;
    EXPECT_EQ(GetUserFormSlot(&slot, record->current.settings, &code, nullptr, nullptr, nullptr), 0);
    set_number(5888 + 6, 1000);
    set_number(5908 + 6, 1500);
    set_text(5928 + 6, u"Postcard wide");
    struct Case {
        int slot;
        int ok;
        WORD code;
    };
    for (const Case& c : {Case{1, 1, 262}, Case{5, 1, 266}, Case{6, 1, 287}, Case{20, 1, 301}, Case{21, 0, 0},
                          Case{-1, 0, 0}}) {
        SCOPED_TRACE(c.slot);
        slot = c.slot;
        const WCHAR* name = nullptr;
        EXPECT_EQ(GetUserFormSlot(&slot, record->current.settings, &code, &width, &length, &name), c.ok);
        if (c.ok)
            EXPECT_EQ(code, c.code);
        if (c.slot == 6) {
            EXPECT_EQ(width, 1000);
            EXPECT_EQ(length, 1500);
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(std::u16string(name), u"Postcard wide");
        }
    }
}
