// Installing the drivers of the install records: the flow chosen by OsCode and PlatformClass,
// the driver-package flow through "WinSpool.drv", the "Windows NT x86" package upload for
// shared queues, the check for replacements waiting for a restart, the directory refresh and
// the colour-profile operations. The own-copying flows are the entries of own_copy_flow.h.
#pragma once

#include <string>

#include "installer/base/install_result.h"
#include "installer/inf/inf_reader.h"
#include "installer/services/spooler_control.h"
#include "installer/setup_model/setup_model.h"

// What the flows keep in the installer object between calls.
struct DriverFlowState {
    InfState inf;                    // OsCode, classes, directories and what the INF reader left
    std::string colour_directory;
    bool inf_staged = false;         // the driver INF is staged; no flow stages it again
    std::string staged_inf;          // its staged name
    KeptServices kept_services;      // the services a stop took down, until they are started
};

// The spooler's package functions, bound from "WinSpool.drv" at run time.
inline constexpr const char* kWinSpoolLibrary = "WinSpool.drv";
inline constexpr const char* kNtX86Environment = "Windows NT x86";

// InstallPrinterDriver: each record whose driver is not present through its flow (a failure
// returned at once), then its additional "Windows NT x86" driver when wished (a failure only
// ORs 4 into the result).
InstallResult inst_InstallPrinterDriver(SetupModel& model, DriverFlowState& flow);

// The printer-driver directory of the running system (GetPrinterDriverDirectoryA level 1),
// the system directory and the colour directory (the driver directory on class 2 and on
// OsCode 1). False when the driver directory cannot be had.
bool inst_RefreshDirectories(const SetupModel& model, DriverFlowState& flow);

// Stages the record's INF, installs its driver from the package and checks for a pending
// restart: 0, 0x10000000 or 0x80000100.
InstallResult inst_DriverPackageFlow(DriverFlowState& flow, const DriverInstallRecord& record);
// The additional "Windows NT x86" driver from the model's x86 INF, the class switched to 3
// meanwhile: only a result of 0 counts as success.
InstallResult inst_UploadNtX86Package(SetupModel& model, DriverFlowState& flow, const DriverInstallRecord& record);
// 0 when the session manager's key opens and holds no "PendingFileRenameOperations", else
// 0x10000000.
InstallResult inst_PendingRenameCheck();

// Colour profiles, only on classes 0, 3 and 6 and for a non-empty name (otherwise nothing to
// do, and true): a profile file of the colour directory installed; a profile associated with
// a printer.
bool inst_InstallColourProfile(LONG platform_class, const std::string& profile);
bool inst_AssociateColourProfile(LONG platform_class, const std::string& profile, const std::string& printer);
