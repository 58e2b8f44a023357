// The user, locale, Windows version, shell folders and debugger output, each settable by tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

using LCID = DWORD;
using LCTYPE = DWORD;
using LANGID = WORD;

constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCTYPE LOCALE_ILANGUAGE = 0x00000001;
constexpr LCTYPE LOCALE_ICOUNTRY = 0x00000005;
constexpr LCTYPE LOCALE_IMEASURE = 0x0000000D;
constexpr LCTYPE LOCALE_IDATE = 0x00000021;
constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x00000059;
constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x0000005A;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x00001004;
constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr DWORD VER_MINORVERSION = 0x0000001;
constexpr DWORD VER_MAJORVERSION = 0x0000002;
constexpr DWORD VER_BUILDNUMBER = 0x0000004;
constexpr DWORD VER_PLATFORMID = 0x0000008;
constexpr DWORD VER_SERVICEPACKMINOR = 0x0000010;
constexpr DWORD VER_SERVICEPACKMAJOR = 0x0000020;
constexpr BYTE VER_EQUAL = 1;
constexpr BYTE VER_GREATER = 2;
constexpr BYTE VER_GREATER_EQUAL = 3;
constexpr BYTE VER_LESS = 4;
constexpr BYTE VER_LESS_EQUAL = 5;

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOW) == 276);
static_assert(sizeof(OSVERSIONINFOEXW) == 284);

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOA) == 148);
static_assert(sizeof(OSVERSIONINFOEXA) == 156);
static_assert(offsetof(OSVERSIONINFOEXA, wSuiteMask) == 152);
static_assert(offsetof(OSVERSIONINFOEXA, wProductType) == 154);

constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;
constexpr WORD VER_SUITE_PERSONAL = 0x0200;

extern "C" {
// `size` in characters, terminator included; a short buffer fails with
// ERROR_INSUFFICIENT_BUFFER and the size needed.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);
// The answer counts the terminator; a size of 0 asks for the size needed.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
LCID GetUserDefaultLCID(void);
LANGID GetUserDefaultUILanguage(void);
LANGID GetUserDefaultLangID(void);
LANGID GetSystemDefaultLangID(void);
// The size word chooses the record; an extended record may be refused while the basic one
// is answered (VersionSettings::extended_readable).
BOOL GetVersionExW(OSVERSIONINFOW* info);
BOOL GetVersionExA(OSVERSIONINFOA* info);
// Whether the process runs under WOW64: a 32-bit program on a 64-bit system. Only the
// current process (GetCurrentProcess) is known here.
BOOL IsWow64Process(HANDLE process, BOOL* wow64);
// Nothing is redirected here; each switch is recorded (wow64_redirection_take).
BOOLEAN Wow64EnableWow64FsRedirection(BOOLEAN enable);
BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* info, DWORD type_mask, ULONGLONG condition_mask);
ULONGLONG VerSetConditionMask(ULONGLONG condition_mask, DWORD type_mask, BYTE condition);
HRESULT SHGetFolderPathW(void* owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
// The Windows and system folders (CSIDL_WINDOWS, CSIDL_SYSTEM), without a trailing
// backslash: the length written, or, for a buffer too small, the size needed with its
// terminator; 0 when the folder is unavailable.
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);
}

namespace win32 {

// The locale the user has chosen; defaults to the United States (country 1, U.S. measure).
struct LocaleSettings {
    DWORD country = 1;           // LOCALE_ICOUNTRY
    DWORD measure = 1;           // LOCALE_IMEASURE: 0 metric, 1 U.S.
    DWORD date_order = 0;        // LOCALE_IDATE: 0 month-day-year, 1 day-month-year, 2 year-month-day
    LANGID language = 0x0409;    // user and UI language
    std::u16string iso_language = u"en";
    std::u16string iso_country = u"US";
    bool readable = true;        // false: every GetLocaleInfoW fails
};
void set_locale(const LocaleSettings& settings);
LocaleSettings locale();

// The running Windows; defaults to a 64-bit NT 6.2 workstation (build 9200) running a 64-bit
// program. `readable` false makes both version calls fail; `extended_readable` false refuses
// only the extended record. A 32-bit program on a 64-bit system runs under WOW64.
struct VersionSettings {
    DWORD major = 6;
    DWORD minor = 2;
    DWORD build = 9200;
    DWORD platform = VER_PLATFORM_WIN32_NT;
    WORD service_pack_major = 0;
    bool readable = true;
    BYTE product_type = VER_NT_WORKSTATION;
    WORD suite_mask = 0;
    bool extended_readable = true;
    bool system_64bit = true;
    bool program_32bit = false;
};
void set_version(const VersionSettings& settings);
VersionSettings version();

// The environment variable a program takes its version from when no test set one, e.g.
// "6.0.6002 product=3 suite=0x200 system=32 program=32 extended=0 platform=1 sp=2", or
// "unreadable". Words not given keep their defaults.
inline constexpr const char* kWindowsVersionVariable = "PACKAGE_WINDOWS_VERSION";
// Reads such a text over the defaults; false (and `out` untouched) for one it cannot read.
bool parse_version_text(std::string_view text, VersionSettings& out);
// The text that parse_version_text reads back as `settings`, for a child's environment.
std::string version_text(const VersionSettings& settings);

// The WOW64 file-system redirection switches asked for since the last call (true: enable).
std::vector<bool> wow64_redirection_take();

// The user name GetUserNameW answers; empty goes back to the login name of the process.
// `fails` makes GetUserNameW fail.
void set_user_name(const std::u16string& name, bool fails = false);

// A shell folder's Windows path; an empty path makes the folder unavailable.
void set_folder_path(int csidl, const std::u16string& path);

// Lines written with OutputDebugStringW since the last call; clears them.
std::vector<std::u16string> debug_output_take();

}  // namespace win32
