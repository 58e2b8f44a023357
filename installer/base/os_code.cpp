// The OsCode and PlatformClass tables, scanned from the top: the first row that holds wins.
#include "installer/base/os_code.h"

#include "platform/win32/module.h"
#include "platform/win32/system_info.h"
#include "platform/win32/token.h"

namespace {

// Wildcard for the minor version. Only the NT row of major version 4 uses it, so whatever minor
// such a system reports, it gets OsCode 12.
constexpr DWORD kAnyMinor = 0xFFFFFFFF;
constexpr DWORD kWin9x = VER_PLATFORM_WIN32_WINDOWS;
constexpr DWORD kNt = VER_PLATFORM_WIN32_NT;
// The build number's high word that marks a 4.10 system of the later kind.
constexpr DWORD kBuildHighWord045A = 0x045A;

// A row's condition on one yes-or-no fact of the system; "any" leaves that fact out of the match.
enum class Test : BYTE { any, yes, no };

struct OsCodeRow {
    DWORD platform;
    DWORD major;
    DWORD minor;
    Test wow64;
    Test workstation;
    Test personal_suite;
    Test build_045a;
    LONG os_code;
};

constexpr Test A = Test::any, Y = Test::yes, N = Test::no;

// Where rows overlap, the narrower one must stand first. The 4.10 row with the build test gives 3,
// and the row below it takes the remaining 4.10 systems as 2. In the same way personal 5.1 gives
// 15 before the general 16, and 101 stands before 102. A version with no row, such as NT 6.3, ends
// as OS_CODE_UNKNOWN.
static const OsCodeRow kOsCodeRows[] = {
    // platform major minor      WOW64 workst. personal build045A  OsCode
    {kWin9x,   4,    0,          A,    A,      A,       A,         1},
    {kWin9x,   4,    10,         A,    A,      A,       Y,         3},
    {kWin9x,   4,    10,         A,    A,      A,       A,         2},
    {kWin9x,   4,    90,         A,    A,      A,       A,         3},
    {kNt,      3,    51,         A,    A,      A,       A,         11},
    {kNt,      4,    kAnyMinor,  A,    A,      A,       A,         12},
    {kNt,      5,    0,          A,    Y,      A,       A,         13},
    {kNt,      5,    0,          A,    N,      A,       A,         14},
    {kNt,      5,    1,          A,    A,      Y,       A,         15},
    {kNt,      5,    1,          A,    A,      A,       A,         16},
    {kNt,      5,    2,          N,    A,      A,       A,         17},
    {kNt,      5,    2,          Y,    Y,      Y,       A,         101},
    {kNt,      5,    2,          Y,    Y,      A,       A,         102},
    {kNt,      5,    2,          Y,    N,      A,       A,         103},
    {kNt,      6,    0,          N,    N,      A,       A,         18},
    {kNt,      6,    0,          N,    Y,      A,       A,         19},
    {kNt,      6,    0,          Y,    Y,      A,       A,         107},
    {kNt,      6,    0,          Y,    N,      A,       A,         108},
    {kNt,      6,    1,          N,    Y,      A,       A,         20},
    {kNt,      6,    1,          N,    N,      A,       A,         21},
    {kNt,      6,    1,          Y,    Y,      A,       A,         111},
    {kNt,      6,    1,          Y,    N,      A,       A,         112},
    {kNt,      6,    2,          N,    A,      A,       A,         22},
    {kNt,      6,    2,          Y,    Y,      A,       A,         115},
    {kNt,      6,    2,          Y,    N,      A,       A,         116},
};

struct PlatformClassRow {
    LONG first_os_code;
    LONG last_os_code;
    LONG platform_class;
};

// Both ends of a run are included and the runs do not overlap, so their order is free. OsCodes 0
// and 11 lie in no run and become the unsupported class. An OsCode added to the table above needs
// a run here too, or its systems count as unsupported.
static const PlatformClassRow kPlatformClassRows[] = {
    // OsCodes     class
    {1,   3,   PLATFORM_CLASS_WIN40},
    {12,  12,  PLATFORM_CLASS_NT_X86_V2},
    {13,  22,  PLATFORM_CLASS_NT_X86},
    {101, 103, PLATFORM_CLASS_X64},
    {107, 108, PLATFORM_CLASS_X64},
    {111, 112, PLATFORM_CLASS_X64},
    {115, 116, PLATFORM_CLASS_X64},
};

// The unsupported row must stay last, because inst_PlatformEnvironment returns the last row for a
// class it does not find.
static const PlatformEnvironment kPlatformEnvironments[] = {
    // class                      environment       version  suffix
    {PLATFORM_CLASS_WIN40,        "Windows 4.0",    0,       "x860"},
    {PLATFORM_CLASS_NT_X86_V2,    "Windows NT x86", 2,       "x862"},
    {PLATFORM_CLASS_NT_X86,       "Windows NT x86", 3,       "x863"},
    {PLATFORM_CLASS_X64,          "Windows x64",    3,       "x643"},
    {PLATFORM_CLASS_UNSUPPORTED,  "",               0,       ""},
};

bool holds(Test test, bool value)
{
    // For "no" the left side is false, so it equals a value of false and the test holds; "yes"
    // holds only for true.
    return test == Test::any || (test == Test::yes) == value;
}

// Only VER_NT_WORKSTATION passes as a workstation. The zero product type left by the basic version
// record therefore counts as a server: a 5.0 system read that way fails the row for 13 and gets
// 14.
bool row_holds(const OsCodeRow& row, const SystemVersion& s)
{
    return row.platform == s.platform && row.major == s.major && (row.minor == kAnyMinor || row.minor == s.minor) &&
           holds(row.wow64, s.wow64) && holds(row.workstation, s.product_type == VER_NT_WORKSTATION) &&
           holds(row.personal_suite, (s.suite_mask & VER_SUITE_PERSONAL) != 0) &&
           holds(row.build_045a, (s.build >> 16) == kBuildHighWord045A);
}

bool running_under_wow64()
{
    HMODULE kernel32 = LoadLibraryA("kernel32");
    if (kernel32 == nullptr)
        return false;
    using IsWow64ProcessFunction = BOOL (*)(HANDLE, BOOL*);
    // Looked up at run time because older systems do not export IsWow64Process, and a static
    // import would keep the program from loading there.
    auto is_wow64 = win32::proc_as<IsWow64ProcessFunction>(GetProcAddress(kernel32, "IsWow64Process"));
    BOOL wow64 = FALSE;
    // Evaluated before FreeLibrary, while the function's address is sure to be valid.
    const bool yes = is_wow64 != nullptr && is_wow64(GetCurrentProcess(), &wow64) && wow64;
    FreeLibrary(kernel32);
    return yes;
}

}  // namespace

