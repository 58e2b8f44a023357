// IsExistingDirectory, PathFileNamePart, CreateDirectoryPath, TextBetween and CanWriteMachineKey.
#include "driver_ui/common/path_services.h"

#include <cstring>
#include <string>

#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"
#include "platform/win32/wide_string.h"

// Small stateless helpers over zero-terminated wide strings, the file system and the registry.
// None calls another, and those that take pointers check them before use. CreateDirectoryPath
// changes the disk and TextBetween fills the caller's buffer; the rest only look something up.
int IsExistingDirectory(const WCHAR* path)
{
    if (path == nullptr || path[0] == 0)
        return 0;
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0;
}

const WCHAR* PathFileNamePart(const WCHAR* path)
{
    if (path == nullptr)
        return nullptr;
    const WCHAR* part = path;
    for (const WCHAR* p = path; *p != 0; ++p)
        if (*p == u'\\')
            part = p + 1;
    return part;
}

void CreateDirectoryPath(const WCHAR* path)
{
    if (path == nullptr || path[0] == 0)
        return;
    const std::u16string whole = path;
    bool first = true;
    // Parents come first because CreateDirectoryW makes only the last part of a path: "C:\a\b"
    // tries "C:\a" here, then the whole path after the loop.
    for (std::size_t at = whole.find(u'\\'); at != std::u16string::npos; at = whole.find(u'\\', at + 1)) {
        if (first) {
            first = false;  // the drive's own
            continue;
        }
        CreateDirectoryW(whole.substr(0, at).c_str(), nullptr);
    }
    CreateDirectoryW(whole.c_str(), nullptr);
}

int TextBetween(WCHAR* out, int* length, const WCHAR* text, WCHAR open, WCHAR close)
{
    if (out == nullptr || length == nullptr || text == nullptr)
        return 0;
    const std::u16string whole = text;
    if (whole.size() < 2)
        return 0;
    const std::size_t first = whole.find(open);
    // Searching from the end keeps inner pairs: "x(a(b)c)" gives "a(b)c". When both marks are the
    // same character and it occurs once, the positions are equal and the call fails.
    const std::size_t last = whole.rfind(close);
    if (first == std::u16string::npos || last == std::u16string::npos || last <= first)
        return 0;
    const std::u16string inner = whole.substr(first + 1, last - first - 1);
    // No capacity is passed, so `out` must hold the part and its terminator.
    std::memcpy(out, inner.c_str(), (inner.size() + 1) * sizeof(WCHAR));
    *length = static_cast<int>(inner.size());
    return 1;
}

int CanWriteMachineKey()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    RegCloseKey(key);
    return 1;
}
