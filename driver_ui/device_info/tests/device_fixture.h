// Fixture of the printer-information tests: the shell's services in this process, a page of a
// printer-properties sheet on our printer (its record in the page's DWLP_USER), the
// device-access library the test describes the device to, and a port whose language monitor
// answers what the test scripts.
#pragma once

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_ui/device_info/device_info.h"
#include "driver_ui/module/session/sheet_session.h"
#include "driver_ui/module/tests/services_fixture.h"
#include "driver_ui/sheet/sheet_record.h"
#include "driver_ui/sheet/sheet_services.h"
#include "outside/device_access/device_access_testing.h"
#include "platform/spooler/port_requests.h"
#include "platform/ui/ui.h"

namespace device_test {

// What the scripted monitor answers for one value name: the bytes it writes (at most the
// buffer's size) and the size it reports; a size query reports the bytes' size.
struct MonitorAnswer {
    std::string bytes;
    bool writes = true;  // false: the monitor has not heard from the device and writes nothing
};

inline std::map<std::u16string, MonitorAnswer>& monitor_answers()
{
    static std::map<std::u16string, MonitorAnswer> answers;
    return answers;
}

// What the monitor was asked: the value name and the buffer's size.
struct MonitorCall {
    std::u16string name;
    DWORD size;
};

inline std::vector<MonitorCall>& monitor_asked()
{
    static std::vector<MonitorCall> asked;
    return asked;
}

// The language monitor's answer protocol: never succeeds; a zero-size buffer gets the size
// with ERROR_INSUFFICIENT_BUFFER, a buffer the bytes with ERROR_INVALID_PARAMETER.
inline BOOL scripted_monitor(HANDLE, DWORD control, LPWSTR name, LPWSTR, DWORD, LPWSTR out, DWORD size,
                             LPDWORD returned)
{
    if (control != 0 || name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    monitor_asked().push_back({name, out != nullptr ? size : 0});
    auto it = monitor_answers().find(name);
    if (it == monitor_answers().end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const MonitorAnswer& a = it->second;
    if (out == nullptr || size == 0) {
        *returned = static_cast<DWORD>(a.bytes.size());
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (a.writes) {
        const DWORD copied = size < a.bytes.size() ? size : static_cast<DWORD>(a.bytes.size());
        std::memcpy(out, a.bytes.data(), copied);
        *returned = copied;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

inline std::string le_words(std::initializer_list<LONG> words)
{
    std::string out;
    for (LONG w : words)
        out.append(reinterpret_cast<const char*>(&w), 4);
    return out;
}

// An "LM_InputTray" record of `count` (as given) and the entries' eight words each.
inline std::string monitor_trays(LONG count, const std::vector<std::vector<LONG>>& entries)
{
    std::string out = le_words({count});
    for (const auto& e : entries)
        for (LONG w : e)
            out += le_words({w});
    return out;
}

inline std::string library_path()
{
    return (shell_test::bin_dir() / "tqzkmv.so").string();
}

class DeviceInfoTest : public shell_test::ShellServices {
protected:
    void SetUp() override
    {
        ShellServices::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(device_access_testing::bind(library_path(), library));
        library.reset();
        monitor_answers().clear();
        monitor_asked().clear();
        ui::shell_calls_take();
        open_page(printer, context);
    }
    void TearDown() override
    {
        close_page();
        if (served_)
            spooler::served_port_remove(&served_port_token_);
        if (library.reset != nullptr)
            library.reset();
        ShellServices::TearDown();
    }

    // A page of a printer-properties sheet on `on` with its model.
    void open_page(HANDLE on, DddContext* model)
    {
        close_page();
        load_settings(on, model, devmode, settings);
        state = static_cast<SheetState*>(std::calloc(1, sizeof(SheetState)));
        state->printer = on;
        state->model = model;
        state->kind_flags = SHEET_KIND_DEVICE;
        ASSERT_TRUE(LoadSheetModelFlags(state));
        SettingsCopy copy{devmode.data(), settings.data(), 0, nullptr};
        record = CreateSheetRecord(nullptr, state, &copy, nullptr);
        ASSERT_NE(record, nullptr);
        page = CreateWindowExW(0, WC_DIALOG, u"page", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(page, nullptr);
        SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
    }
    void close_page()
    {
        if (page != nullptr && IsWindow(page))
            DestroyWindow(page);
        page = nullptr;
        FreeSheetRecord(&record);
        FreeSheetStateHoldings(state);
        std::free(state);
        state = nullptr;
    }
    // The port name the sheet keeps for its printer.
    void set_sheet_port(const std::u16string& port)
    {
        std::free(state->port_name);
        state->port_name = static_cast<WCHAR*>(std::calloc(port.size() + 1, sizeof(WCHAR)));
        std::memcpy(state->port_name, port.data(), port.size() * sizeof(WCHAR));
    }
    // The printer `name` (of our driver) moved to `port` with `attributes`.
    void place_printer(const std::u16string& name, const std::u16string& port, DWORD attributes)
    {
        std::optional<spooler::PrinterRecord> found = spooler::store_find_printer(name);
        ASSERT_TRUE(found.has_value());
        spooler::PrinterRecord r = *found;
        r.port = port;
        r.attributes = attributes;
        spooler::store_put_printer(r);
    }
    // The printer's port answered in this process by the scripted monitor.
    void serve_scripted_monitor(const std::u16string& port)
    {
        scripted_table_ = MONITOR2{};
        scripted_table_.cbSize = sizeof scripted_table_;
        scripted_table_.pfnGetPrinterDataFromPort = scripted_monitor;
        spooler::served_port_add(port, &scripted_table_, &served_port_token_);
        served_ = true;
    }
    // A text setting of the page's current copy.
    void set_text(WORD func_id, const std::u16string& text)
    {
        const WCHAR* value = text.c_str();
        ASSERT_EQ(dm_SetValue(func_id, record->current.devmode, record->current.settings, VALUE_WTEXT,
                              static_cast<LONG>((text.size() + 1) * sizeof(WCHAR)), &value),
                  0)
            << func_id;
    }
    void set_number(WORD func_id, LONG value)
    {
        ASSERT_TRUE(dm_WriteNumber(func_id, record->current.devmode, record->current.settings, value)) << func_id;
    }
    // The parameters of a connection for the page's printer.
    DeviceParameters parameters(const std::u16string& port = u"IP_192.0.2.7")
    {
        DeviceParameters p{};
        EXPECT_EQ(BuildDeviceParameters(printer, context, port.c_str(), u"QX-M470", u"Office Colour", &p), 1);
        return p;
    }
    // The device the library answers for: its address, community, version and trays.
    void describe_device(const char* address, const char* community, LONG version, std::vector<TqzkmvTray> trays)
    {
        TqzkmvDevice d{};
        std::strncpy(d.address, address, sizeof d.address - 1);
        std::strncpy(d.community, community, sizeof d.community - 1);
        d.snmp_version = version;
        library.set_device(&d);
        library.set_trays(trays.data(), static_cast<LONG>(trays.size()));
    }
    static TqzkmvTray library_tray(LONG number, LONG direction, LONG feed, LONG cross, const char* media,
                                   LONG sheets = 250, const char* model = "Standard Tray")
    {
        TqzkmvTray t{};
        t.number = number;
        t.media_direction = direction;
        t.feed_dimension = feed;
        t.cross_dimension = cross;
        t.capacity_sheets = sheets;
        std::strncpy(t.media_type, media, sizeof t.media_type - 1);
        std::strncpy(t.model_name, model, sizeof t.model_name - 1);
        return t;
    }
    std::vector<std::string> called_functions() const
    {
        std::vector<std::string> names;
        for (const TqzkmvCall& c : library.calls())
            names.push_back(c.function);
        return names;
    }

    device_access_testing::Library library;
    std::vector<BYTE> devmode, settings;
    SheetState* state = nullptr;
    SheetRecord* record = nullptr;
    HWND page = nullptr;

private:
    MONITOR2 scripted_table_{};
    int served_port_token_ = 0;
    bool served_ = false;
};

// Entries of a list by FuncID.
inline const SettingEntry* entry_of(const SettingEntry* list, DWORD count, WORD func_id)
{
    for (DWORD i = 0; list != nullptr && i < count; ++i)
        if (list[i].func_id == func_id)
            return &list[i];
    return nullptr;
}

inline LONG entry_number(const SettingEntry& e)
{
    LONG v = 0;
    std::memcpy(&v, e.value, e.value_size < 4 ? e.value_size : 4);
    return v;
}

inline std::u16string entry_text(const SettingEntry& e)
{
    const WCHAR* text = nullptr;
    std::memcpy(&text, e.value, sizeof text);
    return text != nullptr ? std::u16string(text) : std::u16string();
}

}  // namespace device_test
