// The device query of the printer-properties pages and the library connection it opens: which
// source answers, the connection's parameters and attributes, and the answer record.
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_messages.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/printer_data/pd_blob.h"
#include "driver_core/printer_data/pd_fonts_forms.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/sheet_state.h"
#include "driver_ui/common/ansi_texts.h"
#include "driver_ui/device_info/device_info.h"
#include "driver_ui/device_info/device_options.h"
#include "driver_ui/device_info/device_sources.h"
#include "driver_ui/device_info/tray_config.h"
#include "outside/device_access/device_access.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/code_page.h"
#include "platform/win32/global_memory.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_types.h"

namespace {

constexpr WORD kLibraryFile = 6;
constexpr WORD kNewerLibraryFile = 24;
constexpr WORD kOpenFirstFile = 7;
constexpr WORD kOpenDataFile = 8;
constexpr WORD kDeviceInfoTextItem = 37;
constexpr BYTE kLocalSnmpVersion = 255;

// A new ANSI copy of a wide text (an empty one for none), or null without memory.
char* ansi_copy(const WCHAR* text)
{
    // A missing text becomes an empty one here, so a null result of this function means that
    // memory ran out, and callers test for just that.
    if (text == nullptr)
        text = u"";
    // With a length of -1 the count includes the terminator, so "ab" asks for 3 bytes. A failed
    // conversion counts 0; one zeroed byte is then still allocated and the result is an empty
    // text.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    auto* out = static_cast<char*>(std::calloc(bytes > 0 ? bytes : 1, 1));
    if (out != nullptr && bytes > 0)
        WideCharToMultiByte(CP_ACP, 0, text, -1, out, bytes, nullptr, nullptr);
    return out;
}

bool model_flag(DddContext* model, DWORD flag) { return model != nullptr && ddd_HasModelFlag(model, flag); }

// The settings the page shows, or none.
bool page_settings(HWND page, const void** devmode, const void** settings)
{
    // Both pointers are handed out together or not at all. They come from the page's own record,
    // so callers must not free them.
    const SheetRecord* record = GetPageData(page);
    if (record == nullptr || record->current.devmode == nullptr || record->current.settings == nullptr)
        return false;
    *devmode = record->current.devmode;
    *settings = record->current.settings;
    return true;
}

DddContext* page_model(HWND page)
{
    const SheetState* state = GetPageSheetState(page);
    return state != nullptr ? state->model : nullptr;
}

bool starts_nocase(const std::u16string& text, std::u16string_view prefix)
{
    // The length test comes first: "usb001" passes for "USB", while "US" is too short and fails.
    return text.size() >= prefix.size() &&
           win32::wide_compare_nocase(std::u16string_view(text).substr(0, prefix.size()), prefix) == 0;
}

// Makes an entry that owns a heap copy of the text: the value bytes hold the pointer, not the
// characters. Without memory `made` turns false and the entry stays zeroed.
SettingEntry text_entry(WORD func_id, const WCHAR* text, bool* made)
{
    SettingEntry e{};
    const std::size_t length = std::char_traits<char16_t>::length(text);
    auto* copy = static_cast<WCHAR*>(std::malloc((length + 1) * sizeof(WCHAR)));
    *made = copy != nullptr;
    if (copy == nullptr)
        return e;
    std::memcpy(copy, text, (length + 1) * sizeof(WCHAR));
    e.func_id = func_id;
    e.value_type = VALUE_WTEXT;
    // The size is in bytes and counts the terminator, 6 for "ab"; FreeDeviceQuery relies on it to
    // wipe the whole community text.
    e.value_size = static_cast<LONG>((length + 1) * sizeof(WCHAR));
    std::memcpy(e.value, &copy, sizeof copy);
    return e;
}

SettingEntry byte_entry(WORD func_id, BYTE value)
{
    SettingEntry e{};
    e.func_id = func_id;
    e.value_type = VALUE_BYTE;
    e.value_size = 1;
    e.value[0] = value;
    return e;
}

}  // namespace

