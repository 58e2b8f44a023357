// Network ports against loopback peers: the raw TCP client with the simulated printer, the
// SNMP walk and the printer's job table with a loopback agent, and the bidirectional requests
// that travel over those two channels.
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "language_monitor/port/lm_tcp_client.h"
#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_job_records.h"
#include "language_monitor/status/lm_pollers.h"
#include "language_monitor/status/lm_snmp_client.h"
#include "language_monitor/status/lm_status.h"
#include "language_monitor/tests/fake_manager.h"
#include "language_monitor/tests/monitor_fixture.h"
#include "language_monitor/tests/network_peers.h"
#include "outside/printer_sim/printer_sim.h"
#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

const std::string kUel = "\x1b%-12345X";
const std::string kInfoStatus = kUel + "@PJL INFO STATUS\r\n" + kUel;
// A column of the job table without the row number, so that a walk from here gives the name of
// each job in the table.
const std::string kJobTableNames = "1.3.6.1.4.1.64781.8.59.6.1.1.3";

// Counts matches that do not overlap, as the search goes on behind each match. The part must not
// be empty: the position would then never move on.
std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Virtual time that runs about 5 times faster than real time, so that waits between
// receives leave the simulated printer, which answers in real time, time to answer.
class ClockPacer {
public:
    ClockPacer()
    {
        // With automatic advance off, the thread below moves the virtual clock by 10 ms after each
        // 2 ms sleep.
        win32::test_clock_set_auto_advance(false);
        thread_ = std::thread([this] {
            while (!stop_.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                win32::test_clock_advance(10);
            }
        });
    }
    ~ClockPacer()
    {
        // The thread has to be joined before the object goes, since destroying a joinable
        // std::thread ends the program. Automatic advance comes back only after that, so the two
        // never drive the clock together.
        stop_.store(true);
        thread_.join();
        win32::test_clock_set_auto_advance(true);
    }

private:
    // Atomic because the destructor writes it while the thread reads it. It is initialised before
    // the constructor's body starts the thread.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Gives each test a fresh simulated printer, while the SNMP agent is a single one for the whole
// program. The settings for both peers are written here, before a test opens a port or a client.
class NetworkTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        ASSERT_NE(network_peers::printer_agent(), nullptr);
        network_peers::use_agent(*network_peers::printer_agent());
        printer_sim::Options options;
        // The tests find this model again in the printer's answer to "@PJL INFO ID".
        options.manufacturer = "QUARN";
        options.model = "QX-M470";
        options.kept_bytes = printer_sim::kKeepAll;  // the tests read what the printer received
        printer_ = printer_sim::start(options);
        ASSERT_NE(printer_, nullptr);
        network_peers::use_printer(printer_);
    }
    void TearDown() override
    {
        // The printer stops last, so a connection still open during the base tear-down keeps its
        // peer.
        MonitorTest::TearDown();
        printer_sim::stop(printer_);
    }
    bool printer_got(const std::string& command) { return printer_sim::wait_pjl_command(printer_, command); }

    printer_sim::Printer* printer_ = nullptr;
};

}  // namespace

// ---- Raw TCP client ----

TEST_F(NetworkTest, ExchangeWithAPrinterThatNeverClosesEndsByTheTimeOutWithTheReplyCounted)
{
    std::string reply(8192, '\0');
    DWORD received = 0;
    // Real time is measured, not the test clock, because the receive time-out checked below runs
    // in real time.
    const auto started = std::chrono::steady_clock::now();
    const int result = TcpExchange("127.0.0.1", reinterpret_cast<const BYTE*>(kInfoStatus.data()),
                                   static_cast<DWORD>(kInfoStatus.size()), reinterpret_cast<BYTE*>(reply.data()),
                                   static_cast<DWORD>(reply.size()), &received);
    const auto real_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(result, 0);  // the receive time-out, not the printer, ended it
    // A result of 0 does not mean that the reply is empty. What came before the time-out is in the
    // buffer, and only received tells how much of it is valid.
    ASSERT_GT(received, 0u);
    EXPECT_EQ(reply.substr(0, received).rfind("@PJL INFO STATUS\r\n", 0), 0u) << reply.substr(0, received);
    // A PJL reply ends with a form feed, so this as the last byte shows that the reply was taken
    // whole and nothing behind it was counted.
    EXPECT_EQ(reply[received - 1], '\f');
    EXPECT_GE(real_ms, 900);  // the receive time-out of the setting, 1000 ms
    EXPECT_LT(real_ms, 9000);
    EXPECT_TRUE(printer_got("@PJL INFO STATUS"));
}

