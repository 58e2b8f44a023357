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
// A null key removes the section, a null value the key; all three null flush the file's
// cache, of which there is none here (TRUE). The file is written as UTF-16LE when it already
// was, else in the ANSI code page.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file_name);
// The section's lines become `lines` ("key=value" items each ended by a zero, one more zero at
// the end), written as given, the same key twice included; a missing section is added at the
// end. Null lines remove the section.
BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR file_name);

// The ANSI forms: texts pass through the ANSI code page and answers count bytes. A cut value
// or list keeps whole characters (a double-byte character is never split).
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR out, DWORD size,
                               LPCSTR file_name);
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR out, DWORD size, LPCSTR file_name);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file_name);
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR file_name);
// The Windows profile, "win.ini" in the Windows folder.
DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR out, DWORD size);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);
}
