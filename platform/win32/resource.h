// Resources of a module: LoadStringW and the FindResource family over the module's container.
#pragma once

#include "platform/win32/global_memory.h"
#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct HRSRC__;
using HRSRC = HRSRC__*;

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

inline LPCWSTR const RT_STRING = MAKEINTRESOURCEW(6);
inline LPCWSTR const RT_RCDATA = MAKEINTRESOURCEW(10);

extern "C" {
// Copies at most `capacity` - 1 characters and terminates; the answer is the number copied,
// 0 for a missing or empty string. A capacity of 0 stores a read-only pointer to the
// string (not terminated) in `buffer` and answers its length.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int capacity);
// Resources are named and typed by number only (MAKEINTRESOURCEW). FindResourceW, and
// FindResourceExW with language 0, take the resource in any language (a neutral one first);
// another language finds only a resource of exactly that language. A string is one resource
// a string id (RT_STRING named by the id), its data the UTF-16 text without a terminator, so
// a string of one language is FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id), language).
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL loaded);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL loaded);
}
