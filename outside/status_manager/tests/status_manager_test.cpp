// The status manager: values and sizes, wide reads, manager-owned values, notifications,
// requests routed to the provider, across processes, and the HKLM writer's limits.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "outside/status_manager/status_manager.h"
#include "outside/status_manager/value_store.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/winspool.h"
#include "platform/spooler/printer_store.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"
#include "platform/win32/sync.h"

namespace {

// Gives each test a state directory of its own with one printer and two handles on it, a provider
// and a status window. Both are opened in this process, and each has its own watcher thread, so
// requests and notifications take the same way through files as between processes.
class StatusManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = win32::create_temporary_directory("status_manager");
        win32::set_state_directory(dir_);
        spooler::PrinterRecord printer;
        printer.name = u"Colour Laser";
        printer.port = u"USB001";
        spooler::store_put_printer(printer);
        ASSERT_EQ(OpenManagerExA("Colour Laser", "\\\\.\\wjlmon", SM_MODE_PROVIDER, &provider_), SM_OK);
        ASSERT_EQ(OpenManagerExW(u"Colour Laser", nullptr, SM_MODE_STATUS_WINDOW, &client_), SM_OK);
    }
    void TearDown() override
    {
        // The router's context is a local of the test that just ended, so it is taken out first. A
        // test that closed the provider itself leaves a null handle, for which CloseManager
        // returns SM_ERROR without further effect.
        StatusManagerSetRouter(nullptr, nullptr);
        CloseManager(client_);
        CloseManager(provider_);
        win32::set_state_directory("");
        win32::remove_directory_tree(dir_);
    }

    // Runs the peer program and gives its standard output.
    std::string run_peer(const std::string& arguments)
    {
        // The peer is a separate process that meets the test in the state directory. The printer
        // name is quoted for the shell because of its space; PACKAGE_BIN_DIR must be set.
        const std::string command = std::string(std::getenv("PACKAGE_BIN_DIR")) + "/status_manager_peer " + dir_ +
                                    " 'Colour Laser' " + arguments;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return "popen failed";
        std::string out;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        const int status = pclose(pipe);
        // pclose gives the raw wait status: a peer that exits with 5 shows as "exit 1280: ", 5
        // times 256. A failed run therefore matches none of the expected outputs.
        return status == 0 ? out : "exit " + std::to_string(status) + ": " + out;
    }

    std::string dir_;
    HANDLE provider_ = nullptr;
    HANDLE client_ = nullptr;
};

// What the router saw. The router runs on the manager's watcher thread, which the other
// process's reply orders only outside this process: the lock orders it for the test.
struct RouterLog {
    std::mutex lock;
    std::vector<std::u16string> values;
    void clear()
    {
        std::lock_guard<std::mutex> guard(lock);
        values.clear();
    }
    std::vector<std::u16string> taken()
    {
        std::lock_guard<std::mutex> guard(lock);
        return values;
    }
};

// Logs each request as value name, data and printer joined by bars, then answers 0 for names that
// begin with "Refresh:" and -38 for the rest, so a test can tell from the answer which kind of
// prefix a request got. The data is read as two-byte characters: a single byte gives 1 / 2 = 0
// characters and an empty middle part.
LONG answer_refresh(void* context, LPCWSTR printer, LPCWSTR value_name, const BYTE* data, DWORD size)
{
    auto* log = static_cast<RouterLog*>(context);
    std::lock_guard<std::mutex> guard(log->lock);
    log->values.push_back(std::u16string(value_name) + u"|" +
                    std::u16string(reinterpret_cast<const char16_t*>(data), size / 2) + u"|" + printer);
    return std::u16string(value_name).rfind(u"Refresh:", 0) == 0 ? 0 : -38;
}

LONG answer_wake_up(void*, LPCWSTR, LPCWSTR, const BYTE*, DWORD) { return 0; }

}  // namespace

