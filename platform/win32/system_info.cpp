// The injectable user, locale, version and folders, and the recorded debugger output.
#include "platform/win32/system_info.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win32/last_error.h"
#include "platform/win32/token.h"
#include "platform/win32/wide_string.h"

namespace {

// The mutex guards all the other fields. Readers copy what they need under it, so a setter on
// another thread cannot change a value halfway through an answer.
struct SystemInfo {
    std::mutex mutex;
    win32::LocaleSettings locale;
    win32::VersionSettings version;
    std::u16string user;
    bool user_fails = false;
    // Keyed by CSIDL number. An empty path counts as a missing folder, which is how a caller of
    // set_folder_path makes a lookup fail.
    std::map<int, std::u16string> folders = {
        {CSIDL_COMMON_DOCUMENTS, u"c:\\Users\\Public\\Documents"},
        {CSIDL_COMMON_APPDATA, u"c:\\ProgramData"},
        {CSIDL_APPDATA, u"c:\\Users\\user\\AppData\\Roaming"},
        {CSIDL_LOCAL_APPDATA, u"c:\\Users\\user\\AppData\\Local"},
        {CSIDL_PERSONAL, u"c:\\Users\\user\\Documents"},
        {CSIDL_WINDOWS, u"c:\\Windows"},
        {CSIDL_SYSTEM, u"c:\\Windows\\System32"},
        {CSIDL_PROGRAM_FILES, u"c:\\Program Files"},
    };
    std::vector<std::u16string> debug_lines;
    std::vector<bool> redirection_switches;
};

SystemInfo& info()
{
    // Built once, on the first call, and never deleted, so it stays usable while other statics are
    // being destroyed. The environment variable is read just this once; a malformed text leaves
    // the default version, because parse_version_text writes its result only on success.
    static SystemInfo* s = [] {
        auto* made = new SystemInfo;
        if (const char* text = std::getenv(win32::kWindowsVersionVariable); text != nullptr && *text != 0)
            win32::parse_version_text(text, made->version);
        return made;
    }();
    return *s;
}

std::u16string login_name()
{
    // getpwuid returns static storage that a later call may overwrite, so the name is converted at
    // once. An account without a passwd entry falls through to the fixed name.
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr)
        return win32::utf8_to_wide(pw->pw_name);
    return u"user";
}

std::u16string decimal(DWORD value)
{
    return win32::utf8_to_wide(std::to_string(value));
}

// The machine's value stands on the left: have 10, want 6 and VER_GREATER_EQUAL give true. A
// condition of 0, meaning none was set for the type, matches no case and fails the test.
bool compare(DWORD have, DWORD want, BYTE condition)
{
    switch (condition) {
    case VER_EQUAL: return have == want;
    case VER_GREATER: return have > want;
    case VER_GREATER_EQUAL: return have >= want;
    case VER_LESS: return have < want;
    case VER_LESS_EQUAL: return have <= want;
    default: return false;
    }
}

}  // namespace

extern "C" BOOL GetUserNameW(LPWSTR buffer, LPDWORD size)
{
    std::u16string name;
    {
        SystemInfo& s = info();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Checked before the arguments, so an injected failure wins over a null size or a short
        // buffer.
        if (s.user_fails) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        name = s.user.empty() ? login_name() : s.user;
    }
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Sizes count characters including the terminator: "user" needs 5. A null buffer takes the
    // same path, so callers can ask for the size first and then call again.
    if (buffer == nullptr || *size < name.size() + 1) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *size = static_cast<DWORD>(name.size() + 1);
    return TRUE;
}

