// Fuzzes the spooler's saved state as another process may leave it: the printers and ports
// ("spooler.txt"), the printer data ("printer_data.txt") and the job store ("spool/jobs.txt"),
// each read through the calls applications make and changed once, which must lose nothing
// else that was read. The last two bytes choose the file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/printer_data.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

namespace {

constexpr char16_t kPrinter[] = u"FuzzPrinter";
constexpr DWORD kMostValues = 32;

HANDLE printer()
{
    static HANDLE handle = [] {
        fuzz_state_directory("fuzz_spooler_state");
        spooler::PrinterRecord record;
        record.name = kPrinter;
        record.port = u"FILE:";
        spooler::store_put_printer(record);
        std::u16string name = kPrinter;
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
        EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, level, nullptr, 0, &needed, &returned);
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
    spooler::store_reload();
    const std::vector<spooler::PrinterRecord> printers_after = spooler::store_printers();
    const std::vector<spooler::PortRecord> ports_after = spooler::store_ports();
    if (printers_after.size() != printers.size() || ports_after.size() < ports.size())
        __builtin_trap();
    for (std::size_t i = 0; i < printers.size(); ++i)
        if (!same(printers[i], printers_after[i]))
            __builtin_trap();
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
        std::vector<WCHAR> name(name_bytes / 2 + 1);
        std::vector<BYTE> data(data_bytes + 1);
        if (EnumPrinterDataW(printer(), index, name.data(), name_bytes, &name_bytes, &type, data.data(), data_bytes,
                             &data_bytes) != ERROR_SUCCESS)
            __builtin_trap();
        data.resize(data_bytes);
        const std::u16string text(name.data());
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
        if (lstrcmpiW(v.name.c_str(), written.c_str()) == 0)
            continue;
        const bool kept = std::any_of(after.begin(), after.end(), [&](const DataValue& a) {
            return a.name == v.name && a.type == v.type && a.data == v.data;
        });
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
        std::memcpy(&info, buffer.data() + i * sizeof info, sizeof info);
        ids.push_back(info.JobId);
    }
    return ids;
}

// A job added to any queue gets an id no listed job has, and the job is found by it.
void jobs_file(const std::string& bytes, std::uint32_t)
{
    printer();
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
    if (id == 0 || std::count(before.begin(), before.end(), id) != 0 || std::count(after.begin(), after.end(), id) != 1)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzRun kRuns[] = {printers_file, printer_data_file, jobs_file};
    printer();
    fuzz_run_one(FuzzInput(data, size, 2), kRuns);
    return 0;
}
