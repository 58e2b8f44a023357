// File and text utilities.
#include "driver_core/base/runtime_utils.h"

#include "platform/win32/clock.h"
#include "platform/win32/file_io.h"
#include "platform/win32/global_memory.h"

// Stateless helpers that parse numbers, query files by path and handle bounded text. A null source
// text counts as empty, and WcsnCat relies on WcsnLen to find where the buffer's present text
// ends. The two parsers differ in strictness: ParseDecOrHex takes a text whole or not at all and
// leaves the output untouched on failure, while WideToInt stops quietly at the first character
// that is not a digit.
int ParseDecOrHex(LPCWSTR text, DWORD* value)
{
    if (text == nullptr || value == nullptr || text[0] == 0)
        return 0;
    DWORD result = 0;
    if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        // A bare "0x" has no digits; without this test the loop would not run and the text would
        // pass as 0.
        if (text[2] == 0)
            return 0;
        for (const WCHAR* p = text + 2; *p != 0; ++p) {
            int digit;
            if (*p >= u'0' && *p <= u'9')
                digit = *p - u'0';
            else if (*p >= u'a' && *p <= u'f')
                digit = *p - u'a' + 10;
            else if (*p >= u'A' && *p <= u'F')
                digit = *p - u'A' + 10;
            else
                return 0;
            // Unsigned arithmetic keeps the low 32 bits, so "0x1FFFFFFFF" gives 0xFFFFFFFF instead
            // of failing.
            result = result * 16 + static_cast<DWORD>(digit);
        }
    } else {
        for (const WCHAR* p = text; *p != 0; ++p) {
            if (*p < u'0' || *p > u'9')
                return 0;
            result = result * 10 + static_cast<DWORD>(*p - u'0');
        }
    }
    *value = result;
    return 1;
}

SIZE_T GetGlobalSize(const void* block)
{
    return block != nullptr ? GlobalSize(const_cast<void*>(block)) : 0;
}

DWORD GetFileSizeByName(LPCWSTR path)
{
    // Sharing for both reading and writing lets a file be measured while another handle has it
    // open for writing.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    const DWORD size = GetFileSize(file, nullptr);
    CloseHandle(file);
    return size == INVALID_FILE_SIZE ? 0 : size;
}

int IsFileOlderThan(LPCWSTR path, DWORD seconds)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path, &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(find);
    FILETIME now_time;
    GetSystemTimeAsFileTime(&now_time);
    // A FILETIME counts units of 100 ns, 10,000,000 to the second, so an age of 60 seconds is
    // 600,000,000 units.
    const ULONGLONG now = (static_cast<ULONGLONG>(now_time.dwHighDateTime) << 32) | now_time.dwLowDateTime;
    const ULONGLONG written =
        (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // The order test comes first because the unsigned difference would wrap to a huge age for a
    // time in the future.
    return now > written && now - written >= static_cast<ULONGLONG>(seconds) * 10000000ULL ? 1 : 0;
}

int WcsnLen(LPCWSTR text, int maximum)
{
    int n = 0;
    if (text != nullptr)
        while (n < maximum && text[n] != 0)
            ++n;
    return n;
}

int StrnLen(const char* text, int maximum)
{
    int n = 0;
    if (text != nullptr)
        while (n < maximum && text[n] != 0)
            ++n;
    return n;
}

void WcsnCat(WCHAR* buffer, int capacity, LPCWSTR text)
{
    if (buffer == nullptr || capacity <= 0)
        return;
    int end = WcsnLen(buffer, capacity);
    // No terminator lies within the capacity, so the last character is given up for one and
    // nothing is appended.
    if (end == capacity) {
        buffer[capacity - 1] = 0;
        return;
    }
    // One place stays reserved for the terminator: with capacity 8 and "abcde" present, two
    // characters go to 5 and 6 and the terminator to 7.
    if (text != nullptr)
        for (; end < capacity - 1 && *text != 0; ++end, ++text)
            buffer[end] = *text;
    buffer[end] = 0;
}

void FreeIfSet(void* block)
{
    if (block != nullptr)
        GlobalFree(block);
}

int WideToInt(LPCWSTR text)
{
    if (text == nullptr)
        return 0;
    while (*text == u' ' || *text == u'\t')
        ++text;
    const bool negative = *text == u'-';
    if (*text == u'-' || *text == u'+')
        ++text;
    long long value = 0;
    // Stopping once the value reaches 2^31 keeps a long run of digits from overflowing the 64-bit
    // sum. "-2147483648" still passes whole, since 214748364 is below the bound when its last
    // digit is added.
    for (; *text >= u'0' && *text <= u'9' && value < 0x80000000LL; ++text)
        value = value * 10 + (*text - u'0');
    return static_cast<int>(negative ? -value : value);
}

BOOL DeleteFileByName(LPCWSTR path)
{
    return DeleteFileW(path);
}

int UnsignedAtLeast(DWORD value, DWORD minimum)
{
    return value >= minimum ? 1 : 0;
}
