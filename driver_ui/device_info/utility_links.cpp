// What the printer-properties pages open for a printer: the setting utility of a local printer
// and the web page of a network printer.
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/command_line.h"
#include "driver_ui/device_info/device_info.h"
#include "platform/spooler/winspool.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"
#include "platform/win32/process.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource.h"

namespace {

// Opens a printer's setting utility or its web page from a property page. OpenPrinterWebPage tries
// LaunchSettingUtility first for a bidi local port; otherwise, or if that fails, it gets the
// network address, checks it with IsWebPageAddress and hands the page to the shell.
// LaunchSettingUtility builds its command line from the path GetUtilityPath finds in the registry
// and the printer's name. They work from the sheet state of the page and fail when there is none.
constexpr UINT kStrUtilityKey = 9600;
constexpr UINT kStrUtilityModels = 9601;
constexpr UINT kStrUtilityPathValue = 9602;
constexpr std::size_t kMostKeyChars = 99;
constexpr int kResourceTextChars = 256;
constexpr DWORD kMostPathBytes = 2 * 1024;
constexpr INT_PTR kShellSuccessAbove = 32;
constexpr std::size_t kMostHostChars = 253;
constexpr std::size_t kMostLabelChars = 63;

std::u16string resource_text(UINT id)
{
    WCHAR text[kResourceTextChars] = {};
    // A string that cannot be loaded comes back empty; GetUtilityPath takes an empty base key as a
    // failure.
    return LoadStringW(GetResourceModule(), id, text, kResourceTextChars) > 0 ? std::u16string(text) : std::u16string();
}

// The printer's name from level 5, else level 2; empty when neither reads.
std::u16string printer_name(HANDLE printer)
{
    // The first level that reads decides: a level 5 answer without a name gives an empty name, and
    // level 2 is not tried.
    for (DWORD level : {5u, 2u}) {
        BYTE* info = GetPrinterInfo(printer, level);
        if (info == nullptr)
            continue;
        const WCHAR* name = level == 5 ? reinterpret_cast<PRINTER_INFO_5W*>(info)->pPrinterName
                                       : reinterpret_cast<PRINTER_INFO_2W*>(info)->pPrinterName;
        // The text is copied here because the name points into the block freed next.
        std::u16string out = name != nullptr ? name : u"";
        GlobalFree(info);
        return out;
    }
    return {};
}

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool is_hex(char16_t c) { return is_digit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool is_letter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Dotted labels of letters, digits and inner hyphens: host names and IPv4 addresses alike.
bool is_host_name(std::u16string_view text)
{
    if (text.empty() || text.size() > kMostHostChars)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find(u'.', start);
        // Without a further dot the count is npos, and substr then runs to the end of the text.
        const std::u16string_view label = text.substr(start, dot == std::u16string_view::npos ? dot : dot - start);
        // The empty test catches a leading, doubled or trailing dot, so "a..b" and "a." are
        // refused.
        if (label.empty() || label.size() > kMostLabelChars || label.front() == u'-' || label.back() == u'-')
            return false;
        for (char16_t c : label)
            if (!is_letter(c) && !is_digit(c) && c != u'-')
                return false;
        if (dot == std::u16string_view::npos)
            return true;
        start = dot + 1;
    }
}

// "[...]" around hexadecimal groups and colons (an IPv4 tail may end it).
bool is_bracketed_ipv6(std::u16string_view text)
{
    // Four characters is the shortest form, two brackets around two colons.
    if (text.size() < 4 || text.front() != u'[' || text.back() != u']')
        return false;
    const std::u16string_view inner = text.substr(1, text.size() - 2);
    std::size_t colons = 0;
    for (char16_t c : inner) {
        if (c == u':')
            ++colons;
        else if (!is_hex(c) && c != u'.')
            return false;
    }
    // Eight groups written out need seven colons.
    return colons >= 2 && colons <= 7;
}

}  // namespace

// A slash, an at sign or a port's colon fails both tests, so the text cannot bring its own path or
// port into the page address. A null address gives 0.
int IsWebPageAddress(const WCHAR* address)
{
    if (address == nullptr)
        return 0;
    const std::u16string_view text(address);
    return is_host_name(text) || is_bracketed_ipv6(text) ? 1 : 0;
}

