// Top-level and child windows as far as the driver asks about them: existence, parent, instance.
#pragma once

#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

constexpr int GWLP_HINSTANCE = -6;

BOOL IsWindow(HWND window);
HWND GetParent(HWND window);
LONG_PTR GetWindowLongPtrW(HWND window, int index);

namespace win32 {

// Windows exist only when something makes them (the property sheets, tests); there is no screen.
HWND window_create(HWND parent, HINSTANCE instance);
void window_destroy(HWND window);  // its children go with it

}  // namespace win32
