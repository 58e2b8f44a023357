// Margin rectangles between the store, the model's paper records and the editor's entries.
#include "driver_ui/common/margin_sides.h"

#include "driver_core/settings/units.h"
#include "driver_core/user_store/usr_store.h"
#include "driver_ui/common/number_text.h"

int dma_RotateMarginRect(int direction, int orientation, LONG first[4], LONG second[4])
{
    if (first == nullptr || second == nullptr)
        return MARGIN_ERR_ARGUMENT;
    // The orientation's reorder is the store's own, which also answers -5 for a bad orientation.
    if (direction == MARGIN_COPY_SECOND_INTO_FIRST)
        return mrg_ToStoredOrder(second, orientation, first);
    // The result of mrg_ToStoredOrder is handed on unchanged, so a caller must check it as well as
    // the direction.
    if (direction == MARGIN_COPY_FIRST_INTO_SECOND)
        return mrg_ToStoredOrder(first, orientation, second);
    return MARGIN_ERR_ARGUMENT;
}

int MarginSideOfFuncId(WORD func_id)
{
    for (int side = 0; side < 4; ++side)
        if (kMarginSideFuncIds[side] == func_id)
            return side;
    return -1;
}

void MarginStoreToEntry(const LONG store[4], LONG entry[4])
{
    // Copied first so that store and entry may be the same array. For example 10, 20, 30, 40
    // becomes 40, 10, 30, 20.
    const LONG s[4] = {store[0], store[1], store[2], store[3]};
    entry[0] = s[3], entry[1] = s[0], entry[2] = s[2], entry[3] = s[1];
}

void MarginEntryToStore(const LONG entry[4], LONG store[4])
{
    const LONG e[4] = {entry[0], entry[1], entry[2], entry[3]};
    // The exact inverse of MarginStoreToEntry: 40, 10, 30, 20 goes back to 10, 20, 30, 40. Change
    // both together.
    store[0] = e[1], store[1] = e[3], store[2] = e[2], store[3] = e[0];
}

int MarginLimitTexts(HINSTANCE resources, WORD func_id, int unit, LONG minimum, LONG maximum, WCHAR* minimum_text,
                     WCHAR* maximum_text, int capacity)
{
    if (minimum_text == nullptr || maximum_text == nullptr)
        return 0;
    const WCHAR separator = LoadDecimalSeparator(resources);
    const bool inch = unit == MARGIN_UNIT_INCH;
    // The decimals must match the unit the value is counted in: 254 tenths of a millimetre reads
    // 25.4, while 100 hundredths of an inch reads 1.00. Hence the conversion before formatting.
    const int decimals = inch ? 2 : 1;
    if (inch) {
        minimum = ClampAdjustValue(minimum, func_id);
        maximum = ClampAdjustValue(maximum, func_id);
    }
    // If the minimum does not fit, the maximum is not formatted, so on 0 neither text should be
    // used.
    return FormatFixedPoint(minimum, decimals, separator, 0, minimum_text, capacity) &&
           FormatFixedPoint(maximum, decimals, separator, 0, maximum_text, capacity);
}