TEST_F(NetworkTest, ExchangeFailsWhenNothingListens)
{
    network_peers::set_dword("TcpPort", snmp_testing::silent_port());  // a UDP port: no TCP listener
    std::string reply(64, '\0');
    // Starts at a value other than 0, so that the check below proves that a failed exchange resets
    // the count.
    DWORD received = 9;
    EXPECT_EQ(TcpExchange("127.0.0.1", reinterpret_cast<const BYTE*>("x"), 1, reinterpret_cast<BYTE*>(reply.data()),
                          64, &received),
              0);
    EXPECT_EQ(received, 0u);
    TcpRawClient* client = nullptr;
    // Even a failed open hands out a client, which carries the error. The caller has to close it,
    // here before the next open overwrites the pointer.
    EXPECT_EQ(TcpOpen(&client, "127.0.0.1", 0), 0);  // a refused non-blocking connect is no connection
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->lastError, winsock::WSAECONNREFUSED);
    EXPECT_EQ(client->socket, winsock::INVALID_SOCKET);
    TcpClose(client);
    EXPECT_EQ(TcpOpen(&client, nullptr, 1), 0);  // made, not connected
    ASSERT_NE(client, nullptr);
    // Without a connection a send reports 0, and the client can still be closed.
    EXPECT_EQ(TcpSend(client, reinterpret_cast<const BYTE*>("x"), 1), 0);
    TcpClose(client);
}

TEST_F(NetworkTest, ConnectTimeGivesTheKeepAlivePeriod)
{
    struct Case {
        bool set;
        DWORD connectTime;
        DWORD period;
    };
    // No setting and 0 both give the default of 5, and values above 1000 are cut to 1000. The case
    // without a setting has to come first, since a value once written stays for the following
    // rounds.
    const Case cases[] = {{false, 0, 5}, {true, 0, 5}, {true, 3, 3}, {true, 1000, 1000}, {true, 5000, 1000}};
    for (const Case& c : cases) {
        if (c.set) network_peers::set_dword("ConnectTime", c.connectTime);
        TcpRawClient* client = nullptr;
        // The result is ignored: without a host the client is made but not connected, and the
        // period is already filled in.
        TcpOpen(&client, nullptr, 1);
        ASSERT_NE(client, nullptr);
        EXPECT_EQ(client->keepAlivePeriod, c.period) << c.connectTime;
        TcpClose(client);
    }
}

TEST_F(NetworkTest, PatientReceiveSendsTheKeepAliveEveryPeriodOfCycles)
{
    struct Case {
        DWORD connectTime;
        std::size_t keepAlives;  // in the 15 cycles of three patient receives without an answer
    };
    // The counts are the multiples of the period below 15. ConnectTime 0 means a period of 5 and
    // gives cycles 5 and 10, so 2; a period of 2 gives 2 to 14, so 7; 5000 is cut to 1000, which
    // 15 cycles never reach.
    for (const Case c : {Case{0, 2}, Case{2, 7}, Case{5000, 0}}) {
        network_peers::set_dword("ConnectTime", c.connectTime);
        // The printer keeps the bytes of the earlier rounds, so each round looks only at what
        // arrives behind this position.
        const std::size_t before = printer_sim::received(printer_).size();
        TcpRawClient* client = nullptr;
        ASSERT_EQ(TcpOpen(&client, "127.0.0.1", 1), 1);
        BYTE buffer[64];
        DWORD received = 7;
        EXPECT_EQ(TcpReceive(client, buffer, sizeof buffer, &received), 0);  // the printer had nothing to say
        EXPECT_EQ(received, 0u);
        EXPECT_EQ(client->cycles, 15u);
        TcpClose(client);
        // Built with its length, so the comparison covers the whole sequence and does not depend
        // on a terminating zero.
        const std::string expected_bytes(LM_TCP_KEEP_ALIVE, LM_TCP_KEEP_ALIVE_LENGTH);
        // The result is not checked, because the count below decides. The wait only gives bytes
        // still under way time to arrive.
        printer_sim::wait_received(printer_, before + c.keepAlives * LM_TCP_KEEP_ALIVE_LENGTH, 2000);
        EXPECT_EQ(count_of(printer_sim::received(printer_).substr(before), expected_bytes), c.keepAlives)
            << c.connectTime;
    }
}

