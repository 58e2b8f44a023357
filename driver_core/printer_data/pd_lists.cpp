// Lists of text pairs (the font substitution table and its kind) and the driver directory.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver_core/printer_data/pd_blob.h"
#include "platform/spooler/drivers_forms.h"
#include "platform/win32/wide_string.h"

namespace {

// Measures, searches and rebuilds lists of name and value texts that lie end to end, and cuts the
// directory out of a driver path. Walking a list means jumping by a text's length plus its zero
// until an empty text is met. Searching returns a pointer into the caller's list, whereas merging
// and the path functions return new memory. A null list, name or path gives 0 or null.
std::size_t text_chars(const WCHAR* text)
{
    return static_cast<std::size_t>(lstrlenW(text));
}

// The file name holds ".dll" in any case.
bool has_dll(const WCHAR* name)
{
    for (; *name; ++name) {
        const WCHAR* p = name;
        const char* want = ".dll";
        // Setting bit 0x20 turns upper-case letters into lower case and leaves the dot unchanged,
        // as it already has that bit. The match restarts at each character, so "x.d.dll" is found
        // too.
        while (*want && *p && (*p | 0x20) == *want) {
            ++p;
            ++want;
        }
        if (!*want)
            return true;
    }
    return false;
}

}  // namespace

DWORD StringListBytes(const WCHAR* list)
{
    if (!list)
        return 0;
    const WCHAR* at = list;
    // Steps over single texts, not pairs, so an empty value reads as the end of the list. The pair
    // A, B is stored as A0B0 and a final 0: 5 characters, 10 bytes.
    while (*at)
        at += text_chars(at) + 1;
    return static_cast<DWORD>((at - list + 1) * sizeof(WCHAR));
}

const WCHAR* FindInStringList(const WCHAR* list, const WCHAR* name)
{
    if (!list || !name)
        return nullptr;
    for (const WCHAR* at = list; *at;) {
        const WCHAR* value = at + text_chars(at) + 1;
        // The comparison respects case and the first match wins. The result is valid only as long
        // as the list is.
        if (lstrcmpW(at, name) == 0)
            return value;
        if (!*value)
            return nullptr;  // a name without its value ends the list
        at = value + text_chars(value) + 1;
    }
    return nullptr;
}

WCHAR* MergeStringLists(const WCHAR* list, const WCHAR* name, const WCHAR* value)
{
    if (!list || !name)
        return nullptr;
    std::vector<WCHAR> out;
    auto append = [&out](const WCHAR* text) { out.insert(out.end(), text, text + text_chars(text) + 1); };
    bool found = false;
    for (const WCHAR* at = list; *at;) {
        const WCHAR* old_value = at + text_chars(at) + 1;
        // Only the first pair with this name is changed, and it keeps its place. From (A,1)(B,2),
        // name A with value 3 gives (A,3)(B,2), and with null gives (B,2).
        if (!found && lstrcmpW(at, name) == 0) {
            found = true;
            if (value) {
                append(at);
                append(value);
            }
        } else {
            append(at);
            append(old_value);
        }
        // An empty value is also the list's end, so stepping past it would read beyond the list.
        if (!*old_value)
            break;
        at = old_value + text_chars(old_value) + 1;
    }
    // Removing a name that isn't there just returns a copy of the list.
    if (!found && value) {
        append(name);
        append(value);
    }
    out.push_back(0);
    auto* copy = static_cast<WCHAR*>(std::malloc(out.size() * sizeof(WCHAR)));
    if (copy)
        std::memcpy(copy, out.data(), out.size() * sizeof(WCHAR));
    return copy;
}

WCHAR* DriverDirectoryOf(const WCHAR* driver_path)
{
    if (!driver_path)
        return nullptr;
    // The directory part of the file path: a ".dll" inside a directory name does not cut it.
    int last = -1;
    for (int i = 0; driver_path[i]; ++i)
        if (driver_path[i] == u'\\')
            last = i;
    // Only the part after the last backslash is tested; a path without a backslash or without a
    // DLL name gives null.
    if (last < 0 || !has_dll(driver_path + last + 1))
        return nullptr;
    // For "C:\drv\x.dll" the last backslash is at index 6: 7 characters are copied into room for
    // 8, and calloc supplies the closing zero.
    auto* out = static_cast<WCHAR*>(std::calloc(static_cast<std::size_t>(last) + 2, sizeof(WCHAR)));
    if (out)
        std::memcpy(out, driver_path, (static_cast<std::size_t>(last) + 1) * sizeof(WCHAR));
    return out;
}

WCHAR* GetDriverDirectory(HANDLE printer)
{
    DWORD needed = 0;
    // This call is expected to fail and only reports the size. If it can't, needed stays 0 and the
    // next test returns null.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_2W))
        return nullptr;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed))
        return nullptr;
    // pDriverPath points into the local buffer, so the directory is returned as a separate copy
    // that outlives it.
    return DriverDirectoryOf(reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data())->pDriverPath);
}
