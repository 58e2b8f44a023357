// Device attributes one at a time: the language monitor's answers judged by their size, the
// tray record, the computed attributes, and which ports the monitor answers for.
#include <gtest/gtest.h>

#include "driver_ui/device_info/device_info.h"
#include "driver_ui/device_info/tests/device_fixture.h"

using namespace device_test;

namespace {

class MonitorValues : public DeviceInfoTest {
protected:
    void SetUp() override
    {
        DeviceInfoTest::SetUp();
        if (HasFatalFailure())
            return;
        place_printer(shell_test::kPrinter, u"USB001", PRINTER_ATTRIBUTE_ENABLE_BIDI);
        serve_scripted_monitor(u"USB001");
    }
    struct Read {
        int ok;
        LONG number;
        std::u16string text;
    };
    Read read(WORD kind, const char16_t* attribute, WORD index = 0)
    {
        alignas(8) WCHAR cell[kDeviceTextChars];
        std::memset(cell, 0x5A, sizeof cell);
        Read r{};
        r.ok = GetDeviceValue(kind, printer, nullptr, attribute, index, cell);
        if (r.ok && kind == DEVICE_KIND_TEXT)
            r.text = cell;
        else if (r.ok)
            std::memcpy(&r.number, cell, 4);
        return r;
    }
    static std::string text_bytes(const std::string& text, std::size_t size)
    {
        std::string out = text;
        out.resize(size, '\0');
        return out;
    }
};

// A tray entry: number, class, variant, media code, a word, feed, cross, direction.
std::vector<LONG> tray(LONG number, LONG capacity_class = 3, LONG variant = 0, LONG media = 1)
{
    return {number, capacity_class, variant, media, 0, 2970, 2100, 1};
}

}  // namespace

// The monitor's call always fails; what counts is the size it says it wrote, into a buffer that
// is filled beforehand since the monitor writes nothing before it heard from the device.
TEST_F(MonitorValues, AnswersAreJudgedByTheirSize)
{
    struct Case {
        const char16_t* name;  // without "LM_"
        MonitorAnswer answer;
        WORD kind;
        int ok;
        LONG number;
        std::u16string text;
        DWORD asked;  // the buffer the read offers
    };
    const Case cases[] = {
        {u"HardDisk", {le_words({1}).substr(0, 2)}, DEVICE_KIND_BOOLEAN, 1, 1, u"", 4},
        {u"HardDisk", {le_words({0}).substr(0, 2)}, DEVICE_KIND_BOOLEAN, 1, 0, u"", 4},
        // The device in error: a 32-bit -1 fits the buffer and is not taken for a boolean.
        {u"HardDisk", {le_words({-1})}, DEVICE_KIND_BOOLEAN, 0, 0, u"", 4},
        {u"HardDisk", {le_words({1}).substr(0, 2), false}, DEVICE_KIND_BOOLEAN, 0, 0, u"", 4},
        {u"MemorySizeInMByte", {le_words({512})}, DEVICE_KIND_INTEGER, 1, 512, u"", 4},
        {u"MemorySizeInMByte", {le_words({512})}, DEVICE_KIND_UNSIGNED, 1, 512, u"", 4},
        {u"MemorySizeInMByte", {le_words({-1})}, DEVICE_KIND_INTEGER, 0, 0, u"", 4},
        {u"MemorySizeInMByte", {le_words({512}).substr(0, 2)}, DEVICE_KIND_INTEGER, 0, 0, u"", 4},
        {u"MemorySizeInMByte", {le_words({512}), false}, DEVICE_KIND_INTEGER, 0, 0, u"", 4},
        {u"SysName", {text_bytes("QX-M470", 32)}, DEVICE_KIND_TEXT, 1, 0, u"QX-M470", 512},
        {u"SysName", {std::string(32, 'Q')}, DEVICE_KIND_TEXT, 0, 0, u"", 512},  // no terminator
        {u"SysName", {le_words({-1})}, DEVICE_KIND_TEXT, 0, 0, u"", 512},
        {u"SysName", {text_bytes("QX-M470", 32), false}, DEVICE_KIND_TEXT, 0, 0, u"", 512},
        {u"SysName", {std::string(600, '\0')}, DEVICE_KIND_TEXT, 1, 0, u"", 512},  // cut at 512, still ended
        {u"NoSuchValue", {le_words({7})}, 9, 0, 0, u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) + " kind " +
                     std::to_string(c.kind));
        monitor_answers().clear();
        monitor_asked().clear();
        monitor_answers()[u"LM_" + std::u16string(c.name)] = c.answer;
        const Read r = read(c.kind, c.name);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok && c.kind == DEVICE_KIND_TEXT)
            EXPECT_EQ(r.text, c.text);
        else if (c.ok)
            EXPECT_EQ(r.number, c.number);
        if (c.asked != 0) {
            ASSERT_EQ(monitor_asked().size(), 1u);
            EXPECT_EQ(monitor_asked()[0].name, u"LM_" + std::u16string(c.name));
            EXPECT_EQ(monitor_asked()[0].size, c.asked);
        } else {
            EXPECT_TRUE(monitor_asked().empty());
        }
    }
}

