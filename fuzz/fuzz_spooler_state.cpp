// Fuzzes the spooler's saved state as another process may leave it: the printers and ports
// ("spooler.txt"), the printer data ("printer_data.txt"), the job store ("spool/jobs.txt") and
// the drivers and forms ("drivers.txt"), each read through the calls applications make and
// changed once, which must lose nothing else that was read. The last two bytes choose the file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/state_text.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

namespace {

// Every check here works the same way: put the input bytes in a state file, read what the spooler
// makes of them, change one thing, read again and trap if anything unrelated was lost. One printer
// handle, opened on first use, serves all the runs and stays open between inputs. The entry point
// hands the input to one of four runs, and the helpers above them list, size and compare records.
// A broken rule ends in __builtin_trap, so a bad file that is simply read as fewer records is no
// failure.
constexpr char16_t kPrinter[] = u"FuzzPrinter";
// Caps how many values enumerate_data reads. A list of this length may be cut short, which
// printer_data_file allows for when a value seems to be missing.
constexpr DWORD kMostValues = 32;

// The static initialiser runs once per process, on the first call. It sets up the state directory
// before it stores the printer, and stores the printer before opening it by name.
HANDLE printer()
{
    static HANDLE handle = [] {
        fuzz_state_directory("fuzz_spooler_state");
        spooler::PrinterRecord record;
        record.name = kPrinter;
        record.port = u"FILE:";
        spooler::store_put_printer(record);
        // OpenPrinterW takes a pointer to non-const text, so the constant name is copied into a
        // string that can be passed.
        std::u16string name = kPrinter;
        // Setting printer data needs administrative rights on the handle, so full access is asked
        // for here.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE opened = nullptr;
        if (!OpenPrinterW(name.data(), &opened, &all))
            __builtin_trap();
        return opened;
    }();
    return handle;
}

bool same(const spooler::PrinterRecord& a, const spooler::PrinterRecord& b)
{
    // The comparison goes field by field, so a field added to the record must be added here too,
    // or its loss in saving goes unnoticed.
    return a.name == b.name && a.port == b.port && a.driver == b.driver && a.share == b.share &&
           a.comment == b.comment && a.location == b.location && a.print_processor == b.print_processor &&
           a.datatype == b.datatype && a.parameters == b.parameters && a.devmode == b.devmode &&
           a.attributes == b.attributes && a.priority == b.priority && a.default_priority == b.default_priority &&
           a.start_time == b.start_time && a.until_time == b.until_time && a.status == b.status;
}

bool same(const spooler::PortRecord& a, const spooler::PortRecord& b)
{
    return a.name == b.name && a.monitor == b.monitor && a.description == b.description && a.type == b.type &&
           a.address == b.address && a.host_name == b.host_name && a.port_number == b.port_number &&
           a.device_path == b.device_path && a.status == b.status && a.status_text == b.status_text &&
           a.severity == b.severity;
}

// Every printer at every level through the two-call size protocol.
void enumerate_printers(std::size_t expected)
{
    for (DWORD level : {1u, 2u, 5u}) {
        DWORD needed = 0, returned = 0;
        // The result is ignored: with no buffer this call is made for the size in needed, and it
        // may fail or, with nothing to list, succeed.
        EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, level, nullptr, 0, &needed, &returned);
        // The extra byte keeps data() pointing at a real element when needed is 0. The next call
        // still passes needed, so that byte is never offered as space.
        std::vector<BYTE> buffer(needed + 1);
        if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, level, buffer.data(), needed, &needed, &returned) ||
            returned != expected)
            __builtin_trap();
    }
}