// Fills the ANSI texts by position, and OpenDeviceConnection reads them by the same positions: 3
// is the library path, 4 and 5 go to DeviceOpen, and 0, 1 and 6 go to DeviceSelect. The order here
// and the indexes there must change together. On 0 the caller has nothing to free.
int BuildDeviceParameters(HANDLE printer, DddContext* model, const WCHAR* port, const WCHAR* model_name,
                          const WCHAR* device_name, DeviceParameters* out)
{
    *out = DeviceParameters{};
    if (model == nullptr)
        return 0;
    WCHAR* directory = GetDriverDirectory(printer);
    WCHAR* library = nullptr;
    // A model with this flag uses file number 24 in place of 6. Neither stands in for the other: a
    // missing or empty name ends the call with 0.
    const WORD library_file = model_flag(model, kFlagSnmpVersionEntry) ? kNewerLibraryFile : kLibraryFile;
    const bool named = directory != nullptr && ddd_GetFileName(&model->primary, library_file, &library) == DDD_OK &&
                       library != nullptr && library[0] != 0;
    // Directory and file name are joined as they come, so any separator has to be part of the
    // directory text.
    std::u16string path = named ? std::u16string(directory) + library : std::u16string();
    std::free(directory);
    std::free(library);
    if (!named)
        return 0;
    WCHAR* first = nullptr;
    WCHAR* data = nullptr;
    WCHAR* info = nullptr;
    // The results of these three lookups are not tested. A text left null becomes an empty one in
    // ansi_copy, unlike the library name, whose absence is a failure.
    ddd_GetFileName(&model->primary, kOpenFirstFile, &first);
    ddd_GetFileName(&model->primary, kOpenDataFile, &data);
    ddd_GetInfoString(&model->primary, kDeviceInfoTextItem, 0, &info);
    const WCHAR* texts[kDeviceParameterCount] = {port, model_name, device_name, path.c_str(), first, data, info};
    bool made = true;
    // The copy stands to the left of `&& made`, so it runs for each slot even after an earlier one
    // failed, and a single failure keeps `made` false to the end.
    for (int i = 0; i < kDeviceParameterCount; ++i)
        made = (out->text[i] = ansi_copy(texts[i])) != nullptr && made;
    std::free(first);
    std::free(data);
    std::free(info);
    if (!made) {
        FreeDeviceParameters(out);
        return 0;
    }
    return 1;
}

void FreeDeviceParameters(DeviceParameters* parameters)
{
    // Each slot is set to null once freed, so a second call on the same parameters finds nothing
    // to free.
    for (char*& text : parameters->text) {
        std::free(text);
        text = nullptr;
    }
}

// Works in a fixed order: library path, device, language and mode, the optional attributes, and
// last the selection by port and model. Language, mode, community and selection decide success; a
// failure there closes the device and gives null. The caller ends a returned connection with
// CloseDeviceConnection.
HANDLE OpenDeviceConnection(HWND page, const DeviceParameters* parameters, WORD mode, const char* address)
{
    // The path has to be fixed before DeviceOpen, because each device call loads the library by
    // it.
    if (parameters == nullptr || !SetDeviceLibraryName(parameters->text[3]))
        return nullptr;
    HANDLE device = DeviceOpen(parameters->text[4], parameters->text[5]);
    if (device == nullptr)
        return nullptr;
    DddContext* model = page_model(page);
    const void* devmode = nullptr;
    const void* settings = nullptr;
    const bool have_settings = page_settings(page, &devmode, &settings);
    DWORD language = 0;
    // A language that cannot be read becomes 0, and 0 counts as a failure below.
    const WORD language_id = GetUiLanguage(&language) ? static_cast<WORD>(language) : 0;
    const WORD mode_value = mode;
    bool open = language_id != 0 && DeviceSetAttribute(device, TQZKMV_ATTR_LANG_ID, &language_id) == TQZKMV_OK &&
                DeviceSetAttribute(device, TQZKMV_ATTR_MODE, &mode_value) == TQZKMV_OK;
    if (open && mode == TQZKMV_MODE_BY_ADDRESS && address != nullptr) {
        // A device that takes neither still answers for the address it finds.
        DeviceSetAttribute(device, TQZKMV_ATTR_EWS_TRY_ADDRESS, address);
        LONG version = 0;
        // Without the flag, the page's settings or a stored number the version is not set, and the
        // connection goes on. The number is narrowed because the attribute is handed over as a
        // single byte.
        if (model_flag(model, kFlagSnmpVersionEntry) && have_settings &&
            dm_ReadNumber(FUNC_SNMP_VERSION, devmode, settings, &version)) {
            const BYTE version_byte = static_cast<BYTE>(version);
            DeviceSetAttribute(device, TQZKMV_ATTR_SNMP_VERSION, &version_byte);
        }
    }
    if (open && model_flag(model, kFlagCommunityEntry)) {
        // The community is a secret: handed on as it is stored, never kept or traced.
        std::u16string community;
        // For these models the community is required: missing settings, an unreadable text or no
        // memory for the copy ends the attempt. The library's answer to the attribute itself is
        // not looked at.
        open = have_settings && dm_ReadText(FUNC_SNMP_COMMUNITY, devmode, settings, &community);
        char* ansi = open ? ansi_copy(community.c_str()) : nullptr;
        if (ansi != nullptr) {
            DeviceSetAttribute(device, TQZKMV_ATTR_COMMUNITY_NAME, ansi);
            WipeBytes(ansi, std::strlen(ansi));
            std::free(ansi);
        }
        // This runs on failure too, so whatever the string holds is overwritten before its memory
        // is given up.
        WipeBytes(community.data(), community.size() * sizeof(WCHAR));
        open = open && ansi != nullptr;
    }
    if (open)
        open = DeviceSelect(device, page, parameters->text[0], parameters->text[1], parameters->text[6]) == TQZKMV_OK;
    if (!open) {
        DeviceClose(device);
        return nullptr;
    }
    return device;
}

