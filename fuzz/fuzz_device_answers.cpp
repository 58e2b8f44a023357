// Fuzzes what a printer answers about itself, through both sources of a device query: the
// language monitor's printer-data values (any bytes of any size, written or not) and the
// device-access library's answers (trays, counts, numbers and texts of any content). The
// option lists and the tray settings built from them hold only whole entries: six slots a
// tray, numbers of the sizes their types have, texts that end where their size says.
//
// The input is six parts (FuzzParts): the monitor's "LM_InputTray", "LM_DuplexModule" and
// "LM_MemorySizeInMByte" answers, the library's tray count and trays (148 bytes each), the
// library's option numbers, and a byte of switches (bit 0: the monitor writes nothing; bit 1:
// the library's texts have no terminator).
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver_ui/device_info/device_info.h"
#include "driver_ui/device_info/device_options.h"
#include "driver_ui/device_info/device_sources.h"
#include "driver_ui/device_info/tray_config.h"
#include "fuzz/fuzz_model.h"
#include "outside/device_access/device_access_testing.h"
#include "platform/spooler/port_requests.h"
#include "settings_items/item_types.h"

#ifndef FUZZ_LIBRARY_FILE
#error "FUZZ_LIBRARY_FILE names the device-access library of the fuzz tree"
#endif