// Loaded printers and ports are saved again as they were read.
void printers_file(const std::string& bytes, std::uint32_t)
{
    fuzz_write_file(win32::state_directory() + "/spooler.txt", bytes);
    spooler::store_reload();
    const std::vector<spooler::PrinterRecord> printers = spooler::store_printers();
    const std::vector<spooler::PortRecord> ports = spooler::store_ports();
    enumerate_printers(printers.size());
    spooler::PortRecord port;
    port.name = u"FuzzPort";
    spooler::store_put_port(port);  // saves the whole store
    // Reloading makes the second snapshot come from the saved file and not from records still held
    // in memory.
    spooler::store_reload();
    const std::vector<spooler::PrinterRecord> printers_after = spooler::store_printers();
    const std::vector<spooler::PortRecord> ports_after = spooler::store_ports();
    // The number of printers must not change, but ports may grow: three ports become four with
    // FuzzPort, or stay three if the file already had it. This check also keeps the indexed loops
    // below within bounds.
    if (printers_after.size() != printers.size() || ports_after.size() < ports.size())
        __builtin_trap();
    // Records are matched by position, so saving them in another order counts as a failure too.
    for (std::size_t i = 0; i < printers.size(); ++i)
        if (!same(printers[i], printers_after[i]))
            __builtin_trap();
    // A port of the added name, in any letter case, is passed over because the put may have
    // replaced it.
    for (std::size_t i = 0; i < ports.size(); ++i)
        if (lstrcmpiW(ports[i].name.c_str(), port.name.c_str()) != 0 && !same(ports[i], ports_after[i]))
            __builtin_trap();
}

struct DataValue {
    std::u16string name;
    bool whole_name;  // false when the stored name holds a NUL, so no call can name it
    DWORD type;
    std::vector<BYTE> data;
};

std::vector<DataValue> enumerate_data()
{
    std::vector<DataValue> values;
    for (DWORD index = 0; index < kMostValues; ++index) {
        DWORD name_bytes = 0, type = 0, data_bytes = 0;
        const DWORD sized = EnumPrinterDataW(printer(), index, nullptr, 0, &name_bytes, &type, nullptr, 0, &data_bytes);
        if (sized == ERROR_NO_MORE_ITEMS)
            break;
        if (sized != ERROR_MORE_DATA && sized != ERROR_SUCCESS)
            __builtin_trap();
        // The size is in bytes and the vector in characters: 12 bytes give 7 elements. The last
        // one lies past the space offered and stays zero, so the text built below ends even if the
        // name came back without a terminator.
        std::vector<WCHAR> name(name_bytes / 2 + 1);
        std::vector<BYTE> data(data_bytes + 1);
        if (EnumPrinterDataW(printer(), index, name.data(), name_bytes, &name_bytes, &type, data.data(), data_bytes,
                             &data_bytes) != ERROR_SUCCESS)
            __builtin_trap();
        // Drops the spare byte, so that data holds exactly the value and can be compared whole.
        data.resize(data_bytes);
        const std::u16string text(name.data());
        // "Color" reads as 5 characters, and (5 + 1) * 2 is the 12 bytes reported, so the name is
        // whole. A stored name of the same length with a NUL after "Co" reads as 2 characters,
        // giving 6, and is marked as not whole.
        values.push_back({text, (text.size() + 1) * 2 == name_bytes, type, data});
    }
    return values;
}

// A value read by name is the value enumerated, and setting another loses none of them.
void printer_data_file(const std::string& bytes, std::uint32_t)
{
    printer();
    fuzz_write_file(win32::state_directory() + "/printer_data.txt", bytes);
    const std::vector<DataValue> values = enumerate_data();
    for (const DataValue& v : values) {
        if (!v.whole_name)
            continue;
        std::u16string name = v.name;
        DWORD type = 0, needed = 0;
        std::vector<BYTE> data(v.data.size() + 1);
        // The size offered is exactly the value's length, so an exact fit must succeed. If a name
        // is listed twice, both entries must match what this one look-up returns.
        if (GetPrinterDataW(printer(), name.data(), &type, data.data(), static_cast<DWORD>(v.data.size()), &needed) !=
                ERROR_SUCCESS ||
            type != v.type || needed != v.data.size() || !std::equal(v.data.begin(), v.data.end(), data.begin()))
            __builtin_trap();
    }
    std::u16string written = u"FuzzWritten";
    BYTE one = 1;
    if (SetPrinterDataW(printer(), written.data(), REG_BINARY, &one, 1) != ERROR_SUCCESS)
        __builtin_trap();
    std::vector<DataValue> after = enumerate_data();
    for (const DataValue& v : values) {
        // A value already called FuzzWritten, in any letter case, may have been overwritten by the
        // call above.
        if (lstrcmpiW(v.name.c_str(), written.c_str()) == 0)
            continue;
        // The search covers the whole list, as the new value may shift the others to new indexes.
        const bool kept = std::any_of(after.begin(), after.end(), [&](const DataValue& a) {
            return a.name == v.name && a.type == v.type && a.data == v.data;
        });
        // A full second list excuses a missing value: with 32 values read before, a new one listed
        // ahead of them pushes the last to index 32, which enumerate_data never reaches.
        if (!kept && after.size() < kMostValues)
            __builtin_trap();
    }
}