TEST_F(NetworkTest, ReceiveGetsTheAnswerOfARequestOnAnOpenConnection)
{
    // Lives to the end of the test, so that virtual time runs on while the receives wait for the
    // printer.
    ClockPacer pacer;
    struct Case {
        const char* host;  // a name may give an IPv6 address first, where the printer does not listen
        int patient;
    };
    for (const Case c : {Case{"127.0.0.1", 0}, Case{"localhost", 1}}) {
        const int patient = c.patient;
        TcpRawClient* client = nullptr;
        ASSERT_EQ(TcpOpen(&client, c.host, patient), 1) << c.host;
        const std::string request = kUel + "@PJL INFO ID\r\n" + kUel;
        ASSERT_EQ(TcpSend(client, reinterpret_cast<const BYTE*>(request.data()), static_cast<DWORD>(request.size())), 1);
        BYTE buffer[256] = {};
        DWORD received = 0;
        EXPECT_EQ(TcpReceive(client, buffer, sizeof buffer, &received), 1) << patient;
        // The printer repeats the command, gives its model in quotes and ends with a form feed.
        // The comparison uses received, not a terminator, for the length.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), received), "@PJL INFO ID\r\n\"QX-M470\"\r\n\f");
        TcpClose(client);
    }
}

// ---- SNMP walk ----

TEST_F(NetworkTest, WalkKeepsTheRowsUnderThePrefixOldestFirst)
{
    SnmpPluginClient* client = CreateSnmpClient("127.0.0.1", nullptr);
    ASSERT_NE(client, nullptr);
    // One walk collects all rows in the client, and each successful TakeWalkResult then removes
    // the oldest one.
    ASSERT_EQ(SnmpWalk(client, kJobTableNames.c_str()), 1);
    struct Row {
        const char* oid;
        const char* name;
    };
    const Row rows[] = {{"1.3.6.1.4.1.64781.8.59.6.1.1.3.1", "OTHERHOSTJOB-0001"},
                        {"1.3.6.1.4.1.64781.8.59.6.1.1.3.2", network_peers::kJobDone},
                        {"1.3.6.1.4.1.64781.8.59.6.1.1.3.3", network_peers::kJobEnded},
                        {"1.3.6.1.4.1.64781.8.59.6.1.1.3.4", network_peers::kJobPrinting}};
    char text[256];
    char oid[256];
    LONG number = 0;
    DWORD unsignedNumber = 0;
    // Asking for a text and a number at once is refused without using up a row: the loop below
    // still starts with the first one.
    EXPECT_EQ(TakeWalkResult(client, text, sizeof text, &number, nullptr, oid, sizeof oid), 0);  // two outputs
    for (const Row& row : rows) {
        ASSERT_EQ(TakeWalkResult(client, text, sizeof text, nullptr, nullptr, oid, sizeof oid), 1);
        EXPECT_STREQ(oid, row.oid);
        EXPECT_STREQ(text, row.name);
    }
    // The four rows are used up. The table's other columns, which the agent also holds, were not
    // collected.
    EXPECT_EQ(TakeWalkResult(client, text, sizeof text, nullptr, nullptr, oid, sizeof oid), 0);

    // Numbers come out signed and unsigned; texts are cut to the caller's buffer.
    ASSERT_EQ(SnmpWalk(client, "1.3.6.1.4.1.64781.8.59.6.1.1.9"), 1);
    ASSERT_EQ(TakeWalkResult(client, nullptr, 0, &number, nullptr, oid, 8), 1);
    EXPECT_EQ(number, 17);
    EXPECT_STREQ(oid, "1.3.6.1");
    ASSERT_EQ(TakeWalkResult(client, nullptr, 0, nullptr, &unsignedNumber, nullptr, 0), 1);
    EXPECT_EQ(unsignedNumber, 17u);
    // The third row holds 14. Taken as text into 2 bytes, it leaves "1" and the terminator.
    ASSERT_EQ(TakeWalkResult(client, text, 2, nullptr, nullptr, nullptr, 0), 1);
    EXPECT_STREQ(text, "1");
    // The row with the value 5 is still waiting; after this call nothing can be taken.
    ClearWalkResults(client);
    EXPECT_EQ(TakeWalkResult(client, nullptr, 0, &number, nullptr, nullptr, 0), 0);
    ReleaseSnmpClient(client);  // with results left, LeakSanitizer checks they go with it
}

