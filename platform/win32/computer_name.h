// The computer's name (GetComputerNameA/W) and new GUIDs (CoCreateGuid), settable by tests.
#pragma once

#include <string>

#include "platform/win32/types.h"

constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;

extern "C" {
// `size` in characters without the terminator on success; a short buffer fails with
// ERROR_BUFFER_OVERFLOW and the size needed, terminator included.
BOOL GetComputerNameA(LPSTR buffer, LPDWORD size);
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);
HRESULT CoCreateGuid(GUID* guid);
}

namespace win32 {

// The name GetComputerName answers; empty goes back to the host name. `fails` makes it fail.
void set_computer_name(const std::string& name, bool fails = false);

}  // namespace win32