std::vector<DWORD> job_ids()
{
    DWORD needed = 0, returned = 0;
    EnumJobsW(printer(), 0, 0xFFFFFFFF, 2, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed + 1);
    if (!EnumJobsW(printer(), 0, 0xFFFFFFFF, 2, buffer.data(), needed, &needed, &returned))
        __builtin_trap();
    std::vector<DWORD> ids;
    for (DWORD i = 0; i < returned; ++i) {
        JOB_INFO_2W info;
        // The structures stand one after another at the start of the buffer. Copying each out
        // avoids reading a JOB_INFO_2W in place from a byte vector.
        std::memcpy(&info, buffer.data() + i * sizeof info, sizeof info);
        ids.push_back(info.JobId);
    }
    return ids;
}

// A job added to any queue gets an id no listed job has, and the job is found by it.
void jobs_file(const std::string& bytes, std::uint32_t)
{
    printer();
    // The job file lies in a subdirectory, which has to exist before the file can be written.
    win32::make_directories(win32::state_directory() + "/spool");
    fuzz_write_file(win32::state_directory() + "/spool/jobs.txt", bytes);
    const std::vector<DWORD> before = job_ids();
    for (DWORD id : before) {
        DWORD needed = 0;
        GetJobW(printer(), id, 1, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed + 1);
        if (!GetJobW(printer(), id, 1, buffer.data(), needed, &needed))
            __builtin_trap();
    }
    spooler::JobRecord job;
    job.printer = kPrinter;
    job.document = u"fuzz";
    const DWORD id = spooler::store_add_job(job);
    const std::vector<DWORD> after = job_ids();
    // With jobs 3 and 5 listed before, an answer of 0, 3 or 5 traps. An answer of 6 passes if 6 is
    // then listed exactly once.
    if (id == 0 || std::count(before.begin(), before.end(), id) != 0 || std::count(after.begin(), after.end(), id) != 1)
        __builtin_trap();
}

bool same(const spooler::FormRecord& a, const spooler::FormRecord& b)
{
    return a.name == b.name && a.flags == b.flags && a.size.cx == b.size.cx && a.size.cy == b.size.cy &&
           a.imageable.left == b.imageable.left && a.imageable.top == b.imageable.top &&
           a.imageable.right == b.imageable.right && a.imageable.bottom == b.imageable.bottom;
}

bool same(const spooler::DriverRecord& a, const spooler::DriverRecord& b)
{
    return a.name == b.name && a.environment == b.environment && a.version == b.version &&
           a.driver_path == b.driver_path && a.data_file == b.data_file && a.config_file == b.config_file &&
           a.help_file == b.help_file && a.dependent_files == b.dependent_files && a.monitor_name == b.monitor_name &&
           a.default_datatype == b.default_datatype;
}

// The names the file gives its drivers, as a reader of the file would take them.
std::vector<std::u16string> driver_names(const std::string& bytes)
{
    std::vector<std::u16string> names;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        // The last line may lack its newline. It then ends at the end of the bytes, and at moves
        // one past them, which ends the loop.
        if (end == std::string::npos)
            end = bytes.size();
        const std::vector<std::string> f = spooler::split_fields(bytes.substr(at, end - at));
        // Lines with another tag or no name field are skipped. The name is unescaped only after
        // the line has been split.
        if (f.size() >= 2 && f[0] == "driver")
            names.push_back(spooler::unescape_field(f[1]));
        at = end + 1;
    }
    return names;
}