TEST_F(NetworkTest, WalkOfASilentAgentFailsAndKeepsNothing)
{
    // Written before the client is made, so that the client starts out with the silent port.
    network_peers::set_dword("SnmpPort", snmp_testing::silent_port());
    SnmpPluginClient* client = CreateSnmpClient("127.0.0.1", nullptr);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(SnmpWalk(client, kJobTableNames.c_str()), 0);
    LONG number = 0;
    EXPECT_EQ(TakeWalkResult(client, nullptr, 0, &number, nullptr, nullptr, 0), 0);
    // A null client is answered with 0, like a failed walk.
    EXPECT_EQ(SnmpWalk(nullptr, kJobTableNames.c_str()), 0);
    ReleaseSnmpClient(client);
}

// ---- Network job tracking ----

// A network port whose printer is bound to a status manager that records what it is sent.
class BoundNetworkPort : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        port_ = open(u"IP_127.0.0.1");
        ASSERT_NE(port_, nullptr);
        LmPrinterBinding* binding = owned_fake_binding(manager_, LM_ALL_MODELS, u"Colour Laser");
        ASSERT_NE(binding, nullptr);
        port_->printers.bindings = binding;
        // No status poll runs in these tests to find the current printer, so the binding is set as
        // the current one by hand.
        port_->printers.currentBinding = binding;
    }
    // Adds the record a print job would have on this port. The name has to fit the record's jcid
    // array, as strcpy checks no length; a null record is passed on for the caller to assert.
    LmJobRecord* add_record(DWORD job, const char* jcid)
    {
        LmJobRecord* record = AddJobRecord(job, port_);
        if (record != nullptr) std::strcpy(record->jcid, jcid);
        return record;
    }
    // The spooler job ids of the "PrintingJobInfo2" records the manager was sent, in order.
    std::vector<DWORD> job_info_ids() const
    {
        std::vector<DWORD> ids;
        for (const auto& [name, bytes] : manager_.sent) {
            // Other values and records of another size are skipped. In a record of 320 bytes the
            // job id stands at offset 288, and memcpy reads it without asking for alignment.
            if (name != "PrintingJobInfo2" || bytes.size() != 320) continue;
            DWORD id = 0;
            std::memcpy(&id, bytes.data() + 288, 4);
            ids.push_back(id);
        }
        return ids;
    }

    LmPortContext* port_ = nullptr;
    FakeManager manager_;
};

// One row of the agent's job table and whether its state counts as finished: kJobDone has state 17
// and kJobEnded 14, which are finished; kJobPrinting has 5, which is not.
struct TrackCase {
    const char* name;
    const char* jcid;
    bool finished;
};
class NetworkJobTracking : public BoundNetworkPort, public ::testing::WithParamInterface<TrackCase> {};

