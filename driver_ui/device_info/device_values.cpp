// One device attribute by name: the computed ones, then the language monitor of a printer or
// the library connection.
#include <string>
#include <string_view>

#include "driver_ui/device_info/device_info.h"
#include "driver_ui/device_info/device_sources.h"
#include "outside/device_access/device_access.h"
#include "platform/win32/code_page.h"

namespace {

// Capacities of the trays the computed level knows.
constexpr LONG kSmallTraySheets = 250;
constexpr LONG kLargeTraySheets = 500;
// Class and variant are the monitor's codes, the levels are the results, and the two number ranges
// overlap: class 3 gives level 3 or 4, class 4 gives level 5.
constexpr DWORD kMonitorSmallClass = 3;
constexpr DWORD kMonitorLargeClass = 4;
constexpr DWORD kMonitorLargeVariant = 1;
constexpr LONG kLevelSmall = 3;
constexpr LONG kLevelSmallLarge = 4;  // the large form of the small tray ("(L)")
constexpr LONG kLevelLarge = 5;
constexpr WORD kSecondTray = 1;

// Empty when the conversion fails or the name has no characters, since a count of 1 is the
// terminator alone. pop_back drops the terminator that the conversion wrote into the string.
std::string ansi_name(const WCHAR* attribute)
{
    const int bytes = WideCharToMultiByte(CP_ACP, 0, attribute, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1)
        return {};
    std::string name(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, attribute, -1, name.data(), bytes, nullptr, nullptr);
    name.pop_back();
    return name;
}

// Each kind has its own typed call, so `out` must point to a matching cell: a DWORD, a LONG or
// kDeviceTextChars wide characters. An unknown kind gives 0 without a call.
int library_value(WORD kind, HANDLE connection, const WCHAR* attribute, WORD index, void* out)
{
    const std::string name = ansi_name(attribute);
    if (connection == nullptr || name.empty())
        return 0;
    DWORD result = TQZKMV_REFUSED;
    switch (kind) {
    case DEVICE_KIND_BOOLEAN: {
        // The library fills a local value, so the caller gets 0 or 1, and its cell stays as it was
        // on a refusal.
        DWORD value = 0;
        result = DeviceGetBoolean(connection, name.c_str(), index, &value);
        if (result == TQZKMV_OK)
            *static_cast<DWORD*>(out) = value != 0 ? 1 : 0;
        break;
    }
    case DEVICE_KIND_INTEGER:
        result = DeviceGetInteger(connection, name.c_str(), index, static_cast<LONG*>(out));
        break;
    case DEVICE_KIND_UNSIGNED:
        result = DeviceGetUInteger(connection, name.c_str(), index, static_cast<DWORD*>(out));
        break;
    case DEVICE_KIND_TEXT:
        result = DeviceGetText(connection, name.c_str(), index, static_cast<WCHAR*>(out));
        break;
    default:
        return 0;
    }
    return result == TQZKMV_OK ? 1 : 0;
}

int monitor_value(WORD kind, HANDLE printer, const WCHAR* attribute, WORD index, void* out)
{
    // Tray attributes come out of one record, read anew on each call; the others are printer-data
    // values of their own, for which the index is not used.
    if (!IsMonitorTrayAttribute(attribute))
        return ReadMonitorValue(printer, attribute, kind, out);
    std::vector<BYTE> record;
    if (!ReadMonitorTrayRecord(printer, &record))
        return 0;
    return MonitorTrayValue(record.data(), static_cast<DWORD>(record.size()), attribute, index, kind, out);
}

// The level of the tray at `index`: from the library's capacity and tray model, or from the
// monitor's entry of tray number index + 1.
int capacity_level(HANDLE printer, HANDLE connection, WORD index, LONG* level)
{
    *level = 0;
    if (printer != nullptr) {
        std::vector<BYTE> record;
        DWORD capacity_class = 0, variant = 0;
        if (!ReadMonitorTrayRecord(printer, &record))
            return 0;
        const DWORD size = static_cast<DWORD>(record.size());
        // The entry is found by tray number, not by position: index 0 asks for the entry numbered
        // 1, wherever it stands.
        if (!MonitorTrayWordByNumber(record.data(), size, index + 1u, kMonitorTrayCapacityClass, &capacity_class) ||
            !MonitorTrayWordByNumber(record.data(), size, index + 1u, kMonitorTrayVariant, &variant))
            return 0;
        if (capacity_class == kMonitorSmallClass)
            *level = variant == kMonitorLargeVariant ? kLevelSmallLarge : kLevelSmall;
        else if (capacity_class == kMonitorLargeClass)
            *level = kLevelLarge;
        // The second tray's level is reduced to 1 or 0. Class 3 with variant 1 gives 4 and so 1;
        // with another variant it gives 3 and so 0. An unknown class, still 0, becomes 1 here,
        // unlike in the library branch.
        if (index == kSecondTray)
            *level = *level != kLevelSmall ? 1 : 0;
        return 1;
    }
    LONG sheets = 0;
    if (!library_value(DEVICE_KIND_INTEGER, connection, u"InputTrayMaxCapacityInSheets", index, &sheets))
        return 0;
    // 250 sheets alone do not settle the level, so the model name is read too: 4 with "(L)" in it,
    // otherwise 3. A capacity other than 250 or 500 keeps 0 and still counts as an answer.
    if (sheets == kSmallTraySheets) {
        WCHAR model[kDeviceTextChars] = {};
        if (!library_value(DEVICE_KIND_TEXT, connection, u"InputTrayModelName", index, model))
            return 0;
        *level = std::u16string_view(model).find(u"(L)") != std::u16string_view::npos ? kLevelSmallLarge : kLevelSmall;
    } else if (sheets == kLargeTraySheets) {
        *level = kLevelLarge;
    }
    // The library's second tray keeps a level of 0 (a capacity the level does not know).
    if (index == kSecondTray && *level != 0)
        *level = *level != kLevelSmall ? 1 : 0;
    return 1;
}

}  // namespace

int GetDeviceValue(WORD kind, HANDLE printer, HANDLE connection, const WCHAR* attribute, WORD index, void* out)
{
    if (attribute == nullptr || out == nullptr)
        return 0;
    const std::u16string_view name(attribute);
    if (name == u"EMU_InputTrayMaxCapacityLevel") {
        LONG level = 0;
        if (kind != DEVICE_KIND_INTEGER || !capacity_level(printer, connection, index, &level))
            return 0;
        *static_cast<LONG*>(out) = level;
        return 1;
    }
    // Both follow from the tray count: 3 gives Ex1 alone, 4 gives Ex2 alone, 5 gives both. The
    // inner call asks for a name that is not computed here, so it goes one level deep.
    if (name == u"EMU_InTrayEx1" || name == u"EMU_InTrayEx2") {
        LONG count = 0;
        if (kind == DEVICE_KIND_TEXT ||
            !GetDeviceValue(DEVICE_KIND_INTEGER, printer, connection, u"NumberOfInputTray", 0, &count))
            return 0;
        const bool present = name == u"EMU_InTrayEx1" ? count == 3 || count == 5 : count >= 4;
        *static_cast<DWORD*>(out) = present ? 1 : 0;
        return 1;
    }
    // A printer handle takes precedence; the connection is not used when both are given.
    return printer != nullptr ? monitor_value(kind, printer, attribute, index, out)
                              : library_value(kind, connection, attribute, index, out);
}
