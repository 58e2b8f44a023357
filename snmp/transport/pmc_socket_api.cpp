// Loading and binding of the socket and IP Helper libraries, once per process under a lock each.
#include "snmp/transport/pmc_socket_api.h"

#include "platform/crypto/wincrypt.h"
#include "platform/win32/last_error.h"
#include "snmp/core/pmc_log.h"
#include "snmp/core/pmc_result.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <strings.h>

namespace {

// Names in the order of the table's fields.
const char* const socket_required_names[] = {
    "WSAStartup", "WSACleanup", "WSAGetLastError", "socket", "bind", "htons", "ntohs", "getsockname",
    "gethostname", "gethostbyname", "getsockopt", "setsockopt", "inet_addr", "inet_ntoa", "sendto",
    "recvfrom", "select", "closesocket", "gethostbyaddr", "getservbyname", "htonl", "ntohl", "connect",
    "listen", "ioctlsocket", "recv", "send", "accept", "__WSAFDIsSet",
};
// These fill the slots after the required ones, in field order. With 29 required names,
// getaddrinfo goes to slot 29, getnameinfo to 30 and freeaddrinfo to 31.
const char* const socket_optional_names[] = {"getaddrinfo", "getnameinfo", "freeaddrinfo"};
const char* const ip_help_names[] = {"GetBestInterfaceEx", "GetAdaptersInfo", "GetAdaptersAddresses"};

constexpr std::size_t required_count = sizeof socket_required_names / sizeof socket_required_names[0];
constexpr std::size_t optional_count = sizeof socket_optional_names / sizeof socket_optional_names[0];
// The tables are filled by index as plain runs of pointers, so a field added without a name, or a
// name without a field, must stop the build. The check compares counts only; the order of names
// and fields has to be kept by hand.
static_assert(sizeof(NPmcSocketAPI) == (required_count + optional_count) * sizeof(void*));
static_assert(sizeof(NPmcIpHelpAPI) == 3 * sizeof(void*));

// The lock serialises binding, and bound is set last. The table and has_ipv6 may be read without
// the lock once bound has been seen true, because they are not written again after that.
struct BoundSocketLibrary {
    std::mutex lock;
    std::atomic<bool> bound{false};
    PmcModule module = nullptr;
    NPmcSocketAPI table{};
    bool has_ipv6 = false;
};

struct BoundIpHelper {
    std::mutex lock;
    std::atomic<bool> bound{false};
    PmcModule module = nullptr;
    NPmcIpHelpAPI table{};
};

BoundSocketLibrary& socket_library()
{
    // A function-local static is constructed on first use, and C++ makes that construction safe
    // when several threads arrive together.
    static BoundSocketLibrary library;
    return library;
}

BoundIpHelper& ip_helper()
{
    static BoundIpHelper library;
    return library;
}

// Views a table as an array of pointer slots, which holds only while it has nothing but
// pointer-sized fields; the size assertions above guard this.
void** slots(void* table) { return static_cast<void**>(table); }

void log_socket(int level, const char* format, const char* name, unsigned long code)
{
    if (IPmcLogCategory* log = pmc_socket_log()) log->log(level, format, name, static_cast<int>(code));
}

}  // namespace

PmcModule pmc_load_library(const char* name, int mode)
{
    if (!name) return nullptr;
    // The plain and the altered search path look in the same place here; mode 0 simply
    // tries twice as the Windows loader would.
    PmcModule module = net_load_module(name);
    if (!module && mode != 1 && mode != 2) module = net_load_module(name);
    // This module comes from its own provider rather than the network module list. The fallback
    // applies in every mode and ignores the case of the name.
    if (!module && strcasecmp(name, "advapi32.dll") == 0) module = crypto_advapi32_module();
    return module;
}

int pmc_free_library(PmcModule module, int mode)
{
    // Built-in modules stay mapped; freeing only forgets the handle.
    if (mode == 0) return module ? 1 : 0;
    return 0;
}

// Binds into a local copy and writes to the caller's table and flag only at the end, so a failed
// binding leaves both as they were.
int NPmcSocketAPI::set_api(NPmcSocketAPI* table, bool* has_ipv6, PmcModule module)
{
    CPmcTraceScope trace(pmc_socket_log(), "NPmcSocketAPI::set_api");
    NPmcSocketAPI filled{};
    for (std::size_t k = 0; k < required_count; ++k) {
        void* function = net_find_export(module, socket_required_names[k]);
        if (!function) {
            log_socket(PMC_LOG_ERROR, "[NPmcSocketAPI::set_api] fail GetProcAddress \"%s\": GetLastError()=%d",
                       socket_required_names[k], GetLastError());
            return PMC_E_FAILED;
        }
        slots(&filled)[k] = function;
    }
    bool all_optional = true;
    for (std::size_t k = 0; k < optional_count; ++k) {
        void* function = net_find_export(module, socket_optional_names[k]);
        if (!function) {
            const DWORD error = GetLastError();
            // An absent optional function is normal for an older library and only turns has_ipv6
            // off. Another error code means the look-up itself failed, so the whole binding fails.
            if (error != ERROR_MOD_NOT_FOUND && error != ERROR_PROC_NOT_FOUND) {
                log_socket(PMC_LOG_ERROR, "[NPmcSocketAPI::set_api] fail GetProcAddress \"%s\": GetLastError()=%d",
                           socket_optional_names[k], error);
                return PMC_E_FAILED;
            }
            // The flag is all or nothing. If getaddrinfo is found but getnameinfo is not, slot 29
            // is filled, 30 and 31 stay null and has_ipv6 is false, so callers must go by the flag
            // and not by a single pointer.
            all_optional = false;
            break;
        }
        slots(&filled)[required_count + k] = function;
    }
    *table = filled;
    *has_ipv6 = all_optional;
    return PMC_OK;
}