// The job's start reaches the manager once, routed to its spooler job; a finished job's end
// (job id 0) follows and takes the record and the value with it.
TEST_P(NetworkJobTracking, AJobOfThePrintersTableIsPublishedOnceAndEndsWhenFinished)
{
    const TrackCase c = GetParam();
    ASSERT_NE(add_record(42, c.jcid), nullptr);
    TrackNetworkJobs(port_);
    const std::vector<DWORD> expected = c.finished ? std::vector<DWORD>{42, 0} : std::vector<DWORD>{42};
    EXPECT_EQ(job_info_ids(), expected);
    const std::string& start = manager_.sent.front().second;
    // The id 42 is stored low byte first, so its only byte other than 0 is the one at offset 288,
    // and everything in front of it has to be 0.
    EXPECT_EQ(start.find_first_not_of('\0'), 288u);  // only the job id: no pages yet
    // A job still printing keeps both its record and the published value, as its end is yet to
    // come.
    EXPECT_EQ(port_->records.jobRecordsHead == nullptr, c.finished);
    EXPECT_EQ(LmStatusValue(port_, "PrintingJobInfo2") == nullptr, c.finished);
    TrackNetworkJobs(port_);  // the next poll sends nothing again
    EXPECT_EQ(job_info_ids(), expected);
    if (!c.finished) {
        // The start is out and the name is emptied, so a later look at the job table finds nothing
        // to match and cannot publish the start again.
        EXPECT_STREQ(port_->records.jobRecordsHead->jcid, "");
        // Only the unfinished job still has a record to free here; tracking has removed that of a
        // finished one.
        LmFreeJobRecords(port_);
    }
}

// The lambda turns the name of each case into the end of its test name. The names therefore have
// to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(States, NetworkJobTracking,
                         ::testing::Values(TrackCase{"Done", network_peers::kJobDone, true},
                                           TrackCase{"Ended", network_peers::kJobEnded, true},
                                           TrackCase{"StillPrinting", network_peers::kJobPrinting, false}),
                         [](const ::testing::TestParamInfo<TrackCase>& info) { return std::string(info.param.name); });

// Two jobs finished in one walk: the second one's start waits until the first one has ended.
TEST_F(BoundNetworkPort, JobsFinishedInOneWalkArePublishedInTurn)
{
    ASSERT_NE(add_record(41, network_peers::kJobDone), nullptr);
    ASSERT_NE(add_record(42, network_peers::kJobEnded), nullptr);
    TrackNetworkJobs(port_);
    // An end carries the id 0 and does not say whose it is. Sent as 41, 42, 0, 0 the two ends
    // could not be told apart, so each start has to be followed by its own end.
    EXPECT_EQ(job_info_ids(), (std::vector<DWORD>{41, 0, 42, 0}));
    EXPECT_EQ(port_->records.jobRecordsHead, nullptr);
    EXPECT_EQ(LmJobInfoQueue(port_), nullptr);
}

// A start that the printer's job table reports while the value still holds another job's
// unended start (as the reply parser leaves it) queues behind it and follows its end.
TEST_F(BoundNetworkPort, ANetworkJobQueuesBehindAStartAlreadyPending)
{
    ASSERT_NE(add_record(41, ""), nullptr);  // its start came from the job's own replies
    // A record goes out in three steps: it is prepared, queued for its spooler job, and sent by
    // LmPublishStatus.
    ASSERT_TRUE(LmPrepareJobInfoStart(port_));
    ASSERT_TRUE(LmQueueStagedJobInfo(port_, 41));
    LmPublishStatus(port_);
    ASSERT_NE(add_record(42, network_peers::kJobPrinting), nullptr);
    TrackNetworkJobs(port_);
    EXPECT_EQ(job_info_ids(), (std::vector<DWORD>{41}));  // 42 waits
    ASSERT_NE(LmJobInfoQueue(port_), nullptr);
    // The start of job 41 stays at the head of the queue after it was sent, and that of job 42 is
    // linked behind it.
    ASSERT_NE(LmJobInfoQueue(port_)->next, nullptr);
    DWORD waiting = 0;
    std::memcpy(&waiting, LmJobInfoQueue(port_)->next->record + 288, 4);
    EXPECT_EQ(waiting, 42u);

    // The end is queued under job 41, although the record sent carries the id 0. This one publish
    // sends the end and then the start that waited behind it.
    ASSERT_TRUE(LmPrepareJobInfoEnd(port_));  // job 41 ends
    ASSERT_TRUE(LmQueueStagedJobInfo(port_, 41));
    LmPublishStatus(port_);
    EXPECT_EQ(job_info_ids(), (std::vector<DWORD>{41, 0, 42}));
    ASSERT_NE(port_->records.jobRecordsHead, nullptr);
    // The record of job 41 went with its end, which leaves that of job 42 as the head.
    EXPECT_EQ(port_->records.jobRecordsHead->jobId, 42u);
    LmFreeJobRecords(port_);
}

