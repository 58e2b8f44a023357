// Arbitrary bytes as the status manager's "Port", "SpoolerQueue", "PrinterQueue", "PrinterName",
// "ErrNoPaper2", "PrinterBinConfig", "TonerRemain", "ErrSupplies", "ErrHWError" and
// "CurrentStatus": the status window reads them at opening and again on each change message,
// shows their texts and paints its picture and gauges from them.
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

// The values fed, in the order the input is cut into them.
constexpr const char16_t* kFedValues[] = {u"Port", u"SpoolerQueue", u"PrinterQueue", u"PrinterName",
                                          u"ErrNoPaper2", u"PrinterBinConfig", u"TonerRemain", u"ErrSupplies",
                                          u"ErrHWError", u"CurrentStatus"};
constexpr std::size_t kFed = sizeof kFedValues / sizeof kFedValues[0];
// Their change messages, and the picture and toner messages after them.
constexpr UINT kMessages[] = {1025, 1027, 1030, 1034, 1047, 1031, 1038, 1043, 1050, 1035};
std::vector<BYTE> g_values[kFed];

const std::vector<BYTE>* value_of(LPCWSTR name)
{
    const std::u16string n = name;
    for (std::size_t i = 0; i < kFed; ++i)
        if (n == kFedValues[i])
            return &g_values[i];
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
    // The input is cut in ten by its first nine bytes.
    constexpr std::size_t kCuts = kFed - 1;
    if (size < kCuts)
        return 0;
    const std::size_t rest = size - kCuts;
    std::size_t cuts[kCuts + 1];
    for (std::size_t i = 0; i < kCuts; ++i)
        cuts[i] = data[i] * rest / 255;
    cuts[kCuts] = rest;
    std::sort(cuts, cuts + kCuts);
    const uint8_t* body = data + kCuts;
    std::size_t from = 0;
    for (std::size_t i = 0; i < kFed; ++i) {
        g_values[i].assign(body + from, body + cuts[i]);
        from = cuts[i];
    }

    HWND window = nullptr, second = nullptr;
    HACCEL keys = nullptr;
    int unused = 0;
    InitializeStatusWindowEx("Colour Laser", 0, 1, &window, &second, &keys, &unused);
    if (window != nullptr) {
        for (UINT message : kMessages)
            SendMessageW(window, message, 0, 0);
        // The picture and the gauges, painted from what was read.
        if (StatusWindowContext* context = ContextOf(window)) {
            InvalidateRect(context->picture, nullptr, TRUE);
            SendMessageW(context->picture, WM_PAINT, 0, 0);
            HDC dc = CreateCompatibleDC(nullptr);
            HBITMAP bitmap = CreateBitmap(62, 20, 1, 32, nullptr);
            HGDIOBJ old = SelectObject(dc, bitmap);
            for (UINT gauge = 203; gauge <= 206; ++gauge) {
                DRAWITEMSTRUCT item{};
                item.CtlType = ODT_BUTTON;
                item.CtlID = gauge;
                item.hDC = dc;
                item.rcItem = RECT{0, 0, 62, 20};
                SendMessageW(context->status_page, WM_DRAWITEM, gauge, reinterpret_cast<LPARAM>(&item));
            }
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
        DestroyStatusWindow(window);
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    return 0;
}
