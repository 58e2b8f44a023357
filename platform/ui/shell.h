// ShellExecuteW: opening a document or a program as the shell would, here recorded for tests
// and opening nothing. The answer is above 32 for success; a test may set the answer of the
// calls to come (ui::shell_execute_answer), such as SE_ERR_NOASSOC.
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
};

// The calls since the last take, oldest first.
std::vector<ShellCall> shell_calls_take();
// What the calls answer from now on (kShellExecuteDone, or an SE_ERR_ code).
void shell_execute_answer(INT_PTR answer);

}  // namespace ui