TEST_F(NetworkTest, JobUnknownToThePrinterKeepsItsRecord)
{
    LmPortContext* port = open(u"IP_127.0.0.1");
    ASSERT_NE(port, nullptr);
    LmJobRecord* record = AddJobRecord(7, port);
    ASSERT_NE(record, nullptr);
    std::strcpy(record->jcid, "JCIDNOTINTHETABLE00001");
    TrackNetworkJobs(port);
    ASSERT_NE(port->records.jobRecordsHead, nullptr);
    // The name has to survive a walk that does not find it, so that a later poll can still match
    // the job once the printer lists it.
    EXPECT_STREQ(port->records.jobRecordsHead->jcid, "JCIDNOTINTHETABLE00001");
    LmFreeJobRecords(port);
}

// ---- Requests over the network channels ----

namespace {

WCHAR g_printer[] = u"Colour Laser";

// What one request gives back: the call's result, the last error, the first four bytes of the
// output as a number, and the size reported.
struct Answer {
    BOOL result;
    DWORD error;
    LONG value;
    DWORD size;
};

// Puts a printer on a network port, binds it to a recording manager and has its status read once.
// The tests then put their input into the manager's values, send a request with ask, and read the
// outcome from the manager or from out_.
class NetworkRequest : public NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        put_printer_on_port(g_printer, u"IP_127.0.0.1");
        port_ = open(u"IP_127.0.0.1");
        ASSERT_NE(port_, nullptr);
        port_->printers.bindings = owned_fake_binding(manager_, LM_ALL_MODELS, g_printer);  // the port's close frees it
        ASSERT_NE(port_->printers.bindings, nullptr);
        ASSERT_EQ(PollDeviceStatus(port_), 1);  // our printer, read over SNMP
    }

    Answer ask(const std::u16string& name, DWORD out_size = 4)
    {
        std::u16string value_name = name;
        // The output is filled with 'Z', so that the tests can tell bytes the request wrote from
        // those it left alone. The buffer is larger than the out_size passed.
        out_.assign(8192, '\x5A');
        Answer a{};
        // Cleared first and read directly after the call, so that the error belongs to this
        // request.
        SetLastError(0);
        a.result = LmGetPrinterDataFromPort(port_, 0, value_name.data(), nullptr, 0,
                                            reinterpret_cast<LPWSTR>(out_.data()), out_size, &a.size);
        a.error = GetLastError();
        std::memcpy(&a.value, out_.data(), 4);
        return a;
    }
    LONG rw_result() { return static_cast<LONG>(manager_.word("RWResult")); }
    // Gives the text up to its first zero, or the whole value if it has none.
    std::string tb_value()
    {
        const std::string& v = manager_.values["TBValue"];
        return v.substr(0, v.find('\0'));
    }
    void set_value(const std::string& name, const std::string& text) { manager_.values[name] = text + '\0'; }

    LmPortContext* port_ = nullptr;
    FakeManager manager_;
    std::string out_;
};

