// ShellExecuteW: a program started through CreateProcessW, anything else opened by nobody and
// answered as a test set; each call recorded.
#include "platform/ui/shell.h"

#include <mutex>

#include "platform/win32/handle.h"
#include "platform/win32/last_error.h"
#include "platform/win32/process.h"
#include "platform/win32/wide_string.h"

namespace {

// Decides for each ShellExecuteW call whether it starts a program, and keeps a record of the call
// for tests. The call's texts are copied first; an empty file fails at once, a program goes to
// CreateProcessW, and anything else takes the answer last set by shell_execute_answer. The calls
// and that answer share one mutex, and shell_calls_take hands over the list and empties it.
struct ShellRecord {
    std::mutex lock;
    std::vector<ui::ShellCall> calls;
    INT_PTR answer = kShellExecuteDone;
};

ShellRecord& record()
{
    // Never deleted, so the record stays usable while other static objects are destroyed at exit.
    static auto* r = new ShellRecord;
    return *r;
}

std::u16string text_of(LPCWSTR text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}

// The default verb or "open" on a name ending in ".exe".
bool starts_program(const ui::ShellCall& call)
{
    static const std::u16string kSuffix = u".exe";
    const std::u16string& file = call.file;
    // The name must be longer than the suffix, so ".exe" alone is no program and the subtraction
    // in substr cannot wrap.
    return (call.verb.empty() || win32::wide_compare_nocase(call.verb, u"open") == 0) &&
           file.size() > kSuffix.size() &&
           win32::wide_compare_nocase(file.substr(file.size() - kSuffix.size()), kSuffix) == 0;
}

// The program with its parameters, the program quoted so that blanks in its path stay its own.
INT_PTR start_program(const ui::ShellCall& call)
{
    std::u16string command = u"\"" + call.file + u"\"";
    if (!call.parameters.empty())
        command += u" " + call.parameters;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.wShowWindow = static_cast<WORD>(call.show);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(call.file.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        call.directory.empty() ? nullptr : call.directory.c_str(), &startup, &info)) {
        // Read at once, before another call can replace it. Errors other than the two named here
        // are answered as SE_ERR_FNF.
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED)
            return SE_ERR_ACCESSDENIED;
        return error == ERROR_DIRECTORY ? SE_ERR_PNF : SE_ERR_FNF;
    }
    // Closing the handles does not end the process; it only gives up this side's hold on it.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return kShellExecuteDone;
}

}  // namespace

extern "C" HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                   int show)
{
    ui::ShellCall call{owner, text_of(verb), text_of(file), text_of(parameters), text_of(directory), show};
    // 0 means not decided yet: the branches below set 2, 3, 5 or 42, so only a file that is no
    // program still has 0 when the set answer is filled in.
    INT_PTR answer = 0;
    if (call.file.empty()) {
        answer = SE_ERR_FNF;
    } else if (starts_program(call)) {
        answer = start_program(call);
        call.started = answer > 32;
    }
    ShellRecord& r = record();
    // Taken only now, so that no process is started while the lock is held.
    std::lock_guard<std::mutex> guard(r.lock);
    if (answer == 0)
        answer = r.answer;
    r.calls.push_back(std::move(call));
    return reinterpret_cast<HINSTANCE>(answer);
}

namespace ui {

std::vector<ShellCall> shell_calls_take()
{
    ShellRecord& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    std::vector<ShellCall> out;
    out.swap(r.calls);
    return out;
}

void shell_execute_answer(INT_PTR answer)
{
    ShellRecord& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    r.answer = answer;
}

}  // namespace ui
