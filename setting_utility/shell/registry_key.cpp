// CRegistryKey over the registry.
#include "setting_utility/shell/registry_key.h"

#include "platform/win32/last_error.h"
#include "platform/win32/wide_string.h"

// Holds one registry key handle and passes the registry's error codes back unchanged. Open and
// Create first close the key already held, then store the new handle. The value and enumeration
// methods work on that handle and answer ERROR_INVALID_HANDLE while there is none. Close clears
// the handle, so it can be called repeatedly and an object can be opened again.
LONG CRegistryKey::Open(HKEY root, LPCWSTR sub_key, REGSAM access)
{
    Close();
    return RegOpenKeyExW(root, sub_key, 0, access, &key_);
}

LONG CRegistryKey::Create(HKEY root, LPCWSTR sub_key, LPWSTR key_class, DWORD options, REGSAM access,
                          LPSECURITY_ATTRIBUTES security, LPDWORD disposition)
{
    Close();
    DWORD made = 0;
    const LONG result = RegCreateKeyExW(root, sub_key, 0, key_class, options, access, security, &key_, &made);
    // The caller's disposition is written only on success, so a failed call leaves it as it was.
    if (result == ERROR_SUCCESS && disposition != nullptr)
        *disposition = made;
    return result;
}

LONG CRegistryKey::Close()
{
    if (key_ == nullptr)
        return ERROR_SUCCESS;
    const LONG result = RegCloseKey(key_);
    // Cleared even when RegCloseKey reports an error, so the same handle is not closed a second
    // time.
    key_ = nullptr;
    return result;
}

LONG CRegistryKey::ReadString(LPWSTR buffer, LPCWSTR value_name, LPDWORD size)
{
    if (key_ == nullptr)
        return ERROR_INVALID_HANDLE;
    return RegQueryValueExW(key_, value_name, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), size);
}

LONG CRegistryKey::ReadDword(DWORD* value, LPCWSTR value_name)
{
    if (key_ == nullptr)
        return ERROR_INVALID_HANDLE;
    // The size passed in bounds the read: a value longer than four bytes gives ERROR_MORE_DATA.
    DWORD size = sizeof(DWORD);
    return RegQueryValueExW(key_, value_name, nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &size);
}

LONG CRegistryKey::EnumSubKey(DWORD index, LPWSTR name, LPDWORD name_chars, LPWSTR key_class, LPDWORD class_chars,
                              FILETIME* last_write)
{
    if (key_ == nullptr)
        return ERROR_INVALID_HANDLE;
    return RegEnumKeyExW(key_, index, name, name_chars, nullptr, key_class, class_chars, last_write);
}

LONG CRegistryKey::SetDword(DWORD value, LPCWSTR value_name)
{
    if (key_ == nullptr)
        return ERROR_INVALID_HANDLE;
    return RegSetValueExW(key_, value_name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LONG CRegistryKey::SetString(LPCWSTR text, LPCWSTR value_name)
{
    if (key_ == nullptr)
        return ERROR_INVALID_HANDLE;
    if (text == nullptr)
        return ERROR_INVALID_PARAMETER;
    // The size is in bytes and counts the terminating null, as REG_SZ expects: "abc" gives (3 + 1)
    // * 2 = 8.
    const DWORD size = static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(WCHAR));
    return RegSetValueExW(key_, value_name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size);
}

LONG CRegistryKey::SetBinary(const BYTE* data, LPCWSTR value_name, DWORD size)
{
    if (key_ == nullptr)
        return ERROR_INVALID_HANDLE;
    return RegSetValueExW(key_, value_name, 0, REG_BINARY, data, size);
}