// The 8-bit query packed into the wide value name after "GetPJL:".
std::u16string get_pjl_name(const std::string& query)
{
    std::string bytes = query;
    // One zero ends the query, and a second one is added only if the length is odd. Each pair then
    // becomes one wide character, low byte first: "AB" gives 0x4241 and 0x0000, "ABC" gives 0x4241
    // and 0x0043. The casts to unsigned char keep a byte above 0x7F from spreading its sign into
    // the other half.
    bytes.push_back('\0');
    if (bytes.size() % 2 != 0) bytes.push_back('\0');
    std::u16string name = u"GetPJL:";
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        name.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return name;
}

}  // namespace

TEST_F(NetworkRequest, ToolBoxSendsOverRawTcpAndPutsTheReplyInTheManager)
{
    ClockPacer pacer;
    set_value("TBValue", kInfoStatus);
    const Answer a = ask(u"ToolBox:Colour Laser");
    // The call returns FALSE although the exchange worked. The outcome is in the output value and
    // in "RWResult", where 0 stands for success.
    EXPECT_FALSE(a.result);
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(rw_result(), 0);
    EXPECT_EQ(tb_value().rfind("@PJL INFO STATUS\r\n", 0), 0u) << tb_value();
    EXPECT_TRUE(printer_got("@PJL INFO STATUS"));

    // ToolBox2 takes its command from a value of its own, "TBValue2". The command asks for no
    // answer, so what the printer received is the proof.
    set_value("TBValue2", kUel + "@PJL SET COPIES=2\r\n" + kUel);
    const Answer b = ask(u"ToolBox2:Colour Laser");
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(rw_result(), 0);
    EXPECT_TRUE(printer_got("@PJL SET COPIES=2"));
}

TEST_F(NetworkRequest, ToolBoxToAPrinterThatDoesNotListenFails)
{
    network_peers::set_dword("TcpPort", snmp_testing::silent_port());
    for (const char16_t* name : {u"ToolBox:Colour Laser", u"ToolBox2:Colour Laser"}) {
        // Both values are set anew in each round, so that either request has a command to send and
        // fails only for want of a listener.
        set_value("TBValue", kInfoStatus);
        set_value("TBValue2", kInfoStatus);
        const Answer a = ask(name);
        EXPECT_EQ(a.value, 1) << win32::wide_to_utf8(name);
        EXPECT_EQ(rw_result(), 1);
    }
}

TEST_F(NetworkRequest, UstatusExchangeKeepsOneConnectionFromStartToEnd)
{
    ClockPacer pacer;
    for (const char16_t* start : {u"ToolBoxUstatusStart:Colour Laser", u"ToolBoxUstatusStart_Send:Colour Laser"}) {
        // Taken before the start, so that the check at the end shows that start, send, fetch and
        // end together used a single connection.
        const int accepted = printer_sim::connections_accepted(printer_);
        ask(start);
        ASSERT_EQ(rw_result(), 0) << win32::wide_to_utf8(start);
        EXPECT_EQ(port_->channel.channelBusy, 1);
        ASSERT_NE(port_->network.tcpConnection, nullptr);

        // This value decides what a read does: a command is sent to the printer, while the word
        // "GetResponse" fetches the answer to what was sent before.
        set_value("ToolBoxUstatusRead", kUel + "@PJL INFO ID\r\n" + kUel);
        ask(u"ToolBoxUstatusRead:Colour Laser");
        EXPECT_EQ(rw_result(), 0);
        EXPECT_EQ(tb_value(), "");  // a send has no reply
        EXPECT_TRUE(printer_got("@PJL INFO ID"));
        set_value("ToolBoxUstatusRead", "GetResponse");
        ask(u"ToolBoxUstatusRead:Colour Laser");
        EXPECT_EQ(rw_result(), 0);
        EXPECT_EQ(tb_value(), "@PJL INFO ID\r\n\"QX-M470\"\r\n\f");

        // Removes the result of the read, so that the one checked after the end request is not
        // left over from it.
        manager_.values.erase("RWResult");
        const Answer end = ask(u"ToolBoxUstatusEnd:Colour Laser");
        EXPECT_TRUE(end.result);
        EXPECT_EQ(rw_result(), 0);
        EXPECT_EQ(port_->channel.channelBusy, 0);
        EXPECT_EQ(port_->network.tcpConnection, nullptr);
        EXPECT_EQ(printer_sim::connections_accepted(printer_), accepted + 1);
    }
}