// The A call reports a missing or short buffer as SM_MORE_DATA, the W call as SM_BUFFER_TOO_SMALL.
// The usual sequence is a call without a buffer for the size, here 12, then one with room for it.
TEST_F(StatusManager, ValuesComeBackWithTheSizeProtocol)
{
    const BYTE status[12] = {0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(UpdatePrinterStatusA(provider_, "PrinterStatus", status, sizeof status), SM_OK);
    DWORD needed = 0;
    EXPECT_EQ(GetPrinterStatusA(client_, "PrinterStatus", nullptr, 0, &needed), SM_MORE_DATA);
    EXPECT_EQ(needed, 12u);
    BYTE small[4];
    // Names match whatever their case: the value was written as "PrinterStatus".
    EXPECT_EQ(GetPrinterStatusA(client_, "printerstatus", small, sizeof small, &needed), SM_MORE_DATA);
    EXPECT_EQ(GetPrinterStatusW(client_, u"PrinterStatus", small, sizeof small, &needed), SM_BUFFER_TOO_SMALL);
    BYTE read[12] = {};
    ASSERT_EQ(GetPrinterStatusA(client_, "PrinterStatus", read, sizeof read, &needed), SM_OK);
    EXPECT_EQ(std::memcmp(read, status, 12), 0);
    EXPECT_EQ(GetPrinterStatusA(client_, "NeverWritten", read, sizeof read, &needed), SM_ERROR);
}

TEST_F(StatusManager, WideReadWidensTheJobInformationTexts)
{
    // The narrow record is 292 bytes: 256 of document name, 32 of user name from byte 256, and a
    // 4-byte job number at 288. Widening doubles the two texts and leaves the number alone: 512 +
    // 64 + 4 = 580, which moves the user to byte 512 and the number to 576.
    std::vector<BYTE> info(292, 0);
    std::memcpy(info.data(), "Report.pdf", 10);
    std::memcpy(info.data() + 256, "alice", 5);
    info[288] = 42;
    ASSERT_EQ(UpdatePrinterStatusA(provider_, "SendingJobInfo", info.data(), 292), SM_OK);
    DWORD needed = 0;
    EXPECT_EQ(GetPrinterStatusW(client_, u"SendingJobInfo", nullptr, 0, &needed), SM_BUFFER_TOO_SMALL);
    ASSERT_EQ(needed, 580u);
    std::vector<BYTE> wide(580);
    ASSERT_EQ(GetPrinterStatusW(client_, u"SendingJobInfo", wide.data(), 580, &needed), SM_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.data())), u"Report.pdf");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.data() + 512)), u"alice");
    EXPECT_EQ(wide[576], 42);
    EXPECT_EQ(GetPrinterStatusA(client_, "SendingJobInfo", nullptr, 0, &needed), SM_MORE_DATA);
    EXPECT_EQ(needed, 292u);
}

TEST_F(StatusManager, WideReadsOfTextRecordsAndOfBinaryValues)
{
    struct Case {
        const char* name;
        std::string written;
        DWORD wide_size;
    };
    // Text records double: 12 + 52 = 64 bytes become 128, and 9 + 23 = 32 become 64. The binary
    // status keeps its 12 bytes, since widening would spoil its numbers.
    const Case cases[] = {
        {"PrinterModel", std::string("Colour Laser") + std::string(52, '\0'), 128},
        {"PrinterManufacturer", std::string("SIMULATED") + std::string(23, '\0'), 64},
        {"PrinterStatus", std::string(12, '\x11'), 12},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(UpdatePrinterStatusA(provider_, c.name, reinterpret_cast<const BYTE*>(c.written.data()),
                                       static_cast<DWORD>(c.written.size())),
                  SM_OK);
        std::vector<BYTE> wide(256);
        DWORD needed = 0;
        const std::u16string name(c.name, c.name + std::strlen(c.name));
        ASSERT_EQ(GetPrinterStatusW(client_, name.c_str(), wide.data(), 256, &needed), SM_OK) << c.name;
        EXPECT_EQ(needed, c.wide_size) << c.name;
        // A changed size marks the text records. They are compared up to the first zero, which
        // ends the text in the padded field.
        if (c.wide_size != c.written.size()) {
            const std::u16string text(reinterpret_cast<const char16_t*>(wide.data()));
            EXPECT_EQ(text, std::u16string(c.written.begin(), c.written.begin() + c.written.find('\0')));
        }
    }
}

