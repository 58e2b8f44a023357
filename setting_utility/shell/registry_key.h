// CRegistryKey: one open registry key. Every operation answers the Windows error code, 0 for
// success. A key opened for writing under HKEY_LOCAL_MACHINE is written directly, under the
// registry's own access check: there is no way around it through the status manager.
#pragma once

#include "platform/mfc/afx_string.h"
#include "platform/win32/handle.h"
#include "platform/win32/registry.h"

class CRegistryKey {
public:
    CRegistryKey() = default;
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;
    virtual ~CRegistryKey() { Close(); }

    LONG Open(HKEY root, LPCWSTR sub_key, REGSAM access);
    LONG Create(HKEY root, LPCWSTR sub_key, LPWSTR key_class, DWORD options, REGSAM access,
                LPSECURITY_ATTRIBUTES security, LPDWORD disposition);
    LONG Close();
    // `size` in bytes, in and out; the value's type is not checked.
    LONG ReadString(LPWSTR buffer, LPCWSTR value_name, LPDWORD size);
    LONG ReadDword(DWORD* value, LPCWSTR value_name);
    LONG EnumSubKey(DWORD index, LPWSTR name, LPDWORD name_chars, LPWSTR key_class, LPDWORD class_chars,
                    FILETIME* last_write);
    LONG SetDword(DWORD value, LPCWSTR value_name);
    LONG SetString(LPCWSTR text, LPCWSTR value_name);
    LONG SetBinary(const BYTE* data, LPCWSTR value_name, DWORD size);

    HKEY Handle() const { return key_; }

private:
    HKEY key_ = nullptr;
};
