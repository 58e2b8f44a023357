// ShellExecuteW: programs started through CreateProcessW, every call recorded.
#include "platform/ui/shell_execute.h"

#include <mutex>

#include "platform/win32/handle.h"
#include "platform/win32/last_error.h"
#include "platform/win32/process.h"
#include "platform/win32/wide_string.h"

namespace {

struct Executions {
    std::mutex lock;
    std::vector<ui::ShellExecution> done;
};

Executions& executions()
{
    static Executions* e = new Executions;
    return *e;
}

std::u16string text_of(LPCWSTR text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}

bool is_program(const std::u16string& file)
{
    static const std::u16string kSuffix = u".exe";
    return file.size() > kSuffix.size() &&
           win32::wide_compare_nocase(file.substr(file.size() - kSuffix.size()), kSuffix) == 0;
}

// The program with its parameters, the program quoted so that blanks in its path stay its own.
INT_PTR start_program(const ui::ShellExecution& call)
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
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED)
            return SE_ERR_ACCESSDENIED;
        return error == ERROR_DIRECTORY ? SE_ERR_PNF : SE_ERR_FNF;
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return kShellExecuteDone;
}

}  // namespace

extern "C" HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                   int show)
{
    ui::ShellExecution call;
    call.owner = owner;
    call.verb = text_of(verb);
    call.file = text_of(file);
    call.parameters = text_of(parameters);
    call.directory = text_of(directory);
    call.show = show;
    if (call.file.empty()) {
        call.answer = SE_ERR_FNF;
    } else if ((call.verb.empty() || win32::wide_compare_nocase(call.verb, u"open") == 0) && is_program(call.file)) {
        call.answer = start_program(call);
        call.started = call.answer > 32;
    } else {
        call.answer = kShellExecuteDone;
    }
    {
        std::lock_guard<std::mutex> guard(executions().lock);
        executions().done.push_back(call);
    }
    return reinterpret_cast<HINSTANCE>(call.answer);
}

namespace ui {

std::vector<ShellExecution> shell_executions_take()
{
    std::lock_guard<std::mutex> guard(executions().lock);
    std::vector<ShellExecution> taken;
    taken.swap(executions().done);
    return taken;
}

}  // namespace ui
