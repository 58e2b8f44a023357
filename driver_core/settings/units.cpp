// Unit flags of a sheet and the conversions of stored values to shown ones and back.
#include "driver_core/settings/units.h"

#include "driver_core/base/runtime_locale.h"
#include "driver_core/model/ddd_context.h"
#include "driver_core/model/model_flags.h"
#include "driver_core/settings/setting_ids.h"
#include "driver_core/settings/sheet_state.h"
#include "platform/win32/system_info.h"

namespace {

// The exponent form of the colour levels: base 1, 256 or 65536 by position in each group of three.
LONGLONG exponent_base(WORD func_id)
{
    static const LONGLONG kBases[] = {1, 256, 65536};
    return kBases[(func_id - FUNC_COLOR_LEVEL_FIRST) % 3];
}

bool is_tenths(WORD func_id)
{
    return func_id == FUNC_SHIFT_HORIZONTAL || func_id == FUNC_SHIFT_VERTICAL || func_id == FUNC_STAMP_ANGLE ||
           func_id == FUNC_BOOKLET_MARGIN || func_id == FUNC_STAMP_BITMAP_SCALE;
}

}  // namespace

int GetUnitFlags(SheetState* state, DWORD flags[2])
{
    if (state == nullptr || flags == nullptr)
        return 0;
    WCHAR measure[4];
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) <= 0)
        return 0;
    const bool us_units = measure[0] == u'1';
    flags[0] = ddd_HasModelFlag(state->model, 0xFFFF0000u + 34) && us_units ? 1 : 0;
    flags[1] = ddd_HasModelFlag(state->model, 0xFFFF0000u + 35) ? 1 : 0;
    return 1;
}

int ConvertUnitValue(int direction, WORD func_id, int value_type, LONG value, LONG* out)
{
    if (out == nullptr)
        return 0;
    const bool exponent = func_id >= FUNC_COLOR_LEVEL_FIRST && func_id <= FUNC_COLOR_LEVEL_LAST;
    if ((!exponent && !is_tenths(func_id)) || (direction != 1 && direction != 2)) {
        *out = value;
        return 0;
    }
    if (!exponent && func_id != FUNC_STAMP_BITMAP_SCALE)
        value = static_cast<SHORT>(value);  // these are stored as signed 16-bit
    if (!exponent) {
        LONGLONG converted = direction == 2 ? value / 10 : LONGLONG{value} * 10;
        // The stamp's scale is stored in the width of its value type.
        if (direction == 1 && func_id == FUNC_STAMP_BITMAP_SCALE && value_type == 3)
            converted = converted < 0 ? 0 : converted > 65535 ? 65535 : converted;
        if (direction == 1 && func_id == FUNC_STAMP_BITMAP_SCALE && value_type == 2)
            converted = converted < -32768 ? -32768 : converted > 32767 ? 32767 : converted;
        *out = static_cast<LONG>(converted);
        return 1;
    }
    const LONGLONG base = exponent_base(func_id);
    if (direction == 2) {
        if (value < base) {
            *out = -4;
            return 1;
        }
        int e = -3;
        while ((base << (e + 3)) < value && e < 28)
            ++e;
        *out = e;
        return 1;
    }
    // Shown to stored: below -3 stands for anything below the base, stored as half of it.
    *out = value < -3 ? static_cast<LONG>(base / 2) : static_cast<LONG>(base << (value + 3 > 30 ? 30 : value + 3));
    return 1;
}

LONG ClampAdjustValue(LONG value_mm, WORD func_id)
{
    LONG inch = MmToInch(value_mm);
    if (func_id == FUNC_SHIFT_HORIZONTAL || func_id == FUNC_SHIFT_VERTICAL || func_id == FUNC_BOOKLET_MARGIN) {
        if (inch > 19)
            inch = 19;
        if (inch < -19)
            inch = -19;
    }
    return inch;
}
