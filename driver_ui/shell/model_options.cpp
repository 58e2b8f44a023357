// ReadOptionItems: a setting's options read from the model data one by one.
#include "driver_ui/shell/model_options.h"

#include <cstdlib>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"

bool ReadOptionItems(DddContext* context, WORD func_id, std::vector<ModelOption>& options)
{
    options.clear();
    if (context == nullptr)
        return false;
    for (WORD position = 1;; ++position) {
        WCHAR* name = nullptr;
        void* value = nullptr;
        WORD type = 0;
        const WORD code =
            ddd_GetSettingItemValue(&context->primary, &context->base, func_id, position, &name, &value, &type);
        if (code == DDD_ABSENT)
            return true;  // past the last option, or no list at all
        if (code != DDD_OK) {
            options.clear();
            return false;
        }
        options.push_back({value != nullptr ? ValueAsLong(value, type) : 0, type, name != nullptr ? name : u""});
        std::free(name);
        std::free(value);
    }
}
