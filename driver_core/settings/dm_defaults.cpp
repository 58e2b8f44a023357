// Defaults and checks of settings from their descriptors, and the model's default settings image.
#include <cstdlib>
#include <cstring>

#include "driver_core/model/ddd_context.h"
#include "driver_core/model/dme_config.h"
#include "driver_core/settings/dm_settings.h"
#include "platform/win32/wide_string.h"
#include "settings_items/item_engine.h"

namespace {

// GetDescriptorDefault and FreeSettingDefault both ask this, so a default is released by the side
// that supplied it.
bool handler_gives_default(const SettingDescriptor* descriptor)
{
    return descriptor && descriptor->handler && (descriptor->handler->flags & HANDLER_DEFAULT);
}

// Texts and LOGFONTs are excluded because their cell holds a pointer; a type without a size does
// not count as a number either.
bool is_number_type(WORD type)
{
    return type != VALUE_WTEXT && type != VALUE_LOGFONT && ValueTypeSize(nullptr, type, -1) > 0;
}

// Writes a default; a number the model gives in another width is written in the item's own type.
bool write_default(WORD func_id, void* devmode, void* settings_block, LONG length, WORD type, const ULONG_PTR* value)
{
    // The exact type and length are tried first; only a refused number goes on to the conversion
    // below, while a refused text or LOGFONT fails at once.
    if (dm_SetValueChecked(func_id, devmode, settings_block, length, type, value))
        return true;
    return is_number_type(type) && dm_WriteNumber(func_id, devmode, settings_block, ValueAsLong(value, type));
}

// A text is copied to the heap, because FreeSettingDefault later passes it to std::free and the
// record's own text must survive that.
bool from_fixed(const FixedValue* fixed, ULONG_PTR* out_value, WORD* out_type, LONG* out_length)
{
    *out_type = fixed->value_type;
    if (fixed->value_type != VALUE_WTEXT) {
        *out_value = fixed->value;
        *out_length = ValueTypeSize(nullptr, fixed->value_type, -1);
        return true;
    }
    auto* text = reinterpret_cast<const WCHAR*>(fixed->value);
    // A length of -1 means zero-terminated, and a null text then counts as empty. For example,
    // "A4" gives 2 characters, a block of 3 WCHARs and an *out_length of 6 bytes.
    LONG chars = fixed->length == -1 ? (text ? lstrlenW(text) : 0) : fixed->length;
    // calloc clears the extra character, so the copy ends in zero even when a given length cuts
    // the text short.
    auto* copy = static_cast<WCHAR*>(std::calloc(static_cast<size_t>(chars) + 1, sizeof(WCHAR)));
    if (!copy)
        return false;
    if (text)
        std::memcpy(copy, text, sizeof(WCHAR) * static_cast<size_t>(chars));
    *out_value = reinterpret_cast<ULONG_PTR>(copy);
    *out_length = 2 * chars + 2;
    return true;
}

}  // namespace

// Takes the default from the handler if its flags promise one, otherwise from the model. Success
// is told by the return value: the status turns 0 only for a handler's default and stays 1 for one
// from the model. After a return of 0, status 2 means the model lacks the setting and 1 means any
// other failure. A text or LOGFONT result must go back through FreeSettingDefault.
int GetDescriptorDefault(DddContext* context, const void* settings_block, const WCHAR* device_name,
                         const SettingDescriptor* descriptor, ULONG_PTR* out_value, WORD* out_type,
                         LONG* out_length, WORD* out_status)
{
    WORD status = 1;
    if (out_status)
        *out_status = status;
    if (!descriptor || !out_value || !out_type || !out_length)
        return 0;
    *out_value = 0;
    *out_type = 0;
    *out_length = 0;
    bool done = false;
    if (handler_gives_default(descriptor)) {
        const SettingHandler* handler = descriptor->handler;
        // A fixed value with bit 1 set wins over the routine, which is then not called.
        if (handler->fixed && (handler->fixed->flags & 1)) {
            done = from_fixed(handler->fixed, out_value, out_type, out_length);
        } else if (handler->routine) {
            // The routine delivers its result through these pointers. A text or LOGFONT it returns
            // must come from malloc or calloc, since FreeSettingDefault releases it with
            // std::free.
            HandlerDefaultArgs args{settings_block, device_name, out_type, out_value, out_length};
            done = handler->routine(context, HANDLER_DEFAULT, descriptor->func_id, &args) != 0;
        }
        if (done)
            status = 0;
    } else {
        WORD model_status = 0;
        done = ddd_GetDefaultValue(context, descriptor->func_id, out_value, out_type, &model_status);
        if (done) {
            // The size of a text is measured from the string the cell points to; other types are
            // sized by type alone.
            const void* sized = *out_type == VALUE_WTEXT ? reinterpret_cast<const void*>(*out_value) : nullptr;
            *out_length = ValueTypeSize(sized, *out_type, -1);
        } else if (model_status == DDD_STATUS_ABSENT) {
            status = 2;
        }
    }
    // Overrides come last and so apply to numbers from either source. Pointer types are left out,
    // because FreeSettingDefault needs the original pointer back.
    if (done && context && *out_type != VALUE_WTEXT && *out_type != VALUE_LOGFONT)
        dme_GetOverrideValue(descriptor->func_id, context->overrides, out_value, *out_type);
    if (out_status)
        *out_status = status;
    return done ? 1 : 0;
}

