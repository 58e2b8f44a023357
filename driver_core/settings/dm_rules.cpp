// Single consistency rules between settings, each callable on its own when one control changes.
#include "driver_core/model/ddd_context.h"
#include "driver_core/settings/dm_devmode.h"
#include "driver_core/settings/dm_settings.h"
#include "driver_core/settings/setting_ids.h"
#include "platform/win32/devmode.h"
#include "settings_items/item_engine.h"

namespace {

// Reads a few setting items, works out the one that depends on them and writes it back, adding
// dmFields bits where the DEVMODE field needs them. Each rule stands alone and goes through the
// same item readers and writers, with the image itself as the only shared state. A result of 1
// covers both a write and a case where nothing had to change, while a failed item read or write
// gives 0. Nothing is rolled back, so values written before a failure stay. Bits are added to
// dmFields by OR, which keeps those already set.
bool set_field_bits(void* devmode, void* settings_block, DWORD bits)
{
    LONG fields = 0;
    return dm_ReadNumber(FUNC_DM_FIELDS, devmode, settings_block, &fields) &&
           dm_WriteNumber(FUNC_DM_FIELDS, devmode, settings_block,
                          static_cast<LONG>(static_cast<DWORD>(fields) | bits));
}

// The flag is reset on each call, so one variable can serve several groups in a row. Reading goes
// on after a nonzero item, so an unreadable later item still fails the group.
bool any_nonzero(void* devmode, void* settings_block, const WORD (&items)[3], bool* any)
{
    *any = false;
    for (WORD id : items) {
        LONG v = 0;
        if (!dm_ReadNumber(id, devmode, settings_block, &v))
            return false;
        *any = *any || v != 0;
    }
    return true;
}

}  // namespace

// The mask is written only after every read has succeeded, so a failure leaves the old mask in
// place.
int UpdateAdjustRangeMask(void* devmode, void* settings_block)
{
    LONG three_groups = 0;
    if (!dm_ReadNumber(FUNC_ADJUST_PER_RANGE, devmode, settings_block, &three_groups))
        return 0;
    DWORD mask = 0;
    bool any = false;
    if (three_groups == 1) {
        // Each row is one group with its own bit. If only 280 is nonzero the mask is 2; if 275 and
        // 285 are, it is 1 | 4 = 5.
        static const WORD kGroups[3][3] = {{275, 279, 283}, {276, 280, 284}, {277, 281, 285}};
        static const DWORD kBits[3] = {1, 2, 4};
        for (int g = 0; g < 3; ++g) {
            if (!any_nonzero(devmode, settings_block, kGroups[g], &any))
                return 0;
            if (any)
                mask |= kBits[g];
        }
    } else {
        static const WORD kOne[3] = {274, 278, 282};
        if (!any_nonzero(devmode, settings_block, kOne, &any))
            return 0;
        // A single group stands for all three, so its mask is all bits or none.
        mask = any ? 7 : 0;
    }
    return dm_WriteNumber(FUNC_ADJUST_RANGE_MASK, devmode, settings_block, static_cast<LONG>(mask)) ? 1 : 0;
}

// Copies source to target unless the link rule is 0 or 2, or source holds the excepted value. Both
// exceptions count as success and leave target alone.
int ApplyPairRule(void* devmode, void* settings_block, LONG value, WORD source, WORD target)
{
    LONG rule = 0, current = 0;
    if (!dm_ReadNumber(FUNC_SOURCE_LINK, devmode, settings_block, &rule))
        return 0;
    if (rule == 0 || rule == 2)
        return 1;
    if (!dm_ReadNumber(source, devmode, settings_block, &current))
        return 0;
    if (current == value)
        return 1;
    return dm_WriteNumber(target, devmode, settings_block, current) ? 1 : 0;
}

int FixDefaultSourceRule(void* devmode, void* settings_block)
{
    // A source of 258 is not passed on; a source of 4, say, is written to the default source when
    // the link rule allows it.
    return ApplyPairRule(devmode, settings_block, 258, FUNC_PAPER_SOURCE, FUNC_DM_DEFAULT_SOURCE);
}

int SyncTTOptionPair(void* devmode, void* settings_block, WORD changed)
{
    LONG tt = 0, font_substitution = 0;
    if (!dm_ReadNumber(FUNC_DM_TT_OPTION, devmode, settings_block, &tt) ||
        !dm_ReadNumber(FUNC_FONT_SUBSTITUTION, devmode, settings_block, &font_substitution))
        return 0;
    // When 17 changed, the TrueType option drives the substitution item: option 1 gives 1, and
    // otherwise a nonzero substitution becomes 2 while 0 stays 0. So option 3 with substitution 1
    // ends as 2.
    if (changed == 17)
        return dm_WriteNumber(FUNC_FONT_SUBSTITUTION, devmode, settings_block,
                              tt == 1 ? 1 : (font_substitution != 0 ? 2 : 0))
                   ? 1
                   : 0;
    // For any other changed id the direction is reversed. Substitution 0 and 2 both give 3, which
    // the branch above would leave as they are.
    return dm_WriteNumber(FUNC_DM_TT_OPTION, devmode, settings_block, font_substitution == 1 ? 1 : 3) ? 1 : 0;
}

int SyncIcmMethod(void* devmode, void* settings_block)
{
    LONG matching = 0;
    if (!dm_ReadNumber(FUNC_COLOR_MATCHING, devmode, settings_block, &matching))
        return 0;
    return dm_WriteNumber(FUNC_DM_ICM_METHOD, devmode, settings_block, matching == 3 ? 2 : 1) &&
                   set_field_bits(devmode, settings_block, DM_ICMMETHOD)
               ? 1
               : 0;
}