// The tray attributes come from "LM_InputTray", asked for its size and then read whole; the
// index picks the entry and must be below the count, except for the count itself.
TEST_F(MonitorValues, TrayAttributesReadTheTrayRecord)
{
    monitor_answers()[u"LM_InputTray"] = {monitor_trays(2, {tray(1, 3, 0, 6), {2, 4, 0, 99, 0, 1480, 2100, 3}})};
    struct Case {
        const char16_t* name;
        WORD index;
        WORD kind;
        int ok;
        LONG number;
        std::u16string text;
    };
    const Case cases[] = {
        {u"NumberOfInputTray", 0, DEVICE_KIND_INTEGER, 1, 2, u""},
        {u"NumberOfInputTray", 2, DEVICE_KIND_INTEGER, 1, 2, u""},
        {u"NumberOfInputTray", 0, DEVICE_KIND_TEXT, 0, 0, u""},
        {u"InputTrayIndex", 1, DEVICE_KIND_INTEGER, 1, 2, u""},
        {u"InputTrayIndex", 2, DEVICE_KIND_INTEGER, 0, 0, u""},  // equal to the count
        {u"InputTrayMediaDirection", 1, DEVICE_KIND_INTEGER, 1, 3, u""},
        {u"InputTrayMediaDimFeedDirChosen", 0, DEVICE_KIND_INTEGER, 1, 2970, u""},
        {u"InputTrayMediaDimXFeedDirChosen", 1, DEVICE_KIND_INTEGER, 1, 2100, u""},
        {u"InputTrayMediaType", 0, DEVICE_KIND_TEXT, 1, 0, u"recycled"},
        {u"InputTrayMediaType", 1, DEVICE_KIND_TEXT, 1, 0, u"Anything"},  // a code not in the table
        {u"InputTrayMediaType", 2, DEVICE_KIND_TEXT, 0, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) + " " +
                     std::to_string(c.index));
        monitor_asked().clear();
        const Read r = read(c.kind, c.name, c.index);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok && c.kind == DEVICE_KIND_TEXT)
            EXPECT_EQ(r.text, c.text);
        else if (c.ok)
            EXPECT_EQ(r.number, c.number);
        if (c.ok) {
            // The size first, then the record in a buffer of that size.
            ASSERT_EQ(monitor_asked().size(), 2u);
            EXPECT_EQ(monitor_asked()[0].size, 0u);
            EXPECT_EQ(monitor_asked()[1].size, 68u);
        }
    }
}

// A count of -1 (the device cannot tell), a record shorter than its count says, or one that
// changed size between the two asks make every tray attribute fail.
TEST_F(MonitorValues, ATrayRecordThatIsNotWholeFailsEveryTrayAttribute)
{
    const std::string whole = monitor_trays(1, {tray(1)});
    const MonitorAnswer cases[] = {
        {monitor_trays(-1, {})},
        {monitor_trays(-1, {tray(1), tray(2)})},
        {monitor_trays(3, {tray(1), tray(2)})},
        {whole.substr(0, 3)},
        {whole, false},
    };
    for (const MonitorAnswer& answer : cases) {
        SCOPED_TRACE(answer.bytes.size());
        monitor_answers()[u"LM_InputTray"] = answer;
        for (const char16_t* name : {u"NumberOfInputTray", u"InputTrayIndex", u"InputTrayMediaDirection",
                                     u"InputTrayMediaDimFeedDirChosen", u"InputTrayMediaDimXFeedDirChosen",
                                     u"EMU_InTrayEx1", u"EMU_InTrayEx2", u"EMU_InputTrayMaxCapacityLevel"})
            EXPECT_EQ(read(DEVICE_KIND_INTEGER, name).ok, 0);
        EXPECT_EQ(read(DEVICE_KIND_TEXT, u"InputTrayMediaType").ok, 0);
    }
}

