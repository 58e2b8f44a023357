// Preset favourites made from the model data, and reading a favourite back in this printer's current layout.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/stored_settings/dm_migrate.h"
#include "driver_core/user_store/usr_store.h"
#include "platform/win32/byte_order.h"
#include "settings_items/item_engine.h"
#include "settings_items/item_types.h"

namespace {

// Writes the model's preset favourites into the user's store and reads stored favourites back in
// the current layout. Creation overlays the items of a preset record on the default image, stores
// the result under a favourite number and saves the number list last. Reading migrates the stored
// image and compares its model name with the current one. If they differ, a preset leads to the
// presets being created again, while a user's own favourite is refused.
constexpr WORD kPresetSetting = 0x9018;
constexpr WORD kPresetRecordKind = 21;
constexpr DWORD kModelNameOffset = 224;  // item 259
constexpr DWORD kModelNameBytes = 64;

// A zero ends the list, but a full list has no terminator, so capacity must bound the scan as
// well.
int entry_count(const WORD* list, int capacity)
{
    int n = 0;
    while (n < capacity && list[n])
        ++n;
    return n;
}

// Writes a preset record's items into a copy of the default image.
bool apply_preset(DddContext* context, WORD id, BYTE* devmode, BYTE* block)
{
    DddRecord* record = nullptr;
    if (ddd_GetRecordById(DDD_FULL, &context->primary, &context->base, kPresetRecordKind, id, 0, &record) != DDD_OK ||
        !record)
        return false;
    const auto* preset = reinterpret_cast<const DddPresetRecord*>(record);
    bool ok = true;
    for (WORD i = 0; ok && i < preset->count; ++i) {
        const DddTypedEntry& e = preset->entries[i];
        const void* value = e.inline_value;
        const void* pointer = e.owned;
        // For text and fonts dm_SetValue is given the address of a pointer; other types are passed
        // as the inline value itself.
        if (e.type == VALUE_WTEXT || e.type == VALUE_LOGFONT)
            value = &pointer;
        ok = dm_SetValue(static_cast<WORD>(e.func_id), devmode, block, e.type, static_cast<LONG>(e.length), value) ==
             ITEM_DONE;
    }
    // The entries and what they point at are read from the record, so it is freed after the loop.
    // A failed item ends the loop early and leaves the image partly changed, which the caller then
    // discards.
    ddd_FreeRecordByKind(&record, kPresetRecordKind);
    return ok;
}

std::u16string model_name_of(const BYTE* devmode)
{
    return load_wide_text(devmode + kModelNameOffset, kModelNameBytes);
}

}  // namespace

int fav_CreatePresetFavorites(HANDLE printer, DddContext* context, const WCHAR* device_name, WORD* list,
                              int capacity)
{
    if (!context || !list || capacity <= 0)
        return 0;
    int used = entry_count(list, capacity);
    std::vector<BYTE> defaults(kDevmodeBufferSize, 0), block(kSettingsBlockSize, 0);
    BuildDefaultDevmode(context, defaults.data(), block.data(), device_name);
    WORD type = 0, count = 0, status = 0;
    const WCHAR* setting_name = nullptr;
    DddRecord* setting = nullptr;
    bool have = ddd_GetSettingRecord(context, kPresetSetting, &type, &count, &setting_name, &setting, &status);
    if (setting)
        ddd_FreeRecord(setting);
    // Options are taken from 1 up to count - 1: a count of 4 gives options 1, 2 and 3. Without the
    // setting the loop is skipped and the list is still saved.
    for (WORD i = 1; have && i < count; ++i) {
        DddValueRecord* option = nullptr;
        if (!ddd_GetOptionItem(context, kPresetSetting, i, &option, &status) || !option)
            return 0;
        const void* value = nullptr;
        const WCHAR* text = nullptr;
        const DddBlobRecord* blob = nullptr;
        WORD value_type = 0;
        WORD id = 0;
        bool read = ddd_GetOptionItemInfo(option, &value, &text, &value_type, &blob) && value;
        // At most two bytes are copied into the zeroed id, so a one-byte value is widened with
        // zero.
        if (read)
            std::memcpy(&id, value, option->value_length < 2 ? option->value_length : 2);
        WCHAR name[kFavoriteNameChars], comment[kFavoriteCommentChars];
        fav_SplitPresetText(text, name, comment);
        ddd_FreeValueRecord(option);
        // Starting from a fresh copy of the defaults keeps the DEVMODE items of one preset out of
        // the next.
        std::vector<BYTE> image = defaults;
        if (!read || !apply_preset(context, id, image.data(), block.data()))
            return 0;
        // A favourite of the same name is overwritten under its number, so repeated runs do not
        // add duplicates; a new name takes a free number and one more list entry.
        int number = fav_FindByName(printer, context, list, capacity, name, 0);
        if (number < 0) {
            number = fav_FindFreeIndex(list, capacity);
            if (number < 0 || used >= capacity)
                return 0;
            list[used++] = static_cast<WORD>(number);
        }
        // Zero marks a preset: fav_ReadFavorite treats a favourite with any other flag as the
        // user's own.
        const DWORD flag = 0;
        if (!fav_WriteFavorite(printer, context, number, image.data(), name, comment, &flag))
            return 0;
    }
    // The terminator is written when there is room for it, which matches how entry_count reads a
    // full list.
    if (used < capacity)
        list[used] = 0;
    return fav_WriteUserIndex(printer, context, list, capacity);
}

int fav_ReadFavorite(HANDLE printer, DddContext* context, const void* current_devmode, const void* current_block,
                     int number, void* devmode, WCHAR* name, WCHAR* comment, DWORD* flag, int capacity)
{
    (void)current_block;
    // Without a devmode buffer the migration and model check are skipped, and just the name,
    // comment and flag are read.
    if (devmode) {
        if (!context || !current_devmode)
            return 0;
        std::u16string key = fav_KeyName(number);
        BYTE* raw = nullptr;
        DWORD size = 0;
        // Zero means success here, unlike the fav_ functions, where zero is failure.
        if (usr_ReadUserValueAlloc(printer, context, &raw, &size, key.c_str(), u"DEVMODE") != 0)
            return 0;
        std::u16string printer_name = usr_PrinterName(printer);
        int code = dm_MigrateFavoriteImage(context, printer_name.c_str(), raw, size, devmode);
        std::free(raw);
        if (code < 0)
            return 0;
        if (model_name_of(static_cast<const BYTE*>(devmode)) != model_name_of(static_cast<const BYTE*>(current_devmode))) {
            DWORD stored = 0;
            if (!fav_ReadFavoriteValues(printer, context, number, nullptr, nullptr, &stored) || stored != 0)
                return 0;  // a user's own favourite made for another model
            // With a capacity of zero or less the vector still has one element, but
            // fav_CreatePresetFavorites then returns 0 and so does this read.
            std::vector<WORD> fresh(capacity > 0 ? capacity : 1, 0);
            std::u16string model = model_name_of(static_cast<const BYTE*>(current_devmode));
            if (!fav_CreatePresetFavorites(printer, context, model.c_str(), fresh.data(), capacity))
                return 0;
        }
    }
    return fav_ReadFavoriteValues(printer, context, number, name, comment, flag);
}
