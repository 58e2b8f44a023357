// Activation contexts that are accepted and change nothing.
#include "platform/win32/activation_context.h"

#include <atomic>

#include "platform/win32/last_error.h"

namespace {

// One context stands for every manifest: there is nothing in one to tell them apart.
HANDLE const kContext = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0xAC7C0001));
std::atomic<ULONG_PTR> g_cookies{0x1000};

}  // namespace

extern "C" HANDLE CreateActCtxW(const ACTCTXW* context)
{
    if (context == nullptr || context->cbSize < offsetof(ACTCTXW, wProcessorArchitecture)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return kContext;
}

extern "C" void AddRefActCtx(HANDLE context) {}

extern "C" void ReleaseActCtx(HANDLE context) {}

extern "C" BOOL ActivateActCtx(HANDLE context, ULONG_PTR* cookie)
{
    if (cookie != nullptr)
        *cookie = g_cookies++;
    return TRUE;
}

extern "C" BOOL DeactivateActCtx(DWORD flags, ULONG_PTR cookie)
{
    return TRUE;
}

extern "C" BOOL GetCurrentActCtx(HANDLE* context)
{
    if (context == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *context = nullptr;  // the process's default context
    return TRUE;
}
