// The registers of temporary files that direct faxes leave behind, and their clean-up.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct DddContext;

constexpr DWORD kFaxTempRecordBytes = 544;
constexpr DWORD kFaxTempStaleSeconds = 604800;  // seven days

// key_path is a key below HKEY_CURRENT_USER. A file outside the temporary directory is
// never registered, and never deleted by a clean-up (its value is dropped).
int fax_RegisterTempFile(const WCHAR* key_path, const WCHAR* file_path, HWND window, HINSTANCE instance);
int fax_CleanTempFiles(const WCHAR* key_path);
// Both registers: "<base 0>DirectFax\TempFile" and "<base 1>TempFile"; null bases take the
// model's registry key names.
int fax_DeleteTempFiles(DddContext* context, const WCHAR* base0, const WCHAR* base1);
int fax_DeleteTempFilesForSheet(DddContext* context, HWND sheet_window, const WCHAR* file_path);
// The file lies in the user's temporary directory (no "..", no other directory).
bool fax_IsOwnTempFile(const WCHAR* file_path);
