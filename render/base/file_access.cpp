// The job composition's file wrappers over the platform's files.
#include "render/base/file_access.h"

// Thin wrappers that open, read, write, position and close a file through Win32 handles, with
// 32-bit counts and positions. Reads and writes work at the handle's file pointer, which the two
// seek functions move, so the order of calls on one handle matters. Without FILE_OPEN_CREATE a
// missing file is still created, even for reading only, while an existing one keeps its content.
HANDLE file_Open(const WCHAR* path, DWORD flags)
{
    if (!path || !path[0])
        return INVALID_HANDLE_VALUE;
    const DWORD access = (flags & FILE_OPEN_READ_ONLY) ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const DWORD disposition = (flags & FILE_OPEN_CREATE) ? CREATE_ALWAYS : OPEN_ALWAYS;
    return CreateFileW(path, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

BOOL file_Close(HANDLE file)
{
    if (file == INVALID_HANDLE_VALUE || !file)
        return FALSE;
    return CloseHandle(file);
}

BOOL file_Read(HANDLE file, void* buffer, DWORD length, DWORD* out_count)
{
    DWORD done = 0;
    // A zero length short-circuits to success, leaving done at 0.
    const BOOL ok = length == 0 || ReadFile(file, buffer, length, &done, nullptr);
    if (out_count)
        *out_count = ok ? done : 0;
    return ok;
}

BOOL file_Write(HANDLE file, const void* bytes, DWORD length, DWORD* out_count)
{
    DWORD done = 0;
    const BOOL ok = length == 0 || WriteFile(file, bytes, length, &done, nullptr);
    if (out_count)
        *out_count = done;
    return ok;
}

DWORD file_SeekSet(HANDLE file, DWORD offset)
{
    LARGE_INTEGER to;
    to.QuadPart = offset;
    LARGE_INTEGER at;
    // 0xFFFFFFFF is the failure value, so the highest position that can be reported is 0xFFFFFFFE.
    if (!SetFilePointerEx(file, to, &at, FILE_BEGIN) || at.QuadPart > 0xFFFFFFFE)
        return INVALID_SET_FILE_POINTER;
    return static_cast<DWORD>(at.QuadPart);
}

DWORD file_SeekEnd(HANDLE file)
{
    LARGE_INTEGER to;
    to.QuadPart = 0;
    LARGE_INTEGER at;
    // The same limit holds here: the end of a larger file is answered as a failure, though the
    // pointer has moved there.
    if (!SetFilePointerEx(file, to, &at, FILE_END) || at.QuadPart > 0xFFFFFFFE)
        return INVALID_SET_FILE_POINTER;
    return static_cast<DWORD>(at.QuadPart);
}
