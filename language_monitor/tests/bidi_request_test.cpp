// Value-name requests over usbmon to the simulated printer: the answer convention, the poller
// controls, the ToolBox exchange with its results in the manager's values, the refresh and
// the PJL query.
#include <cstring>
#include <string>

#include "language_monitor/status/lm_device_channel.h"
#include "language_monitor/status/lm_option_cache.h"
#include "language_monitor/status/lm_status.h"
#include "language_monitor/tests/fake_manager.h"
#include "language_monitor/tests/monitor_fixture.h"
#include "outside/printer_sim/printer_sim.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

namespace {

// Drives the monitor's value-name requests end to end: a fixture starts a simulated printer,
// stores a USB port and a queue for it, loads usbmon and opens the language monitor's port on top.
// Tests send a name through ask() and check the call's result, last error, reported size and
// output buffer. Requests that exchange data with the printer take their input from the fake
// manager's values and leave results there, so those tests set a value, ask, and then read the
// manager and what the printer received. Staleness of cached options is controlled by advancing
// the test clock, not by waiting.
const std::string kUel = "\x1b%-12345X";
WCHAR g_printer[] = u"Colour Laser";

std::string bin_dir()
{
    const char* dir = std::getenv("PACKAGE_BIN_DIR");
    return dir != nullptr ? dir : ".";
}

// The smallest record the tests need: 60 bytes, all zero but for byte 3, packed into the form the
// simulator serves as its status field.
std::string ready_field()
{
    std::vector<std::uint8_t> record(60, 0);
    record[3] = 0x05;  // an idle printer
    return printer_sim::status_field_from_record(record);
}

// What one request gave back. `value` is the first four bytes of the output buffer whether or not
// the call wrote them, so 0x5A5A5A5A means they were left alone.
struct Answer {
    BOOL result;
    DWORD error;
    LONG value;
    DWORD size;
};

class BidiRequest : public MonitorTest {
protected:
    // The order matters: the printer needs its status field before the first poll reads it, and
    // the port record and queue must be in the store before the port is opened. The binding is
    // attached before the poll, so every test starts with exactly one binding and a device that
    // has already answered.
    void SetUp() override
    {
        MonitorTest::SetUp();
        printer_sim::Options options;
        options.manufacturer = "QUARN";
        options.model = "QX-M470";
        options.kept_bytes = printer_sim::kKeepAll;  // the tests read what the printer received
        printer_ = printer_sim::start(options);
        ASSERT_NE(printer_, nullptr);
        printer_sim::set_status_field(printer_, ready_field());
        spooler::PortRecord usb;
        usb.name = u"USB003";
        usb.monitor = u"USB Monitor";
        // The simulated USB device is reached over a local socket, so the device path carries the
        // socket's port number, which is known only after the printer has started.
        usb.device_path = win32::utf8_to_wide("127.0.0.1:" + std::to_string(printer_sim::usb_port(printer_)));
        spooler::store_put_port(usb);
        put_printer_on_port(g_printer, u"USB003");
        ASSERT_TRUE(spooler::monitor_load(bin_dir() + "/usbmon.so", below_));
        std::u16string port_name = u"USB003";
        HANDLE handle = nullptr;
        ASSERT_TRUE(LmOpenPortEx(nullptr, below_.handle, port_name.data(), g_printer, &handle, below_.table));
        port_ = static_cast<LmPortContext*>(handle);
        port_->printers.bindings = owned_fake_binding(manager_, LM_ALL_MODELS, g_printer);
        ASSERT_NE(port_->printers.bindings, nullptr);
        ASSERT_EQ(PollDeviceStatus(port_), 1);
    }
    // Runs also when SetUp stopped at a failed assertion, hence the null check. The port goes
    // before the monitor it was opened over, and the printer is stopped last.
    void TearDown() override
    {
        if (port_ != nullptr) LmClosePort(port_);  // frees the bindings
        spooler::monitor_unload(below_);
        printer_sim::stop(printer_);
        MonitorTest::TearDown();
    }

