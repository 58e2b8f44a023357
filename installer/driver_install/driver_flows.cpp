// The flow choice, the driver-package flow and upload, the pending-restart check, the
// directory refresh and the colour-profile operations.
#include "installer/driver_install/driver_flows.h"

#include "installer/base/ansi_field.h"
#include "installer/base/os_code.h"
#include "installer/driver_install/own_copy_flow.h"
#include "installer/file_copy/file_paths.h"
#include "installer/inf/cdll.h"
#include "installer/setup_model/setup_ini.h"
#include "platform/setup/oem_inf.h"
#include "platform/spooler/driver_environments.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/system_info.h"

namespace {

constexpr const char* kSessionManagerKey = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPendingRenameValue = "PendingFileRenameOperations";
// The value may be longer than this: inst_PendingRenameCheck needs to know only that it exists,
// not what it holds.
constexpr DWORD kPendingRenameBuffer = 2048;
constexpr DWORD kUploadAlways = 2;
constexpr LONG kOsCodeWindows95 = 1;

using InstallFromPackageFunction = HRESULT (*)(const char*, const char*, const char*, const char*, DWORD);
using UploadPackageFunction = HRESULT (*)(const char*, const char*, const char*, DWORD, void*, char*, ULONG*);

// OsCodes whose drivers come as packages: 6.x natively, and 6.x under WOW64.
static const LONG kPackageCodes[] = {18, 19, 20, 21, 22, 107, 108, 111, 112, 115, 116};
// Of those, the 6.x WOW64 codes, whose shared queues get the x86 driver by package upload.
static const LONG kUploadCodes[] = {107, 108, 111, 112, 115, 116};

// The array is taken by reference so that its length comes from its type; a list can grow without
// a count to update.
template <std::size_t N>
bool listed(const LONG (&codes)[N], LONG code)
{
    for (LONG c : codes)
        if (c == code)
            return true;
    return false;
}

// Both package functions of the spooler, bound for as long as it lives.
struct PackageFunctions {
    CDll library;
    InstallFromPackageFunction install = nullptr;
    UploadPackageFunction upload = nullptr;

    // All or nothing: the flow that needs only the install function also fails when the upload
    // function is missing. The pointers may be used only after this returned true and while the
    // library member lives.
    bool bind()
    {
        if (!library.Load(kWinSpoolLibrary))
            return false;
        install = win32::proc_as<InstallFromPackageFunction>(library.Entry("InstallPrinterDriverFromPackageA"));
        upload = win32::proc_as<UploadPackageFunction>(library.Entry("UploadPrinterDriverPackageA"));
        return install != nullptr && upload != nullptr;
    }
};

// The model's INF for "Windows NT x86" version 3 ("<PDL>x863" keys).
std::string nt_x86_inf_path(const SetupModel& model, const DriverInstallRecord& record)
{
    // A PDL type without a name gives an empty path. Both users of the path turn that into a
    // failure: the upload tests for it, and the x86 flow answers INSTALL_FAIL_RECORD.
    const char* pdl = inst_PdlName(record.pdl_type);
    if (pdl == nullptr)
        return {};
    return inst_InfPath(model.ini_path, model.ini_folder, inst_FieldText(record.model_section), pdl,
                        inst_PlatformEnvironment(PLATFORM_CLASS_NT_X86).key_suffix);
}

// The platform class switched for an additional driver, the real one kept and put back.
class ClassSwitch {
public:
    ClassSwitch(SetupModel& model, DriverFlowState& flow, LONG platform_class) : model_(model), flow_(flow)
    {
        // The real class is kept in the shared flow state, not in this object, because
        // inst_X86OwnCopyFlow reads it there to learn what system it runs on. There is only one
        // such place, so switches must not be nested: an inner one would save the switched class
        // as the real one.
        flow_.inf.saved_platform_class = model_.platform_class;
        model_.platform_class = platform_class;
        flow_.inf.platform_class = platform_class;
    }
    // Runs on every way out of the scope, so a failed install cannot leave later records with the
    // wrong class.
    ~ClassSwitch()
    {
        model_.platform_class = flow_.inf.saved_platform_class;
        flow_.inf.platform_class = flow_.inf.saved_platform_class;
    }
    // A copy would put the real class back when it ended, while the first object still needs the
    // switch.
    ClassSwitch(const ClassSwitch&) = delete;
    ClassSwitch& operator=(const ClassSwitch&) = delete;

private:
    SetupModel& model_;
    DriverFlowState& flow_;
};

// The x86 driver of a 5.2 system under WOW64, through the x86 flow as an additional driver.
InstallResult additional_by_own_copy(SetupModel& model, DriverFlowState& flow, const DriverInstallRecord& record)
{
    // Must come before the switch: the refresh copies the model's class into the flow state and
    // picks the colour directory by it.
    inst_RefreshDirectories(model, flow);
    // Only this copy gets the x86 INF path; the model's record keeps its own.
    DriverInstallRecord x86 = record;
    inst_SetField(x86.inf_path, nt_x86_inf_path(model, record));
    // The object needs a name to live until the flow has returned; an unnamed temporary would
    // switch back at once.
    const ClassSwitch to_nt_x86(model, flow, PLATFORM_CLASS_NT_X86);
    return inst_X86OwnCopyFlow(model, flow, x86, true);
}

}  // namespace

