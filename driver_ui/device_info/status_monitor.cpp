// The status monitor's configuration, reference counter, "BidiLink" and start.
#include "driver_ui/device_info/status_monitor.h"

#include <cstdlib>
#include <cstring>

#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/resource_texts.h"
#include "driver_ui/device_info/device_info.h"
#include "driver_ui/sheet/sheet_model.h"
#include "driver_ui/sheet/sheet_record.h"
#include "driver_ui/sheet/sheet_services.h"
#include "platform/ui/shell.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/resource.h"
#include "platform/win32/wide_string.h"

namespace {

// Shares a printer's settings with a separate status monitor program through values under a key in
// HKEY_CURRENT_USER, and starts that program with the printer's name. The key path joins a base
// text kept in the printer's data with a subkey from the string resources. The writing functions
// create the base text when it cannot be read, while ReadBidiLink just reports that there is none.
// A configuration is built as a heap record, written value by value and then freed; building it
// takes over the stored counter, so writing it back keeps the count that
// ReleaseStatusMonitorReference lowers.
constexpr WORD FUNC_STATUS_MONITOR_LINK = 5199;  // bit
// The sum is 0xFFFF0032: the flag number 50 in the low word under a high word of all ones.
constexpr DWORD kNoStatusMonitorFlag = 0xFFFF0000 + 50;
constexpr WORD kDataFileNumber = 20;
constexpr WORD kAmbrelFileNumber = 8;
constexpr int kCaptionString = 265;
// ShellExecuteW reports success with a value above 32; 32 and below are error codes.
constexpr INT_PTR kShellSuccessAbove = 32;

const WCHAR kReferenceCounter[] = u"ReferenceCounter";

std::u16string resource_text(UINT id)
{
    // Zero-filled, so a string that cannot be loaded comes back as empty text.
    WCHAR text[kStatusMonitorKeyChars] = {};
    LoadStringW(GetResourceInstance(), id, text, kStatusMonitorKeyChars);
    return text;
}

WCHAR* copy_text(const std::u16string& text)
{
    // The size counts the terminator: three characters take 8 bytes. The copy is released with
    // std::free, and null means short memory.
    const std::size_t bytes = (text.size() + 1) * sizeof(WCHAR);
    auto* copy = static_cast<WCHAR*>(std::malloc(bytes));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), bytes);
    return copy;
}

// A setting's text copied, or null when it holds none.
bool setting_text(WORD func_id, const void* devmode, const void* settings, WCHAR** out)
{
    *out = nullptr;
    std::u16string text;
    // A setting that is unreadable or empty succeeds with a null text. False is left for a failed
    // copy, so BuildStatusMonitorConfig does not give up over a setting that is merely absent.
    if (!dm_ReadText(func_id, devmode, settings, &text) || text.empty())
        return true;
    *out = copy_text(text);
    return *out != nullptr;
}

// A model-data file name (owned by the caller), or null.
WCHAR* model_file_name(DddContext* context, WORD number)
{
    WCHAR* name = nullptr;
    if (ddd_GetFileName(&context->primary, number, &name) != DDD_OK) {
        // std::free accepts null, so this holds whether or not the failed call set a name.
        std::free(name);
        return nullptr;
    }
    return name;
}

// The key path, with the base key text made first when the printer has none.
bool key_path(HANDLE printer, DddContext* context, WCHAR* path)
{
    WCHAR base[kStatusMonitorKeyChars] = {};
    // Creation runs after a failed read and fills the same buffer, so the path below is built from
    // either source.
    if (!ReadStatusMonitorBaseKey(printer, base) && !CreateStatusMonitorBaseKey(printer, context, base))
        return false;
    return BuildStatusMonitorKeyPath(base, path) != 0;
}

bool set_value(HKEY key, const WCHAR* name, DWORD type, const void* data, DWORD size)
{
    return RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

bool set_text(HKEY key, const WCHAR* name, const WCHAR* text)
{
    // Null counts as written so that the chain in WriteStatusMonitorConfig goes on to the next
    // value. Nothing is deleted: a value already stored under this name stays.
    if (text == nullptr)
        return true;
    // REG_SZ data is stored with its terminator, so the byte count includes it.
    const DWORD bytes = static_cast<DWORD>((std::char_traits<WCHAR>::length(text) + 1) * sizeof(WCHAR));
    return set_value(key, name, REG_SZ, text, bytes);
}

bool set_number(HKEY key, const WCHAR* name, DWORD value)
{
    return set_value(key, name, REG_DWORD, &value, sizeof value);
}

// The leading decimal digits of a text as a number (0 without any).
DWORD decimal(const std::u16string& text)
{
    DWORD value = 0;
    for (char16_t c : text) {
        // The bound is 429496729 - 9 = 429496720. At that value one more digit gives at most
        // 4294967209, which still fits a DWORD; above it the remaining digits are dropped. "30s"
        // gives 30, and "4294967295" stops after nine digits at 429496729.
        if (c < u'0' || c > u'9' || value > 0xFFFFFFFFu / 10 - 9)
            break;
        value = value * 10 + static_cast<DWORD>(c - u'0');
    }
    return value;
}

// The stored counter, 0 when it cannot be read.
DWORD stored_counter(HANDLE printer)
{
    BYTE* data = nullptr;
    DWORD size = 0;
    DWORD counter = 0;
    // A value shorter than four bytes counts as 0; of a longer one the first four bytes are taken.
    if (ReadBidiLink(printer, &data, &size, kReferenceCounter) == BIDI_LINK_READ && size >= sizeof counter)
        std::memcpy(&counter, data, sizeof counter);
    std::free(data);
    return counter;
}

}  // namespace

