// Fuzzes a spooled job as the spooler host reads it back: the job's DEVMODE, which the
// printer's driver is asked about (DevQueryPrintEx of the fuzz build's user-interface module),
// and its spool file, read in pieces of a size the input chooses and sent through the language
// monitor (or, as `--no-language-monitor` does, without one) to a port that keeps what it gets.
// A job sent reaches the port whole and its spool file is gone; one refused or failed stays in
// the store with its spool file as it was, so it can be sent again.
//
// Input: two bytes of the DEVMODE's length, one of the piece size and one whether the language
// monitor is used; the DEVMODE; the rest is the spool file.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/state_dir.h"

#ifndef FUZZ_MODULE_DIR
#error "FUZZ_MODULE_DIR names the directory of the fuzz build's modules"
#endif

namespace {

constexpr char16_t kPrinter[] = u"Fuzz Spool";
constexpr char16_t kPort[] = u"USB001";

// The port: what reaches it is kept for the run's check.
std::string g_received;

BOOL port_open(HANDLE, LPWSTR, PHANDLE handle)
{
    *handle = &g_received;
    return TRUE;
}
BOOL port_start(HANDLE, LPWSTR, DWORD, DWORD, LPBYTE) { return TRUE; }
BOOL port_write(HANDLE, LPBYTE bytes, DWORD size, LPDWORD written)
{
    g_received.append(reinterpret_cast<const char*>(bytes), size);
    *written = size;
    return TRUE;
}
BOOL port_read(HANDLE, LPBYTE, DWORD, LPDWORD read)
{
    *read = 0;
    return TRUE;
}
BOOL port_end(HANDLE) { return TRUE; }
BOOL port_close(HANDLE) { return TRUE; }

struct Host {
    MONITOR2 table{};
    spooler::LoadedMonitor port_monitor;
    spooler::LoadedMonitor language;
    spooler::PortStack plain;       // the port monitor alone
    spooler::PortStack monitored;   // through the language monitor
};

Host& host()
{
    static Host* made = [] {
        auto* h = new Host;
        fuzz_state_directory("fuzz_spool_file");
        fuzz_keep_modules(FUZZ_MODULE_DIR, {"dorvkziu.so", "dorvkkdm.so", "dorvkzil.so"});
        spooler::PortRecord port;
        port.name = kPort;
        port.monitor = u"USB Monitor";
        spooler::store_put_port(port);
        // Our model, its user-interface module the fuzz build's, its jobs wrapped by the
        // language monitor.
        std::u16string driver = u"QUARN QX-M470", env = u"Windows x64",
                       ui = win32::windows_path(std::string(FUZZ_MODULE_DIR) + "/dorvkziu.so"),
                       data = win32::windows_path(std::string(FUZZ_MODULE_DIR) + "/DVC5200.DDD"), type = u"RAW",
                       monitor = u"Status Monitor Language Monitor for QUARN QX-M470";
        DRIVER_INFO_3W info{3, driver.data(), env.data(), ui.data(), data.data(), ui.data(), nullptr, nullptr,
                            monitor.data(), type.data()};
        if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)))
            std::abort();
        spooler::PrinterRecord printer;
        printer.name = kPrinter;
        printer.port = kPort;
        printer.driver = driver;
        printer.attributes = PRINTER_ATTRIBUTE_ENABLE_BIDI;
        if (!spooler::store_put_printer(printer))
            std::abort();
        h->table.cbSize = sizeof h->table;
        h->table.pfnOpenPort = port_open;
        h->table.pfnStartDocPort = port_start;
        h->table.pfnWritePort = port_write;
        h->table.pfnReadPort = port_read;
        h->table.pfnEndDocPort = port_end;
        h->table.pfnClosePort = port_close;
        h->port_monitor.table = &h->table;
        if (!spooler::port_stack_open(nullptr, h->port_monitor, kPort, kPrinter, h->plain))
            std::abort();
        if (!spooler::monitor_load(std::string(FUZZ_MODULE_DIR) + "/dorvkzil.so", h->language) ||
            !spooler::port_stack_open(&h->language, h->port_monitor, kPort, kPrinter, h->monitored))
            std::abort();
        return h;
    }();
    return *made;
}

std::string file_bytes(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? fuzz_read_file(path) : std::string();
}

bool file_exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kHead = 4;
    if (size < kHead || size > (1u << 20))
        return 0;
    Host& h = host();
    const std::size_t devmode_size = std::min<std::size_t>(data[0] | (data[1] << 8), size - kHead);
    static const DWORD kPieces[] = {64 * 1024, 1, 7, 512, 4096};
    const DWORD piece = kPieces[data[2] % std::size(kPieces)];
    const bool with_language_monitor = data[3] & 1;
    const std::uint8_t* devmode = data + kHead;
    const std::string spooled(reinterpret_cast<const char*>(devmode + devmode_size), size - kHead - devmode_size);

    spooler::JobRecord job;
    job.printer = kPrinter;
    job.document = u"fuzz";
    job.devmode.assign(devmode, devmode + devmode_size);
    job.size = static_cast<DWORD>(spooled.size());
    const DWORD id = spooler::store_add_job(job);
    if (id == 0)
        __builtin_trap();
    const std::string spool_file = spooler::store_spool_file(id);
    fuzz_write_file(spool_file, spooled);

    g_received.clear();
    spooler::JobRun run;
    run.chunk_size = piece;
    run.retry_pause_ms = 0;
    run.retry_limit = 2;
    const BOOL sent = spooler::send_queued_job(with_language_monitor ? h.monitored : h.plain, kPrinter, id, run);
    const std::optional<spooler::JobRecord> after = spooler::store_find_job(kPrinter, id);
    if (sent) {
        // Its bytes went out whole (the monitor wraps them, and blanks only an empty id).
        if (file_exists(spool_file))
            __builtin_trap();
        if (with_language_monitor ? g_received.size() < spooled.size() : g_received != spooled)
            __builtin_trap();
    } else {
        // Refused or failed: kept as it was for another try.
        if (!after || file_bytes(spool_file) != spooled)
            __builtin_trap();
    }
    spooler::store_delete_job(kPrinter, id);
    return 0;
}
