// The global atom table: names (up to 255 characters, compared ignoring case) kept under
// 16-bit atoms from 0xC000, counted per add. Integer atoms (MAKEINTATOM, below 0xC000) stand
// for themselves. The table is the process's own.
#pragma once

#include "platform/win32/types.h"

using ATOM = WORD;

#define MAKEINTATOM(i) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))

extern "C" {
// 0 with ERROR_INVALID_PARAMETER for an empty or too long name, or a table that is full.
ATOM GlobalAddAtomW(LPCWSTR name);
ATOM GlobalFindAtomW(LPCWSTR name);
// Copies at most size - 1 characters and terminates; 0 with ERROR_INVALID_HANDLE for an
// atom the table does not hold.
UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size);
// Answers 0 when the count reached nothing (or for an integer atom), else the atom.
ATOM GlobalDeleteAtom(ATOM atom);
}
