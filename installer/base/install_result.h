// InstallResult: the result of installing drivers and creating queues. A failure is 0x80000000
// with one bit naming the step that failed (negative as a LONG); success is 0 or warning bits.
// Results of several steps are ORed as they are, so a warning and a failure give a negative
// value with both bits: callers test the sign.
#pragma once

#include "platform/win32/types.h"

using InstallResult = LONG;

constexpr InstallResult INSTALL_OK = 0;

constexpr InstallResult install_failure(DWORD step) { return static_cast<InstallResult>(0x80000000u | step); }

// Failures.
constexpr InstallResult INSTALL_FAIL_RECORD = install_failure(0x1);              // no driver name or INF path
constexpr InstallResult INSTALL_FAIL_DESCRIPTION = install_failure(0x2);         // driver missing from the INF
constexpr InstallResult INSTALL_FAIL_FILE_LISTS = install_failure(0x4);
constexpr InstallResult INSTALL_FAIL_COPY_DECISION = install_failure(0x8);
constexpr InstallResult INSTALL_FAIL_COPY = install_failure(0x10);
constexpr InstallResult INSTALL_FAIL_DELETE_OLD = install_failure(0x20);
constexpr InstallResult INSTALL_FAIL_SCHEDULE = install_failure(0x40);           // replacement at restart
constexpr InstallResult INSTALL_FAIL_ADD_DRIVER = install_failure(0x100);        // also the package install
constexpr InstallResult INSTALL_FAIL_PROFILE_NAME = install_failure(0x200);
constexpr InstallResult INSTALL_FAIL_PROFILE_INSTALL = install_failure(0x400);
constexpr InstallResult INSTALL_FAIL_LIST_PRINTERS = install_failure(0x800);
constexpr InstallResult INSTALL_FAIL_PROFILE_ASSOCIATE = install_failure(0x1000);
constexpr InstallResult INSTALL_FAIL_WINDOWS_FOLDER = install_failure(0x2000);
constexpr InstallResult INSTALL_FAIL_INF_OTHER = install_failure(0x4000);
constexpr InstallResult INSTALL_FAIL_PORT_MONITOR = install_failure(0x8000);
constexpr InstallResult INSTALL_FAIL_PORT = install_failure(0x10000);
constexpr InstallResult INSTALL_FAIL_QUEUE = install_failure(0x20000);
constexpr InstallResult INSTALL_FAIL_MONITOR_OR_PORT_WAIT = install_failure(0x40000);
constexpr InstallResult INSTALL_FAIL_SPOOLER_START = install_failure(0x80000);
constexpr InstallResult INSTALL_FAIL_SPOOLER_STOP = install_failure(0x1000000);
constexpr InstallResult INSTALL_FAIL_KERNEL32 = install_failure(0x2000000);
constexpr InstallResult INSTALL_FAIL_REDIRECTION = install_failure(0x4000000);

// Warnings.
constexpr InstallResult INSTALL_RESTART_NEEDED = 0x10000000;
constexpr InstallResult INSTALL_WARN_MANUFACTURER = 0x1;        // "Manufacturer" or "OEM URL" not written
constexpr InstallResult INSTALL_WARN_NO_DEVMODE = 0x2;          // no usable DEVMODE yet (class 0)
constexpr InstallResult INSTALL_WARN_ADDITIONAL_DRIVER = 0x4;
constexpr InstallResult INSTALL_WARN_CONFIGURATION = 0x10;      // queue created, a later step failed

constexpr bool install_failed(InstallResult result) { return result < 0; }
