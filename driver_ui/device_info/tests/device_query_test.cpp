// The whole device query on our model: a network printer through the device-access library, a
// printer on a bidirectional USB port through its language monitor (scripted here; the real one
// in the road test), and what fails the query.
#include <gtest/gtest.h>

#include "driver_ui/device_info/device_info.h"
#include "driver_ui/device_info/tests/device_fixture.h"
#include "driver_ui/device_info/tray_config.h"
#include "settings_items/item_types.h"

using namespace device_test;

namespace {

// The settings of our model's bins, as the tray table links them.
struct BinSettings {
    WORD paper, direction, media, short_edge, long_edge;
};
constexpr BinSettings kBypass{6148, 6163, 6178, 6193, 6208};  // bin 257
constexpr BinSettings kTray1{6145, 6160, 6175, 6190, 6205};   // bin 1
constexpr BinSettings kTray2{6147, 6162, 6177, 6192, 6207};   // bin 2
constexpr BinSettings kTray3{6146, 6161, 6176, 6191, 6206};   // bin 3

struct TraySlots {
    WORD paper, short_edge, long_edge, direction, media;
    WORD name_id;
    std::u16string name;
};

// The six slots of one device tray against what they should say for a bin.
void expect_slots(const SettingEntry* slots, const BinSettings& bin, const TraySlots& want)
{
    const WORD ids[5] = {bin.paper, bin.short_edge, bin.long_edge, bin.direction, bin.media};
    const WORD values[5] = {want.paper, want.short_edge, want.long_edge, want.direction, want.media};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slots[i].func_id, ids[i]);
        EXPECT_EQ(slots[i].value_type, VALUE_UINT16);
        EXPECT_EQ(slots[i].value_size, 2);
        EXPECT_EQ(entry_number(slots[i]) & 0xFFFF, values[i]);
    }
    EXPECT_EQ(slots[5].func_id, want.name_id);
    if (want.name_id != 0) {
        EXPECT_EQ(slots[5].value_type, VALUE_WTEXT);
        EXPECT_EQ(entry_text(slots[5]), want.name);
        EXPECT_EQ(slots[5].value_size, static_cast<LONG>((want.name.size() + 1) * 2));
    }
}

void expect_empty(const SettingEntry* slots)
{
    for (int i = 0; i < kTraySlots; ++i)
        EXPECT_EQ(slots[i].func_id, 0) << i;
}

class DeviceQueryTest : public DeviceInfoTest {
protected:
    DeviceQuery* query(int form_count = 0, const UserFormSize* forms = nullptr, const char16_t* port = u"IP_192.0.2.7")
    {
        DeviceQuery* answer = nullptr;
        last_result = QueryDeviceInfo(page, context, port, u"QX-M470", u"Office Colour", form_count, forms, &answer);
        return answer;
    }
    int last_result = -1;
};

}  // namespace