// The optional trays from the tray count: the first with 3 or 5 trays, the second from 4 on.
TEST_F(MonitorValues, OptionalTraysFollowTheTrayCount)
{
    struct Case {
        LONG count;
        LONG first, second;
    };
    for (const Case& c : {Case{2, 0, 0}, Case{3, 1, 0}, Case{4, 0, 1}, Case{5, 1, 1}, Case{6, 0, 1}}) {
        SCOPED_TRACE(c.count);
        std::vector<std::vector<LONG>> entries;
        for (LONG i = 1; i <= c.count; ++i)
            entries.push_back(tray(i));
        monitor_answers()[u"LM_InputTray"] = {monitor_trays(c.count, entries)};
        for (WORD kind : {DEVICE_KIND_BOOLEAN, DEVICE_KIND_INTEGER}) {
            EXPECT_EQ(read(kind, u"EMU_InTrayEx1").number, c.first);
            EXPECT_EQ(read(kind, u"EMU_InTrayEx2").number, c.second);
        }
    }
}

// The capacity level of a tray from the entry whose tray number is the index + 1; the second
// tray only tells whether it is not the small one.
TEST_F(MonitorValues, CapacityLevelFromTheTrayEntry)
{
    struct Case {
        LONG capacity_class, variant;
        LONG first_level, second_level;
    };
    const Case cases[] = {{3, 0, 3, 0}, {3, 1, 4, 1}, {4, 0, 5, 1}, {2, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity_class) + "/" + std::to_string(c.variant));
        // Listed out of order: the tray number picks the entry, not the position.
        monitor_answers()[u"LM_InputTray"] = {
            monitor_trays(2, {tray(2, c.capacity_class, c.variant), tray(1, c.capacity_class, c.variant)})};
        EXPECT_EQ(read(DEVICE_KIND_INTEGER, u"EMU_InputTrayMaxCapacityLevel", 0).number, c.first_level);
        EXPECT_EQ(read(DEVICE_KIND_INTEGER, u"EMU_InputTrayMaxCapacityLevel", 1).number, c.second_level);
    }
    EXPECT_EQ(read(DEVICE_KIND_INTEGER, u"EMU_InputTrayMaxCapacityLevel", 2).ok, 0);  // no tray 3
}

// Which ports the monitor answers for: LPT1: to LPT3: with flag 65, USB ports, TQUSB ports with
// flag 59, and only with bidirectional support switched on.
TEST_F(DeviceInfoTest, BidiLocalPortsByNameFlagAndAttribute)
{
    json model = model_source("dvc5200.json");
    const json base = model_source(model["base_source"].get<std::string>().c_str());
    json flagged = model;
    flagged["info"]["39"][1] = (1 << 1);                                       // flag 65
    flagged["info"]["39"][0] = flagged["info"]["39"][0].get<int64_t>() | (1 << 27);  // flag 59
    install_model("flagged", base, flagged, u"Flagged");
    HANDLE flagged_printer = open(u"Flagged");
    ASSERT_NE(flagged_printer, nullptr);
    DddContext* flagged_model = ddd_OpenContext(flagged_printer);
    ASSERT_NE(flagged_model, nullptr);
    struct Case {
        const char16_t* port;
        DWORD attributes;
        int ours;     // our model (neither flag)
        int flagged;  // the model with flags 59 and 65
    };
    const DWORD bidi = PRINTER_ATTRIBUTE_ENABLE_BIDI;
    const Case cases[] = {
        {u"USB001", bidi, 1, 1},       {u"USB001", 0, 0, 0},         {u"usb002", bidi, 1, 1},
        {u"LPT1:", bidi, 0, 1},        {u"LPT3:", bidi, 0, 1},       {u"LPT1", bidi, 0, 0},
        {u"LPT4:", bidi, 0, 0},        {u"LPT1:", 0, 0, 0},          {u"TQUSB01", bidi, 0, 1},
        {u"TQUSB01", 0, 0, 0},         {u"IP_192.0.2.7", bidi, 0, 0}, {u"COM1:", bidi, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port, c.port + std::char_traits<char16_t>::length(c.port)) + " " +
                     std::to_string(c.attributes));
        place_printer(shell_test::kPrinter, c.port, c.attributes);
        place_printer(u"Flagged", c.port, c.attributes);
        EXPECT_EQ(IsBidiLocalPort(printer, context), c.ours);
        EXPECT_EQ(IsBidiLocalPort(flagged_printer, flagged_model), c.flagged);
    }
    ddd_CloseContext(flagged_model);
    ClosePrinter(flagged_printer);
}
