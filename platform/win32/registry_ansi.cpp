// The ANSI registry functions: names and string values pass through the ANSI code page, and
// string values are kept wide as the wide functions see them.
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/ansi_text.h"
#include "platform/win32/code_page.h"
#include "platform/win32/last_error.h"
#include "platform/win32/registry.h"

namespace {

using WideName = win32::WideArgument;

// Decides which values get converted between code pages. Types outside these three, such as
// REG_DWORD or REG_BINARY, pass through the set and query functions byte for byte.
bool is_string_type(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

}  // namespace

// Converts the key name and leaves the rest to RegOpenKeyExW. If the name can't be converted, it
// returns before that call, so nothing is written to result.
extern "C" LSTATUS RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD options, REGSAM access, PHKEY result)
{
    const WideName name(sub_key);
    return name.ok() ? RegOpenKeyExW(key, name.get(), options, access, result) : ERROR_INVALID_PARAMETER;
}

extern "C" LSTATUS RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD reserved, LPSTR key_class, DWORD options,
                                   REGSAM access, const void* security, PHKEY result, LPDWORD disposition)
{
    const WideName name(sub_key);
    return name.ok() ? RegCreateKeyExW(key, name.get(), reserved, nullptr, options, access, security, result, disposition)
                   : ERROR_INVALID_PARAMETER;
}

extern "C" LSTATUS RegSetValueExA(HKEY key, LPCSTR value_name, DWORD reserved, DWORD type, const BYTE* data,
                                  DWORD data_size)
{
    const WideName name(value_name);
    if (!name.ok())
        return ERROR_INVALID_PARAMETER;
    // Empty string data must take this direct path too, because MultiByteToWideChar fails when
    // given a length of zero.
    if (!is_string_type(type) || data == nullptr || data_size == 0)
        return RegSetValueExW(key, name.get(), reserved, type, data, data_size);
    // The first call only measures. The length is explicit, so a terminating null is converted
    // only if the caller counted it in data_size, and embedded nulls of a REG_MULTI_SZ survive.
    const int n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(data), static_cast<int>(data_size), nullptr, 0);
    if (n <= 0)
        return ERROR_INVALID_PARAMETER;
    std::vector<WCHAR> wide(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(data), static_cast<int>(data_size), wide.data(), n);
    // The wide function takes its size in bytes, not characters: "abc" with its null comes in as 4
    // bytes, becomes 4 WCHARs and is stored as 8 bytes.
    return RegSetValueExW(key, name.get(), reserved, type, reinterpret_cast<const BYTE*>(wide.data()),
                          static_cast<DWORD>(wide.size() * sizeof(WCHAR)));
}

// Reads the whole value into a local buffer before looking at the caller's, because the ANSI size
// of a string is known only after conversion.
extern "C" LSTATUS RegQueryValueExA(HKEY key, LPCSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                    LPDWORD data_size)
{
    const WideName name(value_name);
    if (!name.ok() || (data != nullptr && data_size == nullptr))
        return ERROR_INVALID_PARAMETER;
    DWORD stored_type = 0, stored_size = 0;
    LSTATUS r = RegQueryValueExW(key, name.get(), nullptr, &stored_type, nullptr, &stored_size);
    if (r != ERROR_SUCCESS)
        return r;
    std::vector<BYTE> stored(stored_size);
    r = RegQueryValueExW(key, name.get(), nullptr, &stored_type, stored.data(), &stored_size);
    if (r != ERROR_SUCCESS)
        return r;
    // Set before the size check, so a caller who gets ERROR_MORE_DATA still learns the type.
    if (type != nullptr)
        *type = stored_type;
    std::string bytes;
    if (is_string_type(stored_type) && stored_size >= sizeof(WCHAR)) {
        const auto* wide = reinterpret_cast<const WCHAR*>(stored.data());
        // Division rounds down, so an odd trailing byte is left out: 7 stored bytes give 3
        // characters.
        const int chars = static_cast<int>(stored_size / sizeof(WCHAR));
        const int n = WideCharToMultiByte(CP_ACP, 0, wide, chars, nullptr, 0, nullptr, nullptr);
        bytes.resize(static_cast<std::size_t>(n > 0 ? n : 0));
        if (n > 0)
            WideCharToMultiByte(CP_ACP, 0, wide, chars, bytes.data(), n, nullptr, nullptr);
    } else {
        bytes.assign(stored.begin(), stored.end());
    }
    if (data_size == nullptr)
        return ERROR_SUCCESS;
    // Sizes reported to the caller count converted bytes. A string stored as 8 bytes may need only
    // 4, and a 3-byte buffer then gets ERROR_MORE_DATA with *data_size set to 4 and no data
    // copied. With null data, the same size is returned with ERROR_SUCCESS.
    const DWORD needed = static_cast<DWORD>(bytes.size());
    if (data != nullptr && *data_size < needed) {
        *data_size = needed;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && needed > 0)
        std::memcpy(data, bytes.data(), needed);
    *data_size = needed;
    return ERROR_SUCCESS;
}

extern "C" LSTATUS RegDeleteValueA(HKEY key, LPCSTR value_name)
{
    const WideName name(value_name);
    return name.ok() ? RegDeleteValueW(key, name.get()) : ERROR_INVALID_PARAMETER;
}

extern "C" LSTATUS RegDeleteKeyA(HKEY key, LPCSTR sub_key)
{
    const WideName name(sub_key);
    return name.ok() ? RegDeleteKeyW(key, name.get()) : ERROR_INVALID_PARAMETER;
}
