// The trace file and its writers: one line per write, each with the time and the process and
// thread ids in front.
#include <cstdarg>
#include <cstring>
#include <string>

#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/trace.h"
#include "driver_core/base/trace_state.h"
#include "platform/win32/clock.h"
#include "platform/win32/code_page.h"
#include "platform/win32/file_io.h"
#include "platform/win32/last_error.h"
#include "platform/win32/system_info.h"
#include "platform/win32/thread.h"
#include "platform/win32/wsprintf.h"

namespace {

// Appends trace lines to a text file, or sends them to the debugger when LOG_TO_DEBUGGER is set.
// log_Print, log_TraceIn and log_TraceOut build a text and pass it to log_WriteLine, which uses
// the handle already open in TraceState or opens and closes the file around one line. The path is
// built before the first open and then kept. These functions call one another with the lock held,
// so it has to be recursive.
constexpr std::size_t kMaxLineChars = 514;  // a line must be shorter
constexpr int kMaxLineBytes = 513;          // ANSI bytes with the terminator
constexpr int kPrintBufferChars = 524;
constexpr char16_t kDefaultTraceDirectory[] = u"c:\\DEBUG_LOG\\WIN2000";

std::u16string g_trace_directory = kDefaultTraceDirectory;

// "%m-%d-%Y %H:%M:%S P[%08x] T[%08x] ": 44 characters.
std::u16string line_prefix()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR text[64];
    wsprintfW(text, u"%02d-%02d-%04d %02d:%02d:%02d P[%08x] T[%08x] ", now.wMonth, now.wDay, now.wYear, now.wHour,
              now.wMinute, now.wSecond, GetCurrentProcessId(), GetCurrentThreadId());
    return text;
}

std::u16string format(LPCWSTR fmt, va_list args)
{
    return win32::format_wide(fmt, args);
}

}  // namespace

// Null or empty selects the default. A path already built by log_MakeTracePath is left alone, so a
// later change takes effect only once log_Reset has cleared that path.
void log_SetTraceDirectory(LPCWSTR directory)
{
    TraceState& s = trace_state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    g_trace_directory = directory != nullptr && directory[0] != 0 ? directory : kDefaultTraceDirectory;
    // The file names begin with a backslash, so trailing ones are dropped here; a bare drive root
    // keeps its three characters.
    while (g_trace_directory.size() > 3 && g_trace_directory.back() == u'\\')
        g_trace_directory.pop_back();
}

LPCWSTR log_TraceFileName()
{
    return rt_GetModuleKind() == RT_MODULE_RENDERING ? u"\\DDI_UM_TRACE_LOG.txt" : u"\\DDI_PRNUI_TRACE_LOG.txt";
}

// CreateDirectoryW makes one level only, so the parent has to exist, which is why
// log_MakeTracePath works from the top down.
int log_EnsureDirectory(LPCWSTR path)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path, &data);
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        // A link planted in place of the directory could send a privileged writer anywhere.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return 0;
        return 1;
    }
    return CreateDirectoryW(path, nullptr) ? 1 : 0;
}

