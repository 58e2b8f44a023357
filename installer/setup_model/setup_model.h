// The setup model: the records the setup program handed in, the model list of its setup ini,
// and what GetInstallNumber makes of them (the accepted queues and one install record per
// distinct driver), with the count of installed queues that use the ini's drivers.
#pragma once

#include <string>
#include <vector>

#include "installer/base/install_records.h"

struct SetupModel {
    std::vector<TargetDeviceRecord> devices;
    std::vector<TargetPrinterRecord> printers;
    std::vector<TargetPrinterRecord> accepted;   // copies with driver name and make-default, in order
    std::vector<DriverInstallRecord> installs;
    std::vector<std::string> models;             // model sections of [Setting]
    bool models_read = false;                    // read once per object life, once it succeeds
    bool ini_stored = false;
    std::string ini_path;
    std::string ini_folder;                      // drive and directory, no trailing backslash
    LONG platform_class = 0;
    LONG postscript = 0;                         // PDL types other than 1, 4, 5 and 6 admitted on any class
    LONG setup_mode = 0;                         // 1: drivers of shared queues also for other clients
    bool printers_existed = false;               // the spooler listed printers when the records came
};

// Mode 1 asks for the additional drivers of shared queues.
constexpr LONG SETUP_MODE_ADDITIONAL_DRIVERS = 1;

// Stores the ini path and its folder when none are stored yet (a null path stores nothing).
void inst_StoreIniPath(SetupModel& model, const char* ini_path);
// Appends whole records of a caller's sequence; a null or empty sequence adds none. Each copy's
// texts end within their fields. The caller's printer records get 0 in their created field.
void inst_TakeDevices(SetupModel& model, RecordSequence* const* sequence);
void inst_TakePrinters(SetupModel& model, RecordSequence* const* sequence);
// Reads the model list unless it was read; false when it is not available.
bool inst_EnsureModelList(SetupModel& model);

// GetInstallNumber: builds the accepted list and the install records afresh (the model list
// read once) and answers the number of accepted queues, 0 when the ini offers no models.
int inst_AcceptPrinters(SetupModel& model);
// GetPrinterNumber: the installed queues (local and connected) whose driver is one of the
// models' drivers for the PDL key; 0 when a model lacks the key, -1 when a model has it empty,
// the model list is not available or the printers cannot be listed.
int inst_CountQueuesOfIniDrivers(SetupModel& model, const char* pdl_key);
// GetExistPrinterNumber: as the count above, but each such queue counts only while its
// installed driver file (named by the last model's "<key><suffix>VER" after the shipped
// version) is older than the shipped version; -1 at the first that is not, and -1 on classes
// other than 3 and 6, without the key or without a readable version string.
int inst_CountOutdatedQueues(SetupModel& model, const char* pdl_key);
