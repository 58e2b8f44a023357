// Device status reader: record layouts, code tables, index forms, and every table read from a real agent.
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "snmp/core/pmc_result.h"
#include "status_query/psw_device.h"
#include "status_query/psw_tables.h"
#include "status_query/psw_usm.h"
#include "snmp/testing/counting_relay.h"
#include "status_query/tests/psw_test_agent.h"

namespace {

// Tests the device status reader from plain data up to live requests. Record offsets, code lookup
// and index text conversion need no network; a bare device is then tried with bad arguments, and
// the remaining tests read tables from an agent on a loopback address. Those tests share a fixture
// that holds the agent, the user settings and the device, and the agent has to be running before
// the device is given its address. A count call does the reading and leaves the rows in the
// device, and the matching get call hands out one row by zero-based position, so counting must
// come first.
struct FieldOffset {
    const char* name;
    std::size_t actual;
    std::size_t expected;
};

// A caller compiled against one layout reads the wrong bytes once a member moves, so offsets are
// written out as numbers. Neighbouring offsets also fix the room for a text: input name starts at
// 104 and description at 168, which leaves 64 bytes for the name.
TEST(DeviceRecords, FieldsSitAtTheirFixedOffsets)
{
    const FieldOffset fields[] = {
        {"storage description", offsetof(PSWStorageInfo, description), 12},
        {"device description", offsetof(PSWDeviceInfo, description), 8},
        {"input media name", offsetof(PSWInputTrayInfo, media_name), 40},
        {"input name", offsetof(PSWInputTrayInfo, name), 104},
        {"input description", offsetof(PSWInputTrayInfo, description), 168},
        {"input media type", offsetof(PSWInputTrayInfo, media_type), 424},
        {"input media colour", offsetof(PSWInputTrayInfo, media_color), 488},
        {"output name", offsetof(PSWOutputTrayInfo, name), 8},
        {"output description", offsetof(PSWOutputTrayInfo, description), 72},
        {"toner description", offsetof(PSWTonerInfo, description), 12},
        {"alert description", offsetof(PSWAlertInfo, description), 20},
        {"job counter 5", offsetof(PSWJobInfo, counter_5), 12},
        {"job text 5", offsetof(PSWJobInfo, text_5), 20},
        {"job text 6", offsetof(PSWJobInfo, text_6), 276},
        {"job text 7", offsetof(PSWJobInfo, text_7), 532},
        {"job index text", offsetof(PSWJobInfo, index_text), 788},
        {"job text 3", offsetof(PSWJobInfo, text_3), 1044},
        {"job date 10", offsetof(PSWJobInfo, date_10), 1300},
        {"job date 4", offsetof(PSWJobInfo, date_4), 1312},
        {"job date 7", offsetof(PSWJobInfo, date_7), 1324},
        {"printer error state", offsetof(PSWPrinterInfo, error_state), 4},
    };
    // All fields share this one source line, so the name in the message is what tells which one
    // moved.
    for (const FieldOffset& f : fields) EXPECT_EQ(f.actual, f.expected) << f.name;
}

// A lookup gives 0 when no row has the same text. The storage type ending in 1.4 gives 4, but with
// ".0" appended it gives 0, so a prefix is not enough. The last number cannot simply be taken as
// the code either: the device types ending in 7 and 110 give 0.
TEST(DeviceTables, CodesComeFromExactOidText)
{
    struct Case {
        const PSWOidCode* table;
        // The table is passed as a bare pointer without a length, so these counts must follow the
        // tables when rows are added or removed.
        std::size_t rows;
        const char* oid;
        int code;
    };
    const Case cases[] = {
        {PSWStorageTypeTable, 8, "1.3.6.1.2.1.25.2.1.4", 4},
        {PSWStorageTypeTable, 8, "1.3.6.1.2.1.25.2.1.8", 8},
        {PSWStorageTypeTable, 8, "1.3.6.1.2.1.25.2.1.9", 0},
        {PSWStorageTypeTable, 8, "1.3.6.1.2.1.25.2.1.4.0", 0},
        {PSWDeviceTypeTable, 38, "1.3.6.1.4.1.64781.8.52.2.151", 151},
        {PSWDeviceTypeTable, 38, "1.3.6.1.4.1.64781.8.52.2.207", 207},
        {PSWDeviceTypeTable, 38, "1.3.6.1.2.1.25.3.1.21", 21},
        {PSWDeviceTypeTable, 38, "1.3.6.1.2.1.25.3.1.7", 0},
        {PSWDeviceTypeTable, 38, "1.3.6.1.4.1.64781.8.52.2.110", 0},
        {PSWJobKindTable, 12, "1.3.6.1.4.1.64781.8.58.2.12", 12},
        {PSWJobKindTable, 12, "1.3.6.1.4.1.64781.8.58.2.13", 0},
        {PSWJobKindTable, 12, nullptr, 0},
    };
    // The null case needs its own text in the message, because streaming a null char pointer is
    // undefined.
    for (const Case& c : cases)
        EXPECT_EQ(psw_lookup_code(c.table, c.rows, c.oid), c.code) << (c.oid ? c.oid : "(null)");
}

TEST(DeviceIndexForms, JobIdentifiersBecomeSuffixesAndBack)
{
    std::string suffix;
    // After the fixed 101 comes the length and then one number per character: "AB" gives 2, 65,
    // 66.
    EXPECT_EQ(CPSWDevice::build_cancel_suffix("AB", &suffix), PMC_OK);
    EXPECT_EQ(suffix, "101.2.65.66");
    EXPECT_EQ(CPSWDevice::build_cancel_suffix(nullptr, &suffix), PMC_E_INVALID_ARG);

    char text[256] = {};
    // Decoding skips the first number, takes the second as the length and turns the rest into
    // characters: 5, then 74 79 66 48 49 for J O B 0 1.
    EXPECT_EQ(psw_decode_index_text("1.5.74.79.66.48.49", text, sizeof text), PMC_OK);
    EXPECT_STREQ(text, "JOB01");
    // Only eight octets belong to the index.
    EXPECT_EQ(psw_decode_index_text("1.9.65.66.67.68.69.70.71.72.73", text, sizeof text), PMC_OK);
    // The given length is 9, and the ninth octet, 73 for "I", is dropped without an error.
    EXPECT_STREQ(text, "ABCDEFGH");
    // 300 does not fit in an octet, and the length 2 promises one more number than follows.
    EXPECT_NE(psw_decode_index_text("1.2.300", text, sizeof text), PMC_OK);
}

TEST(DeviceReader, RefusesUnknownProtocolsAndEmptyTables)
{
    CPSWDevice device;
    CPSWDefaultUSM usm;
    EXPECT_EQ(device.init(3, "127.0.0.1", &usm, 100, 0, 0), PMC_E_INVALID_ARG);
    EXPECT_EQ(device.init(5, "127.0.0.1", &usm, 100, 0, 0), PMC_E_INVALID_ARG);
    // No agent is started in this test, so init has to accept a valid protocol and address without
    // waiting for an answer.
    EXPECT_EQ(device.init(4, "::1", &usm, 100, 0, 0), PMC_OK);
    PSWAlertInfo alert;
    // Nothing has been counted yet, so even position 0 is out of range.
    EXPECT_EQ(device.get_alert(0, &alert), PMC_E_INDEX_RANGE);
    int count = 0;
    // Selectors 0 to 2 are valid for jobs, and 0 and 1 for the character set; these are the first
    // values past each range.
    EXPECT_EQ(device.count_jobs(3, &count), PMC_E_INVALID_ARG);
    EXPECT_EQ(device.read_char_set(2, &count), PMC_E_INVALID_ARG);
}

// A reader of the test agent over SNMPv2c with the community "public".
class AgentDevice : public ::testing::Test {
protected:
    // The ASSERT macros return from this function only, and need it to return void. A test that
    // calls it goes on after a failure here, with the failure recorded.
    void open(const std::vector<snmp_testing::AgentRecord>& records, unsigned long timeout_ms = 2000,
              unsigned long retries = 1)
    {
        ASSERT_TRUE(psw_testing::start_agent(agent, records, 0));
        // Versions use the protocol's own numbering, where 0 is SNMPv1 and 1 is SNMPv2c.
        usm.set(1, nullptr);
        ASSERT_EQ(device.init(1, agent.address().c_str(), &usm, timeout_ms, retries, 0), PMC_OK);
        device.set_read_community("public");
    }