// Every form through the two-call size protocol; each is found again by its name.
std::vector<spooler::FormRecord> enumerate_forms()
{
    DWORD needed = 0, returned = 0;
    EnumFormsW(printer(), 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed + 1);
    if (!EnumFormsW(printer(), 1, buffer.data(), needed, &needed, &returned))
        __builtin_trap();
    const std::vector<spooler::FormRecord> forms = spooler::store_forms();
    // The count from the API must agree with the store's own list, whose names are used for the
    // look-ups below.
    if (forms.size() != returned)
        __builtin_trap();
    for (const spooler::FormRecord& f : forms) {
        std::u16string name = f.name;
        if (name.find(u'\0') != std::u16string::npos)
            continue;  // no call can name it
        GetFormW(printer(), name.data(), 1, nullptr, 0, &needed);
        std::vector<BYTE> one(needed + 1);
        if (!GetFormW(printer(), name.data(), 1, one.data(), needed, &needed))
            __builtin_trap();
    }
    return forms;
}

// A form and a driver added and saved leave every form and driver that was read as it was.
void drivers_file(const std::string& bytes, std::uint32_t choice)
{
    printer();
    fuzz_write_file(win32::state_directory() + "/drivers.txt", bytes);
    win32::set_state_directory(win32::state_directory());  // read the file anew
    const std::vector<spooler::FormRecord> listed = enumerate_forms();
    std::vector<spooler::FormRecord> forms;  // each name as a look-up finds it
    // The look-up's answer is kept rather than the listed entry, because with repeated names it is
    // the one the later look-up can be held to.
    for (const spooler::FormRecord& f : listed)
        if (const std::optional<spooler::FormRecord> found = spooler::store_find_form(f.name))
            forms.push_back(*found);
    std::vector<spooler::DriverRecord> drivers;
    // These names come from the raw file, so some may not have been accepted by the store. Only
    // drivers it finds now must still be there after saving.
    for (const std::u16string& name : driver_names(bytes))
        if (const std::optional<spooler::DriverRecord> found = spooler::store_find_driver(name))
            drivers.push_back(*found);

    spooler::FormRecord form;
    form.name = u"FuzzForm";
    // The mask keeps the width within 0 to 65535: a choice of 0x12345 gives 0x2345, which is 9029.
    form.size = {static_cast<LONG>(choice & 0xFFFF), 297000};
    form.imageable = {0, 0, form.size.cx, form.size.cy};
    spooler::DriverRecord driver;
    driver.name = u"FuzzDriver";
    driver.dependent_files = {u"a.dll", u"b.dll"};
    if (!spooler::store_put_form(form) || !spooler::store_put_driver(driver))
        __builtin_trap();
    // Setting the same directory again makes the checks below test what was saved.
    win32::set_state_directory(win32::state_directory());
    if (enumerate_forms().size() < listed.size())
        __builtin_trap();
    for (const spooler::FormRecord& f : forms) {
        if (win32::wide_compare_nocase(f.name, form.name) == 0)
            continue;
        const std::optional<spooler::FormRecord> found = spooler::store_find_form(f.name);
        if (!found || !same(*found, f))
            __builtin_trap();
    }
    for (const spooler::DriverRecord& d : drivers) {
        if (win32::wide_compare_nocase(d.name, driver.name) == 0)
            continue;
        const std::optional<spooler::DriverRecord> found = spooler::store_find_driver(d.name);
        if (!found || !same(*found, d))
            __builtin_trap();
    }
    // The new driver must come back equal in every compared field, including both dependent files
    // in order and the fields left at their defaults.
    const std::optional<spooler::DriverRecord> added = spooler::store_find_driver(driver.name);
    if (!added || !same(*added, driver))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The position in this array is what selects a run, so reordering it changes which run a saved
    // input reaches.
    static const FuzzRun kRuns[] = {printers_file, printer_data_file, jobs_file, drivers_file};
    // The setup comes before any run because printers_file uses the state directory without
    // calling printer() itself.
    printer();
    fuzz_run_one(FuzzInput(data, size, 2), kRuns);
    return 0;
}