SystemVersion inst_ReadSystemVersion()
{
    SystemVersion s;
    OSVERSIONINFOEXA info{};
    // GetVersionExA tells the two record layouts apart by this size, so it must be set before each
    // call. Systems that do not know the extended record refuse the larger size, which leads to
    // the second try.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) {
        info = {};  // the extended fields stay zero
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)))
            return s;
    }
    s.known = true;
    s.platform = info.dwPlatformId;
    s.major = info.dwMajorVersion;
    s.minor = info.dwMinorVersion;
    s.build = info.dwBuildNumber;
    s.product_type = info.wProductType;
    s.suite_mask = info.wSuiteMask;
    s.wow64 = running_under_wow64();
    return s;
}

LONG inst_OsCodeOf(const SystemVersion& system)
{
    if (!system.known)
        return OS_CODE_UNKNOWN;
    // Example: NT 6.1, a server, outside WOW64. The workstation row for 20 fails, the next row
    // gives 21, and inst_PlatformClassOf finds 21 in the run 13 to 22, class 3.
    for (const OsCodeRow& row : kOsCodeRows)
        if (row_holds(row, system))
            return row.os_code;
    return OS_CODE_UNKNOWN;
}

LONG inst_PlatformClassOf(LONG os_code)
{
    for (const PlatformClassRow& row : kPlatformClassRows)
        if (os_code >= row.first_os_code && os_code <= row.last_os_code)
            return row.platform_class;
    return PLATFORM_CLASS_UNSUPPORTED;
}

// The reference points into a static table, so it stays valid for the whole run of the program.
const PlatformEnvironment& inst_PlatformEnvironment(LONG platform_class)
{
    for (const PlatformEnvironment& row : kPlatformEnvironments)
        if (row.platform_class == platform_class)
            return row;
    return kPlatformEnvironments[sizeof kPlatformEnvironments / sizeof kPlatformEnvironments[0] - 1];
}
