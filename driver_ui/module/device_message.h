// Messages the driver hands the spooler, formatted into the caller's buffer.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

// Copies the format, expanding %s (a wide text; none is a blank), %d, %u, %x and %X (a 32-bit
// number), %c (one character) and %! (the resource string of that number, up to 256
// characters); any other character after '%' stands for itself. The output stops one
// character before the end of the buffer and is always terminated. With `needed` the
// characters the whole text takes, with its terminator, are counted; without it, formatting
// stops when the buffer is full. Answers the characters written.
int FormatDeviceMessage(HINSTANCE resources, WCHAR* buffer, DWORD capacity, DWORD* needed, LPCWSTR format, ...);