int NPmcIpHelpAPI::set_api(NPmcIpHelpAPI* table, PmcModule module)
{
    CPmcTraceScope trace(pmc_socket_log(), "NPmcIpHelpAPI::set_api");
    for (std::size_t k = 0; k < 3; ++k) {
        void* function = net_find_export(module, ip_help_names[k]);
        if (!function)
            log_socket(PMC_LOG_ERROR, "[NPmcIpHelpAPI::set_api] fail GetProcAddress \"%s\": GetLastError()=%d",
                       ip_help_names[k], GetLastError());
        // Writes straight into the caller's table, null included. pmc_load_ip_helper therefore
        // publishes the table only after this loop has finished.
        slots(table)[k] = function;
    }
    return PMC_OK;
}

int pmc_load_socket_library()
{
    BoundSocketLibrary& library = socket_library();
    // Fast path without the lock: the acquire load pairs with the release store below, so a thread
    // that sees true also sees the filled table.
    if (library.bound.load(std::memory_order_acquire)) return PMC_OK;
    std::lock_guard<std::mutex> hold(library.lock);
    // Another thread may have finished binding while this one waited. The lock already orders the
    // memory, so a relaxed load is enough.
    if (library.bound.load(std::memory_order_relaxed)) return PMC_OK;
    PmcModule module = pmc_load_library("ws2_32.dll", 0);
    // The older library is tried only when the first does not load; a first library that loads but
    // fails to bind ends the call with the binding's code.
    if (!module) module = pmc_load_library("wsock32.dll", 0);
    if (!module) return PMC_E_LOAD_FAILED;
    const int result = NPmcSocketAPI::set_api(&library.table, &library.has_ipv6, module);
    if (result != PMC_OK) {
        pmc_free_library(module, 0);
        return result;
    }
    library.module = module;
    // Must stay the last write, since readers skip the lock as soon as they see it.
    library.bound.store(true, std::memory_order_release);
    return PMC_OK;
}

bool pmc_socket_library_has_ipv6()
{
    // Loads the library on demand; the flag is read only after a successful bind, when it no
    // longer changes.
    return pmc_load_socket_library() == PMC_OK && socket_library().has_ipv6;
}

const NPmcSocketAPI* pmc_socket_api()
{
    BoundSocketLibrary& library = socket_library();
    return library.bound.load(std::memory_order_acquire) ? &library.table : nullptr;
}

int pmc_socket_startup(WORD version)
{
    const int loaded = pmc_load_socket_library();
    if (loaded != PMC_OK) return loaded;
    const NPmcSocketAPI* api = pmc_socket_api();
    winsock::WSADATA data{};
    // The table cannot be null here because loading has just succeeded. WSAStartup counts its
    // successful calls, so each one needs its own pmc_socket_cleanup.
    if (api->WSAStartup(version, &data) != 0) {
        if (IPmcLogCategory* log = pmc_socket_log())
            log->log(PMC_LOG_ERROR,
                     version == PMC_SOCKET_VERSION_2_2 ? "fail WSAStartup(2.2). WSAGetLastError()=%d"
                                                       : "fail WSAStartup(1.1). WSAGetLastError()=%d",
                     api->WSAGetLastError());
        return PMC_E_FAILED;
    }
    return PMC_OK;
}

void pmc_socket_cleanup()
{
    // Does not load the library just to clean up; with nothing bound there is nothing to undo.
    if (const NPmcSocketAPI* api = pmc_socket_api()) api->WSACleanup();
}

int pmc_load_ip_helper()
{
    BoundIpHelper& library = ip_helper();
    if (library.bound.load(std::memory_order_acquire)) return PMC_OK;
    std::lock_guard<std::mutex> hold(library.lock);
    if (library.bound.load(std::memory_order_relaxed)) return PMC_OK;
    PmcModule module = pmc_load_library("iphlpapi.dll", 0);
    if (!module) return PMC_E_LOAD_FAILED;
    // The result carries no information, as it is PMC_OK even when names are missing; users find
    // out from null fields.
    NPmcIpHelpAPI::set_api(&library.table, module);
    library.module = module;
    library.bound.store(true, std::memory_order_release);
    return PMC_OK;
}

const NPmcIpHelpAPI* pmc_ip_help_api()
{
    BoundIpHelper& library = ip_helper();
    return library.bound.load(std::memory_order_acquire) ? &library.table : nullptr;
}
