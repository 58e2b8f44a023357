// The rendering module's own small services.
#include "render/base/module_helpers.h"

#include <cstring>

#include "driver_core/base/runtime_locale.h"
#include "driver_core/docmon/docmon.h"
#include "settings_items/item_types.h"

// Small, independent entry points that check their arguments and pass the work on or answer with a
// fixed code.
int rt_SetPaperRegion(WORD region)
{
    return SetLetterRegion(region);
}

void dm_CopyPrivateArea(void* destination, const void* source)
{
    // Copying an area onto itself is skipped, since memcpy must not be given overlapping ranges.
    if (!destination || !source || destination == source)
        return;
    // Both sides skip the first kDevmodeAreaSize bytes, so the destination keeps its own public
    // DEVMODE part.
    std::memcpy(static_cast<BYTE*>(destination) + kDevmodeAreaSize, static_cast<const BYTE*>(source) + kDevmodeAreaSize,
                kExtensionAreaSize);
}

int docmon_ReleaseJob(INT_PTR client)
{
    if (client == 0)
        return 6;
    return docmon_Release(client) != 0 ? 1 : 3;
}

int ext_Unavailable3(void** slot, int request_kind, void* record)
{
    if (!slot || !record)
        return -1;
    if (!*slot)
        return -10;
    return request_kind == 1 ? -7 : -9;
}
