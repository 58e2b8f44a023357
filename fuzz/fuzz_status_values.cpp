// Arbitrary bytes as the status manager's "Port", "SpoolerQueue", "PrinterQueue" and
// "PrinterName": the status window reads them at opening and again on each change message.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "outside/status_manager/status_manager.h"
#include "status_window/psw_context.h"
#include "platform/win32/module.h"
#include "platform/win32/state_dir.h"

namespace {

std::vector<BYTE> g_port, g_spooler_queue, g_printer_queue, g_printer_name;

const std::vector<BYTE>* value_of(LPCWSTR name)
{
    const std::u16string n = name;
    if (n == u"Port")
        return &g_port;
    if (n == u"SpoolerQueue")
        return &g_spooler_queue;
    if (n == u"PrinterQueue")
        return &g_printer_queue;
    if (n == u"PrinterName")
        return &g_printer_name;
    return nullptr;
}

int fake_open(LPCWSTR, LPCWSTR, DWORD, HANDLE* manager)
{
    *manager = reinterpret_cast<HANDLE>(1);
    return SM_OK;
}
int fake_close(HANDLE) { return SM_OK; }
// Hands out the bytes as they are, whatever the size the window asks with.
int fake_get(HANDLE, LPCWSTR name, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    const std::vector<BYTE>* value = value_of(name);
    if (value == nullptr)
        return SM_ERROR;
    *needed = static_cast<DWORD>(value->size());
    if (buffer == nullptr)
        return SM_MORE_DATA;
    if (!value->empty())
        std::memcpy(buffer, value->data(), std::min<std::size_t>(size, value->size()));
    return SM_OK;
}
int fake_notify_many(HANDLE, DWORD, LPCWSTR, HWND, const UINT*, LPDWORD cookie)
{
    *cookie = 1;
    return SM_OK;
}
// Any other call of the manager refuses, through a function of the type the window calls.
template <typename Function>
struct Refusing;
template <typename Result, typename... Arguments>
struct Refusing<Result (*)(Arguments...)> {
    static Result call(Arguments...) { return static_cast<Result>(SM_ERROR); }
};

FARPROC as_proc(auto* function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

const win32::BuiltinExport kExports[] = {
    {"OpenManagerExW", as_proc(&fake_open)},
    {"CloseManager", as_proc(&fake_close)},
    {"GetPrinterStatusW", as_proc(&fake_get)},
    {"SetPrinterStatusDirectW", as_proc(&Refusing<decltype(&SetPrinterStatusDirectW)>::call)},
    {"SetReqPrinterStatusMsgW", as_proc(&Refusing<decltype(&SetReqPrinterStatusMsgW)>::call)},
    {"ResSetPrinterStatus", as_proc(&Refusing<decltype(&ResSetPrinterStatus)>::call)},
    {"UpdatePrinterStatusW", as_proc(&Refusing<decltype(&UpdatePrinterStatusW)>::call)},
    {"SetNotificationMsgW", as_proc(&Refusing<decltype(&SetNotificationMsgW)>::call)},
    {"SetNotificationMsgExW", as_proc(&fake_notify_many)},
    {"KillNotificationMsg", as_proc(&Refusing<decltype(&KillNotificationMsg)>::call)},
    {nullptr, nullptr},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        win32::set_state_directory(win32::create_temporary_directory("fuzz_status_values"));
        win32::register_builtin_module("QOTRAZ.DLL", kExports);
        return true;
    }();
    (void)ready;
    // The input is cut in four by its first three bytes.
    if (size < 3)
        return 0;
    const std::size_t rest = size - 3;
    std::size_t a = data[0] * rest / 255, b = data[1] * rest / 255, c = data[2] * rest / 255;
    std::size_t cuts[3] = {a, b, c};
    std::sort(cuts, cuts + 3);
    const uint8_t* body = data + 3;
    g_port.assign(body, body + cuts[0]);
    g_spooler_queue.assign(body + cuts[0], body + cuts[1]);
    g_printer_queue.assign(body + cuts[1], body + cuts[2]);
    g_printer_name.assign(body + cuts[2], body + rest);

    HWND window = nullptr, second = nullptr;
    HACCEL keys = nullptr;
    int unused = 0;
    InitializeStatusWindowEx("Colour Laser", 0, 1, &window, &second, &keys, &unused);
    if (window != nullptr) {
        for (UINT message : {1025u, 1027u, 1030u, 1034u})
            SendMessageW(window, message, 0, 0);
        DestroyStatusWindow(window);
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    return 0;
}
