// Private heaps: every block of a heap goes when the heap is destroyed.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD HEAP_NO_SERIALIZE = 0x1;
constexpr DWORD HEAP_GROWABLE = 0x2;
constexpr DWORD HEAP_ZERO_MEMORY = 0x8;

extern "C" {
HANDLE HeapCreate(DWORD options, SIZE_T initial_size, SIZE_T maximum_size);
BOOL HeapDestroy(HANDLE heap);
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
// A grown block keeps its contents; HEAP_ZERO_MEMORY zeroes the new part.
LPVOID HeapReAlloc(HANDLE heap, DWORD flags, LPVOID block, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID block);
SIZE_T HeapSize(HANDLE heap, DWORD flags, LPCVOID block);
HANDLE GetProcessHeap(void);
}
