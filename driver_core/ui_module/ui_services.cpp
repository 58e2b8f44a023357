// Process attach of the user-interface module, the resource bracket and value records.
#include "driver_core/ui_module/ui_services.h"

#include "driver_core/base/runtime_locale.h"
#include "driver_core/base/runtime_locks.h"
#include "driver_core/base/runtime_module.h"
#include "driver_core/model/ddd_locale.h"
#include "driver_core/rules/rule_engine.h"
#include "driver_core/settings/dm_default_pass.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/win32/global_memory.h"

int DllInitialize(HINSTANCE module, DWORD reason)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (!rt_CreateLocks(RT_MODULE_USER_INTERFACE))
            return 0;
        SetModuleHandle(module);
        rt_InstallLocaleServices();
        // The default pass runs the setting rules, which see the user's stamps, from the first export on.
        rule_RegisterEngine();
        stamp_RegisterRuleServices();
        stamp_RegisterNameSource();
        return 1;
    }
    if (reason == DLL_PROCESS_DETACH) {
        dm_SetRuleEngine(nullptr);
        rule_SetStampServices(nullptr);
        dm_SetStampNameSource(nullptr);
        rt_DeleteLocks();
    }
    return 1;
}

ResourceBracket::ResourceBracket()
{
    LoadResourceModule();
}

ResourceBracket::~ResourceBracket()
{
    ReleaseResourceModule();
}

int FreeValueRecord(void* block)
{
    if (block == nullptr)
        return 0;
    GlobalFree(block);
    return 1;
}
