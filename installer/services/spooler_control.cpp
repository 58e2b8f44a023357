// The spooler's stop and start over the service control manager: the list of "Spooler" and its
// running dependants, each stop polled to its end within kServiceStopLimit, each start within
// kServiceStartLimit, the polls spaced by the clamped wait hint.
#include "installer/services/spooler_control.h"

#include "platform/win32/clock.h"
#include "platform/win32/last_error.h"
#include "platform/win32/service.h"

namespace {

// The running dependants of "Spooler" in the order the manager lists them, then "Spooler";
// "Spooler" alone when it cannot be opened or its dependants cannot be listed.
std::vector<std::string> running_services(SC_HANDLE manager)
{
    std::vector<std::string> names;
    SC_HANDLE spooler = OpenServiceA(manager, kSpoolerService, SERVICE_ENUMERATE_DEPENDENTS);
    if (spooler != nullptr) {
        DWORD needed = 0, returned = 0;
        if (!EnumDependentServicesA(spooler, SERVICE_STATE_ALL, nullptr, 0, &needed, &returned) &&
            GetLastError() == ERROR_MORE_DATA && needed > 0) {
            std::vector<ENUM_SERVICE_STATUSA> records((needed + sizeof(ENUM_SERVICE_STATUSA) - 1) /
                                                      sizeof(ENUM_SERVICE_STATUSA));
            if (EnumDependentServicesA(spooler, SERVICE_STATE_ALL, records.data(), needed, &needed, &returned))
                for (DWORD i = 0; i < returned; ++i)
                    if (records[i].ServiceStatus.dwCurrentState != SERVICE_STOPPED)
                        names.emplace_back(records[i].lpServiceName);
        }
        CloseServiceHandle(spooler);
    }
    names.emplace_back(kSpoolerService);
    return names;
}

// Sends the stop control and waits for the stopped state while the stop is pending.
bool stop_service(SC_HANDLE manager, const std::string& name)
{
    SC_HANDLE service = OpenServiceA(manager, name.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS);
    if (service == nullptr)
        return false;
    SERVICE_STATUS status{};
    ULONGLONG sent = GetTickCount64();
    // A refused control leaves the service running, which the first query shows.
    bool stopped = false, known = ControlService(service, SERVICE_CONTROL_STOP, &status) ||
                                  QueryServiceStatus(service, &status);
    while (known) {
        Sleep(inst_ServiceWait(status.dwWaitHint));
        if (!QueryServiceStatus(service, &status))
            break;
        if (status.dwCurrentState == SERVICE_STOPPED) {
            stopped = true;
            break;
        }
        if (status.dwCurrentState != SERVICE_STOP_PENDING || GetTickCount64() - sent >= kServiceStopLimit)
            break;
    }
    CloseServiceHandle(service);
    return stopped;
}

// One try: a running service is started; otherwise the start request, the pause, and queries
// while the start is pending.
bool start_service_once(SC_HANDLE service)
{
    SERVICE_STATUS status{};
    if (QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_RUNNING)
        return true;
    ULONGLONG requested = GetTickCount64();
    // A refused start leaves the service stopped, which the query shows.
    StartServiceA(service, 0, nullptr);
    Sleep(kServiceStartPause);
    while (QueryServiceStatus(service, &status)) {
        if (status.dwCurrentState == SERVICE_RUNNING)
            return true;
        if (status.dwCurrentState != SERVICE_START_PENDING || GetTickCount64() - requested >= kServiceStartLimit)
            return false;
        Sleep(inst_ServiceWait(status.dwWaitHint));
    }
    return false;
}

bool start_service(SC_HANDLE manager, const std::string& name, int tries)
{
    SC_HANDLE service = OpenServiceA(manager, name.c_str(), SERVICE_START | SERVICE_QUERY_STATUS);
    if (service == nullptr)
        return false;
    bool started = false;
    for (int i = 0; i < tries && !started; ++i)
        started = start_service_once(service);
    CloseServiceHandle(service);
    return started;
}

// The first `count` names in reverse order, ending at the first that does not start.
bool start_reversed(SC_HANDLE manager, const std::vector<std::string>& names, std::size_t count, int tries)
{
    for (std::size_t i = count; i > 0; --i)
        if (!start_service(manager, names[i - 1], tries))
            return false;
    return true;
}

// Stops the list in order; at the first that does not stop, the ones stopped before it are
// started again (the start variant) and the answer is false.
bool stop_services(SC_HANDLE manager, const std::vector<std::string>& names)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!stop_service(manager, names[i])) {
            start_reversed(manager, names, i, kServiceStartTries);
            return false;
        }
    }
    return true;
}

}  // namespace

DWORD inst_ServiceWait(DWORD wait_hint)
{
    if (wait_hint == 0)
        return kServiceWaitNoHint;
    return wait_hint < kServiceWaitLimit ? wait_hint : kServiceWaitLimit;
}

bool inst_RestartSpooler()
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr)
        return false;
    std::vector<std::string> names = running_services(manager);
    bool done = stop_services(manager, names);
    if (done) {
        Sleep(kServiceStartPause);
        done = start_reversed(manager, names, names.size(), 1);
    }
    CloseServiceHandle(manager);
    return done;
}

bool inst_StopSpoolerKeep(KeptServices& kept)
{
    kept.names.clear();
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr)
        return false;
    std::vector<std::string> names = running_services(manager);
    bool done = stop_services(manager, names);
    if (done)
        kept.names = std::move(names);
    CloseServiceHandle(manager);
    return done;
}

bool inst_StartKeptServices(KeptServices& kept)
{
    std::vector<std::string> names = std::move(kept.names);
    kept.names.clear();
    if (names.empty())
        return true;
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr)
        return false;
    bool done = start_reversed(manager, names, names.size(), kServiceStartTries);
    CloseServiceHandle(manager);
    return done;
}

InstallResult inst_RestartAfterFailure(InstallResult result, KeptServices& kept)
{
    if (install_failed(result) && !kept.names.empty())
        inst_StartKeptServices(kept);
    return result;
}
