// ShellExecuteW: each call recorded, nothing opened, the answer a test set.
#include "platform/ui/shell.h"

#include <mutex>

namespace {

struct ShellRecord {
    std::mutex lock;
    std::vector<ui::ShellCall> calls;
    INT_PTR answer = kShellExecuteDone;
};

ShellRecord& record()
{
    static auto* r = new ShellRecord;
    return *r;
}

std::u16string text_of(LPCWSTR text)
{
    return text != nullptr ? std::u16string(text) : std::u16string();
}

}  // namespace

extern "C" HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                   int show)
{
    ShellRecord& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    r.calls.push_back({owner, text_of(verb), text_of(file), text_of(parameters), text_of(directory), show});
    return reinterpret_cast<HINSTANCE>(r.answer);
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