// A network printer with four trays: the fourth one makes the tray rules give the optional
// bin its tray; each tray's paper, edges, feed direction and media type.
TEST_F(DeviceQueryTest, ANetworkPrintersConfigurationThroughTheLibrary)
{
    place_printer(shell_test::kPrinter, u"IP_192.0.2.7", 0);
    set_text(FUNC_SNMP_COMMUNITY, u"public");
    describe_device("192.0.2.7", "office-ro", 2,
                    {library_tray(1, 1, 297000, 210000, "stationery"),
                     library_tray(2, 2, 279400, 215900, "customPaper1(Letterhead)"),
                     library_tray(3, 3, 297000, 210000, "transparency", 500),
                     library_tray(4, 1, -1, -1, "glossy", 500)});
    library.set_value("DuplexModule", 0, TQZKMV_KIND_BOOLEAN, 1, nullptr);
    library.set_value("MemorySizeInMByte", 0, TQZKMV_KIND_INTEGER, 1500, nullptr);
    library.set_value("HardDisk", 0, TQZKMV_KIND_BOOLEAN, 0, nullptr);
    DeviceQuery* q = query();
    ASSERT_EQ(last_result, 1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->address.func_id, FUNC_DEVICE_ADDRESS);
    EXPECT_EQ(entry_text(q->address), u"192.0.2.7");
    EXPECT_EQ(q->community.func_id, FUNC_SNMP_COMMUNITY);
    EXPECT_EQ(entry_text(q->community), u"office-ro");
    EXPECT_EQ(q->snmp_version.func_id, FUNC_SNMP_VERSION);
    EXPECT_EQ(q->snmp_version.value_type, VALUE_BYTE);
    EXPECT_EQ(q->snmp_version.value[0], 2);
    ASSERT_EQ(q->list_a_count, 2u);
    EXPECT_EQ(q->list_a[0].func_id, 4098);
    EXPECT_EQ(entry_number(q->list_a[0]), 1);
    EXPECT_EQ(q->list_a[1].func_id, 4097);
    EXPECT_EQ(entry_number(q->list_a[1]), 1);
    ASSERT_NE(entry_of(q->list_b, q->list_b_count, 4355), nullptr);
    EXPECT_EQ(entry_number(*entry_of(q->list_b, q->list_b_count, 4355)) & 0xFF, 7) << "the 2048 MB option";
    ASSERT_EQ(q->tray_count, 24u);
    expect_slots(q->trays + 0, kBypass, {9, 2100, 2970, 1, 1, 0, u""});
    expect_slots(q->trays + 6, kTray1, {1, 2159, 2794, 2, 13, 6401, u"Letterhead"});
    // The second tray's bin takes Letter only: the A4 it holds is a custom size.
    expect_slots(q->trays + 12, kTray2, {kPaperCustomSize, 2100, 2970, 1, 7, 0, u""});
    // No size: neither dimension is above the other.
    expect_slots(q->trays + 18, kTray3, {kPaperUnknown, 0, 0, 2, kMediaUnknown, 0, u""});
    EXPECT_EQ(library.open_connections(), 0u);
    EXPECT_EQ(FreeDeviceQuery(q), 1);
    EXPECT_EQ(FreeDeviceQuery(nullptr), 0);
}

// With three trays the other rule holds: the optional bin has no tray, and a tray no bin is
// given leaves its slots empty; a user form decides a size no model paper has.
TEST_F(DeviceQueryTest, TrayRulesFollowTheOptionsTheDeviceReports)
{
    place_printer(shell_test::kPrinter, u"IP_192.0.2.7", 0);
    describe_device("192.0.2.7", "", 2,
                    {library_tray(1, 1, 250000, 150000, "recycled"), library_tray(2, 1, 279400, 215900, "stationery"),
                     library_tray(4, 1, 279400, 215900, "stationery")});
    const UserFormSize forms[] = {{262, 1500, 2500}};
    DeviceQuery* q = query(1, forms);
    ASSERT_EQ(last_result, 1);
    ASSERT_EQ(q->list_a_count, 1u);  // the duplex module does not answer
    EXPECT_EQ(entry_number(q->list_a[0]), 0);
    ASSERT_EQ(q->tray_count, 18u);
    expect_slots(q->trays + 0, kBypass, {262, 1500, 2500, 1, 2, 0, u""});
    expect_slots(q->trays + 6, kTray1, {1, 2159, 2794, 1, 1, 0, u""});
    expect_empty(q->trays + 12);
    FreeDeviceQuery(q);
}

