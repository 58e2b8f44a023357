// The colour-management module "MSCMS.DLL", built into every process that has GDI: the colour
// folder "<system>\Spool\Drivers\Color", profiles installed there and profiles associated with
// devices. Programs bind it at run time by name; the functions are declared here for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

extern "C" {
// The colour folder into a buffer of *size bytes; *size is the bytes needed, terminator
// counted (ERROR_INSUFFICIENT_BUFFER when they do not fit). A machine name is not served.
BOOL GetColorDirectoryA(LPCSTR machine, LPSTR buffer, DWORD* size);
// Copies the profile (a full path) into the colour folder, unless it lies there, and lists it
// installed; ERROR_FILE_NOT_FOUND for a missing profile.
BOOL InstallColorProfileA(LPCSTR machine, LPCSTR profile);
// The installed profile (a file name in the colour folder) leaves the list, and with `remove`
// its file too, unless a device is associated with it (ERROR_SHARING_VIOLATION).
BOOL UninstallColorProfileA(LPCSTR machine, LPCSTR profile, BOOL remove);
// Associates an installed profile (its file name) with a printer, once; ERROR_FILE_NOT_FOUND
// for a profile that is not installed.
BOOL AssociateColorProfileWithDeviceA(LPCSTR machine, LPCSTR profile, LPCSTR device);
BOOL DisassociateColorProfileFromDeviceA(LPCSTR machine, LPCSTR profile, LPCSTR device);
}

namespace gdi {

// The installed profiles' file names, and the profiles associated with a device, in order.
std::vector<std::string> installed_colour_profiles();
std::vector<std::string> device_colour_profiles(const std::string& device);

}  // namespace gdi
