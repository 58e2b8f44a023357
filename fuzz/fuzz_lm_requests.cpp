// Requests of outside programs through GetPrinterDataFromPort on a USB-style port: value names
// with their printer names and packed queries, the values the status manager hands over with
// them, control ids, and the device's replies while a request runs.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/lm_fuzz_setup.h"
#include "language_monitor/port/lm_port_channel.h"
#include "language_monitor/requests/lm_request.h"
#include "language_monitor/status/lm_status.h"
#include "language_monitor/tests/fake_manager.h"
#include "platform/win32/wide_string.h"

namespace {

const char16_t kPort[] = u"USB001";

// The value names the monitor knows, with a printer name after those that end in ':'.
const char* const kNames[] = {
    "IsWakeup", "Refresh:", "Wake Up", "Stop Polling", "Suspend", "LM_SysName", "LM_InputTray",
    "LM_MemorySizeInMByte", "LM_ServiceTagStatus", "LM_DisplayLangStatus", "LM_DisplayLang", "LM_ServiceTag",
    "ToolBoxUstatusStart_MachineCheck:", "ToolBoxUstatusStart_Send:", "ToolBoxUstatusStart:", "ToolBoxUstatusRead:",
    "ToolBoxUstatusEnd:", "ToolBox2:", "ToolBox:", "GetPJL:",
};
const DWORD kControls[] = {0, 0, 0, IOCTL_PAR_QUERY_DEVICE_ID, 7, 1, 2};
const DWORD kOutSizes[] = {0, 2, 3, 4, 32, 512, 8192};
const char* const kManagerValues[] = {"TBValue", "TBValue2", "ToolBoxUstatusRead", "RefreshStatus"};

// What a "GetPJL:" request lets reach the printer: between universal exits and line feeds,
// nothing but blank text and the queries, since anyone who may read the printer's data may
// send one.
bool only_queries(const std::string& sent)
{
    static const char* const kQueries[] = {"@PJL INFO", "@PJL INQUIRE", "@PJL DINQUIRE", "@PJL ECHO"};
    const std::string uel = "\x1b%-12345X";
    std::size_t at = 0;
    while (at <= sent.size()) {
        std::size_t end = std::min(sent.find('\n', at), sent.find(uel, at));
        if (end == std::string::npos) end = sent.size();
        std::string piece = sent.substr(at, end - at);
        const std::size_t text = piece.find_first_not_of("\r ");
        if (text != std::string::npos) {
            piece.erase(0, text);
            bool query = false;
            for (const char* q : kQueries) query = query || piece.compare(0, std::strlen(q), q) == 0;
            if (!query) return false;
        }
        if (end == sent.size()) break;
        at = end + (sent.compare(end, uel.size(), uel) == 0 ? uel.size() : 1);
    }
    return true;
}

void setup_once()
{
    static const bool done = [] {
        lm_fuzz_start("fuzz_lm_requests");
        lm_fuzz_put_port(kPort, u"USB Monitor");
        lm_fuzz_put_printer(kPort);
        return true;
    }();
    (void)done;
}

// The value name as the caller passes it: a known name (with a printer name or a packed
// query after its colon) or any text.
std::u16string value_name(FuzzedDataProvider& in)
{
    const std::size_t choice = in.ConsumeIntegralInRange<std::size_t>(0, std::size(kNames));
    if (choice == std::size(kNames)) return win32::utf8_to_wide(in.ConsumeRandomLengthString(300));
    std::u16string name = win32::utf8_to_wide(kNames[choice]);
    if (std::strcmp(kNames[choice], "GetPJL:") == 0) {
        // 8-bit text packed into the wide characters, ended by the wide NUL.
        std::string text = in.ConsumeRandomLengthString(600);
        if (text.size() % 2 != 0) text.push_back('\0');
        name.append(reinterpret_cast<const char16_t*>(text.data()), text.size() / 2);
    } else if (name.back() == u':') {
        name += in.ConsumeBool() ? std::u16string(kFuzzPrinter) : win32::utf8_to_wide(in.ConsumeRandomLengthString(80));
    }
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup_once();
    FuzzedDataProvider in(data, size);
    fake_reset();
    FakeDevice& device = fake_device();
    device.device_id = in.ConsumeBool() ? "MFG:QUARN;CMD:PJL;MDL:QX-M470;CLS:PRINTER;" : in.ConsumeRandomLengthString(200);
    FakeManager manager;
    for (const char* value : kManagerValues)
        if (in.ConsumeBool()) manager.values[value] = in.ConsumeRandomLengthString(400);

    LmPortContext* port = lm_fuzz_open_port(kPort);
    if (port == nullptr) return 0;
    port->printers.bindings = owned_fake_binding(manager, LM_ALL_MODELS, kFuzzPrinter);

    // A few requests in a row, as the setting utility sends them; the device's replies come
    // between them.
    const int requests = in.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < requests && in.remaining_bytes() > 0; ++i) {
        const DWORD control = kControls[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kControls) - 1)];
        std::u16string name = value_name(in);
        std::string in_text = control != 0 ? in.ConsumeRandomLengthString(64) : std::string();
        const DWORD out_size = kOutSizes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kOutSizes) - 1)];
        const int reads = in.ConsumeIntegralInRange(0, 4);
        for (int r = 0; r < reads; ++r) device.reads.push_back(FakeRead{in.ConsumeRandomLengthString(512)});
        // Exactly the caller's sizes, so that a write past either is seen.
        std::vector<BYTE> out(out_size);
        std::vector<BYTE> in_buffer(in_text.begin(), in_text.end());
        DWORD returned = 0;
        const std::size_t sent_before = device.written.size();
        LmGetPrinterDataFromPort(port, control, name.data(),
                                 in_buffer.empty() ? nullptr : reinterpret_cast<LPWSTR>(in_buffer.data()),
                                 static_cast<DWORD>(in_buffer.size()),
                                 out.empty() ? nullptr : reinterpret_cast<LPWSTR>(out.data()), out_size, &returned);
        if (control == 0 && name.compare(0, 7, u"GetPJL:") == 0 && !only_queries(device.written.substr(sent_before)))
            __builtin_trap();
    }
    lm_fuzz_close_port(port);
    return 0;
}
