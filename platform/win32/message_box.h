// MessageBoxW without a screen: every box is recorded and answered from a script tests set.
// When the window substitute (platform/ui) is loaded, it shows each box as a window.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

using HWND = void*;

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;
constexpr UINT MB_RIGHT = 0x00080000;
constexpr UINT MB_RTLREADING = 0x00100000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

extern "C" {
// Answers the next scripted answer, or else the box's default button; with a presenter, the
// box is handed to it with that scripted answer (0: none) and its answer is the box's.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style);
}

namespace win32 {

struct MessageBoxRecord {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT style;
};

// Answers for the next boxes, in order.
void message_box_script(const std::vector<int>& answers);
// The boxes shown since the last call, oldest first; clears the record.
std::vector<MessageBoxRecord> message_box_take();

// The button Enter presses in a box of this style.
int message_box_default_answer(UINT style);

// Installed by the window substitute when it is loaded (null: none), so that this layer never
// depends on the one above it.
using MessageBoxPresenter = int (*)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style, int scripted_answer);
void message_box_set_presenter(MessageBoxPresenter presenter);

}  // namespace win32