TEST_F(StatusManager, TheManagerProvidesPortPrinterNameAndTerminate)
{
    // A port record is 516 bytes with its text from byte 4 on; the printer name's text starts at
    // byte 0 of 520. The test writes neither value: the port comes from the printer record that
    // SetUp stored.
    std::vector<BYTE> port(516);
    DWORD needed = 0;
    ASSERT_EQ(GetPrinterStatusA(client_, "Port", port.data(), 516, &needed), SM_OK);
    EXPECT_EQ(needed, 516u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(port.data() + 4)), u"USB001");
    std::vector<BYTE> name(520);
    ASSERT_EQ(GetPrinterStatusA(client_, "PrinterName", name.data(), 520, &needed), SM_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name.data())), u"Colour Laser");
    // Starts as 7 so that the 0 below proves the read filled it in.
    DWORD terminate = 7;
    ASSERT_EQ(GetPrinterStatusA(provider_, "TerminateManager", reinterpret_cast<LPBYTE>(&terminate), 4, &needed), SM_OK);
    EXPECT_EQ(terminate, 0u);
    EXPECT_EQ(UpdatePrinterStatusA(provider_, "Port", port.data(), 516), SM_ERROR);
}

TEST_F(StatusManager, OneNotificationPerChangedValue)
{
    // Auto-reset events: a wait that succeeds uses the signal up, so the same event can later show
    // that no further notification came.
    HANDLE status_changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE toner_changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HANDLE events[2] = {status_changed, toner_changed};
    DWORD cookie = 0;
    ASSERT_EQ(SetNotificationEventExA(client_, 2, "CurrentStatus;TonerRemain", events, &cookie), SM_OK);
    const BYTE toner[4] = {50, 60, 70, 80};
    ASSERT_EQ(UpdatePrinterStatusA(provider_, "TonerRemain", toner, 4), SM_OK);
    EXPECT_EQ(WaitForSingleObject(toner_changed, 5000), WAIT_OBJECT_0);
    // Waiting on the toner event first gives the watcher time to act; a zero wait then shows that
    // the other name was not signalled along with it.
    EXPECT_EQ(WaitForSingleObject(status_changed, 0), WAIT_TIMEOUT);
    ASSERT_EQ(KillNotificationEvent(client_, cookie), SM_OK);
    ASSERT_EQ(UpdatePrinterStatusA(provider_, "TonerRemain", toner, 4), SM_OK);
    // A notification that stays away can be shown only by waiting, here for 200 ms. The second
    // kill fails because the first one removed the cookie.
    EXPECT_EQ(WaitForSingleObject(toner_changed, 200), WAIT_TIMEOUT);
    EXPECT_EQ(KillNotificationEvent(client_, cookie), SM_ERROR);
    CloseHandle(status_changed);
    CloseHandle(toner_changed);
}

TEST_F(StatusManager, ValueWrittenInAnotherProcessIsReadAndNotified)
{
    HANDLE changed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    DWORD cookie = 0;
    ASSERT_EQ(SetNotificationEventA(client_, "RWResult", changed, &cookie), SM_OK);
    EXPECT_EQ(run_peer("write RWResult done"), "");
    EXPECT_EQ(WaitForSingleObject(changed, 5000), WAIT_OBJECT_0);
    char text[16] = {};
    DWORD needed = 0;
    ASSERT_EQ(GetPrinterStatusA(client_, "RWResult", reinterpret_cast<LPBYTE>(text), sizeof text, &needed), SM_OK);
    EXPECT_EQ(std::string(text, needed), "done");
    CloseHandle(changed);
}

TEST_F(StatusManager, RequestOfAnotherProcessReachesTheMonitorUnderItsPrefix)
{
    RouterLog log;
    // The router is set in this process; the peer's request travels as a file to the provider's
    // watcher here, and the answer travels back to the peer, which prints it.
    StatusManagerSetRouter(answer_refresh, &log);
    EXPECT_EQ(run_peer("request RefreshStatus 'CurrentStatus;TonerRemain'"), "0\n");
    // The trailing 8 is the open mode: TBValue2 is accepted from the setting utility's mode, while
    // the peer's default is 3.
    EXPECT_EQ(run_peer("request TBValue2 x 8"), "-38\n");
    const std::vector<std::u16string> seen = log.taken();
    ASSERT_EQ(seen.size(), 2u);
    // The request bytes arrive as the client wrote them (8-bit here, two to a character).
    EXPECT_EQ(seen[0].rfind(u"Refresh:Colour Laser|", 0), 0u);
    EXPECT_EQ(seen[1].rfind(u"ToolBox2:Colour Laser|", 0), 0u);
}