// What fails the whole query, with nothing left open: the library refusing the connection or a
// tray attribute, the device's address not answering, a tray count that cannot be true.
TEST_F(DeviceQueryTest, WhatFailsTheQuery)
{
    place_printer(shell_test::kPrinter, u"IP_192.0.2.7", 0);
    struct Case {
        const char* what;
        const char* function;
        const char* attribute;
        DWORD selection;
        LONG tray_count;
    };
    const Case cases[] = {
        {"selection refused", nullptr, nullptr, 1, 1},
        {"no address", "TQZKMV_GetValueString", "_TQZKMV_NetworkAddress", 0, 1},
        {"a tray's media type", "TQZKMV_GetValueString", "InputTrayMediaType", 0, 1},
        {"a tray's number", "TQZKMV_GetValueInteger", "InputTrayIndex", 0, 1},
        {"the tray count", "TQZKMV_GetValueInteger", "NumberOfInputTray", 0, 1},
        {"the community", "TQZKMV_GetValueString", "_TQZKMV_CommunityName", 0, 1},
        {"the SNMP version", "TQZKMV_GetValueInteger", "_TQZKMV_SNMPVersion", 0, 1},
        {"a negative tray count", nullptr, nullptr, 0, -1},
        {"more trays than there can be", nullptr, nullptr, 0, 65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        library.reset();
        describe_device("192.0.2.7", "public", 1, {library_tray(1, 1, 297000, 210000, "stationery")});
        if (c.tray_count != 1)
            library.set_trays(nullptr, c.tray_count);
        if (c.function != nullptr)
            library.fail(c.function, c.attribute);
        library.set_selection(c.selection);
        DeviceQuery* q = query();
        EXPECT_EQ(last_result, 0);
        EXPECT_EQ(q, nullptr);
        EXPECT_EQ(library.open_connections(), 0u);
    }
    // No trays at all is an answer.
    library.reset();
    describe_device("192.0.2.7", "public", 1, {});
    DeviceQuery* q = query();
    ASSERT_EQ(last_result, 1);
    EXPECT_EQ(q->tray_count, 0u);
    FreeDeviceQuery(q);
}

// A printer on a bidirectional USB port answers through its monitor: no address, an empty
// community and the local SNMP version; the monitor's dimensions are tenths of a millimetre.
TEST_F(DeviceQueryTest, ALocalPrintersConfigurationThroughItsMonitor)
{
    place_printer(shell_test::kPrinter, u"USB001", PRINTER_ATTRIBUTE_ENABLE_BIDI);
    serve_scripted_monitor(u"USB001");
    monitor_answers()[u"LM_InputTray"] = {monitor_trays(
        4, {{1, 3, 0, 6, 0, 2970, 2100, 1}, {2, 3, 0, 1, 0, 2794, 2159, 2}, {3, 4, 0, 13, 0, 2100, 2970, 3},
            {4, 4, 0, 2, 0, -1, -1, 1}})};
    monitor_answers()[u"LM_DuplexModule"] = {le_words({0}).substr(0, 2)};
    DeviceQuery* q = query(0, nullptr, u"USB001");
    ASSERT_EQ(last_result, 1);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->address.func_id, 0);
    EXPECT_EQ(entry_text(q->community), u"");
    EXPECT_EQ(q->snmp_version.value[0], 255);
    ASSERT_EQ(q->tray_count, 24u);
    expect_slots(q->trays + 0, kBypass, {9, 2100, 2970, 1, 2, 0, u""});
    expect_slots(q->trays + 6, kTray1, {1, 2159, 2794, 2, 1, 0, u""});
    // The monitor names the user types without a user's name: no media type matches.
    expect_slots(q->trays + 12, kTray2, {kPaperCustomSize, 2100, 2970, 1, kMediaUnknown, 0, u""});
    expect_slots(q->trays + 18, kTray3, {kPaperUnknown, 0, 0, 2, 7, 0, u""});
    EXPECT_TRUE(library.calls().empty());
    FreeDeviceQuery(q);

    // A monitor that cannot tell its trays fails the query.
    monitor_answers()[u"LM_InputTray"] = {monitor_trays(-1, {})};
    EXPECT_EQ(query(0, nullptr, u"USB001"), nullptr);
    EXPECT_EQ(last_result, 0);
}

// The monitor's dimension beyond what thousandths of a millimetre hold counts as no size.
TEST_F(DeviceQueryTest, MonitorDimensionsBeyondRangeAreNoSize)
{
    place_printer(shell_test::kPrinter, u"USB001", PRINTER_ATTRIBUTE_ENABLE_BIDI);
    serve_scripted_monitor(u"USB001");
    monitor_answers()[u"LM_InputTray"] = {monitor_trays(1, {{1, 3, 0, 1, 0, 0x7FFFFFFF, 2100, 1}})};
    std::vector<DeviceTray> trays;
    ASSERT_EQ(ReadDeviceTrays(printer, nullptr, &trays), 1);
    ASSERT_EQ(trays.size(), 1u);
    EXPECT_EQ(trays[0].feed, -1);
    EXPECT_EQ(trays[0].cross, 210000);
    EXPECT_EQ(std::u16string(trays[0].media_type), u"stationery");
}

