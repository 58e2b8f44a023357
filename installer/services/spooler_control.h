// Stopping and starting the print spooler with its running dependent services around a driver
// copy, and after port keys were written: restart, stop-and-keep and start from a kept list.
// The waits follow the services' wait hints on the process's clock (Sleep).
#pragma once

#include <string>
#include <vector>

#include "installer/base/install_result.h"
#include "platform/win32/types.h"

// The service the list ends with.
inline constexpr const char kSpoolerService[] = "Spooler";

// A wait hint becomes at most this long a wait; a hint of 0 waits kServiceWaitNoHint.
constexpr DWORD kServiceWaitLimit = 5000;
constexpr DWORD kServiceWaitNoHint = 1000;
// A stop may stay pending this long after its control, a start this long after its request.
constexpr DWORD kServiceStopLimit = 30000;
constexpr DWORD kServiceStartLimit = 29999;
// The pause before a restart starts the list, and after each start request.
constexpr DWORD kServiceStartPause = 1000;
// Starts a service may take in the start variant; the restart gives each one.
constexpr int kServiceStartTries = 15;

// The services a stop took down, in stopping order ("Spooler" last); started in reverse.
struct KeptServices {
    std::vector<std::string> names;
};

// The wait between two queries for a service's wait hint.
DWORD inst_ServiceWait(DWORD wait_hint);

// Restart: stops the running dependants of "Spooler" in listed order and then "Spooler", waits
// kServiceStartPause and starts them in reverse order, one try each. False at the first
// service that does not stop (those stopped before it are started again) or does not start.
bool inst_RestartSpooler();
// Stop-and-keep: the restart's stopping; on success `kept` holds the list for
// inst_StartKeptServices. On failure those stopped are started again and `kept` is empty.
bool inst_StopSpoolerKeep(KeptServices& kept);
// Start: the kept list in reverse order, up to kServiceStartTries tries each, without the
// restart's first pause. False at the first that does not start; `kept` is emptied either way.
bool inst_StartKeptServices(KeptServices& kept);

// A flow that failed after it stopped the services starts the kept list again before it
// returns; the result stays the first failure. A result that is no failure, or an empty list,
// leaves everything as it is.
InstallResult inst_RestartAfterFailure(InstallResult result, KeptServices& kept);
