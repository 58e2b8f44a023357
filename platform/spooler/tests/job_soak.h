// Many jobs one after the other, as spooler hosts send them: each spooled by this process,
// then sent through ports opened for it alone (the language monitor over the port's monitor,
// both loaded for the job) and closed again. What the process holds is counted between jobs:
// descriptors, threads, resident memory, and the spool files and jobs left in the state.
#pragma once

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/spooler/host_ports.h"
#include "platform/spooler/job_store.h"
#include "platform/spooler/monitor_host.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/state_dir.h"

namespace job_soak {

// Entries of a directory, "." and ".." left out, that end with `suffix`; 0 when it cannot be read.
inline std::size_t entries(const std::string& dir, const char* suffix = "")
{
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return 0;
    std::size_t n = 0;
    const std::size_t suffix_length = std::strlen(suffix);
    while (const dirent* e = ::readdir(d)) {
        const std::size_t length = std::strlen(e->d_name);
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (length >= suffix_length && std::strcmp(e->d_name + length - suffix_length, suffix) == 0) ++n;
    }
    ::closedir(d);
    return n;
}

struct Held {
    std::size_t descriptors = 0;
    std::size_t threads = 0;
    std::size_t resident_kib = 0;
    std::size_t heap_bytes = 0;   // of the C heap in use (0 where it cannot be told)
    std::size_t spool_files = 0;  // "<state>/spool/*.spl"
    std::size_t unsent_jobs = 0;  // jobs of the printer not printed
};

inline Held held(const std::u16string& printer)
{
    Held h;
    // The directory's own descriptor, open while it is read, is not counted.
    h.descriptors = entries("/proc/self/fd") - 1;
    h.threads = entries("/proc/self/task");
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    h.resident_kib = resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) / 1024;
    h.heap_bytes = ::mallinfo2().uordblks;
    h.spool_files = entries(win32::state_directory() + "/spool", ".spl");
    for (const spooler::JobRecord& job : spooler::store_jobs(printer))
        h.unsent_jobs += (job.status & JOB_STATUS_PRINTED) == 0;
    return h;
}

// What the process holds once the threads and descriptors of the job just ended have gone
// (a connection's thread of the simulated printer ends a little after the connection): waits
// (real time, bounded) until no more is held than `before`.
inline Held settled(const std::u16string& printer, const Held& before, int timeout_ms = 2000)
{
    Held now = held(printer);
    for (int waited = 0; waited < timeout_ms && (now.descriptors > before.descriptors || now.threads > before.threads);
         waited += 10) {
        ::usleep(10000);
        now = held(printer);
    }
    return now;
}

// Points the language monitor's status polls of a network port, which no SNMP agent answers
// here, at short time-outs; false when the settings cannot be written.
inline bool short_network_polls()
{
    HKEY settings = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QUARN_P2\\Status Monitor\\Printers", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &settings, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD timeout_ms = 50;
    const bool set = RegSetValueExW(settings, u"SnmpTimeout", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&timeout_ms),
                                    sizeof timeout_ms) == ERROR_SUCCESS;
    RegCloseKey(settings);
    return set;
}

// Spools `bytes` as one job of `printer` and sends it through ports opened for it and closed
// after; false with what failed in `why`.
inline bool spool_and_send(const std::u16string& printer, const std::string& bytes, std::string& why)
{
    std::u16string name = printer;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr)) {
        why = "OpenPrinterW " + std::to_string(GetLastError());
        return false;
    }
    DOC_INFO_1W info{const_cast<LPWSTR>(u"soak"), nullptr, const_cast<LPWSTR>(u"RAW")};
    const DWORD id = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&info));
    DWORD written = 0;
    const bool spooled = id != 0 && StartPagePrinter(handle) &&
                         WritePrinter(handle, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written) &&
                         EndPagePrinter(handle) && EndDocPrinter(handle);
    const DWORD spool_error = GetLastError();
    ClosePrinter(handle);
    if (!spooled) {
        why = "spooling " + std::to_string(spool_error);
        return false;
    }
    spooler::HostPorts* ports = spooler::host_ports_new(true);
    const char* reason = nullptr;
    spooler::PortStack* stack = spooler::host_ports_open(ports, printer, &reason);
    bool sent = false;
    if (stack == nullptr) {
        why = std::string("opening the port: ") + (reason != nullptr ? reason : "") + " " + std::to_string(GetLastError());
    } else {
        spooler::JobRun run;
        sent = spooler::send_queued_job(*stack, printer, id, run) != FALSE;
        if (!sent) why = "sending " + std::to_string(GetLastError());
    }
    spooler::host_ports_free(ports);
    return sent;
}

}  // namespace job_soak