extern "C" int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size)
{
    win32::LocaleSettings l;
    {
        SystemInfo& s = info();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Copied so that the text is built without holding the lock.
        l = s.locale;
    }
    if (!l.readable || size < 0 || (size > 0 && data == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string text;
    switch (type & ~LOCALE_RETURN_NUMBER) {
    case LOCALE_ICOUNTRY: text = decimal(l.country); break;
    case LOCALE_IMEASURE: text = decimal(l.measure); break;
    case LOCALE_IDATE: text = decimal(l.date_order); break;
    // Four hex digits padded with zeros: 0x409 becomes "0409".
    case LOCALE_ILANGUAGE: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04x", l.language);
        text = win32::utf8_to_wide(hex);
        break;
    }
    case LOCALE_SISO639LANGNAME: text = l.iso_language; break;
    case LOCALE_SISO3166CTRYNAME: text = l.iso_country; break;
    case LOCALE_IDEFAULTANSICODEPAGE: text = u"1252"; break;
    default: SetLastError(ERROR_INVALID_FLAGS); return 0;
    }
    // The count includes the terminator, so "1252" gives 5. A size of 0 asks for this count alone,
    // and is the one case where data may be null.
    const int needed = static_cast<int>(text.size() + 1);
    if (size == 0)
        return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(data, text.c_str(), static_cast<std::size_t>(needed) * sizeof(WCHAR));
    return needed;
}

extern "C" LCID GetUserDefaultLCID(void)
{
    SystemInfo& s = info();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.locale.language;
}

extern "C" LANGID GetUserDefaultUILanguage(void)
{
    // A LANGID is the low 16 bits of an LCID, so the cast drops the sort order: 0x00010407 becomes
    // 0x0407.
    return static_cast<LANGID>(GetUserDefaultLCID());
}

extern "C" LANGID GetUserDefaultLangID(void)
{
    return static_cast<LANGID>(GetUserDefaultLCID());
}

extern "C" LANGID GetSystemDefaultLangID(void)
{
    return static_cast<LANGID>(GetUserDefaultLCID());
}

namespace {

// The fields both record forms share, and whether the size word names a record to answer.
template <typename Basic, typename Extended>
bool fill_version(Basic* out)
{
    // One snapshot supplies all the fields, so a concurrent set_version cannot mix two versions in
    // a record.
    const win32::VersionSettings v = win32::version();
    // The caller must fill in the size word beforehand, as it alone tells which of the two records
    // the pointer leads to.
    const bool extended = out != nullptr && out->dwOSVersionInfoSize == sizeof(Extended);
    // With extended_readable off the larger record is refused while the basic one still works,
    // which exercises callers that retry with the basic form.
    if (out == nullptr || (out->dwOSVersionInfoSize != sizeof(Basic) && !extended) || !v.readable ||
        (extended && !v.extended_readable)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    out->dwMajorVersion = v.major;
    out->dwMinorVersion = v.minor;
    out->dwBuildNumber = v.build;
    out->dwPlatformId = v.platform;
    std::memset(out->szCSDVersion, 0, sizeof out->szCSDVersion);
    if (extended) {
        // The extended record starts with the same fields as the basic one, and the size word has
        // shown that the caller's memory reaches to its end.
        auto* ex = reinterpret_cast<Extended*>(out);
        ex->wServicePackMajor = v.service_pack_major;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = v.suite_mask;
        ex->wProductType = v.product_type;
        ex->wReserved = 0;
    }
    return true;
}

}  // namespace

extern "C" BOOL GetVersionExW(OSVERSIONINFOW* out)
{
    return fill_version<OSVERSIONINFOW, OSVERSIONINFOEXW>(out) ? TRUE : FALSE;
}

extern "C" BOOL GetVersionExA(OSVERSIONINFOA* out)
{
    return fill_version<OSVERSIONINFOA, OSVERSIONINFOEXA>(out) ? TRUE : FALSE;
}

extern "C" BOOL IsWow64Process(HANDLE process, BOOL* wow64)
{
    if (wow64 == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Answers just for the current process, since the settings describe no other.
    if (process != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // TRUE needs both halves: "system=64 program=32" gives TRUE, while "system=64 program=64" and
    // "system=32 program=32" give FALSE.
    const win32::VersionSettings v = win32::version();
    *wow64 = v.system_64bit && v.program_32bit ? TRUE : FALSE;
    return TRUE;
}

extern "C" BOOLEAN Wow64EnableWow64FsRedirection(BOOLEAN enable)
{
    SystemInfo& s = info();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The call is recorded in order for wow64_redirection_take; no path lookup here depends on it.
    s.redirection_switches.push_back(enable != 0);
    return 1;
}

// Each type bit owns a three-bit slot at three times its position, and its old condition is
// cleared before the new one goes in. VER_MAJORVERSION (bit 1) with VER_GREATER_EQUAL (3) puts 3
// << 3 = 0x18 into the mask; adding VER_MINORVERSION (bit 0) with the same condition makes 0x1B.
extern "C" ULONGLONG VerSetConditionMask(ULONGLONG condition_mask, DWORD type_mask, BYTE condition)
{
    for (int bit = 0; bit < 8; ++bit)
        if ((type_mask & (1u << bit)) != 0) {
            condition_mask &= ~(0x7ULL << (bit * 3));
            condition_mask |= static_cast<ULONGLONG>(condition & 0x7) << (bit * 3);
        }
    return condition_mask;
}

extern "C" BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* want, DWORD type_mask, ULONGLONG condition_mask)
{
    if (want == nullptr || type_mask == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const win32::VersionSettings v = win32::version();
    // Reads back the slot VerSetConditionMask filled. The type must be a single nonzero bit,
    // because __builtin_ctz is undefined for 0.
    auto condition = [&](DWORD type) { return static_cast<BYTE>((condition_mask >> (__builtin_ctz(type) * 3)) & 0x7); };
    bool ok = true;
    // Major, minor and service pack compare as one version number, as Windows does.
    const DWORD version_bits = type_mask & (VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR);
    if (version_bits != 0) {
        // Major goes above minor and minor above service pack, so an earlier part outweighs the
        // later ones: 6.1 SP1 packs to 0x600010001 and beats 6.0 SP2, 0x600000002, although its
        // service pack is lower.
        const ULONGLONG have = (static_cast<ULONGLONG>(v.major) << 32) | (static_cast<ULONGLONG>(v.minor) << 16) | v.service_pack_major;
        // A part that was not asked for takes the machine's own value, making it equal on both
        // sides. Asking for major 6 alone on 6.3 therefore compares 6.3 with 6.3, and VER_GREATER
        // fails.
        const ULONGLONG wanted = (static_cast<ULONGLONG>((type_mask & VER_MAJORVERSION) ? want->dwMajorVersion : v.major) << 32) |
                                 (static_cast<ULONGLONG>((type_mask & VER_MINORVERSION) ? want->dwMinorVersion : v.minor) << 16) |
                                 ((type_mask & VER_SERVICEPACKMAJOR) ? want->wServicePackMajor : v.service_pack_major);
        // The highest part asked for supplies the condition for the whole number; with major
        // present, the conditions of minor and service pack are not read.
        const DWORD first = (type_mask & VER_MAJORVERSION) ? VER_MAJORVERSION
                            : (type_mask & VER_MINORVERSION) ? VER_MINORVERSION
                                                             : VER_SERVICEPACKMAJOR;
        const BYTE c = condition(first);
        // Spelled out instead of calling compare, whose DWORD parameters would cut off the major
        // version in the upper half.
        ok = ok && (c == VER_EQUAL ? have == wanted
                    : c == VER_GREATER ? have > wanted
                    : c == VER_GREATER_EQUAL ? have >= wanted
                    : c == VER_LESS ? have < wanted
                    : c == VER_LESS_EQUAL ? have <= wanted
                                          : false);
    }
    // Build and platform stand outside the combined number, each tested with its own condition,
    // and all tests asked for must hold.
    if ((type_mask & VER_BUILDNUMBER) != 0)
        ok = ok && compare(v.build, want->dwBuildNumber, condition(VER_BUILDNUMBER));
    if ((type_mask & VER_PLATFORMID) != 0)
        ok = ok && compare(v.platform, want->dwPlatformId, condition(VER_PLATFORMID));
    if (!ok)
        SetLastError(ERROR_OLD_WIN_VERSION);
    return ok ? TRUE : FALSE;
}

extern "C" HRESULT SHGetFolderPathW(void* owner, int folder, HANDLE token, DWORD flags, LPWSTR path)
{
    if (path == nullptr)
        return E_INVALIDARG;
    SystemInfo& s = info();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The low byte is the folder number; masking drops request flags such as CSIDL_FLAG_CREATE
    // (0x8000).
    auto it = s.folders.find(folder & 0xFF);
    // The caller's buffer holds MAX_PATH characters by contract and no size is passed, so a path
    // must be shorter than that to leave room for the terminator. On failure the buffer becomes an
    // empty string.
    if (it == s.folders.end() || it->second.empty() || it->second.size() >= MAX_PATH) {
        path[0] = 0;
        return E_FAIL;
    }
    std::memcpy(path, it->second.c_str(), (it->second.size() + 1) * sizeof(WCHAR));
    return S_OK;
}

namespace {

// Returns the length without terminator on success, but the needed size with terminator when the
// buffer is short or null. "c:\\Windows" has 10 characters: size 10 returns 11 and writes nothing,
// size 11 returns 10. 0 means no such folder.
UINT folder_into(int csidl, LPWSTR buffer, UINT size)
{
    SystemInfo& s = info();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.folders.find(csidl);
    if (it == s.folders.end() || it->second.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    std::u16string path = it->second;
    // Trailing backslashes go, but three characters stay, so that the root "c:\\" keeps its own.
    while (path.size() > 3 && path.back() == u'\\')
        path.pop_back();
    const UINT length = static_cast<UINT>(path.size());
    if (buffer == nullptr || size <= length)
        return length + 1;
    std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return length;
}

}  // namespace

extern "C" UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size)
{
    return folder_into(CSIDL_WINDOWS, buffer, size);
}

extern "C" UINT GetSystemDirectoryW(LPWSTR buffer, UINT size)
{
    return folder_into(CSIDL_SYSTEM, buffer, size);
}

extern "C" void OutputDebugStringW(LPCWSTR text)
{
    SystemInfo& s = info();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A null text is recorded as an empty line, so the call still shows up in debug_output_take.
    s.debug_lines.push_back(text != nullptr ? text : u"");
}

extern "C" void OutputDebugStringA(LPCSTR text)
{
    // The converted temporary lives until the full expression ends, which covers the whole call.
    OutputDebugStringW(win32::utf8_to_wide(text != nullptr ? text : "").c_str());
}

namespace win32 {

void set_locale(const LocaleSettings& settings)
{
    SystemInfo& s = info();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.locale = settings;
}

LocaleSettings locale()
{
    SystemInfo& s = info();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.locale;
}

void set_version(const VersionSettings& settings)
{
    SystemInfo& s = info();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.version = settings;
}

// Takes the lock itself, so it must not be called by code already holding the mutex, which is not
// recursive.
VersionSettings version()
{
    SystemInfo& s = info();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.version;
}

// An empty name goes back to the login name, and fails overrides whatever name is given.
void set_user_name(const std::u16string& name, bool fails)
{
    SystemInfo& s = info();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.user = name;
    s.user_fails = fails;
}

void set_folder_path(int csidl, const std::u16string& path)
{
    SystemInfo& s = info();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.folders[csidl] = path;
}

std::vector<bool> wow64_redirection_take()
{
    SystemInfo& s = info();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<bool> out;
    // Swapping under the lock returns the list and empties it in one step, so a call recorded
    // meanwhile is neither lost nor reported twice.
    out.swap(s.redirection_switches);
    return out;
}

std::vector<std::u16string> debug_output_take()
{
    SystemInfo& s = info();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<std::u16string> out;
    out.swap(s.debug_lines);
    return out;
}

}  // namespace win32

namespace win32 {

namespace {

// One "key=value" word of a version text.
bool read_version_word(std::string_view word, VersionSettings& v)
{
    const std::size_t eq = word.find('=');
    // A word without "=" or with nothing after it, such as "sp=", is refused.
    if (eq == std::string_view::npos || eq + 1 == word.size())
        return false;
    const std::string key(word.substr(0, eq)), text(word.substr(eq + 1));
    char* end = nullptr;
    // Base 0 accepts decimal, hex and octal: "suite=0x100" is 256 and "suite=010" is 8. Leftover
    // characters, as in "sp=1x", refuse the word.
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (*end != 0)
        return false;
    // Range checks sit in the conditions, so a known key with a bad value, such as "system=16",
    // falls to the last branch and is refused like an unknown key.
    if (key == "product")
        v.product_type = static_cast<BYTE>(value);
    else if (key == "suite")
        v.suite_mask = static_cast<WORD>(value);
    else if (key == "platform")
        v.platform = static_cast<DWORD>(value);
    else if (key == "sp")
        v.service_pack_major = static_cast<WORD>(value);
    else if (key == "extended" && value <= 1)
        v.extended_readable = value == 1;
    else if (key == "system" && (value == 32 || value == 64))
        v.system_64bit = value == 64;
    else if (key == "program" && (value == 32 || value == 64))
        v.program_32bit = value == 32;
    else
        return false;
    return true;
}

// "major.minor[.build]".
bool read_version_numbers(const std::string& text, VersionSettings& v)
{
    // The build starts from the present value, so "6.1" leaves it unchanged.
    unsigned long parts[3] = {0, 0, v.build};
    const char* at = text.c_str();
    int count = 0;
    // Testing for a digit first keeps out the signs and blanks that strtoul would accept.
    while (count < 3 && *at >= '0' && *at <= '9') {
        char* end = nullptr;
        parts[count++] = std::strtoul(at, &end, 10);
        at = end;
        if (*at != '.')
            break;
        ++at;
    }
    // "6" fails for having one part, "6.1." for its final dot, and "6.1.7601.5" because text
    // remains after three parts. The count test comes before at[-1], so at has moved past the
    // start by then.
    if (*at != 0 || count < 2 || at[-1] == '.')
        return false;
    v.major = static_cast<DWORD>(parts[0]);
    v.minor = static_cast<DWORD>(parts[1]);
    v.build = static_cast<DWORD>(parts[2]);
    return true;
}

}  // namespace

// The first word must be the version numbers or "unreadable"; key=value words follow in any order,
// and a repeated key takes its last value. Work happens on a local copy, so out is untouched when
// a word is refused.
bool parse_version_text(std::string_view text, VersionSettings& out)
{
    VersionSettings v;
    bool first = true;
    std::size_t at = 0;
    while (at < text.size()) {
        // Without a further separator the word ends at the end of the text, and at then passes it
        // to stop the loop. Neighbouring separators, as in ", ", give empty words that are skipped
        // and do not count as the first.
        const std::size_t end = std::min(text.find_first_of(" ,", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        at = end + 1;
        if (word.empty())
            continue;
        if (first && word == "unreadable")
            v.readable = false;
        else if (first ? !read_version_numbers(std::string(word), v) : !read_version_word(word, v))
            return false;
        first = false;
    }
    // Empty text, or separators alone, names no version.
    if (first)
        return false;
    out = v;
    return true;
}

// Writes the keys read_version_word accepts, in decimal without leading zeros, so
// parse_version_text can read the result back. For an unreadable version the three numbers are not
// written and come back as defaults.
std::string version_text(const VersionSettings& v)
{
    std::string text = v.readable ? std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.build)
                                  : std::string("unreadable");
    text += " product=" + std::to_string(v.product_type) + " suite=" + std::to_string(v.suite_mask) +
            " platform=" + std::to_string(v.platform) + " sp=" + std::to_string(v.service_pack_major) +
            " extended=" + (v.extended_readable ? "1" : "0") + " system=" + (v.system_64bit ? "64" : "32") +
            " program=" + (v.program_32bit ? "32" : "64");
    return text;
}

}  // namespace win32