// Returns 1 with the default, 2 when the model does not know the setting and -1 for any other
// failure. Handler routines get neither a settings block nor a device name on this path.
int GetSettingDefault(DddContext* context, WORD func_id, WORD* out_type, LONG* out_length, ULONG_PTR* out_value)
{
    const SettingDescriptor* descriptor = FindSettingDescriptor(func_id);
    if (!descriptor)
        return -1;
    WORD status = 1;
    if (GetDescriptorDefault(context, nullptr, nullptr, descriptor, out_value, out_type, out_length, &status))
        return 1;
    return status == 2 ? 2 : -1;
}

bool FreeSettingDefault(WORD func_id, ULONG_PTR value, WORD type)
{
    if (type != VALUE_WTEXT && type != VALUE_LOGFONT)
        return true;
    // The owner is found again from the descriptor, so func_id must be the one the default was
    // fetched with.
    if (handler_gives_default(FindSettingDescriptor(func_id))) {
        std::free(reinterpret_cast<void*>(value));
        return true;
    }
    return ddd_FreeDefaultValue(value, type);
}

// Reads the item's current value and has it judged by the handler's routine or, without a suitable
// one, by the model. An unreadable value or an unknown setting answers 0.
int InvokeSettingHandler(DddContext* context, WORD func_id, const void* devmode, const void* settings_block,
                         WORD operation)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR cell = 0;
    if (dm_GetValue(func_id, devmode, settings_block, &type, &length, &cell) != ITEM_DONE)
        return 0;
    const SettingDescriptor* descriptor = FindSettingDescriptor(func_id);
    if (!descriptor)
        return 0;
    const SettingHandler* handler = descriptor->handler;
    if (!handler || !handler->routine || (operation == HANDLER_VALIDATE && !(handler->flags & HANDLER_VALIDATE))) {
        // A handler record without a routine fails a field check, whereas a setting with no
        // handler record at all is still looked up in the model.
        if (operation == HANDLER_CHECK_FIELD && handler && !handler->routine)
            return 0;
        return ddd_IsValueInModel(context, func_id, &cell);
    }
    // The arguments point at the local cell, so they hold only during the call.
    HandlerCheckArgs args{&cell, devmode, settings_block};
    return handler->routine(context, operation, func_id, &args);
}

// Clears the given buffers, then writes every group's defaults that have a buffer to go to. Either
// buffer may be null. Routines receive the settings block while it is still being filled, so they
// see only what earlier steps wrote.
int BuildDefaultDevmode(DddContext* context, void* devmode, void* settings_block, const WCHAR* device_name)
{
    if (devmode)
        std::memset(devmode, 0, kDevmodeBufferSize);
    if (settings_block)
        std::memset(settings_block, 0, kSettingsBlockSize);
    bool all_written = true;
    for (int group = 0; group < kSettingGroupCount; ++group) {
        const SettingDescriptor* descriptors = nullptr;
        WORD count = 0, area = 0;
        if (!GetSettingGroup(group, &descriptors, &count, &area) || count == 0)
            continue;
        if ((area == AREA_SETTINGS && !settings_block) || (area != AREA_SETTINGS && !devmode))
            continue;
        for (WORD i = 0; i < count; ++i) {
            const SettingDescriptor* d = &descriptors[i];
            ULONG_PTR value = 0;
            WORD type = 0, status = 1;
            LONG length = 0;
            if (!GetDescriptorDefault(context, settings_block, device_name, d, &value, &type, &length, &status)) {
                if (status == 2)
                    continue;  // the model does not know the setting
                all_written = false;
                // This leaves the current group only; the following groups are still written, but
                // the result is already 0.
                break;
            }
            bool written = write_default(d->func_id, devmode, settings_block, length, type, &value);
            // The value is freed whether or not the write succeeded, and only after it, since a
            // text's cell points into that memory.
            bool freed = FreeSettingDefault(d->func_id, value, type);
            if (!written || !freed) {
                all_written = false;
                break;
            }
        }
    }
    // A group that ended early is not hidden by the success of a later one.
    return all_written ? 1 : 0;
}

// The entries start zeroed. The caller owns the table and gets null when memory runs out.
DefaultErrorEntry* NewDefaultTable()
{
    return static_cast<DefaultErrorEntry*>(std::calloc(kDefaultTableEntries, sizeof(DefaultErrorEntry)));
}
