// Option classes: media size and level rules, option lookup, the model check and the nine refresh steps.
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "snmp/core/pmc_result.h"
#include "status_query/psw_option.h"
#include "status_query/psw_usm.h"
#include "status_query/tests/psw_test_agent.h"

namespace {

// Opens the protected operations and data to the tests.
class OptionProbe : public CPSWSolvaVTCQXOption {
public:
    using CPSWDevCommOption::ConvertMediumLevel;
    using CPSWDevCommOption::has_device_index;
    using CPSWDevCommOption::MediaDimensionToMediumSize;
    using CPSWDevCommOption::parse_version_value;
    // Puts a version text in place without an agent. It must fit the member array with its
    // terminator, since strcpy checks no length.
    void set_rom_version(const char* text) { std::strcpy(m_rom_version, text); }
    // Sets the identifier that is_supported_OID compares with; the same length rule applies.
    void set_sys_object_id(const char* text) { std::strcpy(m_sys_object_id, text); }
    bool device_105() const { return m_device_105_running; }
    bool device_108() const { return m_device_108_running; }
    bool offset_stacking() const { return m_offset_stacking; }
    bool last_output_not_center() const { return m_last_output_not_center; }
    // 0 is major, 1 is minor, and any other number gives patch.
    int version(int k) const { return k == 0 ? m_version_major : k == 1 ? m_version_minor : m_version_patch; }
};

// The vtable slot of a virtual member function (Itanium C++ ABI: its pointer holds 1 + offset).
template <class F>
std::size_t slot_of(F function)
{
    // A member function pointer is two words under this ABI: the function part, then the
    // adjustment of the object pointer. The adjustment is copied but not used.
    struct {
        std::uintptr_t pointer;
        std::ptrdiff_t adjust;
    } raw;
    // Stops the build where member pointers have another size, since the copy below would then
    // read the wrong bytes.
    static_assert(sizeof raw == sizeof function);
    std::memcpy(&raw, &function, sizeof raw);
    // Works for virtual functions only. With 8-byte pointers, slot 5 lies at offset 40 and is held
    // as 41, so (41 - 1) / 8 gives 5.
    return (raw.pointer - 1) / sizeof(void*);
}

// Callers built separately reach these functions by slot number, so inserting or reordering a
// virtual function would make them call the wrong one without any link error.
TEST(OptionInterface, VirtualSlotsKeepTheirOrder)
{
    using C = CPSWDevCommOption;
    EXPECT_EQ(slot_of(&C::destroy), 0u);
    EXPECT_EQ(slot_of(&C::SetCommunityStr), 1u);
    EXPECT_EQ(slot_of(&C::refresh_options), 2u);
    EXPECT_EQ(slot_of(&C::Init), 3u);
    EXPECT_EQ(slot_of(&C::is_supported_OID), 4u);
    // The cast picks one overload by its output type, as the bare name would be ambiguous.
    EXPECT_EQ(slot_of(static_cast<long (C::*)(const char*, const char**, int) const>(&C::get_option)), 5u);
    EXPECT_EQ(slot_of(static_cast<long (C::*)(const char*, unsigned long*, int) const>(&C::get_option)), 6u);
    EXPECT_EQ(slot_of(static_cast<long (C::*)(const char*, long*, int) const>(&C::get_option)), 7u);
    EXPECT_EQ(slot_of(static_cast<long (C::*)(const char*, bool*, int) const>(&C::get_option)), 8u);
    using D = CPSWSolvaVTCQXOption;
    // An override keeps the slot of the base function. If its signature drifted from the base, it
    // would get a new slot at the end and calls through the base would miss it.
    EXPECT_EQ(slot_of(&D::Init), 3u);
    EXPECT_EQ(slot_of(static_cast<long (D::*)(const char*, bool*, int) const>(&D::get_option)), 8u);

    using U = IPSWPluginUSM;
    EXPECT_EQ(slot_of(&U::set), 0u);
    EXPECT_EQ(slot_of(&U::release), 1u);
    EXPECT_EQ(slot_of(&U::get_version), 2u);
    EXPECT_EQ(slot_of(&U::get_user_name), 3u);
    // Slot 6 here, after 3 above, also fixes that two further virtual functions stand between
    // them.
    EXPECT_EQ(slot_of(&U::get_priv_protocol), 6u);
    EXPECT_EQ(slot_of(&U::get_context_name), 9u);
}

// Swapping the two dimensions keeps the size and changes only the direction: 297000 by 210000
// gives 25 and 3, the reverse gives 25 and 2. Each side may differ by up to 2000 from the row, so
// 281400 still matches 279400 and 281401 does not.
TEST(OptionMedia, SizeFromChosenDimensions)
{
    struct Case {
        // The first three are inputs, the last two the expected results. Unit 4 means the
        // dimensions are in micrometres.
        long unit, feed, cross_feed, size, direction;
    };
    const Case cases[] = {
        {4, 297000, 210000, 25, 3},
        {4, 210000, 297000, 25, 2},
        {4, 297000, 297000, 10000, 1},              // square: no row
        {4, 215900 + 100, 279400 + 600, 1, 2},      // within the tolerance of row 1
        {4, 279400 + 2000, 215900 - 2000, 1, 3},    // bounds included
        {4, 279400 + 2001, 215900, 10000, 1},
        {4, 355600 - 1000, 254000 - 2000, 8, 3},    // also near row 45: the earlier row wins
        {3, 297000, 210000, 10000, 1},              // not micrometres
        {4, -1, 210000, 10000, 1},
    };
    OptionProbe probe;
    for (const Case& c : cases) {
        // The outputs start at the pair expected when nothing matches, so those cases hold whether
        // the call writes the pair or leaves the outputs alone.
        long size = 10000, direction = 1;
        probe.MediaDimensionToMediumSize(c.unit, c.feed, c.cross_feed, &size, &direction);
        EXPECT_EQ(size, c.size) << c.feed << " x " << c.cross_feed;
        EXPECT_EQ(direction, c.direction) << c.feed << " x " << c.cross_feed;
    }
}

// Percent is (level * 100 + max / 2) / max in whole numbers. For 2 of 3 that is (200 + 1) / 3 =
// 67, and for 100 of 250 it is 10125 / 250 = 40. A negative level or a maximum of 0 gives -1 for
// unknown, which also avoids dividing by zero.
TEST(OptionMedia, LevelInSheetsAndPercent)
{
    struct Case {
        long unit, max, level, sheets, percent;
    };
    const Case cases[] = {
        {8, 250, 100, 250, 40}, {8, 250, -3, 250, -1}, {8, 0, 10, 0, -1},
        {8, 500, 500, 500, 100}, {3, 250, 100, -7, -7},  // other units leave the outputs alone
        // Rounded with half the maximum, whatever the maximum.
        {8, 1, 0, 1, 0}, {8, 1, 1, 1, 100}, {8, 3, 2, 3, 67}, {8, 200, 1, 200, 1}, {8, 100, 50, 100, 50},
    };
    OptionProbe probe;
    for (const Case& c : cases) {
        // No calculation here yields -7, so finding it afterwards proves that the unit 3 case
        // wrote nothing.
        long sheets = -7, percent = -7;
        probe.ConvertMediumLevel(c.unit, c.max, c.level, &sheets, &percent);
        EXPECT_EQ(sheets, c.sheets) << c.max << "/" << c.level;
        EXPECT_EQ(percent, c.percent) << c.max << "/" << c.level;
    }
}

TEST(OptionVersion, RomVersionPattern)
{
    OptionProbe probe;
    probe.set_rom_version("Printer Controller v1.2.3 - Processor");
    EXPECT_EQ(probe.parse_version_value(), PMC_OK);
    EXPECT_EQ(probe.version(0), 1);
    EXPECT_EQ(probe.version(1), 2);
    EXPECT_EQ(probe.version(2), 3);
    probe.set_rom_version("Printer Controller 1.2.3");
    // This text lacks both the "v" before the numbers and the part after them. The major number
    // read earlier is still there after the failure.
    EXPECT_EQ(probe.parse_version_value(), PMC_E_FAILED);
    EXPECT_EQ(probe.version(0), 1);
}

// Before any refresh, the plain options succeed with false, 0 or an empty text, while the tray
// options fail because there are no trays to index.
TEST(OptionLookup, EmptyObjectAndErrors)
{
    OptionProbe probe;
    // Each variable starts at something other than the expected answer, so a call that succeeds
    // without writing is noticed.
    bool yes = true;
    long number = -1;
    unsigned long unsigned_number = 0;
    const char* text = nullptr;
    EXPECT_EQ(probe.get_option("HardDisk", &yes, 0), PMC_OK);
    EXPECT_FALSE(yes);
    EXPECT_EQ(probe.get_option("MemorySizeInKByte", &number, 0), PMC_OK);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(probe.get_option("SysName", &text, 0), PMC_OK);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(probe.get_option("InputTrayType", &number, 0), PMC_E_INDEX_RANGE);
    EXPECT_EQ(probe.get_option("InputTrayName", &text, 0), PMC_E_INDEX_RANGE);
    // Names are whole and case-sensitive, and each overload knows only its own.
    for (const char* name : {"harddisk", "HardDisk ", "Unknown", "SysName"}) {
        EXPECT_EQ(probe.get_option(name, &yes, 0), PMC_E_NOT_SUPPORTED) << name;
        EXPECT_EQ(probe.get_option(name, &number, 0), PMC_E_NOT_SUPPORTED) << name;
    }
    EXPECT_EQ(probe.get_option("HardDisk", &text, 0), PMC_E_NOT_SUPPORTED);
    // The name is known to the long overload, but the unsigned one does not fall back to it.
    EXPECT_EQ(probe.get_option("MemorySizeInKByte", &unsigned_number, 0), PMC_E_NOT_SUPPORTED);
    EXPECT_EQ(probe.get_option(nullptr, &yes, 0), PMC_E_INVALID_ARG);
    // A bare nullptr would fit every overload, so the cast has to choose one.
    EXPECT_EQ(probe.get_option("HardDisk", static_cast<bool*>(nullptr), 0), PMC_E_INVALID_ARG);
    EXPECT_EQ(probe.get_option("SysName", static_cast<const char**>(nullptr), 0), PMC_E_INVALID_ARG);
    // The null check comes before the name search, otherwise this would be PMC_E_NOT_SUPPORTED.
    EXPECT_EQ(probe.get_option(nullptr, &unsigned_number, 0), PMC_E_INVALID_ARG);
}

// The argument must equal the device's identifier or be a leading part of it that ends at a dot.
// "1.3.6.1.4.1.6478" is a prefix of the text but cuts 64783 short, so it is refused, as are the
// empty text and null.
TEST(OptionModel, SupportedOidMatchesWholeSubIdentifiers)
{
    OptionProbe probe;
    EXPECT_FALSE(probe.is_supported_OID("1.3.6.1.4.1.64783"));  // nothing read yet
    probe.set_sys_object_id(psw_testing::SUPPORTED_OID);
    struct Case {
        const char* oid;
        bool supported;
    };
    const Case cases[] = {
        {"1.3.6.1.4.1.64783", true}, {psw_testing::SUPPORTED_OID, true}, {"1.3.6.1.4.1.9", false},
        {"1.3.6.1.4.1.6", false},    {"1.3.6.1.4.1.6478", false},       {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(probe.is_supported_OID(c.oid), c.supported) << c.oid;
    EXPECT_FALSE(probe.is_supported_OID(nullptr));
}

TEST(OptionModel, InitRefusesUnknownProtocols)
{
    OptionProbe probe;
    CPSWDefaultUSM usm;
    EXPECT_EQ(probe.Init(IPmcNetworkAddress::PROTOCOL_RESERVED, "127.0.0.1", &usm, 100, 0, 0), PMC_E_INVALID_ARG);
    EXPECT_EQ(probe.Init(IPmcNetworkAddress::PROTOCOL_UDP, nullptr, &usm, 100, 0, 0), PMC_E_INVALID_ARG);
    // An IPv6 text under the IPv4 protocol is a transport mismatch, found before any request.
    EXPECT_EQ(probe.Init(IPmcNetworkAddress::PROTOCOL_UDP, "::1", &usm, 100, 0, 0), PMC_E_INVALID_ARG);
}

class AgentOptions : public ::testing::Test {
protected:
    // Returns the result of Init instead of asserting on it, because some tests expect a refusal.
    // -1000 means that the agent did not start.
    long open(const std::vector<snmp_testing::AgentRecord>& records, unsigned long timeout_ms = 2000)
    {
        if (!psw_testing::start_agent(agent, records, 0)) return -1000;
        usm.set(0, nullptr);
        // Init already asks the agent for its model, so the community must be in place before it.
        option.SetCommunityStr("public");
        return option.Init(IPmcNetworkAddress::PROTOCOL_UDP, agent.address().c_str(), &usm, timeout_ms, 0, 0);
    }
    // EXPECT is used because ASSERT cannot return from a function with a value. After a failed
    // lookup the caller gets -12345, which then fails its own comparison too.
    long number(const char* name, int index = 0)
    {
        long value = -12345;
        EXPECT_EQ(option.get_option(name, &value, index), PMC_OK) << name;
        return value;
    }
    bool flag(const char* name)
    {
        bool value = false;
        EXPECT_EQ(option.get_option(name, &value, 0), PMC_OK) << name;
        return value;
    }
    std::string text(const char* name, int index = 0)
    {
        const char* value = nullptr;
        EXPECT_EQ(option.get_option(name, &value, index), PMC_OK) << name;
        // A std::string cannot be built from null, so null gets a visible text instead.
        return value ? value : "(null)";
    }

    snmp_testing::LoopbackAgent agent;
    CPSWDefaultUSM usm;
    OptionProbe option;
};

TEST_F(AgentOptions, EveryOptionOfOurPrinter)
{
    ASSERT_EQ(open(psw_testing::printer_records()), PMC_OK);
    // The identifier is known once Init has succeeded; this check does not need refresh_options,
    // the options below do.
    EXPECT_TRUE(option.is_supported_OID("1.3.6.1.4.1.64783"));
    EXPECT_FALSE(option.is_supported_OID("1.3.6.1.4.1.9"));
    ASSERT_EQ(option.refresh_options(), PMC_OK);

    EXPECT_EQ(text("SysName"), "QX-M470");
    EXPECT_EQ(text("SysLocation"), "Office 2");
    EXPECT_EQ(text("PrinterRomVersion"), "Printer Controller v1.2.3 - Processor");
    EXPECT_EQ(text("NetWareSAPUnitName"), "QXM470_SAP");
    EXPECT_TRUE(option.device_105());
    EXPECT_FALSE(option.device_108());  // present but not running
    EXPECT_TRUE(option.has_device_index(108));
    EXPECT_FALSE(option.has_device_index(2));

    EXPECT_EQ(number("MemorySizeInKByte"), 131072);
    // The same memory in both units: 131072 / 1024 = 128.
    EXPECT_EQ(number("MemorySizeInMByte"), 128);
    EXPECT_TRUE(flag("HardDisk"));
    EXPECT_FALSE(flag("RamDisk"));
    EXPECT_TRUE(flag("DuplexModule"));
    EXPECT_TRUE(flag("InTrayMSI"));

    // This option is not indexed, so the 7 is ignored although there are only three trays.
    EXPECT_EQ(number("NumberOfInputTray", 7), 3);
    struct TrayCase {
        long index, type, size, direction, sheets, percent, feed, cross_feed;
        const char* name;
    };
    // Tray 1 holds 100 of 250 sheets, hence 40 percent. Tray 2 reports level -3, which becomes -1.
    // Tray 3 is 100 and 600 micrometres off the 215900 by 279400 row, so it still counts as size
    // 1.
    const TrayCase trays[] = {
        {1, 4, 25, 3, 250, 40, 297000, 210000, "Tray 1"},
        {2, 4, 25, 2, 500, -1, 210000, 297000, ""},
        {3, 5, 1, 2, -1, -1, 216000, 280000, "Bypass"},
    };
    for (int k = 0; k < 3; ++k) {
        const TrayCase& t = trays[k];
        // The index option counts from 1, while the position passed in counts from 0.
        EXPECT_EQ(number("InputTrayIndex", k), t.index);
        EXPECT_EQ(number("InputTrayType", k), t.type);
        EXPECT_EQ(number("InputTrayMediaSize", k), t.size) << k;
        EXPECT_EQ(number("InputTrayMediaDirection", k), t.direction) << k;
        EXPECT_EQ(number("InputTrayMaxCapacityInSheets", k), t.sheets) << k;
        EXPECT_EQ(number("InputTrayCurrentLevelInPercent", k), t.percent) << k;
        EXPECT_EQ(number("InputTrayMediaDimFeedDirChosen", k), t.feed);
        EXPECT_EQ(number("InputTrayMediaDimXFeedDirChosen", k), t.cross_feed);
        EXPECT_EQ(text("InputTrayName", k), t.name);
    }
    EXPECT_EQ(text("InputTrayModelName", 0), "TR-250");
    EXPECT_EQ(text("InputTrayDescription", 0), "Standard cassette");
    EXPECT_EQ(text("InputTrayMediaType", 0), "stationery");
    long value = 0;
    EXPECT_EQ(option.get_option("InputTrayType", &value, 3), PMC_E_INDEX_RANGE);
    // The position is signed here, so a negative one needs its own refusal.
    EXPECT_EQ(option.get_option("InputTrayType", &value, -1), PMC_E_INDEX_RANGE);

    EXPECT_TRUE(option.offset_stacking());
    EXPECT_FALSE(option.last_output_not_center());  // "Center Tray" in any case
}

TEST_F(AgentOptions, AnotherModelIsRefusedButStillReadable)
{
    // Init reports the other model as an invalid argument but keeps the connection settings, which
    // is why the refresh below can still read it.
    EXPECT_EQ(open(psw_testing::odd_device_records(), 500), PMC_E_INVALID_ARG);
    // The device's last number is 481, so an identifier ending in 48 matches as text but not as a
    // whole number.
    EXPECT_FALSE(option.is_supported_OID("1.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55.48"));
    EXPECT_TRUE(option.is_supported_OID("1.3.6.1.4.1.64783.1.2.1.7.81.88.45.77.52.55.481"));
    // Only the last step fails (the NetWare name comes too late): everything before it is filled.
    EXPECT_EQ(option.refresh_options(), PMC_E_TIMEOUT);
    EXPECT_EQ(text("SysName"), "QX-M470");
    EXPECT_EQ(number("MemorySizeInMByte"), 1);
    EXPECT_TRUE(flag("RamDisk"));
    EXPECT_FALSE(flag("HardDisk"));
    EXPECT_TRUE(flag("DuplexModule"));
    EXPECT_EQ(number("NumberOfInputTray"), 20);
    // Position 19 is the last of 20 trays, so this shows that the rows are filled to the end.
    EXPECT_EQ(number("InputTrayIndex", 19), 20);
    EXPECT_TRUE(option.last_output_not_center());
    EXPECT_EQ(option.parse_version_value(), PMC_E_FAILED);
    EXPECT_EQ(text("NetWareSAPUnitName"), "");
}

TEST_F(AgentOptions, TrayLevelsOfARecordedPrinter)
{
    // A real printer of another model: a cassette whose level is unknown and a manual tray
    // holding one sheet at most, empty.
    const auto records = psw_testing::recorded_records("printer-3");
    // Without the recording there is nothing to serve, so the test stops here and not at a
    // misleading later check.
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(open(records), PMC_E_INVALID_ARG);
    // The result is not checked; the tray options below show whether the needed part was read.
    option.refresh_options();
    ASSERT_EQ(number("NumberOfInputTray"), 2);
    EXPECT_EQ(text("InputTrayName", 0), "Tray1");
    EXPECT_EQ(number("InputTrayMaxCapacityInSheets", 0), 250);
    EXPECT_EQ(number("InputTrayCurrentLevelInPercent", 0), -1);
    EXPECT_EQ(text("InputTrayName", 1), "MP Tray");
    EXPECT_EQ(number("InputTrayType", 1), 5);
    EXPECT_EQ(number("InputTrayMaxCapacityInSheets", 1), 1);
    // Empty and unknown stay distinct: 0 of 1 sheet gives (0 + 0) / 1 = 0, while the cassette's
    // unknown level gives -1.
    EXPECT_EQ(number("InputTrayCurrentLevelInPercent", 1), 0);
    EXPECT_TRUE(flag("InTrayMSI"));
}

}  // namespace