    // Members are destroyed in reverse order, so the device goes before the user settings object
    // whose address it was given.
    snmp_testing::LoopbackAgent agent;
    CPSWDefaultUSM usm;
    CPSWDevice device;
};

TEST_F(AgentDevice, HostTablesAndPrinterStatus)
{
    open(psw_testing::printer_records());
    // Starting from -1 shows up a call that returns PMC_OK without storing a count.
    int count = -1;
    ASSERT_EQ(device.count_storage(&count), PMC_OK);
    ASSERT_EQ(count, 3);
    PSWStorageInfo storage[3];
    for (unsigned k = 0; k < 3; ++k) ASSERT_EQ(device.get_storage(k, &storage[k]), PMC_OK);
    EXPECT_EQ(storage[0].type, 2);
    EXPECT_EQ(storage[0].allocation_units, 1024);
    EXPECT_EQ(storage[0].size, 100);
    EXPECT_STREQ(storage[0].description, "RAM");
    EXPECT_EQ(storage[1].type, 4);
    // A storage type that is not in the code table becomes 0; the row is kept with its other
    // fields.
    EXPECT_EQ(storage[2].type, 0);
    EXPECT_STREQ(storage[2].description, "Odd storage");
    EXPECT_EQ(device.get_storage(3, &storage[0]), PMC_E_INDEX_RANGE);
    // The cast gives the largest unsigned value, which would slip through a bounds check that adds
    // 1 to the index and wraps to 0.
    EXPECT_EQ(device.get_storage(static_cast<unsigned>(-1), &storage[0]), PMC_E_INDEX_RANGE);

    ASSERT_EQ(device.count_devices(&count), PMC_OK);
    ASSERT_EQ(count, 3);
    PSWDeviceInfo hr;
    ASSERT_EQ(device.get_device(0, &hr), PMC_OK);
    EXPECT_EQ(hr.type, 5);
    EXPECT_EQ(hr.status, 2);
    EXPECT_STREQ(hr.description, "Printer Controller v1.2.3 - Processor");
    ASSERT_EQ(device.get_device(1, &hr), PMC_OK);
    EXPECT_EQ(hr.type, 151);
    ASSERT_EQ(device.get_device(2, &hr), PMC_OK);
    EXPECT_EQ(hr.type, 0);
    EXPECT_EQ(hr.status, 5);

    PSWPrinterInfo status;
    // The fill makes untouched bytes visible: the zeros expected in the error state must have been
    // written by the reading.
    std::memset(&status, 0xAA, sizeof status);
    ASSERT_EQ(device.read_printer_status(&status), PMC_OK);
    EXPECT_EQ(status.status, 3);
    const unsigned char error_state[4] = {0, 8, 0, 0};
    // These are raw octets and the first is 0, so a string comparison would stop before reaching
    // the 8.
    EXPECT_EQ(std::memcmp(status.error_state, error_state, 4), 0);

    int char_set = 0;
    ASSERT_EQ(device.read_char_set(0, &char_set), PMC_OK);
    EXPECT_EQ(char_set, 3);
    ASSERT_EQ(device.read_char_set(1, &char_set), PMC_OK);
    EXPECT_EQ(char_set, 106);
}

// Rows are put together from separate columns by their index, not by order of arrival. If the
// second name received were simply given to the second row, "Bypass" would land on tray 2.
TEST_F(AgentDevice, PrinterTablesKeepSparseColumnsInTheirRows)
{
    open(psw_testing::printer_records());
    int count = -1;
    ASSERT_EQ(device.count_input_trays(&count), PMC_OK);
    ASSERT_EQ(count, 3);
    PSWInputTrayInfo trays[3];
    for (unsigned k = 0; k < 3; ++k) ASSERT_EQ(device.get_input_tray(k, &trays[k]), PMC_OK);
    EXPECT_EQ(trays[0].type, 4);
    EXPECT_EQ(trays[0].dim_unit, 4);
    EXPECT_EQ(trays[0].dim_feed_declared, 297000);
    EXPECT_EQ(trays[0].dim_xfeed_chosen, 210000);
    EXPECT_EQ(trays[0].capacity_unit, 8);
    EXPECT_EQ(trays[0].max_capacity, 250);
    EXPECT_EQ(trays[0].current_level, 100);
    EXPECT_STREQ(trays[0].media_name, "A4");
    EXPECT_STREQ(trays[0].name, "Tray 1");
    EXPECT_STREQ(trays[0].description, "Standard cassette");
    EXPECT_STREQ(trays[0].media_type, "stationery");
    EXPECT_STREQ(trays[0].media_color, "white");
    // Tray 2 has no name: the walk's answer for that slot was tray 3's, which stays with tray 3.
    EXPECT_STREQ(trays[1].name, "");
    EXPECT_STREQ(trays[1].media_name, "");
    // The reader hands on the agent's negative level unchanged; it is neither clamped nor treated
    // as an error.
    EXPECT_EQ(trays[1].current_level, -3);
    EXPECT_STREQ(trays[2].name, "Bypass");
    EXPECT_EQ(trays[2].type, 5);

    ASSERT_EQ(device.count_output_trays(&count), PMC_OK);
    ASSERT_EQ(count, 1);
    PSWOutputTrayInfo output;
    ASSERT_EQ(device.get_output_tray(0, &output), PMC_OK);
    EXPECT_EQ(output.type, 3);
    EXPECT_EQ(output.status, 0);
    EXPECT_STREQ(output.name, "Face down tray");
    EXPECT_STREQ(output.description, "Output tray");

    // The drum (type 9) is not a toner.
    ASSERT_EQ(device.count_toners(&count), PMC_OK);
    ASSERT_EQ(count, 2);
    PSWTonerInfo toner;
    // Positions count toners only. With the drum left out, 1 is the last valid position and 2 is
    // out of range.
    ASSERT_EQ(device.get_toner(1, &toner), PMC_OK);
    EXPECT_EQ(toner.supply_unit, 13);
    EXPECT_EQ(toner.max_capacity, 100);
    EXPECT_EQ(toner.level, 5);
    EXPECT_STREQ(toner.description, "Black Toner");
    EXPECT_EQ(device.get_toner(2, &toner), PMC_E_INDEX_RANGE);

    ASSERT_EQ(device.count_alerts(&count), PMC_OK);
    ASSERT_EQ(count, 3);
    PSWAlertInfo alerts[3];
    for (unsigned k = 0; k < 3; ++k) ASSERT_EQ(device.get_alert(k, &alerts[k]), PMC_OK);
    EXPECT_EQ(alerts[0].severity, 4);
    EXPECT_EQ(alerts[0].group, 11);
    EXPECT_EQ(alerts[0].group_index, 3);
    EXPECT_EQ(alerts[0].location, 100);
    EXPECT_EQ(alerts[0].code, 1101);
    EXPECT_EQ(alerts[1].group, 0);
    EXPECT_EQ(alerts[1].code, 801);
    // Building a string from the array stops at the terminator, so equality checks both the 255
    // characters and the zero after them.
    EXPECT_EQ(std::string(alerts[1].description), std::string(255, 'x'));
    EXPECT_EQ(alerts[2].group, 8);
    EXPECT_STREQ(alerts[2].description, "Paper jam");
}

TEST_F(AgentDevice, JobsWithTheirTextsDatesAndKinds)
{
    open(psw_testing::printer_records());
    int count = -1;
    ASSERT_EQ(device.count_jobs(0, &count), PMC_OK);
    ASSERT_EQ(count, 2);
    PSWJobInfo job;
    ASSERT_EQ(device.get_job(0, &job), PMC_OK);
    EXPECT_EQ(job.kind, 3);
    EXPECT_EQ(job.state, 5);
    EXPECT_EQ(job.value_10, 42);
    // This value is above 2147483647, so a signed 32-bit counter would turn it negative.
    EXPECT_EQ(job.counter_5, 4000000000u);
    EXPECT_EQ(job.counter_6, 12u);
    EXPECT_STREQ(job.text_5, "Printing");
    EXPECT_STREQ(job.text_6, "Owner");
    EXPECT_STREQ(job.text_7, "Document");
    EXPECT_STREQ(job.index_text, "JOB01");
    EXPECT_STREQ(job.text_3, "report.pdf");
    // Each date is six 16-bit numbers from year down to second. That makes 12 bytes, the distance
    // between the offsets 1300, 1312 and 1324, so memcmp covers the whole field without padding.
    const int16_t date_10[6] = {2010, 3, 15, 0, 0, 5};
    const int16_t date_4[6] = {2011, 12, 31, 23, 59, 59};
    const int16_t date_7[6] = {2012, 0, 0, 0, 0, 0};  // a short value: the missing octets are 0
    EXPECT_EQ(std::memcmp(job.date_10, date_10, sizeof date_10), 0);
    EXPECT_EQ(std::memcmp(job.date_4, date_4, sizeof date_4), 0);
    EXPECT_EQ(std::memcmp(job.date_7, date_7, sizeof date_7), 0);

    // Each count replaces the rows of the one before: position 0 is JOB01 after selector 1 and
    // JOB02 after selector 2, while selector 0 gave both jobs.
    ASSERT_EQ(device.count_jobs(1, &count), PMC_OK);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(device.get_job(0, &job), PMC_OK);
    EXPECT_STREQ(job.index_text, "JOB01");
    ASSERT_EQ(device.count_jobs(2, &count), PMC_OK);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(device.get_job(0, &job), PMC_OK);
    EXPECT_STREQ(job.index_text, "JOB02");
    EXPECT_EQ(job.kind, 12);
    EXPECT_EQ(job.state, 17);
}

// A job reading asks for each localized text once, however many jobs share it, and every request
// of one device comes from one socket (counted by a relay in front of the agent).
TEST_F(AgentDevice, JobReadingAsksOnceForEachTextFromOneSocket)
{
    // The fixture's open() is not used because the device must be pointed at the relay instead of
    // the agent.
    ASSERT_TRUE(psw_testing::start_agent(agent, psw_testing::printer_records(), 0));
    snmp_testing::CountingRelay relay;
    const std::string front = psw_testing::own_loopback_address(5);
    // Relay and agent both use port 161, so the relay needs a loopback address of its own.
    ASSERT_TRUE(relay.start(front, 161, agent.address(), 161)) << relay.error();
    usm.set(1, nullptr);
    ASSERT_EQ(device.init(1, front.c_str(), &usm, 2000, 1, 0), PMC_OK);
    device.set_read_community("public");
    int count = 0;
    // The first reading also learns the character set: a walk and a GET.
    ASSERT_EQ(device.count_jobs(0, &count), PMC_OK);
    ASSERT_EQ(count, 2);
    snmp_testing::CountingRelay::Counts counts = relay.counts();
    // Four requests for the jobs, as in the second reading below, plus the two for the character
    // set make 6.
    EXPECT_EQ(counts.requests, 6u);
    EXPECT_EQ(counts.clients, 1u);
    // The counts must be copied out before this, or the first reading's numbers are lost.
    relay.reset();
    // One GETBULK for both job rows and one GET for each of the three texts both jobs show.
    ASSERT_EQ(device.count_jobs(0, &count), PMC_OK);
    counts = relay.counts();
    EXPECT_EQ(counts.requests, 4u);
    EXPECT_EQ(counts.clients, 0u);  // still the socket of the first reading
    PSWJobInfo jobs[2];
    // Asking once must not leave the second job without its texts, so both rows are checked.
    for (unsigned k = 0; k < 2; ++k) {
        ASSERT_EQ(device.get_job(k, &jobs[k]), PMC_OK);
        EXPECT_STREQ(jobs[k].text_5, "Printing");
        EXPECT_STREQ(jobs[k].text_7, "Document");
    }
}

TEST_F(AgentDevice, CancelUsesTheWriteCommunity)
{
    // Half a second and no retries keep the expected timeout below short.
    open(psw_testing::printer_records(), 500, 0);
    // The default write community is served by the agent and may write the cancel column.
    EXPECT_EQ(device.cancel_job("AB"), PMC_OK);
    const PSWRequestTarget written = {agent.address().c_str(), 1, 161, 1, nullptr, 500, 0, 0, "tolvern"};
    long value = 0;
    EXPECT_EQ(psw_get_long(written, "1.3.6.1.4.1.64781.8.76.3.2.1.1.101.2.65.66", false, &value), PMC_OK);
    EXPECT_EQ(value, 1414);
    // Another job has no writable row: the agent refuses.
    EXPECT_NE(device.cancel_job("ZZ"), PMC_OK);
    // A community the agent does not serve gets no answer at all.
    device.set_write_community("nobody");
    EXPECT_EQ(device.cancel_job("AB"), PMC_E_TIMEOUT);
    // The unserved community is still set, yet the result is not a timeout: a null job is refused
    // before any request is sent.
    EXPECT_EQ(device.cancel_job(nullptr), PMC_E_INVALID_ARG);
}

TEST_F(AgentDevice, WalkStoppedPartWayLeavesNoRows)
{
    open(psw_testing::stopping_agent_records(), 500, 0);
    int count = -1;
    EXPECT_EQ(device.count_alerts(&count), PMC_E_TIMEOUT);
    // A failed count leaves the caller's variable as it was, so it must not be read as a number of
    // rows.
    EXPECT_EQ(count, -1);
    PSWAlertInfo alert;
    EXPECT_EQ(device.get_alert(0, &alert), PMC_E_INDEX_RANGE);
}

TEST_F(AgentDevice, JobReadingStoppedPartWayLeavesNoRows)
{
    open(psw_testing::stopping_agent_records(), 500, 0);
    int count = -1;
    // The first job is complete before the second one's text times out; it is not left behind.
    EXPECT_EQ(device.count_jobs(0, &count), PMC_E_TIMEOUT);
    EXPECT_EQ(count, -1);
    PSWJobInfo job;
    EXPECT_EQ(device.get_job(0, &job), PMC_E_INDEX_RANGE);
}

}  // namespace
