// The shell's ShellExecuteW: a program named by the file is started through CreateProcessW;
// a document, folder or address is only recorded, since no shell opens it here. Every call is
// recorded for tests.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/message_box.h"  // HWND
#include "platform/win32/module.h"       // HINSTANCE

// Answers of ShellExecuteW at or below 32: the call failed.
constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_PNF = 3;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
// The answer of a call that did what it was asked.
constexpr INT_PTR kShellExecuteDone = 42;

extern "C" {
// Verb null or "open" on a program (a name ending in ".exe") starts it with the parameters in
// `directory`; anything else is recorded and answered as done.
HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show);
}

namespace ui {

struct ShellExecution {
    HWND owner = nullptr;
    std::u16string verb;  // empty for the default verb
    std::u16string file;
    std::u16string parameters;
    std::u16string directory;
    int show = 0;
    bool started = false;  // a program was started
    INT_PTR answer = 0;
};

// The calls since the last take, oldest first.
std::vector<ShellExecution> shell_executions_take();

}  // namespace ui
