// Files with Windows paths ("c:\..." below the state directory's drive roots) over POSIX files.
#pragma once

#include "platform/win32/handle.h"
#include "platform/win32/types.h"

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD FILE_APPEND_DATA = 0x00000004;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;
// Refuses a symbolic link as the last part of the path instead of following it.
constexpr DWORD FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000;
// This substitute's own: opens a regular file only, never through a symbolic link as the last
// part and never waiting on a FIFO or a device; anything else fails with ERROR_ACCESS_DENIED
// (a link with ERROR_CANT_ACCESS_FILE) before it is opened, and CREATE_ALWAYS or
// TRUNCATE_EXISTING empty the file only after that check.
constexpr DWORD FILE_FLAG_REGULAR_FILE_ONLY = 0x00400000;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
// A move to another device copies the file and deletes the original (without it the move
// fails with ERROR_NOT_SAME_DEVICE).
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
// The move is registered in HKLM "SYSTEM\CurrentControlSet\Control\Session Manager"
// "PendingFileRenameOperations" (REG_MULTI_SZ pairs: "\??\<from>", then "" to delete or
// "\??\<to>", with "!" before it for a replacing move) and done at the next restart.
constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x4;

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
using PLARGE_INTEGER = LARGE_INTEGER*;
static_assert(sizeof(LARGE_INTEGER) == 8);

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
static_assert(sizeof(WIN32_FIND_DATAW) == 592);

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;
static_assert(sizeof(WIN32_FIND_DATAA) == 320);

struct OVERLAPPED;

extern "C" {
// Share modes hold between all handles, those of other processes too (through open-file locks);
// a conflicting open fails with ERROR_SHARING_VIOLATION before it empties or changes the file.
// An open that neither reads nor writes takes part in no share check. CloseHandle
// (platform/win32/handle.h) closes a file.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE template_file);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD to_read, LPDWORD read, OVERLAPPED* overlapped);
// A write that fails part-way (a full disk, the file-size limit) reports the bytes it did write.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD to_write, LPDWORD written, OVERLAPPED* overlapped);
DWORD GetFileSize(HANDLE file, LPDWORD size_high);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER new_position, DWORD method);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* last_access, FILETIME* last_write);
// Null times stay as they are; the creation time is not kept here.
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* last_access, const FILETIME* last_write);
// -1, 0 or 1 as the first time is earlier than, equal to or later than the second.
LONG CompareFileTime(const FILETIME* first, const FILETIME* second);
BOOL DeleteFileW(LPCWSTR name);
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL fail_if_exists);
BOOL CreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryW(LPCWSTR name);
DWORD GetFileAttributesW(LPCWSTR name);
// FILE_ATTRIBUTE_READONLY takes the write rights away, any other value (NORMAL) gives them
// back; the other attributes are not kept here.
BOOL SetFileAttributesW(LPCWSTR name, DWORD attributes);
// The pattern's last part may hold '*' and '?' (matched without regard to case).
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);
// "c:\Temp\" (created on demand); the answer is its length, or the size needed.
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
// With `unique` 0 creates a new empty file "<path>\<prefix up to 3><hex>.tmp" and answers its number.
UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR name);
// The process's current directory, "c:\" until it is set: a drive path, so it lies below the
// state directory. The answer is its length, or the size needed with the terminator.
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
// Only an existing directory given as a drive path becomes the current directory.
BOOL SetCurrentDirectoryW(LPCWSTR path);
// Names are never shortened here: an existing path answers itself (the buffer may be the path).
DWORD GetShortPathNameW(LPCWSTR long_path, LPWSTR short_path, DWORD size);

// The ANSI forms: names pass through the ANSI code page; answers count bytes.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE template_file);
BOOL DeleteFileA(LPCSTR name);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES security);
DWORD GetFileAttributesA(LPCSTR name);
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
DWORD GetTempPathA(DWORD size, LPSTR buffer);
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR name);
DWORD GetShortPathNameA(LPCSTR long_path, LPSTR short_path, DWORD size);
}

namespace win32 {

// The POSIX descriptor behind a file handle, or -1.
int file_descriptor(HANDLE file);

}  // namespace win32