int StatusMonitorEnabledFor(const SheetState* state, const void* devmode, const void* settings)
{
    if (state == nullptr || devmode == nullptr)
        return 0;
    LONG link = 0;
    // A setting that cannot be read counts as switched off.
    if (!dm_ReadNumber(FUNC_STATUS_MONITOR_LINK, devmode, settings, &link) || link == 0)
        return 0;
    // The model flag overrides the setting: with the flag present the answer is 0 even when the
    // link is on.
    return SheetHasModelFlag(state, kNoStatusMonitorFlag) ? 0 : 1;
}

int StatusMonitorEnabled(HWND page)
{
    void* devmode = nullptr;
    void* settings = nullptr;
    if (!GetPageSettings(page, &devmode, &settings))
        return 0;
    return StatusMonitorEnabledFor(GetPageSheetState(page), devmode, settings);
}

int BuildStatusMonitorConfig(HANDLE printer, DddContext* context, const void* devmode, const void* settings,
                             StatusMonitorConfig** out)
{
    if (out != nullptr)
        *out = nullptr;
    if (context == nullptr || out == nullptr)
        return 0;
    // Zeroed memory makes all text pointers null from the start, so FreeStatusMonitorConfig can
    // release a half-filled record.
    auto* config = static_cast<StatusMonitorConfig*>(std::calloc(1, sizeof(StatusMonitorConfig)));
    if (config == nullptr)
        return 0;
    bool made = setting_text(FUNC_DEVICE_ADDRESS, devmode, settings, &config->device_address) &&
                setting_text(FUNC_SNMP_COMMUNITY, devmode, settings, &config->community);
    // A missing file name stays null and does not fail the build; WriteStatusMonitorConfig then
    // skips that value.
    config->data_file_name = model_file_name(context, kDataFileNumber);
    config->ambrel_file_name = model_file_name(context, kAmbrelFileNumber);
    WCHAR help[kSheetHelpPathChars] = {};
    // A printer without a help file still gets a configuration; failing to copy the identifier
    // does end the build.
    if (made && GetDriverHelpFile(printer, help)) {
        config->help_file_id = copy_text(MakeHelpFileId(help));
        made = config->help_file_id != nullptr;
    }
    if (!made) {
        FreeStatusMonitorConfig(config);
        return 0;
    }
    const std::u16string polling = resource_text(STR_STATUS_MONITOR_POLLING);
    config->polling_interval = decimal(polling);
    // Taken from the registry so that writing this record puts the same count back instead of
    // resetting it.
    config->reference_counter = stored_counter(printer);
    config->snmp_version = static_cast<DWORD>(dm_NumberOf(FUNC_SNMP_VERSION, devmode, settings));
    *out = config;
    return 1;
}

void FreeStatusMonitorConfig(StatusMonitorConfig* config)
{
    if (config == nullptr)
        return;
    // The record owns its five texts, so a pointer stored in it must come from the malloc family
    // and must not be shared.
    std::free(config->device_address);
    std::free(config->community);
    std::free(config->data_file_name);
    std::free(config->ambrel_file_name);
    std::free(config->help_file_id);
    std::free(config);
}

int WriteStatusMonitorConfig(HANDLE printer, DddContext* context, const StatusMonitorConfig* config)
{
    WCHAR path[kStatusMonitorKeyChars] = {};
    if (config == nullptr || !key_path(printer, context, path))
        return 0;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return 0;
    // The community name is the status monitor's to read; it is written as it is and never traced.
    const bool written = set_text(key, u"DeviceAddress", config->device_address) &&
                         set_text(key, u"SNMPCNString", config->community) &&
                         set_text(key, u"DataFileName", config->data_file_name) &&
                         set_text(key, u"AmbrelFileName", config->ambrel_file_name) &&
                         set_text(key, u"HelpFileID", config->help_file_id) &&
                         set_number(key, u"PollingInterval", config->polling_interval) &&
                         set_number(key, kReferenceCounter, config->reference_counter) &&
                         set_number(key, u"SNMPVersion", config->snmp_version);
    // There is no rollback: if "DataFileName" fails, the address and community written before it
    // remain in the key.
    RegCloseKey(key);
    return written ? 1 : 0;
}

int BuildStatusMonitorKeyPath(const WCHAR* base, WCHAR* out)
{
    if (base == nullptr || out == nullptr || base[0] == 0)
        return 0;
    const std::u16string path = std::u16string(base) + u"\\" + resource_text(STR_STATUS_MONITOR_SUBKEY);
    // The limit leaves room for the terminator: 259 characters fit the 260 of the buffer, 260 are
    // refused. `out` is left untouched on refusal.
    if (path.size() >= kStatusMonitorKeyChars)
        return 0;
    std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return 1;
}

