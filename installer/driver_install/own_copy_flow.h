// The installer's own copying of a driver's files followed by AddPrinterDriverA: the x86 flow
// (classes 0, 2 and 3, and an additional driver) and the x64 flow (class 6 under WOW64).
#pragma once

#include "installer/driver_install/driver_flows.h"

// `additional`: the record's "Windows NT x86" driver for a shared queue.
InstallResult inst_X86OwnCopyFlow(SetupModel& model, DriverFlowState& flow, const DriverInstallRecord& record,
                                  bool additional);
InstallResult inst_X64OwnCopyFlow(SetupModel& model, DriverFlowState& flow, const DriverInstallRecord& record);
