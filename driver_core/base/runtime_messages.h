// Resource texts and messages: custom paper names, the interface language, message boxes,
// positional message formatting and the package's shared folders.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

// String resources of the resource module read here.
constexpr UINT RT_STR_CUSTOM_PAPER_BASE = 16;
constexpr UINT RT_STR_UI_LANGUAGE_RENDERING = 17;
constexpr UINT RT_STR_UI_LANGUAGE = 5146;
constexpr UINT RT_STR_PACKAGE_FOLDER = 9374;
constexpr UINT RT_STR_FOLDER_KIND_1 = 9377;  // kinds 2 and 3 follow

// 1 and "<base><slot + 1>" (base: string 16 without trailing digits, else "Custom"); 0 for a
// null buffer. The buffer holds a base of 31 characters and the number.
int MakeCustomPaperName(int slot, WCHAR* buffer);
// 1 and the number of the interface-language string; 0 when it is missing or empty.
int GetUiLanguage(DWORD* language);
// 1 for Hebrew (1037) and Arabic (1025), else 0.
int IsRtlLanguage();
// MessageBoxW, reading right to left on right-to-left languages.
int ShowMessage(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style);

// Formats "%d", "%s" and their numbered forms "%1d".."%9s"; an upper-case letter takes its
// argument without writing it; "%%" writes '%'. Arguments are passed in the order of their
// numbers, one per conversion, each a string pointer or a 32-bit integer. A capacity of 0 is
// unbounded; otherwise a piece that would not fit is left out whole. Always terminated;
// answers the length written.
int FormatMessageArgs(WCHAR* out, int capacity, LPCWSTR format, va_list args);
int FormatMessageArgsV(WCHAR* out, int capacity, LPCWSTR format, ...);
// String `id` of the resources formatted whole with the arguments, into a new text of
// `capacity` characters from `allocate`: 1 when the string loads (at most `capacity`
// characters) and the text has at most capacity - 2 characters, so that one that may have
// been cut counts as a failure; else 0 and no text.
int FormatResourceText(HINSTANCE resources, UINT id, int capacity, va_list args, void* (*allocate)(std::size_t),
                       WCHAR** out);

// 1 and the shared documents folder (or "C:") with the package folder and, for kinds 1 to 3,
// its sub-folder; 0 for another kind, a null buffer, a missing string or a path that does
// not fit.
int GetSpecialFolderPath(int kind, WCHAR* buffer, int capacity);