// Returns a string the caller releases with std::free, or null. The path is read from the base
// key, but only if the key for the page's model exists too.
WCHAR* GetUtilityPath(HWND page)
{
    const SheetState* state = GetPageSheetState(page);
    if (state == nullptr || state->model == nullptr)
        return nullptr;
    WORD status = 0;
    WCHAR* model_name = ddd_GetModelName(state->model, &status);
    const std::u16string base = resource_text(kStrUtilityKey);
    // The three parts are joined with nothing between them, so any separator has to come from the
    // resource texts.
    std::u16string key = base + resource_text(kStrUtilityModels) + (model_name != nullptr ? model_name : u"");
    std::free(model_name);
    if (base.empty() || key.size() > kMostKeyChars)
        return nullptr;
    HKEY listed = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &listed) != ERROR_SUCCESS)
        return nullptr;
    // Opening the key was the whole test; nothing is read from it.
    RegCloseKey(listed);
    HKEY utility = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, base.c_str(), 0, KEY_READ, &utility) != ERROR_SUCCESS)
        return nullptr;
    const std::u16string value = resource_text(kStrUtilityPathValue);
    DWORD type = 0, size = 0;
    WCHAR* path = nullptr;
    if (RegQueryValueExW(utility, value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
        size >= sizeof(WCHAR) && size <= kMostPathBytes) {
        // The extra zeroed character ends the text even if the stored value has no terminator: 10
        // bytes give room for 6 characters, of which the value fills at most 5.
        path = static_cast<WCHAR*>(std::calloc(size / sizeof(WCHAR) + 1, sizeof(WCHAR)));
        if (path != nullptr &&
            RegQueryValueExW(utility, value.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(path), &size) !=
                ERROR_SUCCESS) {
            std::free(path);
            path = nullptr;
        }
    }
    RegCloseKey(utility);
    if (path != nullptr && path[0] == 0) {
        std::free(path);
        path = nullptr;
    }
    return path;
}

// Returns once the process has started, without waiting for it to finish.
BOOL LaunchSettingUtility(HWND page)
{
    const SheetState* state = GetPageSheetState(page);
    if (state == nullptr || state->printer == nullptr)
        return FALSE;
    const std::u16string name = printer_name(state->printer);
    WCHAR* path = GetUtilityPath(page);
    std::u16string quoted_path, quoted_name;
    // The name goes in quotes: a printer connection's name could otherwise add switches.
    const bool quoted = path != nullptr && !name.empty() && QuoteArgument(path, &quoted_path) &&
                        QuoteArgument(name, &quoted_name);
    std::free(path);
    if (!quoted)
        return FALSE;
    std::u16string line = quoted_path + u" /L:" + quoted_name;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. With no
    // application name passed, the program is taken from the quoted first part, which lets the
    // path contain spaces.
    const BOOL ran = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                    &started);
    if (ran) {
        // Closing the handles does not end the utility; leaving them open would leak them.
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
    return ran;
}

int OpenPrinterWebPage(HWND page)
{
    const SheetState* state = GetPageSheetState(page);
    const SheetRecord* record = GetPageData(page);
    if (state == nullptr || record == nullptr || state->printer == nullptr)
        return 0;
    if (IsBidiLocalPort(state->printer, state->model) && LaunchSettingUtility(page))
        return 1;
    const void* devmode = record->current.devmode;
    const void* settings = record->current.settings;
    const std::u16string stored = dm_TextOf(FUNC_DEVICE_ADDRESS, devmode, settings);
    const std::u16string model_name = dm_TextOf(FUNC_MODEL_NAME, devmode, settings);
    const std::u16string device_name = dm_TextOf(FUNC_DEVICE_NAME, devmode, settings);
    WCHAR address[kDeviceTextChars] = {};
    if (!GetDeviceNetworkAddress(page, state->model, state->port_name, model_name.c_str(), device_name.c_str(),
                                 stored.c_str(), address))
        return 0;
    // The address comes from the network: only a plain host goes into the page's address.
    if (!IsWebPageAddress(address))
        return 0;
    const std::u16string url = u"http://" + std::u16string(address) + u"/";
    const INT_PTR answer =
        reinterpret_cast<INT_PTR>(ShellExecuteW(page, u"open", url.c_str(), u"", u"", SW_SHOW));
    // ShellExecuteW reports success as a value above 32; lower ones are error codes.
    return answer > kShellSuccessAbove ? 1 : 0;
}
