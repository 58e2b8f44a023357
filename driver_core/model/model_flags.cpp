// The model's flag words from the info block, and flag tests by number or mask.
#include "driver_core/model/model_flags.h"

#include "driver_core/model/ddd_context.h"

int ddd_GetModelFlags(DddContext* context, DWORD words[3])
{
    if (context == nullptr || words == nullptr)
        return 0;
    words[0] = ddd_GetInfoValue(&context->primary, 26, 4, 0);
    words[1] = words[2] = 0;
    if (context->primary.format_version >= 0x1600) {
        words[1] = ddd_GetInfoValue(&context->primary, 39, 4, 0);
        words[2] = ddd_GetInfoValue(&context->primary, 39, 4, 1);
    }
    return 1;
}

int ddd_TestModelFlag(const DWORD words[3], DWORD flag)
{
    if (words == nullptr)
        return 0;
    if ((flag & 0xFFFF0000u) == 0xFFFF0000u) {
        const DWORD n = flag & 0xFFFF;
        if (n > 95)
            return 0;
        return (words[n / 32] >> (n % 32)) & 1;
    }
    return (words[0] & flag) != 0 ? 1 : 0;
}
