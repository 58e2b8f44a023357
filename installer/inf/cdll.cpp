// Run-time binding of a library by name, and of the colour-management library.
#include "installer/inf/cdll.h"

namespace {

constexpr const char* kColourManagementLibrary = "MSCMS.DLL";

}  // namespace

CDll::~CDll()
{
    Unload();
}

bool CDll::Load(const char* name)
{
    // Releases a library loaded earlier, so one object holds at most one module reference.
    Unload();
    // A null name is stored as empty and ends as a failed load.
    name_ = name != nullptr ? name : "";
    module_ = name != nullptr ? LoadLibraryA(name) : nullptr;
    return module_ != nullptr;
}

FARPROC CDll::Entry(const char* name) const
{
    return module_ != nullptr ? GetProcAddress(module_, name) : nullptr;
}

void CDll::Unload()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
    // Cleared so that a second call frees nothing: the destructors of CDllCms and CDll both come
    // here.
    module_ = nullptr;
}

CDllCms::CDllCms()
{
    // After a failed load the entry pointers keep their null defaults, and each call-through
    // returns FALSE.
    if (!Load(kColourManagementLibrary))
        return;
    get_color_directory_ = win32::proc_as<GetColorDirectoryFunction>(Entry("GetColorDirectoryA"));
    install_color_profile_ = win32::proc_as<InstallColorProfileFunction>(Entry("InstallColorProfileA"));
    uninstall_color_profile_ = win32::proc_as<UninstallColorProfileFunction>(Entry("UninstallColorProfileA"));
    associate_ = win32::proc_as<AssociateFunction>(Entry("AssociateColorProfileWithDeviceA"));
    disassociate_ = win32::proc_as<AssociateFunction>(Entry("DisassociateColorProfileFromDeviceA"));
}

CDllCms::~CDllCms()
{
    Unload();
}

BOOL CDllCms::GetColorDirectory(char* buffer, DWORD* size) const
{
    // Unload does not clear the entry pointers, so a non-null pointer alone does not prove that
    // the library is still mapped; IsLoaded is tested as well.
    return IsLoaded() && get_color_directory_ != nullptr ? get_color_directory_(nullptr, buffer, size) : FALSE;
}

BOOL CDllCms::InstallColorProfile(const char* profile_path) const
{
    return IsLoaded() && install_color_profile_ != nullptr ? install_color_profile_(nullptr, profile_path) : FALSE;
}

BOOL CDllCms::AssociateColorProfileWithDevice(const char* profile_name, const char* printer) const
{
    return IsLoaded() && associate_ != nullptr ? associate_(nullptr, profile_name, printer) : FALSE;
}