// Our model's tray rules: the second optional tray (FuncID 4098 of list A) selects the rule
// that gives the third bin a tray; without the setting the walk stops at the first rule and no
// bin has a tray; every bin keeps its sizes and papers.
TEST_F(DeviceQueryTest, TheBinTableTakesTheFirstRuleThatHolds)
{
    auto setting = [](WORD func_id, DWORD value) {
        SettingEntry e{};
        e.func_id = func_id;
        e.value_type = VALUE_BOOL;
        e.value_size = 4;
        std::memcpy(e.value, &value, 4);
        return e;
    };
    struct Case {
        const char* what;
        std::vector<SettingEntry> list_a;
        std::vector<std::pair<WORD, WORD>> trays;  // bin code, tray number
    };
    const Case cases[] = {
        {"second optional tray", {setting(4098, 1)}, {{1, 2}, {2, 3}, {7, 0}, {9, 0}, {257, 1}, {3, 4}}},
        {"without it", {setting(4098, 0)}, {{1, 2}, {2, 3}, {7, 0}, {9, 0}, {257, 1}, {3, 0}}},
        {"not read", {setting(4097, 1)}, {{1, 0}, {2, 0}, {7, 0}, {9, 0}, {257, 0}, {3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TrayBin> bins;
        ASSERT_EQ(ReadBinTable(context, &bins, static_cast<DWORD>(c.list_a.size()), c.list_a.data()), 1);
        std::vector<std::pair<WORD, WORD>> trays;
        for (const TrayBin& b : bins)
            trays.emplace_back(b.code, b.tray_number);
        EXPECT_EQ(trays, c.trays);
        ASSERT_EQ(bins.size(), 6u);
        EXPECT_EQ(bins[4].paper_count, 9);
        EXPECT_EQ(bins[4].papers[0], 9);
        EXPECT_EQ(bins[4].min_width, 900);
        EXPECT_EQ(bins[4].min_length, 1480);
        EXPECT_EQ(bins[4].max_width, 2970);
        EXPECT_EQ(bins[4].max_length, 4572);
    }
}

// A USB port without bidirectional support is not the monitor's: the library answers.
TEST_F(DeviceQueryTest, AUsbPortWithoutBidirectionalSupportAsksTheLibrary)
{
    place_printer(shell_test::kPrinter, u"USB001", 0);
    serve_scripted_monitor(u"USB001");
    monitor_answers()[u"LM_InputTray"] = {monitor_trays(1, {{1, 3, 0, 1, 0, 2970, 2100, 1}})};
    describe_device("192.0.2.9", "public", 1, {library_tray(1, 1, 279400, 215900, "stationery")});
    DeviceQuery* q = query(0, nullptr, u"USB001");
    ASSERT_EQ(last_result, 1);
    EXPECT_TRUE(monitor_asked().empty());
    EXPECT_EQ(entry_text(q->address), u"192.0.2.9");
    ASSERT_EQ(q->tray_count, 6u);
    EXPECT_EQ(entry_number(q->trays[0]) & 0xFFFF, 1);  // the library's Letter, not the monitor's A4
    FreeDeviceQuery(q);
}

// A bin entry holds 33 papers: a model bin that accepts more cannot be told truly and fails the
// bin table (and with it the tray list) rather than losing papers.
TEST_F(DeviceQueryTest, ABinAcceptingMorePapersThanAnEntryHoldsFailsTheTable)
{
    json model = model_source("dvc5200.json");
    const json base = model_source(model["base_source"].get<std::string>().c_str());
    for (int papers : {33, 34}) {
        SCOPED_TRACE(papers);
        json variant = model;
        for (json& bin : variant["records"]["5"]) {
            if (bin["id"] != 257)
                continue;
            bin["list1"] = json::array();
            bin["list2"] = json::array();
            for (int i = 0; i < papers; ++i) {
                bin["list1"].push_back(i < 9 ? bin["list1"].size() + 1 : 100 + i);
                bin["list2"].push_back(0);
            }
        }
        const std::string folder = "bins" + std::to_string(papers);
        const std::u16string name = u"Bins " + std::u16string(1, static_cast<char16_t>(u'0' + papers % 10));
        install_model(folder, base, variant, name);
        HANDLE other = open(name.c_str());
        ASSERT_NE(other, nullptr);
        DddContext* other_model = ddd_OpenContext(other);
        ASSERT_NE(other_model, nullptr);
        std::vector<TrayBin> bins;
        EXPECT_EQ(ReadBinTable(other_model, &bins, 0, nullptr), papers <= kMostBinPapers ? 1 : 0);
        EXPECT_EQ(bins.empty(), papers > kMostBinPapers);
        for (const TrayBin& b : bins)
            if (b.code == 257)
                EXPECT_EQ(b.paper_count, papers);
        ddd_CloseContext(other_model);
        ClosePrinter(other);
    }
}
