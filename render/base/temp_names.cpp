// Temporary file names and the directories they are made in.
#include "render/base/temp_names.h"

#include <string_view>

#include "platform/win32/file_io.h"
#include "platform/win32/system_info.h"
#include "platform/win32/wide_string.h"

namespace {

// Makes temporary file names and recognises them again later. Both directions use the same
// directory list, prefix and extension: MakeTempFileName walks the candidates in order until one
// takes a file, and tmpf_IsOwnTempName accepts a path only if its name has that form and its
// folder is one of them. A change to the prefix or extension must keep the two in agreement, or
// files made here would no longer be recognised.
constexpr WCHAR kDefaultPrefix[] = u"TQP";
constexpr WCHAR kExtension[] = u".tmp";
constexpr std::size_t kMostDigits = 4;  // GetTempFileNameW's numbers are 16-bit

bool is_separator(WCHAR c)
{
    return c == u'\\' || c == u'/';
}

// Copies a directory answer into its slot without a trailing separator; a failed or too long
// answer leaves the slot empty.
void keep_directory(WCHAR* slot, UINT length)
{
    // The Windows calls answer 0 on failure and the size they need when the buffer is too small.
    if (length == 0 || length >= MAX_PATH) {
        slot[0] = 0;
        return;
    }
    slot[length] = 0;
    // Stops at three characters so that "C:\" stays a root; "C:\Temp\" becomes "C:\Temp".
    while (length > 3 && is_separator(slot[length - 1]))
        slot[--length] = 0;
}

bool is_hex_digit(WCHAR c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool equal_nocase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && win32::wide_compare_nocase(a, b) == 0;
}

}  // namespace

void tmpf_GetTempDirectories(TempDirectories* out)
{
    if (!out)
        return;
    keep_directory(out->names[0], GetTempPathW(MAX_PATH, out->names[0]));
    keep_directory(out->names[1], GetWindowsDirectoryW(out->names[1], MAX_PATH));
    keep_directory(out->names[2], GetSystemDirectoryW(out->names[2], MAX_PATH));
    keep_directory(out->names[3], GetCurrentDirectoryW(MAX_PATH, out->names[3]));
}

int MakeTempFileName(WCHAR* buffer, const WCHAR* prefix)
{
    if (!buffer)
        return -1;
    buffer[0] = 0;
    TempDirectories directories;
    tmpf_GetTempDirectories(&directories);
    // The number 0 makes GetTempFileNameW choose a unique number and create the file, which
    // reserves the name.
    for (const WCHAR* directory : directories.names)
        if (directory[0] && GetTempFileNameW(directory, prefix ? prefix : kDefaultPrefix, 0, buffer) != 0)
            return 0;
    buffer[0] = 0;
    return -1;
}

int MakeDefaultTempFileName(WCHAR* buffer)
{
    return MakeTempFileName(buffer, nullptr);
}

bool tmpf_IsOwnTempName(const WCHAR* path, const TempDirectories* directories)
{
    if (!path || !directories)
        return false;
    const std::u16string_view whole(path);
    const std::size_t separator = whole.find_last_of(u"\\/");
    if (separator == std::u16string_view::npos)
        return false;
    const std::u16string_view name = whole.substr(separator + 1);
    const std::u16string_view prefix(kDefaultPrefix), extension(kExtension);
    // Allows 8 to 11 characters: "TQP1.tmp" is the shortest, "TQP1A2B.tmp" the longest, and
    // "TQP.tmp" fails for want of a digit.
    if (name.size() <= prefix.size() + extension.size() || name.size() > prefix.size() + kMostDigits + extension.size() ||
        !equal_nocase(name.substr(0, prefix.size()), prefix) ||
        !equal_nocase(name.substr(name.size() - extension.size()), extension))
        return false;
    for (WCHAR c : name.substr(prefix.size(), name.size() - prefix.size() - extension.size()))
        if (!is_hex_digit(c))
            return false;
    std::u16string_view folder = whole.substr(0, separator);
    for (const WCHAR* directory : directories->names) {
        const std::u16string_view candidate(directory);
        // A drive root keeps its separator ("c:\"), so compare it with the folder's own.
        const std::u16string_view compared =
            candidate.size() == 3 && is_separator(candidate[2]) ? whole.substr(0, separator + 1) : folder;
        // An empty slot must not match, or a path such as "\TQP1.tmp", whose folder is empty,
        // would pass.
        if (!candidate.empty() && equal_nocase(compared, candidate))
            return true;
    }
    return false;
}