    // Sends one request and records everything the caller could see. The result alone says little,
    // since most requests return FALSE even when they have written an answer; tests therefore look
    // at the error and the buffer. `out_size` is what the monitor is told and must not exceed the
    // 8192 bytes behind it.
    Answer ask(const std::u16string& name, DWORD out_size = 4)
    {
        std::u16string value_name = name;
        BYTE out[8192];
        // A known fill makes an untouched buffer distinguishable from one that was answered with
        // 0.
        std::memset(out, 0x5A, sizeof out);
        Answer a{};
        // Cleared first, so the error read after the call cannot be left over from an earlier one.
        SetLastError(0);
        a.result = LmGetPrinterDataFromPort(port_, 0, value_name.data(), nullptr, 0, reinterpret_cast<LPWSTR>(out),
                                            out_size, &a.size);
        a.error = GetLastError();
        std::memcpy(&a.value, out, 4);
        // Keeps all `out_size` bytes, with embedded zeros and any fill the answer did not reach;
        // tests compare a prefix or read it as a C string.
        last_out_.assign(reinterpret_cast<char*>(out), out_size);
        return a;
    }
    int binding_count() const
    {
        int n = 0;
        for (const LmPrinterBinding* b = port_->printers.bindings; b != nullptr; b = b->next) ++n;
        return n;
    }
    LONG rw_result() { return static_cast<LONG>(manager_.word("RWResult")); }
    // The text up to its first zero byte. Without one, find() gives npos and the whole value is
    // returned; a value that was never set reads as empty, because operator[] creates it.
    std::string tb_value()
    {
        const std::string& v = manager_.values["TBValue"];
        return v.substr(0, v.find('\0'));
    }
    // The terminating zero is stored as part of the value, so the monitor receives a text with its
    // end.
    void set_value(const std::string& name, const std::string& text) { manager_.values[name] = text + '\0'; }
    bool printer_got(const std::string& command) { return printer_sim::wait_pjl_command(printer_, command); }

