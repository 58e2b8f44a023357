// Activation contexts: the side-by-side manifests a module runs its windows and loads in.
// There are no manifests here, so every context is accepted and changes nothing.
#pragma once

#include "platform/win32/module.h"
#include "platform/win32/types.h"

struct ACTCTXW {
    ULONG cbSize;
    DWORD dwFlags;
    LPCWSTR lpSource;
    USHORT wProcessorArchitecture;
    WORD wLangId;
    LPCWSTR lpAssemblyDirectory;
    LPCWSTR lpResourceName;
    LPCWSTR lpApplicationName;
    HMODULE hModule;
};
static_assert(sizeof(ACTCTXW) == 56);

constexpr DWORD ACTCTX_FLAG_RESOURCE_NAME_VALID = 0x008;
constexpr DWORD ACTCTX_FLAG_HMODULE_VALID = 0x080;

extern "C" {
// A context for any well-formed request (cbSize at least the record's first fields); a
// request without its record fails with ERROR_INVALID_PARAMETER and INVALID_HANDLE_VALUE.
HANDLE CreateActCtxW(const ACTCTXW* context);
void AddRefActCtx(HANDLE context);
void ReleaseActCtx(HANDLE context);
// Activation hands out a cookie that deactivation takes back; both always succeed.
BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie);
BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie);
BOOL GetCurrentActCtx(HANDLE* context);
}
