// The common property-sheet host's side of the sheets it shows for a driver: the function a
// driver calls back through to add pages and report its result.
#pragma once

#include "platform/win32/types.h"

// pfnComPropSheet of the host, called with the host's handle.
using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE host, UINT function, LPARAM first, LPARAM second);

constexpr UINT CPSFUNC_ADD_HPROPSHEETPAGE = 0;  // first: the page handle; answers the host's handle
constexpr UINT CPSFUNC_SET_RESULT = 9;          // first: the host's handle of a page; second: the result