    printer_sim::Printer* printer_ = nullptr;
    spooler::LoadedMonitor below_;
    LmPortContext* port_ = nullptr;
    FakeManager manager_;
    std::string last_out_;
};

// The steps share one port and depend on their order: the second "Wake Up" and the second "Stop
// Polling" get -19 because the first has already taken effect.
TEST_F(BidiRequest, ControlsAnswerInTheirSequence)
{
    struct Step {
        const char16_t* name;
        LONG answer;
    };
    const Step steps[] = {{u"IsWakeup", 330},     {u"Wake Up", 0},      {u"Wake Up", -19},
                          {u"Stop Polling", 0},   {u"Stop Polling", -19}, {u"Suspend", 0}};
    for (const Step& s : steps) {
        const Answer a = ask(s.name);
        EXPECT_FALSE(a.result);
        // A control that was carried out still returns FALSE with this error; the real answer is
        // the four bytes in the buffer.
        EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(a.value, s.answer) << win32::wide_to_utf8(s.name);
        EXPECT_EQ(a.size, 4u);
    }
    EXPECT_EQ(PollerStandIn::starts, 1);  // only the first "Wake Up" starts the poller
    // An answer takes four bytes, so three are too few.
    const Answer small = ask(u"IsWakeup", 3);
    EXPECT_EQ(small.error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// Names are matched exactly, including letter case: "isWakeup" is as unknown as a made-up ToolBox
// suffix. The error is the same as for an answered request, so only the untouched fill shows the
// refusal.
TEST_F(BidiRequest, UnknownNamesAreRefusedWithNothingWritten)
{
    for (const char16_t* name : {u"ToolBoxUstatusStart_MC:Colour Laser", u"ToolBoxX:Colour Laser", u"isWakeup"}) {
        const Answer a = ask(name);
        EXPECT_FALSE(a.result);
        EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(a.value, 0x5A5A5A5A) << win32::wide_to_utf8(name);
    }
    // A refused name must not leave a result in the manager either.
    for (const auto& sent : manager_.sent) EXPECT_NE(sent.first, "RWResult");
}

TEST_F(BidiRequest, ToolBoxSendsTheRequestAndStoresTheReply)
{
    // "TBValue" works in both directions: the request is read from it and the printer's reply
    // replaces it.
    set_value("TBValue", kUel + "@PJL INFO STATUS\r\n" + kUel);
    const Answer a = ask(u"ToolBox:Colour Laser");
    EXPECT_EQ(a.value, 0);
    EXPECT_EQ(rw_result(), 0);
    EXPECT_TRUE(printer_got("@PJL INFO STATUS"));
    // The reply repeats the command line before its data, so both the command and a "CODE=" line
    // are looked for.
    EXPECT_NE(tb_value().find("@PJL INFO STATUS"), std::string::npos) << tb_value();
    EXPECT_NE(tb_value().find("CODE="), std::string::npos) << tb_value();

    // The second request takes its text from "TBValue2", which is why that value is filled here.
    set_value("TBValue2", kUel + "@PJL INFO ID\r\n" + kUel);
    EXPECT_EQ(ask(u"ToolBox2:Colour Laser").value, 0);
    EXPECT_TRUE(printer_got("@PJL INFO ID"));
}

// While a job is active the request is refused with -38, both in the caller's buffer and in
// "RWResult". The stored request text is emptied as well, so nobody can take it for a reply.
TEST_F(BidiRequest, ToolBoxDuringAJobIsBusy)
{
    set_value("TBValue", kUel + "@PJL INFO STATUS\r\n" + kUel);
    port_->jobFlags |= LM_JOB_ACTIVE;
    EXPECT_EQ(ask(u"ToolBox:Colour Laser").value, -38);
    EXPECT_EQ(tb_value(), "");
    EXPECT_EQ(rw_result(), -38);
    port_->jobFlags &= ~LM_JOB_ACTIVE;
    // Another letter case names no bound printer.
    EXPECT_EQ(ask(u"ToolBox:colour laser").value, -19);
    EXPECT_EQ(ask(u"Refresh:colour laser").value, -19);
}

TEST_F(BidiRequest, UstatusExchangeHoldsTheChannelUntilItsEnd)
{
    // A read without an open exchange is refused with 87, which is ERROR_INVALID_PARAMETER.
    ask(u"ToolBoxUstatusRead:Colour Laser");
    EXPECT_EQ(rw_result(), 87);

    const Answer start = ask(u"ToolBoxUstatusStart:Colour Laser");
    EXPECT_FALSE(start.result);
    EXPECT_EQ(start.value, 0x5A5A5A5A);  // nothing in the caller's buffer
    // For these requests the outcome is found in "RWResult" alone, as the buffer keeps its fill.
    EXPECT_EQ(rw_result(), 0);
    WCHAR document[] = u"report";
    DOC_INFO_1W info{document, nullptr, nullptr};
    // The open exchange owns the channel, so a print job cannot start until the exchange ends.
    EXPECT_FALSE(LmStartDocPort(port_, g_printer, 1, 1, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
    // A second start is refused while the first is open.
    ask(u"ToolBoxUstatusStart_Send:Colour Laser");
    EXPECT_EQ(rw_result(), -38);

    // What the value holds decides what a read does: PJL text is sent to the printer, while
    // "GetResponse" collects what the printer has answered into "TBValue".
    set_value("ToolBoxUstatusRead", kUel + "@PJL INFO STATUS\r\n" + kUel);
    ask(u"ToolBoxUstatusRead:Colour Laser");
    EXPECT_EQ(rw_result(), 0);
    EXPECT_TRUE(printer_got("@PJL INFO STATUS"));
    set_value("ToolBoxUstatusRead", "GetResponse");
    std::string reply;
    // The reply may come late or in pieces, so the parts are joined before searching; "CODE="
    // split over two reads is still found. Fifty tries bound the loop if no reply comes.
    for (int i = 0; i < 50 && reply.find("CODE=") == std::string::npos; ++i) {
        ask(u"ToolBoxUstatusRead:Colour Laser");
        reply += tb_value();
    }
    EXPECT_NE(reply.find("CODE="), std::string::npos);

    const Answer end = ask(u"ToolBoxUstatusEnd:Colour Laser");
    // Ending the exchange is the one request here that returns TRUE, and afterwards the same
    // document opens.
    EXPECT_TRUE(end.result);
    EXPECT_TRUE(LmStartDocPort(port_, g_printer, 1, 1, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_TRUE(LmEndDocPort(port_));
}

TEST_F(BidiRequest, RefreshSendsOneRequestWithTheLinesOfEveryClassInOrder)
{
    // The names are listed in the reverse of the order in which their lines are expected, which
    // shows that the order sent does not follow the list.
    set_value("RefreshStatus", "ServiceTag;PrinterDisplay;DisplayLang");
    // The fixture's own poll may already have sent bytes, so only what arrives after this mark is
    // compared.
    const std::size_t before = printer_sim::received(printer_).size();
    EXPECT_EQ(ask(u"Refresh:Colour Laser").value, 0);
    ASSERT_TRUE(printer_sim::wait_received(printer_, before + 1));
    const std::string got = printer_sim::received(printer_).substr(before);
    // One universal exit before and one after all three lines: the classes share a single request.
    EXPECT_EQ(got, kUel + "@PJL DINQUIRE LANG\r\n@PJL INFO STATUS\r\n@PJL INFO SERVICETAG\r\n" + kUel);
    set_value("RefreshStatus", "NoSuchValue");
    EXPECT_EQ(ask(u"Refresh:Colour Laser").value, -19);
}

TEST_F(BidiRequest, GetPjlAnswersQueriesOnly)
{
    std::u16string query = u"GetPJL:";
    const std::string text = kUel + "@PJL INFO STATUS\r\n" + kUel;
    // The bytes travel inside a UTF-16 name, two per unit, so the total must be even and end in a
    // whole zero unit. The 36 bytes here get 2 zeros and make 19 units; an odd text of 41 gets 3
    // and makes 22.
    std::string packed = text + std::string(text.size() % 2 == 0 ? 2 : 3, '\0');
    query.append(reinterpret_cast<const char16_t*>(packed.data()), packed.size() / 2);
    const Answer a = ask(query, 512);
    EXPECT_FALSE(a.result);
    EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The reported size stays 4 although the buffer holds the longer reply.
    EXPECT_EQ(a.size, 4u);
    EXPECT_NE(last_out_.find("CODE="), std::string::npos);

    // A command that changes the printer never passes, also behind a universal exit inside a
    // query's line, where the printer starts reading commands afresh.
    for (const std::string& set : {kUel + "@PJL DEFAULT COPIES=9\r\n" + kUel,
                                   kUel + "@PJL INFO ID " + kUel + "@PJL DEFAULT COPIES=9\r\n" + kUel}) {
        std::u16string change = u"GetPJL:";
        std::string packed_set = set + std::string(set.size() % 2 == 0 ? 2 : 3, '\0');
        change.append(reinterpret_cast<const char16_t*>(packed_set.data()), packed_set.size() / 2);
        ask(change, 512);
        // Every command the printer has seen so far is checked, so the second pass also covers the
        // first.
        for (const std::string& c : printer_sim::pjl_commands(printer_)) EXPECT_EQ(c.find("COPIES"), std::string::npos);
    }
}

TEST_F(BidiRequest, InstalledOptionsComeFromTheirOwnPort)
{
    const char name[] = "QX-M470";
    BYTE sys[32] = {};
    std::memcpy(sys, name, sizeof name);
    ASSERT_TRUE(LmSetInstalledOption(port_, "LM_SysName", sys, 32));
    // The stamp marks the cached options as fresh, so the requests below are answered from the
    // cache.
    LmStampInstalledOptions(port_);
    // A size of 0 is how a caller learns the length: the call fails but reports the 32 bytes
    // needed.
    Answer none = ask(u"LM_SysName", 0);
    EXPECT_EQ(none.error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(none.size, 32u);
    const Answer a = ask(u"LM_SysName", 32);
    EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_STREQ(last_out_.c_str(), "QX-M470");
    // Another port's printer has nothing decoded: its options are not this one's.
    LmPortContext* other = open(u"IP_127.0.0.1");
    ASSERT_NE(other, nullptr);
    const BYTE* bytes = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(LmInstalledOption(other, "LM_SysName", &bytes, &size));
    EXPECT_EQ(bytes, nullptr);
    // The lookup succeeds even with nothing decoded; for the tray list the size then carries a
    // marker instead of a length, so callers must not use it as one.
    ASSERT_TRUE(LmInstalledOption(other, "LM_InputTray", &bytes, &size));
    EXPECT_EQ(size, LM_INPUT_TRAY_UNDECODED);
}

// A stale answer brings the port's bindings up to date before the device is asked: a queue
// added on the port since is bound; a fresh one is served from the cache alone.
TEST_F(BidiRequest, StaleInstalledOptionsBindTheQueuesOfThePort)
{
    put_printer_on_port(u"Second Queue", u"USB003");
    LmPrinterBinding* own = port_->printers.bindings;
    struct Step {
        const char* name;
        DWORD advance;
        int bindings;
    };
    // Both passes stamp the options; only the second moves the clock far enough, 1001 ms, to make
    // them stale. The fresh pass must come first, as the queue stays bound once the stale one has
    // found it.
    for (const Step& step : {Step{"fresh", 0, 1}, Step{"stale", 1001, 2}}) {
        SCOPED_TRACE(step.name);
        LmStampInstalledOptions(port_);
        win32::test_clock_advance(step.advance);
        const Answer a = ask(u"LM_SysName", 32);
        EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(binding_count(), step.bindings);
    }
    EXPECT_STREQ(last_out_.c_str(), "QX-M470");  // the device was asked after the sync
    ASSERT_EQ(port_->printers.bindings, own);    // the port's own binding is kept, first
    EXPECT_EQ(own->flags & LM_BINDING_BIDI_OFF, 0u);
    EXPECT_EQ(std::u16string(own->next->printerName), u"Second Queue");
}

// One request and whether it must bring the bindings up to date; `what` becomes the test's name.
struct SyncCase {
    const char* what;
    const char16_t* name;
    bool syncs;
};
class RequestBindingSync : public BidiRequest, public ::testing::WithParamInterface<SyncCase> {};

// The refresh and the ToolBox requests that name a printer find it among bindings brought up
// to date first, so a queue added on the port since is bound; the others leave the bindings.
TEST_P(RequestBindingSync, QueuesAddedOnThePortAreBoundFirst)
{
    const SyncCase c = GetParam();
    put_printer_on_port(u"Second Queue", u"USB003");
    LmPrinterBinding* own = port_->printers.bindings;
    // Every value a request might read is filled, so the same body serves all the names.
    set_value("RefreshStatus", "PrinterDisplay");
    set_value("TBValue", kUel + "@PJL INFO ID\r\n" + kUel);
    set_value("TBValue2", kUel + "@PJL INFO ID\r\n" + kUel);
    set_value("ToolBoxUstatusRead", kUel + "@PJL INFO ID\r\n" + kUel);
    ask(c.name);
    // Fatal on purpose: with one binding too few, the `own->next` read below would be null.
    ASSERT_EQ(binding_count(), c.syncs ? 2 : 1);
    EXPECT_EQ(port_->printers.bindings, own);  // the port's own binding is kept, first
    if (c.syncs) EXPECT_EQ(std::u16string(own->next->printerName), u"Second Queue");
}

// The names are built from `what`, so each one must be unique and made of letters, digits or
// underscores only.
INSTANTIATE_TEST_SUITE_P(
    Names, RequestBindingSync,
    ::testing::Values(SyncCase{"Refresh", u"Refresh:Colour Laser", true},
                      SyncCase{"ToolBox", u"ToolBox:Colour Laser", true},
                      SyncCase{"ToolBox2", u"ToolBox2:Colour Laser", true},
                      SyncCase{"UstatusStart", u"ToolBoxUstatusStart:Colour Laser", true},
                      SyncCase{"UstatusStartSend", u"ToolBoxUstatusStart_Send:Colour Laser", true},
                      SyncCase{"UstatusStartMachineCheck", u"ToolBoxUstatusStart_MachineCheck:Colour Laser", true},
                      SyncCase{"UstatusReadWithoutExchange", u"ToolBoxUstatusRead:Colour Laser", true},
                      SyncCase{"UstatusEnd", u"ToolBoxUstatusEnd:Colour Laser", false},
                      SyncCase{"PjlQuery", u"GetPJL:", false},
                      SyncCase{"WakeUpOnUsb", u"Wake Up", false},
                      SyncCase{"StopPolling", u"Stop Polling", false},
                      SyncCase{"Suspend", u"Suspend", false}),
    [](const ::testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.what); });

// The spooler switched bidirectional support off for the printer since it was bound: the
// request still reaches the printer, but its results are not written to the manager.
TEST_F(BidiRequest, ToolBoxForAPrinterWhoseBidiWasSwitchedOffWritesNoResult)
{
    spooler::PrinterRecord printer = *spooler::store_find_printer(g_printer);
    // With no attributes left, the queue is no longer bidirectional in the store, while the
    // binding made in SetUp does not know it yet.
    printer.attributes = 0;
    spooler::store_put_printer(printer);
    set_value("TBValue", kUel + "@PJL INFO ID\r\n" + kUel);
    EXPECT_EQ(ask(u"ToolBox:Colour Laser").value, -19);  // the reply could not be written
    EXPECT_TRUE(printer_got("@PJL INFO ID"));
    // The request noticed the change and flagged the existing binding.
    EXPECT_NE(port_->printers.bindings->flags & LM_BINDING_BIDI_OFF, 0u);
    for (const auto& sent : manager_.sent) {
        EXPECT_NE(sent.first, "RWResult");
        EXPECT_NE(sent.first, "TBValue");
    }
}

// The installed options the installer and the driver ask for, as the simulated printer
// reports them in its device id.
TEST_F(BidiRequest, InstalledOptionsAreThePrintersOwn)
{
    struct Tray {
        bool manual;
        std::vector<LONG> words;  // count, then eight words per tray
    };
    // Expected words. The manual-feed tray is a count of 1 followed by its eight words, in which
    // both paper dimensions are -1; without it the list is the single word 0.
    const Tray trays[] = {{true, {1, 1, 3, 1, 0, 10000, -1, -1, 3}}, {false, {0}}};
    for (const Tray& t : trays) {
        SCOPED_TRACE(t.manual ? "manual-feed tray" : "no tray");
        std::vector<std::uint8_t> record(60, 0);
        record[3] = 0x05;
        record[13] = 4;  // 4 x 32 MB
        // This byte is the only difference between the two passes.
        if (t.manual) record[30] = 0x50;
        printer_sim::set_status_field(printer_, printer_sim::status_field_from_record(record));
        win32::test_clock_advance(1001);  // the cached answer is stale: the device is asked again
        struct Case {
            const char16_t* name;
            std::string bytes;
        };
        // Writes each number with its low byte first in `width` bytes: 131072 in four is 00 00 02
        // 00. Going through DWORD makes the shifts of -1 give FF in every byte.
        auto le = [](const std::vector<LONG>& words, std::size_t width) {
            std::string out;
            for (LONG w : words)
                for (std::size_t i = 0; i < width; ++i) out += static_cast<char>((static_cast<DWORD>(w) >> (8 * i)) & 0xFF);
            return out;
        };
        const Case cases[] = {
            {u"LM_SysName", std::string("QX-M470") + std::string(25, '\0')},
            {u"LM_MemorySizeInMByte", le({128}, 4)},
            {u"LM_MemorySizeInKByte", le({131072}, 4)},
            {u"LM_HardDisk", le({0}, 2)},
            {u"LM_RamDisk", le({0}, 2)},
            {u"LM_DuplexModule", le({0}, 2)},
            {u"LM_Finisher", le({0}, 2)},
            {u"LM_InputTray", le(t.words, 4)},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(win32::wide_to_utf8(c.name));
            // The size query comes first, as a real caller would do it, and must agree with the
            // bytes then delivered.
            const Answer size = ask(c.name, 0);
            EXPECT_FALSE(size.result);
            EXPECT_EQ(size.error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
            EXPECT_EQ(size.size, c.bytes.size());
            const Answer a = ask(c.name, 512);
            EXPECT_FALSE(a.result);
            EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            // Only the answer's own length is compared; the rest of the 512 bytes is not part of
            // it.
            EXPECT_EQ(last_out_.substr(0, c.bytes.size()), c.bytes);
        }
    }
    // A printer that stops answering: -1.
    printer_sim::set_silent(printer_, true);
    // Without the advance, the cached memory size would still be fresh and hide the silent
    // printer.
    win32::test_clock_advance(1001);
    EXPECT_EQ(ask(u"LM_MemorySizeInMByte", 4).value, -1);
    printer_sim::set_silent(printer_, false);
}

TEST_F(BidiRequest, ServiceTagQueryReachesThePrinter)
{
    const Answer a = ask(u"LM_ServiceTag", 8);
    EXPECT_EQ(a.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(printer_got("@PJL INFO SERVICETAG"));
    // This printer does not answer it: an empty text and the printer-state code.
    EXPECT_EQ(last_out_[0], '\0');
    // The status is a separate request that tells how the preceding service tag query went.
    EXPECT_EQ(ask(u"LM_ServiceTagStatus").value, static_cast<LONG>(ERROR_INVALID_PRINTER_STATE));
    ask(u"LM_DisplayLang", 4);
    EXPECT_TRUE(printer_got("@PJL DINQUIRE LANG"));
}

}  // namespace