int log_MakeTracePath(LPCWSTR file_name)
{
    TraceState& s = trace_state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // A stored path wins over file_name, even a null one.
    if (s.path[0] != 0)
        return 1;
    if (file_name == nullptr)
        return 0;
    // Every level below the drive is created and checked in turn.
    const std::u16string& dir = g_trace_directory;
    // The search starts at index 3, past "c:\". The default directory gives "c:\DEBUG_LOG" (at =
    // 12); then at is npos, substr yields the whole path, and that is checked before the loop
    // ends.
    for (std::size_t at = dir.find(u'\\', 3); ; at = dir.find(u'\\', at + 1)) {
        const std::u16string level = dir.substr(0, at);
        if (level.size() > 3 && !log_EnsureDirectory(level.c_str()))
            return 0;
        if (at == std::u16string::npos)
            break;
    }
    const std::u16string path = dir + file_name;
    if (path.size() >= MAX_PATH)
        return 0;
    std::memcpy(s.path, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return 1;
}

HANDLE log_OpenTraceFile(LPCWSTR path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    // INVALID_SET_FILE_POINTER can also be the low half of a real position, so the last error
    // decides.
    if (SetFilePointer(file, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// The first call opens the file and later ones only raise nesting, so each needs its own release.
// With tracing off or debugger output it returns 1 without opening anything, so 1 does not promise
// a handle.
int log_AcquireTraceFile()
{
    TraceState& s = trace_state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (!log_IsEnabled() || (s.flags & LOG_TO_DEBUGGER) != 0)
        return 1;
    if (!log_MakeTracePath(log_TraceFileName()))
        return 0;
    if (s.file != nullptr) {
        ++s.nesting;
        return 1;
    }
    s.file = log_OpenTraceFile(s.path);
    return s.file != INVALID_HANDLE_VALUE ? 1 : 0;
}

int log_ReleaseTraceFile()
{
    TraceState& s = trace_state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (s.file == nullptr)
        return 1;
    // After two acquires nesting is 1: the first release lowers it to 0, the second closes the
    // handle.
    if (s.nesting > 0) {
        --s.nesting;
        return 1;
    }
    if (s.file == INVALID_HANDLE_VALUE)
        return 0;  // a failed open stays recorded: the file is not tried again
    CloseHandle(s.file);
    s.file = nullptr;
    return 1;
}

int log_WriteLine(LPCWSTR line)
{
    if (line == nullptr)
        return 0;
    const std::u16string text(line);
    if (text.size() >= kMaxLineChars)
        return 0;
    TraceState& s = trace_state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if ((s.flags & LOG_TO_DEBUGGER) != 0) {
        OutputDebugStringW((text + u"\r\n").c_str());
        return 1;
    }
    char bytes[kMaxLineBytes + 2];
    // The length -1 makes n count the terminator, which the '\r' then replaces: "abc" gives n = 4,
    // the line end goes to bytes[3] and bytes[4], and 5 bytes are written. The two spare bytes
    // cover n = 513. A text that does not fit gives 0, and nothing is written.
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, bytes, kMaxLineBytes, nullptr, nullptr);
    if (n <= 0)
        return 0;
    bytes[n - 1] = '\r';
    bytes[n] = '\n';
    // A failed open leaves INVALID_HANDLE_VALUE here, not null, so later lines skip the acquire
    // and fail in WriteFile.
    const bool lone = s.file == nullptr;
    if (lone && !log_AcquireTraceFile())
        return 0;
    DWORD written = 0;
    const BOOL ok = WriteFile(s.file, bytes, static_cast<DWORD>(n + 1), &written, nullptr);
    if (lone)
        log_ReleaseTraceFile();
    return ok ? 1 : 0;
}

int log_Print(LPCWSTR fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::u16string text = format(fmt, args);
    va_end(args);
    // The length is tested before the enabled check, so an overlong text returns 0 even with
    // tracing off.
    if (text.size() >= kMaxLineChars || text.size() >= kPrintBufferChars)
        return 0;
    if (!log_IsEnabled())
        return 1;
    return log_WriteLine(text.c_str());
}

int log_TraceIn(LPCWSTR function_name)
{
    if (!log_IsEnabled() || (log_GetFlags() & LOG_ENTRY_EXIT) == 0)
        return 1;
    if (function_name == nullptr)
        return 0;
    const std::u16string prefix = line_prefix();
    const std::u16string name(function_name);
    if (name.size() + 5 + prefix.size() > kMaxLineBytes)
        return 0;
    return log_WriteLine((prefix + u"IN <<" + name).c_str());
}

int log_TraceOut(LPCWSTR fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::u16string text = format(fmt, args);
    va_end(args);
    if (text.size() >= kMaxLineChars)
        return 0;
    const std::u16string prefix = line_prefix();
    if (text.size() + 5 + prefix.size() > kMaxLineBytes)
        return 0;
    if (!log_IsEnabled() || (log_GetFlags() & LOG_ENTRY_EXIT) == 0)
        return 1;
    // The extra line end leaves an empty line after each exit.
    return log_WriteLine((prefix + u"OUT>>" + text + u"\r\n").c_str());
}

void log_Reset()
{
    TraceState& s = trace_state();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    // Clearing a recorded failed open as well lets the file be tried again.
    if (s.file != nullptr && s.file != INVALID_HANDLE_VALUE)
        CloseHandle(s.file);
    s.file = nullptr;
    s.nesting = 0;
    s.path[0] = 0;
    s.flags = 0;
    s.loaded = false;
    s.items = LogItemList{};
    g_trace_directory = kDefaultTraceDirectory;
}