void CloseDeviceConnection(HANDLE connection)
{
    if (connection != nullptr)
        DeviceClose(connection);
}

// Opens a connection of its own by the stored address, reads the address the device reports and
// closes it again. `out` needs room for kDeviceTextChars characters. A null `stored` becomes an
// empty address and the attempt still goes ahead.
int GetDeviceNetworkAddress(HWND page, DddContext* model, const WCHAR* port, const WCHAR* model_name,
                            const WCHAR* device_name, const WCHAR* stored, WCHAR* out)
{
    const SheetState* state = GetPageSheetState(page);
    if (state == nullptr || out == nullptr)
        return 0;
    DeviceParameters parameters;
    if (!BuildDeviceParameters(state->printer, model, port, model_name, device_name, &parameters))
        return 0;
    char* address = ansi_copy(stored);
    HANDLE connection = address != nullptr ? OpenDeviceConnection(page, &parameters, TQZKMV_MODE_BY_ADDRESS, address)
                                           : nullptr;
    // Both serve the opening alone, so they are freed before its result is tested and no return
    // below has to do it.
    std::free(address);
    FreeDeviceParameters(&parameters);
    if (connection == nullptr)
        return 0;
    const int read = GetDeviceValue(DEVICE_KIND_TEXT, nullptr, connection, u"_TQZKMV_NetworkAddress", 0, out);
    CloseDeviceConnection(connection);
    return read;
}

// Decides for QueryDeviceInfo between the language monitor (1) and the library (0). With
// bidirectional support on, LPT1: to LPT3: need their model flag, a port beginning with USB needs
// none, and one beginning with TQUSB needs its own flag. Any other port gives 0.
int IsBidiLocalPort(HANDLE printer, DddContext* model)
{
    BYTE* info = GetPrinterInfo(printer, 2);
    if (info == nullptr)
        return 0;
    const auto* printer_info = reinterpret_cast<const PRINTER_INFO_2W*>(info);
    // The port name belongs to the printer information, so it is copied before GlobalFree releases
    // that block.
    const std::u16string port = printer_info->pPortName != nullptr ? printer_info->pPortName : u"";
    const bool bidi = (printer_info->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) != 0;
    GlobalFree(info);
    if (!bidi)
        return 0;
    // LPT names are compared whole, and a match settles the answer at once: "lpt1:" without the
    // flag gives 0.
    for (const char16_t* parallel : {u"LPT1:", u"LPT2:", u"LPT3:"})
        if (win32::wide_compare_nocase(port, parallel) == 0)
            return model_flag(model, kFlagLptPorts) ? 1 : 0;
    if (starts_nocase(port, u"USB"))
        return 1;
    return starts_nocase(port, u"TQUSB") && model_flag(model, kFlagTqusbPorts) ? 1 : 0;
}

