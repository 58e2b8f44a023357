// The driver INF of a model read as an ini file through the profile functions: cleaned values
// and [Strings] substitution, the models section for the running system, a driver's install
// section and description, the files to copy with their target folders, the colour profile,
// the manufacturer and its web address. Names the INF gives for files, the data file, the
// monitor, the profile and the manufacturer must be plain (not empty, no "\", "/", ":" or
// ".."), since each is joined to a folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

// A value and a line are read into 260 bytes; "CopyFiles" and file sections into 1024 (260
// for the colour profile's lookup).
constexpr DWORD kInfValueSize = 260;
constexpr DWORD kInfListSize = 1024;
constexpr DWORD kInfProfileListSize = 260;

// The models section that names no section.
inline constexpr const char* kInfNoSection = "NULL";
inline constexpr const char* kInfSystemPrinterInf = "ntprint.inf";

// What the reader needs of the installer object, and what it leaves there.
struct InfState {
    LONG os_code = 0;
    LONG platform_class = 0;
    LONG saved_platform_class = 0;     // the real class while an additional driver installs
    std::string driver_directory;      // the printer-driver directory of the running system
    std::string system_directory;
    std::string models_section;        // the undecorated name of the last read
    std::vector<std::string> models_sections;  // undecorated first, then one per decoration
    bool includes_system_inf = false;  // the last driver description's INF includes ntprint.inf
};

// One driver, in the order of its fields.
struct InfDriverInfo {
    std::string driver_file;
    std::string data_file;
    std::string config_file;
    std::string help_file;
    std::string default_data_type;
    std::string monitor_name;
    std::string monitor_file;
};

// The files to copy: two parallel lists, one entry per file.
struct InfFileLists {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// Target types of the file lists.
constexpr int INF_TARGET_OWN = 0;       // the running system's driver environment
constexpr int INF_TARGET_WIN40 = 1;     // "Windows 4.0"
constexpr int INF_TARGET_NT_X86_V2 = 2; // "Windows NT x86" version 2
constexpr int INF_TARGET_NT_X86_V3 = 3; // "Windows NT x86" version 3

// Cuts at the first ";", drops blanks at both ends and a leading double quote with a last one.
std::string inst_CleanInfValue(std::string_view value);
// A value read with a key, cleaned, into the buffer: its cleaned length. Without a key the key
// list is given unchanged (and its length, as the profile function answers it).
DWORD inst_ReadInfValue(const char* section, const char* key, const char* fallback, char* buffer, DWORD size,
                        const std::string& inf_path);
std::string inst_InfValue(const std::string& inf_path, const std::string& section, const std::string& key);
// "%key%" replaced by the cleaned [Strings] value of key when there is one.
std::string inst_SubstituteInfString(const std::string& inf_path, const std::string& value);
// A name that stays within the folder it is joined to.
bool inst_PlainInfName(std::string_view name);
// The items of a comma list, each cleaned.
std::vector<std::string> inst_CleanedItems(std::string_view value);
// Whether the class installs and associates colour profiles (classes 0, 3 and 6).
bool inst_ClassHasColourProfiles(LONG platform_class);

// The models section chosen for the running system, after reading [Manufacturer] into the
// state's list; empty when [Manufacturer] names none, "NULL" when none fits.
std::string inst_ModelsSection(InfState& state, const std::string& inf_path);
// The install section of a driver (its quoted name's key in the models section); empty when
// missing.
std::string inst_InstallSection(InfState& state, const std::string& inf_path, const std::string& driver);
// False when the install section or its "DataSection" is missing, or the data file or
// monitor file is not plain; sets or clears the state's system-printer-INF flag.
bool inst_DriverDescription(InfState& state, const std::string& inf_path, const std::string& driver, InfDriverInfo& info);
// The manufacturer (the first key of [Manufacturer], substituted) and the web address of
// [OEM URLS] whose substituted key equals it; empty when missing.
std::string inst_ManufacturerName(const std::string& inf_path);
std::string inst_OemUrl(const std::string& inf_path);