namespace {

struct MonitorState {
    std::map<std::u16string, std::string> answers;
    bool writes = true;
};

MonitorState& monitor() { static MonitorState* s = new MonitorState; return *s; }

BOOL fuzz_monitor(HANDLE, DWORD control, LPWSTR name, LPWSTR, DWORD, LPWSTR out, DWORD size, LPDWORD returned)
{
    SetLastError(ERROR_INVALID_PARAMETER);
    if (control != 0 || name == nullptr)
        return FALSE;
    auto it = monitor().answers.find(name);
    if (it == monitor().answers.end())
        return FALSE;
    if (out == nullptr || size == 0) {
        *returned = static_cast<DWORD>(it->second.size());
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (monitor().writes) {
        const DWORD copied = size < it->second.size() ? size : static_cast<DWORD>(it->second.size());
        std::memcpy(out, it->second.data(), copied);
        *returned = copied;
    }
    return FALSE;
}

struct Fixture {
    const FuzzModelPrinter& model = fuzz_model_printer("fuzz_device_answers");
    MONITOR2 table{};
    device_access_testing::Library library;
    Fixture()
    {
        table.cbSize = sizeof table;
        table.pfnGetPrinterDataFromPort = fuzz_monitor;
        static int token = 0;
        spooler::served_port_add(u"LPT1:", &table, &token);
        if (!device_access_testing::bind(FUZZ_LIBRARY_FILE, library))
            __builtin_trap();
        // The library by its Windows name, as a model names it.
        std::string windows;
        for (char16_t c : win32::windows_path(FUZZ_LIBRARY_FILE))
            windows.push_back(static_cast<char>(c));
        if (windows.size() > 3 && windows.compare(windows.size() - 3, 3, ".so") == 0)
            windows.replace(windows.size() - 3, 3, ".dll");
        if (!SetDeviceLibraryName(windows.c_str()))
            __builtin_trap();
    }
};

const Fixture& fixture()
{
    static const Fixture* f = new Fixture;
    return *f;
}

LONG word_of(const std::string& bytes, std::size_t at)
{
    LONG w = 0;
    if (at < bytes.size())
        std::memcpy(&w, bytes.data() + at, std::min<std::size_t>(4, bytes.size() - at));
    return w;
}

// Every entry whole: a number of its type's size, or a text that ends where its size says.
void check_entries(const SettingEntry* entries, DWORD count)
{
    if (count != 0 && entries == nullptr)
        __builtin_trap();
    for (DWORD i = 0; i < count; ++i) {
        const SettingEntry& e = entries[i];
        if (e.func_id == 0 || e.value_type != VALUE_WTEXT)
            continue;
        const WCHAR* text = nullptr;
        std::memcpy(&text, e.value, sizeof text);
        if (text == nullptr || e.value_size < 2 ||
            static_cast<std::size_t>(e.value_size) != (std::char_traits<char16_t>::length(text) + 1) * 2)
            __builtin_trap();
    }
}

void check_trays(const SettingEntry* entries, DWORD count, std::size_t trays)
{
    if (count != trays * kTraySlots)
        __builtin_trap();
    check_entries(entries, count);
    for (DWORD i = 0; i < count; ++i) {
        const SettingEntry& e = entries[i];
        if (e.func_id == 0)
            continue;
        const bool name_slot = i % kTraySlots == kTraySlots - 1;
        if (name_slot ? e.value_type != VALUE_WTEXT : (e.value_type != VALUE_UINT16 || e.value_size != 2))
            __builtin_trap();
    }
}

// One query of each source over the model: the option lists, then the trays they select.
void query(HANDLE printer, HANDLE connection, DddContext* model)
{
    DeviceOptionLists lists{};
    if (!BuildDeviceOptionLists(printer, connection, model, &lists))
        return;
    check_entries(lists.list_a, lists.list_a_count);
    check_entries(lists.list_b, lists.list_b_count);
    std::vector<DeviceTray> trays;
    const bool read = ReadDeviceTrays(printer, connection, &trays) == 1;
    DWORD count = 0;
    SettingEntry* entries = nullptr;
    const UserFormSize forms[] = {{262, 1000, 1500}, {287, 2120, 2970}};
    if (ReadTraySettings(printer, connection, model, 2, forms, &count, &entries, lists.list_a_count, lists.list_a)) {
        if (!read)
            __builtin_trap();
        check_trays(entries, count, trays.size());
        FreeSettingEntries(entries, count);
    }
    FreeDeviceOptionLists(&lists);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Fixture& f = fixture();
    const FuzzParts parts(std::string(reinterpret_cast<const char*>(data), size), 6);
    const BYTE switches = parts[5].empty() ? 0 : static_cast<BYTE>(parts[5][0]);

    // The monitor of the printer's port.
    MonitorState& m = monitor();
    m.answers.clear();
    m.answers[u"LM_InputTray"] = parts[0];
    m.answers[u"LM_DuplexModule"] = parts[1];
    m.answers[u"LM_MemorySizeInMByte"] = parts[2];
    m.answers[u"LM_HardDisk"] = parts[1];
    m.writes = (switches & 1) == 0;
    query(f.model.printer, nullptr, f.model.context);

    // The library of a network printer.
    f.library.reset();
    std::vector<TqzkmvTray> trays;
    for (std::size_t at = 4; at + sizeof(TqzkmvTray) <= parts[3].size() && trays.size() < TQZKMV_MOST_TRAYS;
         at += sizeof(TqzkmvTray)) {
        TqzkmvTray t;
        std::memcpy(&t, parts[3].data() + at, sizeof t);
        trays.push_back(t);
    }
    // The count is any number; the library copies up to 16 trays of the array.
    const LONG tray_count = word_of(parts[3], 0);
    const std::size_t listed = tray_count <= 0 ? 0 : std::min<std::size_t>(tray_count, TQZKMV_MOST_TRAYS);
    if (trays.size() < listed)
        trays.resize(listed, TqzkmvTray{});
    f.library.set_trays(trays.data(), tray_count);
    f.library.set_value("DuplexModule", 0, TQZKMV_KIND_BOOLEAN, word_of(parts[4], 0), nullptr);
    f.library.set_value("MemorySizeInMByte", 0, TQZKMV_KIND_INTEGER, word_of(parts[4], 4), nullptr);
    f.library.set_value("HardDisk", 0, TQZKMV_KIND_BOOLEAN, word_of(parts[4], 8), nullptr);
    f.library.unterminated_texts((switches & 2) != 0 ? TRUE : FALSE);
    HANDLE connection = DeviceOpen("", "");
    const WORD language = 1033, mode = TQZKMV_MODE_QUERY;
    if (connection == nullptr || DeviceSetAttribute(connection, TQZKMV_ATTR_LANG_ID, &language) != TQZKMV_OK ||
        DeviceSetAttribute(connection, TQZKMV_ATTR_MODE, &mode) != TQZKMV_OK ||
        DeviceSelect(connection, nullptr, "IP_192.0.2.7", "QX-M470", "") != TQZKMV_OK)
        __builtin_trap();
    query(nullptr, connection, f.model.context);
    DeviceClose(connection);
    if (f.library.open_connections() != 0)
        __builtin_trap();
    return 0;
}
