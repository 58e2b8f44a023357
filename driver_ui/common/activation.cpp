// The module's activation context, from the manifest resource of the module.
#include "driver_ui/common/activation.h"

#include "driver_core/base/runtime_module.h"
#include "platform/win32/activation_context.h"
#include "platform/win32/resource.h"

namespace {

constexpr WORD kManifestResource = 2;  // the manifest of an isolation-aware module

}  // namespace

ModuleActivation::ModuleActivation()
{
    ACTCTXW request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = GetModuleHandleOfDriver();
    request.lpResourceName = MAKEINTRESOURCEW(kManifestResource);
    context_ = CreateActCtxW(&request);
    // Without a context the work runs in the caller's, as it would with no manifest.
    if (context_ != INVALID_HANDLE_VALUE)
        active_ = ActivateActCtx(context_, &cookie_) != FALSE;
}

ModuleActivation::~ModuleActivation()
{
    if (active_)
        DeactivateActCtx(0, cookie_);
    if (context_ != INVALID_HANDLE_VALUE)
        ReleaseActCtx(context_);
}
