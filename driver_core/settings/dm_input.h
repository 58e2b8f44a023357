// A caller's DEVMODE brought into a full DevmodeBuffer image, reading only the bytes its header claims.
#pragma once

#include "platform/win32/types.h"

struct DevmodeInputShape {
    WORD size;           // dmSize as given
    WORD extra;          // dmDriverExtra as given
    DWORD private_bytes; // bytes of the private part taken (from offset dmSize)
};

// Copies the public part and the private part (which follows at dmSize) into copy, a
// 5552-byte buffer; false for a null DEVMODE.
bool dm_NormalizeInput(const void* devmode, BYTE* copy, DevmodeInputShape* shape);
