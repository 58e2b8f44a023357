// A caller's DEVMODE brought into a full DevmodeBuffer image, reading only the bytes its header claims.
#pragma once

#include "platform/win32/types.h"

// The private part's fixed place: right after the 220-byte standard wide DEVMODE.
constexpr DWORD kPrivateDevmodeOffset = 220;

struct DevmodeInputShape {
    WORD size;           // dmSize as given
    WORD extra;          // dmDriverExtra as given
    DWORD private_bytes; // bytes taken from the private part's fixed place on
};

// Copies the public part (at most dmSize bytes) and what the caller holds from the private
// part's fixed place on (up to dmSize + dmDriverExtra bytes) into copy, a 5552-byte buffer;
// false for a null DEVMODE.
bool dm_NormalizeInput(const void* devmode, BYTE* copy, DevmodeInputShape* shape);