// Called again before installs so that the flow state matches the model's present class. A
// directory that cannot be had becomes empty instead of keeping an old value, and only the driver
// directory decides the result.
bool inst_RefreshDirectories(const SetupModel& model, DriverFlowState& flow)
{
    flow.inf.platform_class = model.platform_class;
    char folder[kInstallTextWidth] = {};
    DWORD needed = 0;
    const bool driver = GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder,
                                                   &needed) != FALSE;
    flow.inf.driver_directory = driver ? folder : "";
    char system[kInstallTextWidth] = {};
    const UINT length = GetSystemDirectoryA(system, sizeof system);
    // When the buffer is too small, GetSystemDirectoryA returns the length it needs, so a length
    // not below the buffer size is a failure just as 0 is.
    flow.inf.system_directory = length > 0 && length < sizeof system ? system : "";
    if (model.platform_class == PLATFORM_CLASS_NT_X86_V2 || flow.inf.os_code == kOsCodeWindows95) {
        flow.colour_directory = flow.inf.driver_directory;
    } else {
        char colour[kInstallTextWidth] = {};
        DWORD size = sizeof colour;
        const CDllCms cms;
        flow.colour_directory = cms.GetColorDirectory(colour, &size) ? colour : "";
    }
    return driver;
}

// Walks the records in order and gathers their bits in one result. A driver already present skips
// its own install but can still get the additional x86 driver.
InstallResult inst_InstallPrinterDriver(SetupModel& model, DriverFlowState& flow)
{
    InstallResult result = INSTALL_OK;
    inst_RefreshDirectories(model, flow);
    for (const DriverInstallRecord& record : model.installs) {
        if (record.driver_present == 0) {
            InstallResult flow_result;
            // The package codes must be tested first: 107 to 116 are also of class x64. That
            // leaves only 101 to 103, the 5.2 systems under WOW64, for the x64 flow.
            if (listed(kPackageCodes, flow.inf.os_code))
                flow_result = inst_DriverPackageFlow(flow, record);
            else if (model.platform_class == PLATFORM_CLASS_X64)
                flow_result = inst_X64OwnCopyFlow(model, flow, record);
            else
                flow_result = inst_X86OwnCopyFlow(model, flow, record, false);
            result |= flow_result;
            // Warning bits of earlier records stay in a failure: 0x10000000 ORed with 0x80000100
            // gives 0x90000100, still negative, so the remaining records are not tried.
            if (install_failed(result))
                return result;
        }
        if (record.additional_wish != 0 && (record.additional_flags & ADDITIONAL_DRIVER_NT_X86) != 0) {
            const InstallResult additional = listed(kUploadCodes, flow.inf.os_code)
                                                 ? inst_UploadNtX86Package(model, flow, record)
                                                 : additional_by_own_copy(model, flow, record);
            // The additional result itself is not ORed in: its sign bit would turn the whole
            // install into a failure, though the record's own driver is in place.
            if (additional != INSTALL_OK)
                result |= INSTALL_WARN_ADDITIONAL_DRIVER;
        }
    }
    return result;
}

