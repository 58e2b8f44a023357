// Direct-fax temporary files: one register value per (path, window, instance), stale ones cleaned.
#include "driver_core/printer_data/fax_tempfiles.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_utils.h"
#include "driver_core/model/ddd_context.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"
#include "platform/ui/window.h"

namespace {

// 528 bytes hold 264 characters: a path of up to 263 and its terminator.
constexpr DWORD kPathBytes = 528;
const std::u16string kValuePrefix = u"DFaxInfo_";

// The structure is written to the registry byte for byte, so its layout is also the stored format.
// Changing a field makes existing values unreadable.
struct TempRecord {
    WCHAR path[kPathBytes / 2];
    UINT_PTR window;
    UINT_PTR instance;
};
static_assert(sizeof(TempRecord) == kFaxTempRecordBytes);

std::u16string lower(std::u16string text)
{
    // Folds the letters A to Z alone; other letters must match exactly.
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

// The n-th value of the key whose name begins with the prefix; false at the end.
bool next_record(HKEY key, DWORD* index, std::u16string* name, TempRecord* record)
{
    // On success index already points past the returned value, so a caller continues by passing it
    // back unchanged. Values with other names are skipped.
    for (;; ++*index) {
        WCHAR value_name[64];
        // The enumeration call overwrites both sizes, so they are set anew for each value. The
        // record is zeroed as well, so a value shorter than the structure leaves zeros and nothing
        // from the one before.
        DWORD name_chars = 64, type = 0, bytes = sizeof(TempRecord);
        std::memset(record, 0, sizeof *record);
        LSTATUS code = RegEnumValueW(key, *index, value_name, &name_chars, nullptr, &type,
                                     reinterpret_cast<LPBYTE>(record), &bytes);
        if (code == ERROR_NO_MORE_ITEMS)
            return false;
        if (code != ERROR_SUCCESS && code != ERROR_MORE_DATA)
            return false;
        std::u16string n(value_name, name_chars);
        if (n.compare(0, kValuePrefix.size(), kValuePrefix) != 0)
            continue;
        // Stored data may lack a terminator; this one keeps later string reads inside the array.
        record->path[kPathBytes / 2 - 1] = 0;
        *name = n;
        ++*index;
        return true;
    }
}

bool file_exists(const WCHAR* path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string key_name(DddContext* context, WORD number, const WCHAR* base, const char16_t* tail)
{
    // A base from the caller wins and needs no context. The tail is appended without a separator,
    // so the base must end in its own backslash. An empty result means that no name could be had.
    if (base)
        return std::u16string(base) + tail;
    WCHAR* name = nullptr;
    if (!context || ddd_GetRegistryKeyName(&context->primary, number, &name) != DDD_OK || !name)
        return {};
    std::u16string out = std::u16string(name) + tail;
    std::free(name);
    return out;
}

}  // namespace

// Judges the path by its text, without opening the file. With a temporary directory of c:\temp\,
// the path C:\Temp\a.tmp passes and c:\temp\sub\a.tmp does not. Another spelling of the same
// directory, such as a short name, is refused.
bool fax_IsOwnTempFile(const WCHAR* file_path)
{
    if (!file_path)
        return false;
    WCHAR temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH)
        return false;
    std::u16string dir = lower(temp), path = lower(file_path);
    // The closing backslash keeps c:\temp2\a.tmp from matching c:\temp. The size test below also
    // refuses the bare directory.
    if (!dir.empty() && dir.back() != u'\\')
        dir += u'\\';
    if (path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0)
        return false;
    std::u16string name = path.substr(dir.size());
    // Directly in the temporary directory: no further directory and no climbing out.
    return name.find(u'\\') == std::u16string::npos && name.find(u'/') == std::u16string::npos &&
           name != u"." && name != u"..";
}

int fax_RegisterTempFile(const WCHAR* key_path, const WCHAR* file_path, HWND window, HINSTANCE instance)
{
    // A path of 264 characters or more would be cut when copied into the record and would then
    // name another file.
    if (!key_path || !file_path || lstrlenW(file_path) >= static_cast<int>(kPathBytes / 2) ||
        !fax_IsOwnTempFile(file_path))
        return 0;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return 0;
    DWORD index = 0;
    std::u16string name;
    TempRecord record{};
    std::u16string wanted = lower(file_path);
    while (next_record(key, &index, &name, &record)) {
        // All three parts must match: the same path with another window or instance gets a value
        // of its own.
        if (lower(record.path) == wanted && record.window == reinterpret_cast<UINT_PTR>(window) &&
            record.instance == reinterpret_cast<UINT_PTR>(instance)) {
            RegCloseKey(key);
            return 1;  // already registered
        }
    }
    TempRecord fresh{};
    lstrcpynW(fresh.path, file_path, kPathBytes / 2);
    fresh.window = reinterpret_cast<UINT_PTR>(window);
    fresh.instance = reinterpret_cast<UINT_PTR>(instance);
    int result = 0;
    // Takes the first free number, so gaps left by cleaning are filled: with DFaxInfo_1 and
    // DFaxInfo_3 present the new value is DFaxInfo_2. If no number is free, the result stays 0.
    for (unsigned long n = 1; n < 100000; ++n) {
        std::u16string candidate = kValuePrefix + win32::utf8_to_wide(std::to_string(n));
        DWORD type = 0, bytes = 0;
        if (RegQueryValueExW(key, candidate.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_FILE_NOT_FOUND) {
            result = RegSetValueExW(key, candidate.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&fresh),
                                    sizeof fresh) == ERROR_SUCCESS;
            break;
        }
    }
    RegCloseKey(key);
    return result;
}

int fax_CleanTempFiles(const WCHAR* key_path)
{
    if (!key_path)
        return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return 1;  // nothing registered
    DWORD index = 0;
    std::u16string name;
    TempRecord record{};
    while (next_record(key, &index, &name, &record)) {
        // A record whose path lies outside the temporary directory counts as not existing: its
        // value is removed below, but the file it names is not touched.
        bool own = fax_IsOwnTempFile(record.path);
        bool exists = own && file_exists(record.path);
        if (exists) {
            HWND window = reinterpret_cast<HWND>(record.window);
            // Window handles are reused by the system, so a live handle alone proves little; the
            // window must also belong to the recorded instance.
            bool window_alive = IsWindow(window) &&
                                static_cast<UINT_PTR>(GetWindowLongPtrW(window, GWLP_HINSTANCE)) == record.instance;
            // Either reason keeps the entry: the window is still there, or the file is not yet
            // older than kFaxTempStaleSeconds.
            if (window_alive || !IsFileOlderThan(record.path, kFaxTempStaleSeconds))
                continue;
        }
        // A stale value goes; its file only when it is ours and still there.
        if (RegDeleteValueW(key, name.c_str()) != ERROR_SUCCESS)
            break;
        if (exists)
            DeleteFileW(record.path);
        index = 0;  // the enumeration starts again after each deletion
    }
    RegCloseKey(key);
    return 1;
}

int fax_DeleteTempFiles(DddContext* context, const WCHAR* base0, const WCHAR* base1)
{
    // Both key names are resolved before any cleaning, so a missing one leaves both keys
    // untouched.
    std::u16string first = key_name(context, 0, base0, u"DirectFax\\TempFile");
    std::u16string second = key_name(context, 1, base1, u"TempFile");
    if (first.empty() || second.empty())
        return 0;
    return fax_CleanTempFiles(first.c_str()) && fax_CleanTempFiles(second.c_str());
}

int fax_DeleteTempFilesForSheet(DddContext* context, HWND sheet_window, const WCHAR* file_path)
{
    // Stale entries are cleared before the new file is registered; a failure here means that it is
    // not registered at all.
    if (!fax_DeleteTempFiles(context, nullptr, nullptr))
        return 0;
    // Climbs to the outermost parent or owner, so the record is tied to a window that outlasts a
    // single sheet page. The instance is read from that same window, as fax_CleanTempFiles later
    // compares the two.
    HWND top = sheet_window;
    for (HWND parent = GetParent(top); parent; parent = GetParent(top))
        top = parent;
    std::u16string second = key_name(context, 1, nullptr, u"TempFile");
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(top, GWLP_HINSTANCE));
    return fax_RegisterTempFile(second.c_str(), file_path, top, instance);
}
