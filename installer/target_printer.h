// CTargetPrinter: the installer object. The library keeps one for the process
// (theTargetPrinter), built when it is loaded and destroyed when it is unloaded; every export
// forwards to the method of its name. The setup program calls from one thread, one call at a
// time, so the object has no locks.
#pragma once

#include <optional>
#include <string>

#include "installer/base/os_code.h"
#include "installer/driver_install/driver_flows.h"
#include "installer/setup_model/setup_model.h"
#include "platform/win32/global_memory.h"

class CTargetPrinter {
public:
    // Classifies the running system: OsCode and PlatformClass.
    CTargetPrinter();
    // Starts services a stop kept down, writes a saved "SourcePath" back, closes held INF files
    // and frees what the object holds.
    virtual ~CTargetPrinter();
    CTargetPrinter(const CTargetPrinter&) = delete;
    CTargetPrinter& operator=(const CTargetPrinter&) = delete;

    // Releases held INF files, then appends copies of the setup program's device and printer
    // records (clearing the created field of its printer records), stores the ini path when
    // none is stored and the PostScript flag, and notes whether printers existed before.
    // 1, or 0 when releasing the INF files failed.
    int InitializePrinterInfo(RecordSequence** devices, RecordSequence** printers, const char* setup_ini, int postscript);
    int SetSetupMode(int mode);
    // The number of accepted queues, whose indexes the next calls take.
    int GetInstallNumber();
    // The requested name of the accepted queue at `index` into a 260-byte buffer: 1; for an
    // index outside the accepted list the buffer is emptied and the answer is 0.
    int GetCreatePrinterName(int index, char* name);
    // The installed queues that use the setup ini's drivers for `pdl_key`, or -1.
    int GetPrinterNumber(const char* setup_ini, const char* pdl_key);
    // Those of them whose installed driver file is older than the version the ini ships, or
    // -1 when one is not (or the versions cannot be compared).
    int GetExistPrinterNumber(const char* setup_ini, const char* pdl_key);
    // Writes a saved "SourcePath" back, then closes the held INF files: 1, or 0 at the first
    // that fails to close (those closed stay closed, the rest stay held).
    int FreeINFFile();
    // Installs the drivers of the install records GetInstallNumber built, and the additional
    // drivers of shared queues: an InstallResult.
    InstallResult InstallPrinterDriver();

    // Stop-and-keep of the spooler and its running dependants into the object's kept list. While
    // a list is kept its services are down already: true at once, the list as it is.
    bool StopSpoolerKeep();
    // The kept list started again (up to 15 tries each) and emptied; true with no list.
    bool StartKeptServices();
    const KeptServices& KeptServiceList() const { return flow_.kept_services; }

    // An INF file the driver flows keep open until FreeINFFile; false when it cannot be held.
    bool HoldINFHandle(HANDLE handle);
    // The Windows setup "SourcePath" as it was before a flow changed it.
    void SaveSourcePath(const std::string& value);

    LONG OsCode() const { return os_code_; }
    LONG PlatformClass() const { return model_.platform_class; }
    const SetupModel& Model() const { return model_; }
    DriverFlowState& Flow() { return flow_; }

private:
    // Writes the saved "SourcePath" back once and forgets it.
    void RestoreSourcePath();

    SetupModel model_;
    LONG os_code_ = OS_CODE_UNKNOWN;
    DriverFlowState flow_;  // directories, the saved class, the staged INF and the kept services
    std::optional<std::string> saved_source_path_;
    HGLOBAL inf_handles_ = nullptr;  // HANDLE values; INVALID_HANDLE_VALUE for a closed one
    DWORD inf_handle_count_ = 0;
};