// The order is fixed: the INF is staged first because the install below names only the driver and
// relies on the package being in the system's driver store already.
InstallResult inst_DriverPackageFlow(DriverFlowState& flow, const DriverInstallRecord& record)
{
    const std::string inf = inst_FieldText(record.inf_path);
    char staged[kInstallTextWidth] = {};
    DWORD needed = 0;
    if (inf.empty() || !SetupCopyOEMInfA(inf.c_str(), inst_PathFolder(inf).c_str(), SPOST_PATH, 0, staged, sizeof staged,
                                         &needed, nullptr))
        return INSTALL_FAIL_ADD_DRIVER;
    // Kept as soon as staging succeeds, so the name remains even when a later step fails.
    flow.staged_inf = staged;
    PackageFunctions spooler;
    if (!spooler.bind())
        return INSTALL_FAIL_ADD_DRIVER;
    // The null INF path stands for a driver already in the store. Success codes other than S_OK
    // count as failures too.
    if (spooler.install(nullptr, nullptr, record.driver_name, nullptr, 0) != S_OK)
        return INSTALL_FAIL_ADD_DRIVER;
    return inst_PendingRenameCheck();
}

InstallResult inst_UploadNtX86Package(SetupModel& model, DriverFlowState& flow, const DriverInstallRecord& record)
{
    const std::string inf = nt_x86_inf_path(model, record);
    InstallResult result = INSTALL_FAIL_ADD_DRIVER;
    {
        // The inner block ends the switch before the result is returned.
        const ClassSwitch to_nt_x86(model, flow, PLATFORM_CLASS_NT_X86);
        PackageFunctions spooler;
        char uploaded[kInstallTextWidth] = {};
        ULONG size = sizeof uploaded;
        // The order of the conditions matters: bind fills the function pointers, and upload writes
        // the path of the uploaded INF that install then reads. The first one that fails leaves
        // the result at INSTALL_FAIL_ADD_DRIVER.
        if (!inf.empty() && spooler.bind() &&
            spooler.upload(nullptr, inf.c_str(), kNtX86Environment, kUploadAlways, nullptr, uploaded, &size) == S_OK &&
            spooler.install(nullptr, uploaded, record.driver_name, kNtX86Environment, 0) == S_OK)
            result = inst_PendingRenameCheck();
    }
    return result;
}

InstallResult inst_PendingRenameCheck()
{
    HKEY key = nullptr;
    // If the key cannot be read, nothing shows that no replacement is waiting, so the answer is
    // the cautious one.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return INSTALL_RESTART_NEEDED;
    BYTE value[kPendingRenameBuffer];
    DWORD size = sizeof value, type = 0;
    const LSTATUS status = RegQueryValueExA(key, kPendingRenameValue, nullptr, &type, value, &size);
    RegCloseKey(key);
    // ERROR_MORE_DATA means the value exists but exceeds the 2048 bytes, so it counts as found. A
    // missing value gives another status and so INSTALL_OK.
    return status == ERROR_SUCCESS || status == ERROR_MORE_DATA ? INSTALL_RESTART_NEEDED : INSTALL_OK;
}

bool inst_InstallColourProfile(LONG platform_class, const std::string& profile)
{
    if (!inst_ClassHasColourProfiles(platform_class) || profile.empty())
        return true;
    char folder[kInstallTextWidth] = {};
    DWORD size = sizeof folder;
    const CDllCms cms;
    if (!cms.GetColorDirectory(folder, &size))
        return false;
    // The profile is a bare file name, and the file must already be in the colour directory when
    // this is called.
    return cms.InstallColorProfile(inst_JoinPath(folder, profile).c_str()) != FALSE;
}

bool inst_AssociateColourProfile(LONG platform_class, const std::string& profile, const std::string& printer)
{
    if (!inst_ClassHasColourProfiles(platform_class) || profile.empty())
        return true;
    const CDllCms cms;
    return cms.AssociateColorProfileWithDevice(profile.c_str(), printer.c_str()) != FALSE;
}