int ReadBidiLink(HANDLE printer, BYTE** out, DWORD* size, const WCHAR* value_name)
{
    if (out == nullptr || size == nullptr)
        return BIDI_LINK_NO_MEMORY;
    *out = nullptr;
    *size = 0;
    WCHAR base[kStatusMonitorKeyChars] = {};
    WCHAR path[kStatusMonitorKeyChars] = {};
    // Unlike key_path, this does not create a base text, so a read leaves the printer's data as it
    // was.
    if (!ReadStatusMonitorBaseKey(printer, base) || !BuildStatusMonitorKeyPath(base, path))
        return BIDI_LINK_NO_BASE_KEY;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return BIDI_LINK_MISSING;
    DWORD type = 0, bytes = 0;
    int code = BIDI_LINK_MISSING;
    // The first query passes no buffer and just learns the size; the second fetches the data.
    if (RegQueryValueExW(key, value_name, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS) {
        // The extra zeroed WCHAR ends a text that was stored without a terminator. It is not
        // counted in `size`.
        BYTE* data = static_cast<BYTE*>(std::calloc(1, bytes + sizeof(WCHAR)));
        code = BIDI_LINK_NO_MEMORY;
        // `bytes` goes in as the buffer's size and comes back as the size read. If the value grew
        // or vanished since the first query, this one fails and the answer is BIDI_LINK_MISSING.
        if (data != nullptr && RegQueryValueExW(key, value_name, nullptr, &type, data, &bytes) == ERROR_SUCCESS) {
            *out = data;
            *size = bytes;
            code = BIDI_LINK_READ;
        } else if (data != nullptr) {
            std::free(data);
            code = BIDI_LINK_MISSING;
        }
    }
    RegCloseKey(key);
    return code;
}

// `size` is in bytes and is passed on unchanged, so for REG_SZ the caller must count the
// terminator.
int WriteStatusMonitorValue(HANDLE printer, DddContext* context, const void* data, DWORD size, DWORD type,
                            const WCHAR* value_name)
{
    WCHAR path[kStatusMonitorKeyChars] = {};
    if (!key_path(printer, context, path))
        return 0;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return 0;
    const bool written = set_value(key, value_name, type, data, size);
    RegCloseKey(key);
    return written ? 1 : 0;
}

int ReleaseStatusMonitorReference(HANDLE printer, DddContext* context)
{
    const DWORD counter = stored_counter(printer);
    // Testing before subtracting keeps the unsigned counter from wrapping: 3 becomes 2, while 1
    // and 0 both give 0. An unreadable counter also reads as 0, so 0 is then stored.
    const DWORD lowered = counter >= 2 ? counter - 1 : 0;
    return WriteStatusMonitorValue(printer, context, &lowered, sizeof lowered, REG_DWORD, kReferenceCounter);
}

std::u16string MakeHelpFileId(const WCHAR* help_path)
{
    std::u16string path = help_path != nullptr ? help_path : u"";
    const std::size_t slash = path.rfind(u'\\');
    // Erasing up to and including the backslash turns "C:\help\abc.chm" into "abc.chm", and the
    // result is "abc.chm,1300". A null path gives ",1300".
    if (slash != std::u16string::npos)
        path.erase(0, slash + 1);
    return path + u"," + win32::utf8_to_wide(std::to_string(kHelpFileTopic));
}

int LaunchStatusMonitor(HANDLE printer, HWND owner, int user_flag)
{
    const std::u16string name = usr_PrinterName(printer);
    WCHAR* directory = GetDriverDirectory(printer);
    const std::u16string file = resource_text(STR_STATUS_MONITOR_PROGRAM);
    // No separator is added here, so the directory or the resource string must bring the
    // backslash.
    const std::u16string program = (directory != nullptr ? std::u16string(directory) : u"") + file;
    // Freed before the name check, so the early return leaks nothing. That return shows no
    // warning.
    std::free(directory);
    // The name goes in quotes: one holding a quote could end them and add parameters of its own.
    if (name.empty() || name.find(u'"') != std::u16string::npos)
        return 0;
    // The quotes keep a name with spaces as one argument, for example "Office Printer" -u.
    std::u16string parameters = u"\"" + name + u"\"";
    if (user_flag)
        parameters += u" -u";
    const INT_PTR answer = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, nullptr, program.c_str(), parameters.c_str(), nullptr, SW_SHOW));
    if (answer > kShellSuccessAbove)
        return 1;
    WCHAR* text = nullptr;
    // The extension is added for the message; the program is started by its name without it.
    const std::u16string shown = file + u".exe";
    if (LoadFormatString(nullptr, &text, 0, STR_STATUS_MONITOR_FAILED, shown.c_str())) {
        ShowResourceMessage(owner, kCaptionString, nullptr, MB_ICONWARNING, TEXT_GIVEN, text);
        // The formatted text is ours to release, with GlobalFree rather than std::free.
        GlobalFree(text);
    }
    return 0;
}
