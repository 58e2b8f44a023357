// DWORD values of the registry as the status window's tests set and read them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/registry.h"

namespace psw_test {

// Writes and reads single DWORD values, closing the key before returning, so callers never hold a
// handle. Writing creates an absent key; if that fails, the fatal assertion ends only this helper,
// and the calling test runs on.
inline void set_dword(HKEY root, const std::u16string& path, const char16_t* name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

// Returns false both for a key that can't be opened and for a value that can't be read.
inline bool read_dword(HKEY root, const std::u16string& path, const char16_t* name, DWORD* value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = sizeof *value;
    const bool read =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return read;
}

}  // namespace psw_test