TEST_F(NetworkRequest, UstatusReadWithNothingToFetchFails)
{
    ClockPacer pacer;
    ask(u"ToolBoxUstatusStart_Send:Colour Laser");
    ASSERT_EQ(rw_result(), 0);
    set_value("ToolBoxUstatusRead", "GetResponse");
    ask(u"ToolBoxUstatusRead:Colour Laser");
    EXPECT_EQ(rw_result(), 1);  // nothing was asked, nothing came
    // The failed read leaves the exchange open, so it still has to be ended.
    EXPECT_TRUE(ask(u"ToolBoxUstatusEnd:Colour Laser").result);
}

TEST_F(NetworkRequest, UstatusStartToAPrinterThatDoesNotListenFails)
{
    network_peers::set_dword("TcpPort", snmp_testing::silent_port());
    ask(u"ToolBoxUstatusStart:Colour Laser");
    EXPECT_EQ(rw_result(), 1);
    // A failed start must not keep the channel marked busy or leave a connection behind, as no end
    // request follows it.
    EXPECT_EQ(port_->channel.channelBusy, 0);
    EXPECT_EQ(port_->network.tcpConnection, nullptr);
}

TEST_F(NetworkRequest, PjlQueryOverRawTcpFillsTheOutputAndOnlyQueriesPass)
{
    ClockPacer pacer;
    const Answer a = ask(get_pjl_name(kUel + "@PJL INFO ID\r\n" + kUel), 64);
    // The result, the error and a size of 4 do not describe the reply, which is in the output all
    // the same. It is 26 bytes long, so the 27th still shows the 'Z' that ask put there.
    EXPECT_FALSE(a.result);
    EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(a.size, 4u);
    EXPECT_EQ(out_.substr(0, 27), "@PJL INFO ID\r\n\"QX-M470\"\r\n\fZ");  // the rest of the output untouched

    ask(get_pjl_name(kUel + "@PJL SET COPIES=3\r\n" + kUel), 64);
    EXPECT_EQ(out_.substr(0, 4), "ZZZZ");  // nothing written
    // The command was held back before the channel: the output is untouched and the printer never
    // saw it.
    EXPECT_FALSE(printer_got("@PJL SET COPIES=3"));
}

TEST_F(NetworkRequest, DisplayLanguageIsReadOverSnmp)
{
    const Answer a = ask(u"LM_DisplayLang");
    EXPECT_FALSE(a.result);
    // The answer is a WORD, so only two bytes are compared. The 3 is the agent's kPanelLanguage.
    WORD language = 0;
    std::memcpy(&language, out_.data(), sizeof language);
    EXPECT_EQ(language, 3);
    EXPECT_EQ(ask(u"LM_DisplayLangStatus").value, 0);

    // A refresh asks the same on network ports and publishes it, with the port's base bits
    // of "PrinterExtStatus" renewed first.
    const DWORD stale = 0x17;
    LmWriteStatusValue(port_, "PrinterExtStatus", &stale, sizeof stale);
    set_value("RefreshStatus", "DisplayLang");
    EXPECT_EQ(ask(u"Refresh:Colour Laser").value, 0);
    EXPECT_EQ(manager_.word("DisplayLang"), 3u);
    // Of 0x17 the refresh drops 0x10 and leaves the low three bits, 0x7.
    EXPECT_EQ(LmStatusWord(port_, "PrinterExtStatus"), 0x7u);

    network_peers::set_dword("SnmpPort", snmp_testing::silent_port());
    LmReleasePortSnmpClient(port_);  // the next read makes a client with the new setting
    ask(u"LM_DisplayLang");
    // The status request reports how the last language read went, so the read has to come first: 0
    // after the answered one above, another value after this one.
    EXPECT_NE(ask(u"LM_DisplayLangStatus").value, 0);
}
