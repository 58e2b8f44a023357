// ReadOptionItems: a setting's options read from the model data one by one; and a setting put
// back to its default.
#include "driver_ui/common/model_options.h"

#include <cstdlib>
#include <string>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "settings_items/item_types.h"

// Moves a setting's data out of the model data, by two independent routes. One walks the option
// list by position from 1 until the reader answers DDD_ABSENT, which is the successful end, while
// another error code empties the vector so that no partial list comes back. The other writes a
// default: a setting whose handler has HANDLER_DEFAULT is left to that handler, and otherwise the
// model data's value goes to the text or the number writer by its type.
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
        // A missing value becomes 0 and a missing name an empty text; the entry stays, so index +
        // 1 is still the option's position.
        options.push_back({value != nullptr ? ValueAsLong(value, type) : 0, type, name != nullptr ? name : u""});
        std::free(name);
        std::free(value);
    }
}

bool ResetSettingToModelDefault(DddContext* context, void* devmode, void* settings, WORD func_id,
                                AbsentDefault absent)
{
    const SettingDescriptor* descriptor = FindSettingDescriptor(func_id);
    // Tested before the null check of the context, so such a setting is passed on even with a null
    // context.
    if (descriptor != nullptr && descriptor->handler != nullptr && (descriptor->handler->flags & HANDLER_DEFAULT) != 0)
        return ApplySettingDefault(context, devmode, func_id, settings) != 0;
    if (context == nullptr)
        return false;
    void* value = nullptr;
    WORD type = 0;
    DWORD length = 0;
    const WORD code = ddd_GetSettingDefault(&context->primary, &context->base, func_id, &value, &type, &length);
    bool written = false;
    if (code == DDD_OK && value != nullptr && type == VALUE_WTEXT) {
        std::u16string text(static_cast<const WCHAR*>(value), length / sizeof(WCHAR));
        // `length` counts bytes and may take in terminators: 10 bytes make 5 characters, cut here
        // at the first null.
        text.resize(std::char_traits<WCHAR>::length(text.c_str()));
        written = dm_WriteText(func_id, devmode, settings, text.c_str());
    } else if (code == DDD_OK && value != nullptr) {
        ULONG_PTR number = static_cast<ULONG_PTR>(ValueAsDword(value, type));
        dme_GetOverrideValue(func_id, context->overrides, &number, type);
        // Read again through its type, because the override call may have changed `number` in
        // place.
        written = dm_WriteNumber(func_id, devmode, settings, static_cast<LONG>(ValueAsDword(&number, type)));
    } else if (code == DDD_ABSENT) {
        written = absent == AbsentDefault::kLeave || dm_WriteText(func_id, devmode, settings, u"");
    }
    std::free(value);
    return written;
}