// The one-shot ToolBox requests reach the printer as the client wrote them: only from the
// setting utility's mode, for someone who may administer the printer.
TEST_F(StatusManager, ToolBoxRequestsOnlyFromTheSettingUtilityOfAnAdministrator)
{
    RouterLog log;
    StatusManagerSetRouter(answer_refresh, &log);
    HANDLE utility = nullptr;
    ASSERT_EQ(OpenManagerExW(u"Colour Laser", nullptr, SM_MODE_SETTING_UTILITY, &utility), SM_OK);
    struct Case {
        const char* name;
        bool from_utility;
        bool administrator;
        int answer;  // -38 is the router's answer: the request reached the monitor
    };
    const Case cases[] = {
        {"ToolBox", true, true, -38},       {"TBValue2", true, true, -38},    {"ToolBox", true, false, SM_ERROR},
        {"TBValue2", true, false, SM_ERROR}, {"ToolBox", false, true, SM_ERROR}, {"tbvalue2", false, true, SM_ERROR},
        {"RefreshStatus", false, false, 0},  // other requests stay open to every client
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.from_utility ? " utility" : " window") + (c.administrator ? " admin" : ""));
        spooler::set_user_is_administrator(c.administrator);
        log.clear();
        EXPECT_EQ(SetPrinterStatusDirectA(c.from_utility ? utility : client_, c.name, reinterpret_cast<const BYTE*>("x"), 1),
                  c.answer);
        // Counting the log tells a refusal by the manager, which leaves no entry, from an error
        // that the monitor returned.
        EXPECT_EQ(log.taken().size(), c.answer == SM_ERROR ? 0u : 1u);
    }
    // Put back by hand: the flag is no part of the fixture, and TearDown leaves it as it is.
    spooler::set_user_is_administrator(true);
    CloseManager(utility);
}

TEST_F(StatusManager, PendingRequestIsSignalledThenCollected)
{
    RouterLog log;
    StatusManagerSetRouter(answer_refresh, &log);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD cookie = 0;
    const std::u16string names = u"CurrentStatus";
    ASSERT_EQ(SetReqPrinterStatusEventW(client_, u"RefreshStatus", reinterpret_cast<const BYTE*>(names.data()),
                                        static_cast<DWORD>(names.size() * 2), done, &cookie),
              SM_OK);
    ASSERT_EQ(WaitForSingleObject(done, 5000), WAIT_OBJECT_0);
    LONG result = 99;
    EXPECT_EQ(ResSetPrinterStatus(client_, cookie, &result), SM_OK);
    EXPECT_EQ(result, 0);
    // The wide text reaches the monitor as ANSI with its terminator, two bytes to a character here.
    EXPECT_EQ(log.taken().at(0).rfind(u"Refresh:Colour Laser|", 0), 0u);
    // Collecting the answer ends the request, so its cookie works once. An unknown request name,
    // below, is refused when it is sent.
    EXPECT_EQ(ResSetPrinterStatus(client_, cookie, &result), SM_ERROR);
    EXPECT_EQ(SetReqPrinterStatusEventW(client_, u"NoSuchRequest", nullptr, 0, done, &cookie), SM_ERROR);
    CloseHandle(done);
}

// What the monitor found in a stored request value while its call lasted.
struct StoredLog {
    HANDLE provider = nullptr;
    const char* stored_as = nullptr;
    std::string seen;
    unsigned mode = 0;
    const char* reply = nullptr;  // written by the "monitor" into the same value
};

