// Delayed moves: the REG_MULTI_SZ pairs Windows keeps for the session manager, read by
// their length since a delete's empty target is an empty item inside the list.
#include "platform/win32/pending_moves.h"

#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/profile.h"
#include "platform/win32/registry.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"

namespace win32 {
namespace {

// Keeps the delayed moves as pairs of items, source then target, in one registry value, and
// carries them out when asked. Registering reads the whole list, appends a pair and writes the
// whole list back; stored_items and store_items are the two halves of that round trip and must
// agree on how empty items are laid out. The restart works through the decoded pairs first, then
// the rename section of WININIT.INI, counting failures without stopping, and empties both.
constexpr const char16_t* kSessionManagerKey = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char16_t* kPendingValue = u"PendingFileRenameOperations";
constexpr std::u16string_view kNtPrefix = u"\\??\\";

// A path without the prefix comes back as it is, which also lets an empty target pass through and
// stay empty.
std::u16string without_prefix(std::u16string_view path)
{
    if (path.substr(0, kNtPrefix.size()) == kNtPrefix)
        path.remove_prefix(kNtPrefix.size());
    return std::u16string(path);
}

// The stored items, empty ones kept; the list's closing zero ends it.
std::vector<std::u16string> stored_items()
{
    std::vector<std::u16string> items;
    HKEY key = nullptr;
    // No key simply means nothing is registered, so the answer is an empty list and not a failure.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return items;
    DWORD type = 0, size = 0;
    // The first query only learns the type and byte count that size the buffer for the second.
    if (RegQueryValueExW(key, kPendingValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_MULTI_SZ) {
        std::u16string data(size / sizeof(char16_t), u'\0');
        if (RegQueryValueExW(key, kPendingValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
            ERROR_SUCCESS) {
            data.resize(size / sizeof(char16_t));
            if (!data.empty() && data.back() == 0)
                data.pop_back();  // the list's own closing zero
            std::size_t start = 0;
            for (std::size_t i = 0; i < data.size(); ++i)
                if (data[i] == 0) {
                    items.push_back(data.substr(start, i - start));
                    start = i + 1;
                }
        }
    }
    RegCloseKey(key);
    return items;
}

// Writes the whole list in place of the old one. An empty list removes the value, and a value that
// was already absent counts as success.
bool store_items(const std::vector<std::u16string>& items)
{
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        if (items.empty()) {
            status = RegDeleteValueW(key, kPendingValue);
            if (status == ERROR_FILE_NOT_FOUND)
                status = ERROR_SUCCESS;
        } else {
            std::u16string data;
            for (const std::u16string& item : items) {
                data += item;
                data.push_back(0);
            }
            // Closes the list after the last item's own zero; stored_items takes exactly this one
            // off again.
            data.push_back(0);
            status = RegSetValueExW(key, kPendingValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                                    static_cast<DWORD>(data.size() * sizeof(char16_t)));
        }
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS)
        SetLastError(static_cast<DWORD>(status));
    return status == ERROR_SUCCESS;
}

std::u16string windows_folder()
{
    WCHAR buffer[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
    // An answer of MAX_PATH or more is the size needed, not a length, so the buffer holds no
    // usable path then.
    return n > 0 && n < MAX_PATH ? std::u16string(buffer, n) : std::u16string(u"c:\\Windows");
}

bool replace_file(const std::u16string& from, const std::u16string& to)
{
    // A read-only target would make the replacing move fail. The result is ignored because the
    // target need not exist.
    SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_NORMAL);
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != FALSE;
}

}  // namespace

bool register_pending_move(std::u16string_view from, std::u16string_view to, bool replace)
{
    std::vector<std::u16string> items = stored_items();
    items.push_back(std::u16string(kNtPrefix) + std::u16string(from));
    items.push_back(to.empty() ? std::u16string() : (replace ? u"!" : u"") + std::u16string(kNtPrefix) + std::u16string(to));
    return store_items(items);
}

std::vector<PendingMove> pending_moves()
{
    const std::vector<std::u16string> items = stored_items();
    std::vector<PendingMove> moves;
    // Steps by pairs; a last item without a partner is left out.
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        PendingMove move;
        move.from = without_prefix(items[i]);
        std::u16string_view to = items[i + 1];
        // The mark stands before the prefix, so it has to come off first or without_prefix would
        // not recognise the path.
        if (!to.empty() && to.front() == u'!') {
            move.replace = true;
            to.remove_prefix(1);
        }
        move.to = without_prefix(to);
        moves.push_back(move);
    }
    return moves;
}

int perform_restart_moves()
{
    int failed = 0;
    for (const PendingMove& move : pending_moves()) {
        bool ok;
        if (move.to.empty()) {
            SetFileAttributesW(move.from.c_str(), FILE_ATTRIBUTE_NORMAL);
            // A source that is already gone counts as deleted.
            ok = DeleteFileW(move.from.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
        } else if (move.replace) {
            ok = replace_file(move.from, move.to);
        } else {
            ok = MoveFileExW(move.from.c_str(), move.to.c_str(), MOVEFILE_COPY_ALLOWED) != FALSE;
        }
        failed += ok ? 0 : 1;
    }
    // The list is emptied even when some moves failed, so a failed one is counted once and not
    // tried again.
    store_items({});

    const std::u16string wininit = windows_folder() + u"\\WININIT.INI";
    std::u16string lines(32767, u'\0');
    const DWORD n = GetPrivateProfileSectionW(u"rename", lines.data(), static_cast<DWORD>(lines.size()), wininit.c_str());
    lines.resize(n);
    std::size_t start = 0;
    // Runs one step past the end so that a last line without a closing zero is still handled.
    // Empty pieces hold no equals sign and are skipped.
    for (std::size_t i = 0; i <= lines.size(); ++i) {
        if (i < lines.size() && lines[i] != 0)
            continue;
        const std::u16string line = lines.substr(start, i - start);
        start = i + 1;
        const std::size_t equals = line.find(u'=');
        if (equals == std::u16string::npos)
            continue;
        // The target stands on the left: nul=c:\tmp\a.txt deletes c:\tmp\a.txt.
        const std::u16string target = line.substr(0, equals);
        const std::u16string source = line.substr(equals + 1);
        bool ok;
        if (wide_compare_nocase(target, u"nul") == 0) {
            SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
            ok = DeleteFileW(source.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
        } else {
            ok = replace_file(source, target);
        }
        failed += ok ? 0 : 1;
    }
    WritePrivateProfileSectionW(u"rename", nullptr, wininit.c_str());
    return failed;
}

}  // namespace win32
