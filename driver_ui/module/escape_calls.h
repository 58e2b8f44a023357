// The private escapes as the user-interface module sends them: ExtEscape on the printer DC,
// an answer of 0 or less being a failure.
#pragma once

#include "driver_core/base/private_escape.h"
#include "platform/gdi/printer/printing.h"

inline int SendPrivateEscape(HDC dc, int code, const void* in, DWORD in_size, void* out = nullptr, DWORD out_size = 0)
{
    return ExtEscape(dc, code, static_cast<int>(in_size), static_cast<LPCSTR>(in), static_cast<int>(out_size),
                     static_cast<LPSTR>(out));
}

inline bool EscapeDone(int answer) { return answer > 0; }

// The DC's whole DevmodeBuffer as the rendering module holds it.
inline bool GetDcDevmode(HDC dc, BYTE* devmode)
{
    return EscapeDone(SendPrivateEscape(dc, PRVESC_GET_DEVMODE, nullptr, 0, devmode, kPrvDevmodeBytes));
}