// Stands in for the monitor: while the request is being served it reads the stored value back
// through the provider handle, notes the file's permission bits, and writes its reply over the
// value if it has one. The test compares the log after the call, when the value itself may be
// gone.
LONG read_stored(void* context, LPCWSTR, LPCWSTR, const BYTE*, DWORD)
{
    auto* log = static_cast<StoredLog*>(context);
    DWORD needed = 0;
    GetPrinterStatusA(log->provider, log->stored_as, nullptr, 0, &needed);
    log->seen.assign(needed, '\0');
    if (needed != 0) GetPrinterStatusA(log->provider, log->stored_as, reinterpret_cast<LPBYTE>(log->seen.data()), needed, &needed);
    struct stat st {};
    const std::string file = status_manager::values_directory("Colour Laser") + "/" + status_manager::value_file_name(log->stored_as);
    log->mode = ::stat(file.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
    if (log->reply != nullptr)
        UpdatePrinterStatusA(log->provider, log->stored_as, reinterpret_cast<const BYTE*>(log->reply),
                             static_cast<DWORD>(std::strlen(log->reply)));
    return 0;
}

// The monitor reads a request's bytes from a value of the manager: stored (owner-only) for
// the length of its call, as ANSI when they came as wide text, and gone once delivered,
// unless the monitor answered through the same value.
TEST_F(StatusManager, RequestValuesAreStoredForTheMonitorWhileItsCallLasts)
{
    HANDLE utility = nullptr;
    ASSERT_EQ(OpenManagerExW(u"Colour Laser", nullptr, SM_MODE_SETTING_UTILITY, &utility), SM_OK);
    spooler::set_user_is_administrator(true);
    struct Case {
        const char* request;
        bool wide;
        std::u16string wide_data;
        std::string narrow_data;
        const char* stored_as;
        std::string stored;
        const char* reply;
        const char* left;  // the value after the call, null for none
    };
    // Wide requests are stored as ANSI with one terminator. The first is 30 characters plus its
    // own zero and stays at 31 bytes; "CurrentStatus" has 13 and gets one added, giving 14; the
    // accented letter of the third becomes the single byte E9, so 5 letters and the zero make 6.
    // Narrow requests are stored byte for byte. "ToolBox" is kept under another name, "TBValue",
    // while the others keep theirs.
    const Case cases[] = {
        {"RefreshStatus", true, std::u16string(u"PrinterExtStatus;CurrentStatus\0", 31), "", "RefreshStatus",
         std::string("PrinterExtStatus;CurrentStatus\0", 31), nullptr, nullptr},
        {"RefreshStatus", true, u"CurrentStatus", "", "RefreshStatus", std::string("CurrentStatus\0", 14), nullptr, nullptr},
        {"ToolBoxUstatusRead", true, u"L\u00e9ger", "", "ToolBoxUstatusRead", std::string("L\xe9ger\0", 6), nullptr, nullptr},
        {"ToolBox", false, u"", "@PJL INFO ID\r\n", "TBValue", "@PJL INFO ID\r\n", nullptr, nullptr},
        {"TBValue2", false, u"", "@PJL SET X=1", "TBValue2", "@PJL SET X=1", nullptr, nullptr},
        {"ToolBox", false, u"", "@PJL INFO ID\r\n", "TBValue", "@PJL INFO ID\r\n", "the reply", "the reply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.request) + (c.reply ? " with a reply" : ""));
        StoredLog log{provider_, c.stored_as, "", 0, c.reply};
        StatusManagerSetRouter(read_stored, &log);
        const std::u16string request = std::u16string(c.request, c.request + std::strlen(c.request));
        const int result =
            c.wide ? SetPrinterStatusDirectW(utility, request.c_str(), reinterpret_cast<const BYTE*>(c.wide_data.data()),
                                             static_cast<DWORD>(c.wide_data.size() * 2))
                   : SetPrinterStatusDirectA(utility, c.request, reinterpret_cast<const BYTE*>(c.narrow_data.data()),
                                             static_cast<DWORD>(c.narrow_data.size()));
        EXPECT_EQ(result, 0);
        EXPECT_EQ(log.seen, c.stored);
        EXPECT_EQ(log.mode, 0600u);
        char left[64] = {};
        DWORD needed = 0;
        // Read through the other handle after the call: a delivered request leaves no value, but a
        // reply written during the call stays, although it went into the same value.
        const int read = GetPrinterStatusA(client_, c.stored_as, reinterpret_cast<LPBYTE>(left), sizeof left, &needed);
        if (c.left == nullptr) {
            EXPECT_EQ(read, SM_ERROR);
        } else {
            EXPECT_EQ(read, SM_OK);
            EXPECT_EQ(std::string(left, needed), c.left);
        }
    }
    CloseManager(utility);
}

// Reads a whole value in two calls, size first. Failure gives the text "missing" instead of
// stopping the test; its first four letters, read by word_at, match none of the small numbers
// expected here.
std::string value_of(HANDLE manager, const char* name)
{
    DWORD needed = 0;
    if (GetPrinterStatusA(manager, name, nullptr, 0, &needed) != SM_MORE_DATA) return "missing";
    std::string bytes(needed, '\0');
    GetPrinterStatusA(manager, name, reinterpret_cast<LPBYTE>(bytes.data()), needed, &needed);
    return bytes;
}

DWORD word_at(const std::string& bytes, std::size_t offset)
{
    // Returned when the record is too short, so a cut value fails a comparison instead of passing
    // as 0. The copy allows offsets that are not aligned.
    DWORD value = 0xDEADBEEF;
    if (bytes.size() >= offset + 4) std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Reads two-byte characters, low byte first, up to a zero or the end of the bytes.
std::u16string wide_at(const std::string& bytes, std::size_t offset)
{
    std::u16string text;
    for (std::size_t at = offset; at + 1 < bytes.size(); at += 2) {
        // Goes through unsigned char, since a plain char above 0x7F may be negative and would fill
        // the upper byte with ones.
        const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
        if (c == 0) break;
        text += c;
    }
    return text;
}

// The values the manager makes itself follow their sources, the spooler's jobs and printer,
// the monitor's status values, the provider and a standing "Wake Up", and are notified when
// their bytes change.
TEST_F(StatusManager, TheManagersOwnValuesFollowTheirSources)
{
    HANDLE events[3] = {CreateEventW(nullptr, FALSE, FALSE, nullptr), CreateEventW(nullptr, FALSE, FALSE, nullptr),
                        CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    DWORD cookie = 0;
    ASSERT_EQ(SetNotificationEventExA(client_, 3, "CurrentStatus;SpoolerQueue;PrinterQueue", events, &cookie), SM_OK);
    // With no job and no status written these records are zero but already have their shape: 24
    // bytes are six 4-byte words, a queue is its count alone, and 584 is a 580-byte job record
    // with a page count after it.
    EXPECT_EQ(value_of(client_, "CurrentStatus"), std::string(24, '\0'));
    EXPECT_EQ(value_of(client_, "SpoolerQueue"), std::string(4, '\0'));
    EXPECT_EQ(value_of(client_, "PrinterQueue"), std::string(4, '\0'));
    EXPECT_EQ(value_of(client_, "PrintingJobInfo"), std::string(584, '\0'));
    EXPECT_EQ(word_at(value_of(client_, "UserAuthority"), 0), 1u);
    EXPECT_EQ(word_at(value_of(client_, "DualLM"), 0), 0u);
    EXPECT_EQ(word_at(value_of(client_, "SpoolerStatus"), 0), 0x8u);
    EXPECT_EQ(value_of(client_, "PortEx"), value_of(client_, "Port"));
    EXPECT_EQ(wide_at(value_of(client_, "PortEx"), 4), u"USB001");

    // The monitor's status: words 1 to 3 and the port bit of word 4; its activity bit.
    const DWORD printer_status[3] = {0x1400, 52, 7};
    ASSERT_EQ(UpdatePrinterStatusA(provider_, "PrinterStatus", reinterpret_cast<const BYTE*>(printer_status), 12), SM_OK);
    const DWORD ext = 0x11;
    ASSERT_EQ(UpdatePrinterStatusA(provider_, "PrinterExtStatus", reinterpret_cast<const BYTE*>(&ext), 4), SM_OK);
    EXPECT_EQ(WaitForSingleObject(events[0], 5000), WAIT_OBJECT_0);
    std::string status = value_of(client_, "CurrentStatus");
    EXPECT_EQ(std::memcmp(status.data(), printer_status, 12), 0);
    EXPECT_EQ(word_at(status, 12), 0x8u);
    EXPECT_EQ(word_at(value_of(client_, "LMStatus"), 0), 1u);

    // A job of the user waits in the spooler, then goes to the printer.
    spooler::JobRecord job;
    job.printer = u"Colour Laser";
    job.document = u"Quarterly report";
    job.user = u"alice";
    const DWORD id = spooler::store_add_job(job);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(events[1], 5000), WAIT_OBJECT_0);
    std::string waiting = value_of(client_, "SpoolerQueue");
    // A queue is a 4-byte count followed by a 580-byte wide record for the job, so its fields lie
    // 4 further on than in the record itself: user at 4 + 512 = 516, number at 4 + 576 = 580.
    ASSERT_EQ(waiting.size(), 4u + 580u);
    EXPECT_EQ(word_at(waiting, 0), 1u);
    EXPECT_EQ(wide_at(waiting, 4), u"Quarterly report");
    EXPECT_EQ(wide_at(waiting, 4 + 512), u"alice");
    EXPECT_EQ(word_at(waiting, 4 + 576), id);
    // Word 4 is put together from several sources: 0x8 stays from the port, 0x2 is there while a
    // job waits and goes once it prints, and 0x1 joins when the queue is paused further down. Here
    // 0x8 | 0x2 gives 0xA.
    EXPECT_EQ(word_at(value_of(client_, "CurrentStatus"), 12), 0x8u | 0x2u);

    ASSERT_TRUE(spooler::store_update_job(u"Colour Laser", id, [](spooler::JobRecord& j) {
        // Printing decides where the job is listed, even with the paused bit set: it leaves
        // SpoolerQueue and shows up in PrinterQueue.
        j.status = JOB_STATUS_PRINTING | JOB_STATUS_PAUSED;
        j.pages_printed = 2;
        return true;
    }));
    EXPECT_EQ(WaitForSingleObject(events[2], 5000), WAIT_OBJECT_0);
    const std::string printing = value_of(client_, "PrinterQueue");
    ASSERT_EQ(printing.size(), 4u + 580u);
    EXPECT_EQ(wide_at(printing, 4 + 512), u"alice");
    EXPECT_EQ(value_of(client_, "SpoolerQueue"), std::string(4, '\0'));
    const std::string info = value_of(client_, "PrintingJobInfo");
    EXPECT_EQ(wide_at(info, 0), u"Quarterly report");
    EXPECT_EQ(word_at(info, 576), id);
    EXPECT_EQ(word_at(info, 580), 2u);
    status = value_of(client_, "CurrentStatus");
    EXPECT_EQ(word_at(status, 12), 0x8u);
    EXPECT_EQ(word_at(status, 20), 0x2u);
    // The monitor's 4-byte write only asks for the list again.
    const DWORD none = 0;
    ASSERT_EQ(UpdatePrinterStatusA(provider_, "PrinterQueue", reinterpret_cast<const BYTE*>(&none), 4), SM_OK);
    EXPECT_EQ(value_of(client_, "PrinterQueue"), printing);

    // The queue paused.
    spooler::PrinterRecord printer = *spooler::store_find_printer(u"Colour Laser");
    printer.status |= PRINTER_STATUS_PAUSED;
    ASSERT_TRUE(spooler::store_put_printer(printer));
    EXPECT_EQ(WaitForSingleObject(events[0], 5000), WAIT_OBJECT_0);
    EXPECT_EQ(word_at(value_of(client_, "CurrentStatus"), 12), 0x8u | 0x1u);

    ASSERT_TRUE(spooler::store_update_job(u"Colour Laser", id, [](spooler::JobRecord& j) {
        j.status = JOB_STATUS_PRINTED;
        return true;
    }));
    EXPECT_EQ(WaitForSingleObject(events[2], 5000), WAIT_OBJECT_0);
    EXPECT_EQ(value_of(client_, "PrinterQueue"), std::string(4, '\0'));

    // A "Wake Up" the monitor took stands until polling stops.
    RouterLog log;
    StatusManagerSetRouter(answer_wake_up, &log);
    EXPECT_EQ(SetPrinterStatusDirectA(client_, "Wake Up", nullptr, 0), 0);
    EXPECT_EQ(word_at(value_of(client_, "CompulsivePolling"), 0), 1u);
    EXPECT_EQ(SetPrinterStatusDirectA(client_, "Stop Polling", nullptr, 0), 0);
    EXPECT_EQ(word_at(value_of(client_, "CompulsivePolling"), 0), 0u);

    CloseManager(provider_);
    // Nulled so that TearDown does not close the handle twice. The lock is free once CloseManager
    // returns, so the status can be read without a wait.
    provider_ = nullptr;
    EXPECT_EQ(word_at(value_of(client_, "SpoolerStatus"), 0), 0u);
    for (HANDLE event : events) CloseHandle(event);
}

// A provider answers with one LONG; an answer file of any other size is damaged, and the
// request it answers failed rather than succeeded with whatever bytes it holds.
TEST_F(StatusManager, AnAnswerThatIsNotOneLongFailsItsRequest)
{
    CloseManager(provider_);
    provider_ = nullptr;
    // This test is the provider: it holds the printer's provider lock and answers by hand.
    const std::string printer_dir = status_manager::printer_directory("Colour Laser");
    const int provider_lock = ::open((printer_dir + "/provider.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(provider_lock, 0);
    // A lock held on a plain descriptor is enough to make a provider present, even within the same
    // process. With no session watching the requests directory, the request file stays there for
    // the test to pick up.
    ASSERT_EQ(::flock(provider_lock, LOCK_EX | LOCK_NB), 0);
    const LONG busy = SM_BUSY;
    // The two wrong sizes that hold bytes are filled with zeros: read as a LONG they could pass
    // for 0, which is SM_OK, so a missing size check would show as success. The 4-byte answer is
    // the one taken as it stands.
    const struct {
        const char* what;
        std::string answer;
        LONG result;
    } cases[] = {
        {"one LONG", std::string(reinterpret_cast<const char*>(&busy), 4), SM_BUSY},
        {"cut short", std::string(2, '\0'), SM_ERROR},
        {"too long", std::string(8, '\0'), SM_ERROR},
        {"empty", std::string(), SM_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        DWORD cookie = 0;
        ASSERT_EQ(SetReqPrinterStatusEventW(client_, u"RefreshStatus", nullptr, 0, done, &cookie), SM_OK);
        const std::string requests = status_manager::requests_directory("Colour Laser");
        DIR* listing = ::opendir(requests.c_str());
        ASSERT_NE(listing, nullptr);
        std::string request;
        // Each round removes its request again, so the listing holds the current one alone.
        while (const dirent* entry = ::readdir(listing))
            if (entry->d_name[0] != '.')
                request = entry->d_name;
        ::closedir(listing);
        ASSERT_FALSE(request.empty());
        ::unlink((requests + "/" + request).c_str());
        // The answer carries the request's file name, which ties it to that request, and must
        // arrive by rename, as the answers watch reacts to IN_MOVED_TO alone.
        ASSERT_TRUE(status_manager::write_file_atomically(
            status_manager::answers_directory("Colour Laser") + "/" + request, c.answer));
        ASSERT_EQ(WaitForSingleObject(done, 5000), WAIT_OBJECT_0);
        LONG result = 99;
        EXPECT_EQ(ResSetPrinterStatus(client_, cookie, &result), SM_OK);
        EXPECT_EQ(result, c.result);
        CloseHandle(done);
    }
    ::close(provider_lock);
}

TEST_F(StatusManager, RequestsWithoutAProviderAndSecondProvidersAreRefused)
{
    HANDLE second = nullptr;
    EXPECT_EQ(OpenManagerExA("Colour Laser", "\\\\.\\wjlmon", SM_MODE_PROVIDER, &second), SM_BUSY);
    CloseManager(provider_);
    provider_ = nullptr;
    // Neither provider.lock nor spooler.lock is held now, so there is nobody to send the request
    // to.
    EXPECT_EQ(SetPrinterStatusDirectA(client_, "RefreshStatus", nullptr, 0), SM_ERROR);
}

TEST_F(StatusManager, MachineValuesOnlyBelowTheStatusMonitorKey)
{
    const DWORD value = 5;
    const auto* data = reinterpret_cast<const BYTE*>(&value);
    EXPECT_EQ(RegSetValueHKLM("SOFTWARE\\QUARN_P2\\Status Monitor\\Printers", "ConnectTime", 4, data, 4), SM_OK);
    // The key itself is allowed as well as what lies below it, and letter case does not matter.
    EXPECT_EQ(RegSetValueHKLM("software\\quarn_p2\\status monitor", "Other", 4, data, 4), SM_OK);
    // In turn: another branch, a sibling key that merely starts with the same letters, a path that
    // climbs out with "..", and a parent of the permitted key.
    const char* refused[] = {"SYSTEM\\CurrentControlSet\\Services", "SOFTWARE\\QUARN_P2\\Status MonitorX",
                             "SOFTWARE\\QUARN_P2\\Status Monitor\\..\\..\\Evil", "SOFTWARE"};
    for (const char* key : refused) EXPECT_EQ(RegSetValueHKLM(key, "x", 4, data, 4), SM_ERROR) << key;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QUARN_P2\\Status Monitor\\Printers", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD read = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(key, u"ConnectTime", nullptr, nullptr, reinterpret_cast<LPBYTE>(&read), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(read, 5u);
    RegCloseKey(key);
}
