// Code-page conversions of the Windows interfaces (over iconv) and the process ANSI code page.
#pragma once

#include "platform/win32/types.h"

using LPBOOL = BOOL*;

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF7 = 65000;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_COMPOSITE = 0x00000002;
constexpr DWORD MB_USEGLYPHCHARS = 0x00000004;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

constexpr DWORD WC_DISCARDNS = 0x00000010;
constexpr DWORD WC_SEPCHARS = 0x00000020;
constexpr DWORD WC_DEFAULTCHAR = 0x00000040;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

extern "C" {
// A length of -1 means a zero-terminated input whose terminator is converted too.
// An output size of 0 asks for the size needed.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi_byte, int multi_byte_len,
                        LPWSTR wide, int wide_len);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_len, LPSTR multi_byte,
                        int multi_byte_len, LPCSTR default_char, LPBOOL used_default_char);
UINT GetACP(void);
UINT GetOEMCP(void);
BOOL IsValidCodePage(UINT code_page);
BOOL IsDBCSLeadByteEx(UINT code_page, BYTE test_char);
BOOL IsDBCSLeadByte(BYTE test_char);
}

namespace win32 {

// Name of the environment variable that sets the process ANSI code page (e.g. "932").
inline constexpr const char* kAnsiCodePageVariable = "PACKAGE_ANSI_CODE_PAGE";

// Sets the process ANSI code page for tests; 0 returns to the environment or the default 1252.
// Answers false, changing nothing, for a code page this layer cannot convert.
bool set_ansi_code_page(UINT code_page);

}  // namespace win32