int FixColorSettings(void* devmode, void* settings_block)
{
    LONG forced = 0, mode = 0, mono = 0;
    if (!dm_ReadNumber(FUNC_MONOCHROME_ONLY, devmode, settings_block, &forced) ||
        !dm_ReadNumber(FUNC_COLOR_MODE, devmode, settings_block, &mode))
        return 0;
    // The forced mode is stored before the colour is derived, and the local copy follows it, so
    // the result below rests on the corrected mode.
    if (forced == 1 && mode != 1) {
        if (!dm_WriteNumber(FUNC_COLOR_MODE, devmode, settings_block, 1))
            return 0;
        mode = 1;
    }
    if (!dm_ReadNumber(FUNC_GREY_AS_MONOCHROME, devmode, settings_block, &mono))
        return 0;
    // The colour becomes 1 only when mode and mono are both 1. A forced mode with mono 0 therefore
    // still yields 2.
    return dm_WriteNumber(FUNC_DM_COLOR, devmode, settings_block, ColorFromModeItems(mode, mono)) &&
                   set_field_bits(devmode, settings_block, DM_COLOR)
               ? 1
               : 0;
}

// Mode 2 carries the combined resolution over, mode 16 the print quality; another mode returns 0.
int SyncResolutionFields(DddContext* context, void* out, const void* in, void* settings_block, WORD mode)
{
    if (mode == 2) {
        LONG combined = 0;
        if (!dm_ReadNumber(FUNC_DM_RESOLUTION, in, settings_block, &combined))
            return 0;
        DWORD value = static_cast<DWORD>(combined);
        // A resolution the model doesn't offer is skipped as a success, and the output keeps its
        // own.
        if (!ddd_IsValueInModel(context, FUNC_DM_RESOLUTION, &value))
            return 1;
        return dm_WriteNumber(FUNC_DM_RESOLUTION, out, settings_block, combined) &&
                       set_field_bits(out, settings_block, DM_PRINTQUALITY | DM_YRESOLUTION)
                   ? 1
                   : 0;
    }
    if (mode == 16) {
        LONG quality = 0;
        if (!dm_ReadNumber(FUNC_DM_PRINT_QUALITY, in, settings_block, &quality))
            return 0;
        // DEVMODE uses negative print qualities for device-independent levels, not dots per inch,
        // so they must not reach the vertical resolution. A positive 600 is written to both
        // directions.
        if (quality <= 0)
            return 1;
        return dm_WriteNumber(FUNC_DM_PRINT_QUALITY, out, settings_block, quality) &&
                       dm_WriteNumber(FUNC_DM_Y_RESOLUTION, out, settings_block, quality) &&
                       set_field_bits(out, settings_block, DM_PRINTQUALITY | DM_YRESOLUTION)
                   ? 1
                   : 0;
    }
    return 0;
}

int LimitResolution(void* devmode)
{
    LONG length = 0, width = 0, quality = 0;
    if (!dm_ReadNumber(FUNC_DM_PAPER_LENGTH, devmode, nullptr, &length) ||
        !dm_ReadNumber(FUNC_DM_PAPER_WIDTH, devmode, nullptr, &width) ||
        !dm_ReadNumber(FUNC_DM_PRINT_QUALITY, devmode, nullptr, &quality))
        return 0;
    // Paper sizes are never negative: a length past 32767 tenths of a millimetre reads unsigned.
    length &= 0xFFFF;
    width &= 0xFFFF;
    LONG edge = length > width ? length : width;
    if (edge <= 0)
        return 0;
    // An inch is 254 tenths of a millimetre, and 28000 x 254 = 7112000. A 2970 edge allows 2394
    // dpi, a 14000 edge only 508.
    LONG limit = 7112000 / edge;  // the longer edge never exceeds 28000 dots
    if (limit == 0)
        return 0;
    if (quality <= limit)
        return 1;
    // Takes the highest of three steps strictly below the limit: 508 turns a quality of 600 into
    // 300. With a 40000 edge the limit is 177, no step fits, and 0 is returned with nothing
    // written.
    LONG resolution = limit > 600 ? 600 : limit > 300 ? 300 : limit > 200 ? 200 : 0;
    if (resolution == 0)
        return 0;
    return dm_WriteNumber(FUNC_DM_PRINT_QUALITY, devmode, nullptr, resolution) &&
                   dm_WriteNumber(FUNC_DM_Y_RESOLUTION, devmode, nullptr, resolution)
               ? 1
               : 0;
}

// Only a failed write returns 0; an item without a handler default, or whose default can't be had,
// counts as done and stays unchanged.
int ApplySettingDefault(DddContext* context, void* devmode, WORD func_id, void* settings_block)
{
    const SettingDescriptor* descriptor = FindSettingDescriptor(func_id);
    if (!descriptor || !descriptor->handler || !(descriptor->handler->flags & HANDLER_DEFAULT))
        return 1;  // no handler default here
    ULONG_PTR value = 0;
    WORD type = 0, status = 1;
    LONG length = 0;
    if (!GetDescriptorDefault(context, settings_block, nullptr, descriptor, &value, &type, &length, &status))
        return 1;
    bool written = dm_SetValueChecked(func_id, devmode, settings_block, length, type, &value);
    // The value may be an allocated text, so it is released only after the write has read it.
    FreeSettingDefault(func_id, value, type);
    return written ? 1 : 0;
}
