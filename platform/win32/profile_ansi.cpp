// The ANSI profile functions over the wide ones: arguments converted in, answers converted out
// and cut to the caller's size in bytes.
#include <cstring>
#include <string>

#include "platform/win32/ansi_text.h"
#include "platform/win32/last_error.h"
#include "platform/win32/profile.h"

namespace {

constexpr const char* kWindowsProfile = "win.ini";
constexpr DWORD kFirstReadSize = 1024;
constexpr DWORD kLargestRead = 1u << 22;

// The whole answer of a wide read, its zeros inside kept: read again with a larger buffer
// while the answer fills the one given (a value then has size - 1 characters, a list size - 2).
template <typename Read>
std::u16string read_whole(bool list, Read read)
{
    std::u16string buffer;
    for (DWORD size = kFirstReadSize;; size *= 2) {
        buffer.assign(size, u'\0');
        const DWORD n = read(buffer.data(), size);
        const DWORD full = list ? size - 2 : size - 1;
        if (n < full || size >= kLargestRead) {
            buffer.resize(n);
            return buffer;
        }
    }
}

// A list's items as the wide answer holds them: each ended by a zero.
std::string list_bytes(const std::u16string& items)
{
    std::string bytes = win32::wide_to_ansi(items);
    if (!bytes.empty() && bytes.back() != 0)
        bytes.push_back(0);
    return bytes;
}

bool bad_arguments(LPSTR out, DWORD size, LPCSTR file_name)
{
    if (out != nullptr && size != 0 && file_name != nullptr)
        return false;
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
}

}  // namespace

extern "C" DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR out, DWORD size,
                                          LPCSTR file_name)
{
    if (bad_arguments(out, size, file_name))
        return 0;
    const win32::WideArgument wide_section(section), wide_key(key), wide_default(default_value), file(file_name);
    if (!wide_section.ok() || !wide_key.ok() || !wide_default.ok() || !file.ok()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool list = section == nullptr || key == nullptr;
    const std::u16string answer = read_whole(list, [&](LPWSTR buffer, DWORD n) {
        return GetPrivateProfileStringW(wide_section.get(), wide_key.get(), wide_default.get(), buffer, n, file.get());
    });
    if (list)
        return win32::copy_ansi_list_cut(list_bytes(answer), out, size);
    return win32::copy_ansi_cut(win32::wide_to_ansi(answer), out, size);
}

extern "C" DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR out, DWORD size, LPCSTR file_name)
{
    if (bad_arguments(out, size, file_name))
        return 0;
    const win32::WideArgument wide_section(section), file(file_name);
    if (section == nullptr || !wide_section.ok() || !file.ok()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string answer = read_whole(true, [&](LPWSTR buffer, DWORD n) {
        return GetPrivateProfileSectionW(wide_section.get(), buffer, n, file.get());
    });
    return win32::copy_ansi_list_cut(list_bytes(answer), out, size);
}

extern "C" BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file_name)
{
    const win32::WideArgument wide_section(section), wide_key(key), wide_value(value), file(file_name);
    if (!wide_section.ok() || !wide_key.ok() || !wide_value.ok() || !file.ok()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WritePrivateProfileStringW(wide_section.get(), wide_key.get(), wide_value.get(), file.get());
}

extern "C" BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR file_name)
{
    const win32::WideArgument wide_section(section), file(file_name);
    if (!wide_section.ok() || !file.ok()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lines == nullptr)
        return WritePrivateProfileSectionW(wide_section.get(), nullptr, file.get());
    // The items up to the empty one, each with its zero, and the final zero.
    std::size_t length = 0;
    while (lines[length] != 0)
        length += std::strlen(lines + length) + 1;
    std::u16string wide;
    if (!win32::ansi_to_wide(lines, length, wide)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    wide.push_back(0);
    return WritePrivateProfileSectionW(wide_section.get(), wide.c_str(), file.get());
}

extern "C" DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR out, DWORD size)
{
    return GetPrivateProfileStringA(section, key, default_value, out, size, kWindowsProfile);
}

extern "C" BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value)
{
    return WritePrivateProfileStringA(section, key, value, kWindowsProfile);
}
