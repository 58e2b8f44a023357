// The service control manager (advapi32's service functions) over services a test describes:
// each with its dependencies, its state, the wait hint it reports while pending, the time its
// stop or start stays pending (measured on the tick, so on the test clock when it runs) and a
// number of stop or start requests it refuses. The table and a log of every stop and start
// request live in the state directory, so that a program started as a process sees the same
// services as its test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

struct SC_HANDLE__;
using SC_HANDLE = SC_HANDLE__*;

// Access rights of the manager and of a service.
constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
constexpr DWORD SC_MANAGER_ENUMERATE_SERVICE = 0x0004;
constexpr DWORD SC_MANAGER_ALL_ACCESS = 0xF003F;
constexpr DWORD SERVICE_QUERY_CONFIG = 0x0001;
constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;
constexpr DWORD SERVICE_ENUMERATE_DEPENDENTS = 0x0008;
constexpr DWORD SERVICE_START = 0x0010;
constexpr DWORD SERVICE_STOP = 0x0020;
constexpr DWORD SERVICE_INTERROGATE = 0x0080;
constexpr DWORD SERVICE_ALL_ACCESS = 0xF01FF;

// EnumDependentServicesA: which dependants are listed.
constexpr DWORD SERVICE_ACTIVE = 1;
constexpr DWORD SERVICE_INACTIVE = 2;
constexpr DWORD SERVICE_STATE_ALL = 3;

// SERVICE_STATUS.dwCurrentState.
constexpr DWORD SERVICE_STOPPED = 1;
constexpr DWORD SERVICE_START_PENDING = 2;
constexpr DWORD SERVICE_STOP_PENDING = 3;
constexpr DWORD SERVICE_RUNNING = 4;

constexpr DWORD SERVICE_CONTROL_STOP = 1;
constexpr DWORD SERVICE_CONTROL_INTERROGATE = 4;

constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x10;
constexpr DWORD SERVICE_ACCEPT_STOP = 0x1;

constexpr DWORD ERROR_DEPENDENT_SERVICES_RUNNING = 1051;
constexpr DWORD ERROR_INVALID_SERVICE_CONTROL = 1052;
constexpr DWORD ERROR_SERVICE_REQUEST_TIMEOUT = 1053;
constexpr DWORD ERROR_SERVICE_ALREADY_RUNNING = 1056;
constexpr DWORD ERROR_SERVICE_DOES_NOT_EXIST = 1060;
constexpr DWORD ERROR_SERVICE_CANNOT_ACCEPT_CTRL = 1061;
constexpr DWORD ERROR_DATABASE_DOES_NOT_EXIST = 1065;
constexpr DWORD ERROR_SERVICE_DEPENDENCY_FAIL = 1068;
constexpr DWORD RPC_S_SERVER_UNAVAILABLE = 1722;

struct SERVICE_STATUS {
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
};
static_assert(sizeof(SERVICE_STATUS) == 28);
using LPSERVICE_STATUS = SERVICE_STATUS*;

struct ENUM_SERVICE_STATUSA {
    LPSTR lpServiceName;
    LPSTR lpDisplayName;
    SERVICE_STATUS ServiceStatus;
};
static_assert(sizeof(ENUM_SERVICE_STATUSA) == (sizeof(void*) == 8 ? 48 : 36));
using LPENUM_SERVICE_STATUSA = ENUM_SERVICE_STATUSA*;

extern "C" {
// The manager of this machine: `machine` null or empty (another machine fails with
// RPC_S_SERVER_UNAVAILABLE), `database` null or "ServicesActive" (else
// ERROR_DATABASE_DOES_NOT_EXIST).
SC_HANDLE OpenSCManagerA(LPCSTR machine, LPCSTR database, DWORD access);
// A described service by its name, found case-blind; ERROR_SERVICE_DOES_NOT_EXIST for another.
// The access asked is what the handle may do: a call it does not allow fails with
// ERROR_ACCESS_DENIED.
SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR name, DWORD access);
// The services that depend on this one, directly or through another, in the order to stop
// them: each dependant's own dependants before it, the direct ones in described order. Records
// first, their texts after them in the same buffer. A buffer too small for all fails with
// ERROR_MORE_DATA and the size needed (asking with size 0 first is the way).
BOOL EnumDependentServicesA(SC_HANDLE service, DWORD state, LPENUM_SERVICE_STATUSA services, DWORD size,
                            LPDWORD needed, LPDWORD returned);
// SERVICE_CONTROL_STOP: a running service goes stop-pending for its stop time, then stopped.
// ERROR_SERVICE_NOT_ACTIVE when it is stopped, ERROR_SERVICE_CANNOT_ACCEPT_CTRL while it is
// pending or when it refuses, ERROR_DEPENDENT_SERVICES_RUNNING while a dependant is not
// stopped. SERVICE_CONTROL_INTERROGATE only reports. The status after the control is written.
BOOL ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status);
// The state now (a pending time that has passed has ended it) and, while pending, the wait hint.
BOOL QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status);
// A stopped service goes start-pending for its start time, then runs, and its start hook runs
// in the caller. ERROR_SERVICE_ALREADY_RUNNING when it is not stopped, ERROR_SERVICE_REQUEST_TIMEOUT
// when it refuses, ERROR_SERVICE_DEPENDENCY_FAIL while a service it depends on is not running
// (the manager starts no dependency on its own).
BOOL StartServiceA(SC_HANDLE service, DWORD argument_count, LPCSTR* arguments);
BOOL CloseServiceHandle(SC_HANDLE handle);
}

namespace win32 {

// One described service.
struct ServiceDescription {
    std::string name;
    std::string display_name;             // the name when empty
    DWORD state = SERVICE_RUNNING;        // SERVICE_RUNNING or SERVICE_STOPPED
    std::vector<std::string> depends_on;  // services it needs running
    DWORD wait_hint = 0;                  // reported while pending
    DWORD stop_pending_ms = 0;            // how long a stop stays pending
    DWORD start_pending_ms = 0;           // how long a start stays pending
    LONG stop_refusals = 0;               // stop controls refused before one is taken; -1: all
    LONG start_refusals = 0;              // starts refused before one is taken; -1: all
};

// A description of a name, display name, state and dependencies, the rest left at its default.
ServiceDescription described_service(std::string name, std::string display_name = {}, DWORD state = SERVICE_RUNNING,
                                     std::vector<std::string> depends_on = {});

// Replaces the machine's services. Without a description the machine has "Spooler" alone,
// running. False (nothing changed) for an empty, repeated or unstorable name (holding a tab,
// a comma or a line break) or an unknown dependency.
bool describe_services(const std::vector<ServiceDescription>& services);
// The state of a service now; 0 for one not described.
DWORD service_state(std::string_view name);

// One stop or start request as the manager took or refused it, on the tick of the caller.
struct ServiceRequest {
    ULONGLONG tick = 0;
    std::string service;
    bool start = false;  // false: a stop control
    DWORD error = 0;     // 0: taken
};
std::vector<ServiceRequest> service_requests();
void clear_service_requests();

// What starting a service runs in the process that starts it (the spooler sets its own).
using ServiceStartHook = void (*)();
void set_service_start_hook(std::string_view service, ServiceStartHook hook);

}  // namespace win32
