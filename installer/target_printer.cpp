// The installer object's life and the exports of the setup model.
#include "installer/target_printer.h"

#include <cstring>

#include "installer/base/ansi_field.h"
#include "platform/spooler/winspool.h"
#include "platform/win32/handle.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"

namespace {

constexpr const char* kWindowsSetupKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup";
constexpr const char* kSourcePathValue = "SourcePath";

// Whether the spooler lists any local printer: a level-2 size of more than nothing.
bool local_printers_exist()
{
    DWORD needed = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    return needed != 0;
}

}  // namespace

CTargetPrinter::CTargetPrinter()
{
    os_code_ = inst_OsCodeOf(inst_ReadSystemVersion());
    model_.platform_class = inst_PlatformClassOf(os_code_);
    flow_.inf.os_code = os_code_;
    flow_.inf.platform_class = model_.platform_class;
    flow_.inf.saved_platform_class = model_.platform_class;
}

CTargetPrinter::~CTargetPrinter()
{
    // A setup program that unloads the library between a stop and its start would otherwise
    // leave the machine without a spooler.
    StartKeptServices();
    FreeINFFile();
    if (inf_handles_ != nullptr)
        GlobalFree(inf_handles_);
}

bool CTargetPrinter::StopSpoolerKeep()
{
    if (!flow_.kept_services.names.empty())
        return true;
    return inst_StopSpoolerKeep(flow_.kept_services);
}

bool CTargetPrinter::StartKeptServices()
{
    if (flow_.kept_services.names.empty())
        return true;
    return inst_StartKeptServices(flow_.kept_services);
}

void CTargetPrinter::RestoreSourcePath()
{
    if (!saved_source_path_)
        return;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kWindowsSetupKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &key, nullptr) == ERROR_SUCCESS) {
        RegSetValueExA(key, kSourcePathValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(saved_source_path_->c_str()),
                       static_cast<DWORD>(saved_source_path_->size() + 1));
        RegCloseKey(key);
    }
    saved_source_path_.reset();
}

int CTargetPrinter::InitializePrinterInfo(RecordSequence** devices, RecordSequence** printers, const char* setup_ini,
                                          int postscript)
{
    // Twice, as the INF files may be held once more by a flow that failed half-way.
    if (FreeINFFile() == 0 || FreeINFFile() == 0)
        return 0;
    inst_TakeDevices(model_, devices);
    inst_TakePrinters(model_, printers);
    inst_StoreIniPath(model_, setup_ini);
    model_.postscript = postscript;
    if (local_printers_exist())
        model_.printers_existed = true;
    return 1;
}

int CTargetPrinter::SetSetupMode(int mode)
{
    model_.setup_mode = mode;
    return mode;
}

int CTargetPrinter::GetInstallNumber()
{
    return inst_AcceptPrinters(model_);
}

int CTargetPrinter::GetCreatePrinterName(int index, char* name)
{
    if (name == nullptr)
        return 0;
    if (index < 0 || static_cast<std::size_t>(index) >= model_.accepted.size()) {
        name[0] = 0;
        return 0;
    }
    inst_SetField(name, kInstallTextWidth, inst_FieldText(model_.accepted[static_cast<std::size_t>(index)].printer_name));
    return 1;
}

int CTargetPrinter::GetPrinterNumber(const char* setup_ini, const char* pdl_key)
{
    inst_StoreIniPath(model_, setup_ini);
    return inst_CountQueuesOfIniDrivers(model_, pdl_key);
}

int CTargetPrinter::GetExistPrinterNumber(const char* setup_ini, const char* pdl_key)
{
    inst_StoreIniPath(model_, setup_ini);
    return inst_CountOutdatedQueues(model_, pdl_key);
}

int CTargetPrinter::FreeINFFile()
{
    // The setup source path goes back with the held files, so a setup program that ends
    // without unloading the library leaves the system's own path.
    RestoreSourcePath();
    if (inf_handles_ == nullptr)
        return 1;
    auto* handles = static_cast<HANDLE*>(GlobalLock(inf_handles_));
    for (DWORD i = 0; i < inf_handle_count_; ++i) {
        if (handles[i] == INVALID_HANDLE_VALUE)
            continue;
        if (!CloseHandle(handles[i])) {
            GlobalUnlock(inf_handles_);
            return 0;
        }
        // Closed once only: a retry after a failure must not close a reused handle value.
        handles[i] = INVALID_HANDLE_VALUE;
    }
    GlobalUnlock(inf_handles_);
    GlobalFree(inf_handles_);
    inf_handles_ = nullptr;
    inf_handle_count_ = 0;
    return 1;
}

InstallResult CTargetPrinter::InstallPrinterDriver()
{
    return inst_InstallPrinterDriver(model_, flow_);
}

bool CTargetPrinter::HoldINFHandle(HANDLE handle)
{
    const SIZE_T bytes = (inf_handle_count_ + 1) * sizeof(HANDLE);
    HGLOBAL grown = inf_handles_ == nullptr ? GlobalAlloc(GPTR, bytes) : GlobalReAlloc(inf_handles_, bytes, GMEM_ZEROINIT);
    if (grown == nullptr)
        return false;
    inf_handles_ = grown;
    static_cast<HANDLE*>(GlobalLock(inf_handles_))[inf_handle_count_++] = handle;
    GlobalUnlock(inf_handles_);
    return true;
}

void CTargetPrinter::SaveSourcePath(const std::string& value)
{
    if (!saved_source_path_)
        saved_source_path_ = value;
}