// Gathers the record in steps that run only while `done` holds. The result is all or nothing: a
// failure on the way frees the record and leaves *out null. On 1 the caller owns the record and
// releases it with FreeDeviceQuery.
int QueryDeviceInfo(HWND page, DddContext* model, const WCHAR* port, const WCHAR* model_name,
                    const WCHAR* device_name, int form_count, const UserFormSize* forms, DeviceQuery** out)
{
    if (out == nullptr)
        return 0;
    *out = nullptr;
    const SheetState* state = GetPageSheetState(page);
    if (state == nullptr || state->printer == nullptr || model == nullptr)
        return 0;
    // The zeroed memory matters: after an early failure FreeDeviceQuery walks a record whose later
    // lists still have a count of 0.
    auto* query = static_cast<DeviceQuery*>(std::calloc(1, sizeof(DeviceQuery)));
    if (query == nullptr)
        return 0;
    const bool local = IsBidiLocalPort(state->printer, model) == 1;
    // The printer handle is set for a local port and stays null otherwise; GetDeviceValue picks
    // its source by that.
    HANDLE printer = local ? state->printer : nullptr;
    HANDLE connection = nullptr;
    bool done = true;
    if (!local) {
        DeviceParameters parameters;
        done = BuildDeviceParameters(state->printer, model, port, model_name, device_name, &parameters) == 1;
        if (done) {
            connection = OpenDeviceConnection(page, &parameters, TQZKMV_MODE_QUERY, nullptr);
            FreeDeviceParameters(&parameters);
        }
        WCHAR address[kDeviceTextChars] = {};
        // The connection is still null when the parameters could not be built, so this test covers
        // both failures.
        done = connection != nullptr &&
               GetDeviceValue(DEVICE_KIND_TEXT, nullptr, connection, u"_TQZKMV_NetworkAddress", 0, address);
        if (done)
            query->address = text_entry(FUNC_DEVICE_ADDRESS, address, &done);
    }
    DeviceOptionLists options{};
    if (done) {
        done = BuildDeviceOptionLists(printer, connection, model, &options) == 1;
        query->list_a_count = options.list_a_count;
        query->list_a = options.list_a;
        query->list_b_count = options.list_b_count;
        query->list_b = options.list_b;
    }
    if (done)
        done = ReadTraySettings(printer, connection, model, form_count, forms, &query->tray_count, &query->trays,
                                query->list_a_count, query->list_a) == 1;
    if (done && model_flag(model, kFlagCommunityEntry)) {
        WCHAR community[kDeviceTextChars] = {};
        // A local port is not asked, and its entry is made with an empty text.
        done = local || GetDeviceValue(DEVICE_KIND_TEXT, nullptr, connection, u"_TQZKMV_CommunityName", 0, community);
        if (done)
            query->community = text_entry(FUNC_SNMP_COMMUNITY, community, &done);
        WipeBytes(community, sizeof community);
    }
    if (done && model_flag(model, kFlagSnmpVersionEntry)) {
        // A local port keeps this 255, which just fits the entry's byte; over a connection the
        // device's number replaces it.
        LONG version = kLocalSnmpVersion;
        done = local || GetDeviceValue(DEVICE_KIND_INTEGER, nullptr, connection, u"_TQZKMV_SNMPVersion", 0, &version);
        if (done)
            query->snmp_version = byte_entry(FUNC_SNMP_VERSION, static_cast<BYTE>(version));
    }
    // The device is no longer needed, so it is closed on success and failure alike; for a local
    // port this does nothing.
    CloseDeviceConnection(connection);
    if (!done) {
        FreeDeviceQuery(query);
        return 0;
    }
    *out = query;
    return 1;
}

int FreeDeviceQuery(DeviceQuery* query)
{
    if (query == nullptr)
        return 0;
    // Every text goes with its list: the single entries', the option lists' and the trays'.
    FreeSettingEntryTexts(&query->address, 1);
    // The type tells whether the value holds a pointer: without the community flag the entry is
    // still zeroed.
    if (query->community.value_type == VALUE_WTEXT) {
        // The community is a secret: its copy is wiped before it goes.
        WCHAR* community = nullptr;
        std::memcpy(&community, query->community.value, sizeof community);
        if (community != nullptr)
            WipeBytes(community, static_cast<std::size_t>(query->community.value_size));
    }
    FreeSettingEntryTexts(&query->community, 1);
    FreeSettingEntryTexts(&query->snmp_version, 1);
    FreeSettingEntries(query->list_a, query->list_a_count);
    FreeSettingEntries(query->trays, query->tray_count);
    FreeSettingEntries(query->list_b, query->list_b_count);
    std::free(query);
    return 1;
}
