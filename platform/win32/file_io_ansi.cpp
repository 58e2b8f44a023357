// The ANSI file calls over the wide ones, and the folders' ANSI answers.
#include <cstring>
#include <string>

#include "platform/win32/ansi_text.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/system_info.h"

using win32::WideArgument;

namespace {

// Whether every present argument converted; sets the last error for one that did not.
bool converted(const WideArgument& a, const WideArgument& b = WideArgument(nullptr))
{
    if (a.ok() && b.ok())
        return true;
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
}

// A null pointer gives an empty string, since building a u16string from null is undefined.
std::u16string wide_text(const WCHAR* text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// A wide answer of a path call given back in ANSI: its length, or the size needed with the
// terminator when the buffer is too small.
DWORD answer_ansi(const std::u16string& wide, LPSTR buffer, DWORD size)
{
    const std::string ansi = win32::wide_to_ansi(wide);
    // The equal case counts as too small because the terminator needs a byte as well. For
    // "c:\Temp\" (8 bytes) a size of 8 writes nothing and answers 9, while a size of 9 writes the
    // text and answers 8.
    if (buffer == nullptr || size <= ansi.size())
        return static_cast<DWORD>(ansi.size() + 1);
    std::memmove(buffer, ansi.c_str(), ansi.size() + 1);
    return static_cast<DWORD>(ansi.size());
}

void find_data_to_ansi(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA* data)
{
    // Clears the reserved fields, which are not copied below, and the unused tails of both names,
    // so the caller's old bytes do not show through.
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = wide.dwFileAttributes;
    data->ftCreationTime = wide.ftCreationTime;
    data->ftLastAccessTime = wide.ftLastAccessTime;
    data->ftLastWriteTime = wide.ftLastWriteTime;
    data->nFileSizeHigh = wide.nFileSizeHigh;
    data->nFileSizeLow = wide.nFileSizeLow;
    // A name that fits MAX_PATH wide characters can take more bytes than that in a multi-byte code
    // page, so the copy is given the size of the field.
    win32::copy_ansi_cut(win32::wide_to_ansi(wide.cFileName), data->cFileName, MAX_PATH);
    win32::copy_ansi_cut(win32::wide_to_ansi(wide.cAlternateFileName), data->cAlternateFileName,
                         sizeof data->cAlternateFileName);
}

// Runs a wide folder call into a local buffer and converts the result. `size` counts bytes of the
// ANSI buffer, so it is compared with the converted text and never handed to the wide call.
UINT folder_ansi(UINT (*wide_call)(LPWSTR, UINT), LPSTR buffer, UINT size)
{
    WCHAR wide[MAX_PATH];
    const UINT length = wide_call(wide, MAX_PATH);
    // A length of MAX_PATH or more is the size needed, not a text length, so `wide` holds no
    // usable path then.
    if (length == 0 || length >= MAX_PATH)
        return 0;
    return answer_ansi(std::u16string(wide, length), buffer, size);
}

}  // namespace

extern "C" {

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE template_file)
{
    const WideArgument wide(name);
    if (!converted(wide))
        return INVALID_HANDLE_VALUE;
    return CreateFileW(wide.get(), access, share, security, disposition, flags, template_file);
}

BOOL DeleteFileA(LPCSTR name)
{
    const WideArgument wide(name);
    return converted(wide) ? DeleteFileW(wide.get()) : FALSE;
}

BOOL MoveFileA(LPCSTR from, LPCSTR to)
{
    // Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail with
    // ERROR_ALREADY_EXISTS.
    return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags)
{
    const WideArgument a(from), b(to);
    // A null `to` reaches the wide call as null, which a delayed move takes as a request to delete
    // `from`.
    return converted(a, b) ? MoveFileExW(a.get(), b.get(), flags) : FALSE;
}

BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES security)
{
    const WideArgument wide(name);
    return converted(wide) ? CreateDirectoryW(wide.get(), security) : FALSE;
}

DWORD GetFileAttributesA(LPCSTR name)
{
    const WideArgument wide(name);
    return converted(wide) ? GetFileAttributesW(wide.get()) : INVALID_FILE_ATTRIBUTES;
}

BOOL SetFileAttributesA(LPCSTR name, DWORD attributes)
{
    const WideArgument wide(name);
    return converted(wide) ? SetFileAttributesW(wide.get(), attributes) : FALSE;
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    const WideArgument wide(pattern);
    if (!converted(wide))
        return INVALID_HANDLE_VALUE;
    // Checked before the search starts, so that no find handle is opened that the caller would
    // never get to close.
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(wide.get(), &found);
    if (find != INVALID_HANDLE_VALUE)
        find_data_to_ansi(found, data);
    // The wide call's handle is returned as it is, so FindNextFileA and FindClose work on it
    // directly.
    return find;
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data)
{
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WIN32_FIND_DATAW found;
    // On failure, the end of the listing included, the caller's data stay untouched and the wide
    // call's last error stands.
    if (!FindNextFileW(find, &found))
        return FALSE;
    find_data_to_ansi(found, data);
    return TRUE;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer)
{
    WCHAR wide[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, wide);
    if (length == 0 || length >= MAX_PATH)
        return 0;
    return answer_ansi(std::u16string(wide, length), buffer, size);
}

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR name)
{
    const WideArgument wide_path(path), wide_prefix(prefix);
    if (!converted(wide_path, wide_prefix))
        return 0;
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WCHAR made[MAX_PATH];
    const UINT number = GetTempFileNameW(wide_path.get(), wide_prefix.get(), unique, made);
    if (number == 0)
        return 0;
    const std::string ansi = win32::wide_to_ansi(wide_text(made));
    // `name` comes without a size and is taken to hold MAX_PATH bytes, terminator included, so 259
    // bytes of text is the longest that fits.
    if (ansi.size() >= MAX_PATH) {
        // Only `unique` 0 creates a file, so only then is there one to remove; with a number
        // given, the name may belong to someone else's file. The delete comes before SetLastError
        // so that it cannot replace the error reported.
        if (unique == 0)
            DeleteFileW(made);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    std::memcpy(name, ansi.c_str(), ansi.size() + 1);
    return number;
}

DWORD GetShortPathNameA(LPCSTR long_path, LPSTR short_path, DWORD size)
{
    const WideArgument wide(long_path);
    if (!converted(wide))
        return 0;
    // A null path passes converted(), so it has to be refused here.
    if (wide.get() == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The first call asks for the size with the terminator, the second answers the length without
    // it. For "c:\Temp" that is 8 and then 7, and the resize drops the terminator so that
    // answer_ansi does not count it as text.
    const DWORD needed = GetShortPathNameW(wide.get(), nullptr, 0);
    if (needed == 0)
        return 0;
    std::u16string answer(needed, u'\0');
    const DWORD length = GetShortPathNameW(wide.get(), answer.data(), needed);
    answer.resize(length);
    // `short_path` may be the same buffer as `long_path`: the input was converted into separate
    // storage before anything is written here.
    return answer_ansi(answer, short_path, size);
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size)
{
    return folder_ansi(GetWindowsDirectoryW, buffer, size);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size)
{
    return folder_ansi(GetSystemDirectoryW, buffer, size);
}

}  // extern "C"
