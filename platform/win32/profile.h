// The INI profile functions over files with Windows paths.
#pragma once

#include "platform/win32/types.h"

extern "C" {
// A file name without a folder lies in "c:\Windows". Files are read as UTF-16 with its byte
// order mark, as UTF-8 with its mark, or else in the ANSI code page. Section and key names
// are compared without regard to case; blanks around keys and values are dropped, and one
// pair of quotes around a value is removed.
// A null section lists the section names, a null key the keys of the section, each ended by
// a zero with one more zero at the end. A value that does not fit is cut to size - 1
// characters (answer size - 1); a list is cut to size - 2 (answer size - 2).
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR default_value, LPWSTR out, DWORD size,
                               LPCWSTR file_name);
// The lines "key=value" of a section, each ended by a zero, with one more zero at the end.
DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR out, DWORD size, LPCWSTR file_name);
// The section names in file order, each ended by a zero, with one more zero at the end; cut
// to size - 2 (answer size - 2) as the null-section list of GetPrivateProfileStringW.
DWORD GetPrivateProfileSectionNamesW(LPWSTR out, DWORD size, LPCWSTR file_name);
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT default_value, LPCWSTR file_name);
// A null key removes the section, a null value the key. The file is written as UTF-16LE
// when it already was, else in the ANSI code page.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file_name);
}
