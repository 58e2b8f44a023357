// Fuzzes the status manager's store as other processes leave it: a value file read back
// through the plain and the wide reads, a request file handed to the provider's router (its
// bytes stored as the value the monitor reads while the router runs, and gone after), and
// an answer file taken for a waiting request. The last two bytes choose which and the value.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "outside/status_manager/session.h"
#include "outside/status_manager/value_store.h"
#include "platform/win32/wide_string.h"

namespace {

// The values whose wide reads widen text fields, and one that reads as written.
const char* const kValueNames[] = {"SendingJobInfo", "PrinterManufacturer", "PrinterModel", "ServiceTag",
                                   "StatusCode"};

constexpr char kRequestFile[] = "fuzz-request";
constexpr LONG kRouterAnswer = 7;

// The values a request's bytes are stored in while the monitor's call lasts.
const char* const kStoredRequestValues[] = {"RefreshStatus", "TBValue", "TBValue2", "ToolBoxUstatusRead"};

struct Routed {
    bool called = false;
    DWORD size = 0;
    int stored = 0;  // stored request values found while routing
} routed;

std::string stored_value_path(const char* printer, const char* name)
{
    return status_manager::values_directory(printer) + "/" + status_manager::value_file_name(name);
}

LONG route(void*, LPCWSTR printer, LPCWSTR value_name, const BYTE* data, DWORD size)
{
    if (printer == nullptr || value_name == nullptr || value_name[0] == 0 || (size != 0 && data == nullptr))
        __builtin_trap();
    volatile BYTE sum = 0;
    for (DWORD i = 0; i < size; ++i)
        sum = static_cast<BYTE>(sum + data[i]);  // the router may read every byte it is given
    routed = {true, size, 0};
    // A stored request value holds exactly the bytes the monitor is handed.
    const std::string printer_name = win32::wide_to_utf8(printer);
    for (const char* name : kStoredRequestValues) {
        const std::string path = stored_value_path(printer_name.c_str(), name);
        if (::access(path.c_str(), F_OK) != 0) continue;
        ++routed.stored;
        if (fuzz_read_file(path) != std::string(reinterpret_cast<const char*>(data), size))
            __builtin_trap();
    }
    return kRouterAnswer;
}

// A status-window handle on one printer, whose watcher follows the values written.
HANDLE viewer()
{
    static HANDLE manager = [] {
        fuzz_state_directory("fuzz_status_manager");
        HANDLE opened = nullptr;
        if (OpenManagerExW(u"FuzzPrinter", u"fuzz", SM_MODE_STATUS_WINDOW, &opened) != SM_OK)
            __builtin_trap();
        StatusManagerSetRouter(route, nullptr);
        return opened;
    }();
    return manager;
}

// The provider's side of another printer, served here in turn rather than by a watcher.
status_manager::Session& provider()
{
    static auto* session = [] {
        auto* made = new status_manager::Session;
        made->printer = "FuzzProvider";
        made->printer_wide = u"FuzzProvider";
        made->mode = SM_MODE_PROVIDER;
        return made;
    }();
    return *session;
}

bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

void read_value(const std::string& bytes, std::uint32_t choice)
{
    const std::string name = kValueNames[choice % std::size(kValueNames)];
    fuzz_write_file(status_manager::values_directory("FuzzPrinter") + "/" + status_manager::value_file_name(name),
                    bytes);
    DWORD needed = 0;
    if (GetPrinterStatusA(viewer(), name.c_str(), nullptr, 0, &needed) != SM_MORE_DATA || needed != bytes.size())
        __builtin_trap();
    std::vector<BYTE> buffer(needed + 1);
    if (GetPrinterStatusA(viewer(), name.c_str(), buffer.data(), needed, &needed) != SM_OK ||
        std::memcmp(buffer.data(), bytes.data(), bytes.size()) != 0)
        __builtin_trap();
    const std::u16string wide = win32::utf8_to_wide(name);
    if (GetPrinterStatusW(viewer(), wide.c_str(), nullptr, 0, &needed) != SM_BUFFER_TOO_SMALL)
        __builtin_trap();
    buffer.assign(needed + 1, 0);
    if (GetPrinterStatusW(viewer(), wide.c_str(), buffer.data(), needed, &needed) != SM_OK)
        __builtin_trap();
}

void serve_request(const std::string& bytes, std::uint32_t)
{
    status_manager::Session& session = provider();
    const std::string request = status_manager::requests_directory(session.printer) + "/" + kRequestFile;
    const std::string answer = status_manager::answers_directory(session.printer) + "/" + kRequestFile;
    fuzz_write_file(request, bytes);
    routed = {};
    status_manager::serve_request(&session, kRequestFile);
    const std::string answered = fuzz_read_file(answer);
    if (exists(request) || answered.size() != 4 || routed.stored > 1)
        __builtin_trap();
    // Delivered request values leave the store.
    for (const char* name : kStoredRequestValues)
        if (exists(stored_value_path(session.printer.c_str(), name)))
            __builtin_trap();
    LONG result = 0;
    std::memcpy(&result, answered.data(), 4);
    if (result != (routed.called ? kRouterAnswer : SM_ERROR))
        __builtin_trap();
    ::unlink(answer.c_str());
}

void take_answer(const std::string& bytes, std::uint32_t choice)
{
    status_manager::Session& session = provider();
    const DWORD cookie = 1 + choice;
    const std::string file = status_manager::send_request(&session, cookie, u"RefreshStatus", nullptr, 0);
    if (file.empty())
        __builtin_trap();
    ::unlink((status_manager::requests_directory(session.printer) + "/" + file).c_str());
    session.requests[cookie] = status_manager::Request{};
    const std::string answer = status_manager::answers_directory(session.printer) + "/" + file;
    fuzz_write_file(answer, bytes);
    status_manager::take_answer(&session, file);
    const status_manager::Request taken = session.requests[cookie];
    session.requests.erase(cookie);
    LONG stored = SM_ERROR;
    if (bytes.size() == 4)
        std::memcpy(&stored, bytes.data(), 4);
    if (exists(answer) || !taken.answered || taken.result != stored)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzRun kRuns[] = {read_value, serve_request, take_answer};
    viewer();
    fuzz_run_one(FuzzInput(data, size, 2), kRuns);
    return 0;
}
