// Helpers of the standard DEVMODE fields: supported dmFields bits and the bits that follow items.
#include "driver_core/base/runtime_version.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "platform/win32/devmode.h"
#include "settings_items/item_engine.h"

namespace {

// Works out which dmFields bits hold on the running Windows, and keeps bits and items in step.
// GetSupportedDmFields walks a table with one flag column per Windows line. SyncScaleField and
// SyncPaperDimFields set or clear bits to follow an item of the same DEVMODE. SyncColorModeItem
// and SyncMediaTypeItems go from a standard field to other items, and do nothing, successfully,
// when the model option is 0.
struct DmFieldRow {
    DWORD bit;
    WORD func_id;
    WORD flags[4];  // Windows 95, 98/Me, NT 4, 2000 and later
};

static const DmFieldRow kDmFieldRows[16] = {
    {DM_ORIENTATION, 7, {3, 3, 3, 3}},    {DM_PAPERSIZE, 8, {3, 3, 3, 3}},
    {DM_SCALE, 11, {3, 3, 3, 3}},         {DM_COPIES, 12, {3, 3, 3, 3}},
    {DM_DEFAULTSOURCE, 13, {3, 3, 3, 3}}, {DM_PRINTQUALITY, 20, {3, 3, 3, 3}},
    {DM_COLOR, 15, {3, 3, 3, 3}},         {DM_DUPLEX, 16, {3, 3, 3, 3}},
    {DM_YRESOLUTION, 21, {3, 3, 3, 3}},   {DM_TTOPTION, 17, {3, 3, 3, 3}},
    {DM_COLLATE, 18, {3, 3, 3, 3}},       {DM_FORMNAME, 19, {0, 0, 3, 3}},
    {DM_ICMMETHOD, 22, {7, 7, 7, 7}},     {DM_ICMINTENT, 23, {7, 7, 7, 7}},
    {DM_MEDIATYPE, 24, {7, 7, 7, 7}},     {DM_DITHERTYPE, 25, {7, 7, 7, 7}},
};

// An unknown code, including the 0 that dm_GetSystemVersionCode gives on failure, has no column,
// and GetSupportedDmFields then fails with no bits set.
int system_column(WORD code)
{
    switch (code) {
    case 257: return 0;
    case 258: return 1;
    case 513: return 2;
    case 514: return 3;
    default: return -1;
    }
}

DWORD read_fields(const void* devmode, bool* ok)
{
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR cell = 0;
    *ok = dm_GetValue(FUNC_DM_FIELDS, devmode, nullptr, &type, &length, &cell) == ITEM_DONE;
    return static_cast<DWORD>(cell);
}

bool follow_bit_item(void* devmode, WORD item, DWORD bits)
{
    bool ok = false;
    DWORD fields = read_fields(devmode, &ok);
    WORD type = 0;
    LONG length = 0;
    ULONG_PTR cell = 0;
    if (!ok || dm_GetValue(item, devmode, nullptr, &type, &length, &cell) != ITEM_DONE)
        return false;
    // Exactly 1 in the item sets the bits and any other number clears them; the remaining bits of
    // dmFields are written back as read.
    fields = ValueAsLong(&cell, type) == 1 ? (fields | bits) : (fields & ~bits);
    return dm_SetValue(FUNC_DM_FIELDS, devmode, nullptr, VALUE_UINT32, 4, &fields) == ITEM_DONE;
}

}  // namespace

WORD dm_GetSystemVersionCode()
{
    WORD code = 0;
    return GetPlatformVersionCode(&code) == 1 ? code : 0;
}

bool GetSupportedDmFields(DddContext* context, DWORD* out, WORD mode)
{
    if (!out)
        return false;
    *out = 0;
    WORD system = dm_GetSystemVersionCode();
    int column = system_column(system);
    if (column < 0)
        return false;
    int info7 = ddd_GetExtraFieldsFlag(context);
    // The rows with flag 4 need both a flag value other than 0 and -1 and system 258 or 514, so on
    // 257 and 513 they always drop out.
    bool extended = info7 != 0 && info7 != -1 && (system == 258 || system == 514);
    DWORD bits = 0;
    for (const DmFieldRow& row : kDmFieldRows) {
        WORD flags = row.flags[column];
        // The mode picks rows by shared flag bits: mode 1 meets flags 3 (3 & 1 = 1), while a flags
        // value of 0 fails for every mode, as DM_FORMNAME does in the first two columns.
        if (!(flags & mode))
            continue;
        if ((flags & 4) && !extended)
            continue;
        bits |= row.bit;
    }
    *out = bits;
    return true;
}

bool SyncScaleField(void* devmode)
{
    return follow_bit_item(devmode, FUNC_SCALE_ON, DM_SCALE);
}

bool SyncPaperDimFields(void* devmode)
{
    return follow_bit_item(devmode, FUNC_PAPER_SIZE_FIELDS, DM_PAPERLENGTH | DM_PAPERWIDTH);
}

bool SyncColorModeItem(DddContext* context, void* target, const void* source, void* settings_block)
{
    LONG option = dm_GetModelOption(context, 5);
    if (option == 0)
        return true;
    LONG color = 0;
    if (!dm_ReadNumber(FUNC_DM_COLOR, source, settings_block, &color))
        return false;
    // Color 2 becomes 0 under option 2 and 2 under any other nonzero option; a color other than 2
    // becomes 1.
    return dm_WriteNumber(FUNC_COLOR_MODE, target, settings_block, color != 2 ? 1 : (option == 2 ? 0 : 2));
}

bool SyncMediaTypeItems(DddContext* context, void* devmode, void* settings_block)
{
    if (dm_GetModelOption(context, 4) == 0)
        return true;
    LONG media = 0;
    if (!dm_ReadNumber(FUNC_DM_MEDIA_TYPE, devmode, settings_block, &media))
        return false;
    // Both items get the low 16 bits, so 0x10005 would be stored as 5. The second write is not
    // tried when the first fails.
    return dm_WriteNumber(FUNC_SOURCE_MEDIA_TYPE, devmode, settings_block, media & 0xFFFF) &&
           dm_WriteNumber(FUNC_AUTO_MEDIA_TYPE, devmode, settings_block, media & 0xFFFF);
}
