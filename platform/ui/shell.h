// ShellExecuteW: opening a document or a program as the shell would. The default verb or
// "open" on a program (a name ending in ".exe") starts it through CreateProcessW with the
// parameters in `directory`, answering SE_ERR_FNF, SE_ERR_PNF or SE_ERR_ACCESSDENIED when it
// cannot; anything else opens nothing and answers what a test set for the calls to come
// (ui::shell_execute_answer: kShellExecuteDone, or an SE_ERR_ code such as SE_ERR_NOASSOC). An
// empty file answers SE_ERR_FNF. The answer is above 32 for success; every call is recorded.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/window.h"

constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_PNF = 3;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_OOM = 8;
constexpr INT_PTR SE_ERR_SHARE = 26;
constexpr INT_PTR SE_ERR_ASSOCINCOMPLETE = 27;
constexpr INT_PTR SE_ERR_NOASSOC = 31;
// What a successful call answers here.
constexpr INT_PTR kShellExecuteDone = 42;

extern "C" {
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show);
}

namespace ui {

struct ShellCall {
    HWND owner = nullptr;
    std::u16string verb;  // empty: the default verb
    std::u16string file;
    std::u16string parameters;
    std::u16string directory;
    int show = 0;
    bool started = false;  // a program was started
};

// The calls since the last take, oldest first.
std::vector<ShellCall> shell_calls_take();
// What the calls answer from now on (kShellExecuteDone, or an SE_ERR_ code).
void shell_execute_answer(INT_PTR answer);

}  // namespace ui
